/*
 * Sets up the list box and popup-menu look that the preset browser's lists share, keeps their
 * colours in step with the look, and shows the menu asynchronously at the mouse. The destructor
 * unregisters from the look manager and the library and detaches the model.
 */
#include "ui/pages/KrLibraryList.h"
#include "ui/workarea/KrLookColours.h"

KrLibraryList::KrLibraryList (KrManager& managerToUse, const juce::String& listName)
    : manager (managerToUse), library (managerToUse.getLibraryManager())
{
    listBox = std::make_unique<juce::ListBox> (listName, this);
    addAndMakeVisible (*listBox);
    menu.setLookAndFeel (&popupLookAndFeel);
}

KrLibraryList::~KrLibraryList()
{
    manager.getLookManager().removeListener (this);
    library.removeListener (this);
    // Detaches the model before the list box is destroyed with the members, so it calls nothing on
    // this list during teardown.
    listBox->setModel (nullptr);
}

void KrLibraryList::resized()
{
    listBox->setBounds (getLocalBounds());
    // Rows are 5.5 % of the list's height, at least one pixel: a 400-pixel list gives 22-pixel
    // rows, and a 10-pixel list rounds 0.55 up to 1.
    listBox->setRowHeight (juce::jmax (1, juce::roundToInt (0.055 * getHeight())));
}

void KrLibraryList::coloursChanged()
{
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;
    popupLookAndFeel.mainColour = mainColour;
    popupLookAndFeel.backgroundColour = backgroundColour;
    listBox->setColour (juce::ScrollBar::thumbColourId, mainColour);
    // Rebuilds the visible rows so they repaint in the new colours.
    listBox->updateContent();
}

void KrLibraryList::showMenu (std::function<void (KrLibraryList&, int)> onResult)
{
    const auto mouse = juce::Desktop::getMousePosition();
    // The target area is the single mouse point, so the menu opens there; the deletion check
    // dismisses it if this list is deleted while it is open.
    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea ({ mouse, mouse }).withParentComponent (getTopLevelComponent()).withStandardItemHeight (35).withDeletionCheck (*this);

    menu.showMenuAsync (options, [list = juce::Component::SafePointer<KrLibraryList> (this),
                                  onResult = std::move (onResult)] (int result) {
        // Zero means dismissed without a choice; the safe pointer is null if the list was deleted
        // before this asynchronous callback ran.
        if (result != 0 && list != nullptr)
            onResult (*list, result);
    });
}
