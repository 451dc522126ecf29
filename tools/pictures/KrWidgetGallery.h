#pragma once

#include "KrMenuSample.h"
#include "ui/widgets/CustomTextFilter.h"
#include "ui/widgets/KrButtonWithTwoIconCustomColour.h"
#include "ui/widgets/KrComboLAF.h"
#include "ui/widgets/KrDefaultLAF.h"
#include "ui/widgets/KrFileNameFilter.h"
#include "ui/widgets/KrLabelLAF.h"
#include "ui/widgets/KrOctButtonLAF.h"
#include "ui/widgets/KrPopupLAF.h"
#include "ui/widgets/KrSliderLAF.h"
#include "ui/widgets/KrTextButton.h"
#include "ui/widgets/KrTextButtonLAF.h"
#include "ui/widgets/KrTzComboBoxComponent.h"
#include "ui/widgets/KrTzSliderComponent.h"
#include <vector>

// Every widget and look of the editor toolkit in its states (on, off, disabled, hovered, being
// edited), on one editor-sized page (900 x 810). The picture tool renders it in each look; the
// paint benchmark paints it; tests use it as a panel that holds every look-and-feel.
//
// Like a real panel it owns its looks, pushes the look colours into its widgets (setLook) and
// takes the widgets off its looks before the looks go.
class KrWidgetGallery : public juce::Component
{
public:
    KrWidgetGallery();
    ~KrWidgetGallery() override;

    // Pushes the two look colours into every widget and look-and-feel, as a panel's look
    // listener does, and repaints.
    void setLook (juce::Colour background, juce::Colour main);

    // States that need the gallery on screen (its top-level component is where pop-ups open).
    void startEditingStepper();
    void openChooserList();
    void openContextMenu();

    // The chooser whose list openChooserList shows, and the stepper that is edited.
    KrTzComboBoxComponent& getListChooser() { return *chooserWithList; }
    KrTzSliderComponent& getEditedStepper() { return *steppers[2]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct Section
    {
        juce::String caption;
        juce::Rectangle<int> area;
    };

    void buildButtons();
    void buildSliders();
    void buildSteppersAndChoosers();
    void buildTextAndMenus();
    void layOutColumnOne();
    void layOutColumnTwo();
    void layOutColumnThree();
    juce::Rectangle<int> section (const juce::String& caption, int x, int y, int height);

    template <typename ComponentType, typename... Args>
    ComponentType& add (std::vector<std::unique_ptr<ComponentType>>& list, Args&&... args)
    {
        list.push_back (std::make_unique<ComponentType> (std::forward<Args> (args)...));
        addAndMakeVisible (*list.back());
        return *list.back();
    }

    juce::Colour background { 0xFF060909 }, main { 0xFF00F0FF };

    // The looks, declared before the widgets that use them, so they are destroyed after them.
    KrDefaultLAF defaultLook;
    KrTextButtonLAF textLook, textFaceLook;
    KrLabelLAF labelLook, boldLabelLook;
    KrPopupLAF popupLook;
    KrComboLAF comboListLook;
    KrSliderLAF sliderLook;
    KrOctButtonLAF octaveLook, voiceLook;

    std::vector<Section> sections;
    std::vector<std::unique_ptr<KrTextButton>> defaultButtons, textButtons, octaveButtons, voiceButtons;
    std::vector<std::unique_ptr<juce::Label>> labels;
    std::vector<std::unique_ptr<KrButtonWithOneIconCustomColour>> iconButtons;
    std::vector<std::unique_ptr<KrButtonWithTwoIconCustomColour>> twoIconButtons;
    std::vector<std::unique_ptr<KrSlider>> barSliders, verticalSliders;
    std::vector<std::unique_ptr<KrTzSliderComponent>> steppers;
    std::vector<std::unique_ptr<KrTzComboBoxComponent>> choosers;
    KrTzComboBoxComponent* chooserWithList = nullptr;
    std::vector<std::unique_ptr<KrComboCustomItemWithButton>> looseRows;
    std::unique_ptr<juce::ComboBox> rowTarget; // the box the still combo rows are sized for
    std::vector<std::unique_ptr<KrMenuSample>> menus;

    KrFileNameFilter nameFilter;
    CustomTextFilter descriptionFilter { 200, 20 };
    std::unique_ptr<juce::TextEditor> nameField, descriptionField;
    std::unique_ptr<juce::Viewport> scroller;
    juce::Component scrolledContent;
    std::unique_ptr<juce::ResizableCornerComponent> resizer;
    juce::ComponentBoundsConstrainer resizerLimits;
    std::unique_ptr<juce::Component> tooltip;
    juce::Component alertStage;
    std::unique_ptr<juce::AlertWindow> alert;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrWidgetGallery)
};
