#pragma once

#include <JuceHeader.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// A message thread running beside the benchmark, as in a host: work on the benchmark's thread
// runs like an audio or worker thread, so its notifications are posted and drained.
class BenchMessageThread
{
public:
    BenchMessageThread()
    {
        thread = std::thread ([this]
        {
            juce::ScopedJuceInitialiser_GUI juce;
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

inline std::unique_ptr<BenchMessageThread>& messageThreadHolder()
{
    static std::unique_ptr<BenchMessageThread> holder;
    return holder;
}

// The process's one message thread, started on first use (from the benchmarks' thread).
inline BenchMessageThread& messageThread()
{
    auto& holder = messageThreadHolder();

    if (holder == nullptr)
        holder = std::make_unique<BenchMessageThread>();

    return *holder;
}

// Ends the message thread while the framework's own static objects still exist (main calls it
// once the benchmarks have run).
inline void stopMessageThread()
{
    messageThreadHolder().reset();
}
