#pragma once

#include "ChordBlockRig.h"
#include <map>

// What a receiver of the output hears: the note-ons of each channel and note that no note-off
// has ended. All Notes Off ends nothing here: a host's recording track and many instruments need
// each note's own note-off.
class OutputReceiver
{
public:
    void hear (const juce::MidiBuffer& block)
    {
        for (const auto event : block)
            hear (event.getMessage());
    }

    void hear (const juce::MidiMessage& m)
    {
        const std::pair<int, int> key { m.getChannel(), m.getNoteNumber() };

        if (m.isNoteOn())
            ++open[key];
        else if (m.isNoteOff (true) && open.count (key) > 0 && --open[key] == 0)
            open.erase (key);
    }

    int numOpen() const
    {
        int n = 0;
        for (auto& [key, count] : open)
            n += count;
        return n;
    }

    std::map<std::pair<int, int>, int> open;
};

// Blocks through the whole processor, heard by a receiver of its output.
struct ProcessorOutputRig : ChordBlockRig
{
    juce::MidiBuffer block (MidiInput input = {})
    {
        auto midi = makeInput (input);
        processor.processBlock (audio, midi);
        receiver.hear (midi);
        ++blocksRun;
        return midi;
    }

    OutputReceiver receiver;
};
