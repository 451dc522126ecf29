#pragma once

#include <JuceHeader.h>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <utility>
#include <vector>

// The preset files below the library folder as one listing found them, by file name, and the
// folders that listing read with the times they last changed; once the files have been read, also
// the file each listed preset comes from, by the preset's name. Lookups answer from it without
// listing the folder again: when no folder has changed since, no file has been added, removed or
// renamed, so a listing would find what the index holds. The program's own file operations tell
// the index what they changed.
class KrPresetFileIndex
{
public:
    // Lists the folder: every preset file below it (the extension in any letter case; hidden files
    // and folders left out), in the listing's order: the folder's own files first, then each
    // deeper level, each level in code-point order of the paths. shouldStop is asked at every
    // entry the listing reads; once it says so, the listing ends there, and the index it gives
    // holds no file and is never current.
    static KrPresetFileIndex of (const juce::File& folder, const std::function<bool()>& shouldStop = {});

    bool wasStopped() const noexcept { return stopped; }

    // The files as listed, handed over once (the index keeps only what the lookup needs).
    juce::Array<juce::File> takeFiles() { return std::move (files); }

    const juce::File& getFolder() const noexcept { return root; }

    // Whether the listing still holds: no folder it read has changed since (or gone), and no
    // change of the program's own went where the listing did not read. It looks at every folder
    // the listing read (tens of milliseconds for tens of thousands): never on the message thread.
    bool isCurrent() const;

    // The folders the listing read with their times, as they are now: taken (briefly) where the
    // index is guarded, then compared with the disk elsewhere (stillHolds, on the pool).
    struct Folder
    {
        juce::String path;
        struct timespec changed;
    };

    struct Times
    {
        juce::File root;
        std::vector<Folder> folders;
        bool rootMissing = false;
        bool stale = false;

        bool stillHolds() const;
    };

    Times times() const;

    // How many times this thread has looked at a folder's time of change (listing or checking):
    // what the message thread must never do per keystroke.
    static juce::int64 folderLooksOnThisThread() noexcept;

    // The first file of that exact name (without its extension) in the listing's order, as the
    // index holds it; an empty path when there is none. Names are compared as documents hold them
    // (what XML cannot hold, which a file name of broken UTF-8 may, read as U+FFFD).
    juce::String find (const juce::String& name) const;
    // Every file of that name, in the listing's order.
    juce::StringArray findAll (const juce::String& name) const;

    // The file each listed preset comes from (the first file holding a preset of that name, as
    // the scan lists them), by the preset's name. Until it is given the index knows no preset.
    using PresetFiles = std::unordered_map<juce::String, juce::String>;
    void setPresetFiles (PresetFiles presetFiles);
    bool knowsPresets() const noexcept { return presetsKnown; }
    // The file the preset of that exact name comes from; an empty path when none is listed.
    juce::String findPreset (const juce::String& name) const;

    // The time of change of a file's folder, taken right before the program changes the file.
    struct FolderTime
    {
        bool known = false;
        struct timespec changed
        {};
    };

    static FolderTime folderTimeOf (const juce::File& file);

    // Changes the program made itself to a file below the folder: the file is there now, or is
    // gone. Call them right after the change, with the folder's time taken right before it. The
    // folder's new time is taken as seen only when that time was still the one the listing
    // recorded: a change from outside since the listing moved it too, and would go unseen. The
    // index is then no longer current, and the library lists the folder again on the pool before
    // it decides on a name.
    void fileWritten (const juce::File& file, const FolderTime& before);
    void fileRemoved (const juce::File& file, const FolderTime& before);
    // The same for a file written with a preset of that name (which it is listed under when no
    // other file is listed for that name) or removed with it.
    void presetWritten (const juce::File& file, const juce::String& name, const FolderTime& before);
    void presetRemoved (const juce::File& file, const juce::String& name, const FolderTime& before);

private:
    static bool foldersUnchanged (const std::vector<Folder>& folders);

    struct Found
    {
        int depth;
        juce::String path;
        std::string key; // orders the paths of one depth
    };

    // Reads a folder and the folders below it, into the folders read and the preset files found.
    void walk (const juce::String& path, std::set<std::pair<dev_t, ino_t>>& visited, std::vector<Found>& found,
               const std::function<bool()>& shouldStop);

    static bool timeOfChange (const juce::String& path, struct timespec& changed);
    bool anyFolderChanged() const;
    void folderChanged (const juce::File& folder, const FolderTime& before);

    juce::File root;
    juce::Array<juce::File> files;
    // Every path of a file name, in the listing's order.
    std::unordered_map<juce::String, std::vector<juce::String>> byName;
    std::vector<Folder> folders;
    PresetFiles presets;
    bool presetsKnown = false;
    // The folder was no folder when it was listed: the listing holds while it still is none.
    bool rootMissing = false;
    bool stale = false;
    bool stopped = false;
};
