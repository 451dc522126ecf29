#pragma once

#include "library/KrThreadPool.h"
#include <atomic>
#include <memory>

namespace testing_support
{
// Occupies every thread of a pool until destroyed, the one kept for urgent jobs too, so jobs
// added meanwhile, urgent ones included, stay queued. The blockers share their state, so they
// may outlive this object while they wind down.
struct SaturatedPool
{
    struct Gate
    {
        juce::WaitableEvent release { true };
        std::atomic<int> started { 0 };
    };

    struct Blocker : juce::ThreadPoolJob
    {
        explicit Blocker (std::shared_ptr<Gate> gateToUse) : juce::ThreadPoolJob ("blocker"), gate (std::move (gateToUse)) {}

        JobStatus runJob() override
        {
            ++gate->started;
            gate->release.wait();
            return jobHasFinished;
        }

        std::shared_ptr<Gate> gate;
    };

    explicit SaturatedPool (KrThreadPool& pool)
    {
        for (int i = 0; i < pool.getNumThreads(); ++i)
            pool.addJob (new Blocker (gate), true);

        waitUntilStarted (pool.getNumThreads());

        // Only the urgent thread is left to take it.
        pool.addUrgentJob (new Blocker (gate), true);
        waitUntilStarted (pool.getNumThreads() + 1);
        blockers = gate->started.load();
    }

    ~SaturatedPool() { gate->release.signal(); }

    void waitUntilStarted (int count) const
    {
        while (gate->started.load() < count)
            juce::Thread::yield();
    }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    // The jobs that keep the threads busy: the pool's job count while nothing else is queued.
    int blockers = 0;
};

// Occupies the pool's ordinary threads until released or destroyed, and not the one kept for
// urgent jobs: a listing of the library queued meanwhile waits, as behind a large library's,
// while preset loads still run.
struct HeldScans
{
    explicit HeldScans (KrThreadPool& pool)
    {
        for (int i = 0; i < pool.getNumThreads(); ++i)
            pool.addJob (new SaturatedPool::Blocker (gate), true);

        while (gate->started.load() < pool.getNumThreads())
            juce::Thread::yield();
    }

    ~HeldScans() { release(); }

    void release() { gate->release.signal(); }

    std::shared_ptr<SaturatedPool::Gate> gate = std::make_shared<SaturatedPool::Gate>();
};
}
