/*
 * Interposes the process's pthread mutex lock, trylock and unlock. Each call is forwarded to the
 * next definition found through dlsym(RTLD_NEXT), with bookkeeping in fixed tables around it. On
 * the marked audio thread every mutex taken joins the watched table, and its contended locks and
 * failed tries become Wait entries. On other threads, a first taking of a watched mutex opens a
 * timed entry on a thread-local held stack; releasing closes it, and released writes a Hold once
 * the real unlock has returned. The public functions read the tables back, while reset,
 * markAudioThread and the learn and fail pair steer the recording.
 */
#include "bench/host/BenchLockProbe.h"
#include "bench/host/BenchThreadClock.h"
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

// Everything here runs inside every mutex operation of the process: no lock, no allocation, only
// thread-local and atomic state, and fixed-size tables.
namespace
{
using LockFunction = int (*) (pthread_mutex_t*);

// Each pointer is resolved on first use. Two threads racing here both resolve, and both store the
// same pointer.
std::atomic<LockFunction> realLock { nullptr }, realTryLock { nullptr }, realUnlock { nullptr };
// Set by the first interposed pthread_mutex_lock call, which is how isActive learns these
// definitions are the ones the process calls.
std::atomic<bool> called { false };

// Acquire and release pair the pointer's store with its later loads.
LockFunction resolve (std::atomic<LockFunction>& slot, const char* name)
{
    auto function = slot.load (std::memory_order_acquire);

    if (function == nullptr)
    {
        function = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, name));
        slot.store (function, std::memory_order_release);
    }

    return function;
}

// learningTry is one-shot: the audio thread's next trylock exchanges it to false and stores its
// mutex in learntMutex.
std::atomic<bool> learningTry { false };
std::atomic<const void*> learntMutex { nullptr }, failingMutex { nullptr };

constexpr int maxWatched = 64;
// The table is append-only, so an index is a stable lock number. Once 64 mutexes are watched, new
// ones are not added.
std::array<std::atomic<const void*>, maxWatched> watched {};
std::array<std::atomic<int>, maxWatched> watchedDepth {};
std::array<std::atomic<long>, maxWatched> watchedEnclosedTakes {};
std::atomic<int> numWatched { 0 };

// Where the audio thread first took each watched lock, when asked for (VELAMOR_BENCH_LOCKS).
constexpr int maxFrames = 16;
// Written once for each index, by the single adding thread, before numWatched publishes the index.
std::array<std::array<void*, maxFrames>, maxWatched> takenAt {};
std::array<int, maxWatched> numFramesTakenAt {};
bool recordWhereTaken = false;

// Cumulative since the program began; reset leaves them as they are.
std::atomic<long> triesHeldSoFar { 0 }, sleepsSoFar { 0 };

constexpr size_t maxWaits = 1 << 16;
std::array<BenchLockProbe::Wait, maxWaits> recordedWaits;
// The counter keeps rising past maxWaits; only the first 65536 waits are stored, and waits()
// clamps to that.
std::atomic<size_t> numWaits { 0 };

constexpr size_t maxHolds = 1 << 20;

// The holders' stacks, one per recorded hold while there is room (VELAMOR_BENCH_HOLDERS).
constexpr int maxHolderFrames = 12;
constexpr size_t maxHolderStacks = 1 << 16;
// Indexed by the hold's slot in recorded, so only holds in the first 65536 slots can carry a
// stack.
std::array<std::array<void*, maxHolderFrames>, maxHolderStacks> holderFrames {};
std::array<int, maxHolderStacks> numHolderFrames {};
bool recordHolders = false;
// Set around backtrace, so a lock call made while the stack is being walked records no stack of
// its own.
thread_local bool insideProbe = false;
std::array<BenchLockProbe::Hold, maxHolds> recorded;
std::atomic<size_t> numRecorded { 0 };

struct Counts
{
    long faults = 0, majorFaults = 0, voluntary = 0, involuntary = 0;
};

Counts countsOfThisThread()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    // faults counts minor and major faults together, as the Hold fields expect.
    return { usage.ru_minflt + usage.ru_majflt, usage.ru_majflt, usage.ru_nvcsw, usage.ru_nivcsw };
}

