/*
 * Checks KrChord, a pad of six voices, against its music tables. The tests cover new-pad defaults
 * and voice-note arithmetic, and how strum spreads delays. They also cover clamping of chord types
 * and lengths, and setters that obey locks and links. Further tests cover random draws within
 * their ranges, what reset and copy assignment keep or restore, sounding flags, bounds on the
 * included lists, and reads during concurrent rewrites. The helpers in the anonymous namespace
 * collect per-voice notes or delays for comparison.
 */
#include "engine/chords/KrChord.h"
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using tables::chordTypeTable;
using tables::noteDivisions;
using tables::rootNoteNames;
using tables::scaleTable;

namespace
{
std::vector<int> voiceNotes (const KrChord& pad, bool useChordRoot = false)
{
    std::vector<int> notes;
    // Collects one note per voice, in voice order, so results compare as a whole vector.
    for (int v = 0; v < KrChord::numVoices; ++v)
        notes.push_back (pad.getVoiceNote (v, useChordRoot));
    return notes;
}

std::vector<double> delays (const KrChord& pad)
{
    std::vector<double> result;
    for (const auto& v : pad.voices)
        result.push_back (v.delayNormalized);
    return result;
}

// Compares within 1e-12 because the strum ramps are computed in floating point, where steps such
// as 0.1 are not exact.
void expectDelays (const KrChord& pad, const std::vector<double>& expected)
{
    const auto actual = delays (pad);
    // ASSERT stops the helper on a size mismatch before the loop indexes past either vector.
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-12) << "voice " << i;
}
} // namespace

TEST (ChordTableSizes, MatchTheMusicTables)
{
    EXPECT_EQ ((int) chordTypeTable.size(), KrTableSizes::numChordTypes);
    EXPECT_EQ ((int) scaleTable.size(), KrTableSizes::numScales);
    EXPECT_EQ (rootNoteNames.size(), KrTableSizes::numRoots);
    EXPECT_EQ (noteDivisions.size(), KrTableSizes::numDivisions);

    // Strictly less: a pad's interval list puts an extra 0 in front for the bass voice. For
    // example, Major {0, 4, 7} becomes {0, 0, 4, 7}, so a table entry can use at most five of the
    // six voices.
    for (const auto& [index, entry] : chordTypeTable)
        EXPECT_LT ((int) entry.intervals.size(), KrChord::numVoices) << "every chord type must fit the voices";
}

TEST (Chord, NewPadHasItsRootsChordTypeAndVoiceNotes)
{
    // The pad root is 60 plus the pad index, here 63.
    KrChord pad (3);
    EXPECT_EQ (pad.padRoot, 63);
    EXPECT_EQ (pad.mappedNote, 63);
    EXPECT_EQ (pad.chordSelectedIndex, 4);
    EXPECT_EQ (pad.getNumNotes(), 6);
    EXPECT_EQ (pad.intervals, (KrFixedList<int, 6> { 0, 0, 4, 7, 11, 14 }));
    // With intervals {0, 0, 4, 7, 11, 14}, the bass is 63 - 12 = 51 and the others are 63 + 0, 4,
    // 7, 11 and 14, giving 63, 67, 70, 74 and 77.
    EXPECT_EQ (voiceNotes (pad), (std::vector<int> { 51, 63, 67, 70, 74, 77 }));
    EXPECT_FALSE (pad.selected);
    // Only pad 0 starts selected.
    EXPECT_TRUE (KrChord (0).selected);

    // Included lists start full (chord types) or from the division defaults.
    EXPECT_EQ (pad.availableChordIndexForRetrigger.size(), KrTableSizes::numChordTypes);
    EXPECT_EQ (pad.voices[2].availableRepeaterIndexForRetrigger.size(), KrTableSizes::numDivisions);
    // The default included divisions are indices 6..12 (see the repeater draw test), so 0 and 19
    // are out and 9 is in.
    EXPECT_FALSE (pad.isDivisionIncluded (2, 0));  // "1/64"
    EXPECT_TRUE (pad.isDivisionIncluded (2, 9));   // "1/4"
    EXPECT_FALSE (pad.isDivisionIncluded (2, 19)); // "16"
    for (int v = 0; v < KrChord::numVoices; ++v)
        EXPECT_EQ (pad.voices[(size_t) v].index, v);
}

