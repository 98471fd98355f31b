#include "graphics/picsheet.h"
#include "graphics/primitives.h"
#include "grtesthost.h"
#include "support/marks.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

namespace {

using kvtest::kWhite;

uint16_t partcolour(int part) { return uint16_t(0x100 + part); }

// A sheet whose rectangle i is flat colour partcolour(i), so every pixel tells where it came from.
PictureSheet flatsheet()
{
    Image16 art(kSheetWidth, kSheetHeight);
    for (int i = 0; i < kSheetRects; ++i)
        art.fillRect(sheetrects()[size_t(i)], art.bounds(), partcolour(i));
    return PictureSheet(art);
}

// The source rectangle of each pixel along a row or column, as runs "first-last:part".
std::string runs(const Image16& img, bool alongx, int fixed, int from, int to)
{
    std::string out;
    int start = from, last = -2;
    auto part = [&](int v) {
        const uint16_t p = alongx ? img.pixel(v, fixed) : img.pixel(fixed, v);
        return p == kWhite ? -1 : p - 0x100;
    };
    for (int v = from; v <= to; ++v) {
        const int cur = v < to ? part(v) : INT_MIN;
        if (v > from && cur != last) {
            out += std::to_string(start) + "-" + std::to_string(v - 1) + ":" + std::to_string(last) + " ";
            start = v;
        }
        last = cur;
    }
    return out;
}

TEST(PictureSheet, RectanglesMatchTheTableAndFitTheSheet)
{
    const auto& r = sheetrects();
    EXPECT_EQ(r[0], (GrRect{0, 0, 14, 16}));
    EXPECT_EQ(r[25], (GrRect{80, 50, 96, 66}));
    EXPECT_EQ(r[31], (GrRect{80, 66, 96, 82}));
    EXPECT_EQ(r[40], (GrRect{16, 98, 32, 113}));
    EXPECT_EQ(r[55], (GrRect{80, 130, 96, 146}));
    std::set<std::pair<int, int>> used;
    for (const GrRect& g : r) {
        EXPECT_FALSE(g.empty());
        EXPECT_LE(g.x2, kSheetWidth);
        EXPECT_LE(g.y2, kSheetHeight);
        for (int y = g.y1; y < g.y2; ++y)
            for (int x = g.x1; x < g.x2; ++x)
                EXPECT_TRUE(used.insert({x, y}).second) << "rectangles overlap at " << x << "," << y;
    }
    // The program's own artwork covers every rectangle with something other than plain white.
    PictureSheet sheet;
    EXPECT_EQ(sheet.image().width(), kSheetWidth);
    EXPECT_EQ(sheet.image().height(), kSheetHeight);
    for (int i = 0; i < kSheetRects; ++i) {
        const GrRect g = r[size_t(i)];
        bool drawn = false;
        for (int y = g.y1; y < g.y2 && !drawn; ++y)
            for (int x = g.x1; x < g.x2 && !drawn; ++x)
                drawn = sheet.image().pixel(x, y) != kWhite;
        EXPECT_TRUE(drawn) << "rectangle " << i;
    }
}

struct ComposeCase {
    int picture, x1, y1, x2, y2;
    bool alongx;
    int fixed, from, to;
    const char* expected;
};

TEST(PictureSheet, ComposesEachPictureFromItsRectangles)
{
    const PictureSheet sheet = flatsheet();
    const ComposeCase cases[] = {
        // Button face 20 wide: middle tile 4..11, stretched rest 12..15, caps 0..3 and 16..19.
        {2, 0, 0, 20, 16, true, 8, 0, 24, "0-3:2 4-15:4 16-19:3 20-23:-1 "},
        {3, 0, 0, 30, 16, true, 8, 0, 30, "0-3:5 4-25:7 26-29:6 "},
        {4, 0, 0, 12, 16, true, 8, 0, 12, "0-3:8 4-7:10 8-11:9 "},
        {5, 0, 0, 9, 16, true, 8, 0, 9, "0-3:11 4-4:13 5-8:12 "},
        // Caps run the whole height, the middle only 16 rows.
        {2, 0, 0, 20, 24, false, 8, 0, 24, "0-15:4 16-23:-1 "},
        {2, 0, 0, 20, 24, false, 1, 0, 24, "0-23:2 "},
        // Tabs: 8-pixel caps, whole middle tiles.
        {6, 0, 0, 40, 18, true, 9, 0, 40, "0-7:14 8-31:16 32-39:15 "},
        {7, 0, 0, 16, 18, true, 9, 0, 16, "0-7:17 8-15:18 "},
        // Vertical thumb from 5 to 60: caps 5..12 and 52..59, filler 13..15 and 48..51, grips 16..47.
        {20, 0, 5, 15, 60, false, 7, 0, 62, "0-4:-1 5-12:33 13-15:35 16-47:32 48-51:35 52-59:34 60-61:-1 "},
        {20, 0, 0, 15, 40, false, 7, 0, 40, "0-7:33 8-15:35 16-31:32 32-39:34 "},
        {20, 0, 5, 15, 60, true, 30, 0, 16, "0-14:32 15-15:-1 "},
        // Horizontal thumb: the transposition.
        {23, 5, 0, 60, 15, true, 7, 0, 62, "0-4:-1 5-12:41 13-15:42 16-47:39 48-51:42 52-59:40 60-61:-1 "},
        {26, 5, 0, 60, 15, true, 7, 0, 62, "0-4:-1 5-12:48 13-15:49 16-47:46 48-51:49 52-59:47 60-61:-1 "},
        // Tracks: whole tiles, the last flush with the end; end pieces over them.
        {22, 0, 0, 16, 40, false, 8, 0, 40, "0-39:36 "},
        {21, 0, 0, 16, 40, false, 8, 0, 40, "0-7:37 8-31:36 32-39:38 "},
        {25, 0, 0, 40, 16, true, 8, 0, 40, "0-39:43 "},
        {24, 0, 0, 40, 16, true, 8, 0, 40, "0-7:45 8-31:43 32-39:44 "},
        // Whole-rectangle pictures.
        {0, 2, 2, 16, 18, true, 8, 0, 18, "0-1:-1 2-15:0 16-17:-1 "},
        {1, 0, 0, 14, 16, true, 8, 0, 14, "0-13:1 "},
        {8, 0, 0, 16, 16, true, 8, 0, 16, "0-15:20 "},
        {19, 0, 0, 16, 16, true, 8, 0, 16, "0-15:31 "},
        {27, 0, 0, 14, 16, true, 8, 0, 14, "0-13:50 "},
        {28, 0, 0, 14, 16, true, 8, 0, 14, "0-13:51 "},
        {29, 0, 0, 16, 16, true, 8, 0, 16, "0-15:52 "},
        {32, 0, 0, 16, 16, true, 8, 0, 16, "0-15:55 "},
        // Nothing above 32 or below 0.
        {33, 0, 0, 16, 16, true, 8, 0, 16, "0-15:-1 "},
        {-1, 0, 0, 16, 16, true, 8, 0, 16, "0-15:-1 "},
    };
    for (const ComposeCase& c : cases) {
        Image16 dest(80, 80);
        sheet.Draw(dest, dest.bounds(), c.picture, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(runs(dest, c.alongx, c.fixed, c.from, c.to), c.expected)
            << "picture " << c.picture << " into " << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    }
}

TEST(PictureSheet, CopiesScaleTheirSourceToTheDestination)
{
    // Rect 33 (15 x 16) into 8 rows takes every other row; a check box drawn twice its size doubles.
    Image16 art(kSheetWidth, kSheetHeight);
    const GrRect cap = sheetrects()[33];
    for (int y = cap.y1; y < cap.y2; ++y)
        art.fillRect(GrRect{cap.x1, y, cap.x2, y + 1}, art.bounds(), uint16_t(y - cap.y1));
    const GrRect box = sheetrects()[0];
    for (int x = box.x1; x < box.x2; ++x)
        art.fillRect(GrRect{x, box.y1, x + 1, box.y2}, art.bounds(), uint16_t(0x200 + x - box.x1));
    const PictureSheet sheet(art);
    Image16 dest(64, 64);
    sheet.Draw(dest, dest.bounds(), 20, 0, 0, 15, 16);
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(dest.pixel(3, y), 2 * y);
    sheet.Draw(dest, dest.bounds(), 0, 30, 30, 58, 62);
    for (int x = 0; x < 28; ++x)
        EXPECT_EQ(dest.pixel(30 + x, 40), 0x200 + x / 2);
}

TEST(PictureSheet, DrawsOnlyInsideTheClipAndTheImage)
{
    const PictureSheet sheet = flatsheet();
    Image16 dest(40, 40);
    sheet.Draw(dest, GrRect{10, 0, 20, 40}, 2, 0, 0, 40, 16);
    EXPECT_EQ(runs(dest, true, 8, 0, 40), "0-9:-1 10-19:4 20-39:-1 ");
    // Far outside, inverted or enormous rectangles draw what falls inside. Drawing all that such a
    // rectangle spans would not end within the test's time-out, which names it.
    Image16 small(32, 32);
    for (int p = 0; p <= kLastPicture; ++p) {
        sheet.Draw(small, small.bounds(), p, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
        sheet.Draw(small, small.bounds(), p, 30, 30, -30, -30);
        sheet.Draw(small, small.bounds(), p, -100000, -100000, -99000, -99000);
        sheet.Draw(small, GrRect{-5, -5, 100, 100}, p, -20, -20, 50, 50);
    }
}

TEST(PictureSheet, GraphWindowsQueuePicturesAndComposeThemOnReplay)
{
    GraphTestHost host;
    const PictureSheet sheet = flatsheet();
    SecWin& w = host.win(2);
    w.AllocateWH(60, 40);
    w.FlushBuffer();
    const int queued = w.CommandCount();
    w.WDrawPicture(2, 0, 0, 20, 16);
    w.WDrawPicture(33, 20, 0, 40, 16);
    EXPECT_EQ(w.CommandCount(), queued + 2);
    // Nothing draws before the application object has its sheet.
    setstockpictures(nullptr);
    w.FlushBuffer();
    EXPECT_EQ(runs(w.LockImage().image(), true, 8, 0, 40), "0-39:-1 ");
    setstockpictures(&sheet);
    w.WDrawPicture(2, 0, 0, 20, 16);
    w.WDrawPicture(33, 20, 0, 40, 16);
    w.FlushBuffer();
    EXPECT_EQ(runs(w.LockImage().image(), true, 8, 0, 40), "0-3:2 4-15:4 16-19:3 20-39:-1 ");
    // The clip rectangle holds for pictures too; the immediate form draws at once.
    w.WSetClipping(0, 0, 10, 40);
    w.WRealDrawPicture(1, 0, 20, 14, 36);
    EXPECT_EQ(runs(w.LockImage().image(), true, 28, 0, 16), "0-9:1 10-15:-1 ");
    setstockpictures(nullptr);
}

} // namespace
