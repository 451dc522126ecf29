// Kept apart from JUCE's headers: Xlib's macros clash with JUCE names.
#include <X11/Xlib.h>

namespace testing_support
{
namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }
}

// Without a window manager (Xvfb) some atoms JUCE asks for do not exist; the default Xlib
// handler would end the test process on the first such error.
void installForgivingXErrorHandler()
{
    XSetErrorHandler (ignoreXError);
}
}
