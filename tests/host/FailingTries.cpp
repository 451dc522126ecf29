/*
 * Per-thread switch and counter for failing plug-in lock tries: a live instance turns failing on
 * for its thread, and each plug-in try asked about then fails and is counted.
 */
#include "host/FailingTries.h"
#include <atomic>

namespace
{
thread_local bool triesFail = false;
thread_local int triesFailed = 0;
// Not thread-local: set once any thread fails a try, and never cleared.
std::atomic<bool> triesReached { false };
} // namespace

FailingTries::FailingTries()
{
    triesFail = true;
    triesFailed = 0;
}

FailingTries::~FailingTries()
{
    triesFail = false;
}

int FailingTries::failed() const
{
    return triesFailed;
}

bool FailingTries::reachesThePlugin()
{
    return triesReached.load();
}

bool FailingTries::isActiveHere() noexcept
{
    return triesFail;
}

bool FailingTries::failsThisTry (bool byThePlugin) noexcept
{
    if (! triesFail || ! byThePlugin)
        return false;

    triesReached = true;
    ++triesFailed;
    return true;
}
