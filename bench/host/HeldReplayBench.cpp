// The differential check of held blocks: one session of notes, MIDI-learned controls and host
// switch changes, played twice through the built VST3 live at 64 samples, once as it comes and
// once with the plug-in's try of its chords model made to fail in runs of blocks (as when another
// thread holds the model). The held run must give the same events in the same order, none
// earlier, and leave no note on; the blocks that play what waited are timed.
#include "bench/host/BenchHostedPlugin.h"
#include "bench/host/BenchLockProbe.h"
#include "support/MidiText.h"
#include <JuceHeader.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <set>

namespace
{
constexpr double replaySampleRate = 44100.0;
constexpr int replayBlockSize = 64;
constexpr int sessionBlocks = 20000;

struct Heard
{
    juce::int64 time;
    std::string text;
};

struct Session
{
    std::vector<Heard> heard;
    std::vector<double> replayMilliseconds; // the blocks that played held input
    int heldBlocks = 0;
    long triesFoundHeld = 0; // of the audio thread: in the run played as it comes, real holds
    int notesLeftOn = 0;
};

using testing_support::textOf;

juce::MidiMessage cc (int controller, int value)
{
    return juce::MidiMessage::controllerEvent (1, controller, value);
}

// The calling thread becomes the probe's audio thread; the first lock a block of the plug-in
// tries is its chords model's. Null (and the benchmark skipped) when a block tries none.
const void* learnModelLock (benchmark::State& state, HostedPlugin& hosted)
{
    BenchLockProbe::markAudioThread();
    BenchLockProbe::learnNextTry();
    hosted.process (juce::MidiBuffer());
    const auto* modelLock = BenchLockProbe::learntTry();

    if (modelLock == nullptr)
        state.SkipWithError ("the plug-in's block tried no lock");

    return modelLock;
}

Session playSession (benchmark::State& state, bool hold, int seed)
{
    Session session;
    const auto hosted = hostBenchBundle (state, replaySampleRate, replayBlockSize);

    if (hosted == nullptr)
        return session;

    // C major, and three learned controls that act in the block.
    auto pluginState = hosted->getPluginState();

    if (auto* model = pluginState != nullptr ? pluginState->getChildByName ("chordsModel") : nullptr)
        if (auto* scale = model->getChildByName ("scale"))
            scale->setAttribute ("scaleIndex", 1);

    setMidiMappings (*pluginState, { { "load_Next_Scale_root", 26 }, { "Global_Octave", 25 }, { "bypass", 27 } });
    hosted->setPluginState (*pluginState);

    const auto* modelLock = learnModelLock (state, *hosted);

    if (modelLock == nullptr)
        return session;

    auto& singleChordMode = hostParameter (*hosted, "SINGLE CHORD MODE");
    juce::Random input (seed), holds (seed + 1000);
    std::set<int> down;
    bool holding = false, wasHolding = false, bypassed = false;
    std::map<std::pair<int, int>, int> open;

    const auto playBlock = [&] (int block, const juce::MidiBuffer& in) {
        const auto start = std::chrono::steady_clock::now();
        const auto out = hosted->process (in);
        const auto end = std::chrono::steady_clock::now();

        if (wasHolding && ! holding)
            session.replayMilliseconds.push_back (std::chrono::duration<double, std::milli> (end - start).count());

        for (const auto metadata : out)
        {
            const auto m = metadata.getMessage();
            session.heard.push_back ({ (juce::int64) block * replayBlockSize + metadata.samplePosition, textOf (m) });
            const std::pair<int, int> key { m.getChannel(), m.getNoteNumber() };

            if (m.isNoteOn())
                ++open[key];
            else if (m.isNoteOff() && open[key] > 0)
                --open[key];
        }
    };

    const auto triesFoundHeldBefore = BenchLockProbe::audioTriesHeld();
    int block = 1;

    for (; block < sessionBlocks; ++block)
    {
        juce::MidiBuffer in;
        const auto roll = input.nextInt (100);

        if (roll < 15)
        {
            const auto note = 48 + input.nextInt (25);

            if (down.insert (note).second)
                in.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (40 + input.nextInt (80))), input.nextInt (replayBlockSize));
        }
        else if (roll < 30 && ! down.empty())
        {
            const auto it = std::next (down.begin(), input.nextInt ((int) down.size()));
            in.addEvent (juce::MidiMessage::noteOff (1, *it), input.nextInt (replayBlockSize));
            down.erase (it);
        }

        if (input.nextInt (150) == 0)
            in.addEvent (cc (26, input.nextBool() ? 127 : 0), 0);
        if (input.nextInt (150) == 0)
            in.addEvent (cc (25, input.nextInt (128)), 0);
        if (input.nextInt (700) == 0)
        {
            in.addEvent (cc (27, 127), 0);
            bypassed = ! bypassed;
        }
        if (input.nextInt (600) == 0)
            singleChordMode.setValue (input.nextBool() ? 1.0f : 0.0f);

