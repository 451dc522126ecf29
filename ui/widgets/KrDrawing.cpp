/*
 * Implements the shared drawing steps declared in KrDrawing.h. Most of them start by reducing the
 * clip to a rounded rectangle, so anything drawn afterwards stays inside that shape; only drawRow
 * and the card's shadow save and restore the graphics state around this. The menu steps take their
 * colours, font and highlight through RowLook, so each menu look supplies its own shades while the
 * geometry stays shared. Sizes are fractions of the given area or page, so they scale with the
 * component.
 */
#include "ui/widgets/KrDrawing.h"
#include "ui/widgets/KrFonts.h"
#include "ui/widgets/KrIconWithCustomColour.h"
#include <cmath>

namespace KrDrawing
{
float enabledAlpha (const juce::Component& component, float whenEnabled, float whenDisabled)
{
    // isEnabled() is false when the component or any parent is disabled.
    return component.isEnabled() ? whenEnabled : whenDisabled;
}

// The clip can only shrink. A caller that must draw outside the shape afterwards wraps this call
// in a ScopedSaveState, as drawRow does.
void reduceToRoundedClip (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    juce::Path clip;
    clip.addRoundedRectangle (area, cornerRadius);
    g.reduceClipRegion (clip);
}

void drawPageCard (juce::Graphics& g, juce::Rectangle<float> card, juce::Rectangle<int> page, juce::Colour background,
                   juce::Colour main)
{
    // Every size below scales with the page. Example for a 1000 x 600 page: the shadow band is 30
    // pixels deep, the shadow shape grows 6.5 pixels with radius 11.4, and the card's radius is 6.
    const auto w = (float) page.getWidth(), h = (float) page.getHeight();

    {
        // Restoring the state here drops the exclusion, so the card fill below is not clipped
        // away.
        juce::Graphics::ScopedSaveState state (g);
        // The shadow is painted only in a band along the card's edge; the card's interior, inset
        // by 3 % of the page width, is excluded.
        g.excludeClipRegion (card.toNearestInt().reduced (juce::roundToInt (w * 0.03f)));
        juce::Path shadowPath;
        shadowPath.addRoundedRectangle (card.expanded (w * 0.0065f), h * 0.019f);
        juce::DropShadow (withAlphaByte (background, 0x66), 8, {}).drawForPath (g, shadowPath);
    }

    // There is no saved state around this, so the caller's clip is still the rounded card after
    // the function returns.
    reduceToRoundedClip (g, card, h * 0.01f);
    g.setColour (background);
    g.fillRoundedRectangle (card, h * 0.01f);
    g.setColour (withAlphaByte (main, 0x80));
    g.drawRoundedRectangle (card, h * 0.01f, 1.0f);
}

void drawRoundedButtonFace (juce::Graphics& g, juce::Button& button, juce::Colour main, bool down)
{
    // The half-pixel offset puts a 1-pixel outline on pixel centres, and jmax keeps a zero-sized
    // button from giving a negative size. Example: a 100 x 30 button gives a 99 x 29 face with
    // radius 29 x 0.17542 = 5.09.
    const auto face = juce::Rectangle<float> (0.5f, 0.5f, (float) juce::jmax (button.getWidth() - 1, 0),
                                              (float) juce::jmax (button.getHeight() - 1, 0));
    const auto radius = face.getHeight() * 0.17542f;
    reduceToRoundedClip (g, face, radius);

    if (button.getToggleState() || down)
    {
        g.setColour (withAlphaByte (main, 0x33));
        g.fillRoundedRectangle (face, radius);
    }

    g.setColour (main);
    // hasKeyboardFocus (true) also counts focus held by a child of the button.
    g.drawRoundedRectangle (face, radius, button.hasKeyboardFocus (true) ? 3.0f : 1.0f);
}

void drawControlFrame (juce::Graphics& g, juce::Rectangle<float> bounds, std::optional<juce::Colour> fill,
                       std::optional<juce::Colour> outline)
{
    // Example: a 20-pixel-high frame gives radius 4.2 and an outline 0.9 pixels thick.
    const auto radius = 0.21f * bounds.getHeight();
    reduceToRoundedClip (g, bounds, radius);

    // fillAll covers only the clip region, which is now the rounded rectangle, so the fill gets
    // rounded corners.
    if (fill.has_value())
        g.fillAll (*fill);

    if (outline.has_value())
    {
        g.setColour (*outline);
        g.drawRoundedRectangle (bounds, radius, 0.045f * bounds.getHeight());
    }
}
} // namespace KrDrawing

