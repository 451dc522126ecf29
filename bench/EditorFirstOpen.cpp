#include "EditorFirstOpen.h"
#include "BenchMessageLoop.h"
#include "app/KrProcessor.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <iostream>
#include <malloc.h>
#include <map>

namespace
{
// Bytes the process holds on glibc's heap: small blocks from the arenas plus the large ones
// malloc maps on their own (an image of a few megabytes is one of those).
double heapInUse()
{
    const auto info = mallinfo2();
    return (double) (info.uordblks + info.hblkhd);
}

struct Opening
{
    double createMs = 0, paintMs = 0, heapAfterCreate = 0, heapAfterPaint = 0;
};

// A host's opening: createEditor, then the editor's first paint (here into an image with the
// software renderer, which a window of the host would do next).
Opening open (KrProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor>& editor, juce::Image& image)
{
    Opening opening;
    const auto heapBefore = heapInUse();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    editor.reset (processor.createEditor());
    opening.createMs = millisecondsSince (start);
    opening.heapAfterCreate = heapInUse() - heapBefore;

    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }

    opening.paintMs = millisecondsSince (start) - opening.createMs;
    opening.heapAfterPaint = heapInUse() - heapBefore;
    return opening;
}

void close (KrProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    dispatchPendingMessages();
}

// The figures of one child process, read from its line "key=value key=value ...".
std::map<std::string, double> runChild()
{
    juce::ChildProcess child;
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    if (! child.start (juce::StringArray { exe, editorFirstOpenArgument }, juce::ChildProcess::wantStdOut))
        return {};

    const auto output = child.readAllProcessOutput();

    if (! child.waitForProcessToFinish (60000) || child.getExitCode() != 0)
        return {};

    std::map<std::string, double> figures;

    for (const auto& token : juce::StringArray::fromTokens (output.fromLastOccurrenceOf ("first_open", false, false), true))
        if (token.contains ("="))
            figures[token.upToFirstOccurrenceOf ("=", false, false).toStdString()] =
                token.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();

    return figures;
}

// The editor's first opening in a fresh process, one child process per repetition: the time of
// createEditor and of the first paint (the figure is both together), and the heap the opening
// adds (glibc's mallinfo2) after createEditor, after the first paint and once the editor is
// closed again. The second opening in the same process is reported beside it.
void editorFirstOpen (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X display: run the benchmarks under xvfb-run");
        return;
    }

    for (auto _ : state)
    {
        const auto figures = runChild();

        if (figures.count ("create_ms") == 0)
        {
            state.SkipWithError ("the child process measuring the first opening failed");
            return;
        }

        state.SetIterationTime ((figures.at ("create_ms") + figures.at ("paint_ms")) / 1000.0);

        for (const auto& [name, value] : figures)
            state.counters[name] = value;
    }
}
} // namespace

int runEditorFirstOpen()
{
    // Treated as an application while the X connection is made (JUCE's forgiving X error
    // handlers), then as a host's plug-in.
    juce::JUCEApplicationBase::createInstance = &BenchAsApplication::noApplication;
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::Desktop::getInstance().getDisplays();
    juce::JUCEApplicationBase::createInstance = nullptr;

    auto processor = std::make_unique<KrProcessor>();
    juce::Image image (juce::Image::ARGB, 900, 810, true, juce::SoftwareImageType());
    runMessageLoop (300); // the instance's own start-up work settles before anything is measured

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const auto heapBefore = heapInUse();
    const auto first = open (*processor, editor, image);
    close (*processor, editor);
    const auto heapAfterClose = heapInUse() - heapBefore;
    const auto second = open (*processor, editor, image);
    close (*processor, editor);
    processor.reset();

    constexpr auto mebibyte = 1024.0 * 1024.0;
    std::cout << "first_open"
              << " create_ms=" << first.createMs << " paint_ms=" << first.paintMs
              << " heap_create_mib=" << first.heapAfterCreate / mebibyte
              << " heap_open_mib=" << first.heapAfterPaint / mebibyte << " heap_closed_mib=" << heapAfterClose / mebibyte
              << " second_create_ms=" << second.createMs << " second_paint_ms=" << second.paintMs << std::endl;
    return 0;
}

BENCHMARK (editorFirstOpen)->Iterations (1)->Repetitions (7)->DisplayAggregatesOnly (true)->UseManualTime()->Unit (benchmark::kMillisecond);
