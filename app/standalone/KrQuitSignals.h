#pragma once

#include <JuceHeader.h>

// SIGTERM and SIGINT (a desktop logout, a service stop, kill, Ctrl+C in a terminal) as requests to
// quit. The handler only writes a byte to a pipe, which is all a signal handler may safely do;
// the message thread reads the pipe and calls onQuitRequested, where the program quits as its
// close button does, writing its settings. A signal that comes before the message loop runs
// (while the program starts) gets the action it had when the program started, at once: it ends
// the program (or is ignored, when the program was started with it ignored), since nothing would
// read the pipe and a stalled start would never end. While an object lives its handlers are installed; the destructor
// restores the previous ones.
class KrQuitSignals
{
public:
    explicit KrQuitSignals (std::function<void()> onQuitRequested);
    ~KrQuitSignals();

private:
    static void notify (int signalNumber);
    void readNotices();

    std::function<void()> onQuitRequested;
    int pipeEnds[2] { -1, -1 };

    JUCE_DECLARE_NON_COPYABLE (KrQuitSignals)
};
