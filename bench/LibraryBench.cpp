#include "BenchLibrary.h"
#include "BenchMessageThread.h"
#include "app/KrManager.h"
#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/tables/ApplicationFolders.h"
#include "engine/tables/EmbeddedResources.h"
#include "engine/tables/FactoryPresets.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrMessageThreadPump.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrLibraryManager.h"
#include "library/KrThreadPool.h"
#include "library/KrUserDialogs.h"
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <functional>
#include <future>
#include <optional>
#include <thread>

using tables::factoryPresetFiles;
using tables::factoryPresetName;

namespace
{
// A program instance whose library is the benchmark's 1000 presets.
struct BenchInstance
{
    BenchInstance() { library.setLibraryPath (presets.folder); }

    const BenchMessageThread messages; // before the instance and gone after it
    BenchLibrary& presets = benchLibrary();
    EndsUnderMessageLock<KrProcessor> processor;
    KrLibraryManager& library = processor.getManager().getLibraryManager();
};

// A full rescan of the 1000 presets, as each file operation and the browser's opening do.
void scanLibrary (benchmark::State& state)
{
    BenchInstance instance;
    auto& library = instance.library;

    for (auto _ : state)
        library.rescanPresets();

    if (library.getAllPresets().size() != (size_t) BenchLibrary::numPresets)
        state.SkipWithError ("not every preset was listed");

    state.SetItemsProcessed (state.iterations() * BenchLibrary::numPresets);
}

// The same scan with hostile files beside the 1000 presets: 5 MB names, authors and
// descriptions, a million references in a name, a preset cut off inside its chord set.
void scanLibraryWithHostileFiles (benchmark::State& state)
{
    BenchInstance instance;
    auto& library = instance.library;
    library.setLibraryPath (benchHostileLibrary().folder);

    for (auto _ : state)
        library.rescanPresets();

    if (library.getAllPresets().size() != (size_t) BenchHostileLibrary::numListed)
        state.SkipWithError ("the hostile files were not listed as expected");
}

// The reader every document from outside passes, over one factory preset in memory, building
// the whole tree as a load does.
void readPresetDocument (benchmark::State& state)
{
    int size = 0;
    const auto* data = tables::lookupEmbeddedResource (factoryPresetFiles.front().resourceName, size);

    for (auto _ : state)
        if (tables::parseXmlText (data, (size_t) size) == nullptr)
            state.SkipWithError ("a factory preset was refused");

    state.SetBytesProcessed (state.iterations() * size);
}

// A scan of a library of one file larger than any preset (BenchLargeFiles): a file beyond the
// limit of a document from outside is refused unread; one within it is read once, keeping only
// what the entry takes.
void scanLargeFile (benchmark::State& state)
{
    BenchInstance instance;
    auto& library = instance.library;
    library.setLibraryPath (benchLargeFiles().library ((int) state.range (0)));

    for (auto _ : state)
        library.rescanPresets();

    state.SetLabel (BenchLargeFiles::libraryNames[state.range (0)]);
}

// The favourite's star clicked on a preset whose file is hostile (0: a million references in its
// author, 1: a 50 MB name, 2: 50 MB of random bytes): the edit reads the file again. The file
// is put back before each click (untimed), as the edit rewrites a file it can read.
void editHostileFile (benchmark::State& state)
{
    BenchInstance instance;
    auto& library = instance.library;
    auto& large = benchLargeFiles();
    const juce::File sources[] { large.references(), large.file (0), large.file (1) };
    const auto folder = large.folder.getChildFile ("edited");
    const auto preset = folder.getChildFile ("Hostile.krvl");
    folder.createDirectory();
    library.setLibraryPath (folder);

    for (auto _ : state)
    {
        state.PauseTiming();
        sources[state.range (0)].copyFileTo (preset);
        state.ResumeTiming();
        library.setPresetFavorite ("Hostile");
    }

    folder.deleteRecursively();
}

// Read under the chords model's lock, which the load job holds while it applies a preset.
bool modelHoldsScale (KrProcessor& processor, int scale)
{
    const juce::ScopedLock sl (processor.getManager().getChordsModel().getLock());
    return processor.getManager().getChordsModel().getScale().getScaleIndex() == scale;
}

int factoryRowOf (const juce::String& name)
{
    for (size_t i = 0; i < factoryPresetFiles.size(); ++i)
        if (factoryPresetName (factoryPresetFiles[i]) == name)
            return (int) i;

    return -1;
}

// From the request, made on the message thread as a click in the preset list makes it, to the
// chords model holding the preset: the file lookup among the 1000, the job on the pool, the
// parse and the apply under the callback lock. Alternates between two presets whose scales
// differ (the blues scale and Japanese B), which tells when the model holds each.
void loadPreset (benchmark::State& state)
{
    BenchInstance instance;
    auto& presets = instance.presets;
    auto& processor = instance.processor;
    auto& library = instance.library;
    library.rescanPresets();

    const std::pair<int, int> rowsAndScales[] { { factoryRowOf ("Blues Roots"), 17 }, { factoryRowOf ("Komorebi Flow"), 49 } };
    int next = 0;

    for (auto _ : state)
    {
        const auto [row, scale] = rowsAndScales[next++ % 2];
        const auto name = presets.names[row];
        juce::MessageManager::callAsync ([&library, name] { library.loadPresetWithName (name); });

        while (! modelHoldsScale (processor, scale))
            std::this_thread::yield();
    }

    // Let the last completion arrive before the instance goes.
    while (library.getCurrentPresetName() != presets.names[rowsAndScales[(next - 1) % 2].first])
        std::this_thread::yield();
}
// The defaults file naming a library folder while it lives; the one before comes back afterwards.
class BenchDefaultsFile
{
public:
    explicit BenchDefaultsFile (const juce::File& libraryFolder)
    {
        if (file.existsAsFile())
            file.loadFileAsData (previous);

        juce::XmlElement root (KrIds::stateIdentifier);
        root.setAttribute ("pv", "1.0.0");
        auto* settings = root.createNewChildElement ("pluginDefaultStateXML");
        settings->setAttribute ("updateAlertActive", 0);
        settings->setAttribute ("presetPath", libraryFolder.getFullPathName());
        file.getParentDirectory().createDirectory();
        root.writeTo (file);
    }

