/*
 * Pins the fixed mappings from controller values 0 to 127 onto list indices, unit values and
 * free-run speeds in hertz, so that settings already learned keep landing where they did.
 */
#include "app/KrControllerScaling.h"
#include <gtest/gtest.h>

// The values learned controllers have always produced: the ends, the middle and the edges of
// the bands.
TEST (ControllerScaling, MapsControllerValuesAsTheyAlwaysHaveBeenMapped)
{
    using namespace KrControllerScaling;

    struct IndexCase
    {
        int value, count, index;
    };
    // Each case is value, entry count and expected index; pairs such as 63 and 64 of three, or 11
    // and 12 of twelve, sit on either side of a band edge.
    for (const auto& c : { IndexCase { 0, 53, 0 }, IndexCase { 127, 53, 52 }, IndexCase { 64, 53, 26 },
                           IndexCase { 63, 3, 0 }, IndexCase { 64, 3, 1 }, IndexCase { 127, 3, 2 },
                           IndexCase { 12, 12, 1 }, IndexCase { 11, 12, 0 }, IndexCase { 127, 58, 57 },
                           IndexCase { 7, 20, 1 }, IndexCase { 126, 20, 18 } })
        EXPECT_EQ (toIndex (c.value, c.count), c.index) << c.value << " of " << c.count;

    EXPECT_EQ (toUnit (0), 0.0);
    EXPECT_EQ (toUnit (127), 1.0);
    EXPECT_EQ (toUnit (64), 64 / 127.0);

    // The speed runs linearly from 0.01 Hz at 0 to 20 Hz at 127, in steps of 19.99 / 127; the top
    // end is compared with tolerance because 0.01 plus 19.99 need not be exactly 20.0 in doubles.
    EXPECT_EQ (toFreeSpeedHz (0), 0.01);
    EXPECT_DOUBLE_EQ (toFreeSpeedHz (127), 20.0);
    EXPECT_EQ (toFreeSpeedHz (50), 0.01 + 50 * 19.99 / 127.0);
}
