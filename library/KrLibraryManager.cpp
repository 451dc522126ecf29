/*
 * Keeps one instance's preset library on the message thread: the folder, the lists scanned from
 * it, the filter over them, the lookup of a preset's file, and the current and selected names. A
 * scan made here goes through takeScan, which swaps its lists and its file index in, frees what
 * they replace on the pool, refilters and tells the listeners. Three locks split the state: lock
 * guards the folder and the lists, fileIndexLock only the file index and the offered listing
 * (which any thread reads), and the spin lock namesLock only the two names. A host state comes in
 * two steps: readStateFromXml takes the browser settings, and nameStateInPlace swaps the name in
 * under the put-in-place lock, with the listeners told only after that hold is let go.
 */
#include "library/KrLibraryManager.h"
#include "engine/tables/ApplicationFolders.h"
#include "engine/tables/KrCallbackLockHold.h"
#include "library/KrAlerts.h"
#include "library/KrLibraryOwner.h"
#include "library/KrPresetFileIndex.h"
#include "library/KrPresetNames.h"
#include "library/KrPresetScan.h"
#include "library/KrThreadPool.h"
#include "library/PresetFiles.h"
#include <algorithm>

using tables::ApplicationFolders;
using tables::getApplicationFolders;

namespace
{
// The child element of the host state; saveStateToXml writes it and readStateFromXml looks it up,
// so both must use this one tag.
const juce::String libraryManagerTag { "libraryManager" };
} // namespace

//==============================================================================================
KrLibraryManager::KrLibraryManager (KrLibraryOwner& ownerToUse) : owner (ownerToUse)
{
    // The flag is read when the callback runs, not when it is set, so each import passes its own
    // result: true asks for a new scan, because a running one cannot have seen the copied files.
    onImportFinished = [this] { rescanPresetsInBackground (importCopiedFiles); };
}

KrLibraryManager::~KrLibraryManager()
{
    // The import goes first: its destructor waits for its thread, and that thread calls back into
    // this manager.
    importJob.reset();
    stopLoadJobs();
    stopBackgroundScan (true);
    owner.getThreadPool().removeOwnedJobs (checkJobName, this, true);
    finishFileWorkBeforeClosing();
}

void KrLibraryManager::setUserDialogs (std::shared_ptr<KrUserDialogs> dialogs)
{
    // A null is ignored, so userDialogs is never null and showAlert and launchChooser use it
    // without a check.
    if (dialogs != nullptr)
        userDialogs = std::move (dialogs);
}

void KrLibraryManager::showAlert (int kind, const juce::String& subject, std::function<void (int)> onResult)
{
    userDialogs->showAlert (owner.getAlertPresenter(), kind, subject, std::move (onResult));
}

void KrLibraryManager::launchChooser (const KrUserDialogs::ChooserRequest& request, KrUserDialogs::ChooserResult onChosen)
{
    userDialogs->launchChooser (fileChooser, request, std::move (onChosen));
}

juce::File KrLibraryManager::dialogStartLocation() const
{
    return KrUserDialogs::startLocation (owner.getLastPresetsFolder(), getLibraryPath());
}

juce::File KrLibraryManager::getLibraryPath() const
{
    const juce::ScopedLock sl (lock);
    return libraryPath;
}

void KrLibraryManager::setLibraryPath (const juce::File& folder)
{
    const juce::ScopedLock sl (lock);
    libraryPath = folder;
}

juce::File KrLibraryManager::getFactoryPresetsFolder()
{
    return getApplicationFolders().factoryPresetsFolder;
}

void KrLibraryManager::setNewCustomLibraryPath (const juce::File& folder)
{
    // No lock across the listing: loads on the pool take it to find the folder.
    setLibraryPath (folder);
    owner.saveDefaults();
    listNewFolder();
    listeners.call ([] (Listener& l) { l.libraryPathChanged(); });
}

void KrLibraryManager::openDialogAddNewCustomLibraryPath()
{
    launchChooser ({ "Please select a folder...", dialogStartLocation(), {}, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories },
                   [library = juce::WeakReference<KrLibraryManager> (this)] (const juce::Array<juce::File>& chosen) {
                       // The weak reference covers a chooser that answers after the manager has
                       // gone. Only a single chosen directory is taken; several items, or one
                       // file, change nothing.
                       if (library != nullptr && chosen.size() == 1 && chosen.getFirst().isDirectory())
                           library->setNewCustomLibraryPath (chosen.getFirst());
                   });
}

