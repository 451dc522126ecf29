#pragma once

#include "x11/X11Probe.h"
#include <functional>

// Waiting for another program's window to show something. A page that has just opened may still
// be painting, and a slow build (the sanitizer pass) can take several frames for it, so the
// end-to-end tests wait for the screen instead of sleeping for a fixed time.
namespace x11probe
{
struct ScreenWaits
{
    std::function<Capture()> capture;
    // Lets the programs run for that many milliseconds.
    std::function<void (int)> wait;

    // What the window shows once it has stopped changing (three seconds at the most).
    Capture settled() const
    {
        auto last = capture();
        const Area window { 0, 0, last.width, last.height };

        for (int attempt = 0; attempt < 30; ++attempt)
        {
            wait (100);
            auto next = capture();

            if (changedPixels (last, next, window) == 0)
                break;

            last = std::move (next);
        }

        return last;
    }

    // Whether the area comes to look different from, or the same as, the capture (within three
    // seconds).
    bool changesFrom (const Capture& before, Area area) const { return waitFor (before, area, false); }
    bool returnsTo (const Capture& expected, Area area) const { return waitFor (expected, area, true); }

private:
    bool waitFor (const Capture& reference, Area area, bool same) const
    {
        for (int attempt = 0; attempt < 60; ++attempt)
        {
            if (looksTheSame (reference, capture(), area) == same)
                return true;

            wait (50);
        }

        return false;
    }
};
} // namespace x11probe
