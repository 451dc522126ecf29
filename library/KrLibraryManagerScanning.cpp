#include "library/KrLibraryManager.h"
#include "library/KrLibraryOwner.h"
#include "library/KrPresetFileIndex.h"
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
// instance waits for a running scan before it goes. Its listing of the folder serves a load's
// lookup before the first list has arrived, as soon as it is made, long before the files are read.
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
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto scan = std::make_shared<KrPresetScan> (KrPresetScan::of (
            folder, filter, [this] { return shouldExit(); }, &library.owner.getThreadPool(),
            [this] (const std::shared_ptr<KrPresetFileIndex>& listing) { library.offerListing (listing); }));

        // Whether another program changed the folder while it was read: asked here, not on the
        // message thread.
        const auto changed = scan->complete && scan->fileIndex != nullptr && ! scan->fileIndex->isCurrent();
        const auto took = juce::Time::getMillisecondCounterHiRes() - start;

        if (scan->complete)
            library.messageThreadCalls.post ([scan = std::move (scan), generation = generation, changed, took] (KrLibraryManager& l) mutable {
                l.takeBackgroundScan (std::move (scan), generation, changed, took);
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
// One look, for one instance, at whether the folders the listing behind the lists read have
// changed since: the folders' times, compared on the pool.
class CheckListingJob : public KrThreadPool::InstanceJob
{
public:
    using Done = std::function<void (bool holds, double milliseconds)>;

    CheckListingJob (const void* instance, KrPresetFileIndex::Times timesToCheck, Done doneToCall)
        : KrThreadPool::InstanceJob (KrLibraryManager::checkJobName, instance),
          times (std::move (timesToCheck)),
          done (std::move (doneToCall))
    {
    }

    JobStatus runJob() override
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto holds = times.stillHolds();
        done (holds, juce::Time::getMillisecondCounterHiRes() - start);
        return jobHasFinished;
    }

private:
    const KrPresetFileIndex::Times times;
    const Done done;
};

void KrLibraryManager::lookForOutsideChanges()
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());

    // A rest after a look a few times as long as it took (a look over tens of thousands of
    // folders takes tens of milliseconds); keystrokes come faster.
    if (juce::Time::getMillisecondCounterHiRes() >= nextLookMs)
        startLook();
}

void KrLibraryManager::startLook()
{
    // A listing on its way tells by itself; one look at a time (a look asked for meanwhile
    // follows it: the running one may have passed the folder that changed).
    if (! firstListingTaken || isBackgroundScanPending() || closing)
        return;

    if (lookingForChanges)
    {
        lookAgain = true;
        return;
    }

    std::shared_ptr<const void> index;
    KrPresetFileIndex::Times times;
    // Read before the index's lock: the lists' lock comes first wherever both are held.
    const auto folder = getLibraryPath();

    {
        const std::lock_guard<std::mutex> indexLock (fileIndexLock);

        if (fileIndex == nullptr || fileIndex->getFolder() != folder)
            return;

        index = fileIndex;
        times = fileIndex->times();
    }

    lookingForChanges = true;
    owner.getThreadPool().addJob (new CheckListingJob (this, std::move (times),
                                                       [this, index, generation = scanGeneration, own = ownFileChanges] (bool holds, double milliseconds) {
                                                           messageThreadCalls.post ([index, generation, own, holds, milliseconds] (KrLibraryManager& l) {
                                                               l.outsideChangesLookedFor (index.get(), generation, own, holds, milliseconds);
                                                           });
                                                       }),
                                  true);
}

void KrLibraryManager::outsideChangesLookedFor (const void* index, juce::uint32 generation, juce::uint32 ownChangesBefore,
                                                bool holds, double milliseconds)
{
    lookingForChanges = false;
    nextLookMs = juce::Time::getMillisecondCounterHiRes() + 3.0 * milliseconds;

    if (std::exchange (lookAgain, false))
        startLook();

    {
        // Of the listing behind the lists still: a newer one answers for itself.
        const std::lock_guard<std::mutex> indexLock (fileIndexLock);

        if (index != fileIndex.get())
            return;
    }

    if (holds)
        return;

    // A file operation of ours working on the pool, or told to the index since the look began,
    // changed a folder's time under the look: only a look that saw none of ours tells of another
    // program.
    if (isFileWorkOnItsWay())
    {
        lookAfterFileWork = true;
        return;
    }

    if (ownChangesBefore != ownFileChanges)
    {
        startLook();
        return;
    }

    // A listing started after the look started has seen what it found (one started since must
    // not be taken for older, or the wait would follow every look).
    if (! listingBehind)
    {
        listingBehind = true;
        behindFoundAt = generation;
    }

    scheduleListing();
}

