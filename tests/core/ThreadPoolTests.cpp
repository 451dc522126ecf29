#include "app/KrProcessor.h"
#include "library/KrThreadPool.h"
#include "support/SaturatedPool.h"
#include "support/TestSupport.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>
#include <tuple>

namespace
{
struct CountingJob : KrThreadPool::InstanceJob
{
    CountingJob (const juce::String& name, const void* jobOwner, std::atomic<int>& runsToCount)
        : KrThreadPool::InstanceJob (name, jobOwner), runs (runsToCount) {}

    JobStatus runJob() override
    {
        ++runs;
        return jobHasFinished;
    }

    std::atomic<int>& runs;
};

using testing_support::SaturatedPool;

bool waitForNoJobs (KrThreadPool& pool)
{
    return testing_support::pumpUntil ([&] { return pool.getNumJobs() == 0; });
}
} // namespace

TEST (ThreadPool, IsSharedByInstancesAndMadeAnewAfterTheLastOneGoes)
{
    std::weak_ptr<KrThreadPool> firstPool;

    {
        auto first = std::make_unique<KrProcessor>();
        auto second = std::make_unique<KrProcessor>();
        EXPECT_EQ (&first->getManager().getThreadPool(), &second->getManager().getThreadPool());

        firstPool = KrThreadPool::getShared();
        EXPECT_EQ (firstPool.lock().get(), &first->getManager().getThreadPool());

        first.reset();
        EXPECT_FALSE (firstPool.expired()) << "the second instance still holds it";
    }

    EXPECT_TRUE (firstPool.expired());

    KrProcessor third;
    const auto current = KrThreadPool::getShared();
    EXPECT_EQ (current.get(), &third.getManager().getThreadPool());
}

TEST (ThreadPool, RunsNamedThreadsAtMostFour)
{
    KrThreadPool pool;
    EXPECT_EQ (pool.getNumThreads(), juce::jmin (4, juce::SystemStats::getNumCpus()));

    // The name the system shows (a debugger's thread list, top).
    char threadName[16] = {};
    juce::WaitableEvent done;
    pool.addJob ([&] {
        pthread_getname_np (pthread_self(), threadName, sizeof (threadName));
        done.signal();
    });
    ASSERT_TRUE (done.wait (30000));
    EXPECT_STREQ (threadName, "Pool");
}

// A load the user waits for never queues behind a long scan: an urgent job starts while every
// other thread of the pool is busy, ahead of the jobs queued before it.
TEST (ThreadPool, AnUrgentJobStartsAtOnceWhateverKeepsTheOtherThreadsBusy)
{
    KrThreadPool pool;
    auto gate = std::make_shared<SaturatedPool::Gate>();

    for (int i = 0; i < pool.getNumThreads(); ++i)
        pool.addJob (new SaturatedPool::Blocker (gate), true);

    std::atomic<int> queuedRuns { 0 }, urgentRuns { 0 };
    int owner = 0;
    pool.addJob (new CountingJob ("ScanPresetsJob", &owner, queuedRuns), true);
    pool.addUrgentJob (new CountingJob ("LoadProjectJob", &owner, urgentRuns), true);

    EXPECT_TRUE (testing_support::pumpUntil ([&] { return urgentRuns == 1; })) << "the urgent job waited";
    EXPECT_EQ (queuedRuns.load(), 0);
    gate->release.signal();
    ASSERT_TRUE (waitForNoJobs (pool));
    EXPECT_EQ (queuedRuns.load(), 1);
}

