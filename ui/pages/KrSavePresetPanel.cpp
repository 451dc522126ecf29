/*
 * Drives the save-preset form: it builds the labels, fields and buttons, fills them from the
 * library's current preset, and turns a click of SAVE into a call to the library's savePreset. A
 * save either ends at once, with an outcome taken from the library, or, while the library's name
 * check is pending, is parked in waitingSave. It stays there until presetListChanged or
 * presetOverrideChecked arrives; finishEndedSave then finishes it, or handleAsyncUpdate retries
 * it. The SAVE button's text and enabled state follow the name field, waitingSave and the
 * library's pending check. Colours are re-read from the look manager on change, and every bound is
 * a fraction of the page's width or height.
 */
#include "ui/pages/KrSavePresetPanel.h"
#include "app/KrAlertPresenter.h"
#include "ui/pages/KrPageParts.h"
#include "ui/widgets/KrFonts.h"
#include "ui/workarea/KrLookColours.h"

namespace
{
// Single-line editor whose typing passes through the given filter; false leaves the filter owned
// by the caller, so the filter has to outlive the field, and the destructor detaches it.
std::unique_ptr<juce::TextEditor> makeLineField (const juce::String& name, juce::TextEditor::InputFilter& filter)
{
    auto field = std::make_unique<juce::TextEditor> (name);
    field->setMultiLine (false);
    field->setJustification (juce::Justification::centredLeft);
    field->setInputFilter (&filter, false);
    return field;
}

// Icon button drawn with the "close" icon, shrunk by the given percentage: 25 for the page's close
// button, 35 for the smaller clear buttons.
std::unique_ptr<KrButtonWithOneIconCustomColour> makeCloseButton (float reduction)
{
    auto button = std::make_unique<KrButtonWithOneIconCustomColour> ("close");
    button->iconReductionPercent = reduction;
    return button;
}

// Text button drawn with the shared look; the look is only pointed to, so the destructor sets it
// back to null on these buttons.
std::unique_ptr<juce::TextButton> makeTextButton (const juce::String& text, juce::LookAndFeel& look)
{
    auto button = std::make_unique<juce::TextButton> (text);
    button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button->setLookAndFeel (&look);
    return button;
}

// Placeholder texts, set in coloursChanged together with the hint colour and shown while a field
// is empty.
const juce::String nameHint { "Write the preset's name here..." };
const juce::String authorHint { "Write the author's name here..." };
const juce::String descriptionHint { "Write description here..." };
} // namespace

KrSavePresetPanel::KrSavePresetPanel (KrManager& managerToUse)
    : manager (managerToUse), library (managerToUse.getLibraryManager())
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    titleLAF.fontHeightPercent = 51.0f;
    descriptionLAF.fontHeightPercent = 10.5421f;
    buttonsLAF.fontHeightPercent = 38.3924f;
    buttonsLAF.drawBackground = true;

    titleLabel = KrPageParts::makeLabel ("SAVE PRESET", juce::Justification::centredBottom, titleLAF);
    nameLabel = KrPageParts::makeLabel ("PRESET NAME:", juce::Justification::centredRight, labelLAF);
    authorLabel = KrPageParts::makeLabel ("AUTHOR:", juce::Justification::centredRight, labelLAF);
    descriptionLabel = KrPageParts::makeLabel ("DESCRIPTION:", juce::Justification::centredRight, descriptionLAF);

    nameField = makeLineField ("Preset Name", nameFilter);
    // Any edit of the name drops a parked save, so a list arriving later cannot save a name that
    // is no longer in the field; then the library is asked again whether the new name is taken.
    nameField->onTextChange = [this] {
        waitingSave.reset();
        checkName();
    };
    authorField = makeLineField ("Preset Author", authorFilter);

    // The description filter is built from the library's maximum characters and lines, so typing
    // cannot go past what a preset keeps; Return adds a line instead of doing anything else.
    descriptionField = std::make_unique<juce::TextEditor> ("Preset Description");
    descriptionField->setMultiLine (true, true);
    descriptionField->setReturnKeyStartsNewLine (true);
    descriptionField->setJustification (juce::Justification::topLeft);
    descriptionField->setInputFilter (&descriptionFilter, false);

    closeButton = makeCloseButton (25.0f);
    nameClearButton = makeCloseButton (35.0f);
    authorClearButton = makeCloseButton (35.0f);
    saveButton = makeTextButton (saveText, buttonsLAF);
    cancelButton = makeTextButton ("CANCEL", buttonsLAF);

    // Children are added in this order, and each later one sits above the earlier ones, so the
    // clear buttons, which resized places over the right end of their fields, stay clickable.
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             titleLabel.get(), nameLabel.get(), authorLabel.get(), descriptionLabel.get(), nameField.get(),
             authorField.get(), descriptionField.get(), closeButton.get(), nameClearButton.get(),
             authorClearButton.get(), saveButton.get(), cancelButton.get() })
        addAndMakeVisible (child);

    // Every button reports to this page's buttonClicked, which tells them apart by pointer.
    for (juce::Button* button : std::initializer_list<juce::Button*> { closeButton.get(), nameClearButton.get(),
                                                                       authorClearButton.get(), saveButton.get(),
                                                                       cancelButton.get() })
        button->addListener (this);

    // Both listeners are removed in the destructor before any member goes.
    manager.getLookManager().addListener (this);
    library.addListener (this);
    // Fills the fields only if the page already shows; colours are applied once here, because the
    // fields were created without them.
    updateFromCurrentPreset();
    coloursChanged();
}

