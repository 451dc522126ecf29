#pragma once

#include "ui/widgets/ComboBoxWithCallback.h"
#include "ui/widgets/KrButtonWithOneIconCustomColour.h"
#include "ui/widgets/KrComboCustomItemWithButton.h"
#include "ui/widgets/KrComboLAF.h"
#include <vector>

// A chooser: a combo box drawn as centred text with a dice and a random-trigger button at the
// left and up/down arrows at the right (chord types, scales, repeater grid values). Holds no
// model state: the owner fills the box, attaches the actions of the four buttons, and calls
// setMainColour on look changes.
//
// Custom rows: the owner creates each KrComboCustomItemWithButton, appends it to customItems
// (kept here for the component's whole life), adds it by reference to the box's root menu
// (comboBox->getRootMenu()->addCustomItem) and sets the row's callbacks and
// comboBox->onClickWhilePopupShown, which runs just before the list shows.
class KrTzComboBoxComponent : public juce::Component
{
public:
    KrTzComboBoxComponent();
    ~KrTzComboBoxComponent() override;

    bool drawBackground = false;
    float comboOffsetPercent = 0.0f; // left edge of the combo box, share of the height
    KrComboLAF comboLookAndFeel;
    std::vector<std::unique_ptr<KrComboCustomItemWithButton>> customItems;
    std::unique_ptr<KrButtonWithOneIconCustomColour> diceButton;
    std::unique_ptr<KrButtonWithOneIconCustomColour> randomTriggerButton;
    std::unique_ptr<ComboBoxWithCallback> comboBox;
    std::unique_ptr<KrButtonWithOneIconCustomColour> arrowUpButton;
    std::unique_ptr<KrButtonWithOneIconCustomColour> arrowDownButton;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

    // Text, outline, arrow icon, buttons and custom rows in the colour.
    void setMainColour (const juce::Colour& colour);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrTzComboBoxComponent)
};
