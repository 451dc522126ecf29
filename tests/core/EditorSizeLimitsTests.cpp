/*
 * Checks the editor size limits derived from the display height: the largest size is the full
 * height wide and nine tenths of it high, the smallest a given fraction of that height at the same
 * 10 to 9 shape, and a stored size is clamped between them.
 */
#include "ui/shell/KrEditorSizeLimits.h"
#include <gtest/gtest.h>

TEST (EditorSizeLimits, FollowTheDisplayHeightAtTenToNine)
{
    struct Case
    {
        int displayHeight;
        float minFactor;
        int minW, minH, maxW, maxH;
    };
    // At 1000 pixels and 0.3 the minimum is 300 high and 333 wide; at 0.29999998 the height
    // truncates to 299 and the width, 10/9 of that, to 332; a zero height gives all zeros.
    const Case cases[] = {
        { 1000, 0.29999998f, 332, 299, 1000, 900 }, // standalone window
        { 1080, 0.29999998f, 358, 323, 1080, 972 },
        { 1000, 0.3f, 333, 300, 1000, 900 }, // editor
        { 0, 0.3f, 0, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto l = KrEditorSizeLimits::forDisplayHeight (c.displayHeight, c.minFactor);
        EXPECT_EQ (l.minWidth, c.minW) << c.displayHeight;
        EXPECT_EQ (l.minHeight, c.minH) << c.displayHeight;
        EXPECT_EQ (l.maxWidth, c.maxW) << c.displayHeight;
        EXPECT_EQ (l.maxHeight, c.maxH) << c.displayHeight;
    }
}

TEST (EditorSizeLimits, AStoredSizeIsKeptWithinTheLimits)
{
    const auto l = KrEditorSizeLimits::forDisplayHeight (1080);
    EXPECT_EQ (l.limit (900, 810), juce::Point<int> (900, 810));
    // Too large clamps to the 1080 by 972 maximum, and too small to the 360 by 324 minimum that
    // the default factor gives at 1080.
    EXPECT_EQ (l.limit (5000, 4500), juce::Point<int> (1080, 972));
    EXPECT_EQ (l.limit (10, 9), juce::Point<int> (360, 324));
}
