#pragma once

#include "x11/X11Probe.h"
#include <JuceHeader.h>

// Runs the host's message loop (where the hosted plug-in's editor also gets its X events and
// timers) for a while, or until the predicate holds.
void pumpHostMessages (int milliseconds);
bool pumpHostUntil (const std::function<bool()>& predicate, int timeoutMilliseconds = 5000);

// The hosted plug-in's editor in a window of the host's at the top left of the screen, driven
// with real X input (xdotool) at points of the editor.
class HostedEditorWindow
{
public:
    // Waits this long after the editor shows, so that the plug-in's window is embedded and painted.
    explicit HostedEditorWindow (juce::AudioPluginInstance& instance, int settleMilliseconds = 300);
    ~HostedEditorWindow();

    juce::AudioProcessorEditor& editor() { return *hostedEditor; }
    unsigned long windowId() const;

    void moveTo (juce::Point<int> point);
    void click (juce::Point<int> point, int button = 1, int repeat = 1);
    void press (juce::Point<int> point);
    void dragTo (juce::Point<int> point);
    void release();
    void key (const std::string& keys);

    // What the screen shows of the window, the plug-in's own window included.
    x11probe::Capture capture() const;
    juce::Colour pixelAt (juce::Point<int> point) const;

private:
    std::unique_ptr<juce::AudioProcessorEditor> hostedEditor;
    juce::DocumentWindow window { "Velamor host", juce::Colours::black, 0 };
    int settleMilliseconds;
};
