#include "ui/shell/KrEditor.h"
#include "app/KrProcessor.h"

KrEditor::KrEditor (KrProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), manager (p.getManager())
{
    setInterceptsMouseClicks (false, true);
    manager.getAlertPresenter().setParentComponent (getTopLevelComponent());

    controlPanel = std::make_unique<KrControlPanel> (manager);
    addAndMakeVisible (*controlPanel);
    controlPanel->onShowParameterPopup = [this] (const juce::String& id, juce::Component* component)
    {
        if (popupController != nullptr)
            popupController->showPopupForComponent (id, component);
    };
    keyboardPanel = std::make_unique<KrKeyboardPanel> (manager);
    addAndMakeVisible (*keyboardPanel);

    setResizable (true, ! KrManager::isStandalone());

    monitorArea = getParentMonitorArea();
    applyLimits();

    applyStoredSize();
    startTimer (1000);

    coloursChanged();
    addComponentListener (this);
    manager.addListener (this);
    manager.getLookManager().addListener (this);
    popupController = std::make_unique<KrPopupComponentController> (getTopLevelComponent(), manager);
}

KrEditor::~KrEditor()
{
    popupController.reset();
    manager.getLookManager().removeListener (this);
    manager.removeListener (this);
    removeComponentListener (this);
    stopTimer();
    keyboardPanel.reset();
    controlPanel.reset();
}

juce::Rectangle<int> KrEditor::getParentMonitorArea() const
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        return display->userArea;

    return monitorArea;
}

void KrEditor::applyLimits()
{
    limits = KrEditorSizeLimits::forDisplayHeight (monitorArea.getHeight());

    if (auto* boundsConstrainer = getConstrainer())
        limits.applyTo (*boundsConstrainer);
}

void KrEditor::checkDisplay()
{
    const auto area = getParentMonitorArea();

    if (area == monitorArea)
        return;

    monitorArea = area;
    applyLimits();
    setBounds (getX(), getY(), juce::jmin (manager.editorWidth, limits.maxWidth),
               juce::jmin (manager.editorHeight, limits.maxHeight));
    manager.setEditorSize (getWidth(), getHeight(), false);
}

void KrEditor::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (&component == this && wasResized)
        manager.setEditorSize (getWidth(), getHeight(), false);
}

void KrEditor::editorSizeChanged (std::pair<int, int>)
{
    applyStoredSize();
}

void KrEditor::applyStoredSize()
{
    // A stored size (host chunk, settings file) may come from a larger display. The size the
    // editor takes is written back, so the state holds the size the user sees.
    const auto size = limits.limit (manager.editorWidth, manager.editorHeight);
    setSize (size.x, size.y);
    manager.setEditorSize (getWidth(), getHeight(), false);
}

void KrEditor::coloursChanged()
{
    auto& look = manager.getLookManager();
    backgroundColour = look.getColourForDestination (KrDestinationsColours::background).withAlpha (1.0f);
    mainColour = look.getColourForDestination (KrDestinationsColours::main).withAlpha (1.0f);
    repaint();
}

void KrEditor::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

// The header's band stays free at the top, the play keyboard takes the bottom strip and the work
// area the rest.
void KrEditor::resized()
{
    const auto h = (float) getHeight();
    auto area = getLocalBounds();
    area.removeFromTop (juce::roundToInt (h * 0.07f));
    keyboardPanel->setBounds (area.removeFromBottom (juce::roundToInt (h * 0.06f)));
    controlPanel->setBounds (area);
}

void KrEditor::paintOverChildren (juce::Graphics& g)
{
    if (! manager.bypassActive)
        return;

    const auto w = getWidth(), h = getHeight();
    const auto headerHeight = juce::roundToInt ((float) h * 0.07f);
    const juce::Rectangle<int> band (0, headerHeight, w, juce::jmax (0, h - headerHeight));
    g.setColour (backgroundColour.withAlpha ((juce::uint8) 0x33));
    g.fillRect (band);
    g.setColour (mainColour.withAlpha ((juce::uint8) 0x59));
    g.setFont (juce::Font ((float) h * 0.05f, juce::Font::bold).withExtraKerningFactor (0.1f));
    g.drawText ("BYPASS ACTIVE", getLocalBounds(), juce::Justification::centred, false);
}
