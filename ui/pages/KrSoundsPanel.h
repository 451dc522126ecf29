#pragma once

#include "app/KrManager.h"
#include "sampler/KrSampler.h"
#include "ui/pages/KrAudioThumbnail.h"
#include "ui/pages/KrEnvelopeComponent.h"
#include "ui/widgets/KrButtonWithOneIconCustomColour.h"

// The sound page of the standalone program: a card over a veil with the sampler's controls:
// power and close in the card's top corners, the sample view, the factory-sound, load and loop
// buttons, the amplitude envelope and the volume bar. Every control calls a sampler setter and
// the page follows the sampler. A press outside the card closes it.
class KrSoundsPanel : public juce::Component,
                      private KrSampler::Listener
{
public:
    explicit KrSoundsPanel (KrManager& manager);
    ~KrSoundsPanel() override;

    // The look's colours into the labels, bars, envelope and buttons; the editor repaints.
    void updateColours();

    // The card's rectangle in the page.
    juce::Rectangle<int> getCardBounds() const;

    KrAudioThumbnail& getThumbnail() noexcept { return *thumbnail; }
    KrEnvelopeComponent& getEnvelope() noexcept { return *envelopeComponent; }
    juce::Slider& getVolumeSlider() noexcept { return *volumeSlider; }
    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    juce::Label& getVolumeLabel() noexcept { return *volumeLabel; }
    KrButtonWithOneIconCustomColour& getCloseButton() noexcept { return *closeButton; }
    KrButtonWithOneIconCustomColour& getPowerButton() noexcept { return *powerButton; }
    KrButtonWithOneIconCustomColour& getLoadButton() noexcept { return *loadButton; }
    KrButtonWithOneIconCustomColour& getLoopButton() noexcept { return *loopButton; }
    KrButtonWithOneIconCustomColour& getFactoryButton() noexcept { return *factoryButton; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void samplerActiveChanged (KrSampler*, bool active) override;
    void sampleFileLoaded (KrSampler*, const juce::File& file) override;
    void envelopeChanged (KrSampler*) override;
    void volumeChanged (KrSampler*, float decibels) override;
    void loopActiveChanged (KrSampler*, bool on) override;
    void factorySoundLoaded (KrSampler*, int index) override;

    std::unique_ptr<KrButtonWithOneIconCustomColour> makeButton (const juce::String& icon, const juce::String& id,
                                                                 bool toggles, float reduction);
    void showEnvelope (const KrSampler& from);
    void showFactorySound();
    void enableSamplerControls (bool active);

    KrManager& manager;
    KrSampler* sampler;
    KrLabelLAF labelLAF;
    std::unique_ptr<juce::Label> titleLabel, volumeLabel;
    KrSliderLAF sliderLAF;
    std::unique_ptr<juce::Slider> volumeSlider;
    std::unique_ptr<KrEnvelopeComponent> envelopeComponent;
    std::unique_ptr<KrAudioThumbnail> thumbnail;
    std::unique_ptr<KrButtonWithOneIconCustomColour> closeButton, powerButton, loadButton, loopButton, factoryButton;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrSoundsPanel)
};
