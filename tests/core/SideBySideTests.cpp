#include "library/SideBySide.h"
#include "library/KrThreadPool.h"
#include "support/SaturatedPool.h"
#include "support/TestSupport.h"
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// Items run side by side on the calling thread and the pool's: each exactly once, whatever the
// pool is doing, and the call returns only once all have run.
TEST (SideBySide, RunsEveryItemOnceWithOrWithoutThePoolsHelp)
{
    constexpr size_t count = 500;

    for (const auto way : { "no pool", "a free pool", "a pool whose threads are all busy" })
    {
        SCOPED_TRACE (way);
        const auto pool = std::string (way) == "no pool" ? nullptr : KrThreadPool::getShared();
        std::optional<testing_support::SaturatedPool> busy;

        if (std::string (way) == "a pool whose threads are all busy")
            busy.emplace (*pool);

        std::vector<std::atomic<int>> runs (count);
        std::mutex threadsLock;
        std::set<std::thread::id> threads;

        library::runSideBySide (pool.get(), 4, count, [&] (size_t i) {
            ++runs[i];
            const std::lock_guard<std::mutex> lock (threadsLock);
            threads.insert (std::this_thread::get_id());
        });

        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ (runs[i].load(), 1) << i;

        if (busy.has_value())
        {
            EXPECT_EQ (threads, std::set<std::thread::id> { std::this_thread::get_id() }) << "the calling thread ran them all";
        }
    }
}

TEST (SideBySide, AStopSkipsTheItemsNotYetBegun)
{
    const auto pool = KrThreadPool::getShared();
    std::atomic<int> ran { 0 }, asked { 0 };

    library::runSideBySide (
        pool.get(), 0, 100, [&] (size_t) { ++ran; }, [&] { return ++asked > 3; });

    EXPECT_EQ (ran.load(), 3);
}

// An item whose work throws (memory ran out) counts as run, whichever thread ran it: the call
// returns once every item has run and tells how many threw, and no helper runs an item after it
// has returned (the items write into what the caller frees then).
TEST (SideBySide, AnItemThatThrowsCountsAsRunAndNothingRunsAfterTheCallReturns)
{
    constexpr size_t count = 200;

    enum class Throwing
    {
        callersFirstItem,
        aHelpersFirstItem,
        everyItem
    };

    struct State
    {
        std::vector<std::atomic<int>> runs = std::vector<std::atomic<int>> (count);
        std::thread::id caller;
        std::atomic<bool> callerStarted { false }, helperStarted { false };
        size_t failures = 0;
        bool escaped = false;
        std::vector<int> runsWhenReturned;
        juce::WaitableEvent returned;
    };

    for (const auto& [name, throwing, expectedFailures] : { std::tuple { "the calling thread's first item", Throwing::callersFirstItem, size_t (1) },
                                                            std::tuple { "a helper's first item", Throwing::aHelpersFirstItem, size_t (1) },
                                                            std::tuple { "every item", Throwing::everyItem, count } })
    {
        SCOPED_TRACE (name);
        auto state = std::make_shared<State>();
        auto pool = std::make_shared<KrThreadPool>();

        const auto waitFor = [] (const std::atomic<bool>& flag) {
            const auto start = juce::Time::getMillisecondCounterHiRes();

            while (! flag.load() && juce::Time::getMillisecondCounterHiRes() - start < 10000.0)
                std::this_thread::yield();
        };

        // The first items of the calling thread and of a helper run side by side; no helper runs
        // ahead of the calling thread's first item (helpers could otherwise run every item).
        const auto work = [state, waitFor, throwing = throwing] (size_t i) {
            ++state->runs[i];
            const auto onCaller = std::this_thread::get_id() == state->caller;
            const auto first = ! (onCaller ? state->callerStarted : state->helperStarted).exchange (true);

            if (first || ! onCaller)
                waitFor (onCaller ? state->helperStarted : state->callerStarted);

            if (first && throwing == (onCaller ? Throwing::callersFirstItem : Throwing::aHelpersFirstItem))
                throw std::bad_alloc();

            if (throwing == Throwing::everyItem)
                throw std::bad_alloc();
        };

        std::thread caller ([state, pool, work] {
            state->caller = std::this_thread::get_id();

            try
            {
                state->failures = library::runSideBySide (pool.get(), 2, count, work);
            }
            catch (...)
            {
                state->escaped = true;
            }

            for (auto& runs : state->runs)
                state->runsWhenReturned.push_back (runs.load());

            state->returned.signal();
        });

        if (! state->returned.wait (30000))
        {
            caller.detach(); // it waits for ever; what it uses stays with it
            ADD_FAILURE() << "the call never returned";
            continue;
        }

        caller.join();
        EXPECT_FALSE (state->escaped);
        EXPECT_EQ (state->failures, expectedFailures);
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return pool->getNumJobs() == 0; }, 30000));

        for (size_t i = 0; i < count; ++i)
        {
            EXPECT_EQ (state->runs[i].load(), 1) << i;
            EXPECT_EQ (state->runs[i].load(), state->runsWhenReturned[i]) << i << " ran after the call returned";
        }
    }
}
