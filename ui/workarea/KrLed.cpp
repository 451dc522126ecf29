/*
 * Shows one voice of the current pad as a dot on a background. poll compares the model's sounding
 * flag with lit and repaints only the dot's square when they differ, so the light changes only
 * when poll is called. paint draws the dot only while lit.
 */
#include "ui/workarea/KrLed.h"
#include "app/KrManager.h"
#include "engine/chords/KrChordsModel.h"

KrLed::KrLed (KrManager& managerIn, int voiceIndex) : manager (managerIn), voice (voiceIndex)
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

KrLed::~KrLed() = default;

void KrLed::setColours (juce::Colour background, juce::Colour dot)
{
    backgroundColour = background;
    dotColour = dot;
    repaint();
}

// The flags are single bytes the audio thread writes; a stale read only delays the light by
// one frame.
bool KrLed::isVoiceSounding() const
{
    return manager.getChordsModel().getCurrentPad().isVoiceSounding (voice);
}

void KrLed::poll()
{
    const auto sounding = isVoiceSounding();

    if (sounding == lit)
        return;

    lit = sounding;
    repaint (getDotSquare());
}

juce::Rectangle<int> KrLed::getDotSquare() const
{
    // The square is half the shorter side and holds the dot painted at 40 % of it; e.g. a 20 by 30
    // LED repaints a 10 pixel square around an 8 pixel dot.
    const auto side = (float) juce::jmin (getWidth(), getHeight()) * 0.5f;
    return juce::Rectangle<float> (side, side).withCentre (getLocalBounds().toFloat().getCentre()).toNearestInt();
}

void KrLed::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    if (! lit)
        return;

    const auto diameter = 0.4f * (float) juce::jmin (getWidth(), getHeight());
    g.setColour (dotColour);
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (getLocalBounds().toFloat().getCentre()));
}
