/*
 * Starts a thread that initialises JUCE's GUI and dispatches messages until stop is set, sleeping
 * 200 µs whenever the queue is empty.
 */
#include "BenchMessageThread.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

BenchMessageThread::BenchMessageThread()
{
    thread = std::thread ([this]
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ready = true;

        while (! stop)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::sleep_for (std::chrono::microseconds (200));
    });

    // Waits until the framework exists on that thread before the constructor returns.
    while (! ready)
        std::this_thread::yield();
}

BenchMessageThread::~BenchMessageThread()
{
    stop = true;
    thread.join();
}
