#pragma once

#include <JuceHeader.h>

// N note events per block of the given length, evenly spread: a note-on of the next trigger
// note, then the release of the trigger before it, so each note-on ends the sounding chord and
// builds a new one, and a chord is always held. The chord engine's benchmarks and the hosted
// plug-in's play the same stream.
inline void fillNoteStream (juce::MidiBuffer& midi, int eventsPerBlock, int blockSize, int& event)
{
    midi.clear();

    for (int i = 0; i < eventsPerBlock; ++i, ++event)
    {
        const auto position = i * blockSize / eventsPerBlock;
        const auto trigger = 60 + (event / 2) % 12;

        if (event % 2 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, trigger, (juce::uint8) 100), position);
        else
            midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (event / 2 + 11) % 12), position);
    }
}
