#pragma once

#include "engine/tables/TooltipTable.h"
#include "ui/widgets/KrButtonWithOneIconCustomColour.h"

// The work area's icon buttons, made one way: the identifier as component ID and tooltip key,
// whether a click toggles it, the icon's margin (percent of the height), added to the parent
// and shown. The icon names go to the button's constructor.
template <typename ButtonType, typename... IconNames>
std::unique_ptr<ButtonType> makeIconButton (juce::Component& parent, const juce::String& id, bool toggles,
                                            float iconReductionPercent, IconNames... iconNames)
{
    auto button = std::make_unique<ButtonType> (iconNames...);
    tables::setIdAndTooltip (button.get(), id);
    button->setClickingTogglesState (toggles);
    button->iconReductionPercent = iconReductionPercent;
    parent.addAndMakeVisible (*button);
    return button;
}
