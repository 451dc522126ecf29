/*
 * Gives the editor's widgets a two-colour look. The constructor makes many framework backgrounds
 * and outlines transparent; setLookColours stores the background and main colours and pushes the
 * main colour into the text, caret, thumb, outline and alert colour ids, so list and text-editor
 * outlines show only after it runs. The drawing overrides read the two stored colours directly.
 * Menu rows and backgrounds go through the shared menu drawing helpers, while alerts, tooltips,
 * scrollbars and the corner resizer are drawn here.
 */
#include "ui/widgets/KrDefaultLAF.h"
#include "ui/widgets/KrFonts.h"
#include <cmath>

using namespace KrDrawing;

KrDefaultLAF::KrDefaultLAF()
{
    for (auto id : { (int) juce::Slider::textBoxOutlineColourId, (int) juce::DrawableButton::backgroundOnColourId,
                     (int) juce::PopupMenu::backgroundColourId, (int) juce::Label::outlineWhenEditingColourId,
                     (int) juce::Label::outlineColourId, (int) juce::ListBox::backgroundColourId,
                     (int) juce::ListBox::outlineColourId, (int) juce::TextEditor::outlineColourId,
                     (int) juce::TextEditor::focusedOutlineColourId, (int) juce::TextEditor::backgroundColourId })
        setColour (id, juce::Colours::transparentBlack);
}

void KrDefaultLAF::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                  bool isScrollbarVertical, int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    // Only the thumb is drawn, no track: full colour while hovered or dragged, half otherwise.
    g.setColour (mainColour.withAlpha (isMouseOver || isMouseDown ? 1.0f : 0.5f));

    if (isScrollbarVertical)
        g.fillRoundedRectangle ((float) x, (float) thumbStart, 0.7f * (float) width, (float) thumbSize, 0.35f * (float) width);
    else
        g.fillRoundedRectangle ((float) thumbStart, (float) y, (float) thumbSize, (float) height, 0.5f * (float) height);
}

void KrDefaultLAF::setLookColours (juce::Colour background, juce::Colour main)
{
    backgroundColour = background;
    mainColour = main;

    for (auto id : { (int) juce::CaretComponent::caretColourId, (int) juce::Label::textColourId,
                     (int) juce::ScrollBar::thumbColourId, (int) juce::ListBox::outlineColourId,
                     (int) juce::TextEditor::outlineColourId, (int) juce::TextEditor::textColourId,
                     (int) juce::AlertWindow::outlineColourId, (int) juce::AlertWindow::textColourId })
        setColour (id, main);

    setColour (juce::AlertWindow::backgroundColourId, background);
}

void KrDefaultLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool down)
{
    // Every text button face takes the main colour, ignoring the colour and highlight state the
    // framework passes.
    drawRoundedButtonFace (g, button, mainColour, down);
}

juce::Font KrDefaultLAF::getTextButtonFont (juce::TextButton& button, int)
{
    // Text is half the button height: 13 for a 26-high button.
    return KrFonts::getMediumFont (0.5f * (float) button.getHeight(), 0.1f);
}

void KrDefaultLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (mainColour);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

void KrDefaultLAF::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Colours are looked up through the parents, so a colour set on a parent applies to its
    // editors.
    g.fillAll (editor.findColour (juce::TextEditor::backgroundColourId, true));

    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    reduceToRoundedClip (g, area, 4.0f);
    g.setColour (editor.findColour (juce::TextEditor::outlineColourId, true));
    // Keyboard focus thickens the outline from 1 to 3.
    g.drawRoundedRectangle (area, 4.0f, editor.hasKeyboardFocus (true) ? 3.0f : 1.0f);
}

void KrDefaultLAF::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&, juce::TextLayout& layout)
{
    g.fillAll (backgroundColour);

    const auto outline = alert.findColour (juce::AlertWindow::outlineColourId);
    // The frame uses the outline colour at half alpha.
    g.setColour (withAlphaByte (outline, 0x80));
    g.drawRect (alert.getLocalBounds(), 1);

    // The layout carries the colour it was built with; the message takes the outline colour.
    for (int i = 0; i < layout.getNumLines(); ++i)
        for (auto* run : layout.getLine (i).runs)
            run->colour = outline;

    // At 0.15 of the height, or higher when the text would reach the alert's controls (its
    // buttons, a message box, a progress bar): never over them. The label under the text is its
    // accessible twin.
    const auto w = (float) alert.getWidth(), h = (float) alert.getHeight();
    auto controlsTop = h;

    // With no visible non-label child, controlsTop stays at the alert's height.
    for (auto* child : alert.getChildren())
        if (child->isVisible() && dynamic_cast<juce::Label*> (child) == nullptr)
            controlsTop = juce::jmin (controlsTop, (float) child->getY());

    constexpr auto gap = 8.0f;
    // For h 200, controls at 150 and text 100 high: min(30, 42) is 30; text 130 high gives 12; a
    // negative result clamps to 0.
    const auto top = juce::jmax (0.0f, juce::jmin (0.15f * h, controlsTop - gap - layout.getHeight()));
    layout.draw (g, { 0.0f, top, w, h - top });
}

