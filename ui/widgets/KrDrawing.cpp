#include "ui/widgets/KrDrawing.h"
#include "engine/tables/KrIconCache.h"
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

void reduceToRoundedClip (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    juce::Path clip;
    clip.addRoundedRectangle (area, cornerRadius);
    g.reduceClipRegion (clip);
}

void drawRoundedButtonFace (juce::Graphics& g, juce::Button& button, juce::Colour main, bool down)
{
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
    g.drawRoundedRectangle (face, radius, button.hasKeyboardFocus (true) ? 3.0f : 1.0f);
}

std::unique_ptr<juce::Drawable> copyIconInColour (const juce::String& iconName, juce::Colour colour)
{
    auto* cache = KrIconCache::getInstance();
    const auto* cached = cache != nullptr ? cache->getDrawable (iconName) : nullptr;

    if (cached == nullptr)
        return nullptr;

    auto copy = cached->createCopy();
    copy->replaceColour (juce::Colours::black, colour);
    return copy;
}
} // namespace KrDrawing

namespace KrMenuDrawing
{
void drawSeparator (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    const auto a = area.toFloat();
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (a.getX(), a.getY() + (a.getHeight() - 0.5f) * 0.5f, a.getWidth(), 0.5f));
}

void clipToRow (juce::Graphics& g, juce::Rectangle<int> area)
{
    KrDrawing::reduceToRoundedClip (g, { (float) area.getX() + 5.0f, (float) area.getY() + 5.0f,
                              (float) juce::jmax (area.getWidth() - 10, 0), (float) juce::jmax (area.getHeight() - 10, 0) },
                         5.0f);
}

void drawSubMenuArrow (juce::Graphics& g, juce::Rectangle<int> area, KrIconWithCustomColour& arrow, juce::Colour colour)
{
    // The artwork is black: drawn as it is, it would vanish on the dark factory look.
    arrow.setColour (colour);

    if (arrow.drawable == nullptr)
        return;

    const auto a = area.toFloat();
    const auto side = 0.3f * a.getHeight();
    const juce::Rectangle<float> square (a.getRight() - side - 0.08f * a.getWidth(), a.getY() + 0.35f * a.getHeight(), side, side);
    arrow.drawable->drawWithin (g, square, juce::RectanglePlacement::centred, 1.0f);
}

void getStandardItemSize (const juce::String& text, bool isSeparator, int& idealWidth, int& idealHeight)
{
    idealWidth = (int) std::ceil (KrFonts::getMediumFont (20.0f, 0.1f).getStringWidthFloat (text)) + 50;
    idealHeight = isSeparator ? 1 : 35;
}

juce::String sectionHeaderText (const juce::String& sectionName)
{
    return sectionName.replace ("_", " ").toUpperCase();
}
} // namespace KrMenuDrawing
