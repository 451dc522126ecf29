#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace
{
// Pad 0 fully voiced (six voices), gospel, a strum, every voice repeating at its own speed,
// and the retriggers that redraw values on every note.
void makeBusyPad (KrChordsModel& model)
{
    auto& pad = model.pads[0];
    pad.lockDelayActive = false;
    pad.lockRepeaterActive = false;
    pad.setChordSelectedIndex (4); // Major9: bass and five chord voices
    pad.gospelActive = true;
    pad.setStrum (0.52);
    pad.repeaterActive = true;
    pad.retriggerOctActive = true;
    pad.retriggerVelocityActive = true;
    pad.retriggerChordTypeActive = true;
    pad.retriggerRepeaterActive = true;

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
    {
        auto& voice = pad.voices[(size_t) v];
        voice.repeaterActive = true;
        voice.repeaterGridActive = v % 2 == 0;
        voice.repeaterLoopLength = (KrLoopLength) (v + 1);
        voice.repeaterFreeSpeedHz = 5.0 + v * 3.0;
    }

    model.retriggerScaleActive = true;
}

// One block of host traffic: a few notes on random channels, controllers and pitch-bend, now
// and then a stop request or the processor's all-notes-off, and runs of blocks bypassed by the
// instance or by the host.
void runBlock (KrProcessor& processor, juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi,
               juce::Random& random, int blockIndex, bool withNote = false)
{
    auto& model = processor.getManager().getChordsModel();
    midi.clear();

    if (withNote)
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

    for (int e = random.nextInt (4); --e >= 0;)
    {
        const auto note = 55 + random.nextInt (20);
        const auto channel = 1 + random.nextInt (16);
        const auto position = random.nextInt (audio.getNumSamples());

        switch (random.nextInt (4))
        {
            case 0:
                midi.addEvent (juce::MidiMessage::noteOff (channel, note), position);
                break;
            case 1:
                midi.addEvent (juce::MidiMessage::controllerEvent (channel, 1, 64), position);
                break;
            default:
                midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 90), position);
                break;
        }
    }

    if (blockIndex % 37 == 0)
        model.requestAllNotesOff();

    if (blockIndex % 53 == 0)
        processor.allNotesOffRequested = true;

    processor.getManager().setBypassActive (blockIndex % 61 >= 55);

    if (blockIndex % 67 >= 62)
        processor.processBlockBypassed (audio, midi);
    else
        processor.processBlock (audio, midi);
}
} // namespace

// The whole chain the processor runs per block (chord building with retriggers, delays and
// gospel, the repeater, stop requests and the note-offs that release what sounds) allocates
// nothing once warm, while the message thread delivers the notifications the blocks post.
TEST (RealTimeAudioThread, ProcessedBlocksAllocateNothingOnceWarm)
{
    KrProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    makeBusyPad (processor.getManager().getChordsModel());

    std::atomic<bool> finished { false };
    std::atomic<int> completedDrains { 0 };
    int allocations = 0;
    int countedBlocks = 0;

    std::thread audioThread ([&] {
        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (42);
        int block = 1;

        for (; block <= 200; ++block) // warm-up
            runBlock (processor, audio, midi, random, block);

        allocation_counter::start();
        for (; countedBlocks < 3000; ++countedBlocks)
        {
            runBlock (processor, audio, midi, random, block++, countedBlocks % 7 == 0);

            // A host paces its blocks; these run flat out. Every few blocks, wait for a whole
            // drain so a starved message thread (a loaded machine) never lets the queue fill up
            // past its reserved capacity, which is the one case that may allocate.
            if (countedBlocks % 16 == 15)
            {
                const auto seen = completedDrains.load();
                while (completedDrains.load() < seen + 2)
                    std::this_thread::yield();
            }
        }
        allocations = allocation_counter::stop();

        finished = true;
    });

    // The blocks run much faster than real time here, so the message thread drains without
    // pause to keep up as it does in a host.
    while (! finished)
    {
        KrMessageThreadPump::getShared()->drainAll();
        ++completedDrains;
    }

    audioThread.join();
    testing_support::pumpMessages (20);

    EXPECT_EQ (countedBlocks, 3000);
    EXPECT_EQ (allocations, 0);
}
