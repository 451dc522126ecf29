#pragma once

#include <JuceHeader.h>

// File helpers shared by the preset library and the look manager.

// Writes the document in the default XML text format (UTF-8 declaration, CR LF, 60-column
// wrap), creating missing parent folders. The bytes go to a temporary file that then replaces
// the target, so a failed write keeps the old file. False on failure or when the target is a
// folder.
bool writeXmlToFile (const juce::File& file, const juce::XmlElement& xml);

// The user's trash (freedesktop layout: $XDG_DATA_HOME/Trash, by default
// ~/.local/share/Trash, with its "files" and "info" folders).
juce::File userTrashFolder();

// Moves a file or folder into the user's trash, creating the trash folders when missing and
// recording where it came from, so the desktop's trash can restore it. True when the item is
// in the trash (or did not exist).
bool moveToTrash (const juce::File& item);

// The child of a folder for a name that came from outside (a file, a resource, the user):
// path separators and ".." cannot lead out of the folder. An empty File when the name gives
// no usable file name.
juce::File safeChildFile (const juce::File& folder, const juce::String& name);
