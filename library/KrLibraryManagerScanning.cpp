#include "library/KrLibraryManager.h"
#include "library/KrLibraryOwner.h"
#include "library/KrPresetScan.h"
#include "library/KrThreadPool.h"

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
}

void KrLibraryManager::stopBackgroundScan (bool waitForRunning)
{
    backgroundScanGeneration = 0;
    owner.getThreadPool().removeOwnedJobs (scanJobName, this, waitForRunning, true);
}
