/*
 * One name row: the label fills the row, and paint draws the row base from mainColour and
 * selected, both set by the owning list.
 */
#include "ui/pages/KrFolderItem.h"
#include "ui/pages/KrPageParts.h"

KrFolderItem::KrFolderItem()
{
    labelLAF.fontHeightPercent = 45.0f;
    label = KrPageParts::makeLabel ("Name", juce::Justification::centredLeft, labelLAF);
    addAndMakeVisible (*label);
    // Clicks pass through the row to the list box, which reports the row click.
    setInterceptsMouseClicks (false, false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

KrFolderItem::~KrFolderItem()
{
    label->setLookAndFeel (nullptr);
}

void KrFolderItem::paint (juce::Graphics& g)
{
    KrPageParts::paintRowBase (g, getLocalBounds(), mainColour, selected);
}

void KrFolderItem::resized()
{
    label->setBounds (getLocalBounds());
}
