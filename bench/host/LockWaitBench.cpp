// The host's audio thread while the message thread loads host states and while presets are
// stepped: the built VST3 bundle in JUCE's VST3 hosting, every 64-sample block timed through the
// VST3 process call. JUCE's wrapper holds the processor's callback lock around every block, so
// a block waits for whatever else holds it; the in-process benchmarks call the processor without
// the wrapper and cannot see this lock.
#include "bench/BenchMessageLoop.h"
#include "bench/host/BenchAudioThread.h"
#include "bench/host/BenchHostedPlugin.h"
#include "bench/host/BenchLockProbe.h"
#include "host/HostedEditor.h"
#include "host/LoadedModuleLockFigures.h"
#include "x11/EditorPoints.h"
#include "x11/XdoTool.h"
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <thread>
#include <time.h>
#include <vector>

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
// A 64-sample block's time at 48 kHz: a block slower than that is a dropout at that rate.
constexpr double lateBlockMicroseconds = 1333.0;

struct BlockFigures
{
    int slow = 0, late = 0;
    double longest = 0, p50 = 0, p99 = 0;
};

BlockFigures figuresOf (std::vector<double> times)
{
    BlockFigures figures;

    if (times.empty())
        return figures;

    std::sort (times.begin(), times.end());
    figures.slow = (int) std::count_if (times.begin(), times.end(), [] (double t) { return t > slowBlockMicroseconds; });
    figures.late = (int) std::count_if (times.begin(), times.end(), [] (double t) { return t > lateBlockMicroseconds; });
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

template <typename Value>
Value percentile (std::vector<Value> values, int p)
{
    if (values.empty())
        return {};

    std::sort (values.begin(), values.end());
    return values[std::min (values.size() - 1, values.size() * (size_t) p / 100)];
}

// Whether code lies in the plug-in's module (inside its .vst3 bundle) rather than the host's.
bool isThePlugInsCode (const void* address)
{
    Dl_info info {};
    return address != nullptr && dladdr (address, &info) != 0 && info.dli_fname != nullptr
           && std::strstr (info.dli_fname, ".vst3/") != nullptr;
}

// The holds the independent probe timed of the callback lock (the audio thread's outermost lock
// in a block) or of the other locks the audio thread takes (the chords model's, the scale's, the
// keyboard state's...), by threads other than the audio thread.
void reportHolds (benchmark::State& state, const std::string& prefix, bool callbackLock)
{
    const auto callbackLockNumber = BenchLockProbe::callbackLock();
    std::vector<float> cpu, wall;
    int faults = 0, holdsWithFaults = 0;

    for (const auto& hold : BenchLockProbe::holds())
    {
        if ((hold.lock == callbackLockNumber) != callbackLock)
            continue;

        cpu.push_back (hold.cpuUs);
        wall.push_back (hold.wallUs);
        faults += hold.pageFaults;
        holdsWithFaults += hold.pageFaults > 0 ? 1 : 0;
    }

    state.counters[prefix + "holds"] = (double) cpu.size();
    state.counters[prefix + "cpu_p50_us"] = percentile (cpu, 50);
    state.counters[prefix + "cpu_p99_us"] = percentile (cpu, 99);
    state.counters[prefix + "cpu_max_us"] = percentile (cpu, 100);
    state.counters[prefix + "wall_p99_us"] = percentile (wall, 99);
    state.counters[prefix + "wall_max_us"] = percentile (wall, 100);
    state.counters[prefix + "faults"] = faults;
    state.counters[prefix + "holds_faulting"] = holdsWithFaults;

    // The audio thread's own sleeps on the lock or locks: what the holds above cost the blocks.
    // A sleep on a lock the host's own code took (the hosting library's, taken on its audio
    // thread) is counted apart: it is none of the plug-in's.
    int waits = 0, triesFound = 0, hostWaits = 0;
    float asleep = 0, longestSleep = 0, hostAsleep = 0, hostLongestSleep = 0;

    for (const auto& wait : BenchLockProbe::waits())
    {
        if ((wait.lock == callbackLockNumber) != callbackLock)
            continue;

        if (wait.tryOnly)
        {
            ++triesFound;
            continue;
        }

        if (! callbackLock && ! isThePlugInsCode (wait.caller))
        {
            ++hostWaits;
            hostAsleep += wait.wallUs;
            hostLongestSleep = std::max (hostLongestSleep, wait.wallUs);
            continue;
        }

        ++waits;
        asleep += wait.wallUs;
        longestSleep = std::max (longestSleep, wait.wallUs);
    }

    state.counters[prefix + "audio_waits"] = waits;
    state.counters[prefix + "audio_asleep_us"] = asleep;
    state.counters[prefix + "audio_asleep_max_us"] = longestSleep;

    if (! callbackLock)
    {
        state.counters["host_audio_waits"] = hostWaits;
        state.counters["host_audio_asleep_us"] = hostAsleep;
        state.counters["host_audio_asleep_max_us"] = hostLongestSleep;
    }
    // The audio thread's tries that found the lock held: blocks that played later, not waiting.
    state.counters[prefix + "audio_tries_held"] = triesFound;
}

// The functions the audio thread was in when it first took a lock (the probe's own frames left out).
void printWhereTaken (const std::vector<void*>& frames)
{
    for (size_t i = 2; i < frames.size(); ++i)
    {
        Dl_info info {};

        if (dladdr (frames[i], &info) == 0)
            continue;

        // Hidden symbols (the plug-in's): the module and the offset, for addr2line.
        if (info.dli_sname == nullptr)
        {
            std::cerr << "    " << info.dli_fname << " +0x" << std::hex
                      << (std::uintptr_t) frames[i] - (std::uintptr_t) info.dli_fbase << std::dec << "\n";
            continue;
        }

        int status = 0;
        auto* demangled = abi::__cxa_demangle (info.dli_sname, nullptr, nullptr, &status);
        std::cerr << "    " << (status == 0 && demangled != nullptr ? demangled : info.dli_sname) << "\n";
        std::free (demangled);
    }
}

// VELAMOR_BENCH_LOCKS: every lock the audio thread takes, with the holds of other threads and
// their holders' names, and the longest holds of the callback lock, on the standard error.
void printLocks()
{
    if (std::getenv ("VELAMOR_BENCH_LOCKS") == nullptr)
        return;

    const auto locks = BenchLockProbe::locks();
    std::vector<int> perLock (locks.size()), waitsPerLock (locks.size());
    std::vector<float> asleepPerLock (locks.size());

    for (const auto& wait : BenchLockProbe::waits())
    {
        if (wait.lock >= 0 && wait.lock < (int) locks.size() && ! wait.tryOnly)
        {
            ++waitsPerLock[(size_t) wait.lock];
            asleepPerLock[(size_t) wait.lock] += wait.wallUs;
        }
    }

    std::vector<float> longest (locks.size());
    std::vector<std::map<juce::String, int>> holders (locks.size());
    std::vector<std::pair<float, float>> largest;

    for (const auto& hold : BenchLockProbe::holds())
    {
        if (hold.lock >= (int) locks.size())
            continue;

        ++perLock[(size_t) hold.lock];
        longest[(size_t) hold.lock] = std::max (longest[(size_t) hold.lock], hold.cpuUs);
        const auto name = juce::File ("/proc/self/task/" + juce::String (hold.thread) + "/comm").loadFileAsString().trim();
        ++holders[(size_t) hold.lock][name.isEmpty() ? juce::String (hold.thread) : name];

        if (hold.lock == BenchLockProbe::callbackLock())
            largest.emplace_back (hold.cpuUs, hold.wallUs);
    }

    for (size_t i = 0; i < locks.size(); ++i)
    {
        std::cerr << "lock " << i << " depth " << locks[i].depth << " enclosing " << locks[i].enclosedTakes << " holds "
                  << perLock[i] << " longest cpu " << longest[i] << " us by";

        for (const auto& [name, count] : holders[i])
            std::cerr << " " << name << " " << count;

        std::cerr << "; the audio thread waited " << waitsPerLock[i] << " times, " << asleepPerLock[i] << " us\n";
        printWhereTaken (locks[i].takenAt);
    }

    std::sort (largest.rbegin(), largest.rend());
    std::cerr << "longest callback lock holds (cpu/wall us):";

    for (size_t i = 0; i < std::min ((size_t) 12, largest.size()); ++i)
        std::cerr << " " << largest[i].first << "/" << largest[i].second;

    std::cerr << "\n";
}

// A return address as its module and offset, for addr2line (the plug-in's symbols are hidden).
std::string whereIs (void* frame)
{
    Dl_info info {};

    if (dladdr (frame, &info) == 0 || info.dli_fname == nullptr)
        return "?";

    char text[64];
    std::snprintf (text, sizeof (text), "+0x%zx", (size_t) ((std::uintptr_t) frame - (std::uintptr_t) info.dli_fbase - 1));
    return juce::File (info.dli_fname).getFileName().toStdString() + text;
}

// VELAMOR_BENCH_HOLDERS: the holds of the locks the blocks take (the callback lock aside) by
// where they were taken, and for each sleep of the audio thread the hold it waited for.
void printHolders()
{
    if (std::getenv ("VELAMOR_BENCH_HOLDERS") == nullptr)
        return;

    const auto callbackLockNumber = BenchLockProbe::callbackLock();
    const auto stacks = BenchLockProbe::holderStacks();
    const auto holds = BenchLockProbe::holds();

    const auto keyOf = [&] (const BenchLockProbe::Hold& hold) {
        std::string key;

        if (hold.stack < 0 || hold.stack >= (int) stacks.size())
            return std::string ("(no stack)");

        // The probe's own two frames (readBeforeTaking, pthread_mutex_lock) left out.
        const auto& frames = stacks[(size_t) hold.stack];

        for (size_t i = 2; i < frames.size(); ++i)
            key += " " + whereIs (frames[i]);

        return key;
    };

    struct Group
    {
        int holds = 0, voluntary = 0, involuntary = 0, faults = 0, majorFaults = 0, nestedWaits = 0;
        float wallMax = 0, wallSum = 0, cpuMax = 0, cpuSum = 0, nestedWaitUs = 0;
    };

    std::map<std::string, Group> groups;

    for (const auto& hold : holds)
    {
        if (hold.lock == callbackLockNumber)
            continue;

        auto& g = groups[std::to_string (hold.lock) + keyOf (hold)];
        ++g.holds;
        g.voluntary += hold.voluntarySwitches;
        g.involuntary += hold.involuntarySwitches;
        g.faults += hold.pageFaults;
        g.majorFaults += hold.majorFaults;
        g.nestedWaits += hold.nestedWaits;
        g.nestedWaitUs += hold.nestedWaitUs;
        g.wallMax = std::max (g.wallMax, hold.wallUs);
        g.wallSum += hold.wallUs;
        g.cpuMax = std::max (g.cpuMax, hold.cpuUs);
        g.cpuSum += hold.cpuUs;
    }

    for (const auto& [key, g] : groups)
        std::cerr << "GROUP holds " << g.holds << " wall_sum " << g.wallSum << " wall_max " << g.wallMax << " cpu_sum "
                  << g.cpuSum << " cpu_max " << g.cpuMax << " vcsw " << g.voluntary << " ivcsw " << g.involuntary
                  << " faults " << g.faults << " major " << g.majorFaults << " nested_waits " << g.nestedWaits << " ("
                  << g.nestedWaitUs << " us) lock " << key << "\n";

    for (const auto& wait : BenchLockProbe::waits())
    {
        if (wait.tryOnly || wait.lock == callbackLockNumber)
            continue;

        std::cerr << "WAIT lock " << wait.lock << " " << wait.wallUs << " us\n";

        for (const auto& hold : holds)
        {
            const auto end = hold.startNs + (std::int64_t) (hold.wallUs * 1000.0f);

            if (hold.lock != wait.lock || hold.startNs > wait.endNs || end < wait.endNs - (std::int64_t) (wait.wallUs * 1000.0f) - 1000)
                continue;

            const auto name = juce::File ("/proc/self/task/" + juce::String (hold.thread) + "/comm").loadFileAsString().trim();
            std::cerr << "  HELD by " << name << " wall " << hold.wallUs << " cpu " << hold.cpuUs << " faults "
                      << hold.pageFaults << " major " << hold.majorFaults << " vcsw " << hold.voluntarySwitches
                      << " ivcsw " << hold.involuntarySwitches << " nested " << hold.nestedWaits << " ("
                      << hold.nestedWaitUs << " us) ended " << (double) (end - wait.endNs) / 1000.0 << " us from the wake;"
                      << keyOf (hold) << "\n";
        }
    }
}

// VELAMOR_BENCH_BUSY_THREADS=n: n threads of normal priority spin for the whole run, a busy
// machine made the same way every time.
class BusyThreads
{
public:
    BusyThreads()
    {
        const auto* text = std::getenv ("VELAMOR_BENCH_BUSY_THREADS");
        const auto count = text != nullptr ? std::atoi (text) : 0;

        for (int i = 0; i < count; ++i)
            threads.emplace_back ([this] {
                std::uint64_t n = 0;

                while (! stopping.load (std::memory_order_relaxed))
                    benchmark::DoNotOptimize (++n);
            });
    }

    ~BusyThreads()
    {
        stopping = true;

        for (auto& t : threads)
            t.join();
    }

    int count() const { return (int) threads.size(); }

private:
    std::atomic<bool> stopping { false };
    std::vector<std::thread> threads;
};

void report (benchmark::State& state, const BenchAudioThread& audio, const KrCallbackLockHold::Figures& holds)
{
    const auto during = figuresOf (audio.microsecondsOf (BenchAudioThread::scenario));
    const auto idle = figuresOf (audio.microsecondsOf (BenchAudioThread::idle));

    state.counters["blocks"] = (double) audio.blocksIn (BenchAudioThread::scenario);
    // How late held input came at most, in the host's samples (the whole run of held blocks).
    state.counters["held_run_max_blocks"] = audio.longestHeldRunIn (BenchAudioThread::scenario);
    state.counters["held_late_max_samples"] = audio.longestHeldRunIn (BenchAudioThread::scenario) * BenchAudioThread::blockSize;

    // Slow blocks in which the audio thread itself took a page fault (the xdotool the undo
    // benchmark starts for each click forks this process: its pages are copied on write after).
    for (const auto& [phase, name] : { std::pair { BenchAudioThread::scenario, "over_300us_faulting" },
                                       std::pair { BenchAudioThread::idle, "idle_over_300us_faulting" } })
    {
        const auto times = audio.microsecondsOf (phase);
        const auto faults = audio.pageFaultsOf (phase);
        int count = 0;

        for (size_t i = 0; i < times.size() && i < faults.size(); ++i)
            count += times[i] > slowBlockMicroseconds && faults[i] > 0 ? 1 : 0;

        state.counters[name] = count;
    }

    state.counters["over_300us"] = during.slow;
    state.counters["idle_over_300us"] = idle.slow;
    state.counters["over_1333us"] = during.late;
    state.counters["idle_over_1333us"] = idle.late;
    state.counters["longest_us"] = during.longest;
    state.counters["idle_longest_us"] = idle.longest;
    state.counters["p50_us"] = during.p50;
    state.counters["p99_us"] = during.p99;
    state.counters["idle_p99_us"] = idle.p99;
    state.counters["holds"] = (double) holds.holds;
    state.counters["longest_hold_us"] = (double) holds.longestNanoseconds / 1000.0;
    state.counters["mean_hold_us"] = holds.holds > 0 ? (double) holds.totalNanoseconds / (double) holds.holds / 1000.0 : 0.0;
    state.counters["longest_hold_cpu_us"] = (double) holds.longestCpuNanoseconds / 1000.0;
    state.counters["sched_fifo"] = audio.isRealTime() ? 1 : 0;
    reportHolds (state, "cb_", true);
    reportHolds (state, "other_", false);
    printLocks();
    printHolders();
    state.SetLabel (audio.scheduling().toStdString());
}

enum class Action
{
    loadHostState,
    stepPreset,
    undoOrRedo,
    editInTheEditor,
    askForState,
    fixedWork
};

// A fixed piece of work, about 20 µs of one core on an idle machine, with the calling thread's
// CPU time in it: what the machine makes of a hold's CPU time when nothing in the hold varies.
float fixedWorkCpuMicroseconds()
{
    const auto cpuNow = [] {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec * 1.0e6 + (double) now.tv_nsec / 1000.0;
    };

    const auto start = cpuNow();
    std::uint64_t x = 1;

    for (int i = 0; i < 20000; ++i)
        x = x * 6364136223846793005ull + 1442695040888963407ull;

    benchmark::DoNotOptimize (x);
    return (float) (cpuNow() - start);
}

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

    if (! BenchLockProbe::isActive())
    {
        state.SkipWithError ("the lock probe does not see the process's mutexes (the program's lock functions are not exported?)");
        return;
    }

    const BusyThreads busy;
    std::optional<HostedEditorWindow> editor;

    if (action == Action::undoOrRedo || action == Action::editInTheEditor)
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty() || ! xdotool::available())
        {
            state.SkipWithError ("this benchmark clicks the editor: it needs an X display and xdotool");
            return;
        }

        testing_support::installForgivingXErrorHandler();
        editor.emplace (plugin.get());
    }

    try
    {
        const auto states = action == Action::loadHostState ? statesAfterPresetSteps (plugin) : std::vector<juce::MemoryBlock>();

        if (action == Action::undoOrRedo)
            clickPresetStepsIntoTheHistory (plugin, *editor);

        for (auto _ : state)
        {
            BenchAudioThread audio (plugin.get(), stepController);
            audio.waitForBlocks (BenchAudioThread::warmUp, warmUpBlocks);
            probe.reset();
            BenchLockProbe::reset();
            std::vector<float> fixedWork;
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
                else if (action == Action::askForState)
                {
                    juce::MemoryBlock block;
                    plugin.get().getStateInformation (block);
                }
                else if (action == Action::fixedWork)
                {
                    fixedWork.push_back (fixedWorkCpuMicroseconds());
                }
                else if (action == Action::editInTheEditor)
                {
                    // A pad, the other pad, the next preset: each an edit of the model and a step of
                    // the history, with the editor's views following.
                    const editor_points::P edits[] { editor_points::pad1, editor_points::pad2, editor_points::nextPreset };
                    editor->clickWhilePlaying (edits[i % 3]);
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
            state.counters["busy_threads"] = busy.count();

            if (! fixedWork.empty())
            {
                state.counters["work_cpu_p50_us"] = percentile (fixedWork, 50);
                state.counters["work_cpu_p99_us"] = percentile (fixedWork, 99);
                state.counters["work_cpu_max_us"] = percentile (fixedWork, 100);
            }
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

// editorEditsWhilePlaying: the editor open and edited, 200 clicks as fast as they are handled
// (at least 20 ms apart): the first pad, the second pad (each selected, played and a step of the
// history) and the header's next arrow (a preset loaded as a step of the history), in turn. Needs
// an X display (the hosted editor is clicked with xdotool).
void editorEditsWhilePlaying (benchmark::State& state) { whilePlaying (state, Action::editInTheEditor); }

// stateRequestsWhilePlaying: the host asks for the plug-in's state 200 times, 20 ms apart, on its
// message thread, as a host does to save a project or to mark it changed.
void stateRequestsWhilePlaying (benchmark::State& state) { whilePlaying (state, Action::askForState); }

// fixedWorkWhilePlaying: the same fixed piece of work 200 times, 20 ms apart, on the message
// thread, timed in its CPU time (work_cpu_*): the spread the machine alone gives to a hold's CPU
// time in the same conditions.
void fixedWorkWhilePlaying (benchmark::State& state) { whilePlaying (state, Action::fixedWork); }
} // namespace

BENCHMARK (hostStateLoadsWhilePlaying)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK (presetStepsWhilePlaying)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK (undoRedoWhilePlaying)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK (editorEditsWhilePlaying)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK (stateRequestsWhilePlaying)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK (fixedWorkWhilePlaying)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
