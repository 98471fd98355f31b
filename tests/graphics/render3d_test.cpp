// The 3-D projection, its colour tables and its glyphs, on recorded primitive calls.
#include "drawrecorder.h"
#include "graphics/render3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An unturned view: view coordinates project straight, s = focal / z.
Render3D straight()
{
    // With the centre at the origin, projected coordinates carry no screen shift, so every
    // expected number below is the view coordinate times 800 / z, plus the offset that is passed
    // in.
    Render3D r;
    r.centerx = r.centery = 0.0f;
    r.centerz = 800.0f;
    r.focal = 800.0f;
    return r;
}

TEST(Render3DTest, DepthScalePivotsOnDepth800)
{
    Render3D r = straight();
    int x, y;
    // The result is truncated, not rounded: 88.9 becomes 88 and 44.4 becomes 44.
    r.Project(100.0f, 50.0f, 900.0f, 0, &x, &y);
    EXPECT_EQ(x, 88);  // 100 * 800 / 900, unscaled
    EXPECT_EQ(y, 44);
    // Depth is stretched about 800 before the division: (900 - 800) * 2 + 800 = 1000, so s falls
    // from 0.89 to 0.8.
    r.depthscale = 2.0f;
    r.Project(100.0f, 50.0f, 900.0f, 0, &x, &y);
    EXPECT_EQ(x, 80);  // as if at 1000
    EXPECT_EQ(y, 40);
    // (400 - 800) * 2 + 800 = 0: the screen origin, offset only.
    r.Project(100.0f, 50.0f, 400.0f, 37, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 37);
    r.centerz = 500.0f;  // the pivot is 800 whatever the depth centre
    r.Project(100.0f, 50.0f, 900.0f, 0, &x, &y);
    EXPECT_EQ(x, 80);
}

TEST(Render3DTest, RotationsTurnAboutTheDepthCentre)
{
    Render3D r = straight();
    r.cosx = 0.0f, r.sinx = 1.0f;  // a quarter turn about x
    float x, y, z;
    // Depth is taken relative to centerz: 820 - 800 = 20. The quarter turn sends that 20 to y as
    // -20, and y = 10 to depth as 800 + 10 = 810.
    r.RotateX(5.0f, 10.0f, 820.0f, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 5.0f);
    EXPECT_FLOAT_EQ(y, -20.0f);
    EXPECT_FLOAT_EQ(z, 810.0f);
    r.cosx = 1.0f, r.sinx = 0.0f;
    r.cosy = 0.0f, r.siny = 1.0f;  // a quarter turn about y
    // The same turn about y exchanges x and depth: x becomes -20 and depth 800 + 5 = 805, while y
    // stays. GetZValue must agree with this depth, and Get3DZValue gives the square of 805 + 800.
    r.Get3DRealProject(5.0f, 10.0f, 820.0f, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, -20.0f);
    EXPECT_FLOAT_EQ(y, 10.0f);
    EXPECT_FLOAT_EQ(z, 805.0f);
    EXPECT_FLOAT_EQ(r.GetZValue(5.0f, 10.0f, 820.0f), 805.0f);
    EXPECT_FLOAT_EQ(r.Get3DZValue(5.0f, 10.0f, 820.0f), 1605.0f * 1605.0f);
}

TEST(Render3DTest, RampAndShades)
{
    // The tables are built from the global palette in the constructor. The entry is therefore
    // changed just for that moment and put back before the first check, so other tests see the
    // usual palette.
    const uint32_t saved = bgipalette[3];
    bgipalette[3] = 0xFA0030;
    Render3D r;
    bgipalette[3] = saved;
    EXPECT_EQ(r.ramp[0], 0x00FF00u);
    // Green falls as red rises and the two add up to 255 in the entries checked: 0xF8 + 0x07 here,
    // 0x08 + 0xF7 at the far end.
    EXPECT_EQ(r.ramp[1], 0x00F807u);
    EXPECT_EQ(r.ramp[31], 0x0008F7u);
    // A shade adds the same amount to each channel and stops at 255: 0xFA + 15 would be 0x109, so
    // blue stays 0xFF, while green 0 gives 0x0F and red 0x30 gives 0x3F.
    EXPECT_EQ(r.shades[3][0], 0xFF0F3Fu);  // +15, blue capped
    EXPECT_EQ(r.shades[3][1], 0xFF2D5Du);  // +45
    EXPECT_EQ(r.shades[3][2], 0xFF3C6Cu);  // +60
    EXPECT_EQ(r.shades[3][3], 0xFF5A8Au);  // +90
    EXPECT_EQ(r.rampshades[0][3], 0x5AFF5Au);
    EXPECT_EQ(r.rampshades[31][0], 0x0F17FFu);
}

// A ball at view depth z: s = 800 / z.
std::vector<DrawCall> ball(unsigned long colour, float z)
{
    // The recorder is never handed to Render3D; it has to exist before the drawing call for that
    // call to be recorded.
    DrawRecorder rec;
    Render3D r = straight();
    short sx = -1, sy = -1;
    EXPECT_TRUE(r.DrawOnePoint3D(0.0f, 0.0f, z, colour, 0, 1, &sx, &sy, 0));
    return rec.calls;
}

