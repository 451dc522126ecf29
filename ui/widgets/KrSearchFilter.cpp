#include "ui/widgets/KrSearchFilter.h"

namespace
{
// What the library drops from every name it lists.
bool isControlCharacter (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029;
}
} // namespace

juce::String KrSearchFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    return keepSearchable (newInput);
}

juce::String KrSearchFilter::keepSearchable (const juce::String& text)
{
    juce::String kept;
    kept.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto c : text)
        if (! isControlCharacter (c))
            kept += c;

    return kept;
}
