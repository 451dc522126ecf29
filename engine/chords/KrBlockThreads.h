#pragma once

#include <JuceHeader.h>
#include <array>
#include <atomic>

// The threads that have run a block of one instance. A host may give each cycle to another of
// its audio threads (a graph of threads, a pool), and sets the cycle's parameters on that thread
// before its block: a thread found here is known to be one without asking the framework (whose
// answer takes a lock), not only the one that ran the last block. Marking and asking never wait
// and never allocate. When more threads than it has room for have run blocks, the one marked
// longest ago makes room (a host's audio threads run blocks again and again and are marked
// again; threads that ended are not).
class KrBlockThreads
{
public:
    static constexpr int capacity = 32;

    // At the start of every block.
    void markThisThread() noexcept;

    bool isThisThreadOne() const noexcept;

private:
    bool holds (juce::Thread::ThreadID thread) const noexcept;

    std::array<std::atomic<juce::Thread::ThreadID>, capacity> threads {};
    std::atomic<juce::uint32> numMarked { 0 };
};
