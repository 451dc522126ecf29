#pragma once

#include "BenchMessageLoop.h"
#include "engine/tables/KrMessageThreadPump.h"
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

// A message thread running beside the benchmark, as in a host: work on the benchmark's thread
// runs like an audio or worker thread, so its notifications are posted and drained. One per
// benchmark run, made before and ended after everything of the program: it starts the framework
// and shuts it down again, so the next benchmark finds no message thread of another's.
class BenchMessageThread
{
public:
    BenchMessageThread()
    {
        thread = std::thread ([this] {
            juce::ScopedJuceInitialiser_GUI juce;
            const auto pump = KrMessageThreadPump::getShared();
            ready = true;

            while (! stop)
                if (! juce::dispatchNextMessageOnSystemQueue (true))
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
        });

        while (! ready)
            std::this_thread::yield();
    }

    ~BenchMessageThread()
    {
        stop = true;
        thread.join();
    }

private:
    std::thread thread;
    std::atomic<bool> ready { false }, stop { false };
};

namespace bench_detail
{
struct MessageLockAtEnd
{
    std::optional<juce::MessageManagerLock> lock;
};
} // namespace bench_detail

// An instance made on the benchmark's thread beside a BenchMessageThread, ended with the message
// thread locked, as a VST3 host on Linux ends a plug-in: none of its posted calls or timers runs
// there while it goes. The lock is taken before the instance's destructor and let go after it.
template <typename Instance>
class EndsUnderMessageLock : private bench_detail::MessageLockAtEnd, public Instance
{
public:
    using Instance::Instance;
    EndsUnderMessageLock() = default;
    ~EndsUnderMessageLock() override { lock.emplace(); }
};
