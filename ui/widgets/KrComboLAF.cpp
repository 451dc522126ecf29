/*
 * Draws combo boxes and their pop-up lists in two colours, with sizes as percentages of the box
 * height. boxTextHeight turns a box height into a whole-pixel text height used by the box text,
 * section headers and item widths. getOptionsForComboBoxPopupMenu makes the box the pop-up's
 * target component, which is what lets the header and sizing methods read the box. Until
 * setMainColour runs, the arrow icon has no colour set.
 */
#include "ui/widgets/KrComboLAF.h"
#include "ui/widgets/KrFonts.h"
#include <cmath>

using namespace KrDrawing;

KrComboLAF::KrComboLAF()
{
    // Transparent framework text and outline keep them from showing under what drawComboBox
    // paints.
    setColour (juce::ComboBox::textColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
}

void KrComboLAF::setMainColour (const juce::Colour& colour)
{
    comboMainColour = colour;
    arrowIcon.setColour (colour);
}

float KrComboLAF::boxTextHeight (int boxHeight) const
{
    // Rounded to whole pixels: a 40-high box at 35 percent gives 14.
    return (float) juce::roundToInt ((float) boxHeight * textHeightPercent * 0.01f);
}

void KrComboLAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    KrMenuDrawing::drawBackground (g, width, height, comboBackgroundColour, comboMainColour);
}

void KrComboLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                    bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                    const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    // Only an active highlighted row gets a fill function; every other row passes an empty one.
    const auto highlight = withAlphaByte (comboMainColour, 0x80);
    KrMenuDrawing::drawRow (g, area, isSeparator, text, hasSubMenu, subMenuArrow,
                            { withAlphaByte (comboMainColour, 0x1A),
                              isHighlighted && isActive ? [highlight] (juce::Graphics& gr) { gr.fillAll (highlight); }
                                                        : std::function<void (juce::Graphics&)>(),
                              isHighlighted || isTicked ? comboMainColour : withAlphaByte (comboMainColour, 0xE6),
                              KrFonts::getSemiBoldFont (itemTextHeightPercent * 0.01f * (float) area.getHeight(), 0.1f),
                              comboMainColour });
}

void KrComboLAF::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                               const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&)
{
    // Disabled rows get no hover fill even under the mouse.
    if (isHighlighted && item.isEnabled)
        g.fillAll (withAlphaByte (comboMainColour, 0x1A));

    // The margin is 5 percent of the width, at most 5 px: a 60-wide row gets 3 px, any row from
    // 100 wide gets 5.
    const auto margin = juce::jmin (0.05f * (float) area.getWidth(), 5.0f);
    // Disabled text is faintest, hovered text at 0.8, ticked text full colour, any other at half.
    const auto textColour = ! item.isEnabled ? withAlphaByte (comboMainColour, 0x26)
                            : isHighlighted  ? comboMainColour.withAlpha (0.8f)
                            : item.isTicked  ? comboMainColour
                                             : withAlphaByte (comboMainColour, 0x80);
    g.setColour (textColour);
    g.setFont (KrFonts::getSemiBoldFont (itemTextHeightPercent * 0.01f * (float) area.getHeight(), 0.1f));
    // Width and height are clamped at zero, so a row narrower than two margins still makes a valid
    // rectangle.
    g.drawFittedText (item.text,
                      juce::Rectangle<float> ((float) area.getX() + margin, (float) area.getY(),
                                              juce::jmax ((float) area.getWidth() - 2.0f * margin, 0.0f),
                                              (float) juce::jmax (area.getHeight(), 0))
                          .toNearestInt(),
                      juce::Justification::horizontallyCentred, 1);

    // Same hair-line grid as the custom rows: bottom line across, right line above it, each at
    // most 1 px.
    const auto lineHeight = juce::jmin (area.getHeight(), 1), lineWidth = juce::jmin (area.getWidth(), 1);
    g.setColour (withAlphaByte (comboMainColour, 0x26));
    g.fillRect (area.getX(), area.getBottom() - lineHeight, area.getWidth(), lineHeight);
    g.fillRect (area.getRight() - lineWidth, area.getY(), lineWidth, area.getHeight() - lineHeight);
}

