#pragma once

#include "ui/widgets/KrDefaultLAF.h"
#include "ui/widgets/KrIconWithCustomColour.h"

// The look of a combo box and its pop-up list: the box draws its own centred text and a small
// arrow at its bottom centre; the list rows form a grid of hair lines, sized from the box.
// The pop-up sizing reads the options' target component (the box), so this look serves combo
// pop-ups; a menu without a target falls back to the editor look's sizes.
class KrComboLAF : public KrDefaultLAF
{
public:
    KrComboLAF();

    // Stores the colour and sets the arrow icon to it. Until then the box draws no arrow.
    void setMainColour (const juce::Colour& colour);

    juce::Colour comboBackgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour comboMainColour = KrDrawing::factoryMainColour;
    float textHeightPercent = 35.0f;
    float itemTextHeightPercent = 45.0f;
    float itemHeightPercent = 90.0f;
    bool drawBoxBackground = true;
    float textInsetPercent = 100.0f;
    KrIconWithCustomColour arrowIcon { "arrow_down" };

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item&, const juce::PopupMenu::Options&) override;
    void drawPopupMenuSectionHeaderWithOptions (juce::Graphics&, const juce::Rectangle<int>& area,
                                                const juce::String& sectionName, const juce::PopupMenu::Options&) override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

private:
    // Text height of the box's own text for a box of that height.
    float boxTextHeight (int boxHeight) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrComboLAF)
};
