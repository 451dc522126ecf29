#include "library/KrLibraryManager.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrAlerts.h"
#include "library/KrLibraryOwner.h"
#include "library/KrPresetNames.h"
#include "library/KrThreadPool.h"
#include "library/LibraryFiles.h"
#include "library/PresetFiles.h"

using tables::readXmlFile;
using tables::writeNewXmlFile;
using tables::writeXmlToFile;

// The preset library, continued: saving, editing and the file operations on single presets
// (rename, duplicate, removal, favourites, export).

namespace
{
// Why a rename never moves a preset's file onto another file of the new name.
juce::String whyNotRenamedOnto (const juce::File& target, const juce::String& newName)
{
    const auto why = library::whyNotReplaced (target, newName);
    return why.isNotEmpty() ? why : "a file of that name is there and is never replaced";
}

// The file moves first and takes the new name afterwards; when the rewrite fails it moves back,
// so a failed rename leaves the preset as it was. A failure says why, in the system's words.
juce::Result moveAndRename (const juce::File& file, const juce::File& target, juce::XmlElement& document,
                            const juce::String& newName)
{
    // Another file of the new name is never replaced, even one that came in after the look. A
    // new name whose file name is the old one's keeps the file where it is.
    bool nameTaken = false;

    if (const auto moved = target == file ? juce::Result::ok() : tables::moveFileToFreeName (file, target, nameTaken); moved.failed())
        return juce::Result::fail (nameTaken ? KrAlerts::folderAndReason (target, whyNotRenamedOnto (target, newName))
                                             : KrAlerts::folderAndReason (file, moved.getErrorMessage()));

    document.setAttribute ("name", newName);

    const auto written = writeXmlToFile (target, document);

    if (written.failed() && target != file)
        tables::moveFileToFreeName (target, file, nameTaken);

    return written.failed() ? juce::Result::fail (KrAlerts::folderAndReason (target, written.getErrorMessage())) : written;
}

// Whether the text is what the lists and the fields show of the whole description: its cut. A
// description left as shown is kept whole, however long.
bool isShownUnchanged (const juce::String& shown, const juce::String& whole)
{
    return library::cutDescription (whole) == shown;
}

// Replaces the text of the document's description (made, ahead of the chord set, when missing)
// and writes it; a description the text shows unchanged leaves the file untouched.
juce::Result writeDescription (const juce::File& file, juce::XmlElement& document, const juce::String& text)
{
    auto* description = document.getChildByName (library::descriptionTag);

    if (description != nullptr && isShownUnchanged (text, description->getAllSubText()))
        return juce::Result::ok();

    if (description == nullptr)
    {
        description = new juce::XmlElement (library::descriptionTag);
        document.prependChildElement (description);
    }

    description->deleteAllChildElements();
    description->addTextElement (text);
    return writeXmlToFile (file, document);
}

// The document of a preset's file (the lookup's answer for its name), to be edited; or why there
// is none: no such file, a file that is no document, one that holds another preset now, or (when
// a preset is asked for) a document of another kind.
juce::Result readForEdit (const juce::File& file, const juce::String& name, std::unique_ptr<juce::XmlElement>& document,
                          bool presetOnly = true)
{
    if (! file.existsAsFile())
        return juce::Result::fail (library::noFileFor (name));

    document = readXmlFile (file);

    if (document == nullptr)
        return juce::Result::fail (library::whyNoDocument (file));

    if (const auto held = library::entryOf (*document, file).name; held != name)
        return juce::Result::fail (library::holdsAnother (held));

    if (presetOnly && ! library::hasPresetTag (document.get()))
        return juce::Result::fail ("it is not a Velamor preset");

    return juce::Result::ok();
}
} // namespace

