// JUCE declares its X11 classes only on request; Xlib's macros stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/shell/KrXEventQueue.h"

namespace KrXEventQueue
{
void wakeIfEventsWait (juce::ComponentPeer* peer)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (peer == nullptr || display == nullptr)
        return;

    auto& x = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    if (x.xEventsQueued (display, QueuedAlready) == 0)
        return;

    // A client message of a type the program does not handle (a predefined atom, so no request
    // is needed to make it).
    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = (::Window) peer->getNativeHandle();
    wake.xclient.message_type = XA_INTEGER;
    wake.xclient.format = 32;
    x.xSendEvent (display, wake.xclient.window, False, NoEventMask, &wake);
    x.xFlush (display);
}
} // namespace KrXEventQueue
