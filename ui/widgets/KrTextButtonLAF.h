#pragma once

#include "ui/widgets/KrDrawing.h"
#include "ui/widgets/KrIconWithCustomColour.h"

// Text buttons drawn as text alone (optionally on the rounded face of the editor look): main
// colour when on or pressed, a dimmed off colour otherwise. A list button (showListArrow) shows
// a small arrow at its bottom while on; its component property "invertList" (absent = true)
// picks the downward arrow, false the upward one.
class KrTextButtonLAF : public juce::LookAndFeel_V4
{
public:
    KrTextButtonLAF();

    float fontHeightPercent = 35.0f;
    bool showListArrow = false;
    bool drawBackground = false;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    juce::Colour textColourOff = KrDrawing::withAlphaByte (KrDrawing::factoryMainColour, 0x80);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    // The font the button's text is drawn in: text wider than the button gets a smaller font
    // (0.7 x the button's width when that is smaller), never a larger one.
    juce::Font getFontForText (juce::TextButton&);

private:
    void drawListArrow (juce::Graphics&, juce::Button&);

    KrIconWithCustomColour arrowDown { "arrow_down_off" }, arrowUp { "arrow_up_off" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrTextButtonLAF)
};
