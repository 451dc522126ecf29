#pragma once

#include <cstdint>
#include <vector>

// An independent probe of the locks the host's audio thread takes. This program defines
// pthread_mutex_lock, pthread_mutex_trylock and pthread_mutex_unlock (and exports them), so every
// mutex the loaded plug-in locks, JUCE's critical sections included, goes through here first,
// whatever code takes it: the plug-in's own holds, JUCE's wrapper's, the host's. Each mutex the
// audio thread takes becomes a watched lock; every hold of a watched lock by another thread is
// timed from its taking to its release in wall time, in the holding thread's CPU time and in the
// page faults the holding thread took meanwhile. The plug-in's own probe counts only the holds of
// the callback lock that it makes itself; this one sees every hold of every lock a block waits
// for. The audio thread's own waits are timed too: each of its lock calls first tries the lock,
// and only when another thread holds it is the wait for it timed.
class BenchLockProbe
{
public:
    struct Hold
    {
        int lock = 0;       // the watched lock's number, in the order the audio thread first took them
        float wallUs = 0;   // taken to released
        float cpuUs = 0;    // of the holding thread
        int pageFaults = 0; // minor and major, of the holding thread
        int thread = 0;     // the holding thread's id
        // When VELAMOR_BENCH_HOLDERS is set: the hold's start (monotonic, ns), the holder's
        // voluntary and involuntary context switches and major faults meanwhile, and its time
        // asleep on other mutexes it took inside the hold (contended ones only).
        std::int64_t startNs = 0;
        int voluntarySwitches = 0, involuntarySwitches = 0, majorFaults = 0;
        int nestedWaits = 0;
        float nestedWaitUs = 0;
        int stack = -1; // index into holderStacks(), -1 when not recorded
    };

    // A wait of the audio thread for a lock another thread held; or, with no time, a try of the
    // audio thread's own that found the lock held (a block that then played later).
    struct Wait
    {
        int lock = 0;
        float wallUs = 0; // from the failed try to the taking
        bool tryOnly = false;
        std::int64_t endNs = 0;       // monotonic, when the audio thread got the lock
        const void* caller = nullptr; // where the audio thread asked for it (a sleep only)
    };

    struct Lock
    {
        // How many locks the audio thread already held when it first took this one, and how
        // often it took another lock while this one was its outermost: the VST3 wrapper's
        // callback lock is the outermost lock of every block, around all of the plug-in's.
        int depth = 0;
        long enclosedTakes = 0;
        // Where the audio thread first took it (return addresses, innermost first), when
        // VELAMOR_BENCH_LOCKS is set.
        std::vector<void*> takenAt;
    };

    // The number of the lock the audio thread holds around the others in its blocks (the
    // processor's callback lock in a VST3 host), -1 before any block.
    static int callbackLock();

    // Whether this program's lock functions are the ones the process calls (they count calls).
    static bool isActive();

    // Marks the calling thread as the audio thread: the locks it takes are watched from then on.
    static void markAudioThread();

    // How many of the audio thread's tries found a lock held, and how many times it slept on
    // one, since the program began (counted whatever the tables hold): a block that holds its
    // input back adds tries and no sleep.
    static long audioTriesHeld();
    static long audioSleeps();

    // Forgets the holds recorded so far (the watched locks stay).
    static void reset();

    // Learns the next mutex the audio thread tries: in a block that brings no parameter change,
    // the plug-in's try of its chords model's lock. Null until it tried one.
    static void learnNextTry();
    static const void* learntTry();

    // While a mutex is named, the audio thread's tries of it fail, as when another thread holds
    // it (null: none fail).
    static void failTriesOf (const void* mutex);

    // The holds of watched locks by other threads since the reset, in the order they ended, and
    // the watched locks.
    static std::vector<Hold> holds();
    static std::vector<Wait> waits();
    static std::vector<Lock> locks();

    // The holders' stacks (return addresses, innermost first, the probe's own frames included),
    // recorded for the first holds when VELAMOR_BENCH_HOLDERS is set.
    static std::vector<std::vector<void*>> holderStacks();
};
