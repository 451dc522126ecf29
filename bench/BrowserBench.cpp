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

// Opening the preset browser on 1000 presets: the page becomes visible, rescans the library
// folder, fills the lists and lays itself out; then its first paint.
void openBrowser (benchmark::State& state)
{
    BrowserBench bench;
    auto& manager = bench.stage.getManager();

    const auto open = [&] {
        manager.setShowLibraryPanel (false);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        manager.setShowLibraryPanel (true);
        bench.paintPage();
        return millisecondsSince (start);
    };

    // The first opening also lays out the fonts' glyphs and finds the files out of the cache.
    state.counters["first_open_ms"] = open();

    for (auto _ : state)
        state.SetIterationTime (open() / 1000.0);

    if (bench.page().getPresetsList().getNumRows() != BenchLibrary::numPresets)
        state.SkipWithError ("not every preset was listed");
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

BENCHMARK (openBrowser)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (typeSearch)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (selectHugeDescription)->Arg (0)->Arg (1)->UseManualTime()->Unit (benchmark::kMillisecond);
