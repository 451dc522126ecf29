#pragma once

#include <string>

// Real X input for the end-to-end tests: xdotool sends pointer and key events through the X
// server's test extension, as a user's mouse and keyboard would, to whatever window lies under
// the pointer. Each call returns once the events are sent; the receiving program handles them
// when its message loop runs.
namespace xdotool
{
// Whether the xdotool program can be run.
bool available();

// Moves the pointer to a point of the window (window coordinates), or of the screen.
bool moveTo (unsigned long window, int x, int y);
bool moveTo (int screenX, int screenY);
// Moves the pointer off every window the tests use, to the screen's bottom right corner: a pointer
// left resting on a control shows its hover marks and, after a while, its tooltip, which would
// change what the screen shows.
bool parkPointer();
// Presses, releases or clicks a button (1 left, 3 right) where the pointer is.
bool press (int button = 1);
bool release (int button = 1);
bool click (int button = 1, int repeat = 1);
// Presses and releases keys named as X key symbols ("Escape", "Return", "Down").
bool key (const std::string& keys);
// Asks the window to take this size, or this place on the screen.
bool resizeWindow (unsigned long window, int width, int height);
bool moveWindow (unsigned long window, int x, int y);
}
