/*
 * Tests how the chords model reports its changes: to its listeners, to the six host-exposed
 * switches and back from them, across threads, and after the model is destroyed. A
 * ChordsModelRecorder writes model callbacks and parameter gestures into one ordered log. The
 * HostParameters fixture attaches it to each host parameter as well, so a test can compare the
 * whole sequence with an expected Log joined by the local operator+. Work done off the message
 * thread is checked only after pumping messages, because the recorder expects every entry on the
 * message thread.
 */
#include "ChordsModelRecorder.h"
#include "ModelEditInProgress.h"
#include "engine/tables/IdentifierStrings.h"
#include "support/FullPostQueue.h"
#include "support/TestSupport.h"
#include <thread>

namespace
{
using Log = ChordsModelRecorder::Log;

// Appends b to a copy of a, so expected logs read in the order the events should happen.
Log operator+ (Log a, const Log& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// A push to the host appears as gesture begin, value, gesture end. The recorder logs the value
// truncated to an int, so 1.0f reads "host value 1".
const Log pushOn { "host begin", "host value 1", "host end" };
const Log pushOff { "host begin", "host value 0", "host end" };

// The six host parameters, made through the model's getters and owned here as the processor
// would own them; the recorder hears their gestures in the same log as the model's callbacks.
struct HostParameters : ChordsModelFixture
{
    // The list order is the host order that parameter (i) indexes. The recorder listens to each
    // parameter, so host gestures share one log with model callbacks.
    HostParameters()
    {
        for (auto* p : { model.getRetriggerScaleActiveParameter(), model.getRetriggerRootScaleActiveParameter(),
                         model.getSingleChordModeActiveParameter(), model.getSelectPadFromMidiParamter(),
                         model.getShowScaleKeyaboardParameter(), model.getPlayPadWhenSelectedParameter() })
        {
            parameters.emplace_back (p);
            p->addListener (&recorder);
        }
    }

    // Runs before the members are destroyed, so listeners are removed while the parameters and the
    // recorder still exist.
    ~HostParameters() override
    {
        for (auto& p : parameters)
            p->removeListener (&recorder);
    }

    // Not bounds-checked: valid host indices are 0 to 5.
    KrExposedParameter& parameter (int hostIndex) { return *parameters[(size_t) hostIndex]; }

    std::vector<std::unique_ptr<KrExposedParameter>> parameters;
};

// Expected log for a change that notifies each of pads 0 to 11 in turn.
Log padChangedForAllPads()
{
    Log log;
    for (int i = 0; i < 12; ++i)
        log.push_back ("padChanged " + std::to_string (i));
    return log;
}
} // namespace

TEST_F (HostParameters, AreTheSixSwitchesInHostOrderAndFillTheSlots)
{
    struct Case
    {
        const char* name;
        float defaultValue;
        KrExposedParameter* slot;
    };
    const Case cases[] = {
        { "RETRIGGER SCALE", 0.0f, model.retriggerScaleParameter },
        { "RETRIGGER SCALE ROOT", 0.0f, model.retriggerRootScaleParameter },
        { "SINGLE CHORD MODE", 1.0f, model.singleChordModeParameter },
        { "SELECT PAD FROM MIDI", 1.0f, model.selectPadFromMidiParameter },
        { "SHOW SCALE KEYBOARD", 0.0f, model.showScaleKeyboardParameter },
        { "PLAY PAD WHEN SELECTED", 1.0f, model.playPadWhenSelectedParameter },
    };

    for (int i = 0; i < 6; ++i)
    {
        // The expected names are longer than 4 characters, so the full name is required whatever
        // length limit is passed.
        EXPECT_EQ (parameter (i).getName (4), cases[i].name);
        EXPECT_EQ (parameter (i).getDefaultValue(), cases[i].defaultValue) << cases[i].name;
        EXPECT_EQ (parameter (i).getValue(), cases[i].defaultValue) << "a new model holds the defaults";
        // The model's slot pointers must be the same objects the getters returned.
        EXPECT_EQ (&parameter (i), cases[i].slot) << cases[i].name;
    }
}

// The cases share one model and run in sequence, so each starts from the state the one before
// left. For example, "unchanged" sets play-pad-when-selected to true after the host case already
// did, and it logs nothing. A true second argument marks a host change: listeners hear it but
// nothing is pushed. "full reset" pushes only retrigger root, because retrigger scale was already
// switched off by the case before.
TEST_F (HostParameters, ChangesMadeInsideAreNotifiedThenPushedAndHostChangesAreNotEchoed)
{
    struct Case
    {
        const char* name;
        std::function<void()> action;
        Log expected;
    };
    const Case cases[] = {
        { "play pad when selected, editor", [&] { model.setPlayPadWhenSelectedActive (false, false); },
          Log { "playPadWhenSelectedActiveChanged" } + pushOff },
        { "play pad when selected, host", [&] { model.setPlayPadWhenSelectedActive (true, true); }, { "playPadWhenSelectedActiveChanged" } },
        { "unchanged", [&] { model.setPlayPadWhenSelectedActive (true, false); }, {} },
        { "show scale keyboard, editor", [&] { model.setShowScaleKeyaboard (true, false); },
          Log { "showScaleKeyboardChanged" } + pushOn },
        { "show scale keyboard, host", [&] { model.setShowScaleKeyaboard (false, true); }, { "showScaleKeyboardChanged" } },
        { "retrigger scale", [&] { model.setRetriggerScaleTypeActive (true, false); },
          Log { "retriggerScaleTypeActiveChanged" } + pushOn },
        { "retrigger root", [&] { model.setRetriggeRootScaleActive (true, false); },
          Log { "retriggerRootScaleActiveChanged" } + pushOn },
        { "select pad from MIDI", [&] { model.setSelectPadFromMidiActive (false, false); },
          Log { "selectPadFromMidiActiveChanged" } + pushOff },
        { "single-chord mode", [&] { model.setSingleChordModeActive (false, false); },
          Log { "keyboardNotesChanged", "selectedPadsChanged" } + padChangedForAllPads()
              + Log { "singleChordModeActiveChanged" } + pushOff },
        { "reset of the scale control", [&] { model.resetParameter (KrIds::Scale); },
          Log { "retriggerScaleTypeActiveChanged" } + pushOff },
        { "full reset", [&] { model.resetAll(); },
          Log { "retriggerRootScaleActiveChanged" } + pushOff
              + Log { "keyboardNotesChanged", "selectedPadsChanged", "mappedNoteChanged", "allPadsChanged" } },
    };

    for (const auto& c : cases)
    {
        c.action();
        // take() empties the log, so each case sees only its own entries.
        EXPECT_EQ (recorder.take(), c.expected) << c.name;
    }
}

TEST_F (HostParameters, HostValuesSwitchAtOneHalfAndReachTheModelWithoutAPushBack)
{
    // Values just above 0.5 switch on and 0.5 itself switches off, so the threshold is strictly
    // greater than one half.
    parameter (0).setValue (0.5001f);
    EXPECT_TRUE (model.retriggerScaleActive);
    // The stored host value snaps to 1.0, not the 0.5001 given.
    EXPECT_EQ (parameter (0).getValue(), 1.0f);
    parameter (0).setValue (0.5f);
    EXPECT_FALSE (model.retriggerScaleActive);
    parameter (0).setValue (0.0f); // unchanged: nothing at all
    // Two notifications and no gestures: a change from the host is not pushed back to it.
    EXPECT_EQ (recorder.take(), (Log { "retriggerScaleTypeActiveChanged", "retriggerScaleTypeActiveChanged" }));

    parameter (4).setValue (1.0f);
    EXPECT_TRUE (model.showScaleKeyaboard);
    EXPECT_EQ (recorder.take(), Log { "showScaleKeyboardChanged" });

    // A push runs the host's own setValue, which finds the value already stored: one notification.
    model.setSingleChordModeActive (false, false);
    // The push's gestures also reach the recorder, so only the single-chord notification is
    // counted, and it must appear exactly once.
    const auto log = recorder.take();
    EXPECT_EQ (std::count (log.begin(), log.end(), "singleChordModeActiveChanged"), 1);
    EXPECT_EQ (parameter (2).getValue(), 0.0f);
}

TEST_F (HostParameters, ChangesFromAnotherThreadArriveOnTheMessageThreadInOrder)
{
    // Flagged as a host change so no push is queued. Then the log is cleared, so only the worker's
    // calls are compared.
    model.setSingleChordModeActive (false, true);
    model.setSelectedPads (1, true, true);
    recorder.take();

    std::thread worker ([this] {
        model.setScaleIndex (3);
        model.setScaleIndex (5);
        model.setGlobalOctave (KrOctaveOptions::up);
        model.setStrumForPads (0.7);
        model.setRootNoteForPads (72);
        model.setPadIsPressed (63, true);
        model.setRetriggerScaleTypeActive (true, false);
        model.setScaleRootNote (7);
    });
    worker.join();

    // Nothing is delivered off the message thread, and values read at delivery show the state
    // when the message thread runs.
    EXPECT_EQ (recorder.size(), 0u);
    // These differ from what the worker set. The expected "padChanged 2" and "scaleRootNoteChanged
    // 9" show the values are read when each notification is delivered, and both scale-index
    // entries read the final 5.
    model.lastSelectedPadIndex = 2;
    model.scale.setRootNote (9);

    // Every queued call, notification or host push, runs in the order it was made.
    const Log expected = Log { "scaleIndexChanged 5", "scaleIndexChanged 5", "globalOctaveChanged", "strumChanged",
                               "voiceDelayChanged", "padChanged 2", "rootNoteChanged", "padChanged 3",
                               "retriggerScaleTypeActiveChanged" }
                         + pushOn + Log { "scaleRootNoteChanged 9" };
    // After the expected count arrives, more pumping lets any surplus entry show up in the
    // comparison.
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return recorder.size() >= expected.size(); }));
    testing_support::pumpMessages (20);
    EXPECT_EQ (recorder.take(), expected);
    // The state itself was written on the worker thread at once; only the notifications waited for
    // the message thread.
    EXPECT_EQ (model.pads[1].padRoot, 72);
    // The queued push reached the host parameter as well as the log.
    EXPECT_EQ (parameter (0).getValue(), 1.0f);
}

