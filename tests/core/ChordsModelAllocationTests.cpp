/*
 * Checks that chord-building operations, and the MIDI recorder's capture, take handling and
 * undo/redo, make no heap allocation when run on a separate thread standing in for the audio
 * thread. Each test sets the model up on the calling thread. It then runs a loop on a std::thread
 * under the lock the audio code takes, between allocation_counter::start and stop, and expects a
 * count of zero. After the join, pumping messages delivers what the thread posted while the
 * processor still exists.
 */
#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrMidiRecorder.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <thread>

TEST (ChordsModelAudioThread, OperationsThatChordBuildingCallsAllocateNothing)
{
    KrProcessor processor;
    auto& model = processor.getManager().getChordsModel();
    // Pad 3 is the pad that setSelectedPads (3, …) selects in the loop, so every random-for-pad
    // call works on the pad being selected.
    auto& pad = model.pads[3];

    // Every retrigger path on: included-list picks, strums, repeater draws, scale changes.
    pad.lockDelayActive = false;
    pad.lockRepeaterActive = false;
    pad.repeaterActive = true;
    pad.retriggerChordTypeActive = true;
    pad.voices[2].repeaterGridActive = false;
    model.retriggerScaleActive = true;
    model.scale.setCustomSteps ({ 0, 4, 7, 2 });

    // Stays -1 if the thread never reaches stop, so the check fails instead of passing on a
    // default zero.
    int allocations = -1;
    std::thread audio ([&] {
        // Taken before counting starts, so every measured call runs under the model lock, as on
        // the audio thread.
        const juce::ScopedLock sl (model.getLock());
        allocation_counter::start();
        for (int i = 0; i < 40; ++i)
        {
            // Notes cycle 60 to 71: even rounds press, odd rounds release (i = 0 presses 60, i = 1
            // releases 61), so half the calls release a key that is not held.
            model.setPadIsPressed (60 + i % 12, i % 2 == 0);
            model.setSelectedPads (3, true, true);
            model.randomOctForPads (true, &pad);
            model.randomVelocityForPad (true, &pad);
            model.randomDelayForPad (true, &pad);
            model.randomBassTransposeNoteForPad (true, &pad);
            model.randomChordSelectedForPad (true, &pad);
            model.randomRepeaterForPads (true, &pad);
            model.randomScale();
            model.randomScaleRoot();
            model.updateKeyboardNotes();
            // i * 3 runs from 0 to 117, so the argument stays inside the MIDI note range.
            model.scale.snapToScale (i * 3);
            KrChord::pickRandomIncluded (pad.availableChordIndexForRetrigger);
        }
        allocations = allocation_counter::stop();
    });
    audio.join();

    EXPECT_EQ (allocations, 0);
    testing_support::pumpMessages (20); // deliver what was posted while the model is alive
}

// Capturing blocks, starting and closing takes, and undo and redo from a controller command all
// run on the audio thread.
TEST (ChordsModelAudioThread, CaptureUndoAndRedoAllocateNothing)
{
    KrProcessor processor;
    auto& manager = processor.getManager();
    auto& recorder = manager.getMidiRecorder();
    auto& history = manager.getActionManager();
    auto& model = manager.getChordsModel();
    auto& playhead = processor.getPlayhead();

    // Three committed actions give the later undo and redo calls history to step through.
    for (int i = 0; i < 3; ++i)
    {
        history.beginAction();
        model.setVoiceVelocityForPads (1, 10 + i);
        model.setScaleIndex (i + 1);
        history.commitAction();
    }

    recorder.setCaptureMidiRecordActive (true, false);
    playhead.isPlaying = true;

    juce::MidiBuffer block;
    // Forty note-ons spread over channels 1 to 16, with note numbers 0 to 39 at sample offsets 0
    // to 390, all inside one 512-sample block.
    for (int i = 0; i < 40; ++i)
        block.addEvent (juce::MidiMessage::noteOn (1 + i % 16, i, (juce::uint8) 100), i * 10);

    int allocations = -1;
    std::thread audio ([&] {
        const juce::ScopedLock callback (processor.getCallbackLock());

        // Warm-up.
        recorder.processBlock (block);
        history.undo();
        history.redo();

        allocation_counter::start();
        for (int round = 0; round < 100; ++round)
        {
            // Playing stops on rounds 24, 49, 74 and 99 and resumes on the round after, so takes
            // close and reopen inside the measured span.
            playhead.isPlaying = round % 25 != 24; // a take closes and a new one starts
            recorder.processBlock (block);
            playhead.position += 512;

            // Rounds 0, 10, …, 90 give ten undo/redo pairs among the captured blocks.
            if (round % 10 == 0)
            {
                history.undo();
                history.redo();
            }
        }
        allocations = allocation_counter::stop();
    });
    audio.join();

    EXPECT_EQ (allocations, 0);
    // Proves the blocks were really captured, so the zero count does not come from doing nothing.
    EXPECT_GT (recorder.getNumEvents(), 0);
    testing_support::pumpMessages (20);
}