//==============================================================================================
std::unique_ptr<juce::XmlElement> KrLibraryManager::createPresetDocument (KrLibraryOwner& presetOwner,
                                                                          const KrPresetItemWithOptions& item)
{
    auto root = std::make_unique<juce::XmlElement> (KrIds::presetTag);
    root->setAttribute ("plugin-version", "1.0.0");
    root->setAttribute ("name", item.name);
    root->setAttribute ("author", item.author);
    root->setAttribute ("favorite", 0);
    root->createNewChildElement (library::descriptionTag)->addTextElement (item.description);
    presetOwner.saveState (root.get(), true);
    return root;
}

void KrLibraryManager::savePreset (const KrPresetItemWithOptions& item, bool replaceConfirmed, const juce::String& filledFrom)
{
    auto preset = item;
    preset.name = KrPresetNames::clean (item.name);
    preset.author = KrPresetNames::cleanAuthor (item.author);

    if (preset.name.isEmpty() || saveOnItsWay)
        return;

    dropWaitingStep();
    lastSaveOutcome.reset();

    // Where the name's file is, as the listings' index tells. Before the first listing, or once
    // the pool has found the folder changed since the listing, the next listing decides.
    nameCheckPending = ! canDecideOnNames() && ! (firstListingTaken && std::exchange (waitedSaveMayDecide, false));
    waitedSaveMayDecide = false;
    presetOverrideNeeded = false;

    if (nameCheckPending)
    {
        saveWaitsForListing = true;
        awaitListing();
        listeners.call ([] (Listener& l) { l.presetOverrideChecked(); });
        return;
    }

    startSave (preset, replaceConfirmed, filledFrom, false);
}

void KrLibraryManager::saveWithoutThePage (const KrPresetItemWithOptions& item, bool replaceConfirmed, const juce::String& filledFrom)
{
    auto preset = item;
    preset.name = KrPresetNames::clean (item.name);
    preset.author = KrPresetNames::cleanAuthor (item.author);

    if (preset.name.isEmpty())
        return;

    // The chord set as it is now: the instance's models may be gone by the time the save is made.
    std::shared_ptr<juce::XmlElement> document = createPresetDocument (owner, preset);
    runWithCurrentListing ([this, preset, replaceConfirmed, filledFrom, document] {
        startSave (preset, replaceConfirmed, filledFrom, true, document);
    });
}

void KrLibraryManager::startSave (const KrPresetItemWithOptions& preset, bool replaceConfirmed, const juce::String& filledFrom,
                                  bool noOneAsks, std::shared_ptr<juce::XmlElement> document)
{
    SaveOnThePool save;
    save.name = preset.name;
    save.replaceConfirmed = replaceConfirmed;
    save.noOneAsks = noOneAsks;
    save.shownDescription = preset.description;

    if (filledFrom.isNotEmpty())
    {
        save.filledFrom = juce::File (getPresetFilePath (filledFrom));
        save.filledFromName = filledFrom;
    }

    {
        const juce::ScopedLock sl (lock);
        save.target = lookUpPresetFile (preset.name).file;
        save.listed = containsPresetWithName (preset.name);
    }

    if (save.target == juce::File())
    {
        saveEnded (save, { SaveOutcome::refused, "no library folder is set", {} });
        return;
    }

    save.document = document != nullptr ? std::move (document) : createPresetDocument (owner, preset);
    saveOnItsWay = saveOnItsWay || ! noOneAsks;

    runFileWork ([this, save]() -> std::function<void()> {
        const auto end = saveOnThePool (save);
        return [this, save, end] { saveEnded (save, end); };
    });
}

void KrLibraryManager::runFileWork (FileWork work)
{
    fileWork.push_back (std::make_shared<QueuedFileWork> (std::move (work)));

    if (fileWork.size() == 1 && ! closing)
        startFileWork();
}

void KrLibraryManager::startFileWork()
{
    // Urgent: the user waits for it, whatever listing keeps the pool busy.
    owner.getThreadPool().addUrgentJob (new KrThreadPool::InstanceFunctionJob (fileJobName, this, [this, queued = fileWork.front()] {
                                            if (queued->taken.exchange (true))
                                                return;

                                            queued->end = queued->work();
                                            messageThreadCalls.post ([queued] (KrLibraryManager& l) { l.fileWorkEnded (queued); });
                                        }),
                                        true);
}

