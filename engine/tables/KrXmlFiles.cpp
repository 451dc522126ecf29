#include "engine/tables/KrXmlFiles.h"

namespace tables
{
bool writeXmlFile (const juce::XmlElement& document, const juce::File& target)
{
    if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().createDirectory())
        return false;

    // The framework writes to a temporary file beside the target and then replaces it.
    return document.writeTo (target, {});
}

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;

    return juce::parseXML (file);
}
} // namespace tables