TEST (ThreadPool, SelectorMatchesTheExactNameAndWhenGivenTheOwner)
{
    int ownerA = 0, ownerB = 0;
    std::atomic<int> runs { 0 };
    CountingJob loadOfA ("LoadProjectJob", &ownerA, runs);
    CountingJob loadOfB ("LoadProjectJob", &ownerB, runs);
    CountingJob otherOfA ("OtherJob", &ownerA, runs);
    CountingJob lowerCase ("loadprojectjob", &ownerA, runs);
    struct PlainJob : juce::ThreadPoolJob
    {
        PlainJob() : juce::ThreadPoolJob ("LoadProjectJob") {}
        JobStatus runJob() override { return jobHasFinished; }
    } plain;

    struct Case
    {
        const void* owner;
        juce::ThreadPoolJob* job;
        bool selected;
    };

    const Case cases[] = {
        { nullptr, &loadOfA, true },
        { nullptr, &loadOfB, true },
        { nullptr, &plain, true },
        { nullptr, &otherOfA, false },
        { nullptr, &lowerCase, false },
        { &ownerA, &loadOfA, true },
        { &ownerA, &loadOfB, false },
        { &ownerA, &plain, false },
        { &ownerA, &otherOfA, false },
    };

    for (const auto& c : cases)
    {
        KrThreadPool::JobSelectorByName selector ("LoadProjectJob", c.owner);
        EXPECT_EQ (selector.isJobSuitable (c.job), c.selected) << c.job->getJobName();
    }
}

TEST (ThreadPool, RemovingOneOwnersQueuedJobsLeavesOtherOwnersJobs)
{
    KrThreadPool pool;
    int ownerA = 0, ownerB = 0;
    std::atomic<int> runsOfA { 0 }, runsOfB { 0 };

    {
        SaturatedPool saturated (pool);
        pool.addJob (new CountingJob ("LoadProjectJob", &ownerA, runsOfA), true);
        pool.addJob (new CountingJob ("LoadProjectJob", &ownerA, runsOfA), true);
        pool.addJob (new CountingJob ("LoadProjectJob", &ownerB, runsOfB), true);
        EXPECT_EQ (pool.getNumJobs(), saturated.blockers + 3);

        pool.removeOwnedJobs ("LoadProjectJob", &ownerA, false);
        EXPECT_EQ (pool.getNumJobs(), saturated.blockers + 1);
    }

    ASSERT_TRUE (waitForNoJobs (pool));
    EXPECT_EQ (runsOfA.load(), 0);
    EXPECT_EQ (runsOfB.load(), 1);
}

// Told to stop, a running job of the owner is waited for; one that asks to run again runs again
// until it is told to stop.
TEST (ThreadPool, WaitsForTheRunningJobsItRemovesAndRunsAgainThoseThatAsk)
{
    struct RepeatingJob : KrThreadPool::InstanceJob
    {
        explicit RepeatingJob (const void* jobOwner) : KrThreadPool::InstanceJob ("Repeating", jobOwner) {}

        JobStatus runJob() override
        {
            ++runs;
            return jobNeedsRunningAgain;
        }

        std::atomic<int> runs { 0 };
    };

    KrThreadPool pool;
    int owner = 0;
    RepeatingJob job (&owner);
    pool.addJob (&job, false);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return job.runs.load() > 3; }));

    pool.removeOwnedJobs ("Repeating", &owner, true, true);
    const auto runs = job.runs.load();
    EXPECT_EQ (pool.getNumJobs(), 0);
    EXPECT_TRUE (job.shouldExit());

    // Every worker takes a job after the removal: none of them runs the removed one again.
    {
        const SaturatedPool saturated (pool);
    }
    EXPECT_EQ (job.runs.load(), runs);
}

