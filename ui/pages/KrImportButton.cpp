/*
 * Paints a button made of an icon, a divider and the text, all in one colour whose opacity rises
 * with hover and press. setColour keeps the icon's colour in step with the stored colour and skips
 * the repaint when nothing changed. paintButton uses only that colour and the button's own state.
 */
#include "ui/pages/KrImportButton.h"
#include "ui/widgets/KrFonts.h"

KrImportButton::KrImportButton (const juce::String& buttonText, const juce::String& iconName)
    : juce::Button (buttonText), icon (iconName)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    icon.setColour (colour);
}

void KrImportButton::setColour (juce::Colour newColour)
{
    if (newColour == colour)
        return;

    colour = newColour;
    icon.setColour (colour);
    repaint();
}

void KrImportButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto bounds = getLocalBounds().toFloat();
    // The pressed state wins over hover: pick (0.1f, 0.08f, 0.05f) gives 0.08 while hovering
    // without pressing.
    const auto pick = [down, highlighted] (float whenDown, float whenHighlighted, float otherwise) {
        return down ? whenDown : (highlighted ? whenHighlighted : otherwise);
    };

    KrDrawing::reduceToRoundedClip (g, bounds, 0.3f * h);
    g.setColour (colour.withAlpha (pick (0.1f, 0.08f, 0.05f)));
    g.fillRoundedRectangle (bounds, 0.3f * h);
    g.setColour (colour.withAlpha (pick (0.2f, 0.15f, 0.1f)));
    g.drawRoundedRectangle (bounds, 0.3f * h, 2.0f);

    // The icon area is up to 1.1 times the height but never wider than the button; h = 20 on a
    // 200-wide button gives 22.
    const auto iconWidth = juce::jmin (w, 1.1f * h);

    icon.drawWithin (g, juce::Rectangle<float> (0.0f, 0.0f, iconWidth, h).reduced (0.278224f * h),
                     juce::RectanglePlacement::centred, pick (1.0f, 0.8f, 0.6f));

    g.setColour (colour.withAlpha (highlighted ? 0.4f : 0.3f));
    // The divider is one pixel wide, or narrower if less room is left, spans 70% of the height,
    // and reacts to hover but not to pressing.
    g.fillRect (juce::Rectangle<float> (iconWidth, 0.15f * h, juce::jmin (1.0f, w - iconWidth), 0.7f * h));

    // With w = 200 and h = 20, the gap is 4 and textWidth is 174, so the text starts about 5.2
    // pixels further in, at x ≈ 31.2.
    const auto gap = juce::jmin (w - iconWidth, 0.2f * h);
    const auto textWidth = w - iconWidth - gap;
    g.setColour (colour.withAlpha (pick (1.0f, 0.8f, 0.6f)));
    g.setFont (KrFonts::getBoldFont (0.45f * h, 0.1f));
    g.drawText (getButtonText(), juce::Rectangle<float> (iconWidth + gap + 0.0296262f * textWidth, 0.0f, textWidth, h),
                juce::Justification::centredLeft, false);
}
