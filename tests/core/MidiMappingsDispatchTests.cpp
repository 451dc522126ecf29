/*
 * Checks how the MIDI mappings act on the model and the manager: the fixed order the actions run
 * in, which of them are posted to the message thread, and how each kind of row reads a controller
 * value. Continuous rows scale every value, while toggles and commands act only on 127. Further
 * tests share one controller among several actions and check that order holds across a posted
 * action, that bypass holds back the rest while learning goes on, and that the two preset steps on
 * one controller load the next preset only. Most cases map an identifier with the fixture's map
 * helper, feed values through send, and clear the mapping afterwards so the next case starts
 * alone.
 */
#include "ChordsModelRecorder.h"
#include "MidiMappingsTestSupport.h"
#include "engine/chords/KrActionManager.h"
#include "engine/chords/KrMidiRecorder.h"
#include "engine/tables/IdentifierStrings.h"
#include "library/KrLibraryManager.h"
#include "library/KrLookManager.h"
#include "support/TestSupport.h"
#include <algorithm>
#include <functional>

using namespace midi_learn_testing;

namespace
{
// The two ends plus both sides of the midpoint and of the top, so truncation at 63/64 and the
// 126/127 edge show up in every row.
constexpr int knobValues[] = { 0, 63, 64, 126, 127 };

// Records the manager's panel and bypass notifications as text so a test can compare their exact
// sequence; the panel enum is written as its integer value.
struct ManagerLog : KrManager::Listener
{
    void extraPanelChanged (KrExtraPanel panel) override { events.add ("panel " + juce::String ((int) panel)); }
    void bypassActiveChanged (bool on) override { events.add ("bypass " + juce::String ((int) on)); }
    juce::StringArray events;
};
} // namespace

//==============================================================================================
TEST (MidiLearnDispatch, ActionsRunInTheirFixedOrder)
{
    // The whole fixed order that actions sharing one controller run in, with bypass first so it
    // can hold back everything after it.
    juce::StringArray expected { "bypass", "info", "settings", "show_Sound_Panel", "repeater_Active", "gospel",
                                 "retrigger_Bass_Note", "reset_All", "undo", "redo", "show_Save_Preset_Panel",
                                 "show_Presets_Panel", "show_Colors_Editor", "increment_Preset", "decrement_Preset",
                                 "random_Preset_Loaded", "global_Random", "show_Keyboard_Chord",
                                 "Bass_Voice_active", "1st_Voice_active", "2nd_Voice_active", "3rd_Voice_active",
                                 "4th_Voice_active", "5th_Voice_active", "Lock_Voice_0", "Lock_Voice_1",
                                 "Lock_Voice_2", "Lock_Voice_3", "Lock_Voice_4", "Lock_Voice_5",
                                 "background_Reset_Color", "main_ResetColor", "reset_To_Factory_Colors",
                                 "random_Colors", "Root", "Map", "chord_type", "random_chord_type",
                                 "retrigger_chord_type", "load_next_chord_type", "load_previous_chord_type",
                                 "Global_Octave", "single_Chord_Mode", "auto_Generate_Chords", "show_Scale_Keyboard",
                                 "Scale_Root", "random_Scale_Root", "retrigger_Scale_Root", "load_Next_Scale_root",
                                 "load_Previous_Scale_Root", "Scale", "random_Scale", "retrigger_Scale",
                                 "load_Next_Scale", "load_Previous_Scale", "capture_Midi", "Random_Inversion",
                                 "retrigger_Inversion", "reset_Inversion", "lock_Inversions", "link_Inversion",
                                 "Inversion_Bass", "Inversion_1", "Inversion_2", "Inversion_3", "Inversion_4",
                                 "Inversion_5", "Random_velocity", "retrigger_velocity", "reset_velocity",
                                 "link_velocity", "lock_Velcotiy", "Velocity_Bass", "Velocity_1", "Velocity_2",
                                 "Velocity_3", "Velocity_4", "Velocity_5", "Random_strum", "retrigger_strum",
                                 "reset_strum", "link_strum", "grid_strum", "lock_strum", "Delay_Bass", "Delay_1",
                                 "Delay_2", "Delay_3", "Delay_4", "Delay_5", "repeater_Random", "repeater_Retrigger",
                                 "repeater_Link", "repeater_Reset", "repeater_Lock", "strum", "randomStrumActive",
                                 "remove_Pad", "play_Pad_When_Selected", "select_Pad_From_Midi" };

    // The per-voice repeater rows come last, voice by voice: the five families for voice 0, then
    // the five for voice 1, and so on up to voice 5, which adds thirty identifiers.
    for (int v = 0; v < 6; ++v)
        for (auto family : { "repeater_Voice_Active_", "repeater_Voice_Grid_", "repeater_Voice_Random_",
                             "repeater_Voice_Free_Speed_", "repeater_Voice_Grid_Speed_" })
            expected.add (family + juce::String (v));

    // Comparing StringArrays checks the order as well as the names, and the count must agree with
    // numActions.
    EXPECT_EQ (KrMidiMappingsManager::getDispatchOrder(), expected);
    EXPECT_EQ (expected.size(), KrMidiMappingsManager::numActions);

    // Every dispatched identifier must also be in the shared identifier table, so a stored mapping
    // name can be matched against it.
    for (const auto& id : expected)
        EXPECT_TRUE (KrIds::all.contains (id)) << id;
}

