/*
 * Builds and drives the work area. The constructor creates every child and wires the chord, scale
 * and scale-root selectors to the model through the lambdas stored in selectors. It registers the
 * panel as listener on the buttons, combo boxes, sliders, model and look. User gestures arrive at
 * comboBoxChanged, buttonClicked and the slider callbacks, which call the model, mostly inside
 * runAsUndoStep. Model changes come back through refresh, which calls showModel to set each
 * control without notification, so showing the model never starts another edit. resized cuts rows
 * from the top in a fixed order, and the mouse handlers run the rubber band that adds pads to the
 * selection.
 */
#include "ui/workarea/KrControlPanel.h"
#include "app/KrManager.h"
#include "engine/tables/MusicTables.h"
#include "engine/tables/TooltipTable.h"
#include "ui/widgets/KrContextClick.h"
#include "ui/workarea/KrIconButtons.h"
#include "ui/workarea/KrLookColours.h"
#include "ui/workarea/KrUndoStep.h"

using tables::ChordTypeMap;
using tables::chordTypeTable;
using tables::rootNoteNames;
using tables::scaleTable;
using tables::setIdAndTooltip;

namespace
{
// Pixel height of each custom row in the selectors' popup menus.
constexpr int selectorRowHeight = 30;
// Opacity of the Root and Map sliders and their captions while single chord mode is on.
constexpr float dimmedAlpha = 0.5f;

// Proportional size rounded to the nearest pixel: 0.05 of 800 gives 40.
int scaled (float fraction, int size)
{
    return juce::roundToInt (fraction * (float) size);
}

// Takes a row of up to the wanted height from the top of what remains; returns its height.
int takeRow (int& y, int& remaining, int wanted)
{
    // Once remaining reaches 0, every later row gets height 0 and y stops moving, so the lowest
    // rows collapse first on a short panel.
    const auto height = juce::jmin (remaining, wanted);
    y += height;
    remaining -= height;
    return height;
}

// A row centred across the panel's width, inset by the same amount on both sides.
juce::Rectangle<int> centredRow (int panelWidth, int inset, int y, int height)
{
    // Width and height are clamped at zero: a panel 100 wide with an inset of 60 gives a row of
    // width 0, not a negative one.
    return { inset, y, juce::jmax (0, panelWidth - 2 * inset), juce::jmax (0, height) };
}

// Makes a child, adds it to the parent (on top of those before it) and shows it or not.
template <typename Child, typename... Args>
void addChild (juce::Component& parent, std::unique_ptr<Child>& child, bool visible, Args&&... args)
{
    // Any child already held in the pointer is replaced. addChildComponent leaves the child
    // hidden, so visibility is set explicitly afterwards.
    child = std::make_unique<Child> (std::forward<Args> (args)...);
    parent.addChildComponent (*child);
    child->setVisible (visible);
}

void show (juce::Button& button, bool on)
{
    // Without notification, so setting a button from the model does not reach buttonClicked and
    // cannot write back to the model.
    button.setToggleState (on, juce::dontSendNotification);
}

juce::StringArray tableNames (const ChordTypeMap& table)
{
    // Names come in the table's iteration order; position i in this list becomes combo item id i +
    // 1 in buildSelector.
    juce::StringArray names;

    for (const auto& [index, entry] : table)
        names.add (entry.name);

    return names;
}

// These texts are also the keys getCaption searches by, so showSwitches and layOutCaptions must
// use exactly the same strings.
const char* const captionTexts[] = { "CHORD", "S.ROOT", "SCALE", "ROOT", "MAP", "GLOBAL OCTAVE" };
} // namespace

