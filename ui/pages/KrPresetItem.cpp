/*
 * Draws one preset row: a favourite toggle on the left, a trash button on the right, and the name
 * and author labels between them, with the author on the right. Either label can be opened for
 * in-place editing. takeOpenEdit records what the open editor holds and closes it with takingEdit
 * raised, so onEditorHide stays quiet. resumeEdit then reopens the same label and restores the
 * text and the selection or caret. onEditEnded therefore fires only for editors the user closes.
 */
#include "ui/pages/KrPresetItem.h"
#include "ui/pages/KrPageParts.h"

KrPresetItem::KrPresetItem()
{
    nameLAF.fontHeightPercent = 45.0f;
    authorLAF.fontHeightPercent = 40.0f;
    nameLabel = KrPageParts::makeLabel ("Name", juce::Justification::centredLeft, nameLAF);
    authorLabel = KrPageParts::makeLabel ("Author", juce::Justification::centredRight, authorLAF);

    // An in-place edit takes the file-name characters only for names, and is centred.
    nameLabel->onEditorShow = [this] {
        if (auto* editor = nameLabel->getCurrentTextEditor())
        {
            // The label makes a new editor for each edit, so the file-name filter is attached
            // every time. The false leaves the filter owned by this row.
            editor->setInputFilter (&nameFilter, false);
            editor->setJustification (juce::Justification::centred);
        }
    };
    authorLabel->onEditorShow = [this] {
        if (auto* editor = authorLabel->getCurrentTextEditor())
            editor->setJustification (juce::Justification::centred);
    };

    for (auto* label : { nameLabel.get(), authorLabel.get() })
        label->onEditorHide = [this] {
            // Stays silent while takeOpenEdit is closing the editor, because that edit continues
            // on another row.
            if (! takingEdit && onEditEnded != nullptr)
                onEditEnded();
        };

    trashButton = std::make_unique<KrButtonWithOneIconCustomColour> ("trash");
    trashButton->iconReductionPercent = 35.0f;

    favButton = std::make_unique<KrButtonWithOneIconCustomColour> ("fav");
    favButton->iconReductionPercent = 36.0f;
    favButton->setClickingTogglesState (true);
    favButton->setToggleState (false, juce::dontSendNotification);

    for (juce::Component* child : { (juce::Component*) nameLabel.get(), (juce::Component*) authorLabel.get(),
                                    (juce::Component*) trashButton.get(), (juce::Component*) favButton.get() })
        addAndMakeVisible (child);

    setInterceptsMouseClicks (false, true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

KrPresetItem::~KrPresetItem()
{
    // Cleared first, so closing the editors during destruction does not call back into the list.
    onEditEnded = nullptr;
    // Passing true discards the typed text, so no onTextChange is sent.
    nameLabel->hideEditor (true);
    authorLabel->hideEditor (true);
    nameLabel->setLookAndFeel (nullptr);
    authorLabel->setLookAndFeel (nullptr);
}

void KrPresetItem::editName()
{
    nameLabel->showEditor();
}

void KrPresetItem::editAuthor()
{
    authorLabel->showEditor();
}

juce::Label* KrPresetItem::editedLabel() const
{
    // The name label is checked first; only one editor is expected to be open at a time.
    for (auto* label : { nameLabel.get(), authorLabel.get() })
        if (label->isBeingEdited())
            return label;

    return nullptr;
}

std::optional<KrPresetItem::OpenEdit> KrPresetItem::takeOpenEdit()
{
    auto* label = editedLabel();
    auto* editor = label != nullptr ? label->getCurrentTextEditor() : nullptr;

    if (editor == nullptr)
        return std::nullopt;

    const OpenEdit open { label == authorLabel.get(), editor->getText(), editor->getHighlightedRegion(), editor->getCaretPosition() };
    // The ScopedValueSetter resets takingEdit to false when the function returns, including after
    // hideEditor.
    const juce::ScopedValueSetter<bool> taking (takingEdit, true);
    // Passing true discards the text, so the label keeps its old text and sends no onTextChange.
    label->hideEditor (true);
    return open;
}

void KrPresetItem::resumeEdit (const OpenEdit& open)
{
    auto& label = open.author ? *authorLabel : *nameLabel;
    label.showEditor();

    if (auto* editor = label.getCurrentTextEditor())
    {
        editor->setText (open.text, false);

        // A non-empty selection is restored as a highlighted region; otherwise only the caret
        // position is restored.
        if (open.selection.isEmpty())
            editor->setCaretPosition (open.caret);
        else
            editor->setHighlightedRegion (open.selection);
    }
}

void KrPresetItem::resized()
{
    auto area = getLocalBounds();
    const auto w = getWidth(), h = getHeight();
    // Example: with w = 300 and h = 30, trash takes 270–300 and favourite takes 0–30. The author
    // takes 75 (25% of w) just left of the trash button, and the name gets the remaining 135.
    trashButton->setBounds (area.removeFromRight (juce::jmin (w, h)));
    favButton->setBounds (area.removeFromLeft (juce::jmin (h, area.getWidth())));
    authorLabel->setBounds (area.removeFromRight (juce::roundToInt (0.25 * w)));
    nameLabel->setBounds (area);
}

void KrPresetItem::paint (juce::Graphics& g)
{
    KrPageParts::paintRowBase (g, getLocalBounds(), mainColour, highlighted);

    const auto inset = juce::roundToInt (0.3 * getHeight());
    g.setColour (mainColour.withAlpha ((juce::uint8) 0x1A));
    // The divider sits at the author label's right edge, inset 30% top and bottom. Example: with h
    // = 30, the inset is 9 and the line is 12 pixels tall.
    g.fillRect (authorLabel->getRight(), inset, 1, juce::jmax (0, getHeight() - 2 * inset));
}
