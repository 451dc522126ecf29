#pragma once

#include "engine/chords/KrMidiBlockWriter.h"
#include <array>
#include <bitset>

// What must still reach a synthesiser of the events that found no room in a reserved buffer:
// whatever ends something a kept event began. Per channel and note, a note-off (a note-on of
// velocity 0 is one); per channel, the sustain pedal's last value, the pitch bend's last value
// and whether All Sound Off or All Notes Off came. Fixed storage: noting and writing allocate
// nothing.
class KrReleasesBeyondRoom
{
public:
    KrReleasesBeyondRoom() noexcept { clear(); }

    // The most events writeTo writes.
    static constexpr int maxEvents = 16 * 128 + 16 * 4;

    // Notes an event that found no room; false when it is none of those kept.
    bool note (const juce::uint8* data, int numBytes) noexcept;

    bool isEmpty() const noexcept { return ! any; }

    // Writes what was noted at the position: the note-offs channel by channel and note by note,
    // then per channel the pitch bend, the pedal, All Sound Off and All Notes Off.
    void writeTo (KrMidiBlockWriter& writer, int position) const;

    void clear() noexcept;

    static bool isNoteOff (const juce::uint8* data, int numBytes) noexcept;
    // A note-on of a velocity above 0: what starts a note, dropped where nothing may start.
    static bool isNoteOn (const juce::uint8* data, int numBytes) noexcept;

private:
    static constexpr int none = -1;

    std::bitset<16 * 128> noteOffs;
    std::array<int, 16> pedal {}, bend {};
    std::bitset<16> allSoundOff, allNotesOff;
    bool any = false;
};
