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

// Beyond the room, what releases a pedal, a bend or every note is kept too (its last value per
// channel), after the note-offs; what presses is dropped.
TEST (WaitingBlocks, BeyondTheRoomThePedalTheBendAndAllNotesOffAreKept)
{
    KrWaitingBlocks waiting;

    // Fill the room exactly with note-ons.
    while (waiting.getEvents().data.size() + 9 <= KrWaitingBlocks::maxBytes)
    {
        juce::MidiBuffer block;

        for (int i = 0; i < 32 && waiting.getEvents().data.size() + 9 * (i + 1) <= KrWaitingBlocks::maxBytes; ++i)
            block.addEvent (on (i % 100), i);

        waiting.keep (block, 64);
    }

    waiting.keep (blockOf ({ { juce::MidiMessage::controllerEvent (1, 64, 127), 0 },
                             { juce::MidiMessage::pitchWheel (2, 16000), 0 },
                             { on (70), 1 },
                             { juce::MidiMessage::controllerEvent (1, 7, 50), 1 },
                             { juce::MidiMessage::controllerEvent (1, 64, 0), 2 },
                             { juce::MidiMessage::pitchWheel (2, 8192), 3 },
                             { off (70), 3 },
                             { juce::MidiMessage::allNotesOff (3), 4 },
                             { juce::MidiMessage::allSoundOff (4), 4 } }),
                  8);

    EXPECT_EQ (playEach (waiting).back(), "8: [7 off 70] [7 cc 64 0] [7 bend 8192 ch2] [7 cc 123 0 ch3] [7 cc 120 0 ch4]");
}

// What waits when a render ends starts nothing in the next: the note-ons go, the rest stays
// where it was.
TEST (WaitingBlocks, DroppingNoteOnsKeepsEverythingElseInPlace)
{
    KrWaitingBlocks waiting;
    waiting.keep (blockOf ({ { on (60), 3 }, { off (58), 5 }, { juce::MidiMessage::controllerEvent (1, 64, 0), 6 } }), 64);
    waiting.keep (blockOf ({ { on (62), 0 }, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 9 } }), 32);

    juce::MidiBuffer scratch;
    waiting.dropNoteOns (scratch);
    EXPECT_EQ (playEach (waiting), (Events { "64: [5 off 58] [6 cc 64 0]", "32: [9 on 60 0]" }));
}
