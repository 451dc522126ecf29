#pragma once

#include "ui/widgets/KrDrawing.h"

// The look of a stepper's value (KrTzSliderComponent and the repeater's voice controllers): the
// slider itself draws nothing, its value box shows the value in Medium and, while the value is
// typed, an editor over a background fill.
class KrStepperSliderLAF : public juce::LookAndFeel_V4
{
public:
    KrStepperSliderLAF() = default;

    float fontHeightPercent = 77.0f;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

    // The slider's value box. It keeps a weak link to the look that made it, so a box outliving
    // its look falls back to plain colours instead of reading a destroyed object.
    class StepperSliderTextBox : public juce::Label
    {
    public:
        explicit StepperSliderTextBox (KrStepperSliderLAF& look);

        void resized() override;
        void paint (juce::Graphics&) override;

        // A right-button or Ctrl click belongs to the context menu: it never starts typing.
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;

    protected:
        juce::TextEditor* createEditorComponent() override;

    private:
        KrStepperSliderLAF* getLook() const;

        juce::WeakReference<juce::LookAndFeel> look;
    };

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Font getLabelFont (juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrStepperSliderLAF)
};
