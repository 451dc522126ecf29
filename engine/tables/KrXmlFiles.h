#pragma once

#include <JuceHeader.h>

namespace tables
{
// Writes an XML document in the framework's default text format (UTF-8 declaration, CR LF,
// 60-column wrap) without ever losing the file already there: the text goes to a temporary
// file beside the target, which then replaces it. Creates the parent folder. False on failure,
// with the old file untouched.
bool writeXmlToFile (const juce::File& file, const juce::XmlElement& xml);

// Parses a file; null when it is missing or is not well-formed XML.
std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file);
} // namespace tables
