// JUCE's X11 classes are declared on request; Xlib's macros stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <JuceHeader.h>

namespace testing_support
{
// A click sent to the window from a connection of the test's own, then read by a round trip on
// JUCE's own connection (as JUCE's pointer queries do): the click now waits in Xlib's queue, and
// the connection's socket holds nothing more to wake the run loop. Returns whether it waits there.
bool queueUnreadClick (juce::ComponentPeer& peer, juce::Point<int> localPoint)
{
    auto* juceDisplay = juce::XWindowSystem::getInstance()->getDisplay();
    auto* ours = XOpenDisplay (nullptr);

    if (juceDisplay == nullptr || ours == nullptr)
        return false;

    const auto window = (::Window) peer.getNativeHandle();
    const auto screen = peer.localToGlobal (localPoint);

    for (auto type : { ButtonPress, ButtonRelease })
    {
        XEvent event {};
        event.xbutton.type = type;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow (ours);
        event.xbutton.x = localPoint.x;
        event.xbutton.y = localPoint.y;
        event.xbutton.x_root = screen.x;
        event.xbutton.y_root = screen.y;
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        XSendEvent (ours, window, False, NoEventMask, &event);
    }

    // Once our connection's round trip is answered, the server has queued the events for JUCE's;
    // JUCE's round trip then reads them before its reply.
    XSync (ours, False);
    XCloseDisplay (ours);

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XSync (juceDisplay, False);
    return XEventsQueued (juceDisplay, QueuedAlready) > 0;
}
} // namespace testing_support