TEST (Chord, VoiceNotesClampAndFollowOctaveTransposeAndRoot)
{
    KrChord pad (0);
    pad.padRoot = 5;
    pad.voices[0].octSelected = KrOctaveOptions::down;
    EXPECT_EQ (pad.getVoiceNote (0, false), 0); // 5 - 12 - 12 limited, then + 0

    pad.chordRoot = 62;
    pad.setChordSelectedIndex (0); // Major: 0, 4, 7
    pad.voices[2].octSelected = KrOctaveOptions::up;
    pad.tranposeBassNote = 3;
    // The chord root replaces the pad root. The bass takes its -12, the transpose of 3, and voice
    // 0's octave-down setting of -12.
    EXPECT_EQ (pad.getVoiceNote (0, true), 62 - 12 + 3 - 12);
    EXPECT_EQ (pad.getVoiceNote (2, true), 62 + 12 + 4);
    EXPECT_EQ (pad.getVoiceNote (4, true), 62); // no interval: the root
    pad.padRoot = 125;
    // Voice 3 adds interval 7, giving 125 + 7 = 132, which is limited to 127.
    EXPECT_EQ (pad.getVoiceNote (3, false), 127);
}

TEST (Chord, StrumRampsUpAndDownAndKeepsLockedVoices)
{
    struct Case
    {
        double strum;
        std::vector<double> expected;
    };
    // The top delay is |strum - 0.5| * 2, spread over five equal steps. A strum above 0.5 rises
    // from voice 0 and one below falls. For example, 0.75 gives a top of 0.5 and steps of 0.1.
    const Case cases[] = {
        { 0.75, { 0.0, 0.1, 0.2, 0.3, 0.4, 0.5 } },
        { 0.25, { 0.5, 0.4, 0.3, 0.2, 0.1, 0.0 } },
        { 1.0, { 0.0, 0.2, 0.4, 0.6, 0.8, 1.0 } },
        { 0.0, { 1.0, 0.8, 0.6, 0.4, 0.2, 0.0 } },
        { 0.5, { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 } },
    };

    // One pad is reused, so each case also checks recomputation from the previous case's delays.
    KrChord pad (0);
    for (const auto& c : cases)
    {
        pad.setStrum (c.strum);
        EXPECT_EQ (pad.strum, c.strum);
        expectDelays (pad, c.expected);
    }

    // Already at 0.5: nothing is recomputed, even though a delay was edited.
    pad.voices[3].delayNormalized = 0.7;
    pad.setStrum (0.5);
    EXPECT_EQ (pad.voices[3].delayNormalized, 0.7);

    // A locked voice keeps its previous delay of 0.0 instead of the 0.2 the ramp would give. Voice
    // 3's hand-edited 0.7 is recomputed to 0.6.
    pad.voices[1].lock = true;
    pad.setStrum (1.0);
    expectDelays (pad, { 0.0, 0.0, 0.4, 0.6, 0.8, 1.0 });
}

TEST (Chord, ChordTypeIsClampedToTheTableAndRebuildsIntervals)
{
    struct Case
    {
        int requested;
        int stored;
        KrFixedList<int, 6> intervals;
    };
    const Case cases[] = {
        { -3, 0, { 0, 0, 4, 7 } },
        { 99, 52, { 0, 0, 4, 7, 11, 18 } },
        { 17, 17, { 0, 0, 3, 6 } },
    };

    for (const auto& c : cases)
    {
        KrChord pad (0);
        pad.setChordSelectedIndex (c.requested);
        EXPECT_EQ (pad.chordSelectedIndex, c.stored) << c.requested;
        EXPECT_EQ (pad.intervals, c.intervals) << c.requested;
        EXPECT_EQ (pad.getChordType().name, chordTypeTable.at (c.stored).name);
    }
}

