#pragma once

#include <JuceHeader.h>

// The preset search's input: every character a listed preset name can hold passes, so any
// name can be typed whole to find its preset (names that come with packs and imports hold
// ".", "#", "'", "&", "," and letters of any script). Control characters and line breaks go:
// no listed name holds one. No length limit.
class KrSearchFilter : public juce::TextEditor::InputFilter
{
public:
    KrSearchFilter() = default;

    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;

    // The same rule applied to a whole text.
    static juce::String keepSearchable (const juce::String& text);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrSearchFilter)
};