//==============================================================================================
void KrLibraryManager::updatePresetList()
{
    // The folder is read without the lock, as the background scan reads it; taking the result
    // takes it.

    // What this scan reads is newer than what a background scan still running would bring.
    if (isBackgroundScanPending())
        stopBackgroundScan (false);

    // A new generation before the scan: a background scan started earlier has an older one, and
    // its result is then not taken.
    const auto generation = ++scanGeneration;
    // The time the listing took and when it ended are kept for the pace of the next listing.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // No stop callback: this scan always runs to its end, using the pool to read the files.
    auto scan = KrPresetScan::of (getLibraryPath(), currentFilter(), {}, &owner.getThreadPool());
    lastListingEndMs = juce::Time::getMillisecondCounterHiRes();
    lastListingMs = lastListingEndMs - start;
    takeScan (scan);
    listingTaken (generation, false);
    // A step that waited for the first listing runs on the lists just taken.
    runStepWaitingForListing();
}

void KrLibraryManager::takeScan (KrPresetScan& scan)
{
    // The scan is left holding the lists it replaces, for its owner to free.
    const juce::ScopedLock sl (lock);

    // Two slots: the index the lists had, and the offered listing, which is not needed once the
    // lists hold an index of their own.
    std::shared_ptr<KrPresetFileIndex> replacedListings[2];

    {
        const std::lock_guard<std::mutex> indexLock (fileIndexLock);

        // An index that does not know the presets yet gets the scan's name-to-file map, so
        // lookUpPresetFile can answer from it.
        if (scan.fileIndex != nullptr && ! scan.fileIndex->knowsPresets())
            scan.fileIndex->setPresetFiles (std::move (scan.presetFiles));

        // Only the swaps happen under fileIndexLock. The old listings are freed after it is
        // released, so the lock is never held while anything else runs.
        replacedListings[0] = std::exchange (fileIndex, scan.fileIndex);
        replacedListings[1] = std::exchange (offeredListing, nullptr);
    }

    // Freed on the pool: a large library's listings hold a hundred thousand paths.
    for (auto& replaced : replacedListings)
        freeOnThePool (std::move (replaced));

    // From here on, preset steps stop waiting and isWaitingForFirstListing is false.
    firstListingTaken = true;

    allPresets.swap (scan.presets);
    presetIndex.swap (scan.presetIndex);
    authorList.swapWith (scan.authors);
    listeners.call ([] (Listener& l) { l.authorListChanged(); });

    // A listener may have changed the filter meanwhile.
    if (scan.filter == currentFilter())
    {
        // The scan filtered with the same filter, so its displayed list is taken as it is and no
        // second pass is made.
        displayedPresets.swap (scan.displayed);
        followEditedPreset();
    }
    else
    {
        filterPresetList();
    }

    listeners.call ([] (Listener& l) { l.presetListChanged(); });
}

void KrLibraryManager::rescanPresets()
{
    updatePresetList();
    listeners.call ([] (Listener& l) { l.presetListChanged(); });
}

void KrLibraryManager::updateAuthorList()
{
    authorList = KrPresetScan::authorsOf (allPresets);
    listeners.call ([] (Listener& l) { l.authorListChanged(); });
}

juce::Result KrLibraryManager::changeFiles (const std::function<juce::Result()>& change, const IndexChange& what)
{
    // Right before the change: the index takes it as the only one since its listing only when
    // the folders had not changed meanwhile.
    const auto writtenBefore = KrPresetFileIndex::folderTimeOf (what.written);
    const auto removedBefore = KrPresetFileIndex::folderTimeOf (what.removed);
    const auto result = change();

    // A failed change tells the index nothing, so it never records a write or a removal that did
    // not happen.
    if (result.wasOk())
        tellIndex (what, writtenBefore, removedBefore);

    return result;
}

