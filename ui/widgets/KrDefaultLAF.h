/*
 * Declares the editor-wide look as a set of juce::LookAndFeel_V4 overrides, each replacing one
 * framework drawing or sizing step for scroll bars, text buttons, text editors, alert windows,
 * popup menus, labels, the corner resizer and tooltips. Besides the sub-menu arrow icon, the two
 * public colour members are the look's state; they start at the factory look from KrDrawing, and
 * setLookColours writes them together with the framework colour ids. The framework calls these
 * overrides when it paints or lays out, so a colour change shows only once the owner repaints. The
 * look is non-copyable, so each instance keeps its own arrow icon and colours.
 */
#pragma once

#include "ui/widgets/KrDrawing.h"
#include "ui/widgets/KrIconWithCustomColour.h"

// The editor-wide look: scroll bars, text buttons, text editors, alerts, menus, labels, the
// corner resizer and tooltips, all in the two look colours and the Montserrat faces.
// Owners write the colour members from their look listener and repaint.
class KrDefaultLAF : public juce::LookAndFeel_V4
{
public:
    KrDefaultLAF();

    // Starts at the factory look; setLookColours writes this and mainColour together, so prefer it
    // over writing the members one at a time.
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

    // Both members and the framework colours the editor's own components read (caret, labels,
    // scroll bars, lists, text fields, alerts).
    void setLookColours (juce::Colour background, juce::Colour main);

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;

    // For each TextButton paint the framework calls drawButtonBackground first and then
    // drawButtonText, which asks getTextButtonFont for its font.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    // Returns one width per button, in the order the buttons are given.
    juce::Array<int> getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& name) override;
    juce::Font getPopupMenuFont() override;
    // Results go out through idealWidth and idealHeight, which the menu then uses to lay out the
    // row.
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    // Returns the screen rectangle the tooltip window takes, given the tip's text, the mouse
    // position and the area it must stay inside.
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

protected:
    // The arrow's colour is set at draw time, and the icon is taken from the cache on the first
    // draw after each colour change.
    KrIconWithCustomColour subMenuArrow { "arrow_right_on" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrDefaultLAF)
};
