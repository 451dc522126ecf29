/*
 * Builds the editor's panels and pages, sizes the editor, and follows the manager's and look
 * manager's change callbacks. The constructor creates every panel first, then sets limits and
 * size, shows what the manager's flags say and reads the colours; only after that does it register
 * as a listener. The destructor removes those registrations before it destroys any panel. Size
 * moves two ways: a stored size goes through applyStoredSize to setSize, and the editor's own
 * resizes go back to the manager through componentMovedOrResized. A one-second timer re-measures
 * the display so the limits can follow a move to another screen.
 */
#include "ui/shell/KrEditor.h"
#include "app/KrProcessor.h"
#include "engine/tables/IdentifierStrings.h"
#include "library/KrLibraryManager.h"
#include "ui/widgets/KrContextClick.h"
#include "ui/widgets/KrFonts.h"
#include "ui/workarea/KrLookColours.h"

namespace
{
// Accepts either look extension, because hasFileExtension takes a semicolon-separated list.
bool isLookFile (const juce::File& file)
{
    return file.hasFileExtension (KrIds::lookExtension + ";" + KrIds::tzLookExtension);
}
} // namespace

// Returns a new editor, owned by the caller.
juce::AudioProcessorEditor* createEditorFor (KrProcessor& processor)
{
    return new KrEditor (processor);
}

KrEditor::KrEditor (KrProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), manager (p.getManager()), standalone (KrManager::isStandalone())
{
    // The standalone program draws every window in this look, the plug-in only its editor.
    if (standalone)
        juce::Desktop::getInstance().setDefaultLookAndFeel (&defaultLookAndFeel);
    else
        setLookAndFeel (&defaultLookAndFeel);

    // The editor takes no clicks itself, but its children do. Clicks in the header, work area and
    // colour bar still reach mouseDown through the mouse listeners added below.
    setInterceptsMouseClicks (false, true);
    // Alerts are parented to whatever the top-level component is at construction. The destructor
    // clears that parent only when it is still this editor.
    manager.getAlertPresenter().setParentComponent (getTopLevelComponent());

    headerPanel = std::make_unique<KrHeaderPanel> (manager);
    headerPanel->addMouseListener (this, true);
    addAndMakeVisible (*headerPanel);

    controlPanel = std::make_unique<KrControlPanel> (manager);
    controlPanel->addMouseListener (this, true);
    addAndMakeVisible (*controlPanel);
    // The popup controller is created last, so this callback checks for it.
    controlPanel->onShowParameterPopup = [this] (const juce::String& id, juce::Component* component) {
        if (popupController != nullptr)
            popupController->showPopupForComponent (id, component);
    };

    keyboardPanel = std::make_unique<KrKeyboardPanel> (manager);
    addAndMakeVisible (*keyboardPanel);

    coloursBar = std::make_unique<KrColoursBar> (manager);
    coloursBar->addMouseListener (this, true);
    // Added hidden: the colour bar, the library, the save-preset panel and the pages are shown
    // later from the manager's flags.
    addChildComponent (*coloursBar);

    libraryPanel = std::make_unique<KrLibraryPanel> (manager);
    addChildComponent (*libraryPanel);
    savePresetPanel = std::make_unique<KrSavePresetPanel> (manager);
    addChildComponent (*savePresetPanel);
    settingsPanel = std::make_unique<KrSettingsPanel> (manager);
    addChildComponent (*settingsPanel);
    infoPanel = std::make_unique<KrInfoPanel> (manager);
    addChildComponent (*infoPanel);

    // Only the standalone program has a sounds page. Elsewhere soundsPanel stays null, and every
    // use of it checks for that.
    if (standalone)
    {
        soundsPanel = std::make_unique<KrSoundsPanel> (manager);
        addChildComponent (*soundsPanel);
    }

    tooltipWindow = std::make_unique<KrTooltipWindow> (getTopLevelComponent());

    setResizable (true, ! standalone);
    // monitorArea must be set before applyLimits. When no display matches, the initial 10 x 10
    // rectangle stays.
    monitorArea = getParentMonitorArea();
    applyLimits();

    // The stored size is clamped to the limits, so applyLimits must run first.
    applyStoredSize();
    startTimer (1000);

    showPagesFor (manager.extraPanel);
    libraryPanel->setVisible (manager.showLibraryPanel);
    resized();
    savePresetPanel->setVisible (manager.showSavePresetPanel);
    savePresetPanel->updateFromCurrentPreset();
    coloursBar->setVisible (manager.showColoursBar);
    resized();
    repaint();
    showToolTipsChanged (manager.showToolTips);

    // Reads the colours before the listeners are added, so the editor starts in the current look
    // without waiting for a change callback.
    coloursChanged();
    addComponentListener (this);
    manager.addListener (this);
    manager.getLookManager().addListener (this);
    popupController = std::make_unique<KrPopupComponentController> (getTopLevelComponent(), manager);
}

