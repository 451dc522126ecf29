#pragma once

#include "x11/X11Probe.h"
#include <atomic>
#include <thread>

// A window manager of the test's own that imposes one geometry on every window it manages, as
// tiling window managers do: it maps each window at that geometry and answers every request for
// another one by setting its own again, with the notice a window manager sends when it refuses a
// request (a synthetic ConfigureNotify). It counts the requests for a size, and runs on a thread
// of its own with a display connection of its own.
namespace x11probe
{
class ImposingWindowManager
{
public:
    ImposingWindowManager() = default;
    ~ImposingWindowManager();

    // Takes over the display's windows; false when there is no display.
    bool start (Area imposedGeometry);
    void stop();

    // How many times a managed window has asked for a size.
    int sizeRequests() const { return requests.load(); }

private:
    void run();

    void* display = nullptr;
    Area imposed;
    std::thread thread;
    std::atomic<bool> stopping { false };
    std::atomic<int> requests { 0 };

    ImposingWindowManager (const ImposingWindowManager&) = delete;
    ImposingWindowManager& operator= (const ImposingWindowManager&) = delete;
};
} // namespace x11probe
