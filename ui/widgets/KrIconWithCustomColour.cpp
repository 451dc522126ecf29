/*
 * Keeps one icon name and colour, and on the first draw after any change takes the matching
 * coloured drawable from KrIconCache; until then the held drawable is empty.
 */
#include "ui/widgets/KrIconWithCustomColour.h"
#include "engine/tables/KrIconCache.h"

KrIconWithCustomColour::KrIconWithCustomColour (const juce::String& name) : iconName (name)
{
}

void KrIconWithCustomColour::setColour (juce::Colour newColour)
{
    setIcon (iconName, newColour);
}

void KrIconWithCustomColour::setIcon (const juce::String& newIconName, juce::Colour newColour)
{
    // A look whose colour happens to be the starting blue must still get its icon.
    if (coloured && newColour == colour && newIconName == iconName)
        return;

    // Clearing fetched and the drawable makes the next getDrawable fetch the icon again.
    iconName = newIconName;
    colour = newColour;
    coloured = true;
    fetched = false;
    drawable.reset();
}

const juce::Drawable* KrIconWithCustomColour::getDrawable()
{
    if (coloured && ! fetched)
    {
        auto* cache = KrIconCache::getInstance();
        // With no cache the drawable stays null and is still marked fetched, so it is not fetched
        // again until the icon or colour changes.
        drawable = cache != nullptr ? cache->getIcon (iconName, colour) : nullptr;
        fetched = true;
    }

    return drawable.get();
}

void KrIconWithCustomColour::drawWithin (juce::Graphics& g, juce::Rectangle<float> area, juce::RectanglePlacement placement,
                                         float opacity)
{
    if (const auto* icon = getDrawable())
        icon->drawWithin (g, area, placement, opacity);
}