// MIDI learn runs the same setters on the audio thread as the editor does on the message
// thread: a setter compares with the stored value under the model lock, so a call made while
// another edit is under way applies after it instead of being lost.
TEST_F (ChordsModelFixture, ASetterCalledDuringAnotherEditAppliesAfterIt)
{
    struct Case
    {
        const char* name;
        std::function<void()> otherEdit;
        std::function<void()> setBack;
        std::function<bool()> isBack;
    };

    auto& m = model;
    const Case cases[] = {
        { "global octave", [&m] { m.globalOctave = KrOctaveOptions::up; }, [&m] { m.setGlobalOctave (KrOctaveOptions::none); },
          [&m] { return m.globalOctave == KrOctaveOptions::none; } },
        { "scale", [&m] { m.scale.setScaleIndex (7); }, [&m] { m.setScaleIndex (0); }, [&m] { return m.scale.getScaleIndex() == 0; } },
        { "scale root", [&m] { m.scale.setRootNote (5); }, [&m] { m.setScaleRootNote (0); }, [&m] { return m.scale.getRootNote() == 0; } },
        { "pad root", [&m] { m.getCurrentPad().setPadRoot (70); }, [&m] { m.setRootNoteForPads (60); },
          [&m] { return m.getCurrentPad().padRoot == 60; } },
        { "trigger note", [&m] { m.getCurrentPad().setMappedNote (70); }, [&m] { m.setMappedNoteForPads (60); },
          [&m] { return m.getCurrentPad().mappedNote == 60; } },
    };

    for (const auto& c : cases)
    {
        // Each case starts at the value setBack restores. otherEdit then moves the stored value
        // away without a setter, so setBack is a real change only if it compares against the value
        // stored after that edit.
        ASSERT_TRUE (c.isBack()) << c.name;
        EXPECT_TRUE (waitsForAnEditInProgress (model, c.otherEdit, c.setBack)) << c.name;
        EXPECT_TRUE (c.isBack()) << c.name << ": the later call wins";
    }

    testing_support::pumpMessages (20);
}

