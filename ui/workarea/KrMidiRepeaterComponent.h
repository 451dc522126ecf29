#pragma once

#include "engine/chords/KrChordsModel.h"
#include "ui/widgets/KrButtonWithTwoIconCustomColour.h"
#include "ui/widgets/KrLabelLAF.h"
#include "ui/workarea/KrRepeaterVoiceController.h"
#include <array>
#include <vector>

class KrManager;
class KrControlPanel;

// The "REPEATER" panel: the repeater's power switch and its randomise, retrigger, link, reset
// and lock row for the selected pads, and one row per voice (bass at the bottom) with the
// voice's repeat speed and a pie of its current repeat, refreshed at each frame of the display
// the panel shows on (a callback its window makes anyway, so idle pies wake nothing). Shows the current pad. Button edits are one undo step each, a rate drag is one step;
// a right-click on a voice's rate opens its parameter menu through the control panel.
class KrMidiRepeaterComponent : public juce::Component,
                                private KrChordsModel::Listener,
                                public juce::Button::Listener
{
public:
    KrMidiRepeaterComponent (KrManager& manager, KrControlPanel* controlPanel);
    ~KrMidiRepeaterComponent() override;

    // Re-reads the look and recolours the panel (the control panel calls it on look changes).
    void updateColours();

    KrRepeaterVoiceController& getVoiceRow (int voice)
    {
        return *voiceControllers[(size_t) juce::jlimit (0, KrChordsModel::numVoices - 1, voice)];
    }

    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<KrButtonWithOneIconCustomColour> randomButton, linkButton, retriggerButton, resetButton, powerButton;
    std::unique_ptr<KrButtonWithTwoIconCustomColour> lockButton;

    void buttonClicked (juce::Button*) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct ButtonAction
    {
        juce::Button* button;
        std::function<void (bool)> apply;
    };

    void buildButtons();
    void wireVoiceRow (KrRepeaterVoiceController& row);
    void refreshAll();
    void showRunningVoices();
    const KrChord& pad() const { return chordsModel.getCurrentPad(); }
    const KrChordVoice& voice (int v) const { return pad().voices[(size_t) v]; }

    void showCycles();

    void selectedPadsChanged() override { refreshAll(); }
    void chordTypeChanged() override;
    void voiceActiveChanged() override { showRunningVoices(); }
    void repeaterActiveChanged() override;
    void repeaterVoiceActiveChanged() override;
    void repeaterVoiceGridActiveChanged() override;
    void repeaterVoiceGridSpeedChanged() override;
    void repeaterVoiceFreeSpeedChanged() override;
    void repeaterRetriggerActiveChanged() override;
    void repeaterLinkActiveChanged() override;
    void repeaterLockActiveChanged() override;
    void repeatsReset() override { refreshAll(); }
    void globalRandomised() override { refreshAll(); }
    void repeaterRandomised() override;

    KrManager& manager;
    KrChordsModel& chordsModel;
    KrControlPanel* controlPanel;
    KrLabelLAF labelLookAndFeel;
    std::array<std::unique_ptr<KrRepeaterVoiceController>, KrChordsModel::numVoices> voiceControllers;
    std::vector<ButtonAction> buttonActions;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    juce::VBlankAttachment frames { this, [this] { showCycles(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrMidiRepeaterComponent)
};