    ~BenchDefaultsFile()
    {
        if (previous.isEmpty())
            file.deleteFile();
        else
            file.replaceWithData (previous.getData(), previous.getSize());
    }

private:
    const juce::File file = tables::getApplicationFolders().appDataFolder.getChildFile ("pluginDefault.krx");
    juce::MemoryBlock previous;
};

// From the start of a program instance whose defaults name a library of N small presets to its
// library listing all of them: the instance is made (which scans the folder) and the time runs
// until the list holds every preset. One start per iteration.
void startToListed (benchmark::State& state)
{
    const auto& presets = benchLargeLibrary ((int) state.range (0));
    const BenchMessageThread messages;
    const BenchDefaultsFile defaults (presets.folder);

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto processor = std::make_unique<EndsUnderMessageLock<KrProcessor>>();
        auto& library = processor->getManager().getLibraryManager();

        while (library.getAllPresets().size() != (size_t) presets.numPresets)
            std::this_thread::yield();

        state.SetIterationTime (millisecondsSince (start) / 1000.0);
        processor.reset();
    }
}
// How long a call takes on the message thread (the benchmark's thread is not it).
double millisecondsOnMessageThread (const std::function<void()>& call)
{
    std::promise<double> taken;
    auto result = taken.get_future();
    juce::MessageManager::callAsync ([&] {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        call();
        taken.set_value (millisecondsSince (start));
    });
    return result.get();
}

