#include "library/KrLibraryManager.h"
#include "app/KrAlertPresenter.h"
#include "app/KrManager.h"
#include "app/KrProcessor.h"
#include "app/KrThreadPool.h"
#include "engine/tables/ApplicationFolders.h"
#include "engine/tables/EmbeddedResources.h"
#include "engine/tables/FactoryPresets.h"
#include "engine/tables/IdentifierStrings.h"
#include "library/LibraryFiles.h"
#include <algorithm>

namespace
{
const juce::String libraryManagerTag { "libraryManager" };
const juce::String presetWildcard { "*." + KrIds::presetExtension };

bool isMessageThread()
{
    return juce::MessageManager::getInstance()->isThisTheMessageThread();
}

// The root element of a preset file with the children that come before the chord set: a scan
// needs the name, author, favourite flag and description, not the (large) chords model. Falls
// back to the whole document when the cut does not parse.
std::unique_ptr<juce::XmlElement> parsePresetHeader (const juce::File& file)
{
    const auto text = file.loadFileAsString();
    const auto outer = juce::XmlDocument (text).getDocumentElement (true);

    if (outer == nullptr)
        return nullptr;

    const auto chordSetStart = text.indexOf ("<chordsModel");

    if (chordSetStart > 0)
        if (auto header = juce::parseXML (text.substring (0, chordSetStart) + "</" + outer->getTagName() + ">"))
            return header;

    return juce::parseXML (text);
}

KrLibraryManager::KrPresetItemWithOptions readPresetEntry (const juce::File& file)
{
    KrLibraryManager::KrPresetItemWithOptions item;

    // Any parseable file is listed with what it carries, whatever its root tag.
    if (auto root = parsePresetHeader (file))
    {
        item.name = root->getStringAttribute ("name");
        item.author = root->getStringAttribute ("author");
        item.favorite = root->getBoolAttribute ("favorite", false);

        if (auto* description = root->getChildByName ("description"))
            item.description = description->getAllSubText();
    }

    return item;
}

juce::Array<juce::File> presetFilesUnder (const juce::File& folder)
{
    juce::Array<juce::File> files;

    if (! folder.isDirectory())
        return files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, presetWildcard, juce::File::findFiles,
                                                            juce::File::FollowSymlinks::noCycles))
        files.add (entry.getFile());

    return files;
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
        const juce::ScopedLock callbackLock (owner.manager.getProcessor().getCallbackLock());

        if (! owner.isLatestLoad (generation))
            return jobHasFinished;

        finish (applyPreset());
        return jobHasFinished;
    }

private:
    bool applyPreset()
    {
        if (presetPath.isEmpty() || ! juce::File::isAbsolutePath (presetPath))
            return false;

        const juce::File file (presetPath);

        if (! file.existsAsFile())
            return false;

        const auto root = juce::parseXML (file);

        if (root == nullptr || ! root->getTagName().equalsIgnoreCase (KrIds::presetTag))
            return false;

        owner.manager.loadPresetState (*root);
        return true;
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
}

KrLibraryManager::~KrLibraryManager()
{
    stopLoadJobs();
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

//==============================================================================================
void KrLibraryManager::updatePresetList()
{
    const juce::ScopedLock sl (lock);
    allPresets.clear();

    for (const auto& file : presetFilesUnder (libraryPath))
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
    searchFilterText = text;
    updatePresetList();
    listeners.call ([copy = searchFilterText] (Listener& l) { l.searchFilterTextChanged (copy); });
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
    for (const auto& file : presetFilesUnder (getLibraryPath()))
        if (file.getFileNameWithoutExtension() == name)
            return file.getFullPathName();

    return {};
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
        moveToTrash (factoryFolder);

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
        const auto target = safeChildFile (folder, row.fileName);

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
