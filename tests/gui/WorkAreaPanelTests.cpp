/*
 * Tests of the work-area panel's layout, selectors, option buttons, single-chord mode, colours and
 * chord notes keyboard. Selectors are reached by their KrControlPanel::Selector value, and clicks
 * pump the message loop so the model's notifications reach the widgets before checks. Most tests
 * compare three things after a gesture: the model's value, the widget's display of it and the undo
 * step count. OctaveCounter counts the model's global-octave notifications to show that one click
 * fires exactly one.
 */
#include "WorkAreaTestSupport.h"

namespace
{
using testing_support::GuiWindow;
using testing_support::pumpMessages;
using testing_support::pumpUntil;
using Box = juce::Rectangle<int>;

struct WorkAreaPanel : workarea_testing::PanelTest
{
    KrTzComboBoxComponent& selector (KrControlPanel::Selector which) { return panel->getSelector (which); }

    void click (juce::Component& c, juce::ModifierKeys buttons = GuiWindow::left())
    {
        window->click (c, buttons);
        pumpMessages (20);
    }
};

// Counts the global octave's notifications.
struct OctaveCounter : KrChordsModel::Listener
{
    // Registers on construction and unregisters on destruction, so the model never calls a
    // listener that is gone; the model must outlive the counter.
    explicit OctaveCounter (KrChordsModel& m) : model (m) { model.addListener (this); }
    ~OctaveCounter() override { model.removeListener (this); }
    // Each notification adds one, whatever the new octave.
    void globalOctaveChanged() override { ++count; }

    KrChordsModel& model;
    int count = 0;
};
} // namespace

TEST_F (WorkAreaPanel, TheRowsOfTheWorkAreaAtTheEditorsDefaultSize)
{
    usePadMode();
    pumpMessages (20);

    // 900 x 704: rows from y 92 (13 %): chord 30 (5 % of the rest), notes 35, editor 260, gap 35,
    // pads 118, gap 58, scale row 31.
    const struct
    {
        const char* what;
        juce::Component* c;
        Box bounds;
    } cases[] = {
        { "global random", panel->globalRandomButton.get(), { 427, 15, 45, 45 } },
        { "chord selector", &selector (KrControlPanel::chordSelector), { 320, 92, 260, 30 } },
        { "Map", panel->mapSlider.get(), { 672, 92, 91, 30 } },
        { "Root", panel->rootSlider.get(), { 137, 92, 91, 30 } },
        { "chord editor", panel->chordEditor.get(), { 94, 157, 712, 260 } },
        { "repeater", panel->repeaterPanel.get(), { 631, 157, 185, 260 } },
        { "voice buttons", panel->activeVoiceButtons.get(), { 45, 235, 47, 182 } },
        { "lock buttons", panel->lockVoiceButtons.get(), { 12, 235, 33, 182 } },
        { "pads", panel->padsComponent.get(), { 182, 452, 536, 118 } },
        { "trash", panel->trash.get(), { 718, 452, 89, 59 } },
        { "play when selected", panel->playPadWhenSelectedButton.get(), { 718, 511, 44, 59 } },
        { "select from MIDI", panel->selectPadFromMidiButton.get(), { 762, 511, 45, 59 } },
        { "single-chord mode", panel->singleChordModeButton.get(), { 93, 511, 89, 59 } },
        { "scale root", &selector (KrControlPanel::rootSelector), { 259, 628, 127, 31 } },
        { "scale", &selector (KrControlPanel::scaleSelector), { 386, 628, 255, 31 } },
        { "scale keyboard", panel->scaleKeyboard.get(), { 259, 659, 382, 43 } },
        { "capture", panel->captureControls.get(), { 716, 628, 146, 62 } },
        { "global octave", panel->octaveButtons.get(), { 33, 628, 170, 32 } },
        { "SCALE", &panel->getCaption ("SCALE"), { 386, 603, 255, 25 } },
        { "GLOBAL OCTAVE", &panel->getCaption ("GLOBAL OCTAVE"), { 33, 603, 170, 25 } },
    };

    // A failure names its case, so a wrong box is easy to spot.
    for (const auto& c : cases)
        EXPECT_EQ (c.c->getBounds(), c.bounds) << c.what;

    // The global randomiser is a square of 5 % of the longer side, centred near the top.
    panel->setSize (1000, 600);
    // At 1000 x 600 the side is 5 % of 1000, 50, placed at (1000 - 50) / 2 = 475; at 900 it was 45
    // at 427, the half pixel dropped.
    EXPECT_EQ (panel->globalRandomButton->getBounds(), Box (475, 13, 50, 50));
}