TEST (Chord, PerVoiceSettersFollowLocksAndLinks)
{
    KrChord pad (0);
    pad.voices[4].lock = true;
    pad.linkVelocityActive = true;
    // With the link on, every unlocked voice takes the value; locked voice 4 keeps the default
    // 100.
    pad.setVoiceVelocity (2, 90);
    for (int v = 0; v < 6; ++v)
        EXPECT_EQ (pad.voices[(size_t) v].velocity, v == 4 ? 100 : 90) << v;

    pad.linkVelocityActive = false;
    pad.setVoiceVelocity (4, 10); // locked voice
    pad.setVoiceVelocity (1, 20);
    EXPECT_EQ (pad.voices[4].velocity, 100);
    EXPECT_EQ (pad.voices[1].velocity, 20);

    // The pad-wide velocity lock blocks the edit even though voice 1 is unlocked.
    pad.lockVelocityActive = true;
    pad.setVoiceVelocity (1, 30);
    EXPECT_EQ (pad.voices[1].velocity, 20);

    // Delays are locked on a new pad.
    pad.setVoiceDelay (1, 0.5);
    EXPECT_EQ (pad.voices[1].delayNormalized, 0.0);

    // Loop length: only voices with the repeater on, in grid mode, unlocked.
    pad.voices[2].repeaterActive = false;
    pad.voices[3].repeaterGridActive = false;
    // The linked loop length skips voice 2 (repeater off), voice 3 (free mode) and voice 4
    // (locked).
    pad.linkRepeaterActive = true;
    pad.setVoiceLoopLength (0, 5);
    EXPECT_EQ (pad.voices[0].repeaterLoopLength, 5);
    EXPECT_EQ (pad.voices[2].repeaterLoopLength, defaultLoopLength);
    EXPECT_EQ (pad.voices[3].repeaterLoopLength, defaultLoopLength);
    EXPECT_EQ (pad.voices[4].repeaterLoopLength, defaultLoopLength);
    // The free speed goes only to voices in free mode. Voice 3 gets 3.0, while grid voice 0 keeps
    // the default 10.0.
    pad.setVoiceFreeSpeedHz (0, 3.0);
    EXPECT_EQ (pad.voices[3].repeaterFreeSpeedHz, 3.0);
    EXPECT_EQ (pad.voices[0].repeaterFreeSpeedHz, 10.0);

    // A grid length past the division table is kept inside it.
    pad.setVoiceLoopLength (0, 200);
    // 19 is the last of the 20 division indices.
    EXPECT_EQ (pad.voices[0].repeaterLoopLength, 19);

    pad.voices[0].lock = true;
    // The bass transpose is ignored while voice 0, the bass, is locked.
    pad.setTransposeBassNote (7);
    EXPECT_EQ (pad.tranposeBassNote, 0);
    pad.setMappedNote (300);
    EXPECT_EQ (pad.mappedNote, 127);
}

TEST (Chord, RandomDrawsStayInsideTheirRanges)
{
    KrChord pad (0);
    // Delays are unlocked and random strum is off, so randomDelay draws each voice from 0.25..0.5.
    pad.lockDelayActive = false;
    pad.randomStrumActive = false;
    pad.delayRandomRangeStart = 0.25;
    pad.delayRandomRangeEnd = 0.5;

    bool sawTopOctave = false;
    for (int i = 0; i < 2000; ++i)
    {
        pad.randomVelocity();
        pad.randomOct();
        pad.randomDelay();
        pad.randomBassTranspose();
        for (const auto& v : pad.voices)
        {
            EXPECT_TRUE (v.velocity >= 0 && v.velocity <= 126);
            EXPECT_TRUE (v.octSelected >= KrOctaveOptions::down && v.octSelected <= KrOctaveOptions::up);
            EXPECT_TRUE (v.delayNormalized >= 0.25 && v.delayNormalized <= 0.5);
            sawTopOctave = sawTopOctave || v.octSelected == KrOctaveOptions::up;
        }
        EXPECT_TRUE (pad.tranposeBassNote >= -24 && pad.tranposeBassNote <= 24);
    }
    // Over 2000 draws the top octave must appear at least once, which shows the upper end of the
    // range is reachable.
    EXPECT_TRUE (sawTopOctave);

    // An empty range always draws its start; a range past the three octave choices stays inside them.
    pad.velocityRandomRangeStart = 64;
    pad.velocityRandomRangeEnd = 64;
    pad.octRandomRangeStart = 2;
    pad.octRandomRangeEnd = 9;
    pad.randomVelocity();
    pad.randomOct();
    for (const auto& v : pad.voices)
    {
        EXPECT_EQ (v.velocity, 64);
        EXPECT_EQ (v.octSelected, KrOctaveOptions::up);
    }

    // Random strum: the start of the range plays no part.
    pad.randomStrumActive = true;
    pad.delayRandomRangeStart = 0.15;
    pad.delayRandomRangeEnd = 0.2;
    // With a range end of 0.2, each strum draw lands within 0.1 of the flat value 0.5.
    for (int i = 0; i < 200; ++i)
    {
        pad.randomDelay();
        EXPECT_TRUE (pad.strum >= 0.4 && pad.strum < 0.6) << pad.strum;
    }
}

