/*
 * Collects the releases and controller states seen among a block's events: note-offs, the last
 * pitch bend and sustain pedal value per channel, and all-sound-off and all-notes-off per channel.
 * writeTo then sends them all at one sample position. Nothing is written until note has recorded
 * something, and clear starts a new collection.
 */
#include "engine/chords/KrReleasesBeyondRoom.h"

namespace
{
constexpr int sustainPedal = 64;
constexpr int allSoundOffController = 120;
constexpr int allNotesOffController = 123;
} // namespace

bool KrReleasesBeyondRoom::isNoteOff (const juce::uint8* data, int numBytes) noexcept
{
    const auto kind = data[0] & 0xf0;
    return numBytes >= 3 && (kind == 0x80 || (kind == 0x90 && data[2] == 0));
}

bool KrReleasesBeyondRoom::isNoteOn (const juce::uint8* data, int numBytes) noexcept
{
    return numBytes >= 3 && (data[0] & 0xf0) == 0x90 && data[2] != 0;
}

// Returns true only for an event it recorded. The caller can tell from this which events it kept.
bool KrReleasesBeyondRoom::note (const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes < 3)
        return false;

    // Note-offs sit in one bitset indexed channel * 128 + note: channel 2, note 60 gives 316. A
    // repeated note-off sets the same bit, so it is written once.
    const auto channel = (size_t) (data[0] & 0x0f);
    const auto kind = data[0] & 0xf0;

    // A note-on with velocity zero counts as a note-off.
    if (isNoteOff (data, numBytes))
        noteOffs.set (channel * 128 + (size_t) (data[1] & 0x7f));
    else if (kind == 0xe0)
        bend[channel] = (data[1] & 0x7f) | ((data[2] & 0x7f) << 7);
    else if (kind == 0xb0 && data[1] == sustainPedal)
        pedal[channel] = data[2] & 0x7f;
    else if (kind == 0xb0 && data[1] == allSoundOffController)
        allSoundOff.set (channel);
    else if (kind == 0xb0 && data[1] == allNotesOffController)
        allNotesOff.set (channel);
    else
        return false;

    // This lets writeTo return at once when nothing was recorded.
    any = true;
    return true;
}

void KrReleasesBeyondRoom::writeTo (KrMidiBlockWriter& writer, int position) const
{
    if (! any)
        return;

    for (size_t i = 0; i < noteOffs.size(); ++i)
    {
        if (! noteOffs[i])
            continue;

        // Decodes the bit index back into channel and note: 316 gives status 0x82 and note 60.
        const juce::uint8 noteOff[] = { (juce::uint8) (0x80 | (i / 128)), (juce::uint8) (i % 128), 0 };
        writer.add (noteOff, 3, position);
    }

    // Per channel, the order is bend, pedal, all-sound-off, then all-notes-off, all after every
    // note-off.
    for (size_t channel = 0; channel < 16; ++channel)
    {
        const auto status = [channel] (int kind) { return (juce::uint8) (kind | (int) channel); };

        if (bend[channel] != none)
        {
            const juce::uint8 message[] = { status (0xe0), (juce::uint8) (bend[channel] & 0x7f), (juce::uint8) (bend[channel] >> 7) };
            writer.add (message, 3, position);
        }

        if (pedal[channel] != none)
        {
            const juce::uint8 message[] = { status (0xb0), (juce::uint8) sustainPedal, (juce::uint8) pedal[channel] };
            writer.add (message, 3, position);
        }

        if (allSoundOff[channel])
        {
            const juce::uint8 message[] = { status (0xb0), (juce::uint8) allSoundOffController, 0 };
            writer.add (message, 3, position);
        }

        if (allNotesOff[channel])
        {
            const juce::uint8 message[] = { status (0xb0), (juce::uint8) allNotesOffController, 0 };
            writer.add (message, 3, position);
        }
    }
}

void KrReleasesBeyondRoom::clear() noexcept
{
    noteOffs.reset();
    pedal.fill (none);
    bend.fill (none);
    allSoundOff.reset();
    allNotesOff.reset();
    any = false;
}
