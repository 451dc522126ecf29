// A thread of normal priority that holds the chords model's lock runs above every thread of
// normal priority until it lets go: on a busy machine it keeps its core while it copies, so a
// block never finds the model held for longer than the copy. Each holder is stopped inside its
// hold by a lock it takes there (the scale's, held by the test), and its scheduling is read
// while it waits for it.
#include "EngineTestOwner.h"
#include "engine/tables/KrCallbackLockHold.h"
#include "engine/tables/KrRaisedHold.h"
#include "support/LibraryTestSupport.h"
#include "support/TestSupport.h"
#include <chrono>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Whether a thread of this process may take a real-time priority (CAP_SYS_NICE or RLIMIT_RTPRIO).
bool mayRunAtRealTimePriority()
{
    bool may = false;
    std::thread probe ([&may] {
        const sched_param lowest { sched_get_priority_min (SCHED_FIFO) };
        may = pthread_setschedparam (pthread_self(), SCHED_FIFO, &lowest) == 0;
    });
    probe.join();
    return may;
}

// A juce::CriticalSection is one pthread mutex, priority-inheriting on Linux: glibc keeps its
// owner's thread id, and its word marks a thread asleep on it.
const pthread_mutex_t& mutexOf (const juce::CriticalSection& lock)
{
    static_assert (sizeof (juce::CriticalSection) == sizeof (pthread_mutex_t));
    return *reinterpret_cast<const pthread_mutex_t*> (&lock);
}

pid_t ownerOf (const juce::CriticalSection& lock)
{
    return __atomic_load_n (&mutexOf (lock).__data.__owner, __ATOMIC_ACQUIRE);
}

bool hasSleepers (const juce::CriticalSection& lock)
{
    return ((unsigned int) __atomic_load_n (&mutexOf (lock).__data.__lock, __ATOMIC_ACQUIRE) & (unsigned int) FUTEX_WAITERS) != 0;
}

// Without the message loop: a holder stopped inside the model would stop it too.
bool waitFor (const std::function<bool()>& condition)
{
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds (60);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > giveUpAt)
            return false;

        std::this_thread::yield();
    }

    return true;
}

constexpr int niceOfTheHolder = 3;
} // namespace

using ModelHolders = testing_support::LibraryProcessorFixture;

TEST_F (ModelHolders, RunAboveEveryThreadOfNormalPriorityUntilTheyLetGo)
{
    if (! mayRunAtRealTimePriority())
        GTEST_SKIP() << "this process may not run a thread at a real-time priority";

    library.installFactoryPresets (folder);
    library.rescanPresets();
    ASSERT_GT (library.getDisplayedPresets().size(), 1u);
    auto& model = owner.getChordsModel();
    juce::MemoryBlock hostState;
    processor.getStateInformation (hostState);

    struct Case
    {
        const char* name;
        std::function<void()> hold; // on a thread of normal priority; none: the library's job
        bool raised;
    };

    const Case cases[] = {
        { "a host state put in place", [&] { processor.setStateInformation (hostState.getData(), (int) hostState.getSize()); }, true },
        { "the host asking for its state", [&] {
             juce::MemoryBlock written;
             processor.getStateInformation (written);
         },
          true },
        { "an edit made on another thread", [&] { model.setCustomScaleIntervals (4, true); }, true },
        { "a preset put in place by the library's load job", nullptr, true },
        { "a call made inside a block", [&] {
             const KrCallbackLockHold::InsideBlock block;
             model.setCustomScaleIntervals (5, true);
         },
          false },
    };

    for (const auto& c : cases)
    {
        testing_support::LockHeldElsewhere scale (model.scale.getLock());
        std::atomic<int> policyAfter { -1 }, niceAfter { -1 };
        std::thread holder;

        if (c.hold != nullptr)
        {
            holder = std::thread ([&] {
                setpriority (PRIO_PROCESS, 0, niceOfTheHolder);
                c.hold();
                policyAfter = sched_getscheduler (0);
                niceAfter = getpriority (PRIO_PROCESS, 0);
            });
        }
        else
        {
            library.loadPresetWithName (library.getDisplayedPresets()[1].name);
        }

        // The holder holds the model and sleeps on the scale's lock, inside its hold.
        const auto stopped = waitFor ([&] { return ownerOf (model.getLock()) != 0 && hasSleepers (model.scale.getLock()); });
        const auto holderThread = ownerOf (model.getLock());
        const auto policyInside = stopped ? sched_getscheduler (holderThread) : -1;
        scale.release();

        if (holder.joinable())
            holder.join();
        else
            ASSERT_TRUE (waitForLoads()) << c.name;

        ASSERT_TRUE (stopped) << c.name << ": never held the model while it took the scale's lock";
        EXPECT_EQ (policyInside == SCHED_FIFO, c.raised) << c.name << ": policy " << policyInside << " inside the hold";

        if (c.hold != nullptr)
        {
            EXPECT_EQ (policyAfter.load(), SCHED_OTHER) << c.name << ": not lowered after the hold";
            EXPECT_EQ (niceAfter.load(), niceOfTheHolder) << c.name << ": its niceness changed";
        }
        else
        {
            EXPECT_EQ (sched_getscheduler (holderThread), SCHED_OTHER) << c.name << ": the pool's thread was not lowered";
        }
    }

    EXPECT_FALSE (KrRaisedHold::wasRefused());
}

