#include "library/KrLibraryManager.h"
#include "app/KrAlertPresenter.h"
#include "app/KrManager.h"
#include "app/KrProcessor.h"
#include "app/KrThreadPool.h"
#include "engine/tables/ApplicationFolders.h"
#include "engine/tables/EmbeddedResources.h"
#include "engine/tables/FactoryPresets.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrPresetNames.h"
#include "library/LibraryFiles.h"
#include <algorithm>
#include <string_view>

namespace
{
const juce::String libraryManagerTag { "libraryManager" };
const juce::String descriptionTag { "description" };

bool isMessageThread()
{
    return juce::MessageManager::getInstance()->isThisTheMessageThread();
}

// The text of a preset file up to its chord set, read in chunks: a scan needs the header and
// the description, not the chord set, which is the bulk of the file. Empty when the file has
// no chord set element (then the whole file is parsed).
juce::String readTextBeforeChordSet (const juce::File& file)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    constexpr std::string_view marker { "<chordsModel" };
    juce::MemoryBlock text;
    char chunk[4096];

    for (;;)
    {
        const auto read = in.read (chunk, (int) sizeof (chunk));

        if (read <= 0)
            return {};

        const auto searchFrom = text.getSize() > marker.size() ? text.getSize() - marker.size() : 0;
        text.append (chunk, (size_t) read);
        const std::string_view bytes (static_cast<const char*> (text.getData()), text.getSize());
        const auto found = bytes.find (marker, searchFrom);

        if (found != std::string_view::npos)
            return juce::String::fromUTF8 (bytes.data(), (int) found);
    }
}

// The root element of a preset file with the children that come before the chord set. Falls
// back to the whole document when the cut does not parse or misses the description.
std::unique_ptr<juce::XmlElement> parsePresetHeader (const juce::File& file)
{
    const auto header = readTextBeforeChordSet (file);

    if (header.isNotEmpty())
        if (const auto outer = juce::XmlDocument (header).getDocumentElement (true))
            if (auto root = juce::parseXML (header + "</" + outer->getTagName() + ">");
                root != nullptr && root->getChildByName (descriptionTag) != nullptr)
                return root;

    return juce::parseXML (file);
}

KrLibraryManager::KrPresetItemWithOptions readPresetEntry (const juce::File& file)
{
    KrLibraryManager::KrPresetItemWithOptions item;

    // Any parseable file is listed with what it carries, whatever its root tag; the name is
    // cleaned, as it may become a file name (a duplicate, a rename).
    if (auto root = parsePresetHeader (file))
    {
        item.name = KrPresetNames::clean (root->getStringAttribute ("name"));
        item.author = KrPresetNames::cleanAuthor (root->getStringAttribute ("author"));
        item.favorite = root->getBoolAttribute ("favorite", false);

        if (auto* description = root->getChildByName (descriptionTag))
            item.description = description->getAllSubText();
    }

    return item;
}

// Every preset file below the folder (the extension in any letter case; hidden files and
// folders left out), in a fixed order: the folder's own files first, then each deeper level,
// each level in code-point order of the paths. The first file of a name is the one listed.
juce::Array<juce::File> presetFilesUnder (const juce::File& folder)
{
    struct Found
    {
        int depth;
        juce::String path;
    };

    std::vector<Found> found;

    if (folder.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*",
                                                                juce::File::findFiles | juce::File::ignoreHiddenFiles,
                                                                juce::File::FollowSymlinks::noCycles))
            if (KrPresetNames::isPresetFile (entry.getFile()))
            {
                const auto path = entry.getFile().getFullPathName();
                found.push_back ({ path.retainCharacters ("/").length(), path });
            }

    std::sort (found.begin(), found.end(), [] (const Found& a, const Found& b)
    {
        return a.depth != b.depth ? a.depth < b.depth : a.path.compare (b.path) < 0;
    });

    juce::Array<juce::File> files;
    files.ensureStorageAllocated ((int) found.size());

    for (const auto& f : found)
        files.add (juce::File (f.path));

    return files;
}

