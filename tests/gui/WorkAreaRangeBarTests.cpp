/*
 * Tests of KrScrollAndRangeBar, a bar whose two handles set a range inside 0 .. 1, driven by
 * presses and drags in a test window. RangeLog turns every listener call into a line of text, so a
 * test compares the exact sequence of notifications. The fixture sizes the bar and attaches the
 * log before wrapping the bar in the window, and its destructor drops the window first.
 */
#include "support/GuiWindow.h"
#include "support/TestSupport.h"
#include "ui/workarea/KrScrollAndRangeBar.h"
#include <gtest/gtest.h>

namespace
{
using testing_support::pumpMessages;

// Writes down every notification of the bar it listens to.
struct RangeLog : KrScrollAndRangeBar::Listener
{
    // Values are written with three decimals, so 0.4 becomes "min 0.400".
    void rangeMinChanged (KrScrollAndRangeBar*, float v) override { lines.add ("min " + juce::String (v, 3)); }
    void rangeMaxChanged (KrScrollAndRangeBar*, float v) override { lines.add ("max " + juce::String (v, 3)); }
    void rangeChanged (KrScrollAndRangeBar*, float a, float b) override { lines.add ("range " + juce::String (a, 3) + " " + juce::String (b, 3)); }

    juce::StringArray lines;
};

// A bar 200 pixels wide and 20 high in a window: x = 200 * value.
struct WorkAreaRangeBar : ::testing::Test
{
    WorkAreaRangeBar()
    {
        bar.setSize (200, 20);
        bar.addListener (&log);
        window = std::make_unique<testing_support::GuiWindow> (bar);
    }

    ~WorkAreaRangeBar() override { window.reset(); }

    void drag (int fromX, std::initializer_list<int> toX)
    {
        // Presses at y 10, the bar's vertical middle; the release and a pump follow the last drag.
        window->press (bar, { fromX, 10 });

        for (auto x : toX)
            window->dragTo (bar, { x, 10 });

        window->release();
        pumpMessages (10);
    }

    void expectRange (float low, float high)
    {
        EXPECT_NEAR (bar.getMin(), low, 1.0e-4);
        EXPECT_NEAR (bar.getMax(), high, 1.0e-4);
    }

    KrScrollAndRangeBar bar;
    RangeLog log;
    std::unique_ptr<testing_support::GuiWindow> window;
};
} // namespace

TEST_F (WorkAreaRangeBar, AFreshBarShowsTheFullRangeAndADoubleClickRestoresIt)
{
    expectRange (0.0f, 1.0f);
    bar.setRange (0.3f, 0.6f, false);
    EXPECT_TRUE (log.lines.isEmpty()) << "showing model values notifies nobody";

    window->doubleClick (bar);
    pumpMessages (10);
    expectRange (0.0f, 1.0f);
    // A double-click restores the full range and reports it as one range call.
    EXPECT_EQ (log.lines.strings.getLast(), "range 0.000 1.000");
}

TEST_F (WorkAreaRangeBar, HandlesStopAtTheGapAndTakeItExactly)
{
    bar.setRange (0.2f, 0.6f, false);

    // The min handle at 0.2 sits at x 40; 80 and 100 move it to 0.4 and 0.5, but 150 (0.75) would
    // leave less than the 0.1 gap below the max at 0.6, so that move is ignored.
    drag (40, { 80, 100, 150 }); // the min handle towards the max
    expectRange (0.5f, 0.6f);
    EXPECT_EQ (log.lines, juce::StringArray ({ "min 0.400", "min 0.500" })) << "the move past the gap is dropped";

    log.lines.clear();
    // The max handle at 0.6 sits at x 120; every target would bring it within 0.1 of the min at
    // 0.5, so all are dropped.
    drag (120, { 110, 105, 20 }); // the max handle towards the min
    expectRange (0.5f, 0.6f);
    EXPECT_TRUE (log.lines.isEmpty());

    // Exactly at the gap is allowed, either way.
    bar.setRange (0.0f, 1.0f, false);
    bar.setMin (0.9f, true);
    expectRange (0.9f, 1.0f);
    bar.setRange (0.0f, 1.0f, false);
    bar.setMax (0.1f, true);
    expectRange (0.0f, 0.1f);
    // Values outside 0 .. 1 leave the range as it was.
    bar.setMax (1.01f, true);
    bar.setMin (-0.01f, true);
    expectRange (0.0f, 0.1f);
}

