/*
 * Tests of the work-area panel's edit gestures, driven through a test window that sends pointer
 * presses, drags and releases, then checking the chords model, the undo step count and the
 * widgets. WorkAreaPanelEdits adds helpers to PanelTest that act and then pump the message loop,
 * because model changes reach the widgets through queued messages. WorkAreaEditor instead builds
 * the whole editor from a processor, for gestures that need the editor itself: pad drags, which it
 * hosts, and right-click parameter menus shown by its popup controller. Longer updates are awaited
 * with pumpUntil.
 */
#include "WorkAreaTestSupport.h"
#include "ui/shell/KrEditor.h"

namespace
{
using testing_support::GuiWindow;
using testing_support::pumpMessages;
using testing_support::pumpUntil;
using Box = juce::Rectangle<int>;

struct WorkAreaPanelEdits : workarea_testing::PanelTest
{
    // Pumps after the click so that callbacks queued by the edit run before the test reads the
    // model or the widgets.
    void click (juce::Component& c, juce::ModifierKeys buttons = GuiWindow::left())
    {
        window->click (c, buttons);
        pumpMessages (20);
    }

    // Unlike click, it takes the press point and modifier keys, so a test can hit a slider's value
    // area or hold ctrl while pressing the left button.
    void clickAt (juce::Component& c, juce::Point<int> point, juce::ModifierKeys buttons, juce::ModifierKeys keys = {})
    {
        window->press (c, point, buttons, keys);
        window->release();
        pumpMessages (20);
    }

    // A rubber band dragged over the panel from one point to others, still held.
    void lassoFrom (juce::Point<int> start, std::initializer_list<juce::Point<int>> through)
    {
        // The press is never released here; the caller inspects the band while it is held and
        // releases it itself.
        window->press (*panel, start);

        for (auto point : through)
            dragTo (point);
    }

    // The X pointer goes first: the move the window makes up from the pointer's real place when
    // the band appears lands where the drag is, not back at its start.
    void dragTo (juce::Point<int> point)
    {
        window->pointerTo (panel->localPointToGlobal (point));
        window->dragTo (*panel, point);
        pumpMessages (20);
    }

    // Serialises the whole model into a fresh "state" element and returns the XML text, so two
    // moments of a session compare as plain strings.
    juce::String storedModel()
    {
        juce::XmlElement root ("state");
        model.saveStateToXml (&root, false);
        return root.toString();
    }
};
} // namespace

