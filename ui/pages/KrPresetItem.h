#pragma once

#include "ui/widgets/KrButtonWithOneIconCustomColour.h"
#include "ui/widgets/KrFileNameFilter.h"
#include "ui/widgets/KrLabelLAF.h"
#include <optional>

// One row of the preset list: favourite toggle, name, author and trash button. The row lets the
// list box take its clicks; only its two buttons take their own. Name and author can be edited
// in place (the list opens the editors from its row menu).
class KrPresetItem : public juce::Component
{
public:
    KrPresetItem();
    ~KrPresetItem() override;

    // What an open in-place editor holds: which label, the text typed so far, the selection.
    struct OpenEdit
    {
        bool author = false;
        juce::String text;
        juce::Range<int> selection;
        int caret = 0;
    };

    // Opens the in-place editor of the name (file-name characters only) or of the author.
    void editName();
    void editAuthor();
    // The label whose editor is open, or null.
    juce::Label* editedLabel() const;
    // Closes the open editor without giving its text to the label, and returns what it held
    // (nothing when none is open). onEditEnded is not called: the edit goes on elsewhere.
    std::optional<OpenEdit> takeOpenEdit();
    // Opens the editor again as it was taken.
    void resumeEdit (const OpenEdit&);

    // An editor closed by the user (Return, Escape, a click elsewhere), before the label tells
    // its new text (onTextChange). Never called from the destructor.
    std::function<void()> onEditEnded;

    void paint (juce::Graphics&) override;
    void resized() override;

    KrLabelLAF nameLAF, authorLAF;
    std::unique_ptr<juce::Label> nameLabel, authorLabel;
    std::unique_ptr<KrButtonWithOneIconCustomColour> trashButton, favButton;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;
    bool highlighted = false;
    bool current = false;

private:
    KrFileNameFilter nameFilter;
    bool takingEdit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrPresetItem)
};
