#include "host/HostedPlugin.h"
#include "host/PluginModelLock.h"
#include "support/MidiText.h"
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>

// A block that finds the plug-in's model held keeps its input and the next block that gets the
// model plays it: what it plays must be what the blocks would have played had they not waited,
// in the same order, never earlier. Learned controls and host parameter values that came with
// the kept blocks act at their place among them, not all before them.
namespace held_input
{
using Mappings = std::vector<std::pair<juce::String, int>>;
// Short blocks: a block holds its input back for at most about 10 ms of samples, and the holds
// here stay within that.
constexpr int blockSize = 64;

struct Block
{
    std::vector<std::pair<juce::MidiMessage, int>> input;
    std::optional<float> singleChordMode; // set by the host before the block
};

struct Heard
{
    juce::int64 time; // in samples from the first block
    std::string text;
};

using testing_support::textOf;

juce::MidiMessage cc (int controller, int value)
{
    return juce::MidiMessage::controllerEvent (1, controller, value);
}

Block controllerBlock (int controller, int value)
{
    return { { { cc (controller, value), 0 } }, std::nullopt };
}

Block hostBlock (float singleChordMode)
{
    return { {}, singleChordMode };
}

constexpr int next = 21; // learned to the next preset

// Plays the blocks through a new instance (a plain state in C major with these mappings), the
// model held by another thread from the block `firstHeld` up to the block `endOfHeld`.
std::vector<Heard> play (const Mappings& mappings, const std::vector<Block>& blocks, int firstHeld = -1, int endOfHeld = -1)
{
    HostedPlugin plugin (44100.0, blockSize);
    auto state = plugin.getPluginState();

    if (state == nullptr || state->getChildByName ("chordsModel") == nullptr)
        throw std::runtime_error ("the plug-in's state holds no chords model");

    if (auto* scale = state->getChildByName ("chordsModel")->getChildByName ("scale"))
    {
        scale->setAttribute ("scaleIndex", 1);
        scale->setAttribute ("rootScaleNote", 0);
    }

    setMidiMappings (*state, mappings);
    plugin.setPluginState (*state);

    // Only the test's own hold makes a block wait: both runs then compare as they should.
    PluginModelLock modelLock (plugin);
    modelLock.letOtherHoldersBeWaitedFor();
    auto& singleChordMode = hostParameter (plugin, "SINGLE CHORD MODE");
    std::vector<Heard> heard;

    for (int b = 0; b < (int) blocks.size(); ++b)
    {
        if (b == firstHeld)
            modelLock.hold();
        if (b == endOfHeld)
            modelLock.release();

        if (blocks[(size_t) b].singleChordMode.has_value())
            singleChordMode.setValue (*blocks[(size_t) b].singleChordMode);

        juce::MidiBuffer input;
        for (const auto& [message, position] : blocks[(size_t) b].input)
            input.addEvent (message, position);

        for (const auto& [position, message] : eventsOf (plugin.process (input)))
            heard.push_back ({ (juce::int64) b * blockSize + position, textOf (message) });
    }

    return heard;
}

std::string describe (const std::vector<Heard>& heard)
{
    std::string text;
    for (const auto& h : heard)
        text += "\n  " + std::to_string (h.time) + " " + h.text;
    return text;
}
} // namespace held_input

// The fault's own session: a note, then a learned control pressed and let go in the next two
// blocks; the note's block and the press's block wait for the model.
TEST (HostedVst3, HeldBlocksPlayAsTheyWouldHaveWithTheirLearnedControlsAndHostValuesAtTheirPlace)
{
    using namespace held_input;
    const struct
    {
        const char* what;
        Mappings mappings;
        Block press, letGo;
        std::optional<float> before; // the host's single chord mode before the session
        int note;
    } cases[] {
        { "next scale root", { { "load_Next_Scale_root", 26 } }, controllerBlock (26, 127), controllerBlock (26, 0), std::nullopt, 62 },
        { "global octave", { { "Global_Octave", 25 } }, controllerBlock (25, 0), controllerBlock (25, 127), std::nullopt, 62 },
        // In pad mode a note that is no pad's trigger note makes no chord.
        { "the host's single chord mode", {}, hostBlock (1.0f), Block {}, 0.0f, 20 },
        { "bypass", { { "bypass", 27 } }, controllerBlock (27, 127), controllerBlock (27, 0), std::nullopt, 62 },
    };

    for (const auto& c : cases)
    {
        std::vector<Block> blocks (12);
        blocks[0].singleChordMode = c.before;
        blocks[2].input = { { juce::MidiMessage::noteOn (1, c.note, (juce::uint8) 100), 10 } };
        blocks[3] = c.press;
        blocks[4] = c.letGo;
        blocks[8].input = { { juce::MidiMessage::noteOff (1, c.note), 20 } };

        const auto unheld = play (c.mappings, blocks);
        const auto held = play (c.mappings, blocks, 2, 4);

        std::vector<std::string> unheldTexts, heldTexts;
        for (const auto& h : unheld)
            unheldTexts.push_back (h.text);
        for (const auto& h : held)
            heldTexts.push_back (h.text);

        EXPECT_EQ (heldTexts, unheldTexts) << c.what << ": held" << describe (held) << "\nunheld" << describe (unheld);

        for (size_t i = 0; i < std::min (held.size(), unheld.size()); ++i)
            EXPECT_GE (held[i].time, unheld[i].time) << c.what << ": " << held[i].text << " came earlier than unheld";
    }
}

