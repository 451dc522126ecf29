#include "ui/pages/KrPresetsList.h"
#include "ui/widgets/KrFonts.h"

KrPresetsList::KrPresetsList (KrManager& managerToUse) : KrLibraryList (managerToUse, "Presets List")
{
    manager.getLookManager().addListener (this);
    library.addListener (this);
    coloursChanged();
}

int KrPresetsList::getNumRows()
{
    return (int) library.getDisplayedPresets().size();
}

KrPresetItem* KrPresetsList::getItemForRow (int row) const
{
    return dynamic_cast<KrPresetItem*> (listBox->getComponentForRowNumber (row));
}

void KrPresetsList::resized()
{
    KrLibraryList::resized();
    keepEditOnItsRow();
}

void KrPresetsList::refreshRows()
{
    listBox->updateContent();
    keepEditOnItsRow();
}

juce::Component* KrPresetsList::refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing)
{
    // The row of the open edit is to show another preset, or none: the edit leaves it, and goes
    // to its preset's row once the rows are refreshed.
    if (edit && existing != nullptr && existing == edit->item.getComponent()
        && (! juce::isPositiveAndBelow (row, getNumRows())
            || library.getDisplayedPresets()[(size_t) row].name != edit->presetName))
        takeEditFromItsRow();

    auto* item = rowComponentFor<KrPresetItem> (row, existing);

    if (item == nullptr)
        return nullptr;

    const auto& entry = library.getDisplayedPresets()[(size_t) row];
    connectRow (*item, entry);

    item->backgroundColour = backgroundColour;

    if (item->mainColour != mainColour)
    {
        item->mainColour = mainColour;

        for (auto* button : { item->favButton.get(), item->trashButton.get() })
        {
            button->setOnColour (mainColour);
            button->setOffColour (mainColour.withAlpha ((juce::uint8) 0x80));
        }
    }

    showText (*item, *item->nameLabel, entry.name);
    showText (*item, *item->authorLabel, entry.author);
    item->current = entry.name == library.getCurrentPresetName();
    const auto textColour = item->current ? mainColour : mainColour.withAlpha ((juce::uint8) 0x80);
    item->nameLabel->setColour (juce::Label::textColourId, textColour);
    item->authorLabel->setColour (juce::Label::textColourId, textColour);

    // The scan read the flag from the file; re-reading every visible row's file on each
    // keystroke of a search would make typing wait for the disk.
    item->favButton->setToggleState (entry.favorite, juce::dontSendNotification);

    item->highlighted = isRowSelected;
    item->repaint();
    return item;
}

void KrPresetsList::showText (KrPresetItem& item, juce::Label& label, const juce::String& text)
{
    // A label given a text closes its editor: the edited one keeps what is typed, and its row is
    // refreshed once the edit has ended.
    if (edit && &item == edit->item.getComponent() && label.isBeingEdited())
    {
        edit->rowBehind = edit->rowBehind || label.getText() != text;
        return;
    }

    label.setText (text, juce::dontSendNotification);
}

void KrPresetsList::connectRow (KrPresetItem& item, const KrLibraryManager::KrPresetItemWithOptions& entry)
{
    // The removal rebuilds the list and may delete this row: it runs after the click.
    item.trashButton->onClick = [list = juce::Component::SafePointer<KrPresetsList> (this), name = entry.name] {
        juce::MessageManager::callAsync ([list, name] {
            if (list != nullptr)
                list->library.removePreset (name);
        });
    };

    item.favButton->onClick = [this, name = entry.name] { library.setPresetFavorite (name); };
    item.nameLabel->onTextChange = [this, &item, name = entry.name] { renameFromLabel (item, name); };
    item.authorLabel->onTextChange = [this, &item, name = entry.name] { changeAuthorFromLabel (item, name); };
    item.onEditEnded = [this, &item] { editEnded (item); };
}

// The edit went with its preset: the preset is renamed where a listing has put it meanwhile.
void KrPresetsList::renameFromLabel (KrPresetItem& item, juce::String presetName)
{
    // A name may have come from a file unfiltered: it is cleaned as typed names are.
    const auto name = nameFilter.keepAllowed (item.nameLabel->getText());
    const auto row = library.indexOfPresetWithName (presetName);

    if (row < 0)
        refreshRows();
    else if (name.isNotEmpty())
        library.renamePreset (row, name);
    else
        item.nameLabel->setText (presetName, juce::dontSendNotification);
}

void KrPresetsList::changeAuthorFromLabel (KrPresetItem& item, juce::String presetName)
{
    const auto author = item.authorLabel->getText();
    const auto row = library.indexOfPresetWithName (presetName);

    if (row < 0)
        refreshRows();
    else if (author.isNotEmpty())
        library.setPresetAuthor (row, author);
    else
        item.authorLabel->setText (library.getDisplayedPresets()[(size_t) row].author, juce::dontSendNotification);
}

void KrPresetsList::startEdit (KrPresetItem& item, const juce::String& presetName)
{
    if (item.editedLabel() != nullptr)
        edit = RowEdit { presetName, &item, std::nullopt, false };
}

void KrPresetsList::takeEditFromItsRow()
{
    if (auto* holder = edit->item.getComponent())
        edit->taken = holder->takeOpenEdit();

    edit->item = nullptr;

    if (! edit->taken)
    {
        edit.reset();
        return;
    }

    // After a refresh of the list box's own (a scroll, a resize) as after the list's.
    juce::MessageManager::callAsync ([list = juce::Component::SafePointer<KrPresetsList> (this)] {
        if (list != nullptr)
            list->keepEditOnItsRow();
    });
}