TEST (Chord, RandomChordTypeAndPickUseOnlyIncludedEntries)
{
    KrChord pad (0);
    pad.retriggerChordTypeActive = true;
    // Excluding every chord type makes the draw fall back to index 0.
    for (int t = 0; t < KrTableSizes::numChordTypes; ++t)
        pad.setChordTypeIncluded (t, false);
    pad.randomChordType();
    EXPECT_EQ (pad.chordSelectedIndex, 0);

    // With only 7 and 30 included, each of 200 draws must return one of them.
    pad.setChordTypeIncluded (7, true);
    pad.setChordTypeIncluded (30, true);
    for (int i = 0; i < 200; ++i)
    {
        pad.randomChordType();
        EXPECT_TRUE (pad.chordSelectedIndex == 7 || pad.chordSelectedIndex == 30);
    }

    // An all-false list also yields index 0.
    KrFixedList<bool, 20> none;
    none.fill (20, false);
    EXPECT_EQ (KrChord::pickRandomIncluded (none), 0);
}

TEST (Chord, RandomRepeaterUsesIncludedDivisionsAndRanges)
{
    KrChord pad (0);
    pad.randomRepeater(); // locked and off by default: nothing
    EXPECT_EQ (pad.voices[0].repeaterLoopLength, defaultLoopLength);

    // Voice 0 stays in grid mode and draws from the default included divisions. Voice 1 is
    // switched to free mode and draws its speed from 2..3 Hz.
    pad.lockRepeaterActive = false;
    pad.repeaterActive = true;
    pad.voices[1].repeaterGridActive = false;
    pad.voices[1].repeaterFreeSpeedHzRangeMin = 2.0;
    pad.voices[1].repeaterFreeSpeedHzRangeMax = 3.0;
    for (int i = 0; i < 200; ++i)
    {
        pad.randomRepeater();
        const auto length = pad.voices[0].repeaterLoopLength;
        EXPECT_TRUE (length >= 6 && length <= 12) << (int) length; // the default included divisions
        EXPECT_TRUE (pad.voices[1].repeaterFreeSpeedHz >= 2.0 && pad.voices[1].repeaterFreeSpeedHz <= 3.0);
    }
}

TEST (Chord, ResetRepeaterLeavesSpeedsOfVoicesWhoseRepeaterWasOff)
{
    KrChord pad (0);
    auto& voice = pad.voices[2];
    voice.repeaterActive = false;
    voice.repeaterLoopLength = 3;
    voice.repeaterFreeSpeedHz = 4.0;
    voice.availableRepeaterIndexForRetrigger.set (0, true);
    pad.voices[3].repeaterLoopLength = 2;
    pad.linkRepeaterActive = pad.retriggerRepeaterActive = pad.repeaterActive = true;

    // With false, pad.repeaterActive is kept; with true, it is cleared. In both cases, a voice
    // whose repeater was off keeps its length and speed but is switched back to active grid mode.
    // Its included-division entries return to the defaults, and the link and retrigger flags are
    // cleared.
    pad.resetRepeater (false);
    EXPECT_EQ (voice.repeaterLoopLength, 3);
    EXPECT_EQ (voice.repeaterFreeSpeedHz, 4.0);
    EXPECT_TRUE (voice.repeaterActive && voice.repeaterGridActive);
    EXPECT_FALSE (voice.availableRepeaterIndexForRetrigger[0]);
    EXPECT_EQ (pad.voices[3].repeaterLoopLength, defaultLoopLength);
    EXPECT_FALSE (pad.linkRepeaterActive || pad.retriggerRepeaterActive);
    EXPECT_TRUE (pad.repeaterActive);

    pad.resetRepeater (true);
    EXPECT_FALSE (pad.repeaterActive);
}

