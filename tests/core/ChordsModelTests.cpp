/*
 * Tests the chords model through its public setters and getters: selection, notifications,
 * keyboard display, pad presses and notes played from the screen, pad copying, randomisers,
 * stepping, custom scale edits, resets and list bounds. Notifications are read from the fixture's
 * recorder, whose take() returns the log and clears it, so each check sees only the calls made
 * since the previous take. The helpers read held notes on channel 1 of the keyboard state, read
 * the queued screen-pad MIDI through KrChordsModelProbe, and build the padChanged log for all
 * twelve pads.
 */
#include "ChordsModelRecorder.h"
#include "engine/tables/IdentifierStrings.h"
#include "library/KrLibraryManager.h"

namespace
{
using Log = ChordsModelRecorder::Log;

// Scans all 128 MIDI notes on channel 1 and returns the held ones in ascending order, so results
// compare with a literal vector.
std::vector<int> keyboardNotes (KrChordsModel& model)
{
    std::vector<int> notes;
    for (int n = 0; n < 128; ++n)
        if (model.getKeyboardState()->isNoteOn (1, n))
            notes.push_back (n);
    return notes;
}

// Copies the raw bytes of each queued screen-pad event; every event must sit at sample position 0.
std::vector<std::vector<juce::uint8>> uiEvents (KrChordsModel& model)
{
    std::vector<std::vector<juce::uint8>> events;
    for (const auto metadata : KrChordsModelProbe (model).uiPadNotes)
    {
        EXPECT_EQ (metadata.samplePosition, 0);
        events.emplace_back (metadata.data, metadata.data + metadata.numBytes);
    }
    return events;
}

// The expected padChanged entries for pads 0 to 11 in order, as sent when every pad changes at
// once.
Log padChangedForAllPads()
{
    Log log;
    for (int i = 0; i < 12; ++i)
        log.push_back ("padChanged " + std::to_string (i));
    return log;
}

// Joins two logs so expected sequences can be built from parts.
Log operator+ (Log a, const Log& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST_F (ChordsModelFixture, NewModelStartsWithItsDefaults)
{
    // A new model starts with pad 0 alone selected and current, every pad set, and scale, root and
    // global octave at their defaults.
    EXPECT_EQ (selectedPads(), std::vector<int> { 0 });
    EXPECT_EQ (model.getCurrentPadIndex(), 0);
    for (const auto& pad : model.pads)
        EXPECT_TRUE (pad.setted);
    EXPECT_EQ (model.scale.getScaleIndex(), 0);
    EXPECT_EQ (model.scale.getRootNote(), 0);
    EXPECT_EQ (model.globalOctave, KrOctaveOptions::none);
    EXPECT_TRUE (model.singleChordModeActive && model.selectPadFromMidi && model.playPadWhenSelected);
    EXPECT_FALSE (model.showScaleKeyaboard || model.showKeyboardChordNotes || model.retriggerPadActive
                  || model.retriggerScaleActive || model.retriggerRootScaleActive);
    // Full retrigger lists: 58 scales and 12 roots, all included, and index 58 is outside the list
    // and reads as not included.
    EXPECT_EQ (model.scaleRetriggerOptions.size(), 58);
    EXPECT_EQ (model.rootRetriggerOptions.size(), 12);
    EXPECT_TRUE (model.isScaleIncludedInRetrigger (57) && model.isRootIncludedInRetrigger (11));
    EXPECT_FALSE (model.isScaleIncludedInRetrigger (58));
    EXPECT_TRUE (model.globalRandomList.isEmpty() && model.keepOnPresetSwitchList.isEmpty());
    // No generated-note owner is known yet, the sample rate starts at 44100, no trigger note has
    // been seen, and nothing has been notified.
    EXPECT_EQ (model.getGeneratedNoteOwner (60).pad, -1);
    EXPECT_EQ (model.sampleRate, 44100.0);
    EXPECT_EQ (probe.lastTriggerNote, -1);
    EXPECT_EQ (recorder.size(), 0u);
}

TEST_F (ChordsModelFixture, SelectionRules)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> selectedBefore;
        bool singleChordMode;
        int pad;
        bool select, exclusive;
        std::vector<int> selectedAfter;
        int currentAfter;
    };