void KrLibraryManager::fileWorkEnded (const std::shared_ptr<QueuedFileWork>& ended)
{
    if (fileWork.empty() || fileWork.front() != ended)
        return;

    ended->end();
    fileWork.pop_front();

    if (! fileWork.empty())
        startFileWork();
    else if (std::exchange (lookAfterFileWork, false))
        startLook();
}

void KrLibraryManager::finishFileWorkBeforeClosing()
{
    closing = true;

    for (auto& operation : std::exchange (waitingForListing, {}))
        operation();

    // The running job ends its run (its end is left to this thread); a queued one never starts.
    owner.getThreadPool().removeOwnedJobs (fileJobName, this, true);

    while (! fileWork.empty())
    {
        const auto queued = fileWork.front();

        if (! queued->taken.exchange (true))
            queued->end = queued->work();

        queued->end();
        fileWork.pop_front();
    }
}

KrLibraryManager::SaveEnd KrLibraryManager::saveOnThePool (const SaveOnThePool& save)
{
    if (save.filledFrom != juce::File())
        if (auto* description = save.document->getChildByName (library::descriptionTag))
        {
            description->deleteAllTextElements();
            description->addTextElement (descriptionToSave (save.filledFrom, save.filledFromName, save.shownDescription));
        }

    // The one file on disk, looked at right before the write: a file there that is not this
    // preset's own is never replaced (and never asked about); a preset of the name is replaced
    // only when the user agreed.
    if (const auto why = library::whyNotReplaced (save.target, save.name); why.isNotEmpty())
        return { SaveOutcome::refused, why, {} };

    const auto isNew = ! save.target.exists();

    if (! save.replaceConfirmed && (save.listed || ! isNew))
        return { SaveOutcome::asksFirst, {}, {} };

    const auto writtenBefore = KrPresetFileIndex::folderTimeOf (save.target);
    bool nameTaken = false;
    auto written = isNew ? writeNewXmlFile (save.target, *save.document, nameTaken) : writeXmlToFile (save.target, *save.document);

    // Another writer (another instance, another program) took the name since the look: what
    // its file holds decides, as a look right before the write would have.
    if (nameTaken)
    {
        if (const auto why = library::whyNotReplaced (save.target, save.name); why.isNotEmpty())
            return { SaveOutcome::refused, why, {} };

        if (! save.replaceConfirmed)
            return { SaveOutcome::asksFirst, {}, {} };

        written = writeXmlToFile (save.target, *save.document);
    }

    return { written.wasOk() ? SaveOutcome::saved : SaveOutcome::refused, written.getErrorMessage(), writtenBefore };
}

void KrLibraryManager::saveEnded (const SaveOnThePool& save, const SaveEnd& end)
{
    // A save the page handed over is none of the page's: what it shows stays as it is.
    if (! save.noOneAsks)
    {
        saveOnItsWay = false;
        presetOverrideNeeded = end.outcome == SaveOutcome::asksFirst;
        lastSaveOutcome.emplace (save.name, end.outcome);
    }

    const auto where = save.target == juce::File() ? libraryPath : save.target;

    if (end.outcome == SaveOutcome::refused)
        showAlert (KrAlerts::savePresetFailed, KrAlerts::presetFileAndReason (save.name, where, end.whyNot));

    if (end.outcome == SaveOutcome::asksFirst && save.noOneAsks)
        showAlert (KrAlerts::savePresetFailed,
                   KrAlerts::presetFileAndReason (save.name, where,
                                                  "a preset of that name is there, and the page that asks before it is "
                                                  "replaced had closed: it was not saved"));

    if (end.outcome == SaveOutcome::saved)
    {
        tellIndex ({ save.target, save.name, {}, {} }, end.writtenBefore, {});

        {
            const juce::SpinLock::ScopedLockType names (namesLock);
            currentPresetName = save.name;
        }

        notifyCurrentPresetChanged();
        presetFileChanged (save.target, save.name);
    }

    if (! save.noOneAsks)
        listeners.call ([] (Listener& l) { l.presetOverrideChecked(); });
}