// The message thread's time for one load request and one favourite's star in a large library
// (N small presets, as startToListed), made on the message thread as a click in the browser
// makes them: each call returns once its message-thread part is done (the load's parse and
// apply run on the pool). The preset is one deep inside the listing's order.
void fileOperationInLargeLibrary (benchmark::State& state, bool star)
{
    const auto& presets = benchLargeLibrary ((int) state.range (0));
    const BenchMessageThread messages;
    EndsUnderMessageLock<KrProcessor> processor;
    auto& library = processor.getManager().getLibraryManager();
    millisecondsOnMessageThread ([&] {
        library.setLibraryPath (presets.folder);
        library.rescanPresets();
    });
    const auto name = library.getAllPresets()[library.getAllPresets().size() * 3 / 4].name;

    for (auto _ : state)
        state.SetIterationTime (millisecondsOnMessageThread ([&] {
                                    if (star)
                                        library.setPresetFavorite (name);
                                    else
                                        library.loadPresetWithName (name);
                                })
                                / 1000.0);

    // Let the last load's completion arrive before the instance goes.
    while (processor.getManager().getThreadPool().getNumJobs() > 0)
        std::this_thread::yield();

    millisecondsOnMessageThread ([] {});
}

// An unload (the instance destroyed on the message thread, as a host does) while its library's
// scan of a large library (N small presets, as startToListed) runs on the pool, the given time
// in milliseconds after the scan began: at 0 it lists the folder, later it reads the files. The
// pool outlives the instance, as it does while other instances are loaded.
void unloadDuringScan (benchmark::State& state)
{
    const auto& presets = benchLargeLibrary ((int) state.range (0));
    const BenchMessageThread messages;
    const auto pool = KrThreadPool::getShared();

    for (auto _ : state)
    {
        std::unique_ptr<KrProcessor> processor;
        millisecondsOnMessageThread ([&] {
            processor = std::make_unique<KrProcessor>();
            auto& library = processor->getManager().getLibraryManager();
            library.setLibraryPath (presets.folder);

            if (state.range (1) >= 0)
                library.rescanPresetsInBackground();
        });

        while (state.range (1) >= 0 && ! pool->getNamesOfAllJobs (true).contains (KrLibraryManager::scanJobName))
            std::this_thread::yield();

        const auto started = juce::Time::getMillisecondCounterHiRes();

        while (millisecondsSince (started) < (double) state.range (1))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        state.SetIterationTime (millisecondsOnMessageThread ([&] { processor.reset(); }) / 1000.0);
    }
}

void loadInLargeLibrary (benchmark::State& state) { fileOperationInLargeLibrary (state, false); }
void starInLargeLibrary (benchmark::State& state) { fileOperationInLargeLibrary (state, true); }

// Whether the library's rescan on the pool is still running (asked on the message thread).
bool backgroundScanPending (KrLibraryManager& library)
{
    bool pending = false;
    millisecondsOnMessageThread ([&] { pending = library.isBackgroundScanPending(); });
    return pending;
}

// A load while the browser's rescan of a library of N factory-sized presets runs on the pool
// (the browser starts one as it opens): from the request, made on the message thread as a
// double-click in the list makes it once the rescan reads the files, to the chords model
// holding the preset. It alternates between two presets whose scales differ, as loadPreset
// does; the next load waits for the rescan's end and starts a fresh one. `scan_ms`: how long
// the rescan took from its own start, for comparison.
void loadDuringRescan (benchmark::State& state)
{
    auto& presets = benchLibrary ((int) state.range (0));
    const BenchMessageThread messages;
    EndsUnderMessageLock<KrProcessor> processor;
    auto& library = processor.getManager().getLibraryManager();
    auto& pool = processor.getManager().getThreadPool();
    millisecondsOnMessageThread ([&] {
        library.setLibraryPath (presets.folder);
        library.rescanPresets();
    });

    const std::pair<int, int> rowsAndScales[] { { factoryRowOf ("Blues Roots"), 17 }, { factoryRowOf ("Komorebi Flow"), 49 } };
    int next = 0;
    double scanMs = 0;

    for (auto _ : state)
    {
        const auto [row, scale] = rowsAndScales[next++ % 2];
        const auto name = presets.names[row];
        const auto scanStart = juce::Time::getMillisecondCounterHiRes();
        millisecondsOnMessageThread ([&] { library.rescanPresetsInBackground(); });

        // The request comes once the scan reads the files (its helpers are queued beside it).
        while (pool.getNumJobs() < 2 && backgroundScanPending (library))
            std::this_thread::yield();

        double start = 0;
        millisecondsOnMessageThread ([&] {
            start = juce::Time::getMillisecondCounterHiRes();
            library.loadPresetWithName (name);
        });

        while (! modelHoldsScale (processor, scale))
            std::this_thread::yield();

        state.SetIterationTime (millisecondsSince (start) / 1000.0);

        while (backgroundScanPending (library))
            std::this_thread::sleep_for (std::chrono::milliseconds (2));

        scanMs += millisecondsSince (scanStart);
    }

    state.counters["scan_ms"] = benchmark::Counter (scanMs, benchmark::Counter::kAvgIterations);

    // Let the last completion arrive before the instance goes.
    while (library.getCurrentPresetName() != presets.names[rowsAndScales[(next - 1) % 2].first])
        std::this_thread::yield();
}

