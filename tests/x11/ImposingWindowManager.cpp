/*
 * Runs a small window manager on a connection of its own. start selects SubstructureRedirectMask
 * on the root, so the server turns the root's children's map and configure calls into MapRequest
 * and ConfigureRequest events for this client, and then starts a thread that loops in run. That
 * thread maps each window at the imposed geometry and answers every request of a window it mapped
 * by imposing that geometry again; windows it did not map get what they asked for. The counters
 * are atomics written by the thread and read by the test.
 */
#include "ImposingWindowManager.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <map>
#include <poll.h>
#include <set>

namespace x11probe
{
namespace
{
void impose (Display* d, Window w, const Area& geometry)
{
    XMoveResizeWindow (d, w, geometry.x, geometry.y, (unsigned) geometry.width, (unsigned) geometry.height);

    // What a window manager sends when the window's geometry is its own choice, not the one
    // asked for (the server sends nothing when the geometry does not change).
    XEvent notice {};
    notice.xconfigure.type = ConfigureNotify;
    notice.xconfigure.display = d;
    notice.xconfigure.event = w;
    notice.xconfigure.window = w;
    notice.xconfigure.x = geometry.x;
    notice.xconfigure.y = geometry.y;
    notice.xconfigure.width = geometry.width;
    notice.xconfigure.height = geometry.height;
    notice.xconfigure.above = None;
    // Sent to the window with StructureNotifyMask, so it reaches the clients that selected
    // structure events on it, the window's owner among them.
    XSendEvent (d, w, False, StructureNotifyMask, &notice);
}

// A window the manager does not manage (not mapped yet) gets what it asks for.
void grant (Display* d, const XConfigureRequestEvent& request)
{
    XWindowChanges changes {};
    changes.x = request.x;
    changes.y = request.y;
    changes.width = request.width;
    changes.height = request.height;
    changes.border_width = request.border_width;
    changes.sibling = request.above;
    changes.stack_mode = request.detail;
    // Passing the request's value_mask applies only the fields the client asked to change; the
    // others in changes are ignored.
    XConfigureWindow (d, request.window, (unsigned) request.value_mask, &changes);
}
} // namespace

ImposingWindowManager::~ImposingWindowManager() { stop(); }

bool ImposingWindowManager::start (Area imposedGeometry)
{
    auto* d = XOpenDisplay (nullptr);

    if (d == nullptr)
        return false;

    display = d;
    imposed = imposedGeometry;
    XSelectInput (d, DefaultRootWindow (d), SubstructureRedirectMask | SubstructureNotifyMask);
    // The sync makes the redirection take effect before start returns, so a program started
    // afterwards is already managed.
    XSync (d, False);
    // Started last: run reads display and imposed, which must be set before the thread exists.
    thread = std::thread ([this] { run(); });
    return true;
}

void ImposingWindowManager::stop()
{
    stopping = true;

    if (thread.joinable())
        thread.join();

    // Closed only after the join, so the thread never uses a closed connection.
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));

    // Reset so that a later stop, such as the destructor's after an explicit one, closes nothing
    // twice.
    display = nullptr;
}

void ImposingWindowManager::run()
{
    auto* d = static_cast<Display*> (display);
    std::set<Window> managed;
    // The size each window last asked for, managed or not, to tell repeats from new sizes.
    std::map<Window, std::pair<int, int>> lastAskedSize;
    int handled = 0;

    while (! stopping)
    {
        while (XPending (d) > 0)
        {
            XEvent event;
            XNextEvent (d, &event);

            if (event.type == MapRequest)
            {
                managed.insert (event.xmaprequest.window);
                impose (d, event.xmaprequest.window, imposed);
                XMapWindow (d, event.xmaprequest.window);
            }
            else if (event.type == ConfigureRequest)
            {
                const auto& request = event.xconfigurerequest;

                const auto size = std::make_pair (request.width, request.height);
                const auto asksForASize = (request.value_mask & (CWWidth | CWHeight)) != 0;

                if (managed.count (request.window) == 0)
                {
                    grant (d, request);
                }
                else
                {
                    if (asksForASize)
                    {
                        const auto last = lastAskedSize.find (request.window);

                        // With 900 x 810 imposed: a first request for 1000 x 900 is new; the same
                        // size asked again is a repeat, and 900 x 810 never counts as new.
                        if (size != std::make_pair (imposed.width, imposed.height) && (last == lastAskedSize.end() || last->second != size))
                            ++newSizes;

                        ++requests;
                        ++handled;
                    }

                    impose (d, request.window, imposed);
                }

                // Kept for windows not yet mapped too, so a size granted before mapping counts as
                // a repeat later.
                if (asksForASize)
                    lastAskedSize[request.window] = size;
            }
            else if (event.type == DestroyNotify)
            {
                managed.erase (event.xdestroywindow.window);
                lastAskedSize.erase (event.xdestroywindow.window);
            }
        }

        // handled is published to answered only after the flush, so answered counts requests whose
        // answer has left for the server.
        XFlush (d);
        answered = handled;
        // Waits up to 20 ms for data on the connection, which also bounds how long stop waits for
        // the loop to see its flag.
        pollfd connection { ConnectionNumber (d), POLLIN, 0 };
        ::poll (&connection, 1, 20);
    }
}
} // namespace x11probe
