#pragma once

#include "app/KrManager.h"
#include "ui/widgets/KrLabelLAF.h"
#include "ui/widgets/KrSliderLAF.h"
#include <array>

// The sound page's amplitude envelope: four vertical bars (attack, decay, sustain, release)
// under their names. The page wires the bars to the sampler.
class KrEnvelopeComponent : public juce::Component
{
public:
    explicit KrEnvelopeComponent (KrManager& manager);
    ~KrEnvelopeComponent() override;

    void updateColours();

    juce::Slider& getSlider (int index) noexcept { return *sliders[(size_t) index]; }
    juce::Label& getLabel (int index) noexcept { return *labels[(size_t) index]; }
    juce::Label& getTitleLabel() noexcept { return *titleLabel; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    KrManager& manager;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    KrLabelLAF labelLAF;
    std::unique_ptr<juce::Label> titleLabel;
    KrSliderLAF sliderLAF;
    std::array<std::unique_ptr<juce::Slider>, 4> sliders;
    std::array<std::unique_ptr<juce::Label>, 4> labels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrEnvelopeComponent)
};
