#pragma once

#include "ui/widgets/KrDrawing.h"

// The bar sliders of the chord editor and the sound page. Draws the two bar styles only.
// Reads two component properties of the slider: "active" (full-strength outline) and
// "gridActive" (twenty grid steps and a label naming the note division of the value).
class KrSliderLAF : public juce::LookAndFeel_V4
{
public:
    KrSliderLAF() = default;

    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

    // The grid label of a value 0..1: "0" at exactly 0, else the note division (int)(value x 19);
    // empty beyond the list.
    static juce::String getGridLabel (double value);

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

private:
    void drawHorizontalBar (juce::Graphics&, int width, int height, float sliderPos, juce::Slider&);
    void drawVerticalBar (juce::Graphics&, int width, int height, float sliderPos, juce::Slider&);
    void drawGrid (juce::Graphics&, juce::Rectangle<float> bar, juce::Slider&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrSliderLAF)
};
