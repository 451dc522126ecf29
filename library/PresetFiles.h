#pragma once

#include "library/KrLibraryManager.h"

// Preset files as the library reads them: the part ahead of the chord set that a scan needs,
// the files under a folder, the root tag.
namespace library
{
inline const juce::String descriptionTag { "description" };

// What a preset file carries for the lists: its (cleaned) name, author, description and
// favourite flag. Any parseable file is read, whatever its root tag.
KrLibraryManager::KrPresetItemWithOptions readPresetEntry (const juce::File& file);

// Every preset file below the folder (the extension in any letter case; hidden files and
// folders left out), in a fixed order: the folder's own files first, then each deeper level,
// each level in code-point order of the paths. The first file of a name is the one listed.
juce::Array<juce::File> presetFilesUnder (const juce::File& folder);

bool hasPresetTag (const juce::XmlElement* root);
} // namespace library
