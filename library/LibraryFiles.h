#pragma once

#include <JuceHeader.h>

// File helpers shared by the preset library and the look manager.
namespace library
{
// The user's trash (freedesktop layout: $XDG_DATA_HOME/Trash, by default
// ~/.local/share/Trash, with its "files" and "info" folders).
juce::File userTrashFolder();

// Moves a file or folder into the user's trash, creating the trash folders when missing and
// recording where it came from, so the desktop's trash can restore it. Succeeds when the item is
// in the trash (or did not exist); a failure says why, in the system's words.
juce::Result moveToTrash (const juce::File& item);

// The child of a folder for a name that came from outside (a file, a resource, the user):
// path separators and ".." cannot lead out of the folder. An empty File when the name gives
// no usable file name.
juce::File safeChildFile (const juce::File& folder, const juce::String& name);

// Copies a file onto a target through a hidden temporary file beside the target, which replaces
// the target only once the copy is complete: a failed copy leaves the target as it was. Creates
// the target's folder. Only a regular file no longer than a document from outside may be is
// copied (never a pipe or a device). A failure says why.
juce::Result copyFileSafely (const juce::File& source, const juce::File& target);

// Gives a file another name in the same file system, in the system's words when it cannot
// ("Permission denied"). A file already at the target is replaced: callers check first.
juce::Result renameFile (const juce::File& source, const juce::File& target);

// Why the reader of outside documents gives no document for the file: it is missing, no regular
// file, too large, unreadable, or not one well-formed document within the reader's limits.
juce::String whyNoDocument (const juce::File& file);
// Why such a file cannot be read whole (the same reasons, but that of its content); empty when
// nothing tells.
juce::String whyUnreadable (const juce::File& file);
} // namespace library