// One entry per distinct mutex this thread holds, in taking order; recursion counts nested takings
// of the same mutex.
struct Held
{
    const void* mutex;
    int recursion;
    int watchedIndex; // -1: not timed
    std::int64_t startWall, startCpu, probeTimeAtStart;
    Counts startCounts;
    std::int64_t nestedWaitAtStart;
    int nestedWaitsAtStart;
    std::array<void*, maxHolderFrames> frames;
    int numFrames;
};

constexpr int maxHeld = 32;
thread_local bool isAudioThread = false;
thread_local std::array<Held, maxHeld> held;
// At most 32 entries. A mutex taken beyond that gets no entry, so its release finds none and it is
// never timed.
thread_local int numHeld = 0;

// The probe's own time inside the holds it times (the locks taken and released in them, its
// clock reads for the nested holds), taken out of their figures.
thread_local int numTimed = 0;
// Grows only while numTimed > 0. Each hold subtracts the part that accrued between its taking and
// its release.
thread_local std::int64_t probeTime = 0;

// The time this thread slept on contended mutexes while inside a timed hold.
thread_local std::int64_t nestedWaitTime = 0;
thread_local int nestedWaitCount = 0;

int findWatched (const void* mutex)
{
    // The acquire pairs with watch's release store, so relaxed loads of slots below count see
    // their mutex.
    const auto count = numWatched.load (std::memory_order_acquire);

    for (int i = 0; i < count; ++i)
        if (watched[(size_t) i].load (std::memory_order_relaxed) == mutex)
            return i;

    return -1;
}

void watch (const void* mutex, int depth)
{
    // A duplicate is ignored, so the depth and stack from the first taking stay.
    if (findWatched (mutex) >= 0)
        return;

    // Only the audio thread adds: one writer.
    const auto index = numWatched.load (std::memory_order_relaxed);

    // Stopping here leaves the mutex unwatched, so findWatched keeps returning -1 for it.
    if (index >= maxWatched)
        return;

    watched[(size_t) index].store (mutex, std::memory_order_relaxed);
    watchedDepth[(size_t) index].store (depth, std::memory_order_relaxed);

    if (recordWhereTaken)
        numFramesTakenAt[(size_t) index] = backtrace (takenAt[(size_t) index].data(), maxFrames);

    // Published last, so no reader sees an index whose mutex is not yet stored.
    numWatched.store (index + 1, std::memory_order_release);
}

// Counts the probe's time in the calls made inside timed holds.
struct ProbeTime
{
    // Counting happens only while a timed hold is open on this thread. For example, 3 µs of probe
    // time spent inside a hold of 50 µs wall time leaves 47 µs recorded.
    ProbeTime() : counting (numTimed > 0), start (counting ? benchNanoseconds (CLOCK_MONOTONIC) : 0) {}

    ~ProbeTime()
    {
        if (counting)
            probeTime += benchNanoseconds (CLOCK_MONOTONIC) - start;
    }

    const bool counting;
    const std::int64_t start;
};

// The holding thread's CPU clock and page faults (each read a system call, microseconds on a
// virtual machine) are read as little inside the hold as can be: the faults before the lock is
// taken, the CPU clock once it is taken (a thread waiting for a lock may spin), both again after
// it is released, so the figures hold the release too.
struct OutsideReadings
{
    bool timed = false;
    Counts counts;
    std::array<void*, maxHolderFrames> frames {};
    int numFrames = 0;
};

bool isTimedHoldOf (const void* mutex)
{
    // Only other threads' first takings of a watched mutex are timed.
    if (isAudioThread || findWatched (mutex) < 0)
        return false;

    for (int i = 0; i < numHeld; ++i)
        if (held[(size_t) i].mutex == mutex)
            return false; // a recursive taking: the hold is timed already

    return true;
}

OutsideReadings readBeforeTaking (const void* mutex)
{
    const ProbeTime probe;

    if (! isTimedHoldOf (mutex))
        return {};

    OutsideReadings readings { true, countsOfThisThread() };

    if (recordHolders && ! insideProbe)
    {
        insideProbe = true;
        readings.numFrames = backtrace (readings.frames.data(), maxHolderFrames);
        insideProbe = false;
    }

    return readings;
}