void KrLibraryManager::scheduleListing()
{
    if (closing)
        return;

    if (isBackgroundScanPending())
    {
        listingAskedDuringScan = true;
        return;
    }

    if (listingTimer.isTimerRunning())
        return;

    // Never back to back: a large library's listing takes seconds, and another program may change
    // the folder all the time.
    const auto due = lastListingEndMs + juce::jmax (1000.0, lastListingMs);
    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (now >= due)
        rescanPresetsInBackground();
    else
        listingTimer.startTimer (juce::jmax (1, juce::roundToInt (due - now)));
}

void KrLibraryManager::ListingTimer::timerCallback()
{
    stopTimer();

    if (! library.isBackgroundScanPending())
        library.rescanPresetsInBackground();
}

void KrLibraryManager::rescanPresetsInBackground (bool restartRunning)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());

    const auto folder = getLibraryPath();

    if (closing)
        return;

    if (isBackgroundScanPending())
    {
        // Restarting on every request would never let a large library's listing end: when the
        // folder has changed since the running one read it, another follows it.
        if (! restartRunning && folder == backgroundScanFolder)
        {
            listingAskedDuringScan = true;
            return;
        }

        stopBackgroundScan (false);
    }

    listingAskedDuringScan = false;
    backgroundScanFolder = folder;
    backgroundScanGeneration = ++scanGeneration;
    owner.getThreadPool().addJob (new ScanPresetsJob (*this, folder, currentFilter(), backgroundScanGeneration), true);
}

void KrLibraryManager::offerListing (const std::shared_ptr<KrPresetFileIndex>& listing) const
{
    if (listing == nullptr || listing->getFolder() != getLibraryPath())
        return;

    const std::lock_guard<std::mutex> indexLock (fileIndexLock);
    offeredListing = listing;
}

bool KrLibraryManager::isListingCurrent() const
{
    const auto folder = getLibraryPath();

    // Without a folder there is nothing to list.
    if (folder == juce::File())
        return true;

    if (! firstListingTaken)
        return false;

    const std::lock_guard<std::mutex> indexLock (fileIndexLock);
    return fileIndex != nullptr && fileIndex->getFolder() == folder && fileIndex->isCurrent();
}

bool KrLibraryManager::canDecideOnNames() const
{
    // Without a folder there is nothing to list.
    return getLibraryPath() == juce::File() || (firstListingTaken && ! listingBehind);
}

bool KrLibraryManager::runWithCurrentListing (std::function<void()> operation)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());

    if (canDecideOnNames())
    {
        operation();
        return true;
    }

    waitingForListing.push_back (std::move (operation));
    awaitListing();
    return false;
}

void KrLibraryManager::awaitListing()
{
    // The first listing, or one that started after the change was found, has seen what is to be
    // seen: the wait is one listing long, whatever changes while it runs.
    const auto runningServes = isBackgroundScanPending() && backgroundScanFolder == getLibraryPath()
                               && (! firstListingTaken || ! listingBehind || backgroundScanGeneration > behindFoundAt);

    if (! runningServes)
        rescanPresetsInBackground (true);

    neededListing = backgroundScanGeneration;
}

void KrLibraryManager::listingTaken (juce::uint32 generation, bool changedWhileListing)
{
    const auto asked = std::exchange (listingAskedDuringScan, false);

    if (generation > behindFoundAt)
    {
        listingBehind = false;
        listingTimer.stopTimer();
    }

    // A listing that ran to its end decides (a write still checks its one file last).
    if (generation >= neededListing)
    {
        // The save that waited decides on this listing when it comes again, whatever a look
        // finds meanwhile.
        waitedSaveMayDecide = std::exchange (saveWaitsForListing, false);
        nameCheckPending = false;

        for (auto& operation : std::exchange (waitingForListing, {}))
            operation();
    }

    // Another program changed the folder while it was read; when someone wants the list, the next
    // listing follows after a rest.
    if (changedWhileListing && (asked || ! waitingForListing.empty()))
        scheduleListing();
    else if (asked)
        startLook(); // it may have read the folder before the change that made someone ask
}

