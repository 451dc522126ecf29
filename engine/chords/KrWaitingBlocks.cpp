#include "engine/chords/KrWaitingBlocks.h"

namespace
{
// A MidiBuffer's record: the position, the size and the bytes.
constexpr int recordBytes (int numBytes) noexcept
{
    return (int) (sizeof (juce::int32) + sizeof (juce::uint16)) + numBytes;
}

// Positions run on from block to block; far beyond them a block's events are dropped as if the
// room were used up (a waiting time of hours).
constexpr int maxPosition = 1 << 30;
} // namespace

KrWaitingBlocks::KrWaitingBlocks()
{
    events.ensureSize ((size_t) maxBytes);
}

bool KrWaitingBlocks::wouldOverflow (const juce::MidiBuffer& input) const noexcept
{
    return full || numBlocks >= maxBlocks || events.data.size() + input.data.size() > maxBytes;
}

void KrWaitingBlocks::keep (const juce::MidiBuffer& input, int blockSamples, juce::uint32 hostValueMark) noexcept
{
    const auto length = juce::jmax (0, blockSamples);
    int start = numSamples;

    // Past the last record, the values that came between the blocks kept in it go after it.
    if (numBlocks < maxBlocks)
        blocks[(size_t) numBlocks++] = { start, length, hostValueMark };
    else
        blocks[(size_t) numBlocks - 1].numSamples += length;

    if (numSamples > maxPosition - length)
        full = true;
    else
        numSamples += length;

    writer.begin (events);

    for (const auto event : input)
    {
        const auto position = start + juce::jlimit (0, juce::jmax (0, length - 1), event.samplePosition);

        if (! full && events.data.size() + recordBytes (event.numBytes) <= maxBytes)
        {
            writer.add (event.data, event.numBytes, position);
            continue;
        }

        full = true;
        releasesThatDidNotFit.note (event.data, event.numBytes);
    }
}

void KrWaitingBlocks::beginScratch (juce::MidiBuffer& scratch)
{
    // After a swap the scratch buffer may be one a block came in.
    scratch.clear();
    scratch.ensureSize ((size_t) scratchBytes);
    writer.begin (scratch);
}

void KrWaitingBlocks::addReleasesThatDidNotFit (int position)
{
    releasesThatDidNotFit.writeTo (writer, position);
}

void KrWaitingBlocks::putAheadOf (juce::MidiBuffer& block, juce::MidiBuffer& scratch)
{
    beginScratch (scratch);

    for (const auto event : events)
        writer.add (event.data, event.numBytes, 0);

    addReleasesThatDidNotFit (0);

    for (const auto event : block)
        writer.add (event.data, event.numBytes, event.samplePosition);

    block.swapWith (scratch);
    clear();
}

void KrWaitingBlocks::clear() noexcept
{
    events.clear();
    numBlocks = 0;
    numSamples = 0;
    releasesThatDidNotFit.clear();
    full = false;
}

void KrWaitingBlocks::dropNoteOns (juce::MidiBuffer& scratch)
{
    if (events.isEmpty())
        return;

    // Through scratch and copied back: both buffers keep the room they have.
    beginScratch (scratch);

    for (const auto event : events)
        if (! KrReleasesBeyondRoom::isNoteOn (event.data, event.numBytes))
            writer.add (event.data, event.numBytes, event.samplePosition);

    events.clear();
    events.data.addArray (scratch.data.begin(), scratch.data.size());
    scratch.clear();
}
