/*
 * Stands the test program's own pthread_mutex_lock and pthread_mutex_trylock in front of the next
 * ones in the symbol lookup order. Each call passes straight through unless it comes from a loaded
 * module on a thread the test has flagged. Constructing a PluginModelLock runs one empty block
 * with firstTried pointing at its mutex field, so the plug-in's first try records the lock. hold()
 * then takes that lock on a holder thread until release(). letOtherHoldersBeWaitedFor() turns the
 * learning thread's tries into waits, and WatchedThread makes the plug-in's waits counted.
 */
#include "host/PluginModelLock.h"
#include "host/FailingTries.h"
#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <stdexcept>

namespace
{
using TryLock = int (*) (pthread_mutex_t*);
using Lock = int (*) (pthread_mutex_t*);

std::atomic<TryLock> realTryLock { nullptr };
std::atomic<Lock> realLock { nullptr };
// Thread-local, like firstTried and triesWaitHere, so a flag set by a test or by the constructor
// affects only calls made on that thread.
thread_local bool waitsWatched = false;
std::atomic<int> watchedWaits { 0 };
// Points at the constructor's mutex field only during its block; it is null at all other times, so
// no try is recorded then.
thread_local pthread_mutex_t** firstTried = nullptr;

// The lock whose tries wait for holders other than the test's own, on one thread.
std::atomic<pthread_mutex_t*> waitedFor { nullptr };
// True from hold() until release() has joined the holder. While it is true, the learning thread's
// tries take the plain path and report EBUSY, rather than waiting for the test's own holder.
std::atomic<bool> heldByTheTest { false };
thread_local bool triesWaitHere = false;

bool waitsForOtherHolders (pthread_mutex_t* mutex)
{
    return triesWaitHere && mutex == waitedFor.load (std::memory_order_acquire)
           && ! heldByTheTest.load (std::memory_order_acquire);
}

// Gives the load base of the object file holding the address, so two addresses compare equal
// exactly when they lie in the same module. Gives null when dladdr finds no module.
const void* moduleAt (const void* address)
{
    Dl_info info {};
    return dladdr (address, &info) != 0 ? info.dli_fbase : nullptr;
}

bool isCalledFromALoadedModule (const void* caller)
{
    // The program's own base, found from a function defined here and computed once.
    static const auto* const thisProgram = moduleAt (reinterpret_cast<const void*> (&moduleAt));
    return moduleAt (caller) != thisProgram;
}

template <typename Function>
Function next (std::atomic<Function>& known, const char* name)
{
    // Resolved on first use; two threads resolving at the same time store the same pointer.
    auto function = known.load (std::memory_order_acquire);

    if (function == nullptr)
    {
        function = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        known.store (function, std::memory_order_release);
    }

    return function;
}
} // namespace

// A call of the plug-in's on a watched thread that finds the lock held is a wait: it is counted
// before the thread sleeps, so that a test sees it while the lock is still held.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    const auto real = next (realLock, "pthread_mutex_lock");

    // Calls from this program, and calls on unwatched threads, go straight through; the holder
    // thread's lock in hold() is one of them.
    if (! waitsWatched || ! isCalledFromALoadedModule (__builtin_return_address (0)))
        return real (mutex);

    // A lock the try gets at once is no wait, so it is not counted.
    if (next (realTryLock, "pthread_mutex_trylock") (mutex) == 0)
        return 0;

    ++watchedWaits;
    return real (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    const auto real = next (realTryLock, "pthread_mutex_trylock");

    const auto* const caller = __builtin_return_address (0);

    // A test may make the plug-in's tries fail on its thread (host/FailingTries.h).
    if (FailingTries::isActiveHere() && FailingTries::failsThisTry (isCalledFromALoadedModule (caller)))
        return EBUSY;

    // Only the plug-in's first try is kept, because the check needs *firstTried to be still null.
    if (firstTried != nullptr && *firstTried == nullptr && isCalledFromALoadedModule (caller))
        *firstTried = mutex;

    // Goes through this file's pthread_mutex_lock, so a wait here is counted on a watched thread;
    // on success it returns 0, as a granted try would.
    if (waitsForOtherHolders (mutex) && isCalledFromALoadedModule (caller))
        return pthread_mutex_lock (mutex);

    return real (mutex);
}

PluginModelLock::PluginModelLock (HostedPlugin& plugin)
{
    firstTried = &mutex;
    plugin.process (juce::MidiBuffer());
    firstTried = nullptr;
    learnedOn = std::this_thread::get_id();

    if (mutex == nullptr)
        throw std::runtime_error ("the plug-in's block tried no lock");
}

PluginModelLock::~PluginModelLock()
{
    release();

    if (waitedFor.load() == mutex)
    {
        waitedFor.store (nullptr);
        triesWaitHere = false;
    }
}

int PluginModelLock::waitsOnWatchedThreads()
{
    return watchedWaits.load();
}

PluginModelLock::WatchedThread::WatchedThread()
{
    waitsWatched = true;
}

PluginModelLock::WatchedThread::~WatchedThread()
{
    waitsWatched = false;
}

void PluginModelLock::letOtherHoldersBeWaitedFor()
{
    // triesWaitHere is thread-local, so it has to be set on the thread whose blocks try the lock.
    if (std::this_thread::get_id() != learnedOn)
        throw std::logic_error ("the tries wait on the thread that learned the lock");

    pthread_mutex_t* none = nullptr;

    // Swaps in this mutex only where no lock is set, which keeps one waiting lock at a time.
    if (! waitedFor.compare_exchange_strong (none, mutex))
        throw std::logic_error ("another lock's tries already wait");

    triesWaitHere = true;
}

void PluginModelLock::hold()
{
    // Ends any holder from an earlier hold() first. release() leaves letGo signalled, so both
    // events are reset before the new thread waits on them; without the reset the holder would
    // unlock at once.
    release();
    held.reset();
    letGo.reset();
    // Set before the holder locks, so the learning thread's tries never block on the test's own
    // hold.
    heldByTheTest = true;
    holder = std::thread ([this] {
        pthread_mutex_lock (mutex);
        held.signal();
        letGo.wait (-1);
        pthread_mutex_unlock (mutex);
    });

    // Waits at most 60 seconds for the holder to take the lock.
    if (! held.wait (60000))
        throw std::runtime_error ("the plug-in's model lock could not be taken");
}

void PluginModelLock::release()
{
    // Signalled before the join so the holder leaves its wait; with no holder it only leaves letGo
    // signalled.
    letGo.signal();

    if (holder.joinable())
        holder.join();

    heldByTheTest = false;
}
