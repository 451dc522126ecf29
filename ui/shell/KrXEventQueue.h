#pragma once

#include <JuceHeader.h>

// JUCE's Linux run loop reads the X events of its display connection only when the connection's
// socket becomes readable. A round trip to the X server made elsewhere on the message thread (the
// pointer queries of JUCE's mouse and tooltip timers, for one) moves the events that arrive
// meanwhile into Xlib's own queue, where the run loop does not look: they wait there until some
// later event arrives. A click, a key or the window manager's close request could then wait until
// the pointer moves again; on a busy machine, where round trips are slow, that is common.
namespace KrXEventQueue
{
// When events wait in Xlib's queue, sends the window a harmless event of the program's own, whose
// arrival makes the run loop read them all. Cheap: it looks at the queue without asking the
// server. Message thread; called at every frame of the display.
void wakeIfEventsWait (juce::ComponentPeer* peer);
} // namespace KrXEventQueue
