#include "TestSupport.h"
#include "engine/tables/KrCallbackLockHold.h"
#include "engine/tables/KrListenerList.h"
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace juce
{
// Defined by JUCE's Linux message loop; not in a public header.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testing_support
{
void pumpMessages (int milliseconds)
{
    // What was posted before the call is delivered however late this thread gets to run (on a
    // loaded machine it may first run after the time is up); then the loop runs for the rest.
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    deliverQueuedMessages();
    pumpUntil ([end] { return juce::Time::getMillisecondCounterHiRes() >= end; }, milliseconds);
}

long currentThreadId()
{
    return (long) ::syscall (SYS_gettid);
}

bool threadIsAsleep (long threadId)
{
    const auto stat = juce::File ("/proc/self/task/" + juce::String (threadId) + "/stat").loadFileAsString();
    // "<id> (<name>) <state> ...": the name may hold spaces and brackets, the state follows the last.
    return stat.fromLastOccurrenceOf (") ", false, false).startsWithChar ('S');
}

void HeldThread::holdHere()
{
    held.signal();
    released.wait();
    ranToItsEnd = true;
}

int HeldThread::endWhileHeld (const std::function<void()>& end, double holdMilliseconds)
{
    if (! held.wait (60000))
        return 2;

    std::atomic<bool> ended { false }, waited { false };

    std::thread releaser ([&] {
        // The hold is the case under test, not a wait for something: it ends early only when
        // `end` returned without the held thread.
        const auto start = juce::Time::getMillisecondCounterHiRes();

        while (! ended.load() && juce::Time::getMillisecondCounterHiRes() - start < holdMilliseconds)
            juce::Thread::sleep (10);

        waited = ! ended.load();
        released.signal();
    });

    end();
    ended = true;
    releaser.join();
    return waited.load() && ranToItsEnd.load() ? 0 : 3;
}

// Each queue runs in order: once a marker posted now has run, so has everything before it. The
// calls other threads and undo steps queue for the message thread go through the process's pump,
// whose timer runs them; a marker there is delivered by that timer, as they are.
bool deliverQueuedMessages (int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;
    const auto left = [end] { return juce::jmax (0, (int) (end - juce::Time::getMillisecondCounterHiRes())); };

    struct Marker
    {
    };
    Marker marker;
    KrListenerList<Marker> markers;
    markers.add (&marker);
    bool postedCallsRan = false;

    {
        // A block's calls are queued wherever it runs, so the marker takes the queue's path.
        const KrCallbackLockHold::InsideBlock asABlock;
        markers.call ([&postedCallsRan] (Marker&) { postedCallsRan = true; });
    }

    if (! pumpUntil ([&postedCallsRan] { return postedCallsRan; }, left()))
        return false;

    auto reached = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    return pumpUntil ([reached] { return *reached; }, left());
}

double messageThreadWork (const std::function<void()>& start, const std::function<bool()>& done, int limitMilliseconds)
{
    auto work = threadProcessorMs();
    start();
    work = threadProcessorMs() - work;

    for (const auto end = juce::Time::getMillisecondCounterHiRes() + limitMilliseconds;;)
    {
        const auto before = threadProcessorMs();

        if (juce::dispatchNextMessageOnSystemQueue (true))
            work += threadProcessorMs() - before;
        else if (done() || juce::Time::getMillisecondCounterHiRes() > end)
            break;
        else
            juce::Thread::sleep (1);
    }

    return work;
}

bool pumpUntil (const std::function<bool()>& predicate, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

    for (;;)
    {
        if (predicate())
            return true;

        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return predicate();

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
}

ScratchFolder::ScratchFolder()
{
    // A unique name: test programs run in parallel, and a name merely free at this moment
    // could be taken by another process before the folder exists.
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile ("velamor-tests")
                 .getChildFile ("scratch-" + juce::Uuid().toString());
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    folder.deleteRecursively();
}

juce::File screenshotFolder()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("VELAMOR_SCREENSHOT_DIR", {});
    auto dir = fromEnvironment.isNotEmpty() ? juce::File (fromEnvironment)
                                            : juce::File::getSpecialLocation (juce::File::tempDirectory)
                                                  .getChildFile ("velamor-screenshots");
    dir.createDirectory();
    return dir;
}

juce::Image saveScreenshot (juce::Component& component, const juce::String& name)
{
    auto image = component.createComponentSnapshot (component.getLocalBounds());
    auto file = screenshotFolder().getChildFile (name + ".png");
    file.deleteFile();

    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *stream);

    return image;
}
}
