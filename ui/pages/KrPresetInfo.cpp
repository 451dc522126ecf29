/*
 * Shows the selected preset's name, author and description in three text editors, and lets the
 * description be edited while the library reports an edit in progress. The library manager's
 * listener callbacks drive every refresh: a selection change, a rescan or a change of edit mode
 * reloads the fields, and a look change recolours them. In edit mode the DONE button sends the
 * text to the library through writeDescription; losing focus ends the edit without writing.
 * Leaving edit mode reloads the description from the preset, so unwritten typing is dropped.
 */
#include "ui/pages/KrPresetInfo.h"
#include "app/KrAlertPresenter.h"
#include "ui/widgets/KrFonts.h"
#include "ui/workarea/KrLookColours.h"

namespace
{
// Builds an editor that only displays: word-wrapped, with no caret, no outline and no keyboard
// focus. editDescriptionActiveChanged later turns the description editor into an editable one.
std::unique_ptr<juce::TextEditor> makeField (const juce::String& name)
{
    auto field = std::make_unique<juce::TextEditor> (name);
    field->setMultiLine (true, true);
    field->setCaretVisible (false);
    field->setJustification (juce::Justification::topLeft);
    field->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    field->setWantsKeyboardFocus (false);
    return field;
}
} // namespace

KrPresetInfo::KrPresetInfo (KrManager& managerToUse) : manager (managerToUse), library (managerToUse.getLibraryManager())
{
    nameField = makeField ("Preset Name");
    authorField = makeField ("Preset Author");
    // Name and author never take clicks, so clicks fall through to whatever lies beneath.
    nameField->setInterceptsMouseClicks (false, false);
    authorField->setInterceptsMouseClicks (false, false);

    descriptionField = makeField ("Preset Description");
    descriptionField->setReturnKeyStartsNewLine (true);
    descriptionField->setScrollbarsShown (false);
    descriptionField->setInterceptsMouseClicks (false, true);
    // The filter limits the description to the library's character and line counts. The false
    // means the editor does not own the filter, which is a member of this pane.
    descriptionField->setInputFilter (&descriptionFilter, false);
    // Index -1 with false leaves edit mode without writing. The library's listener call then
    // reaches editDescriptionActiveChanged, which reloads the text.
    descriptionField->onFocusLost = [this] { library.setEditDescriptionActive (-1, false); };

    doneButton = std::make_unique<KrTextButton>();
    doneButton->setButtonText ("DONE");
    doneButton->onClick = [this] { writeDescription(); };

    for (auto* field : { nameField.get(), authorField.get(), descriptionField.get() })
        addAndMakeVisible (*field);

    // Added hidden; it is shown only in edit mode.
    addChildComponent (*doneButton);

    library.addListener (this);
    manager.getLookManager().addListener (this);
    // Fills the fields once, because the listeners report only later changes.
    selectedPresetChanged();
}

KrPresetInfo::~KrPresetInfo()
{
    manager.getLookManager().removeListener (this);
    library.removeListener (this);
    // Cleared before the members are destroyed, so a focus change while the editor is torn down
    // cannot call into the library from a half-destroyed pane.
    descriptionField->onFocusLost = nullptr;
    descriptionField->setInputFilter (nullptr, false);
}

void KrPresetInfo::writeDescription()
{
    // Named as it is now: a preset whose file has gone leaves the lists with the failure.
    const auto name = library.getSelectedPresetName();
    // The result is a juce::Result: when it is ok, nothing more happens here.
    const auto written = library.setPresetDescription (descriptionField->getText());

    if (written.wasOk())
        return;

    // The preset's name, then where and why, as every failed preset write tells it.
    manager.getAlertPresenter().showAlert (KrAlertPresenter::savePresetFailed, name + "\r\n\r\n" + written.getErrorMessage(),
                                           nullptr);
}

void KrPresetInfo::selectedPresetChanged()
{
    // A new selection always replaces the description, including any text being typed.
    showSelectedPreset (false);
}

// A scan has read the files again: an author or a description may have changed. A description
// being edited keeps what has been typed.
void KrPresetInfo::presetListChanged()
{
    showSelectedPreset (library.isEditDescriptionActive());
}

void KrPresetInfo::showSelectedPreset (bool keepDescription)
{
    // The lookup is null when nothing is selected or the name is not listed; all three fields are
    // then emptied. The "By " prefix is added only when the preset is found.
    const auto* preset = library.findPresetWithName (library.getSelectedPresetName());
    nameField->setText (preset != nullptr ? preset->name : juce::String(), false);
    authorField->setText (preset != nullptr ? "By " + preset->author : juce::String(), false);

    if (! keepDescription)
        descriptionField->setText (preset != nullptr ? preset->description : juce::String(), false);
}

void KrPresetInfo::editDescriptionActiveChanged()
{
    const auto editing = library.isEditDescriptionActive();
    auto& field = *descriptionField;
    // Clicks, keyboard focus, caret and the DONE button all switch together on the one flag.
    field.setInterceptsMouseClicks (editing, editing);
    field.setWantsKeyboardFocus (editing);
    field.setCaretVisible (editing);
    doneButton->setVisible (editing);

    if (editing)
    {
        // The caret goes to the end so typing extends the existing text.
        field.moveCaretToEnd();
        field.grabKeyboardFocus();
    }
    else
    {
        // Passing false drops any selection as the caret moves.
        field.moveCaretToEnd (false);
        field.giveAwayKeyboardFocus();
        showSelectedPreset (false); // the file's description, whether the edit was written or not
    }
}

void KrPresetInfo::coloursChanged()
{
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;

    for (auto* field : { nameField.get(), authorField.get(), descriptionField.get() })
        field->applyColourToAllText (mainColour, true);

    repaint();
}

void KrPresetInfo::paint (juce::Graphics& g)
{
    g.setColour (mainColour.withAlpha ((juce::uint8) 0x1A));
    // Draws a line one pixel wide down the left edge at alpha 0x1A; jmin keeps it inside a
    // zero-width pane.
    g.fillRect (0, 0, juce::jmin (1, getWidth()), getHeight());
}

void KrPresetInfo::resized()
{
    const auto w = getWidth(), h = getHeight();
    // Example: with w = 400, 0.0969162 * 400 = 38.77, which rounds to 39, so the fields are 361
    // wide.
    const auto fieldWidth = juce::jmax (0, w - juce::roundToInt (0.0969162 * w));
    auto area = juce::Rectangle<int> (0, 0, fieldWidth, h);

    // Example: with h = 600, the name takes 48, the author 46 (45.87 rounded) and the description
    // the remaining 506. Each font scales with h in the same way.
    nameField->setBounds (area.removeFromTop (juce::jmin (h, juce::roundToInt (0.08 * h))));
    nameField->applyFontToAllText (KrFonts::getBoldFont (0.0328972f * (float) h, 0.1f), true);
    authorField->setBounds (area.removeFromTop (juce::roundToInt (0.0764486 * h)));
    authorField->applyFontToAllText (KrFonts::getMediumFont (0.03f * (float) h, 0.1f), true);
    descriptionField->setBounds (area);
    descriptionField->applyFontToAllText (KrFonts::getRegularFont (0.0272897f * (float) h, 0.1f), true);

    for (auto* field : { nameField.get(), authorField.get(), descriptionField.get() })
        field->setIndents ((int) (0.05 * w), 0);

    doneButton->setBoundsRelative (0.826823f, 0.113739f, 0.14458f, 0.0324299f);
}
