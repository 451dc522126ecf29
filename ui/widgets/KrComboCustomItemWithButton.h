#pragma once

#include "ui/widgets/KrButtonWithOneIconCustomColour.h"
#include "ui/widgets/KrLabelLAF.h"

// A custom row of a combo pop-up: a toggle icon at the left and the row text. A click on the
// row (not on its button) calls onItemClicked with the row's id and closes the open menus;
// the button toggles on its own. The pop-up holds the row by reference; its owner keeps it.
// A chooser has dozens of rows and an editor hundreds: the rows share one label look (made
// while any row exists), the text colour is each label's own.
class KrComboCustomItemWithButton : public juce::Component
{
public:
    KrComboCustomItemWithButton (int itemId, const juce::String& text, const juce::String& iconName);
    ~KrComboCustomItemWithButton() override;

    std::function<void (int)> onItemClicked;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    const juce::String iconName;
    const juce::String text;
    const int itemId;
    std::unique_ptr<KrButtonWithOneIconCustomColour> button;
    std::unique_ptr<juce::Label> label;
    bool highlighted = false;

    // The row's lines, its icon and its text in the colour.
    void setMainColour (juce::Colour colour);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::SharedResourcePointer<KrLabelLAF> labelLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrComboCustomItemWithButton)
};
