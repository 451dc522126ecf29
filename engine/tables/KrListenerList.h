#pragma once

#include "engine/tables/KrPostedCallQueue.h"

// The listener list every model notifies through. Listeners are user-interface objects and only
// ever run on the message thread: `call` runs a pass at once when made on the message thread,
// and from any other thread queues the call (no allocation while the queue has room) and wakes
// the message thread, which delivers queued calls in the order they were made.
//
// Listeners are called in the order they were added. A pass covers the listeners present when
// it starts; one removed during the pass is not called if the pass has not reached it yet.
// Queued calls live inside the list, so destroying the list (with its owner) drops them: a
// posted call can never reach a destroyed list or owner.
template <typename ListenerType>
class KrListenerList : private juce::AsyncUpdater
{
public:
    explicit KrListenerList (size_t postedCallCapacity = 256) : posted (postedCallCapacity) {}

    ~KrListenerList() override
    {
        cancelPendingUpdate();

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

    template <typename Callback>
    void call (Callback&& callback)
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        {
            runPass (callback);
            return;
        }

        posted.push (std::forward<Callback> (callback));
        triggerAsyncUpdate();
    }

    // Delivers every queued call now (message thread only).
    void deliverPostedCalls()
    {
        handleAsyncUpdate();
    }

private:
    struct Pass
    {
        int next;
        int end;
        Pass* outer;
        bool listGone = false;
    };

    template <typename Callback>
    bool runPass (Callback& callback)
    {
        Pass pass { 0, listeners.size(), activePasses };
        activePasses = &pass;

        while (pass.next < pass.end)
        {
            auto* listener = listeners.getUnchecked (pass.next++);
            callback (*listener);

            if (pass.listGone)
                return false;
        }

        activePasses = pass.outer;
        return true;
    }

    void handleAsyncUpdate() override
    {
        typename KrPostedCallQueue<ListenerType>::Call call;

        while (posted.pop (call))
            if (! runPass (call))
                return; // a listener destroyed this list's owner
    }

    juce::Array<ListenerType*> listeners;
    Pass* activePasses = nullptr;
    KrPostedCallQueue<ListenerType> posted;

    JUCE_DECLARE_NON_COPYABLE (KrListenerList)
};