void KrLibraryManager::tellIndex (const IndexChange& what, const KrPresetFileIndex::FolderTime& writtenBefore,
                                  const KrPresetFileIndex::FolderTime& removedBefore)
{
    // Captured by value: the closure may be stored in indexChangesDuringScan and run later on the
    // index that a running scan brings.
    const auto tell = [=] (KrPresetFileIndex& index) {
        // An empty File means that side did not change, so a change that only writes, or only
        // removes, tells the index just that one part.
        if (what.removed != juce::File())
            index.presetRemoved (what.removed, what.removedPreset, removedBefore);

        if (what.written != juce::File())
            index.presetWritten (what.written, what.writtenPreset, writtenBefore);
    };

    ++ownFileChanges;

    // A scan under way may have listed the folder before the change.
    if (isBackgroundScanPending())
        indexChangesDuringScan.push_back (tell);

    const std::lock_guard<std::mutex> indexLock (fileIndexLock);

    if (fileIndex != nullptr)
        tell (*fileIndex);
}

bool KrLibraryManager::PresetFilter::passes (const KrPresetItemWithOptions& preset) const
{
    // An empty search passes every name; "ALL" passes every author; an empty author, as an
    // out-of-range setSelectedAuthor leaves it, passes only presets with no author. Example:
    // search "pad", author "ALL", favourites off: "Warm Pad" passes and "Bass" does not.
    return (searchText.isEmpty() || preset.name.containsIgnoreCase (searchText))
           && (! onlyFavourites || preset.favorite)
           && (author == allAuthors || preset.author == author);
}

bool KrLibraryManager::PresetFilter::operator== (const PresetFilter& other) const
{
    // takeScan compares with this to tell whether the scan's displayed list still fits the filter.
    return searchText == other.searchText && onlyFavourites == other.onlyFavourites && author == other.author;
}

KrLibraryManager::PresetFilter KrLibraryManager::currentFilter() const
{
    return { searchFilterText, showOnlyFavoritePresets, selectedAuthor };
}

void KrLibraryManager::filterPresetList()
{
    // Always rebuilt from allPresets, so a filter that is loosened again shows rows that an
    // earlier filter hid.
    displayedPresets = KrPresetScan::filtered (allPresets, currentFilter());
    followEditedPreset();
}

void KrLibraryManager::followEditedPreset()
{
    // Rows shift whenever the list changes; a preset that is now hidden gives -1.
    if (editDescriptionActive)
        editedPresetIndex = indexOfPresetWithName (editedPresetName);
}

void KrLibraryManager::sortAndFilterPresets()
{
    KrPresetScan::sort (allPresets);
    // Rebuilt from the sorted list so the name-to-author index matches allPresets entry for entry.
    presetIndex = KrPresetScan::indexByName (allPresets);
    filterPresetList();
}

void KrLibraryManager::setSearchFilterText (const juce::String& text)
{
    // Filters what the last scan found: typing never waits for the disk. The folder is
    // rescanned when the browser opens and after every file operation.
    {
        const juce::ScopedLock sl (lock);
        searchFilterText = text;
        filterPresetList();
        listeners.call ([] (Listener& l) { l.presetListChanged(); });
    }

    listeners.call ([copy = text] (Listener& l) { l.searchFilterTextChanged (copy); });
}

void KrLibraryManager::setSelectedAuthor (int index)
{
    const juce::ScopedLock sl (lock);
    // Example: with three authors, index 3 or -1 selects the empty author, which then shows only
    // presets that have no author.
    selectedAuthor = juce::isPositiveAndBelow (index, authorList.size()) ? authorList[index] : juce::String();
    filterPresetList();
    listeners.call ([] (Listener& l) { l.selectedAuthorChanged(); });
    listeners.call ([] (Listener& l) { l.presetListChanged(); });
}

void KrLibraryManager::setShowOnlyFavoritePresets (bool show)
{
    // Checked before the lock: an unchanged value neither refilters nor notifies.
    if (show == showOnlyFavoritePresets)
        return;

    const juce::ScopedLock sl (lock);
    showOnlyFavoritePresets = show;
    filterPresetList();
    listeners.call ([] (Listener& l) { l.presetListChanged(); });
    listeners.call ([] (Listener& l) { l.showOnlyFavoritePresetsChanged(); });
}

void KrLibraryManager::setSortPresetsByType (const KrSortPresetsByTypes& sortType)
{
    sortPresetsByType = sortType;
    listeners.call ([value = (int) sortType] (Listener& l) { l.sortPresetsByTypeChanged (value); });
    listeners.call ([] (Listener& l) { l.presetListChanged(); });
}