TEST_F (WorkAreaPanel, SelectorArrowsStepAndWrapAsOneUndoStepEachTheUpArrowGoingBack)
{
    using S = KrControlPanel;
    // The up arrow steps back and the down arrow forward, wrapping at both ends: chord types 0 ..
    // 52, scales 0 .. 57 and roots 0 .. 11.
    const struct
    {
        S::Selector which;
        int from;
        bool up;
        int expect;
    } cases[] = {
        { S::chordSelector, 0, true, 52 },
        { S::chordSelector, 52, false, 0 },
        { S::chordSelector, 10, true, 9 },
        { S::scaleSelector, 0, true, 57 },
        { S::scaleSelector, 57, false, 0 },
        { S::scaleSelector, 3, false, 4 },
        { S::rootSelector, 11, false, 0 },
        { S::rootSelector, 0, true, 11 },
    };

    auto current = [this] (S::Selector which) {
        // chordSelectedIndex is atomic, hence load.
        return which == S::chordSelector   ? model.getCurrentPad().chordSelectedIndex.load()
               : which == S::scaleSelector ? model.getScale().getScaleIndex()
                                           : model.getScale().getRootNote();
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.which) + " from " + juce::String (c.from) + (c.up ? " up" : " down"));

        // The start is set on the model directly; the step count is read afterwards, so only the
        // click is counted.
        if (c.which == S::chordSelector)
            model.setChordTypeForSelectedPad (c.from);
        else if (c.which == S::scaleSelector)
            model.setScaleIndex (c.from);
        else
            model.setScaleRootNote (c.from);

        const auto steps = undoSteps();
        auto& box = selector (c.which);
        click (c.up ? *box.arrowUpButton : *box.arrowDownButton);
        EXPECT_EQ (current (c.which), c.expect);
        // The combo box shows the same entry, its ids being index plus one.
        EXPECT_EQ (box.comboBox->getSelectedId(), c.expect + 1);
        EXPECT_EQ (undoSteps(), steps + 1);
    }

    EXPECT_EQ (selector (S::chordSelector).arrowUpButton->getComponentID(), "load_next_chord_type");
}

TEST_F (WorkAreaPanel, ChoosingFromAListTheDiceAndTheRandomSwitchAreOneUndoStepEach)
{
    auto& chord = selector (KrControlPanel::chordSelector);
    openList (*chord.comboBox, *chord.customItems[7]);
    click (*chord.customItems[7]);
    // The pick from the list lands asynchronously, so the test polls for index 7.
    ASSERT_TRUE (pumpUntil ([this] { return model.getCurrentPad().chordSelectedIndex == 7; }));
    EXPECT_EQ (undoSteps(), 1);

    auto& scale = selector (KrControlPanel::scaleSelector);
    click (*scale.diceButton);
    EXPECT_EQ (undoSteps(), 2);

    auto& root = selector (KrControlPanel::rootSelector);
    // The root selector's random switch sets the model's retrigger flag; undoing it clears both
    // the flag and the switch's toggle.
    click (*root.randomTriggerButton);
    EXPECT_TRUE (model.retriggerRootScaleActive);
    EXPECT_EQ (undoSteps(), 3);

    manager.getActionManager().undo();
    pumpMessages (20);
    EXPECT_FALSE (model.retriggerRootScaleActive);
    EXPECT_FALSE (root.randomTriggerButton->getToggleState());
}

TEST_F (WorkAreaPanel, TheChordRandomSwitchShowsTheFlagOfEachNewCurrentPad)
{
    usePadMode();
    // The chord random switch shows the current pad's own flag; clicking it sets pad 0's.
    auto& trigger = *selector (KrControlPanel::chordSelector).randomTriggerButton;
    click (trigger);
    ASSERT_TRUE (model.pads[0].retriggerChordTypeActive);

    // Making pad 4 current shows its unset flag; making pad 0 current again shows the one set
    // above.
    model.setSelectedPads (4, true, true);
    pumpMessages (20);
    EXPECT_FALSE (trigger.getToggleState()) << "pad 5's own flag";

    model.setSelectedPads (0, true, true);
    pumpMessages (20);
    EXPECT_TRUE (trigger.getToggleState());
}

