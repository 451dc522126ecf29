#pragma once

#include "engine/tables/KrPostedCallQueue.h"

// Calls on one target object that must run on the message thread. From the message thread a
// call runs at once; from any other thread it is queued (no allocation while the queue has
// room) and run in order by the message thread. The queue belongs to its owner: destroying the
// owner drops calls that have not run yet, so none reaches a destroyed object.
template <typename Target>
class KrPostedCalls : private juce::AsyncUpdater
{
public:
    explicit KrPostedCalls (Target& t, size_t capacity = 64) : target (t), queue (capacity) {}
    ~KrPostedCalls() override { cancelPendingUpdate(); }

    template <typename Callable>
    void callOnMessageThread (Callable&& callable)
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        {
            callable (target);
            return;
        }

        post (std::forward<Callable> (callable));
    }

    // Always queued, also on the message thread.
    template <typename Callable>
    void post (Callable&& callable)
    {
        queue.push (std::forward<Callable> (callable));
        triggerAsyncUpdate();
    }

    // Runs every queued call now (message thread only).
    void runPending() { handleAsyncUpdate(); }

private:
    void handleAsyncUpdate() override
    {
        typename KrPostedCallQueue<Target>::Call call;

        while (queue.pop (call))
            call (target);
    }

    Target& target;
    KrPostedCallQueue<Target> queue;

    JUCE_DECLARE_NON_COPYABLE (KrPostedCalls)
};
