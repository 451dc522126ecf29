#pragma once

#include "ui/pages/KrFoldersList.h"
#include "ui/pages/KrImportButton.h"
#include "ui/pages/KrPresetInfo.h"
#include "ui/pages/KrPresetsList.h"
#include "ui/pages/KrSearchBox.h"
#include "ui/widgets/KrButtonWithOneIconCustomColour.h"

// The preset browser page: close and favourites buttons, the search field, the import button,
// the author list, the preset list and the information pane. Every action goes to the library;
// the page keeps no preset data. Opening it rescans the library folder in the background, so
// the lists come to show what is on disk; typing a search then only filters what was scanned.
class KrLibraryPanel : public juce::Component,
                       private KrLibraryManager::Listener,
                       private KrLookManager::Listener
{
public:
    explicit KrLibraryPanel (KrManager& manager);
    ~KrLibraryPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    KrButtonWithOneIconCustomColour& getCloseButton() noexcept { return *closeButton; }
    KrButtonWithOneIconCustomColour& getFavouritesButton() noexcept { return *favouritesButton; }
    KrSearchBox& getSearchBox() noexcept { return *searchBox; }
    KrImportButton& getImportButton() noexcept { return *importButton; }
    KrPresetsList& getPresetsList() noexcept { return *presetsList; }
    KrFoldersList& getFoldersList() noexcept { return *foldersList; }
    KrPresetInfo& getPresetInfo() noexcept { return *presetInfo; }

private:
    void presetListChanged() override;
    void showOnlyFavoritePresetsChanged() override;
    void coloursChanged() override;

    KrManager& manager;
    KrLibraryManager* library;
    std::unique_ptr<KrButtonWithOneIconCustomColour> closeButton, favouritesButton;
    std::unique_ptr<KrSearchBox> searchBox;
    std::unique_ptr<KrPresetsList> presetsList;
    std::unique_ptr<KrImportButton> importButton;
    std::unique_ptr<KrPresetInfo> presetInfo;
    std::unique_ptr<KrFoldersList> foldersList;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrLibraryPanel)
};
