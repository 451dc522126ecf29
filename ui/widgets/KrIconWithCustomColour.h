#pragma once

#include <JuceHeader.h>
#include <memory>

// One icon in one colour, for a widget that draws it. The drawable is the coloured icon cache's,
// shared with every other widget that draws the same icon in the same colour: it is taken from
// the cache when the icon is first drawn after a change of icon or colour, so an icon that is
// never shown is never built. The owner calls setColour on every look change and repaints.
class KrIconWithCustomColour
{
public:
    explicit KrIconWithCustomColour (const juce::String& iconName);

    // The colour to draw in; the next draw takes the icon in it from the cache.
    void setColour (juce::Colour newColour);
    // Another icon and colour at once.
    void setIcon (const juce::String& newIconName, juce::Colour newColour);

    const juce::String& getIconName() const noexcept { return iconName; }
    juce::Colour getColour() const noexcept { return colour; }

    // The icon in its colour, never to be changed; null before the first colour, or for an icon
    // name the cache does not know.
    const juce::Drawable* getDrawable();

    // Draws the icon fitted into the area, when there is one.
    void drawWithin (juce::Graphics& g, juce::Rectangle<float> area, juce::RectanglePlacement placement, float opacity);

private:
    juce::String iconName;
    juce::Colour colour { 0xFF0000FF };
    bool coloured = false; // the starting colour only marks "no colour yet"
    bool fetched = false;
    std::shared_ptr<const juce::Drawable> drawable;

    JUCE_DECLARE_NON_COPYABLE (KrIconWithCustomColour)
};
