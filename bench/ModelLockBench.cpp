#include "BenchMessageLoop.h"
#include "KrEditorStage.h"
#include "app/KrManager.h"
#include "app/KrMidiMappingsManager.h"
#include "engine/chords/KrChordsModel.h"
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

// How long the audio thread waits for the chords model's lock while the editor is open and the
// message thread is busy with it: the plug-in's editor in a window, 64-sample blocks at 48 kHz
// (one every 1.33 ms) on a thread of their own, a note-on every 30 to 60 ms on notes 48 to 59,
// and every 250 ms a MIDI-learned chord-type command or global octave; meanwhile the message
// thread resizes the window every 40 ms, switches pages every 500 ms and makes an edit of the
// kind a click makes every 100 ms. Before each block the audio thread tries the lock: when it
// is held, the time until it is free is one wait. 20 s per run; the audio thread runs at
// real-time priority where the system allows it (counter real_time).
namespace
{
constexpr int blockSize = 64;
constexpr double sampleRate = 48000.0;
constexpr double blockMilliseconds = 1000.0 * blockSize / sampleRate;

class AudioThread
{
public:
    AudioThread (juce::AudioProcessor& p, juce::CriticalSection& modelLock) : processor (p), lock (modelLock)
    {
        waits.reserve (100000);
    }
    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    int getBlocks() const noexcept { return blocks; }
    bool isRealTime() const noexcept { return realTime; }
    std::vector<double> takeWaits() { return std::move (waits); } // after stop()

private:
    juce::MidiBuffer nextEvents()
    {
        juce::MidiBuffer midi;
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (now >= nextNote)
        {
            if (heldNote >= 0)
                midi.addEvent (juce::MidiMessage::noteOff (1, heldNote), 0);

            heldNote = 48 + random.nextInt (12);
            midi.addEvent (juce::MidiMessage::noteOn (1, heldNote, (juce::uint8) 100), 1);
            nextNote = now + 30.0 + 30.0 * random.nextDouble();
        }

        if (now >= nextControl)
        {
            // Controller 20 turns the chord type, 21 the global octave.
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 20 + random.nextInt (2), random.nextInt (128)), 2);
            nextControl = now + 250.0;
        }

        return midi;
    }

    // A host's audio thread runs at real-time priority where it may; a normal thread preempted
    // between its try and its wait would count the preemption as a wait.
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
        auto due = juce::Time::getMillisecondCounterHiRes();

        while (running)
        {
            due += blockMilliseconds;

            if (! lock.tryEnter())
                waits.push_back (waitForTheLock());

            lock.exit();

            auto midi = nextEvents();
            processor.processBlock (audio, midi);
            ++blocks;

            if (const auto left = due - juce::Time::getMillisecondCounterHiRes(); left > 0.0)
                std::this_thread::sleep_for (std::chrono::microseconds ((int) (1000.0 * left)));
            else
                due = juce::Time::getMillisecondCounterHiRes(); // late: no burst to catch up
        }
    }

    // How long until the lock is free, in microseconds. For the first 50 µs the thread tries
    // again and again, so a short hold is measured as the holder's time rather than with the
    // system's latency in waking a sleeping thread (on a virtual machine often 50 to 250 µs);
    // after that it sleeps until it gets the lock, as a block does (and the holder inherits its
    // priority), and the wake-up counts.
    double waitForTheLock()
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();

        while (! lock.tryEnter())
        {
            if (millisecondsSince (start) > 0.05)
            {
                lock.enter();
                break;
            }
        }

        return 1000.0 * millisecondsSince (start);
    }

    juce::AudioProcessor& processor;
    juce::CriticalSection& lock;
    juce::Random random { 7 };
    double nextNote = 0.0, nextControl = 0.0;
    int heldNote = -1;
    std::vector<double> waits; // microseconds
    std::atomic<int> blocks { 0 };
    std::atomic<bool> realTime { false };
    std::atomic<bool> running { true };
    std::thread thread { [this] { run(); } };
};

