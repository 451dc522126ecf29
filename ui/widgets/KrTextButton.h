#pragma once

#include <JuceHeader.h>

// A text button with a pointing hand and no keyboard focus. While ignoreContextClicks is set,
// right-button and Ctrl clicks neither press nor toggle it (its parents' context menu takes them).
class KrTextButton : public juce::TextButton
{
public:
    KrTextButton();

    bool ignoreContextClicks = true;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrTextButton)
};
