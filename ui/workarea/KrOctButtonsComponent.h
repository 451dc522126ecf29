#pragma once

#include "engine/chords/KrChordsModel.h"
#include "ui/widgets/KrButtonWithOneIconCustomColour.h"
#include "ui/widgets/KrOctButtonLAF.h"
#include "ui/widgets/KrTextButton.h"
#include "ui/widgets/KrTzSliderComponent.h"
#include <array>

class KrManager;

// The chord editor's inversion column: one row per voice (bass at the bottom) choosing the
// voice's octave on the selected pads. Voices 1..5 have three radio buttons "- 12", "0",
// "+ 12"; the bass row has a "-12" toggle, a retrigger switch and a transposition stepper
// (-24..+24 semitones), the last two wired by the chord editor. A mouse press on an octave
// button is one undo step, also when it presses the button already on.
class KrOctButtonsComponent : public juce::Component
{
public:
    class KrOctButtonsVoice : public juce::Component
    {
    public:
        KrOctButtonsVoice (int voiceIndex, bool isBass, KrManager& manager);
        ~KrOctButtonsVoice() override;

        KrOctButtonLAF bassLookAndFeel;
        KrOctButtonLAF octaveLookAndFeel;
        std::array<std::unique_ptr<KrTextButton>, 3> octaveButtons; // voices 1..5; index = octave option
        std::unique_ptr<KrTextButton> bassOctaveButton;             // bass row only
        std::unique_ptr<KrButtonWithOneIconCustomColour> retriggerButton;
        std::unique_ptr<KrTzSliderComponent> transposeSlider;
        const int voiceIndex;
        const bool isBass;
        bool voiceActive = true;
        juce::Colour mainColour = KrDrawing::factoryMainColour;
        juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;

        void setColours (juce::Colour background, juce::Colour main);

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        void buildOctaveButtons();
        void buildBassControls();
        void setVoiceOctave (KrOctaveOptions octave);

        KrManager& manager;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrOctButtonsVoice)
    };

    explicit KrOctButtonsComponent (KrManager& manager);

    // Re-reads the look and recolours every row.
    void updateColours();
    // From a copy of the current pad: enables the rows of the voices its chord has, shows each
    // voice's octave choice (without notification) and draws the rows of active voices in the
    // chord at full strength, the others faint.
    void showPad (const KrChordsModel::PadCopy& pad);

    KrOctButtonsVoice& getVoice (int voice) { return *voices[(size_t) juce::jlimit (0, KrChordsModel::numVoices - 1, voice)]; }
    KrOctButtonsVoice& getBassRow() { return *voices[0]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    KrManager& manager;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    std::array<std::unique_ptr<KrOctButtonsVoice>, KrChordsModel::numVoices> voices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrOctButtonsComponent)
};