TEST (Chord, ResetRestoresDefaultsAndKeepsWhatItMustNotTouch)
{
    KrChord pad (5);
    pad.lockDelayActive = false;
    pad.lockRepeaterActive = false;
    pad.randomStrumActive = false;
    pad.padRoot = 20;
    pad.mappedNote = 30;
    pad.chordRoot = 44;
    pad.playVelocity = 77;
    pad.octRandomRangeStart = 1;
    pad.octRandomRangeEnd = 2;
    pad.retriggerChordTypeActive = true;
    pad.setChordTypeIncluded (3, false);
    pad.setChordSelectedIndex (0);
    pad.voices[1].lock = true;
    pad.voices[1].velocity = 5;
    pad.voices[2].velocity = 6;
    pad.voices[3].active = false;
    pad.gospelActive = pad.delayGridActive = pad.linkOctActive = pad.lock = true;
    pad.setted = false;
    pad.tranposeBassNote = 9;

    // The root returns to 60 + 5 = 65 and the chord type to index 4 with six notes. Voice 1 was
    // locked, so its velocity stays at 5, and its lock is cleared afterwards.
    pad.reset();
    EXPECT_EQ (pad.padRoot, 65);
    EXPECT_EQ (pad.mappedNote, 65);
    EXPECT_EQ (pad.chordSelectedIndex, 4);
    EXPECT_EQ (pad.getNumNotes(), 6);
    EXPECT_EQ (pad.voices[1].velocity, 5) << "voice locks apply before they are cleared";
    EXPECT_EQ (pad.voices[2].velocity, 100);
    EXPECT_FALSE (pad.voices[1].lock);
    EXPECT_TRUE (pad.voices[3].active);
    EXPECT_TRUE (pad.lockDelayActive && pad.lockRepeaterActive && pad.randomStrumActive && pad.setted);
    EXPECT_FALSE (pad.gospelActive || pad.delayGridActive || pad.linkOctActive || pad.lock || pad.selected);
    EXPECT_EQ (pad.tranposeBassNote, 0);

    // Reset leaves alone the chord root, play velocity, octave random range, chord-type retrigger
    // flag and included chord list.
    EXPECT_EQ (pad.chordRoot, 44);
    EXPECT_EQ (pad.playVelocity, 77);
    EXPECT_EQ (pad.octRandomRangeStart, 1);
    EXPECT_EQ (pad.octRandomRangeEnd, 2);
    EXPECT_TRUE (pad.retriggerChordTypeActive);
    EXPECT_FALSE (pad.isChordTypeIncluded (3));
}

TEST (Chord, CopyLeavesTheTargetsIdentityLocksAndRandomLists)
{
    KrChord source (2), target (6);
    source.setChordSelectedIndex (1);
    source.padRoot = 50;
    source.chordRoot = 51;
    source.gospelActive = true;
    source.voices[3].velocity = 42;
    source.voices[3].lock = true;
    source.voices[3].sounding = true;
    source.voices[3].lastVelocity = 9;
    source.voices[3].repeaterFreeSpeedHzRangeMax = 19.0;
    source.voices[3].availableRepeaterIndexForRetrigger.set (0, true);
    target.voices[4].lock = true;

    // Assignment copies the musical settings (chord, roots, gospel, voice velocities). The target
    // keeps its index, its mapped note (60 + 6 = 66), its selection and its voice locks. Sounding
    // state, last velocity, random speed range and included divisions also stay as the target's
    // own.
    target = source;
    EXPECT_EQ (target.chordSelectedIndex, 1);
    EXPECT_EQ (target.intervals, source.intervals);
    EXPECT_EQ (target.padRoot, 50);
    EXPECT_EQ (target.chordRoot, 51);
    EXPECT_TRUE (target.gospelActive);
    EXPECT_EQ (target.voices[3].velocity, 42);

    EXPECT_EQ (target.index, 6);
    EXPECT_EQ (target.mappedNote, 66);
    EXPECT_FALSE (target.selected);
    EXPECT_FALSE (target.voices[3].lock);
    EXPECT_TRUE (target.voices[4].lock);
    EXPECT_FALSE (target.voices[3].sounding);
    EXPECT_EQ (target.voices[3].lastVelocity, 0);
    EXPECT_EQ (target.voices[3].repeaterFreeSpeedHzRangeMax, 10.0);
    EXPECT_FALSE (target.voices[3].availableRepeaterIndexForRetrigger[0]);

    const auto before = target.padRoot;
    // Self-assignment must leave the pad unchanged.
    target = target;
    EXPECT_EQ (target.padRoot, before);
}