juce::Array<int> KrDefaultLAF::getWidthsForTextButtons (juce::AlertWindow& alert, const juce::Array<juce::TextButton*>& buttons)
{
    juce::Array<int> widths;
    const auto count = buttons.size();

    // Equal widths with 5 px between buttons: 305 wide with 3 buttons gives (305 − 15 + 5) / 3 =
    // 98 each. With no buttons the loop never divides.
    for (int i = 0; i < count; ++i)
        widths.add ((alert.getWidth() - 5 * count + 5) / count);

    return widths;
}

// Alert fonts have fixed sizes, not scaled to the alert.
juce::Font KrDefaultLAF::getAlertWindowTitleFont() { return KrFonts::getBoldFont (20.0f, 0.1f); }
juce::Font KrDefaultLAF::getAlertWindowMessageFont() { return KrFonts::getRegularFont (18.0f, 0.1f); }
juce::Font KrDefaultLAF::getAlertWindowFont() { return KrFonts::getRegularFont (18.0f, 0.1f); }

void KrDefaultLAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    KrMenuDrawing::drawBackground (g, width, height, backgroundColour, mainColour);
}

void KrDefaultLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                      bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                      const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    // The same veil is passed as the row's first colour and used as the hover fill.
    const auto veil = withAlphaByte (mainColour, 0x26);
    KrMenuDrawing::drawRow (g, area, isSeparator, text, hasSubMenu, subMenuArrow,
                            { veil,
                              isHighlighted && isActive ? [veil] (juce::Graphics& gr) { gr.fillAll (veil); }
                                                        : std::function<void (juce::Graphics&)>(),
                              isHighlighted || isTicked ? mainColour : withAlphaByte (mainColour, 0x80),
                              KrFonts::getMediumFont (0.43f * (float) area.getHeight(), 0.1f),
                              mainColour });
}

void KrDefaultLAF::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& name)
{
    g.setColour (mainColour);
    g.setFont (getPopupMenuFont().withHeight (0.35f * (float) area.getHeight()));
    g.drawFittedText (KrMenuDrawing::sectionHeaderText (name), area, juce::Justification::centred, 1);

    const auto line = juce::jmin (area.getHeight(), 1);
    // The underline takes the factory main colour, not the look's main colour.
    g.setColour (withAlphaByte (factoryMainColour, 0x66));
    g.fillRect (area.getX(), area.getBottom() - line, area.getWidth(), line);
}

juce::Font KrDefaultLAF::getPopupMenuFont()
{
    return KrFonts::getSemiBoldFont (20.0f, 0.1f);
}

void KrDefaultLAF::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int,
                                                         int& idealWidth, int& idealHeight, const juce::PopupMenu::Options&)
{
    // Ignores the standard height and the options: every menu row gets the shared standard size.
    KrMenuDrawing::getStandardItemSize (text, isSeparator, idealWidth, idealHeight);
}

juce::Font KrDefaultLAF::getLabelFont (juce::Label& label)
{
    return KrFonts::getMediumFont (0.5f * (float) label.getHeight(), 0.1f);
}

void KrDefaultLAF::drawCornerResizer (juce::Graphics& g, int w, int h, bool, bool)
{
    // The clip is inset by 18 percent of the height on every side, the sizes clamped at zero: at
    // 40×40, k is 7.
    const auto k = (int) (0.18f * (float) h);
    g.reduceClipRegion (k, k, juce::jmax (w - 2 * k, 0), juce::jmax (h - 2 * k, 0));
    g.setColour (mainColour);

    const auto fw = (float) w, fh = (float) h;

    for (auto t : { 0.0f, 0.3f, 0.6f, 0.9f })
        g.drawLine (fw * t, fh + 0.1f, fw + 0.1f, fh * t, 0.07f * fh);
}

juce::Rectangle<int> KrDefaultLAF::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int>)
{
    const auto width = (int) std::ceil (KrFonts::getRegularFont (20.0f, 0.1f).getStringWidthFloat (tipText)) + 10;
    // The parent area is ignored: the tip is 20 px high, 20 px right of and 10 px above the mouse,
    // and 10 px wider than its text at 20 px.
    return { screenPos.x + 20, screenPos.y - 10, width, 20 };
}

void KrDefaultLAF::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (mainColour);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 2.5f);

    // On the main-coloured fill the text takes the background colour.
    g.setColour (backgroundColour);
    g.setFont (KrFonts::getMediumFont (20.0f, 0.1f));
    // Text too long for the tip is drawn without ellipses.
    g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
}
