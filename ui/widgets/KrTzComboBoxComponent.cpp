/*
 * A chooser is built from a combo box drawn by its own KrComboLAF and four icon buttons. paint
 * draws a frame behind them, and resized lays them out across the width. setMainColour pushes one
 * colour to the look, to every button (off state at alpha 0x80) and to each custom row. The
 * destructor detaches the box from its look and frees it before the custom rows, and both go
 * before the look member.
 */
#include "ui/widgets/KrTzComboBoxComponent.h"

KrTzComboBoxComponent::KrTzComboBoxComponent()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    comboBox = std::make_unique<ComboBoxWithCallback>();
    comboBox->setText ({}, juce::dontSendNotification);
    comboBox->setWantsKeyboardFocus (false);
    comboBox->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The box listens to mouse events of its own children as well; the destructor removes that
    // listener before freeing the box.
    comboBox->addMouseListener (comboBox.get(), true);
    comboLookAndFeel.drawBoxBackground = false;
    comboLookAndFeel.textHeightPercent = 35.0f;
    comboBox->setLookAndFeel (&comboLookAndFeel);
    // Added before the buttons, so the buttons lie on top of the box wherever they overlap.
    addAndMakeVisible (*comboBox);

    diceButton = KrButtonWithOneIconCustomColour::createDiceButton();
    addAndMakeVisible (*diceButton);

    randomTriggerButton = std::make_unique<KrButtonWithOneIconCustomColour> ("randomTrigger");
    randomTriggerButton->iconReductionPercent = 25.8598f;
    // The random-trigger button keeps an on/off state; the dice and arrows are created by the
    // factory functions.
    randomTriggerButton->setClickingTogglesState (true);
    addAndMakeVisible (*randomTriggerButton);

    arrowUpButton = KrButtonWithOneIconCustomColour::createStepArrow (true);
    arrowDownButton = KrButtonWithOneIconCustomColour::createStepArrow (false);
    addAndMakeVisible (*arrowUpButton);
    addAndMakeVisible (*arrowDownButton);
}

KrTzComboBoxComponent::~KrTzComboBoxComponent()
{
    // The box closes its pop-up as it goes; it and the rows the pop-up showed go before the
    // look they were drawn with.
    comboBox->removeMouseListener (comboBox.get());
    comboBox->setLookAndFeel (nullptr);
    comboBox.reset();
    customItems.clear();
}

void KrTzComboBoxComponent::setMainColour (const juce::Colour& colour)
{
    mainColour = colour;
    comboLookAndFeel.setMainColour (colour);

    for (auto* button : { diceButton.get(), randomTriggerButton.get(), arrowDownButton.get(), arrowUpButton.get() })
    {
        button->setOnColour (colour);
        button->setOffColour (KrDrawing::withAlphaByte (colour, 0x80));
    }

    // Only rows whose colour differs are updated.
    for (auto& row : customItems)
        if (row->mainColour != colour)
            row->setMainColour (colour);

    repaint();
    comboBox->repaint();
}

void KrTzComboBoxComponent::paint (juce::Graphics& g)
{
    // The background fill is drawn only while drawBackground is set; the outline uses the combo
    // look's colour.
    KrDrawing::drawControlFrame (g, getLocalBounds().toFloat(), drawBackground ? std::optional (backgroundColour) : std::nullopt,
                                 comboLookAndFeel.comboMainColour);
}

void KrTzComboBoxComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    // For example, w 200 and h 30 give the dice 0..30 and the trigger 30..60. The arrows get jmin
    // (140, 30) = 30.
    const auto side = juce::jmin (w, h);
    diceButton->setBounds (0, 0, side, h);

    const auto trigger = juce::jmin (h, w - side);
    randomTriggerButton->setBounds (side, 0, trigger, h);

    KrButtonWithOneIconCustomColour::layOutStepArrows (*arrowUpButton, *arrowDownButton, w, h, juce::jmin (w - side - trigger, h));

    // The box keeps width w whatever the offset. For example, comboOffsetPercent 100 at h 30
    // starts it at x 30 and runs it 30 pixels past the right edge.
    comboBox->setBounds (juce::roundToInt (comboOffsetPercent * 0.01f * (float) h), 0, w, h);
}
