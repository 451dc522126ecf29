#include "ChordsModelRecorder.h"
#include "engine/tables/KrMessageThreadPump.h"
#include "support/TestSupport.h"
#include <thread>

namespace
{
using Log = ChordsModelRecorder::Log;

struct History : ChordsModelFixture
{
    // One bracketed edit, as a control makes it: the velocity of voice 1 on the selected pad.
    void edit (int newVelocity)
    {
        history.beginAction();
        model.setVoiceVelocityForPads (1, newVelocity);
        history.commitAction();
    }

    int velocity() const { return model.pads[0].voices[1].velocity; }

    void undoTimes (int n)
    {
        for (int i = 0; i < n; ++i)
            history.undo();
    }

    void redoTimes (int n)
    {
        for (int i = 0; i < n; ++i)
            history.redo();
    }

    // An undo step is put in place under the callback lock; its listeners and host pushes are
    // queued for the message thread, and run here.
    static void deliverQueuedCalls() { KrMessageThreadPump::getShared()->drainAll(); }

    KrActionManager& history = processor.getManager().getActionManager();
};

juce::String stateText (KrChordsModel& model)
{
    juce::XmlElement parent ("state");
    model.saveStateToXml (&parent, false);
    return parent.toString();
}

bool contains (const Log& log, const std::string& entry)
{
    return std::find (log.begin(), log.end(), entry) != log.end();
}
} // namespace

TEST_F (History, AFreshInstanceHasNothingToUndoOrRedo)
{
    const auto before = stateText (model);
    history.undo();
    history.redo();
    EXPECT_EQ (stateText (model), before);
    EXPECT_EQ (history.getPosition(), 0);
    EXPECT_EQ (history.getUndoneCount(), 0);
    EXPECT_EQ (recorder.take(), Log {});
}

TEST_F (History, UndoAndRedoOfOneEdit)
{
    edit (40);
    history.undo();
    EXPECT_EQ (velocity(), 100);
    history.redo();
    EXPECT_EQ (velocity(), 40);
    history.redo();
    EXPECT_EQ (velocity(), 40);

    // The closing broadcast tells the panels to refresh.
    history.undo();
    deliverQueuedCalls();
    const auto log = recorder.take();
    EXPECT_TRUE (contains (log, "selectedPadsChanged") && contains (log, "retriggerChordTypeActiveChanged"));
}

TEST_F (History, ANewEditDropsTheRedoSteps)
{
    edit (10);
    edit (20);
    undoTimes (2);
    EXPECT_EQ (velocity(), 100);

    edit (30);
    history.redo();
    EXPECT_EQ (velocity(), 30);
    history.undo();
    EXPECT_EQ (velocity(), 100);
    history.undo();
    EXPECT_EQ (velocity(), 100); // the dropped steps are gone
}

TEST_F (History, UndoCommitsAPendingActionFirstAndADragIsOneStep)
{
    history.beginAction();
    model.setVoiceVelocityForPads (1, 10);
    history.beginAction(); // a second begin joins the same step
    model.setVoiceVelocityForPads (1, 20);
    model.setVoiceVelocityForPads (1, 30);
    history.undo();
    EXPECT_FALSE (history.isActionPending());
    EXPECT_EQ (velocity(), 100);
    history.redo();
    EXPECT_EQ (velocity(), 30);
    history.commitAction(); // nothing begun: nothing happens
    EXPECT_EQ (history.getPosition(), 1);
}

TEST_F (History, AtMost39StepsCanBeUndoneInARow)
{
    for (int i = 1; i <= 45; ++i)
        edit (i);

    EXPECT_EQ (history.getPosition(), 5);

    undoTimes (39);
    EXPECT_EQ (velocity(), 6); // before the 39th most recent edit
    history.undo();
    EXPECT_EQ (velocity(), 6);
    EXPECT_EQ (history.getUndoneCount(), 39);

    redoTimes (39);
    EXPECT_EQ (velocity(), 45);
    history.redo();
    EXPECT_EQ (velocity(), 45);
}

