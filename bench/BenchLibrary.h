#pragma once

#include <JuceHeader.h>

// 1000 presets: copies of the factory presets, each with a name of its own, under five authors,
// one subfolder per author. Built once per process in the temporary folder, on first use.
class BenchLibrary
{
public:
    static constexpr int numPresets = 1000;

    BenchLibrary();
    ~BenchLibrary();

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velamor-bench-library");
    juce::StringArray names;
};

BenchLibrary& benchLibrary();
