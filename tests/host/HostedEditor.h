#pragma once

#include "x11/ScreenWaits.h"
#include "x11/X11Probe.h"
#include <JuceHeader.h>

// Runs the host's message loop (where the hosted plug-in's editor also gets its X events and
// timers) for a while, or until the predicate holds.
void pumpHostMessages (int milliseconds);
bool pumpHostUntil (const std::function<bool()>& predicate, int timeoutMilliseconds = 30000);
// Runs the host's message loop until nothing is left to run at the moment.
void pumpHostUntilNothingPending();

// How long the end-to-end tests wait for the hosted editor at the most: generous, so that the
// waits hold on a loaded machine and in the sanitizer builds. A passing test never waits it out.
constexpr int hostedEditorLimit = 30000;

// The hosted plug-in's editor in a window of the host's at the top left of the screen, driven
// with real X input (xdotool) at points of the editor.
class HostedEditorWindow
{
public:
    enum class Wait
    {
        untilShown,  // the host's window is on the screen
        untilPainted // and the plug-in's own window, embedded in it, has painted its work area
    };

    explicit HostedEditorWindow (juce::AudioPluginInstance& instance, Wait wait = Wait::untilPainted);
    ~HostedEditorWindow();

    juce::AudioProcessorEditor& editor() { return *hostedEditor; }
    unsigned long windowId() const;

    // Real input at points of the editor; each returns once the editor has handled it (the
    // window has stopped changing).
    void moveTo (juce::Point<int> point);
    void click (juce::Point<int> point, int button = 1, int repeat = 1);
    void press (juce::Point<int> point);
    void dragTo (juce::Point<int> point);
    void release();
    void key (const std::string& keys);
    // A click that waits only until the host has nothing left to run, not for the screen: an
    // editor whose lights follow the audio never stops changing.
    void clickWhilePlaying (juce::Point<int> point);

    // Lays the plug-in's embedded window out at this size from the host's side, as a host does
    // that first gives it 1 x 1 pixel and its own size afterwards.
    void layOutEmbeddedWindow (juce::Rectangle<int> bounds);

    // What the screen shows of the window, the plug-in's own window included.
    x11probe::Capture capture() const;
    juce::Colour pixelAt (juce::Point<int> point) const;

    // What a failed wait prints: the windows on the display, and where a picture of this window
    // was saved.
    std::string whatWasSeen (const std::string& failure) const;

    const x11probe::ScreenWaits screen { [this] { return capture(); }, pumpHostMessages };

private:
    std::unique_ptr<juce::AudioProcessorEditor> hostedEditor;
    juce::DocumentWindow window { "Velamor host", juce::Colours::black, 0 };
};
