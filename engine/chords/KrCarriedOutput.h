#pragma once

#include "engine/chords/KrMidiBlockWriter.h"
#include "engine/chords/KrReleasesBeyondRoom.h"
#include <bitset>

// The output a host block cannot carry, sent at the start of the blocks that follow. JUCE's VST3
// wrapper hands the host at most 2048 events a block (its event list's maxNumEvents) and drops
// the rest without a word: a replay of blocks that waited, or a dense block, would lose what
// comes last, note-offs among them. What waits keeps its order, except that note-offs go ahead of
// other keys' events when not everything fits (a note-off never passes an event of its own key).
// Storage is reserved up front; beyond its room only what releases is kept (KrReleasesBeyondRoom).
class KrCarriedOutput
{
public:
    static constexpr int maxEventsPerBlock = 2048;
    static constexpr int maxBytes = 128 * 1024;

    KrCarriedOutput();

    // Puts what waits ahead of the block's events (at its start) and leaves in the block as many
    // as the host takes; the rest waits for the next call.
    void limit (juce::MidiBuffer& block);

    bool isEmpty() const noexcept { return carried.isEmpty() && releasesBeyondRoom.isEmpty(); }

    // The events waiting (the releases beyond the room not counted).
    int getNumEvents() const noexcept { return carried.getNumEvents(); }

    // Forgets the note-ons that wait: what was built for a render that ended starts nothing in
    // the next one, and what it releases still goes.
    void dropNoteOns();

    void clear() noexcept;

private:
    void carry (const juce::MidiMessageMetadata& event);
    // Sends what waits and the block's events, the note-offs whose keys wait for nothing and as
    // many others as the room for them allows, in order; the rest waits. Without write, only
    // counts what would be sent.
    int send (const juce::MidiBuffer& block, int othersRoom, bool write);

    juce::MidiBuffer carried, nextCarried, sentEvents;
    KrReleasesBeyondRoom releasesBeyondRoom;
    KrMidiBlockWriter writer, carryWriter;
    std::bitset<16 * 128> keysWaiting;

    JUCE_DECLARE_NON_COPYABLE (KrCarriedOutput)
};
