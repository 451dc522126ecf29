/*
 * Tests a repeater that re-sounds held chord voices: RepeaterRig sets pad 0 to a major chord with
 * repeat switched on for the pad and for voice 1 alone, so only note 62 of the trigger 62 can
 * repeat. Each test sends input through the ChordBlockRig helpers, runs further blocks of 512
 * samples and compares the described events. A repeat shows as a note-off and note-on of the same
 * note at one sample. The tests cover free speed in hertz, grid speed from a loop length and the
 * tempo, pausing and resuming, unusable speeds, all-notes-off requests and waiting on an edit that
 * holds the model lock.
 */
#include "ChordBlockRig.h"
#include "ModelEditInProgress.h"
#include <cmath>
#include <limits>

namespace
{
using Events = ChordBlockRig::Events;

// Pad 0 plays a major chord; only voice 1 (note 62 for the trigger 62) repeats.
struct RepeaterRig : ChordBlockRig
{
    RepeaterRig()
    {
        useMajorChord();
        pad.repeaterActive = true;
        // Every voice is switched off first so that only the one chosen below repeats.
        for (auto& v : pad.voices)
            v.repeaterActive = false;
        voice().repeaterActive = true;
    }

    KrChordVoice& voice() { return pad.voices[1]; }

    void useFreeSpeed (double hz)
    {
        voice().repeaterGridActive = false;
        voice().repeaterFreeSpeedHz = hz;
    }

    // Builds the events expected for repeats of note 62: at each sample an off, then an on at
    // velocity 100, in that order.
    static Events repeatsAt (std::initializer_list<int> samples)
    {
        Events events;
        for (auto s : samples)
        {
            events.push_back (std::to_string (s) + " off 62");
            events.push_back (std::to_string (s) + " on 62 100");
        }
        return events;
    }
};

struct MidiRepeater : ::testing::Test, RepeaterRig
{
};
} // namespace

TEST_F (MidiRepeater, FreeSpeedRepeatsOnePeriodAfterTheNoteOnAndEveryPeriodAfter)
{
    // At 44100 Hz a 10 Hz period is 4410 samples, so a note-on at sample 100 is first due at 4510,
    // which is sample 414 of block 8 (8 × 512 = 4096).
    useFreeSpeed (10.0); // 4410 samples
    EXPECT_EQ (chordsAndRepeats ({ { on (62), 100 } }), (Events { "100 on 50 100", "100 on 62 100", "100 on 66 100", "100 on 69 100" }));
    EXPECT_EQ (runBlocksUntil (8, true), Events {});
    EXPECT_EQ (runBlocksUntil (9, true), repeatsAt ({ 4096 + 414 }));
    // Further repeats fall one period apart: 4510 + 4410 = 8920, then 13330.
    EXPECT_EQ (runBlocksUntil (30, true), repeatsAt ({ 8920, 13330 }));
    // The next repeat is due at 17740, and the last block starts at 29 × 512 = 14848, so 2892
    // samples remain and the progress is 1 − 2892 / 4410.
    EXPECT_NEAR (voice().repeaterProgress, 1.0 - (17740.0 - 29 * 512) / 4410.0, 1e-6) << "as of the last block's start";
    EXPECT_EQ (pad.voices[2].repeaterProgress, 0.0f) << "a voice without repeater shows nothing";
}

TEST_F (MidiRepeater, GridSpeedFollowsTheTempoAndKeepsTheFractionAlreadyRun)
{
    // Starting at sample 0, 10240 samples of the 22050 have run by the end of 20 blocks.
    voice().repeaterLoopLength = 9; // a quarter: 22050 samples at 120 bpm
    chordsAndRepeats ({ { on (62), 0 } });
    EXPECT_EQ (runBlocksUntil (20, true), Events {});

    // At sample 10240, 11810 samples remain; at 60 bpm they become 23620.
    playhead.setTempo (60.0);
    // The remaining half period doubles at half the tempo, so the repeat is due at 10240 + 23620 =
    // 33860, and then a whole 44100-sample quarter later.
    EXPECT_EQ (runBlocksUntil (160, true), repeatsAt ({ 33860, 33860 + 44100 }));
}

TEST_F (MidiRepeater, TheReleaseEndsTheCycleAndOnlyRepeatingVoicesStartOne)
{
    useFreeSpeed (10.0);
    chordsAndRepeats ({ { on (62), 0 } });
    EXPECT_TRUE (repeater.isCycleRunning (62));
    EXPECT_FALSE (repeater.isCycleRunning (50));
    EXPECT_FALSE (repeater.isCycleRunning (66));

    runBlocksUntil (10, true);
    chordsAndRepeats ({ { off (62), 0 } });
    EXPECT_FALSE (repeater.isCycleRunning (62));
    EXPECT_EQ (voice().repeaterProgress, 0.0f);
    EXPECT_EQ (runBlocksUntil (40, true), Events {});
}

