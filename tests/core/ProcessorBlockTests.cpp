/*
 * Runs single 512-sample blocks through a KrProcessor prepared at 44.1 kHz and checks the MIDI it
 * leaves in the buffer. Bypass passes input through with silent audio, a pending all-notes-off
 * waits for the first block after bypass, and the on-screen keyboard goes through chord building.
 */
#include "app/KrProcessor.h"
#include <gtest/gtest.h>

namespace
{
struct ProcessorBlock : ::testing::Test
{
    KrProcessor processor;
    KrManager& manager = processor.getManager();
    juce::AudioBuffer<float> audio { 2, 512 };

    void SetUp() override { processor.prepareToPlay (44100.0, 512); }

    std::vector<juce::MidiMessage> run (juce::MidiBuffer midi)
    {
        // A nonzero sample is set before each block, so a silent buffer afterwards shows the
        // processor cleared it.
        audio.setSample (1, 7, 0.5f);
        processor.processBlock (audio, midi);
        std::vector<juce::MidiMessage> out;
        // processBlock changes the buffer in place, so what it holds afterwards is the output.
        for (const auto event : midi)
            out.push_back (event.getMessage());
        return out;
    }
};

juce::MidiBuffer noteOn (int note, int position = 0)
{
    juce::MidiBuffer midi;
    // Channel 3, so the tests can see that the channel is kept.
    midi.addEvent (juce::MidiMessage::noteOn (3, note, (juce::uint8) 100), position);
    return midi;
}
}

TEST_F (ProcessorBlock, WithBypassOnTheBlockLeavesUnchangedAndSilent)
{
    manager.setBypassActive (true);
    const auto out = run (noteOn (62, 40));
    ASSERT_EQ (out.size(), 1u);
    EXPECT_TRUE (out[0].isNoteOn());
    EXPECT_EQ (out[0].getChannel(), 3);
    EXPECT_EQ (out[0].getNoteNumber(), 62);
    EXPECT_EQ (audio.getMagnitude (0, audio.getNumSamples()), 0.0f);
}

TEST_F (ProcessorBlock, ASilenceRequestWaitsForTheFirstBlockAfterBypass)
{
    manager.setBypassActive (true);
    processor.allNotesOffRequested = true;
    EXPECT_EQ (run (noteOn (62, 40)).size(), 1u) << "passed through, and sounding";
    // The bypassed block left the request for later.
    EXPECT_TRUE (processor.allNotesOffRequested);

    manager.setBypassActive (false);
    const auto out = run ({});
    ASSERT_EQ (out.size(), 1u);
    // The note that passed through during bypass is ended on its own channel.
    EXPECT_TRUE (out[0].isNoteOff());
    EXPECT_EQ (out[0].getChannel(), 3);
    EXPECT_EQ (out[0].getNoteNumber(), 62);
    EXPECT_FALSE (processor.allNotesOffRequested);
}

TEST_F (ProcessorBlock, NotesOfTheOnScreenKeyboardArePlayedLikeIncomingNotes)
{
    manager.getMidiManager().getKeyboardState().noteOn (1, 62, 0.8f);
    const auto out = run ({});
    int noteOns = 0;
    for (const auto& m : out)
        noteOns += m.isNoteOn() ? 1 : 0;
    EXPECT_EQ (noteOns, 6) << "the default pad's chord";
}