namespace held_input
{
// A thread of the host that runs the blocks it is given, one at a time.
class AudioThread
{
public:
    AudioThread() : thread ([this] { run(); }) {}

    ~AudioThread()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            ending = true;
        }
        wake.notify_all();
        thread.join();
    }

    std::future<void> start (std::function<void()> block)
    {
        std::packaged_task<void()> task (std::move (block));
        auto done = task.get_future();
        {
            const std::lock_guard<std::mutex> lock (mutex);
            next = std::move (task);
        }
        wake.notify_all();
        return done;
    }

private:
    void run()
    {
        for (;;)
        {
            std::packaged_task<void()> task;
            {
                std::unique_lock<std::mutex> lock (mutex);
                wake.wait (lock, [this] { return ending || next.valid(); });

                if (! next.valid())
                    return;

                task = std::move (next);
            }
            task();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::packaged_task<void()> next;
    bool ending = false;
    std::thread thread;
};

// A host that plays: the framework's controller then leaves a value it is given to the next
// cycle, which sets it on its audio thread.
struct Playing : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setIsPlaying (true);
        return position;
    }
};
} // namespace held_input

// A host that runs the plug-in's cycles on two audio threads in turn sets a cycle's parameters
// on that cycle's thread, before its block. While another thread holds the model, a switch set
// on the thread that did not run the last block waits for a later block: the cycle returns.
TEST (HostedVst3, AHostSwitchSetOnAnotherOfTheHostsAudioThreadsNeverWaitsForTheModel)
{
    using namespace held_input;

    Playing playing;

    HostedPlugin plugin;
    plugin.get().setPlayHead (&playing);
    PluginModelLock modelLock (plugin);
    auto& singleChordMode = hostParameter (plugin, "SINGLE CHORD MODE");
    const auto emptyBlock = [&plugin] { plugin.process (juce::MidiBuffer()); };

    AudioThread first, second;

    for (int turn = 0; turn < 3; ++turn)
    {
        first.start (emptyBlock).get();
        second.start (emptyBlock).get();
    }

    first.start (emptyBlock).get();

    modelLock.hold();
    singleChordMode.setValue (0.0f);
    auto cycle = second.start (emptyBlock);
    const auto returnedWhileHeld = cycle.wait_for (std::chrono::seconds (30)) == std::future_status::ready;
    modelLock.release();
    cycle.get();

    EXPECT_TRUE (returnedWhileHeld) << "the cycle's parameter change slept on the model's lock";

    // The value waited for the next block, which put it in place.
    first.start (emptyBlock).get();
    const auto state = plugin.getPluginState();
    const auto* model = state != nullptr ? state->getChildByName ("chordsModel") : nullptr;
    ASSERT_NE (model, nullptr);
    EXPECT_EQ (model->getIntAttribute ("singleChordModeActive", -1), 0);
}