KrEditor::~KrEditor()
{
    // The plug-in drops its own look and feel before the children go. The standalone's desktop
    // default is undone at the end.
    if (! standalone)
        setLookAndFeel (nullptr);

    // Callbacks are stopped before any panel is reset, so none of them reaches a null pointer.
    manager.getLookManager().removeListener (this);
    manager.removeListener (this);
    removeComponentListener (this);
    stopTimer();

    // Later alerts (an update check's answer) find no parent instead of this editor.
    if (manager.getAlertPresenter().getParentComponent() == this)
        manager.getAlertPresenter().setParentComponent (nullptr);

    popupController.reset();
    soundsPanel.reset();
    tooltipWindow.reset();
    infoPanel.reset();
    settingsPanel.reset();
    savePresetPanel.reset();
    libraryPanel.reset();
    // Each listened panel drops this editor as a mouse listener before it is destroyed.
    coloursBar->removeMouseListener (this);
    coloursBar.reset();
    keyboardPanel.reset();
    controlPanel->removeMouseListener (this);
    controlPanel.reset();
    headerPanel->removeMouseListener (this);
    headerPanel.reset();

    // Cleared only while the desktop still uses this editor's look, because defaultLookAndFeel is
    // a member and is destroyed after this body runs.
    if (&juce::Desktop::getInstance().getDefaultLookAndFeel() == &defaultLookAndFeel)
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}

//==============================================================================================
juce::Rectangle<int> KrEditor::getParentMonitorArea() const
{
    // Uses the display that holds the editor's screen bounds; with none, it keeps the last known
    // area.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        return display->userArea;

    return monitorArea;
}

void KrEditor::applyLimits()
{
    limits = KrEditorSizeLimits::forDisplayHeight (monitorArea.getHeight());

    // When the editor has a constrainer, it gets the ratio and the limits, so the user's resizes
    // keep them too.
    if (auto* boundsConstrainer = getConstrainer())
        limits.applyTo (*boundsConstrainer);
}

void KrEditor::checkDisplay()
{
    const auto area = getParentMonitorArea();

    // The display is unchanged, so the once-a-second check costs little.
    if (area == monitorArea)
        return;

    monitorArea = area;
    applyLimits();
    // Width and height are each cut to the new maxima and the position is kept. For example, 1000
    // x 900 moved to a user area 800 high becomes 800 x 720.
    setBounds (getX(), getY(), juce::jmin (manager.editorWidth.load(), limits.maxWidth),
               juce::jmin (manager.editorHeight.load(), limits.maxHeight));
    manager.setEditorSize (getWidth(), getHeight(), false);
}

void KrEditor::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Stores only this editor's own resizes; moves are ignored.
    if (&component == this && wasResized)
        manager.setEditorSize (getWidth(), getHeight(), false);
}

//==============================================================================================
void KrEditor::resized()
{
    // Each band is a fraction of the height. At 900 high the header takes 63 pixels, the colour
    // bar 27 and the play keyboard 54.
    const auto h = (float) getHeight();
    auto area = getLocalBounds();

    headerPanel->setBounds (area.removeFromTop (juce::roundToInt (h * 0.07f)));

    // Follows the manager's flag, not the bar's visibility.
    if (manager.showColoursBar)
        coloursBar->setBounds (area.removeFromTop (juce::roundToInt (h * 0.03f)));

    // Set before the keyboard band is cut off, so it spans the keyboard too.
    savePresetPanel->setBounds (area); // over the play keyboard too
    keyboardPanel->setBounds (area.removeFromBottom (juce::roundToInt (h * 0.06f)));
    controlPanel->setBounds (area);
    libraryPanel->setBounds (area); // over the work area

    // The pages cover the whole editor, header included.
    for (juce::Component* page : std::initializer_list<juce::Component*> { infoPanel.get(), settingsPanel.get(),
                                                                           soundsPanel.get() })
        if (page != nullptr)
            page->setBounds (getLocalBounds());
}

void KrEditor::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

juce::Rectangle<int> KrEditor::overlayBand() const
{
    // Rounded the same way as the header's height in resized, so the band starts exactly at the
    // header's lower edge.
    const auto headerHeight = juce::roundToInt ((float) getHeight() * 0.07f);
    return { 0, headerHeight, getWidth(), juce::jmax (0, getHeight() - headerHeight) };
}

