#pragma once

#include "engine/chords/KrChordsModel.h"
#include "library/KrLookManager.h"
#include "ui/workarea/KrChordEditorFieldComponent.h"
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
    void refreshAll();
    void applyDelayGrid();
    void updateVoicesEnabled();
    void setVelocityRange (int start, int end);
    void setDelayRange (double start, double end);
    const KrChord& pad() const { return chordsModel.getCurrentPad(); }
    KrOctButtonsComponent::KrOctButtonsVoice& bassRow() { return inversionField->octButtons->getBassRow(); }

    void selectedPadsChanged() override { refreshAll(); }
    void chordTypeChanged() override;
    void voiceActiveChanged() override;
    void voiceLockActiveChanged() override { updateVoicesEnabled(); }
    void voiceOctChanged() override { inversionField->octButtons->updateOctaveButtons(); }
    void voiceDelayChanged() override;
    void voiceVelocityChanged() override;
    void retriggerOctActiveChanged() override;
    void retriggerDelayActiveChanged() override;
    void retriggerVelocityActiveChanged() override;
    void linkOctActiveChanged() override;
    void linkDelayActiveChanged() override;
    void linkVelocityActiveChanged() override;
    void velocityRandomRangeChanged() override;
    void delayRandomRangeChanged() override;
    void delayGridActiveChanged() override;
    void transposeBassNoteChanged() override;
    void retriggerTransposeBassNoteChanged() override;
    void lockOctActiveChanged() override;
    void lockDelayActiveChanged() override;
    void lockVelocityActiveChanged() override;
    void strumChanged() override;
    void randomStrumActiveChanged() override;
    void coloursChanged() override;

    KrManager& manager;
    KrChordsModel& chordsModel;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    std::unique_ptr<KrChordEditorFieldComponent> inversionField, velocityField, strumField;
    std::vector<ButtonAction> buttonActions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrChordEditorComponent)
};
