#pragma once

#include <JuceHeader.h>
#include <optional>

// The description a dragged pad carries inside the editor: "PAD" followed by its index in
// decimal ("PAD11"). Drop targets read the index back only from a description that names a
// pad, so a foreign or damaged description never indexes the pad array.
namespace KrPadDragDescription
{
juce::String make (int padIndex);

// The pad index 0..11 the description names; nothing for any other text or value.
std::optional<int> parse (const juce::var& description);
} // namespace KrPadDragDescription