// Children are added in this order, and each sits above those before it. The chord-notes keyboard
// and the scale keyboard start hidden, and showKeyboards reveals them from the model's flags.
KrControlPanel::KrControlPanel (KrManager& managerIn) : manager (managerIn), model (managerIn.getChordsModel())
{
    // Not a toggle: each click randomises once, and its state is ignored by its action.
    globalRandomButton = makeOptionButton ("dice", KrIds::global_Random, false, 4.4f);

    // Never shown: it only mirrors the model's flag.
    chordNotesButton = makeOptionButton ("edit", KrIds::show_Keyboard_Chord, true);
    chordNotesButton->setVisible (false);
    gospelButton = makeOptionButton ("gospel", KrIds::gospel, true);

    // The two keyboards show while the model's flags say so.
    addChild (*this, chordEditor, true, manager);
    // The repeater panel also receives this panel.
    addChild (*this, repeaterPanel, true, manager, this);
    addChild (*this, activeVoiceButtons, true, manager);
    addChild (*this, lockVoiceButtons, true, manager);
    addChild (*this, leds, true, manager);
    addChild (*this, chordNotesSelector, false, manager);
    addChild (*this, padsComponent, true, manager);
    addChild (*this, scaleKeyboard, false, manager);

    // The selectors must exist before refresh.runNow, because showModel sets their boxes.
    buildSelectors();
    rootSlider = makeNoteSlider (KrIds::Root);
    mapSlider = makeNoteSlider (KrIds::Map);

    autoGenerateButton = makeOptionButton ("auto_generate", KrIds::auto_Generate_Chords, false);
    scaleKeyboardButton = makeOptionButton ("edit", KrIds::show_Scale_Keyboard, true);
    singleChordModeButton = makeOptionButton ("keyboard", KrIds::single_Chord_Mode, true, 30.0f);
    playPadWhenSelectedButton = makeOptionButton ("press_and_play", KrIds::play_Pad_When_Selected, true, 15.0f);
    selectPadFromMidiButton = makeOptionButton ("press_and_midi", KrIds::select_Pad_From_Midi, true, 15.0f);

    addChild (*this, trash, true, manager);
    setIdAndTooltip (trash.get(), KrIds::remove_Pad);
    addChild (*this, captureControls, true, manager);
    addChild (*this, octaveButtons, true, manager);

    // Each of the three octave buttons reports here; buttonClicked acts only for the one actually
    // pressed.
    for (int octave = 0; octave < 3; ++octave)
        octaveButtons->getButton (octave).addListener (this);

    buildLabels();
    addButtonActions();
    // Shows the model's current state immediately instead of waiting for a change notification.
    refresh.runNow();
    coloursChanged();
    // Listeners are registered last, so no model or look callback reaches a half-built panel.
    model.addListener (this);
    manager.getLookManager().addListener (this);
}

KrControlPanel::~KrControlPanel()
{
    // Listeners come off first, so no refresh or recolour can run against children that are being
    // destroyed.
    model.removeListener (this);
    manager.getLookManager().removeListener (this);

    // Undoes the addMouseListener made in makeNoteSlider.
    for (auto* slider : { rootSlider.get(), mapSlider.get() })
        slider->slider->removeMouseListener (this);

    // Clears every label's pointer to labelLookAndFeel before the labels and that member go away.
    for (auto& caption : captions)
        caption->setLookAndFeel (nullptr);

    padNumberLabel->setLookAndFeel (nullptr);
}

//==============================================================================================
// Building.
std::unique_ptr<KrButtonWithOneIconCustomColour> KrControlPanel::makeOptionButton (const juce::String& icon, const juce::String& id,
                                                                                   bool toggles, float iconReduction)
{
    auto button = makeIconButton<KrButtonWithOneIconCustomColour> (*this, id, toggles, iconReduction, icon);
    // The panel hears every option button; buttonClicked finds its model call in buttonActions.
    button->addListener (this);
    return button;
}

void KrControlPanel::buildSelectors()
{
    // Each selector's behaviour is a set of lambdas over the model, so buildSelector,
    // refreshSelectorRows, comboBoxChanged and buttonClicked handle all three the same way. size
    // bounds the included flags read for the popup rows.
    auto& chord = selectors[chordSelector];
    chord.size = KrTableSizes::numChordTypes;
    chord.current = [this] { return model.getCurrentPad().chordSelectedIndex.load(); };
    chord.isIncluded = [this] (int i) { return model.getCurrentPad().isChordTypeIncluded (i); };
    chord.setIncluded = [this] (int i, bool on) { model.setChordIncludedInRetriggerForSelectedPad (i, on); };
    chord.choose = [this] (int i) { model.setChordTypeForSelectedPad (i); };
    chord.randomise = [this] { model.randomChordSelectedForPad (false, nullptr); };
    chord.setRetrigger = [this] (bool on) { model.setRetriggerChorTypeActiveForPads (on); };
    chord.step = [this] (bool next) { model.stepChordTypeForSelectedPad (next); };

    auto& scale = selectors[scaleSelector];
    scale.size = KrTableSizes::numScales;
    scale.current = [this] { return model.getScale().getScaleIndex(); };
    scale.isIncluded = [this] (int i) { return model.isScaleIncludedInRetrigger (i); };
    scale.setIncluded = [this] (int i, bool on) { model.setScaleIncludedInRetrigger (i, on); };
    scale.choose = [this] (int i) { model.setScaleIndex (i); };
    scale.randomise = [this] { model.randomScale(); };
    scale.setRetrigger = [this] (bool on) { model.setRetriggerScaleTypeActive (on, false); };
    scale.step = [this] (bool next) { model.stepScale (next); };

    auto& root = selectors[rootSelector];
    root.size = KrTableSizes::numRoots;
    root.current = [this] { return model.getScale().getRootNote(); };
    root.isIncluded = [this] (int i) { return model.isRootIncludedInRetrigger (i); };
    root.setIncluded = [this] (int i, bool on) { model.setRootIncludedInRetrigger (i, on); };
    // Toggling a root's row switch calls the model directly rather than through runAsUndoStep.
    root.includedIsUndoStep = false; // as it always was; kept for the users and MIDI mappings relying on it
    root.choose = [this] (int i) { model.setScaleRootNote (i); };
    root.randomise = [this] { model.randomScaleRoot(); };
    root.setRetrigger = [this] (bool on) { model.setRetriggeRootScaleActive (on, false); };
    root.step = [this] (bool next) { model.stepScaleRootNote (next); };

    // Chord and scale popup rows are 300 pixels wide; root rows are 100.
    buildSelector (chordSelector, tableNames (chordTypeTable),
                   { KrIds::chord_type, KrIds::random_chord_type, KrIds::retrigger_chord_type, KrIds::load_next_chord_type,
                     KrIds::load_previous_chord_type },
                   300);
    buildSelector (scaleSelector, tableNames (scaleTable),
                   { KrIds::Scale, KrIds::random_Scale, KrIds::retrigger_Scale, KrIds::load_Next_Scale, KrIds::load_Previous_Scale },
                   300);
    buildSelector (rootSelector, rootNoteNames,
                   { KrIds::Scale_Root, KrIds::random_Scale_Root, KrIds::retrigger_Scale_Root, KrIds::load_Next_Scale_root,
                     KrIds::load_Previous_Scale_Root },
                   100);
    selectors[rootSelector].box->comboOffsetPercent = 58.0f;
}

