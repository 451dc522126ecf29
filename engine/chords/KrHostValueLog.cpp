#include "engine/chords/KrHostValueLog.h"

bool KrHostValueLog::record (int index, bool on) noexcept
{
    auto count = claimed.load (std::memory_order_relaxed);

    do
    {
        if (count - consumed.load (std::memory_order_acquire) >= capacity)
            return false;
    } while (! claimed.compare_exchange_weak (count, count + 1, std::memory_order_acq_rel, std::memory_order_relaxed));

    slots[count % capacity].store (entryOf (count, index, on), std::memory_order_release);
    return true;
}

int KrHostValueLog::latestWaiting (int index) const noexcept
{
    const auto first = consumed.load (std::memory_order_acquire);

    for (auto count = claimed.load (std::memory_order_acquire); (juce::int32) (count - first) > 0;)
    {
        --count;
        const auto entry = slots[count % capacity].load (std::memory_order_acquire);

        // A slot still being written, or already written again for a later count, holds no
        // waiting value of this count.
        if (countOf (entry) == count && indexOf (entry) == index)
            return isOn (entry) ? 1 : 0;
    }

    return -1;
}
