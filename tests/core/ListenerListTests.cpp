#include "engine/tables/KrCallbackLockHold.h"
#include "engine/tables/KrListenerList.h"
#include "engine/tables/KrMessageThreadPump.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
struct Probe
{
    virtual ~Probe() = default;
    virtual void changed (int value) = 0;
};

struct Recorder : Probe
{
    Recorder (std::vector<std::pair<int, int>>& target, int identity) : log (target), id (identity) {}
    void changed (int value) override
    {
        log.emplace_back (id, value);
        if (onChanged)
            onChanged();
    }

    std::vector<std::pair<int, int>>& log;
    int id;
    std::function<void()> onChanged;
};

using Log = std::vector<std::pair<int, int>>;

void callFromWorker (KrListenerList<Probe>& list, int firstValue, int count)
{
    std::thread worker ([&] {
        for (int i = 0; i < count; ++i)
            list.call ([value = firstValue + i] (Probe& p) { p.changed (value); });
    });
    worker.join();
}
} // namespace

TEST (ListenerList, CallsListenersInTheOrderTheyWereAddedAndIgnoresDuplicatesAndNull)
{
    Log log;
    Recorder a (log, 1), b (log, 2), c (log, 3);
    KrListenerList<Probe> list;
    list.add (&b);
    list.add (&a);
    list.add (&c);
    list.add (&a);
    list.add (nullptr);
    EXPECT_EQ (list.size(), 3);

    list.call ([] (Probe& p) { p.changed (7); });
    EXPECT_EQ (log, (Log { { 2, 7 }, { 1, 7 }, { 3, 7 } }));

    list.remove (&a);
    list.remove (&a);
    log.clear();
    list.call ([] (Probe& p) { p.changed (8); });
    EXPECT_EQ (log, (Log { { 2, 8 }, { 3, 8 } }));
}

TEST (ListenerList, RemovalAndAdditionDuringAPassKeepThePassConsistent)
{
    Log log;
    Recorder a (log, 1), b (log, 2), c (log, 3), d (log, 4), late (log, 5);
    KrListenerList<Probe> list;
    for (auto* r : { &a, &b, &c, &d })
        list.add (r);

    // b removes itself and the not-yet-called d, and adds a listener that this pass must skip.
    b.onChanged = [&] { list.remove (&b); list.remove (&d); list.add (&late); };
    list.call ([] (Probe& p) { p.changed (1); });
    EXPECT_EQ (log, (Log { { 1, 1 }, { 2, 1 }, { 3, 1 } }));

    log.clear();
    list.call ([] (Probe& p) { p.changed (2); });
    EXPECT_EQ (log, (Log { { 1, 2 }, { 3, 2 }, { 5, 2 } }));
}

TEST (ListenerList, CallOnTheMessageThreadIsImmediateAndFromAWorkerArrivesLaterInOrder)
{
    Log log;
    Recorder a (log, 1);
    KrListenerList<Probe> list;
    list.add (&a);

    list.call ([] (Probe& p) { p.changed (0); });
    EXPECT_EQ (log.size(), 1u);

    callFromWorker (list, 1, 100);
    EXPECT_EQ (log.size(), 1u) << "posted calls must wait for the message thread";

    // A call on the message thread overtakes calls still queued.
    list.call ([] (Probe& p) { p.changed (-1); });
    EXPECT_EQ (log.back().second, -1);

    ASSERT_TRUE (testing_support::pumpUntil ([&] { return log.size() == 102u; }));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (log[(size_t) i + 2].second, i + 1);
}

// An audio block never asks the framework which thread it runs on: the answer takes a lock,
// without priority inheritance, that the message thread takes all the time. Its calls are queued,
// also when a block runs on the message thread (as a host's offline render may run one).
TEST (ListenerList, ABlocksCallsAreQueuedWhateverThreadItRunsOn)
{
    Log log;
    Recorder a (log, 1);
    KrListenerList<Probe> list;
    list.add (&a);

    {
        const KrCallbackLockHold::InsideBlock block;
        list.call ([] (Probe& p) { p.changed (1); });
        EXPECT_TRUE (log.empty());
    }

    list.call ([] (Probe& p) { p.changed (2); });
    EXPECT_EQ (log, Log ({ { 1, 2 } })) << "outside the block, at once";

    KrMessageThreadPump::getShared()->drainAll();
    EXPECT_EQ (log, Log ({ { 1, 2 }, { 1, 1 } }));
}