// A new instance, as a host adds the plug-in (or makes one to scan it), over a library of N
// small presets (as startToListed) named by the defaults file: from the constructor, on this
// thread as the host's message thread, to a processed block (on a thread of its own, under the
// callback lock as a plug-in wrapper runs it) and the editor made and painted once as
// openEditor does. `block_ms`: from the constructor to the block's end; `listed`: the presets
// the library lists by then. Needs an X display.
void instanceReady (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X display: run the benchmarks under xvfb-run");
        return;
    }

    const auto& presets = benchLargeLibrary ((int) state.range (0));
    const BenchDefaultsFile defaults (presets.folder);
    std::optional<juce::ScopedJuceInitialiser_GUI> juce;

    {
        // An application while the X connection is made (JUCE's forgiving X error handlers),
        // then a host's plug-in.
        const BenchAsApplication application;
        juce.emplace();
        juce::Desktop::getInstance().getDisplays();
    }

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto processor = std::make_unique<KrProcessor>();
        processor->prepareToPlay (44100.0, 64);

        std::thread ([&processor] {
            juce::AudioBuffer<float> audio (2, 64);
            juce::MidiBuffer midi;
            const juce::ScopedLock wrapper (processor->getCallbackLock());
            processor->processBlock (audio, midi);
        }).join();

        state.counters["block_ms"] = millisecondsSince (start);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());

        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, false);
        }

        state.SetIterationTime (millisecondsSince (start) / 1000.0);
        state.counters["listed"] = (double) processor->getManager().getLibraryManager().getAllPresets().size();

        processor->editorBeingDeleted (editor.get());
        editor.reset();
        dispatchPendingMessages();
        processor.reset();
        dispatchPendingMessages();
    }
}
// Records the library's questions instead of asking them.
class BenchDialogs : public KrUserDialogs
{
public:
    void launchChooser (std::unique_ptr<juce::FileChooser>&, const ChooserRequest&, ChooserResult) override {}
    void showAlert (KrAlerts&, int, const juce::String&, std::function<void (int)>) override { ++alerts; }

    std::atomic<int> alerts { 0 };
};

// Files of a large library moved away (as a sync tool or an unmounted drive leaves them) and
// brought back.
struct GoneFiles
{
    const char* what;
    std::function<bool()> moveAway;
    std::function<void()> bringBack;
    // The preset whose row comes right before the gone ones, or empty (the current preset is then
    // none, and next starts at the first row).
    juce::String currentBefore;
};