KrLibraryManager::SaveOutcome KrLibraryManager::takeSaveOutcome (const juce::String& name)
{
    if (! lastSaveOutcome.has_value() || lastSaveOutcome->first != KrPresetNames::clean (name))
        return SaveOutcome::none;

    return std::exchange (lastSaveOutcome, std::nullopt)->second;
}

juce::String KrLibraryManager::descriptionToSave (const juce::String& presetName, const juce::String& shown) const
{
    return presetName.isEmpty() ? shown : descriptionToSave (juce::File (getPresetFilePath (presetName)), presetName, shown);
}

juce::String KrLibraryManager::descriptionToSave (const juce::File& presetFile, const juce::String& presetName, const juce::String& shown)
{
    std::unique_ptr<juce::XmlElement> document;

    if (readForEdit (presetFile, presetName, document, false).failed())
        return shown;

    const auto* description = document->getChildByName (library::descriptionTag);

    if (description == nullptr)
        return shown;

    const auto whole = description->getAllSubText();
    return isShownUnchanged (shown, whole) ? whole : shown;
}

void KrLibraryManager::checkIfPresetShouldBeOverride (juce::String name)
{
    // From the list, never a listing or a look at the folders here (this runs at every
    // keystroke): a list behind the disk answers for now, the pool looks whether the folder has
    // changed, and the listing that follows then tells the listeners again.
    const auto cleaned = KrPresetNames::clean (name);
    presetOverrideNeeded = cleaned.isNotEmpty() && containsPresetWithName (cleaned);
    nameCheckPending = cleaned.isNotEmpty() && ! firstListingTaken;

    if (cleaned.isNotEmpty() && ! firstListingTaken && getLibraryPath() != juce::File())
        rescanPresetsInBackground();
    else if (cleaned.isNotEmpty())
        lookForOutsideChanges();

    listeners.call ([] (Listener& l) { l.presetOverrideChecked(); });
}

bool KrLibraryManager::setPresetAuthor (int index, const juce::String& author)
{
    if (! juce::isPositiveAndBelow (index, displayedPresets.size()))
        return false;

    const auto name = displayedPresets[(size_t) index].name;
    const juce::File file (getPresetFilePath (name));
    std::unique_ptr<juce::XmlElement> document;
    auto written = readForEdit (file, name, document);

    if (written.wasOk())
    {
        document->setAttribute ("author", KrPresetNames::cleanAuthor (author));
        written = changeFiles ([&] { return writeXmlToFile (file, *document); }, { file, name, {}, {} });
    }

    if (written.failed())
    {
        presetFileFailed (KrAlerts::savePresetFailed, name, file, written.getErrorMessage());
        return false;
    }

    presetFileChanged (file, name);
    return true;
}

void KrLibraryManager::setEditDescriptionActive (int index, bool active)
{
    if (active == editDescriptionActive)
        return;

    const juce::ScopedLock sl (lock);
    const auto valid = active && juce::isPositiveAndBelow (index, displayedPresets.size());
    editDescriptionActive = active;
    editedPresetIndex = valid ? index : -1;
    editedPresetName = valid ? displayedPresets[(size_t) index].name : juce::String();
    listeners.call ([] (Listener& l) { l.editDescriptionActiveChanged(); });
}

juce::Result KrLibraryManager::setPresetDescription (const juce::String& text)
{
    if (! editDescriptionActive || editedPresetName.isEmpty())
        return juce::Result::fail ("no description is being edited");

    const auto name = editedPresetName;
    const juce::File file (getPresetFilePath (name));
    const juce::ScopedLock sl (lock);
    std::unique_ptr<juce::XmlElement> document;
    auto written = readForEdit (file, name, document);

    if (written.wasOk())
        written = changeFiles ([&] { return writeDescription (file, *document, text); }, { file, name, {}, {} });

    // The pane shows what the file holds, written or not.
    if (written.wasOk())
        presetFileChanged (file, name);
    else
        showAsTheFileHolds (name);

    setEditDescriptionActive (-1, false);

    return written.wasOk() ? written
                           : juce::Result::fail (KrAlerts::folderAndReason (file.existsAsFile() ? file : getLibraryPath(),
                                                                            written.getErrorMessage()));
}