KrSavePresetPanel::~KrSavePresetPanel()
{
    // The page goes with its editor (closed by the user or the host, or the program quits) while a
    // click of SAVE waits for the library's list: the library makes the save itself. A save on
    // its way on the pool is the library's already.
    if (waitingSave.has_value() && isVisible() && ! library.isSaveOnItsWay())
        library.saveWithoutThePage (waitingSave->item, waitingSave->replaceConfirmed, filledFromPreset);

    // Listeners are removed before the children and looks are torn down, so no notification
    // reaches a page that is being destroyed.
    library.removeListener (this);
    manager.getLookManager().removeListener (this);

    for (auto* label : { titleLabel.get(), nameLabel.get(), authorLabel.get(), descriptionLabel.get() })
        label->setLookAndFeel (nullptr);

    saveButton->setLookAndFeel (nullptr);
    cancelButton->setLookAndFeel (nullptr);

    for (auto* field : { nameField.get(), authorField.get(), descriptionField.get() })
        field->setInputFilter (nullptr, false);
}

// Both the name check and the saved item use this, so both see the same name; a name made only of
// spaces counts as empty.
juce::String KrSavePresetPanel::trimmedName() const
{
    // The filter already kept what was typed; a name the field was filled with is the preset's
    // own (the library cleans it as it makes a file of it).
    return nameField->getText().trim();
}

void KrSavePresetPanel::updateFromCurrentPreset()
{
    // While hidden, nothing changes: fields, filledFromPreset and any parked save stay as they
    // were.
    if (! isShowing())
        return;

    // A save parked for the earlier contents no longer matches the fields that are about to be
    // filled.
    waitingSave.reset();

    // When no preset matches the current name, or it has no name, the fields keep whatever they
    // held and filledFromPreset keeps its last value.
    if (const auto* preset = library.findPresetWithName (library.getCurrentPresetName());
        preset != nullptr && preset->name.isNotEmpty())
    {
        // The preset's own name as the list shows it: the filter is for typing, and a name passed
        // through it would be another preset's ("C# Minor" is not "C Minor").
        nameField->setText (preset->name, false);
        // false sends no change message, so onTextChange does not run for these fills; the single
        // checkName below does the name check.
        authorField->setText (preset->author, false);
        descriptionField->setText (preset->description, false);
        // Passed to savePreset and saveWithoutThePage, so the library knows which preset the
        // fields were filled from.
        filledFromPreset = preset->name;
        // The whole name is selected, so the first keystroke replaces it.
        nameField->selectAll();
    }

    checkName();
    nameField->grabKeyboardFocus();
}

void KrSavePresetPanel::checkName()
{
    // The library records its answer; presetOverrideChecked later reads it through
    // updateSaveButton.
    library.checkIfPresetShouldBeOverride (trimmedName());
}

void KrSavePresetPanel::presetListChanged()
{
    // The list arrived, or files changed: the name may be taken now, or free; a save that waited
    // for the list goes on.
    if (! isShowing() || finishEndedSave())
        return;

    // A parked save is retried through the async updater rather than here, so it runs after the
    // library has finished the notification it is sending; several list changes before then make
    // only one retry.
    if (waitingSave.has_value())
        triggerAsyncUpdate();
    else
        checkName();
}

