#include "library/KrPresetNames.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/LibraryFiles.h"
#include <vector>

namespace
{
bool isPathSeparator (juce::juce_wchar c) { return c == '/' || c == '\\'; }

// The characters of a text without control characters, path separators made "-" when asked,
// and characters no document can hold (a string made from a file name of broken UTF-8 holds
// surrogates) made U+FFFD, as the writers write them: the name a preset's document holds is
// then the name of its file. One pass, whatever the length: a name read from a file may be
// megabytes long.
std::vector<juce::juce_wchar> keptCharacters (const juce::String& text, bool separatorsToDash)
{
    std::vector<juce::juce_wchar> kept;
    kept.reserve ((size_t) text.getNumBytesAsUTF8());

    for (auto c : text)
    {
        if (KrPresetNames::isControlCharacter (c))
            continue;

        if (separatorsToDash && isPathSeparator (c))
            kept.push_back ('-');
        else
            kept.push_back (tables::isXmlCharacter (c) ? c : (juce::juce_wchar) 0xfffd);
    }

    return kept;
}

// The kept characters from `first`, without the blanks around them.
juce::String trimmed (const std::vector<juce::juce_wchar>& chars, size_t first)
{
    auto last = chars.size();

    while (first < last && juce::CharacterFunctions::isWhitespace (chars[first]))
        ++first;

    while (last > first && juce::CharacterFunctions::isWhitespace (chars[last - 1]))
        --last;

    if (first == last)
        return {};

    return { juce::CharPointer_UTF32 (chars.data() + first), juce::CharPointer_UTF32 (chars.data() + last) };
}
} // namespace

juce::String KrPresetNames::clean (const juce::String& typed)
{
    const auto chars = keptCharacters (typed, true);
    size_t first = 0;

    // A leading dot hides the file, and "." or ".." would name a folder: dots and the blanks
    // between them go.
    while (first < chars.size() && (chars[first] == '.' || juce::CharacterFunctions::isWhitespace (chars[first])))
        ++first;

    return trimmed (chars, first);
}

juce::String KrPresetNames::cleanAuthor (const juce::String& typed)
{
    return trimmed (keptCharacters (typed, false), 0);
}

juce::String KrPresetNames::cutToReadLimit (const juce::String& cleaned)
{
    if (cleaned.length() <= maxReadLength)
        return cleaned;

    return cleaned.substring (0, maxReadLength).trimEnd();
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