// A host's audio thread sets a cycle's parameters before the block, so a thread's first cycle
// of this instance (a thread of the host's graph that never ran it, one after an engine
// restart) or a cycle on a thread whose earlier blocks are long past (a host rotating through
// many threads) carries a switch the plug-in cannot know is a block's by the blocks it ran. It
// never waits for the model either: the value waits for a later block, which puts it in place.
TEST (HostedVst3, AHostSwitchSetInAnyAudioThreadsCycleNeverWaitsForTheModel)
{
    using namespace held_input;

    Playing playing;

    const struct
    {
        const char* what;
        bool ranBlocksBefore;
        int threadsAfter; // other threads that ran a block since
    } cases[] {
        { "the first cycle of a new audio thread", false, 0 },
        { "a cycle of a thread 40 others ran blocks after", true, 40 },
    };

    for (const auto& c : cases)
    {
        // The blocks before run on the thread that loads the plug-in.
        HostedPlugin plugin;
        plugin.get().setPlayHead (&playing);
        PluginModelLock modelLock (plugin);
        auto& singleChordMode = hostParameter (plugin, "SINGLE CHORD MODE");
        const auto emptyBlock = [&plugin] { plugin.process (juce::MidiBuffer()); };
        AudioThread audio;

        if (c.ranBlocksBefore)
            audio.start (emptyBlock).get();

        // Alive together, so that each is a thread of its own (one that ended may pass its
        // identity on to the next one started).
        std::vector<std::unique_ptr<AudioThread>> others;

        for (int i = 0; i < c.threadsAfter; ++i)
            others.push_back (std::make_unique<AudioThread>());

        for (auto& other : others)
            other->start (emptyBlock).get();

        modelLock.hold();
        singleChordMode.setValue (0.0f);
        const auto waitsBefore = PluginModelLock::waitsOnWatchedThreads();
        std::atomic<bool> returned { false };
        auto cycle = audio.start ([&] {
            const PluginModelLock::WatchedThread watched;
            emptyBlock();
            returned = true;
        });

        // It returns, or it sleeps on a lock of the plug-in's and is counted before it does.
        const auto settled = eventually ([&] { return returned.load() || PluginModelLock::waitsOnWatchedThreads() > waitsBefore; });
        const auto waits = PluginModelLock::waitsOnWatchedThreads() - waitsBefore;
        modelLock.release();
        cycle.get();

        EXPECT_TRUE (settled) << c.what << ": the cycle neither returned nor waited";
        EXPECT_EQ (waits, 0) << c.what << ": the cycle slept on a lock of the plug-in's while the model was held";

        audio.start (emptyBlock).get();
        const auto state = plugin.getPluginState();
        const auto* model = state != nullptr ? state->getChildByName ("chordsModel") : nullptr;
        ASSERT_NE (model, nullptr);
        EXPECT_EQ (model->getIntAttribute ("singleChordModeActive", -1), 0) << c.what << ": the value never came in place";
    }
}

// Five presses of a learned next-preset command in blocks that waited for the model are five
// steps, as five presses are that each land before the next.
TEST (HostedVst3, LearnedPresetStepsThatWaitedForTheModelAreEachAStep)
{
    using namespace held_input;
    ASSERT_TRUE (writePresetsForTheLibrary());
    constexpr int presses = 5;

    const auto learned = [] (HostedPlugin& plugin) {
        auto state = plugin.getPluginState();
        setMidiMappings (*state, { { "increment_Preset", next } });
        plugin.setPluginState (*state);
    };

    // A press and its landing: the first also waits for the library's first listing.
    const auto step = [] (HostedPlugin& plugin) {
        const auto before = loadedPresetOf (plugin);
        plugin.process ({ { cc (next, 127), 0 } });
        plugin.process ({ { cc (next, 0), 0 } });
        return eventually ([&] { return loadedPresetOf (plugin) != before; });
    };

    HostedPlugin reference;
    learned (reference);
    ASSERT_TRUE (step (reference));

    for (int i = 0; i < presses; ++i)
        ASSERT_TRUE (step (reference)) << "step " << i;

    // Blocks short enough for all five presses and releases to wait in one hold.
    HostedPlugin plugin (44100.0, 32);
    learned (plugin);
    PluginModelLock modelLock (plugin);
    ASSERT_TRUE (step (plugin));

    modelLock.hold();
    for (int i = 0; i < presses; ++i)
    {
        plugin.process ({ { cc (next, 127), 0 } });
        plugin.process ({ { cc (next, 0), 0 } });
    }
    modelLock.release();
    plugin.process (juce::MidiBuffer());

    const auto expected = loadedPresetOf (reference);
    EXPECT_TRUE (eventually ([&] { return loadedPresetOf (plugin) == expected; }))
        << "five steps landed on " << loadedPresetOf (plugin) << ", not on " << expected;
}
