#pragma once

#include <JuceHeader.h>

// Which column of the chord editor: the voices' octaves, velocities or delays (strum).
enum class KrChordEditorFieldsTypes : juce::uint8
{
    inversion = 0,
    velocity = 1,
    strum = 2
};
