#pragma once

#include "ui/widgets/KrButtonWithOneIconCustomColour.h"
#include "ui/widgets/KrFileNameFilter.h"
#include "ui/widgets/KrLabelLAF.h"

// One row of the preset list: favourite toggle, name, author and trash button. The row lets the
// list box take its clicks; only its two buttons take their own. Name and author can be edited
// in place (the list opens the editors from its row menu).
class KrPresetItem : public juce::Component
{
public:
    KrPresetItem();
    ~KrPresetItem() override;

    // Opens the in-place editor of the name (file-name characters only) or of the author.
    void editName();
    void editAuthor();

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrPresetItem)
};
