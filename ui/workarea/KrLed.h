#pragma once

#include "ui/widgets/KrDrawing.h"

class KrManager;

// The activity light of one voice: lit while the current pad's voice is active and sounding.
// It polls every 33 ms (the audio thread sets the sounding flags and sends no notification)
// and repaints its dot only when the lit state changes, so a quiet light costs a flag read.
class KrLed : public juce::Component,
              private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 33;

    KrLed (KrManager& manager, int voice);
    ~KrLed() override;

    // The dot's colour and the fill behind it, pushed by the strip.
    void setColours (juce::Colour background, juce::Colour dot);

    bool isLit() const noexcept { return lit; }

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    bool isVoiceSounding() const;
    juce::Rectangle<int> getDotSquare() const;

    KrManager& manager;
    const int voice;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour dotColour = KrDrawing::factoryMainColour;
    bool lit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrLed)
};
