#pragma once

#include "library/KrLibraryManager.h"

// Preset files as the library reads them: the part ahead of the chord set that a scan needs,
// the files under a folder, the root tag.
namespace library
{
inline const juce::String descriptionTag { "description" };

// What the save page's description field lets through; a description read from a file is cut
// to it, so no file can make the browser lay out more.
inline constexpr int maxDescriptionCharacters = 200;
inline constexpr int maxDescriptionLines = 20;

// What a preset file carries for the lists: its (cleaned) name, author, description and
// favourite flag. Any regular file that is one well-formed document within the limits of every
// document from outside (but for the count of distinct names, left to a load) is read, whatever
// its root tag; the rest give an empty entry. The file
// is read once, keeping only what the entry takes. Names and authors are cut to
// KrPresetNames::maxReadLength, the description by cutDescription.
KrLibraryManager::KrPresetItemWithOptions readPresetEntry (const juce::File& file);

// The text's first maxDescriptionCharacters characters, of those its first maxDescriptionLines
// lines (without the line end after the last one).
juce::String cutDescription (const juce::String& text);

// Every preset file below the folder (the extension in any letter case; hidden files and
// folders left out), in a fixed order: the folder's own files first, then each deeper level,
// each level in code-point order of the paths. The first file of a name is the one listed.
juce::Array<juce::File> presetFilesUnder (const juce::File& folder);

bool hasPresetTag (const juce::XmlElement* root);
// Why a listed preset has no file to load or edit: the lookup by its name found none (the file
// has gone since the scan, or its name differs from the preset's).
juce::String noFileFor (const juce::String& name);
} // namespace library
