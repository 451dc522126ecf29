#pragma once

#include <atomic>

// A value that chord building writes on the audio thread (under the chords model's lock) and the
// editor reads without that lock to draw it: loads and stores are relaxed atomics, so such a read
// is at worst one update stale, never a data race. Unlike std::atomic it copies with the record
// that holds it (pad copies, undo snapshots), and it reads and assigns like the plain value.
template <typename T>
class KrRelaxedAtomic
{
public:
    KrRelaxedAtomic (T initial = T()) noexcept : value (initial) {}
    KrRelaxedAtomic (const KrRelaxedAtomic& other) noexcept : value (other.load()) {}

    KrRelaxedAtomic& operator= (const KrRelaxedAtomic& other) noexcept
    {
        store (other.load());
        return *this;
    }

    KrRelaxedAtomic& operator= (T newValue) noexcept
    {
        store (newValue);
        return *this;
    }

    operator T() const noexcept { return load(); }

    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
};

// The plain type of a field: T for a KrRelaxedAtomic<T>, else the type itself.
template <typename T>
struct KrPlainValue
{
    using type = T;
};

template <typename T>
struct KrPlainValue<KrRelaxedAtomic<T>>
{
    using type = T;
};
