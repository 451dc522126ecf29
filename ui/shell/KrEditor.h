#pragma once

#include "app/KrManager.h"
#include "library/KrLookManager.h"
#include "ui/pages/KrPopupComponentController.h"
#include "ui/shell/KrEditorSizeLimits.h"
#include "ui/workarea/KrControlPanel.h"
#include "ui/workarea/KrKeyboardPanel.h"

class KrProcessor;

// The program's editor: the plug-in's window content and the standalone window's content.
// It keeps a 10 : 9 size within limits taken from the display it is on, and keeps the
// manager's stored size in step with its own. It holds the work area and the play keyboard
// below it, and is the container in which pads are dragged onto pads and the trash.
class KrEditor : public juce::AudioProcessorEditor,
                 private juce::ComponentListener,
                 private KrManager::Listener,
                 private KrLookManager::Listener,
                 private juce::Timer,
                 public juce::DragAndDropContainer
{
public:
    explicit KrEditor (KrProcessor& processor);
    ~KrEditor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    const KrEditorSizeLimits& getSizeLimits() const noexcept { return limits; }
    KrControlPanel& getControlPanel() { return *controlPanel; }
    KrKeyboardPanel& getKeyboardPanel() { return *keyboardPanel; }
    KrPopupComponentController& getPopupController() { return *popupController; }

    // Re-measures the display and, when it changed, shrinks the editor to its new maxima.
    void checkDisplay();

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void timerCallback() override { checkDisplay(); }

    void editorSizeChanged (std::pair<int, int>) override;
    void bypassActiveChanged (bool) override { repaint(); }
    void coloursChanged() override;

    juce::Rectangle<int> getParentMonitorArea() const;
    void applyLimits();
    void applyStoredSize();

    KrProcessor& processor;
    KrManager& manager;
    juce::Rectangle<int> monitorArea { 10, 10, 10, 10 };
    KrEditorSizeLimits limits;
    juce::Colour backgroundColour { KrLookManager::factoryBackgroundArgb };
    juce::Colour mainColour { KrLookManager::factoryMainArgb };
    std::unique_ptr<KrControlPanel> controlPanel;
    std::unique_ptr<KrKeyboardPanel> keyboardPanel;
    std::unique_ptr<KrPopupComponentController> popupController;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrEditor)
};