TEST (MidiLearnDispatch, ActionsThatMayWaitArePostedToTheMessageThread)
{
    // Panels, preset steps, undo and redo, the full reset and the colour commands; every other
    // identifier in the dispatch order must run in the block.
    const juce::StringArray posted { "info", "settings", "show_Sound_Panel", "reset_All", "undo", "redo",
                                     "show_Save_Preset_Panel", "show_Presets_Panel", "show_Colors_Editor",
                                     "increment_Preset", "decrement_Preset", "random_Preset_Loaded",
                                     "background_Reset_Color", "main_ResetColor", "reset_To_Factory_Colors",
                                     "random_Colors" };

    // Checked in both directions: a listed identifier must report posted, and every other one must
    // not.
    for (const auto& id : KrMidiMappingsManager::getDispatchOrder())
        EXPECT_EQ (KrMidiMappingsManager::isPostedToMessageThread (id), posted.contains (id)) << id;
}

//==============================================================================================
// Continuous rows act on every value, scaled to their range with truncation.
TEST_F (MidiLearnFixture, KnobsScaleEveryValueToTheirRange)
{
    using Read = std::function<double (KrChordsModel&)>;
    // Returns the live current pad, so each read sees the state left by the latest send.
    const auto pad = [] (KrChordsModel& m) -> KrChord& { return m.getCurrentPad(); };

    // Index rows give value * top / 127, truncated. With chord_type (top 52), 63 gives 25.8, which
    // becomes 25, and 64 gives 26.2, which becomes 26. With Scale (top 57), 63 and 64 both land on
    // 28. Fractional rows are not truncated: 63 gives 63 / 127 = 0.496063. Free speed spans 0.01
    // to 20 Hz, so 63 gives 0.01 + 0.496063 * 19.99 = 9.926299.
    const std::vector<std::tuple<juce::String, Read, std::array<double, 5>>> cases {
        { "Root", [=] (auto& m) { return pad (m).padRoot; }, { 0, 63, 64, 126, 127 } },
        { "Map", [=] (auto& m) { return pad (m).mappedNote; }, { 0, 63, 64, 126, 127 } },
        { "chord_type", [=] (auto& m) { return pad (m).chordSelectedIndex; }, { 0, 25, 26, 51, 52 } },
        { "Global_Octave", [] (auto& m) { return octaveIndex (m.globalOctave); }, { 0, 0, 1, 1, 2 } },
        { "Scale_Root", [] (auto& m) { return m.scale.getRootNote(); }, { 0, 5, 5, 10, 11 } },
        { "Scale", [] (auto& m) { return m.scale.getScaleIndex(); }, { 0, 28, 28, 56, 57 } },
        { "Inversion_3", [=] (auto& m) { return octaveIndex (pad (m).voices[3].octSelected); }, { 0, 0, 1, 1, 2 } },
        { "Velocity_2", [=] (auto& m) { return pad (m).voices[2].velocity; }, { 0, 63, 64, 126, 127 } },
        { "Delay_1", [=] (auto& m) { return pad (m).voices[1].delayNormalized; }, { 0, 0.496063, 0.503937, 0.992126, 1 } },
        { "strum", [=] (auto& m) { return pad (m).strum; }, { 0, 0.496063, 0.503937, 0.992126, 1 } },
        { "repeater_Voice_Free_Speed_4", [=] (auto& m) { return pad (m).voices[4].repeaterFreeSpeedHz; }, { 0.01, 9.926299, 10.083701, 19.842598, 20 } },
        { "repeater_Voice_Grid_Speed_5", [=] (auto& m) { return pad (m).voices[5].repeaterLoopLength; }, { 0, 9, 9, 18, 19 } },
    };

    for (const auto& [id, read, expected] : cases)
    {
        SCOPED_TRACE (id.toStdString());
        // Every row uses controller 7; the clear at the end keeps an earlier row from also acting
        // on later sends.
        map (id, 7);

        for (size_t i = 0; i < 5; ++i)
        {
            send (7, knobValues[i]);
            // The tolerance absorbs the rounding in the fractional rows.
            EXPECT_NEAR (read (model), expected[i], 1e-5) << "value " << knobValues[i];
        }

        mappings.clearMidiAssignment (id);
    }
}

