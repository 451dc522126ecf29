#include "BenchMessageLoop.h"
#include "KrEditorStage.h"
#include "KrPictureLook.h"
#include "KrRepaintCounter.h"
#include "app/KrProcessor.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sys/resource.h>

namespace
{
constexpr int largest = 100000; // asks for more than any display allows: the editor's maximum

// The editor needs an X display (its size limits come from the screen) and this thread as the
// message thread, as in a host.
bool canRun (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X display: run the benchmarks under xvfb-run");
        return false;
    }

    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        state.SkipWithError ("another message thread is running: run this benchmark alone");
        return false;
    }

    return true;
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

// Per thread of the process: its name, the time it ran (ns) and how often it woke up. Run time
// and wake-ups name the thread that costs, whatever else the machine is doing.
struct ThreadUse
{
    double runNs = 0;
    double wakeUps = 0;
};

std::map<juce::String, ThreadUse> threadUse()
{
    std::map<juce::String, ThreadUse> use;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto name = task.getChildFile ("comm").loadFileAsString().trim() + " " + task.getFileName();
        auto& entry = use[name];
        entry.runNs = task.getChildFile ("schedstat").loadFileAsString().upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
        juce::StringArray status;
        task.getChildFile ("status").readLines (status);

        for (const auto& line : status)
            if (line.startsWith ("voluntary_ctxt_switches:"))
                entry.wakeUps = line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();
    }

    return use;
}

void printThreadUse (const std::map<juce::String, ThreadUse>& before, double wallSeconds)
{
    for (const auto& [name, after] : threadUse())
    {
        const auto found = before.find (name);
        const auto start = found != before.end() ? found->second : ThreadUse {};
        const auto cpuPercent = (after.runNs - start.runNs) / 1.0e7 / wallSeconds;
        const auto wakeUps = (after.wakeUps - start.wakeUps) / wallSeconds;

        if (cpuPercent > 0.005 || wakeUps > 0.5)
            std::cerr << "  " << name << ": " << juce::String (cpuPercent, 3) << " % of a core, "
                      << juce::String (wakeUps, 1) << " wake-ups/s" << std::endl;
    }
}

// What the user sees of the editor: one full paint of it and every page on it with the software
// renderer.
void paintWhole (juce::Component& editor, juce::Image& image)
{
    juce::Graphics g (image);
    editor.paintEntireComponent (g, false);
    benchmark::DoNotOptimize (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2));
}

juce::Image imageFor (const juce::Component& c)
{
    return { juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType() };
}

// Opening the plug-in's editor as a host does, on an instance that exists already: the editor
// is made (every page, the look, the layout) and painted once at the default size.
void openEditor (benchmark::State& state)
{
    const BenchAsApplication application;
    const juce::ScopedJuceInitialiser_GUI juce;

    if (! canRun (state))
        return;

    KrEditorStage stage (KrEditorStage::Build::plugin, 900, 810);
    auto image = imageFor (stage.getEditor());

    const auto open = [&] {
        stage.closeEditor();
        dispatchPendingMessages();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        stage.reopenEditor();
        paintWhole (stage.getEditor(), image);
        return millisecondsSince (start);
    };

    // The first opening in a process also lays out the fonts' glyphs and loads the icons.
    state.counters["first_open_ms"] = open();

    for (auto _ : state)
        state.SetIterationTime (open() / 1000.0);
}

// One full repaint of the open editor, at the default size (/0) and the display's largest
// (/1), in the factory look (/.../0) and the light look (/.../1).
void repaintEditor (benchmark::State& state)
{
    const BenchAsApplication application;
    const juce::ScopedJuceInitialiser_GUI juce;

    if (! canRun (state))
        return;

    const auto size = state.range (0) == 0 ? 900 : largest;
    const auto& look = pictureLooks()[(size_t) state.range (1)];
    KrEditorStage stage (KrEditorStage::Build::plugin, size, size * 9 / 10);
    stage.setLook (look.background, look.main);
    dispatchPendingMessages();

    auto& editor = stage.getEditor();
    auto image = imageFor (editor);
    paintWhole (editor, image);

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        paintWhole (editor, image);
        state.SetIterationTime (millisecondsSince (start) / 1000.0);
    }

    state.counters["width"] = editor.getWidth();
    state.counters["height"] = editor.getHeight();
    state.SetLabel (look.name.toStdString());
}

enum IdleScene
{
    emptyWindow = 0, // a plug-in instance and an empty window of the editor's size: the floor
    pluginEditor = 1,
    standaloneEditor = 2,
    bareWindow = 3 // JUCE's window alone, without an instance: what no editor can go below
};

struct BareWindow : juce::Component
{
    BareWindow() { setSize (900, 810); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

struct EmptyInstance : BareWindow
{
    KrProcessor processor;
};

// The CPU the process uses over 10 s of wall time while an open editor sits idle in a window
// (the message loop waiting for messages), in percent of one core, and the repaints it asks
// for per second.
void idleEditorCpu (benchmark::State& state)
{
    const BenchAsApplication application;
    const juce::ScopedJuceInitialiser_GUI juce;

    if (! canRun (state))
        return;

    const auto scene = (IdleScene) state.range (0);
    std::unique_ptr<juce::Component> content;

    if (scene == emptyWindow)
        content = std::make_unique<EmptyInstance>();
    else if (scene == bareWindow)
        content = std::make_unique<BareWindow>();
    else
        content = std::make_unique<KrEditorStage> (scene == pluginEditor ? KrEditorStage::Build::plugin
                                                                         : KrEditorStage::Build::standalone,
                                                   900, 810);

    content->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    content->setTopLeftPosition (20, 20);
    content->setVisible (true);
    runMessageLoop (1000); // shown, painted, and past the editor's first display check

    for (auto _ : state)
    {
        KrRepaintCounter repaints (*content);
        const auto threadsBefore = threadUse();
        const auto cpuBefore = processCpuSeconds();
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        runMessageLoop (10000);
        const auto cpu = processCpuSeconds() - cpuBefore;
        const auto wall = millisecondsSince (wallBefore) / 1000.0;

        state.SetIterationTime (wall);
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["repaints_per_s"] = repaints.total() / wall;

        if (std::getenv ("VELAMOR_BENCH_THREADS") != nullptr)
            printThreadUse (threadsBefore, wall);

        if (repaints.total() > 0)
            std::cerr << "repainted: " << repaints.describe() << std::endl;
    }

    const char* labels[] = { "empty window", "plug-in editor", "standalone editor", "bare window" };
    state.SetLabel (labels[scene]);
}
} // namespace

BENCHMARK (openEditor)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (repaintEditor)->ArgsProduct ({ { 0, 1 }, { 0, 1 } })->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (idleEditorCpu)->DenseRange (emptyWindow, bareWindow)->Iterations (1)->Repetitions (3)->UseManualTime()->Unit (benchmark::kSecond);
