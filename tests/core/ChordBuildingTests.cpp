/*
 * Checks chord building on the engine alone: a note-on becomes the current pad's chord, and each
 * block's output is read as text events. MajorChordRig sets pad 0 to a plain major chord with no
 * delays in its constructor, and the ChordBuilding fixture is that rig as a gtest fixture, so
 * TEST_F bodies call chords and runBlocksUntil directly while table tests build a fresh rig per
 * case. Each chords call runs one block and advances the rig's block count, which runBlocksUntil
 * continues from. The tests follow each press to its release across edits, delays that cross block
 * edges, stop requests and a host's state restore.
 */
#include "ChordBlockRig.h"
#include "ChordsModelRecorder.h"
#include <functional>
#include <sstream>

namespace
{
using Events = ChordEngineRig::Events;

// Chord building needs no processor: the engine alone, with a test owner.
struct MajorChordRig : ChordEngineRig
{
    MajorChordRig() { useMajorChord(); }
};

struct ChordBuilding : ::testing::Test, MajorChordRig
{
};

// Note-on 62 at 10 through the major chord: root - 12, root, root + 4 and root + 7, each at 100
// for an incoming velocity of 127.
const Events majorOn62At10 { "10 on 50 100", "10 on 62 100", "10 on 66 100", "10 on 69 100" };
} // namespace

TEST_F (ChordBuilding, WorkedExamples)
{
    struct Case
    {
        const char* name;
        std::function<void (MajorChordRig&)> setUp;
        MidiInput input;
        Events expected;
    };

    // Gospel pairs each voice with its octave above, clamped: on 120 the voices 108, 120, 124, 127
    // have 120, 132, 136, 139 above, sent as 120, 127, 127, 127. An event at 900 in a 512-sample
    // block lands on its last sample, 511.
    const Case cases[] = {
        { "single-chord note-on 62 on any channel gives the chord on channel 1", {}, { { on (62, 127, 5), 10 } }, majorOn62At10 },
        { "velocity is scaled by the incoming velocity (100 x 64 / 127 = 50)", {}, { { on (62, 64), 0 } }, { "0 on 50 50", "0 on 62 50", "0 on 66 50", "0 on 69 50" } },
        { "a voice of velocity 0 sends velocity 0",
          [] (MajorChordRig& t) { t.pad.voices[1].velocity = 0; },
          { { on (62), 0 } },
          { "0 on 50 100", "0 on 62 0", "0 on 66 100", "0 on 69 100" } },
        { "inactive voices and voices beyond the chord stay silent",
          [] (MajorChordRig& t) { t.pad.voices[2].active = false; },
          { { on (62), 0 } },
          { "0 on 50 100", "0 on 62 100", "0 on 69 100" } },
        { "global octave up shifts every voice",
          [] (MajorChordRig& t) { t.model.globalOctave = KrOctaveOptions::up; },
          { { on (62), 0 } },
          { "0 on 62 100", "0 on 74 100", "0 on 78 100", "0 on 81 100" } },
        { "two voices snapped onto one note give two note-ons",
          [] (MajorChordRig& t) { t.pad.setChordSelectedIndex (48); t.model.scale.setScaleIndex (2); }, // 7Sus4, Major triad
          { { on (60), 0 } },
          { "0 on 48 100", "0 on 60 100", "0 on 67 100", "0 on 67 100", "0 on 72 100" } },
        { "gospel doubles each voice an octave up, clamped to 127",
          [] (MajorChordRig& t) { t.pad.gospelActive = true; },
          { { on (120), 0 } },
          { "0 on 108 100", "0 on 120 100", "0 on 120 100", "0 on 127 100",
            "0 on 124 100", "0 on 127 100", "0 on 127 100", "0 on 127 100" } },
        { "controllers, pitch-bend and program changes pass at their positions; aftertouch does not", {}, { { juce::MidiMessage::controllerEvent (3, 64, 127), 5 }, { juce::MidiMessage::pitchWheel (2, 9000), 7 }, { juce::MidiMessage::aftertouchChange (1, 62, 40), 8 }, { juce::MidiMessage::programChange (4, 12), 9 }, { juce::MidiMessage::channelPressureChange (1, 33), 11 } }, { "5 cc 64 127 ch3", "7 bend 9000 ch2", "9 program 12 ch4", "11 " + juce::MidiMessage::channelPressureChange (1, 33).getDescription().toStdString() } },
        { "a pad-mode note that is no pad's trigger note outputs nothing",
          [] (MajorChordRig& t) { t.model.singleChordModeActive = false; },
          { { on (20), 0 } },
          {} },
        { "pad mode builds on the pad root of the pad the note triggers",
          [] (MajorChordRig& t) { t.model.singleChordModeActive = false; t.model.pads[2].setChordSelectedIndex (0); },
          { { on (62), 3 } },
          { "3 on 50 100", "3 on 62 100", "3 on 66 100", "3 on 69 100" } },
        { "a pad not in use produces nothing",
          [] (MajorChordRig& t) { t.model.singleChordModeActive = false; t.model.pads[2].setted = false; },
          { { on (62), 0 } },
          {} },
        { "events outside the block are kept inside it",
          {},
          { { juce::MidiMessage::controllerEvent (1, 1, 1), 900 } },
          { "511 cc 1 1" } },
    };

    // Each case gets a fresh rig, so one case's setUp never leaks into the next; cases without a
    // setUp leave the std::function empty and skip it.
    for (const auto& c : cases)
    {
        MajorChordRig t;
        if (c.setUp)
            c.setUp (t);
        EXPECT_EQ (t.chords (c.input), c.expected) << c.name;
    }
}