    // The rules: the only selected pad cannot be deselected. A deselect request for another pad
    // while one pad is selected adds that pad. In single-chord mode any request selects that pad
    // alone. Deselecting the current pad leaves it current. Every case sends keyboardNotesChanged
    // and then selectedPadsChanged, even when the selection stays the same.
    const Case cases[] = {
        { "the only selected pad cannot be deselected", { 3 }, false, 3, false, false, { 3 }, 3 },
        { "a deselect request with one pad selected selects", { 3 }, false, 7, false, false, { 3, 7 }, 7 },
        { "single-chord mode keeps one pad selected", { 3 }, true, 7, false, false, { 7 }, 7 },
        { "deselecting the current pad leaves it current", { 2, 5 }, false, 5, false, false, { 2 }, 5 },
        { "exclusive selection", { 2, 5 }, false, 8, true, true, { 8 }, 8 },
        { "adding to the selection", { 2, 5 }, false, 9, true, false, { 2, 5, 9 }, 9 },
    };

    for (const auto& c : cases)
    {
        model.singleChordModeActive = c.singleChordMode;
        selectOnly (c.selectedBefore);
        model.setSelectedPads (c.pad, c.select, c.exclusive);
        EXPECT_EQ (selectedPads(), c.selectedAfter) << c.name;
        EXPECT_EQ (model.getCurrentPadIndex(), c.currentAfter) << c.name;
        EXPECT_EQ (recorder.take(), (Log { "keyboardNotesChanged", "selectedPadsChanged" })) << c.name;
    }

    // Pad indexes outside 0..11 are ignored, with no notification.
    model.setSelectedPads (12, true, true);
    model.setSelectedPads (-1, true, true);
    EXPECT_EQ (recorder.take(), Log {});
}

TEST_F (ChordsModelFixture, SettersNotifyInTheirOrderAndOnChangeOnlyWhereMarked)
{
    struct Case
    {
        const char* name;
        std::function<void()> action;
        Log expected;
    };

    // The cases run in order on one model, so later cases depend on earlier ones. The second
    // request for root 70 sends nothing, and neither does 127 after 200 was stored as 127. The
    // retrigger switch notifies even though it is already off, scale 58 is outside the table and
    // ignored, and root 12 is reported as 0.
    const Case cases[] = {
        { "strum", [&] { model.setStrumForPads (0.7); }, { "strumChanged", "voiceDelayChanged" } },
        { "chord type", [&] { model.setChordTypeForSelectedPad (1); }, { "keyboardNotesChanged", "chordTypeChanged" } },
        { "voice active", [&] { model.setVoiceActiveForPads (1, false); }, { "keyboardNotesChanged", "voiceActiveChanged" } },
        { "voice octave", [&] { model.setVoiceOctForPads (1, KrOctaveOptions::up); }, { "keyboardNotesChanged", "voiceOctChanged" } },
        { "root note", [&] { model.setRootNoteForPads (70); }, { "padChanged 0", "rootNoteChanged" } },
        { "same root note", [&] { model.setRootNoteForPads (70); }, {} },
        { "trigger note", [&] { model.setMappedNoteForPads (200); }, { "padChanged 0", "mappedNoteChanged" } },
        { "stored trigger note", [&] { model.setMappedNoteForPads (127); }, {} },
        { "retrigger already off", [&] { model.setRetriggerOctActiveForPads (false); }, { "retriggerOctActiveChanged" } },
        { "same global octave", [&] { model.setGlobalOctave (KrOctaveOptions::none); }, {} },
        { "global octave", [&] { model.setGlobalOctave (KrOctaveOptions::up); }, { "globalOctaveChanged" } },
        { "scale index", [&] { model.setScaleIndex (3); }, { "scaleIndexChanged 3" } },
        { "scale index outside the table", [&] { model.setScaleIndex (58); }, {} },
        { "root 12 while 0", [&] { model.setScaleRootNote (12); }, { "scaleRootNoteChanged 0" } },
        { "random delay", [&] { model.randomDelayForPad (false, nullptr); }, { "voiceDelayChanged", "strumChanged" } },
        { "auto-generate", [&] { model.setAutoGeneratePads(); }, { "allPadsChanged", "selectedPadsChanged" } },
        { "velocity on a locked pad", [&] { model.pads[0].lockVelocityActive = true; model.setVoiceVelocityForPads (2, 90); }, { "voiceVelocityChanged" } },
        { "bass transpose", [&] { model.randomBassTransposeNoteForPad (false, nullptr); }, { "transposeBassNoteChanged" } },
        { "repeats reset", [&] { model.resetRepeatsForPads (false); }, { "repeatsReset" } },
        { "show scale keyboard", [&] { model.setShowScaleKeyaboard (true, false); }, { "showScaleKeyboardChanged" } },
        { "custom scale", [&] { model.setCustomScaleIntervals (4, false); }, { "scaleIndexChanged 57" } },
        { "notifyUI", [&] { model.notifyUI(); }, { "keyboardNotesChanged", "selectedPadsChanged", "mappedNoteChanged", "rootNoteChanged", "scaleIndexChanged 57", "scaleRootNoteChanged 0", "retriggerChordTypeActiveChanged" } },
        { "reset octaves", [&] { model.resetOctsForPads(); }, { "transposeBassNoteChanged", "retriggerOctActiveChanged", "linkOctActiveChanged", "retriggerTransposeBassNoteChanged", "voiceOctChanged" } },
        // An edit that holds the model across several setters tells each change once, after
        // its hold: what is told is the state then.
        { "reset delays", [&] { model.resetDelaysForPads(); }, { "retriggerDelayActiveChanged", "linkDelayActiveChanged", "strumChanged", "voiceDelayChanged" } },
        { "reset velocities", [&] { model.resetVelocitiesForPads(); }, { "retriggerVelocityActiveChanged", "linkVelocityActiveChanged", "voiceVelocityChanged" } },
        { "global randomisation", [&] { model.randomGlobal(); }, { "voiceOctChanged", "voiceVelocityChanged", "voiceDelayChanged", "strumChanged", "chordTypeChanged", "repeaterRandomised", "globalRandomised" } },
    };

    // take() clears the log after each case, so each expectation holds only that case's
    // notifications.
    for (const auto& c : cases)
    {
        c.action();
        EXPECT_EQ (recorder.take(), c.expected) << c.name;
    }

    // The trigger note request of 200 was stored as 127, and the repeated root request left 70 in
    // place.
    EXPECT_EQ (model.pads[0].mappedNote, 127);
    EXPECT_EQ (model.pads[0].padRoot, 70);
}