void taken (pthread_mutex_t* mutex, const OutsideReadings& before)
{
    const ProbeTime probe;

    // Searching from the innermost entry, a recursive taking only raises the entry's count.
    for (int i = numHeld - 1; i >= 0; --i)
    {
        if (held[(size_t) i].mutex == mutex)
        {
            ++held[(size_t) i].recursion;
            return;
        }
    }

    // The entry is dropped when the stack is full, so the matching unlock finds nothing.
    if (numHeld == maxHeld)
        return;

    auto& entry = held[(size_t) numHeld];
    entry.mutex = mutex;
    entry.recursion = 1;
    entry.watchedIndex = -1;
    entry.numFrames = 0;

    if (isAudioThread)
    {
        // depth is the number of locks already held. Taking the model lock while the callback lock
        // sits at held[0] adds 1 to the callback lock's enclosedTakes.
        watch (mutex, numHeld);

        if (numHeld > 0)
            if (const auto outermost = findWatched (held[0].mutex); outermost >= 0)
                watchedEnclosedTakes[(size_t) outermost].fetch_add (1, std::memory_order_relaxed);
    }
    else if (before.timed)
    {
        entry.watchedIndex = findWatched (mutex);
        entry.startCounts = before.counts;
        entry.frames = before.frames;
        entry.numFrames = before.numFrames;
        entry.nestedWaitAtStart = nestedWaitTime;
        entry.nestedWaitsAtStart = nestedWaitCount;
        // Read after the real lock has returned, so the time spent waiting to get the lock is not
        // in wallUs or cpuUs.
        entry.startWall = benchNanoseconds (CLOCK_MONOTONIC);
        entry.startCpu = benchNanoseconds (CLOCK_THREAD_CPUTIME_ID);
        entry.probeTimeAtStart = probeTime;
        // Makes ProbeTime count on this thread, and lets pthread_mutex_lock time this thread's
        // nested waits when holders are recorded.
        ++numTimed;
    }

    ++numHeld;
}

// What a release leaves to record once the lock is released.
struct Ending
{
    int watchedIndex = -1;
    std::int64_t wall = 0, startWall = 0, startCpu = 0, nested = 0, nestedWait = 0;
    int nestedWaits = 0;
    Counts startCounts;
    std::array<void*, maxHolderFrames> frames {};
    int numFrames = 0;
};

// Runs before the real unlock, so the wall clock read here marks the end of the hold.
Ending releasing (pthread_mutex_t* mutex)
{
    const ProbeTime probe;

    for (int i = numHeld - 1; i >= 0; --i)
    {
        auto& entry = held[(size_t) i];

        if (entry.mutex != mutex)
            continue;

        // An inner release of a recursive taking only decrements; the hold ends with the outermost
        // release.
        if (--entry.recursion > 0)
            return {};

        Ending ending;

        if (entry.watchedIndex >= 0)
        {
            ending.nested = probeTime - entry.probeTimeAtStart;
            // Wall time minus the probe's own time spent inside the hold.
            ending.wall = benchNanoseconds (CLOCK_MONOTONIC) - entry.startWall - ending.nested;
            ending.watchedIndex = entry.watchedIndex;
            ending.startCpu = entry.startCpu;
            ending.startWall = entry.startWall;
            ending.startCounts = entry.startCounts;
            ending.frames = entry.frames;
            ending.numFrames = entry.numFrames;
            ending.nestedWait = nestedWaitTime - entry.nestedWaitAtStart;
            ending.nestedWaits = nestedWaitCount - entry.nestedWaitsAtStart;
            --numTimed;
        }

        // Shifting later entries down keeps held in taking order when a lock is released out of
        // order.
        for (int j = i; j + 1 < numHeld; ++j)
            held[(size_t) j] = held[(size_t) j + 1];

        --numHeld;
        return ending;
    }

    // A mutex with no entry (stack full, or taken before this thread recorded it) gives an empty
    // Ending, which released ignores.
    return {};
}

