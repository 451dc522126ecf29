#include "library/KrLibraryManager.h"
#include "engine/tables/KrCallbackLockHold.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrAlerts.h"
#include "library/KrLibraryOwner.h"
#include "library/KrPresetFileIndex.h"
#include "library/KrThreadPool.h"
#include "library/LibraryFiles.h"
#include "library/PresetFiles.h"
#include <optional>

using tables::readXmlFile;

// The preset library, continued: loading presets on the shared worker pool.

namespace
{
bool isMessageThread()
{
    return juce::MessageManager::getInstance()->isThisTheMessageThread();
}
} // namespace

//==============================================================================================
// A preset load for one instance: the first of its names that can be loaded. For each it looks
// up the file and reads it without any lock, then puts what it read in place under the
// processor's callback lock, so no audio block sees a half-loaded chord set. It does nothing
// more once a newer request of its instance has come in (that one wins, whichever job reaches
// the lock first). What it loaded, or why nothing could be, reaches the library on the message
// thread.
class KrLibraryManager::LoadProjectJob : public KrThreadPool::InstanceJob
{
public:
    LoadProjectJob (KrLibraryManager& libraryToUse, std::vector<juce::String> namesToTry, juce::uint32 generationToUse)
        : KrThreadPool::InstanceJob (loadJobName, &libraryToUse),
          library (libraryToUse),
          names (std::move (namesToTry)),
          generation (generationToUse)
    {
    }

    JobStatus runJob() override
    {
        std::vector<LoadFailure> failures;

        for (const auto& name : names)
        {
            if (! library.isLatestLoad (generation))
                return jobHasFinished;

            bool applied = false;
            auto failure = load (name, applied);

            if (! failure.has_value())
            {
                if (applied)
                    library.messageThreadCalls.post ([name, failures] (KrLibraryManager& l) {
                        l.dropGonePresets (failures);
                        l.applyLoadedPreset (name);
                    });

                return jobHasFinished;
            }

            failures.push_back (std::move (*failure));
        }

        if (library.isLatestLoad (generation))
            library.messageThreadCalls.post ([failures] (KrLibraryManager& l) { l.loadFailed (failures); });

        return jobHasFinished;
    }

private:
    // Why the preset cannot be loaded; nothing when it could, whether it was put in place
    // (applied) or a newer request took over meanwhile.
    std::optional<LoadFailure> load (const juce::String& name, bool& applied) const
    {
        const auto path = library.getPresetFilePath (name);

        if (! juce::File::isAbsolutePath (path))
            return library.lookUpFailure (name);

        const juce::File file (path);
        auto root = readXmlFile (file);

        if (root == nullptr)
            return LoadFailure { name, file, library::whyNoDocument (file), ! file.exists() };

        if (! library::hasPresetTag (root.get()))
            return LoadFailure { name, file, "it is not a Velamor preset" };

        const auto putInPlace = library.owner.readPresetState (*root);
        const KrCallbackLockHold callbackLock (library.owner.getCallbackLock());

        applied = library.isLatestLoad (generation);

        if (applied)
            putInPlace();

        return {};
    }

    KrLibraryManager& library;
    const std::vector<juce::String> names;
    const juce::uint32 generation;
};

//==============================================================================================
void KrLibraryManager::loadNextPreset()
{
    loadAtOffset (1);
}

void KrLibraryManager::loadPreviousPreset()
{
    loadAtOffset (-1);
}

void KrLibraryManager::whenListed (std::function<void()> request)
{
    if (firstListingTaken)
        request();
    else
        requestWaitingForListing = std::move (request); // a later request replaces it
}

void KrLibraryManager::loadAtOffset (int offset)
{
    if (! isMessageThread())
    {
        messageThreadCalls.post ([offset] (KrLibraryManager& library) { library.loadAtOffset (offset); });
        return;
    }

    whenListed ([this, offset] {
        const auto count = (int) displayedPresets.size();

        if (allPresets.empty() || count == 0)
            return;

        // Not displayed counts as index -1: next gives the first entry, previous entry count - 2.
        // Then on in the same direction, past the rows that cannot be loaded.
        const auto first = indexOfPresetWithName (getCurrentPresetName()) + offset;
        std::vector<juce::String> names;
        names.reserve ((size_t) count);

        for (int step = 0; step < count; ++step)
        {
            auto index = (first + step * (offset < 0 ? -1 : 1)) % count;
            names.push_back (displayedPresets[(size_t) (index < 0 ? index + count : index)].name);
        }

        loadFirstLoadable (std::move (names));
    });
}