TEST_F (WorkAreaPanel, ListSwitchesMarkEntriesForRandomisingTheRootsWithoutAnUndoStep)
{
    using S = KrControlPanel;
    const struct
    {
        S::Selector which;
        int entry;
        std::function<bool (WorkAreaPanel&)> included;
        int steps;
    } cases[] = {
        { S::chordSelector, 5, [] (WorkAreaPanel& t) { return t.model.getCurrentPad().isChordTypeIncluded (5); }, 1 },
        { S::scaleSelector, 9, [] (WorkAreaPanel& t) { return t.model.isScaleIncludedInRetrigger (9); }, 1 },
        { S::rootSelector, 3, [] (WorkAreaPanel& t) { return t.model.isRootIncludedInRetrigger (3); }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.which);
        auto& box = selector (c.which);
        auto& row = *box.customItems[(size_t) c.entry];
        const auto before = c.included (*this);
        const auto steps = undoSteps();
        openList (*box.comboBox, row);
        // The row's switch mirrors the model's flag as soon as the list opens.
        EXPECT_EQ (row.button->getToggleState(), before) << "the list shows the model's flag";

        click (*row.button);
        EXPECT_NE (c.included (*this), before);
        EXPECT_EQ (undoSteps(), steps + c.steps);
        // The list is closed so the next case opens its own.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (50);
    }
}

TEST_F (WorkAreaPanel, OneClickOnAnOctaveSetsTheGlobalOctaveOnceAsOneUndoStep)
{
    OctaveCounter octaves (model);
    auto& buttons = *panel->octaveButtons;
    // Button 1 stands for no octave shift and starts on.
    ASSERT_TRUE (buttons.getButton (1).getToggleState());

    click (buttons.getButton (2));
    EXPECT_EQ (model.globalOctave, KrOctaveOptions::up);
    EXPECT_EQ (octaves.count, 1);
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_FALSE (buttons.getButton (1).getToggleState());

    // Clicking the lit button again leaves it lit and the octave still up.
    click (buttons.getButton (2));
    EXPECT_EQ (model.globalOctave, KrOctaveOptions::up);
    EXPECT_TRUE (buttons.getButton (2).getToggleState());

    // After two undos the octave is back to none and button 1 is lit again.
    manager.getActionManager().undo();
    manager.getActionManager().undo();
    pumpMessages (20);
    EXPECT_EQ (model.globalOctave, KrOctaveOptions::none);
    EXPECT_TRUE (buttons.getButton (1).getToggleState());
}

