/*
 * Draws the toggle pill entirely in drawButtonBackground: transparent background clip, optional
 * main-colour fill and outline, then centred Bold text. All sizes come from the button's height
 * and the percentage members.
 */
#include "ui/widgets/KrOctButtonLAF.h"
#include "ui/widgets/KrFonts.h"

using namespace KrDrawing;

KrOctButtonLAF::KrOctButtonLAF()
{
    // These ids also apply to any text editor given this look.
    setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
}

void KrOctButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool down)
{
    // Example for a 100 x 40 button: inset 1, outer height 38, margin 3.42, pill (3.42, 4.42,
    // 93.16 x 31.16), radius 7.79, and a font of 14.02.
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto inset = verticalInsetPercent * 0.01f * h;
    const auto outerHeight = juce::jmax (h - 2.0f * inset, 0.0f);
    const auto e = 0.09f * outerHeight;
    const juce::Rectangle<float> pill (e, inset + e, juce::jmax (w - 2.0f * e, 0.0f), juce::jmax (outerHeight - 2.0f * e, 0.0f));
    const auto radius = cornerPercent * 0.01f * pill.getHeight();
    const auto on = down || button.getToggleState();
    const auto alpha = enabledAlpha (button);

    reduceToRoundedClip (g, pill, radius);
    // fillAll covers only the rounded clip, so the area outside the pill keeps whatever the parent
    // painted.
    g.fillAll (backgroundColour);

    if (on)
    {
        // The fill is 0.7 alpha when enabled and 0.25 when any parent is disabled.
        g.setColour (mainColour.withAlpha (enabledAlpha (button, 0.7f)));
        g.fillRoundedRectangle (pill, radius);
    }

    if (outlineAlways || (on && outlineWhenOn))
    {
        g.setColour (mainColour.withAlpha (alpha));
        g.drawRoundedRectangle (pill, radius, 2.0f);
    }

    g.setFont (KrFonts::getBoldFont (fontHeightPercent * 0.01f * pill.getHeight(), 0.1f));
    // On a filled pill the text takes the background colour, so it stays readable against the
    // main-colour fill.
    g.setColour (on ? backgroundColour : mainColour.withAlpha (alpha));
    g.drawText (button.getButtonText(), pill, juce::Justification::centred, false);
}
