#pragma once

#include <JuceHeader.h>
#include <array>
#include <atomic>
#include <initializer_list>
#include <iterator>
#include <type_traits>

// A list with the reading and storing rules of a juce::Array, but with its storage inside the
// object. The message thread reads pad and scale lists without the model lock while the audio
// thread or a preset load rewrites them: with inline storage such a read can see a stale value,
// never freed memory. Growing stops at the capacity, which is the size of the list's table.
//
// The size and, for plain values (flags, numbers), the items are relaxed atomics, so such an
// unlocked read is a stale value and never undefined behaviour. Lists of records (only ever
// used under their owner's lock) keep their items as they are.
//
// Rules: a read at a negative index or at or past the end gives T(); a store at a negative
// index or at or past the capacity does nothing; a store at or past the end (below the
// capacity) appends the value at the end.
template <typename T, int Capacity>
class KrFixedList
{
    static constexpr bool atomicItems = std::is_scalar_v<T>;
    using Slot = std::conditional_t<atomicItems, std::atomic<T>, T>;

    static constexpr auto relaxed = std::memory_order_relaxed;

    static decltype (auto) get (const Slot& slot) noexcept
    {
        if constexpr (atomicItems)
            return slot.load (relaxed);
        else
            return (slot);
    }

    static void put (Slot& slot, const T& value) noexcept
    {
        if constexpr (atomicItems)
            slot.store (value, relaxed);
        else
            slot = value;
    }

public:
    static constexpr int capacity = Capacity;

    KrFixedList() = default;

    KrFixedList (std::initializer_list<T> values)
    {
        for (const auto& v : values)
            add (v);
    }

    KrFixedList (const KrFixedList& other) noexcept { copyFrom (other); }

    KrFixedList& operator= (const KrFixedList& other) noexcept
    {
        if (this != &other)
            copyFrom (other);

        return *this;
    }

    int size() const noexcept { return used.load (relaxed); }
    bool isEmpty() const noexcept { return size() == 0; }
    bool isFull() const noexcept { return size() >= Capacity; }

    T operator[] (int index) const noexcept
    {
        return juce::isPositiveAndBelow (index, size()) ? T (get (items[(size_t) index])) : T();
    }

    T getUnchecked (int index) const noexcept { return get (items[(size_t) index]); }

    // Unchecked, for the owner that holds the lock (for example to mark a queued entry). Lists
    // of records only.
    T& getReference (int index) noexcept
    {
        static_assert (! atomicItems, "plain values are stored with set()");
        return items[(size_t) index];
    }

    // False when the store was refused (negative index, or the list is at its capacity).
    bool set (int index, T value) noexcept
    {
        if (index < 0 || index >= Capacity)
            return false;

        if (index < size())
        {
            put (items[(size_t) index], value);
            return true;
        }

        return add (value);
    }

    bool add (T value) noexcept
    {
        const auto count = size();

        if (count >= Capacity)
            return false;

        put (items[(size_t) count], value);
        used.store (count + 1, relaxed);
        return true;
    }

    bool addIfNotAlreadyThere (T value) noexcept { return contains (value) || add (value); }

    void clear() noexcept { used.store (0, relaxed); }

    void fill (int count, T value) noexcept
    {
        const auto n = juce::jlimit (0, Capacity, count);

        for (int i = 0; i < n; ++i)
            put (items[(size_t) i], value);

        used.store (n, relaxed);
    }

    int indexOf (T value) const noexcept
    {
        const auto count = size();

        for (int i = 0; i < count; ++i)
            if (get (items[(size_t) i]) == value)
                return i;

        return -1;
    }

    bool contains (T value) const noexcept { return indexOf (value) >= 0; }

    void remove (int index) noexcept
    {
        const auto count = size();

        if (! juce::isPositiveAndBelow (index, count))
            return;

        for (int i = index; i + 1 < count; ++i)
            put (items[(size_t) i], get (items[(size_t) i + 1]));

        used.store (count - 1, relaxed);
    }

    void removeFirstMatchingValue (T value) noexcept { remove (indexOf (value)); }

    // Replaces the content with the first entries of an array (message thread; the array may be
    // longer than the capacity).
    void assign (const juce::Array<T>& values) noexcept
    {
        const auto n = juce::jmin (values.size(), Capacity);

        for (int i = 0; i < n; ++i)
            put (items[(size_t) i], values.getUnchecked (i));

        used.store (n, relaxed);
    }

    juce::Array<T> toArray() const
    {
        juce::Array<T> result;

        for (const auto& value : *this)
            result.add (value);

        return result;
    }

    // Reads each item in place (plain values by value, records by reference).
    class ConstIterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = std::conditional_t<atomicItems, T, const T&>;

        explicit ConstIterator (const Slot* s) noexcept : slot (s) {}

        reference operator*() const noexcept { return get (*slot); }
        ConstIterator& operator++() noexcept
        {
            ++slot;
            return *this;
        }
        ConstIterator operator++ (int) noexcept
        {
            auto before = *this;
            ++slot;
            return before;
        }
        bool operator== (const ConstIterator& other) const noexcept { return slot == other.slot; }
        bool operator!= (const ConstIterator& other) const noexcept { return slot != other.slot; }

    private:
        const Slot* slot;
    };

    ConstIterator begin() const noexcept { return ConstIterator (items.data()); }
    ConstIterator end() const noexcept { return ConstIterator (items.data() + size()); }

    bool operator== (const KrFixedList& other) const noexcept
    {
        const auto count = size();

        if (count != other.size())
            return false;

        for (int i = 0; i < count; ++i)
            if (! (get (items[(size_t) i]) == get (other.items[(size_t) i])))
                return false;

        return true;
    }

    bool operator!= (const KrFixedList& other) const noexcept { return ! operator== (other); }

private:
    void copyFrom (const KrFixedList& other) noexcept
    {
        const auto count = other.size();

        for (int i = 0; i < count; ++i)
            put (items[(size_t) i], get (other.items[(size_t) i]));

        used.store (count, relaxed);
    }

    std::array<Slot, (size_t) Capacity> items {};
    std::atomic<int> used { 0 };
};