TEST_F (ChordBuilding, TheTriggerNoteReleasesExactlyTheNotesItsNoteOnGenerated)
{
    // What this press starts is what the release must end, even after the chord type and scale
    // change below; the off of note 61 matches no trigger and sends nothing.
    chords ({ { on (62), 10 } });

    // Edits between press and release change nothing about what is released.
    model.setChordTypeForSelectedPad (4);
    model.scale.setScaleIndex (2);

    EXPECT_EQ (chords ({ { off (61), 1 }, { off (62), 20 } }),
               (Events { "20 off 50", "20 off 62", "20 off 66", "20 off 69" }));
    EXPECT_EQ (chords ({ { off (62), 20 } }), Events {}) << "released once";
}

TEST_F (ChordBuilding, ANewNoteEndsTheSoundingChordFirst)
{
    chords ({ { on (62), 0 } });
    // Pressing 60 while 62's chord sounds ends that chord at the same position before starting 48,
    // 60, 64 and 67.
    EXPECT_EQ (chords ({ { on (60), 4 } }),
               (Events { "4 off 50", "4 off 62", "4 off 66", "4 off 69",
                         "4 on 48 100", "4 on 60 100", "4 on 64 100", "4 on 67 100" }));

    // Released by its own trigger only; the first trigger's release does nothing now.
    EXPECT_EQ (chords ({ { off (62), 0 } }), Events {});
    EXPECT_EQ (chords ({ { on (60, 0), 2 } }), (Events { "2 off 48", "2 off 60", "2 off 64", "2 off 67" }))
        << "a note-on of velocity 0 is a release";
}

TEST_F (ChordBuilding, AMissedPadOrAnUnusedPadStillEndsTheSoundingChord)
{
    // Pad mode with pad 2 on trigger note 62 and pad 5 not in use: note 20 triggers no pad and 65
    // triggers pad 5, and each still ends the sounding chord while starting nothing.
    model.singleChordModeActive = false;
    model.pads[2].setChordSelectedIndex (0);
    model.pads[5].setted = false;
    chords ({ { on (62), 0 } });

    EXPECT_EQ (chords ({ { on (20), 0 } }), (Events { "0 off 50", "0 off 62", "0 off 66", "0 off 69" }));

    chords ({ { on (62), 0 } });
    EXPECT_EQ (chords ({ { on (65), 0 } }), (Events { "0 off 50", "0 off 62", "0 off 66", "0 off 69" }));
    EXPECT_TRUE (model.isPadPressed (5)) << "the unused pad lights";
    EXPECT_EQ (model.getCurrentPadIndex(), 5) << "and is selected (select-pad-from-MIDI is on)";
}

TEST_F (ChordBuilding, TwoNotesSnappedTogetherAreReleasedTwice)
{
    // Chord type 48 in scale 2 snaps two voices onto 67, so both of its note-offs go out, matching
    // the two note-ons in the worked examples.
    pad.setChordSelectedIndex (48);
    model.scale.setScaleIndex (2);
    chords ({ { on (60), 0 } });
    EXPECT_EQ (chords ({ { off (60), 0 } }), (Events { "0 off 48", "0 off 60", "0 off 67", "0 off 67", "0 off 72" }));
}

