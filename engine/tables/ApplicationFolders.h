#pragma once

#include <JuceHeader.h>

namespace tables
{
// The per-user folders of the instrument, shared by every instance in the process. Only the
// paths are formed here; nothing is created or checked.
struct ApplicationFolders
{
    juce::File appDataFolder;        // <application data>/Quillon/Velamor
    juce::File presetsFolder;        // <music>/Quillon/Velamor/Presets
    juce::File factoryPresetsFolder; // presetsFolder/Factory
};

// Built on the first call (thread-safe), never changed afterwards.
const ApplicationFolders& getApplicationFolders();

// The folder the system reports for a location, or the user's home folder when it reports none,
// or the temporary folder when there is no home either: never the root of the file system.
juce::File reportedFolderOrHome (juce::File::SpecialLocationType location);

// The choice behind reportedFolderOrHome, given what the system reported.
juce::File chooseUserFolder (const juce::File& reported, const juce::File& home, const juce::File& temporary);
} // namespace tables