bool hasPresetTag (const juce::XmlElement* root)
{
    return root != nullptr && root->getTagName().equalsIgnoreCase (KrIds::presetTag);
}

// A file there that is not this preset's own: another preset's, a file that is no preset, or a
// folder. Such a file is never replaced by a save.
bool belongsToAnotherPreset (const juce::File& file, const juce::String& name)
{
    return file.exists() && (file.isDirectory() || readPresetEntry (file).name != name);
}

// The file moves first and takes the new name afterwards; when the rewrite fails it moves back,
// so a failed rename leaves the preset as it was.
bool moveAndRename (const juce::File& file, const juce::File& target, juce::XmlElement& document,
                    const juce::String& newName)
{
    if (! file.moveFileTo (target))
        return false;

    document.setAttribute ("name", newName);

    if (writeXmlFile (document, target))
        return true;

    target.moveFileTo (file);
    return false;
}

// Replaces the text of the file's description (made, ahead of the chord set, when missing). A
// file that is no preset counts as done and stays untouched; false when the write fails.
bool writeDescription (const juce::File& file, const juce::String& text)
{
    auto document = readXmlFile (file);

    if (! hasPresetTag (document.get()))
        return true;

    auto* description = document->getChildByName (descriptionTag);

    if (description == nullptr)
    {
        description = new juce::XmlElement (descriptionTag);
        document->prependChildElement (description);
    }

    description->deleteAllChildElements();
    description->addTextElement (text);
    return writeXmlFile (*document, file);
}

bool writeBytesSafely (const juce::File& target, const char* data, int size)
{
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile(), 8192);

        if (! out.openedOk() || ! out.write (data, (size_t) size))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

//==============================================================================================
// A preset load for one instance. It applies the file under the processor's callback lock, so
// no audio block sees a half-loaded chord set, and does nothing when a newer request of its
// instance came in meanwhile (that one wins, whichever job reaches the lock first).
class KrLibraryManager::LoadProjectJob : public KrThreadPool::InstanceJob
{
public:
    LoadProjectJob (KrLibraryManager& ownerToUse, const juce::String& path, std::function<void (bool)> finished,
                    juce::uint32 generationToUse)
        : KrThreadPool::InstanceJob (loadJobName, &ownerToUse),
          owner (ownerToUse),
          presetPath (path),
          onFinished (std::move (finished)),
          generation (generationToUse)
    {
    }

    JobStatus runJob() override
    {
        if (! owner.isLatestLoad (generation))
            return jobHasFinished;

        // Parsed before the callback lock is taken: a block waits only while the preset is applied.
        const auto root = readPreset();

        if (root == nullptr)
        {
            finish (false);
            return jobHasFinished;
        }

        const juce::ScopedLock callbackLock (owner.manager.getProcessor().getCallbackLock());

        if (owner.isLatestLoad (generation))
        {
            owner.manager.loadPresetState (*root);
            finish (true);
        }

        return jobHasFinished;
    }

private:
    std::unique_ptr<juce::XmlElement> readPreset() const
    {
        if (! juce::File::isAbsolutePath (presetPath))
            return nullptr;

        auto root = readXmlFile (juce::File (presetPath));
        return hasPresetTag (root.get()) ? std::move (root) : nullptr;
    }

    void finish (bool applied)
    {
        if (onFinished)
            onFinished (applied);
    }

    KrLibraryManager& owner;
    const juce::String presetPath;
    std::function<void (bool)> onFinished;
    const juce::uint32 generation;
};

//==============================================================================================
KrLibraryManager::KrLibraryManager (KrManager& owner) : manager (owner)
{
    onImportFinished = [this] { updatePresetList(); };
}

KrLibraryManager::~KrLibraryManager()
{
    importJob.reset();
    stopLoadJobs();
}

void KrLibraryManager::setUserDialogs (std::shared_ptr<KrUserDialogs> dialogs)
{
    if (dialogs != nullptr)
        userDialogs = std::move (dialogs);
}

void KrLibraryManager::showAlert (int kind, const juce::String& subject, std::function<void (int)> onResult)
{
    userDialogs->showAlert (manager.getAlertPresenter(), kind, subject, std::move (onResult));
}