TEST_F (WorkAreaPanel, EachOptionButtonSwitchesItsModelFlagAsOneUndoStep)
{
    const struct
    {
        const char* what;
        KrButtonWithOneIconCustomColour* button;
        std::function<bool()> flag;
    } cases[] = {
        { "gospel", panel->gospelButton.get(), [this] { return model.getCurrentPad().gospelActive; } },
        { "scale keyboard", panel->scaleKeyboardButton.get(), [this] { return model.showScaleKeyaboard.load(); } },
        { "single-chord mode", panel->singleChordModeButton.get(), [this] { return model.singleChordModeActive.load(); } },
        { "play when selected", panel->playPadWhenSelectedButton.get(), [this] { return model.playPadWhenSelected.load(); } },
        { "select from MIDI", panel->selectPadFromMidiButton.get(), [this] { return model.selectPadFromMidi.load(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = c.flag();
        const auto steps = undoSteps();
        click (*c.button);
        EXPECT_EQ (c.flag(), ! before);
        EXPECT_EQ (c.button->getToggleState(), ! before);
        EXPECT_EQ (undoSteps(), steps + 1);
    }

    EXPECT_TRUE (panel->scaleKeyboard->isVisible());

    // These two act once per click: one undo step each, with no toggle left on.
    for (auto* button : { panel->globalRandomButton.get(), panel->autoGenerateButton.get() })
    {
        const auto steps = undoSteps();
        click (*button);
        EXPECT_EQ (undoSteps(), steps + 1) << button->getComponentID();
        EXPECT_FALSE (button->getToggleState());
    }
}

TEST_F (WorkAreaPanel, InSingleChordModeTheNoteSlidersAndTheirCaptionsAreDimmedAndLocked)
{
    // The order true, false, true checks both ways and leaves single-chord mode on for the drag
    // below.
    for (bool single : { true, false, true })
    {
        model.setSingleChordModeActive (single, false);
        pumpMessages (20);

        for (auto* noteSlider : { panel->rootSlider.get(), panel->mapSlider.get() })
        {
            EXPECT_EQ (noteSlider->isEnabled(), ! single);
            EXPECT_NEAR (noteSlider->getAlpha(), single ? 0.5f : 1.0f, 0.01f);
        }

        EXPECT_NEAR (panel->getCaption ("ROOT").getAlpha(), single ? 0.5f : 1.0f, 0.01f);
        EXPECT_NEAR (panel->getCaption ("MAP").getAlpha(), single ? 0.5f : 1.0f, 0.01f);
        EXPECT_EQ (panel->singleChordModeButton->getToggleState(), single);
    }

    const auto root = model.getCurrentPad().padRoot;
    // A 40-pixel upward drag on the locked root slider must leave the pad's root unchanged.
    window->press (*panel->rootSlider->slider);
    window->dragTo (*panel->rootSlider->slider, panel->rootSlider->slider->getLocalBounds().getCentre().translated (0, -40));
    window->release();
    pumpMessages (20);
    EXPECT_EQ (model.getCurrentPad().padRoot, root);
}

TEST_F (WorkAreaPanel, ALookChangeRecoloursTheWholeWorkArea)
{
    const juce::Colour background (0xffe8e4dc), main (0xff2b3a67);
    setLook (background, main.withAlpha ((juce::uint8) 0x80)); // stored colours are drawn opaque
    pumpMessages (20);

    const struct
    {
        const char* what;
        juce::Colour shown, expected;
    } cases[] = {
        { "selector text", selector (KrControlPanel::scaleSelector).comboLookAndFeel.comboMainColour, main },
        { "selector fill", selector (KrControlPanel::scaleSelector).comboLookAndFeel.comboBackgroundColour, background },
        { "note slider", panel->rootSlider->mainColour, main },
        { "option icon off", panel->gospelButton->offColour, main.withAlpha ((juce::uint8) 0x80) },
        { "record button", panel->captureControls->recordButton->mainColour, main },
        { "export icon off", panel->captureControls->exportButton->offColour, main.withAlpha ((juce::uint8) 0x99) },
        { "drag icon off", panel->captureControls->dragButton->offColour, main.withAlpha ((juce::uint8) 0x99) },
        { "repeater row", panel->repeaterPanel->getVoiceRow (2).mainColour, main },
        { "lasso outline", panel->getLasso().findColour (juce::LassoComponent<void*>::lassoOutlineColourId), main },
        { "lasso fill", panel->getLasso().findColour (juce::LassoComponent<void*>::lassoFillColourId), main.withAlpha ((juce::uint8) 0x1A) },
        { "captions", panel->getCaption ("MAP").findColour (juce::Label::textColourId), main },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.shown, c.expected) << c.what;

    // A snapshot of the panel; the pixel at (450, 440) must be the background colour.
    const auto image = panel->createComponentSnapshot (panel->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (450, 440), background) << "the gap above the pads";
}

TEST_F (WorkAreaPanel, TheChordNotesKeyboardFollowsItsFlagAndKeepsItsPlaceWhileHidden)
{
    auto& notes = *panel->chordNotesSelector;
    EXPECT_FALSE (notes.isVisible());

    model.setShowKeyboardChordNotes (true);
    pumpMessages (20);
    EXPECT_TRUE (notes.isVisible());
    // At the default size the notes row sits right below the chord row, at y 92 + 30 = 122, and is
    // 35 high.
    EXPECT_EQ (notes.getBounds(), Box (108, 122, 684, 35));
    EXPECT_TRUE (panel->chordNotesButton->getToggleState());
    // The button follows the flag but itself stays hidden.
    EXPECT_FALSE (panel->chordNotesButton->isVisible());

    model.setShowKeyboardChordNotes (false);
    // The flag is cleared and the panel resized together, and the hidden keyboard keeps its old
    // bounds.
    panel->setSize (800, 600);
    pumpMessages (20);
    EXPECT_FALSE (notes.isVisible());
    EXPECT_EQ (notes.getBounds(), Box (108, 122, 684, 35));
    // At 600 high the row rule gives 78 (13 % of 600) and 26 (5 % of the remaining 522); the last
    // 30 is the notes row, kept while hidden.
    EXPECT_EQ (panel->chordEditor->getY(), 78 + 26 + 30) << "the notes row stays taken";
}
