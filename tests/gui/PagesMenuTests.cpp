/*
 * Checks the popup menus opened for control identifiers: which items each identifier gets and in
 * what order, how items change once a setting is mapped, listed, kept or learning, how right and
 * control clicks open them, what chosen items do, the speed range row, and closing the editor
 * under an open menu. open() shows a menu through the popup controller anchored at the header's
 * undo button and returns describe()'s lines, which tests compare to expected arrays.
 */
#include "PagesTestSupport.h"
#include "app/KrMidiMappingsManager.h"
#include "engine/chords/KrChordsModel.h"
#include "ui/workarea/KrRangeItem.h"

using namespace pages_testing;

namespace
{
class PagesMenus : public PagesFixture
{
protected:
    PagesMenus() { openStage(); }

    KrPopupComponentController& controller() { return stage->getPopupController(); }
    KrChordsModel& model() { return manager.getChordsModel(); }
    KrMidiMappingsManager& mappings() { return manager.getMidiMappingsManager(); }

    // The menu of an identifier, opened at the middle of the header (as the control panel's
    // controls open theirs through the editor).
    juce::StringArray open (const juce::String& id)
    {
        // The mouse is moved to the anchor first; after 50 pumped messages an empty array means no
        // menu opened.
        auto& target = *stage->getHeader().getUndoButton();
        shown->moveTo (target, target.getLocalBounds().getCentre());
        controller().showPopupForComponent (id, &target);
        testing_support::pumpMessages (50);
        return menuIsOpen() ? describe (controller().getMenu()) : juce::StringArray();
    }

    void closeMenus()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        testing_support::pumpUntil ([] { return ! menuIsOpen(); });
    }

    void mapController (const juce::String& id, int cc)
    {
        // Builds state > midiMappings > Map > M with the identifier's name and CC number, so a
        // controller is mapped without any MIDI input.
        juce::XmlElement parent ("state");
        auto* entry = parent.createNewChildElement ("midiMappings")->createNewChildElement ("Map")->createNewChildElement ("M");
        entry->setAttribute ("name", id);
        entry->setAttribute ("cc", cc);
        mappings().loadFromXml (&parent, false);
    }
};

// The text of the learn item while the identifier is neither mapped nor learning.
const char* const learn = "LEARN MIDI ASSIGNMENT";
} // namespace

