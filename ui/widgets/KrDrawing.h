#pragma once

#include <JuceHeader.h>

// Colours and small drawing steps shared by the toolkit's looks and widgets.
//
// Every look-coloured object starts with the factory look and derives its shades from the two
// look colours: most often the main colour with a fixed alpha byte (0x1A veils and hair lines,
// 0x66 idle icons, 0x80 off colours and dimmed text, 0x99 link off colour).
namespace KrDrawing
{
inline const juce::Colour factoryBackgroundColour { 0xFF060909 };
inline const juce::Colour factoryMainColour { 0xFF00F0FF };

// The colour with its alpha byte replaced.
inline juce::Colour withAlphaByte (juce::Colour colour, juce::uint8 alpha) { return colour.withAlpha (alpha); }

// 1.0 when the component and all its parents are enabled, else the disabled value.
float enabledAlpha (const juce::Component& component, float whenEnabled = 1.0f, float whenDisabled = 0.25f);

// Reduces the clip region to a rounded rectangle (radius r on all four corners).
void reduceToRoundedClip (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);

// The rounded text-button face: a veil of the main colour when the button is on or down, an
// outline that thickens while the button has keyboard focus. Reduces the clip.
void drawRoundedButtonFace (juce::Graphics& g, juce::Button& button, juce::Colour main, bool down);

// The icon of that name from the icon cache as an owned copy with its black replaced by the
// colour; null when the cache has no such icon. The cached drawable is never changed.
std::unique_ptr<juce::Drawable> copyIconInColour (const juce::String& iconName, juce::Colour colour);
} // namespace KrDrawing

class KrIconWithCustomColour;

// Steps shared by the menu looks.
namespace KrMenuDrawing
{
// A separator row: a half-pixel line across the middle of the area.
void drawSeparator (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour);

// Reduces the clip to the row's rounded inner area (5 pixels in on every side, radius 5).
void clipToRow (juce::Graphics& g, juce::Rectangle<int> area);

// The sub-menu arrow of a row: the icon in the colour, centred in a square of 0.3 x the row
// height near the row's right end.
void drawSubMenuArrow (juce::Graphics& g, juce::Rectangle<int> area, KrIconWithCustomColour& arrow, juce::Colour colour);

// Context and list menu rows: the text's width in Medium 20 plus 50, height 35; 1 for a separator.
void getStandardItemSize (const juce::String& text, bool isSeparator, int& idealWidth, int& idealHeight);

// The text a section header shows for a section name: "my_section" -> "MY SECTION".
juce::String sectionHeaderText (const juce::String& sectionName);
} // namespace KrMenuDrawing
