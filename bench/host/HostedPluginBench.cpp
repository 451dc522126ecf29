// The built VST3 bundle loaded through JUCE's own VST3 hosting, as a DAW loads it, and run with
// the blocks a DAW gives it: the cost of a block as a host sees it, including the crossing of
// the VST3 boundary both ways (the host's MIDI becomes VST3 events and back).
#include "bench/BenchNoteStream.h"
#include "bench/BenchScratchHome.h"
#include "bench/host/BenchHostedPlugin.h"
#include <JuceHeader.h>
#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

// hostedNoteStream/N: one 512-sample block at 44.1 kHz with N note events through the hosted
// plug-in. CPU is the calling thread's, the host's audio thread here.
void hostedNoteStream (benchmark::State& state)
{
    const auto hosted = hostBenchBundle (state, sampleRate, blockSize);

    if (hosted == nullptr)
        return;

    auto* plugin = &hosted->get();

    const auto eventsPerBlock = (int) state.range (0);
    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (64 * 1024);
    int event = 0;

    for (int i = 0; i < 200; ++i) // warm-up: buffers, caches and the plug-in's queues
    {
        fillNoteStream (midi, eventsPerBlock, blockSize, event);
        plugin->processBlock (audio, midi);
    }

    juce::int64 eventsOut = 0;

    for (auto _ : state)
    {
        fillNoteStream (midi, eventsPerBlock, blockSize, event);
        plugin->processBlock (audio, midi);
        eventsOut += midi.getNumEvents();
    }

    state.counters["events_out"] = (double) eventsOut / (double) state.iterations();
    state.counters["per_output_event"] = benchmark::Counter ((double) eventsOut, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (hostedNoteStream)->Arg (16)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    const auto home = makeScratchHome ("velamor-host-bench");

    {
        // This thread is the host's message thread, as in a DAW while it loads a plug-in; the
        // blocks run on it too.
        const juce::ScopedJuceInitialiser_GUI juce;
        benchmark::RunSpecifiedBenchmarks();
    }

    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
