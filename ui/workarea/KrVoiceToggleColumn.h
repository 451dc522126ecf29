#pragma once

#include "engine/chords/KrChordsModel.h"
#include "ui/widgets/KrDrawing.h"
#include "ui/workarea/KrModelRefresh.h"
#include <array>

class KrManager;

// A column of six toggle buttons, one per voice of the current pad (bass at the bottom), that
// shows one flag of each voice and switches it on the selected pads as one undo step. Voices
// the chord type does not have are disabled. The voice and lock buttons are such columns.
class KrVoiceToggleColumn : public juce::Component,
                            protected KrChordsModel::Listener
{
public:
    ~KrVoiceToggleColumn() override;

    juce::Button& getButton (int voice) { return *buttons[(size_t) juce::jlimit (0, KrChordsModel::numVoices - 1, voice)]; }

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    using FlagSetter = void (KrChordsModel::*) (int voice, bool on);

    // The column edits the voice flag through the model's setter.
    KrVoiceToggleColumn (KrManager& manager, bool KrChordVoice::*flag, FlagSetter setFlag);

    // Adds the voice's button, toggling on click; called once per voice, then startListening.
    void addVoiceButton (int voice, std::unique_ptr<juce::Button> button);

    // Shows the model's state and follows it from then on.
    void startListening();

    // From a copy of the current pad (KrModelRefresh): each voice's flag (without notification),
    // and which voices the chord has.
    void showModel();

    void refreshSoon() { refresh.request(); }
    void selectedPadsChanged() override { refreshSoon(); }
    void chordTypeChanged() override { refreshSoon(); }
    void voiceActiveChanged() override { refreshSoon(); }
    void voiceLockActiveChanged() override { refreshSoon(); }
    void allPadsChanged() override { refreshSoon(); }

    KrManager& manager;
    KrChordsModel& model;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    std::array<std::unique_ptr<juce::Button>, KrChordsModel::numVoices> buttons;

private:
    bool KrChordVoice::*const flag;
    const FlagSetter setFlag;
    KrModelRefresh<KrVoiceToggleColumn> refresh { *this, model, &KrVoiceToggleColumn::showModel };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrVoiceToggleColumn)
};
