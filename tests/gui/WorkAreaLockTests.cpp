/*
 * Tests that the chords model's setters notify while holding its lock, and that the control panel
 * and keyboard panel change no widget, layout or drawing during that time. A LockWatcher asks a
 * thread of its own whether the lock is held. Recorder listeners registered before and after the
 * work area's listeners compare a text snapshot of the widget tree across each notification. A
 * LayoutWatcher flags moves, resizes and visibility changes made with the lock held. A
 * LockCheckingRenderer counts the drawing calls made with the lock held while the whole host is
 * painted.
 */
#include "WorkAreaTestSupport.h"
#include "core/ChordsModelRecorder.h"
#include "ui/workarea/KrKeyboardPanel.h"
#include "ui/workarea/KrScrollAndRangeBar.h"
#include <condition_variable>
#include <mutex>
#include <thread>

// The audio thread takes the chords model's lock for every block, so the message thread holds it
// only to copy: while a setter notifies under it, the work area sets no widget, lays nothing out
// and draws nothing; its layouts and paints run with the lock free.
namespace
{
using testing_support::deliverQueuedMessages;

// Answers, from a thread of its own, whether the lock is held now (no audio thread runs here: by
// the message thread).
class LockWatcher
{
public:
    // The worker thread starts only after every other member exists, because it is declared last.
    explicit LockWatcher (juce::CriticalSection& lockToWatch) : lock (lockToWatch) {}

    // Setting quitting under the mutex before notifying means run() cannot miss the wake-up; the
    // join ends the thread before the members it reads are destroyed.
    ~LockWatcher()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            quitting = true;
        }

        changed.notify_all();
        thread.join();
    }

    // The probe runs on the worker because juce::CriticalSection is re-entrant: tryEnter on the
    // thread that holds it would succeed. Each call numbers its question; for example, questions
    // goes from 0 to 1, the worker sees 1 != 0, answers, and sets answers to 1, which releases
    // this wait.
    bool isHeld()
    {
        std::unique_lock<std::mutex> guard (mutex);
        const auto asked = ++questions;
        changed.notify_all();
        changed.wait (guard, [&] { return answers == asked; });
        return held;
    }

private:
    // The loop keeps the mutex except while waiting, so held, questions and answers change only
    // under it.
    void run()
    {
        std::unique_lock<std::mutex> guard (mutex);

        for (;;)
        {
            changed.wait (guard, [this] { return quitting || questions != answers; });

            if (quitting)
                return;

            // A failed tryEnter means another thread holds the lock; a successful one is undone at
            // once so the probe leaves the lock as it found it.
            held = ! lock.tryEnter();

            if (! held)
                lock.exit();

            // This copies questions rather than incrementing answers, so one probe answers every
            // question pending at that moment.
            answers = questions;
            changed.notify_all();
        }
    }

    juce::CriticalSection& lock;
    std::mutex mutex;
    std::condition_variable changed;
    int questions = 0, answers = 0;
    bool held = false, quitting = false;
    std::thread thread { [this] { run(); } };
};

// What the widgets of a tree show: bounds, visibility, enablement, alpha, toggles, values,
// texts, selections, ranges and the flags the looks read.
juce::String describeWidgets (juce::Component& c)
{
    juce::String text;
    // Every field is appended into one string, so any difference between two snapshots, even in
    // alpha or one pixel of bounds, makes them unequal.
    text << c.getName() << c.getBounds().toString() << (int) c.isVisible() << (int) c.isEnabled() << c.getAlpha();

    if (auto* button = dynamic_cast<juce::Button*> (&c))
        text << " toggle " << (int) button->getToggleState();

    if (auto* slider = dynamic_cast<juce::Slider*> (&c))
        text << " value " << slider->getValue() << " step " << slider->getInterval();

    if (auto* label = dynamic_cast<juce::Label*> (&c))
        text << " text " << label->getText();

    if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
        text << " id " << box->getSelectedId();

    if (auto* bar = dynamic_cast<KrScrollAndRangeBar*> (&c))
        text << " range " << bar->getMin() << " " << bar->getMax();

    for (const auto& property : c.getProperties())
        text << " " << property.name.toString() << "=" << property.value.toString();

    text << "\n";

    // The walk is depth-first in child order, so adding, removing or reordering a child also
    // changes the text.
    for (auto* child : c.getChildren())
        text << describeWidgets (*child);

    return text;
}

