#include "library/KrPresetFileIndex.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrPresetNames.h"
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>

namespace
{
int depthOf (const juce::String& path) { return path.retainCharacters ("/").length(); }

// The listing's order: shallower first, then code-point order of the paths.
bool listedBefore (int depthA, const juce::String& a, int depthB, const juce::String& b)
{
    return depthA != depthB ? depthA < depthB : a.compare (b) < 0;
}

// The path's code points written as UTF-8 (a byte that is no UTF-8 read as U+FFFD, as the
// framework reads it): the byte order of two such keys is the code-point order of the paths,
// and comparing bytes sorts a large listing many times faster than comparing code points.
std::string codePointKey (const juce::String& path)
{
    std::string key;
    key.reserve (path.getNumBytesAsUTF8());

    for (auto p = path.getCharPointer(); ! p.isEmpty();)
    {
        char bytes[8] {};
        juce::CharPointer_UTF8 out (bytes);
        out.write (p.getAndAdvance());
        key.append (bytes, (size_t) (out.getAddress() - bytes));
    }

    return key;
}

// A file is found by the name its preset's document holds: a file name of broken UTF-8 may hold
// surrogates or code points beyond Unicode, which a document holds as U+FFFD.
juce::String nameOf (const juce::File& file) { return tables::asXmlHoldsIt (file.getFileNameWithoutExtension()); }

bool operator== (const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}
} // namespace

namespace
{
thread_local juce::int64 folderLooks = 0;
} // namespace

juce::int64 KrPresetFileIndex::folderLooksOnThisThread() noexcept
{
    return folderLooks;
}

bool KrPresetFileIndex::timeOfChange (const juce::String& path, struct timespec& changed)
{
    ++folderLooks;
    struct stat info;

    if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return false;

    changed = info.st_mtim;
    return true;
}

KrPresetFileIndex KrPresetFileIndex::of (const juce::File& folder, const std::function<bool()>& shouldStop)
{
    KrPresetFileIndex index;
    index.root = folder;
    std::vector<Found> found;
    std::set<std::pair<dev_t, ino_t>> visited;
    index.walk (folder.getFullPathName(), visited, found, shouldStop);

    const auto stopAsked = [&] { return index.stopped = index.stopped || (shouldStop != nullptr && shouldStop()); };

    if (! stopAsked())
        std::sort (found.begin(), found.end(),
                   [] (const Found& a, const Found& b) { return a.depth != b.depth ? a.depth < b.depth : a.key < b.key; });

    index.files.ensureStorageAllocated ((int) found.size());
    index.byName.reserve (found.size());

    // Asked now and then: a hundred thousand files take a tenth of a second.
    for (size_t i = 0; i < found.size() && ! (i % 1024 == 0 && stopAsked()); ++i)
    {
        const juce::File file (found[i].path);
        index.files.add (file);
        index.byName[nameOf (file)].push_back (found[i].path);
    }

    if (index.stopped)
    {
        index.stale = true;
        index.folders.clear();
        index.files.clear();
        index.byName.clear();
    }

    return index;
}

void KrPresetFileIndex::walk (const juce::String& path, std::set<std::pair<dev_t, ino_t>>& visited, std::vector<Found>& found,
                              const std::function<bool()>& shouldStop)
{
    // The folder's time of change is taken before its entries are read: a change after it shows
    // as a later time, whenever it came.
    struct stat info;
    ++folderLooks;

    if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
    {
        // An empty library's folder is made by the first preset written into it (a file in its
        // place makes every write fail, as the listing finds nothing).
        if (path == root.getFullPathName())
            rootMissing = true;
        else
            stale = true;

        return;
    }

    // A folder reached again through a link is read once (links may make cycles).
    if (! visited.insert ({ info.st_dev, info.st_ino }).second)
        return;

    auto* dir = ::opendir (path.toRawUTF8());

    if (dir == nullptr)
        return;

    folders.push_back ({ path, info.st_mtim });
    juce::StringArray subfolders;

    // The entries' types come with the listing; only links (and file systems that do not tell)
    // need a look at what they lead to.
    while (const auto* entry = ::readdir (dir))
    {
        // A large library's listing takes seconds on a cold or busy disk.
        if (shouldStop != nullptr && shouldStop())
        {
            stopped = true;
            break;
        }

        if (entry->d_name[0] == '.')
            continue; // hidden, and the folder itself and its parent

        const auto child = path + "/" + juce::String::fromUTF8 (entry->d_name, (int) std::strlen (entry->d_name));
        auto isFolder = entry->d_type == DT_DIR;

        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
        {
            struct stat target;
            isFolder = ::stat (child.toRawUTF8(), &target) == 0 && S_ISDIR (target.st_mode);
        }

        if (isFolder)
            subfolders.add (child);
        else if (KrPresetNames::isPresetFile (juce::File (child)))
            found.push_back ({ depthOf (child), child, codePointKey (child) });
    }

    ::closedir (dir);

    for (const auto& subfolder : subfolders)
        if (! stopped)
            walk (subfolder, visited, found, shouldStop);
}

