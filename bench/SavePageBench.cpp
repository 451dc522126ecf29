#include "BenchLibrary.h"
#include "BenchMessageLoop.h"
#include "KrPagesStage.h"
#include "library/KrThreadPool.h"
#include <benchmark/benchmark.h>
#include <functional>
#include <sys/stat.h>

namespace
{
// What a piece of the page's work cost the message thread.
struct MessageThreadCost
{
    double busyMs = 0;    // its processor time in every message that did something
    double longestMs = 0; // the longest of them
    double wallMs = 0;    // from the start to the end of the work, waits included

    void add (double ms)
    {
        busyMs += ms;
        longestMs = juce::jmax (longestMs, ms);
    }
};

// The save page of a program instance whose library is a large library of N small presets (as
// `startToListed`), on the screen, listed once, on the benchmark's thread as the message thread:
// the page's checks run there, as in the editor. Another program then writes one preset into one
// of the library's folders, so the listing the library holds is behind the disk.
struct SavePageBench
{
    explicit SavePageBench (int count) : presets (benchLargeLibrary (count))
    {
        stage.addToDesktop (0);
        stage.setVisible (true);
        library().setLibraryPath (presets.folder);
        library().rescanPresets();
        stage.getManager().setShowSavePresetPanel (true);
        dispatchPendingMessages();
    }

    ~SavePageBench()
    {
        settle();
        stage.removeFromDesktop();

        for (const auto& file : written)
            file.deleteFile();
    }

    KrLibraryManager& library() { return stage.getLibrary(); }
    KrSavePresetPanel& page() { return stage.getSavePanel(); }

    // A preset written by another program, in a folder the listing read, once the file system's
    // clock has passed the folder's time of change (so the change shows in it).
    void writeFromOutside()
    {
        const auto file = presets.folder.getChildFile ("Author 7").getChildFile ("Outside " + juce::String (written.size()) + ".krvl");
        const auto probe = presets.folder.getSiblingFile ("velamor-bench-clock-probe");
        struct stat folderInfo;
        ::stat (file.getParentDirectory().getFullPathName().toRawUTF8(), &folderInfo);

        while (! testing_support::fileClockHasPassed (folderInfo, probe))
        {}

        probe.deleteFile();
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KrPresetTag name=\"Outside "
                              + juce::String (written.size()) + "\" author=\"Elsewhere\" favorite=\"0\"><chordsModel/></KrPresetTag>\n");
        written.add (file);
    }

    // Runs the message loop until done() holds and nothing is left queued, timing every message
    // that did something (an idle poll of the queue is not the thread's work).
    MessageThreadCost runUntil (const std::function<bool()>& done, const std::function<void()>& start = {})
    {
        MessageThreadCost cost;
        const auto began = juce::Time::getMillisecondCounterHiRes();

        if (start != nullptr)
        {
            const auto cpu = threadProcessorMs();
            start();
            cost.add (threadProcessorMs() - cpu);
        }

        for (;;)
        {
            const auto cpu = threadProcessorMs();

            if (juce::dispatchNextMessageOnSystemQueue (true))
                cost.add (threadProcessorMs() - cpu);
            else if (done())
                break;
            else
                juce::Thread::sleep (1);
        }

        cost.wallMs = millisecondsSince (began);
        return cost;
    }

    // Until the pool has nothing left of the library's and what it posted has run: the next
    // measurement starts from a quiet instance.
    void settle()
    {
        auto& pool = stage.getManager().getThreadPool();
        runUntil ([&] { return pool.getNumJobs() == 0 && ! library().isBackgroundScanPending(); });
        runMessageLoop (250); // the posted calls' pump polls every 100 ms at the slowest
        dispatchPendingMessages();
    }

    const BenchAsApplication application;
    const juce::ScopedJuceInitialiser_GUI juce;
    const BenchLargeLibrary& presets;
    KrPagesStage stage;
    juce::Array<juce::File> written;
};

void report (benchmark::State& state, const MessageThreadCost& last)
{
    state.counters["longest_ms"] = last.longestMs;
    state.counters["wall_ms"] = last.wallMs;
}

// One key typed into the save page's name field after another program wrote a preset into the
// library: the field's filter, its change message and the page's check of the name, which
// decides what the SAVE button says. The time is the message thread's processor time.
void savePageKeystroke (benchmark::State& state)
{
    SavePageBench bench ((int) state.range (0));
    auto& field = bench.page().getNameField();
    field.setText ("Fresh", true);
    MessageThreadCost last;

    for (auto _ : state)
    {
        bench.settle();
        bench.writeFromOutside();
        field.moveCaretToEnd();
        const auto expected = field.getText() + "x";
        last = bench.runUntil ([&] { return field.getText() == expected; },
                               [&] { field.keyPressed (juce::KeyPress ('x', {}, 'x')); });
        state.SetIterationTime (last.busyMs / 1000.0);
    }

    report (state, last);
}

// A change of the library's list (here of its sort order, which tells the listeners and changes
// nothing else) after another program wrote a preset into the library: the save page checks the
// name it holds again.
void savePageListChange (benchmark::State& state)
{
    SavePageBench bench ((int) state.range (0));
    bench.page().getNameField().setText ("Fresh", true);
    MessageThreadCost last;

    for (auto _ : state)
    {
        bench.settle();
        bench.writeFromOutside();
        last = bench.runUntil ([] { return true; },
                               [&] { bench.library().setSortPresetsByType (sortByAuthorThenName); });
        state.SetIterationTime (last.busyMs / 1000.0);
    }

    report (state, last);
}

// SAVE clicked with a free name after another program wrote a preset into the library, until the
// preset is written and the page has closed: whatever the click and what it waits for cost the
// message thread (a listing of the library, wherever it runs, and its arrival).
void savePageSaveClick (benchmark::State& state)
{
    SavePageBench bench ((int) state.range (0));
    auto& manager = bench.stage.getManager();
    MessageThreadCost last;

    for (auto _ : state)
    {
        const auto name = "Saved " + juce::String (bench.written.size());
        const auto target = bench.presets.folder.getChildFile (name + ".krvl");
        manager.setShowSavePresetPanel (true);
        bench.page().getNameField().setText (name, true);
        bench.settle();
        bench.writeFromOutside();
        last = bench.runUntil ([&] { return target.existsAsFile() && ! manager.showSavePresetPanel; },
                               [&] { bench.page().getSaveButton().triggerClick(); });
        bench.written.add (target);
        state.SetIterationTime (last.busyMs / 1000.0);
    }

    report (state, last);
}
} // namespace

BENCHMARK (savePageKeystroke)->Arg (100000)->Iterations (3)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (savePageListChange)->Arg (100000)->Iterations (3)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (savePageSaveClick)->Arg (100000)->Iterations (3)->UseManualTime()->Unit (benchmark::kMillisecond);
