#include "app/KrProcessor.h"
#include <gtest/gtest.h>

TEST (Processor, PassesMidiThroughAndKeepsAudioSilent)
{
    KrProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> audio (2, 512);
    audio.setSample (0, 0, 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    processor.processBlock (audio, midi);
    EXPECT_EQ (midi.getNumEvents(), 1);
    EXPECT_EQ (audio.getMagnitude (0, 512), 0.0f);
}
