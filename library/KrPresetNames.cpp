#include "library/KrPresetNames.h"
#include "engine/tables/IdentifierStrings.h"
#include "library/LibraryFiles.h"

namespace
{
bool isControlCharacter (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029;
}

juce::String withoutControlCharacters (const juce::String& text)
{
    juce::String kept;
    kept.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto c : text)
        if (! isControlCharacter (c))
            kept += juce::String::charToString (c);

    return kept;
}
} // namespace

juce::String KrPresetNames::clean (const juce::String& typed)
{
    auto name = withoutControlCharacters (typed).replaceCharacters ("/\\", "--").trim();

    // A leading dot hides the file, and "." or ".." would name a folder.
    while (name.startsWithChar ('.'))
        name = name.substring (1).trimStart();

    return name;
}

juce::String KrPresetNames::cleanAuthor (const juce::String& typed)
{
    return withoutControlCharacters (typed).trim();
}

juce::File KrPresetNames::fileFor (const juce::File& folder, const juce::String& name)
{
    const auto cleaned = clean (name);
    return cleaned.isEmpty() ? juce::File() : library::safeChildFile (folder, cleaned + "." + KrIds::presetExtension);
}

bool KrPresetNames::isPresetFile (const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase ("." + KrIds::presetExtension);
}
