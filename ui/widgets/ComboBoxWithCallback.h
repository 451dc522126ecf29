#pragma once

#include <JuceHeader.h>

// A combo box that tells its owner about a mouse-down that finds its pop-up already active.
// Once registered as its own mouse listener for all nested children (KrTzComboBoxComponent
// does this), it sees every press on itself twice: the first opens the pop-up (shown a moment
// later), the second finds it active and calls onClickWhilePopupShown, so an owner can refresh
// custom rows before the list appears. Right-button and Ctrl clicks are left to the parents'
// context menu.
class ComboBoxWithCallback : public juce::ComboBox
{
public:
    ComboBoxWithCallback() = default;

    std::function<void()> onClickWhilePopupShown;

    void mouseDown (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxWithCallback)
};