// Chord building sends its notes on channel 1; a key's release it passes on, on another channel,
// is no release of a chord note.
TEST_F (MidiRepeater, ANoteOffOnAnotherChannelEndsNoCycle)
{
    useFreeSpeed (10.0);
    chordsAndRepeats ({ { on (62), 0 } });

    juce::MidiBuffer passedOn;
    passedOn.addEvent (off (62, 2), 0);
    repeater.processBlock (512, passedOn);
    EXPECT_TRUE (repeater.isCycleRunning (62));
}

TEST_F (MidiRepeater, SwitchedOffAndOnWhileHeldItResumesAtTheNextWholePeriod)
{
    useFreeSpeed (10.0);
    chordsAndRepeats ({ { on (62), 100 } });
    EXPECT_EQ (runBlocksUntil (10, true), repeatsAt ({ 4510 }));

    voice().repeaterActive = false;
    EXPECT_EQ (runBlocksUntil (30, true), Events {});
    EXPECT_EQ (voice().repeaterProgress, 0.0f);

    voice().repeaterActive = true;
    // The repeats keep the grid counted from the note-on at 100: 100 + 4 × 4410 = 17740, so the
    // periods that pass while the voice is paused are skipped, not restarted.
    EXPECT_EQ (runBlocksUntil (50, true), repeatsAt ({ 17740, 22150 })) << "on the cycle's own grid";

    // The pad's switch pauses it the same way.
    pad.repeaterActive = false;
    EXPECT_EQ (runBlocksUntil (60, true), Events {});
    pad.repeaterActive = true;
    // Again on the note-on's grid: 100 + 7 × 4410 = 30970.
    EXPECT_EQ (runBlocksUntil (70, true), repeatsAt ({ 30970, 35380 }));
}

TEST_F (MidiRepeater, PeriodsBelowOneSampleOrNotFiniteStartNoCycle)
{
    struct Case
    {
        const char* name;
        double hz;
    };
    const Case cases[] = {
        { "0 Hz", 0.0 },
        { "above the sample rate", 1.0e9 },
        { "negative", -5.0 },
        { "not a number", std::numeric_limits<double>::quiet_NaN() },
        { "infinite", std::numeric_limits<double>::infinity() },
    };

    for (const auto& c : cases)
    {
        // A fresh rig for each case, so no state from one speed carries into the next.
        RepeaterRig t;
        t.useFreeSpeed (c.hz);
        t.chordsAndRepeats ({ { on (62), 0 } });
        EXPECT_FALSE (t.repeater.isCycleRunning (62)) << c.name;
        EXPECT_EQ (t.runBlocksUntil (3, true), Events {}) << c.name;
    }
}

TEST_F (MidiRepeater, ASpeedThatBecomesUnusableWhileHeldPausesTheCycle)
{
    useFreeSpeed (10.0);
    chordsAndRepeats ({ { on (62), 100 } });
    runBlocksUntil (10, true);

    voice().repeaterFreeSpeedHz = 0.0;
    EXPECT_EQ (runBlocksUntil (30, true), Events {});
    EXPECT_EQ (voice().repeaterProgress, 0.0f);

    voice().repeaterFreeSpeedHz = 10.0;
    EXPECT_EQ (runBlocksUntil (40, true), repeatsAt ({ 17740 }));
}

TEST_F (MidiRepeater, ALoopLengthPastTheTableUsesItsLastLength)
{
    voice().repeaterLoopLength = 200;
    chordsAndRepeats ({ { on (62), 0 } });
    EXPECT_TRUE (repeater.isCycleRunning (62));
    // 16 bars of 4 quarters at 22050 samples is 1411200, and 2757 blocks reach sample 1411584,
    // just past it.
    EXPECT_EQ (runBlocksUntil (2757, true), repeatsAt ({ 1411200 })) << "16 bars";
}

TEST_F (MidiRepeater, ARepeatDueInTheLastHalfSampleStaysInsideTheBlock)
{
    // With a period of 411.6 samples, the repeat is due at 511.6; it stays at the block's last
    // sample instead of rounding to 512.
    useFreeSpeed (44100.0 / 411.6);
    EXPECT_EQ (chordsAndRepeats ({ { on (62), 100 } }),
               (Events { "100 on 50 100", "100 on 62 100", "100 on 66 100", "100 on 69 100", "511 off 62", "511 on 62 100" }));
    // The next repeat is due at 923.2, sample 411 of block 1.
    EXPECT_EQ (runBlocksUntil (2, true), repeatsAt ({ 512 + 411 }));
}