void KrLibraryManager::setSelectPreset (const juce::String& name)
{
    // The same name gives no notification; the comparison takes namesLock only briefly.
    if (name == getSelectedPresetName())
        return;

    const juce::ScopedLock sl (lock);
    {
        // namesLock covers only the assignment; the listeners are called after it is released.
        const juce::SpinLock::ScopedLockType names (namesLock);
        selectedPresetName = name;
    }
    listeners.call ([] (Listener& l) { l.selectedPresetChanged(); });
}

bool KrLibraryManager::containsPresetWithName (const juce::String& name) const
{
    return presetIndex.count (name) != 0;
}

int KrLibraryManager::indexOfPresetWithName (const juce::String& name) const
{
    // The index gives the author, and positionOf uses the name and the author to find the entry in
    // the displayed list.
    const auto found = presetIndex.find (name);

    if (found == presetIndex.end())
        return -1;

    const auto position = KrPresetScan::positionOf (displayedPresets, name, found->second);
    // A position at or past the end means the preset exists but is hidden by the filter, so the
    // result is -1.
    return position < displayedPresets.size() ? (int) position : -1;
}

KrLibraryManager::KrPresetItemWithOptions* KrLibraryManager::findPresetWithName (const juce::String& name)
{
    const auto found = presetIndex.find (name);

    if (found == presetIndex.end())
        return nullptr;

    const auto position = KrPresetScan::positionOf (allPresets, name, found->second);
    // The pointer points into allPresets, so it is invalid after the next scan's swap or any
    // erase.
    return position < allPresets.size() ? &allPresets[position] : nullptr;
}

void KrLibraryManager::removePresetWithName (const juce::String& name)
{
    const auto found = presetIndex.find (name);

    if (found == presetIndex.end())
        return;

    // The displayed row goes too: the author that places it in the lists goes with the index.
    for (auto* list : { &allPresets, &displayedPresets })
        if (const auto position = KrPresetScan::positionOf (*list, name, found->second); position < list->size())
            KrPresetScan::eraseAt (*list, { position });

    presetIndex.erase (found);
    followEditedPreset();
}

juce::String KrLibraryManager::getPresetFilePath (const juce::String& name) const
{
    return lookUpPresetFile (name).file.getFullPathName();
}

KrLibraryManager::PresetFile KrLibraryManager::lookUpPresetFile (const juce::String& name) const
{
    // A name never becomes a path unchecked: it is a listed file, or the name cleaned into a file
    // directly inside the library folder.
    const auto folder = getLibraryPath();
    PresetFile found;

    {
        const std::lock_guard<std::mutex> indexLock (fileIndexLock);

        // The index is used only when it lists the current folder and knows its presets; an index
        // of a previous folder is ignored. known is set even when the name is not listed.
        if (fileIndex != nullptr && fileIndex->getFolder() == folder && fileIndex->knowsPresets())
        {
            found.known = true;

            if (const auto path = fileIndex->findPreset (name); path.isNotEmpty())
            {
                found.file = juce::File (path);
                found.listed = true;
                return found;
            }
        }
    }

    // Not listed, or no usable index: the cleaned name, directly inside the folder.
    found.file = KrPresetNames::fileFor (folder, name);
    return found;
}

juce::File KrLibraryManager::findBeforeTheFirstListing (const juce::String& name) const
{
    // Off the message thread only, because it may list the whole folder.
    jassert (! juce::MessageManager::getInstance()->isThisTheMessageThread());

    const auto folder = getLibraryPath();
    juce::StringArray candidates;
    auto listed = false;

    {
        const std::lock_guard<std::mutex> indexLock (fileIndexLock);
        // The offered listing counts only when it is of the folder now set and still current.
        listed = offeredListing != nullptr && offeredListing->getFolder() == folder && offeredListing->isCurrent();

        if (listed)
            candidates = offeredListing->findAll (name);
    }

    if (! listed && folder != juce::File())
    {
        auto listing = std::make_shared<KrPresetFileIndex> (KrPresetFileIndex::of (folder));
        listing->takeFiles();
        candidates = listing->findAll (name);

        // The next load before the list arrives finds it made (freed with the lists' next listing).
        const std::lock_guard<std::mutex> indexLock (fileIndexLock);

        // The lock is declared after listing, so it is released before the listing that was
        // swapped out is freed at the end of this scope. Once lists have arrived, the new listing
        // is not kept.
        if (! firstListingTaken)
            std::swap (offeredListing, listing);
    }

    // A file named after the preset may hold another preset, so each candidate is read and its
    // name attribute compared.
    for (const auto& path : candidates)
        if (library::presetNameIn (juce::File (path)) == name)
            return juce::File (path);

    return KrPresetNames::fileFor (folder, name);
}

