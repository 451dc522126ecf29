#pragma once

#include "engine/tables/IdentifierStrings.h"
#include <JuceHeader.h>
#include <cstddef>
#include <unordered_map>

namespace tables
{
// The help text each control shows under the pointer, keyed by the control's identifier, so a
// control needs nothing but its identifier to get both its component ID and its tooltip.

using TooltipMap = std::unordered_map<juce::String, juce::String>;

// The table, built on first use from the identifier constants; read-only afterwards.
const TooltipMap& getTooltipTable();

// Inline and declared after the identifiers: a static in any file that includes this header is
// initialised after the table, and the table after the identifiers it copies.
inline const TooltipMap& tooltipTable = getTooltipTable();

// The text for the identifier (exact, case-sensitive), or an empty string for an unknown one.
juce::String getTooltip (const juce::String& id);

// Gives the control its identifier as component ID, then the identifier's tooltip. Null does
// nothing. The Component overload sets the tooltip only on components that can show one.
void setIdAndTooltip (juce::Button* button, const juce::String& id);
void setIdAndTooltip (juce::Component* component, const juce::String& id);
inline void setIdAndTooltip (std::nullptr_t, const juce::String&) {}
} // namespace tables
