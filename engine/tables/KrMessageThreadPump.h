#pragma once

#include "engine/tables/KrCallbackLockHold.h"
#include "engine/tables/KrPostedCallQueue.h"
#include <memory>
#include <unordered_map>

class KrMessageThreadPump;

// An object that other threads post calls to, to be run on the message thread. Registered with
// the process's pump for its whole life; calls still queued when it goes are dropped. It ends on
// the message thread or while that thread is locked (as a VST3 host on Linux ends a plug-in):
// until then one of its calls may be running there, and the last target ends the pump's timer.
class KrPostTarget
{
public:
    KrPostTarget();
    virtual ~KrPostTarget();

    // Whether the calling thread is the message thread. An audio block is never told it is (its
    // calls are queued, which is always safe) without asking the framework, whose answer takes a
    // lock without priority inheritance that the message thread takes all the time.
    static bool isMessageThread() noexcept;

protected:
    // Queues a call taking this target (any thread): no lock, no allocation and no message while
    // the pump's queue has room, so the audio thread may post. False when the call was dropped
    // (a thread that plays blocks found no room): the caller keeps what it meant for a later post.
    template <typename Callable>
    bool postToMessageThread (Callable&& callable);

    // Every derived class calls this first in its destructor, so that no queued call reaches a
    // half-destroyed target. Waits for calls running on the message thread at that moment.
    void stopReceivingPosts();

    KrMessageThreadPump& getPump() const noexcept { return *pump; }

private:
    std::shared_ptr<KrMessageThreadPump> pump;
    juce::uint64 id = 0;
};

// One queue and one timer on the message thread for the whole process. Calls posted from any
// thread to any target run in the order they were posted; a call whose target has gone is
// dropped. Lives while any target does.
//
// The audio thread posts without waking anyone, so the timer polls: every 10 ms while calls
// arrive, every 100 ms once a second has passed without any. An open editor drains the queue at
// each frame of its display as well, so what it shows never waits for the slower rate.
class KrMessageThreadPump : private juce::Timer,
                            public std::enable_shared_from_this<KrMessageThreadPump>
{
public:
    static constexpr int intervalMs = 10;
    static constexpr int quietIntervalMs = 100;
    static constexpr int quietTicksBeforeSlowing = 1000 / intervalMs;
    // Room for a few hundred milliseconds of dense notes while the message thread is busy; beyond
    // it calls go to a locked overflow list (which allocates) rather than being lost, except
    // those of a thread that plays audio blocks, which never waits for that lock nor allocates:
    // beyond the room its calls are dropped, and counted.
    static constexpr size_t queueCapacity = 16384;

    ~KrMessageThreadPump() override;

    static std::shared_ptr<KrMessageThreadPump> getShared();

    // Runs every queued call now (message thread only) and says how many ran; the timer calls
    // it. Cheap when nothing is queued.
    int drainAll();

    // The timer's current period (for tests).
    int getPollIntervalMs() const noexcept { return getTimerInterval(); }

    // How many calls the calling thread has queued so far (tests count what a lock hold posts).
    static juce::uint64 countPostsFromThisThread() noexcept { return postsFromThisThread; }

    // How many calls of audio blocks found no room and were dropped, in the whole process.
    juce::uint64 getCallsDroppedFromBlocks() const noexcept { return droppedFromBlocks.load(); }

    // Registry of targets (any thread but the audio thread).
    juce::uint64 add (KrPostTarget* target);
    void remove (juce::uint64 id);

    // False when the call was dropped (only ever a call of a thread that plays blocks).
    template <typename Callable>
    bool post (juce::uint64 targetId, Callable&& callable)
    {
        ++postsFromThisThread;
        auto call = [targetId, c = std::forward<Callable> (callable)] (KrMessageThreadPump& pump) mutable {
            if (auto* target = pump.findTarget (targetId))
                c (*target);
        };

        if (! KrCallbackLockHold::runsBlocks())
        {
            queue.push (std::move (call));
            return true;
        }

        if (queue.tryPush (std::move (call)))
            return true;

        droppedFromBlocks.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

private:
    KrMessageThreadPump() = default;
    void timerCallback() override;
    KrPostTarget* findTarget (juce::uint64 id) const;

    static inline thread_local juce::uint64 postsFromThisThread = 0;

    juce::CriticalSection lock;
    std::unordered_map<juce::uint64, KrPostTarget*> targets;
    juce::uint64 nextId = 1;
    int quietTicks = 0;
    std::atomic<juce::uint64> droppedFromBlocks { 0 };
    KrPostedCallQueue<KrMessageThreadPump, 112> queue { queueCapacity };
};

template <typename Callable>
bool KrPostTarget::postToMessageThread (Callable&& callable)
{
    return pump->post (id, std::forward<Callable> (callable));
}