void KrLibraryManager::takeBackgroundScan (std::shared_ptr<KrPresetScan> scan, juce::uint32 generation,
                                           bool changedWhileListing, double milliseconds)
{
    // A scan started since (a file operation's, a newer background one) reads newer files. What
    // this one read is freed on the pool, as what a taken one replaces is.
    if (scan == nullptr || generation != scanGeneration || generation != backgroundScanGeneration)
    {
        freeOnThePool (std::move (scan));
        return;
    }

    // The folder was set anew meanwhile (setLibraryPath takes it as given): it is listed instead.
    if (scan->fileIndex->getFolder() != getLibraryPath())
    {
        freeOnThePool (std::move (scan));
        stopBackgroundScan (false);
        rescanPresetsInBackground();
        return;
    }

    backgroundScanGeneration = 0;
    lastListingEndMs = juce::Time::getMillisecondCounterHiRes();
    lastListingMs = milliseconds;
    const auto changes = std::exchange (changesDuringScan, {});

    {
        // What the program itself changed while the folder was read, the listing may have missed.
        const std::lock_guard<std::mutex> indexLock (fileIndexLock);
        scan->fileIndex->setPresetFiles (std::move (scan->presetFiles));

        for (const auto& change : std::exchange (indexChangesDuringScan, {}))
            change (*scan->fileIndex);
    }

    takeScan (*scan);

    if (! changes.empty())
        showFileChanges (changes);

    // The lists it replaced are freed on the pool: a large library's take tens of milliseconds.
    freeOnThePool (std::move (scan));
    listingTaken (generation, changedWhileListing);
    listeners.call ([] (Listener& l) { l.presetListChanged(); });
    runStepWaitingForListing();
}

void KrLibraryManager::listNewFolder()
{
    stopBackgroundScan (false);

    auto replaced = std::make_shared<KrPresetScan>();
    std::shared_ptr<KrPresetFileIndex> offered;

    {
        const juce::ScopedLock sl (lock);

        {
            const std::lock_guard<std::mutex> indexLock (fileIndexLock);
            replaced->fileIndex = std::exchange (fileIndex, nullptr);
            offered = std::exchange (offeredListing, nullptr);
        }

        firstListingTaken = false;
        listingBehind = false;
        saveWaitsForListing = waitedSaveMayDecide = false;
        waitingForListing.clear(); // they were meant for the presets of the folder before
        allPresets.swap (replaced->presets);
        presetIndex.swap (replaced->presetIndex);
        displayedPresets.swap (replaced->displayed);
        authorList.swapWith (replaced->authors);
        followEditedPreset();
    }

    freeOnThePool (std::move (replaced));
    freeOnThePool (std::move (offered));
    listeners.call ([] (Listener& l) { l.authorListChanged(); });
    listeners.call ([] (Listener& l) { l.presetListChanged(); });
    rescanPresetsInBackground (true);
}

void KrLibraryManager::presetFileChanged (const juce::File& file, const std::optional<juce::String>& replacedName)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());

    presetFilesChanged ({ { file, replacedName } });
}

void KrLibraryManager::presetFilesChanged (const std::vector<FileChange>& changes)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());

    if (changes.empty())
        return;

    for (const auto& change : changes)
        noteChangeForRunningScan (change);

    if (firstListingTaken)
        showFileChanges (changes);

    // Whatever else has changed; a scan under way serves, and shows these changes too.
    rescanPresetsInBackground();
}

void KrLibraryManager::noteChangeForRunningScan (const FileChange& change)
{
    if (isBackgroundScanPending())
        changesDuringScan.push_back (change);
}

void KrLibraryManager::showFileChanges (const std::vector<FileChange>& changes)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());

    const juce::ScopedLock sl (lock);
    std::unordered_set<juce::String> replaced;
    std::vector<KrPresetItemWithOptions> entries;

    for (const auto& change : changes)
        if (change.replacedName.has_value())
            replaced.insert (*change.replacedName);

    // The files as they are now, each read once. The first file of a name is the one listed: an
    // entry of that name read from another file stays until the scan says which comes first.
    std::unordered_set<juce::String> readFiles, readNames;

    for (const auto& change : changes)
    {
        if (! readFiles.insert (change.file.getFullPathName()).second || ! change.file.existsAsFile())
            continue;

        auto entry = library::readPresetEntry (change.file);
        const auto listedElsewhere = presetIndex.count (entry.name) != 0 && replaced.count (entry.name) == 0;

        if (! listedElsewhere && readNames.insert (entry.name).second)
            entries.push_back (std::move (entry));
    }

    replaceEntries (replaced, std::move (entries));
}

