#pragma once

#include <JuceHeader.h>

class KrManager;

// The look's two colours as the work area draws with them: opaque, whatever alpha they were
// stored with.
struct KrLookColours
{
    juce::Colour background, main;

    static KrLookColours read (KrManager& manager);
};
