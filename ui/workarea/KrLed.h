#pragma once

#include "ui/widgets/KrDrawing.h"

class KrManager;

// The activity light of one voice: lit while the current pad's voice is active and sounding.
// The audio thread sets the sounding flags and sends no notification, so the light polls them
// at each frame of the display its window is on (a callback the window makes anyway, so an idle
// light wakes nothing) and repaints its dot only when the lit state changes.
class KrLed : public juce::Component
{
public:
    // The longest a light lags its voice, on any display of 30 frames a second or more.
    static constexpr int pollIntervalMs = 33;

    KrLed (KrManager& manager, int voice);
    ~KrLed() override;

    // The dot's colour and the fill behind it, pushed by the strip.
    void setColours (juce::Colour background, juce::Colour dot);

    bool isLit() const noexcept { return lit; }

    void paint (juce::Graphics&) override;

private:
    void poll();
    bool isVoiceSounding() const;
    juce::Rectangle<int> getDotSquare() const;

    KrManager& manager;
    const int voice;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour dotColour = KrDrawing::factoryMainColour;
    bool lit = false;
    juce::VBlankAttachment frames { this, [this] { poll(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrLed)
};
