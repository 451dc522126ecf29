#pragma once

#include "app/KrManager.h"
#include "library/KrLibraryManager.h"
#include "library/KrLookManager.h"
#include "library/PresetFiles.h"
#include "ui/widgets/CustomTextFilter.h"
#include "ui/widgets/KrDrawing.h"
#include "ui/widgets/KrTextButton.h"

// The preset browser's information pane: the selected preset's name, "By " and its author, and
// its description, which becomes editable (with a DONE button) while the library says a
// description is being edited. Losing the keyboard focus ends the edit without writing. The
// fields follow every scan, so they show what the preset's file holds now; a description being
// edited keeps its text.
class KrPresetInfo : public juce::Component,
                     private KrLibraryManager::Listener,
                     private KrLookManager::Listener
{
public:
    explicit KrPresetInfo (KrManager& manager);
    ~KrPresetInfo() override;

    juce::TextEditor& getNameField() noexcept { return *nameField; }
    juce::TextEditor& getAuthorField() noexcept { return *authorField; }
    juce::TextEditor& getDescriptionField() noexcept { return *descriptionField; }
    KrTextButton& getDoneButton() noexcept { return *doneButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void selectedPresetChanged() override;
    void presetListChanged() override;
    void editDescriptionActiveChanged() override;
    void coloursChanged() override;

    void showSelectedPreset (bool keepDescription);
    void writeDescription();

    KrManager& manager;
    KrLibraryManager& library;
    CustomTextFilter descriptionFilter { library::maxDescriptionCharacters, library::maxDescriptionLines };
    std::unique_ptr<juce::TextEditor> nameField, authorField, descriptionField;
    std::unique_ptr<KrTextButton> doneButton;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrPresetInfo)
};
