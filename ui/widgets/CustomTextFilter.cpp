#include "ui/widgets/CustomTextFilter.h"

namespace
{
// Lines as the framework splits them: none for an empty text; "\r\n", "\n" and "\r" end a line.
int countLines (const juce::String& text)
{
    juce::StringArray lines;
    return lines.addLines (text);
}

// The editor's text as it will be around the input: the highlighted range is replaced by it.
juce::String textThatStays (juce::TextEditor& editor)
{
    const auto text = editor.getText();
    const auto selection = editor.getHighlightedRegion();
    return text.substring (0, selection.getStart()) + text.substring (selection.getEnd());
}
} // namespace

CustomTextFilter::CustomTextFilter (int maxChars, int maxLineCount) : maxCharacters (maxChars), maxLines (maxLineCount)
{
}

juce::String CustomTextFilter::filterNewText (juce::TextEditor& editor, const juce::String& newInput)
{
    const auto current = textThatStays (editor);

    if (countLines (current) + countLines (newInput) - 1 > maxLines)
        return {};

    const auto allowance = juce::jmax (0, maxCharacters - current.length());
    return newInput.length() <= allowance ? newInput : newInput.substring (0, allowance);
}
