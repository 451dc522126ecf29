/*
 * Derives the size limits from a display height and clamps sizes to them at the fixed ratio.
 */
#include "ui/shell/KrEditorSizeLimits.h"

KrEditorSizeLimits KrEditorSizeLimits::forDisplayHeight (int usableHeight, float minFactor)
{
    KrEditorSizeLimits l;
    // For a user area 1000 high with the default factor, heights run from 300 to 900 and widths
    // from 333 to 1000.
    l.minHeight = juce::jmax (0, (int) ((float) usableHeight * minFactor));
    l.minWidth = juce::jmax (0, (int) (l.minHeight * aspectRatio));
    l.maxHeight = juce::jmax (l.minHeight, (int) ((float) usableHeight * 0.9f));
    l.maxWidth = juce::jmax (l.minWidth, (int) (l.maxHeight * aspectRatio));
    return l;
}

void KrEditorSizeLimits::applyTo (juce::ComponentBoundsConstrainer& constrainer) const
{
    constrainer.setFixedAspectRatio (aspectRatio);
    constrainer.setSizeLimits (minWidth, minHeight, maxWidth, maxHeight);
}

juce::Point<int> KrEditorSizeLimits::limit (int width, int height) const
{
    if (width >= minWidth && width <= maxWidth && height >= minHeight && height <= maxHeight)
        return { width, height };

    // Out of range, the height is clamped and the width is recomputed from it: 1200 x 1000 becomes
    // 1000 x 900.
    const auto h = juce::jlimit (minHeight, maxHeight, height);
    return { juce::jlimit (minWidth, maxWidth, (int) (h * aspectRatio)), h };
}