TEST_F (ChordsModelFixture, ManyChangesFromAnotherThreadKeepTheirOrder)
{
    // 3000 alternating values, so each call is a real change and must produce exactly one
    // notification, in order.
    std::thread worker ([this] {
        for (int i = 0; i < 3000; ++i)
            model.setGlobalOctave (i % 2 == 0 ? KrOctaveOptions::up : KrOctaveOptions::none);
    });
    worker.join();

    EXPECT_TRUE (testing_support::pumpUntil ([&] { return recorder.size() >= 3000; }));
    EXPECT_EQ (recorder.take(), Log (3000, "globalOctaveChanged"));
}

// The keys a block determined, posted to the message thread when the queue was full (the message
// thread overloaded), are posted again by the next block that asks, though they did not change:
// the keys never keep showing an older chord.
TEST_F (ChordsModelFixture, KeysABlockCouldNotPostAreShownByTheNextBlockThatAsks)
{
    // Reads the keys shown on channel 1 of the model's keyboard state.
    const auto shownKeys = [this] {
        std::vector<int> notes;
        for (int n = 0; n < 128; ++n)
            if (model.getKeyboardState()->isNoteOn (1, n))
                notes.push_back (n);
        return notes;
    };

    auto& pump = *KrMessageThreadPump::getShared();
    const auto before = shownKeys();

    {
        const testing_support::FullPostQueue full;
        // Recorded before the block so the check below proves this block's post was dropped.
        const auto dropped = pump.getCallsDroppedFromBlocks();
        testing_support::asBlockOnItsOwnThread ([&] { model.setChordTypeForSelectedPad (1); });
        ASSERT_GT (pump.getCallsDroppedFromBlocks(), dropped) << "the block's post found room";
        pump.drainAll(); // the message thread catches up with its overload
    }

    // The dropped post left the keys showing the earlier chord.
    EXPECT_EQ (shownKeys(), before);
    // Nothing changed since the dropped block, yet this block's request must still post the keys.
    testing_support::asBlockOnItsOwnThread ([&] { model.updateKeyboardNotes(); });
    pump.drainAll();
    const auto shownFromBlocks = shownKeys();
    EXPECT_NE (shownFromBlocks, before);

    // The message thread's own result agrees with what the block posted.
    model.updateKeyboardNotes(); // as the message thread determines them
    EXPECT_EQ (shownKeys(), shownFromBlocks);
}

TEST (ChordsModelLifetime, PostedNotificationsAndPushesNeverReachADestroyedModel)
{
    ChordsModelRecorder recorder;
    std::unique_ptr<KrExposedParameter> parameter;

    {
        KrProcessor processor;
        auto& model = processor.getManager().getChordsModel();
        // reset takes ownership, so the parameter outlives the processor and model it came from.
        parameter.reset (model.getRetriggerScaleActiveParameter());
        parameter->addListener (&recorder);
        model.addListener (&recorder);

        std::thread worker ([&] {
            model.setScaleIndex (4);
            model.setRootNoteForPads (70);
            model.setRetriggerScaleTypeActive (true, false);
        });
        worker.join();
    }

    // Work posted by the worker is still pending when the processor goes out of scope. Pumping
    // afterwards must deliver none of it, either to the recorder or through the parameter.
    testing_support::pumpMessages (50);
    EXPECT_EQ (recorder.size(), 0u);
    parameter->removeListener (&recorder);
}
