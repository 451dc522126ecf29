#pragma once

#include <JuceHeader.h>

// Holds a lock that the host's audio thread takes in its blocks (the chords model's) while it
// lives, with the calling thread raised above every thread of normal priority for the length of
// the hold. A block that finds the lock held keeps its input back, and past a bound waits for
// the lock; the lock lends the holder the waiting audio thread's priority, but only from then
// on. A holder of normal priority that lost its core to other threads of normal priority (a busy
// machine) kept the lock for as long as it waited for a core again, milliseconds, however short
// its own work. Raised for the hold, it keeps its core while it copies (microseconds), so a block
// finds the lock held for that long at most and no longer reaches the bound.
//
// The raise is to the lowest real-time priority (SCHED_FIFO), taken before the lock and given
// back after its release. Only the outermost raised hold of a thread raises, only a thread of
// normal priority, and never inside a block (no system call there: a block takes the lock with a
// try, and the calls it makes under it nest in that hold). Where the system refuses real-time
// scheduling to the process (no RLIMIT_RTPRIO and no CAP_SYS_NICE), the first refusal is
// remembered and holds are taken as plain holds from then on. Raising is two system calls and
// lowering one, outside the hold.
class KrRaisedHold
{
public:
    explicit KrRaisedHold (const juce::CriticalSection& lockToHold) noexcept;
    ~KrRaisedHold();

    KrRaisedHold (const KrRaisedHold&) = delete;
    KrRaisedHold& operator= (const KrRaisedHold&) = delete;

    // Raises the calling thread for the outermost raised hold, without a lock: for a holder that
    // takes its lock through another type (KrCallbackLockHold::OfAnotherLock).
    class Raise
    {
    public:
        Raise() noexcept;
        ~Raise();

        Raise (const Raise&) = delete;
        Raise& operator= (const Raise&) = delete;

    private:
        int oldPolicy = -1; // -1: nothing to give back
    };

    // Gives the calling thread its own priority back for its life when a raised hold of its
    // raised it, and raises it again after: for code of others run inside a hold (listeners told
    // at once, the host told of a parameter), which may wait in ways a raised thread must not
    // (a spin lock whose owner a raised thread keeps off its core).
    class Lower
    {
    public:
        Lower() noexcept;
        ~Lower();

        Lower (const Lower&) = delete;
        Lower& operator= (const Lower&) = delete;

    private:
        bool lowered = false;
    };

    // Whether the system has refused a raise (the holds are plain holds since).
    static bool wasRefused() noexcept;

    // Whether the calling thread is inside a raised hold (raised or not).
    static bool isInsideAHold() noexcept;

    // Runs call (context) on this thread right after its outermost raised hold has let go of its
    // lock and given the thread its priority back, or at once outside a hold. A call already
    // waiting is not added twice; calls run in the order they were added. A few can wait at a
    // time; beyond that a call runs at once.
    using AfterRelease = void (*) (void* context);
    static void callAfterRelease (AfterRelease call, void* context) noexcept;

private:
    const Raise raise;
    const juce::GenericScopedLock<juce::CriticalSection> hold;
};
