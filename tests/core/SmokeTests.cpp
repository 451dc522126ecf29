/*
 * Runs one block through a prepared KrProcessor and checks its MIDI and audio output: a controller
 * stays at its position, a single note-on comes out as several note-ons, and the audio buffer
 * comes out silent.
 */
#include "app/KrProcessor.h"
#include <gtest/gtest.h>

// Controllers pass through; a note becomes a chord in place of the note; the audio stays silent.
TEST (Processor, PassesControllersTurnsNotesIntoChordsAndKeepsAudioSilent)
{
    KrProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> audio (2, 512);
    // A nonzero sample, so a zero magnitude afterwards shows the processor cleared the buffer.
    audio.setSample (0, 0, 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 7, 90), 5);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    processor.processBlock (audio, midi);

    int controllers = 0, noteOns = 0;
    for (const auto event : midi)
    {
        const auto message = event.getMessage();
        // Only events at the input positions count, so a moved event would not pass.
        controllers += message.isController() && event.samplePosition == 5 ? 1 : 0;
        noteOns += message.isNoteOn() && event.samplePosition == 10 ? 1 : 0;
    }

    EXPECT_EQ (controllers, 1);
    EXPECT_GT (noteOns, 1);
    EXPECT_EQ (audio.getMagnitude (0, 512), 0.0f);
}
