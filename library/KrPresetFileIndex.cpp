#include "library/KrPresetFileIndex.h"
#include "library/KrPresetNames.h"
#include <algorithm>

namespace
{
int depthOf (const juce::String& path) { return path.retainCharacters ("/").length(); }

// The listing's order: shallower first, then code-point order of the paths.
bool listedBefore (int depthA, const juce::String& a, int depthB, const juce::String& b)
{
    return depthA != depthB ? depthA < depthB : a.compare (b) < 0;
}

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

    struct Found
    {
        int depth;
        juce::String path;
    };

    std::vector<Found> found;

    // Each folder's time of change is taken before its entries are read: a change after it shows
    // as a later time, whenever it came.
    const auto addFolder = [&index] (const juce::String& path) {
        Folder f { path, {} };

        if (timeOfChange (path, f.changed))
            index.folders.push_back (f);
        else
            index.stale = true;
    };

    addFolder (folder.getFullPathName());

    if (! index.stale)
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*",
                                                                juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles,
                                                                juce::File::FollowSymlinks::noCycles))
        {
            const auto path = entry.getFile().getFullPathName();

            if (entry.isDirectory())
                addFolder (path);
            else if (KrPresetNames::isPresetFile (entry.getFile()))
                found.push_back ({ depthOf (path), path });
        }

    std::sort (found.begin(), found.end(), [] (const Found& a, const Found& b) { return listedBefore (a.depth, a.path, b.depth, b.path); });
    index.files.ensureStorageAllocated ((int) found.size());
    index.byName.reserve (found.size());

    for (const auto& f : found)
    {
        const juce::File file (f.path);
        index.files.add (file);
        index.byName[file.getFileNameWithoutExtension()].push_back (f.path);
    }

    return index;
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
    const auto paths = byName.find (name);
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
        auto& paths = byName[file.getFileNameWithoutExtension()];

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

    if (const auto paths = byName.find (file.getFileNameWithoutExtension()); paths != byName.end())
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
