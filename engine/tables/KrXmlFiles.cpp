#include "engine/tables/KrXmlFiles.h"

namespace tables
{
bool writeXmlToFile (const juce::File& file, const juce::XmlElement& xml)
{
    if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;

    // The framework writes to a temporary file beside the target and then replaces it.
    return xml.writeTo (file, {});
}

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;

    return juce::parseXML (file);
}
} // namespace tables
