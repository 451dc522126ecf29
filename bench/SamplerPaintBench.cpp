#include "BenchMessageLoop.h"
#include "KrEditorStage.h"
#include "app/KrProcessor.h"
#include "sampler/KrSampler.h"
#include "ui/pages/KrAudioThumbnail.h"
#include "ui/pages/KrSoundsPanel.h"
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <pthread.h>
#include <sched.h>
#include <thread>

// Silent blocks of the standalone program's sampler while the sound page paints: a chord held
// from the first block (the factory sound loops, so it sounds for ever), 64-sample blocks at
// 44.1 kHz through the processor on a thread of their own at the pace of a device (real-time
// priority where the system allows it), and on the message thread the page's sample view
// painted 60 times a second, as its display's frames paint it while a note sounds; with the
// second argument 1, also an envelope edit every tenth frame (a drag on the envelope). A
// block counts as silent when its output is all zero once the chord has sounded.
namespace sampler_paint_bench
{
constexpr int blockSize = 64;
constexpr double sampleRate = 44100.0;
constexpr double blockMilliseconds = 1000.0 * blockSize / sampleRate;

class PacedBlocks
{
public:
    PacedBlocks (juce::AudioProcessor& p, int blocksToRun) : processor (p), total (blocksToRun) {}
    ~PacedBlocks() { thread.join(); }

    bool isDone() const noexcept { return done; }
    int getSilentBlocks() const noexcept { return silentBlocks; }
    bool isRealTime() const noexcept { return realTime; }

private:
    static bool raisePriority()
    {
        sched_param parameter {};
        parameter.sched_priority = sched_get_priority_min (SCHED_FIFO) + 10;
        return pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameter) == 0;
    }

    void run()
    {
        realTime = raisePriority();
        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        auto due = juce::Time::getMillisecondCounterHiRes();
        bool sounded = false;

        for (int block = 0; block < total; ++block)
        {
            due += blockMilliseconds;
            audio.clear();
            midi.clear();

            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

            processor.processBlock (audio, midi);
            const auto loud = audio.getMagnitude (0, blockSize) > 0.0f;

            if (sounded && ! loud)
                ++silentBlocks;

            sounded = sounded || loud;

            if (const auto left = due - juce::Time::getMillisecondCounterHiRes(); left > 0.0)
                std::this_thread::sleep_for (std::chrono::microseconds ((int) (1000.0 * left)));
            else
                due = juce::Time::getMillisecondCounterHiRes(); // late: no burst to catch up
        }

        done = true;
    }

    juce::AudioProcessor& processor;
    const int total;
    std::atomic<int> silentBlocks { 0 };
    std::atomic<bool> realTime { false }, done { false };
    std::thread thread { [this] { run(); } };
};

// The page's frames: the sample view painted as its display's frame paints it.
class PaintingPage : private juce::Timer
{
public:
    PaintingPage (KrAudioThumbnail& v, KrSampler& s, bool edits) : view (v), sampler (s), editEnvelope (edits)
    {
        startTimerHz (60);
    }
    ~PaintingPage() override { stopTimer(); }

    int getFrames() const noexcept { return frames; }

private:
    void timerCallback() override
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);

        if (++frames % 10 == 0 && editEnvelope)
            sampler.setAttack ((frames / 10) % 2 == 0 ? 0.01f : 0.02f, false);
    }

    KrAudioThumbnail& view;
    KrSampler& sampler;
    const bool editEnvelope;
    juce::Image image { juce::Image::ARGB, juce::jmax (1, view.getWidth()), juce::jmax (1, view.getHeight()), true };
    int frames = 0;
};

void samplerSilentBlocksWhileTheSoundPagePaints (benchmark::State& state)
{
    const BenchAsApplication application;
    const juce::ScopedJuceInitialiser_GUI juce;

    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X display: run the benchmarks under xvfb-run");
        return;
    }

    KrEditorStage stage (KrEditorStage::Build::standalone, 900, 810);

    // Only the benchmark's thread renders blocks.
    if (auto* holder = stage.getHolder())
        holder->getDeviceManager().closeAudioDevice();

    auto& processor = stage.getProcessor();
    processor.prepareToPlay (sampleRate, blockSize);
    stage.getManager().setExtraPanel (KrExtraPanel::sounds);
    runMessageLoop (200);
    auto& view = stage.getEditor().getSoundsPanel()->getThumbnail();

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        int frames = 0, silent = 0;
        bool realTime = false;

        {
            const PaintingPage page (view, stage.getManager().getSampler(), state.range (1) != 0);
            PacedBlocks blocks (processor, (int) state.range (0));

            while (! blocks.isDone())
                runMessageLoop (100);

            frames = page.getFrames();
            silent = blocks.getSilentBlocks();
            realTime = blocks.isRealTime();
        }

        state.SetIterationTime (millisecondsSince (start) / 1000.0);
        state.counters["blocks"] = (double) state.range (0);
        state.counters["silent_blocks"] = silent;
        state.counters["frames"] = frames;
        state.counters["real_time"] = realTime ? 1 : 0;
    }

    processor.releaseResources();
}
} // namespace sampler_paint_bench

BENCHMARK (sampler_paint_bench::samplerSilentBlocksWhileTheSoundPagePaints)
    ->Args ({ 100000, 0 })
    ->Args ({ 100000, 1 })
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kSecond);
