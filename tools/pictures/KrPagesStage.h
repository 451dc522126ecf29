#pragma once

#include "app/KrProcessor.h"
#include "ui/pages/KrHeaderPanel.h"
#include "ui/pages/KrLibraryPanel.h"
#include "ui/pages/KrPopupComponentController.h"
#include "ui/pages/KrSavePresetPanel.h"
#include "ui/widgets/KrDefaultLAF.h"

// A program instance with the header, the preset browser, the save page and the parameter
// context menu, placed and wired as the editor places and wires them: the header on top, the
// save page over everything below it, the browser between the header and the keyboard strip,
// pages shown by the manager's flags, right-clicks in the header opening the context menu,
// alerts over the stage. The picture tool renders it; tests and benchmarks drive it.
class KrPagesStage : public juce::Component,
                     private KrManager::Listener,
                     private KrLookManager::Listener
{
public:
    // Editor-sized (900 x 810). Without a processor the stage makes and owns one; a given one
    // outlives the stage, as a processor outlives its editor.
    explicit KrPagesStage (KrProcessor* processorToUse = nullptr);
    ~KrPagesStage() override;

    KrProcessor& getProcessor() noexcept { return processor; }
    KrManager& getManager() noexcept { return processor.getManager(); }
    KrLibraryManager& getLibrary() noexcept { return getManager().getLibraryManager(); }
    KrHeaderPanel& getHeader() noexcept { return *header; }
    KrLibraryPanel& getLibraryPanel() noexcept { return *libraryPanel; }
    KrSavePresetPanel& getSavePanel() noexcept { return *savePanel; }
    KrPopupComponentController& getPopupController() noexcept { return *popupController; }

    // Both look colours at once, as a look file or the colour bar sets them.
    void setLook (juce::Colour background, juce::Colour main);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void showLibraryPanelChanged (bool) override;
    void showSavePresetPanelChanged (bool) override;
    void coloursChanged() override;

    std::unique_ptr<KrProcessor> ownProcessor;
    KrProcessor& processor;
    KrDefaultLAF defaultLookAndFeel;
    std::unique_ptr<KrHeaderPanel> header;
    std::unique_ptr<KrLibraryPanel> libraryPanel;
    std::unique_ptr<KrSavePresetPanel> savePanel;
    std::unique_ptr<KrPopupComponentController> popupController;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrPagesStage)
};