//==============================================================================================
bool KrLibraryManager::renamePreset (int index, const juce::String& typedName)
{
    const auto newName = KrPresetNames::clean (typedName);

    if (newName.isEmpty() || ! juce::isPositiveAndBelow (index, displayedPresets.size()))
    {
        listeners.call ([] (Listener& l) { l.presetListChanged(); }); // the list shows the old name again
        return false;
    }

    const auto oldName = displayedPresets[(size_t) index].name;

    if (canDecideOnNames())
        return renameListedPreset (oldName, newName);

    // The row shows the old name until the rename has run.
    runWithCurrentListing ([this, oldName, newName] { renameListedPreset (oldName, newName); });
    listeners.call ([] (Listener& l) { l.presetListChanged(); });
    return false;
}

bool KrLibraryManager::renameListedPreset (const juce::String& oldName, const juce::String& newName)
{
    if (containsPresetWithName (newName))
    {
        showAlert (KrAlerts::presetNameExists, newName);
        listeners.call ([] (Listener& l) { l.presetListChanged(); }); // the list shows the old name again
        return false;
    }

    // Gone meanwhile (the rename waited for a listing).
    if (! containsPresetWithName (oldName))
    {
        showAlert (KrAlerts::renamePresetFailed, oldName + "\r\n\r\n" + KrAlerts::folderAndReason (getLibraryPath(), library::noFileFor (oldName)));
        return false;
    }

    const juce::File file (getPresetFilePath (oldName));
    const auto target = KrPresetNames::fileFor (file.getParentDirectory(), newName);
    const IndexChange change { target, newName, file, oldName };

    runFileWork ([this, oldName, newName, file, target, change, libraryFolder = getLibraryPath()]() -> std::function<void()> {
        const auto writtenBefore = KrPresetFileIndex::folderTimeOf (target);
        const auto removedBefore = KrPresetFileIndex::folderTimeOf (file);

        // Another file of the new name is never replaced; any other failure too names the file
        // and the reason.
        const auto renamed = file.existsAsFile() && target.exists() && target != file
                                 ? juce::Result::fail (KrAlerts::folderAndReason (target, whyNotRenamedOnto (target, newName)))
                                 : renamePresetFile (oldName, file, target, newName, libraryFolder);

        return [=] { renameEnded (oldName, newName, target, renamed, change, writtenBefore, removedBefore); };
    });

    return true;
}

void KrLibraryManager::renameEnded (const juce::String& oldName, const juce::String& newName, const juce::File& target,
                                    const juce::Result& renamed, const IndexChange& change,
                                    const KrPresetFileIndex::FolderTime& writtenBefore, const KrPresetFileIndex::FolderTime& removedBefore)
{
    if (renamed.failed())
    {
        showAlert (KrAlerts::renamePresetFailed, oldName + "\r\n\r\n" + renamed.getErrorMessage());
        showAsTheFileHolds (oldName);
        return;
    }

    tellIndex (change, writtenBefore, removedBefore);

    if (oldName == getCurrentPresetName())
    {
        {
            const juce::SpinLock::ScopedLockType names (namesLock);
            currentPresetName = newName;
            selectedPresetName = newName;
        }
        notifyCurrentPresetChanged();
    }

    presetFileChanged (target, oldName);
    listeners.call ([] (Listener& l) { l.presetListChanged(); });
    listeners.call ([] (Listener& l) { l.selectedPresetChanged(); });
}

