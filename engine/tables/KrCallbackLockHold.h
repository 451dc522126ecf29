#pragma once

#include "engine/tables/KrRaisedHold.h"
#include <JuceHeader.h>
#include <cstdint>

// Holds the processor's callback lock while it lives. Every hold of that lock by our code goes
// through here, so that the holds outside an audio block are counted with their length, in wall
// time and in the holding thread's CPU time: the plug-in wrapper holds the lock around every
// block, so each of them stops the host's audio thread for as long as it lasts (the lock lends
// the waiting audio thread's priority to the holder, so the holder's CPU time is what the block
// loses; the rest is the holder waiting for a core). A hold on a thread inside a block (the
// audio thread's own, nested in the wrapper's) costs the audio nothing and is not counted; nor
// is a hold nested in another of the same thread. Counting is four clock reads (of the thread's
// CPU clock, a system call, one inside the hold) and a few relaxed atomic operations: no
// allocation and no lock of its own.
//
// Holds it cannot see: those of JUCE's own code, which never take it through here (the plug-in
// wrapper's and the standalone player's around every block, and suspendProcessing).
class KrCallbackLockHold
{
public:
    explicit KrCallbackLockHold (const juce::CriticalSection& callbackLock) noexcept;
    ~KrCallbackLockHold();

    KrCallbackLockHold (const KrCallbackLockHold&) = delete;
    KrCallbackLockHold& operator= (const KrCallbackLockHold&) = delete;

    // Holds another lock of ours that the blocks take (with a try, such as the chords model's)
    // while it lives, as a hold of the callback lock is held for callAfterRelease: what is put in
    // place under it is told once the thread's outermost hold is released. Not counted. The
    // holder is raised for the hold as a KrRaisedHold is.
    class OfAnotherLock
    {
    public:
        explicit OfAnotherLock (const juce::CriticalSection& lockToHold) noexcept;
        ~OfAnotherLock();

        OfAnotherLock (const OfAnotherLock&) = delete;
        OfAnotherLock& operator= (const OfAnotherLock&) = delete;

    private:
        const KrRaisedHold::Raise raise;
        const juce::CriticalSection& lock;
    };

    // Marks the current thread as running an audio block while it lives.
    class InsideBlock
    {
    public:
        InsideBlock() noexcept;
        ~InsideBlock();

        InsideBlock (const InsideBlock&) = delete;
        InsideBlock& operator= (const InsideBlock&) = delete;

    private:
        const bool wasInside;
    };

    // Whether the calling thread runs an audio block now.
    static bool isInsideBlock() noexcept;

    // Whether the calling thread has run an audio block: a host's audio thread, which also calls
    // into the plug-in between its blocks (parameter changes), where it must not wait either.
    static bool runsBlocks() noexcept;

    // Runs call (context) on this thread right after its outermost hold has released the lock, or
    // at once when the thread holds none: what is put in place under the lock is told from there,
    // so no block waits for the telling. A call already waiting is not added twice; calls run in
    // the order they were added. A few can wait at a time; beyond that a call runs at once.
    using AfterRelease = void (*) (void* context);
    static void callAfterRelease (AfterRelease call, void* context) noexcept;

    // The counted holds of this module since the last reset (in a host: the plug-in's own).
    // Fields are only ever added at the end: a host's benchmark reads them from older builds.
    struct Figures
    {
        std::uint64_t holds = 0;
        std::uint64_t longestNanoseconds = 0;
        std::uint64_t totalNanoseconds = 0;
        std::uint64_t longestCpuNanoseconds = 0; // of the holding thread
        std::uint64_t totalCpuNanoseconds = 0;
    };

    static Figures figures() noexcept;
    static void resetFigures() noexcept;

    // The plug-in module exports its figures as a C function of this name and type, so that a
    // host's benchmark reads them from the loaded module: it fills `into`, then resets them when
    // `reset` is not 0.
    static constexpr const char* exportedFunctionName = "velamorCallbackLockFigures";
    using ExportedFunction = void (*) (Figures* into, int reset);

private:
    const juce::CriticalSection& lock;
    std::int64_t startNanoseconds = -1; // -1: a hold that is not counted
    std::int64_t startCpuNanoseconds = 0;
};
