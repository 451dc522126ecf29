#pragma once

#include "engine/chords/KrChordsModel.h"
#include "ui/widgets/KrButtonWithTwoIconCustomColour.h"
#include <array>

class KrManager;

// One lock button per voice of the current pad, bass at the bottom: a locked voice keeps its
// values through edits and randomisation. A click locks or unlocks the voice on the selected
// pads as one undo step; voices the chord type does not have are disabled.
class KrLockVoiceButtons : public juce::Component,
                           private KrChordsModel::Listener
{
public:
    explicit KrLockVoiceButtons (KrManager& manager);
    ~KrLockVoiceButtons() override;

    // The look's colours, pushed by the control panel.
    void setColours (juce::Colour background, juce::Colour main);

    juce::Button& getButton (int voice) { return *buttons[(size_t) juce::jlimit (0, KrChordsModel::numVoices - 1, voice)]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void selectedPadsChanged() override;
    void chordTypeChanged() override;
    void voiceLockActiveChanged() override;

    KrManager& manager;
    KrChordsModel& model;
    std::array<std::unique_ptr<KrButtonWithTwoIconCustomColour>, KrChordsModel::numVoices> buttons;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrLockVoiceButtons)
};
