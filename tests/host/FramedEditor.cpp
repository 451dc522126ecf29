/*
 * Hosts a VST3 editor view in a test-owned window and runs the host's event loops. Each
 * HostRunLoop adds its Loop to a shared list. runOnce dispatches one JUCE system message, then
 * every listed loop's ready descriptors and due timers, and sleeps a millisecond when nothing ran.
 * The View makes the plug-in view from an edit controller, sizes and shows the window, and pumps
 * the loops until it shows. It then attaches the view through XEmbed and pumps until the window's
 * middle pixel is painted. Its frame hands the plug-in the given Loop, where the plug-in registers
 * handlers and timers.
 */
#include "host/FramedEditor.h"
#include "host/HostEditController.h"
#include "x11/X11Probe.h"
#include "x11/XdoTool.h"
#include <algorithm>
#include <poll.h>
#include <stdexcept>

namespace juce
{
// Defined by JUCE's Linux message loop; not in a public header.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using namespace Steinberg;

namespace
{
bool sameInterface (const TUID a, const TUID b) { return FUnknownPrivate::iidEqual (a, b); }

double now() { return juce::Time::getMillisecondCounterHiRes(); }
} // namespace

//==============================================================================================
struct HostRunLoop::Loop : public Linux::IRunLoop
{
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;

        // Appends without a duplicate check. One handler may register several descriptors, and
        // unregistering it drops them all.
        handlers.push_back ({ handler, fd });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        if (handler == nullptr)
            return kInvalidArgument;

        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& h) { return h.handler == handler; }),
                        handlers.end());
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        // A zero interval is refused; otherwise the first call falls one interval from now.
        if (handler == nullptr || milliseconds == 0)
            return kInvalidArgument;

        timers.push_back ({ handler, (double) milliseconds, now() + (double) milliseconds });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        const auto before = timers.size();
        timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t) { return t.handler == handler; }),
                      timers.end());
        // Returns kInvalidArgument when the handler had no timer, so removing it a second time
        // reports failure.
        return timers.size() < before ? kResultTrue : kInvalidArgument;
    }

    // The test owns the loop; it outlives every view that uses it.
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }

    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        if (sameInterface (wanted, Linux::IRunLoop_iid) || sameInterface (wanted, FUnknown_iid))
        {
            *obj = this;
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    // Calls the plug-in back for each registered descriptor that is ready and each timer that is
    // due; says whether there was any.
    bool dispatch()
    {
        auto ran = false;
        const auto registered = handlers; // a callback may register or unregister
        std::vector<pollfd> ready;

        // ready and registered share indices, so the revents of entry i belong to registered[i].
        for (const auto& h : registered)
            ready.push_back ({ h.fd, POLLIN, 0 });

        // A zero timeout makes poll only check readiness, never block.
        if (! ready.empty() && poll (ready.data(), (nfds_t) ready.size(), 0) > 0)
        {
            for (size_t i = 0; i < ready.size(); ++i)
            {
                // A handler unregistered by an earlier callback in this pass is skipped, since the
                // copy still lists it.
                if (ready[i].revents == 0 || ! isRegistered (registered[i]))
                    continue;

                registered[i].handler->onFDIsSet (registered[i].fd);
                ran = true;
            }
        }

        for (size_t i = 0; i < timers.size(); ++i)
        {
            if (timers[i].due > now())
                continue;

            // The next due time counts from now, not from the missed due time, so a late pass
            // fires a timer once and does not catch up. For example, interval 16, due 100,
            // dispatched at 130: next due 146.
            timers[i].due = now() + timers[i].interval;
            timers[i].handler->onTimer();
            ran = true;
        }

        return ran;
    }

    struct Registration
    {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
    };

    struct Timer
    {
        Linux::ITimerHandler* handler;
        double interval, due;
    };

    // Matches both handler and descriptor, so one handler's other descriptors do not count.
    bool isRegistered (const Registration& r) const
    {
        return std::any_of (handlers.begin(), handlers.end(), [&r] (const auto& h) { return h.handler == r.handler && h.fd == r.fd; });
    }

    std::vector<Registration> handlers;
    std::vector<Timer> timers;
};

namespace
{
// The run loops that exist, run together as one host's GUI thread runs all of its loops.
std::vector<HostRunLoop::Loop*>& liveLoops()
{
    static std::vector<HostRunLoop::Loop*> loops;
    return loops;
}

void runOnce()
{
    auto ran = juce::dispatchNextMessageOnSystemQueue (true);

    // ran sits on the right of ||, so every loop is dispatched even when an earlier one already
    // ran something.
    for (auto* loop : liveLoops())
        ran = loop->dispatch() || ran;

    // Sleeps only when nothing was pending anywhere, so busy loops keep polling without a pause.
    if (! ran)
        juce::Thread::sleep (1);
}
} // namespace

HostRunLoop::HostRunLoop() : loop (std::make_unique<Loop>())
{
    // Listed by address; the unique_ptr keeps the Loop at one address for the list's sake until
    // the destructor takes it out.
    liveLoops().push_back (loop.get());
}

HostRunLoop::~HostRunLoop()
{
    auto& loops = liveLoops();
    loops.erase (std::remove (loops.begin(), loops.end(), loop.get()), loops.end());
}

