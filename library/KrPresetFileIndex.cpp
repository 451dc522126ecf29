#include "library/KrPresetFileIndex.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrPresetNames.h"
#include <algorithm>
#include <cstring>
#include <dirent.h>

namespace
{
int depthOf (const juce::String& path) { return path.retainCharacters ("/").length(); }

// The listing's order: shallower first, then code-point order of the paths.
bool listedBefore (int depthA, const juce::String& a, int depthB, const juce::String& b)
{
    return depthA != depthB ? depthA < depthB : a.compare (b) < 0;
}

// A file is found by the name its preset's document holds: a file name of broken UTF-8 may hold
// surrogates or code points beyond Unicode, which a document holds as U+FFFD.
juce::String nameOf (const juce::File& file) { return tables::asXmlHoldsIt (file.getFileNameWithoutExtension()); }

bool operator== (const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}
} // namespace

bool KrPresetFileIndex::timeOfChange (const juce::String& path, struct timespec& changed)
{
    struct stat info;

    if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return false;

    changed = info.st_mtim;
    return true;
}

KrPresetFileIndex KrPresetFileIndex::of (const juce::File& folder)
{
    KrPresetFileIndex index;
    index.root = folder;
    std::vector<Found> found;
    std::set<std::pair<dev_t, ino_t>> visited;
    index.walk (folder.getFullPathName(), visited, found);

    std::sort (found.begin(), found.end(), [] (const Found& a, const Found& b) { return listedBefore (a.depth, a.path, b.depth, b.path); });
    index.files.ensureStorageAllocated ((int) found.size());
    index.byName.reserve (found.size());

    for (const auto& f : found)
    {
        const juce::File file (f.path);
        index.files.add (file);
        index.byName[nameOf (file)].push_back (f.path);
    }

    return index;
}

void KrPresetFileIndex::walk (const juce::String& path, std::set<std::pair<dev_t, ino_t>>& visited, std::vector<Found>& found)
{
    // The folder's time of change is taken before its entries are read: a change after it shows
    // as a later time, whenever it came.
    struct stat info;

    if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
    {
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
            found.push_back ({ depthOf (child), child });
    }

    ::closedir (dir);

    for (const auto& subfolder : subfolders)
        walk (subfolder, visited, found);
}

bool KrPresetFileIndex::isCurrent() const
{
    if (stale)
        return false;

    struct timespec changed;

    return std::all_of (folders.begin(), folders.end(),
                        [&changed] (const Folder& f) { return timeOfChange (f.path, changed) && changed == f.changed; });
}

juce::String KrPresetFileIndex::find (const juce::String& name) const
{
    const auto paths = byName.find (tables::asXmlHoldsIt (name));
    return paths == byName.end() ? juce::String() : paths->second.front();
}

void KrPresetFileIndex::fileWritten (const juce::File& file)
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

    folderChanged (file.getParentDirectory());
}

void KrPresetFileIndex::fileRemoved (const juce::File& file)
{
    if (! file.isAChildOf (root))
        return;

    if (const auto paths = byName.find (nameOf (file)); paths != byName.end())
    {
        paths->second.erase (std::remove (paths->second.begin(), paths->second.end(), file.getFullPathName()), paths->second.end());

        if (paths->second.empty())
            byName.erase (paths);
    }

    folderChanged (file.getParentDirectory());
}

void KrPresetFileIndex::folderChanged (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    const auto read = std::find_if (folders.begin(), folders.end(), [&] (const Folder& f) { return f.path == path; });

    // A folder the listing did not read may hold more than the index knows.
    if (read == folders.end() || ! timeOfChange (path, read->changed))
        stale = true;
}
