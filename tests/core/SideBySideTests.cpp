#include "library/SideBySide.h"
#include "library/KrThreadPool.h"
#include "support/SaturatedPool.h"
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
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
