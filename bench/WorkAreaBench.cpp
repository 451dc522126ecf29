#include "BenchMessageLoop.h"
#include "KrControlPanelSample.h"
#include "KrPictureLook.h"
#include "KrRepaintCounter.h"
#include "KrWorkAreaSample.h"
#include "engine/chords/KrChordsModel.h"
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <sys/resource.h>
#include <thread>
#include <time.h>

namespace
{
constexpr int runMilliseconds = 10000;
constexpr int blockSize = 512;
constexpr double sampleRate = 44100.0;

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

// Plays the current pad on its own thread as a host's audio thread would: 512-sample blocks in
// real time, a note held for half a second in every second.
class PlayingHost
{
public:
    explicit PlayingHost (KrProcessor& p) : processor (p)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~PlayingHost() { finish(); }

    // Stops playing; the CPU time the blocks took.
    double finish()
    {
        stop = true;

        if (thread.joinable())
            thread.join();

        return cpuSeconds;
    }

private:
    void run()
    {
        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        const auto note = processor.getManager().getChordsModel().getCurrentPad().mappedNote;
        const auto blockMs = 1000.0 * blockSize / sampleRate;
        const auto start = std::chrono::steady_clock::now();

        for (juce::int64 block = 0; ! stop; ++block)
        {
            const auto ms = (double) block * blockMs;
            const auto phase = std::fmod (ms, 1000.0);
            midi.clear();

            if (phase < blockMs)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            else if (std::abs (phase - 500.0) < blockMs / 2)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);

            {
                const juce::ScopedLock sl (processor.getCallbackLock());
                audio.clear();
                processor.processBlock (audio, midi);
            }

            // Sleeping, not spinning, so the thread's own time is the blocks' cost.
            std::this_thread::sleep_until (start + std::chrono::microseconds ((juce::int64) ((ms + blockMs) * 1000.0)));
        }

        cpuSeconds = threadCpuSeconds();
    }

    KrProcessor& processor;
    std::thread thread;
    std::atomic<bool> stop { false };
    double cpuSeconds = 0.0; // written by the thread before it ends
};

enum Scene
{
    windowOnly = 0, // a program instance and an empty window: the floor the work area adds to
    workAreaIdle = 1,
    workAreaPlaying = 2,
    controlPanelIdle = 3,     // the whole work area and the play keyboard, capture waiting (blinking)
    controlPanelRepeating = 4 // the same while the current pad's chord repeats on all voices
};

// A program instance in a window of the work area's size, without the work area.
struct EmptyInstance : juce::Component
{
    EmptyInstance() { setSize (880, 520); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    KrProcessor processor;
};

// The CPU the process uses over 10 s of wall time, in percent of one core, and the repaints the
// work area asks for per second, with the work area (pad grid, voice strip, trash, octave
// buttons, chord editor) at the default editor size in a window.
void workAreaCpu (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X display: run the benchmarks under xvfb-run");
        return;
    }

    const BenchAsApplication application;
    juce::ScopedJuceInitialiser_GUI juce;

    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        state.SkipWithError ("another message thread is running: run this benchmark alone (--benchmark_filter=workAreaCpu)");
        return;
    }

    const auto scene = (Scene) state.range (0);
    const auto& look = pictureLooks().front();
    std::unique_ptr<juce::Component> content;
    KrProcessor* processor = nullptr;

    if (scene == windowOnly)
    {
        auto empty = std::make_unique<EmptyInstance>();
        processor = &empty->processor;
        content = std::move (empty);
    }
    else if (scene == workAreaIdle || scene == workAreaPlaying)
    {
        auto sample = std::make_unique<KrWorkAreaSample> (KrWorkAreaSample::Part::everything, look.background, look.main);
        processor = &sample->getProcessor();
        content = std::move (sample);
    }
    else
    {
        const auto panelScene = scene == controlPanelIdle ? KrControlPanelSample::Scene::padMode : KrControlPanelSample::Scene::repeater;
        auto sample = std::make_unique<KrControlPanelSample> (panelScene, look.background, look.main);
        processor = &sample->getProcessor();
        content = std::move (sample);
    }

    content->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    content->setTopLeftPosition (20, 20);
    content->setVisible (true);
    runMessageLoop (500); // shown and painted once

    for (auto _ : state)
    {
        KrRepaintCounter repaints (*content);
        std::unique_ptr<PlayingHost> host;

        if (scene == workAreaPlaying || scene == controlPanelRepeating)
            host = std::make_unique<PlayingHost> (*processor);

        const auto cpuBefore = processCpuSeconds();
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        runMessageLoop (runMilliseconds);
        const auto cpu = processCpuSeconds() - cpuBefore;
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;
        const auto audioCpu = host != nullptr ? host->finish() : 0.0;

        state.SetIterationTime (wall);
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["without_audio_percent"] = 100.0 * (cpu - audioCpu) / wall;
        state.counters["repaints_per_s"] = repaints.total() / wall;
    }

    const char* labels[] = { "empty window", "work area idle", "work area playing", "control panel idle",
                             "control panel repeating" };
    state.SetLabel (labels[scene]);
}
} // namespace

BENCHMARK (workAreaCpu)->DenseRange (windowOnly, controlPanelRepeating)->Iterations (1)->Repetitions (3)->UseManualTime()->Unit (benchmark::kSecond);
