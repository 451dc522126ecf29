#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A few things a test needs to do with another program's window on the X display.
namespace x11probe
{
struct Capture
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, row by row
};

// Makes sure the atoms of the close protocol exist on the display. Programs only look them up
// (they do not create them), and with no window manager running nobody else creates them:
// call this before starting the program. It keeps a connection to the display open.
void prepareCloseProtocol();

// The first top-level window whose name is `name`, or 0 when there is none (yet).
unsigned long findWindow (const std::string& name);

Capture capture (unsigned long window);

struct Area
{
    int x = 0, y = 0, width = 0, height = 0;
};

// How many pixels of the area differ between two captures.
int changedPixels (const Capture& a, const Capture& b, Area area);
// Hover marks and blinking carets aside (under 1 % of its pixels), the area looks as it did.
bool looksTheSame (const Capture& a, const Capture& b, Area area);

// Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
bool requestClose (unsigned long window);

// The screen's size.
Area screenArea();

// Where a window's frame lies on the screen: the window itself, or the frame a window manager
// put around it (the ancestor that is a child of the root window).
Area frameOf (unsigned long window);
// Whether a window manager runs on the display (it names itself on the root window).
bool windowManagerRuns();
// Publishes the whole screen as the work area on the root window, as a window manager does
// (programs read their displays from the X server's monitors, with each one's scale, only where
// one is published), or takes it away again.
bool publishWorkArea();
void withdrawWorkArea();

// The work area published while it lives.
struct PublishedWorkArea
{
    const bool published = publishWorkArea();
    ~PublishedWorkArea() { withdrawWorkArea(); }
};

// The windows inside the window, in stacking order (bottom first).
std::vector<unsigned long> childrenOf (unsigned long window);
// Resizes a window, as its parent's owner does, and waits until the server has done it.
bool resize (unsigned long window, int width, int height);

// The display's windows (top-level ones and their named descendants), one a line: identifier,
// name, geometry and whether it is mapped. What a test prints when it did not see what it waited
// for.
std::string describeWindows();
}
