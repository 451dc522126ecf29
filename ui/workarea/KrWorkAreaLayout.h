#pragma once

#include <JuceHeader.h>
#include <array>

// Layout steps shared by the work area's voice columns and button rows.
namespace KrWorkAreaLayout
{
// Six rows stacked from the bottom of a component w x h: row 0 (the bass voice) at the bottom,
// row 5 at the top, each h / 6 high with its edges rounded, so the rows always fill h exactly.
std::array<juce::Rectangle<int>, 6> voiceRowsFromBottom (int w, int h);

// Three columns of w / 3 from the left, edges rounded cumulatively (w = 100 gives edges at 33,
// 67 and 100), full height.
std::array<juce::Rectangle<int>, 3> thirds (int w, int h);

// Gives each component the matching area; null entries are skipped.
template <typename Components, typename Areas>
void place (const Components& components, const Areas& areas)
{
    for (size_t i = 0; i < areas.size() && i < components.size(); ++i)
        if (components[i] != nullptr)
            components[i]->setBounds (areas[i]);
}
} // namespace KrWorkAreaLayout