// Runs after the real unlock, so its system calls and table writes fall outside the hold, while
// its CPU and count readings include the release.
void released (const Ending& ending)
{
    if (ending.watchedIndex < 0)
        return;

    const ProbeTime probe;
    const auto cpu = benchNanoseconds (CLOCK_THREAD_CPUTIME_ID) - ending.startCpu - ending.nested;
    const auto counts = countsOfThisThread();
    // The slot is claimed even past maxHolds, so numRecorded can exceed the table size; holds()
    // clamps to it.
    const auto slot = numRecorded.fetch_add (1, std::memory_order_relaxed);

    if (slot >= maxHolds)
        return;

    auto& hold = recorded[slot];
    hold = { ending.watchedIndex, (float) ending.wall / 1000.0f, (float) cpu / 1000.0f,
             (int) (counts.faults - ending.startCounts.faults), (int) gettid() };
    hold.startNs = ending.startWall;
    hold.voluntarySwitches = (int) (counts.voluntary - ending.startCounts.voluntary);
    hold.involuntarySwitches = (int) (counts.involuntary - ending.startCounts.involuntary);
    hold.majorFaults = (int) (counts.majorFaults - ending.startCounts.majorFaults);
    hold.nestedWaits = ending.nestedWaits;
    hold.nestedWaitUs = (float) ending.nestedWait / 1000.0f;

    // hold.stack equals slot, so holderStacks()[stack] returns this hold's frames.
    if (ending.numFrames > 0 && slot < maxHolderStacks)
    {
        holderFrames[slot] = ending.frames;
        numHolderFrames[slot] = ending.numFrames;
        hold.stack = (int) slot;
    }
}
// The audio thread found the lock held and slept until it got it (the lock is watched once
// taken, so a wait at its first taking counts too); with no time, its own try found it held.
void recordWait (pthread_mutex_t* mutex, std::int64_t nanoseconds, const void* caller = nullptr)
{
    // A negative time marks a failed try and counts in triesHeldSoFar; any other time counts as a
    // sleep.
    ++(nanoseconds < 0 ? triesHeldSoFar : sleepsSoFar);
    const auto slot = numWaits.fetch_add (1, std::memory_order_relaxed);
    auto index = findWatched (mutex);

    // A mutex first met in a wait is watched here, so the Wait has a lock number. Its depth is the
    // number of locks held at that moment.
    if (index < 0)
    {
        watch (mutex, numHeld);
        index = findWatched (mutex);
    }

    // A tryOnly wait stores 0 µs, because the negative time is clamped.
    if (slot < maxWaits)
        recordedWaits[slot] = { index, (float) std::max ((std::int64_t) 0, nanoseconds) / 1000.0f, nanoseconds < 0,
                                benchNanoseconds (CLOCK_MONOTONIC), caller };
}
} // namespace

extern "C"
{
int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (! called.load (std::memory_order_relaxed))
        called.store (true, std::memory_order_relaxed);

    const auto before = readBeforeTaking (mutex);
    const auto timingNested = ! isAudioThread && recordHolders && numTimed > 0;
    // Other threads start with EBUSY, so they go straight to the blocking lock with no try first.
    auto result = isAudioThread || timingNested ? resolve (realTryLock, "pthread_mutex_trylock") (mutex) : EBUSY;

    if (result == EBUSY)
    {
        const auto waitStart = isAudioThread || timingNested ? benchNanoseconds (CLOCK_MONOTONIC) : 0;
        result = resolve (realLock, "pthread_mutex_lock") (mutex);

        // The audio thread's wait is recorded whether the lock then succeeded or not, together
        // with the caller's return address.
        if (isAudioThread)
            recordWait (mutex, benchNanoseconds (CLOCK_MONOTONIC) - waitStart, __builtin_return_address (0));
        else if (timingNested)
        {
            nestedWaitTime += benchNanoseconds (CLOCK_MONOTONIC) - waitStart;
            ++nestedWaitCount;
        }
    }

    // Only a success pushes an entry, so a failed lock leaves held unchanged.
    if (result == 0)
        taken (mutex, before);

    return result;
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    if (isAudioThread)
    {
        if (learningTry.exchange (false, std::memory_order_relaxed))
            learntMutex.store (mutex, std::memory_order_relaxed);

        // A forced failure never calls the real trylock, so the mutex stays free, and it counts as
        // a try that found the lock held.
        if (mutex == failingMutex.load (std::memory_order_relaxed))
        {
            recordWait (mutex, -1);
            return EBUSY;
        }
    }

    const auto before = readBeforeTaking (mutex);
    const auto result = resolve (realTryLock, "pthread_mutex_trylock") (mutex);

    if (result == 0)
        taken (mutex, before);
    else if (isAudioThread)
        recordWait (mutex, -1);

    return result;
}

