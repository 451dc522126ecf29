#include "library/SideBySide.h"
#include "library/KrThreadPool.h"
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>

namespace library
{
namespace
{
// What the calling thread and its helpers share. A helper that the pool starts after the last
// item has run finds nothing left and touches nothing but this.
struct Items
{
    Items (size_t itemCount, const std::function<void (size_t)>& workToRun) : count (itemCount), work (workToRun) {}

    // Takes and runs items until none is left; the calling thread asks shouldStop before each.
    void runSome (const std::function<bool()>& shouldStop = {})
    {
        for (auto i = next.fetch_add (1); i < count; i = next.fetch_add (1))
        {
            if (shouldStop != nullptr && shouldStop())
                stopped = true;

            if (! stopped.load())
                runItem (i);

            if (done.fetch_add (1) + 1 == count)
            {
                const std::lock_guard<std::mutex> lock (mutex);
                condition.notify_all();
            }
        }
    }

    // Nothing an item throws leaves its thread: a pool job's exception would be lost with the
    // count of the item, and the calling thread's would leave while helpers still run.
    void runItem (size_t i)
    {
        try
        {
            work (i);
        }
        catch (...)
        {
            ++failed;
        }
    }

    void waitUntilAllHaveRun()
    {
        std::unique_lock<std::mutex> lock (mutex);
        condition.wait (lock, [this] { return done.load() == count; });
    }

    const size_t count;
    // Called only while the calling thread waits for the items, so what it refers to lives.
    const std::function<void (size_t)> work;
    std::atomic<size_t> next { 0 }, done { 0 }, failed { 0 };
    std::atomic<bool> stopped { false };
    std::mutex mutex;
    std::condition_variable condition;
};
} // namespace

size_t runSideBySide (KrThreadPool* pool, int helperCount, size_t count, const std::function<void (size_t)>& work,
                      const std::function<bool()>& shouldStop)
{
    if (count == 0)
        return 0;

    auto items = std::make_shared<Items> (count, work);

    // A helper that cannot be queued leaves its share to the others.
    try
    {
        if (pool != nullptr)
            for (int helper = 0; helper < helperCount && (size_t) helper + 1 < count; ++helper)
                pool->addJob ([items] { items->runSome(); });
    }
    catch (const std::bad_alloc&)
    {
    }

    items->runSome (shouldStop);
    items->waitUntilAllHaveRun();
    return items->failed.load();
}
} // namespace library
