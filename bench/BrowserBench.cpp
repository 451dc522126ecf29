#include "BenchLibrary.h"
#include "BenchMessageLoop.h"
#include "KrPagesStage.h"
#include <benchmark/benchmark.h>

namespace
{
// The header and pages of a program instance whose library is the benchmark's 1000 presets, on
// this thread, which becomes the message thread for the run: the browser's work happens there.
struct BrowserBench
{
    BrowserBench()
    {
        stage.getLibrary().setLibraryPath (benchLibrary().folder);
        stage.getLibrary().rescanPresets();
    }

    KrLibraryPanel& page() { return stage.getLibraryPanel(); }

    // What the user sees of the page: one full paint with the software renderer.
    void paintPage()
    {
        juce::Graphics g (image);
        page().paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (300, 300));
    }

    // One key typed into the search field, until the list shows the new filter.
    void typeKey (juce::juce_wchar key)
    {
        auto& editor = page().getSearchBox().getEditor();
        editor.keyPressed (juce::KeyPress ((int) key, {}, key));
        const auto expected = editor.getText();

        while (stage.getLibrary().getSearchFilterText() != expected)
            juce::dispatchNextMessageOnSystemQueue (true);

        paintPage();
    }

    const BenchAsApplication application;
    const juce::ScopedJuceInitialiser_GUI juce;
    KrPagesStage stage;
    juce::Image image { juce::Image::ARGB, 900, 704, true, juce::SoftwareImageType() };
};

// Counts the library's list notifications.
struct ListChanges : KrLibraryManager::Listener
{
    void presetListChanged() override { ++count; }
    int count = 0;
};

// What one opening of the browser costs the message thread.
struct OpeningCost
{
    double busyMs = 0;     // the thread's time in every message it handled until the list was shown
    double longestMs = 0;  // the longest of them: the longest the editor could not answer
    double toListedMs = 0; // wall time from the click to the new list shown
};

// Opens the browser (closed first) and runs the message loop until it shows the list its
// opening's scan found, timing every message the thread handles meanwhile: the opening and its
// paint, the list's handover, the paint after it.
OpeningCost openAndWaitForTheList (BrowserBench& bench)
{
    auto& manager = bench.stage.getManager();
    auto& library = bench.stage.getLibrary();
    manager.setShowLibraryPanel (false);
    dispatchPendingMessages();

    ListChanges changes;
    library.addListener (&changes);
    OpeningCost cost;

    // Runs the work and counts its time when it did something (an idle poll of the queue is not
    // the thread's work).
    const auto timed = [&cost] (auto&& work) {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto didWork = work();
        const auto spent = millisecondsSince (start);

        if (didWork)
        {
            cost.busyMs += spent;
            cost.longestMs = juce::jmax (cost.longestMs, spent);
        }

        return didWork;
    };
    const auto paint = [&bench] {
        bench.paintPage();
        return true;
    };

    const auto click = juce::Time::getMillisecondCounterHiRes();

    timed ([&] {
        manager.setShowLibraryPanel (true);
        return paint();
    });

    while (changes.count == 0)
        if (! timed ([] { return juce::dispatchNextMessageOnSystemQueue (true); }))
            juce::Thread::sleep (1);

    timed (paint);
    cost.toListedMs = millisecondsSince (click);
    library.removeListener (&changes);
    return cost;
}

void reportOpenings (benchmark::State& state, BrowserBench& bench, int numPresets)
{
    OpeningCost last;

    for (auto _ : state)
    {
        last = openAndWaitForTheList (bench);
        state.SetIterationTime (last.busyMs / 1000.0);
    }

    state.counters["longest_ms"] = last.longestMs;
    state.counters["to_listed_ms"] = last.toListedMs;

    if (bench.page().getPresetsList().getNumRows() != numPresets)
        state.SkipWithError ("not every preset was listed");
}

// Opening the preset browser on the 1000 presets, until it lists what its rescan of the folder
// found: the page becomes visible, the folder is scanned, the lists are filled, the page lays
// itself out and paints. The time is the message thread's (see openAndWaitForTheList).
void openBrowser (benchmark::State& state)
{
    BrowserBench bench;

    // The first opening also lays out the fonts' glyphs and finds the files out of the cache.
    state.counters["first_open_ms"] = openAndWaitForTheList (bench).busyMs;
    reportOpenings (state, bench, BenchLibrary::numPresets);
}

// The same on a library of N small presets, listed once before (as at start).
void openBrowserOnLargeLibrary (benchmark::State& state)
{
    const auto& presets = benchLargeLibrary ((int) state.range (0));
    BrowserBench bench;
    bench.stage.getLibrary().setLibraryPath (presets.folder);
    bench.stage.getLibrary().rescanPresets();
    reportOpenings (state, bench, presets.numPresets);
}

// Typing a five-letter search into the open browser, key by key: each key re-filters the
// scanned list, refreshes the visible rows and repaints the page. The time is per key.
void typeSearch (benchmark::State& state)
{
    BrowserBench bench;
    bench.stage.getManager().setShowLibraryPanel (true);
    const juce::String word ("blues");
    auto& editor = bench.page().getSearchBox().getEditor();

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (auto key : word)
            bench.typeKey (key);

        state.SetIterationTime (millisecondsSince (start) / 1000.0 / word.length());

        editor.clear();
        dispatchPendingMessages();
    }

    state.counters["rows_left"] = (double) bench.page().getPresetsList().getNumRows();
}

// Selecting a preset whose file holds a 5 MB description (0: one unbroken word, 1: ordinary
// words) in the open browser, beside the 1000 presets: the information pane shows it, then the
// page's paint. Between two timed selections an ordinary preset is selected.
void selectHugeDescription (benchmark::State& state)
{
    BrowserBench bench;
    auto& library = bench.stage.getLibrary();
    library.setLibraryPath (benchHostileLibrary().folder);
    bench.stage.getManager().setShowLibraryPanel (true);
    const auto huge = state.range (0) == 0 ? BenchHostileLibrary::unbrokenName : BenchHostileLibrary::wordsName;
    const auto ordinary = benchLibrary().names[0];

    for (auto _ : state)
    {
        library.setSelectPreset (ordinary);
        bench.paintPage();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        library.setSelectPreset (huge);
        bench.paintPage();
        state.SetIterationTime (millisecondsSince (start) / 1000.0);
    }

    state.counters["shown_characters"] = (double) bench.page().getPresetInfo().getDescriptionField().getText().length();
}
} // namespace

BENCHMARK (openBrowserOnLargeLibrary)->Arg (10000)->Arg (100000)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (openBrowser)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (typeSearch)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (selectHugeDescription)->Arg (0)->Arg (1)->UseManualTime()->Unit (benchmark::kMillisecond);
