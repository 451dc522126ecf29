#pragma once

#include "engine/tables/KrMessageThreadPump.h"
#include "engine/tables/KrRaisedHold.h"

// The listener list every model notifies through. Listeners are user-interface objects and only
// ever run on the message thread: `call` runs a pass at once when made on the message thread,
// and from any other thread queues the call with the process's message-thread pump: no
// allocation (while the queue has room), no lock and no message, so the audio thread may
// notify. Queued calls run on the message thread in the order they were made.
//
// Listeners are called in the order they were added. A pass covers the listeners present when
// it starts; one removed during the pass is not called if the pass has not reached it yet.
// Calls still queued when the list is destroyed (with its owner) are dropped: a posted call can
// never reach a destroyed list or owner.
template <typename ListenerType>
class KrListenerList : private KrPostTarget
{
public:
    KrListenerList() = default;

    ~KrListenerList() override
    {
        stopReceivingPosts();

        for (auto* pass = activePasses; pass != nullptr; pass = pass->outer)
            pass->listGone = true;
    }

    void add (ListenerType* listener)
    {
        if (listener != nullptr)
            listeners.addIfNotAlreadyThere (listener);
    }

    void remove (ListenerType* listener)
    {
        const auto index = listeners.indexOf (listener);

        if (index < 0)
            return;

        listeners.remove (index);

        for (auto* pass = activePasses; pass != nullptr; pass = pass->outer)
        {
            if (index < pass->next)
                --pass->next;

            if (index < pass->end)
                --pass->end;
        }
    }

    int size() const noexcept { return listeners.size(); }
    bool contains (ListenerType* listener) const noexcept { return listeners.contains (listener); }

    // The callback is moved into the queued call when posted; its captures must fit a queue slot.
    template <typename Callback>
    void call (Callback&& callback)
    {
        if (isMessageThread())
        {
            // A pass may run inside a raised hold of a model's lock: listeners are not ours to
            // raise.
            const KrRaisedHold::Lower lowered;
            runPass (callback);
            return;
        }

        postToMessageThread ([c = std::forward<Callback> (callback)] (KrPostTarget& target) mutable {
            static_cast<KrListenerList&> (target).runPass (c);
        });
    }

    // Delivers every queued call of the process now (message thread only).
    void deliverPostedCalls() { getPump().drainAll(); }

private:
    struct Pass
    {
        int next;
        int end;
        Pass* outer;
        bool listGone = false;
    };

    template <typename Callback>
    void runPass (Callback& callback)
    {
        Pass pass { 0, listeners.size(), activePasses };
        activePasses = &pass;

        while (pass.next < pass.end)
        {
            auto* listener = listeners.getUnchecked (pass.next++);
            callback (*listener);

            if (pass.listGone)
                return; // a listener destroyed this list's owner
        }

        activePasses = pass.outer;
    }

    juce::Array<ListenerType*> listeners;
    Pass* activePasses = nullptr;

    JUCE_DECLARE_NON_COPYABLE (KrListenerList)
};
