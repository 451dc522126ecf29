/*
 * Builds a text button with a pointing-hand cursor and no keyboard focus. While
 * ignoreContextClicks is set, its mouse handlers skip TextButton's press and release for context
 * clicks.
 */
#include "ui/widgets/KrTextButton.h"
#include "ui/widgets/KrContextClick.h"

KrTextButton::KrTextButton()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
}

void KrTextButton::mouseDown (const juce::MouseEvent& e)
{
    if (! (ignoreContextClicks && isContextClick (e)))
        juce::TextButton::mouseDown (e);
}

void KrTextButton::mouseUp (const juce::MouseEvent& e)
{
    if (! (ignoreContextClicks && isContextClick (e)))
        juce::TextButton::mouseUp (e);
}
