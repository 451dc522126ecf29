/*
 * Turns each call into an xdotool command line run through the shell with std::system, with its
 * output and errors discarded. A call returns true only when the command exits with status 0, so a
 * missing xdotool and a failed action both give false.
 */
#include "XdoTool.h"
#include "X11Probe.h"
#include <cstdlib>

namespace xdotool
{
namespace
{
bool run (const std::string& arguments)
{
    const auto command = "xdotool " + arguments + " >/dev/null 2>&1";
    return std::system (command.c_str()) == 0;
}
} // namespace

// command -v succeeds only when the shell can find xdotool.
bool available() { return std::system ("command -v xdotool >/dev/null 2>&1") == 0; }

bool moveTo (unsigned long window, int x, int y)
{
    // With --window the coordinates are relative to that window rather than the screen.
    return run ("mousemove --window " + std::to_string (window) + " " + std::to_string (x) + " " + std::to_string (y));
}

bool moveTo (int screenX, int screenY) { return run ("mousemove " + std::to_string (screenX) + " " + std::to_string (screenY)); }

bool parkPointer()
{
    const auto screen = x11probe::screenArea();
    // The last pixel of the screen: on a 1920 x 1080 screen, 1919, 1079.
    return moveTo (screen.width - 1, screen.height - 1);
}

bool press (int button) { return run ("mousedown " + std::to_string (button)); }
bool release (int button) { return run ("mouseup " + std::to_string (button)); }

bool click (int button, int repeat)
{
    // xdotool waits 80 ms between the repeated clicks.
    return run ("click --repeat " + std::to_string (repeat) + " --delay 80 " + std::to_string (button));
}

bool key (const std::string& keys) { return run ("key " + keys); }

bool resizeWindow (unsigned long window, int width, int height)
{
    return run ("windowsize " + std::to_string (window) + " " + std::to_string (width) + " " + std::to_string (height));
}
bool moveWindow (unsigned long window, int x, int y)
{
    return run ("windowmove " + std::to_string (window) + " " + std::to_string (x) + " " + std::to_string (y));
}
} // namespace xdotool
