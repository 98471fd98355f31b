/*
 * Blending fills are checked on 16-bit and 32-bit pixel buffers. Single blends are tabled first
 * and then serve as a measure for the rectangle and polygon fills, where the value of a pixel
 * tells whether, and how often, it was blended. The fills take the image as a char pointer with
 * its row stride in bytes, while Canvas counts its stride in pixels.
 */
#include "graphics/grpixels.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

struct BlendCase {
    uint16_t old, colour;
    int level;
    uint16_t expected;
};

TEST(Blend16, TableOfLevelsAndDirections)
{
    // Levels 1, 2 and 3 move each field 1/2, 1/4 and 1/8 of the way, rounded down: white's 31
    // towards 0 at level 2 is 23.25, stored as 23, and 23 in all three fields is 0x5EF7. Levels 0
    // and -3 act as 1, and 5 acts as 3.
    const BlendCase cases[] = {
        {0x0000, 0x7FFF, 1, 0x3DEF}, {0x0000, 0x7FFF, 2, 0x1CE7}, {0x0000, 0x7FFF, 3, 0x0C63},
        {0x7FFF, 0x0000, 1, 0x3DEF}, {0x7FFF, 0x0000, 2, 0x5EF7}, {0x7FFF, 0x0000, 3, 0x6F7B},
        // Bit 15 of the old pixel saturates the red field.
        {0xFFFF, 0x7FFF, 1, 0xFFFF}, {0xFFFF, 0x7FFF, 2, 0xFFFF}, {0xFFFF, 0x7FFF, 3, 0xFFFF},
        {0x8000, 0x0000, 1, 0x4000},
        // Levels outside 1..3.
        {0x0000, 0x7FFF, 0, 0x3DEF}, {0x0000, 0x7FFF, 5, 0x0C63}, {0x0000, 0x7FFF, -3, 0x3DEF},
    };
    for (const BlendCase& c : cases) {
        EXPECT_EQ(blend16(c.old, c.colour, c.level), c.expected)
            << std::hex << c.old << " under " << c.colour << " level " << std::dec << c.level;
        uint16_t px = c.old;
        PaintTranspRect16(0, 0, 1, 1, c.colour, reinterpret_cast<char*>(&px), 2, char(c.level));
        EXPECT_EQ(px, c.expected);
    }
}

TEST(Blend32, ChannelsMoveByTheLevel)
{
    EXPECT_EQ(blend32(0x000000, 0xFFFFFF, 1), 0x7F7F7Fu);
    EXPECT_EQ(blend32(0xFFFFFF, 0x000000, 2), 0xBFBFBFu);
    EXPECT_EQ(blend32(0x000000, 0xFF0000, 3), 0x1F0000u);
    // The top byte is not kept.
    uint32_t px[2] = {0xAA000000, 0x00102030};
    // The second pixel already has the colour and stays as it is; the first goes halfway, from 0
    // to 0x081018.
    PaintTranspRect32(0, 0, 2, 1, 0x00102030, reinterpret_cast<char*>(px), 8, 1);
    EXPECT_EQ(px[0], 0x00081018u);
    EXPECT_EQ(px[1], 0x00102030u);
}

// A 40 x 20 image whose row stride is wider than its width.
struct Canvas {
    // The eight extra columns of each row catch a fill that runs past the image's width.
    static constexpr int W = 40, H = 20, stride = 48;
    std::vector<uint16_t> px = std::vector<uint16_t>(size_t(stride * H), 0);
    char* bytes() { return reinterpret_cast<char*>(px.data()); }
    uint16_t at(int x, int y) const { return px[size_t(y * stride + x)]; }
};

TEST(PaintTranspRect16, BlendsExactlyTheHalfOpenRectangle)
{
    Canvas c;
    PaintTranspRect16(10, 5, 20, 8, 0x7FFF, c.bytes(), Canvas::stride * 2, 1);
    for (int y = 0; y < Canvas::H; ++y)
        for (int x = 0; x < Canvas::stride; ++x) {
            const bool in = x >= 10 && x < 20 && y >= 5 && y < 8;
            EXPECT_EQ(c.at(x, y), in ? 0x3DEF : 0) << x << "," << y;
        }
    Canvas empty;
    PaintTranspRect16(10, 5, 10, 8, 0x7FFF, empty.bytes(), Canvas::stride * 2, 1);
    EXPECT_EQ(empty.px, Canvas().px);
}