void KrLibraryManager::launchChooser (const KrUserDialogs::ChooserRequest& request, KrUserDialogs::ChooserResult onChosen)
{
    userDialogs->launchChooser (fileChooser, request, std::move (onChosen));
}

juce::File KrLibraryManager::dialogStartLocation() const
{
    return KrUserDialogs::startLocation (manager.lastPresetsFolder, getLibraryPath());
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
    const juce::ScopedLock sl (lock);
    setLibraryPath (folder);
    manager.saveDefaults();
    rescanPresets();
    listeners.call ([] (Listener& l) { l.libraryPathChanged(); });
}

void KrLibraryManager::openDialogAddNewCustomLibraryPath()
{
    launchChooser ({ "Please select a folder...", dialogStartLocation(), {},
                     juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories },
                   [library = juce::WeakReference<KrLibraryManager> (this)] (const juce::Array<juce::File>& chosen)
                   {
                       if (library != nullptr && chosen.size() == 1 && chosen.getFirst().isDirectory())
                           library->setNewCustomLibraryPath (chosen.getFirst());
                   });
}

//==============================================================================================
void KrLibraryManager::updatePresetList()
{
    const juce::ScopedLock sl (lock);
    allPresets.clear();

    for (const auto& file : presetFiles())
    {
        auto entry = readPresetEntry (file);

        // The first file found with a name wins; later ones stay on disk unlisted.
        if (! containsPresetWithName (entry.name))
            allPresets.push_back (std::move (entry));
    }

    updateAuthorList();
    sortAndFilterPresets();
    listeners.call ([] (Listener& l) { l.presetListChanged(); });
}

void KrLibraryManager::rescanPresets()
{
    updatePresetList();
    listeners.call ([] (Listener& l) { l.presetListChanged(); });
}

void KrLibraryManager::updateAuthorList()
{
    authorList.clear();
    authorList.add (allAuthors);

    for (const auto& preset : allPresets)
        if (preset.author.isNotEmpty() && ! authorList.contains (preset.author))
            authorList.add (preset.author);

    listeners.call ([] (Listener& l) { l.authorListChanged(); });
}

juce::Array<juce::File> KrLibraryManager::presetFiles() const
{
    return presetFilesUnder (getLibraryPath());
}

void KrLibraryManager::filterPresetList()
{
    displayedPresets.clear();

    for (const auto& preset : allPresets)
    {
        const auto matchesSearch = searchFilterText.isEmpty() || preset.name.containsIgnoreCase (searchFilterText);
        const auto matchesFavourite = ! showOnlyFavoritePresets || preset.favorite;
        const auto matchesAuthor = selectedAuthor == allAuthors || preset.author == selectedAuthor;

        if (matchesSearch && matchesFavourite && matchesAuthor)
            displayedPresets.push_back (preset);
    }

    if (editDescriptionActive)
        editedPresetIndex = indexOfPresetWithName (editedPresetName);
}

void KrLibraryManager::sortAndFilterPresets()
{
    // Exact, code-point order: upper case before lower case, an empty author first.
    std::stable_sort (allPresets.begin(), allPresets.end(), [] (const auto& a, const auto& b)
    {
        if (const auto byAuthor = a.author.compare (b.author); byAuthor != 0)
            return byAuthor < 0;

        return a.name.compare (b.name) < 0;
    });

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
    selectedAuthor = juce::isPositiveAndBelow (index, authorList.size()) ? authorList[index] : juce::String();
    filterPresetList();
    listeners.call ([] (Listener& l) { l.selectedAuthorChanged(); });
    listeners.call ([] (Listener& l) { l.presetListChanged(); });
}

void KrLibraryManager::setShowOnlyFavoritePresets (bool show)
{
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
    if (name == getSelectedPresetName())
        return;

    const juce::ScopedLock sl (lock);
    {
        const juce::SpinLock::ScopedLockType names (namesLock);
        selectedPresetName = name;
    }
    listeners.call ([] (Listener& l) { l.selectedPresetChanged(); });
}

