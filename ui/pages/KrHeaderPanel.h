#pragma once

#include "app/KrManager.h"
#include "library/KrLookManager.h"
#include "ui/pages/KrPresetController.h"

// The bar across the top of the editor: the logo (info page), the page buttons (settings,
// preset browser, save page, colour bar and, in the standalone program, the sound page), undo,
// redo, reset-all and bypass, and the preset controller in its centre. A view over the
// manager's flags: toggles follow them without clicking, clicks only ask the manager.
class KrHeaderPanel : public juce::Component,
                      private KrManager::Listener,
                      private juce::Button::Listener,
                      private KrLookManager::Listener
{
public:
    explicit KrHeaderPanel (KrManager& manager);
    ~KrHeaderPanel() override;

    // Icons take the main colour, unless it is darker than the background: then white.
    static juce::Colour iconColourFor (juce::Colour background, juce::Colour main);

    void paint (juce::Graphics&) override;
    void resized() override;

    KrButtonWithOneIconCustomColour* getLogoButton() const noexcept { return logoButton.get(); }
    KrButtonWithOneIconCustomColour* getSettingsButton() const noexcept { return settingsButton.get(); }
    KrButtonWithOneIconCustomColour* getUndoButton() const noexcept { return undoButton.get(); }
    KrButtonWithOneIconCustomColour* getRedoButton() const noexcept { return redoButton.get(); }
    KrButtonWithOneIconCustomColour* getSaveButton() const noexcept { return saveButton.get(); }
    KrButtonWithOneIconCustomColour* getMenuButton() const noexcept { return menuButton.get(); }
    KrButtonWithOneIconCustomColour* getResetButton() const noexcept { return resetButton.get(); }
    KrButtonWithOneIconCustomColour* getColourEditorButton() const noexcept { return colourEditorButton.get(); }
    KrButtonWithOneIconCustomColour* getBypassButton() const noexcept { return bypassButton.get(); }
    // Null in the plug-in.
    KrButtonWithOneIconCustomColour* getSoundButton() const noexcept { return soundButton.get(); }
    KrPresetController& getPresetController() noexcept { return *presetController; }

private:
    struct ButtonSetup
    {
        std::unique_ptr<KrButtonWithOneIconCustomColour>& button;
        const char* icon;
        juce::String id;
        bool toggles;
        float reduction;
        float alphaOn;
    };

    void createButton (const ButtonSetup& setup);
    std::vector<KrButtonWithOneIconCustomColour*> buttonsInColourOrder() const;
    void setFromFlag (KrButtonWithOneIconCustomColour* button, bool on);

    void buttonClicked (juce::Button*) override;
    void extraPanelChanged (KrExtraPanel) override;
    void showLibraryPanelChanged (bool) override;
    void showSavePresetPanelChanged (bool) override;
    void showColoursBarChanged (bool) override;
    void bypassActiveChanged (bool) override;
    void coloursChanged() override;

    KrManager& manager;
    std::unique_ptr<KrButtonWithOneIconCustomColour> logoButton, settingsButton, undoButton, redoButton, saveButton,
        menuButton, resetButton, colourEditorButton, bypassButton, soundButton;
    std::unique_ptr<KrPresetController> presetController;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrHeaderPanel)
};
