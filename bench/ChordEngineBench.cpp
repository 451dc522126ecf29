#include "BenchMessageThread.h"
#include "BenchNoteStream.h"
#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrMidiRepeater.h"
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 44100.0;

// Every pad fully voiced (a major ninth: bass and five voices), with gospel doubles, a strum
// and all six voices repeating, half on the grid and half free. Pad mode: each trigger note
// 60..71 fires its own pad.
struct BusyEngine
{
    BusyEngine()
    {
        processor.prepareToPlay (sampleRate, blockSize);
        model.singleChordModeActive = false;

        for (auto& pad : model.pads)
        {
            pad.lockDelayActive = false;
            pad.setChordSelectedIndex (4);
            pad.gospelActive = true;
            pad.setStrum (0.52); // up to 120 ms between the first and last voice
            pad.repeaterActive = true;

            for (int v = 0; v < KrChordsModel::numVoices; ++v)
            {
                auto& voice = pad.voices[(size_t) v];
                voice.repeaterActive = true;
                voice.repeaterGridActive = v % 2 == 0;
                voice.repeaterLoopLength = 4; // a 16th: 5512.5 samples at 120 bpm
                voice.repeaterFreeSpeedHz = 12.0;
            }
        }
    }

    // Runs one block through chord building and the repeater, as the processor chains them.
    void runBlock()
    {
        model.processBlock (audio, midi);
        repeater.processBlock (audio, midi);
    }

    const BenchAsPlugin asPlugin;
    EndsUnderMessageLock<KrProcessor> processor;
    KrChordsModel& model = processor.getManager().getChordsModel();
    KrMidiRepeater& repeater = processor.getManager().getMidiRepeater();
    juce::AudioBuffer<float> audio { 2, blockSize };
    juce::MidiBuffer midi;
};

// Runs state.range (0) note events per block through what runBlock chooses of the engine.
template <typename RunBlock>
void runNoteStream (benchmark::State& state, RunBlock runBlock)
{
    const BenchMessageThread messages;
    BusyEngine engine;
    const auto eventsPerBlock = (int) state.range (0);
    engine.midi.ensureSize (KrChordsModel::blockBufferBytes);
    int event = 0;

    for (auto _ : state)
    {
        fillNoteStream (engine.midi, eventsPerBlock, blockSize, event);
        runBlock (engine);
        benchmark::DoNotOptimize (engine.midi.data.begin());
    }
}

void noteStream (benchmark::State& state)
{
    runNoteStream (state, [] (BusyEngine& engine) { engine.runBlock(); });
    const auto eventsPerBlock = (int) state.range (0);
    state.counters["per_note"] = benchmark::Counter ((double) state.iterations() * eventsPerBlock,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One chord held with its six voices and their gospel doubles repeating; no incoming notes.
void heldRepeatingChord (benchmark::State& state)
{
    const BenchMessageThread messages;
    BusyEngine engine;
    engine.midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 0);

    for (int i = 0; i < 20; ++i) // let the strum's delayed voices sound
    {
        engine.runBlock();
        engine.midi.clear();
    }

    int repeats = 0;

    for (auto _ : state)
    {
        engine.midi.clear();
        engine.runBlock();
        repeats += engine.midi.getNumEvents() / 2;
    }

    state.counters["repeats_per_block"] = (double) repeats / (double) state.iterations();
}

// The block that serves a stop request (what a switch of single-chord mode asks for) while a
// chord sounds: its twelve notes (six voices and their gospel doubles, all through the strum) and
// their repeats. Only that block is timed; the blocks that play the chord before it are not.
void allNotesOffBlock (benchmark::State& state)
{
    const BenchMessageThread messages;
    BusyEngine engine;
    engine.midi.ensureSize (KrChordsModel::blockBufferBytes);
    int trigger = 60;
    juce::int64 eventsOut = 0;

    const auto processorBlock = [&engine] (std::initializer_list<juce::MidiMessage> events) {
        engine.midi.clear();
        for (const auto& event : events)
            engine.midi.addEvent (event, 0);
        engine.processor.processBlock (engine.audio, engine.midi);
    };

    for (auto _ : state)
    {
        trigger = 60 + (trigger - 60 + 1) % 12;
        processorBlock ({ juce::MidiMessage::noteOn (1, trigger, (juce::uint8) 100) });

        for (int i = 0; i < 12; ++i) // past the strum's last voice (120 ms)
            processorBlock ({});

        engine.model.requestAllNotesOff();
        engine.midi.clear();
        const auto start = std::chrono::steady_clock::now();
        engine.processor.processBlock (engine.audio, engine.midi);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (engine.midi.data.begin());
        eventsOut += engine.midi.getNumEvents();
        state.SetIterationTime (std::chrono::duration<double> (end - start).count());

        processorBlock ({ juce::MidiMessage::noteOff (1, trigger) });
    }

    state.counters["events_out"] = (double) eventsOut / (double) state.iterations();
}

// noteStream/16 through the processor's whole block: MIDI learn's scan, the on-screen
// keyboard, chord building, the repeater and what follows them in a plug-in.
void processorNoteStream (benchmark::State& state)
{
    runNoteStream (state, [] (BusyEngine& engine) { engine.processor.processBlock (engine.audio, engine.midi); });
}
} // namespace

BENCHMARK (noteStream)->Arg (1)->Arg (16)->Arg (128)->Unit (benchmark::kMicrosecond);
BENCHMARK (heldRepeatingChord)->Unit (benchmark::kMicrosecond);
BENCHMARK (allNotesOffBlock)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (processorNoteStream)->Arg (16)->Unit (benchmark::kMicrosecond);
