/*
 * A stepper is built from a KrFineSlider drawn by its own KrStepperSliderLAF, a hidden dice and
 * two arrow buttons. The arrows call step, which moves the value one interval toward the pressed
 * end and notifies listeners asynchronously. setIdAndTooltip and setMainColour push identifier,
 * tooltip and colour into the slider, its look and the buttons. The destructor takes the slider
 * off the look and frees it before the look member goes.
 */
#include "ui/widgets/KrTzSliderComponent.h"
#include "engine/tables/TooltipTable.h"
#include "ui/widgets/KrNoteText.h"

KrTzSliderComponent::KrTzSliderComponent (bool showNoteNames)
{
    // The value text is 37 % of the value box's height.
    stepperLookAndFeel.fontHeightPercent = 37.0f;

    slider = std::make_unique<KrFineSlider>();
    slider->snapToIntegers = false;
    // Vertical bar style: dragging up or down changes the value.
    slider->setSliderStyle (juce::Slider::LinearBarVertical);
    slider->setColour (juce::Slider::textBoxTextColourId, mainColour);
    // A drag moves the value from where it is instead of jumping to the pointer.
    slider->setSliderSnapsToMousePosition (false);
    slider->setLookAndFeel (&stepperLookAndFeel);
    slider->setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    if (showNoteNames)
    {
        slider->textFromValueFunction = [] (double value) { return noteTextFromValue (value); };
        slider->valueFromTextFunction = [] (const juce::String& text) { return (double) parseNoteText (text); };
        // updateText makes the box show the current value as a note name at once, not only after
        // the next change.
        slider->updateText();
    }

    addAndMakeVisible (*slider);

    diceButton = KrButtonWithOneIconCustomColour::createDiceButton();
    // Added hidden; the owner makes it visible when needed.
    addChildComponent (*diceButton);

    arrowUpButton = KrButtonWithOneIconCustomColour::createStepArrow (true);
    arrowDownButton = KrButtonWithOneIconCustomColour::createStepArrow (false);
    arrowUpButton->onClick = [this] { step (true); };
    arrowDownButton->onClick = [this] { step (false); };
    addAndMakeVisible (*arrowUpButton);
    addAndMakeVisible (*arrowDownButton);
}

KrTzSliderComponent::~KrTzSliderComponent()
{
    // The value box points back to the look: the slider goes before it.
    slider->setLookAndFeel (nullptr);
    slider.reset();
}

void KrTzSliderComponent::step (bool up)
{
    const auto value = slider->getValue();

    // For example, with interval 1 and maximum 64, value 63 steps to 64, and at 64 an up press
    // does nothing. JUCE's setValue keeps the result inside the range.
    if (up && value < slider->getMaximum())
        slider->setValue (value + slider->getInterval(), juce::sendNotificationAsync);
    else if (! up && value > slider->getMinimum())
        slider->setValue (value - slider->getInterval(), juce::sendNotificationAsync);
}

void KrTzSliderComponent::setIdAndTooltip (const juce::String& id)
{
    setComponentID (id);
    slider->setComponentID (id);
    // Taking the look off and putting it back forces a new value box, per the comment below.
    slider->setLookAndFeel (nullptr);
    slider->setTooltip (tables::getTooltip (id));
    // Setting the look again makes the slider build a new value box, which copies the tooltip.
    slider->setLookAndFeel (&stepperLookAndFeel);
}

void KrTzSliderComponent::setMainColour (const juce::Colour& colour)
{
    mainColour = colour;
    stepperLookAndFeel.mainColour = colour;
    slider->setColour (juce::Slider::textBoxTextColourId, colour);

    for (auto* button : { diceButton.get(), arrowDownButton.get(), arrowUpButton.get() })
    {
        button->setOnColour (colour);
        button->setOffColour (KrDrawing::withAlphaByte (colour, 0x80));
    }

    repaint();
}

juce::Rectangle<int> KrTzSliderComponent::getCentreArea() const
{
    // For example, a dice ending at 30 and arrows starting at 170 give x 30 and width 140. If the
    // arrows start left of the dice's edge, the width is 0. The hidden dice still has bounds from
    // resized.
    const auto diceRight = diceButton->getRight();
    const auto arrowX = arrowUpButton->getX();
    return { juce::jmin (arrowX, diceRight), slider->getY(), juce::jmax (arrowX - diceRight, 0), slider->getHeight() };
}

void KrTzSliderComponent::paint (juce::Graphics& g)
{
    KrDrawing::drawControlFrame (g, getLocalBounds().toFloat(), drawBackground ? std::optional (backgroundColour) : std::nullopt,
                                 outlineAmount != 0.0f ? std::optional (mainColour) : std::nullopt);
}

void KrTzSliderComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto side = juce::jmin (w, h);
    // The dice's square is laid out even while it is hidden, and the arrows' space and
    // getCentreArea are measured from it.
    diceButton->setBounds (0, 0, side, h);

    if (showArrows)
    {
        // When showArrows is false, the arrows keep whatever bounds they last had.
        KrButtonWithOneIconCustomColour::layOutStepArrows (*arrowUpButton, *arrowDownButton, w, h, juce::jmin (w - side, h));
    }

    // Like the combo chooser, the slider keeps width w from its offset, and the later-added
    // buttons lie on top of it.
    slider->setBounds (juce::roundToInt (sliderOffsetPercent * 0.01f * (float) h), 0, w, h);
}