void KrSavePresetPanel::handleAsyncUpdate()
{
    // All three conditions are tested again because things may have changed since the trigger: the
    // name was edited (waitingSave cleared), the page was hidden, or the library started another
    // check.
    if (! waitingSave.has_value() || ! isShowing() || library.isNameCheckPending())
        return;

    // waitingSave is cleared before save runs, so save can park the item again if the library
    // still cannot tell.
    const auto waiting = *std::exchange (waitingSave, std::nullopt);
    save (waiting.item, waiting.replaceConfirmed);
}

void KrSavePresetPanel::presetOverrideChecked()
{
    // If a parked save has ended, finishEndedSave has already acted on it (and may have closed the
    // page); otherwise only the button follows the new answer.
    if (! finishEndedSave())
        updateSaveButton();
}

bool KrSavePresetPanel::finishEndedSave()
{
    // While the library is still checking, the save stays parked and false is returned.
    if (! waitingSave.has_value() || library.isNameCheckPending())
        return false;

    // The outcome is looked up by the parked item's name; none means the library has nothing for
    // it yet, so the save stays parked.
    const auto outcome = library.takeSaveOutcome (waitingSave->item.name);

    if (outcome == KrLibraryManager::SaveOutcome::none)
        return false;

    // Cleared before saveEnded, which may ask again or close the page.
    const auto ended = *std::exchange (waitingSave, std::nullopt);
    saveEnded (ended.item, ended.replaceConfirmed, outcome);
    return true;
}

void KrSavePresetPanel::updateSaveButton()
{
    // Example: a name of "  " trims to empty, which gives PRESET NAME REQUIRED, alpha 0.5 and a
    // disabled button; "Pad" with a parked save gives CHECKING NAME..., also disabled; "Pad" with
    // no pending check and an override needed gives OVERWRITE, enabled.
    const auto empty = trimmedName().isEmpty();
    const auto checking = ! empty && (waitingSave.has_value() || library.isNameCheckPending());
    saveButton->setAlpha (empty || checking ? 0.5f : 1.0f);
    saveButton->setEnabled (! empty && ! checking);

    if (empty)
        saveButton->setButtonText (nameRequiredText);
    else if (checking)
        saveButton->setButtonText (checkingText);
    else
        saveButton->setButtonText (library.isPresetOverrideNeeded() ? overwriteText : saveText);
}

void KrSavePresetPanel::buttonClicked (juce::Button* button)
{
    if (button == saveButton.get())
    {
        // A description left as it was filled in is saved whole, not as the field's cut of it (the
        // library reads the whole one on the pool).
        const KrLibraryManager::KrPresetItemWithOptions item { trimmedName(), authorField->getText().trim(),
                                                               descriptionField->getText(), false };

        // Stops an empty name here as well, although updateSaveButton already disables the button
        // for one.
        if (item.name.isEmpty())
            return;

        // The library decides against a list that holds, and asks the one file on disk.
        save (item, false);
    }
    else if (button == cancelButton.get() || button == closeButton.get())
    {
        close();
    }
    else if (button == nameClearButton.get())
    {
        // true sends a change message, so onTextChange drops any parked save and checks the now
        // empty name.
        nameField->setText ({}, true);
    }
    else if (button == authorClearButton.get())
    {
        // The author field has no change handler, so clearing it needs no name check or button
        // update.
        authorField->clear();
    }
}

// The alert's callback holds a SafePointer, so a page destroyed while the alert is open is never
// called; a result of 1 saves with replaceConfirmed true, and any other result leaves the form as
// it is.
void KrSavePresetPanel::askToReplace (const KrLibraryManager::KrPresetItemWithOptions& item)
{
    manager.getAlertPresenter().showAlert (KrAlertPresenter::confirmOverwritePreset, item.name,
                                           [page = juce::Component::SafePointer<KrSavePresetPanel> (this), item] (int result) {
                                               if (result == 1 && page != nullptr)
                                                   page->save (item, true);
                                           });
}

void KrSavePresetPanel::save (const KrLibraryManager::KrPresetItemWithOptions& item, bool replaceConfirmed)
{
    // filledFromPreset goes along with the item, telling the library which preset the fields came
    // from.
    library.savePreset (item, replaceConfirmed, filledFromPreset);

    // A pending check means the outcome is not known yet: the item is parked and the button shows
    // CHECKING NAME... until a library notification finishes or retries the save.
    if (library.isNameCheckPending())
    {
        waitingSave = WaitingSave { item, replaceConfirmed };
        updateSaveButton();
        return;
    }

    // No check pending, so the library's outcome for this name is ready now.
    saveEnded (item, replaceConfirmed, library.takeSaveOutcome (item.name));
}

