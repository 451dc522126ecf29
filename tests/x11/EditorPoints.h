#pragma once

#include "x11/X11Probe.h"
#include <JuceHeader.h>
#include <algorithm>

// Where the controls the end-to-end tests use sit in a 900 x 810 editor with the colour bar
// hidden (the bar, once shown, sits at y 57 to 81 and moves the work area down by 24). The
// tests drive the program from outside, so they know its controls by place.
namespace editor_points
{
using P = juce::Point<int>;

const P pad1 { 226, 579 }, pad2 { 315, 579 };
const P chordCombo { 465, 159 };
const P infoButton { 70, 28 }, soundButton { 244, 28 }, saveButton { 302, 28 }, presetName { 439, 28 },
    nextPreset { 557, 28 }, undoButton { 689, 28 }, redoButton { 730, 28 }, colourBarButton { 822, 28 },
    settingsButton { 870, 28 };
const P settingsClose { 655, 180 }, infoClose { 785, 91 }, browserClose { 879, 78 }, outsideTheSoundCard { 100, 500 };
const P firstPreset { 440, 186 };
const P savePageSave { 542, 358 };
const P backgroundColour { 70, 69 }, diceColours { 262, 69 }, setAsDefault { 818, 69 };
const P resizeCorner { 891, 801 };

const x11probe::Area header { 0, 0, 900, 57 }, colourBar { 0, 57, 900, 24 }, workArea { 0, 81, 900, 600 };

constexpr auto editorBackground = 0x060909u;
constexpr auto editorMain = 0x00F0FFu;

// The editor has painted its work area in the factory look: mostly background, with lines and
// icons in the main colour.
inline bool showsTheWorkArea (const x11probe::Capture& capture)
{
    const auto& p = capture.pixels;
    return ! p.empty() && std::count (p.begin(), p.end(), editorMain) > 100
           && std::count (p.begin(), p.end(), editorBackground) > (long) p.size() / 4;
}

// The editor has been laid out to the whole window: its background reaches the window's right
// edge. A window made larger shows black there until the program has taken the new size and the
// editor has painted it; until then the program still holds its old size.
inline bool fillsTheWindow (const x11probe::Capture& capture)
{
    if (capture.width <= 0 || capture.pixels.size() < (size_t) (capture.width * capture.height))
        return false;

    const auto x = capture.width - 3;
    int background = 0;

    for (int y = 0; y < capture.height; ++y)
        background += capture.pixels[(size_t) (y * capture.width + x)] == editorBackground ? 1 : 0;

    return background > capture.height / 4;
}
} // namespace editor_points