TEST_F (History, PositionWrapsBothWays)
{
    for (int i = 1; i <= 40; ++i)
        edit (i);

    EXPECT_EQ (history.getPosition(), 0);
    history.undo();
    history.beginAction(); // drops the redo step: back over 0 to 39
    EXPECT_EQ (history.getPosition(), 39);
    model.setVoiceVelocityForPads (1, 77);
    history.commitAction();
    EXPECT_EQ (history.getPosition(), 0);

    history.undo();
    EXPECT_EQ (velocity(), 39);
}

TEST_F (History, RestoresOnlyWhatSnapshotsHold)
{
    history.beginAction();
    model.setTransposeBassNoteForPads (5);
    model.setVoiceOctForPads (2, KrOctaveOptions::up);
    model.setScaleIndex (9);
    model.setGlobalOctave (KrOctaveOptions::down);
    model.setCustomScaleIntervals (3, false);
    history.commitAction();

    history.undo();
    EXPECT_EQ (model.pads[0].tranposeBassNote, 5); // not in a snapshot
    EXPECT_EQ (model.pads[0].voices[2].octSelected, KrOctaveOptions::none);
    EXPECT_EQ (model.scale.getScaleIndex(), 0);
    EXPECT_EQ (model.globalOctave, KrOctaveOptions::none);
    EXPECT_EQ (model.scale.getCustomSteps().size(), 12);
}

TEST_F (History, UndoPushesTheHostSwitchesBack)
{
    std::unique_ptr<KrExposedParameter> singleChordMode (model.getSingleChordModeActiveParameter());
    std::unique_ptr<KrExposedParameter> scaleKeyboard (model.getShowScaleKeyaboardParameter());
    singleChordMode->addListener (&recorder);
    scaleKeyboard->addListener (&recorder);

    history.beginAction();
    model.setSingleChordModeActive (false, false);
    model.setShowScaleKeyaboard (true, false);
    history.commitAction();
    recorder.take();

    // Neither the listeners nor the host hear of the undo while a block would wait for them.
    bool lockHeldDuringACall = false;
    recorder.onCall = [&] (const std::string&) {
        std::thread other ([&] {
            const auto free = processor.getCallbackLock().tryEnter();

            if (free)
                processor.getCallbackLock().exit();

            lockHeldDuringACall = lockHeldDuringACall || ! free;
        });
        other.join();
    };

    history.undo();
    deliverQueuedCalls();
    recorder.onCall = nullptr;
    EXPECT_FALSE (lockHeldDuringACall);
    const auto log = recorder.take();
    EXPECT_TRUE (model.singleChordModeActive && ! model.showScaleKeyaboard);
    EXPECT_EQ (std::count (log.begin(), log.end(), "host begin"), 2);
    EXPECT_TRUE (contains (log, "host value 1")) << "single-chord mode back on";
    EXPECT_TRUE (contains (log, "host value 0")) << "the scale keyboard hidden again";

    singleChordMode->removeListener (&recorder);
    scaleKeyboard->removeListener (&recorder);
}

TEST_F (History, APresetLoadBetweenEditsIsNotAStep)
{
    edit (50);

    KrProcessor other;
    auto& otherModel = other.getManager().getChordsModel();
    otherModel.pads[0].voices[1].velocity = 7;
    juce::XmlElement preset ("preset");
    otherModel.saveStateToXml (&preset, true);
    model.loadStateFromXml (&preset, true);
    EXPECT_EQ (velocity(), 7);

    history.undo();
    EXPECT_EQ (velocity(), 100);
    history.redo();
    EXPECT_EQ (velocity(), 7); // the redo step is the model as it was at the first undo
}

