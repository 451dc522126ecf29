#pragma once

#include "app/KrManager.h"
#include "library/KrLibraryManager.h"
#include "ui/widgets/KrButtonWithOneIconCustomColour.h"
#include "ui/widgets/KrDefaultLAF.h"
#include "ui/widgets/KrTextButton.h"

// The header's centre: the current preset's name (a button that opens the preset browser)
// between a random-preset button and the previous / next buttons. Each load is one undo step
// around the request; the load itself lands later, from the worker pool. A view only: it shows
// the library's current preset and the manager's browser flag.
class KrPresetController : public juce::Component,
                           private KrManager::Listener,
                           private KrLibraryManager::Listener
{
public:
    // The name button's text: the button's colour when on or pressed, the background colour
    // otherwise (the header's band shows through), Medium at a quarter of the height. The face
    // is the editor-wide one: a rounded outline, veiled while on or pressed.
    class KvPresetButtonLAF : public KrDefaultLAF
    {
    public:
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    };

    static inline const juce::String noPresetText { "No Preset Loaded" };

    explicit KrPresetController (KrManager& manager);
    ~KrPresetController() override;

    // Pushes backgroundColour and textColour into the buttons; the header calls it after
    // changing them.
    void updateColours();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour textColour = KrDrawing::factoryMainColour;

    KrButtonWithOneIconCustomColour& getNextButton() noexcept { return *nextButton; }
    KrButtonWithOneIconCustomColour& getPreviousButton() noexcept { return *previousButton; }
    KrButtonWithOneIconCustomColour& getRandomButton() noexcept { return *randomButton; }
    KrTextButton& getNameButton() noexcept { return *nameButton; }

private:
    void currentPresetChanged (const juce::String& name) override;
    void showLibraryPanelChanged (bool show) override;

    void showPresetName (const juce::String& name);
    // One undo step around a load request.
    void loadAsOneStep (void (KrLibraryManager::*load)());
    std::unique_ptr<KrButtonWithOneIconCustomColour> makeLoadButton (const juce::String& icon, const juce::String& id,
                                                                     float reduction, void (KrLibraryManager::*load)());

    KrManager& manager;
    KrLibraryManager& libraryManager;
    std::unique_ptr<KrButtonWithOneIconCustomColour> nextButton, previousButton;
    KvPresetButtonLAF presetButtonLookAndFeel;
    std::unique_ptr<KrTextButton> nameButton;
    std::unique_ptr<KrButtonWithOneIconCustomColour> randomButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrPresetController)
};
