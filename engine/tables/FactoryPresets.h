#pragma once

#include <JuceHeader.h>
#include <array>

namespace tables
{
// One factory preset carried inside the program: the embedded resource holding the complete
// preset document, and the file name it is installed under (the preset name plus ".krvl").
struct FactoryPresetFile
{
    const char* resourceName;
    const char* fileName;
};

inline constexpr int numFactoryPresets = 58;

// The factory presets in installation order.
extern const std::array<FactoryPresetFile, numFactoryPresets> factoryPresetFiles;

// The preset's name: the file name without its extension.
juce::String factoryPresetName (const FactoryPresetFile& row);
} // namespace tables
