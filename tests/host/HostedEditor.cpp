#include "host/HostedEditor.h"
#include "x11/XdoTool.h"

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

    while (! predicate())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        pumpHostMessages (10);
    }

    return true;
}

HostedEditorWindow::HostedEditorWindow (juce::AudioPluginInstance& instance, int settle)
    : hostedEditor (instance.createEditorIfNeeded()), settleMilliseconds (settle)
{
    // No window manager runs under Xvfb: a native title bar adds nothing, so the editor fills
    // the window from its top left corner.
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (hostedEditor.get(), true);
    window.setTopLeftPosition (0, 0);
    window.setVisible (true);
    window.toFront (true);
    pumpHostUntil ([this] { return hostedEditor->isShowing(); });
    pumpHostMessages (settleMilliseconds);
}

HostedEditorWindow::~HostedEditorWindow()
{
    window.clearContentComponent();
    hostedEditor.reset();
    pumpHostMessages (juce::jmin (50, settleMilliseconds));
}

unsigned long HostedEditorWindow::windowId() const
{
    return (unsigned long) (juce::pointer_sized_uint) window.getWindowHandle();
}

void HostedEditorWindow::moveTo (juce::Point<int> point)
{
    xdotool::moveTo (windowId(), point.x, point.y);
    pumpHostMessages (60);
}

void HostedEditorWindow::click (juce::Point<int> point, int button, int repeat)
{
    moveTo (point);
    xdotool::click (button, repeat);
    pumpHostMessages (150);
}

void HostedEditorWindow::press (juce::Point<int> point)
{
    moveTo (point);
    xdotool::press();
    pumpHostMessages (100);
}

void HostedEditorWindow::dragTo (juce::Point<int> point)
{
    moveTo (point);
}

void HostedEditorWindow::release()
{
    xdotool::release();
    pumpHostMessages (150);
}

void HostedEditorWindow::key (const std::string& keys)
{
    xdotool::key (keys);
    pumpHostMessages (150);
}

x11probe::Capture HostedEditorWindow::capture() const
{
    return x11probe::capture (windowId());
}

juce::Colour HostedEditorWindow::pixelAt (juce::Point<int> point) const
{
    const auto shot = capture();

    if (point.x < 0 || point.y < 0 || point.x >= shot.width || point.y >= shot.height)
        return {};

    return juce::Colour (0xff000000 | shot.pixels[(size_t) (point.y * shot.width + point.x)]);
}
