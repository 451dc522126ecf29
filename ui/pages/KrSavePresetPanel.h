#pragma once

#include "app/KrManager.h"
#include "library/KrLibraryManager.h"
#include "library/KrLookManager.h"
#include "library/PresetFiles.h"
#include "ui/widgets/CustomTextFilter.h"
#include "ui/widgets/KrButtonWithOneIconCustomColour.h"
#include "ui/widgets/KrFileNameFilter.h"
#include "ui/widgets/KrLabelLAF.h"
#include "ui/widgets/KrTextButtonLAF.h"
#include <optional>

// The save page: a veil over the work area with a centred form (name, author, description),
// CANCEL and a button that reads "PRESET NAME REQUIRED", "OVERWRITE", "SAVE" or, while the
// library lists its folder before it can tell, "CHECKING NAME...". Whether the name is taken is
// asked of the library at every keystroke and list change, and the save decides again as SAVE is
// clicked; the library never lists the folder on the message thread for it: a save that needs a
// listing waits for it (the button says so) and goes on when the list arrives. Replacing an
// existing preset is asked first. A click on the veil outside the form closes the page; only the
// manager's flag shows and hides it.
class KrSavePresetPanel : public juce::Component,
                          private juce::Button::Listener,
                          private juce::AsyncUpdater,
                          private KrLookManager::Listener,
                          private KrLibraryManager::Listener
{
public:
    static inline const juce::String nameRequiredText { "PRESET NAME REQUIRED" };
    static inline const juce::String overwriteText { "OVERWRITE" };
    static inline const juce::String saveText { "SAVE" };
    static inline const juce::String checkingText { "CHECKING NAME..." };

    explicit KrSavePresetPanel (KrManager& manager);
    ~KrSavePresetPanel() override;

    // While the page shows: takes the loaded preset's own name (as the list shows it; only typed
    // characters are filtered), author and description when there is one, checks the name and
    // focuses it.
    void updateFromCurrentPreset();

    // The form's rectangle in the page.
    juce::Rectangle<int> getFormBounds() const;

    juce::TextEditor& getNameField() noexcept { return *nameField; }
    juce::TextEditor& getAuthorField() noexcept { return *authorField; }
    juce::TextEditor& getDescriptionField() noexcept { return *descriptionField; }
    juce::TextButton& getSaveButton() noexcept { return *saveButton; }
    juce::TextButton& getCancelButton() noexcept { return *cancelButton; }
    KrButtonWithOneIconCustomColour& getCloseButton() noexcept { return *closeButton; }
    KrButtonWithOneIconCustomColour& getNameClearButton() noexcept { return *nameClearButton; }
    KrButtonWithOneIconCustomColour& getAuthorClearButton() noexcept { return *authorClearButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void buttonClicked (juce::Button*) override;
    void coloursChanged() override;
    void presetOverrideChecked() override;
    void presetListChanged() override;
    // A save that waited for the list tries again, after the notification that brought it.
    void handleAsyncUpdate() override;

    void checkName();
    void updateSaveButton();
    // Saves; replacing a preset only when replaceConfirmed, otherwise asking first. While the
    // library cannot tell yet, the save waits for the list; while it writes, for its end.
    void save (const KrLibraryManager::KrPresetItemWithOptions& item, bool replaceConfirmed);
    // The page closes after a save, asks before a replace and shows the name again after a refusal.
    void saveEnded (const KrLibraryManager::KrPresetItemWithOptions& item, bool replaceConfirmed,
                    KrLibraryManager::SaveOutcome outcome);
    // A save the page waited for has ended (true): the page did what its outcome asks.
    bool finishEndedSave();
    void askToReplace (const KrLibraryManager::KrPresetItemWithOptions& item);
    void close();
    juce::String trimmedName() const;

    KrManager& manager;
    KrLibraryManager& library;
    KrLabelLAF titleLAF, labelLAF, descriptionLAF;
    KrTextButtonLAF buttonsLAF;
    KrFileNameFilter nameFilter, authorFilter;
    CustomTextFilter descriptionFilter { library::maxDescriptionCharacters, library::maxDescriptionLines };
    std::unique_ptr<juce::Label> titleLabel, nameLabel, authorLabel, descriptionLabel;
    std::unique_ptr<juce::TextEditor> nameField, authorField, descriptionField;
    std::unique_ptr<KrButtonWithOneIconCustomColour> closeButton, nameClearButton, authorClearButton;
    std::unique_ptr<juce::TextButton> saveButton, cancelButton;
    // The preset whose details the fields were last filled with: its description field holds
    // only what the lists show of a long description.
    juce::String filledFromPreset;

    // A click of SAVE (or a confirmed replace) waiting for the library's list or for its write on
    // the pool; an edit of the name or the page's closing drops it. The page going with its
    // editor hands it to the library.
    struct WaitingSave
    {
        KrLibraryManager::KrPresetItemWithOptions item;
        bool replaceConfirmed = false;
    };

    std::optional<WaitingSave> waitingSave;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrSavePresetPanel)
};
