#pragma once

#include <JuceHeader.h>
#include <array>
#include <initializer_list>

// A list with the reading and storing rules of a juce::Array, but with its storage inside the
// object. The message thread reads pad and scale lists without the model lock while the audio
// thread or a preset load rewrites them: with inline storage such a read can see a stale value,
// never freed memory. Growing stops at the capacity, which is the size of the list's table.
//
// Rules: a read at a negative index or at or past the end gives T(); a store at a negative
// index or at or past the capacity does nothing; a store at or past the end (below the
// capacity) appends the value at the end.
template <typename T, int Capacity>
class KrFixedList
{
public:
    static constexpr int capacity = Capacity;

    KrFixedList() = default;

    KrFixedList (std::initializer_list<T> values)
    {
        for (auto v : values)
            add (v);
    }

    int size() const noexcept { return used; }
    bool isEmpty() const noexcept { return used == 0; }
    bool isFull() const noexcept { return used >= Capacity; }

    T operator[] (int index) const noexcept
    {
        const auto count = used;
        return juce::isPositiveAndBelow (index, count) ? items[(size_t) index] : T();
    }

    T getUnchecked (int index) const noexcept { return items[(size_t) index]; }

    // Unchecked, for the owner that holds the lock (for example to mark a queued entry).
    T& getReference (int index) noexcept { return items[(size_t) index]; }

    // False when the store was refused (negative index, or the list is at its capacity).
    bool set (int index, T value) noexcept
    {
        if (index < 0 || index >= Capacity)
            return false;

        if (index < used)
        {
            items[(size_t) index] = value;
            return true;
        }

        return add (value);
    }

    bool add (T value) noexcept
    {
        if (used >= Capacity)
            return false;

        items[(size_t) used] = value;
        ++used;
        return true;
    }

    bool addIfNotAlreadyThere (T value) noexcept { return contains (value) || add (value); }

    void clear() noexcept { used = 0; }

    void fill (int count, T value) noexcept
    {
        const auto n = juce::jlimit (0, Capacity, count);

        for (int i = 0; i < n; ++i)
            items[(size_t) i] = value;

        used = n;
    }

    int indexOf (T value) const noexcept
    {
        for (int i = 0; i < used; ++i)
            if (items[(size_t) i] == value)
                return i;

        return -1;
    }

    bool contains (T value) const noexcept { return indexOf (value) >= 0; }

    void remove (int index) noexcept
    {
        if (! juce::isPositiveAndBelow (index, used))
            return;

        for (int i = index; i + 1 < used; ++i)
            items[(size_t) i] = items[(size_t) i + 1];

        --used;
    }

    void removeFirstMatchingValue (T value) noexcept { remove (indexOf (value)); }

    // Replaces the content with the first entries of an array (message thread; the array may be
    // longer than the capacity).
    void assign (const juce::Array<T>& values) noexcept
    {
        const auto n = juce::jmin (values.size(), Capacity);

        for (int i = 0; i < n; ++i)
            items[(size_t) i] = values.getUnchecked (i);

        used = n;
    }

    juce::Array<T> toArray() const
    {
        juce::Array<T> result;

        for (int i = 0; i < used; ++i)
            result.add (items[(size_t) i]);

        return result;
    }

    const T* begin() const noexcept { return items.data(); }
    const T* end() const noexcept { return items.data() + used; }

    bool operator== (const KrFixedList& other) const noexcept
    {
        if (used != other.used)
            return false;

        for (int i = 0; i < used; ++i)
            if (! (items[(size_t) i] == other.items[(size_t) i]))
                return false;

        return true;
    }

    bool operator!= (const KrFixedList& other) const noexcept { return ! operator== (other); }

private:
    std::array<T, (size_t) Capacity> items {};
    int used = 0;
};