        wasHolding = holding;
        holding = hold && (holding ? holds.nextInt (100) < 80 : holds.nextInt (100) < 8);
        session.heldBlocks += holding ? 1 : 0;
        BenchLockProbe::failTriesOf (holding ? modelLock : nullptr);
        playBlock (block, in);
    }

    // Every key up, bypass off, and blocks that play what waited.
    juce::MidiBuffer ending;
    if (bypassed)
        ending.addEvent (cc (27, 127), 0);
    for (const auto note : down)
        ending.addEvent (juce::MidiMessage::noteOff (1, note), 1);

    wasHolding = holding;
    holding = false;
    BenchLockProbe::failTriesOf (nullptr);
    playBlock (block++, ending);

    for (int i = 0; i < 50; ++i, ++block)
    {
        wasHolding = false;
        playBlock (block, juce::MidiBuffer());
    }

    for (const auto& entry : open)
        session.notesLeftOn += entry.second;

    session.triesFoundHeld = BenchLockProbe::audioTriesHeld() - triesFoundHeldBefore;

    return session;
}

// heldReplayDifferential/seed: the counters are the verdicts (1 or 0) and the figures.
void heldReplayDifferential (benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto seed = (int) state.range (0);
        const auto unheld = playSession (state, false, seed);
        const auto held = playSession (state, true, seed);

        size_t firstDifference = std::min (unheld.heard.size(), held.heard.size());
        int earlier = 0;

        for (size_t i = 0; i < std::min (unheld.heard.size(), held.heard.size()); ++i)
        {
            if (held.heard[i].text != unheld.heard[i].text)
            {
                firstDifference = i;
                break;
            }

            earlier += held.heard[i].time < unheld.heard[i].time ? 1 : 0;
        }

        const auto same = held.heard.size() == unheld.heard.size() && firstDifference == held.heard.size();
        double longest = 0;
        int over = 0;

        for (const auto ms : held.replayMilliseconds)
        {
            longest = std::max (longest, ms);
            over += ms > 1.33 ? 1 : 0;
        }

        state.counters["events"] = (double) unheld.heard.size();
        state.counters["held_blocks"] = held.heldBlocks;
        state.counters["same_events_in_order"] = same ? 1 : 0;
        state.counters["agreeing_events"] = (double) firstDifference;
        state.counters["earlier"] = earlier;
        // The run played as it comes is no perfect reference: a block of it that found the model
        // held (the message thread putting a learned action in place) answers a block later.
        state.counters["unheld_tries_found_held"] = (double) unheld.triesFoundHeld;
        state.counters["notes_left_on"] = held.notesLeftOn;
        state.counters["replays"] = (double) held.replayMilliseconds.size();
        state.counters["replay_max_ms"] = longest;
        state.counters["replays_over_1_33ms"] = over;
    }
}

// heldReplayOfDenseInput: blocks as dense as a block of 64 samples gets (fifty keys pressed and
// released in each, 100 events in), the plug-in's try made to fail for runs of 8 blocks (past
// every bound on holding back) and then let through, 200 runs; the blocks that played what
// waited are timed, and blocks of the same input unheld for comparison.
void heldReplayOfDenseInput (benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto hosted = hostBenchBundle (state, replaySampleRate, replayBlockSize);

        if (hosted == nullptr)
            return;

        const auto* modelLock = learnModelLock (state, *hosted);

        if (modelLock == nullptr)
            return;

        juce::MidiBuffer dense;
        for (int i = 0; i < 50; ++i)
        {
            dense.addEvent (juce::MidiMessage::noteOn (1, 30 + i, (juce::uint8) 100), i % 32);
            dense.addEvent (juce::MidiMessage::noteOff (1, 30 + i), 32 + i % 32);
        }

        const auto timed = [&] (const juce::MidiBuffer& in) {
            const auto start = std::chrono::steady_clock::now();
            hosted->process (in);
            return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        };

        double replayMax = 0, unheldMax = 0;
        int replaysOver = 0;

        for (int run = 0; run < 200; ++run)
        {
            unheldMax = std::max (unheldMax, timed (dense));
            BenchLockProbe::failTriesOf (modelLock);

            // A block that holds its input back is cheap; one that finds what waits too much
            // work waits for the model (free here) and plays it, as the first unfailed block
            // does: the longest of them is the longest replay.
            for (int b = 0; b <= 8; ++b)
            {
                if (b == 8)
                    BenchLockProbe::failTriesOf (nullptr);

                const auto ms = timed (dense);
                replayMax = std::max (replayMax, ms);
                replaysOver += ms > 1.33 ? 1 : 0;
            }
        }

        state.counters["unheld_block_max_ms"] = unheldMax;
        state.counters["replay_max_ms"] = replayMax;
        state.counters["replays_over_1_33ms"] = replaysOver;
    }
}
} // namespace

BENCHMARK (heldReplayDifferential)->Arg (1)->Arg (2)->Arg (3)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (heldReplayOfDenseInput)->Iterations (1)->Unit (benchmark::kMillisecond);