TEST (ListenerList, CallsBeyondTheQueueCapacityAreAllDeliveredInOrder)
{
    Log log;
    Recorder a (log, 1);
    KrListenerList<Probe> list;
    list.add (&a);

    callFromWorker (list, 0, 1000);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return log.size() == 1000u; }));
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (log[(size_t) i].second, i);

    callFromWorker (list, 1000, 5);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return log.size() == 1005u; }));
    EXPECT_EQ (log.back().second, 1004);
}

// A thread that plays audio blocks never waits for the overflow's lock, which the message thread
// takes at every drain, nor allocates there: once the room is used up its calls are dropped,
// and counted, while every other thread's still arrive, in order.
TEST (ListenerList, BeyondTheQueueCapacityABlocksCallIsDroppedWithoutWaitingOrAllocating)
{
    Log log;
    Recorder a (log, 1);
    KrListenerList<Probe> list;
    list.add (&a);
    auto& pump = *KrMessageThreadPump::getShared();
    const auto dropped = pump.getCallsDroppedFromBlocks();
    const auto room = (int) KrMessageThreadPump::queueCapacity;

    callFromWorker (list, 0, room + 10);

    int allocations = -1;
    std::thread audio ([&] {
        const KrCallbackLockHold::InsideBlock block;
        allocation_counter::start();
        list.call ([] (Probe& p) { p.changed (-1); });
        allocations = allocation_counter::stop();
    });
    audio.join();

    callFromWorker (list, room + 10, 5);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return log.size() == (size_t) room + 15; }));
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (pump.getCallsDroppedFromBlocks(), dropped + 1);

    for (int i = 0; i < room + 15; ++i)
        ASSERT_EQ (log[(size_t) i].second, i);
}

TEST (ListenerList, EveryProducerThreadKeepsItsOwnOrder)
{
    std::vector<std::pair<int, int>> log;
    struct ThreadProbe : Probe
    {
        explicit ThreadProbe (std::vector<std::pair<int, int>>& l) : log (l) {}
        void changed (int value) override { log.emplace_back (value / 10000, value % 10000); }
        std::vector<std::pair<int, int>>& log;
    } probe (log);

    KrListenerList<Probe> list;
    list.add (&probe);

    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back ([&list, t] {
            for (int i = 0; i < 2000; ++i)
                list.call ([value = t * 10000 + i] (Probe& p) { p.changed (value); });
        });

    for (auto& p : producers)
        p.join();

    ASSERT_TRUE (testing_support::pumpUntil ([&] { return log.size() == 8000u; }));
    std::array<int, 4> next {};
    for (auto [thread, index] : log)
        ASSERT_EQ (index, next[(size_t) thread]++);
}

TEST (ListenerList, QueuedCallsOfADestroyedListAreDropped)
{
    Log log;
    Recorder a (log, 1);
    auto list = std::make_unique<KrListenerList<Probe>>();
    list->add (&a);

    callFromWorker (*list, 0, 50);
    list.reset();
    testing_support::pumpMessages (50);
    EXPECT_TRUE (log.empty());
}

TEST (ListenerList, AListenerMayDestroyTheListDuringAPass)
{
    Log log;
    Recorder a (log, 1), b (log, 2);
    auto list = std::make_unique<KrListenerList<Probe>>();
    list->add (&a);
    list->add (&b);
    a.onChanged = [&] { list.reset(); };

    callFromWorker (*list, 0, 3);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return list == nullptr; }));
    ASSERT_TRUE (testing_support::deliverQueuedMessages());
    EXPECT_EQ (log, (Log { { 1, 0 } }));
}

TEST (ListenerList, CapturedValuesAreCopiesAndOwnersAreReadAtDelivery)
{
    Log log;
    Recorder a (log, 1);
    KrListenerList<Probe> list;
    list.add (&a);

    int ownerValue = 1;
    std::thread worker ([&] {
        list.call ([copied = ownerValue, &ownerValue] (Probe& p) { p.changed (copied * 100 + ownerValue); });
    });
    worker.join();
    ownerValue = 2;

    ASSERT_TRUE (testing_support::pumpUntil ([&] { return ! log.empty(); }));
    EXPECT_EQ (log.front().second, 102);
}