TEST (Chord, SoundingFlagsNeedAValidActiveVoice)
{
    KrChord pad (0);
    // Voice indices 6 and -1 are outside 0..5 and are ignored.
    pad.markVoiceSounding (2);
    pad.markVoiceSounding (6);
    pad.markVoiceSounding (-1);
    EXPECT_TRUE (pad.isVoiceSounding (2));
    // A sounding voice reads as not sounding once it is inactive.
    pad.voices[2].active = false;
    EXPECT_FALSE (pad.isVoiceSounding (2));
    EXPECT_FALSE (pad.isVoiceSounding (6));
    pad.clearSounding();
    EXPECT_FALSE (pad.voices[2].sounding);
}

TEST (Chord, IncludedListsNeverGrowPastTheirTables)
{
    KrChord pad (0);
    // Indices past the 20 divisions, or negative ones, leave the list at 20 entries. Chord type 53
    // is past the 53-entry table and is ignored as well.
    pad.setDivisionIncluded (1, 25, true);
    pad.setDivisionIncluded (1, 20, true);
    pad.setDivisionIncluded (1, -1, true);
    pad.setChordTypeIncluded (53, false);
    EXPECT_EQ (pad.voices[1].availableRepeaterIndexForRetrigger.size(), 20);
    EXPECT_EQ (pad.availableChordIndexForRetrigger.size(), 53);
    EXPECT_FALSE (pad.isDivisionIncluded (1, 20));
    EXPECT_FALSE (pad.isChordTypeIncluded (-1));

    // A shorter list (as a document may give) still appends within its table.
    auto& list = pad.voices[1].availableRepeaterIndexForRetrigger;
    // With only 3 entries, including index 12 appends a single true entry at position 3, not at
    // 12.
    list.fill (3, false);
    pad.setDivisionIncluded (1, 12, true);
    EXPECT_EQ (list.size(), 4);
    EXPECT_TRUE (list[3]);
}

TEST (Chord, ListsReadWhileRewrittenStayInsideTheirStorage)
{
    // The display reads these lists without the model lock while chord types change.
    KrChord pad (0);
    std::atomic<bool> done { false };
    // The writer cycles through every chord type and refills the division list with 0..20 entries.
    std::thread writer ([&] {
        for (int i = 0; i < 20000; ++i)
        {
            pad.setChordSelectedIndex (i % KrTableSizes::numChordTypes);
            pad.voices[0].availableRepeaterIndexForRetrigger.fill (i % 21, true);
        }
        done = true;
    });

    // Reads all six interval slots, even those past the current size. Every value must stay within
    // the table's 0..18 and every size within the capacities 6 and 20.
    while (! done)
    {
        const auto count = pad.intervals.size();
        EXPECT_TRUE (count >= 0 && count <= 6);
        for (int v = 0; v < 6; ++v)
            EXPECT_TRUE (pad.intervals[v] >= 0 && pad.intervals[v] <= 18);
        EXPECT_LE (pad.voices[0].availableRepeaterIndexForRetrigger.size(), 20);
    }
    // Joins only after done is set, so the writer has finished before the pad goes out of scope.
    writer.join();
}