TEST_F (ChordsModelFixture, SingleChordModeSelectsTheCurrentPadAloneAndStopsEverything)
{
    // Single-chord mode is turned off first so that three pads can be selected together.
    model.setSingleChordModeActive (false, true);
    selectOnly ({ 2, 7, 4 });
    // A pressed flag is set and the all-notes-off request is cleared, so the mode switch can be
    // seen clearing the first and setting the second.
    model.padPressedFlags[7] = true;
    processor.allNotesOffRequested = false;
    recorder.take();

    model.setSingleChordModeActive (true, true);
    EXPECT_EQ (selectedPads(), std::vector<int> { 4 });
    EXPECT_EQ (model.getCurrentPadIndex(), 4);
    EXPECT_FALSE (model.padPressedFlags[7]);
    EXPECT_TRUE (probe.stopAllRequested);
    EXPECT_TRUE (processor.allNotesOffRequested);
    // Notification order: the selection first, then every pad in turn, then the mode change
    // itself.
    EXPECT_EQ (recorder.take(), (Log { "keyboardNotesChanged", "selectedPadsChanged" } + padChangedForAllPads()
                                 + Log { "singleChordModeActiveChanged" }));

    // A second request for the same mode, with false as the second argument, stops nothing and
    // sends nothing.
    model.setSingleChordModeActive (true, false);
    EXPECT_EQ (recorder.take(), Log {});
}

