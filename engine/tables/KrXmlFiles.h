#pragma once

#include "engine/tables/KrXmlReader.h"
#include <functional>
#include <string>

// The one way XML documents from outside come in (presets, looks, the defaults and settings
// files, the host state, imported and dropped files), and the way documents go out.
namespace tables
{
// Whether an XML document can hold the character: tab, CR, LF, and from U+0020 to U+10FFFF every
// character but the surrogates, U+FFFE and U+FFFF.
bool isXmlCharacter (juce::juce_wchar c);

// The text as a document written with it holds it: every character XML cannot hold made U+FFFD,
// as the writers below write it. The text itself when it holds none.
juce::String asXmlHoldsIt (const juce::String& text);

// Writes bytes to a file without ever losing the one already there: they go to a hidden
// temporary file beside the target, which replaces the target only once every byte is on disk.
// Creates the target's folder. A failure says why, in the system's words where it has them
// ("Permission denied", "No space left on device").
juce::Result writeFileSafely (const juce::File& target, const void* data, size_t size);

// The same for an XML document in the framework's default text format (UTF-8 declaration,
// CR LF, 60-column wrap), as xmlTextToWrite makes it.
juce::Result writeXmlToFile (const juce::File& file, const juce::XmlElement& xml);

// Writes bytes to a file of a name no file holds: the target is created only when no file (or
// folder, or link) holds its name at the moment it comes in place, which a look at the name
// before the write cannot promise (another writer may take it in between). The bytes go to a
// temporary file beside the target first, which takes the name in one step that fails when the
// name is taken. nameTaken tells that refusal apart from the others; nothing is left behind.
juce::Result writeNewFileSafely (const juce::File& target, const void* data, size_t size, bool& nameTaken);
juce::Result writeNewXmlFile (const juce::File& file, const juce::XmlElement& xml, bool& nameTaken);

// Moves a file to a name no file holds, in the same one step (on a file system that cannot take
// that step, with a look right before the move).
juce::Result moveFileToFreeName (const juce::File& source, const juce::File& target, bool& nameTaken);

// The document as the framework writes it in that format, but for the characters XML cannot
// hold (surrogates, code points above U+10FFFF, U+FFFE, U+FFFF, control characters other than
// tab, CR and LF), which become U+FFFD: a string can hold them (a file name of broken UTF-8
// makes one), and a document holding one would never be read again.
std::string xmlTextToWrite (const juce::XmlElement& xml, const juce::XmlElement::TextFormat& format);

// The framework's XML state block (magic number, length, text), as a host stores it, with the
// text of xmlTextToWrite on one line.
void copyXmlToStateBlock (const juce::XmlElement& xml, juce::MemoryBlock& destination);

// The same block of a text as it is.
void copyTextToStateBlock (const char* text, size_t size, juce::MemoryBlock& destination);

// What every document from outside is held to: what no document of ours comes near, and what
// keeps the framework's tree and its pool of names small.
KrXmlLimits outsideDocumentLimits();

// Reads a file that is a regular file once links are followed (never a pipe, a device or a
// folder, and opened so that it cannot block), passing its bytes on in pieces as they are
// read. False when it is no regular file, is longer than maxBytes, cannot be read or consume
// returns false.
bool readRegularFile (const juce::File& file, size_t maxBytes, const std::function<bool (const char*, size_t)>& consume);

// Whether the file is a regular file once links are followed.
bool isRegularFile (const juce::File& file);

// The document of a file, read by KrXmlReader as the file is read; null when it is no regular
// file, or is not one well-formed document within outsideDocumentLimits().
std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file);

// The encoding that the document of a file declares and the reader does not read, or that its
// bytes are not in (KrXmlReader::getUnreadEncoding); empty when the file is read, or refused for
// another reason.
juce::String unreadEncodingOf (const juce::File& file);

// The document in these bytes (UTF-8), held to the same limits.
std::unique_ptr<juce::XmlElement> parseXmlText (const char* data, size_t size);

// The framework's XML state block (magic number, length, text), as a host stores it; its
// document held to the same limits.
std::unique_ptr<juce::XmlElement> parseXmlStateBlock (const void* data, int sizeInBytes);
} // namespace tables
