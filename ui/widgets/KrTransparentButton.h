#pragma once

#include <JuceHeader.h>

// An invisible click area: owners lay it over a region to make that region clickable. It takes
// every click, context clicks included.
class KrTransparentButton : public juce::Button
{
public:
    KrTransparentButton();

    void paintButton (juce::Graphics&, bool, bool) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrTransparentButton)
};
