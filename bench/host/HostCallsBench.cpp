// Where a host talks to the plug-in outside the plug-in's own blocks: a host audio thread's first
// cycle, which carries the cycle's parameter values, and the VST3 process call as a whole,
// allocations included.
#include "bench/host/BenchHostedPlugin.h"
#include "bench/host/BenchLockProbe.h"
#include "host/Vst3ProcessCalls.h"
#include "support/AllocationCounter.h"
#include <JuceHeader.h>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <pthread.h>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 64;

// The calling thread runs under SCHED_FIFO where the system permits, as a host's audio thread
// runs, and its locks are watched.
void becomeAnAudioThread()
{
    sched_param parameter {};
    parameter.sched_priority = 70;
    pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameter);
    BenchLockProbe::markAudioThread();
}

// firstCycleOfANewAudioThread: the blocks run on one thread; another thread holds the plug-in's
// model for 40 ms (as the message thread does for a state request); meanwhile the host sets
// SINGLE CHORD MODE and a new real-time thread takes the blocks over, its first cycle carrying
// that value. Rounds of that on one instance: how many first cycles met the held model (a try
// of theirs found it held, or they slept on it), how many slept on a lock of the plug-in's (the
// lock probe times the audio threads' waits), the longest sleep and the longest first cycle.
void firstCycleOfANewAudioThread (benchmark::State& state)
{
    constexpr int rounds = 5;
    constexpr auto holdTime = std::chrono::milliseconds (40);
    const auto hosted = hostBenchBundle (state, sampleRate, blockSize);

    if (hosted == nullptr)
        return;

    // While the host plays, the controller leaves the value to the next cycle.
    struct Playing : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo position;
            position.setIsPlaying (true);
            return position;
        }
    } playing;

    hosted->get().setPlayHead (&playing);

    // Every thread that runs a block lives until the end: a thread that ended may pass its
    // identity on to the next one started, which would then not be new to the plug-in. One
    // thread plays the blocks between the rounds; each round's new thread stays parked after
    // its first cycle.
    juce::WaitableEvent playBlocks, blocksPlayed, allDone (true);
    std::atomic<bool> ending { false };
    auto* modelLock = static_cast<pthread_mutex_t*> (nullptr);

    std::thread blocks ([&] {
        becomeAnAudioThread();
        BenchLockProbe::learnNextTry();
        hosted->process (juce::MidiBuffer());
        modelLock = const_cast<pthread_mutex_t*> (static_cast<const pthread_mutex_t*> (BenchLockProbe::learntTry()));
        blocksPlayed.signal();

        while (playBlocks.wait (-1), ! ending)
        {
            for (int block = 0; block < 20; ++block)
                hosted->process (juce::MidiBuffer());

            blocksPlayed.signal();
        }
    });

    std::vector<std::thread> newThreads;
    const auto endThreads = [&] {
        ending = true;
        playBlocks.signal();
        allDone.signal();
        blocks.join();

        for (auto& thread : newThreads)
            thread.join();
    };

    blocksPlayed.wait (-1);

    if (modelLock == nullptr)
    {
        endThreads();
        state.SkipWithError ("the plug-in's block tried no lock");
        return;
    }

    // The host's switch and the plug-in's agree from here on (the plug-in's state may have
    // started with the other value): each round turns it.
    auto& singleChordMode = hostParameter (*hosted, "SINGLE CHORD MODE");
    singleChordMode.setValue (1.0f);
    int sleptRounds = 0, metRounds = 0;
    double longestSleepMs = 0, longestCycleMs = 0;

    for (auto _ : state)
    {
        for (int round = 0; round < rounds; ++round)
        {
            playBlocks.signal();
            blocksPlayed.wait (-1);

            juce::WaitableEvent held;
            std::thread holder ([&] {
                pthread_mutex_lock (modelLock);
                held.signal();
                std::this_thread::sleep_for (holdTime);
                pthread_mutex_unlock (modelLock);
            });
            held.wait (-1);

            singleChordMode.setValue (singleChordMode.getValue() > 0.5f ? 0.0f : 1.0f);
            const auto sleepsBefore = BenchLockProbe::audioSleeps();
            const auto triesBefore = BenchLockProbe::audioTriesHeld();
            BenchLockProbe::reset();
            double cycleMs = 0;
            juce::WaitableEvent cycled;

            newThreads.emplace_back ([&] {
                becomeAnAudioThread();
                const auto start = std::chrono::steady_clock::now();
                hosted->process (juce::MidiBuffer());
                cycleMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
                cycled.signal();
                allDone.wait (-1);
            });

            cycled.wait (-1);
            holder.join();
            double sleptMs = 0;

            for (const auto& wait : BenchLockProbe::waits())
                if (! wait.tryOnly)
                    sleptMs += wait.wallUs / 1000.0;

            const auto slept = BenchLockProbe::audioSleeps() > sleepsBefore;
            sleptRounds += slept ? 1 : 0;
            metRounds += slept || BenchLockProbe::audioTriesHeld() > triesBefore ? 1 : 0;
            longestSleepMs = std::max (longestSleepMs, sleptMs);
            longestCycleMs = std::max (longestCycleMs, cycleMs);
        }
    }

    endThreads();
    state.counters["rounds"] = rounds;
    state.counters["first_cycles_that_met_the_hold"] = metRounds;
    state.counters["first_cycles_asleep"] = sleptRounds;
    state.counters["asleep_max_ms"] = longestSleepMs;
    state.counters["first_cycle_max_ms"] = longestCycleMs;
}