// What an edit on the message thread tells is told once its hold has let go, before the edit
// returns: the listeners' code (views that lay out and repaint) runs with the model free for the
// blocks, at the thread's own priority.
TEST_F (ModelHolders, TellTheirListenersOnceTheModelIsFree)
{
    struct WhenTold : KrChordsModel::Listener
    {
        explicit WhenTold (const juce::CriticalSection& l) : lock (l) {}

        void chordTypeChanged() override { see ("chord type"); }
        void keyboardNotesChanged() override { see ("keyboard notes"); }

        void see (const std::string& what)
        {
            told.push_back (what);
            modelHeld = modelHeld || ownerOf (lock) != 0;
            policies.push_back (sched_getscheduler (0));
        }

        const juce::CriticalSection& lock;
        std::vector<std::string> told;
        std::vector<int> policies;
        bool modelHeld = false;
    };

    auto& model = owner.getChordsModel();
    WhenTold listener (model.getLock());
    model.addListener (&listener);
    model.setChordTypeForSelectedPad (3);
    model.removeListener (&listener);

    auto told = listener.told;
    std::sort (told.begin(), told.end());
    EXPECT_EQ (told, (std::vector<std::string> { "chord type", "keyboard notes" }));
    EXPECT_FALSE (listener.modelHeld) << "told inside the edit's hold of the model";
    EXPECT_EQ (listener.policies, (std::vector<int> (listener.told.size(), SCHED_OTHER)));
    EXPECT_EQ (sched_getscheduler (0), SCHED_OTHER) << "the message thread was left raised";
}

// So does the owner told of a reset inside the reset's hold: its code (the library forgetting the
// loaded preset) takes locks of its own, a spin lock among them.
TEST (ModelHolderOwner, IsToldOfAResetAtTheThreadsOwnPriority)
{
    if (! mayRunAtRealTimePriority())
        GTEST_SKIP() << "this process may not run a thread at a real-time priority";

    struct PolicyWhenReset : EngineTestOwner
    {
        void chordsModelWasReset() override
        {
            policy = sched_getscheduler (0);
            EngineTestOwner::chordsModelWasReset();
        }

        int policy = -1;
    } owner;

    owner.model.resetAll();

    EXPECT_EQ (owner.resets, 1);
    EXPECT_EQ (owner.policy, SCHED_OTHER);
    EXPECT_EQ (sched_getscheduler (0), SCHED_OTHER) << "the thread was left raised";
}
