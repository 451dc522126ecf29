#pragma once

#include <JuceHeader.h>

// Keeps letters and digits (any script) and the given extra characters of typed or pasted text,
// in order; drops the rest. No length limit. The preset search box allows " -_()/=!<>+".
class KrTextFilter : public juce::TextEditor::InputFilter
{
public:
    explicit KrTextFilter (const juce::String& allowedCharacters);

    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;

    juce::String allowedCharacters;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrTextFilter)
};
