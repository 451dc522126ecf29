#pragma once

#include "host/HostedPlugin.h"
#include <pthread.h>
#include <thread>

// The hosted plug-in's chords-model lock, held for real by a thread of the test, as the
// plug-in's editor, an undo step or a preset put in place holds it: a block that tries it then
// holds its input back, a host parameter set on an audio thread waits for a block.
//
// The test program stands its own pthread_mutex_trylock in front of the C library's (or a
// sanitizer's in front of that), exported so that the hosted plug-in's calls reach it too, and
// learns the lock as the first one the plug-in's module tries in a block that brings no
// parameter change: the block's try of its model. It stands its own pthread_mutex_lock there
// too, to count the plug-in's waits on a thread the test watches.
class PluginModelLock
{
public:
    // Runs one block without input on the calling thread to learn the lock; throws when the
    // plug-in tried none.
    explicit PluginModelLock (HostedPlugin& plugin);
    ~PluginModelLock();

    // Held on a thread of its own from hold() (which returns once it holds) to release().
    void hold();
    void release();

    // The calls of the plug-in on threads that watch its waits (below) that found a lock of
    // its held and slept until they got it, any lock of the plug-in's, since the program began.
    static int waitsOnWatchedThreads();

    // While it lives, the plug-in's waits for its locks on the calling thread are counted.
    class WatchedThread
    {
    public:
        WatchedThread();
        ~WatchedThread();
        WatchedThread (const WatchedThread&) = delete;
        WatchedThread& operator= (const WatchedThread&) = delete;
    };

    // From now on, while hold() does not hold the lock, the plug-in's tries of it on the thread
    // that learned it wait for any other holder (the plug-in's message thread putting a state
    // in place, telling its listeners): that thread's blocks then wait only when the test says,
    // whatever else a busy machine keeps waiting. One lock at a time.
    void letOtherHoldersBeWaitedFor();

private:
    pthread_mutex_t* mutex = nullptr;
    std::thread::id learnedOn;
    std::thread holder;
    juce::WaitableEvent held, letGo;

    JUCE_DECLARE_NON_COPYABLE (PluginModelLock)
};
