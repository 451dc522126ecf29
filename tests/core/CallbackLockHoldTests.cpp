#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrMidiRecorder.h"
#include "engine/tables/KrCallbackLockHold.h"
#include "support/LibraryTestSupport.h"
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <time.h>

namespace
{
using namespace std::chrono_literals;

std::uint64_t countedHolds() { return KrCallbackLockHold::figures().holds; }

// Holds the lock on a thread of its own, outside any block.
void holdOnAnotherThread (const juce::CriticalSection& lock)
{
    std::thread ([&lock] { const KrCallbackLockHold hold (lock); }).join();
}

std::int64_t threadCpuNanoseconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (std::int64_t) now.tv_sec * 1000000000 + now.tv_nsec;
}

// Whether another thread could take the lock now.
bool isFreeForAnotherThread (const juce::CriticalSection& lock)
{
    bool free = false;
    std::thread ([&] {
        free = lock.tryEnter();

        if (free)
            lock.exit();
    }).join();
    return free;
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

// The holder's CPU time is what a waiting block loses (the lock lends it the block's priority);
// a holder that sleeps or waits for a core shows in the wall time alone.
TEST (CallbackLockHold, CountsTheHoldersCpuTimeApartFromTheWallTime)
{
    constexpr std::int64_t twoMs = 2'000'000;

    struct Case
    {
        const char* name;
        std::function<void()> whileHeld;
        bool busy;
    };

    const auto sleep = [] { std::this_thread::sleep_for (2ms); };
    const auto spin = [] {
        for (const auto start = threadCpuNanoseconds(); threadCpuNanoseconds() - start < twoMs;)
            continue;
    };
    const Case cases[] = { { "sleeping", sleep, false }, { "busy", spin, true } };

    juce::CriticalSection lock;

    for (const auto& c : cases)
    {
        KrCallbackLockHold::resetFigures();

        {
            const KrCallbackLockHold hold (lock);
            c.whileHeld();
        }

        const auto figures = KrCallbackLockHold::figures();
        EXPECT_EQ (figures.holds, 1u) << c.name;
        EXPECT_EQ (figures.longestCpuNanoseconds, figures.totalCpuNanoseconds) << c.name;
        EXPECT_GE (figures.longestNanoseconds, (std::uint64_t) twoMs) << c.name;

        if (c.busy)
            EXPECT_GE (figures.longestCpuNanoseconds, (std::uint64_t) twoMs) << c.name;
        else
            EXPECT_LT (figures.longestCpuNanoseconds, figures.longestNanoseconds) << c.name << ": a sleep is no CPU time";
    }

    KrCallbackLockHold::resetFigures();
    EXPECT_EQ (KrCallbackLockHold::figures().longestCpuNanoseconds, 0u);
    EXPECT_EQ (KrCallbackLockHold::figures().totalCpuNanoseconds, 0u);
}

// What a hold put in place is told after the lock is released: a call left for the release runs
// once the thread's outermost hold has ended, at once on a thread that holds none, once however
// often it was left, and in the order the calls were left.
TEST (CallbackLockHold, CallsLeftForTheReleaseRunOnceTheOutermostHoldHasReleasedTheLock)
{
    struct Log
    {
        const juce::CriticalSection* lock = nullptr;
        std::vector<std::string> entries;
    };

    struct Call
    {
        static void first (void* log) { note (log, "first"); }
        static void second (void* log) { note (log, "second"); }

        static void note (void* context, const char* name)
        {
            auto& log = *static_cast<Log*> (context);
            log.entries.push_back (std::string (name) + (isFreeForAnotherThread (*log.lock) ? "" : " while held"));
        }
    };

    juce::CriticalSection lock;
    Log log { &lock, {} };

    KrCallbackLockHold::callAfterRelease (&Call::first, &log);
    EXPECT_EQ (log.entries, std::vector<std::string> { "first" }) << "without a hold it runs at once";
    log.entries.clear();

    {
        const KrCallbackLockHold outer (lock);

        {
            const KrCallbackLockHold nested (lock);
            KrCallbackLockHold::callAfterRelease (&Call::second, &log);
            KrCallbackLockHold::callAfterRelease (&Call::first, &log);
            KrCallbackLockHold::callAfterRelease (&Call::second, &log);
        }

        EXPECT_TRUE (log.entries.empty()) << "the nested hold's end is no release";
    }

    EXPECT_EQ (log.entries, (std::vector<std::string> { "second", "first" }));

    // Another thread's calls wait for its own release.
    log.entries.clear();
    std::thread ([&] {
        const KrCallbackLockHold hold (lock);
        KrCallbackLockHold::callAfterRelease (&Call::first, &log);
    }).join();
    EXPECT_EQ (log.entries, std::vector<std::string> { "first" });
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

// No thread of the program takes the callback lock outside a block: what it puts in place (a host
// state, a preset, an undo or redo step) goes under the chords model's lock, which the blocks
// hold throughout and only try, and so do MIDI capture's switch and the copy of its take. The
// blocks themselves, which bring the transport in step with the host's, are not counted either.
using ProcessorOutsideABlock = testing_support::LibraryProcessorFixture;

TEST_F (ProcessorOutsideABlock, NoThreadOfTheProgramTakesTheCallbackLock)
{
    library.installFactoryPresets (folder);
    library.rescanPresets();
    ASSERT_GT (library.getDisplayedPresets().size(), 1u);

    HostPlayingAt120 host;
    processor.setPlayHead (&host);
    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> audio (2, 64);
    juce::MidiBuffer midi;
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    auto& model = owner.getChordsModel();
    auto& history = owner.getActionManager();
    auto& recorder = owner.getMidiRecorder();

    struct Case
    {
        const char* name;
        std::function<void()> action;
    };

    const Case cases[] = {
        { "blocks", [&] {
             processor.processBlock (audio, midi);
             processor.processBlockBypassed (audio, midi);
             EXPECT_TRUE (processor.getPlayhead().isPlaying) << "the block did not follow the host's transport";
         } },
        { "a host state", [&] { processor.setStateInformation (state.getData(), (int) state.getSize()); } },
        { "a preset", [&] {
             library.loadPresetWithName (library.getDisplayedPresets()[1].name);
             ASSERT_TRUE (waitForLoads());
             EXPECT_EQ (library.getCurrentPresetName(), library.getDisplayedPresets()[1].name);
         } },
        { "an edit and its undo", [&] {
             const auto scaleBefore = model.scale.getScaleIndex();
             history.beginAction();
             model.setScaleIndex (scaleBefore == 9 ? 10 : 9);
             history.commitAction();
             history.undo();
             EXPECT_EQ (model.scale.getScaleIndex(), scaleBefore);
         } },
        { "a redo", [&] {
             const auto undone = model.scale.getScaleIndex();
             history.redo();
             EXPECT_NE (model.scale.getScaleIndex(), undone);
         } },
        { "MIDI capture switched on and off", [&] {
             recorder.setCaptureMidiRecordActive (true, false);
             recorder.setCaptureMidiRecordActive (false, false);
         } },
        { "a copy of the take", [&] { recorder.createExportSequence(); } },
    };

    for (const auto& c : cases)
    {
        KrCallbackLockHold::resetFigures();
        c.action();
        EXPECT_EQ (countedHolds(), 0u) << c.name;
    }
}