double percentile (const std::vector<double>& sorted, double fraction)
{
    if (sorted.empty())
        return 0.0;

    return sorted[juce::jmin (sorted.size() - 1, (size_t) (fraction * (double) sorted.size()))];
}

void mapControllers (KrManager& manager)
{
    juce::XmlElement parent ("state");
    auto* map = parent.createNewChildElement ("midiMappings")->createNewChildElement ("Map");

    for (auto [name, cc] : { std::pair<const char*, int> { "chord_type", 20 }, { "Global_Octave", 21 } })
    {
        auto* entry = map->createNewChildElement ("M");
        entry->setAttribute ("name", name);
        entry->setAttribute ("cc", cc);
    }

    manager.getMidiMappingsManager().loadFromXml (&parent, false);
}

// The message thread's own work while the blocks run: what a user and a host do to the editor.
class BusyMessageThread : private juce::Timer
{
public:
    explicit BusyMessageThread (KrEditorStage& s) : stage (s) { startTimer (10); }
    ~BusyMessageThread() override { stopTimer(); }

private:
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (now >= nextResize)
        {
            const auto width = (resizes++ % 2 == 0) ? 700 : 900;
            stage.getEditor().setSize (width, width * 9 / 10);
            stage.setSize (stage.getEditor().getWidth(), stage.getEditor().getHeight());
            nextResize = now + 40.0;
        }

        if (now >= nextPage)
        {
            const KrExtraPanel pages[] = { KrExtraPanel::settings, KrExtraPanel::none, KrExtraPanel::info, KrExtraPanel::none };
            stage.getManager().setExtraPanel (pages[pageSwitches++ % 4]);
            nextPage = now + 500.0;
        }

        if (now >= nextEdit)
        {
            auto& model = stage.getManager().getChordsModel();
            auto& history = stage.getManager().getActionManager();
            history.beginAction();
            model.setGospelActiveForPads (! model.getCurrentPad().gospelActive);
            history.commitAction();
            nextEdit = now + 100.0;
        }
    }

    KrEditorStage& stage;
    double nextResize = 0.0, nextPage = 0.0, nextEdit = 0.0;
    int resizes = 0, pageSwitches = 0;
};

void modelLockWaitsWithTheEditorOpen (benchmark::State& state)
{
    const BenchAsApplication application;
    const juce::ScopedJuceInitialiser_GUI juce;

    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X display: run the benchmarks under xvfb-run");
        return;
    }

    KrEditorStage stage (KrEditorStage::Build::plugin, 900, 810);
    auto& processor = stage.getProcessor();
    processor.prepareToPlay (sampleRate, blockSize);
    mapControllers (stage.getManager());
    stage.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    stage.setTopLeftPosition (20, 20);
    stage.setVisible (true);
    runMessageLoop (500);

    for (auto _ : state)
    {
        AudioThread audio (processor, stage.getManager().getChordsModel().getLock());
        const auto start = juce::Time::getMillisecondCounterHiRes();

        {
            const BusyMessageThread busy (stage);
            runMessageLoop (20000);
        }

        audio.stop();
        state.SetIterationTime (millisecondsSince (start) / 1000.0);

        auto waits = audio.takeWaits();
        std::sort (waits.begin(), waits.end());
        state.counters["blocks"] = audio.getBlocks();
        state.counters["real_time"] = audio.isRealTime() ? 1 : 0;
        state.counters["waits"] = (double) waits.size();
        state.counters["median_us"] = percentile (waits, 0.5);
        state.counters["p99_us"] = percentile (waits, 0.99);
        state.counters["longest_us"] = waits.empty() ? 0.0 : waits.back();
    }

    processor.releaseResources();
}
} // namespace

BENCHMARK (modelLockWaitsWithTheEditorOpen)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
