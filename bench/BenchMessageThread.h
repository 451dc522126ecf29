#pragma once

#include "BenchMessageLoop.h"
#include <atomic>
#include <chrono>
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