// Every layout and visibility change in a tree, checked against the lock.
class LayoutWatcher : private juce::ComponentListener
{
public:
    // Listeners are registered on the tree as it is at construction; components added later are
    // not watched.
    LayoutWatcher (juce::Component& root, LockWatcher& w) : watcher (w) { watch (root); }

    // Safe pointers skip components already deleted, whose listener lists are gone.
    ~LayoutWatcher() override
    {
        for (auto& c : watched)
            if (c != nullptr)
                c->removeComponentListener (this);
    }

    juce::StringArray underTheLock;

private:
    void watch (juce::Component& c)
    {
        c.addComponentListener (this);
        watched.add (&c);

        for (auto* child : c.getChildren())
            watch (*child);
    }

    // Each kind of event on a given component is recorded once, with its dynamic type name to tell
    // apart components that share a name.
    void check (juce::Component& c, const char* what)
    {
        if (watcher.isHeld())
            underTheLock.addIfNotAlreadyThere (juce::String (what) + " " + c.getName() + " " + typeid (c).name());
    }

    void componentMovedOrResized (juce::Component& c, bool, bool) override { check (c, "layout"); }
    void componentVisibilityChanged (juce::Component& c) override { check (c, "visibility"); }

    LockWatcher& watcher;
    juce::Array<juce::Component::SafePointer<juce::Component>> watched;
};

// The software renderer, checking the lock at every drawing call.
class LockCheckingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    LockCheckingRenderer (const juce::Image& image, LockWatcher& w) : juce::LowLevelGraphicsSoftwareRenderer (image), watcher (w) {}

    // Only these four overrides probe the lock; any other drawing call passes through uncounted.
    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        check();
        LowLevelGraphicsSoftwareRenderer::fillRect (r, replace);
    }
    void fillRect (const juce::Rectangle<float>& r) override
    {
        check();
        LowLevelGraphicsSoftwareRenderer::fillRect (r);
    }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        check();
        LowLevelGraphicsSoftwareRenderer::fillPath (p, t);
    }
    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        check();
        LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
    }

    int drawingCalls = 0, underTheLock = 0;

private:
    void check()
    {
        ++drawingCalls;

        if (watcher.isHeld())
            ++underTheLock;
    }

    LockWatcher& watcher;
};

struct WorkAreaLock : workarea_testing::WorkAreaTest
{
    // Built as a fixture member, the watcher's thread lives for the whole test and probes the
    // model's own lock.
    LockWatcher watcher { model.getLock() };
    ChordsModelRecorder firstListener, lastListener; // around the work area's own listeners
    std::unique_ptr<KrControlPanel> panel;
    std::unique_ptr<KrKeyboardPanel> keyboard;
    juce::String widgetsBefore;
    juce::StringArray changedUnderTheLock;

    void SetUp() override
    {
        // Adding this recorder before the panels are built, and the last one after, is what puts
        // the work area's listeners between them.
        model.addListener (&firstListener);
        panel = std::make_unique<KrControlPanel> (manager);
        keyboard = std::make_unique<KrKeyboardPanel> (manager);
        model.addListener (&lastListener);
        host.place (*panel, { 0, 0, 900, 704 });
        host.place (*keyboard, { 0, 704, 900, 106 });
        showHost (900, 810);
        model.setSingleChordModeActive (false, false); // pads of their own
        // Flushes the updates queued by building and showing, so the tests start from a settled
        // tree.
        ASSERT_TRUE (deliverQueuedMessages());

        // Each pass of a notification reaches the first listener before the work area's and the
        // last one after them: what the widgets show must not change in between while the
        // pass holds the lock.
        firstListener.onCall = [this] (const std::string&) { widgetsBefore = describeWidgets (host); };
        // The existing snapshot is compared only while the lock is held, so changes made by
        // queued, unlocked passes are not reported.
        lastListener.onCall = [this] (const std::string& call) {
            if (! watcher.isHeld())
                return; // a pass queued from another thread runs without the lock

            if (describeWidgets (host) != widgetsBefore)
                changedUnderTheLock.addIfNotAlreadyThere (call);
        };
    }

    // The recorders are removed first, so their callbacks cannot fire on a fixture being torn
    // down.
    void TearDown() override
    {
        model.removeListener (&lastListener);
        model.removeListener (&firstListener);
        WorkAreaTest::TearDown();
        keyboard.reset();
        panel.reset();
    }
};
} // namespace