// ids: the box, the dice, the random trigger, the up arrow, the down arrow.
void KrControlPanel::buildSelector (Selector which, const juce::StringArray& entries, const juce::StringArray& ids, int rowWidth)
{
    // ids must hold at least five entries, in the order given in the comment above; ids[0] goes to
    // the combo box and ids[1..4] to the four buttons.
    auto& selector = selectors[(size_t) which];
    selector.box = std::make_unique<KrTzComboBoxComponent>();
    auto& box = *selector.box;
    box.comboBox->addListener (this);
    setIdAndTooltip (box.comboBox.get(), ids[0]);

    const std::array<juce::Button*, 4> buttons { box.diceButton.get(), box.randomTriggerButton.get(), box.arrowUpButton.get(),
                                                 box.arrowDownButton.get() };

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        buttons[i]->addListener (this);
        setIdAndTooltip (buttons[i], ids[(int) i + 1]);
    }

    for (int i = 0; i < entries.size(); ++i)
    {
        // Item ids start at 1 because a JUCE combo box treats id 0 as nothing selected: entry 0
        // becomes id 1, and comboBoxChanged subtracts 1 again.
        box.customItems.push_back (std::make_unique<KrComboCustomItemWithButton> (i + 1, entries[i], "randomTrigger"));
        auto& row = *box.customItems.back();
        box.comboBox->getRootMenu()->addCustomItem (i + 1, row, rowWidth, selectorRowHeight, false, nullptr, entries[i]);
        // Selecting with sendNotification routes a row click through comboBoxChanged, so choosing
        // from the popup becomes an undo step like any other selection.
        row.onItemClicked = [&box] (int id) { box.comboBox->setSelectedId (id, juce::sendNotification); };
        // The switch's new toggle state is read when it is clicked and passed as the included flag
        // for entry i. It runs as an undo step unless includedIsUndoStep is false, which is the
        // case for the root selector only.
        row.button->onClick = [this, &selector, i, &button = *row.button] {
            const auto on = button.getToggleState();

            if (selector.includedIsUndoStep)
                runAsUndoStep ([&selector, i, on] { selector.setIncluded (i, on); });
            else
                selector.setIncluded (i, on);
        };
    }

    // The rows are brought up to date from the model each time this callback fires, so the
    // highlight and switches match the model rather than what the rows last showed.
    box.comboBox->onClickWhilePopupShown = [this, which] { refreshSelectorRows (which); };
    addAndMakeVisible (box);
}

// Before a list shows: the current entry stands out, each row's switch shows its included flag.
void KrControlPanel::refreshSelectorRows (Selector which)
{
    auto& selector = selectors[(size_t) which];
    // One included flag per entry, indexed from 0; current is converted to a 1-based item id to
    // compare with itemId.
    std::vector<bool> included ((size_t) selector.size);
    int current = 0;

    {
        // All model values are copied inside this block, and the widgets are touched only after
        // the hold ends.
        const KrRaisedHold sl (model.getLock()); // a copy only: the blocks take this lock
        current = selector.current() + 1;

        for (int i = 0; i < selector.size; ++i)
            included[(size_t) i] = selector.isIncluded (i);
    }

    for (auto& row : selector.box->customItems)
    {
        const auto index = row->itemId - 1;
        // The current entry is fully opaque; every other row's label is drawn at a quarter
        // opacity.
        row->label->setAlpha (row->itemId == current ? 1.0f : 0.25f);
        // A row whose index falls outside size shows its switch off rather than reading past the
        // flags.
        show (*row->button, juce::isPositiveAndBelow (index, selector.size) && included[(size_t) index]);
    }
}

