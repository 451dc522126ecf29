#pragma once

#include <JuceHeader.h>
#include <array>
#include <atomic>

// The values a host gave the model's switches that were not put in place when they came, in the
// order they came: a block that held its input back plays it later, and each value must reach
// the model at its place among those blocks, not all before them. Any thread records (never
// waiting, never allocating); one thread at a time, under the model's lock, puts them in place.
//
// A mark is the count of values recorded so far: the values before a mark came before whatever
// took it (a block kept to play later).
class KrHostValueLog
{
public:
    static constexpr juce::uint32 capacity = 1024;

    // False when the log is full: the caller keeps the value another way.
    bool record (int index, bool on) noexcept;

    juce::uint32 getMark() const noexcept { return claimed.load(); }

    // Hands each value recorded before the mark to apply (index, on), in order, and forgets it.
    // A value another thread is still writing stops the walk: it and those after it are handed
    // over by a later call.
    template <typename Apply>
    void applyUpTo (juce::uint32 mark, Apply&& apply)
    {
        auto read = consumed.load (std::memory_order_relaxed);

        while ((juce::int32) (mark - read) > 0)
        {
            const auto& slot = slots[read % capacity];

            if (slot.published.load (std::memory_order_acquire) != read + 1)
                return;

            const auto index = slot.index;
            const auto on = slot.on;
            consumed.store (++read, std::memory_order_release);
            apply ((int) index, on);
        }
    }

private:
    struct Slot
    {
        std::atomic<juce::uint32> published { 0 }; // the value's count + 1, once written
        juce::int8 index = 0;
        bool on = false;
    };

    std::array<Slot, capacity> slots;
    std::atomic<juce::uint32> claimed { 0 }, consumed { 0 };
};
