#pragma once

#include "library/KrLibraryManager.h"
#include <optional>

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
// its root tag. A file that names no preset (it is no such document, or its root has no name) is
// listed under its own file name, cleaned as a typed name is; a file that has gone gives an
// empty name, and is not listed. The file is read once, keeping only what the entry takes.
// Names and authors are cut to KrPresetNames::maxReadLength, the description by cutDescription.
KrLibraryManager::KrPresetItemWithOptions readPresetEntry (const juce::File& file);

// The same, telling whether the file is such a document, and whether its entry is named after
// the file (a preset of that name that a document holds is listed before it).
struct ListedEntry
{
    KrLibraryManager::KrPresetItemWithOptions preset;
    bool isDocument = false;
    bool namedAfterFile = false;
};

ListedEntry readListedEntry (const juce::File& file);

// The entry of a document already read from that file.
KrLibraryManager::KrPresetItemWithOptions entryOf (const juce::XmlElement& root, const juce::File& file);

// The name of the preset a file holds, as the lists name it, when the file is one well-formed
// document; nothing when it is no such document (or has gone).
std::optional<juce::String> presetNameIn (const juce::File& file);

// Why a file may not take the named preset (a save or an import writing it): a folder is in the
// way, or the file holds another preset, or none Velamor reads; empty when there is no file yet
// or it holds that very preset.
juce::String whyNotReplaced (const juce::File& target, const juce::String& name);

// The text's first maxDescriptionCharacters characters, of those its first maxDescriptionLines
// lines (without the line end after the last one).
juce::String cutDescription (const juce::String& text);

// Every preset file below the folder (the extension in any letter case; hidden files and
// folders left out), in a fixed order: the folder's own files first, then each deeper level,
// each level in code-point order of the paths. The first file of a name is the one listed.
juce::Array<juce::File> presetFilesUnder (const juce::File& folder);

bool hasPresetTag (const juce::XmlElement* root);
// Why a preset has no file to load or edit: the library lists none for its name, and the
// library folder holds no file of its name.
juce::String noFileFor (const juce::String& name);
// Why a preset's file cannot be loaded or edited as that preset: it holds another one now.
juce::String holdsAnother (const juce::String& held);
} // namespace library