TEST(Render3DTest, BallHighlightsStopAtTheFirstTooSmall)
{
    // Highlight widths are 6.5, 5.5, 4.5 and 2.5 times s, and drawing ends at the first one under
    // the limit, which is 3 for palette colours and 2 for ramp colours. At s = 1 the first three
    // pass and 2.5 fails, so with the base disc there are 4 ovals.
    struct Case {
        unsigned long colour;
        float z;
        size_t ovals;
    } cases[] = {
        {2, 2000.0f, 1},   // s 0.4: first highlight 2.6 < 3
        {20, 2000.0f, 3},  // ramp: 2.6 and 2.2 reach 2, 1.8 does not
        {2, 800.0f, 4},    // s 1: the fourth (2.5) is too small
        {2, 400.0f, 5},    // s 2: every highlight
        {60, 400.0f, 5},   // clamped to ramp colour 47
    };
    for (const Case& c : cases) {
        const auto calls = ball(c.colour, c.z);
        size_t ovals = 0;
        for (const DrawCall& d : calls)
            ovals += d.op == "oval";
        EXPECT_EQ(ovals, c.ovals) << c.colour << " at " << c.z;
    }
    Render3D r;
    // Colour 15 ends with a disc of colour 0; the base disc is 7 s wide.
    const auto calls = ball(15, 400.0f);
    // A disc is recorded as pen, fill and oval, so index 2 is the base oval and the last three
    // calls belong to the smallest highlight. That one spans -0.25 to 4.75 before truncation,
    // which gives 0 to 4.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], (DrawCall{"pen", {long(bgipalette[15])}}));
    EXPECT_EQ(calls[2], (DrawCall{"oval", {-7, -7, 7, 7}}));
    EXPECT_EQ(calls[calls.size() - 3], (DrawCall{"pen", {0}}));
    EXPECT_EQ(calls[calls.size() - 2], (DrawCall{"fill", {0, 0}}));
    // Disc 4: 2.5 * 2 = 5 wide, centred 1.125 * 2 = 2.25 to the lower right.
    EXPECT_EQ(calls.back(), (DrawCall{"oval", {0, 0, 4, 4}}));
    // Ramp colours begin at 16, so colour 47 is ramp entry 31, the last one.
    EXPECT_EQ(ball(47, 400.0f)[0], (DrawCall{"pen", {long(r.ramp[31])}}));
}

TEST(Render3DTest, ShapesReportTheirPositionBeforeDrawing)
{
    for (char shape = 0; shape <= 8; ++shape) {
        DrawRecorder rec;
        Render3D r = straight();
        short sx = -1, sy = -1;
        // The recorder notes the value of sx at each primitive call. Seeing 200 in every call
        // proves that the position was stored before the first stroke, not after the last.
        rec.watch = &sx;
        const bool reported = r.DrawOnePoint3D(100.0f, -40.0f, 400.0f, 5, 12, shape, &sx, &sy, 1);
        // Shapes 1 to 6 are markers with a reported position. Shape 0 draws 12 lines but returns
        // false and leaves sx and sy alone, and 7 and 8 draw nothing.
        const bool marker = shape >= 1 && shape <= 6;
        EXPECT_EQ(reported, marker) << int(shape);
        // At depth 400 s is 2, so x is 100 * 2 = 200 and y is -40 * 2 = -80, to which the offset
        // 12 is added after scaling.
        EXPECT_EQ(sx, marker ? 200 : -1) << int(shape);
        EXPECT_EQ(sy, marker ? -80 + 12 : -1) << int(shape);
        if (shape == 7 || shape == 8) {
            EXPECT_TRUE(rec.calls.empty());
        }
        if (shape == 0) {
            EXPECT_EQ(rec.count("line"), 12u);
        }
        for (const DrawCall& c : rec.calls) {
            if (marker) {
                EXPECT_EQ(c.watched, 200) << int(shape) << " " << c.op;
            }
        }
    }
}

TEST(Render3DTest, CrossesSquaresAndDiscs)
{
    auto draw = [](char shape, char level) {
        DrawRecorder rec;
        Render3D r = straight();
        // Null position pointers are accepted, for callers that want just the drawing. With s = 2
        // the square's half side is 10 and the disc's radius 5.
        r.DrawOnePoint3D(0.0f, 0.0f, 400.0f, 4, 0, shape, nullptr, nullptr, level);
        return rec.calls;
    };
    EXPECT_EQ(draw(3, 0), draw(4, 0));
    EXPECT_EQ(draw(3, 0).size(), 3u);
    // The square is drawn in colour 0 although the point has colour 4; level 2 goes with fill
    // style 17, and level 0 with style 15 in the translucent case below.
    const std::vector<DrawCall> square = {{"fill", {17, 0}}, {"pen", {0}}, {"bar", {-10, -10, 10, 10}}};
    EXPECT_EQ(draw(5, 2), square);
    const long colour = long(bgipalette[4]);
    const std::vector<DrawCall> translucent = {{"fill", {15, colour}}, {"pen", {colour}}, {"bar", {-10, -10, 10, 10}}};
    EXPECT_EQ(draw(6, 0), translucent);
    const std::vector<DrawCall> disc = {{"fill", {0, colour}}, {"pen", {0x555555}}, {"oval", {-5, -5, 5, 5}}};
    EXPECT_EQ(draw(2, 0), disc);
}