TEST_F (ChordBuilding, FreeAndGridDelaysInSamples)
{
    struct Case
    {
        const char* name;
        double sampleRate;
        bool grid;
        double delay;
        juce::int64 expectedSamples;
    };

    // The free cases fit delay × 3000 ms, rounded down to whole milliseconds: 0.5 at 48 kHz is
    // 1500 ms × 48 = 72000 samples, and 0.0003 is 0.9 ms, so 0. On the grid a 64th at 120 bpm is
    // 31.25 ms, 1378.125 samples, kept as 1378; 16 bars are 32 s, 1411200 samples.
    const Case cases[] = {
        { "free 0.5 at 48 kHz is 1500 ms", 48000.0, false, 0.5, 72000 },
        { "free 0.0003 rounds down to 0 ms", 48000.0, false, 0.0003, 0 },
        { "free 1.0 is the longest, 3000 ms", 44100.0, false, 1.0, 132300 },
        { "grid 0.0001 is a 64th at 120 bpm", 44100.0, true, 0.0001, 1378 },
        { "grid 1.0 is 16 bars", 44100.0, true, 1.0, 1411200 },
        { "grid above 1 stays on the table's last division", 44100.0, true, 1.7, 1411200 },
        { "a negative delay is no delay", 44100.0, false, -0.2, 0 },
        { "grid exactly 0 is no delay", 44100.0, true, 0.0, 0 },
    };

    for (const auto& c : cases)
    {
        MajorChordRig t;
        t.model.setSampleRate (c.sampleRate);
        t.pad.delayGridActive = c.grid;
        t.pad.voices[3].delayNormalized = c.delay;

        auto sent = t.chords ({ { on (62), 0 } });
        // Blocks enough to pass the delayed note: 72000 / 512 is 140, so 142 blocks, and the note
        // falls in block 140 at 320; runBlocksUntil offsets each position by its block's start, so
        // the text shows 72000.
        const auto blocks = (int) (c.expectedSamples / 512) + 2;
        for (auto& e : t.runBlocksUntil (blocks, false))
            sent.push_back (e);

        // Only voice 3, note 69, is delayed; the other three start at 0 in the first block.
        const auto expectedOn = std::to_string (c.expectedSamples) + " on 69 100";
        EXPECT_EQ (sent, (Events { "0 on 50 100", "0 on 62 100", "0 on 66 100", expectedOn }))
            << c.name;
    }
}

TEST_F (ChordBuilding, DelaysAreSampleAccurateAcrossBlockEdges)
{
    model.setSampleRate (100000.0);         // 1 ms = 100 samples
    pad.voices[1].delayNormalized = 0.0004; // 1 ms
    pad.voices[2].delayNormalized = 0.0014; // 4 ms
    pad.voices[3].active = false;

    // Voice 1 at 1 ms is 100 samples after 200, at 300; voice 2 at 4 ms would be 600, past the
    // block's 512, so it comes at 88 in the next block, and its sounding flag stays false until it
    // is sent.
    EXPECT_EQ (chords ({ { on (62), 200 } }), (Events { "200 on 50 100", "300 on 62 100" }));
    EXPECT_TRUE (pad.voices[1].sounding);
    EXPECT_FALSE (pad.voices[2].sounding);
    EXPECT_EQ (chords(), Events { "88 on 66 100" });
    EXPECT_TRUE (pad.voices[2].sounding);

    // A short block still counts every sample.
    pad.voices[1].delayNormalized = 0.0;
    pad.voices[2].delayNormalized = 0.0014;
    // Voice 2 of this press waits 400 samples: the two 100-sample blocks cover 0 to 199, so the
    // 512-sample block that starts at 200 sends it at its own position 200.
    chords ({ { on (60), 0 } }, 100);
    EXPECT_EQ (chords ({}, 100), Events {});
    EXPECT_EQ (chords ({}, 512), Events { "200 on 64 100" });
}

TEST_F (ChordBuilding, AReleaseBeforeTheDelayEndsDropsTheQueuedNotes)
{
    pad.voices[2].delayNormalized = 0.5;
    // Voice 2 waits 1500 ms, so the press sends three notes; the release at 30 still ends all four
    // voices, and the queued note is dropped.
    EXPECT_EQ (chords ({ { on (62), 0 } }), (Events { "0 on 50 100", "0 on 62 100", "0 on 69 100" }));
    EXPECT_EQ (chords ({ { off (62), 30 } }), (Events { "30 off 50", "30 off 62", "30 off 66", "30 off 69" }))
        << "the note-offs cover the whole chord";
    EXPECT_EQ (runBlocksUntil (200, false), Events {}) << "the queued note never sounds";
    EXPECT_FALSE (pad.voices[0].sounding);
}

