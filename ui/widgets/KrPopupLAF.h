#pragma once

#include "ui/widgets/KrDrawing.h"
#include "ui/widgets/KrIconWithCustomColour.h"

// The look of context menus and list menus (the parameter context menu, the preset browser's
// menus): rows with a radial glow when highlighted, dimmed text unless ticked.
class KrPopupLAF : public juce::LookAndFeel_V4
{
public:
    KrPopupLAF() = default;

    juce::Colour mainColour = KrDrawing::factoryMainColour;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& name) override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options&) override;

private:
    KrIconWithCustomColour subMenuArrow { "arrow_right" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrPopupLAF)
};
