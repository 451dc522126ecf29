// The host's audio thread while the message thread loads host states and while presets are
// stepped: the built VST3 bundle in JUCE's VST3 hosting, every 64-sample block timed through the
// VST3 process call. JUCE's wrapper holds the processor's callback lock around every block, so
// a block waits for whatever else holds it; the in-process benchmarks call the processor without
// the wrapper and cannot see this lock.
#include "bench/BenchMessageLoop.h"
#include "bench/host/BenchAudioThread.h"
#include "bench/host/BenchHostedPlugin.h"
#include "host/HostedEditor.h"
#include "host/LoadedModuleLockFigures.h"
#include "x11/EditorPoints.h"
#include "x11/XdoTool.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace testing_support
{
void installForgivingXErrorHandler();
}

namespace
{
constexpr int stepController = 102; // undefined by the MIDI standard, free for a mapping
constexpr int numActions = 200;
constexpr double actionsApartMs = 20.0;
constexpr int numStates = 20;
constexpr int numUndoSteps = 10;
constexpr int warmUpBlocks = 500;
constexpr double slowBlockMicroseconds = 300.0;

struct BlockFigures
{
    int slow = 0;
    double longest = 0, p50 = 0, p99 = 0;
};

BlockFigures figuresOf (std::vector<double> times)
{
    BlockFigures figures;

    if (times.empty())
        return figures;

    std::sort (times.begin(), times.end());
    figures.slow = (int) std::count_if (times.begin(), times.end(), [] (double t) { return t > slowBlockMicroseconds; });
    figures.longest = times.back();
    figures.p50 = times[times.size() / 2];
    figures.p99 = times[std::min (times.size() - 1, times.size() * 99 / 100)];
    return figures;
}

// Runs the host's message loop until the time (the millisecond counter's).
void runHostLoopUntil (double endMs)
{
    while (juce::Time::getMillisecondCounterHiRes() < endMs)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::microseconds (500));
}

juce::String loadedPresetOf (HostedPlugin& plugin)
{
    const auto state = plugin.getPluginState();
    const auto* library = state != nullptr ? state->getChildByName ("libraryManager") : nullptr;
    return library != nullptr ? library->getStringAttribute ("loadedPreset") : juce::String();
}

// A press of the step controller in blocks of this thread (before the audio thread runs), and
// the wait until the plug-in has loaded the next preset and says so in its state.
void stepPresetAndWait (HostedPlugin& plugin)
{
    const auto before = loadedPresetOf (plugin);
    plugin.process ({ { juce::MidiMessage::controllerEvent (1, stepController, 127), 0 } });
    plugin.process ({ { juce::MidiMessage::controllerEvent (1, stepController, 0), 0 } });

    if (! eventually ([&] { return loadedPresetOf (plugin) != before; }))
        throw std::runtime_error ("a preset step did not load the next preset");
}

// Host states as a host saves them, each after one more preset step: they differ in pads,
// scales and settings as the factory presets do.
std::vector<juce::MemoryBlock> statesAfterPresetSteps (HostedPlugin& plugin)
{
    std::vector<juce::MemoryBlock> states;

    for (int i = 0; i < numStates; ++i)
    {
        stepPresetAndWait (plugin);
        plugin.get().getStateInformation (states.emplace_back());
    }

    return states;
}

// Runs the host's message loop until the condition holds; false when ten seconds pass first.
bool runHostLoopUntil (const std::function<bool()>& condition)
{
    const auto limit = juce::Time::getMillisecondCounterHiRes() + 10000.0;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > limit)
            return false;

        runHostLoopUntil (juce::Time::getMillisecondCounterHiRes() + 5.0);
    }

    return true;
}

// Steps of the editor's history, each a click of the header's next arrow and the preset it
// loads, so that each undo and redo puts another preset's chord set in place.
void clickPresetStepsIntoTheHistory (HostedPlugin& plugin, HostedEditorWindow& editor)
{
    for (int i = 0; i < numUndoSteps; ++i)
    {
        const auto before = loadedPresetOf (plugin);
        editor.clickWhilePlaying (editor_points::nextPreset);

        if (! runHostLoopUntil ([&] { return loadedPresetOf (plugin) != before; }))
            throw std::runtime_error ("a click of the next arrow did not load the next preset");
    }
}

// Waits until the callback lock has not been held for 200 ms (the last steps' loads applied).
void waitForTheLockToRest (const LoadedModuleLockFigures& probe)
{
    const auto limit = juce::Time::getMillisecondCounterHiRes() + 10000.0;
    auto holds = probe.read().holds;
    auto quietSince = juce::Time::getMillisecondCounterHiRes();

    while (juce::Time::getMillisecondCounterHiRes() < limit && juce::Time::getMillisecondCounterHiRes() - quietSince < 200.0)
    {
        runHostLoopUntil (juce::Time::getMillisecondCounterHiRes() + 10.0);
        const auto now = probe.read().holds;

        if (now != holds)
        {
            holds = now;
            quietSince = juce::Time::getMillisecondCounterHiRes();
        }
    }
}

