#pragma once

#include "engine/chords/KrChordsModel.h"
#include "library/KrLookManager.h"
#include "ui/widgets/KrLabelLAF.h"
#include "ui/widgets/KrTzComboBoxComponent.h"
#include "ui/widgets/KrTzSliderComponent.h"
#include "ui/workarea/KrActiveVoiceButtons.h"
#include "ui/workarea/KrChordEditorComponent.h"
#include "ui/workarea/KrChordEditorKeyboard.h"
#include "ui/workarea/KrChordNotesSelectorComponent.h"
#include "ui/workarea/KrLedsComponent.h"
#include "ui/workarea/KrLockVoiceButtons.h"
#include "ui/workarea/KrMidiRecorderController.h"
#include "ui/workarea/KrMidiRepeaterComponent.h"
#include "ui/workarea/KrModelRefresh.h"
#include "ui/workarea/KrOctButtons.h"
#include "ui/workarea/KrPadsComponent.h"
#include "ui/workarea/KrTrashComponent.h"
#include <array>
#include <vector>

class KrManager;

// The work area: owns and lays out the pad grid, the chord editor, the repeater panel, the
// voice strip, the chord-notes and scale keyboards and the capture controls, and provides the
// global controls: the chord, scale and scale-root selectors, the Root and Map note sliders,
// the global octave, the option buttons and the global randomiser. Each gesture on its own
// controls is one undo step (a slider drag is one step); every control follows the model, the
// look recolours the whole area, a rubber band over the pads adds them to the selection, and a
// right-click on the Root or Map value opens its parameter menu through onShowParameterPopup.
class KrControlPanel : public juce::Component,
                       public juce::ComboBox::Listener,
                       public juce::Button::Listener,
                       public juce::Slider::Listener,
                       private KrChordsModel::Listener,
                       private KrLookManager::Listener
{
public:
    // Opens the parameter context menu of a control; set by the editor, unset does nothing.
    std::function<void (const juce::String& id, juce::Component* component)> onShowParameterPopup;

    explicit KrControlPanel (KrManager& manager);
    ~KrControlPanel() override;

    // The three selectors, in the order of Selector.
    enum Selector
    {
        chordSelector = 0,
        scaleSelector = 1,
        rootSelector = 2
    };

    KrTzComboBoxComponent& getSelector (Selector which) { return *selectors[(size_t) which].box; }

    std::unique_ptr<KrButtonWithOneIconCustomColour> globalRandomButton;
    std::unique_ptr<KrButtonWithOneIconCustomColour> gospelButton, chordNotesButton;
    std::unique_ptr<KrChordNotesSelectorComponent> chordNotesSelector;
    std::unique_ptr<KrChordEditorComponent> chordEditor;
    std::unique_ptr<KrActiveVoiceButtons> activeVoiceButtons;
    std::unique_ptr<KrLedsComponent> leds;
    std::unique_ptr<KrLockVoiceButtons> lockVoiceButtons;
    std::unique_ptr<KrPadsComponent> padsComponent;
    std::unique_ptr<KrButtonWithOneIconCustomColour> autoGenerateButton, singleChordModeButton, scaleKeyboardButton;
    std::unique_ptr<KrChordEditorKeyboard> scaleKeyboard;
    std::unique_ptr<KrTzSliderComponent> rootSlider, mapSlider;
    std::unique_ptr<KrTrashComponent> trash;
    std::unique_ptr<KrMidiRecorderController> captureControls;
    std::unique_ptr<KrOctButtons> octaveButtons;
    std::unique_ptr<KrButtonWithOneIconCustomColour> playPadWhenSelectedButton, selectPadFromMidiButton;
    std::unique_ptr<KrMidiRepeaterComponent> repeaterPanel;

    // The captions, by their text ("CHORD", "SCALE", "S.ROOT", "ROOT", "MAP", "GLOBAL OCTAVE"),
    // and the current pad's number.
    juce::Label& getCaption (const juce::String& text);
    juce::Label& getPadNumberLabel() { return *padNumberLabel; }

    bool isLassoActive() const noexcept { return lassoActive; }
    const juce::LassoComponent<void*>& getLasso() const noexcept { return lasso; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

private:
    // What one selector shows and does: its entries, the model's value and included list, and
    // the model call of each gesture.
    struct SelectorActions
    {
        std::unique_ptr<KrTzComboBoxComponent> box;
        int size = 0;
        std::function<int()> current;
        std::function<bool (int)> isIncluded;
        std::function<void (int, bool)> setIncluded;
        bool includedIsUndoStep = true;
        std::function<void (int)> choose;
        std::function<void()> randomise;
        std::function<void (bool)> setRetrigger;
        std::function<void (bool next)> step;
    };

    // What a click on one of the panel's buttons does to the model (given the new state).
    struct ButtonAction
    {
        juce::Button* button;
        std::function<void (bool)> apply;
    };

    std::unique_ptr<KrButtonWithOneIconCustomColour> makeOptionButton (const juce::String& icon, const juce::String& id,
                                                                       bool toggles, float iconReduction = 28.0f);
    void buildSelectors();
    void buildSelector (Selector which, const juce::StringArray& entries, const juce::StringArray& ids, int rowWidth);
    void refreshSelectorRows (Selector which);
    std::unique_ptr<KrTzSliderComponent> makeNoteSlider (const juce::String& id);
    void buildLabels();
    void addButtonActions();
    void runAsUndoStep (const std::function<void()>& edit);

    void layOutTopRows (int& y, int& remaining);
    void layOutEditorRow (int& y, int& remaining);
    void layOutPadRow (int& y, int& remaining);
    void layOutScaleRow (int y, int remaining);
    void layOutCaptions();

    void selectPadsIn (juce::Rectangle<int> area);
    void showPopupForNoteSlider (const juce::MouseEvent&);
    // Showing the model: every control is set from a copy of the current pad, without
    // notification, after the model lock is released (KrModelRefresh).
    void showModel();
    void showSwitches();
    void showSelectors();
    void showPadValues();
    void showKeyboards();
    const KrPadSettings& pad() const { return refresh.pad().settings; }

    // Every model change this panel shows refreshes it once, on the next turn of the loop.
    void refreshSoon() { refresh.request(); }
    void selectedPadsChanged() override { refreshSoon(); }
    void chordTypeChanged() override { refreshSoon(); }
    void retriggerChordTypeActiveChanged() override { refreshSoon(); }
    void retriggerScaleTypeActiveChanged() override { refreshSoon(); }
    void retriggerRootScaleActiveChanged() override { refreshSoon(); }
    void singleChordModeActiveChanged() override { refreshSoon(); }
    void scaleIndexChanged (int) override { refreshSoon(); }
    void scaleRootNoteChanged (int) override { refreshSoon(); }
    void rootNoteChanged() override { refreshSoon(); }
    void mappedNoteChanged() override { refreshSoon(); }
    void showScaleKeyboardChanged() override { refreshSoon(); }
    void showKeyboardChordNotesChanged() override { refreshSoon(); }
    void globalOctaveChanged() override { refreshSoon(); }
    void selectPadFromMidiActiveChanged() override { refreshSoon(); }
    void playPadWhenSelectedActiveChanged() override { refreshSoon(); }
    void gospelActiveChanged() override { refreshSoon(); }
    void allPadsChanged() override { refreshSoon(); }
    void globalRandomised() override { refreshSoon(); }
    void coloursChanged() override;

    KrManager& manager;
    KrChordsModel& model;
    std::array<SelectorActions, 3> selectors;
    juce::LassoComponent<void*> lasso;
    juce::Point<int> lassoAnchor;
    bool lassoActive = false;
    KrLabelLAF labelLookAndFeel;
    std::vector<std::unique_ptr<juce::Label>> captions;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    std::unique_ptr<juce::Label> padNumberLabel;
    std::vector<ButtonAction> buttonActions;
    KrModelRefresh<KrControlPanel> refresh { *this, model, &KrControlPanel::showModel };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrControlPanel)
};
