#include "library/KrLibraryManager.h"
#include "library/KrLibraryOwner.h"
#include "library/KrPresetScan.h"
#include "library/KrThreadPool.h"
#include "library/PresetFiles.h"
#include <algorithm>
#include <unordered_set>

// The preset library, continued: scanning the library folder on the shared worker pool, so that a
// large library never keeps the message thread waiting.

//==============================================================================================
// A scan for one instance. It reads the folder without any lock of the library and hands the
// result to the message thread; a call queued for an instance that has gone is dropped, and the
// instance waits for a running scan before it goes.
class KrLibraryManager::ScanPresetsJob : public KrThreadPool::InstanceJob
{
public:
    ScanPresetsJob (KrLibraryManager& libraryToUse, const juce::File& folderToScan, const PresetFilter& filterToUse,
                    juce::uint32 generationToUse)
        : KrThreadPool::InstanceJob (scanJobName, &libraryToUse),
          library (libraryToUse),
          folder (folderToScan),
          filter (filterToUse),
          generation (generationToUse)
    {
    }

    JobStatus runJob() override
    {
        auto scan = std::make_shared<KrPresetScan> (KrPresetScan::of (
            folder, filter, [this] { return shouldExit(); }, &library.owner.getThreadPool()));

        if (scan->complete)
            library.messageThreadCalls.post ([scan = std::move (scan), generation = generation] (KrLibraryManager& l) mutable {
                l.takeBackgroundScan (std::move (scan), generation);
            });

        return jobHasFinished;
    }

private:
    KrLibraryManager& library;
    const juce::File folder;
    const PresetFilter filter;
    const juce::uint32 generation;
};

//==============================================================================================
void KrLibraryManager::rescanPresetsInBackground()
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());

    if (isBackgroundScanPending())
        stopBackgroundScan (false);

    backgroundScanGeneration = ++scanGeneration;
    owner.getThreadPool().addJob (new ScanPresetsJob (*this, getLibraryPath(), currentFilter(), backgroundScanGeneration),
                                  true);
}

void KrLibraryManager::takeBackgroundScan (std::shared_ptr<KrPresetScan> scan, juce::uint32 generation)
{
    // A scan started since (a file operation's, a newer background one) reads newer files.
    if (scan == nullptr || generation != scanGeneration || generation != backgroundScanGeneration)
        return;

    backgroundScanGeneration = 0;
    takeScan (*scan);

    // The lists it replaced are freed on the pool: a large library's take tens of milliseconds.
    owner.getThreadPool().addJob ([replaced = std::move (scan)] {});
    listeners.call ([] (Listener& l) { l.presetListChanged(); });
    runRequestWaitingForListing();
}

void KrLibraryManager::presetFileChanged (const juce::File& file, const std::optional<juce::String>& replacedName)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());

    {
        const juce::ScopedLock sl (lock);

        if (replacedName.has_value() && presetIndex.count (*replacedName) != 0)
            allPresets.erase (allPresets.begin() + (std::ptrdiff_t) presetIndex[*replacedName]);

        // The first file of a name is the one listed: an entry of that name read from another
        // file stays until the scan says which comes first.
        std::optional<KrPresetItemWithOptions> entry;

        if (file.existsAsFile())
            entry = library::readPresetEntry (file);

        if (entry.has_value() && std::none_of (allPresets.begin(), allPresets.end(), [&] (const auto& p) { return p.name == entry->name; }))
            allPresets.insert (std::upper_bound (allPresets.begin(), allPresets.end(), *entry, KrPresetScan::listedBefore), *entry);

        presetIndex = KrPresetScan::indexByName (allPresets);
        keepAuthorListInStep (entry.has_value() ? entry->author : juce::String());
        filterPresetList();
        listeners.call ([] (Listener& l) { l.presetListChanged(); });
    }

    rescanPresetsInBackground();
}

void KrLibraryManager::keepAuthorListInStep (const juce::String& newAuthor)
{
    // The authors stay in the order their files were found; one no preset has now goes, a new
    // one comes last (the scan then puts it in its place).
    std::unordered_set<juce::String> present;

    for (const auto& preset : allPresets)
        present.insert (preset.author);

    juce::StringArray authors;

    for (const auto& author : authorList)
        if (author == allAuthors || present.count (author) != 0)
            authors.add (author);

    if (newAuthor.isNotEmpty() && ! authors.contains (newAuthor))
        authors.add (newAuthor);

    // Told as a scan tells it, changed or not.
    authorList = authors;
    listeners.call ([] (Listener& l) { l.authorListChanged(); });
}

void KrLibraryManager::stopBackgroundScan (bool waitForRunning)
{
    backgroundScanGeneration = 0;
    owner.getThreadPool().removeOwnedJobs (scanJobName, this, waitForRunning, true);
}
