/*
 * Keeps the target buffer and the time of its last event; each add appends an event in time order,
 * or falls back to addEvent.
 */
#include "engine/chords/KrMidiBlockWriter.h"

KrMidiBlockWriter::KrMidiBlockWriter()
{
    record.ensureSize ((size_t) maximumAppendedBytes + 16);
}

void KrMidiBlockWriter::begin (juce::MidiBuffer& target)
{
    buffer = &target;
    // INT_MIN on an empty buffer lets the first event be appended at any position.
    lastPosition = target.isEmpty() ? INT_MIN : target.getLastEventTime();
}

void KrMidiBlockWriter::add (const juce::uint8* data, int numBytes, int position)
{
    jassert (buffer != nullptr);

    if (position < lastPosition || numBytes > maximumAppendedBytes)
    {
        buffer->addEvent (data, numBytes, position);
        lastPosition = juce::jmax (lastPosition, position);
        return;
    }

    record.clear();
    record.addEvent (data, numBytes, position);
    // The scratch buffer holds just this event in the framework's own encoding, so copying its raw
    // data onto the target's end appends it in order.
    buffer->data.addArray (record.data.begin(), record.data.size());
    lastPosition = position;
}

void KrMidiBlockWriter::add (const juce::MidiMessage& message, int position)
{
    add (message.getRawData(), message.getRawDataSize(), position);
}
