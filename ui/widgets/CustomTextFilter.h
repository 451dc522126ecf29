#pragma once

#include <JuceHeader.h>

// Limits a multi-line field (the preset descriptions use 200 characters and 20 lines). Counts
// the text that stays: the editor's text without the selection the input replaces. An input
// that would exceed the line limit is refused whole; one that would exceed the character limit
// is cut to what still fits.
class CustomTextFilter : public juce::TextEditor::InputFilter
{
public:
    CustomTextFilter (int maxCharacters, int maxLines);

    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;

    int maxCharacters;
    int maxLines;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomTextFilter)
};
