#pragma once

#include "ui/widgets/KrDrawing.h"

// The strum knob: a ring with a pointer that turns clockwise from 7 o'clock (0) through straight
// up (0.5) to 5 o'clock (1), and a dot above the ring marking the middle. Draws rotary sliders
// only.
class KrKnobLAF : public juce::LookAndFeel_V4
{
public:
    KrKnobLAF() = default;

    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    float ringThicknessPercent = 15.0f;

    // Degrees clockwise from pointing straight down: 30 at 0, 180 at 0.5, 330 at 1.
    static float getPointerAngleDegrees (float sliderPos) noexcept { return 30.0f + 300.0f * sliderPos; }

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrKnobLAF)
};
