#include "engine/tables/KrXmlFiles.h"

bool writeXmlFile (const juce::XmlElement& document, const juce::File& target)
{
    if (target.isDirectory() || ! target.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    if (! document.writeTo (temporary.getFile()))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;

    return juce::parseXML (file);
}
