#pragma once

#include <JuceHeader.h>

namespace tables
{
// The assets compiled into the program: factory presets, icons, fonts, images and the factory
// sample, each found by its exact, case-sensitive resource name ("lock_svg", "key_1_C3_wav").

// Returns the resource's bytes and writes its length to size; null and 0 for a null, empty or
// unknown name.
const char* lookupEmbeddedResource (const char* name, int& size);

// Every resource name, in the order the store was built.
const juce::StringArray& embeddedResourceNames();
} // namespace tables
