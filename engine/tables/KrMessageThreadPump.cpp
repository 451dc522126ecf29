#include "engine/tables/KrMessageThreadPump.h"
#include "engine/tables/KrCallbackLockHold.h"

bool KrPostTarget::isMessageThread() noexcept
{
    return ! KrCallbackLockHold::isInsideBlock() && juce::MessageManager::getInstance()->isThisTheMessageThread();
}

KrPostTarget::KrPostTarget() : pump (KrMessageThreadPump::getShared())
{
    id = pump->add (this);
}

KrPostTarget::~KrPostTarget()
{
    stopReceivingPosts();
}

void KrPostTarget::stopReceivingPosts()
{
    if (id != 0)
        pump->remove (id);

    id = 0;
}

//==============================================================================================
std::shared_ptr<KrMessageThreadPump> KrMessageThreadPump::getShared()
{
    static juce::SpinLock instanceLock;
    static std::weak_ptr<KrMessageThreadPump> instance;

    const juce::SpinLock::ScopedLockType sl (instanceLock);

    if (auto existing = instance.lock())
        return existing;

    // The timer starts once the pump is owned: its callback on the message thread takes a
    // reference of its own. It is never started from add(), whose caller may be another thread,
    // which would read the timer's state while the callback changes its rate.
    std::shared_ptr<KrMessageThreadPump> created (new KrMessageThreadPump());
    instance = created;
    created->startTimer (intervalMs);
    return created;
}

KrMessageThreadPump::~KrMessageThreadPump()
{
    stopTimer();
}

juce::uint64 KrMessageThreadPump::add (KrPostTarget* target)
{
    const juce::ScopedLock sl (lock);
    const auto id = nextId++;
    targets[id] = target;
    return id;
}

void KrMessageThreadPump::remove (juce::uint64 id)
{
    // A drain holds the lock while it runs calls: a target going on another thread waits.
    const juce::ScopedLock sl (lock);
    targets.erase (id);
}

KrPostTarget* KrMessageThreadPump::findTarget (juce::uint64 id) const
{
    const auto found = targets.find (id);
    return found != targets.end() ? found->second : nullptr;
}

int KrMessageThreadPump::drainAll()
{
    if (! queue.hasCalls())
        return 0;

    // A call may destroy the last target, and with it the last owner of the pump.
    const auto keepAlive = shared_from_this();
    const juce::ScopedLock sl (lock);
    decltype (queue)::Call call;
    int ran = 0;

    while (queue.pop (call))
    {
        call (*this);
        ++ran;
    }

    return ran;
}

void KrMessageThreadPump::timerCallback()
{
    const auto keepAlive = shared_from_this(); // past the drain, which may end the last target

    if (drainAll() > 0)
    {
        quietTicks = 0;

        if (getTimerInterval() != intervalMs)
            startTimer (intervalMs);

        return;
    }

    if (getTimerInterval() == intervalMs && ++quietTicks >= quietTicksBeforeSlowing)
        startTimer (quietIntervalMs);
}