void report (benchmark::State& state, const BenchAudioThread& audio, const KrCallbackLockHold::Figures& holds)
{
    const auto during = figuresOf (audio.microsecondsOf (BenchAudioThread::scenario));
    const auto idle = figuresOf (audio.microsecondsOf (BenchAudioThread::idle));

    state.counters["blocks"] = (double) audio.blocksIn (BenchAudioThread::scenario);
    state.counters["over_300us"] = during.slow;
    state.counters["idle_over_300us"] = idle.slow;
    state.counters["longest_us"] = during.longest;
    state.counters["idle_longest_us"] = idle.longest;
    state.counters["p50_us"] = during.p50;
    state.counters["p99_us"] = during.p99;
    state.counters["idle_p99_us"] = idle.p99;
    state.counters["holds"] = (double) holds.holds;
    state.counters["longest_hold_us"] = (double) holds.longestNanoseconds / 1000.0;
    state.counters["mean_hold_us"] = holds.holds > 0 ? (double) holds.totalNanoseconds / (double) holds.holds / 1000.0 : 0.0;
    state.counters["sched_fifo"] = audio.isRealTime() ? 1 : 0;
    state.SetLabel (audio.scheduling().toStdString());
}

enum class Action
{
    loadHostState,
    stepPreset,
    undoOrRedo
};

// One run: the audio thread plays while the message thread does the action 200 times 20 ms
// apart, then as many idle blocks again. The time is the scenario's.
void whilePlaying (benchmark::State& state, Action action)
{
    const auto hosted = hostBenchBundle (state, BenchAudioThread::sampleRate, BenchAudioThread::blockSize);

    if (hosted == nullptr)
        return;

    auto& plugin = *hosted;
    const LoadedModuleLockFigures probe { juce::File (benchBundlePath()) };

    if (! probe.found())
    {
        state.SkipWithError ("the bundle exports no count of the callback lock's holds (an older build?)");
        return;
    }

    // The preset library's "next preset", mapped to a controller as MIDI learn maps it.
    auto pluginState = plugin.getPluginState();
    setMidiMappings (*pluginState, { { "increment_Preset", stepController } });
    plugin.setPluginState (*pluginState);

    std::optional<HostedEditorWindow> editor;

    if (action == Action::undoOrRedo)
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty() || ! xdotool::available())
        {
            state.SkipWithError ("the undo benchmark clicks the editor: it needs an X display and xdotool");
            return;
        }

        testing_support::installForgivingXErrorHandler();
        editor.emplace (plugin.get());
    }

    try
    {
        const auto states = action == Action::loadHostState ? statesAfterPresetSteps (plugin) : std::vector<juce::MemoryBlock>();

        if (editor.has_value())
            clickPresetStepsIntoTheHistory (plugin, *editor);

        for (auto _ : state)
        {
            BenchAudioThread audio (plugin.get(), stepController);
            audio.waitForBlocks (BenchAudioThread::warmUp, warmUpBlocks);
            probe.reset();
            audio.setPhase (BenchAudioThread::scenario);
            const auto start = juce::Time::getMillisecondCounterHiRes();

            for (int i = 0; i < numActions; ++i)
            {
                if (action == Action::loadHostState)
                {
                    const auto& chosen = states[(size_t) i % states.size()];
                    plugin.get().setStateInformation (chosen.getData(), (int) chosen.getSize());
                }
                else if (action == Action::stepPreset)
                {
                    audio.pressController();
                }
                else
                {
                    // Back through the steps, then forward through them again.
                    const auto back = i % (2 * numUndoSteps) < numUndoSteps;
                    editor->clickWhilePlaying (back ? editor_points::undoButton : editor_points::redoButton);
                }

                runHostLoopUntil (start + (i + 1) * actionsApartMs);
            }

            waitForTheLockToRest (probe);
            const auto holds = probe.read (true);
            state.SetIterationTime (millisecondsSince (start) / 1000.0);

            audio.setPhase (BenchAudioThread::idle);
            audio.waitForBlocks (BenchAudioThread::idle, audio.blocksIn (BenchAudioThread::scenario));
            audio.stop();
            report (state, audio, holds);
        }
    }
    catch (const std::runtime_error& e)
    {
        state.SkipWithError (e.what());
    }
}

// hostStateLoadsWhilePlaying: the host loads 200 of its saved states, 20 ms apart, on its
// message thread, as a host recalls presets or projects.
void hostStateLoadsWhilePlaying (benchmark::State& state) { whilePlaying (state, Action::loadHostState); }

// presetStepsWhilePlaying: the preset library's "next preset" 200 times, 20 ms apart: a
// controller mapped to it is pressed in the audio thread's blocks, and the plug-in runs the
// header's next arrow from its message thread.
void presetStepsWhilePlaying (benchmark::State& state) { whilePlaying (state, Action::stepPreset); }

// undoRedoWhilePlaying: the editor's undo and redo buttons clicked 200 times, 20 ms apart (ten
// undos, then ten redos, over ten preset steps of the history), each putting another preset's
// chord set in place. Needs an X display (the hosted editor is clicked with xdotool).
void undoRedoWhilePlaying (benchmark::State& state) { whilePlaying (state, Action::undoOrRedo); }
} // namespace

BENCHMARK (hostStateLoadsWhilePlaying)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK (presetStepsWhilePlaying)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK (undoRedoWhilePlaying)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
