/*
 * Gives tests a view of other programs' windows through one connection per test program: each
 * function that talks to the display makes a DisplayHandle, which takes the shared connection from
 * a SharedDisplay, opened on first use and tried again at the next use if it failed. Without a
 * connection these functions return an empty capture or area, 0, false, or a note saying so. The
 * tree walks use XQueryTree recursively and free each child list. Captures copy a window's pixels
 * for changedPixels and looksTheSame to compare; the other calls send requests and flush or sync
 * so they reach the server before returning.
 */
#include "X11Probe.h"
#include "support/XDisplayOpening.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace x11probe
{
namespace
{
// One connection for the whole test program: the tests poll the display many times a second, and
// a connection opened for each look floods the server's queue of new connections, so that other
// programs starting meanwhile (a window manager) fail to connect.
struct DisplayHandle
{
    // Filled from the shared connection each time a handle is made; a handle never closes it.
    Display* const display = shared();

    static Display* shared()
    {
        static testing_support::SharedDisplay connection;
        return connection.get();
    }
};

std::string nameOf (Display* d, Window w)
{
    XTextProperty property {};
    std::string name;

    if (XGetWMName (d, w, &property) != 0 && property.value != nullptr)
    {
        // Copies nitems bytes rather than reading up to a terminator, then frees the server's
        // buffer.
        name.assign (reinterpret_cast<const char*> (property.value), property.nitems);
        XFree (property.value);
    }

    return name;
}

void describe (Display* d, Window w, int depth, std::string& out)
{
    XWindowAttributes attributes;

    if (XGetWindowAttributes (d, w, &attributes) == 0)
        return;

    const auto name = nameOf (d, w);

    // The root and its direct children are always listed; deeper windows only when named.
    if (depth <= 1 || ! name.empty())
    {
        const char* state = attributes.map_state == IsViewable ? "viewable" : attributes.map_state == IsUnmapped ? "unmapped"
                                                                                                                 : "unviewable";
        char line[512];
        // The width argument indents two spaces per level, %+d signs the position, and a line is
        // cut at 511 characters.
        std::snprintf (line, sizeof (line), "%*s0x%lx \"%s\" %dx%d%+d%+d %s\n", depth * 2, "", (unsigned long) w, name.c_str(),
                       attributes.width, attributes.height, attributes.x, attributes.y, state);
        out += line;
    }

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (d, w, &root, &parent, &children, &count) == 0)
        return;

    for (unsigned int i = 0; i < count; ++i)
        describe (d, children[i], depth + 1, out);

    if (children != nullptr)
        XFree (children);
}

// Depth first from the given window itself, children in XQueryTree's bottom-first order, stopping
// at the first match; 0 when none matches or a query fails.
Window search (Display* d, Window w, const std::string& name)
{
    // The name may be a UTF8_STRING, which XFetchName does not return.
    if (nameOf (d, w) == name)
        return w;

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (d, w, &root, &parent, &children, &count) == 0)
        return 0;

    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = search (d, children[i], name);

    if (children != nullptr)
        XFree (children);

    return found;
}
}

void prepareCloseProtocol()
{
    // The shared connection stays open for the whole test program: an X server with no client
    // left resets and forgets atoms.
    DisplayHandle h;
    if (h.display == nullptr)
        return;

    // With only_if_exists False the server creates each atom if it is missing.
    XInternAtom (h.display, "WM_PROTOCOLS", False);
    XInternAtom (h.display, "WM_DELETE_WINDOW", False);
    XFlush (h.display);
}

unsigned long findWindow (const std::string& name)
{
    DisplayHandle h;
    return h.display == nullptr ? 0 : search (h.display, DefaultRootWindow (h.display), name);
}

Capture capture (unsigned long window)
{
    DisplayHandle h;
    Capture result;
    XWindowAttributes attributes;

    if (h.display == nullptr || XGetWindowAttributes (h.display, window, &attributes) == 0)
        return result;

    // The whole window at its current size; when the server returns no image, the capture stays
    // empty with width 0.
    auto* image = XGetImage (h.display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height,
                             AllPlanes, ZPixmap);
    if (image == nullptr)
        return result;

    result.width = attributes.width;
    result.height = attributes.height;
    result.pixels.reserve ((size_t) (result.width * result.height));

    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x)
            result.pixels.push_back ((std::uint32_t) XGetPixel (image, x, y) & 0xffffffu);

    XDestroyImage (image);
    return result;
}

int changedPixels (const Capture& a, const Capture& b, Area area)
{
    // The area is clipped to both captures, so captures of different sizes compare only their
    // common part; a negative origin starts at 0.
    const auto right = std::min ({ area.x + area.width, a.width, b.width });
    const auto bottom = std::min ({ area.y + area.height, a.height, b.height });
    int changed = 0;

    for (int y = std::max (0, area.y); y < bottom; ++y)
        for (int x = std::max (0, area.x); x < right; ++x)
            changed += a.pixels[(size_t) (y * a.width + x)] != b.pixels[(size_t) (y * b.width + x)] ? 1 : 0;

    return changed;
}

