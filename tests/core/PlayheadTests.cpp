/*
 * Checks KrPlayhead's sample tables at its starting 120 BPM and 44100 Hz. It also checks how a
 * tempo change rescales the tables and the position, that unusable tempos change nothing, and when
 * a change of play state notifies listeners and rewinds.
 */
#include "engine/chords/KrPlayhead.h"
#include <gtest/gtest.h>
#include <limits>

namespace
{
struct PlayingLog : KrPlayhead::Listener
{
    void playingChanged (bool playing) override { changes.push_back (playing); }
    std::vector<bool> changes;
};

struct PlayheadTest : ::testing::Test
{
    KrPlayhead playhead;
};
}

TEST_F (PlayheadTest, NoteLengthsAt120BpmAnd44100HzAreValidFromConstruction)
{
    struct Case
    {
        int index;
        double samples;
    };
    // At 120 BPM a quarter is 44100 * 60 / 120 = 22050 samples and a bar is 88200. Index 0 is a
    // bar over 64, index 9 is a quarter and index 19 is sixteen bars.
    for (auto c : { Case { 0, 1378.125 }, Case { 1, 1837.5 }, Case { 8, 16537.5 }, Case { 9, 22050.0 },
                    Case { 13, 58800.0 }, Case { 15, 88200.0 }, Case { 19, 1411200.0 } })
        EXPECT_DOUBLE_EQ (playhead.noteLengths[(size_t) c.index], c.samples) << c.index;

    EXPECT_DOUBLE_EQ (playhead.samplesPerBar, 88200.0);
    EXPECT_DOUBLE_EQ (playhead.samplesPerQuarter, 22050.0);
    EXPECT_DOUBLE_EQ (playhead.divisionLengths[1], 132300.0);
    EXPECT_DOUBLE_EQ (playhead.divisionLengths[14], 1378.125);
    // Indices out of range are clamped to the first and last entries of the table.
    EXPECT_DOUBLE_EQ (playhead.getNoteLength (-4), playhead.noteLengths[0]);
    EXPECT_DOUBLE_EQ (playhead.getNoteLength (99), playhead.noteLengths[19]);
}

TEST_F (PlayheadTest, TempoChangeKeepsThePlaceInBarsAndRescalesTheTables)
{
    // Halving the tempo doubles the samples per bar, so the position doubles with it: 1001 * 120 /
    // 60 = 2002.
    playhead.position = 1001;
    playhead.setTempo (60.0);
    EXPECT_EQ (playhead.position, 2002);
    EXPECT_DOUBLE_EQ (playhead.noteLengths[9], 44100.0);

    playhead.setTempo (90.0);
    EXPECT_EQ (playhead.position, 1334); // floor (2002 * 60 / 90)

    playhead.setTempo (90.0);
    EXPECT_EQ (playhead.position, 1334);
}

TEST_F (PlayheadTest, UnusableTemposAreIgnored)
{
    playhead.position = 500;
    // Zero, negative, NaN and infinite tempos each leave the tempo, the position and the tables as
    // they were.
    for (auto bpm : { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        playhead.setTempo (bpm);
        EXPECT_EQ (playhead.tempo, 120.0);
        EXPECT_EQ (playhead.position, 500);
        EXPECT_DOUBLE_EQ (playhead.noteLengths[9], 22050.0);
    }
}

TEST_F (PlayheadTest, PlayStateNotifiesOnChangeOnlyAndRewindsOnlyWhenNotSyncedToTheHost)
{
    PlayingLog log;
    playhead.addListener (&log);
    playhead.position = 777;

    // Before sync to the host is turned off, starting play keeps the position, and a repeated true
    // sends no second notification.
    playhead.setPlaying (true);
    playhead.setPlaying (true);
    EXPECT_EQ (playhead.position, 777);
    playhead.setPlaying (false);
    EXPECT_EQ (log.changes, (std::vector<bool> { true, false }));

    playhead.setSyncToHost (false);
    playhead.setPlaying (true);
    EXPECT_EQ (playhead.position, 0);
    playhead.removeListener (&log);
}
