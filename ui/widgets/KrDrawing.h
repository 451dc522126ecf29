#pragma once

#include <JuceHeader.h>
#include <optional>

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

// The frame of a stepper or chooser: the clip becomes a rounded rectangle (radius 0.21 x the
// height), filled when a fill is given and outlined (0.045 x the height) when an outline is.
void drawControlFrame (juce::Graphics& g, juce::Rectangle<float> bounds, std::optional<juce::Colour> fill,
                       std::optional<juce::Colour> outline);

// A page's card over the editor (the info and sound pages): an 8-pixel shadow of the background
// colour around it, the card filled with the background and outlined in the main colour at
// 0x80. Its sizes follow the page's width and height.
void drawPageCard (juce::Graphics& g, juce::Rectangle<float> card, juce::Rectangle<int> page, juce::Colour background,
                   juce::Colour main);
} // namespace KrDrawing

class KrIconWithCustomColour;

// Steps shared by the menu looks.
namespace KrMenuDrawing
{
// A menu's background: filled, with a one-pixel frame.
void drawBackground (juce::Graphics& g, int width, int height, juce::Colour fill, juce::Colour frame);

// How one look draws a menu row.
struct RowLook
{
    juce::Colour separator;                          // a separator row's half-pixel line
    std::function<void (juce::Graphics&)> highlight; // fills a highlighted, active row; empty otherwise
    juce::Colour text;
    juce::Font font;
    juce::Colour arrow; // the sub-menu arrow
};

// A separator line across the row's middle; or, inside the row's rounded inner area (5 pixels
// in, radius 5), the highlight, the centred text and, for a sub-menu, the arrow icon in a square
// of 0.3 x the row height near the row's right end.
void drawRow (juce::Graphics& g, juce::Rectangle<int> area, bool isSeparator, const juce::String& text, bool hasSubMenu,
              KrIconWithCustomColour& arrow, const RowLook& look);

// Context and list menu rows: the text's width in Medium 20 plus 50, height 35; 1 for a separator.
void getStandardItemSize (const juce::String& text, bool isSeparator, int& idealWidth, int& idealHeight);

// The text a section header shows for a section name: "my_section" -> "MY SECTION".
juce::String sectionHeaderText (const juce::String& sectionName);
} // namespace KrMenuDrawing
