#pragma once

#include <JuceHeader.h>

// One icon of the icon cache, recoloured to one colour, for components that draw an icon
// themselves (drawable->drawWithin in their paint). The owner calls setColour on every look
// change and repaints; the drawable is rebuilt only when the colour changes.
class KrIconWithCustomColour
{
public:
    explicit KrIconWithCustomColour (const juce::String& iconName);

    // Rebuilds the drawable in this colour unless it was already built for it. An icon name the
    // cache does not know leaves the drawable empty.
    void setColour (juce::Colour newColour);

    const juce::String iconName;
    juce::Colour colour { 0xFF0000FF };
    std::unique_ptr<juce::Drawable> drawable;

private:
    bool built = false;

    JUCE_DECLARE_NON_COPYABLE (KrIconWithCustomColour)
};
