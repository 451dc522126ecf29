#pragma once

#include "ui/widgets/KrDrawing.h"

// The voice, lock and octave toggle buttons: a rounded pill filled with the main colour when on,
// with the text in Bold drawn by drawButtonBackground itself (the text pass draws nothing).
class KrOctButtonLAF : public juce::LookAndFeel_V4
{
public:
    KrOctButtonLAF();

    float fontHeightPercent = 45.0f;
    float cornerPercent = 25.0f;
    float verticalInsetPercent = 2.5f;
    bool outlineAlways = false;
    bool outlineWhenOn = false;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrOctButtonLAF)
};
