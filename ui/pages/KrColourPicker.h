#pragma once

#include "app/KrManager.h"
#include "ui/widgets/KrDrawing.h"

// The colour bar's picker: a colour selector (colour at the top, sliders, colour space, an
// editable hexadecimal value, no alpha) drawn in the factory colours whatever the look, so it
// stays legible while the look changes under it. Lives inside a call-out box.
class KrColourPicker : public juce::Component,
                       public juce::ChangeBroadcaster
{
public:
    // Every text of the selector in Regular; the slider value boxes typed in place.
    class KrColourSelectorLAF : public juce::LookAndFeel_V4
    {
    public:
        KrColourSelectorLAF() = default;

        class StepperSliderTextBox : public juce::Label
        {
        public:
            StepperSliderTextBox() = default;

            void paint (juce::Graphics&) override;
            void resized() override;

        protected:
            juce::TextEditor* createEditorComponent() override;
        };

        juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
        juce::Font getLabelFont (juce::Label&) override;
        juce::Label* createSliderTextBox (juce::Slider&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrColourSelectorLAF)
    };

    explicit KrColourPicker (KrManager& manager);
    ~KrColourPicker() override;

    juce::ColourSelector& getSelector() noexcept { return *colourSelector; }

    void resized() override;

private:
    KrManager& manager;
    KrColourSelectorLAF selectorLookAndFeel;
    std::unique_ptr<juce::ColourSelector> colourSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrColourPicker)
};
