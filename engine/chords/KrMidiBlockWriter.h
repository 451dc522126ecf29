#pragma once

#include <JuceHeader.h>
#include <climits>

// Writes events into a MidiBuffer in time order at constant cost per event. MidiBuffer::addEvent
// searches the buffer from its start for the insertion point on every call, so a block of n
// events built with it costs n * n / 2 steps: a chord block under a stream of notes, or the
// note-offs of a stop while many notes sound, would take milliseconds. An event that is not
// earlier than the last one written is appended instead; an earlier one is inserted as
// addEvent inserts it (after every event at or before its position).
//
// Appending copies the record of a one-event buffer onto the end of the target's data, so the
// target's layout stays the framework's own.
class KrMidiBlockWriter
{
public:
    KrMidiBlockWriter();

    // Writes after the events the buffer already holds.
    void begin (juce::MidiBuffer& target);

    void add (const juce::uint8* data, int numBytes, int position);
    void add (const juce::MidiMessage& message, int position);

    // Events larger than this are inserted with addEvent rather than through the scratch
    // record (which then never grows on the audio thread).
    static constexpr int maximumAppendedBytes = 256;

private:
    juce::MidiBuffer* buffer = nullptr;
    int lastPosition = INT_MIN;
    juce::MidiBuffer record;

    JUCE_DECLARE_NON_COPYABLE (KrMidiBlockWriter)
};