// One press of next in a library of N small presets (as startToListed) after files it lists have
// gone: each gone row after the current one is tried on the pool and fails, the rows are dropped,
// and the first row that loads is loaded (or, when none does, one alert says why). The time is the
// message thread's own processor time for its two parts of the step: the press, and the calls the
// pool's job left for it (taken at once: the message thread waits for the job meanwhile, so
// neither its idle polling nor its queue's timer counts). `press_ms`: the press's part;
// `pool_ms`: the job's time on the pool; `listed_ms`: the message thread's time when the listing
// that the drop asks for arrives (not part of the step).
void stepOverGoneFiles (benchmark::State& state, const BenchLargeLibrary& presets, const GoneFiles& gone)
{
    const BenchMessageThread messages;
    EndsUnderMessageLock<KrProcessor> processor;
    auto& library = processor.getManager().getLibraryManager();
    auto& pool = processor.getManager().getThreadPool();
    const auto dialogs = std::make_shared<BenchDialogs>();
    library.setUserDialogs (dialogs);
    double poolMs = 0, totalPressMs = 0, listedMs = 0;

    for (auto _ : state)
    {
        millisecondsOnMessageThread ([&] {
            library.setLibraryPath (presets.folder);
            library.rescanPresets();
            juce::XmlElement current ("state");
            current.createNewChildElement ("libraryManager")->setAttribute ("loadedPreset", gone.currentBefore);
            library.loadStateFromXml (&current, false);
        });

        while (pool.getNumJobs() > 0)
            std::this_thread::yield();

        if (! gone.moveAway())
            state.SkipWithError ("the files could not be moved away");

        const auto alertsBefore = dialogs->alerts.load();
        double pressMs = 0, completionMs = 0;

        millisecondsOnMessageThread ([&] {
            auto start = threadProcessorMs();
            library.loadNextPreset();
            pressMs = threadProcessorMs() - start;

            const auto poolStart = juce::Time::getMillisecondCounterHiRes();

            while (pool.getNumJobs() > 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            poolMs += millisecondsSince (poolStart);
            start = threadProcessorMs();
            KrMessageThreadPump::getShared()->drainAll();
            completionMs = threadProcessorMs() - start;
        });

        const auto expectedAlerts = gone.currentBefore.isEmpty() ? 1 : 0;

        if (dialogs->alerts.load() != alertsBefore + expectedAlerts)
            state.SkipWithError ("the step did not end as expected");

        state.SetIterationTime ((pressMs + completionMs) / 1000.0);
        totalPressMs += pressMs;

        // The listing the drop asked for, once the pool has read the folder.
        millisecondsOnMessageThread ([&] {
            while (pool.getNumJobs() > 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            const auto start = threadProcessorMs();
            KrMessageThreadPump::getShared()->drainAll();
            listedMs += threadProcessorMs() - start;
        });

        gone.bringBack();
    }

    state.counters["pool_ms"] = benchmark::Counter (poolMs, benchmark::Counter::kAvgIterations);
    state.counters["press_ms"] = benchmark::Counter (totalPressMs, benchmark::Counter::kAvgIterations);
    state.counters["listed_ms"] = benchmark::Counter (listedMs, benchmark::Counter::kAvgIterations);
    state.SetLabel (gone.what);

    while (pool.getNumJobs() > 0)
        std::this_thread::yield();

    millisecondsOnMessageThread ([] {});
}

// The library's whole folder has gone: every row fails, and one alert says why.
void stepOverGoneRows (benchmark::State& state)
{
    const auto& presets = benchLargeLibrary ((int) state.range (0));
    const auto away = presets.folder.getSiblingFile (presets.folder.getFileName() + " moved away");
    away.deleteRecursively(); // left by a run that was stopped

    stepOverGoneFiles (state, presets,
                       { "the whole folder", [&] { return presets.folder.moveFileTo (away); }, [&] { away.moveFileTo (presets.folder); }, {} });
}

// Ten of the hundred authors' folders have gone (1000 presets each, consecutive in the list's
// order, "Author 10" to "Author 19"): next from the row before them steps over the rows of every
// gone file and loads the first of "Author 2".
void stepOverSomeGoneRows (benchmark::State& state)
{
    const auto& presets = benchLargeLibrary ((int) state.range (0));
    const auto away = presets.folder.getSiblingFile (presets.folder.getFileName() + " authors moved away");
    away.deleteRecursively();
    away.createDirectory();
    juce::StringArray goneAuthors;

    for (int i = 10; i < 20; ++i)
        goneAuthors.add ("Author " + juce::String (i));

    // The last row of "Author 1": the rows are ordered by author, then by name.
    juce::StringArray ofAuthorOne;

    for (const auto& entry : juce::RangedDirectoryIterator (presets.folder.getChildFile ("Author 1"), false, "*.krvl"))
        ofAuthorOne.add (juce::parseXML (entry.getFile())->getStringAttribute ("name"));

    ofAuthorOne.sort (false);

    stepOverGoneFiles (state, presets,
                       { "10 of 100 authors",
                         [&] {
                             bool moved = true;

                             for (const auto& author : goneAuthors)
                                 moved = presets.folder.getChildFile (author).moveFileTo (away.getChildFile (author)) && moved;

                             return moved;
                         },
                         [&] {
                             for (const auto& author : goneAuthors)
                                 away.getChildFile (author).moveFileTo (presets.folder.getChildFile (author));
                         },
                         ofAuthorOne[ofAuthorOne.size() - 1] });
    away.deleteRecursively();
}

// How long the message thread keeps a call waiting at most while it runs: a thread of its own
// posts a call every millisecond and times how late each runs.
class MessageThreadPing
{
public:
    MessageThreadPing() : thread ([this] { run(); }) {}

    ~MessageThreadPing()
    {
        stop = true;
        thread.join();
    }

    double longestMs() const { return longest.load(); }

private:
    void run()
    {
        while (! stop)
        {
            auto answered = std::make_shared<std::atomic<bool>> (false);
            const auto sent = juce::Time::getMillisecondCounterHiRes();
            juce::MessageManager::callAsync ([answered] { *answered = true; });

            while (! *answered)
                std::this_thread::yield();

            longest = std::max (longest.load(), millisecondsSince (sent));
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    std::atomic<double> longest { 0 };
    std::atomic<bool> stop { false };
    std::thread thread;
};

// An operation that lists a library of N small presets (as startToListed), made on the message
// thread as the user's click makes it: 0 opens the import dialog, 1 changes the library folder to
// it, 2 ends an import (of nothing, as a cancelled dialog ends one). The time is the longest the
// message thread kept a call waiting from the operation until the list holds every preset;
// `call_ms` is the operation's own call.
void listingOperationInLargeLibrary (benchmark::State& state)
{
    const auto& presets = benchLargeLibrary ((int) state.range (0));
    const auto empty = presets.folder.getSiblingFile ("velamor-bench-empty-library");
    empty.createDirectory();
    const BenchMessageThread messages;
    const BenchDefaultsFile defaults (empty); // the folder change writes the defaults file
    EndsUnderMessageLock<KrProcessor> processor;
    auto& library = processor.getManager().getLibraryManager();
    library.setUserDialogs (std::make_shared<BenchDialogs>());
    const auto listsAll = [&] {
        bool all = false;
        millisecondsOnMessageThread ([&] { all = library.getAllPresets().size() == (size_t) presets.numPresets; });
        return all;
    };

    double callMs = 0;

    for (auto _ : state)
    {
        // From an empty folder, so that the operation's listing is what brings the presets.
        millisecondsOnMessageThread ([&] {
            library.setLibraryPath (empty);
            library.rescanPresets();
            library.setLibraryPath (presets.folder);
        });

        double longest = 0;

        {
            const MessageThreadPing ping;
            callMs += millisecondsOnMessageThread ([&] {
                if (state.range (1) == 0)
                    library.openImportPresetsDialog();
                else if (state.range (1) == 1)
                    library.setNewCustomLibraryPath (presets.folder);
                else
                    library.importPresetFiles ({});
            });

            while (! listsAll())
                std::this_thread::sleep_for (std::chrono::milliseconds (2));

            longest = ping.longestMs();
        }

        state.SetIterationTime (longest / 1000.0);
    }

    state.counters["call_ms"] = benchmark::Counter (callMs, benchmark::Counter::kAvgIterations);
    static const char* const names[] { "import dialog", "folder change", "import's end" };
    state.SetLabel (names[state.range (1)]);
}

// An import of 100 new presets into a library of N small presets (as startToListed), listed as
// the program lists its library at start: the time from the import's start to its end, the job
// copying on its thread meanwhile. The copies are removed after each import and the library is
// listed again (untimed). Needs an X display for the job's window (`xvfb-run -a`).
void importIntoLargeLibrary (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X display for the job's window: run the benchmarks under xvfb-run");
        return;
    }

    const auto& presets = benchLargeLibrary ((int) state.range (0));
    const auto incoming = presets.folder.getSiblingFile ("velamor-bench-incoming");
    juce::StringArray paths;
    incoming.createDirectory();

    for (int i = 0; i < 100; ++i)
    {
        juce::XmlElement preset (KrIds::presetTag);
        preset.setAttribute ("name", "Incoming " + juce::String (i));
        preset.createNewChildElement ("chordsModel");
        const auto file = incoming.getChildFile ("Incoming " + juce::String (i) + ".krvl");
        preset.writeTo (file);
        paths.add (file.getFullPathName());
    }

    const BenchAsApplication asApplication; // the job's "Please wait." window, under Xvfb
    const BenchMessageThread messages;
    EndsUnderMessageLock<KrProcessor> processor;
    auto& library = processor.getManager().getLibraryManager();
    library.setUserDialogs (std::make_shared<BenchDialogs>());
    const auto list = [&] {
        millisecondsOnMessageThread ([&] {
            library.setLibraryPath (presets.folder);
            library.rescanPresets();
        });
    };

    list();

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        millisecondsOnMessageThread ([&] { library.importPresetFiles (paths); });

        for (bool running = true; running;)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            millisecondsOnMessageThread ([&] { running = library.getImportJob() != nullptr; });
        }

        state.SetIterationTime (millisecondsSince (start) / 1000.0);

        state.PauseTiming();

        for (const auto& path : paths)
            presets.folder.getChildFile (juce::File (path).getFileName()).deleteFile();

        list();
        state.ResumeTiming();
    }

    incoming.deleteRecursively();
}
} // namespace

