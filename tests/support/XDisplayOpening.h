#pragma once

// Kept apart from JUCE's headers: Xlib's macros clash with JUCE names.
#include <X11/Xlib.h>
#include <chrono>
#include <mutex>
#include <thread>

namespace testing_support
{
// Opens a connection to the display, trying again for a while: a server that many programs
// connect to at once (a loaded machine, tests side by side) may turn one away for a moment.
// nullptr only when it never accepted one.
inline Display* openDisplayPatiently (std::chrono::seconds limit = std::chrono::seconds (30))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;

    for (;;)
    {
        if (auto* display = XOpenDisplay (nullptr))
            return display;

        if (std::chrono::steady_clock::now() >= deadline)
            return nullptr;

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
}

// One connection kept for a whole test program, opened at its first use. A failure is not kept:
// the next use tries again, so one refused connection does not fail every later test.
class SharedDisplay
{
public:
    Display* get()
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (display == nullptr)
            display = openDisplayPatiently();

        return display;
    }

private:
    std::mutex mutex;
    Display* display = nullptr;
};
}