TEST_F (WorkAreaPanelEdits, ANoteSliderDragIsOneUndoStepItsArrowsTakeNone)
{
    usePadMode();
    pumpMessages (20);
    auto& root = *panel->rootSlider->slider;
    ASSERT_EQ (model.getCurrentPad().padRoot, 60);

    window->press (root);
    // Moves up one pixel per step and stops as soon as the root reads 64, four semitones above the
    // starting 60, so the drag lands exactly on E3 whatever the slider's pixels per step; the cap
    // of 200 ends the loop if it never gets there.
    for (int dy = 1; dy < 200 && model.getCurrentPad().padRoot < 64; ++dy)
        window->dragTo (root, root.getLocalBounds().getCentre().translated (0, -dy));
    window->release();
    pumpMessages (20);

    EXPECT_EQ (model.getCurrentPad().padRoot, 64);
    EXPECT_EQ (root.getTextFromValue (root.getValue()), "E3");
    EXPECT_EQ (undoSteps(), 1);

    // The arrow moves the root from 64 to 65, yet the count stays at 1: arrow steps add no undo
    // step, here or on the map slider below.
    click (*panel->rootSlider->arrowUpButton);
    EXPECT_EQ (model.getCurrentPad().padRoot, 65);
    EXPECT_EQ (undoSteps(), 1);

    click (*panel->mapSlider->arrowDownButton);
    EXPECT_EQ (model.getCurrentPad().mappedNote, 59);
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (WorkAreaPanelEdits, ARubberBandOverPadsOnlyAddsThemAndOneOverNoPadSelectsTheCurrentAlone)
{
    usePadMode();
    pumpMessages (20);
    ASSERT_EQ (selectedPads(), juce::Array<int> ({ 0 }));

    // Pads 2 (bottom row) and 8 (above it) lie in the grid's third column, x 360 .. 449.
    lassoFrom ({ 370, 440 }, { { 375, 470 }, { 380, 530 } });
    EXPECT_TRUE (panel->isLassoActive());
    EXPECT_TRUE (panel->getLasso().isVisible());
    // The band spans from the press point (370, 440) to the latest drag point (380, 530): 10 wide,
    // 90 high.
    EXPECT_EQ (panel->getLasso().getBounds(), Box (370, 440, 10, 90));
    EXPECT_EQ (selectedPads(), juce::Array<int> ({ 0, 2, 8 }));
    // lassoPadIndices holds only the pads under the band right now, while the selection keeps
    // every pad it gained.
    EXPECT_EQ (model.lassoPadIndices, (std::vector<int> { 2, 8 }));

    // Shrunk back over pad 8 alone: pad 2 stays selected.
    dragTo ({ 380, 470 });
    EXPECT_EQ (model.lassoPadIndices, (std::vector<int> { 8 }));
    EXPECT_EQ (selectedPads(), juce::Array<int> ({ 0, 2, 8 }));

    window->release();
    pumpMessages (20);
    // Releasing ends the lasso and takes the band off the panel; selecting by lasso adds no undo
    // step.
    EXPECT_FALSE (panel->isLassoActive());
    EXPECT_EQ (panel->getLasso().getParentComponent(), nullptr);
    EXPECT_EQ (undoSteps(), 0);

    // Right of the trash: no pad.
    model.setSelectedPads (5, true, false);
    lassoFrom ({ 850, 440 }, { { 880, 445 } });
    window->release();
    // With no pad under the band, the selection falls back to pad 5 alone.
    EXPECT_EQ (selectedPads(), juce::Array<int> ({ 5 }));
}

TEST_F (WorkAreaPanelEdits, ARightClickOnANoteValueOpensItsParameterMenuAndNowhereElse)
{
    usePadMode();
    pumpMessages (20);
    // The centre of the slider's centre area: the value itself, not its arrows.
    auto centreOf = [] (KrTzSliderComponent& s) { return s.getCentreArea().getCentre(); };
    const auto mapNote = model.getCurrentPad().mappedNote;

    // A right-click is reported through the panel's parameter popup callback with the parameter's
    // id and the inner slider, and the value stays as it was.
    clickAt (*panel->mapSlider, centreOf (*panel->mapSlider), GuiWindow::right());
    ASSERT_EQ (menuRequests.size(), 1u);
    EXPECT_EQ (menuRequests[0].id, "Map");
    EXPECT_EQ (menuRequests[0].component, panel->mapSlider->slider.get());
    EXPECT_EQ (model.getCurrentPad().mappedNote, mapNote);

    // A left click with ctrl held counts as a popup click too and reports the root slider's
    // parameter.
    clickAt (*panel->rootSlider, centreOf (*panel->rootSlider), GuiWindow::left(), juce::ModifierKeys::ctrlModifier);
    ASSERT_EQ (menuRequests.size(), 2u);
    EXPECT_EQ (menuRequests[1].id, "Root");

    clickAt (*panel, { 450, 440 }, GuiWindow::right());
    clickAt (*panel->mapSlider, centreOf (*panel->mapSlider), GuiWindow::left());
    EXPECT_EQ (menuRequests.size(), 2u) << "the background and a left click open nothing";

    // With the callback cleared, a right-click reports nothing, so requests reach the test only
    // through it.
    panel->onShowParameterPopup = nullptr;
    clickAt (*panel->mapSlider, centreOf (*panel->mapSlider), GuiWindow::right());
    EXPECT_EQ (menuRequests.size(), 2u);
}

TEST_F (WorkAreaPanelEdits, EveryStepOfAWholePanelSessionUndoesBackToTheStoredFormItStartedFrom)
{
    usePadMode();
    pumpMessages (20);
    // The model's text before any edit; undoing the session must give exactly this back.
    const auto start = storedModel();

    auto& chord = panel->getSelector (KrControlPanel::chordSelector);
    // openList opens the chord list and waits for entry 12 to be shown; the pick lands
    // asynchronously, hence pumpUntil.
    openList (*chord.comboBox, *chord.customItems[12]);
    click (*chord.customItems[12]);
    ASSERT_TRUE (pumpUntil ([this] { return model.getCurrentPad().chordSelectedIndex == 12; }));

    // The down arrow steps forward through the list, so scale 0 becomes 1.
    click (*panel->getSelector (KrControlPanel::scaleSelector).arrowDownButton);
    EXPECT_EQ (model.getScale().getScaleIndex(), 1);

    auto& root = panel->getSelector (KrControlPanel::rootSelector);
    openList (*root.comboBox, *root.customItems[2]);
    click (*root.customItems[2]);
    ASSERT_TRUE (pumpUntil ([this] { return model.getScale().getRootNote() == 2; }));

    click (panel->activeVoiceButtons->getButton (3));
    EXPECT_FALSE (model.getCurrentPad().voices[3].active);

    auto& repeater = *panel->repeaterPanel;
    // Toggling the lock is one of the six steps counted below and comes before the voice row edit.
    click (*repeater.lockButton);
    auto& row = repeater.getVoiceRow (1);
    openList (*row.comboBox, *row.customItems[4]);
    click (*row.customItems[4]);
    ASSERT_TRUE (pumpUntil ([this] { return model.getCurrentPad().voices[1].repeaterLoopLength == 4; }));

    ASSERT_EQ (undoSteps(), 6);
    EXPECT_NE (storedModel(), start);

    for (int step = 0; step < 6; ++step)
        manager.getActionManager().undo();

    // The widgets hear of each restored step from the message thread's queue.
    auto& scale = *panel->getSelector (KrControlPanel::scaleSelector).comboBox;
    const auto widgetsShowTheStart = [&] {
        // List ids are index plus one, so id 1 means scale 0 and root note 0; voice 3 must be
        // active again and voice 1's length back to defaultLoopLength.
        return chord.comboBox->getSelectedId() == model.getCurrentPad().chordSelectedIndex + 1 && scale.getSelectedId() == 1
               && root.comboBox->getSelectedId() == 1 && panel->activeVoiceButtons->getButton (3).getToggleState()
               && row.comboBox->getSelectedId() == defaultLoopLength + 1;
    };
    // The wait's result is not checked; if it times out, the expectations below name the widget
    // that lags.
    pumpUntil (widgetsShowTheStart, 30000);
    EXPECT_EQ (storedModel(), start);
    EXPECT_EQ (chord.comboBox->getSelectedId(), model.getCurrentPad().chordSelectedIndex + 1);
    EXPECT_EQ (scale.getSelectedId(), 1);
    EXPECT_EQ (root.comboBox->getSelectedId(), 1);
    EXPECT_TRUE (panel->activeVoiceButtons->getButton (3).getToggleState());
    EXPECT_EQ (row.comboBox->getSelectedId(), defaultLoopLength + 1);
}

// The editor with the work area above the play keyboard, in pad mode.
struct WorkAreaEditor : ::testing::Test
{
    KrProcessor processor;
    // model refers into the processor, so it must stay declared after processor to be bound once
    // that is built.
    KrChordsModel& model = processor.getManager().getChordsModel();
    std::unique_ptr<KrEditor> editor;
    std::unique_ptr<GuiWindow> window;

    void SetUp() override
    {
        // Single-chord mode is switched off before the editor is built.
        model.setSingleChordModeActive (false, false);
        // createEditor returns the base editor type; the cast relies on it being a KrEditor.
        editor.reset (static_cast<KrEditor*> (processor.createEditor()));
        editor->setSize (900, 810);
        window = std::make_unique<GuiWindow> (*editor);
    }

    void TearDown() override
    {
        window.reset();
        editor.reset();
    }
};

// It is the container of the pads' drags.
TEST_F (WorkAreaEditor, ThePadsDragOntoEachOtherInsideTheEditor)
{
    model.pads[2].setChordSelectedIndex (20);

    EXPECT_NE (dynamic_cast<juce::DragAndDropContainer*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getControlPanel().getBounds(), Box (0, 57, 900, 704));
    // The heights add up to the editor's: 57 + 704 + 49 = 810.
    EXPECT_EQ (editor->getKeyboardPanel().getBounds(), Box (0, 761, 900, 49));

    auto& pads = *editor->getControlPanel().padsComponent;
    auto& from = pads.getPad (2);
    auto& to = pads.getPad (7);
    window->press (from);
    const auto start = editor->getLocalPoint (&from, from.getLocalBounds().getCentre());
    const auto end = editor->getLocalPoint (&to, to.getLocalBounds().getCentre());

    // Four even steps from the centre of pad 2 to that of pad 7: a quarter, a half, three quarters
    // and the whole way, in integer pixels.
    for (int step = 1; step <= 4; ++step)
        window->dragTo (*editor, start + (end - start) * step / 4);

    // The system pointer is put on the drop point too and the loop is pumped before the last drag
    // and the release at that same place.
    juce::Desktop::setMousePosition (editor->localPointToGlobal (end));
    pumpMessages (50);
    window->dragTo (*editor, end);
    window->release();
    pumpMessages (250);

    EXPECT_EQ (model.pads[7].chordSelectedIndex, 20);
}

// The parameter menu of a note slider or a voice's free rate opens from a right-click.
TEST_F (WorkAreaEditor, RightClicksOnTheNoteValuesAndTheFreeRatesOpenTheirParameterMenus)
{
    auto& panel = editor->getControlPanel();
    // Unlocked and with voice 2 off the grid, voice 2's row shows its free-rate slider rather than
    // its division list.
    model.setRepeaterLockActiveForPads (false);
    model.setRepeaterVoiceGridActiveForPads (2, false);
    pumpMessages (20);

    // Returns the text of the first item of the popup controller's menu, its header, or an empty
    // string if the menu has no item.
    auto firstItemText = [this] {
        juce::PopupMenu::MenuItemIterator items (editor->getPopupController().getMenu());
        return items.next() ? items.getItem().text : juce::String();
    };

    const struct
    {
        juce::Component* target;
        juce::Point<int> point;
        const char* header;
    } cases[] = {
        { panel.mapSlider.get(), panel.mapSlider->getCentreArea().getCentre(), "Map" },
        { panel.repeaterPanel->getVoiceRow (2).freeSpeedSlider.get(),
          panel.repeaterPanel->getVoiceRow (2).freeSpeedSlider->getLocalBounds().getCentre(), "repeater_Voice_Free_Speed_2" },
    };

    for (const auto& c : cases)
    {
        window->press (*c.target, c.point, GuiWindow::right());
        window->release();
        // An open popup menu shows up as a modal component; the case fails if none appears.
        ASSERT_TRUE (pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }))
            << c.header;
        EXPECT_EQ (firstItemText(), c.header);
        // Closing the menu means the next case's wait sees only its own.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (50);
    }
}
