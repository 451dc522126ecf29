#pragma once

#include <JuceHeader.h>

// Drawing steps shared by the work area's keyboards. Shades run from the main colour towards the
// background: a share of 0 is the main colour, 1 the background.
namespace KrKeyDrawing
{
// The main colour moved towards the background by the share.
juce::Colour towards (juce::Colour main, juce::Colour background, float share);

// A vertical gradient over the area, from the main colour 90 % towards the background at the top
// to the main colour moved towards it by bottomShare at the bottom.
juce::ColourGradient keyGradient (juce::Rectangle<float> area, juce::Colour main, juce::Colour background,
                                  float bottomShare);

// A white key's name (the note text of each C) as the keyboards write it: in the colour, Bold at
// up to 12 pixels (90 % of the key width), along the key's bottom.
void drawWhiteKeyText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float keyWidth,
                       juce::Colour colour);

// The one-pixel line at a white key's right edge.
void drawKeySeparator (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
} // namespace KrKeyDrawing
