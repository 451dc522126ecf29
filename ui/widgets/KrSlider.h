#pragma once

#include <JuceHeader.h>

// A slider without keyboard focus that leaves right-button and Ctrl gestures to its parents'
// parameter context menu: such a gesture neither starts a drag nor moves the value.
class KrSlider : public juce::Slider
{
public:
    KrSlider();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    // The slider keeps its last drag armed after a mouse-up, so a context gesture must also
    // keep its drag and release away from it, else it would move the value.
    bool contextGesture = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrSlider)
};
