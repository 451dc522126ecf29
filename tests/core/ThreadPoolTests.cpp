#include "app/KrProcessor.h"
#include "library/KrThreadPool.h"
#include "support/SaturatedPool.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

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

bool waitForNoJobs (juce::ThreadPool& pool)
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

    juce::String threadName;
    juce::WaitableEvent done;
    pool.addJob ([&] {
        threadName = juce::Thread::getCurrentThread()->getThreadName();
        done.signal();
    });
    ASSERT_TRUE (done.wait (10000));
    EXPECT_EQ (threadName, "Pool");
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
        EXPECT_EQ (pool.getNumJobs(), pool.getNumThreads() + 3);

        pool.removeOwnedJobs ("LoadProjectJob", &ownerA, false);
        EXPECT_EQ (pool.getNumJobs(), pool.getNumThreads() + 1);
    }

    ASSERT_TRUE (waitForNoJobs (pool));
    EXPECT_EQ (runsOfA.load(), 0);
    EXPECT_EQ (runsOfB.load(), 1);
}