//==============================================================================================
juce::String KrLibraryManager::getCurrentPresetName() const
{
    const juce::SpinLock::ScopedLockType names (namesLock);
    return currentPresetName;
}

juce::String KrLibraryManager::getSelectedPresetName() const
{
    const juce::SpinLock::ScopedLockType names (namesLock);
    return selectedPresetName;
}

void KrLibraryManager::notifyCurrentPresetChanged()
{
    // Listeners get the name as it is at delivery.
    listeners.call ([this] (Listener& l) { l.currentPresetChanged (getCurrentPresetName()); });
}

void KrLibraryManager::reset()
{
    dropWaitingStep();
    // Counted as a naming, so a load still on its way does not land its name over the reset.
    ++presetNamings;

    {
        const juce::SpinLock::ScopedLockType names (namesLock);
        currentPresetName.clear();
        selectedPresetName.clear();
    }
    // Both notifications come after namesLock has been released.
    listeners.call ([] (Listener& l) { l.selectedPresetChanged(); });
    notifyCurrentPresetChanged();
}

//==============================================================================================
void KrLibraryManager::saveStateToXml (juce::XmlElement* root, bool asPreset)
{
    if (root == nullptr || asPreset)
        return;

    auto* element = root->createNewChildElement (libraryManagerTag);
    const auto current = getCurrentPresetName();

    // With no current preset the element stays empty. On restore, the favourites and sort settings
    // then keep their values, and the name read is empty.
    if (current.isEmpty())
        return;

    element->setAttribute ("loadedPreset", current);
    element->setAttribute ("showOnlyFavoritePresets", showOnlyFavoritePresets ? 1 : 0);
    element->setAttribute ("sortPresetsByType", (int) sortPresetsByType);
}

void KrLibraryManager::loadStateFromXml (const juce::XmlElement* root, bool asPreset)
{
    if (root == nullptr || asPreset)
        return;

    auto name = readStateFromXml (*root);

    {
        const KrCallbackLockHold::OfAnotherLock putInPlace (owner.getPutInPlaceLock());
        nameStateInPlace (name);
    }
}

juce::String KrLibraryManager::readStateFromXml (const juce::XmlElement& root)
{
    // A state the host brings in is the user's choice too: a preset step still waiting for the
    // first listing would load over it.
    dropWaitingStep();

    auto* element = root.getChildByName (libraryManagerTag);

    if (element == nullptr)
        return {};

    // A missing attribute keeps the current value, because it is passed as the default.
    showOnlyFavoritePresets = element->getBoolAttribute ("showOnlyFavoritePresets", showOnlyFavoritePresets);

    // Outside input: a value that does not fit the 8-bit sort type keeps the current one.
    const auto sortType = element->getIntAttribute ("sortPresetsByType", (int) sortPresetsByType);

    // Example: 300 or -1 keep the current sort type; 0 selects sortByAuthorThenName; any value
    // from 1 to 255 is also taken as it is.
    if (juce::isPositiveAndBelow (sortType, 256))
        sortPresetsByType = (KrSortPresetsByTypes) sortType;

    // An empty string when the attribute is missing, so the state names no preset.
    return element->getStringAttribute ("loadedPreset");
}

void KrLibraryManager::nameStateInPlace (juce::String& name) noexcept
{
    // Counted before the swap, so a load's name that lands later sees that something else named
    // the preset in place.
    ++presetNamings;

    {
        // The spin lock's owner is a thread of normal priority: a raised hold never spins on it.
        const KrRaisedHold::Lower lowered;
        const juce::SpinLock::ScopedLockType names (namesLock);
        // The swap hands the old name back to the caller, so no String is freed under the spin
        // lock or inside the put-in-place hold.
        std::swap (currentPresetName, name);
    }

    // The lambda captures nothing so that it can be passed with a void pointer; the listeners hear
    // of the name only after the hold has been let go, never under it.
    KrCallbackLockHold::callAfterRelease ([] (void* library) { static_cast<KrLibraryManager*> (library)->notifyCurrentPresetChanged(); },
                                          this);
}
