#pragma once

#include "Clocks.h"
#include <JuceHeader.h>
#include <atomic>
#include <functional>
#include <thread>

namespace testing_support
{
// Runs queued messages of the message thread (the test's main thread) for the given time, and
// at least until everything posted before the call has been delivered (the framework's messages
// and the calls queued in the process's pump).
void pumpMessages (int milliseconds);

// Runs queued messages until the predicate holds or the time is up; returns the predicate's last
// value. The default limit only ends a wait that would never end: under ThreadSanitizer on a
// busy machine a paint or a timer can come seconds late.
bool pumpUntil (const std::function<bool()>& predicate, int timeoutMilliseconds = 30000);

// The message thread's processor time in the work that starts with the call and in every message
// it handles until done() holds and nothing is left queued (an idle poll of its queue is no work
// of its own), however long the wait (within the limit).
double messageThreadWork (const std::function<void()>& start, const std::function<bool()>& done, int limitMilliseconds = 120000);

// Runs every call queued so far for the message thread: first the process's pump (listener
// calls and host pushes from other threads and undo steps), then the framework's messages (views
// refresh from the model on the next turn of the loop); false if they did not all run within
// the time.
bool deliverQueuedMessages (int timeoutMilliseconds = 30000);

// The kernel's id of the calling thread, and whether the thread of such an id is asleep: waiting
// for a lock, an event or the disk, as the kernel tells (a thread kept from running by a busy
// machine is not).
long currentThreadId();
bool threadIsAsleep (long threadId);

// Another thread holds something from construction until release() or the object's end: the
// hold signals `held` once it holds, and holds on until `release` is signalled.
class HeldElsewhere
{
public:
    using Hold = std::function<void (juce::WaitableEvent& held, juce::WaitableEvent& release)>;

    explicit HeldElsewhere (Hold hold) : holder ([this, hold] { hold (held, released); })
    {
        held.wait (60000);
    }

    ~HeldElsewhere() { release(); }

    void release()
    {
        released.signal();

        if (holder.joinable())
            holder.join();
    }

private:
    juce::WaitableEvent held, released;
    std::thread holder;
};

// The hold of a lock, as an audio block holds the chords model's lock.
inline HeldElsewhere::Hold holdingTheLock (const juce::CriticalSection& lock)
{
    return [&lock] (juce::WaitableEvent& held, juce::WaitableEvent& release) {
        const juce::ScopedLock sl (lock);
        held.signal();
        release.wait (60000);
    };
}

// Another thread holds the lock from construction until release() or the object's end.
class LockHeldElsewhere : public HeldElsewhere
{
public:
    explicit LockHeldElsewhere (const juce::CriticalSection& lockToHold) : HeldElsewhere (holdingTheLock (lockToHold)) {}
};

// A thread the test holds where it calls holdHere, as a debugger or a slow disk holds one, and
// which then runs on to its end; for a death test of an owner that must wait for it however long.
struct HeldThread
{
    // On the held thread.
    void holdHere();

    // Waits until the thread is held, then runs `end` (its owner going: a pool, a checker, a view)
    // on this thread while the hold lasts the given time, then lets the thread go. 0 when `end`
    // waited for the thread, which then ran to its end; 2 when the thread was never held; 3 when
    // `end` went without it (a kill, which ends a thread held past the time limit of a stop,
    // usually aborts the process instead). The death tests' exit codes.
    int endWhileHeld (const std::function<void()>& end, double holdMilliseconds);

    juce::WaitableEvent held, released;
    std::atomic<bool> ranToItsEnd { false };
};

// A fresh, empty folder under the build's test home, removed by the destructor.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    const juce::File& get() const { return folder; }
    juce::File operator/ (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;
};

// Where the GUI tests leave their screenshots (VELAMOR_SCREENSHOT_DIR, else the temp folder).
juce::File screenshotFolder();

// Writes a snapshot of the component as a PNG into the screenshot folder and returns the image.
juce::Image saveScreenshot (juce::Component& component, const juce::String& name);

// Makes the code take the standalone program's paths while it lives (the program counts as
// standalone while an application object could be made).
struct StandaloneForThisScope
{
    StandaloneForThisScope()
    {
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    }
    ~StandaloneForThisScope() { juce::JUCEApplicationBase::createInstance = previous; }
    juce::JUCEApplicationBase::CreateInstanceFunction previous = juce::JUCEApplicationBase::createInstance;
};
}