void KrLibraryManager::replaceEntries (const std::unordered_set<juce::String>& dropped,
                                       std::vector<KrPresetItemWithOptions> entries)
{
    const juce::ScopedLock sl (lock);

    // One entry of a name, the first.
    std::unordered_set<juce::String> added;
    entries.erase (std::remove_if (entries.begin(), entries.end(), [&added] (const auto& e) { return ! added.insert (e.name).second; }),
                   entries.end());

    // The entries that go are the dropped ones and those the new ones replace. A few leave from
    // their places, which their names and authors give in the lists' order: the work follows the
    // changes, not the library's size. Many (a step over a library whose files have all gone
    // drops every row at once) leave in one pass over the lists.
    std::optional<std::unordered_set<juce::String>> leftAuthors;

    if (dropped.size() + added.size() > allPresets.size() / 8)
        dropMany ([&] (const juce::String& name) { return dropped.count (name) != 0 || added.count (name) != 0; });
    else
        leftAuthors = dropFew (dropped, added);

    std::vector<KrPresetItemWithOptions> shown;
    juce::StringArray newAuthors;
    const auto filter = currentFilter();

    for (const auto& entry : entries)
    {
        presetIndex.insert_or_assign (entry.name, entry.author);
        newAuthors.addIfNotAlreadyThere (entry.author);

        if (filter.passes (entry))
            shown.push_back (entry);
    }

    KrPresetScan::sort (entries);
    KrPresetScan::sort (shown);
    KrPresetScan::mergeInto (allPresets, std::move (entries));
    KrPresetScan::mergeInto (displayedPresets, std::move (shown));
    keepAuthorListInStep (newAuthors, leftAuthors);
    followEditedPreset();
    listeners.call ([] (Listener& l) { l.presetListChanged(); });
}

std::unordered_set<juce::String> KrLibraryManager::dropFew (const std::unordered_set<juce::String>& dropped,
                                                            const std::unordered_set<juce::String>& added)
{
    std::vector<std::pair<juce::String, juce::String>> leaving;
    std::unordered_set<juce::String> leftAuthors;

    const auto leave = [&] (const juce::String& name) {
        if (const auto found = presetIndex.find (name); found != presetIndex.end())
        {
            leaving.emplace_back (found->first, found->second);
            leftAuthors.insert (found->second);
            presetIndex.erase (found);
        }
    };

    for (const auto* names : { &dropped, &added })
        for (const auto& name : *names)
            leave (name);

    for (auto* list : { &allPresets, &displayedPresets })
    {
        std::vector<size_t> positions;

        for (const auto& [name, author] : leaving)
            if (const auto position = KrPresetScan::positionOf (*list, name, author); position < list->size())
                positions.push_back (position);

        std::sort (positions.begin(), positions.end());
        KrPresetScan::eraseAt (*list, positions);
    }

    return leftAuthors;
}

void KrLibraryManager::dropMany (const std::function<bool (const juce::String&)>& leaves)
{
    // What the lists and the index held is freed on the pool: a large library's take tens of
    // milliseconds.
    auto replaced = std::make_shared<KrPresetScan>();

    for (auto [list, left] : { std::pair { &allPresets, &replaced->presets }, std::pair { &displayedPresets, &replaced->displayed } })
    {
        std::vector<KrPresetItemWithOptions> kept;
        kept.reserve (list->size());

        for (auto& preset : *list)
            if (! leaves (preset.name))
                kept.push_back (std::move (preset));

        left->swap (*list);
        list->swap (kept);
    }

    replaced->presetIndex.swap (presetIndex);
    presetIndex = KrPresetScan::indexByName (allPresets);
    freeOnThePool (std::move (replaced));
}

void KrLibraryManager::keepAuthorListInStep (const juce::StringArray& newAuthors,
                                             const std::optional<std::unordered_set<juce::String>>& leftAuthors)
{
    // The authors stay in the order their files were found; one no preset has now goes, a new
    // one comes last (the scan then puts it in its place). Only the authors of the entries that
    // left can have gone, when they are known.
    const auto gone = [this] (const juce::String& author) { return ! KrPresetScan::holdsAuthor (allPresets, author); };

    if (leftAuthors.has_value())
    {
        for (const auto& author : *leftAuthors)
            if (author.isNotEmpty() && gone (author))
                authorList.removeString (author);
    }
    else
    {
        juce::StringArray kept;

        for (const auto& author : authorList)
            if (author == allAuthors || ! gone (author))
                kept.add (author);

        authorList.swapWith (kept);
    }

    for (const auto& author : newAuthors)
        if (author.isNotEmpty() && ! authorList.contains (author))
            authorList.add (author);

    // Told as a scan tells it, changed or not.
    listeners.call ([] (Listener& l) { l.authorListChanged(); });
}

void KrLibraryManager::freeOnThePool (std::shared_ptr<const void> held) const
{
    if (held != nullptr)
        owner.getThreadPool().addJob ([held = std::move (held)] {});
}

void KrLibraryManager::stopBackgroundScan (bool waitForRunning)
{
    backgroundScanGeneration = 0;
    listingAskedDuringScan = false;
    changesDuringScan.clear();
    indexChangesDuringScan.clear();
    owner.getThreadPool().removeOwnedJobs (scanJobName, this, waitForRunning, true);
}