// Toggles and switches act only on exactly 127 (a button's press; its release sends 0).
TEST_F (MidiLearnFixture, TogglesActOnlyOn127AndWriteTheInverse)
{
    using Read = std::function<bool (KrManager&)>;
    const auto pad = [] (KrManager& m) -> KrChord& { return m.getChordsModel().getCurrentPad(); };
    // Indexes the current pad's voices, so a per-voice row reads the voice it is mapped to.
    const auto voice = [pad] (KrManager& m, int v) -> KrChordVoice& { return pad (m).voices[(size_t) v]; };

    // Each row reads its boolean through the manager, because some live on the manager, some on
    // the chords model and some on the pad.
    std::vector<std::pair<juce::String, Read>> cases {
        { "bypass", [] (auto& m) { return m.bypassActive.load(); } },
        { "info", [] (auto& m) { return m.extraPanel == KrExtraPanel::info; } },
        { "settings", [] (auto& m) { return m.extraPanel == KrExtraPanel::settings; } },
        { "show_Sound_Panel", [] (auto& m) { return m.extraPanel == KrExtraPanel::sounds; } },
        { "show_Save_Preset_Panel", [] (auto& m) { return m.showSavePresetPanel.load(); } },
        { "show_Presets_Panel", [] (auto& m) { return m.showLibraryPanel.load(); } },
        { "show_Colors_Editor", [] (auto& m) { return m.showColoursBar.load(); } },
        { "capture_Midi", [] (auto& m) { return m.getMidiRecorder().isCaptureActive(); } },
        { "show_Keyboard_Chord", [] (auto& m) { return m.getChordsModel().showKeyboardChordNotes.load(); } },
        { "single_Chord_Mode", [] (auto& m) { return m.getChordsModel().singleChordModeActive.load(); } },
        { "show_Scale_Keyboard", [] (auto& m) { return m.getChordsModel().showScaleKeyaboard.load(); } },
        { "retrigger_Scale_Root", [] (auto& m) { return m.getChordsModel().retriggerRootScaleActive.load(); } },
        { "retrigger_Scale", [] (auto& m) { return m.getChordsModel().retriggerScaleActive.load(); } },
        { "play_Pad_When_Selected", [] (auto& m) { return m.getChordsModel().playPadWhenSelected.load(); } },
        { "select_Pad_From_Midi", [] (auto& m) { return m.getChordsModel().selectPadFromMidi.load(); } },
        { "repeater_Active", [=] (auto& m) { return pad (m).repeaterActive; } },
        { "gospel", [=] (auto& m) { return pad (m).gospelActive; } },
        { "retrigger_Bass_Note", [=] (auto& m) { return pad (m).retriggerTransposeBassNoteActive; } },
        { "retrigger_chord_type", [=] (auto& m) { return pad (m).retriggerChordTypeActive; } },
        { "retrigger_Inversion", [=] (auto& m) { return pad (m).retriggerOctActive; } },
        { "lock_Inversions", [=] (auto& m) { return pad (m).lockOctActive; } },
        { "link_Inversion", [=] (auto& m) { return pad (m).linkOctActive; } },
        { "retrigger_velocity", [=] (auto& m) { return pad (m).retriggerVelocityActive; } },
        { "link_velocity", [=] (auto& m) { return pad (m).linkVelocityActive; } },
        { "lock_Velcotiy", [=] (auto& m) { return pad (m).lockVelocityActive; } },
        { "retrigger_strum", [=] (auto& m) { return pad (m).retriggerDelayActive; } },
        { "link_strum", [=] (auto& m) { return pad (m).linkDelayActive; } },
        { "grid_strum", [=] (auto& m) { return pad (m).delayGridActive; } },
        { "lock_strum", [=] (auto& m) { return pad (m).lockDelayActive; } },
        { "repeater_Retrigger", [=] (auto& m) { return pad (m).retriggerRepeaterActive; } },
        { "repeater_Link", [=] (auto& m) { return pad (m).linkRepeaterActive; } },
        { "repeater_Lock", [=] (auto& m) { return pad (m).lockRepeaterActive; } },
        { "randomStrumActive", [=] (auto& m) { return pad (m).randomStrumActive; } },
    };

    // The four per-voice switch families take their identifiers from the KrIds tables, one per
    // voice.
    for (int v = 0; v < 6; ++v)
    {
        cases.push_back ({ KrIds::voiceActive[(size_t) v], [=] (auto& m) { return voice (m, v).active; } });
        cases.push_back ({ KrIds::lockVoice[(size_t) v], [=] (auto& m) { return voice (m, v).lock; } });
        cases.push_back ({ KrIds::repeaterVoiceActive[(size_t) v], [=] (auto& m) { return voice (m, v).repeaterActive; } });
        cases.push_back ({ KrIds::repeaterVoiceGrid[(size_t) v], [=] (auto& m) { return voice (m, v).repeaterGridActive; } });
    }

    for (const auto& [id, read] : cases)
    {
        SCOPED_TRACE (id.toStdString());
        map (id, 9);
        // Starting states differ between rows, so the check is that the state inverts rather than
        // that it reaches a fixed value.
        const auto before = read (manager);

        // Includes 64 and 126 to show that neither a midpoint nor a near-top value counts as a
        // press.
        for (auto value : { 0, 1, 64, 126 })
            send (9, value);

        EXPECT_EQ (read (manager), before) << "moved by a value below 127";
        send (9, 127);
        EXPECT_EQ (read (manager), ! before);
        // A second press flips the state back, so each 127 inverts the current state instead of
        // setting it on.
        send (9, 127);
        EXPECT_EQ (read (manager), before);

        mappings.clearMidiAssignment (id);
    }
}

