/*
 * Counts the notes held per channel and note from the blocks that leave, and on release writes
 * matching note-offs. numHeld is kept equal to the sum of the counts, so both loops stop as soon
 * as nothing is held.
 */
#include "engine/chords/KrSoundingNotes.h"

void KrSoundingNotes::track (const juce::MidiBuffer& block) noexcept
{
    for (const auto event : block)
    {
        const auto* data = event.data;
        // The upper nibble is the message kind and the lower nibble the channel. Anything other
        // than a note-on or note-off, or shorter than three bytes, is skipped.
        const auto kind = data[0] & 0xf0;

        if ((kind != 0x80 && kind != 0x90) || event.numBytes < 3)
            continue;

        auto& count = counts[(size_t) (data[0] & 0x0f)][(size_t) (data[1] & 0x7f)];

        if (kind == 0x90 && data[2] != 0)
        {
            // Past the limit a note is still held; only its surplus note-offs are not counted.
            if (count < maxCount)
            {
                ++count;
                ++numHeld;
            }
        }
        else if (count > 0)
        {
            --count;
            --numHeld;
        }
    }
}

bool KrSoundingNotes::release (KrMidiBlockWriter& writer, int position, int maxEvents)
{
    for (size_t channel = 0; channel < counts.size() && numHeld > 0; ++channel)
    {
        for (size_t note = 0; note < 128 && numHeld > 0; ++note)
        {
            auto& count = counts[channel][note];
            const juce::uint8 noteOff[] = { (juce::uint8) (0x80 | channel), (juce::uint8) note, 0 };

            // Stops mid-note when the budget runs out: a count of 3 with maxEvents 2 writes two
            // note-offs, leaves a count of 1 and returns false.
            for (; count > 0; --count, --numHeld, --maxEvents)
            {
                if (maxEvents <= 0)
                    return false;

                writer.add (noteOff, 3, position);
            }
        }
    }

    return numHeld == 0;
}
