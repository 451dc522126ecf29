/*
 * Times and counts the process's holds of the callback lock, keeping the figures in shared relaxed
 * atomics while per-thread state (nesting depth, the inside-block flag and the waiting calls)
 * decides which holds count and when deferred calls run. The constructor takes the lock and starts
 * clocks only for a thread's outermost hold outside a block. The destructor measures the wall
 * length before releasing, records after releasing, and runs the waiting calls once the depth is
 * back to zero. OfAnotherLock shares that depth, so releasing it also flushes the calls.
 */
#include "engine/tables/KrCallbackLockHold.h"
#include "engine/tables/KrCallsAfterRelease.h"
#include <atomic>
#include <time.h>
#include <utility>

namespace
{
// Shared by every thread; each counter is an independent tally, so relaxed order is enough.
std::atomic<std::uint64_t> holds { 0 }, longestNanoseconds { 0 }, totalNanoseconds { 0 };
std::atomic<std::uint64_t> longestCpuNanoseconds { 0 }, totalCpuNanoseconds { 0 };

thread_local bool threadInsideBlock = false;
thread_local bool threadRunsBlocks = false;
// Counts this thread's nested holds of both kinds; calls wait while it is above zero.
thread_local int holdDepth = 0;

thread_local KrCallsAfterRelease waitingCalls;

std::int64_t nanosecondsOf (clockid_t clock) noexcept
{
    timespec now {};
    clock_gettime (clock, &now);
    // For example, 2 s and 500 ns give 2000000500.
    return (std::int64_t) now.tv_sec * 1000000000 + now.tv_nsec;
}

void raise (std::atomic<std::uint64_t>& longest, std::uint64_t length) noexcept
{
    auto current = longest.load (std::memory_order_relaxed);

    // On failure compare_exchange_weak reloads current, so the loop ends once the stored value is
    // at least length, even if another thread raised it meanwhile; a spurious failure just
    // retries.
    while (length > current && ! longest.compare_exchange_weak (current, length, std::memory_order_relaxed))
    {}
}

void record (std::uint64_t length, std::uint64_t cpuLength) noexcept
{
    holds.fetch_add (1, std::memory_order_relaxed);
    totalNanoseconds.fetch_add (length, std::memory_order_relaxed);
    totalCpuNanoseconds.fetch_add (cpuLength, std::memory_order_relaxed);
    raise (longestNanoseconds, length);
    raise (longestCpuNanoseconds, cpuLength);
}

std::uint64_t since (std::int64_t start, clockid_t clock) noexcept
{
    // A negative difference becomes 0 instead of wrapping to a huge unsigned length.
    return (std::uint64_t) juce::jmax ((std::int64_t) 0, nanosecondsOf (clock) - start);
}

} // namespace

// The thread's CPU clock is a system call (microseconds on a virtual machine): it is read once
// the lock is taken (a thread waiting for it may spin) and again after the release, which the
// CPU figure then holds too, so that counting lengthens a hold by one read. The wall clock is
// read inside.
KrCallbackLockHold::KrCallbackLockHold (const juce::CriticalSection& callbackLock) noexcept : lock (callbackLock)
{
    lock.enter();

    // The post-increment tests the depth before this hold, so only the outermost one starts
    // clocks; otherwise startNanoseconds stays -1 and the destructor records nothing.
    if (holdDepth++ == 0 && ! threadInsideBlock)
    {
        startNanoseconds = nanosecondsOf (CLOCK_MONOTONIC);
        startCpuNanoseconds = nanosecondsOf (CLOCK_THREAD_CPUTIME_ID);
    }
}

KrCallbackLockHold::~KrCallbackLockHold()
{
    // Read before the release so the length covers only the held span.
    const auto length = startNanoseconds >= 0 ? since (startNanoseconds, CLOCK_MONOTONIC) : 0;
    lock.exit();

    // Recorded after the release so the atomic updates add nothing to the hold.
    if (startNanoseconds >= 0)
        record (length, since (startCpuNanoseconds, CLOCK_THREAD_CPUTIME_ID));

    // Runs only once the outermost hold of either kind is gone and the lock is free.
    if (--holdDepth == 0)
        waitingCalls.runAll();
}

KrCallbackLockHold::OfAnotherLock::OfAnotherLock (const juce::CriticalSection& lockToHold) noexcept : lock (lockToHold)
{
    lock.enter();
    ++holdDepth;
}

KrCallbackLockHold::OfAnotherLock::~OfAnotherLock()
{
    lock.exit();

    if (--holdDepth == 0)
        waitingCalls.runAll();
}

void KrCallbackLockHold::callAfterRelease (AfterRelease call, void* context) noexcept
{
    waitingCalls.add (holdDepth > 0, call, context);
}

bool KrCallbackLockHold::isInsideBlock() noexcept
{
    return threadInsideBlock;
}

bool KrCallbackLockHold::runsBlocks() noexcept
{
    return threadRunsBlocks;
}

// The saved flag lets nested markers restore the outer state; runsBlocks is set here and never
// cleared.
KrCallbackLockHold::InsideBlock::InsideBlock() noexcept : wasInside (std::exchange (threadInsideBlock, true))
{
    threadRunsBlocks = true;
}

KrCallbackLockHold::InsideBlock::~InsideBlock()
{
    threadInsideBlock = wasInside;
}

KrCallbackLockHold::Figures KrCallbackLockHold::figures() noexcept
{
    return { holds.load (std::memory_order_relaxed), longestNanoseconds.load (std::memory_order_relaxed),
             totalNanoseconds.load (std::memory_order_relaxed), longestCpuNanoseconds.load (std::memory_order_relaxed),
             totalCpuNanoseconds.load (std::memory_order_relaxed) };
}

void KrCallbackLockHold::resetFigures() noexcept
{
    // Each counter is zeroed on its own, so a hold recorded meanwhile can land between the stores.
    for (auto* figure : { &holds, &longestNanoseconds, &totalNanoseconds, &longestCpuNanoseconds, &totalCpuNanoseconds })
        figure->store (0, std::memory_order_relaxed);
}
