/*
 * Draws context and list menus through the shared KrMenuDrawing steps with this look's own shades:
 * separators at alpha 0x26, a radial glow behind highlighted active rows, text at 0x99 unless
 * ticked, and section headers in SemiBold with an underline at 0x80. Row sizes come from
 * getStandardItemSize, so they do not depend on the framework's standard item height.
 */
#include "ui/widgets/KrPopupLAF.h"
#include "ui/widgets/KrFonts.h"

using namespace KrDrawing;

void KrPopupLAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    KrMenuDrawing::drawBackground (g, width, height, backgroundColour, mainColour);
}

void KrPopupLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                    bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                    const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    // The highlight glows from the row's centre towards its bottom-left corner.
    const auto glow = juce::ColourGradient (backgroundColour, area.toFloat().getCentre(),
                                            mainColour.interpolatedWith (backgroundColour, 0.7f),
                                            area.toFloat().getBottomLeft(), true);
    // The lambda holds its own copy of the gradient, so it stays valid while drawRow runs. Only
    // rows that are both highlighted and active get it. The font is 0.4 x the row height: a
    // 35-pixel row gets a 14-pixel font.
    KrMenuDrawing::drawRow (g, area, isSeparator, text, hasSubMenu, subMenuArrow,
                            { withAlphaByte (mainColour, 0x26),
                              isHighlighted && isActive ? [glow] (juce::Graphics& gr) { gr.setGradientFill (glow); gr.fillAll(); }
                                                        : std::function<void (juce::Graphics&)>(),
                              isTicked ? mainColour : withAlphaByte (mainColour, 0x99),
                              KrFonts::getMediumFont (0.4f * (float) area.getHeight(), 0.1f),
                              mainColour });
}

void KrPopupLAF::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& name)
{
    g.setColour (mainColour);
    // Example: a 30-pixel header gets a 9.6-pixel font.
    g.setFont (KrFonts::getSemiBoldFont (0.32f * (float) area.getHeight(), 0.1f));
    g.drawFittedText (KrMenuDrawing::sectionHeaderText (name), area, juce::Justification::centred, 1);

    // The underline is 1 pixel high; a header of zero height gets a zero-height line, so nothing
    // is drawn.
    const auto line = juce::jmin (area.getHeight(), 1);
    g.setColour (withAlphaByte (mainColour, 0x80));
    g.fillRect (area.getX(), area.getBottom() - line, area.getWidth(), line);
}

void KrPopupLAF::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int,
                                                       int& idealWidth, int& idealHeight, const juce::PopupMenu::Options&)
{
    // Rows are 35 pixels high, separators 1, and each row is 50 pixels wider than its text.
    KrMenuDrawing::getStandardItemSize (text, isSeparator, idealWidth, idealHeight);
}
