#pragma once

#include "ui/pages/KrLibraryList.h"
#include "ui/pages/KrPresetItem.h"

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
    void presetListChanged() override
    {
        listBox->updateContent();
        repaint();
    }
    void presetFavoriteChanged() override { listBox->updateContent(); }
    void searchFilterTextChanged (juce::String) override { listBox->updateContent(); }
    void currentPresetChanged (const juce::String& name) override;
    void sortPresetsByTypeChanged (int) override { repaint(); }

    void connectRow (KrPresetItem& item, int row, const KrLibraryManager::KrPresetItemWithOptions& entry);
    void renameFromLabel (KrPresetItem& item, int row);
    void changeAuthorFromLabel (KrPresetItem& item, int row);
    // A row command, carried out on the preset it was chosen for wherever that preset is now.
    void runRowCommand (int command, const juce::String& name);

    KrFileNameFilter nameFilter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrPresetsList)
};