TEST_F (ChordBuilding, RetriggersDrawNewValuesBeforeTheChordIsBuilt)
{
    pad.retriggerChordTypeActive = true;
    // With only type 2 included the draw has a single choice, so hearing that chord type's five
    // notes shows the draw ran before the chord was built.
    for (int type = 0; type < KrTableSizes::numChordTypes; ++type)
        pad.setChordTypeIncluded (type, type == 2); // only Major6 may be drawn

    EXPECT_EQ (chords ({ { on (62), 0 } }), (Events { "0 on 50 100", "0 on 62 100", "0 on 66 100", "0 on 69 100", "0 on 71 100" }));
    EXPECT_EQ (pad.chordSelectedIndex, 2);
}

TEST_F (ChordBuilding, AStopRequestSendsAllNotesOffOnEveryChannelAndForgetsTheChord)
{
    ChordsModelRecorder recorder;
    model.addListener (&recorder);

    // The next block answers with controller 123, value 0, at position 0 on each of the 16
    // channels, whether or not anything sounds.
    model.requestAllNotesOff();
    Events allNotesOff;
    for (int channel = 1; channel <= 16; ++channel)
        allNotesOff.push_back ("0 cc 123 0" + (channel > 1 ? " ch" + std::to_string (channel) : std::string()));

    EXPECT_EQ (chords(), allNotesOff) << "with nothing sounding";
    auto log = recorder.take();
    EXPECT_EQ (std::count_if (log.begin(), log.end(), [] (auto& e) { return e.rfind ("padChanged", 0) == 0; }), 12);

    // With a chord sounding and a queued note: the queue is dropped and the release sends nothing.
    pad.voices[3].delayNormalized = 0.5;
    // Voice 3 is queued for 1500 ms when the stop comes; the stop drops it and unpresses pad 0, so
    // neither the later release nor 300 further blocks send anything.
    chords ({ { on (62), 0 } });
    model.requestAllNotesOff();
    EXPECT_EQ (chords(), allNotesOff);
    EXPECT_FALSE (model.isPadPressed (0));
    EXPECT_EQ (chords ({ { off (62), 0 } }), Events {});
    EXPECT_EQ (runBlocksUntil (300, false), Events {});

    model.removeListener (&recorder);
}

TEST_F (ChordBuilding, AStopRequestInTheBlockOfANoteOnSilencesThatNoteToo)
{
    owner.allNotesOffRequested = false;
    model.requestAllNotesOff();
    // A note-on at 100 in the same block as the request: the four chord notes go out at 100, then
    // the 16 controllers at that same position, channel 1 at index 4 through channel 16 at index
    // 19.
    const auto out = chords ({ { on (62), 100 } });

    ASSERT_EQ (out.size(), 4u + 16u);
    EXPECT_EQ (out[3], "100 on 69 100");
    EXPECT_EQ (out[4], "100 cc 123 0") << "the controller messages follow the block's last event";
    EXPECT_EQ (out[19], "100 cc 123 0 ch16");
}

namespace
{
// The note-offs that release what a block's note-ons started, at the position given.
Events releasesOf (const Events& started, int position)
{
    Events released;

    for (const auto& event : started)
    {
        // Reads the first three words of an event, so "10 on 62 100" gives "30 off 62" for
        // position 30; other kinds are skipped and the channel is dropped, which fits the
        // channel-1 chords these tests start.
        std::istringstream words (event);
        std::string at, kind, note;
        words >> at >> kind >> note;

        if (kind == "on")
            released.push_back (std::to_string (position) + " off " + note);
    }

    return released;
}

// A stored state with the chords model's own defaults and every pad's chord type as given.
std::unique_ptr<juce::XmlElement> storedStateWithChordType (int chordType)
{
    auto parent = std::make_unique<juce::XmlElement> ("state");
    // Builds state, chordsModel, chords, then chord0 up to the last pad, each carrying only
    // chordSelectedIndex.
    auto* chords = parent->createNewChildElement ("chordsModel")->createNewChildElement ("chords");

    for (int p = 0; p < KrTableSizes::numPads; ++p)
    {
        auto* pad = chords->createNewChildElement ("chord" + juce::String (p));
        pad->setAttribute ("chordSelectedIndex", chordType);
    }

    return parent;
}
} // namespace

