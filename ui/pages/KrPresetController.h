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
    // otherwise (the header's band shows through), Medium at a quarter of the height. Its face
    // stays inside the controller's frame (the button is as tall as the header, the frame is
    // not) and has no outline of its own. While on or pressed, the text takes the button's colour;
    // when that reads well on the background colour, the frame is filled with it, so the text
    // never sits on a band of its own colour.
    class KvPresetButtonLAF : public KrDefaultLAF
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    };

    // The frame's band within a component of that height: the middle 58 %.
    static juce::Rectangle<float> frameBand (float width, float height);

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
