#pragma once

#include <JuceHeader.h>

// The editor's and the standalone window's size limits: a fixed 10 : 9 aspect ratio, heights
// from a fraction of the display's usable height to 90 % of it.
struct KrEditorSizeLimits
{
    static constexpr double aspectRatio = 1.1111111111111112;

    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;

    // usableHeight: the height of the display's user area. minFactor: 0.3f for the editor,
    // the single-precision value just below it for the standalone window.
    static KrEditorSizeLimits forDisplayHeight (int usableHeight, float minFactor = 0.3f);

    void applyTo (juce::ComponentBoundsConstrainer& constrainer) const;

    // A size kept within the limits at the fixed aspect ratio.
    juce::Point<int> limit (int width, int height) const;
};