TEST_F (WorkAreaLock, SettersNotifyUnderTheLockAndTheWorkAreaChangesNoWidgetThere)
{
    auto& m = model;
    // One call per setter, each with a value chosen to differ from the state left by the setup and
    // the earlier edits, so every edit changes something visible.
    const std::function<void()> edits[] = {
        [&m] { m.setSelectedPads (3, true, true); },
        [&m] { m.setChordTypeForSelectedPad (0); },
        [&m] { m.setVoiceActiveForPads (2, false); },
        [&m] { m.setVoiceLockActiveForPads (5, true); },
        [&m] { m.setVoiceOctForPads (3, KrOctaveOptions::up); },
        [&m] { m.setLokDelayActiveForPads (false); },
        [&m] { m.setVoiceDelayNormalizedForPads (2, 0.4); },
        [&m] { m.setVoiceVelocityForPads (1, 33); },
        [&m] { m.setStrumForPads (0.8); },
        [&m] { m.setDelayGridActiveForPads (true); },
        [&m] { m.setVelocityRandomRangeForPads ({ 10, 90 }); },
        [&m] { m.setTransposeBassNoteForPads (-5); },
        [&m] { m.setLinkOctActiveForPads (true); },
        [&m] { m.setRetriggerOctActiveForPads (true); },
        [&m] { m.setGospelActiveForPads (true); },
        [&m] { m.setRepeaterLockActiveForPads (false); },
        [&m] { m.setRepeaterActiveForPad (true); },
        [&m] { m.setRepeaterVoiceGridActiveForPads (4, false); },
        [&m] { m.setVoiceRepeaterFreeSpeedHzForPads (4, 3.0); },
        [&m] { m.setRepeaterVoiceGridSpeedForPad (2, (KrLoopLength) 3); },
        [&m] { m.setScaleIndex (5); },
        [&m] { m.setScaleRootNote (7); },
        [&m] { m.setRootNoteForPads (65); },
        [&m] { m.setMappedNoteForPads (70); },
        [&m] { m.setGlobalOctave (KrOctaveOptions::down); },
        [&m] { m.setShowScaleKeyaboard (true, false); },
        [&m] { m.setShowKeyboardChordNotes (true); },
        [&m] { m.setSelectPadFromMidiActive (false, false); },
        [&m] { m.setAutoGeneratePads(); },
        [&m] { m.randomGlobal(); },
        [&m] { m.resetRepeatsForPads (true); },
        [&m] { m.setSingleChordModeActive (true, false); },
    };

    // Created after SetUp has laid everything out, so only layouts caused by the edits are
    // checked.
    LayoutWatcher layouts (host, watcher);
    auto shownBefore = describeWidgets (host);

    // Each edit shows once the loop has turned.
    for (const auto& edit : edits)
    {
        edit();
        // The work area applies the edit from queued messages, so the snapshot is taken only after
        // they run.
        ASSERT_TRUE (deliverQueuedMessages());
        const auto shown = describeWidgets (host);
        // The index comes from pointer arithmetic on the array element bound by the range-for
        // loop.
        EXPECT_NE (shown, shownBefore) << "edit " << (&edit - edits) << " did not show";
        shownBefore = shown;
    }

    EXPECT_TRUE (changedUnderTheLock.isEmpty()) << "widgets set while a setter held the lock, in: "
                                                << changedUnderTheLock.joinIntoString (", ");
    EXPECT_TRUE (layouts.underTheLock.isEmpty()) << layouts.underTheLock.joinIntoString ("\n");
}

TEST_F (WorkAreaLock, TheWorkAreaPaintsWithTheLockFree)
{
    // Turning both displays on gives the keyboard panel more to draw.
    model.setShowKeyboardChordNotes (true);
    model.setShowScaleKeyaboard (true, false);
    ASSERT_TRUE (deliverQueuedMessages());

    // A software image lets the LowLevelGraphicsSoftwareRenderer subclass draw straight into it.
    juce::Image image (juce::Image::ARGB, host.getWidth(), host.getHeight(), true, juce::SoftwareImageType());
    LockCheckingRenderer renderer (image, watcher);
    juce::Graphics g (renderer);
    host.paintEntireComponent (g, true);

    // A high call count shows the paint really went through the checking renderer, so a zero below
    // cannot pass trivially.
    EXPECT_GT (renderer.drawingCalls, 500);
    EXPECT_EQ (renderer.underTheLock, 0) << "of " << renderer.drawingCalls << " drawing calls";
}