int pthread_mutex_unlock (pthread_mutex_t* mutex)
{
    const auto ending = releasing (mutex);
    // Closing the hold before the real unlock and recording it after keeps the recording's own
    // work out of the hold.
    const auto result = resolve (realUnlock, "pthread_mutex_unlock") (mutex);
    released (ending);
    return result;
}
}

bool BenchLockProbe::isActive()
{
    return called.load();
}

void BenchLockProbe::markAudioThread()
{
    // recordWhereTaken is global and is read by watch, while isAudioThread below marks only the
    // calling thread.
    recordWhereTaken = std::getenv ("VELAMOR_BENCH_LOCKS") != nullptr;

    // The first call loads what unwinding needs: not inside a lock call.
    if (recordWhereTaken)
    {
        void* frames[maxFrames];
        backtrace (frames, maxFrames);
    }

    isAudioThread = true;
}

void BenchLockProbe::reset()
{
    // The first backtrace loads the unwinder: here, outside every lock call.
    if (std::getenv ("VELAMOR_BENCH_HOLDERS") != nullptr && ! recordHolders)
    {
        void* frames[maxHolderFrames];
        backtrace (frames, maxHolderFrames);
        recordHolders = true;
    }

    // The table is written through once, so that recording never faults a page in a hold.
    static const bool touched = [] {
        recorded.fill ({});
        return true;
    }();
    (void) touched;
    // The watched table and the try and sleep counters are left as they are.
    numRecorded.store (0);
    numWaits.store (0);
}

long BenchLockProbe::audioTriesHeld()
{
    return triesHeldSoFar.load();
}

long BenchLockProbe::audioSleeps()
{
    return sleepsSoFar.load();
}

std::vector<BenchLockProbe::Hold> BenchLockProbe::holds()
{
    // Clamped because numRecorded keeps counting past the table.
    const auto count = std::min (numRecorded.load(), maxHolds);
    return { recorded.begin(), recorded.begin() + (std::ptrdiff_t) count };
}

std::vector<BenchLockProbe::Wait> BenchLockProbe::waits()
{
    const auto count = std::min (numWaits.load(), maxWaits);
    return { recordedWaits.begin(), recordedWaits.begin() + (std::ptrdiff_t) count };
}

std::vector<BenchLockProbe::Lock> BenchLockProbe::locks()
{
    std::vector<Lock> result;

    // numWatched is reloaded each pass, so locks added meanwhile are included. takenAt is empty
    // unless VELAMOR_BENCH_LOCKS was set.
    for (int i = 0; i < numWatched.load(); ++i)
    {
        const auto& frames = takenAt[(size_t) i];
        result.push_back ({ watchedDepth[(size_t) i].load(), watchedEnclosedTakes[(size_t) i].load(), { frames.begin(), frames.begin() + numFramesTakenAt[(size_t) i] } });
    }

    return result;
}

std::vector<std::vector<void*>> BenchLockProbe::holderStacks()
{
    std::vector<std::vector<void*>> result;
    // An index that stored no stack yields an empty vector.
    const auto count = std::min (numRecorded.load(), maxHolderStacks);

    for (size_t i = 0; i < count; ++i)
        result.emplace_back (holderFrames[i].begin(), holderFrames[i].begin() + numHolderFrames[i]);

    return result;
}

int BenchLockProbe::callbackLock()
{
    const auto all = locks();
    int found = -1;

    // Among locks first taken with none held, picks the one with the most enclosed takes; a tie
    // keeps the earlier lock number.
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].depth == 0 && (found < 0 || all[i].enclosedTakes > all[(size_t) found].enclosedTakes))
            found = (int) i;

    return found;
}

void BenchLockProbe::learnNextTry()
{
    // Cleared before arming, so learntTry reads null until a new try has been seen.
    learntMutex.store (nullptr);
    learningTry.store (true);
}

const void* BenchLockProbe::learntTry()
{
    return learntMutex.load();
}

void BenchLockProbe::failTriesOf (const void* mutex)
{
    // Storing null stops the forced failures.
    failingMutex.store (mutex);
}
