/*
 * Builds one light per voice and sets each on the same voice row the buttons use. The strip itself
 * only paints the look's background in the gaps between lights, and it passes colours on to every
 * light.
 */
#include "ui/workarea/KrLedsComponent.h"
#include "ui/workarea/KrWorkAreaLayout.h"

KrLedsComponent::KrLedsComponent (KrManager& manager)
{
    setOpaque (true);
    // Neither the strip nor its lights take clicks, so a press lands on whatever lies beneath
    // them.
    setInterceptsMouseClicks (false, false);

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
    {
        leds[(size_t) v] = std::make_unique<KrLed> (manager, v);
        addAndMakeVisible (*leds[(size_t) v]);
    }
}

void KrLedsComponent::setColours (juce::Colour background, juce::Colour main)
{
    backgroundColour = background;
    mainColour = main;

    for (auto& led : leds)
        led->setColours (background, main);

    repaint();
}

void KrLedsComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void KrLedsComponent::resized()
{
    KrWorkAreaLayout::place (leds, KrWorkAreaLayout::voiceRowsFromBottom (getWidth(), getHeight()));
}
