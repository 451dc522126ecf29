/*
 * Builds the invisible button with an empty name, no keyboard focus and a pointing-hand cursor.
 */
#include "ui/widgets/KrTransparentButton.h"

KrTransparentButton::KrTransparentButton() : juce::Button ({})
{
    setWantsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}