TEST(Render3DTest, NoMarkerAtOrBehindTheViewer)
{
    // s = focal / z has no value at 0 and would mirror the point at a negative depth, so such a
    // point is refused before anything is drawn or stored.
    for (float z : {0.0f, -300.0f}) {
        DrawRecorder rec;
        Render3D r = straight();
        short sx = -1, sy = -1;
        for (char shape = 0; shape <= 6; ++shape)
            EXPECT_FALSE(r.DrawOnePoint3D(10.0f, 10.0f, z, 1, 0, shape, &sx, &sy, 0));
        EXPECT_TRUE(rec.calls.empty());
        EXPECT_EQ(sx, -1);
    }
}

TEST(Render3DTest, LineModes)
{
    // Mode 0 draws a plain line and leaves the pen as it is. The others set the given colour and
    // draw a smoothed line, whose width is mode - 64 for 65 and 66, and 2 for 1 and the negative
    // mode.
    struct Case {
        char mode;
        std::vector<DrawCall> calls;
    } cases[] = {
        {0, {{"line", {0, 0, 100, 0}}}},
        {1, {{"pen", {0x123456}}, {"antiline", {0, 0, 100, 0, 2}}}},
        {-3, {{"pen", {0x123456}}, {"antiline", {0, 0, 100, 0, 2}}}},
        {65, {{"pen", {0x123456}}, {"antiline", {0, 0, 100, 0, 1}}}},
        {66, {{"pen", {0x123456}}, {"antiline", {0, 0, 100, 0, 2}}}},
    };
    for (const Case& c : cases) {
        DrawRecorder rec;
        Render3D r = straight();
        r.DrawOneLine3D(0.0f, 0.0f, 800.0f, 100.0f, 0.0f, 800.0f, 0, c.mode, 0x123456);
        EXPECT_EQ(rec.calls, c.calls) << int(c.mode);
    }
}

TEST(Render3DTest, EveryRingOfASpreadGlyphCloses)
{
    DrawRecorder rec;
    Render3D r = straight();
    // Turning about both axes keeps every ring from being seen edge-on, where it would collapse
    // into a line.
    r.cosx = std::cos(0.4f), r.sinx = std::sin(0.4f);
    r.cosy = std::cos(-0.7f), r.siny = std::sin(-0.7f);
    r.centerx = 300.0f, r.centery = 250.0f;
    r.DrawTripleVariance(10.0f, -20.0f, 800.0f, 150.0f, 90.0f, 60.0f, 0);
    const auto lines = rec.only("line");
    // Three axes, three rings of 40 points, then twice three rings of 20.
    ASSERT_EQ(lines.size(), 3u + 3 * 40 + 2 * 3 * 20);
    // The three rings are drawn interleaved, so segment k of a ring sits at start + 3 * k + ring.
    // Each segment must begin on the exact integer point where the previous one ended, and the
    // last must end where the first began.
    auto checkrings = [&](size_t start, size_t points) {
        for (size_t ring = 0; ring < 3; ++ring) {
            const DrawCall& first = lines[start + ring];
            for (size_t k = 1; k < points; ++k) {
                const DrawCall& prev = lines[start + (k - 1) * 3 + ring];
                const DrawCall& seg = lines[start + k * 3 + ring];
                EXPECT_EQ(seg.args[0], prev.args[2]);
                EXPECT_EQ(seg.args[1], prev.args[3]);
            }
            const DrawCall& last = lines[start + (points - 1) * 3 + ring];
            EXPECT_EQ(last.args[2], first.args[0]) << "ring " << ring << " at " << start;
            EXPECT_EQ(last.args[3], first.args[1]) << "ring " << ring << " at " << start;
        }
    };
    // The three axis lines come first, then 3 * 40 = 120 segments, then two blocks of 3 * 20 = 60,
    // which gives the starts 3, 123 and 183.
    checkrings(3, 40);
    checkrings(3 + 120, 20);
    checkrings(3 + 180, 20);

    // A spread of 0 draws only points.
    DrawRecorder rec0;
    // The newer recorder receives these calls although rec is still alive. The number of lines
    // does not shrink with the spread; each one just starts and ends on the projected centre.
    r.DrawOneVariance(10.0f, -20.0f, 800.0f, 0.0f, 5);
    ASSERT_EQ(rec0.count("line"), 3u + 3 * 40 + 2 * 3 * 20);
    int px, py;
    r.Project(10.0f, -20.0f, 800.0f, 5, &px, &py);
    for (const DrawCall& c : rec0.calls)
        EXPECT_EQ(c.args, (std::vector<long>{px, py, px, py}));
}

} // namespace
