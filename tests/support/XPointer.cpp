// Kept apart from JUCE's headers: Xlib's macros clash with JUCE names.
#include "XDisplayOpening.h"
#include <X11/Xlib.h>

namespace testing_support
{
// Moves the X pointer through a connection of the test's own and waits until the server has
// done it, so its report reaches the window at once. JUCE's own move request would wait in its
// connection's output buffer for the next request, and its report would come in mid-gesture.
bool warpPointer (int x, int y)
{
    static SharedDisplay connection;
    auto* const display = connection.get();

    if (display == nullptr)
        return false;

    XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, x, y);
    XSync (display, False);
    return true;
}
}