BENCHMARK (importIntoLargeLibrary)->Arg (10000)->Arg (100000)->Iterations (3)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (stepOverGoneRows)->Arg (10000)->Arg (100000)->Iterations (3)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (stepOverSomeGoneRows)->Arg (100000)->Iterations (3)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (listingOperationInLargeLibrary)->ArgsProduct ({ { 100000 }, { 0, 1, 2 } })->Iterations (3)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (loadInLargeLibrary)->Arg (10000)->Arg (100000)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (starInLargeLibrary)->Arg (10000)->Arg (100000)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (loadDuringRescan)->Arg (10000)->Iterations (1)->Repetitions (3)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (instanceReady)->Arg (100000)->Iterations (1)->Repetitions (3)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (unloadDuringScan)->Args ({ 100000, -1 })->Args ({ 100000, 0 })->Args ({ 100000, 150 })->Args ({ 100000, 300 })->Args ({ 100000, 600 })->Args ({ 100000, 1000 })->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (startToListed)->Arg (10000)->Arg (100000)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (scanLibrary)->Unit (benchmark::kMillisecond);
BENCHMARK (readPresetDocument)->Unit (benchmark::kMicrosecond);
BENCHMARK (loadPreset)->Unit (benchmark::kMillisecond);
BENCHMARK (scanLibraryWithHostileFiles)->Unit (benchmark::kMillisecond);
BENCHMARK (scanLargeFile)->DenseRange (0, BenchLargeFiles::numLibraries - 1)->Unit (benchmark::kMillisecond);
// Each click is preceded by an untimed copy of up to 50 MB: a fixed count of clicks.
BENCHMARK (editHostileFile)->DenseRange (0, 2)->Iterations (10)->Unit (benchmark::kMillisecond);