// Commands act once per press of 127.
TEST_F (MidiLearnFixture, CommandsActOnlyOn127)
{
    // Taken once; the case lambdas below read through this reference after each command.
    auto& pad = model.getCurrentPad();
    auto& look = manager.getLookManager();
    // The factory colours are fetched up front so that each reset can be compared with them.
    const auto background = KrLookManager::factoryColourFor (KrDestinationsColours::background);
    const auto main = KrLookManager::factoryColourFor (KrDestinationsColours::main);

    struct Case
    {
        juce::String id;
        std::function<void()> prepare;
        std::function<bool()> acted;
    };

    // Each prepare step puts the state where the command shows a change, including wraparound: the
    // next scale after 57 is 0, the previous chord type before 0 is 52, and the previous root
    // before 0 is 11. reset_velocity returns a voice to 100.
    const std::vector<Case> cases {
        { "load_next_chord_type", [&] { model.setChordTypeForSelectedPad (4); }, [&] { return pad.chordSelectedIndex == 5; } },
        { "load_previous_chord_type", [&] { model.setChordTypeForSelectedPad (0); }, [&] { return pad.chordSelectedIndex == 52; } },
        { "load_Next_Scale", [&] { model.setScaleIndex (57); }, [&] { return model.scale.getScaleIndex() == 0; } },
        { "load_Previous_Scale", [&] { model.setScaleIndex (0); }, [&] { return model.scale.getScaleIndex() == 57; } },
        { "load_Next_Scale_root", [&] { model.setScaleRootNote (3); }, [&] { return model.scale.getRootNote() == 4; } },
        { "load_Previous_Scale_Root", [&] { model.setScaleRootNote (0); }, [&] { return model.scale.getRootNote() == 11; } },
        { "reset_velocity", [&] { model.setVoiceVelocityForPads (2, 10); }, [&] { return pad.voices[2].velocity == 100; } },
        { "reset_strum", [&] { model.setVoiceDelayNormalizedForPads (1, 0.7); }, [&] { return pad.voices[1].delayNormalized == 0.0; } },
        { "reset_Inversion", [&] { model.setVoiceOctForPads (1, KrOctaveOptions::up); },
          [&] { return pad.voices[1].octSelected == KrOctaveOptions::none; } },
        { "repeater_Reset", [&] { model.setRepeaterActiveForPad (true); }, [&] { return ! pad.repeaterActive; } },
        { "remove_Pad", [&] { pad.setted = true; }, [&] { return ! pad.setted; } },
        { "auto_Generate_Chords", [&] { model.pads[7].setted = false; }, [&] { return model.pads[7].setted; } },
        { "reset_All", [&] { model.setScaleIndex (9); }, [&] { return model.scale.getScaleIndex() == 0; } },
        { "background_Reset_Color", [&] { look.setColouForDestination (KrDestinationsColours::background, juce::Colours::red); },
          [&] { return look.getStoredColour (KrDestinationsColours::background) == background; } },
        { "main_ResetColor", [&] { look.setColouForDestination (KrDestinationsColours::main, juce::Colours::red); },
          [&] { return look.getStoredColour (KrDestinationsColours::main) == main; } },
        { "reset_To_Factory_Colors", [&] { look.setColouForDestination (KrDestinationsColours::main, juce::Colours::red); },
          [&] { return look.getStoredColour (KrDestinationsColours::main) == main; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toStdString());
        map (c.id, 11);
        c.prepare();
        // A prepare step that already left the state matching the expected result would let the
        // case pass without the command, so this guard stops the case first.
        ASSERT_FALSE (c.acted());

        // Three values below 127 must leave the prepared state untouched before the single press.
        for (auto value : { 0, 64, 126 })
            send (11, value);

        EXPECT_FALSE (c.acted()) << "acted on a value below 127";
        send (11, 127);
        EXPECT_TRUE (c.acted());
        mappings.clearMidiAssignment (c.id);
    }
}

// The random commands are seen by the notification each one always sends.
TEST_F (MidiLearnFixture, RandomCommandsActOnlyOn127)
{
    // Random results cannot be predicted, so each command is recognised by the notification it
    // sends rather than by a value.
    ChordsModelRecorder recorder;
    model.addListener (&recorder);

    // The voice rows first: the pad-wide randomisers may switch a voice's grid.
    const std::vector<std::pair<juce::String, std::string>> cases {
        { "repeater_Voice_Random_2", "repeaterVoiceGridSpeedChanged" },
        { "repeater_Voice_Random_4", "repeaterVoiceFreeSpeedChanged" },
        { "global_Random", "globalRandomised" },
        { "random_chord_type", "chordTypeChanged" },
        { "Random_Inversion", "voiceOctChanged" },
        { "Random_velocity", "voiceVelocityChanged" },
        { "Random_strum", "voiceDelayChanged" },
        { "repeater_Random", "repeaterRandomised" },
    };

    for (const auto& [id, notification] : cases)
    {
        SCOPED_TRACE (id.toStdString());
        map (id, 12);
        // Discards anything recorded earlier, so the 126 check below sees only what that send
        // caused.
        recorder.take();
        send (12, 126);
        // A value of 126 must produce no notification at all, not merely leave the values
        // unchanged.
        EXPECT_TRUE (recorder.take().empty());
        send (12, 127);
        const auto notifications = recorder.take();
        EXPECT_NE (std::find (notifications.begin(), notifications.end(), notification), notifications.end());
        mappings.clearMidiAssignment (id);
    }

    // Removed before the recorder goes out of scope, because the model still holds its address.
    model.removeListener (&recorder);
}

//==============================================================================================
TEST_F (MidiLearnFixture, EveryIdentifierOnOneControllerActsInOrder)
{
    // An edit to undo; then gospel and undo share a controller: gospel toggles, then the undo
    // restores the snapshot taken before the edit, gospel included.
    auto& actions = manager.getActionManager();
    // One committed action sets the root to 61; the snapshot taken before it still has root 60 and
    // gospel off.
    actions.beginAction();
    model.setRootNoteForPads (61);
    actions.commitAction();

    ChordsModelRecorder recorder;
    model.addListener (&recorder);
    // Mapped undo first, but the dispatch order runs gospel before undo whatever order they were
    // mapped in.
    map ("undo", 21);
    map ("gospel", 21);
    send (21, 127, 10);
    model.removeListener (&recorder);

    const auto notifications = recorder.take();
    // The notification shows that gospel did toggle on before the undo put back the earlier state.
    EXPECT_NE (std::find (notifications.begin(), notifications.end(), "gospelActiveChanged"), notifications.end());
    EXPECT_FALSE (model.getCurrentPad().gospelActive);
    // 60 is the root from before the committed edit, so the undo ran after gospel.
    EXPECT_EQ (model.getCurrentPad().padRoot, 60);
}

TEST_F (MidiLearnFixture, PostedActionsKeepTheirOrderAndTheActionsAfterThem)
{
    ManagerLog panels;
    manager.addListener (&panels);
    // Mapped in a different order from the dispatch order. The expected events are 1, 2, 3,
    // meaning info, settings and then the sound panel, so dispatch order decides and all three
    // posted calls keep it.
    map ("show_Sound_Panel", 3);
    map ("info", 3);
    map ("settings", 3);
    send (3, 127);
    manager.removeListener (&panels);
    EXPECT_EQ (panels.events, (juce::StringArray { "panel 1", "panel 2", "panel 3" }));

    // "Root" follows "reset_All": it waits for the reset instead of being undone by it.
    model.setScaleIndex (5);
    // Root runs in the block but comes after reset_All in the dispatch order, so it is held behind
    // the posted reset. Otherwise the reset would wipe it out, leaving padRoot at 127 here.
    map ("Root", 4);
    map ("reset_All", 4);
    send (4, 127);
    EXPECT_EQ (model.scale.getScaleIndex(), 0);
    EXPECT_EQ (model.getCurrentPad().padRoot, 127);
}

// A posted action keeps every later one behind it, across messages and blocks, until the message
// thread has run them: the reset never undoes the toggle that arrived after it.
TEST_F (MidiLearnFixture, ActionsOfLaterMessagesAndBlocksWaitBehindAPostedOne)
{
    map ("reset_All", 20);
    map ("gospel", 21);
    map ("bypass", 22);

    juce::MidiBuffer sameBlock;
    sameBlock.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 0);
    sameBlock.addEvent (juce::MidiMessage::controllerEvent (1, 21, 127), 1);
    // Within one block, the gospel toggle behind the posted reset runs only once the posted calls
    // are drained.
    mappings.processMidi (sameBlock);
    drainPostedCalls();
    EXPECT_TRUE (model.getCurrentPad().gospelActive) << "same block";

    model.setGospelActiveForPads (false);
    // A separate block per message: gospel still waits, because the reset posted by the earlier
    // block has not run yet.
    mappings.processMidi (controller (20, 127));
    mappings.processMidi (controller (21, 127));
    EXPECT_FALSE (model.getCurrentPad().gospelActive) << "waits for the reset";
    // Bypass is never held behind the queue and acts in its own block.
    mappings.processMidi (controller (22, 127));
    EXPECT_TRUE (manager.bypassActive) << "bypass stays immediate";
    manager.setBypassActive (false);
    drainPostedCalls();
    EXPECT_TRUE (model.getCurrentPad().gospelActive) << "next block";

    // Once the queue has run, actions run in the block again.
    mappings.processMidi (controller (21, 127));
    // With the queue emptied, this toggle runs in its block at once and turns gospel back off.
    EXPECT_FALSE (model.getCurrentPad().gospelActive);
}

