#include "ui/widgets/KrPopupLAF.h"
#include "ui/widgets/KrFonts.h"

using namespace KrDrawing;

void KrPopupLAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (backgroundColour);
    g.setColour (mainColour);
    g.drawRect (0, 0, width, height, 1);
}

void KrPopupLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                    bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                    const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    if (isSeparator)
    {
        KrMenuDrawing::drawSeparator (g, area, withAlphaByte (mainColour, 0x26));
        return;
    }

    juce::Graphics::ScopedSaveState state (g);
    KrMenuDrawing::clipToRow (g, area);

    if (isHighlighted && isActive)
    {
        const auto a = area.toFloat();
        g.setGradientFill (juce::ColourGradient (backgroundColour, a.getCentre(),
                                                 mainColour.interpolatedWith (backgroundColour, 0.7f), a.getBottomLeft(), true));
        g.fillAll();
    }

    g.setColour (isTicked ? mainColour : withAlphaByte (mainColour, 0x99));
    g.setFont (KrFonts::getMediumFont (0.4f * (float) area.getHeight(), 0.1f));
    g.drawFittedText (text, area, juce::Justification::centred, 1);

    if (hasSubMenu)
        KrMenuDrawing::drawSubMenuArrow (g, area, subMenuArrow, mainColour);
}

void KrPopupLAF::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& name)
{
    g.setColour (mainColour);
    g.setFont (KrFonts::getSemiBoldFont (0.32f * (float) area.getHeight(), 0.1f));
    g.drawFittedText (KrMenuDrawing::sectionHeaderText (name), area, juce::Justification::centred, 1);

    const auto line = juce::jmin (area.getHeight(), 1);
    g.setColour (withAlphaByte (mainColour, 0x80));
    g.fillRect (area.getX(), area.getBottom() - line, area.getWidth(), line);
}

void KrPopupLAF::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int,
                                                       int& idealWidth, int& idealHeight, const juce::PopupMenu::Options&)
{
    KrMenuDrawing::getStandardItemSize (text, isSeparator, idealWidth, idealHeight);
}
