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

    // The latest value of that switch still waiting (0 or 1), or -1 when none waits. A value
    // stays waiting until it is in place, so the answer never goes back to an older one.
    int latestWaiting (int index) const noexcept;

    // Hands each value recorded before the mark to apply (index, on), in order, and forgets it
    // once it is in place. A value another thread is still writing stops the walk: it and those
    // after it are handed over by a later call.
    template <typename Apply>
    void applyUpTo (juce::uint32 mark, Apply&& apply)
    {
        auto read = consumed.load (std::memory_order_relaxed);

        while ((juce::int32) (mark - read) > 0)
        {
            const auto entry = slots[read % capacity].load (std::memory_order_acquire);

            if (countOf (entry) != read)
                return;

            apply (indexOf (entry), isOn (entry));
            consumed.store (++read, std::memory_order_release);
        }
    }

private:
    // One word a slot, so that a reader never sees half of one: the value's count + 1 above, the
    // switch's index and its value below (0 until the value is written).
    using Entry = juce::uint64;
    static Entry entryOf (juce::uint32 count, int index, bool on) noexcept
    {
        return ((Entry) (count + 1) << 32) | ((Entry) (juce::uint8) index << 1) | (on ? 1u : 0u);
    }
    static juce::uint32 countOf (Entry entry) noexcept { return (juce::uint32) (entry >> 32) - 1; }
    static int indexOf (Entry entry) noexcept { return (int) (juce::int8) (juce::uint8) ((entry >> 1) & 0xff); }
    static bool isOn (Entry entry) noexcept { return (entry & 1) != 0; }

    std::array<std::atomic<Entry>, capacity> slots {};
    std::atomic<juce::uint32> claimed { 0 }, consumed { 0 };
};