std::unique_ptr<KrTzSliderComponent> KrControlPanel::makeNoteSlider (const juce::String& id)
{
    auto noteSlider = std::make_unique<KrTzSliderComponent> (true);
    // The range covers MIDI notes 0 to 127 in whole steps; sliderValueChanged truncates the value
    // to int for the model.
    noteSlider->rangeMinimum = 0.0;
    noteSlider->rangeMaximum = 127.0;
    noteSlider->slider->setRange (0.0, 127.0, 1.0);
    noteSlider->sliderOffsetPercent = -18.0654f;
    noteSlider->setIdAndTooltip (id);
    noteSlider->slider->addListener (this);
    // The panel sees right-clicks on the value for the parameter menu.
    noteSlider->slider->addMouseListener (this, true);
    addAndMakeVisible (*noteSlider);
    return noteSlider;
}

void KrControlPanel::buildLabels()
{
    // Every label shares labelLookAndFeel, whose text colour coloursChanged sets.
    auto makeLabel = [this] (const juce::String& text) {
        auto label = std::make_unique<juce::Label>();
        label->setText (text, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centredBottom);
        label->setLookAndFeel (&labelLookAndFeel);
        // Clicks and rubber bands pass through to the panel.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
        return label;
    };

    // The pad number is shown 1-based: pad index 0 reads "1".
    padNumberLabel = makeLabel (juce::String (model.getCurrentPadIndex() + 1));

    for (auto* text : captionTexts)
        captions.push_back (makeLabel (text));
}

juce::Label& KrControlPanel::getCaption (const juce::String& text)
{
    for (auto& caption : captions)
        if (caption->getText() == text)
            return *caption;

    // Any text that matches no caption returns the pad number label instead, so a wrong string
    // moves or fades that label.
    return *padNumberLabel;
}

void KrControlPanel::addButtonActions()
{
    // Each action receives the button's new toggle state; the global randomiser and auto-generate
    // ignore it.
    auto& m = model;
    buttonActions = {
        { globalRandomButton.get(), [&m] (bool) { m.randomGlobal(); } },
        { chordNotesButton.get(), [&m] (bool on) { m.setShowKeyboardChordNotes (on); } },
        { gospelButton.get(), [&m] (bool on) { m.setGospelActiveForPads (on); } },
        { autoGenerateButton.get(), [&m] (bool) { m.setAutoGeneratePads(); } },
        { scaleKeyboardButton.get(), [&m] (bool on) { m.setShowScaleKeyaboard (on, false); } },
        { singleChordModeButton.get(), [&m] (bool on) { m.setSingleChordModeActive (on, false); } },
        { playPadWhenSelectedButton.get(), [&m] (bool on) { m.setPlayPadWhenSelectedActive (on, false); } },
        { selectPadFromMidiButton.get(), [&m] (bool on) { m.setSelectPadFromMidiActive (on, false); } },
    };
}

void KrControlPanel::runAsUndoStep (const std::function<void()>& edit)
{
    runAsOneUndoStep (manager, edit);
}

//==============================================================================================
// Edits.
void KrControlPanel::comboBoxChanged (juce::ComboBox* box)
{
    // A selected id of 0 means nothing is selected and is ignored; otherwise id 1 chooses entry 0,
    // as one undo step.
    for (auto& selector : selectors)
        if (selector.box->comboBox.get() == box && box->getSelectedId() > 0)
            runAsUndoStep ([&selector, index = box->getSelectedId() - 1] { selector.choose (index); });
}

void KrControlPanel::buttonClicked (juce::Button* button)
{
    // The toggle state is read once, before any model call runs. Each button is compared against
    // every selector's four buttons, then the option actions, then the octave buttons.
    const auto on = button->getToggleState();

    for (auto& selector : selectors)
    {
        auto& box = *selector.box;

        if (button == box.diceButton.get())
            runAsUndoStep (selector.randomise);
        else if (button == box.randomTriggerButton.get())
            runAsUndoStep ([&selector, on] { selector.setRetrigger (on); });
        else if (button == box.arrowUpButton.get())
            runAsUndoStep ([&selector] { selector.step (false); }); // up goes to the previous entry
        else if (button == box.arrowDownButton.get())
            runAsUndoStep ([&selector] { selector.step (true); });
    }

    for (auto& action : buttonActions)
        if (action.button == button)
            runAsUndoStep ([&action, on] { action.apply (on); });

    // The radio group also reports the buttons it switches off: only the pressed one acts.
    for (int octave = 0; octave < 3; ++octave)
        if (button == &octaveButtons->getButton (octave) && button->isDown())
            runAsUndoStep ([this, octave] { model.setGlobalOctave (octaveOptionFromIndex (octave)); });
}

void KrControlPanel::sliderValueChanged (juce::Slider* slider)
{
    // Value changes are not wrapped in undo steps; a drag is grouped into one action by
    // sliderDragStarted and sliderDragEnded.
    if (slider == rootSlider->slider.get())
        model.setRootNoteForPads ((int) slider->getValue());
    else if (slider == mapSlider->slider.get())
        model.setMappedNoteForPads ((int) slider->getValue());
}

