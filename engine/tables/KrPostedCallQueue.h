#pragma once

#include <JuceHeader.h>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// A call with one argument of type Arg&, stored inside the object itself (no heap), so that a
// queue of them can be filled from the audio thread.
template <typename Arg, size_t StorageSize = 80>
class KrInplaceCall
{
public:
    KrInplaceCall() = default;
    KrInplaceCall (const KrInplaceCall&) = delete;
    KrInplaceCall& operator= (const KrInplaceCall&) = delete;

    KrInplaceCall (KrInplaceCall&& other) noexcept { takeFrom (other); }

    KrInplaceCall& operator= (KrInplaceCall&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            takeFrom (other);
        }
        return *this;
    }

    ~KrInplaceCall() { reset(); }

    template <typename Callable>
    void emplace (Callable&& callable)
    {
        using Stored = std::decay_t<Callable>;
        static_assert (sizeof (Stored) <= StorageSize, "Capture less: posted calls must fit their slot");
        static_assert (alignof (Stored) <= alignof (std::max_align_t), "Over-aligned capture");

        reset();
        new (storage) Stored (std::forward<Callable> (callable));
        operations = &operationsFor<Stored>;
    }

    bool isEmpty() const noexcept { return operations == nullptr; }

    // Writes the empty slot's storage once, so that its pages are in memory before any call is
    // stored there (a first write faults the page in, which takes the kernel microseconds).
    void touchStorage() noexcept
    {
        jassert (isEmpty());
        std::memset (storage, 0, sizeof (storage));
    }

    void operator() (Arg& argument)
    {
        if (operations != nullptr)
            operations->invoke (storage, argument);
    }

    void reset() noexcept
    {
        if (operations != nullptr)
            operations->destroy (storage);

        operations = nullptr;
    }

private:
    struct Operations
    {
        void (*invoke) (void*, Arg&);
        void (*destroy) (void*) noexcept;
        void (*move) (void* from, void* to) noexcept;
    };

    template <typename Stored>
    static inline const Operations operationsFor {
        [] (void* self, Arg& argument) { (*static_cast<Stored*> (self)) (argument); },
        [] (void* self) noexcept { static_cast<Stored*> (self)->~Stored(); },
        [] (void* from, void* to) noexcept { new (to) Stored (std::move (*static_cast<Stored*> (from))); }
    };

    void takeFrom (KrInplaceCall& other) noexcept
    {
        if (other.operations != nullptr)
        {
            other.operations->move (other.storage, storage);
            operations = other.operations;
            other.reset();
        }
    }

    alignas (std::max_align_t) unsigned char storage[StorageSize];
    const Operations* operations = nullptr;
};

// A bounded multi-producer, single-consumer queue of posted calls. Producers (audio, pool and
// device threads) never block and never allocate while the ring has room. When it is full the
// call goes to an overflow list under a mutex, and every later call follows it there until the
// consumer has drained it, so calls from one thread keep their order. A producer that must never
// wait (an audio thread) uses tryPush, which only ever uses the ring.
template <typename Arg, size_t StorageSize = 80>
class KrPostedCallQueue
{
public:
    using Call = KrInplaceCall<Arg, StorageSize>;

    explicit KrPostedCallQueue (size_t capacityPowerOfTwo = 256)
        : slots ((size_t) juce::nextPowerOfTwo ((int) juce::jmax ((size_t) 2, capacityPowerOfTwo))),
          mask (slots.size() - 1)
    {
        // Every page of the ring is written here, once: a call pushed later, from the audio
        // thread or under a lock it waits for, never faults a page in.
        for (size_t i = 0; i < slots.size(); ++i)
        {
            slots[i].sequence.store (i, std::memory_order_relaxed);
            slots[i].call.touchStorage();
        }
    }

    template <typename Callable>
    void push (Callable&& callable)
    {
        if (! overflowActive.load (std::memory_order_acquire) && tryPushToRing (callable))
            return;

        std::lock_guard<std::mutex> lock (overflowMutex);
        overflowActive.store (true, std::memory_order_release);
        overflow.emplace_back();
        overflow.back().emplace (std::forward<Callable> (callable));
    }

    // Into the ring alone: false, with nothing queued, when the ring is full or the overflow is
    // in use (a call in the ring would then pass older ones). No lock, no allocation.
    template <typename Callable>
    bool tryPush (Callable&& callable)
    {
        return ! overflowActive.load (std::memory_order_acquire) && tryPushToRing (callable);
    }

    // Consumer side: whether a call is queued, at the cost of two atomic reads (no lock).
    bool hasCalls() const noexcept
    {
        const auto& slot = slots[dequeuePosition & mask];
        return (intptr_t) slot.sequence.load (std::memory_order_acquire) - (intptr_t) (dequeuePosition + 1) >= 0
               || overflowActive.load (std::memory_order_acquire);
    }

    // Consumer side: moves the oldest call into `out`; false when nothing is queued.
    bool pop (Call& out)
    {
        if (popFromRing (out))
            return true;

        std::lock_guard<std::mutex> lock (overflowMutex);

        // Only once the ring is empty may the overflow go: its calls are younger.
        if (popFromRing (out))
            return true;

        if (overflow.empty())
        {
            overflowActive.store (false, std::memory_order_release);
            return false;
        }

        out = std::move (overflow.front());
        overflow.pop_front();

        if (overflow.empty())
            overflowActive.store (false, std::memory_order_release);

        return true;
    }

private:
    struct Slot
    {
        std::atomic<size_t> sequence { 0 };
        Call call;
    };

    template <typename Callable>
    bool tryPushToRing (Callable& callable)
    {
        auto position = enqueuePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& slot = slots[position & mask];
            const auto sequence = slot.sequence.load (std::memory_order_acquire);
            const auto difference = (intptr_t) sequence - (intptr_t) position;

            if (difference == 0)
            {
                if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    slot.call.emplace (std::move (callable));
                    slot.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false; // full
            }
            else
            {
                position = enqueuePosition.load (std::memory_order_relaxed);
            }
        }
    }

    bool popFromRing (Call& out)
    {
        auto& slot = slots[dequeuePosition & mask];
        const auto sequence = slot.sequence.load (std::memory_order_acquire);

        if ((intptr_t) sequence - (intptr_t) (dequeuePosition + 1) < 0)
            return false;

        out = std::move (slot.call);
        slot.sequence.store (dequeuePosition + mask + 1, std::memory_order_release);
        ++dequeuePosition;
        return true;
    }

    std::vector<Slot> slots;
    const size_t mask;
    std::atomic<size_t> enqueuePosition { 0 };
    size_t dequeuePosition = 0;

    std::atomic<bool> overflowActive { false };
    std::mutex overflowMutex;
    std::deque<Call> overflow;

    JUCE_DECLARE_NON_COPYABLE (KrPostedCallQueue)
};