TEST (ListenerList, CallsPostedToDifferentListsArriveInTheOrderTheyWereMade)
{
    Log log;
    Recorder a (log, 1), b (log, 2);
    KrListenerList<Probe> first, second;
    first.add (&a);
    second.add (&b);

    std::thread worker ([&] {
        for (int i = 0; i < 6; ++i)
            (i % 3 == 0 ? first : second).call ([i] (Probe& p) { p.changed (i); });
    });
    worker.join();

    ASSERT_TRUE (testing_support::pumpUntil ([&] { return log.size() == 6u; }));
    EXPECT_EQ (log, (Log { { 1, 0 }, { 2, 1 }, { 2, 2 }, { 1, 3 }, { 2, 4 }, { 2, 5 } }));
}

// The pump polls slowly only while nothing arrives: the first call after a quiet spell still
// arrives and brings the prompt rate back.
TEST (ListenerList, ThePumpSlowsWhileQuietAndIsPromptAgainOnceACallArrives)
{
    Log log;
    Recorder a (log, 1);
    KrListenerList<Probe> list;
    list.add (&a);
    const auto pump = KrMessageThreadPump::getShared();
    const auto pollsEvery = [&] (int ms) { return [&pump, ms] { return pump->getPollIntervalMs() == ms; }; };

    ASSERT_TRUE (testing_support::pumpUntil (pollsEvery (KrMessageThreadPump::quietIntervalMs)));

    callFromWorker (list, 7, 1);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return log.size() == 1u; }));
    EXPECT_EQ (log[0].second, 7);
    EXPECT_EQ (pump->getPollIntervalMs(), KrMessageThreadPump::intervalMs);

    // Calls in a steady stream keep it prompt.
    for (int i = 0; i < 30; ++i)
    {
        callFromWorker (list, i, 1);
        testing_support::pumpMessages (50);
    }

    EXPECT_EQ (log.size(), 31u);
    EXPECT_EQ (pump->getPollIntervalMs(), KrMessageThreadPump::intervalMs);
}

// A list made on another thread while the pump runs at its prompt rate, which the pump then
// leaves for the slow one once a second has passed without calls, and takes up again when the
// list's call arrives: making the list touches nothing the pump's timer changes on the message
// thread. (A ThreadSanitizer build sees no race between the two threads, which share nothing
// meanwhile but relaxed flags, which order nothing.)
TEST (ListenerList, AListMadeOnAnotherThreadGetsItsCallsAtEitherRateOfThePump)
{
    Log log;
    Recorder recorder (log, 1);
    KrListenerList<Probe> here;
    Recorder first (log, 0);
    here.add (&first);
    const auto pump = KrMessageThreadPump::getShared();
    {
        const KrCallbackLockHold::InsideBlock asABlock; // queued, as a block's call
        here.call ([] (Probe& p) { p.changed (0); });
    }
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return log.size() == 1u; }));
    ASSERT_EQ (pump->getPollIntervalMs(), KrMessageThreadPump::intervalMs);

    std::unique_ptr<KrListenerList<Probe>> made;
    std::atomic<bool> ready { false }, goOn { false };
    std::thread worker ([&] {
        made = std::make_unique<KrListenerList<Probe>>();
        made->add (&recorder);
        ready.store (true, std::memory_order_relaxed);

        for (const auto end = juce::Time::getMillisecondCounterHiRes() + 60000.0;
             ! goOn.load (std::memory_order_relaxed) && juce::Time::getMillisecondCounterHiRes() < end;)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        made->call ([] (Probe& p) { p.changed (7); });
    });

    EXPECT_TRUE (testing_support::pumpUntil ([&] { return ready.load (std::memory_order_relaxed); }));
    EXPECT_TRUE (testing_support::pumpUntil ([&pump] { return pump->getPollIntervalMs() == KrMessageThreadPump::quietIntervalMs; }));
    goOn.store (true, std::memory_order_relaxed);
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return log.size() == 2u; }));
    worker.join();

    EXPECT_EQ (log, (Log { { 0, 0 }, { 1, 7 } }));
    EXPECT_EQ (pump->getPollIntervalMs(), KrMessageThreadPump::intervalMs);
}