void KrControlPanel::sliderDragStarted (juce::Slider*)
{
    // Opens the action that every value change of the drag joins until sliderDragEnded commits it.
    manager.getActionManager().beginAction();
}

void KrControlPanel::sliderDragEnded (juce::Slider*)
{
    manager.getActionManager().commitAction();
}

//==============================================================================================
// Mouse: the rubber band over the pads and the note sliders' parameter menu.
void KrControlPanel::mouseDown (const juce::MouseEvent& e)
{
    // A band can start only from a press on the panel itself; the labels pass clicks through, so
    // pressing on a caption also counts.
    if (e.eventComponent == this)
    {
        lassoAnchor = e.getPosition();
        lassoActive = false;
    }

    // Runs for every press, including those forwarded from the note sliders.
    showPopupForNoteSlider (e);
}

void KrControlPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;

    // The band is added on the first drag move only, so a plain click never shows it.
    if (! lassoActive)
    {
        lassoActive = true;
        addAndMakeVisible (lasso);
    }

    // The end point is clamped to the panel. The two-corner rectangle works in any direction, so
    // dragging up and to the left gives a positive-sized area.
    const juce::Point<int> end (juce::jlimit (0, getWidth(), e.x), juce::jlimit (0, getHeight(), e.y));
    const auto area = juce::Rectangle<int> (lassoAnchor, end);
    lasso.setBounds (area);
    // The selection is updated on every drag move, not only on release.
    selectPadsIn (area);
}

void KrControlPanel::mouseUp (const juce::MouseEvent&)
{
    if (! lassoActive)
        return;

    // The band is emptied and removed, and it is added again on the next drag.
    lasso.setBounds ({});
    removeChildComponent (&lasso);
    lassoActive = false;
}

// The band only adds pads to the selection; one that touches no pad leaves the current pad alone
// selected. Not an undo step.
void KrControlPanel::selectPadsIn (juce::Rectangle<int> area)
{
    // Each pad's bounds are relative to its parent, so the band is shifted by the grid's position
    // before testing.
    const auto inGrid = area - padsComponent->getPosition();
    std::vector<int> touched;

    for (int i = 0; i < KrChordsModel::numPads; ++i)
        if (padsComponent->getPad (i).getBounds().intersects (inGrid))
            touched.push_back (i);

    model.setLassoPadIndices (touched); // under the model lock

    if (touched.empty())
        model.setSelectedPads (model.getCurrentPadIndex(), true, true);

    for (auto i : touched)
        model.setSelectedPads (i, true, false);
}

void KrControlPanel::showPopupForNoteSlider (const juce::MouseEvent& e)
{
    // Acts only on a context click and only when a handler is set.
    if (onShowParameterPopup == nullptr || ! isContextClick (e))
        return;

    // Where the two overlap, the Root slider wins.
    for (auto* noteSlider : { rootSlider.get(), mapSlider.get() })
    {
        // The hit test uses the slider's centre area in the slider's own coordinates. After the
        // first match the loop returns, even when that slider has no component id.
        if (! noteSlider->getCentreArea().contains (e.getEventRelativeTo (noteSlider).getPosition()))
            continue;

        if (const auto id = noteSlider->slider->getComponentID(); id.isNotEmpty())
            onShowParameterPopup (id, noteSlider->slider.get());

        return;
    }
}

//==============================================================================================
// Showing the model, from the copy of the current pad that the refresh took and the model's
// switches (atomics); nothing here notifies.
void KrControlPanel::showModel()
{
    // Switches come first and keyboards last, because showKeyboards may lay the panel out again.
    showSwitches();
    showSelectors();
    showPadValues();
    showKeyboards();
}

void KrControlPanel::showSwitches()
{
    // The chord retrigger is read from the copied pad; the scale and root retriggers are read from
    // the model's switches.
    show (*selectors[chordSelector].box->randomTriggerButton, pad().retriggerChordTypeActive);
    show (*selectors[scaleSelector].box->randomTriggerButton, model.retriggerScaleActive);
    show (*selectors[rootSelector].box->randomTriggerButton, model.retriggerRootScaleActive);
    // Only the button for the current octave is set on here.
    show (octaveButtons->getButton (octaveIndex (model.globalOctave)), true);
    show (*selectPadFromMidiButton, model.selectPadFromMidi);
    show (*playPadWhenSelectedButton, model.playPadWhenSelected);
    show (*gospelButton, pad().gospelActive);

    // Single chord mode disables and dims the Root and Map sliders and fades their captions to
    // match.
    const bool single = model.singleChordModeActive;
    show (*singleChordModeButton, single);

    for (auto* noteSlider : { rootSlider.get(), mapSlider.get() })
    {
        noteSlider->setEnabled (! single);
        noteSlider->setAlpha (single ? dimmedAlpha : 1.0f);
    }

    for (auto* text : { "ROOT", "MAP" })
        getCaption (text).setAlpha (single ? dimmedAlpha : 1.0f);
}

