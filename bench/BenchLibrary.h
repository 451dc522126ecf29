#pragma once

#include <JuceHeader.h>

// 1000 presets (or the count given): copies of the factory presets, each with a name of its
// own, under five authors, one subfolder per author; the first 58 are the factory presets in
// their table's order. Built once per process and count in the temporary folder, on first use.
class BenchLibrary
{
public:
    static constexpr int numPresets = 1000;

    explicit BenchLibrary (int count = numPresets);
    ~BenchLibrary();

    juce::File folder;
    juce::StringArray names;
};

BenchLibrary& benchLibrary (int count = BenchLibrary::numPresets);

// The 1000 presets (a link to the folder above) beside hostile files: 5 MB names, authors and
// descriptions (unbroken and of ordinary words), a name of a million references ("&amp;") and a
// preset cut off inside its chord set. Built once per process, on first use.
class BenchHostileLibrary
{
public:
    // The hostile files list as five presets of their own; the cut file is the empty entry.
    static constexpr int numListed = BenchLibrary::numPresets + 6;
    static inline const juce::String unbrokenName { "Unbroken description" };
    static inline const juce::String wordsName { "Words description" };

    BenchHostileLibrary();
    ~BenchHostileLibrary();

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velamor-bench-hostile");
};

BenchHostileLibrary& benchHostileLibrary();

// A large library of small presets (count given): each holds a factory preset's header and
// description and a chord set cut to its scale, about 2 KB, as a scan reads what comes before
// the chord set and the files' whole size would not fit a scratch folder (100,000 factory-sized
// presets are 15 GB). Unique names by 100 authors, one subfolder per author; with more folders
// (a multiple of 100), each author's folder holds as many subfolders again ("Set 0", "Set 1"...),
// the presets spread evenly over them. Built once per process, count and folders, on first use.
class BenchLargeLibrary
{
public:
    explicit BenchLargeLibrary (int count, int folders = 100);
    ~BenchLargeLibrary();

    const int numPresets;
    const int numFolders;
    juce::File folder;
};

BenchLargeLibrary& benchLargeLibrary (int count, int folders = 100);

// Single files larger than any preset, each in a library folder of its own: a name of 50 MB,
// 50 MB of random bytes, and the same at 15 MB (within what a document from outside may be).
// Also, for the edits, a preset whose author is a million references ("&amp;", 5 MB). Built
// once per process, on first use.
class BenchLargeFiles
{
public:
    BenchLargeFiles();
    ~BenchLargeFiles();

    static constexpr int numLibraries = 4;
    static inline const char* const libraryNames[numLibraries] { "50 MB name", "50 MB random bytes", "15 MB name", "15 MB random bytes" };
    juce::File library (int index) const { return folder.getChildFile (libraryNames[index]); }
    // The one file of that library.
    juce::File file (int index) const { return library (index).getChildFile ("Hostile.krvl"); }
    juce::File references() const { return folder.getChildFile ("references.krvl"); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velamor-bench-large");
};

BenchLargeFiles& benchLargeFiles();
