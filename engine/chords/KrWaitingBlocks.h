#pragma once

#include "engine/chords/KrMidiBlockWriter.h"
#include "engine/chords/KrReleasesBeyondRoom.h"
#include <array>

// The input of audio blocks that could not be played when they came (another thread held what
// they need), kept in order with each block's length until a later block plays them. Storage
// is reserved up front: keeping and playing allocate nothing.
//
// When the room is used up, every later event of the waiting blocks is dropped except what
// releases (note-offs, the pedal's and the pitch bend's last values, All Sound Off and All Notes
// Off, see KrReleasesBeyondRoom), which comes after everything kept, so no key or pedal released
// meanwhile is left held and nothing kept comes after a release that preceded it. Past the last
// block record, further blocks are kept as part of the last one. A caller that can play instead
// asks first whether a block would overflow.
class KrWaitingBlocks
{
public:
    static constexpr int maxBlocks = 512;
    static constexpr int maxBytes = 32 * 1024;
    // What playing the kept blocks or putting them ahead of a block may write into its scratch
    // buffer: the kept events, the releases of those that did not fit and a block's own.
    static constexpr int scratchBytes = 2 * maxBytes + KrReleasesBeyondRoom::maxEvents * 9;

    KrWaitingBlocks();

    // Keeps a block's input (audio thread), with the mark of the host values that came before it
    // (see KrChordsModel::holdHostValuesForReplay), handed back when it is played.
    void keep (const juce::MidiBuffer& input, int numSamples, juce::uint32 hostValueMark = 0) noexcept;

    bool isEmpty() const noexcept { return numBlocks == 0; }

    // Whether keeping this block would use up the block records or the room.
    bool wouldOverflow (const juce::MidiBuffer& input) const noexcept;

    // The number of kept blocks.
    int getNumBlocks() const noexcept { return numBlocks; }

    // The samples of every kept block together.
    int getNumSamples() const noexcept { return numSamples; }

    // Every kept event in order, each block's after the one before (positions run on from block
    // to block); the releases of those that did not fit are not among them.
    const juce::MidiBuffer& getEvents() const noexcept { return events; }

    // Calls play (events, numSamples, hostValueMark) for each kept block in order, with the
    // block's events at their own positions in scratch (the last block's followed by the
    // releases that did not fit), then forgets them all.
    template <typename Play>
    void playEach (juce::MidiBuffer& scratch, Play&& play)
    {
        auto event = events.cbegin();

        for (int b = 0; b < numBlocks; ++b)
        {
            const auto& block = blocks[(size_t) b];
            const auto isLast = b == numBlocks - 1;
            beginScratch (scratch);

            for (; event != events.cend() && (isLast || (*event).samplePosition < block.start + block.numSamples); ++event)
                writer.add ((*event).data, (*event).numBytes, (*event).samplePosition - block.start);

            if (isLast)
                addReleasesThatDidNotFit (juce::jmax (0, block.numSamples - 1));

            play (scratch, block.numSamples, block.hostValueMark);
        }

        clear();
    }

    // Writes every kept event, then the releases of those that did not fit, at the start of the
    // block, ahead of its own events (through scratch, which then trades places with the block),
    // and forgets them.
    void putAheadOf (juce::MidiBuffer& block, juce::MidiBuffer& scratch);

    void clear() noexcept;

    // Forgets the kept note-ons (velocity above 0) and keeps everything else where it was: what
    // waited ends, and starts nothing. Scratch is a buffer playEach could be given.
    void dropNoteOns (juce::MidiBuffer& scratch);

private:
    struct Block
    {
        int start = 0;
        int numSamples = 0;
        juce::uint32 hostValueMark = 0;
    };

    void beginScratch (juce::MidiBuffer& scratch);
    void addReleasesThatDidNotFit (int position);

    std::array<Block, maxBlocks> blocks {};
    int numBlocks = 0;
    int numSamples = 0;
    juce::MidiBuffer events;
    KrReleasesBeyondRoom releasesThatDidNotFit;
    bool full = false;
    KrMidiBlockWriter writer;

    JUCE_DECLARE_NON_COPYABLE (KrWaitingBlocks)
};
