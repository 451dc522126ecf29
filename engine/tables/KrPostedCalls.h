#pragma once

#include "engine/tables/KrMessageThreadPump.h"

// Calls on one target object that must run on the message thread. From the message thread a
// call runs at once; from any other thread it is queued with the process's message-thread pump
// (no allocation while the queue has room) and run in order by the message thread. The queue
// entry belongs to its owner: destroying the owner drops calls that have not run yet, so none
// reaches a destroyed object.
template <typename Target>
class KrPostedCalls : private KrPostTarget
{
public:
    explicit KrPostedCalls (Target& t) : target (t) {}
    ~KrPostedCalls() override { stopReceivingPosts(); }

    template <typename Callable>
    void callOnMessageThread (Callable&& callable)
    {
        if (isMessageThread())
        {
            callable (target);
            return;
        }

        post (std::forward<Callable> (callable));
    }

    // Always queued, also on the message thread. False when the call was dropped: a thread that
    // plays blocks found the queue full. Nothing may then wait for the call to run: what it was
    // to do stays with the caller, for its next post to catch up on.
    template <typename Callable>
    bool post (Callable&& callable)
    {
        return postToMessageThread ([c = std::forward<Callable> (callable)] (KrPostTarget& self) mutable {
            c (static_cast<KrPostedCalls&> (self).target);
        });
    }

    // Runs every queued call of the process now (message thread only).
    void runPending() { getPump().drainAll(); }

private:
    Target& target;

    JUCE_DECLARE_NON_COPYABLE (KrPostedCalls)
};
