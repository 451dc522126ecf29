#include "BenchMessageThread.h"
#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrMidiRepeater.h"
#include <atomic>
#include <benchmark/benchmark.h>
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

    KrProcessor processor;
    KrChordsModel& model = processor.getManager().getChordsModel();
    KrMidiRepeater& repeater = processor.getManager().getMidiRepeater();
    juce::AudioBuffer<float> audio { 2, blockSize };
    juce::MidiBuffer midi;
};

// n note events per block, spread over the block: a note-on of the next trigger note, then the
// release of the trigger before it, so each note-on ends the sounding chord and builds a new
// one, and a chord is always held.
void noteStream (benchmark::State& state)
{
    const BenchMessageThread messages;
    BusyEngine engine;
    const auto eventsPerBlock = (int) state.range (0);
    engine.midi.ensureSize (KrChordsModel::blockBufferBytes);
    int event = 0;

    for (auto _ : state)
    {
        engine.midi.clear();

        for (int i = 0; i < eventsPerBlock; ++i, ++event)
        {
            const auto position = i * blockSize / eventsPerBlock;
            const auto trigger = 60 + (event / 2) % 12;

            if (event % 2 == 0)
                engine.midi.addEvent (juce::MidiMessage::noteOn (1, trigger, (juce::uint8) 100), position);
            else
                engine.midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (event / 2 + 11) % 12), position);
        }

        engine.runBlock();
        benchmark::DoNotOptimize (engine.midi.data.begin());
    }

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

// A block that serves an all-notes-off request: the 2048 note-offs of the processor's burst.
void allNotesOffBlock (benchmark::State& state)
{
    const BenchMessageThread messages;
    BusyEngine engine;
    engine.midi.ensureSize (KrChordsModel::blockBufferBytes);

    for (auto _ : state)
    {
        engine.midi.clear();
        engine.processor.allNotesOffRequested = true;
        engine.processor.processBlock (engine.audio, engine.midi);
        benchmark::DoNotOptimize (engine.midi.data.begin());
    }
}
} // namespace

BENCHMARK (noteStream)->Arg (1)->Arg (16)->Arg (128)->Unit (benchmark::kMicrosecond);
BENCHMARK (heldRepeatingChord)->Unit (benchmark::kMicrosecond);
BENCHMARK (allNotesOffBlock)->Unit (benchmark::kMicrosecond);
