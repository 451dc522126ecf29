#pragma once

#include "app/KrManager.h"
#include "library/KrLookManager.h"
#include "ui/pages/KrColourPicker.h"
#include "ui/widgets/KrButtonWithOneIconCustomColour.h"

// The look editor under the header: the BACKGROUND and MAIN colour buttons (each with a swatch
// and a reset icon), dice, export and import, "RESET TO FACTORY" and "SET AS DEFAULT SKIN". It
// is drawn in the factory colours, so it stays legible whatever look is picked; only the
// swatches and its thin outer margin show the look. Every change goes to the look manager.
class KrColoursBar : public juce::Component,
                     public juce::ChangeListener,
                     private KrLookManager::Listener
{
public:
    // A colour button: a swatch of the colour it edits, its text and a reset icon at its left.
    // Context clicks belong to the parameter context menu (copy and paste of the colour).
    class KrColourButton : public juce::Button
    {
    public:
        explicit KrColourButton (const juce::String& text);

        bool ignoreContextClicks = true;
        juce::Colour swatchColour = KrDrawing::factoryMainColour;
        std::unique_ptr<KrButtonWithOneIconCustomColour> resetButton;

        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrColourButton)
    };

    // Text between hair lines, on one line or two when it is wide.
    class KrColourTextButton : public juce::TextButton
    {
    public:
        explicit KrColourTextButton (const juce::String& text);

        bool drawRightSeparator = false;

        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrColourTextButton)
    };

    // The picker's call-out box: factory background with a main-coloured hair line.
    class KrCallOutBoxLAF : public juce::LookAndFeel_V4
    {
    public:
        KrCallOutBoxLAF() = default;

        void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrCallOutBoxLAF)
    };

    explicit KrColoursBar (KrManager& manager);
    ~KrColoursBar() override;

    // Opens the picker for one colour in a call-out box pointing at that colour's button, inside
    // the editor. A click outside the box closes it.
    void showColourPicker (KrDestinationsColours destination);

    // The open picker's call-out box, or null.
    juce::CallOutBox* getOpenPicker() const noexcept { return pickerBox.getComponent(); }

    KrColourButton& getBackgroundButton() noexcept { return *backgroundButton; }
    KrColourButton& getMainButton() noexcept { return *mainButton; }
    KrColourTextButton& getSetAsDefaultButton() noexcept { return *setAsDefaultButton; }
    KrColourTextButton& getResetToFactoryButton() noexcept { return *resetToFactoryButton; }
    KrButtonWithOneIconCustomColour& getDiceButton() noexcept { return *diceButton; }
    KrButtonWithOneIconCustomColour& getImportButton() noexcept { return *importButton; }
    KrButtonWithOneIconCustomColour& getExportButton() noexcept { return *exportButton; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void coloursChanged() override;
    void askToSetDefaultLook();
    std::unique_ptr<KrButtonWithOneIconCustomColour> makeIconButton (const juce::String& icon, const juce::String& id,
                                                                     std::function<void()> action);
    void closePicker();

    KrCallOutBoxLAF callOutBoxLookAndFeel;
    KrManager& manager;
    KrLookManager& lookManager;
    std::unique_ptr<KrColourButton> backgroundButton, mainButton;
    std::unique_ptr<KrColourPicker> colourPicker;
    std::unique_ptr<KrColourTextButton> setAsDefaultButton, resetToFactoryButton;
    std::unique_ptr<KrButtonWithOneIconCustomColour> diceButton, importButton, exportButton;
    juce::Component::SafePointer<juce::CallOutBox> pickerBox;
    juce::Component::SafePointer<KrColourPicker> openPicker;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KrColoursBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrColoursBar)
};