// Removed with a wait but not told to stop, a running job that asks to run again ends its run and
// leaves the pool before the removal returns: it never runs again after its owner has gone on
// (and may have freed what the job uses), even when other jobs had their turn first.
TEST (ThreadPool, ARepeatingJobRemovedWithAWaitHasLeftThePoolWhenTheRemovalReturns)
{
    struct Shared
    {
        juce::WaitableEvent jobRunning, jobReleased { true }, othersReleased { true }, removalReturned { true };
        std::atomic<int> runs { 0 }, othersStarted { 0 };
    };

    struct HeldRepeatingJob : KrThreadPool::InstanceJob
    {
        HeldRepeatingJob (const void* jobOwner, Shared& s) : KrThreadPool::InstanceJob ("Repeating", jobOwner), shared (s) {}

        JobStatus runJob() override
        {
            ++shared.runs;
            shared.jobRunning.signal();
            shared.jobReleased.wait();
            return jobNeedsRunningAgain;
        }

        Shared& shared;
    };

    // Queued under the same name and owner, so the removal takes it from the queue; its going
    // lets the running job end its run while the removal waits for it.
    struct Sentinel : KrThreadPool::InstanceJob
    {
        Sentinel (const void* jobOwner, Shared& s) : KrThreadPool::InstanceJob ("Repeating", jobOwner), shared (s) {}
        ~Sentinel() override { shared.jobReleased.signal(); }
        JobStatus runJob() override { return jobHasFinished; }

        Shared& shared;
    };

    KrThreadPool pool;
    int owner = 0;
    Shared shared;
    HeldRepeatingJob job (&owner, shared);
    pool.addJob (&job, false);
    ASSERT_TRUE (shared.jobRunning.wait (30000));

    // The other workers busy, and one more job queued ahead of the job's next turn.
    for (int i = 0; i < pool.getNumThreads(); ++i)
        pool.addJob ([&shared] {
            ++shared.othersStarted;
            shared.othersReleased.wait();
        });

    ASSERT_TRUE (testing_support::pumpUntil ([&] { return shared.othersStarted.load() == pool.getNumThreads() - 1; }));
    pool.addJob (new Sentinel (&owner, shared), true);

    // Should the sentinel not be taken before the wait, the run ends anyway, a while later.
    std::thread fallback ([&shared] {
        if (! shared.removalReturned.wait (30000))
            shared.jobReleased.signal();
    });

    pool.removeOwnedJobs ("Repeating", &owner, true);
    shared.removalReturned.signal();
    fallback.join();

    EXPECT_FALSE (pool.getNamesOfAllJobs (false).contains ("Repeating"));
    shared.othersReleased.signal();
    ASSERT_TRUE (waitForNoJobs (pool));
    EXPECT_EQ (shared.runs.load(), 1);
    pool.removeOwnedJobs ("Repeating", &owner, true, true); // what a failure left behind
}

namespace
{
// Where the test holds a worker of a pool that ends.
enum class Hold
{
    inItsJob,       // a running job that does not stop when told to
    deletingItsJob, // after its job, with the pool idle: as a worker the scheduler does not run
};

// Ends a pool while the test holds one of its workers for the given time, well past the time
// JUCE's pool gives a thread before it kills it (half a second; five more for a running job):
// the pool's end has to wait, however long that is. 0 when it waited and ended once the worker
// was let go.
int endPoolWhileAWorkerIsHeld (Hold where, double holdMilliseconds)
{
    testing_support::HeldThread worker;

    struct HeldJob : juce::ThreadPoolJob
    {
        HeldJob (Hold whereToHold, testing_support::HeldThread& workerToHold)
            : juce::ThreadPoolJob ("Held"), where (whereToHold), worker (workerToHold) {}

        ~HeldJob() override { holdIf (Hold::deletingItsJob); }

        JobStatus runJob() override
        {
            holdIf (Hold::inItsJob);
            return jobHasFinished;
        }

        void holdIf (Hold here)
        {
            if (where == here)
                worker.holdHere();
        }

        const Hold where;
        testing_support::HeldThread& worker;
    };

    auto pool = std::make_unique<KrThreadPool>();
    pool->addJob (new HeldJob (where, worker), true);
    return worker.endWhileHeld ([&] { pool.reset(); }, holdMilliseconds);
}
} // namespace

// JUCE's own pool kills such a worker, and the kill aborts the process (as it aborted hosts that
// unloaded the plug-in on a busy machine): each case runs in a process of its own.
TEST (ThreadPoolDeathTest, EndsOnlyOnceItsHeldWorkersHaveEndedByThemselves)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    const std::tuple<const char*, Hold, double> cases[] = {
        { "a worker held after its job", Hold::deletingItsJob, 2000.0 },
        { "a worker held in a job that ignores the stop", Hold::inItsJob, 7000.0 },
    };

    for (const auto& [name, where, holdMilliseconds] : cases)
    {
        SCOPED_TRACE (name);
        EXPECT_EXIT (std::_Exit (endPoolWhileAWorkerIsHeld (where, holdMilliseconds)), ::testing::ExitedWithCode (0), "");
    }
}
