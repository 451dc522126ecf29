#pragma once

#include "x11/X11Probe.h"
#include <atomic>
#include <thread>

// A window manager of the test's own that imposes one geometry on every window it manages, as
// tiling window managers do: it maps each window at that geometry and answers every request for
// another one by setting its own again, with the notice a window manager sends when it refuses a
// request (a synthetic ConfigureNotify). It counts the requests for a size, and runs on a thread
// of its own with a display connection of its own.
//
// Not every request asks for a new size: JUCE sends the bounds a window has once more when it
// places it and when it first paints, which a busy machine can put after the window's own
// request or after the window manager's answer. Those repeat the size last asked for or the one
// imposed; a request for any other size asks for a new one.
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

    // How many times a managed window has asked for a size, and for a new one.
    int sizeRequests() const { return requests.load(); }
    int newSizeRequests() const { return newSizes.load(); }
    // The requests whose answer has gone to the display.
    int answeredRequests() const { return answered.load(); }

private:
    void run();

    void* display = nullptr;
    Area imposed;
    std::thread thread;
    std::atomic<bool> stopping { false };
    std::atomic<int> requests { 0 }, newSizes { 0 }, answered { 0 };

    ImposingWindowManager (const ImposingWindowManager&) = delete;
    ImposingWindowManager& operator= (const ImposingWindowManager&) = delete;
};
} // namespace x11probe