bool looksTheSame (const Capture& a, const Capture& b, Area area)
{
    // Under 1 % of the whole area, clipped or not: for 900 x 600 (540000 pixels), 5399 changed
    // pixels still look the same and 5400 do not; an empty area never does.
    return changedPixels (a, b, area) * 100 < area.width * area.height;
}

bool requestClose (unsigned long window)
{
    DisplayHandle h;
    if (h.display == nullptr)
        return false;

    XEvent event;
    std::memset (&event, 0, sizeof (event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (h.display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (h.display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the server delivers the message to the client that created the window.
    XSendEvent (h.display, window, False, NoEventMask, &event);
    XFlush (h.display);
    return true;
}

Area screenArea()
{
    DisplayHandle h;

    if (h.display == nullptr)
        return {};

    return { 0, 0, DisplayWidth (h.display, DefaultScreen (h.display)), DisplayHeight (h.display, DefaultScreen (h.display)) };
}

Area frameOf (unsigned long window)
{
    DisplayHandle h;
    Area area;

    if (h.display == nullptr)
        return area;

    const auto rootWindow = DefaultRootWindow (h.display);
    Window topLevel = window;

    // Climbs from the window through its parents until one is a child of the root (or has no
    // parent), which is the frame a window manager put around it, if any.
    for (;;)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (h.display, topLevel, &root, &parent, &children, &count) == 0)
            return area;

        if (children != nullptr)
            XFree (children);

        if (parent == rootWindow || parent == 0)
            break;

        topLevel = parent;
    }

    XWindowAttributes attributes;

    // The top-level window's position is relative to the root, so these are screen coordinates;
    // the border counts on both sides.
    if (XGetWindowAttributes (h.display, topLevel, &attributes) != 0)
        area = { attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                 attributes.height + 2 * attributes.border_width };

    return area;
}

bool windowManagerRuns()
{
    DisplayHandle h;

    if (h.display == nullptr)
        return false;

    // only_if_exists True: when no window manager ever created the atom, this returns false
    // without creating it.
    const auto check = XInternAtom (h.display, "_NET_SUPPORTING_WM_CHECK", True);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;

    if (check == None
        || XGetWindowProperty (h.display, DefaultRootWindow (h.display), check, 0, 1, False, XA_WINDOW, &type, &format,
                               &items, &after, &data)
               != Success)
        return false;

    Window named = 0;

    if (data != nullptr)
    {
        // One 32-bit item holds the identifier of the window the manager named.
        if (items == 1)
            named = *reinterpret_cast<Window*> (data);

        XFree (data);
    }

    // A window manager that has gone may leave the property behind, naming a window that no
    // longer exists.
    XWindowAttributes attributes;
    return named != 0 && XGetWindowAttributes (h.display, named, &attributes) != 0;
}

bool publishWorkArea()
{
    DisplayHandle h;

    if (h.display == nullptr)
        return false;

    const auto area = screenArea();
    // Xlib takes format 32 property data as longs, hence the long array for the four cardinals.
    const long values[] { area.x, area.y, area.width, area.height };
    XChangeProperty (h.display, DefaultRootWindow (h.display), XInternAtom (h.display, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                     PropModeReplace, reinterpret_cast<const unsigned char*> (values), 4);
    XSync (h.display, False);
    return true;
}

void withdrawWorkArea()
{
    DisplayHandle h;

    if (h.display == nullptr)
        return;

    XDeleteProperty (h.display, DefaultRootWindow (h.display), XInternAtom (h.display, "_NET_WORKAREA", False));
    XSync (h.display, False);
}

std::vector<unsigned long> childrenOf (unsigned long window)
{
    DisplayHandle h;
    std::vector<unsigned long> result;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (h.display == nullptr || XQueryTree (h.display, window, &root, &parent, &children, &count) == 0)
        return result;

    result.assign (children, children + count);

    if (children != nullptr)
        XFree (children);

    return result;
}

bool resize (unsigned long window, int width, int height)
{
    DisplayHandle h;

    if (h.display == nullptr)
        return false;

    XResizeWindow (h.display, window, (unsigned) width, (unsigned) height);
    // The sync returns only once the server has processed the resize.
    XSync (h.display, False);
    return true;
}

std::string describeWindows()
{
    DisplayHandle h;

    if (h.display == nullptr)
        return "no X display\n";

    std::string out;
    describe (h.display, DefaultRootWindow (h.display), 0, out);
    return out;
}
}
