#pragma once

#include "engine/tables/KrXmlCheck.h"
#include <functional>

// The one way XML documents from outside come in (presets, looks, the defaults and settings
// files, the host state, imported and dropped files), and the way documents go out.
namespace tables
{
// Writes bytes to a file without ever losing the one already there: they go to a hidden
// temporary file beside the target, which replaces the target only once every byte is on disk.
// Creates the target's folder. A failure says why, in the system's words where it has them
// ("Permission denied", "No space left on device").
juce::Result writeFileSafely (const juce::File& target, const void* data, size_t size);

// The same for an XML document in the framework's default text format (UTF-8 declaration,
// CR LF, 60-column wrap).
juce::Result writeXmlToFile (const juce::File& file, const juce::XmlElement& xml);

// What every document from outside is held to before the framework's parser sees it: the
// parser recurses once per level of nesting (a deep document exhausts the stack of the thread
// reading it, which in a host may be small), keeps every name in a global pool at a cost that
// grows with the square of their number, and appends each reference of an attribute value to a
// string at a cost that grows with the square of the value's length.
KrXmlCheck::Limits outsideDocumentLimits();

// Attribute values longer than this are cut before parsing (never inside a UTF-8 sequence or a
// reference): far above any value of ours (names, paths, device names).
inline constexpr size_t maxAttributeValueBytes = 16 * 1024;

// Reads a file that is a regular file once links are followed (never a pipe, a device or a
// folder, and opened so that it cannot block), passing its bytes on in pieces as they are
// read. False when it is no regular file, is longer than maxBytes, cannot be read or consume
// returns false.
bool readRegularFile (const juce::File& file, size_t maxBytes, const std::function<bool (const char*, size_t)>& consume);

// Whether the file is a regular file once links are followed.
bool isRegularFile (const juce::File& file);

// The document of a file; null when it is no regular file, or is not one well-formed document
// within outsideDocumentLimits().
std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file);

// The document in these bytes (UTF-8), held to the same limits.
std::unique_ptr<juce::XmlElement> parseXmlText (const char* data, size_t size);

// The framework's XML state block (magic number, length, text), as a host stores it; its
// document held to the same limits.
std::unique_ptr<juce::XmlElement> parseXmlStateBlock (const void* data, int sizeInBytes);
} // namespace tables
