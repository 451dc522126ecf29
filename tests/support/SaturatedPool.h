#pragma once

#include "library/KrThreadPool.h"
#include <atomic>
#include <memory>

namespace testing_support
{
// Occupies every thread of a pool until destroyed, so jobs added meanwhile stay queued. The
// blockers share their state, so they may outlive this object while they wind down.
struct SaturatedPool
{
    struct Gate
    {
        juce::WaitableEvent release { true };
        std::atomic<int> started { 0 };
    };

    explicit SaturatedPool (KrThreadPool& pool)
    {
        for (int i = 0; i < pool.getNumThreads(); ++i)
            pool.addJob ([gate = gate] {
                ++gate->started;
                gate->release.wait();
            });

        while (gate->started.load() < pool.getNumThreads())
            juce::Thread::yield();
    }

    ~SaturatedPool() { gate->release.signal(); }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};
}
