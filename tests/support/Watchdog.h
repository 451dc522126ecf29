#pragma once

#include <JuceHeader.h>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace testing_support
{
// Ends the test program with a message when what it watches has not ended within the limit
// (generous: it tells a hang from slow work): a hang would otherwise stall the whole run until
// CTest's limit, without saying where.
class Watchdog
{
public:
    explicit Watchdog (const juce::String& whatToWatch, int limitSeconds = 120)
        : what (whatToWatch), thread ([this, limitSeconds] { watch (limitSeconds); })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            ended = true;
        }

        condition.notify_one();
        thread.join();
    }

private:
    void watch (int limitSeconds)
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (! condition.wait_for (lock, std::chrono::seconds (limitSeconds), [this] { return ended; }))
        {
            std::fprintf (stderr, "Still running after %d s, so ended: %s\n", limitSeconds, what.toRawUTF8());
            std::abort();
        }
    }

    const juce::String what;
    std::mutex mutex;
    std::condition_variable condition;
    bool ended = false;
    std::thread thread;
};
} // namespace testing_support