TEST_F (ChordsModelFixture, KeyboardShowsTheCurrentPadsActiveVoicesUnsnapped)
{
    model.setScaleIndex (2); // snapping is not shown
    model.setGlobalOctave (KrOctaveOptions::up);
    model.setChordTypeForSelectedPad (0);                                     // Major: voices 0..3
    EXPECT_EQ (keyboardNotes (model), (std::vector<int> { 48, 60, 64, 67 })); // chord root 60

    // Turning voice 2 off removes only 64; inactive voices are not shown.
    model.setVoiceActiveForPads (2, false);
    EXPECT_EQ (keyboardNotes (model), (std::vector<int> { 48, 60, 67 }));

    model.setSingleChordModeActive (false, true); // pad mode: pad 0's own root, 60
    model.setSelectedPads (5, true, true);
    // Pad 5 shows all six voices from root 65. The first note lies an octave under the root in
    // both layouts: 48 under 60, and 53 under 65.
    EXPECT_EQ (keyboardNotes (model), (std::vector<int> { 53, 65, 69, 72, 76, 79 }));
}

TEST_F (ChordsModelFixture, PadsPressedByChordBuildingAndReadForDrawing)
{
    model.setSingleChordModeActive (false, true);
    recorder.take();

    // Pads are found by trigger note. In these tests pad n's note is 60 + n, so 63 is pad 3.
    model.setPadIsPressed (63, true);
    model.setPadIsPressed (20, true); // no pad has this trigger note
    EXPECT_TRUE (model.isPadPressed (3));
    // Only the press of a known trigger note notifies, once, for its own pad.
    EXPECT_EQ (recorder.take(), Log { "padChanged 3" });
    model.setPadIsPressed (63, false);
    EXPECT_FALSE (model.isPadPressed (3));

    model.setSingleChordModeActive (true, true);
    model.setSelectedPads (2, true, true);
    probe.heldKeys[0].set (40);
    model.setPadIsPressed (40, false); // another note still held: stays pressed
    EXPECT_TRUE (model.isPadPressed (2));
    model.padPressedFlags[5] = true;
    EXPECT_FALSE (model.isPadPressed (5)) << "only the current pad draws pressed in single-chord mode";
    EXPECT_FALSE (model.isPadPressed (12));
    EXPECT_FALSE (model.isPadPressed (-1));
}

TEST_F (ChordsModelFixture, PlayingAPadFromTheScreenQueuesOneNoteOnAndOneNoteOff)
{
    using Events = std::vector<std::vector<juce::uint8>>;
    model.setSingleChordModeActive (false, true);

    // A press while already pressed and a release while already released are ignored, so one
    // note-on and one note-off are queued: pad 3's note 63 at velocity 100, then velocity 0.
    model.setPadPlayPressed (3, true);
    model.setPadPlayPressed (3, true);
    model.setPadPlayPressed (3, false);
    model.setPadPlayPressed (3, false);
    EXPECT_EQ (uiEvents (model), (Events { { 0x90, 63, 100 }, { 0x80, 63, 0 } }));

    struct Case
    {
        bool singleChordMode;
        int playVelocity;
        std::vector<juce::uint8> noteOn;
    };
    // Single-chord mode plays note 60 instead of pad 5's 65. A playVelocity of 300 is sent as 44
    // and 200 as 127. The note-off always repeats the note-on's note with velocity 0.
    for (auto c : { Case { true, 100, { 0x90, 60, 100 } }, Case { false, 300, { 0x90, 65, 44 } }, Case { false, 200, { 0x90, 65, 127 } } })
    {
        probe.uiPadNotes.clear();
        model.singleChordModeActive = c.singleChordMode;
        model.pads[5].playVelocity = c.playVelocity;
        model.setPadPlayPressed (5, true);
        model.setPadPlayPressed (5, false);
        EXPECT_EQ (uiEvents (model), (Events { c.noteOn, { 0x80, c.noteOn[1], 0 } })) << c.playVelocity;
    }

    probe.uiPadNotes.clear();
    // With play-on-select off nothing is queued; pad 99 is outside the pads.
    model.setPlayPadWhenSelectedActive (false, true);
    model.setPadPlayPressed (5, true);
    model.setPadPlayPressed (99, true);
    EXPECT_TRUE (probe.uiPadNotes.isEmpty());
}

