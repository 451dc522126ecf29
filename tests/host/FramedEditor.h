#pragma once

#include <JuceHeader.h>
#include <functional>
#include <memory>

// A host's run loop as a VST3 view on Linux reaches it: through its frame, which hands out a
// Steinberg::Linux::IRunLoop. This one belongs to the test: it records the file descriptors and
// timers the plug-in registers with it and, when the host's loops run (below), calls the plug-in
// back for the descriptors that are ready and the timers that are due, as a host's GUI thread
// does. A plug-in whose descriptors are registered with no loop gets none of its messages, X
// events or timers while it has a view.
class HostRunLoop
{
public:
    HostRunLoop();
    ~HostRunLoop();

    int numFileDescriptors() const;
    int numTimers() const;

    struct Loop;
    Loop& get() { return *loop; }

private:
    std::unique_ptr<Loop> loop;

    JUCE_DECLARE_NON_COPYABLE (HostRunLoop)
};

// Runs the host's own message loop and every run loop that exists, until the condition holds.
// The default limit only ends a wait that would never end, as the hosted editor's waits do.
bool runHostLoopsUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 30000);
void runHostLoops (int milliseconds);

// The plug-in's editor in a frame of the test's own, as a host other than JUCE's shows it: an
// edit controller made from the plug-in's factory and connected to the instance's component,
// its view in a window of the host's (embedded through XEmbed), and a frame that hands out the
// given run loop. Destroying it removes the view, as a host closes an editor. The instance has
// no other editor meanwhile.
class FramedEditor
{
public:
    FramedEditor (juce::AudioPluginInstance& instance, HostRunLoop& runLoop, juce::Point<int> topLeft);
    ~FramedEditor();

    unsigned long windowId() const;
    juce::Rectangle<int> bounds() const;

    // A click of the left button at a point of the editor, through the X server.
    void click (juce::Point<int> point);

    struct View;

private:
    std::unique_ptr<View> view;

    JUCE_DECLARE_NON_COPYABLE (FramedEditor)
};
