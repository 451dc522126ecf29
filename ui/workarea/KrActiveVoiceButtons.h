#pragma once

#include "engine/chords/KrChordsModel.h"
#include "ui/widgets/KrOctButtonLAF.h"
#include "ui/widgets/KrTextButton.h"
#include <array>

class KrManager;

// One on/off button per voice of the current pad, bass at the bottom. A click switches the
// voice on the selected pads as one undo step; voices the chord type does not have are
// disabled. Context clicks (right button, Ctrl) are left to the editor's context menu.
class KrActiveVoiceButtons : public juce::Component,
                             private KrChordsModel::Listener
{
public:
    explicit KrActiveVoiceButtons (KrManager& manager);
    ~KrActiveVoiceButtons() override;

    // The look's colours, pushed by the control panel.
    void setColours (juce::Colour background, juce::Colour main);

    juce::Button& getButton (int voice) { return *buttons[(size_t) juce::jlimit (0, KrChordsModel::numVoices - 1, voice)]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void selectedPadsChanged() override;
    void chordTypeChanged() override;
    void voiceActiveChanged() override;

    KrManager& manager;
    KrChordsModel& model;
    KrOctButtonLAF lookAndFeel;
    std::array<std::unique_ptr<KrTextButton>, KrChordsModel::numVoices> buttons;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrActiveVoiceButtons)
};