// Both overlays leave the header uncovered and clickable.
void KrEditor::paintOverChildren (juce::Graphics& g)
{
    if (manager.bypassActive)
    {
        g.setColour (backgroundColour.withAlpha ((juce::uint8) 0x33));
        g.fillRect (overlayBand());
        g.setColour (mainColour.withAlpha ((juce::uint8) 0x59));
        g.setFont (KrFonts::getBoldFont ((float) getHeight() * 0.05f, 0.1f));
        // The text is centred on the whole editor, not only on the band.
        g.drawText ("BYPASS ACTIVE", getLocalBounds(), juce::Justification::centred, false);
    }

    // Drawn after the bypass overlay, so both can show during a drag.
    if (fileDragOver)
    {
        g.setColour (mainColour.withAlpha ((juce::uint8) 0x33));
        g.fillRect (overlayBand());
    }
}

//==============================================================================================
// The header, work area and colour bar are listened to with all their children: a context
// click on any control there opens that control's parameter menu.
void KrEditor::mouseDown (const juce::MouseEvent& e)
{
    // eventComponent is the control under the pointer, because the panels pass on their children's
    // events. Its component ID names the parameter.
    if (isContextClick (e) && popupController != nullptr && e.eventComponent != nullptr)
        popupController->showPopupForComponent (e.eventComponent->getComponentID(), e.eventComponent);
}

// One look file, one folder, or preset files (the first path decides).
bool KrEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Two look files are refused. A preset path followed by any other path is accepted, because
    // only the first path is tested for the preset extension.
    if (files.isEmpty())
        return false;

    const juce::File first (files[0]);

    if (isLookFile (first) || first.isDirectory())
        return files.size() == 1;

    return files[0].endsWith (KrIds::presetExtension);
}

void KrEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    fileDragOver = true;
    repaint();
}

void KrEditor::fileDragExit (const juce::StringArray&)
{
    fileDragOver = false;
    repaint();
}

void KrEditor::filesDropped (const juce::StringArray& files, int, int)
{
    const juce::File first (files[0]);

    // A look file is loaded on its own. Anything else, a folder included, goes to the library's
    // preset import with every dropped path.
    if (isLookFile (first))
        manager.getLookManager().loadLookFile (first);
    else
        manager.getLibraryManager().importPresetFiles (files);

    // Cleared here as well as in fileDragExit, because the drop ends the drag.
    fileDragOver = false;
    repaint();
}

//==============================================================================================
void KrEditor::editorSizeChanged (std::pair<int, int>)
{
    // Sizes pushed by the manager go through the same clamp as the stored size at construction.
    applyStoredSize();
}

void KrEditor::applyStoredSize()
{
    // A stored size (host chunk, settings file) may come from a larger display. The size the
    // editor takes is written back, so the state holds the size the user sees.
    const auto size = limits.limit (manager.editorWidth.load(), manager.editorHeight.load());
    setSize (size.x, size.y);
    manager.setEditorSize (getWidth(), getHeight(), false);
}

void KrEditor::showPagesFor (KrExtraPanel panel)
{
    // At most one page shows, and the settings page is refreshed each time it is shown.
    settingsPanel->setVisible (panel == KrExtraPanel::settings);

    if (panel == KrExtraPanel::settings)
        settingsPanel->refresh();

    infoPanel->setVisible (panel == KrExtraPanel::info);

    if (soundsPanel != nullptr)
        soundsPanel->setVisible (panel == KrExtraPanel::sounds);
}

void KrEditor::extraPanelChanged (KrExtraPanel panel)
{
    showPagesFor (panel);
}

void KrEditor::showToolTipsChanged (bool show)
{
    // With enabled false, getTipFor returns nothing; hideTip removes a tip that is already on
    // screen.
    tooltipWindow->enabled = show;

    if (! show)
        tooltipWindow->hideTip();
}

void KrEditor::showLibraryPanelChanged (bool show)
{
    libraryPanel->setVisible (show);
    resized();
}

void KrEditor::showSavePresetPanelChanged (bool show)
{
    savePresetPanel->setVisible (show);
    // The panel is refreshed from the current preset both when it is shown and when it is hidden.
    savePresetPanel->updateFromCurrentPreset();
}

void KrEditor::showColoursBarChanged (bool show)
{
    coloursBar->setVisible (show);
    // resized adds or removes the colour bar's band.
    resized();
}

void KrEditor::coloursChanged()
{
    // The editor, the shared look and feel, each page and the tooltip look all take the same
    // colour pair. The tooltip look's fields are set directly, with no change call.
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;

    defaultLookAndFeel.setLookColours (backgroundColour, mainColour);

    infoPanel->updateColours();
    settingsPanel->updateColours();

    if (soundsPanel != nullptr)
        soundsPanel->updateColours();

    tooltipWindow->lookAndFeel.backgroundColour = backgroundColour;
    tooltipWindow->lookAndFeel.mainColour = mainColour;
    repaint();
}
