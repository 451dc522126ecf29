/*
 * Checks how KrCustomTripleSlider answers a mouse: which zone a press grabs, how far a drag may
 * move it, and what it reports through onRangeChange. Each case builds a fresh bar in its own
 * window, so reports from one case never mix with another. The bar is 400 pixels wide and its
 * values run from 0 to 1, so x = 100 is 0.25, x = 200 is 0.5 and x = 300 is 0.75. The second test
 * checks that a double-click resets the range and that values set in code are clamped and never
 * reported.
 */
#include "support/GuiWindow.h"
#include "support/TestSupport.h"
#include "ui/workarea/KrCustomTripleSlider.h"
#include <gtest/gtest.h>

namespace
{
// A bar 400 pixels wide in a window, recording every range it reports.
struct BarInWindow
{
    // The high end is set first; setMinValue keeps the low end at or below the high end, as the
    // second test shows. The callback is attached last, so reports starts empty.
    BarInWindow (double low, double high)
    {
        bar.setSize (400, 30);
        bar.setMaxValue (high, false);
        bar.setMinValue (low);
        bar.onRangeChange = [this] (juce::Range<double> r) { reports.push_back (r); };
    }

    // Presses at y = 15, the middle of the 30-pixel height, and moves in eight integer steps; for
    // 100 to 390 the first step lands on 100 + 290 * 1 / 8 = 136 and the last on exactly 390.
    void drag (int fromX, int toX)
    {
        shown.press (bar, { fromX, 15 });

        for (int step = 1; step <= 8; ++step)
            shown.dragTo (bar, { fromX + (toX - fromX) * step / 8, 15 });

        shown.release();
    }

    // Declared before the window, which is built around it; members are destroyed in reverse
    // order, so the window goes before the bar.
    KrCustomTripleSlider bar;
    testing_support::GuiWindow shown { bar };
    std::vector<juce::Range<double>> reports;
};
} // namespace

TEST (PagesRange, DragsMoveTheGrabbedZoneAndStopAtTheirLimits)
{
    const struct
    {
        const char* what;
        double low, high;
        int fromX, toX;
        double expectLow, expectHigh;
        // The drag mode the bar still reports after the release, which shows which zone the press
        // grabbed.
        int mode;
    } cases[] {
        { "low end right, past the high end", 0.25, 0.75, 100, 390, 0.70, 0.75, KrCustomTripleSlider::lowEnd },
        { "low end left, past 0", 0.25, 0.75, 100, -50, 0.0, 0.75, KrCustomTripleSlider::lowEnd },
        { "high end left, past the low end", 0.25, 0.75, 300, 10, 0.25, 0.30, KrCustomTripleSlider::highEnd },
        { "high end right, past 1", 0.25, 0.75, 300, 450, 0.25, 1.0, KrCustomTripleSlider::highEnd },
        { "whole range right, past 1", 0.25, 0.75, 200, 380, 0.5, 1.0, KrCustomTripleSlider::wholeRange },
        { "whole range left, past 0", 0.25, 0.75, 200, 20, 0.0, 0.5, KrCustomTripleSlider::wholeRange },
        { "a press outside the zones", 0.25, 0.75, 150, 170, 0.25, 0.75, KrCustomTripleSlider::none },
        // The first step puts the low end the smallest width below the high end, then it follows.
        { "ends on top of each other: the low end", 0.5, 0.5, 200, 100, 0.23, 0.5, KrCustomTripleSlider::lowEnd },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BarInWindow shown (c.low, c.high);
        shown.drag (c.fromX, c.toX);
        EXPECT_EQ (shown.bar.getDragMode(), c.mode);
        EXPECT_NEAR (shown.bar.getMinValue(), c.expectLow, 1e-6);
        EXPECT_NEAR (shown.bar.getMaxValue(), c.expectHigh, 1e-6);
        ASSERT_FALSE (shown.reports.empty());
        // The press itself reports once, before any movement, so the front of the list always
        // holds the starting range.
        EXPECT_EQ (shown.reports.front(), juce::Range<double> (c.low, c.high)) << "the press reports the range as it was";
        EXPECT_NEAR (shown.reports.back().getStart(), c.expectLow, 1e-6);
        EXPECT_NEAR (shown.reports.back().getEnd(), c.expectHigh, 1e-6);
    }
}

TEST (PagesRange, ADoubleClickResetsToTheFullRangeAndOnlyTheUserReports)
{
    BarInWindow shown (0.3, 0.6);
    EXPECT_TRUE (shown.reports.empty()) << "values set in code are not reported";

    // x = 150 (0.375) lies inside the range 0.3..0.6; the double-click there resets the bar to
    // 0..1 and reports it, as a user action does.
    shown.shown.doubleClick (shown.bar, { 150, 15 });
    EXPECT_EQ (shown.bar.getMinValue(), 0.0);
    EXPECT_EQ (shown.bar.getMaxValue(), 1.0);
    EXPECT_EQ (shown.reports.back(), juce::Range<double> (0.0, 1.0));

    // After the reset the high end is 1.0, so 1.5 is clamped down to 1.0, which also equals the
    // high end.
    shown.bar.setMinValue (1.5);
    EXPECT_EQ (shown.bar.getMinValue(), 1.0) << "clamped, and never above the high end";
    shown.bar.setMaxValue (-1.0, false);
    EXPECT_EQ (shown.bar.getMaxValue(), 1.0) << "never below the low end";
}
