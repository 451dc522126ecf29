/*
 * Caps each block's MIDI output at maxEventsPerBlock and carries what does not fit into the next
 * block, at sample 0. limit sizes the room of non-release events in dry passes of send, then a
 * last pass writes both the sent and the carried events. Note-offs take priority, and events
 * beyond the carried bytes go to releasesBeyondRoom, written ahead of the carried ones next time.
 */
#include "engine/chords/KrCarriedOutput.h"

namespace
{
// A MidiBuffer's record: the position, the size and the bytes.
constexpr int carriedRecordBytes (int numBytes) noexcept
{
    // Four bytes of position and two of size come before the data, so a 3-byte note takes 9 bytes.
    return (int) (sizeof (juce::int32) + sizeof (juce::uint16)) + numBytes;
}

constexpr int sentBytes = KrCarriedOutput::maxEventsPerBlock * carriedRecordBytes (8);
// Carried bytes plus room for releasesBeyondRoom's 3-byte events, which limit writes into carried
// ahead of the rest.
constexpr int carriedBytes = KrCarriedOutput::maxBytes + KrReleasesBeyondRoom::maxEvents * carriedRecordBytes (3);

bool isCarriedNote (const juce::MidiMessageMetadata& event) noexcept
{
    const auto kind = event.data[0] & 0xf0;
    return event.numBytes >= 3 && (kind == 0x80 || kind == 0x90);
}

size_t carriedKeyOf (const juce::MidiMessageMetadata& event) noexcept
{
    // Channel times 128 plus note: channel 2, note 60 gives key 316, within 0..2047.
    return (size_t) ((event.data[0] & 0x0f) * 128 + (event.data[1] & 0x7f));
}
} // namespace

KrCarriedOutput::KrCarriedOutput()
{
    carried.ensureSize ((size_t) carriedBytes);
    nextCarried.ensureSize ((size_t) carriedBytes);
    sentEvents.ensureSize ((size_t) sentBytes);
}

void KrCarriedOutput::carry (const juce::MidiMessageMetadata& event)
{
    // Measured against maxBytes, not the reserved room, so the extra room stays for
    // releasesBeyondRoom.
    if (nextCarried.data.size() + carriedRecordBytes (event.numBytes) <= maxBytes)
        carryWriter.add (event.data, event.numBytes, 0);
    else
        releasesBeyondRoom.note (event.data, event.numBytes);
}

void KrCarriedOutput::limit (juce::MidiBuffer& block)
{
    if (isEmpty() && block.getNumEvents() <= maxEventsPerBlock)
        return;

    // What went beyond the room comes after everything that waits, ahead of the block's own.
    if (! releasesBeyondRoom.isEmpty())
    {
        writer.begin (carried);
        releasesBeyondRoom.writeTo (writer, 0);
        releasesBeyondRoom.clear();
    }

    // Note-offs take the room first, the other events what they leave. A note-off that waits
    // behind its key leaves room unused: the others get it in another pass (a few at most).
    int numReleases = 0;

    for (const auto* buffer : std::initializer_list<const juce::MidiBuffer*> { &carried, &block })
        for (const auto event : *buffer)
            numReleases += KrReleasesBeyondRoom::isNoteOff (event.data, event.numBytes) ? 1 : 0;

    // Non-releases get what the note-offs leave: with a limit of 8 and 3 note-offs, they get 5.
    auto othersRoom = maxEventsPerBlock - juce::jmin (numReleases, maxEventsPerBlock);

    // When a dry pass sends fewer than the limit because events waited behind their keys, the
    // unused count goes to the others.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const auto sent = send (block, othersRoom, false);

        if (sent >= maxEventsPerBlock)
            break;

        othersRoom += maxEventsPerBlock - sent;
    }

    send (block, othersRoom, true);

    // Copied back, not swapped: each buffer keeps the room it has (the host's grows once, to
    // what one block carries).
    block.clear();
    block.data.addArray (sentEvents.data.begin(), sentEvents.data.size());
    carried.swapWith (nextCarried);
    nextCarried.clear();
    sentEvents.clear();
}

int KrCarriedOutput::send (const juce::MidiBuffer& block, int othersRoom, bool write)
{
    int numSent = 0;
    auto othersWait = false;
    keysWaiting.reset();

    if (write)
    {
        sentEvents.clear();
        writer.begin (sentEvents);
        nextCarried.clear();
        carryWriter.begin (nextCarried);
    }

    for (const auto* buffer : std::initializer_list<const juce::MidiBuffer*> { &carried, &block })
    {
        const auto isCarried = buffer == &carried;

        for (const auto event : *buffer)
        {
            const auto isRelease = KrReleasesBeyondRoom::isNoteOff (event.data, event.numBytes);
            // Once a note of a key waits, every later note-on or note-off of that key waits too,
            // keeping their order.
            const auto keyWaits = isCarriedNote (event) && keysWaiting[carriedKeyOf (event)];
            // Note-offs skip othersRoom and othersWait; other events stop at the first one that
            // waited, so their order holds.
            const auto goes = numSent < maxEventsPerBlock && ! keyWaits && (isRelease || (! othersWait && othersRoom > 0));

            if (goes)
            {
                ++numSent;
                othersRoom -= isRelease ? 0 : 1;

                if (write)
                    writer.add (event.data, event.numBytes, isCarried ? 0 : event.samplePosition);

                continue;
            }

            if (isCarriedNote (event))
                keysWaiting.set (carriedKeyOf (event));

            othersWait = othersWait || ! isRelease;

            if (write)
                carry (event);
        }
    }

    return numSent;
}

// Rebuilds carried without its note-ons, keeping the rest in order at sample 0.
void KrCarriedOutput::dropNoteOns()
{
    nextCarried.clear();
    carryWriter.begin (nextCarried);

    for (const auto event : carried)
        if (! KrReleasesBeyondRoom::isNoteOn (event.data, event.numBytes))
            carryWriter.add (event.data, event.numBytes, 0);

    carried.swapWith (nextCarried);
    nextCarried.clear();
}

void KrCarriedOutput::clear() noexcept
{
    carried.clear();
    nextCarried.clear();
    releasesBeyondRoom.clear();
}