bool KrPresetFileIndex::isCurrent() const
{
    return Times { root, {}, rootMissing, stale }.stillHolds() && foldersUnchanged (folders);
}

bool KrPresetFileIndex::foldersUnchanged (const std::vector<Folder>& folders)
{
    return std::all_of (folders.begin(), folders.end(), [] (const Folder& f) {
        struct timespec changed;
        return timeOfChange (f.path, changed) && changed == f.changed;
    });
}

KrPresetFileIndex::Times KrPresetFileIndex::times() const
{
    return { root, folders, rootMissing, stale };
}

bool KrPresetFileIndex::Times::stillHolds() const
{
    if (stale)
        return false;

    if (rootMissing)
    {
        ++folderLooks;
        return ! root.isDirectory();
    }

    return foldersUnchanged (folders);
}

juce::String KrPresetFileIndex::find (const juce::String& name) const
{
    const auto paths = byName.find (tables::asXmlHoldsIt (name));
    return paths == byName.end() ? juce::String() : paths->second.front();
}

juce::StringArray KrPresetFileIndex::findAll (const juce::String& name) const
{
    juce::StringArray found;

    if (const auto paths = byName.find (tables::asXmlHoldsIt (name)); paths != byName.end())
        for (const auto& path : paths->second)
            found.add (path);

    return found;
}

void KrPresetFileIndex::setPresetFiles (PresetFiles presetFiles)
{
    presets = std::move (presetFiles);
    presetsKnown = true;
}

juce::String KrPresetFileIndex::findPreset (const juce::String& name) const
{
    const auto found = presets.find (name);
    return found == presets.end() ? juce::String() : found->second;
}

void KrPresetFileIndex::presetWritten (const juce::File& file, const juce::String& name, const FolderTime& before)
{
    fileWritten (file, before);

    if (presetsKnown && name.isNotEmpty() && file.isAChildOf (root))
        presets.emplace (name, file.getFullPathName());
}

void KrPresetFileIndex::presetRemoved (const juce::File& file, const juce::String& name, const FolderTime& before)
{
    fileRemoved (file, before);

    if (const auto found = presets.find (name); found != presets.end() && found->second == file.getFullPathName())
        presets.erase (found);
}

KrPresetFileIndex::FolderTime KrPresetFileIndex::folderTimeOf (const juce::File& file)
{
    FolderTime time;
    time.known = file != juce::File() && timeOfChange (file.getParentDirectory().getFullPathName(), time.changed);
    return time;
}

void KrPresetFileIndex::fileWritten (const juce::File& file, const FolderTime& before)
{
    if (! file.isAChildOf (root))
        return;

    if (KrPresetNames::isPresetFile (file))
    {
        const auto path = file.getFullPathName();
        const auto depth = depthOf (path);
        auto& paths = byName[nameOf (file)];

        if (std::find (paths.begin(), paths.end(), path) == paths.end())
            paths.insert (std::find_if (paths.begin(), paths.end(),
                                        [&] (const juce::String& p) { return listedBefore (depth, path, depthOf (p), p); }),
                          path);
    }

    folderChanged (file.getParentDirectory(), before);
}

void KrPresetFileIndex::fileRemoved (const juce::File& file, const FolderTime& before)
{
    if (! file.isAChildOf (root))
        return;

    if (const auto paths = byName.find (nameOf (file)); paths != byName.end())
    {
        paths->second.erase (std::remove (paths->second.begin(), paths->second.end(), file.getFullPathName()), paths->second.end());

        if (paths->second.empty())
            byName.erase (paths);
    }

    folderChanged (file.getParentDirectory(), before);
}

void KrPresetFileIndex::folderChanged (const juce::File& folder, const FolderTime& before)
{
    const auto path = folder.getFullPathName();
    const auto read = std::find_if (folders.begin(), folders.end(), [&] (const Folder& f) { return f.path == path; });
    struct timespec now;

    // The library's folder made by the program's own write holds only what it wrote.
    if (rootMissing && folder == root && ! before.known && timeOfChange (path, now))
    {
        rootMissing = false;
        folders.push_back ({ path, now });
        return;
    }

    // A folder the listing did not read may hold more than the index knows.
    if (read == folders.end() || ! timeOfChange (path, now))
    {
        stale = true;
        return;
    }

    // The folder still had the listing's time right before the change, so the change is the only
    // one since; or it still has that time now (a move within the folder notes both its files
    // with the time before it, and the second finds the time the first took).
    if ((before.known && before.changed == read->changed) || now == read->changed)
        read->changed = now;
    else
        stale = true;
}
