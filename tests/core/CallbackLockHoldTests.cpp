#include "app/KrProcessor.h"
#include "engine/tables/KrCallbackLockHold.h"
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{
using namespace std::chrono_literals;

std::uint64_t countedHolds() { return KrCallbackLockHold::figures().holds; }

// Holds the lock on a thread of its own, outside any block.
void holdOnAnotherThread (const juce::CriticalSection& lock)
{
    std::thread ([&lock] { const KrCallbackLockHold hold (lock); }).join();
}

struct HostPlayingAt120 : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (120.0);
        return info;
    }
};
} // namespace

TEST (CallbackLockHold, CountsEachHoldOutsideABlockOnceWithItsLength)
{
    juce::CriticalSection lock;
    KrCallbackLockHold::resetFigures();

    {
        const KrCallbackLockHold outer (lock);
        const KrCallbackLockHold nested (lock);
        std::this_thread::sleep_for (2ms);
    }

    holdOnAnotherThread (lock);

    const auto figures = KrCallbackLockHold::figures();
    EXPECT_EQ (figures.holds, 2u) << "a nested hold counts with the one it is nested in";
    EXPECT_GE (figures.longestNanoseconds, 2'000'000u);
    EXPECT_GE (figures.totalNanoseconds, figures.longestNanoseconds);

    KrCallbackLockHold::resetFigures();
    EXPECT_EQ (KrCallbackLockHold::figures().holds, 0u);
    EXPECT_EQ (KrCallbackLockHold::figures().longestNanoseconds, 0u);
    EXPECT_EQ (KrCallbackLockHold::figures().totalNanoseconds, 0u);
}

TEST (CallbackLockHold, HoldsOnAThreadInsideABlockAreNotCountedAndOtherThreadsStillAre)
{
    juce::CriticalSection lock;
    KrCallbackLockHold::resetFigures();

    {
        const KrCallbackLockHold::InsideBlock block;
        {
            const KrCallbackLockHold hold (lock);
        }

        {
            const KrCallbackLockHold::InsideBlock nestedBlock;
        }

        {
            const KrCallbackLockHold afterNestedBlock (lock);
        }
        EXPECT_EQ (countedHolds(), 0u);

        holdOnAnotherThread (lock);
        EXPECT_EQ (countedHolds(), 1u) << "only the thread running the block is inside it";
    }

    {
        const KrCallbackLockHold afterTheBlock (lock);
    }
    EXPECT_EQ (countedHolds(), 2u);
}

// The processor's blocks take the lock themselves for the host's transport (the wrapper holds it
// around them as well); those holds are not counted, a host's state load is.
TEST (CallbackLockHold, AProcessorCountsItsStateLoadsAndNotWhatItsBlocksHold)
{
    KrProcessor processor;
    HostPlayingAt120 host;
    processor.setPlayHead (&host);
    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> audio (2, 64);
    juce::MidiBuffer midi;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    KrCallbackLockHold::resetFigures();

    processor.processBlock (audio, midi);
    processor.processBlockBypassed (audio, midi);
    ASSERT_TRUE (processor.getPlayhead().isPlaying) << "the block did not take the lock for the transport";
    EXPECT_EQ (countedHolds(), 0u);

    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (countedHolds(), 1u);
    EXPECT_GT (KrCallbackLockHold::figures().longestNanoseconds, 0u);
}