TEST_F (WorkAreaRangeBar, DraggingTheBodyMovesTheRangeAndPinsItAtEitherEnd)
{
    // The press at x 90 is value 0.45, inside 0.3 .. 0.6 (x 60 .. 120); 100 and 110 move the range
    // 20 pixels, 0.1, and 34 moves it -56 pixels, -0.28, to 0.02 .. 0.32, while 31 moves it -0.295
    // to a start of 0.005 and is pinned instead.
    const struct
    {
        float low, high;
        int from;
        std::initializer_list<int> to;
        float expectedLow, expectedHigh;
    } cases[] = {
        { 0.3f, 0.6f, 90, { 100, 110 }, 0.4f, 0.7f },
        { 0.3f, 0.6f, 90, { -40 }, 0.0f, 0.6f },  // stops at the start, keeps its end
        { 0.3f, 0.6f, 90, { 260 }, 0.3f, 1.0f },  // stops at the end, keeps its start
        { 0.3f, 0.6f, 90, { 34 }, 0.02f, 0.32f }, // a start at 0.02 still moves
        { 0.3f, 0.6f, 90, { 31 }, 0.0f, 0.6f },   // one below 0.01 is pinned
    };

    for (const auto& c : cases)
    {
        bar.setRange (c.low, c.high, false);
        drag (c.from, c.to);
        SCOPED_TRACE (juce::String (c.from) + " dragged to " + juce::String (*(c.to.end() - 1)));
        expectRange (c.expectedLow, c.expectedHigh);
    }
}

TEST_F (WorkAreaRangeBar, OnlyTheHorizontalPositionPicksTheZoneAndOverlappingHandlesGiveTheMin)
{
    bar.setRange (0.3f, 0.6f, false);
    const struct
    {
        int x;
        KrScrollAndRangeBar::DragMode zone;
    } zones[] = {
        { 5, KrScrollAndRangeBar::nothing },
        { 55, KrScrollAndRangeBar::minHandle },
        { 60, KrScrollAndRangeBar::minHandle },
        { 90, KrScrollAndRangeBar::wholeRange },
        { 120, KrScrollAndRangeBar::maxHandle },
        { 150, KrScrollAndRangeBar::nothing },
    };

    // With the range at 0.3 .. 0.6 the handles sit at x 60 and 120: 55 and 60 pick the min handle,
    // 90 the body, 120 the max handle, and 5 and 150 nothing.
    for (const auto& z : zones)
        EXPECT_EQ (bar.getZoneAt (z.x), z.zone) << "x " << z.x;

    bar.setRange (0.5f, 0.5f, false);
    // Min and max both sit at x 100: the min handle wins.
    EXPECT_EQ (bar.getZoneAt (100), KrScrollAndRangeBar::minHandle);

    // A press outside the zones drags nothing.
    bar.setRange (0.3f, 0.6f, false);
    log.lines.clear();
    drag (5, { 40, 100 });
    expectRange (0.3f, 0.6f);
    EXPECT_TRUE (log.lines.isEmpty());
}

TEST_F (WorkAreaRangeBar, ABarWithoutWidthTakesNoDrag)
{
    bar.setSize (0, 20);
    pumpMessages (20);
    bar.setRange (0.2f, 0.5f, false);
    log.lines.clear();
    // No pointer can press a bar without width: the events are made by hand.
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), { 0.0f, 10.0f }, testing_support::GuiWindow::left(),
                                  1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &bar, &bar, juce::Time::getCurrentTime(), { 0.0f, 10.0f },
                                  juce::Time::getCurrentTime(), 1, false);
    // Handed straight to the bar, the press at x 0 and the drag to x 30 change nothing and notify
    // nobody.
    bar.mouseDown (press);
    bar.mouseDrag (press.withNewPosition (juce::Point<float> (30.0f, 10.0f)));
    expectRange (0.2f, 0.5f);
    EXPECT_TRUE (log.lines.isEmpty());
}