namespace KrMenuDrawing
{
void drawBackground (juce::Graphics& g, int width, int height, juce::Colour fill, juce::Colour frame)
{
    g.fillAll (fill);
    g.setColour (frame);
    // drawRect strokes inside the bounds, so the whole frame stays visible within the menu window.
    g.drawRect (0, 0, width, height, 1);
}

namespace
{
void drawSubMenuArrow (juce::Graphics& g, juce::Rectangle<int> area, KrIconWithCustomColour& arrow, juce::Colour colour)
{
    // The artwork is black: drawn as it is, it would vanish on the dark factory look.
    arrow.setColour (colour);

    // Example: a 200 x 35 row gives a 10.5-pixel square at x 173.5, y 12.25, whose right edge sits
    // 16 pixels from the row's end.
    const auto a = area.toFloat();
    const auto side = 0.3f * a.getHeight();
    const juce::Rectangle<float> square (a.getRight() - side - 0.08f * a.getWidth(), a.getY() + 0.35f * a.getHeight(), side, side);
    arrow.drawWithin (g, square, juce::RectanglePlacement::centred, 1.0f);
}
} // namespace

void drawRow (juce::Graphics& g, juce::Rectangle<int> area, bool isSeparator, const juce::String& text, bool hasSubMenu,
              KrIconWithCustomColour& arrow, const RowLook& look)
{
    if (isSeparator)
    {
        const auto a = area.toFloat();
        g.setColour (look.separator);
        // The line is 0.5 pixels high, with its top at y + (height - 0.5) / 2 so that it is
        // centred vertically.
        g.fillRect (juce::Rectangle<float> (a.getX(), a.getY() + (a.getHeight() - 0.5f) * 0.5f, a.getWidth(), 0.5f));
        return;
    }

    // Saving the state undoes the rounded clip when the row returns, so the next row draws with
    // the clip it was given.
    juce::Graphics::ScopedSaveState state (g);
    KrDrawing::reduceToRoundedClip (g, { (float) area.getX() + 5.0f, (float) area.getY() + 5.0f, (float) juce::jmax (area.getWidth() - 10, 0), (float) juce::jmax (area.getHeight() - 10, 0) },
                                    5.0f);

    // An empty function means the row gets no highlight fill.
    if (look.highlight != nullptr)
        look.highlight (g);

    g.setColour (look.text);
    g.setFont (look.font);
    // Fitted to one line; text too wide for the row is squeezed or cut off rather than wrapped.
    g.drawFittedText (text, area, juce::Justification::centred, 1);

    if (hasSubMenu)
        drawSubMenuArrow (g, area, arrow, look.arrow);
}

void getStandardItemSize (const juce::String& text, bool isSeparator, int& idealWidth, int& idealHeight)
{
    // Example: a text 100.3 pixels wide in Medium 20 rounds up to 101, giving an ideal width of
    // 151.
    idealWidth = (int) std::ceil (KrFonts::getMediumFont (20.0f, 0.1f).getStringWidthFloat (text)) + 50;
    idealHeight = isSeparator ? 1 : 35;
}

juce::String sectionHeaderText (const juce::String& sectionName)
{
    return sectionName.replace ("_", " ").toUpperCase();
}
} // namespace KrMenuDrawing
