/*
 * Checks how a segment, given as a start point and a difference, is cut to a rectangle; the kept
 * part comes back as two fractions along the segment.
 */
#include "graphics/clipline.h"

#include <gtest/gtest.h>

namespace {

// Segments against the rectangle [0, 100] x [0, 50].
struct ClipCase {
    const char* what;
    double ax, ay, bx, by;
    bool kept;
    double t0, t1;
};

TEST(ClipFractions, KeepsThePartInsideTheRectangle)
{
    // From x = 10000 to -10000 the segment meets x = 100 after 9900 of 20000, at 0.495, and x = 0
    // at 0.5.
    const ClipCase cases[] = {
        {"wholly inside", 10, 10, 90, 40, true, 0.0, 1.0},
        {"across from left to right", -100, 25, 200, 25, true, 1.0 / 3.0, 2.0 / 3.0},
        {"a long diagonal from the corner", 0, 0, 1000, 500, true, 0.0, 0.1},
        {"backwards from far right", 10000, 10, -10000, 10, true, 0.495, 0.5},
        {"wholly left", -50, 0, -10, 50, false, 0, 0},
        {"horizontal below", -10, 60, 110, 60, false, 0, 0},
        {"past the corner", 90, -20, 130, 20, false, 0, 0},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.what);
        double t0 = -1, t1 = -1;
        ASSERT_EQ(clipfractions(c.ax, c.ay, c.bx - c.ax, c.by - c.ay, 0, 0, 100, 50, t0, t1), c.kept);
        if (c.kept) {
            EXPECT_NEAR(t0, c.t0, 1e-12);
            EXPECT_NEAR(t1, c.t1, 1e-12);
        }
    }
}

} // namespace