void KrSavePresetPanel::saveEnded (const KrLibraryManager::KrPresetItemWithOptions& item, bool replaceConfirmed,
                                   KrLibraryManager::SaveOutcome outcome)
{
    using Outcome = KrLibraryManager::SaveOutcome;

    if (outcome == Outcome::saved)
    {
        // Closing also clears waitingSave.
        close();
        return;
    }

    // The button is brought up to date with the name's state before the outcome is acted on.
    updateSaveButton();

    // After a confirmed replace, asksFirst does not ask a second time; outcomes not handled here
    // only refresh the button.
    if (outcome == Outcome::asksFirst && ! replaceConfirmed)
        askToReplace (item);
    else if (outcome == Outcome::refused)
        nameField->selectAll(); // the library has shown why
}

// Only the manager's flag hides the page, so closing sets it to false; waitingSave is dropped
// first, so a later notification cannot resume a save for a closed page.
void KrSavePresetPanel::close()
{
    waitingSave.reset();
    manager.setShowSavePresetPanel (false);
}

void KrSavePresetPanel::mouseUp (const juce::MouseEvent& e)
{
    // Only presses on the page itself count, because clicks on children have another
    // eventComponent; clicks inside the form rectangle are ignored.
    if (e.eventComponent == this && ! getFormBounds().contains (e.getPosition()))
        close();
}

void KrSavePresetPanel::coloursChanged()
{
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;
    // Hint text uses the main colour at alpha 0x59, that is 89 of 255 (about 35%).
    const auto hint = mainColour.withAlpha ((juce::uint8) 0x59);

    const std::pair<juce::TextEditor*, const juce::String*> fields[] { { nameField.get(), &nameHint },
                                                                       { authorField.get(), &authorHint },
                                                                       { descriptionField.get(), &descriptionHint } };

    for (auto [field, hintText] : fields)
    {
        field->setColour (juce::TextEditor::outlineColourId, mainColour);
        // Selected text (a pre-filled name) stays readable in light and dark looks alike.
        field->setColour (juce::TextEditor::highlightColourId, mainColour.withAlpha ((juce::uint8) 0x4C));
        field->setColour (juce::TextEditor::highlightedTextColourId, mainColour);
        field->setTextToShowWhenEmpty (*hintText, hint);
        // true recolours text already in the field as well, not only new text.
        field->applyColourToAllText (mainColour, true);
    }

    // All labels share these three looks, so setting the colour on the looks recolours every
    // label.
    for (auto* labelLook : { &titleLAF, &labelLAF, &descriptionLAF })
        labelLook->setColour (juce::Label::textColourId, mainColour);

    for (auto* button : { closeButton.get(), nameClearButton.get(), authorClearButton.get() })
    {
        button->setOnColour (mainColour);
        button->setOffColour (mainColour.withAlpha ((juce::uint8) 0x66));
    }

    buttonsLAF.mainColour = mainColour;
    buttonsLAF.textColourOff = mainColour.withAlpha ((juce::uint8) 0x66);
    // paint draws the veil and the form from backgroundColour and mainColour, which have just
    // changed.
    repaint();
}

//==============================================================================================
juce::Rectangle<int> KrSavePresetPanel::getFormBounds() const
{
    const auto w = getWidth(), h = getHeight();
    const auto formWidth = (int) (0.5 * w);
    // Example for an 800x600 page: formWidth 400, x (800-400)/2 = 200, y round(6) = 6, height
    // (int) 272.24 = 272.
    return { (w - formWidth) / 2, juce::roundToInt (0.01 * h), formWidth, (int) (0.45373797 * h) };
}

void KrSavePresetPanel::paint (juce::Graphics& g)
{
    const auto form = getFormBounds().toFloat();
    const auto corner = 0.01f * (float) getHeight();

    // The veil covers the whole page at alpha 0x1A before the form is drawn on it.
    g.fillAll (mainColour.withAlpha ((juce::uint8) 0x1A));
    // Clipping to the rounded form keeps the following fillAll inside it; the outline is drawn
    // under the same clip.
    KrDrawing::reduceToRoundedClip (g, form, corner);
    g.setColour (backgroundColour);
    g.fillAll();
    g.setColour (mainColour);
    g.drawRoundedRectangle (form, corner, 1.0f);
}

void KrSavePresetPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto round = [] (double product) { return juce::roundToInt (product); };

    // The form column is the middle half of the width, as in getFormBounds: a quarter of the width
    // is left free on each side.
    const auto left = round (0.25 * w);
    const auto width = juce::jmax (0, w - 2 * left);

    const auto closeSide = juce::jmax (0, round (0.03 * w));
    closeButton->setBounds (left + width - closeSide - round (0.0048598 * w), round (0.0157009 * h), closeSide, closeSide);

    const auto titleHeight = juce::jmin (round (0.0446729 * h), h);
    titleLabel->setBounds (left, round (0.00635514 * h), width, titleHeight);

    auto y = titleHeight;
    // takeGap and placeRow never move y past h, so on a very short page the later rows get zero
    // height instead of leaving the component.
    const auto takeGap = [&y, h] (int amount) { y += juce::jmin (amount, juce::jmax (0, h - y)); };
    // Example for w = 800: width 400, labelWidth round(116.49) = 116, labelGap 8, fieldSpace
    // 400-116-8 = 276, fieldWidth min(276, round(241.35)) = 241.
    const auto labelWidth = juce::jmin (round (0.145607 * w), width);
    const auto labelGap = juce::jmin (round (0.01 * w), width - labelWidth);
    const auto fieldSpace = width - labelWidth - labelGap;
    const auto fieldWidth = juce::jmin (fieldSpace, round (0.301683 * w));

    const auto placeRow = [&] (juce::Label& label, juce::TextEditor& field, int rowHeight) {
        const auto height = juce::jmin (rowHeight, juce::jmax (0, h - y));
        label.setBounds (left, y, labelWidth, height);
        field.setBounds (left + labelWidth + labelGap, y, fieldWidth, height);
        y += height;
        return height;
    };

    takeGap (round (0.02 * h));
    const auto nameHeight = placeRow (*nameLabel, *nameField, round (0.0353271 * h));
    takeGap (round (0.02 * h));
    const auto authorHeight = placeRow (*authorLabel, *authorField, round (0.0353271 * h));
    takeGap (round (0.02 * h));
    const auto descriptionHeight = placeRow (*descriptionLabel, *descriptionField, round (0.16 * h));

    // Each clear button is a square as tall as its field, placed over the field's right end.
    for (auto [field, clear] : { std::pair { nameField.get(), nameClearButton.get() },
                                 std::pair { authorField.get(), authorClearButton.get() } })
        clear->setBounds (field->getRight() - field->getHeight(), field->getY(), field->getHeight(), field->getHeight());

    const auto font = KrFonts::getMediumFont (0.0165f * (float) h, 0.1f);
    // With the 800-wide numbers, leftIndent = (int) (0.200748 * 35) = 7.
    const auto leftIndent = (int) (0.200748 * (fieldSpace - fieldWidth));

    for (auto [field, rowHeight, topShare] : { std::tuple { nameField.get(), nameHeight, 0.0315888 },
                                               std::tuple { authorField.get(), authorHeight, 0.0315888 },
                                               std::tuple { descriptionField.get(), descriptionHeight, 0.231589 } })
    {
        field->applyFontToAllText (font, true);
        // The top indent is a share of the row's actual height, which may be smaller than asked
        // for on a short page.
        field->setIndents (leftIndent, (int) (topShare * rowHeight));
    }

    // Example for w = 800: side round(36.48) = 36, rowWidth 400-72 = 328, half 164, gap 1; CANCEL
    // is 163 wide at left+36, and SAVE gets 328-164-1 = 163 at left+201, so an odd width loses no
    // pixel.
    takeGap (round (0.0484112 * h));
    const auto buttonHeight = juce::jmin (round (0.0343925 * h), juce::jmax (0, h - y));
    const auto side = round (0.0456075 * w);
    const auto rowWidth = juce::jmax (0, width - 2 * side);
    const auto half = rowWidth / 2;
    const auto gap = round (0.001 * w);
    cancelButton->setBounds (left + side, y, juce::jmax (0, half - gap), buttonHeight);
    saveButton->setBounds (left + side + half + gap, y, juce::jmax (0, rowWidth - half - gap), buttonHeight);
}
