#include "ui/widgets/KrTzSliderComponent.h"
#include "engine/tables/TooltipTable.h"
#include "ui/widgets/KrNoteText.h"

KrTzSliderComponent::KrTzSliderComponent (bool showNoteNames)
{
    stepperLookAndFeel.fontHeightPercent = 37.0f;

    slider = std::make_unique<KrFineSlider>();
    slider->snapToIntegers = false;
    slider->setSliderStyle (juce::Slider::LinearBarVertical);
    slider->setColour (juce::Slider::textBoxTextColourId, mainColour);
    slider->setSliderSnapsToMousePosition (false);
    slider->setLookAndFeel (&stepperLookAndFeel);
    slider->setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    if (showNoteNames)
    {
        slider->textFromValueFunction = [] (double value) { return noteTextFromValue (value); };
        slider->valueFromTextFunction = [] (const juce::String& text) { return (double) parseNoteText (text); };
        slider->updateText();
    }

    addAndMakeVisible (*slider);

    diceButton = std::make_unique<KrButtonWithOneIconCustomColour> ("dice_param");
    diceButton->iconReductionPercent = 31.0f;
    diceButton->setClickingTogglesState (false);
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

    if (up && value < slider->getMaximum())
        slider->setValue (value + slider->getInterval(), juce::sendNotificationAsync);
    else if (! up && value > slider->getMinimum())
        slider->setValue (value - slider->getInterval(), juce::sendNotificationAsync);
}

void KrTzSliderComponent::setIdAndTooltip (const juce::String& id)
{
    setComponentID (id);
    slider->setComponentID (id);
    slider->setLookAndFeel (nullptr);
    slider->setTooltip (::getTooltip (id));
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
    const auto diceRight = diceButton->getRight();
    const auto arrowX = arrowUpButton->getX();
    return { juce::jmin (arrowX, diceRight), slider->getY(), juce::jmax (arrowX - diceRight, 0), slider->getHeight() };
}

void KrTzSliderComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto radius = 0.21f * bounds.getHeight();
    KrDrawing::reduceToRoundedClip (g, bounds, radius);

    if (drawBackground)
        g.fillAll (backgroundColour);

    if (outlineAmount != 0.0f)
    {
        g.setColour (mainColour);
        g.drawRoundedRectangle (bounds, radius, 0.045f * bounds.getHeight());
    }
}

void KrTzSliderComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto side = juce::jmin (w, h);
    diceButton->setBounds (0, 0, side, h);

    if (showArrows)
    {
        const auto arrowWidth = juce::jmin (w - side, h);
        const auto half = juce::jmin ((int) (0.5f * (float) h), h);
        arrowUpButton->setBounds (w - arrowWidth, 0, arrowWidth, half);
        arrowDownButton->setBounds (w - arrowWidth, half, arrowWidth, h - half);
    }

    slider->setBounds (juce::roundToInt (sliderOffsetPercent * 0.01f * (float) h), 0, w, h);
}
