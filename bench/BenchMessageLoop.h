#pragma once

#include <JuceHeader.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// While it lives, the program counts as an application: JUCE then installs its forgiving X error
// handlers (Xvfb has no window manager, and some atoms JUCE asks for do not exist there). Made
// before the framework starts and ended after it, so the benchmarks that follow run as a
// plug-in again, as the chord engine's must.
class BenchAsApplication
{
public:
    BenchAsApplication() : previous (juce::JUCEApplicationBase::createInstance)
    {
        juce::JUCEApplicationBase::createInstance = &noApplication;
    }

    ~BenchAsApplication() { juce::JUCEApplicationBase::createInstance = previous; }

    static juce::JUCEApplicationBase* noApplication() { return nullptr; }

private:
    decltype (juce::JUCEApplicationBase::createInstance) previous;
};

// Runs what is queued for the message thread, on the benchmark's own thread.
inline void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {}
}

// Runs the message loop for the given time, waiting for messages without polling.
inline void runMessageLoop (int milliseconds)
{
    bool done = false;
    juce::Timer::callAfterDelay (milliseconds, [&done] { done = true; });

    while (! done)
        juce::dispatchNextMessageOnSystemQueue (false);
}