juce::Result KrLibraryManager::renamePresetFile (const juce::String& oldName, const juce::File& file,
                                                 const juce::File& target, const juce::String& newName,
                                                 const juce::File& libraryFolder)
{
    std::unique_ptr<juce::XmlElement> document;

    if (const auto read = readForEdit (file, oldName, document, false); read.failed() || target == juce::File())
        return juce::Result::fail (KrAlerts::folderAndReason (file.existsAsFile() ? file : libraryFolder,
                                                              read.failed() ? read.getErrorMessage() : library::noFileFor (oldName)));

    return moveAndRename (file, target, *document, newName);
}

void KrLibraryManager::duplicatePreset (const juce::String& name)
{
    runWithCurrentListing ([this, name] { duplicateListedPreset (name); });
}

void KrLibraryManager::duplicateListedPreset (const juce::String& name)
{
    // The names the copy must not take: those of the lists now (each copy name begins so).
    const auto firstCopyName = KrPresetNames::clean (name + " Copy");
    std::unordered_set<juce::String> listed;

    {
        const juce::ScopedLock sl (lock);

        for (const auto& preset : allPresets)
            if (preset.name.startsWith (firstCopyName))
                listed.insert (preset.name);
    }

    runFileWork ([this, name, firstCopyName, listed = std::move (listed), source = juce::File (getPresetFilePath (name)),
                  libraryFolder = getLibraryPath()]() -> std::function<void()> {
        std::unique_ptr<juce::XmlElement> document;

        if (const auto read = readForEdit (source, name, document, false); read.failed())
            return [this, name, source, read] { presetFileFailed (KrAlerts::savePresetFailed, name, source, read.getErrorMessage()); };

        // A free name: no listed preset has it, and no file (or folder) of it is in the library
        // folder, where the copy goes. A name another writer takes as the copy is written goes
        // to the next one.
        auto copyName = firstCopyName;
        auto target = KrPresetNames::fileFor (libraryFolder, copyName);
        KrPresetFileIndex::FolderTime writtenBefore;
        auto written = juce::Result::ok();

        for (bool nameTaken = true; nameTaken;)
        {
            while (target != juce::File() && (listed.count (copyName) > 0 || target.exists()))
            {
                copyName << " Copy";
                target = KrPresetNames::fileFor (libraryFolder, copyName);
            }

            if (target == juce::File())
            {
                written = juce::Result::fail ("no file name can be made of \"" + copyName + "\"");
                break;
            }

            document->setAttribute ("name", copyName);
            writtenBefore = KrPresetFileIndex::folderTimeOf (target);
            written = writeNewXmlFile (target, *document, nameTaken);
        }

        return [this, copyName, target, written, writtenBefore, libraryFolder] {
            if (written.failed())
            {
                showAlert (KrAlerts::savePresetFailed, KrAlerts::presetFileAndReason (copyName, target == juce::File() ? libraryFolder : target,
                                                                                      written.getErrorMessage()));
                return;
            }

            tellIndex ({ target, copyName, {}, {} }, writtenBefore, {});
            presetFileChanged (target);
            listeners.call ([] (Listener& l) { l.presetListChanged(); });
        };
    });
}

void KrLibraryManager::removePreset (juce::String name)
{
    if (const juce::File file (getPresetFilePath (name)); ! file.existsAsFile())
    {
        presetFileFailed (KrAlerts::removePresetFailed, name, file, library::noFileFor (name));
        return;
    }
    else if (const auto held = library::readPresetEntry (file).name; held != name)
    {
        presetFileFailed (KrAlerts::removePresetFailed, name, file, library::holdsAnother (held));
        return;
    }

    showAlert (KrAlerts::confirmMoveToTrash, name,
               [library = juce::WeakReference<KrLibraryManager> (this), name] (int result) {
                   if (result == 1 && library != nullptr)
                       library->removeConfirmed (name);
               });
}

