/*
 * Marks block threads in a fixed ring and finds the calling thread by scanning every slot.
 */
#include "engine/chords/KrBlockThreads.h"

bool KrBlockThreads::holds (juce::Thread::ThreadID thread) const noexcept
{
    for (const auto& slot : threads)
        if (slot.load (std::memory_order_relaxed) == thread)
            return true;

    return false;
}

void KrBlockThreads::markThisThread() noexcept
{
    const auto thread = juce::Thread::getCurrentThreadId();

    // Past 32 marks, the counter's modulo overwrites the slot marked longest ago.
    if (! holds (thread))
        threads[numMarked.fetch_add (1, std::memory_order_relaxed) % (juce::uint32) capacity].store (thread, std::memory_order_relaxed);
}

bool KrBlockThreads::isThisThreadOne() const noexcept
{
    return holds (juce::Thread::getCurrentThreadId());
}