TEST_F (ChordsModelFixture, AddCopyRemoveAndAutoGeneratePads)
{
    model.setSingleChordModeActive (false, true);
    model.setSelectedPads (2, true, true);
    model.pads[2].setChordSelectedIndex (1);
    model.pads[2].padRoot = 40;
    model.pads[2].voices[3].velocity = 33;
    model.pads[6].setted = false;
    recorder.take();

    // addPad copies the current pad 2 into pad 6, except for its trigger note, which becomes 66.
    // It then selects pad 6 alone and notifies the selection before the pad.
    model.addPad (6);
    EXPECT_EQ (model.pads[6].chordSelectedIndex, 1);
    EXPECT_EQ (model.pads[6].padRoot, 40);
    EXPECT_EQ (model.pads[6].voices[3].velocity, 33);
    EXPECT_EQ (model.pads[6].mappedNote, 66);
    EXPECT_TRUE (model.pads[6].setted);
    EXPECT_EQ (selectedPads(), std::vector<int> { 6 });
    EXPECT_EQ (model.getCurrentPadIndex(), 6);
    EXPECT_EQ (recorder.take(), (Log { "keyboardNotesChanged", "selectedPadsChanged", "padChanged 6" }));

    // The target keeps its own trigger note 65 and the selection stays the same. The log names pad
    // 2, the source, not the target.
    model.copyPadFromPadToPad (2, 5);
    EXPECT_EQ (model.pads[5].padRoot, 40);
    EXPECT_EQ (model.pads[5].mappedNote, 65);
    EXPECT_EQ (selectedPads(), std::vector<int> { 6 });
    EXPECT_EQ (recorder.take(), Log { "padChanged 2" });

    selectOnly ({ 1, 3 });
    model.pads[3].setted = false;
    // removePad clears setted on each selected pad, including pad 3 that was already unset. It
    // keeps the selection and notifies each selected pad.
    model.removePad();
    EXPECT_FALSE (model.pads[1].setted || model.pads[3].setted);
    EXPECT_EQ (selectedPads(), (std::vector<int> { 1, 3 }));
    EXPECT_EQ (recorder.take(), (Log { "padChanged 1", "padChanged 3" }));

    model.pads[8].lock = true;
    model.pads[8].setted = false;
    model.pads[8].setChordSelectedIndex (9);
    // Auto-generation skips the locked pad 8, which stays unset with chord type 9, and sets pads 1
    // and 3 again.
    model.setAutoGeneratePads();
    EXPECT_FALSE (model.pads[8].setted);
    EXPECT_EQ (model.pads[8].chordSelectedIndex, 9);
    EXPECT_TRUE (model.pads[1].setted && model.pads[3].setted);
}

TEST_F (ChordsModelFixture, RandomScaleAndRootUseTheIncludedListsWhileRetriggering)
{
    model.setScaleIndex (5);
    model.setScaleRootNote (4);
    // With retrigger on and every scale and root excluded, the random choices fall back to index
    // 0. Once one scale and one root are included, each becomes the only choice.
    model.setRetriggerScaleTypeActive (true, true);
    model.setRetriggeRootScaleActive (true, true);
    for (int i = 0; i < 58; ++i)
        model.setScaleIncludedInRetrigger (i, false);
    for (int i = 0; i < 12; ++i)
        model.setRootIncludedInRetrigger (i, false);
    model.randomScale();
    model.randomScaleRoot();
    EXPECT_EQ (model.scale.getScaleIndex(), 0);
    EXPECT_EQ (model.scale.getRootNote(), 0);

    model.setScaleIncludedInRetrigger (17, true);
    model.setRootIncludedInRetrigger (9, true);
    model.randomScale();
    model.randomScaleRoot();
    EXPECT_EQ (model.scale.getScaleIndex(), 17);
    EXPECT_EQ (model.scale.getRootNote(), 9);

    // Global randomisation touches the scale and root only when they are in its list.
    for (int i = 0; i < 30; ++i)
        model.randomGlobal();
    EXPECT_EQ (model.scale.getScaleIndex(), 17);
    EXPECT_EQ (model.scale.getRootNote(), 9);

    // With retrigger off, random scales ignore the included list but stay inside the 58-entry
    // table over 500 draws.
    model.setRetriggerScaleTypeActive (false, true);
    for (int i = 0; i < 500; ++i)
    {
        model.randomScale();
        ASSERT_TRUE (juce::isPositiveAndBelow (model.scale.getScaleIndex(), 58));
    }
}

