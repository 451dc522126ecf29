/*
 * Checks the speed-range row of voice 3: its bar maps normalised positions onto hertz, its two
 * texts show the current pad's range, drags on it write that range into the model, and a bar that
 * loses its width mid-drag keeps its values. The fixture places the row 600 by 50 in the host and
 * shows the window. setModelRange writes the model and then asks the row to show the current pad's
 * range, so each check reads what was just written. drag presses at the bar's vertical middle,
 * moves in six steps and releases.
 */
#include "WorkAreaTestSupport.h"
#include "ui/workarea/KrRangeItem.h"

namespace
{
using testing_support::pumpMessages;

// The speed-range row of voice 3 in a window, on the current pad of a live model.
struct WorkAreaSpeedRange : workarea_testing::WorkAreaTest
{
    static constexpr int voice = 3;
    KrRangeItem row { manager };

    void SetUp() override
    {
        row.voiceIndex = voice;
        host.place (row, { 0, 0, 600, 50 });
        showHost (600, 50);
    }

    juce::Range<double> modelRange() const { return model.getCurrentPad().getVoiceFreeSpeedRange (voice); }

    void setModelRange (double low, double high)
    {
        model.setRepeaterFreeSepeedRangeForVoiceAndSelectedPad (voice, { low, high });
        row.showRangeOfCurrentPad();
    }

    // A press at a point of the bar, then a drag to another in a few steps.
    void drag (int fromX, int toX)
    {
        auto& bar = *row.slider;
        const auto y = bar.getHeight() / 2;
        window->press (bar, { fromX, y });

        // Integer steps from 0 to 500 land at 83, 166, 250, 333, 416 and 500, so the sixth step
        // always reaches toX exactly.
        for (int step = 1; step <= 6; ++step)
            window->dragTo (bar, { fromX + (toX - fromX) * step / 6, y });

        window->release();
    }
};
} // namespace

TEST_F (WorkAreaSpeedRange, TheBarSpansOneHundredthToTwentyHertzInARowOfOneHundredAndFiftyByFifty)
{
    const struct
    {
        double normalised, hz;
    } cases[] = { { 0.0, 0.01 }, { 1.0, 20.0 }, { 0.5, 10.005 }, { 0.25, 5.0075 } };

    // Every case fits hz = 0.01 + n × 19.99, so 0.5 gives 0.01 + 9.995 = 10.005. Checking both
    // directions requires the two conversions to invert each other within 1e-9.
    for (const auto& c : cases)
    {
        EXPECT_NEAR (KrRangeItem::toHz (c.normalised), c.hz, 1e-9) << c.normalised;
        EXPECT_NEAR (KrRangeItem::toNormalised (c.hz), c.normalised, 1e-9) << c.hz;
    }

    // The ideal size is 150 by 50 even though SetUp placed the row 600 wide.
    int width = 0, height = 0;
    row.getIdealSize (width, height);
    EXPECT_EQ (juce::Point<int> (width, height), juce::Point<int> (150, 50));
}

TEST_F (WorkAreaSpeedRange, TheTextsShowTheCurrentPadsRangeWithTwoDecimals)
{
    const struct
    {
        double low, high;
        const char *minText, *maxText;
    } cases[] = {
        { 0.01, 20.0, "MIN 0.01", "MAX 20.00" },
        { 2.0, 8.5, "MIN 2.00", "MAX 8.50" },
        { 5.0, 5.0, "MIN 5.00", "MAX 5.00" },
    };

    for (const auto& c : cases)
    {
        setModelRange (c.low, c.high);
        const auto [minText, maxText] = row.getRangeTexts();
        EXPECT_EQ (minText, c.minText);
        EXPECT_EQ (maxText, c.maxText);
    }

    // A double-click resets the voice's range through the model, and the texts follow it.
    setModelRange (2.0, 8.0);
    window->doubleClick (*row.slider);
    // Twenty turns of the message loop give the reset time to reach the texts before they are
    // read.
    pumpMessages (20);
    EXPECT_EQ (row.getRangeTexts(), std::make_pair (juce::String ("MIN 0.01"), juce::String ("MAX 20.00")));
}

TEST_F (WorkAreaSpeedRange, DragsWriteTheModelAndKeepTheEndsAboutOneHertzApart)
{
    const struct
    {
        const char* what;
        double low, high;
        int fromX, toX;
        double expectLow, expectHigh;
    } cases[] = {
        // 0.05 of the bar is 0.9995 Hz.
        { "low end past the high end", 0.01, 20.0, 0, 500, 19.0005, 20.0 },
        { "high end past the low end", 0.01, 10.005, 204, 0, 0.01, 1.0095 },
        { "whole range past the right end", 0.01, 10.005, 102, 400, 10.005, 20.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // In the first case the low end, dragged to 500, stops 0.9995 Hz under the high end, at
        // 19.0005. In the second the high end, pushed down, stops at 0.01 + 0.9995 = 1.0095. In
        // the third the whole range moves right as one, keeping its 9.995 Hz width, until its top
        // meets 20.
        setModelRange (c.low, c.high);
        drag (c.fromX, c.toX);
        EXPECT_NEAR (modelRange().getStart(), c.expectLow, 1e-6);
        EXPECT_NEAR (modelRange().getEnd(), c.expectHigh, 1e-6);
    }

    EXPECT_EQ (undoSteps(), 0) << "range edits take no undo step";
}

TEST_F (WorkAreaSpeedRange, ABarWithoutWidthKeepsItsValuesAndPaints)
{
    setModelRange (2.0, 8.0);
    auto& bar = *row.slider;
    const auto before = modelRange();

    // The low end grabbed, then the bar loses its width (a menu shrinking) before the drag.
    window->press (bar, { juce::roundToInt (bar.getMinValue() * bar.getWidth()), bar.getHeight() / 2 });
    // The press must have grabbed the low end, or the rest of the test checks nothing.
    ASSERT_EQ (bar.getDragMode(), KrCustomTripleSlider::lowEnd);
    bar.setSize (0, bar.getHeight());
    // The drag target is the host, since the bar now has no width to aim at.
    window->dragTo (host, { 400, 25 });
    window->release();

    EXPECT_TRUE (std::isfinite (bar.getMinValue()) && std::isfinite (bar.getMaxValue()));
    EXPECT_NEAR (modelRange().getStart(), before.getStart(), 1e-9);
    EXPECT_NEAR (modelRange().getEnd(), before.getEnd(), 1e-9);

    // Painting into a 1 by 1 image checks only that painting the widthless bar completes; the
    // image itself is not examined.
    juce::Image image (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g (image);
    bar.paintEntireComponent (g, false);
}
