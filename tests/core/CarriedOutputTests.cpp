// Output beyond what one host block carries waits for the blocks that follow: nothing is lost,
// order holds within each key, and note-offs go first when not everything fits.
#include "ChordBlockRig.h"
#include "engine/chords/KrCarriedOutput.h"

namespace
{
// The most events one limited block may carry; the expected counts below are worked from it rather
// than from a fixed number.
constexpr int limit = KrCarriedOutput::maxEventsPerBlock;

// The block is taken by value, so limit rewrites this copy in place and leaves the caller's buffer
// as it was, while whatever it holds back stays in carried for the next call.
std::vector<std::string> limited (KrCarriedOutput& carried, juce::MidiBuffer block)
{
    carried.limit (block);
    return describeBlock (block);
}
} // namespace

TEST (CarriedOutput, ABlockWithinTheLimitLeavesAsItIs)
{
    KrCarriedOutput carried;
    EXPECT_EQ (limited (carried, juce::MidiBuffer()), std::vector<std::string>());
    juce::MidiBuffer block;
    block.addEvent (on (60), 5);
    block.addEvent (off (60), 9);
    EXPECT_EQ (limited (carried, block), (std::vector<std::string> { "5 on 60 127", "9 off 60" }));
    EXPECT_TRUE (carried.isEmpty());
}

TEST (CarriedOutput, WhatABlockCannotCarryOpensTheNextOnesInOrderPerKey)
{
    KrCarriedOutput carried;

    // 1500 note-ons (keys 0-99 on channels 1-15) at 10, then their 1500 note-offs at 20.
    juce::MidiBuffer block;
    // Event i goes to note i % 100 on channel 1 + i / 100, so the 1500 note-ons cover channels 1
    // to 15 with no key repeated; i = 1234 is note 34 on channel 13.
    for (int i = 0; i < 1500; ++i)
        block.addEvent (on (i % 100, 100, 1 + i / 100), 10);
    for (int i = 0; i < 1500; ++i)
        block.addEvent (off (i % 100, 1 + i / 100), 20);

    std::vector<std::vector<std::string>> blocks;
    auto next = block;

    // Empty blocks keep coming until neither new input nor carried events remain; the assertion
    // stops a carry that never drains after ten blocks.
    while (! next.isEmpty() || ! carried.isEmpty())
    {
        blocks.push_back (limited (carried, next));
        next.clear();
        ASSERT_LT (blocks.size(), 10u);
    }

    // Two blocks exactly: the first filled to the limit, the second taking all 3000 - limit events
    // that were held back.
    ASSERT_EQ (blocks.size(), 2u);
    EXPECT_EQ ((int) blocks[0].size(), limit);
    EXPECT_EQ ((int) blocks[1].size(), 3000 - limit);

    // Each key's note-on before its note-off; the second block's events at its start.
    std::map<std::string, std::vector<std::string>> byKey;

    for (size_t b = 0; b < blocks.size(); ++b)
    {
        for (const auto& e : blocks[b])
        {
            // A note event reads as position, kind and note, plus a last word such as ch13 for
            // channels above 1, so the key becomes for example 34ch13; a channel 1 note-on ends in
            // its velocity instead and is filled in as ch1.
            const auto words = juce::StringArray::fromTokens (e, " ", "");
            const auto channel = words[words.size() - 1].startsWith ("ch") ? words[words.size() - 1] : juce::String ("ch1");
            byKey[(words[2] + channel).toStdString()].push_back (words[1].toStdString());

            // Carried events are expected at position 0 of the block that takes them.
            if (b > 0)
            {
                EXPECT_EQ (words[0], "0") << e;
            }
        }
    }

    EXPECT_EQ ((int) byKey.size(), 1500);
    for (const auto& [key, kinds] : byKey)
        EXPECT_EQ (kinds, (std::vector<std::string> { "on", "off" })) << key;
}

// When not everything fits, the note-offs of keys that wait for nothing go ahead of the rest.
TEST (CarriedOutput, NoteOffsGoAheadOfOtherKeysEventsThatWait)
{
    KrCarriedOutput carried;
    juce::MidiBuffer block;

    // The controllers sit on channel 16 ahead of everything, and the note-offs are also on channel
    // 16, where no note-on waits, so each of them may jump ahead of the 1800 note-ons on channels
    // 1 to 15.
    for (int i = 0; i < 500; ++i)
        block.addEvent (juce::MidiMessage::controllerEvent (16, 1, i % 128), 0);
    for (int i = 0; i < 1800; ++i)
        block.addEvent (on (i % 120, 100, 1 + i / 120), 10);
    for (int i = 0; i < 128; ++i)
        block.addEvent (off (i, 16), 20);

    const auto first = limited (carried, block);
    ASSERT_EQ ((int) first.size(), limit);
    EXPECT_EQ (std::count_if (first.begin(), first.end(), [] (const std::string& e) { return e.find (" off ") != std::string::npos; }), 128);

    const auto second = limited (carried, juce::MidiBuffer());
    ASSERT_EQ ((int) second.size(), 500 + 1800 + 128 - limit);
    // The first block holds all 500 controllers, all 128 note-offs and limit - 628 note-ons, so
    // the second opens with note-on number limit - 628, mapped to note and channel as in the loop
    // above.
    EXPECT_EQ (second.front(), "0 on " + std::to_string ((limit - 128 - 500) % 120) + " 100 ch" + std::to_string (1 + (limit - 128 - 500) / 120));
    EXPECT_TRUE (std::all_of (second.begin(), second.end(), [] (const std::string& e) { return e.find (" on ") != std::string::npos; }));
    EXPECT_TRUE (carried.isEmpty());
}

// Beyond the carried room the note-offs and the releasing controls are kept, the presses are not.
TEST (CarriedOutput, BeyondItsRoomOnlyWhatReleasesIsKept)
{
    KrCarriedOutput carried;
    // Enough controllers to pass both the carried byte room and two blocks' worth, so some of them
    // must be dropped.
    const int tooMany = KrCarriedOutput::maxBytes / 9 + 2 * limit;

    juce::MidiBuffer block;
    for (int i = 0; i < tooMany; ++i)
        block.addEvent (juce::MidiMessage::controllerEvent (1, 1, i % 128), 0);
    block.addEvent (on (70), 1);
    block.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 2);
    block.addEvent (off (70), 3);
    block.addEvent (juce::MidiMessage::allNotesOff (2), 3);

    std::vector<std::string> all;
    // The first pass always runs with the input; later passes run empty blocks while anything is
    // carried, up to 100 in all.
    for (int i = 0; i < 100 && (i == 0 || ! carried.isEmpty()); ++i)
        for (const auto& e : limited (carried, i == 0 ? block : juce::MidiBuffer()))
            all.push_back (e);

    EXPECT_TRUE (carried.isEmpty());
    EXPECT_LT ((int) all.size(), tooMany);
    ASSERT_GE (all.size(), 2u);
    // The sustain release and channel 2's all-notes-off come out last, and note 70's release
    // arrives once although its press was dropped.
    EXPECT_EQ (std::vector<std::string> (all.end() - 2, all.end()), (std::vector<std::string> { "0 cc 64 0", "0 cc 123 0 ch2" }));
    EXPECT_EQ (std::count (all.begin(), all.end(), "0 off 70"), 1);
    EXPECT_EQ (std::count (all.begin(), all.end(), "0 on 70 127"), 0);
}