bool KrLibraryManager::containsPresetWithName (const juce::String& name) const
{
    return std::any_of (allPresets.begin(), allPresets.end(), [&] (const auto& p) { return p.name == name; });
}

int KrLibraryManager::indexOfPresetWithName (const juce::String& name) const
{
    const auto found = std::find_if (displayedPresets.begin(), displayedPresets.end(),
                                     [&] (const auto& p) { return p.name == name; });
    return found == displayedPresets.end() ? -1 : (int) std::distance (displayedPresets.begin(), found);
}

KrLibraryManager::KrPresetItemWithOptions* KrLibraryManager::findPresetWithName (const juce::String& name)
{
    const auto found = std::find_if (allPresets.begin(), allPresets.end(), [&] (const auto& p) { return p.name == name; });
    return found == allPresets.end() ? nullptr : &*found;
}

void KrLibraryManager::removePresetWithName (const juce::String& name)
{
    allPresets.erase (std::remove_if (allPresets.begin(), allPresets.end(), [&] (const auto& p) { return p.name == name; }),
                      allPresets.end());
}

juce::String KrLibraryManager::getPresetFilePath (const juce::String& name) const
{
    // Matched against listed files only: a name never becomes a path.
    for (const auto& file : presetFiles())
        if (file.getFileNameWithoutExtension() == name)
            return file.getFullPathName();

    return {};
}

//==============================================================================================
std::unique_ptr<juce::XmlElement> KrLibraryManager::createPresetDocument (KrManager& owner,
                                                                          const KrPresetItemWithOptions& item)
{
    auto root = std::make_unique<juce::XmlElement> (KrIds::presetTag);
    root->setAttribute ("plugin-version", "1.0.0");
    root->setAttribute ("name", item.name);
    root->setAttribute ("author", item.author);
    root->setAttribute ("favorite", 0);
    root->createNewChildElement (descriptionTag)->addTextElement (item.description);
    owner.saveState (root.get(), true);
    return root;
}

bool KrLibraryManager::savePreset (const KrPresetItemWithOptions& item)
{
    auto preset = item;
    preset.name = KrPresetNames::clean (item.name);
    preset.author = KrPresetNames::cleanAuthor (item.author);

    if (preset.name.isEmpty())
        return false;

    const juce::ScopedLock sl (lock);
    const auto target = KrPresetNames::fileFor (libraryPath, preset.name);
    const auto document = createPresetDocument (manager, preset);

    if (target == juce::File() || belongsToAnotherPreset (target, preset.name) || ! writeXmlFile (*document, target))
    {
        showAlert (KrAlertPresenter::savePresetFailed, preset.name);
        return false;
    }

    {
        const juce::SpinLock::ScopedLockType names (namesLock);
        currentPresetName = preset.name;
    }

    notifyCurrentPresetChanged();
    updatePresetList();
    return true;
}

void KrLibraryManager::checkIfPresetShouldBeOverride (juce::String name)
{
    presetOverrideNeeded = containsPresetWithName (KrPresetNames::clean (name));
    listeners.call ([] (Listener& l) { l.presetOverrideChecked(); });
}

