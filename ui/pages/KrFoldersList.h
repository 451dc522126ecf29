/*
 * Declares the author list, whose two library callbacks only call updateContent. This re-runs
 * refreshComponentForRow, so each row's name and selected state are recomputed from the library.
 */
#pragma once

#include "ui/pages/KrLibraryList.h"

// The library's authors, "ALL" first; a click shows only that author's presets.
class KrFoldersList : public KrLibraryList
{
public:
    explicit KrFoldersList (KrManager& manager);

    int getNumRows() override;
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void selectedAuthorChanged() override { listBox->updateContent(); }
    void authorListChanged() override { listBox->updateContent(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrFoldersList)
};
