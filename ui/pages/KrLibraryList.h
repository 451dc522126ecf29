#pragma once

#include "app/KrManager.h"
#include "library/KrLibraryManager.h"
#include "library/KrLookManager.h"
#include "ui/widgets/KrPopupLAF.h"

// What the preset browser's two lists share: a list box whose rows are components, a menu in
// the popup look, the look's two colours, and a row height of 5.5 % of the list's height.
// Both read the library's lists directly on the message thread and refresh from its
// notifications.
class KrLibraryList : public juce::Component,
                      public juce::ListBoxModel,
                      protected KrLibraryManager::Listener,
                      protected KrLookManager::Listener
{
public:
    KrLibraryList (KrManager& manager, const juce::String& listName);
    ~KrLibraryList() override;

    juce::ListBox& getListBox() noexcept { return *listBox; }
    const juce::PopupMenu& getMenu() const noexcept { return menu; }

    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    void resized() override;

protected:
    void coloursChanged() override;

    // The component for a row: the recycled one when it is a row of this list, else a new one;
    // none (the recycled one deleted) past the last row.
    template <typename RowType>
    RowType* rowComponentFor (int row, juce::Component* existing)
    {
        if (row >= getNumRows())
        {
            delete existing;
            return nullptr;
        }

        if (auto* item = dynamic_cast<RowType*> (existing))
            return item;

        delete existing;
        return new RowType();
    }

    // Shows the menu at the mouse; the result reaches onResult only while this list exists.
    void showMenu (std::function<void (KrLibraryList&, int)> onResult);

    KrManager& manager;
    KrLibraryManager& library;
    KrPopupLAF popupLookAndFeel;
    std::unique_ptr<juce::ListBox> listBox;
    juce::PopupMenu menu;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrLibraryList)
};
