/*
 * Places an instance's header, library page and save-preset page in one 900 x 810 component with a
 * look and feel of its own, coloured from the instance's look. It either borrows a processor or
 * makes and owns one. It listens to the manager for the two page switches and to the look manager
 * for colour changes, and sends context clicks anywhere in the header to a popup controller. The
 * destructor removes the controller, the listeners and the panels before it clears the look and
 * feel.
 */
#include "KrPagesStage.h"
#include "ui/widgets/KrContextClick.h"
#include "ui/workarea/KrLookColours.h"

// With a null argument the stage makes its own processor, and processor then refers to it, so
// ownProcessor must be initialised first.
KrPagesStage::KrPagesStage (KrProcessor* processorToUse)
    : ownProcessor (processorToUse == nullptr ? std::make_unique<KrProcessor>() : nullptr),
      processor (processorToUse != nullptr ? *processorToUse : *ownProcessor)
{
    setLookAndFeel (&defaultLookAndFeel);
    // The stage itself takes no clicks, while its children still do.
    setInterceptsMouseClicks (false, true);
    auto& manager = getManager();

    // A new instance lists its library on the pool; a stage of its own shows the listing at once.
    if (ownProcessor != nullptr && getLibrary().isWaitingForFirstListing())
        getLibrary().rescanPresets();
    manager.getAlertPresenter().setParentComponent (this);

    header = std::make_unique<KrHeaderPanel> (manager);
    // With the listener on the header and all its descendants, mouseDown receives clicks on any
    // header child as eventComponent.
    header->addMouseListener (this, true);
    addAndMakeVisible (*header);

    libraryPanel = std::make_unique<KrLibraryPanel> (manager);
    addChildComponent (*libraryPanel);
    savePanel = std::make_unique<KrSavePresetPanel> (manager);
    addChildComponent (*savePanel);

    // setSize calls resized, which places all three panels, so they must already exist at this
    // point.
    setSize (900, 810);
    libraryPanel->setVisible (manager.showLibraryPanel);
    savePanel->setVisible (manager.showSavePresetPanel);
    savePanel->updateFromCurrentPreset();

    // The current colours are applied once before listening, and later changes then come through
    // the look manager.
    coloursChanged();
    manager.addListener (this);
    manager.getLookManager().addListener (this);
    popupController = std::make_unique<KrPopupComponentController> (this, manager);
}

KrPagesStage::~KrPagesStage()
{
    // The controller goes first and the listeners are removed before the panels go. The look and
    // feel is cleared last, because defaultLookAndFeel is destroyed with the stage.
    popupController.reset();
    getManager().getLookManager().removeListener (this);
    getManager().removeListener (this);
    savePanel.reset();
    libraryPanel.reset();
    header->removeMouseListener (this);
    header.reset();
    setLookAndFeel (nullptr);
}

void KrPagesStage::setLook (juce::Colour background, juce::Colour main)
{
    auto& look = getManager().getLookManager();
    look.setColouForDestination (KrDestinationsColours::background, background);
    look.setColouForDestination (KrDestinationsColours::main, main);
}

void KrPagesStage::coloursChanged()
{
    const auto look = KrLookColours::read (getManager());
    defaultLookAndFeel.setLookColours (look.background, look.main);
    sendLookAndFeelChange();
    repaint();
}

void KrPagesStage::showLibraryPanelChanged (bool show)
{
    libraryPanel->setVisible (show);
    resized();
}

void KrPagesStage::showSavePresetPanelChanged (bool show)
{
    savePanel->setVisible (show);
    savePanel->updateFromCurrentPreset();
}

void KrPagesStage::mouseDown (const juce::MouseEvent& e)
{
    if (isContextClick (e) && popupController != nullptr)
        popupController->showPopupForComponent (e.eventComponent->getComponentID(), e.eventComponent);
}

void KrPagesStage::paint (juce::Graphics& g)
{
    g.fillAll (defaultLookAndFeel.backgroundColour);
}

void KrPagesStage::resized()
{
    // For a height of 810 the header takes 57, the save page the remaining 753, and the library
    // page 753 minus 49, which is 704.
    const auto h = (float) getHeight();
    auto area = getLocalBounds();
    header->setBounds (area.removeFromTop (juce::roundToInt (h * 0.07f)));
    savePanel->setBounds (area);
    area.removeFromBottom (juce::roundToInt (h * 0.06f)); // the keyboard strip
    libraryPanel->setBounds (area);
}