void KrComboLAF::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                        const juce::String& sectionName, const juce::PopupMenu::Options& options)
{
    const auto* box = options.getTargetComponent();
    // Without a target the header scales from its own area instead of the box.
    const auto boxHeight = box != nullptr ? box->getHeight() : area.getHeight();

    g.setColour (withAlphaByte (comboMainColour, 0x4C));
    g.setFont (getPopupMenuFont().withHeight (boxTextHeight (boxHeight) * 0.8f));
    g.drawFittedText (sectionName, area, juce::Justification::centred, 1);
}

void KrComboLAF::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                       int& idealWidth, int& idealHeight, const juce::PopupMenu::Options& options)
{
    const auto* box = options.getTargetComponent();

    if (box == nullptr)
    {
        // With no box to size from, menus take the editor look's standard item size.
        KrDefaultLAF::getIdealPopupMenuItemSizeWithOptions (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight, options);
        return;
    }

    const auto boxWidth = (float) box->getWidth(), boxHeight = (float) box->getHeight();

    // The framework asks for section headers with a negative standard height.
    if (standardMenuItemHeight < 0)
    {
        // A header is half the box wide and 0.8 of an item high: a 100×40 box at 90 percent gives
        // 50 by 29 (28.8 rounded).
        idealWidth = juce::roundToInt (boxWidth * 0.5f);
        idealHeight = juce::roundToInt (itemHeightPercent * 0.01f * 0.8f * boxHeight);
        return;
    }

    const auto textWidth = getPopupMenuFont().withHeight (boxTextHeight (box->getHeight())).getStringWidthFloat (text);
    // Never narrower than the box; otherwise 50 px more than the text: text 120.3 wide under a
    // 100-wide box gives 171.
    idealWidth = juce::jmax ((int) std::ceil (textWidth) + 50, box->getWidth());
    // A 40-high box at 90 percent gives rows 36 high.
    idealHeight = juce::roundToInt (boxHeight * itemHeightPercent * 0.01f);
}

void KrComboLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto alpha = enabledAlpha (box);
    const auto w = (float) width, h = (float) height;

    if (drawBoxBackground)
    {
        g.fillAll (comboBackgroundColour);
        // The whole bounds are filled with the background before the clip is narrowed to the
        // rounded shape.
        reduceToRoundedClip (g, { 0.0f, 0.0f, w, h }, 5.0f);
        g.setColour (comboMainColour.withAlpha (alpha));
        g.drawRoundedRectangle (0.0f, 0.0f, w, h, 5.0f, 1.0f);
    }

    // A box narrower than twice its height keeps no room for text.
    const auto inset = textInsetPercent * 0.01f * h;
    g.setColour (comboMainColour.withAlpha (alpha));
    g.setFont (KrFonts::getSemiBoldFont (boxTextHeight (height), 0.1f));
    // Up to two lines at full scale (no horizontal squashing), the width clamped at zero.
    g.drawFittedText (box.getText(), juce::roundToInt (inset), 0, (int) juce::jmax (w - 2.0f * inset, 0.0f), height,
                      juce::Justification::centred, 2, 1.0f);

    // The arrow keeps its full opacity when the box is disabled.
    const auto side = 0.162336f * h;
    // The arrow square is about 0.162 of the height, centred across, its bottom about 0.099 of the
    // height above the box's bottom: a 40-high box gives a 6.5 square ending 3.95 above the
    // bottom.
    arrowIcon.drawWithin (g, { (w - side) * 0.5f, h - 0.0987853f * h - side, side, side }, juce::RectanglePlacement::centred, 1.0f);
}

void KrComboLAF::positionComboBoxText (juce::ComboBox&, juce::Label& label)
{
    // The box draws its own text.
    label.setColour (juce::Label::textColourId, juce::Colours::transparentBlack);
}

// The list opens at the mouse, preferably upwards, inside the box's top-level component, at least
// as wide as the box and in one to four columns.
juce::PopupMenu::Options KrComboLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    return juce::PopupMenu::Options()
        .withMousePosition()
        .withTargetComponent (&box)
        .withParentComponent (box.getTopLevelComponent())
        .withMinimumWidth (box.getWidth())
        .withMinimumNumColumns (1)
        .withMaximumNumColumns (4)
        .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::upwards);
}