// processAllocations: the plug-in's IAudioProcessor::process called by this program on an audio
// thread that ran the plug-in before (see host/AudioThreadAllocationTests.cpp), 10,000 blocks of
// 64 samples from an instance's first block after activation: notes, host values of the six
// switches and learned controls (next scale root, global octave, bypass). Allocations are counted
// on that thread inside each call only.
void processAllocations (benchmark::State& state)
{
    constexpr int numBlocks = 10000;
    const auto earlier = hostBenchBundle (state, sampleRate, blockSize);
    const auto hosted = hostBenchBundle (state, sampleRate, blockSize);

    if (earlier == nullptr || hosted == nullptr)
        return;

    const std::vector<std::pair<juce::String, int>> learned { { "load_Next_Scale_root", 26 }, { "Global_Octave", 25 }, { "bypass", 27 } };
    auto pluginState = hosted->getPluginState();
    setMidiMappings (*pluginState, learned);
    if (! hosted->setPluginStateAndTakeTheRestart (*pluginState))
    {
        state.SkipWithError ("the host never got the plug-in's restart after the state");
        return;
    }

    Vst3ProcessCalls calls (hosted->get(), sampleRate, blockSize);
    std::vector<Steinberg::Vst::ParamID> switches;

    for (auto* title : { "RETRIGGER SCALE", "RETRIGGER SCALE ROOT", "SINGLE CHORD MODE", "SELECT PAD FROM MIDI", "SHOW SCALE KEYBOARD", "PLAY PAD WHEN SELECTED" })
        switches.push_back (calls.parameterId (title));

    int allocations = 0, firstBlock = 0, blocksThatAllocated = 0;

    for (auto _ : state)
    {
        std::thread audio ([&] {
            earlier->process (juce::MidiBuffer());
            juce::Random random (62);
            int note = -1, pressed = -1;

            for (int block = 0; block < numBlocks; ++block)
            {
                if (block % 4 == 0)
                {
                    if (note >= 0)
                        calls.addNoteOff (note, 0);

                    note = 48 + random.nextInt (25);
                    calls.addNoteOn (note, 0.8f, random.nextInt (blockSize));
                }

                if (random.nextInt (40) == 0)
                    calls.addParameterValue (switches[(size_t) random.nextInt ((int) switches.size())], random.nextBool() ? 1.0 : 0.0);

                if (pressed >= 0)
                    calls.addController (std::exchange (pressed, -1), 0);
                else if (random.nextInt (60) == 0)
                    calls.addController (pressed = learned[(size_t) random.nextInt ((int) learned.size())].second, 127);

                int allocated = 0;
                calls.process ([&allocated] (auto&& call) {
                    allocation_counter::start();
                    call();
                    allocated = allocation_counter::stop();
                });

                allocations += allocated;
                blocksThatAllocated += allocated > 0 ? 1 : 0;

                if (block == 0)
                    firstBlock = allocated;
            }
        });
        audio.join();
    }

    state.counters["blocks"] = numBlocks;
    state.counters["allocations"] = allocations;
    state.counters["allocations_per_block"] = (double) allocations / numBlocks;
    state.counters["blocks_that_allocated"] = blocksThatAllocated;
    state.counters["first_block_allocations"] = firstBlock;
}
} // namespace

BENCHMARK (firstCycleOfANewAudioThread)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (processAllocations)->Iterations (1)->Unit (benchmark::kMillisecond);