void KrLibraryManager::loadRandomPreset()
{
    if (! isMessageThread())
    {
        messageThreadCalls.post ([] (KrLibraryManager& library) { library.loadRandomPreset(); });
        return;
    }

    whenListed ([this] {
        const auto count = displayedPresets.size();

        if (count == 0)
            return;

        juce::Random random;
        random.setSeedRandomly();
        const auto first = (size_t) random.nextInt ((int) count);
        std::vector<juce::String> names;
        names.reserve (count);

        for (size_t step = 0; step < count; ++step)
            names.push_back (displayedPresets[(first + step) % count].name);

        loadFirstLoadable (std::move (names));
    });
}

void KrLibraryManager::loadPresetWithName (const juce::String& name)
{
    // The caller may hold the processor's callback lock (MIDI learn in an audio block): the
    // queueing happens on the message thread.
    if (! isMessageThread())
    {
        messageThreadCalls.post ([name] (KrLibraryManager& library) { library.loadPresetWithName (name); });
        return;
    }

    loadFirstLoadable ({ name });
}

void KrLibraryManager::loadFirstLoadable (std::vector<juce::String> names)
{
    if (loadsStopped.load())
        return;

    auto& pool = owner.getThreadPool();

    // Queued loads of this instance go at once. A running one is not waited for: it either
    // finishes before the new one takes the callback lock, or finds itself outdated. The file
    // is looked up by the job, so a folder that must be listed first never holds up the editor.
    pool.removeOwnedJobs (loadJobName, this, false);
    const auto generation = ++loadGeneration;
    pool.addUrgentJob (new LoadProjectJob (*this, std::move (names), generation), true);
}

KrLibraryManager::LoadFailure KrLibraryManager::lookUpFailure (const juce::String& name) const
{
    juce::String listedPath;

    {
        const std::lock_guard<std::mutex> indexLock (fileIndexLock);

        if (listedFiles != nullptr)
            listedPath = listedFiles->find (name);
    }

    // The listing found the file, which has gone since: removed, or renamed outside.
    if (juce::File::isAbsolutePath (listedPath))
        return { name, juce::File (listedPath), "the file is no longer there: it was removed or renamed", true };

    // Listed from a file that has another name: the lookup goes by file name.
    return { name, getLibraryPath(), library::noFileFor (name) };
}

void KrLibraryManager::loadFailed (const std::vector<LoadFailure>& failures)
{
    if (failures.empty())
        return;

    dropGonePresets (failures);

    // One alert for the whole request: the first failure, and how many more there were.
    const auto& first = failures.front();
    auto subject = KrAlerts::presetFileAndReason (first.name, first.file, first.reason);

    if (failures.size() > 1)
        subject << "\r\n\r\nand " << (int) failures.size() - 1 << " more presets that cannot be loaded";

    showAlert (KrAlerts::loadPresetFailed, subject);
}

void KrLibraryManager::dropGonePresets (const std::vector<LoadFailure>& failures)
{
    bool dropped = false;

    for (const auto& failure : failures)
    {
        if (failure.gone && presetIndex.count (failure.name) != 0)
        {
            const juce::ScopedLock sl (lock);
            removePresetWithName (failure.name);
            dropped = true;
        }
    }

    if (! dropped)
        return;

    {
        const juce::ScopedLock sl (lock);
        keepAuthorListInStep ({});
        filterPresetList();
        listeners.call ([] (Listener& l) { l.presetListChanged(); });
    }

    // Whatever else changed on disk (a file renamed outside comes back under its new name).
    rescanPresetsInBackground();
}

void KrLibraryManager::applyLoadedPreset (const juce::String& name)
{
    {
        const juce::ScopedLock sl (lock);
        const juce::SpinLock::ScopedLockType names (namesLock);
        currentPresetName = name;
    }

    setSelectPreset (name);
    notifyCurrentPresetChanged();
}

void KrLibraryManager::stopLoadJobs()
{
    loadsStopped = true;
    ++loadGeneration;
    owner.getThreadPool().removeOwnedJobs (loadJobName, this, true);
}