TEST_F (ChordsModelFixture, FamilyRandomisersWithAGivenPadChangeOnlyThatPad)
{
    for (auto& pad : model.pads)
    {
        pad.octRandomRangeStart = 2;
        pad.octRandomRangeEnd = 3;
    }

    // true changes just the given pad. false ignores the given pad and changes the selection
    // instead, here pad 0.
    model.randomOctForPads (true, &model.pads[7]);
    EXPECT_EQ (model.pads[7].voices[1].octSelected, KrOctaveOptions::up);
    EXPECT_EQ (model.pads[0].voices[1].octSelected, KrOctaveOptions::none);

    model.randomOctForPads (false, &model.pads[9]); // not only the given pad: the selection
    EXPECT_EQ (model.pads[0].voices[1].octSelected, KrOctaveOptions::up);
    EXPECT_EQ (model.pads[9].voices[1].octSelected, KrOctaveOptions::none);
}

TEST_F (ChordsModelFixture, SteppingWrapsAndFreeSpeedNeverDropsBelowAHundredthOfAHertz)
{
    // Stepping wraps at both ends: chord type 52 up to 0 and back, scale 0 down to 57, root 0 down
    // to 11, and loop length 0 to 19 and back.
    model.pads[0].setChordSelectedIndex (52);
    model.stepChordTypeForSelectedPad (true);
    EXPECT_EQ (model.pads[0].chordSelectedIndex, 0);
    model.stepChordTypeForSelectedPad (false);
    EXPECT_EQ (model.pads[0].chordSelectedIndex, 52);

    model.stepScale (false);
    EXPECT_EQ (model.scale.getScaleIndex(), 57);
    model.stepScale (true);
    EXPECT_EQ (model.scale.getScaleIndex(), 0);
    model.stepScaleRootNote (false);
    EXPECT_EQ (model.scale.getRootNote(), 11);

    auto& pad = model.pads[0];
    pad.lockRepeaterActive = false;
    pad.voices[2].repeaterLoopLength = 0;
    model.stepRepeaterSpeedForVoice (2, true);
    EXPECT_EQ (pad.voices[2].repeaterLoopLength, 19);
    model.stepRepeaterSpeedForVoice (2, false);
    EXPECT_EQ (pad.voices[2].repeaterLoopLength, 0);

    struct Case
    {
        double from;
        bool faster;
        double to;
    };
    // Free speed steps by 0.1 Hz and wraps around 0..20. 19.95 faster gives 0.05, and 0.05 slower
    // gives 19.95. 19.9 faster wraps to 0, and 0.1 slower reaches 0; both are raised to the 0.01
    // floor.
    const Case cases[] = {
        { 19.95, true, 0.05 },
        { 0.05, false, 19.95 },
        { 10.0, true, 10.1 },
        { 19.9, true, 0.01 }, // wraps to 0 Hz: kept at the floor
        { 0.1, false, 0.01 },
    };

    // With the grid on, the same step moved the loop length above; with the grid off it moves the
    // free speed.
    pad.voices[2].repeaterGridActive = false;
    for (const auto& c : cases)
    {
        pad.voices[2].repeaterFreeSpeedHz = c.from;
        model.stepRepeaterSpeedForVoice (2, c.faster);
        EXPECT_NEAR (pad.voices[2].repeaterFreeSpeedHz, c.to, 1e-9) << c.from;
    }
}

TEST_F (ChordsModelFixture, CustomScaleEditingStartsFromTheCurrentScaleAndKeepsOneStep)
{
    model.setScaleIndex (1);
    model.setScaleRootNote (2);
    recorder.take();

    // Toggling step 4 starts from scale 1 at root 2: the result is that scale's notes without 4,
    // and the index moves to the custom entry, 57.
    model.setCustomScaleIntervals (4, false);
    EXPECT_EQ (model.scale.getCustomSteps().toArray(), juce::Array<int> ({ 1, 2, 6, 7, 9, 11 }));
    EXPECT_EQ (model.scale.getScaleIndex(), 57);
    EXPECT_EQ (recorder.take(), Log { "scaleIndexChanged 57" });

    model.scale.setCustomSteps ({ 5 });
    // The last remaining step is not removed. Adding 0 with true appends it after 5 rather than
    // sorting it in.
    model.setCustomScaleIntervals (5, false);
    EXPECT_EQ (model.scale.getCustomSteps().toArray(), juce::Array<int> ({ 5 }));
    EXPECT_EQ (recorder.take(), Log { "scaleIndexChanged 57" });
    model.setCustomScaleIntervals (0, true);
    EXPECT_EQ (model.scale.getCustomSteps().toArray(), juce::Array<int> ({ 5, 0 }));
}

