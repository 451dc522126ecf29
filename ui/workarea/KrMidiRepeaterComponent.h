#pragma once

#include "engine/chords/KrChordsModel.h"
#include "ui/widgets/KrButtonWithTwoIconCustomColour.h"
#include "ui/widgets/KrLabelLAF.h"
#include "ui/workarea/KrModelRefresh.h"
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
    void showCycles();

    // Showing the model: every control is set from a copy of the current pad, without
    // notification, after the model lock is released (KrModelRefresh).
    void showModel();
    void showVoiceRows();
    void showSwitches();
    const KrPadSettings& pad() const { return refresh.pad().settings; }
    const KrChordVoice& voice (int v) const { return refresh.pad().voice (v); }

    // Every model change this panel shows refreshes it once, on the next turn of the loop.
    void refreshSoon() { refresh.request(); }
    void selectedPadsChanged() override { refreshSoon(); }
    void chordTypeChanged() override { refreshSoon(); }
    void voiceActiveChanged() override { refreshSoon(); }
    void repeaterActiveChanged() override { refreshSoon(); }
    void repeaterVoiceActiveChanged() override { refreshSoon(); }
    void repeaterVoiceGridActiveChanged() override { refreshSoon(); }
    void repeaterVoiceGridSpeedChanged() override { refreshSoon(); }
    void repeaterVoiceFreeSpeedChanged() override { refreshSoon(); }
    void repeaterRetriggerActiveChanged() override { refreshSoon(); }
    void repeaterLinkActiveChanged() override { refreshSoon(); }
    void repeaterLockActiveChanged() override { refreshSoon(); }
    void repeatsReset() override { refreshSoon(); }
    void globalRandomised() override { refreshSoon(); }
    void repeaterRandomised() override { refreshSoon(); }
    void allPadsChanged() override { refreshSoon(); }

    KrManager& manager;
    KrChordsModel& chordsModel;
    KrControlPanel* controlPanel;
    KrLabelLAF labelLookAndFeel;
    std::array<std::unique_ptr<KrRepeaterVoiceController>, KrChordsModel::numVoices> voiceControllers;
    std::vector<ButtonAction> buttonActions;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    juce::VBlankAttachment frames { this, [this] { showCycles(); } };
    KrModelRefresh<KrMidiRepeaterComponent> refresh { *this, chordsModel, &KrMidiRepeaterComponent::showModel };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrMidiRepeaterComponent)
};