TEST_F (MidiLearnFixture, BypassOnStopsEveryOtherActionButLearningGoesOn)
{
    // Bypass and gospel share controller 20, and bypass comes first in the order, so turning
    // bypass on stops the gospel toggle from the same message.
    map ("bypass", 20);
    map ("gospel", 20);
    map ("Root", 21);

    send (20, 127);
    EXPECT_TRUE (manager.bypassActive);
    EXPECT_FALSE (model.getCurrentPad().gospelActive);

    // The root stays at its starting value of 60 while bypass is on.
    send (21, 30);
    EXPECT_EQ (model.getCurrentPad().padRoot, 60);

    // The learn still takes controller 22, but the message that was learnt does not act while
    // bypassed.
    mappings.learnMidiAssignment ("Map");
    send (22, 40);
    EXPECT_EQ (mappings.getMidiAssignment ("Map"), 22);
    EXPECT_EQ (model.getCurrentPad().mappedNote, 60) << "bypassed";

    // Switching bypass off lets the rest of the controller's actions run.
    send (20, 127);
    EXPECT_FALSE (manager.bypassActive);
    EXPECT_TRUE (model.getCurrentPad().gospelActive);
}

TEST_F (MidiLearnFixture, AControllerMappedToBothPresetStepsLoadsTheNextOnly)
{
    testing_support::ScratchFolder folder;
    auto& library = manager.getLibraryManager();

    // Four presets, so the steps from no current preset and the wrap from the first entry to the
    // last both show.
    for (auto name : { "Amber", "Bloom", "Cedar", "Dune" })
    {
        juce::XmlElement preset (KrIds::presetTag);
        preset.setAttribute ("name", name);
        preset.setAttribute ("author", "A");
        preset.createNewChildElement ("chordsModel");
        ASSERT_TRUE (preset.writeTo (folder / (juce::String (name) + ".krvl")));
    }

    library.setLibraryPath (folder.get());
    library.rescanPresets();
    ASSERT_EQ (library.getDisplayedPresets().size(), 4u);

    // Decrement is mapped first, yet only the next step is expected to load when both share
    // controller 30.
    map ("decrement_Preset", 30);
    map ("increment_Preset", 30);
    send (30, 127);

    // With no current preset, next is the first entry and previous would be the third.
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return library.getCurrentPresetName().isNotEmpty(); }, 30000));
    // Waits for every load job to finish and then drains, so a second load, had one started, would
    // land before the name is checked.
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return manager.getThreadPool().getNumJobs() == 0; }, 30000));
    drainPostedCalls();
    EXPECT_EQ (library.getCurrentPresetName(), "Amber");

    // Alone, the previous step still works.
    mappings.clearMidiAssignment ("increment_Preset");
    // The previous step from "Amber", the first entry, wraps round to "Dune", the last of the
    // four.
    send (30, 127);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return library.getCurrentPresetName() == "Dune"; }, 30000));
}
