#pragma once

#include <JuceHeader.h>
#include <atomic>
#include <thread>

// JUCE's message thread for the benchmark program, running beside the benchmarks as in a host:
// blocks run on the benchmark's thread like an audio thread, so their notifications are posted
// and drained here. JUCE starts on this thread and shuts down on it when the object goes, which
// main does before it returns.
class BenchMessageThread
{
public:
    BenchMessageThread();
    ~BenchMessageThread();

private:
    std::thread thread;
    std::atomic<bool> ready { false }, stop { false };

    JUCE_DECLARE_NON_COPYABLE (BenchMessageThread)
};