void KrPresetsList::keepEditOnItsRow()
{
    if (! edit)
        return;

    const auto row = library.indexOfPresetWithName (edit->presetName);

    // Its row went with the editor open, or its preset is no longer shown (its file went, a
    // filter hides it now): the edit ends, and nothing is changed.
    if ((edit->item == nullptr && ! edit->taken) || row < 0)
    {
        if (auto* holder = edit->item.getComponent())
            holder->takeOpenEdit();

        edit.reset();
        return;
    }

    listBox->scrollToEnsureRowIsOnscreen (row);

    if (! edit || ! edit->taken)
        return;

    auto* item = getItemForRow (row);

    if (item == nullptr)
    {
        edit.reset();
        return;
    }

    const auto open = *edit->taken;
    edit->taken.reset();
    edit->item = item;
    item->resumeEdit (open);
}

void KrPresetsList::editEnded (KrPresetItem& item)
{
    if (! edit || edit->item.getComponent() != &item)
        return;

    const auto rowBehind = edit->rowBehind;
    edit.reset();

    // After the label has told what was typed.
    if (rowBehind)
        juce::MessageManager::callAsync ([list = juce::Component::SafePointer<KrPresetsList> (this)] {
            if (list != nullptr)
                list->refreshRows();
        });
}

void KrPresetsList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (! juce::isPositiveAndBelow (row, getNumRows()))
        return;

    if (e.mods.isRightButtonDown())
        showPopupForRow (row);

    library.setSelectPreset (library.getDisplayedPresets()[(size_t) row].name);
}

void KrPresetsList::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (! juce::isPositiveAndBelow (row, getNumRows()))
        return;

    library.loadPresetWithName (library.getDisplayedPresets()[(size_t) row].name);
}

void KrPresetsList::backgroundClicked (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;

    menu.clear();
    menu.addItem (importPresetsItem, "IMPORT PRESETS");
    showMenu ([] (KrLibraryList& list, int result) {
        if (result == importPresetsItem)
            static_cast<KrPresetsList&> (list).library.openImportPresetsDialog();
    });
}

void KrPresetsList::paintOverChildren (juce::Graphics& g)
{
    if (! library.isWaitingForFirstListing() || getNumRows() > 0)
        return;

    // In the rows' own type, a row high.
    g.setColour (mainColour.withAlpha ((juce::uint8) 0x80));
    g.setFont (KrFonts::getMediumFont (0.055f * (float) getHeight() * 0.45f, 0.0f));
    g.drawFittedText (listingText, getLocalBounds().reduced (getWidth() / 20, 0), juce::Justification::centred, 1);
}

void KrPresetsList::currentPresetChanged (const juce::String& name)
{
    listBox->updateContent();
    const auto row = library.indexOfPresetWithName (name);

    if (row >= 0)
        listBox->selectRow (row);

    keepEditOnItsRow();
}

void KrPresetsList::showPopupForRow (int row)
{
    if (! juce::isPositiveAndBelow (row, getNumRows()))
        return;

    // A rename or duplicate chosen here decides on the list: the pool looks meanwhile whether
    // another program has changed the folder since it was listed.
    library.lookForOutsideChanges();

    menu.clear();
    menu.addItem (renamePresetItem, "RENAME PRESET");
    menu.addItem (renameAuthorItem, "RENAME AUTHOR");
    menu.addItem (renameDescriptionItem, "RENAME DESCRIPTION");
    menu.addSeparator();
    menu.addItem (duplicateItem, "DUPLICATE");
    menu.addSeparator();
    menu.addItem (removeItem, "REMOVE");
    menu.addSeparator();
    menu.addItem (importItem, "IMPORT");
    menu.addItem (exportItem, "EXPORT");
    menu.addSeparator();
    menu.addItem (showFileItem, "SHOW IN FILE MANAGER");

    showMenu ([name = library.getDisplayedPresets()[(size_t) row].name] (KrLibraryList& list, int result) {
        static_cast<KrPresetsList&> (list).runRowCommand (result, name);
    });
}

namespace
{
// Opens the folder holding the file in the file manager.
void revealFile (const juce::String& path)
{
    if (juce::File::isAbsolutePath (path))
        juce::File (path).revealToUser();
}
} // namespace

void KrPresetsList::runRowCommand (int command, const juce::String& name)
{
    const auto row = library.indexOfPresetWithName (name);
    auto* item = getItemForRow (row);

    switch (command)
    {
        case renamePresetItem:
            if (item != nullptr)
            {
                item->editName();
                startEdit (*item, name);
            }
            break;
        case renameAuthorItem:
            if (item != nullptr)
            {
                item->editAuthor();
                startEdit (*item, name);
            }
            break;
        case renameDescriptionItem:
            if (row >= 0)
                library.setEditDescriptionActive (row, true);
            break;
        case duplicateItem:
            library.duplicatePreset (name);
            break;
        case removeItem:
            library.removePreset (name);
            break;
        case importItem:
            library.openImportPresetsDialog();
            break;
        case exportItem:
            if (item != nullptr)
                library.openExportPresetDialog (name);
            break;
        case showFileItem:
            revealFile (library.getPresetFilePath (name));
            break;
        default:
            break;
    }
}
