/*
 * Drives a processor with a fake host playhead and checks what its KrPlayhead takes from each
 * block: play state, tempo and a 64-bit sample position, with the quarter-note position used when
 * no sample time is given, 120 bpm kept over unusable tempos, and the old position left alone when
 * the host gives none.
 */
#include "app/KrProcessor.h"
#include <gtest/gtest.h>
#include <limits>

namespace
{
struct FakeHostPlayHead : juce::AudioPlayHead
{
    // An empty info stands for a host that reports no position.
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    juce::Optional<PositionInfo> info;
};

struct Transport : ::testing::Test
{
    KrProcessor processor;
    KrPlayhead& playhead = processor.getPlayhead();
    FakeHostPlayHead host;
    juce::AudioBuffer<float> audio { 2, 512 };
    juce::MidiBuffer midi;

    void SetUp() override
    {
        processor.setPlayHead (&host);
        // The processor runs at 44100 Hz, the rate the expected sample positions below are worked
        // out with.
        processor.prepareToPlay (44100.0, 512);
    }

    void block (std::function<void (juce::AudioPlayHead::PositionInfo&)> describe)
    {
        juce::AudioPlayHead::PositionInfo info;
        describe (info);
        host.info = info;
        processor.processBlock (audio, midi);
    }
};
}

TEST_F (Transport, FollowsTheHostsPlayStateTempoAndSamplePosition)
{
    block ([] (auto& i) { i.setIsPlaying (true); i.setBpm (90.0); i.setTimeInSamples (3000000000LL); });
    EXPECT_TRUE (playhead.isPlaying);
    EXPECT_EQ (playhead.tempo, 90.0);
    EXPECT_EQ (playhead.position, 3000000000LL) << "positions stay 64-bit";
}

TEST_F (Transport, WithoutASamplePositionTheQuarterNotePositionIsUsed)
{
    block ([] (auto& i) { i.setBpm (120.0); i.setTimeInSamples (0); i.setPpqPosition (1.5); });
    // A sample time of 0 still falls back to the quarter-note position: 1.5 quarters at 120 bpm is
    // 0.75 s, and 0.75 × 44100 = 33075.
    EXPECT_EQ (playhead.position, 33075);

    block ([] (auto& i) { i.setBpm (120.0); i.setPpqPosition (0.0); });
    EXPECT_EQ (playhead.position, 0);
}

TEST_F (Transport, UnusableHostTemposAreIgnored)
{
    for (auto bpm : { 0.0, -60.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        block ([bpm] (auto& i) { i.setBpm (bpm); i.setTimeInSamples (100); });
        EXPECT_EQ (playhead.tempo, 120.0) << bpm;
        // 22050 samples is half a second at 44100 Hz, the length the fallback 120 bpm gives.
        EXPECT_DOUBLE_EQ (playhead.noteLengths[9], 22050.0);
    }
}

TEST_F (Transport, NoPositionFromTheHostChangesNothing)
{
    // The position is set by hand so that an untouched value can be seen after the block.
    playhead.position = 1234;
    host.info = {};
    processor.processBlock (audio, midi);
    EXPECT_EQ (playhead.position, 1234);
}
