#include "engine/tables/KrCallbackLockHold.h"
#include <atomic>
#include <chrono>

namespace
{
std::atomic<std::uint64_t> holds { 0 }, longestNanoseconds { 0 }, totalNanoseconds { 0 };

thread_local bool threadInsideBlock = false;
thread_local int holdDepth = 0;

std::int64_t nowNanoseconds() noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

void record (std::uint64_t length) noexcept
{
    holds.fetch_add (1, std::memory_order_relaxed);
    totalNanoseconds.fetch_add (length, std::memory_order_relaxed);
    auto longest = longestNanoseconds.load (std::memory_order_relaxed);

    while (length > longest && ! longestNanoseconds.compare_exchange_weak (longest, length, std::memory_order_relaxed))
    {}
}
} // namespace

KrCallbackLockHold::KrCallbackLockHold (const juce::CriticalSection& callbackLock) noexcept : lock (callbackLock)
{
    lock.enter();

    if (holdDepth++ == 0 && ! threadInsideBlock)
        startNanoseconds = nowNanoseconds();
}

KrCallbackLockHold::~KrCallbackLockHold()
{
    if (startNanoseconds >= 0)
        record ((std::uint64_t) juce::jmax ((std::int64_t) 0, nowNanoseconds() - startNanoseconds));

    --holdDepth;
    lock.exit();
}

KrCallbackLockHold::InsideBlock::InsideBlock() noexcept : wasInside (std::exchange (threadInsideBlock, true))
{
}

KrCallbackLockHold::InsideBlock::~InsideBlock()
{
    threadInsideBlock = wasInside;
}

KrCallbackLockHold::Figures KrCallbackLockHold::figures() noexcept
{
    return { holds.load (std::memory_order_relaxed), longestNanoseconds.load (std::memory_order_relaxed),
             totalNanoseconds.load (std::memory_order_relaxed) };
}

void KrCallbackLockHold::resetFigures() noexcept
{
    holds.store (0, std::memory_order_relaxed);
    longestNanoseconds.store (0, std::memory_order_relaxed);
    totalNanoseconds.store (0, std::memory_order_relaxed);
}
