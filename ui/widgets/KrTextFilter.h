#pragma once

#include <JuceHeader.h>

// Keeps letters and digits (any script) and the given extra characters of typed or pasted text,
// in order; drops the rest. No length limit.
class KrTextFilter : public juce::TextEditor::InputFilter
{
public:
    explicit KrTextFilter (const juce::String& allowedCharacters);

    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;

    // The same rule applied to a whole text that was not typed (a name read from a file).
    juce::String keepAllowed (const juce::String& text) const;

    juce::String allowedCharacters;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrTextFilter)
};
