/*
 * Builds the pages' read-only labels and paints the shared base of a list row.
 */
#include "ui/pages/KrPageParts.h"

namespace KrPageParts
{
std::unique_ptr<juce::Label> makeLabel (const juce::String& text, juce::Justification justification, juce::LookAndFeel& look)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Neither the label nor any child takes clicks, so they reach the parent.
    label->setInterceptsMouseClicks (false, false);
    label->setEditable (false, false, false);
    label->setMinimumHorizontalScale (1.0f);
    label->setJustificationType (justification);
    label->setLookAndFeel (&look);
    return label;
}

void paintRowBase (juce::Graphics& g, juce::Rectangle<int> row, juce::Colour main, bool marked)
{
    // Only the row's size is used; drawing starts at 0,0 in the graphics' own coordinates.
    const auto w = row.getWidth(), h = row.getHeight();
    g.setColour (main.withAlpha ((juce::uint8) 0x1A));
    // The hair line is at most one pixel tall, on the row's last pixel row; a zero-height row
    // draws nothing.
    g.fillRect (0, h - juce::jmin (h, 1), w, juce::jmin (h, 1));

    if (marked)
    {
        g.setColour (main.withAlpha ((juce::uint8) 0x06));
        // The veil stops one pixel short of the bottom so it leaves the hair line uncovered; alpha
        // 0x06 is about 2 %.
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) juce::jmax (0, h - 1), 0.01f * (float) h);
    }
}
} // namespace KrPageParts