void KrControlPanel::showSelectors()
{
    // Ids are index + 1. Without notification, comboBoxChanged is not called, so no undo step is
    // recorded for showing the model.
    selectors[chordSelector].box->comboBox->setSelectedId (pad().chordSelectedIndex + 1, juce::dontSendNotification);
    selectors[scaleSelector].box->comboBox->setSelectedId (model.getScale().getScaleIndex() + 1, juce::dontSendNotification);
    selectors[rootSelector].box->comboBox->setSelectedId (model.getScale().getRootNote() + 1, juce::dontSendNotification);
}

void KrControlPanel::showPadValues()
{
    rootSlider->slider->setValue (pad().padRoot, juce::dontSendNotification);
    mapSlider->slider->setValue (pad().mappedNote, juce::dontSendNotification);
    // The label shows the copied pad's own index, 1-based.
    padNumberLabel->setText (juce::String (refresh.pad().index + 1), juce::dontSendNotification);
}

// The chord-notes row changes the layout: the panel is laid out again only when it shows or hides.
void KrControlPanel::showKeyboards()
{
    show (*scaleKeyboardButton, model.showScaleKeyaboard);
    // The scale keyboard's bounds are always set in layOutScaleRow, so changing its visibility
    // needs no new layout.
    scaleKeyboard->setVisible (model.showScaleKeyaboard);

    const bool chordNotes = model.showKeyboardChordNotes;
    show (*chordNotesButton, chordNotes);

    // layOutTopRows sets the chord-notes keyboard's bounds only while its flag is on, so showing
    // it requires a fresh layout.
    if (chordNotesSelector->isVisible() != chordNotes)
    {
        chordNotesSelector->setVisible (chordNotes);
        resized();
    }
}

//==============================================================================================
void KrControlPanel::coloursChanged()
{
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;
    // Switched-off icons use the main colour at alpha byte 0x80, fainter than the on colour.
    const auto off = KrDrawing::withAlphaByte (mainColour, 0x80);

    lasso.setColour (juce::LassoComponent<void*>::lassoFillColourId, KrDrawing::withAlphaByte (mainColour, 0x1A));
    lasso.setColour (juce::LassoComponent<void*>::lassoOutlineColourId, mainColour);

    for (auto* button : { globalRandomButton.get(), chordNotesButton.get(), singleChordModeButton.get(), scaleKeyboardButton.get(),
                          playPadWhenSelectedButton.get(), selectPadFromMidiButton.get(), autoGenerateButton.get(), gospelButton.get() })
    {
        button->onColour = mainColour;
        button->offColour = off;
        // The icon is redrawn after both colours are set, so it reflects the new pair.
        button->updateIcon();
    }

    trash->updateColours();

    for (auto& selector : selectors)
    {
        selector.box->backgroundColour = backgroundColour;
        selector.box->comboLookAndFeel.comboBackgroundColour = backgroundColour;
        selector.box->setMainColour (mainColour);
    }

    for (auto* noteSlider : { rootSlider.get(), mapSlider.get() })
    {
        noteSlider->backgroundColour = backgroundColour;
        noteSlider->stepperLookAndFeel.backgroundColour = backgroundColour;
        noteSlider->setMainColour (mainColour);
    }

    captureControls->setBackgroundColour (backgroundColour);
    captureControls->setMainColour (mainColour);
    activeVoiceButtons->setColours (backgroundColour, mainColour);
    octaveButtons->setColours (backgroundColour, mainColour);
    lockVoiceButtons->setColours (backgroundColour, mainColour);
    leds->setColours (backgroundColour, mainColour);
    labelLookAndFeel.setColour (juce::Label::textColourId, mainColour);
    repeaterPanel->updateColours();
    // Repaints the panel's own frame and lines in the new colours.
    repaint();
}

void KrControlPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (backgroundColour);

    const auto bounds = getLocalBounds().toFloat();
    // The clip and outline share a corner radius of 1% of the height.
    KrDrawing::reduceToRoundedClip (g, bounds, 0.01f * h);
    g.setColour (mainColour);
    g.drawRoundedRectangle (bounds, 0.01f * h, 1.0f);

    // Hair lines above the pads and above the scale row, fading out to the sides.
    g.setGradientFill (juce::ColourGradient (mainColour, w / 2.0f, 0.68159f * h, backgroundColour, w / 2.0f, 1.203085f * h, true));
    // Both lines share one radial gradient centred horizontally, so each fades by its distance
    // from the panel's middle. Each line is half a pixel high and spans 98% of the width from a 1%
    // inset.
    g.fillRect (juce::Rectangle<float> (0.01f * w, 0.616545f * h, juce::jmax (0.0f, 0.98f * w), 0.5f));
    g.fillRect (juce::Rectangle<float> (0.01f * w, 0.836169f * h, juce::jmax (0.0f, 0.98f * w), 0.5f));

    // A short fading line under the pad number.
    const auto label = padNumberLabel->getBounds().toFloat();
    // The line sits just below the pad number's centre. It is 0.3 of the panel's width, centred on
    // the label, and fades radially from the label's centre.
    const auto centreY = label.getY() + label.getHeight() / 2.0f + 0.0258879f * h;
    g.setGradientFill (juce::ColourGradient (mainColour, label.getCentreX(), centreY, backgroundColour, label.getCentreX(),
                                             centreY + 0.0125f * w, true));
    g.fillRect (juce::Rectangle<float> (label.getX() + (label.getWidth() - 0.3f * w) / 2.0f,
                                        label.getY() + (label.getHeight() - 0.5f) / 2.0f + 0.0258879f * h, 0.3f * w, 0.5f));
}

//==============================================================================================
// Layout: rows cut from the top, each taking its height from what remains.
void KrControlPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The randomiser is a square of 5% of the larger side, centred: at 800 by 600 the side is 40
    // at x 380.
    const auto side = scaled (0.05f, juce::jmax (w, h));
    globalRandomButton->setBounds ((w - side) / 2, scaled (0.021214899f, h), side, side);

    // Rows start at 13% of the height: at h 600, y is 78 and 522 remains. The rows must run in
    // this order because each one advances y and shrinks remaining.
    auto y = juce::jmin (scaled (0.13f, h), h);
    auto remaining = h - y;
    layOutTopRows (y, remaining);
    layOutEditorRow (y, remaining);
    layOutPadRow (y, remaining);
    layOutScaleRow (y, remaining);
    layOutCaptions();
}

void KrControlPanel::layOutTopRows (int& y, int& remaining)
{
    const auto w = getWidth(), h = getHeight();
    const auto top = y;
    // The chord row is 5% of what remains, not of the full height: 522 remaining gives 26 after
    // truncation. With a 35.5% inset on each side, an 800-wide panel gets a row 232 wide at x 284.
    const auto chord = centredRow (w, scaled (0.355f, w), top, takeRow (y, remaining, (int) (0.049999997f * (float) remaining)));
    selectors[chordSelector].box->setBounds (chord);
    // A square the chord row's height, just right of the chord box.
    chordNotesButton->setBounds (chord.getRight(), top, chord.getHeight(), chord.getHeight());

    const auto offset = scaled (0.39131f, w), narrower = scaled (0.18757099f, w);
    const auto sliderWidth = juce::jmax (0, chord.getWidth() - narrower);
    // At w 800, offset is 313, narrower is 150 and both sliders are 82 wide. Map starts at 597,
    // right of the chord box, and Root at 121, left of it.
    mapSlider->setBounds (chord.getX() + offset, top, sliderWidth, chord.getHeight());
    rootSlider->setBounds (chord.getX() - offset + narrower, top, sliderWidth, chord.getHeight());

    // The chord-notes row is kept while the keyboard is hidden; the keyboard keeps its bounds.
    const auto notesTop = y;
    const auto notesHeight = takeRow (y, remaining, scaled (0.049999997f, h));

    if (model.showKeyboardChordNotes)
        chordNotesSelector->setBounds (centredRow (w, scaled (0.12028f, w), notesTop, notesHeight));
}

void KrControlPanel::layOutEditorRow (int& y, int& remaining)
{
    const auto w = getWidth(), h = getHeight();
    const auto top = y;
    // The editor row takes 37% of the height, inset 10.5% of the width on each side.
    const auto editor = centredRow (w, scaled (0.105f, w), top, takeRow (y, remaining, scaled (0.37f, h)));
    chordEditor->setBounds (editor);
    repeaterPanel->setBounds (scaled (0.70066196f, w), top, juce::jmax (0, scaled (0.205328f, w)), editor.getHeight());
    // These bounds are proportions of the whole panel, not of the editor row.
    gospelButton->setBoundsRelative (0.302854f, 0.120607f, 0.0523831f, 0.0598599f);
    padNumberLabel->setBoundsRelative (0.038972f, 0.25392598f, 0.075420596f, 0.0445795f);

    // The voice strip: the lock column, then the voice buttons, left of the editor's bottom.
    const auto stripHeight = juce::jmax (0, scaled (0.7f, editor.getHeight()));
    // The strip sits just left of the editor, bottom-aligned with it, at 70% of its height. At w
    // 800 the strip is 71 wide: the voice buttons take 42 on its right and the lock column the
    // remaining 29.
    const auto stripWidth = juce::jmax (0, scaled (0.0892535f, w));
    const auto stripX = editor.getX() - stripWidth - scaled (0.0025233598f, w);
    const auto stripY = editor.getBottom() - stripHeight;
    const auto activeWidth = juce::jmin (stripWidth, (int) (0.596729f * (float) stripWidth));
    activeVoiceButtons->setBounds (stripX + stripWidth - activeWidth, stripY, activeWidth, stripHeight);
    lockVoiceButtons->setBounds (stripX, stripY, stripWidth - activeWidth, stripHeight);
    leds->setBounds (scaled (0.00907358f, w), stripY, juce::jmax (0, scaled (0.0109346f, w)), stripHeight);

    // Consumes a gap of 5% of the height below the editor row.
    takeRow (y, remaining, scaled (0.049999997f, h)); // a gap
}

