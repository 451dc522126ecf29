#include "engine/chords/KrHostValueLog.h"

bool KrHostValueLog::record (int index, bool on) noexcept
{
    auto count = claimed.load (std::memory_order_relaxed);

    do
    {
        if (count - consumed.load (std::memory_order_acquire) >= capacity)
            return false;
    } while (! claimed.compare_exchange_weak (count, count + 1, std::memory_order_acq_rel, std::memory_order_relaxed));

    auto& slot = slots[count % capacity];
    slot.index = (juce::int8) index;
    slot.on = on;
    slot.published.store (count + 1, std::memory_order_release);
    return true;
}
