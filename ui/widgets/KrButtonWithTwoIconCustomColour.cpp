#include "ui/widgets/KrButtonWithTwoIconCustomColour.h"

KrButtonWithTwoIconCustomColour::KrButtonWithTwoIconCustomColour (const juce::String& firstIconName,
                                                                  const juce::String& secondName)
    : KrButtonWithOneIconCustomColour (firstIconName), secondIconName (secondName)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    updateIcon();
}

void KrButtonWithTwoIconCustomColour::updateIcon()
{
    // An empty name leaves its icon unbuilt, and the button then draws nothing.
    const auto firstName = getButtonText();
    icon = firstName.isNotEmpty() ? KrDrawing::copyIconInColour (firstName, iconColour) : nullptr;
    secondIcon = secondIconName.isNotEmpty() ? KrDrawing::copyIconInColour (secondIconName, iconColour) : nullptr;
    repaint();
}

void KrButtonWithTwoIconCustomColour::setIconColour (juce::Colour colour)
{
    if (colour == iconColour)
        return;

    iconColour = colour;
    updateIcon();
}

void KrButtonWithTwoIconCustomColour::paintButton (juce::Graphics& g, bool, bool)
{
    const auto area = getIconArea();

    if (icon == nullptr || secondIcon == nullptr || area.isEmpty())
        return;

    const auto on = getToggleState();
    const auto opacity = ! isEnabled() ? 0.4f : (on ? toggledOnAlpha : toggledOffAlpha);
    (on ? icon : secondIcon)->drawWithin (g, area, juce::RectanglePlacement::centred, opacity);
}