TEST_F (PagesMenus, ItemsAndTheirOrderFollowTheIdentifier)
{
    // Identifiers with an empty list, such as info, must open no menu; the others list the header,
    // items and separators in order, and the voice-active header shows index 0 as BASS.
    const struct
    {
        const char* id;
        juce::StringArray lines;
    } cases[] {
        { "info", {} },
        { "show_Current_Preset", {} },
        { "undo", { "== undo", learn } },
        { "repeater_Voice_Active_0", { "== repeater_Voice_Active_BASS", learn } },
        { "Scale", { "== Scale", learn, "ADD TO GLOBAL RANDOMIZATION", "--", "RESET", "--", "KEEP ON PRESET SWITCH (NO ACTIVE)" } },
        { "background_Color_Selector", { "== background_Color_Selector", "COPY", "PASTE" } },
        { "repeater_Voice_Free_Speed_3", { "== repeater_Voice_Free_Speed_3", learn, "--", "[row] repeater_Voice_Free_Speed_3" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (open (c.id), c.lines);
        EXPECT_EQ (menuIsOpen(), ! c.lines.isEmpty());
        closeMenus();
    }

    // The same menu for settings that are mapped, listed and kept.
    mapController ("Scale", 20);
    model().setIncludedInGlobalRandom ("Scale", true);
    model().setKeepOnPresetSwitch ("Scale", true);
    EXPECT_EQ (open ("Scale"), juce::StringArray ({ "== Scale", "REMOVE MIDI ASSIGNMENT *", "REMOVE FROM GLOBAL RANDOMIZATION *",
                                                    "--", "RESET", "--", "KEEP ON PRESET SWITCH (ACTIVE) *" }));
    closeMenus();

    mappings().learnMidiAssignment ("undo");
    EXPECT_EQ (open ("undo"), juce::StringArray ({ "== undo", "STOP MIDI LEARN ASSIGNMENT *" }));
    closeMenus();
    EXPECT_EQ (open ("redo"), juce::StringArray ({ "== redo", learn })) << "learning elsewhere does not show here";
}

TEST_F (PagesMenus, ARightClickInTheHeaderOpensTheMenuAtTheMouseWithoutPressingTheControl)
{
    auto& header = stage->getHeader();
    auto& history = manager.getActionManager();
    // Root 3, then one recorded step to 4; had a click pressed the undo button, the root would
    // read 3.
    model().setScaleRootNote (3); // something to undo, had the click pressed the button
    history.beginAction();
    model().setScaleRootNote (4);
    history.commitAction();

    for (auto keys : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::ctrlModifier) })
    {
        // A right click and a left click with control held must both open the menu without
        // pressing the button.
        const auto buttons = keys.isCtrlDown() ? GuiWindow::left() : GuiWindow::right();
        shown->click (*header.getUndoButton(), buttons, keys);
        ASSERT_TRUE (testing_support::pumpUntil (menuIsOpen));
        EXPECT_EQ (describe (controller().getMenu()), juce::StringArray ({ "== undo", learn }));
        EXPECT_TRUE (openMenus().front()->getScreenBounds().expanded (2).contains (juce::Desktop::getMousePosition()))
            << "the menu opens at the mouse";
        EXPECT_EQ (model().getScale().getRootNote(), 4) << "the undo button was not pressed";
        closeMenus();
    }

    shown->click (*header.getLogoButton(), GuiWindow::right());
    testing_support::pumpMessages (100);
    EXPECT_FALSE (menuIsOpen()) << "the logo has no menu";
    EXPECT_FALSE (header.getLogoButton()->getToggleState());
}

TEST_F (PagesMenus, ChosenItemsLearnListKeepCopyAndPaste)
{
    auto& look = manager.getLookManager();
    const auto background = juce::Colour (0xFF203040), main = juce::Colour (0xFFE0C060);
    stage->setLook (background, main);

    // Steps run in order and build on each other: the second learn moves learning to redo, stop
    // ends it, remove undoes add, and the first PASTE on main, before any COPY, must leave main at
    // its own colour; after COPY on background, PASTE makes main the background colour.
    const struct
    {
        const char* id;
        const char* item;
        std::function<bool()> done;
    } steps[] {
        { "undo", "LEARN MIDI ASSIGNMENT", [&] { return mappings().isLearningFor ("undo"); } },
        { "redo", "LEARN MIDI ASSIGNMENT", [&] { return mappings().isLearningFor ("redo"); } },
        { "redo", "STOP MIDI LEARN ASSIGNMENT", [&] { return ! mappings().isLearning(); } },
        { "Scale_Root", "ADD TO GLOBAL RANDOMIZATION", [&] { return model().isIncludedInGlobalRandom ("Scale_Root"); } },
        { "Scale_Root", "REMOVE FROM GLOBAL RANDOMIZATION", [&] { return ! model().isIncludedInGlobalRandom ("Scale_Root"); } },
        { "Scale", "KEEP ON PRESET SWITCH (NO ACTIVE)", [&] { return model().keepOnPresetSwitchList.contains ("Scale"); } },
        { "main_Colour_Selector", "PASTE", [&] { return look.getColourForDestination (KrDestinationsColours::main) == main; } },
        { "background_Color_Selector", "COPY", [] { return true; } },
        { "main_Colour_Selector", "PASTE",
          [&] { return look.getColourForDestination (KrDestinationsColours::main) == background; } },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.id) + ": " + s.item);
        open (s.id);
        ASSERT_TRUE (chooseMenuItem (*shown, s.item));
        testing_support::pumpMessages (20);
        EXPECT_TRUE (s.done());
    }

    // A mapped identifier offers REMOVE, which sets its assignment to -1.
    mapController ("undo", 7);
    open ("undo");
    ASSERT_TRUE (chooseMenuItem (*shown, "REMOVE MIDI ASSIGNMENT"));
    EXPECT_EQ (mappings().getMidiAssignment ("undo"), -1);
}

