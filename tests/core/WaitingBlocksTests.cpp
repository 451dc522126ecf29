// The input of blocks that could not be played when they came, kept in reserved room and played
// later block by block; beyond the room nothing that releases a key is lost.
#include "ChordBlockRig.h"
#include "engine/chords/KrWaitingBlocks.h"

namespace
{
using Events = std::vector<std::string>;

juce::MidiBuffer blockOf (MidiInput input)
{
    juce::MidiBuffer midi;
    for (const auto& [message, position] : input)
        midi.addEvent (message, position);
    return midi;
}

// Each kept block as "<length>: <events>", as playEach hands them over.
Events playEach (KrWaitingBlocks& waiting)
{
    Events played;
    juce::MidiBuffer scratch;
    waiting.playEach (scratch, [&] (juce::MidiBuffer& events, int numSamples, juce::uint32) {
        std::string text = std::to_string (numSamples) + ":";
        for (const auto& e : describeBlock (events))
            text += " [" + e + "]";
        played.push_back (text);
    });
    return played;
}
} // namespace

TEST (WaitingBlocks, PlaysEachKeptBlockWithItsOwnEventsAndLengthThenForgetsThem)
{
    KrWaitingBlocks waiting;
    waiting.keep (blockOf ({ { on (60), 3 }, { juce::MidiMessage::controllerEvent (1, 7, 90), 63 } }), 64);
    waiting.keep (blockOf ({}), 32);
    waiting.keep (blockOf ({ { off (60), 0 }, { on (62), 99 } }), 64); // a position past the block ends in it
    EXPECT_EQ (waiting.getNumSamples(), 160);
    EXPECT_EQ (describeBlock (waiting.getEvents()), (Events { "3 on 60 127", "63 cc 7 90", "96 off 60", "159 on 62 127" }));

    EXPECT_EQ (playEach (waiting), (Events { "64: [3 on 60 127] [63 cc 7 90]", "32:", "64: [0 off 60] [63 on 62 127]" }));
    EXPECT_TRUE (waiting.isEmpty());
    EXPECT_EQ (waiting.getNumSamples(), 0);
}

TEST (WaitingBlocks, BeyondTheRoomOnlyReleasesAreKeptAfterEverythingKept)
{
    struct Case
    {
        const char* name;
        bool putAhead; // ahead of a block (bypassed) rather than played block by block
    };

    for (const auto& c : { Case { "played", false }, Case { "put ahead of a block", true } })
    {
        SCOPED_TRACE (c.name);
        KrWaitingBlocks waiting;
        int kept = 0;

        // Blocks of note-ons until the room is used up, the last one filling it exactly.
        while (waiting.getEvents().data.size() + 9 <= KrWaitingBlocks::maxBytes)
        {
            juce::MidiBuffer block;

            for (int i = 0; i < 32 && waiting.getEvents().data.size() + 9 * (i + 1) <= KrWaitingBlocks::maxBytes; ++i, ++kept)
                block.addEvent (on (kept % 100), i);

            waiting.keep (block, 64);
        }

        waiting.keep (blockOf ({ { on (120, 90, 2), 0 }, { off (10), 0 } }), 1);
        waiting.keep (blockOf ({ { juce::MidiMessage::noteOn (3, 121, (juce::uint8) 0), 0 }, { on (122), 0 } }), 1);

        // What comes out last: the releases of what did not fit, after everything kept (and before
        // the block's own events).
        Events ending;

        if (c.putAhead)
        {
            auto block = blockOf ({ { on (1), 5 } });
            juce::MidiBuffer scratch;
            waiting.putAheadOf (block, scratch);
            ending = describeBlock (block);
            EXPECT_EQ ((int) ending.size(), kept + 3);
            ending.erase (ending.begin(), ending.end() - 4);
            EXPECT_EQ (ending, (Events { "0 on " + std::to_string ((kept - 1) % 100) + " 127", "0 off 10", "0 off 121 ch3", "5 on 1 127" }));
        }
        else
        {
            ending = { playEach (waiting).back() };
            EXPECT_EQ (ending, (Events { "1: [0 off 10] [0 off 121 ch3]" }));
        }

        EXPECT_TRUE (waiting.isEmpty());
    }
}

TEST (WaitingBlocks, BlocksBeyondTheLastRecordJoinIt)
{
    KrWaitingBlocks waiting;

    for (int i = 0; i < KrWaitingBlocks::maxBlocks + 2; ++i)
        waiting.keep (blockOf ({ { on (i % 128), 0 } }), 10);

    const auto played = playEach (waiting);
    ASSERT_EQ ((int) played.size(), KrWaitingBlocks::maxBlocks);
    EXPECT_EQ (played.back(), "30: [0 on " + std::to_string ((KrWaitingBlocks::maxBlocks - 1) % 128) + " 127] [10 on "
                                  + std::to_string (KrWaitingBlocks::maxBlocks % 128) + " 127] [20 on "
                                  + std::to_string ((KrWaitingBlocks::maxBlocks + 1) % 128) + " 127]");
}
