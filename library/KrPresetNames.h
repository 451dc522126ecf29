#pragma once

#include <JuceHeader.h>

// Preset names as they come in (typed on the save page or in the list, or read from a file) and
// the files they are stored in. A name never becomes a path unchecked: it is cleaned here first,
// and its file always lies directly inside the folder it is meant for.
struct KrPresetNames
{
    // Control characters are dropped, path separators become "-", characters no XML document
    // can hold become U+FFFD, surrounding blanks and leading dots go. Empty when nothing usable
    // is left: such a name is refused.
    static juce::String clean (const juce::String& typed);

    // An author is no path: only control characters and surrounding blanks go (and characters
    // no XML document can hold become U+FFFD).
    static juce::String cleanAuthor (const juce::String& typed);

    // A name or author read from a file is cut to this many characters: far more than anything
    // typed on the save page, and little enough that no file makes the program hold, sort or
    // draw megabytes of it.
    static constexpr int maxReadLength = 256;
    // A cleaned name or author cut to maxReadLength (and of the blanks the cut leaves at its end).
    static juce::String cutToReadLimit (const juce::String& cleaned);

    // "<clean name>.krvl" directly inside the folder, the extension appended (never replacing what
    // follows a dot in the name). An empty File when the name is refused.
    static juce::File fileFor (const juce::File& folder, const juce::String& name);

    // Has the preset extension, in any letter case.
    static bool isPresetFile (const juce::File& file);

    // A control character or line break: what no cleaned name or author holds.
    static bool isControlCharacter (juce::juce_wchar c) noexcept
    {
        return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029;
    }
};