void KrLibraryManager::removeConfirmed (const juce::String& name)
{
    const juce::File file (getPresetFilePath (name));

    // Only the file that holds the preset asked about (a file that has gone counts as removed).
    const auto trashed = changeFiles (
        [&] {
            const auto held = library::readPresetEntry (file).name;
            return held.isNotEmpty() && held != name ? juce::Result::fail (library::holdsAnother (held)) : library::moveToTrash (file);
        },
        { {}, {}, file, name });

    if (trashed.failed())
    {
        presetFileFailed (KrAlerts::removePresetFailed, name, file, trashed.getErrorMessage());
        return;
    }

    removePresetWithName (name);

    if (name == getCurrentPresetName())
    {
        {
            const juce::SpinLock::ScopedLockType names (namesLock);
            currentPresetName.clear();
        }
        notifyCurrentPresetChanged();
    }

    setSelectPreset (getCurrentPresetName());
    presetFileChanged (file, name);
}

void KrLibraryManager::setPresetFavorite (const juce::String& name)
{
    const juce::File file (getPresetFilePath (name));
    const juce::ScopedLock sl (lock);
    std::unique_ptr<juce::XmlElement> document;
    auto written = readForEdit (file, name, document);
    const auto favourite = written.wasOk() && ! document->getBoolAttribute ("favorite", false);

    if (written.wasOk())
    {
        document->setAttribute ("favorite", favourite ? 1 : 0);
        written = changeFiles ([&] { return writeXmlToFile (file, *document); }, { file, name, {}, {} });
    }

    if (written.wasOk())
    {
        if (auto* entry = findPresetWithName (name))
            entry->favorite = favourite;

        // The flag takes no part in the order: only what the filter lets through changes.
        filterPresetList();

        // A scan under way may have read the file before this write.
        noteChangeForRunningScan ({ file, name });
    }
    else
    {
        presetFileFailed (KrAlerts::savePresetFailed, name, file, written.getErrorMessage());
    }

    listeners.call ([] (Listener& l) { l.presetFavoriteChanged(); });
}

//==============================================================================================
void KrLibraryManager::openExportPresetDialog (const juce::String& name)
{
    const auto start = dialogStartLocation();
    const auto folder = start.isDirectory() ? start : start.getParentDirectory();
    const auto startFile = KrPresetNames::fileFor (folder, name);

    launchChooser ({ "Please select the destination Folder...", startFile == juce::File() ? folder : startFile,
                     "*." + KrIds::presetExtension,
                     juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                         | juce::FileBrowserComponent::warnAboutOverwriting },
                   [library = juce::WeakReference<KrLibraryManager> (this), name] (const juce::Array<juce::File>& chosen) {
                       if (library != nullptr && ! chosen.isEmpty())
                           library->exportPresetTo (name, chosen.getFirst());
                   });
}

void KrLibraryManager::exportPresetTo (const juce::String& name, juce::File target)
{
    const juce::File source (getPresetFilePath (name));

    // The preset's own file is already where it should go.
    if (target == juce::File() || target == source)
        return;

    if (! source.existsAsFile())
        presetFileFailed (KrAlerts::savePresetFailed, name, source, library::noFileFor (name));
    else if (const auto held = library::readPresetEntry (source).name; held != name)
        presetFileFailed (KrAlerts::savePresetFailed, name, source, library::holdsAnother (held));
    else if (const auto copied = changeFiles ([&] { return library::copyFileSafely (source, target); }, { target, {}, {}, {} }); copied.failed())
        showAlert (KrAlerts::savePresetFailed, KrAlerts::presetFileAndReason (name, target, copied.getErrorMessage()));
}

//==============================================================================================
void KrLibraryManager::presetFileFailed (int kind, const juce::String& name, const juce::File& file, const juce::String& reason)
{
    showAlert (kind, KrAlerts::presetFileAndReason (name, file.existsAsFile() ? file : getLibraryPath(), reason));
    showAsTheFileHolds (name);
}

void KrLibraryManager::showAsTheFileHolds (const juce::String& name)
{
    presetFileChanged (juce::File (getPresetFilePath (name)), name);
}