TEST_F (MidiRepeater, RepeatsFollowTheBlocksOwnEventsAtTheSameSampleInNoteOrder)
{
    // Voices 1 and 3 (notes 62 and 69) both get a 400-sample period, so both fall due at sample
    // 400.
    useFreeSpeed (44100.0 / 400.0);
    pad.voices[3].repeaterActive = true;
    pad.voices[3].repeaterGridActive = false;
    pad.voices[3].repeaterFreeSpeedHz = 44100.0 / 400.0;

    // At sample 400 the controller from the input comes first, then each voice's off/on pair in
    // rising note order.
    EXPECT_EQ (chordsAndRepeats ({ { on (62), 0 }, { juce::MidiMessage::controllerEvent (1, 1, 5), 400 } }),
               (Events { "0 on 50 100", "0 on 62 100", "0 on 66 100", "0 on 69 100", "400 cc 1 5",
                         "400 off 62", "400 on 62 100", "400 off 69", "400 on 69 100" }));
}

TEST_F (MidiRepeater, AStopRequestEndsEveryCycleAndResetsItsProgress)
{
    useFreeSpeed (10.0);
    chordsAndRepeats ({ { on (62), 0 } });
    runBlocksUntil (12, true);
    ASSERT_GT (voice().repeaterProgress, 0.0f);

    model.requestAllNotesOff();
    const auto stopBlock = chordsAndRepeats();
    // None of the described events is a repeat of note 62.
    EXPECT_EQ (stopBlock.size(), 16u) << "the controller messages and no repeat";
    EXPECT_FALSE (repeater.isCycleRunning (62));
    EXPECT_EQ (voice().repeaterProgress, 0.0f);
    EXPECT_EQ (runBlocksUntil (60, true), Events {}) << "nothing keeps sounding";
}

TEST_F (MidiRepeater, TheProcessorsAllNotesOffRequestEndsEveryCycleToo)
{
    useFreeSpeed (10.0);
    auto midi = makeInput ({ { on (62), 0 } });
    // Unlike chordsAndRepeats, this goes through the processor, so blocksRun is counted up by hand
    // to keep runBlocksUntil on the right block.
    processor.processBlock (audio, midi); // through the processor, which hears what sounds
    ++blocksRun;
    runBlocksUntil (8, true);
    ASSERT_TRUE (repeater.isCycleRunning (62));

    processor.allNotesOffRequested = true;
    midi.clear();
    // With a period of 4410 samples from sample 0, this ninth block (4096 to 4607) holds the next
    // repeat.
    processor.processBlock (audio, midi); // the block where the next repeat (4410) is due
    ++blocksRun;

    EXPECT_EQ (describeBlock (midi), (Events { "0 off 50", "0 off 62", "0 off 66", "0 off 69" }))
        << "the sounding chord's note-offs and no repeat";
    EXPECT_FALSE (processor.allNotesOffRequested);
    EXPECT_FALSE (repeater.isCycleRunning (62));
    EXPECT_EQ (voice().repeaterProgress, 0.0f);
    EXPECT_EQ (runBlocksUntil (40, true), Events {});
}

TEST_F (MidiRepeater, TheAllNotesOffNoteOffsFollowTheBlocksOwnEvents)
{
    // Set before the block, so the note-offs cover the chord this same block starts.
    processor.allNotesOffRequested = true;
    auto midi = makeInput ({ { on (62), 0 }, { juce::MidiMessage::controllerEvent (1, 1, 9), 100 } });
    processor.processBlock (audio, midi);

    EXPECT_EQ (describeBlock (midi), (Events { "0 on 50 100", "0 on 62 100", "0 on 66 100", "0 on 69 100", "100 cc 1 9",
                                               "100 off 50", "100 off 62", "100 off 66", "100 off 69" }));
    // Its note is released, so a repeat would sound it again.
    EXPECT_FALSE (repeater.isCycleRunning (62)) << "its note is released: a repeat would sound it again";

    midi = makeInput ({});
    processor.processBlock (audio, midi);
    EXPECT_TRUE (midi.isEmpty()) << "sent once";
}

TEST_F (MidiRepeater, AnAllNotesOffRequestWithNothingSoundingSendsNothing)
{
    processor.allNotesOffRequested = true;
    juce::MidiBuffer midi;
    processor.processBlock (audio, midi);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_FALSE (processor.allNotesOffRequested);
}

// An edit of the pads holds the model lock: a repeater block waits for it and runs on the
// settings the edit leaves, never on half of them.
TEST_F (MidiRepeater, ABlockWaitsForAnEditOfThePadsInProgress)
{
    // Block 8 spans 4096 to 4607, and the repeat due at 4510 is sample 414 of it; here the edit
    // switches the voice off first, so nothing comes out.
    useFreeSpeed (10.0); // the first repeat is due 414 samples into block 8
    chordsAndRepeats ({ { on (62), 100 } });
    runBlocksUntil (8, true);

    juce::MidiBuffer midi;
    EXPECT_TRUE (waitsForAnEditInProgress (
        model, [this] { voice().repeaterActive = false; },
        [&] { repeater.processBlock (audio, midi); }));
    EXPECT_EQ (describeBlock (midi), Events {}) << "switched off by the edit";
}
