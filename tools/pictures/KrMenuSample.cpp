/*
 * Draws a fixed list of menu rows through a look's pop-up menu methods, stacked inside a one-pixel
 * frame. rowHeight is the only sizing rule, used by both getIdealHeight and paint, so the reported
 * height matches what is drawn.
 */
#include "KrMenuSample.h"

KrMenuSample::KrMenuSample (juce::LookAndFeel& lookToUse, std::vector<Row> rowsToShow, juce::Component* target)
    : look (lookToUse), rows (std::move (rowsToShow)), options (juce::PopupMenu::Options().withTargetComponent (target))
{
    setInterceptsMouseClicks (false, false);
}

int KrMenuSample::rowHeight (const Row& row, int width) const
{
    int idealWidth = width, idealHeight = 0;

    // Section headers are sized as the framework sizes them: a negative standard height, then
    // half as high again.
    if (row.item.isSectionHeader)
    {
        look.getIdealPopupMenuItemSizeWithOptions (row.item.text, false, -1, idealWidth, idealHeight, options);
        // For an ideal height of 20 the header gets 20 + 10 = 30.
        return idealHeight + idealHeight / 2;
    }

    look.getIdealPopupMenuItemSizeWithOptions (row.item.text, row.item.isSeparator, 0, idealWidth, idealHeight, options);
    return idealHeight;
}

int KrMenuSample::getIdealHeight (int width) const
{
    // Two pixels: the one-pixel frame at the top and at the bottom.
    int height = 2;

    for (const auto& row : rows)
        height += rowHeight (row, width);

    return height;
}

void KrMenuSample::paint (juce::Graphics& g)
{
    look.drawPopupMenuBackgroundWithOptions (g, getWidth(), getHeight(), options);
    // The area starts at y 1 with no height, so the first row starts at y 1 and each later row
    // starts at the previous row's bottom.
    juce::Rectangle<int> area (1, 1, getWidth() - 2, 0);

    for (const auto& row : rows)
    {
        area = area.withY (area.getBottom()).withHeight (rowHeight (row, area.getWidth()));
        // The saved state restores the clip after each row, so the clip reductions do not build up
        // from row to row.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area);

        if (row.item.isSectionHeader)
            look.drawPopupMenuSectionHeaderWithOptions (g, area, row.item.text, options);
        else
            look.drawPopupMenuItemWithOptions (g, area, row.highlighted, row.item, options);
    }
}
