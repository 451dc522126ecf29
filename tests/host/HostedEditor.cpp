/*
 * Drives the host's side of the end-to-end tests: functions that run JUCE's Linux message queue on
 * the test thread, and a window that holds the hosted plug-in's editor and sends it real X input.
 * Each input method hands the event to xdotool and then waits on the window's ScreenWaits, which
 * captures the window and pumps host messages until the picture stops changing. The editor is
 * owned by the unique pointer, not the window, so the destructor has to detach it from the window
 * before freeing it.
 */
#include "host/HostedEditor.h"
#include "x11/XdoTool.h"
#include <gtest/gtest.h>

namespace juce
{
// Defined by JUCE's Linux message loop; not in a public header.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

void pumpHostMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

bool pumpHostUntil (const std::function<bool()>& predicate, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

    // The predicate is tried before any pumping, so one that already holds returns true without
    // running the loop.
    while (! predicate())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        pumpHostMessages (10);
    }

    return true;
}

void pumpHostUntilNothingPending()
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + hostedEditorLimit;

    // Stops at the first empty queue, and at hostedEditorLimit, so an editor that keeps posting
    // work cannot hold the caller forever.
    while (juce::dispatchNextMessageOnSystemQueue (true) && juce::Time::getMillisecondCounterHiRes() < end)
    {
    }
}

HostedEditorWindow::HostedEditorWindow (juce::AudioPluginInstance& instance, Wait wait)
    : hostedEditor (instance.createEditorIfNeeded())
{
    xdotool::parkPointer();

    // No window manager runs under Xvfb: a native title bar adds nothing, so the editor fills
    // the window from its top left corner.
    window.setUsingNativeTitleBar (true);
    // Not owned by the window, so the window never deletes the editor that hostedEditor still
    // owns.
    window.setContentNonOwned (hostedEditor.get(), true);
    window.setTopLeftPosition (0, 0);
    window.setVisible (true);
    window.toFront (true);
    EXPECT_TRUE (pumpHostUntil ([this] { return hostedEditor->isShowing(); }, hostedEditorLimit))
        << whatWasSeen ("the host's window did not show");

    // The host's window is black where the plug-in's has not painted (in whatever look it has).
    const auto painted = [] (const x11probe::Capture& shot) {
        // A capture counts as painted when fewer than a tenth of its pixels are exactly 0: for 450
        // x 405 pixels, fewer than 18225. An empty capture never counts.
        return ! shot.pixels.empty() && std::count (shot.pixels.begin(), shot.pixels.end(), 0u) < (long) shot.pixels.size() / 10;
    };

    if (wait == Wait::untilPainted)
    {
        EXPECT_TRUE (screen.shows (painted)) << whatWasSeen ("the plug-in's editor did not paint");
    }
}

HostedEditorWindow::~HostedEditorWindow()
{
    // Detaching comes first: freeing the editor while the window still held it would leave the
    // window with a dangling component.
    window.clearContentComponent();
    hostedEditor.reset();
    // Runs what closing the editor posted before the next test starts.
    pumpHostUntilNothingPending();
}

unsigned long HostedEditorWindow::windowId() const
{
    // The native handle is the X window's id, which xdotool and the probes take.
    return (unsigned long) (juce::pointer_sized_uint) window.getWindowHandle();
}

void HostedEditorWindow::moveTo (juce::Point<int> point)
{
    xdotool::moveTo (windowId(), point.x, point.y);
    screen.settled();
}

void HostedEditorWindow::click (juce::Point<int> point, int button, int repeat)
{
    xdotool::moveTo (windowId(), point.x, point.y);
    xdotool::click (button, repeat);
    xdotool::parkPointer();
    screen.settled();
}

void HostedEditorWindow::clickWhilePlaying (juce::Point<int> point)
{
    xdotool::moveTo (windowId(), point.x, point.y);
    xdotool::click();
    pumpHostUntilNothingPending();
}

void HostedEditorWindow::press (juce::Point<int> point)
{
    xdotool::moveTo (windowId(), point.x, point.y);
    xdotool::press();
    screen.settled();
}

void HostedEditorWindow::dragTo (juce::Point<int> point)
{
    // A drag is a move while the button from press stays down.
    moveTo (point);
}

void HostedEditorWindow::release()
{
    xdotool::release();
    xdotool::parkPointer();
    screen.settled();
}

void HostedEditorWindow::key (const std::string& keys)
{
    xdotool::key (keys);
    screen.settled();
}

void HostedEditorWindow::layOutEmbeddedWindow (juce::Rectangle<int> bounds)
{
    // The host's embedding component and its X window, then the plug-in's window inside it.
    for (auto* child : hostedEditor->getChildren())
        if (auto* embedded = dynamic_cast<juce::XEmbedComponent*> (child))
            embedded->setBounds (bounds);

    for (auto host : x11probe::childrenOf (windowId()))
        for (auto plugin : x11probe::childrenOf (host))
            x11probe::resize (plugin, bounds.getWidth(), bounds.getHeight());
}

x11probe::Capture HostedEditorWindow::capture() const
{
    return x11probe::capture (windowId());
}

juce::Colour HostedEditorWindow::pixelAt (juce::Point<int> point) const
{
    const auto shot = capture();

    // A point off the capture gives a default Colour, not an out-of-range read.
    if (point.x < 0 || point.y < 0 || point.x >= shot.width || point.y >= shot.height)
        return {};

    // Pixels are stored row by row, so (3, 2) in a 450-wide capture is index 903; the alpha is
    // forced to opaque.
    return juce::Colour (0xff000000 | shot.pixels[(size_t) (point.y * shot.width + point.x)]);
}

std::string HostedEditorWindow::whatWasSeen (const std::string& failure) const
{
    // The window as it was, beside the other pictures of the tests.
    const auto shot = capture();
    // At least 1 x 1, so an empty capture still makes an image to save.
    juce::Image image (juce::Image::RGB, juce::jmax (1, shot.width), juce::jmax (1, shot.height), true);

    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            image.setPixelAt (x, y, juce::Colour (0xff000000 | shot.pixels[(size_t) (y * shot.width + x)]));

    const auto folder = juce::SystemStats::getEnvironmentVariable ("VELAMOR_SCREENSHOT_DIR", juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
    auto file = juce::File (folder).getChildFile ("failed-" + juce::String (juce::Time::currentTimeMillis()) + ".png");
    file.getParentDirectory().createDirectory();

    // If the file cannot be opened, nothing is written, but the message still gives its path.
    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *stream);

    return failure + "\nwhat the window showed: " + file.getFullPathName().toStdString() + "\nwindows:\n"
           + x11probe::describeWindows();
}