TEST_F (ChordsModelFixture, ResetAllRestoresThePadsAndForgetsThePresetButKeepsTheLists)
{
    struct LibraryLog : KrLibraryManager::Listener
    {
        void selectedPresetChanged() override { events.push_back ("selected"); }
        void currentPresetChanged (const juce::String& name) override { events.push_back ("current '" + name.toStdString() + "'"); }
        std::vector<std::string> events;
    } library;
    // The listener records that resetAll also clears the selected and current preset, reported
    // with an empty name.
    processor.getManager().getLibraryManager().addListener (&library);

    model.setScaleIndex (57);
    model.setScaleRootNote (3);
    model.scale.setCustomSteps ({ 0, 7 });
    model.setGlobalOctave (KrOctaveOptions::down);
    model.setIncludedInGlobalRandom (KrIds::Scale, true);
    model.setKeepOnPresetSwitch (KrIds::Scale_Root, true);
    model.setSingleChordModeActive (false, true);
    model.setSelectedPads (4, true, true);
    model.pads[4].setChordSelectedIndex (0);
    recorder.take();

    // resetAll restores scale, root, global octave, selection and pads. The identifier lists, the
    // custom steps and the single-chord switch are left as they were.
    model.resetAll();
    EXPECT_EQ (recorder.take(), (Log { "scaleIndexChanged 0", "scaleRootNoteChanged 0", "globalOctaveChanged",
                                       "keyboardNotesChanged", "selectedPadsChanged",
                                       "mappedNoteChanged", "allPadsChanged" }));
    EXPECT_EQ (library.events, (std::vector<std::string> { "selected", "current ''" }));
    EXPECT_EQ (selectedPads(), std::vector<int> { 0 });
    EXPECT_EQ (model.pads[4].chordSelectedIndex, 4);
    EXPECT_EQ (model.globalOctave, KrOctaveOptions::none);
    EXPECT_TRUE (model.isIncludedInGlobalRandom (KrIds::Scale));
    EXPECT_TRUE (model.keepOnPresetSwitchList.contains (KrIds::Scale_Root));
    EXPECT_EQ (model.scale.getCustomSteps().toArray(), juce::Array<int> ({ 0, 7 }));
    EXPECT_FALSE (model.singleChordModeActive) << "other switches are not reset";

    // The listener is a local, so it must be removed before it goes out of scope.
    processor.getManager().getLibraryManager().removeListener (&library);
}

TEST_F (ChordsModelFixture, ListsNeverGrowPastTheirTables)
{
    // Indexes at or past a table's end never grow a full list: 58 scales, 12 roots, 53 chords and
    // 20 divisions.
    model.setScaleIncludedInRetrigger (58, false);
    model.setScaleIncludedInRetrigger (500, false);
    model.setRootIncludedInRetrigger (12, false);
    model.setChordIncludedInRetriggerForSelectedPad (53, false);
    model.setRepeaterGridSpeedIncludedForPads (1, 25, true);
    model.setRepeaterGridSpeedIncludedForPads (1, 20, true);
    EXPECT_EQ (model.scaleRetriggerOptions.size(), 58);
    EXPECT_EQ (model.rootRetriggerOptions.size(), 12);
    EXPECT_EQ (model.pads[0].availableChordIndexForRetrigger.size(), 53);
    EXPECT_EQ (model.pads[0].voices[1].availableRepeaterIndexForRetrigger.size(), 20);

    juce::Array<bool> tooLong;
    for (int i = 0; i < 70; ++i)
        tooLong.add (i % 2 == 0);
    // A 70-item list is cut to 58; item 57 holds 57 % 2 == 0, which is false.
    model.setScaleRetriggerOptions (tooLong);
    EXPECT_EQ (model.scaleRetriggerOptions.size(), 58);
    EXPECT_FALSE (model.isScaleIncludedInRetrigger (57));
    // A shorter list is kept as given. Setting index 7 on a two-item list appends at index 2
    // instead of filling up to 7.
    model.setRootRetriggerOptions ({ true, false });
    EXPECT_EQ (model.rootRetriggerOptions.size(), 2);
    model.setRootIncludedInRetrigger (7, true); // past the end: appended
    EXPECT_TRUE (model.isRootIncludedInRetrigger (2));

    // A linked pad marks the division on all six voices.
    model.pads[0].linkRepeaterActive = true;
    model.setRepeaterGridSpeedIncludedForPads (1, 0, true);
    for (int v = 0; v < 6; ++v)
        EXPECT_TRUE (model.pads[0].isDivisionIncluded (v, 0)) << v;

    // The random list ignores a duplicate but compares names case-sensitively, so "scale" becomes
    // a second entry and survives the removal of "Scale".
    model.setIncludedInGlobalRandom ("Scale", true);
    model.setIncludedInGlobalRandom ("Scale", true);
    model.setIncludedInGlobalRandom ("scale", true);
    EXPECT_EQ (model.globalRandomList, juce::StringArray ({ "Scale", "scale" }));
    model.setIncludedInGlobalRandom ("Scale", false);
    EXPECT_EQ (model.globalRandomList, juce::StringArray ({ "scale" }));
}

