#pragma once

#include "app/KrManager.h"
#include "library/KrLookManager.h"
#include "ui/pages/KrColoursBar.h"
#include "ui/pages/KrHeaderPanel.h"
#include "ui/pages/KrInfoPanel.h"
#include "ui/pages/KrLibraryPanel.h"
#include "ui/pages/KrPopupComponentController.h"
#include "ui/pages/KrSavePresetPanel.h"
#include "ui/pages/KrSettingsPanel.h"
#include "ui/pages/KrSoundsPanel.h"
#include "ui/shell/KrEditorSizeLimits.h"
#include "ui/shell/KrTooltipWindow.h"
#include "ui/shell/KrXEventQueue.h"
#include "ui/widgets/KrDefaultLAF.h"
#include "ui/workarea/KrControlPanel.h"
#include "ui/workarea/KrKeyboardPanel.h"

class KrProcessor;

// The program's editor: the plug-in's window content and the standalone window's content. It
// owns every panel and page and lays them out (header, colour bar, work area, play keyboard;
// the pages over them), shows the pages the manager's flags name, paints the bypass and
// file-drop overlays, takes dropped look and preset files, sends right-clicks in the header,
// work area and colour bar to the parameter context menu, owns the tooltip window and is the
// container in which pads are dragged onto pads and the trash. It keeps a 10 : 9 size within
// limits taken from the display it is on, and keeps the manager's stored size in step with its
// own. It holds no model data.
class KrEditor : public juce::AudioProcessorEditor,
                 private juce::ComponentListener,
                 private KrManager::Listener,
                 private KrLookManager::Listener,
                 private juce::Timer,
                 public juce::DragAndDropContainer,
                 public juce::FileDragAndDropTarget
{
public:
    explicit KrEditor (KrProcessor& processor);
    ~KrEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int, int) override;

    const KrEditorSizeLimits& getSizeLimits() const noexcept { return limits; }
    KrProcessor& getProcessor() noexcept { return processor; }
    KrManager& getManager() noexcept { return manager; }

    // Re-measures the display and, when it changed, shrinks the editor to its new maxima.
    void checkDisplay();

    KrHeaderPanel& getHeaderPanel() noexcept { return *headerPanel; }
    KrControlPanel& getControlPanel() noexcept { return *controlPanel; }
    KrKeyboardPanel& getKeyboardPanel() noexcept { return *keyboardPanel; }
    KrColoursBar& getColoursBar() noexcept { return *coloursBar; }
    KrLibraryPanel& getLibraryPanel() noexcept { return *libraryPanel; }
    KrSavePresetPanel& getSavePresetPanel() noexcept { return *savePresetPanel; }
    KrSettingsPanel& getSettingsPanel() noexcept { return *settingsPanel; }
    KrInfoPanel& getInfoPanel() noexcept { return *infoPanel; }
    // Null in the plug-in.
    KrSoundsPanel* getSoundsPanel() noexcept { return soundsPanel.get(); }
    KrTooltipWindow& getTooltipWindow() noexcept { return *tooltipWindow; }
    KrPopupComponentController& getPopupController() noexcept { return *popupController; }
    KrDefaultLAF& getDefaultLookAndFeel() noexcept { return defaultLookAndFeel; }

    bool isFileDragOver() const noexcept { return fileDragOver; }

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void timerCallback() override { checkDisplay(); }

    void editorSizeChanged (std::pair<int, int>) override;
    void extraPanelChanged (KrExtraPanel) override;
    void showToolTipsChanged (bool) override;
    void showLibraryPanelChanged (bool) override;
    void showSavePresetPanelChanged (bool) override;
    void showColoursBarChanged (bool) override;
    void bypassActiveChanged (bool) override { repaint(); }
    void coloursChanged() override;

    juce::Rectangle<int> getParentMonitorArea() const;
    void applyLimits();
    void applyStoredSize();
    void showPagesFor (KrExtraPanel panel);
    // The band below the header that the bypass and drop overlays cover.
    juce::Rectangle<int> overlayBand() const;

    KrProcessor& processor;
    KrManager& manager;
    const bool standalone;
    KrDefaultLAF defaultLookAndFeel;
    std::unique_ptr<KrHeaderPanel> headerPanel;
    std::unique_ptr<KrControlPanel> controlPanel;
    std::unique_ptr<KrKeyboardPanel> keyboardPanel;
    std::unique_ptr<KrColoursBar> coloursBar;
    std::unique_ptr<KrLibraryPanel> libraryPanel;
    std::unique_ptr<KrSavePresetPanel> savePresetPanel;
    std::unique_ptr<KrSettingsPanel> settingsPanel;
    std::unique_ptr<KrInfoPanel> infoPanel;
    std::unique_ptr<KrSoundsPanel> soundsPanel;
    std::unique_ptr<KrTooltipWindow> tooltipWindow;
    std::unique_ptr<KrPopupComponentController> popupController;
    juce::Rectangle<int> monitorArea { 10, 10, 10, 10 };
    KrEditorSizeLimits limits;
    juce::Colour backgroundColour { KrLookManager::factoryBackgroundArgb };
    juce::Colour mainColour { KrLookManager::factoryMainArgb };
    bool fileDragOver = false;
    // What the audio thread posts (a pad the host's notes press, ...) is shown at the next
    // frame of the display, whatever the pump's own rate; X events left waiting in Xlib's queue
    // are read by then too.
    std::shared_ptr<KrMessageThreadPump> pump = KrMessageThreadPump::getShared();
    juce::VBlankAttachment frames { this, [this] {
                                       pump->drainAll();
                                       KrXEventQueue::wakeIfEventsWait (getPeer());
                                   } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrEditor)
};
