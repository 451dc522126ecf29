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
}
