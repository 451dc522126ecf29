#include "engine/tables/KrRaisedHold.h"
#include "engine/tables/KrCallbackLockHold.h"
#include "engine/tables/KrCallsAfterRelease.h"
#include <atomic>
#include <sched.h>

namespace
{
thread_local int raisedDepth = 0;
thread_local int policyBeforeRaise = -1; // while raised: the policy to give back
thread_local bool loweredForOthers = false;
std::atomic<bool> refused { false };

thread_local KrCallsAfterRelease callsAfterHold;

void setPolicy (int policy) noexcept
{
    // A normal policy's priority is 0; its niceness is the thread's own and stays as it was.
    const sched_param parameters { policy == SCHED_FIFO ? sched_get_priority_min (SCHED_FIFO) : 0 };
    sched_setscheduler (0, policy, &parameters);
}

bool isNormalPolicy (int policy) noexcept
{
    return policy == SCHED_OTHER || policy == SCHED_BATCH || policy == SCHED_IDLE;
}
} // namespace

KrRaisedHold::Raise::Raise() noexcept
{
    if (raisedDepth++ > 0 || refused.load (std::memory_order_relaxed) || KrCallbackLockHold::isInsideBlock())
        return;

    // The kernel's own view of this thread (0: the calling thread), not the thread library's
    // record, which does not see a change made by another process (a host's priority helper).
    const auto policy = sched_getscheduler (0);

    if (! isNormalPolicy (policy))
        return;

    const sched_param raised { sched_get_priority_min (SCHED_FIFO) };

    if (sched_setscheduler (0, SCHED_FIFO, &raised) != 0)
    {
        refused.store (true, std::memory_order_relaxed);
        return;
    }

    oldPolicy = policy;
    policyBeforeRaise = policy;
}

KrRaisedHold::Raise::~Raise()
{
    --raisedDepth;

    if (oldPolicy >= 0)
    {
        policyBeforeRaise = -1;
        setPolicy (oldPolicy);
    }

    if (raisedDepth == 0 && ! callsAfterHold.isEmpty())
        callsAfterHold.runAll();
}

KrRaisedHold::Lower::Lower() noexcept
{
    if (policyBeforeRaise < 0 || loweredForOthers)
        return;

    setPolicy (policyBeforeRaise);
    loweredForOthers = lowered = true;
}

KrRaisedHold::Lower::~Lower()
{
    if (! lowered)
        return;

    setPolicy (SCHED_FIFO);
    loweredForOthers = false;
}

bool KrRaisedHold::wasRefused() noexcept
{
    return refused.load (std::memory_order_relaxed);
}

bool KrRaisedHold::isInsideAHold() noexcept
{
    return raisedDepth > 0;
}

void KrRaisedHold::callAfterRelease (AfterRelease call, void* context) noexcept
{
    callsAfterHold.add (raisedDepth > 0, call, context);
}

KrRaisedHold::KrRaisedHold (const juce::CriticalSection& lockToHold) noexcept : hold (lockToHold)
{
}

KrRaisedHold::~KrRaisedHold() = default;
