#pragma once

#include "engine/chords/KrMidiBlockWriter.h"
#include <array>

// The notes a MIDI output holds on, read from the blocks it sends: for each channel and note,
// how many note-ons no note-off has ended yet (a note-on of velocity 0 ends one). A note sent
// twice (two voices on one note) needs two note-offs, as hosts that count notes expect. Fixed
// storage: nothing allocates, and counting a block is one pass over its events.
class KrSoundingNotes
{
public:
    // Counts the note-ons and note-offs of a block that leaves.
    void track (const juce::MidiBuffer& block) noexcept;

    // Writes a note-off for each note held on, channel by channel and note by note (as many as it
    // was sent), at the position, and forgets them. At most maxEvents are written; the rest stay
    // held for another call. True when nothing is left held.
    bool release (KrMidiBlockWriter& writer, int position, int maxEvents);

    bool holdsAny() const noexcept { return numHeld > 0; }

private:
    static constexpr int maxCount = 255;

    std::array<std::array<juce::uint8, 128>, 16> counts {};
    int numHeld = 0; // the sum of the counts: a release with nothing held reads no table
};