TEST_F (PagesMenus, ResetOnTheScaleRootIsOneUndoStep)
{
    model().setScaleRootNote (7);
    model().setRetriggeRootScaleActive (true, false);

    // Reset on the scale root sets the root to 0 and retrigger off; one undo restores both, root 7
    // and retrigger on.
    open ("Scale_Root");
    ASSERT_TRUE (chooseMenuItem (*shown, "RESET"));
    EXPECT_EQ (model().getScale().getRootNote(), 0);
    EXPECT_FALSE (model().retriggerRootScaleActive.load());

    manager.getActionManager().undo();
    EXPECT_EQ (model().getScale().getRootNote(), 7);
    EXPECT_TRUE (model().retriggerRootScaleActive.load());
}

TEST_F (PagesMenus, TheSpeedRangeRowShowsAndWritesTheVoicesRange)
{
    // The slider shows the range normalised over 0.01 to 20: 2.0 becomes 1.99 / 19.99 ≈ 0.0996 and
    // 8.0 becomes 7.99 / 19.99 ≈ 0.3997.
    model().setRepeaterFreeSepeedRangeForVoiceAndSelectedPad (3, { 2.0, 8.0 });
    open ("repeater_Voice_Free_Speed_3");
    auto* row = openMenuRow<KrRangeItem>();
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->voiceIndex, 3);
    EXPECT_NEAR (row->slider->getMinValue(), (2.0 - 0.01) / 19.99, 1e-9);
    EXPECT_NEAR (row->slider->getMaxValue(), (8.0 - 0.01) / 19.99, 1e-9);

    // The voice next to it is locked; with the pad's link on the range goes to every other voice.
    model().setVoiceLockActiveForPads (4, true);
    model().setRepeaterLinkActiveForPads (true);
    testing_support::pumpMessages (300);
    shown->click (*row->slider, { 5, 10 });
    shown->click (*row->slider, { 5, 10 });
    testing_support::pumpMessages (50);
    EXPECT_TRUE (menuIsOpen()) << "the row keeps the menu open";
    EXPECT_EQ (row->slider->getMinValue(), 0.0);
    EXPECT_EQ (row->slider->getMaxValue(), 1.0);

    const auto& pad = model().getCurrentPad();

    // With the link on, every unlocked voice gets the full 0.01 to 20 range, while locked voice 4
    // is expected to keep 0.1 to 10.
    for (int voice = 0; voice < KrChordsModel::numVoices; ++voice)
    {
        SCOPED_TRACE (voice);
        const auto range = pad.getVoiceFreeSpeedRange (voice);
        EXPECT_NEAR (range.getStart(), voice == 4 ? 0.1 : 0.01, 1e-9);
        EXPECT_NEAR (range.getEnd(), voice == 4 ? 10.0 : 20.0, 1e-9);
    }
}

TEST_F (PagesMenus, ClosingTheEditorWhileAMenuIsOpenLeavesTheLaterChoiceUndone)
{
    for (const char* id : { "undo", "Scale" })
    {
        SCOPED_TRACE (id);

        // A stage reset in the previous iteration leaves it null, so each identifier opens a fresh
        // editor.
        if (stage == nullptr)
            openStage();

        open (id);
        ASSERT_TRUE (menuIsOpen());
        shown->pressKey (juce::KeyPress (juce::KeyPress::downKey)); // highlights LEARN MIDI ASSIGNMENT

        stage.reset(); // the editor closes; the menu's window is still modal
        // Return, pressed after the editor is gone, would choose the highlighted item; the checks
        // expect it to learn nothing and leave no menu or modal component.
        shown->pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        testing_support::pumpMessages (200);

        EXPECT_FALSE (mappings().isLearning());
        EXPECT_FALSE (menuIsOpen());
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        // Releases the window object that drove the closed editor before the next identifier.
        shown.reset();
    }
}