bool KrLibraryManager::setPresetAuthor (int index, const juce::String& author)
{
    if (! juce::isPositiveAndBelow (index, displayedPresets.size()))
        return false;

    const juce::File file (getPresetFilePath (displayedPresets[(size_t) index].name));

    if (! file.existsAsFile())
        return false;

    if (auto document = readXmlFile (file); hasPresetTag (document.get()))
    {
        document->setAttribute ("author", KrPresetNames::cleanAuthor (author));

        if (! writeXmlFile (*document, file))
            return false;
    }

    updatePresetList();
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

bool KrLibraryManager::setPresetDescription (const juce::String& text)
{
    const juce::ScopedLock sl (lock);

    if (! editDescriptionActive || editedPresetName.isEmpty())
        return false;

    const juce::File file (getPresetFilePath (editedPresetName));
    const auto done = file.existsAsFile() && writeDescription (file, text);

    if (done)
        updatePresetList();

    setEditDescriptionActive (-1, false);
    return done;
}

//==============================================================================================
bool KrLibraryManager::renamePreset (int index, const juce::String& typedName)
{
    const auto newName = KrPresetNames::clean (typedName);

    if (newName.isEmpty() || containsPresetWithName (newName))
    {
        if (newName.isNotEmpty())
            showAlert (KrAlertPresenter::presetNameExists, newName);

        listeners.call ([] (Listener& l) { l.presetListChanged(); }); // the list shows the old name again
        return false;
    }

    if (! juce::isPositiveAndBelow (index, displayedPresets.size()))
        return false;

    const auto oldName = displayedPresets[(size_t) index].name;
    const juce::File file (getPresetFilePath (oldName));
    auto document = readXmlFile (file);
    const auto target = KrPresetNames::fileFor (file.getParentDirectory(), newName);

    // Another file of the new name is never replaced.
    if (document == nullptr || target == juce::File() || target.exists() || ! moveAndRename (file, target, *document, newName))
    {
        showAlert (KrAlertPresenter::presetNameExists, newName);
        return false;
    }

    if (oldName == getCurrentPresetName())
    {
        {
            const juce::SpinLock::ScopedLockType names (namesLock);
            currentPresetName = newName;
            selectedPresetName = newName;
        }
        notifyCurrentPresetChanged();
    }

    removePresetWithName (oldName);
    updatePresetList();
    sortAndFilterPresets();
    listeners.call ([] (Listener& l) { l.presetListChanged(); });
    listeners.call ([] (Listener& l) { l.selectedPresetChanged(); });
    return true;
}

void KrLibraryManager::duplicatePreset (const juce::String& name)
{
    auto document = readXmlFile (juce::File (getPresetFilePath (name)));

    if (document == nullptr)
        return;

    // A free name: neither listed nor the name of a file already in the library folder.
    auto copyName = KrPresetNames::clean (name + " Copy");
    auto target = KrPresetNames::fileFor (getLibraryPath(), copyName);

    while (target != juce::File() && (containsPresetWithName (copyName) || target.exists()))
    {
        copyName << " Copy";
        target = KrPresetNames::fileFor (getLibraryPath(), copyName);
    }

    document->setAttribute ("name", copyName);

    if (target == juce::File() || ! writeXmlFile (*document, target))
        return;

    updatePresetList();
    listeners.call ([] (Listener& l) { l.presetListChanged(); });
}

void KrLibraryManager::removePreset (juce::String name)
{
    if (! juce::File (getPresetFilePath (name)).existsAsFile())
    {
        showAlert (KrAlertPresenter::removePresetFailed, name);
        return;
    }

    showAlert (KrAlertPresenter::confirmMoveToTrash, name,
               [library = juce::WeakReference<KrLibraryManager> (this), name] (int result)
               {
                   if (result == 1 && library != nullptr)
                       library->removeConfirmed (name);
               });
}

void KrLibraryManager::removeConfirmed (const juce::String& name)
{
    if (! library::moveToTrash (juce::File (getPresetFilePath (name))))
    {
        showAlert (KrAlertPresenter::removePresetFailed, name);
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
    updatePresetList();
}

void KrLibraryManager::setPresetFavorite (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    const juce::File file (getPresetFilePath (name));

    if (auto document = readXmlFile (file); hasPresetTag (document.get()))
    {
        const auto favourite = ! document->getBoolAttribute ("favorite", false);
        document->setAttribute ("favorite", favourite ? 1 : 0);

        if (writeXmlFile (*document, file))
        {
            if (auto* entry = findPresetWithName (name))
                entry->favorite = favourite;

            sortAndFilterPresets();
        }
        else
        {
            showAlert (KrAlertPresenter::savePresetFailed, name);
        }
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
                   [library = juce::WeakReference<KrLibraryManager> (this), name] (const juce::Array<juce::File>& chosen)
                   {
                       if (library != nullptr && ! chosen.isEmpty())
                           library->exportPresetTo (name, chosen.getFirst());
                   });
}

void KrLibraryManager::exportPresetTo (const juce::String& name, juce::File target)
{
    const juce::File source (getPresetFilePath (name));

    // The preset's own file is already where it should go.
    if (target == juce::File() || target == source || ! source.existsAsFile())
        return;

    library::copyFileSafely (source, target);
}

void KrLibraryManager::openImportPresetsDialog()
{
    launchChooser ({ "Please select the presets to import...", dialogStartLocation(), "*." + KrIds::presetExtension,
                     juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                         | juce::FileBrowserComponent::canSelectMultipleItems },
                   [library = juce::WeakReference<KrLibraryManager> (this)] (const juce::Array<juce::File>& chosen)
                   {
                       juce::StringArray paths;

                       for (const auto& file : chosen)
                           paths.add (file.getFullPathName());

                       if (library != nullptr)
                           library->importPresetFiles (paths);
                   });

    updatePresetList();
}

void KrLibraryManager::importPresetFiles (const juce::StringArray& paths)
{
    // The running import's window keeps the user from starting another one.
    if (importJob != nullptr)
        return;

    importFiles.clear();

    for (const auto& path : paths)
    {
        if (! juce::File::isAbsolutePath (path))
            continue;

        const juce::File item (path);

        if (item.isDirectory())
            importFiles.addArray (presetFilesUnder (item));
        else if (KrPresetNames::isPresetFile (item))
            importFiles.add (item);
    }

    // The next dialog starts where these files came from; nothing imported: in the library folder.
    const auto last = importFiles.isEmpty() ? juce::File() : importFiles.getLast();
    manager.lastPresetsFolder = last.existsAsFile() ? last.getParentDirectory().getFullPathName() : last.getFullPathName();

    if (importFiles.isEmpty())
    {
        if (onImportStarted)
            onImportStarted();

        if (onImportFinished)
            onImportFinished();

        return;
    }

    importJob = std::make_unique<KrImportFilesJob> (*this, importFiles, getLibraryPath());
    importJob->launchThread();
}

void KrLibraryManager::importFinished (KrImportFilesJob& job)
{
    jassert (&job == importJob.get());

    for (const auto& fileName : job.getFailedFileNames())
        showAlert (KrAlertPresenter::importPresetFailed, fileName);

    if (! job.getClashes().isEmpty())
        showAlert (KrAlertPresenter::confirmReplacePresets, job.clashText,
                   [library = juce::WeakReference<KrLibraryManager> (this), clashes = job.getClashes()] (int result)
                   {
                       if (result == 1 && library != nullptr)
                           library->replaceClashingPresets (clashes);
                   });

    if (onImportFinished)
        onImportFinished();

    importJob.reset(); // its thread has ended
}

void KrLibraryManager::replaceClashingPresets (const juce::Array<KrImportFilesJob::Clash>& clashes)
{
    for (const auto& clash : clashes)
        if (! library::copyFileSafely (clash.imported, clash.existing))
            showAlert (KrAlertPresenter::importPresetFailed, clash.imported.getFileName());
}

//==============================================================================================
void KrLibraryManager::initPresetsDefault()
{
    const auto presetsFolder = manager.getDefaultPresetsFolder();
    const auto factoryFolder = presetsFolder.getChildFile ("Factory");
    auto& alerts = manager.getAlertPresenter();

    setLibraryPath (presetsFolder);

    if (! presetsFolder.isDirectory() && presetsFolder.createDirectory().failed())
        alerts.showAlert (KrAlertPresenter::importFactoryPresetsFailed, {}, nullptr);

    // Edited factory presets come back in their factory state; the old ones stay restorable.
    if (factoryFolder.exists())
        library::moveToTrash (factoryFolder);

    if (! factoryFolder.exists())
    {
        if (factoryFolder.createDirectory().failed())
            alerts.showAlert (KrAlertPresenter::importFactoryPresetsFailed, {}, nullptr);
        else
            installFactoryPresets (factoryFolder);
    }

    listeners.call ([] (Listener& l) { l.libraryPathChanged(); });
    updatePresetList();
}

int KrLibraryManager::installFactoryPresets (const juce::File& folder)
{
    int written = 0;

    for (const auto& row : factoryPresetFiles)
    {
        int size = 0;
        const auto* data = lookupEmbeddedResource (row.resourceName, size);
        const auto target = library::safeChildFile (folder, row.fileName);

        if (data != nullptr && size > 0 && target != juce::File() && writeBytesSafely (target, data, size))
            ++written;
    }

    return written;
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
    {
        const juce::SpinLock::ScopedLockType names (namesLock);
        currentPresetName.clear();
        selectedPresetName.clear();
    }
    listeners.call ([] (Listener& l) { l.selectedPresetChanged(); });
    notifyCurrentPresetChanged();
}

//==============================================================================================
void KrLibraryManager::loadNextPreset()
{
    loadAtOffset (1);
}

void KrLibraryManager::loadPreviousPreset()
{
    loadAtOffset (-1);
}

void KrLibraryManager::loadAtOffset (int offset)
{
    if (! isMessageThread())
    {
        messageThreadCalls.post ([offset] (KrLibraryManager& library) { library.loadAtOffset (offset); });
        return;
    }

    const auto count = (int) displayedPresets.size();

    if (allPresets.empty() || count == 0)
        return;

    // Not displayed counts as index -1: next gives the first entry, previous entry count - 2.
    auto index = (indexOfPresetWithName (getCurrentPresetName()) + offset) % count;

    if (index < 0)
        index += count;

    loadPresetWithName (displayedPresets[(size_t) index].name);
}

void KrLibraryManager::loadRandomPreset()
{
    if (! isMessageThread())
    {
        messageThreadCalls.post ([] (KrLibraryManager& library) { library.loadRandomPreset(); });
        return;
    }

    if (displayedPresets.empty())
        return;

    juce::Random random;
    random.setSeedRandomly();
    loadPresetWithName (displayedPresets[(size_t) random.nextInt ((int) displayedPresets.size())].name);
}

void KrLibraryManager::loadPresetWithName (const juce::String& name)
{
    // The caller may hold the processor's callback lock (MIDI learn in an audio block): the
    // file lookup and the queueing happen on the message thread.
    if (! isMessageThread())
    {
        messageThreadCalls.post ([name] (KrLibraryManager& library) { library.loadPresetWithName (name); });
        return;
    }

    if (loadsStopped.load())
        return;

    const auto path = getPresetFilePath (name);
    auto& pool = manager.getThreadPool();

    // Queued loads of this instance go at once. A running one is not waited for: it either
    // finishes before the new one takes the callback lock, or finds itself outdated.
    pool.removeOwnedJobs (loadJobName, this, false);
    const auto generation = ++loadGeneration;

    pool.addJob (new LoadProjectJob (*this, path, [this, name] (bool applied)
                 {
                     if (applied)
                         messageThreadCalls.post ([name] (KrLibraryManager& library) { library.applyLoadedPreset (name); });
                 },
                 generation),
                 true);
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
    manager.getThreadPool().removeOwnedJobs (loadJobName, this, true);
}

//==============================================================================================
void KrLibraryManager::saveStateToXml (juce::XmlElement* root, bool asPreset)
{
    if (root == nullptr || asPreset)
        return;

    auto* element = root->createNewChildElement (libraryManagerTag);
    const auto current = getCurrentPresetName();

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

    auto* element = root->getChildByName (libraryManagerTag);

    if (element == nullptr)
        return;

    {
        const juce::SpinLock::ScopedLockType names (namesLock);
        currentPresetName = element->getStringAttribute ("loadedPreset", currentPresetName);
    }

    showOnlyFavoritePresets = element->getBoolAttribute ("showOnlyFavoritePresets", showOnlyFavoritePresets);

    // Outside input: a value that does not fit the 8-bit sort type keeps the current one.
    const auto sortType = element->getIntAttribute ("sortPresetsByType", (int) sortPresetsByType);

    if (juce::isPositiveAndBelow (sortType, 256))
        sortPresetsByType = (KrSortPresetsByTypes) sortType;

    notifyCurrentPresetChanged();
}
