#pragma once

#include "ui/pages/KrLibraryList.h"
#include "ui/pages/KrPresetItem.h"
#include <optional>

// The presets the library displays (search text, favourites, author), one row each, with the
// row menu (rename, description, duplicate, remove, import, export, show the file) and the
// background menu (import). A click selects a preset, a double-click loads it.
class KrPresetsList : public KrLibraryList
{
public:
    enum RowMenuIds
    {
        renamePresetItem = 1,
        renameAuthorItem,
        renameDescriptionItem,
        duplicateItem,
        removeItem,
        importItem,
        exportItem,
        showFileItem
    };

    static constexpr int importPresetsItem = 1;
    // Shown over the empty list while a new instance is still listing its library.
    static inline const juce::String listingText { "LISTING PRESETS..." };

    explicit KrPresetsList (KrManager& manager);

    void resized() override;

    int getNumRows() override;
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void backgroundClicked (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;

    // The row's component while it is on screen, else null.
    KrPresetItem* getItemForRow (int row) const;

    void showPopupForRow (int row);

private:
    // An in-place edit of a row's name or author, kept by its preset's name: a listing that lands
    // meanwhile refreshes and moves the rows, and the edit goes where its preset goes.
    struct RowEdit
    {
        juce::String presetName;
        juce::Component::SafePointer<KrPresetItem> item; // the row whose editor is open
        std::optional<KrPresetItem::OpenEdit> taken;     // from a row that now shows another preset
        bool rowBehind = false;                          // the edited label kept an older text
    };

    void presetListChanged() override
    {
        refreshRows();
        repaint();
    }
    void presetFavoriteChanged() override { refreshRows(); }
    void searchFilterTextChanged (juce::String) override { refreshRows(); }
    void currentPresetChanged (const juce::String& name) override;
    void sortPresetsByTypeChanged (int) override { repaint(); }

    void refreshRows();
    void connectRow (KrPresetItem& item, const KrLibraryManager::KrPresetItemWithOptions& entry);
    void showText (KrPresetItem& item, juce::Label& label, const juce::String& text);
    void renameFromLabel (KrPresetItem& item, juce::String presetName);
    void changeAuthorFromLabel (KrPresetItem& item, juce::String presetName);
    // A row command, carried out on the preset it was chosen for wherever that preset is now.
    void runRowCommand (int command, const juce::String& name);

    void startEdit (KrPresetItem& item, const juce::String& presetName);
    void takeEditFromItsRow();
    void keepEditOnItsRow();
    void editEnded (KrPresetItem& item);

    KrFileNameFilter nameFilter;
    std::optional<RowEdit> edit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrPresetsList)
};
