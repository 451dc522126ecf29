#pragma once

#include "engine/chords/KrChordsModel.h"
#include "library/KrLookManager.h"
#include "ui/workarea/KrChordEditorFieldComponent.h"
#include "ui/workarea/KrModelRefresh.h"
#include <vector>

class KrManager;

// The chord editor: three columns (inversion, velocity, strum) that show the current pad's
// voices and write every edit to the selected pads. Button edits are one undo step each;
// sliders, the knob and the bass transposition are one step per drag; range-bar edits take no
// step. Refreshes from the model set the controls without notification, so they never write
// back.
class KrChordEditorComponent : public juce::Component,
                               public juce::Button::Listener,
                               public KrScrollAndRangeBar::Listener,
                               private KrChordsModel::Listener,
                               private KrLookManager::Listener
{
public:
    explicit KrChordEditorComponent (KrManager& manager);
    ~KrChordEditorComponent() override;

    KrChordEditorFieldComponent& getInversionField() { return *inversionField; }
    KrChordEditorFieldComponent& getVelocityField() { return *velocityField; }
    KrChordEditorFieldComponent& getStrumField() { return *strumField; }

    void paint (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void rangeMinChanged (KrScrollAndRangeBar*, float newMin) override;
    void rangeMaxChanged (KrScrollAndRangeBar*, float newMax) override;
    void rangeChanged (KrScrollAndRangeBar*, float newMin, float newMax) override;

private:
    // What a click on one of the editor's buttons does to the model (given the new state).
    struct ButtonAction
    {
        juce::Button* button;
        std::function<void (bool)> apply;
    };

    std::unique_ptr<KrChordEditorFieldComponent> makeField (KrChordEditorFieldsTypes type);
    void wireInversionField();
    void wireStrumField();
    void addButtonActions();
    void setVelocityRange (int start, int end);
    void setDelayRange (double start, double end);

    // Showing the model: every control is set from a copy of the current pad, without
    // notification, after the model lock is released (KrModelRefresh).
    void showModel();
    void showVoices();
    void showDelays();
    void applyDelayGrid();
    void showVelocities();
    void showSwitches();
    void showRanges();
    void showBassTranspose();
    const KrPadSettings& pad() const { return refresh.pad().settings; }
    KrOctButtonsComponent::KrOctButtonsVoice& bassRow() { return inversionField->octButtons->getBassRow(); }

    // Every model change this editor shows refreshes it once, on the next turn of the loop.
    void refreshSoon() { refresh.request(); }
    void selectedPadsChanged() override { refreshSoon(); }
    void chordTypeChanged() override { refreshSoon(); }
    void voiceActiveChanged() override { refreshSoon(); }
    void voiceLockActiveChanged() override { refreshSoon(); }
    void voiceOctChanged() override { refreshSoon(); }
    void voiceDelayChanged() override { refreshSoon(); }
    void voiceVelocityChanged() override { refreshSoon(); }
    void retriggerOctActiveChanged() override { refreshSoon(); }
    void retriggerDelayActiveChanged() override { refreshSoon(); }
    void retriggerVelocityActiveChanged() override { refreshSoon(); }
    void linkOctActiveChanged() override { refreshSoon(); }
    void linkDelayActiveChanged() override { refreshSoon(); }
    void linkVelocityActiveChanged() override { refreshSoon(); }
    void velocityRandomRangeChanged() override { refreshSoon(); }
    void delayRandomRangeChanged() override { refreshSoon(); }
    void delayGridActiveChanged() override { refreshSoon(); }
    void transposeBassNoteChanged() override { refreshSoon(); }
    void retriggerTransposeBassNoteChanged() override { refreshSoon(); }
    void lockOctActiveChanged() override { refreshSoon(); }
    void lockDelayActiveChanged() override { refreshSoon(); }
    void lockVelocityActiveChanged() override { refreshSoon(); }
    void strumChanged() override { refreshSoon(); }
    void randomStrumActiveChanged() override { refreshSoon(); }
    void allPadsChanged() override { refreshSoon(); }
    void globalRandomised() override { refreshSoon(); }
    void coloursChanged() override;

    KrManager& manager;
    KrChordsModel& chordsModel;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    std::unique_ptr<KrChordEditorFieldComponent> inversionField, velocityField, strumField;
    std::vector<ButtonAction> buttonActions;
    KrModelRefresh<KrChordEditorComponent> refresh { *this, chordsModel, &KrChordEditorComponent::showModel };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrChordEditorComponent)
};