TEST_F (ChordsModelFixture, ResetParameterOnlyForTheResetGroup)
{
    model.setScaleIndex (9);
    model.setRetriggerScaleTypeActive (true, true);
    model.setScaleRootNote (5);
    model.setRetriggeRootScaleActive (true, true);

    // An unknown name and an empty name change nothing. Scale resets the index and its retrigger
    // switch but not the root; Scale_Root resets the root and its switch.
    model.resetParameter ("Attack");
    model.resetParameter ({});
    EXPECT_EQ (model.scale.getScaleIndex(), 9);

    model.resetParameter (KrIds::Scale);
    EXPECT_EQ (model.scale.getScaleIndex(), 0);
    EXPECT_FALSE (model.retriggerScaleActive);
    EXPECT_EQ (model.scale.getRootNote(), 5);

    model.resetParameter (KrIds::Scale_Root);
    EXPECT_EQ (model.scale.getRootNote(), 0);
    EXPECT_FALSE (model.retriggerRootScaleActive);
}

TEST_F (ChordsModelFixture, GettersReadTheCurrentPad)
{
    model.setSingleChordModeActive (false, true);
    model.setSelectedPads (4, true, true);
    // Pad 4 is current, so every getter below reads pad 4's values.
    auto& pad = model.pads[4];
    pad.setChordSelectedIndex (0);
    pad.voices[2].repeaterFreeSpeedHzRangeMin = 1.5;
    pad.voices[2].repeaterLoopLength = 3;
    pad.gospelActive = true;

    EXPECT_TRUE (model.getGospelActiveForSelectedPad());
    EXPECT_EQ (model.getVoiceRepeaterLoopLengthForSelectedPad (2), 3);
    // Only the minimum was set. The maximum reads 10, the default also seen when a voice element
    // is empty.
    EXPECT_EQ (model.getVoiceRepeaterFreeSpeedRangeForSelectedPad (2), juce::Range<double> (1.5, 10.0));
    // Chord type 0 sounds voices 0 to 3, so voice 3 is in the chord and voice 4 is not.
    EXPECT_TRUE (model.isVoiceInChordForSelectedPad (3));
    EXPECT_FALSE (model.isVoiceInChordForSelectedPad (4));
    EXPECT_EQ (model.getNumSelectedPads(), 1);
    // In pad mode, a note no pad uses maps to -1. In single-chord mode any note maps to the
    // current pad.
    EXPECT_EQ (model.getPadIndexForNote (66), 6);
    EXPECT_EQ (model.getPadIndexForNote (10), -1);
    model.setSingleChordModeActive (true, true);
    EXPECT_EQ (model.getPadIndexForNote (10), 4);

    // Note owners come from the probe; note 128 is outside MIDI and gives pad -1.
    probe.noteOwners[70] = { 3, 2 };
    EXPECT_EQ (model.getGeneratedNoteOwner (70).voice, 2);
    EXPECT_EQ (model.getGeneratedNoteOwner (128).pad, -1);

    // The stored index is clamped when read: 40 gives 11.
    model.lastSelectedPadIndex = 40; // as a document may carry
    EXPECT_EQ (model.getCurrentPadIndex(), 11);
}