TEST_F (ChordBuilding, AReleaseEndsExactlyWhatItsKeysPressStartedWhateverChangedBetween)
{
    struct Case
    {
        const char* name;
        std::function<void (MajorChordRig&)> setUp;
        int key;
        std::function<void (MajorChordRig&)> change;
    };

    const auto padMode = [] (MajorChordRig& t) {
        t.model.singleChordModeActive = false;
        t.model.pads[2].setChordSelectedIndex (0); // trigger note 62
    };

    const Case cases[] = {
        { "a preset's state put in place", {}, 62, [] (MajorChordRig& t) { t.model.loadStateFromXml (storedStateWithChordType (9).get(), true); } },
        { "a preset step (the next chord type)", {}, 62, [] (MajorChordRig& t) { t.model.stepChordTypeForSelectedPad (true); } },
        { "host switches and the global octave", {}, 62, [] (MajorChordRig& t) {
             t.model.setSelectPadFromMidiActive (false, true);
             t.model.setRetriggerScaleTypeActive (true, true);
             t.model.setGlobalOctave (KrOctaveOptions::up);
         } },
        { "the pad's trigger note mapped elsewhere", padMode, 62, [] (MajorChordRig& t) {
             t.model.setSelectedPads (2, true, true);
             t.model.setMappedNoteForPads (70);
         } },
        { "another pad selected in pad mode", padMode, 62, [] (MajorChordRig& t) { t.model.setSelectedPads (7, true, true); } },
    };

    for (const auto& c : cases)
    {
        MajorChordRig t;

        if (c.setUp)
            c.setUp (t);

        const auto started = t.chords ({ { on (c.key), 5 } });
        ASSERT_FALSE (started.empty()) << c.name;
        c.change (t);

        // The release must send exactly the note-offs of what the press started, not a chord
        // rebuilt from the changed settings, and a second release of the key sends nothing.
        EXPECT_EQ (t.chords ({ { off (c.key), 30 } }), releasesOf (started, 30)) << c.name;
        EXPECT_EQ (t.chords ({ { off (c.key), 30 } }), Events {}) << c.name << ": released once";
    }
}

TEST_F (ChordBuilding, AKeyIsItsChannelAndNote)
{
    // A channel 2 press still sounds its chord on channel 1, so releasesOf's channel-1 note-offs
    // match, yet only a channel 2 release of 62 ends it.
    const auto started = chords ({ { on (62, 100, 2), 0 } });

    EXPECT_EQ (chords ({ { off (62, 1), 10 } }), Events {}) << "note 62 on channel 1 is another key";
    EXPECT_EQ (chords ({ { off (62, 2), 20 } }), releasesOf (started, 20));
}

// A host that restores its state may skip the blocks that come meanwhile and pass their MIDI on
// as it came (Ardour does, while it loads a preset): a key pressed then sounds after us as it is.
TEST_F (ChordBuilding, AfterAHostRestoreAKeysReleasePassesOnAsItCame)
{
    // Loads a state with the third argument true; after such a load, releases of keys whose
    // presses were never seen start to pass on.
    const auto restore = [this] { model.loadStateFromXml (storedStateWithChordType (0).get(), false, true); };

    EXPECT_EQ (chords ({ { off (64, 2), 7 } }), Events {}) << "with no restore, a release is never passed on";

    restore();
    EXPECT_EQ (chords ({ { off (64, 2), 7 } }), Events { "7 off 64 ch2" }) << "a key whose press passed by us during the restore";
    EXPECT_EQ (chords ({ { off (64, 2), 7 } }), Events {}) << "passed on once";

    // The release of a key pressed before the restore ends its chord, then goes on itself (it
    // may have been pressed again, unseen, while the host restored).
    const auto started = chords ({ { on (60), 0 } });
    restore();
    auto expected = releasesOf (started, 9);
    expected.push_back ("9 off 60");
    EXPECT_EQ (chords ({ { off (60), 9 } }), expected);

    // On channel 1 a release waits while a chord of ours holds its note, and follows that
    // chord's release, so it ends no chord note.
    const auto sounding = chords ({ { on (60), 0 } }); // 48 60 64 67
    restore();
    // Note 64 is one of the sounding chord's notes, so its release is held back and nothing goes
    // out in this block.
    EXPECT_EQ (chords ({ { off (64), 3 } }), Events {});
    expected = releasesOf (sounding, 12);
    expected.push_back ("12 off 64");
    // Each event is moved from 10 to 12 by dropping its first two characters: "10 on 50 100"
    // becomes "12 on 50 100".
    for (const auto& event : majorOn62At10)
        expected.push_back ("12" + event.substr (2));
    EXPECT_EQ (chords ({ { on (62), 12 } }), expected) << "the next press ends the chord, then the release goes";
    EXPECT_EQ (chords ({ { off (62), 0 } }), releasesOf (majorOn62At10, 0)) << "the waiting release went out once";
}
