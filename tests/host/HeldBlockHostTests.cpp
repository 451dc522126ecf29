// Blocks that hold their input back (the plug-in's model busy on another thread, made here by
// failing its lock tries on the block's thread): what waited comes out whole, not too late, and
// never outlives the render it came in.
#include "host/FailingTries.h"
#include "host/HostedPlugin.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace
{
struct SentEvent
{
    juce::int64 sample; // in the host's timeline: the block's start and the event's position
    juce::MidiMessage message;
};

class BlockRun
{
public:
    BlockRun (HostedPlugin& p, int size) : plugin (p), blockSize (size) {}

    // One block, its tries failed when asked; what came out is kept with its time.
    juce::MidiBuffer block (const juce::MidiBuffer& input, bool failTries = false)
    {
        juce::MidiBuffer output;

        if (failTries)
        {
            const FailingTries failing;
            output = plugin.process (input);
            failedTries += failing.failed();
        }
        else
        {
            output = plugin.process (input);
        }

        for (const auto& [position, message] : eventsOf (output))
            sent.push_back ({ start + position, message });

        maxEventsInABlock = std::max (maxEventsInABlock, output.getNumEvents());
        start += blockSize;
        return output;
    }

    juce::MidiBuffer block (std::initializer_list<std::pair<juce::MidiMessage, int>> events, bool failTries = false)
    {
        juce::MidiBuffer input;
        for (auto& [message, position] : events)
            input.addEvent (message, position);
        return block (input, failTries);
    }

    // Empty blocks until one sends nothing.
    void drain()
    {
        for (int i = 0; i < 100 && ! block ({}).isEmpty(); ++i)
        {
        }
    }

    // Output keys whose note-ons outnumber their note-offs.
    int notesLeftOn() const
    {
        std::map<std::pair<int, int>, int> on;

        for (const auto& e : sent)
        {
            auto& count = on[{ e.message.getChannel(), e.message.getNoteNumber() }];

            if (e.message.isNoteOn())
                ++count;
            else if (e.message.isNoteOff() && count > 0)
                --count;
        }

        int left = 0;
        for (const auto& [key, count] : on)
            left += count > 0 ? 1 : 0;
        return left;
    }

    // Every message sent, without its time, sorted (what waits may go out of order across keys).
    std::vector<std::string> messages() const
    {
        std::vector<std::string> all;
        for (const auto& e : sent)
            all.push_back (e.message.getDescription().toStdString());
        std::sort (all.begin(), all.end());
        return all;
    }

    HostedPlugin& plugin;
    const int blockSize;
    juce::int64 start = 0;
    std::vector<SentEvent> sent;
    int maxEventsInABlock = 0;
    int failedTries = 0;
};

juce::MidiMessage noteOn (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100); }
juce::MidiMessage noteOff (int note) { return juce::MidiMessage::noteOff (1, note); }

// A hundred keys pressed and released in one block: 200 events in, 1200 out.
juce::MidiBuffer denseBlock()
{
    juce::MidiBuffer input;
    for (int i = 0; i < 100; ++i)
        input.addEvent (noteOn (20 + i), i);
    for (int i = 0; i < 100; ++i)
        input.addEvent (noteOff (20 + i), 256 + i);
    return input;
}
} // namespace

// A host takes at most 2048 events a block: a replay that makes more sends the rest in the
// blocks that follow, every event of it, and leaves no note on.
TEST (HeldBlocks, AReplayBeyondWhatAHostBlockCarriesSendsTheRestInTheFollowingBlocks)
{
    constexpr int blockSize = 512;
    HostedPlugin reference (48000.0, blockSize, HostedPlugin::bundlePath(), HostedPlugin::Rendering::offline);
    HostedPlugin plugin (48000.0, blockSize);
    BlockRun unheld (reference, blockSize), held (plugin, blockSize);

    for (int b = 0; b < 3; ++b)
    {
        unheld.block (denseBlock());
        held.block (denseBlock(), b < 2);
    }

    unheld.drain();
    held.drain();
    ASSERT_GT (held.failedTries, 0) << "the plug-in's tries were never made to fail";
    ASSERT_EQ (unheld.notesLeftOn(), 0);
    EXPECT_GT (held.maxEventsInABlock, 0);
    EXPECT_LE (held.maxEventsInABlock, 2048);
    EXPECT_EQ (held.messages(), unheld.messages());
    EXPECT_EQ (held.notesLeftOn(), 0);
}