TEST(PolygonFill16, TriangleSpansAndTheDoubledBase)
{
    // Count blends per pixel: black moved halfway to white k times gives a
    // distinct value for each k.
    std::map<uint16_t, int> times;
    // Starting from black, a field goes 0, 15, 23, 27, 29, so one to four blends stay
    // distinguishable. A fifth is not in the map and makes at() throw.
    uint16_t v = 0;
    for (int k = 1; k <= 4; ++k)
        times[v = blend16(v, 0x7FFF, 1)] = k;

    Canvas c;
    Polygon3D poly{};
    poly.count = 3;
    poly.colour = 0x7FFF;
    const int16_t xy[] = {10, 0, 0, 10, 20, 10};
    std::copy(std::begin(xy), std::end(xy), poly.xy);
    PolygonFillDrawPolygon16(&poly, c.bytes(), Canvas::stride * 2, 1);
    auto count = [&](int x, int y) { return c.at(x, y) ? times.at(c.at(x, y)) : 0; };

    // Row 0: columns 9 and 10; row 9: columns 0 to 19; rows in between one span each.
    for (int x = 0; x < Canvas::W; ++x) {
        EXPECT_EQ(count(x, 0), (x == 9 || x == 10) ? 1 : 0) << x;
        EXPECT_EQ(count(x, 9), x < 20 ? 1 : 0) << x;
    }
    for (int y = 1; y < 9; ++y)
        for (int x = 0; x < Canvas::W; ++x)
            EXPECT_LE(count(x, y), 1);
    // Row 10: both walkers run along the base, then the span.
    EXPECT_EQ(count(0, 10), 2);
    for (int x = 1; x < 20; ++x)
        EXPECT_EQ(count(x, 10), 3) << x;
    EXPECT_EQ(count(20, 10), 1);
    EXPECT_EQ(count(21, 10), 0);
    for (int x = 0; x < Canvas::W; ++x)
        EXPECT_EQ(count(x, 11), 0);
}

TEST(PolygonFill16, BoundedFormStaysInsideTheImage)
{
    // A triangle touching the right and bottom edges themselves.
    Canvas c;
    Polygon3D poly{};
    poly.count = 3;
    poly.colour = 0x7FFF;
    // x = 40 and y = 20 lie one past the last column and row, where the bounded form must cut.
    const int16_t xy[] = {Canvas::W, 0, 0, Canvas::H, Canvas::W, Canvas::H};
    std::copy(std::begin(xy), std::end(xy), poly.xy);
    PolygonFillDrawPolygon16Bounded(&poly, c.bytes(), Canvas::stride * 2, 1, Canvas::W, Canvas::H);
    for (int y = 0; y < Canvas::H; ++y)
        for (int x = Canvas::W; x < Canvas::stride; ++x)
            EXPECT_EQ(c.at(x, y), 0);
    EXPECT_NE(c.at(Canvas::W - 1, Canvas::H - 1), 0);
}

TEST(PolygonFill32, FillsLikeThe16BitForm)
{
    std::vector<uint32_t> px(size_t(30 * 12), 0);
    Polygon3D poly{};
    poly.count = 3;
    poly.colour = 0xFFFFFF;
    const int16_t xy[] = {10, 0, 0, 10, 20, 10};
    std::copy(std::begin(xy), std::end(xy), poly.xy);
    PolygonFillDrawPolygon32(&poly, reinterpret_cast<char*>(px.data()), 30 * 4, 1);
    EXPECT_EQ(px[9], 0x7F7F7Fu);
    EXPECT_EQ(px[8], 0u);
    EXPECT_EQ(px[size_t(9 * 30 + 19)], 0x7F7F7Fu);
}

} // namespace
