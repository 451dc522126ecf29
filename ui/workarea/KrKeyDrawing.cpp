/*
 * Small helpers for drawing keyboard keys: shades blend the main colour towards the background,
 * gradients run top to bottom between two such shades, and text and separators are drawn inside a
 * key's area.
 */
#include "ui/workarea/KrKeyDrawing.h"
#include "ui/widgets/KrFonts.h"

namespace KrKeyDrawing
{
juce::Colour towards (juce::Colour main, juce::Colour background, float share)
{
    return main.interpolatedWith (background, share);
}

juce::ColourGradient keyGradient (juce::Rectangle<float> area, juce::Colour main, juce::Colour background, float bottomShare)
{
    // The top is fixed at 90 % towards the background; with bottomShare 0 the gradient ends at the
    // plain main colour.
    return juce::ColourGradient::vertical (towards (main, background, 0.9f), area.getY(), towards (main, background, bottomShare),
                                           area.getBottom());
}

void drawWhiteKeyText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float keyWidth,
                       juce::Colour colour)
{
    if (text.isEmpty())
        return;

    g.setColour (colour);
    g.setFont (KrFonts::getBoldFont (juce::jmin (0.9f * keyWidth, 12.0f), 0.1f).withHorizontalScale (0.8f));
    g.drawText (text, area.withTrimmedLeft (1.0f).withTrimmedBottom (2.0f), juce::Justification::centredBottom, false);
}

void drawKeySeparator (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto right = (int) area.getRight();
    // Taking the minimum with the truncated width gives 1 pixel, or 0 for an area narrower than
    // one pixel, drawn flush with the right edge.
    const auto width = juce::jmin ((int) area.getWidth(), 1);
    g.setColour (colour);
    g.fillRect (juce::Rectangle<int> (right - width, (int) area.getY(), width, (int) area.getHeight()));
}
} // namespace KrKeyDrawing
