/*
 * Turns a pad index into its drag description and reads one back, accepting only text that make
 * itself would produce for an index inside the grid.
 */
#include "ui/workarea/KrPadDragDescription.h"
#include "engine/chords/KrChordsModel.h"

namespace KrPadDragDescription
{
namespace
{
const juce::String prefix { "PAD" };
}

juce::String make (int padIndex)
{
    return prefix + juce::String (padIndex);
}

std::optional<int> parse (const juce::var& description)
{
    if (! description.isString())
        return std::nullopt;

    const auto text = description.toString();
    const auto digits = text.substring (prefix.length());

    // The substring is taken before the prefix test, but it is used only once startsWith has
    // passed; at most two digits keeps getIntValue within range.
    if (! text.startsWith (prefix) || digits.isEmpty() || digits.length() > 2 || ! digits.containsOnly ("0123456789"))
        return std::nullopt;

    const auto index = digits.getIntValue();

    // The round trip through make rejects leading zeros: "PAD05" reads as 5, but make gives
    // "PAD5".
    if (! juce::isPositiveAndBelow (index, KrChordsModel::numPads) || make (index) != text)
        return std::nullopt;

    return index;
}
} // namespace KrPadDragDescription
