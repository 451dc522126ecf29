#pragma once

#include "library/KrLibraryManager.h"
#include <functional>
#include <unordered_map>
#include <vector>

class KrPresetFileIndex;
class KrThreadPool;

// What a scan of the library folder finds, by the listing rules: every preset file below the
// folder in the listing's order, the first file of a name listed and later ones left out (names
// compared exactly; a file listed under its own file name, as one that cannot be read is, comes
// after every preset a document names); the authors in the order their presets were found; the
// presets then ordered by author and name, and those the browser's filter lets through; and the
// file each listed preset comes from. Touches no manager: it runs on any thread, and the manager
// takes the result on the message thread.
class KrPresetScan
{
public:
    using Preset = KrLibraryManager::KrPresetItemWithOptions;
    // Each listed preset's author, by its name: with the name, it tells where the preset stands
    // in a list in the list's order (positionOf), however the list has changed since.
    using NameIndex = std::unordered_map<juce::String, juce::String>;

    using Filter = KrLibraryManager::PresetFilter;

    // Reads the folder now, on the calling thread and, side by side with it, on threads of the
    // pool when one is given (the files are read on as many threads, the result is the same).
    // shouldStop is asked as the folder is listed and between files; a scan it stops is not
    // complete. onListed, when given, receives the listing as soon as the folder is listed, before
    // the files are read (reading is nearly all of a scan's time).
    using ListingCallback = std::function<void (const std::shared_ptr<KrPresetFileIndex>&)>;
    static KrPresetScan of (const juce::File& folder, const Filter& filter, const std::function<bool()>& shouldStop = {},
                            KrThreadPool* pool = nullptr, const ListingCallback& onListed = {});

    // The list's order: by author, then by name, both exactly (code points, so upper case before
    // lower case and an empty author first).
    static void sort (std::vector<Preset>& presets);
    static bool listedBefore (const Preset& a, const Preset& b);
    static NameIndex indexByName (const std::vector<Preset>& presets);
    // Where the preset of that name and author stands in a list in the list's order (found by
    // halving); the list's size when it is not there.
    static size_t positionOf (const std::vector<Preset>& presets, const juce::String& name, const juce::String& author);
    // Whether a list in the list's order holds a preset by that author.
    static bool holdsAuthor (const std::vector<Preset>& presets, const juce::String& author);
    // Takes the presets at those positions (in increasing order) out of a list, in one pass over
    // the part after the first of them.
    static void eraseAt (std::vector<Preset>& presets, const std::vector<size_t>& positions);
    // Puts presets (in the list's order) into a list in the list's order, each in its place.
    static void mergeInto (std::vector<Preset>& presets, std::vector<Preset> added);
    // "ALL", then every distinct non-empty author of the presets, in their order.
    static juce::StringArray authorsOf (const std::vector<Preset>& presets);
    // The presets the filter lets through, in their order.
    static std::vector<Preset> filtered (const std::vector<Preset>& presets, const Filter& filter);

    bool complete = false;
    // The files the scan listed, by name, for the name-to-file lookup.
    std::shared_ptr<KrPresetFileIndex> fileIndex;
    // The file of each listed preset, by its name (for the index, once the manager takes it).
    std::unordered_map<juce::String, juce::String> presetFiles;
    std::vector<Preset> presets;
    NameIndex presetIndex;
    juce::StringArray authors;
    Filter filter;
    std::vector<Preset> displayed;
};
