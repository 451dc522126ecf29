/*
 * Checks the host parameters of a processor. In a host it registers six on/off switches in a fixed
 * order, each with its default as its value, and the chords model holds those same parameters, so
 * a value the host sets reaches the model. The standalone program registers none, and an undo's
 * queued push then reaches no parameter. A push queued from a thread other than the test's reads
 * the model when it runs, so it sends the newer value and doesn't restore the queued one.
 */
#include "ChordsModelRecorder.h"
#include "engine/tables/KrMessageThreadPump.h"
#include "support/TestSupport.h"
#include <thread>

namespace
{

// One registered switch as a host should see it: its name and its default, which is also its value
// in a new instance.
struct Expected
{
    const char* name;
    float defaultValue;
};

const Expected hostOrder[] = {
    { "RETRIGGER SCALE", 0.0f },
    { "RETRIGGER SCALE ROOT", 0.0f },
    { "SINGLE CHORD MODE", 1.0f },
    { "SELECT PAD FROM MIDI", 1.0f },
    { "SHOW SCALE KEYBOARD", 0.0f },
    { "PLAY PAD WHEN SELECTED", 1.0f },
};
} // namespace

TEST (ProcessorParameters, InAHostTheSixSwitchesAreRegisteredInTheirFixedOrder)
{
    KrProcessor processor;
    auto& model = processor.getManager().getChordsModel();
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 6);

    for (int i = 0; i < 6; ++i)
    {
        // A limit of 100 characters is more than any of these names needs, so each name is
        // compared in full.
        EXPECT_EQ (parameters[i]->getName (100), hostOrder[i].name);
        EXPECT_EQ (parameters[i]->getDefaultValue(), hostOrder[i].defaultValue) << hostOrder[i].name;
        EXPECT_EQ (parameters[i]->getValue(), hostOrder[i].defaultValue) << hostOrder[i].name;
        // Two steps make each switch a plain on/off value.
        EXPECT_EQ (parameters[i]->getNumSteps(), 2);
        EXPECT_TRUE (parameters[i]->isDiscrete());
    }

    // The model pushes through the registered parameters.
    EXPECT_EQ (model.retriggerScaleParameter, parameters[0]);
    EXPECT_EQ (model.playPadWhenSelectedParameter, parameters[5]);

    // A host that sets a switch by its text reaches the model.
    parameters[0]->setValue (parameters[0]->getValueForText ("ON"));
    EXPECT_TRUE (model.retriggerScaleActive);
}

TEST (ProcessorParameters, TheStandaloneProgramRegistersNone)
{
    {
        const testing_support::StandaloneForThisScope standalone;
        KrProcessor processor;
        EXPECT_EQ (processor.getParameters().size(), 0);

        auto& model = processor.getManager().getChordsModel();
        model.setSingleChordModeActive (false, false); // touches the model only
        EXPECT_FALSE (model.singleChordModeActive);
        EXPECT_EQ (model.singleChordModeParameter, nullptr);

        // An undo's switches reach the host from the message thread's queue: here, nowhere.
        auto& history = processor.getManager().getActionManager();
        history.beginAction();
        model.setSingleChordModeActive (true, false);
        history.commitAction();
        history.undo();
        // Runs whatever the undo queued before the check; the undo's false still reaches the model
        // even though no parameter exists.
        KrMessageThreadPump::getShared()->drainAll();
        EXPECT_FALSE (model.singleChordModeActive);
    }
}

TEST (ProcessorParameters, APushQueuedFromAnotherThreadSendsTheValueCurrentWhenItRuns)
{
    KrProcessor processor;
    auto& model = processor.getManager().getChordsModel();
    auto& parameter = *processor.getParameters()[0];
    ChordsModelRecorder recorder;
    parameter.addListener (&recorder);

    std::thread audio ([&] { model.setRetriggerScaleTypeActive (true, false); }); // queues a push of 1
    audio.join();
    model.setRetriggerScaleTypeActive (false, true); // the host switches it off before the push runs

    testing_support::pumpMessages (50);
    // One begin, value and end from the host's side, with value 0: the push queued as 1 read the
    // model's current false when it ran.
    EXPECT_EQ (recorder.take(), (ChordsModelRecorder::Log { "host begin", "host value 0", "host end" }));
    EXPECT_FALSE (model.retriggerScaleActive) << "the queued push did not revert the newer change";
    parameter.removeListener (&recorder);
}