int HostRunLoop::numFileDescriptors() const
{
    return (int) loop->handlers.size();
}

int HostRunLoop::numTimers() const
{
    return (int) loop->timers.size();
}

bool runHostLoopsUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = now() + timeoutMilliseconds;

    // The condition is checked before the deadline, so one that already holds returns true even
    // with a zero timeout.
    while (! condition())
    {
        if (now() > end)
            return false;

        runOnce();
    }

    return true;
}

void runHostLoops (int milliseconds)
{
    const auto end = now() + milliseconds;

    // Runs nothing when milliseconds is zero or negative.
    while (now() < end)
        runOnce();
}

//==============================================================================================
struct FramedEditor::View : public IPlugFrame
{
    View (juce::AudioPluginInstance& instance, HostRunLoop::Loop& loopToUse, juce::Point<int> topLeft)
        : loop (loopToUse), controller (instance)
    {
        // The view comes from the host's own edit controller, not from a JUCE editor of the
        // instance.
        plugView = controller.controller().createView (Vst::ViewType::kEditor);

        if (plugView == nullptr)
            throw std::runtime_error ("the plug-in made no view");

        // The frame is set before attached is called, so the frame, and with it the run loop, is
        // there when the view attaches.
        plugView->setFrame (this);
        ViewRect size;
        plugView->getSize (&size);
        embedded.setSize (size.getWidth(), size.getHeight());

        // No window manager runs under Xvfb: a native title bar adds nothing, so the view fills
        // the window from its top left corner.
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (&embedded, true);
        window.setTopLeftPosition (topLeft);
        window.setVisible (true);
        // The result is not checked: after the default limit, construction goes on whether the
        // component shows or not.
        runHostLoopsUntil ([this] { return embedded.isShowing(); });

        attached = plugView->attached ((void*) (juce::pointer_sized_uint) embedded.getHostWindowID(),
                                       kPlatformTypeX11EmbedWindowID)
                   == kResultTrue;

        if (! attached)
            throw std::runtime_error ("the view could not be attached");

        // Embedded and painted: the middle of the window is not the host window's black.
        runHostLoopsUntil ([this] {
            const auto shot = x11probe::capture (windowId());
            // Index of the centre pixel: row height/2 times width plus width/2. For example,
            // 400×300 gives 150*400+200 = 60200. Masking with 0xffffff ignores the top byte, so
            // any non-black colour counts.
            return shot.width > 0 && (shot.pixels[(size_t) (shot.height / 2 * shot.width + shot.width / 2)] & 0xffffff) != 0;
        });
    }

    ~View()
    {
        embedded.removeClient();

        if (attached)
            plugView->removed();

        // The frame is cleared before release, so the plug-in is left holding no pointer to this
        // frame.
        plugView->setFrame (nullptr);
        plugView->release();
        window.setVisible (false);
        window.clearContentComponent();
    }

    unsigned long windowId() const { return (unsigned long) (juce::pointer_sized_uint) window.getWindowHandle(); }

    // The plug-in asks for another size: the host's window takes it and tells the view.
    tresult PLUGIN_API resizeView (IPlugView* resized, ViewRect* newSize) override
    {
        // Only the view this frame owns may resize it, and only with a size given.
        if (resized != plugView || newSize == nullptr)
            return kInvalidArgument;

        embedded.setSize (newSize->getWidth(), newSize->getHeight());
        embedded.updateEmbeddedBounds();
        // The host window and embedded bounds change first; onSize then tells the view the size it
        // now has.
        plugView->onSize (newSize);
        return kResultTrue;
    }

    // The frame hands out the host's run loop.
    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        // Hands out the shared Loop, so the plug-in's registrations land where runOnce dispatches
        // them.
        if (sameInterface (wanted, Linux::IRunLoop_iid))
        {
            *obj = static_cast<Linux::IRunLoop*> (&loop);
            return kResultOk;
        }

        if (sameInterface (wanted, IPlugFrame_iid) || sameInterface (wanted, FUnknown_iid))
        {
            *obj = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    // Fixed counts: the FramedEditor owns the frame, so references the plug-in takes never free
    // it.
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }

    HostRunLoop::Loop& loop;
    // Goes last, once the view is released and the window is gone.
    HostEditController controller;
    IPlugView* plugView = nullptr;
    bool attached = false;
    juce::XEmbedComponent embedded { true, false };
    juce::DocumentWindow window { "Velamor framed editor", juce::Colours::black, 0 };
};

FramedEditor::FramedEditor (juce::AudioPluginInstance& instance, HostRunLoop& runLoop, juce::Point<int> topLeft)
    : view (std::make_unique<View> (instance, runLoop.get(), topLeft))
{
}

FramedEditor::~FramedEditor()
{
    view.reset();
    // Pumps the loops for 50 ms after the view is gone, so messages left by its teardown are
    // handled before the caller goes on.
    runHostLoops (50);
}

unsigned long FramedEditor::windowId() const
{
    return view->windowId();
}

juce::Rectangle<int> FramedEditor::bounds() const
{
    return view->window.getBounds();
}

void FramedEditor::click (juce::Point<int> point)
{
    // The point is relative to the editor's window, which is named by its X id.
    xdotool::moveTo (windowId(), point.x, point.y);
    xdotool::click();
}
