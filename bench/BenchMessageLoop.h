#pragma once

#include "support/Clocks.h"
#include <JuceHeader.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// While it lives, the program counts as an application (true) or as a plug-in in a host
// (false), and the setting before it comes back afterwards. The processor decides at run time
// which it is; as an application JUCE also installs its forgiving X error handlers (Xvfb has no
// window manager, and some atoms JUCE asks for do not exist there). The editor benchmarks run as
// an application, the chord engine's as the plug-in's block, whatever ran before them.
class BenchProgramKind
{
public:
    explicit BenchProgramKind (bool asApplication) : previous (juce::JUCEApplicationBase::createInstance)
    {
        juce::JUCEApplicationBase::createInstance = asApplication ? &noApplication : nullptr;
    }

    ~BenchProgramKind() { juce::JUCEApplicationBase::createInstance = previous; }

    static juce::JUCEApplicationBase* noApplication() { return nullptr; }

private:
    decltype (juce::JUCEApplicationBase::createInstance) previous;
};

struct BenchAsApplication : BenchProgramKind
{
    BenchAsApplication() : BenchProgramKind (true) {}
};

struct BenchAsPlugin : BenchProgramKind
{
    BenchAsPlugin() : BenchProgramKind (false) {}
};

inline double millisecondsSince (double start) { return juce::Time::getMillisecondCounterHiRes() - start; }

using testing_support::threadProcessorMs;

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
