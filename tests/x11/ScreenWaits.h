#pragma once

#include "x11/X11Probe.h"
#include <chrono>
#include <functional>

// Waiting for another program's window to show something. What a click or a key changes shows
// only once the program has handled it, and a loaded machine or a sanitizer build can take
// seconds for that, so the end-to-end tests wait for what the screen shows, never for a fixed
// time. Each wait ends as soon as its condition holds; its limit is generous, so that only a
// failing test waits it out.
namespace x11probe
{
struct ScreenWaits
{
    std::function<Capture()> capture;
    // Lets the programs run for about that many milliseconds.
    std::function<void (int)> wait;
    // Whether the program has nothing left to do at the moment (it handles no input, paints
    // nothing): a program that is starved of the processor looks as still as one that is done.
    std::function<bool()> programIsIdle = [] { return true; };
    int limitMilliseconds = 30000;

    // What the window shows once the program is idle and the window has stopped changing.
    Capture settled() const
    {
        auto last = capture();
        int quietChecks = 0;

        for (const auto end = now() + limitMilliseconds; quietChecks < 4 && now() < end;)
        {
            wait (50);
            auto next = capture();
            const Area window { 0, 0, next.width, next.height };
            const auto quiet = next.width == last.width && next.height == last.height
                               && changedPixels (last, next, window) == 0 && programIsIdle();
            quietChecks = quiet ? quietChecks + 1 : 0;
            last = std::move (next);
        }

        return last;
    }

    // Whether the area comes to look different from, or the same as, the capture.
    bool changesFrom (const Capture& before, Area area) const { return waitFor (before, area, false); }
    bool returnsTo (const Capture& expected, Area area) const { return waitFor (expected, area, true); }

    // Waits for a condition on what the window shows.
    bool shows (const std::function<bool (const Capture&)>& condition) const
    {
        for (const auto end = now() + limitMilliseconds;;)
        {
            if (condition (capture()))
                return true;

            if (now() > end)
                return false;

            wait (50);
        }
    }

private:
    static long long now()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
    }

    bool waitFor (const Capture& reference, Area area, bool same) const
    {
        return shows ([&] (const Capture& shot) { return looksTheSame (reference, shot, area) == same; });
    }
};
} // namespace x11probe