// Dense input is held back only while it is little work: the block that would keep more than a
// few dozen events waits for the model and plays them, so no replay does much more chord
// building than a block's own, and all of it comes out as it would have.
TEST (HeldBlocks, DenseInputIsHeldBackOnlyWhileItIsLittleWork)
{
    constexpr int blockSize = 64;
    constexpr int heldBlocks = 8; // 512 samples: past the bound of held samples, as dense as it is
    HostedPlugin reference (48000.0, blockSize, HostedPlugin::bundlePath(), HostedPlugin::Rendering::offline);
    HostedPlugin plugin (48000.0, blockSize);
    BlockRun unheld (reference, blockSize), held (plugin, blockSize);

    // Twenty keys pressed and released in each block: 40 events in.
    juce::MidiBuffer dense;
    for (int i = 0; i < 20; ++i)
    {
        dense.addEvent (noteOn (40 + i), i);
        dense.addEvent (noteOff (40 + i), 32 + i);
    }

    for (int b = 0; b < heldBlocks; ++b)
    {
        unheld.block (dense);
        held.block (dense, true);
    }

    unheld.drain();
    held.drain();
    ASSERT_GT (held.failedTries, 0) << "the plug-in's tries were never made to fail";
    ASSERT_FALSE (held.sent.empty());
    EXPECT_LE (held.sent.front().sample / blockSize, 1) << "held back past 40 events of input";
    EXPECT_EQ (held.messages(), unheld.messages());
    EXPECT_EQ (held.notesLeftOn(), 0);
}

// However long the model stays busy and however fast the host runs blocks, a block holds input
// back for about 10 ms of the host's samples at most; the block after that waits for the model.
TEST (HeldBlocks, HeldInputComesAtMostAboutTenMillisecondsOfSamplesLate)
{
    constexpr double sampleRate = 48000.0;
    constexpr int due = 10;

    for (const auto blockSize : { 64, 512 })
    {
        SCOPED_TRACE (blockSize);
        HostedPlugin plugin (sampleRate, blockSize);
        BlockRun run (plugin, blockSize);

        run.block ({ { noteOn (62), due } }, true);
        for (int b = 1; b < 40; ++b)
            run.block ({}, true);
        run.block ({ { noteOff (62), 0 } });
        run.drain();

        ASSERT_GT (run.failedTries, 0) << "the plug-in's tries were never made to fail";
        const auto first = std::find_if (run.sent.begin(), run.sent.end(), [] (const SentEvent& e) { return e.message.isNoteOn(); });
        ASSERT_NE (first, run.sent.end()) << "the held chord never came";
        EXPECT_LE (first->sample, due + (juce::int64) (sampleRate / 100.0) + blockSize);
        EXPECT_EQ (run.notesLeftOn(), 0);
    }
}

// Input still waiting when the host re-prepares, releases its resources or switches to offline
// rendering ends there: its releases end what sounded, and its note-ons never start.
TEST (HeldBlocks, InputWaitingAtTheEndOfARenderStartsNothingInTheNext)
{
    struct Case
    {
        const char* name;
        std::function<void (HostedPlugin&)> restart;
    };

    const Case cases[] = {
        // (The host skips a prepare with the same rate and size.)
        { "prepared again at another rate", [] (HostedPlugin& p) { p.get().prepareToPlay (44100.0, 512); } },
        { "released and prepared",
          [] (HostedPlugin& p) {
              p.get().releaseResources();
              p.get().prepareToPlay (48000.0, 512);
          } },
        { "switched to offline", [] (HostedPlugin& p) { p.setRendering (HostedPlugin::Rendering::offline); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostedPlugin plugin (48000.0, 512);
        BlockRun run (plugin, 512);

        ASSERT_FALSE (run.block ({ { noteOn (62), 30 } }).isEmpty());
        EXPECT_TRUE (run.block ({ { noteOff (62), 10 }, { noteOn (64), 20 } }, true).isEmpty());
        ASSERT_GT (run.failedTries, 0) << "the plug-in's tries were never made to fail";
        const auto sentBefore = run.sent.size();

        c.restart (plugin);
        run.block ({});
        run.drain();

        EXPECT_TRUE (std::none_of (run.sent.begin() + (long) sentBefore, run.sent.end(), [] (const SentEvent& e) { return e.message.isNoteOn(); }))
            << "a note-on that waited started in the next render";
        EXPECT_EQ (run.notesLeftOn(), 0);
    }
}
