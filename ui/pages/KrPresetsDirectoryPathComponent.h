#pragma once

#include "app/KrManager.h"
#include "library/KrLibraryManager.h"
#include "ui/widgets/KrButtonWithOneIconCustomColour.h"
#include "ui/widgets/KrLabelLAF.h"

// The settings page's presets-folder row: the folder's full path, a folder button that asks for
// a new folder and a reset button that returns to the default folder (after asking). A click
// anywhere on the row opens the folder chooser too.
class KrPresetsDirectoryPathComponent : public juce::Component,
                                        public juce::Button::Listener,
                                        private KrLibraryManager::Listener
{
public:
    explicit KrPresetsDirectoryPathComponent (KrManager& manager);
    ~KrPresetsDirectoryPathComponent() override;

    // The look's colours, opaque, for the row and its buttons.
    void setColours (juce::Colour background, juce::Colour main);

    juce::Label& getPathLabel() noexcept { return *pathLabel; }
    KrButtonWithOneIconCustomColour& getFolderButton() noexcept { return *folderButton; }
    KrButtonWithOneIconCustomColour& getResetButton() noexcept { return *resetButton; }

    void buttonClicked (juce::Button*) override {}
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void libraryPathChanged() override;
    void askToResetFolder();

    KrManager& manager;
    KrLibraryManager& libraryManager;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    KrLabelLAF labelLookAndFeel;
    std::unique_ptr<juce::Label> pathLabel;
    std::unique_ptr<KrButtonWithOneIconCustomColour> folderButton, resetButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrPresetsDirectoryPathComponent)
};
