/*
 * Keeps two icons of one colour for a toggle and draws the first while toggled on, the second
 * while off. updateIcon rebuilds both from the button text and secondIconName, then repaints;
 * setIconColour stores a new colour and calls it. The constructor calls updateIcon once so both
 * icons exist before the first paint.
 */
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
    // An empty or unknown name has no icon, and the button then draws nothing.
    icon.setIcon (getButtonText(), iconColour);
    secondIcon.setIcon (secondIconName, iconColour);
    repaint();
}

void KrButtonWithTwoIconCustomColour::setIconColour (juce::Colour colour)
{
    // An unchanged colour skips rebuilding both icons and the repaint.
    if (colour == iconColour)
        return;

    iconColour = colour;
    updateIcon();
}

void KrButtonWithTwoIconCustomColour::paintButton (juce::Graphics& g, bool, bool)
{
    const auto area = getIconArea();

    if (icon.getDrawable() == nullptr || secondIcon.getDrawable() == nullptr || area.isEmpty())
        return;

    const auto on = getToggleState();
    // A disabled button draws at 0.4 whatever its state; only an enabled one uses the on or off
    // alpha.
    const auto opacity = ! isEnabled() ? 0.4f : (on ? toggledOnAlpha : toggledOffAlpha);
    (on ? icon : secondIcon).drawWithin (g, area, juce::RectanglePlacement::centred, opacity);
}
