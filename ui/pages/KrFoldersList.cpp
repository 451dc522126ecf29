/*
 * Shows the library's author names in a list box, one KrFolderItem per row. Each refresh rebuilds
 * a row from the library: its name, its colours and whether it is the selected author. A click
 * hands the row index to the library, whose change callbacks then refresh the list.
 */
#include "ui/pages/KrFoldersList.h"
#include "ui/pages/KrFolderItem.h"

KrFoldersList::KrFoldersList (KrManager& managerToUse) : KrLibraryList (managerToUse, "Folders List")
{
    listBox->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox->setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    listBox->setColour (juce::ScrollBar::thumbColourId, KrDrawing::factoryMainColour);
    manager.getLookManager().addListener (this);
    library.addListener (this);
    coloursChanged();
    listBox->updateContent();
}

int KrFoldersList::getNumRows()
{
    return library.getAuthorList().size();
}

juce::Component* KrFoldersList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* item = rowComponentFor<KrFolderItem> (row, existing);

    // A null row component is passed back as is, so nothing is shown for that row.
    if (item == nullptr)
        return nullptr;

    item->mainColour = mainColour;
    item->backgroundColour = backgroundColour;
    item->label->setText (library.getAuthorList()[row], juce::dontSendNotification);
    // Selection is decided by comparing the name with the library's selected author; the list
    // box's own isRowSelected flag is not used.
    item->selected = item->label->getText() == library.getSelectedAuthor();
    // Unselected names use 0x80 alpha, about half opacity.
    item->label->setColour (juce::Label::textColourId, item->selected ? mainColour : mainColour.withAlpha ((juce::uint8) 0x80));
    item->repaint();
    return item;
}

void KrFoldersList::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    library.setSelectedAuthor (row);
}

void KrFoldersList::paint (juce::Graphics& g)
{
    g.setColour (mainColour.withAlpha ((juce::uint8) 0x1A));
    // Draws a one-pixel line in faint main colour at the right edge; jmin keeps it inside a
    // zero-width component.
    g.fillRect (getWidth() - juce::jmin (getWidth(), 1), 0, juce::jmin (getWidth(), 1), getHeight());
}
