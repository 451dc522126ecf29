/*
 * Drops control characters from typed or pasted input and from whole texts, using the same test
 * the preset library uses.
 */
#include "ui/widgets/KrSearchFilter.h"
#include "library/KrPresetNames.h"

juce::String KrSearchFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    return keepSearchable (newInput);
}

juce::String KrSearchFilter::keepSearchable (const juce::String& text)
{
    // What the library drops from every name it lists.
    juce::String kept;
    // The result is never longer than the input, so reserving the input's size up front saves
    // regrowth.
    kept.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto c : text)
        if (! KrPresetNames::isControlCharacter (c))
            kept += c;

    return kept;
}
