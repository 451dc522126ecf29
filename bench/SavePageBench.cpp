#include "BenchLibrary.h"
#include "BenchMessageLoop.h"
#include "KrPagesStage.h"
#include "library/KrThreadPool.h"
#include <atomic>
#include <benchmark/benchmark.h>
#include <functional>
#include <sys/stat.h>
#include <thread>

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
    explicit SavePageBench (int count, int folders = 100) : presets (benchLargeLibrary (count, folders))
    {
        stage.addToDesktop (0);
        stage.setVisible (true);
        library().setLibraryPath (presets.folder);
        const auto began = juce::Time::getMillisecondCounterHiRes();
        library().rescanPresets();
        listingMs = millisecondsSince (began);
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
    double listingMs = 0; // one listing of the library, on this thread
};

// Another program (a sync client, another instance) that makes and removes a small file in one
// of the library's folders every second, from its start until it is destroyed.
class OtherProgramWriting
{
public:
    explicit OtherProgramWriting (const juce::File& folder)
        : file (folder.getChildFile ("sync.part")),
          thread ([this] {
              while (! stop)
              {
                  file.replaceWithText ("x");
                  juce::Thread::sleep (10);
                  file.deleteFile();

                  for (int i = 0; i < 99 && ! stop; ++i)
                      juce::Thread::sleep (10);
              }
          })
    {
    }

    ~OtherProgramWriting()
    {
        stop = true;
        thread.join();
    }

private:
    const juce::File file;
    std::atomic<bool> stop { false };
    std::thread thread;
};

void report (benchmark::State& state, const MessageThreadCost& last)
{
    state.counters["longest_ms"] = last.longestMs;
    state.counters["wall_ms"] = last.wallMs;
}

// Types one key at each iteration, after another program wrote a preset, and reports the last.
void typeAfterOutsideWrites (benchmark::State& state, SavePageBench& bench)
{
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

// One key typed into the save page's name field after another program wrote a preset into the
// library: the field's filter, its change message and the page's check of the name, which
// decides what the SAVE button says. The time is the message thread's processor time.
void savePageKeystroke (benchmark::State& state)
{
    SavePageBench bench ((int) state.range (0));
    typeAfterOutsideWrites (state, bench);
}

// The same key over a library of as many presets in many more folders (the second argument):
// what looks at every folder the listing read costs more with every folder.
void savePageKeystrokeManyFolders (benchmark::State& state)
{
    SavePageBench bench ((int) state.range (0), (int) state.range (1));
    typeAfterOutsideWrites (state, bench);
    state.counters["listing_ms"] = bench.listingMs;
}

// A save (SAVE clicked on the page with a free name), a rename or a duplicate (the third argument:
// 0, 1, 2) while another program changes one of the library's folders every second: the time is
// the wall time from the click to the file written (given up after 60 s: landed 0), busy_ms the
// message thread's processor time meanwhile. Before each, the name is typed over a second and a
// half (the page checks it at each key, as the list's row menu looks when it opens).
void operationWhileAnotherProgramWrites (benchmark::State& state)
{
    SavePageBench bench ((int) state.range (0), (int) state.range (1));
    auto& manager = bench.stage.getManager();
    auto& library = bench.library();
    auto& field = bench.page().getNameField();
    const auto operation = (int) state.range (2);
    MessageThreadCost last;
    auto landed = true;
    int round = 0;

    for (auto _ : state)
    {
        bench.settle();
        const auto& listed = library.getAllPresets();
        const auto source = listed[(size_t) (100 * operation + round)].name;
        const auto sourceFile = juce::File (library.getPresetFilePath (source));
        const auto name = "Typed " + juce::String (round++);
        const auto target = operation == 0   ? bench.presets.folder.getChildFile (name + ".krvl")
                            : operation == 1 ? sourceFile.getSiblingFile (name + ".krvl")
                                             : bench.presets.folder.getChildFile (source + " Copy.krvl");
        const auto done = [&] { return target.existsAsFile() && ! manager.showSavePresetPanel; };

        manager.setShowSavePresetPanel (true);
        field.setText ({}, true);
        const OtherProgramWriting other (bench.presets.folder.getChildFile ("Author 3"));

        for (auto c : name)
        {
            field.moveCaretToEnd();
            field.keyPressed (juce::KeyPress ((int) c, {}, c));
            runMessageLoop (1500 / name.length());
        }

        // The typed name whole, whatever the field made of the keys on a reopened page.
        field.setText (name, true);
        runMessageLoop (50);

        const auto began = juce::Time::getMillisecondCounterHiRes();
        last = bench.runUntil (
            [&] { return done() || millisecondsSince (began) > 60000.0; },
            [&] {
                if (operation == 0)
                    bench.page().getSaveButton().triggerClick();
                else if (operation == 1)
                    library.renamePreset (library.indexOfPresetWithName (source), name);
                else
                    library.duplicatePreset (source);

                if (operation != 0)
                    manager.setShowSavePresetPanel (false);
            });
        landed = landed && done();
        bench.written.add (target);
        state.SetIterationTime (last.wallMs / 1000.0);
    }

    state.counters["busy_ms"] = last.busyMs;
    state.counters["longest_ms"] = last.longestMs;
    state.counters["landed"] = landed ? 1 : 0;
    state.counters["listing_ms"] = bench.listingMs;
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
BENCHMARK (savePageKeystrokeManyFolders)->Args ({ 100000, 20000 })->Iterations (3)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (operationWhileAnotherProgramWrites)
    ->ArgsProduct ({ { 100000 }, { 20000 }, { 0, 1, 2 } })
    ->Iterations (2)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);
BENCHMARK (savePageListChange)->Arg (100000)->Iterations (3)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (savePageSaveClick)->Arg (100000)->Iterations (3)->UseManualTime()->Unit (benchmark::kMillisecond);
