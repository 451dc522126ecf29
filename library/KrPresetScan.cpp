#include "library/KrPresetScan.h"
#include "library/KrPresetFileIndex.h"
#include "library/KrThreadPool.h"
#include "library/PresetFiles.h"
#include "library/SideBySide.h"
#include <algorithm>
#include <atomic>
#include <unordered_set>

KrPresetScan KrPresetScan::of (const juce::File& folder, const Filter& filter, const std::function<bool()>& shouldStop,
                               KrThreadPool* pool, const ListingCallback& onListed)
{
    KrPresetScan scan;
    scan.fileIndex = std::make_shared<KrPresetFileIndex> (KrPresetFileIndex::of (folder, shouldStop));

    if (scan.fileIndex->wasStopped())
        return scan;

    const auto files = scan.fileIndex->takeFiles();

    if (onListed != nullptr)
        onListed (scan.fileIndex);
    std::vector<library::ListedEntry> entries ((size_t) files.size());
    std::atomic<bool> stopped { false };

    // Reading and parsing the files is nearly all of a scan's time, and each file is read on its
    // own: on the pool's threads too, a few dozen files apart at least. A file whose reading
    // throws (memory ran out) keeps the empty entry, as a file that does not read.
    const auto helpers = pool != nullptr ? juce::jmin (KrThreadPool::defaultThreadCount(), files.size() / 32) : 0;
    const auto stopAsked = [&] { return stopped = stopped || (shouldStop != nullptr && shouldStop()); };
    library::runSideBySide (
        pool, helpers, entries.size(), [&] (size_t i) { entries[i] = library::readListedEntry (files.getReference ((int) i)); },
        stopAsked);

    if (stopped)
        return scan;

    scan.presetFiles.reserve (entries.size());
    scan.presets.reserve (entries.size());

    // The first file found with a name wins; later ones stay on disk unlisted. A file that has
    // gone meanwhile gives no name, and no entry.
    for (const auto namedAfterFiles : { false, true })
        for (size_t i = 0; i < entries.size(); ++i)
            if (auto& entry = entries[i]; entry.namedAfterFile == namedAfterFiles && entry.preset.name.isNotEmpty()
                                          && scan.presetFiles.emplace (entry.preset.name, files.getReference ((int) i).getFullPathName()).second)
                scan.presets.push_back (std::move (entry.preset));

    // Each step takes tens of milliseconds for a hundred thousand presets: a stop is asked between.
    if (stopAsked())
        return scan;

    // Before sorting: the authors come in the order their files were found.
    scan.authors = authorsOf (scan.presets);
    sort (scan.presets);

    if (stopAsked())
        return scan;

    scan.presetIndex = indexByName (scan.presets);
    scan.filter = filter;
    scan.displayed = filtered (scan.presets, filter);
    scan.complete = true;
    return scan;
}

void KrPresetScan::sort (std::vector<Preset>& presets)
{
    std::stable_sort (presets.begin(), presets.end(), listedBefore);
}

bool KrPresetScan::listedBefore (const Preset& a, const Preset& b)
{
    if (const auto byAuthor = a.author.compare (b.author); byAuthor != 0)
        return byAuthor < 0;

    return a.name.compare (b.name) < 0;
}

KrPresetScan::NameIndex KrPresetScan::indexByName (const std::vector<Preset>& presets)
{
    NameIndex index;
    index.reserve (presets.size());

    for (const auto& preset : presets)
        index.emplace (preset.name, preset.author);

    return index;
}

size_t KrPresetScan::positionOf (const std::vector<Preset>& presets, const juce::String& name, const juce::String& author)
{
    const Preset key { name, author, {}, false };
    const auto found = std::lower_bound (presets.begin(), presets.end(), key, listedBefore);
    return found != presets.end() && found->name == name && found->author == author ? (size_t) std::distance (presets.begin(), found)
                                                                                    : presets.size();
}

bool KrPresetScan::holdsAuthor (const std::vector<Preset>& presets, const juce::String& author)
{
    // The author's first preset comes where a nameless one of theirs would.
    const Preset key { {}, author, {}, false };
    const auto found = std::lower_bound (presets.begin(), presets.end(), key, listedBefore);
    return found != presets.end() && found->author == author;
}

void KrPresetScan::eraseAt (std::vector<Preset>& presets, const std::vector<size_t>& positions)
{
    if (positions.empty())
        return;

    auto kept = positions.front();
    auto next = positions.begin();

    for (auto i = positions.front(); i < presets.size(); ++i)
    {
        if (next != positions.end() && *next == i)
            ++next;
        else
            presets[kept++] = std::move (presets[i]);
    }

    presets.resize (kept);
}

void KrPresetScan::mergeInto (std::vector<Preset>& presets, std::vector<Preset> added)
{
    // A few go in one by one; many, in one pass over the whole list.
    constexpr size_t fewPresets = 32;

    if (added.size() <= fewPresets)
    {
        for (auto& preset : added)
            presets.insert (std::upper_bound (presets.begin(), presets.end(), preset, listedBefore), std::move (preset));

        return;
    }

    const auto before = (std::ptrdiff_t) presets.size();
    presets.insert (presets.end(), std::make_move_iterator (added.begin()), std::make_move_iterator (added.end()));
    std::inplace_merge (presets.begin(), presets.begin() + before, presets.end(), listedBefore);
}

juce::StringArray KrPresetScan::authorsOf (const std::vector<Preset>& presets)
{
    juce::StringArray authors { KrLibraryManager::allAuthors };
    std::unordered_set<juce::String> seen { KrLibraryManager::allAuthors };

    for (const auto& preset : presets)
        if (preset.author.isNotEmpty() && seen.insert (preset.author).second)
            authors.add (preset.author);

    return authors;
}

std::vector<KrPresetScan::Preset> KrPresetScan::filtered (const std::vector<Preset>& presets, const Filter& filter)
{
    std::vector<Preset> passing;

    for (const auto& preset : presets)
        if (filter.passes (preset))
            passing.push_back (preset);

    return passing;
}