void KrControlPanel::layOutPadRow (int& y, int& remaining)
{
    const auto w = getWidth(), h = getHeight();
    const auto top = y;
    // The pad grid takes 16.8% of the height, inset 20.25% of the width on each side.
    const auto grid = centredRow (w, scaled (0.202523f, w), top, takeRow (y, remaining, scaled (0.16794398f, h)));
    padsComponent->setBounds (grid);

    const auto buttonWidth = juce::jmax (0, scaled (0.098785f, w));
    // The side buttons are half the grid's height each. Trash and auto-generate form the upper
    // pair, outside the grid's right and left edges. Single chord mode sits lower left, and the
    // two press buttons split the lower right; with an odd width such as 79, the second gets 40
    // and the first 39.
    const auto buttonHeight = juce::jmax (0, grid.getHeight() / 2);
    const auto lowerY = grid.getBottom() - buttonHeight;
    trash->setBounds (grid.getRight(), grid.getY(), buttonWidth, buttonHeight);
    autoGenerateButton->setBounds (grid.getX() - buttonWidth, grid.getY(), buttonWidth, buttonHeight);
    singleChordModeButton->setBounds (grid.getX() - buttonWidth, lowerY, buttonWidth, buttonHeight);
    playPadWhenSelectedButton->setBounds (grid.getRight(), lowerY, buttonWidth / 2, buttonHeight);
    selectPadFromMidiButton->setBounds (grid.getRight() + buttonWidth / 2, lowerY, buttonWidth - buttonWidth / 2, buttonHeight);

    // Consumes the gap between the pad row and the scale row.
    takeRow (y, remaining, scaled (0.0817757f, h)); // a gap
}

// The last row takes y and remaining by value, because nothing is laid out below it.
void KrControlPanel::layOutScaleRow (int y, int remaining)
{
    const auto w = getWidth(), h = getHeight();
    const auto rowHeight = juce::jmax (0, juce::jmin (remaining, scaled (0.043644898f, h)));
    const auto x = scaled (0.28757098f, w);
    const auto rowWidth = juce::jmax (0, w - 2 * x);
    // The root box takes a third of the row, and the scale box takes the rest to its right.
    const auto rootWidth = juce::jmin (rowWidth, (int) (0.333084f * (float) rowWidth));
    const juce::Rectangle<int> root (x, y, rootWidth, rowHeight);
    const juce::Rectangle<int> scale (x + rootWidth, y, rowWidth - rootWidth, rowHeight);
    selectors[rootSelector].box->setBounds (root);
    selectors[scaleSelector].box->setBounds (scale);
    scaleKeyboardButton->setBounds (scale.getRight(), y, scale.getHeight(), scale.getHeight());
    // The scale keyboard spans both boxes, from below the root box down to 2 pixels above the
    // panel's bottom edge.
    scaleKeyboard->setBounds (root.getX(), root.getBottom(), juce::jmax (0, scale.getRight() - root.getX()),
                              juce::jmax (0, h - 2 - root.getBottom()));

    // The capture controls are twice the scale row's nominal height, on the right. The octave
    // buttons sit on the left, on the same top line.
    captureControls->setBounds (scaled (0.795044f, w), y, juce::jmax (0, scaled (0.16233699f, w)),
                                juce::jmax (0, 2 * scaled (0.043644898f, h)));
    octaveButtons->setBounds (scaled (0.0371028f, w), y, juce::jmax (0, scaled (0.189438f, w)), juce::jmax (0, scaled (0.044999998f, h)));
}

void KrControlPanel::layOutCaptions()
{
    // Each caption sits directly above its control, with the same width and 3.5% of the panel's
    // height. The texts must match captionTexts for getCaption to find them.
    const auto height = juce::jmax (0, scaled (0.035f, getHeight()));
    const std::pair<const char*, juce::Component*> placed[] = {
        { "SCALE", selectors[scaleSelector].box.get() },
        { "S.ROOT", selectors[rootSelector].box.get() },
        { "CHORD", selectors[chordSelector].box.get() },
        { "ROOT", rootSlider.get() },
        { "MAP", mapSlider.get() },
        { "GLOBAL OCTAVE", octaveButtons.get() },
    };

    for (const auto& [text, control] : placed)
        getCaption (text).setBounds (control->getX(), control->getY() - height, control->getWidth(), height);
}