// Another thread runs undo and redo while holding the callback lock, as a block would (the
// program posts its controller commands to the message thread instead), while the message
// thread keeps making edits. Here each round also holds the model lock around an undo and its
// redo, so an edit's setter cannot fall between the two: the history alone decides what the
// model ends as.
TEST_F (History, UndoOnTheAudioThreadNeverInterleavesWithEdits)
{
    std::atomic<bool> stop { false };
    std::atomic<int> audioRounds { 0 };

    std::thread audio ([&] {
        while (! stop)
        {
            const juce::ScopedLock block (processor.getCallbackLock());
            const juce::ScopedLock modelLock (model.getLock());
            history.undo();
            history.redo();
            ++audioRounds;
        }
    });

    std::vector<int> edits;

    for (int i = 0; i < 1000 || audioRounds < 200; ++i)
    {
        edits.push_back (i % 128);
        edit (edits.back());
    }

    stop = true;
    audio.join();

    // Every undo was matched by its redo within one block: the newest edit is what remains,
    // and the ring holds every step in order.
    EXPECT_EQ (velocity(), edits.back());
    EXPECT_EQ (history.getUndoneCount(), 0);
    EXPECT_FALSE (history.isActionPending());

    for (size_t step = 1; step <= 39; ++step)
    {
        history.undo();
        EXPECT_EQ (velocity(), edits[edits.size() - 1 - step]) << step;
    }

    redoTimes (39);
    EXPECT_EQ (velocity(), edits.back());

    testing_support::pumpMessages (50);
    recorder.take();

    // The ring still works.
    edit (11);
    edit (12);
    history.undo();
    EXPECT_EQ (velocity(), 11);
    history.redo();
    EXPECT_EQ (velocity(), 12);

    // An undo made on another thread reaches the listeners on the message thread.
    recorder.take();
    std::thread ([&] { history.undo(); }).join();
    EXPECT_EQ (velocity(), 11);
    EXPECT_EQ (recorder.size(), 0u);
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return recorder.size() > 0; }));
}

// A preset load puts the whole chord set in place under the model lock, as an undo snapshot is
// taken: a snapshot taken while loads run on another thread sees one preset or the other, never
// half of one. It does not wait for the callback lock, which a load never holds while reading.
TEST_F (History, ASnapshotNeverSeesHalfOfAPresetLoad)
{
    auto presetWithVelocity = [] (int velocity) {
        KrProcessor other;
        for (auto& pad : other.getManager().getChordsModel().pads)
            pad.voices[1].velocity = velocity;
        auto preset = std::make_unique<juce::XmlElement> ("preset");
        other.getManager().getChordsModel().saveStateToXml (preset.get(), true);
        return preset;
    };

    const auto nine = presetWithVelocity (9), hundred = presetWithVelocity (100);
    std::atomic<bool> stop { false };
    std::atomic<int> loads { 0 };

    std::thread loader ([&] {
        for (int i = 0; ! stop || loads < 200; ++i)
        {
            auto state = model.readStoredState (i % 2 == 0 ? nine.get() : hundred.get(), true);
            const juce::ScopedLock job (processor.getCallbackLock());
            model.applyStoredState (state, false);
            ++loads;
        }
    });

    for (int i = 0; i < 500 || loads < 200; ++i)
    {
        history.beginAction();
        history.commitAction();

        const auto& snapshot = history.getSnapshot (history.getPosition() - 1);
        const auto first = snapshot.pads[0].voices[1].velocity;

        for (const auto& pad : snapshot.pads)
            ASSERT_EQ (pad.voices[1].velocity, first) << "snapshot " << i;
    }

    stop = true;
    loader.join();

    // With the callback lock held by another thread, as a block holds it, an edit's snapshot is
    // still taken.
    testing_support::LockHeldElsewhere block (processor.getCallbackLock());
    juce::WaitableEvent taken;
    std::thread edit ([&] {
        history.beginAction();
        history.commitAction();
        taken.signal();
    });
    EXPECT_TRUE (taken.wait (30000)) << "the snapshot waited for the callback lock";
    edit.join();

    // So is the live model an undo keeps for its redo: the undo waits only to put its step in
    // place.
    std::thread undo ([&] { history.undo(); });
    const auto kept = [&] {
        const juce::ScopedLock sl (model.getLock());
        return history.getUndoneCount() == 1;
    };

    for (const auto limit = juce::Time::getMillisecondCounter() + 10000; ! kept() && juce::Time::getMillisecondCounter() < limit;)
        std::this_thread::yield();

    EXPECT_TRUE (kept()) << "the undo's snapshot waited for the callback lock";
    block.release();
    undo.join();
}
