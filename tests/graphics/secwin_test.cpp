/*
 * Draws on a small graph window and checks the resulting 16-bit pixels, so fills, clipping,
 * command order and image changes are judged by their effect. The free drawing functions work on
 * whichever device selectgrdevice chose, and their commands wait in the window's queue until
 * something flushes it. The helpers at() and count() therefore flush before they read, while tests
 * of the queue itself lock the image directly. Colours are given with blue in the high byte and
 * red in the low one, but a pixel holds red in its high bits. Clearing the window also resets pen
 * and fill, so tests set both again afterwards.
 */
#include "graphics/graphwindows.h"
#include "graphics/primitives.h"
#include "grtesthost.h"
#include "support/marks.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kvtest::kWhite;
constexpr uint16_t kBlack = 0x0000;
constexpr uint16_t kRed = 0x7C00;    // 0x0000FF
constexpr uint16_t kBlue = 0x001F;   // 0xFF0000

// Graph window 1, 200 x 150, white, drawing selected on it.
class GraphWindowTest : public ::testing::Test {
protected:
    // The image must have its size before anything is drawn, and device 1 must be selected because
    // setcolor, bar and the others take no window argument.
    void SetUp() override
    {
        w().AllocateWH(200, 150);
        w().WRepaint();
        selectgrdevice(1);
    }
    SecWin& w() { return host.win(1); }
    // Flushes first, since a queued command has not reached the image yet. The lock is a temporary
    // that lasts until the pixel has been copied out.
    uint16_t at(int x, int y)
    {
        w().FlushBuffer();
        return w().LockImage().image().pixel(x, y);
    }
    // Pixels of value v inside [x1, x2) x [y1, y2) and in the whole image.
    int count(uint16_t v, GrRect r = {0, 0, 100000, 100000})
    {
        w().FlushBuffer();
        auto lock = w().LockImage();
        const Image16& img = lock.image();
        r = intersect(r, img.bounds());
        int n = 0;
        for (int y = r.y1; y < r.y2; ++y)
            for (int x = r.x1; x < r.x2; ++x)
                n += img.pixel(x, y) == v;
        return n;
    }
    GraphTestHost host;
};

TEST_F(GraphWindowTest, ColoursBecomeX1555Pixels)
{
    EXPECT_EQ(grpixel(0x0000FFu), kRed);
    EXPECT_EQ(grpixel(0xFF0000u), kBlue);
    EXPECT_EQ(grpixel(0x00FF00u), 0x03E0);
    // Five bits are kept per channel: red 0x30 gives 6, green 0x20 gives 4 and blue 0x10 gives 2,
    // packed as 0x1882.
    EXPECT_EQ(grpixel(0x102030u), ((0x30 >> 3) << 10) + ((0x20 >> 3) << 5) + (0x10 >> 3));
    // Each byte moves to the high half of a 16-bit channel, so 0x56 becomes 0x5600.
    const GrColor c = grcolor(0x123456u);
    EXPECT_EQ(c.red, 0x5600);
    EXPECT_EQ(c.green, 0x3400);
    EXPECT_EQ(c.blue, 0x1200);
}

TEST_F(GraphWindowTest, BarStyle0EqualColoursPaintsTheRectangle)
{
    setcolor(0x0000FF);
    setfillstyle(0, 0x0000FF);
    // A bar leaves out its right and bottom edges: 0 to 10 covers 10 pixels each way, 100 in all.
    bar(0, 0, 10, 10);
    EXPECT_EQ(count(kRed), 100);
    EXPECT_EQ(count(kRed, {0, 0, 10, 10}), 100);
}

TEST_F(GraphWindowTest, BarStyle0UnequalColoursFillsAndFrames)
{
    setcolor(0x0000FF);
    setfillstyle(0, 0xFF0000);
    bar(0, 0, 10, 10);
    // The frame takes one pixel on each side, which leaves 8 * 8 = 64 for the fill and 100 - 64 =
    // 36 for the pen.
    EXPECT_EQ(count(kBlue), 64);
    EXPECT_EQ(count(kBlue, {1, 1, 9, 9}), 64);
    EXPECT_EQ(count(kRed), 36);
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(9, 9), kRed);
    EXPECT_EQ(at(10, 10), kWhite);
}

TEST_F(GraphWindowTest, FillStylesOfRectangles)
{
    // A style may frame without filling, as 1, 14, 200 and 255 do, or draw nothing, as 18 and 127
    // do. 256 paints just like style 0.
    struct Case {
        unsigned style;
        int framed, filled;  // red frame pixels, blue fill pixels of bar(20, 20, 30, 30)
    } cases[] = {
        {1, 36, 0}, {14, 36, 0}, {18, 0, 0}, {127, 0, 0}, {200, 36, 0}, {255, 36, 0}, {256, 36, 64},
    };
    for (const Case& c : cases) {
        // Clearing comes first because it turns pen and fill white; set before it, they would be
        // lost.
        w().WClearWindow();
        setcolor(0x0000FF);
        setfillstyle(c.style, 0xFF0000);
        bar(20, 20, 30, 30);
        EXPECT_EQ(count(kRed), c.framed) << "style " << c.style;
        EXPECT_EQ(count(kBlue), c.filled) << "style " << c.style;
    }
}

TEST_F(GraphWindowTest, ZeroHeightBarDrawsNothing)
{
    setcolor(0x000000);
    // Covers the solid, frame-only and translucent paths, each with a height of 0 and with a
    // bottom edge above the top, which must not be swapped into a valid bar.
    for (unsigned style : {0u, 1u, 15u, 17u}) {
        setfillstyle(style, 0x000000);
        bar(5, 20, 50, 20);
        bar(5, 30, 50, 25);
    }
    EXPECT_EQ(count(kWhite), 200 * 150);
}

TEST_F(GraphWindowTest, TranslucentStylesBlendWithoutFrame)
{
    setcolor(0x0000FF);
    const struct {
        unsigned style;
        // Black over white leaves 1/2, 3/4 and 7/8 of the background: a channel of 31 becomes 15,
        // 23 and 27, which packs to these three values.
        uint16_t value;
    } cases[] = {{15, 0x3DEF}, {16, 0x5EF7}, {17, 0x6F7B}};
    for (const auto& c : cases) {
        w().WClearWindow();
        setcolor(0x0000FF);
        setfillstyle(c.style, 0x000000);
        bar(10, 10, 20, 15);
        EXPECT_EQ(count(c.value), 50) << c.style;
        EXPECT_EQ(count(c.value, {10, 10, 20, 15}), 50) << c.style;
        // The pen is red, so a single red pixel would betray a frame.
        EXPECT_EQ(count(kRed), 0);
    }
}

TEST_F(GraphWindowTest, TranslucentRectangleIsCutToImageAndClip)
{
    setfillstyle(15, 0x000000);
    // Just 190..200 by 140..150 lies inside the image. Blending reads and writes pixels, so the
    // rectangle has to be cut before it starts.
    bar(190, 140, 260, 400);  // reaches beyond the image
    EXPECT_EQ(count(0x3DEF), 10 * 10);
    // The count must stay at the 100 of the bar before: this one adds nothing.
    bar(-50, 0, -1, 10);  // wholly left of the image
    EXPECT_EQ(count(0x3DEF), 100);
    w().WClearWindow();
    w().WSetClipping(0, 0, 50, 50);
    setfillstyle(15, 0x000000);
    bar(40, 40, 100, 100);
    // The clip ends at 50, which leaves 10 * 10 pixels of the bar.
    EXPECT_EQ(count(0x3DEF), 100);
    EXPECT_EQ(count(0x3DEF, {40, 40, 50, 50}), 100);
}

TEST_F(GraphWindowTest, The513thCommandReplaysTheFirst512)
{
    const int flushes = w().FlushCount();
    setcolor(0x000000);
    // Each line is a single pixel, and i % 200 passes over the whole top row more than twice, so a
    // complete replay shows as 200 black pixels.
    for (int i = 0; i < 512; ++i)
        line(i % 200, 0, i % 200, 0);
    EXPECT_EQ(w().CommandCount(), 512);
    EXPECT_EQ(w().FlushCount(), flushes);
    // Locks the image without at() or count(), since either would flush the queue and spoil the
    // check.
    EXPECT_EQ(w().LockImage().image().pixel(0, 0), kWhite) << "queued lines must not reach the image yet";
    line(0, 100, 199, 100);
    // The full queue is replayed to make room, and the new line is then the one command left in
    // it. This is read before count() below, which flushes again.
    EXPECT_EQ(w().FlushCount(), flushes + 1);
    EXPECT_EQ(w().CommandCount(), 1);
    EXPECT_EQ(count(kBlack, {0, 0, 200, 1}), 200);
    // A repaint empties the queue too, so the last line is in the image afterwards.
    w().WRepaint();
    EXPECT_EQ(w().CommandCount(), 0);
    EXPECT_EQ(count(kBlack, {0, 100, 200, 101}), 200);
}

TEST_F(GraphWindowTest, CommandsReplayInCallOrder)
{
    setcolor(0x0000FF);
    setfillstyle(0, 0x0000FF);
    bar(0, 0, 50, 50);
    setcolor(0x000000);
    line(0, 10, 49, 10);
    static const char text[] = "x";
    // An operation that does not go through the queue must not overtake what is already waiting,
    // nor be overtaken by what follows.
    w().WDrawString(text, 0, 0);  // an immediate operation after queued ones
    setfillstyle(0, 0xFF0000);
    setcolor(0xFF0000);
    bar(0, 0, 5, 50);
    // Each point shows the last command that covered it: the line over the red bar at x = 20, and
    // the blue bar over the line at x = 2.
    EXPECT_EQ(at(20, 10), kBlack);
    EXPECT_EQ(at(2, 10), kBlue);
    EXPECT_EQ(at(20, 20), kRed);
}

TEST_F(GraphWindowTest, ClearLeavesWhitePenAndFill)
{
    setcolor(0x000000);
    w().WClearWindow();
    // The black pen set earlier is gone, so this line is white on white and leaves no trace.
    line(0, 5, 100, 5);
    EXPECT_EQ(count(kWhite), 200 * 150);
    EXPECT_EQ(w().FillStyle(), 0u);
}

TEST_F(GraphWindowTest, ClippingRules)
{
    int c[4];
    // An empty clip away from the origin is a real clip: it is kept as given and shuts out lines,
    // bars, circles and polygons alike.
    w().WSetClipping(10, 10, 10, 10);  // empty clip: nothing draws
    setcolor(0x000000);
    setfillstyle(0, 0x000000);
    line(0, 10, 199, 10);
    bar(0, 0, 200, 150);
    circle(50, 50, 40);
    const short xs[] = {0, 100, 0}, ys[] = {0, 0, 100};
    polygon(xs, ys, 3);
    EXPECT_EQ(count(kWhite), 200 * 150);
    w().WGetClipping(&c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{10, 10, 10, 10}));

    // A clip whose right or bottom edge is 0 is not kept as given but read back as four zeros,
    // unlike the empty clip at 10 above.
    for (auto r : {std::vector<int>{0, 5, 0, 50}, std::vector<int>{5, 0, 60, 0}}) {
        w().WSetClipping(r[0], r[1], r[2], r[3]);
        w().WGetClipping(&c[0], &c[1], &c[2], &c[3]);
        EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{0, 0, 0, 0}));
    }
    w().WSetClipping(20, 30, 40, 50);
    bar(0, 0, 200, 150);
    // The bar covers the whole image, so the 20 * 20 black pixels are exactly the clip.
    EXPECT_EQ(count(kBlack), 20 * 20);
    EXPECT_EQ(count(kBlack, {20, 30, 40, 50}), 400);
}

TEST_F(GraphWindowTest, SetClippingReplaysPendingDrawingFirst)
{
    setcolor(0x000000);
    line(0, 0, 199, 0);
    // Row 0 lies outside the new clip. The waiting line still appears in full because it is
    // replayed under the clip that held when it was drawn.
    w().WSetClipping(0, 10, 10, 20);
    EXPECT_EQ(count(kBlack, {0, 0, 200, 1}), 200);
}

TEST_F(GraphWindowTest, CircleAsksForTheSquareAndGrowsItByTwo)
{
    setcolor(0x000000);
    setfillstyle(1, 0x000000);
    circle(100, 100 - 50, 7);  // box (97, 47, 103, 53), drawn as (95, 45, 105, 55)
    int minx = 1000, maxx = -1, miny = 1000, maxy = -1;
    w().FlushBuffer();
    {
        // The block ends the lock before at() flushes and locks the image again.
        auto lock = w().LockImage();
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                if (lock.image().pixel(x, y) == kBlack)
                    minx = std::min(minx, x), maxx = std::max(maxx, x), miny = std::min(miny, y),
                    maxy = std::max(maxy, y);
    }
    // Right and bottom are left out, so the box (95, 45, 105, 55) colours columns 95 to 104 and
    // rows 45 to 54.
    EXPECT_EQ(minx, 95);
    EXPECT_EQ(maxx, 104);
    EXPECT_EQ(miny, 45);
    EXPECT_EQ(maxy, 54);
    EXPECT_EQ(at(100, 50), kWhite) << "style 1 frames the oval only";
    setfillstyle(0, 0x0000FF);
    circle(100, 50, 7);
    // Style 0 fills with the fill colour and still frames with the pen, so the centre is red and
    // the left edge black.
    EXPECT_EQ(at(100, 50), kRed);
    EXPECT_EQ(at(95, 50), kBlack);
    setfillstyle(18, 0x0000FF);
    w().WClearWindow();
    setcolor(0x000000);
    setfillstyle(18, 0x0000FF);
    circle(100, 50, 7);
    // For a bar, style 18 draws nothing at all; an oval keeps its frame and loses just its fill.
    EXPECT_GT(count(kBlack), 0) << "style 18 still frames an oval";
    EXPECT_EQ(count(kRed), 0);
}

TEST_F(GraphWindowTest, LinesIncludeBothEndsAndStayInTheImage)
{
    setcolor(0x000000);
    line(10, 10, 20, 15);
    // Unlike a bar, a line includes its end point.
    EXPECT_EQ(at(10, 10), kBlack);
    EXPECT_EQ(at(20, 15), kBlack);
    // Ends this far out would overflow a 32-bit product of coordinates, yet the visible part must
    // cover all 200 pixels of the row.
    line(-1000000000, 140, 1000000000, 140);
    EXPECT_EQ(count(kBlack, {0, 140, 200, 141}), 200);
    line(-5, -5, -100, 400);  // wholly outside
    EXPECT_EQ(count(kBlack, {0, 141, 200, 150}), 0);
}

TEST_F(GraphWindowTest, PolygonFillsWithThePenColour)
{
    setcolor(0x0000FF);
    setfillstyle(0, 0xFF0000);
    const short xs[] = {10, 50, 50, 10}, ys[] = {10, 10, 30, 30};
    polygon(xs, ys, 4);
    // The pen colour fills the inside, and the blue fill colour is not used at all. Right and
    // bottom edges are excluded: 40 * 20 = 800.
    EXPECT_EQ(count(kRed), 40 * 20);
    EXPECT_EQ(count(kBlue), 0);
    polygon(xs, ys, 2);  // fewer than 3 points: nothing
    polygon(nullptr, nullptr, 0);
    EXPECT_EQ(count(kRed), 800);
}

// Translucent triangles in a window without clipping keep out of the top 48 rows.
TEST_F(GraphWindowTest, TranslucentTrianglesAndTheTopRows)
{
    setfillstyle(0, 0x000000);
    // The whole triangle lies in rows 5 to 40, above row 48, so nothing remains to draw.
    const short xs[] = {10, 40, 10}, ys[] = {5, 5, 40};
    polygontrans(xs, ys, 3, 1);
    EXPECT_EQ(count(kWhite), 200 * 150);

    const short xs2[] = {10, 100, 10}, ys2[] = {30, 30, 120};
    polygontrans(xs2, ys2, 3, 1);
    // Finds the first row that changed. The triangle starts at row 30 but is cut two rows below
    // the limit, at 48 + 2 = 50.
    int top = 1000;
    w().FlushBuffer();
    {
        auto lock = w().LockImage();
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                if (lock.image().pixel(x, y) != kWhite)
                    top = std::min(top, y);
    }
    EXPECT_EQ(top, 50) << "cut at top + 2";
}

TEST_F(GraphWindowTest, TranslucentTriangleCutAtTheClipEdge)
{
    w().WSetClipping(50, 0, 150, 150);
    setfillstyle(0, 0x000000);
    // Two vertices left of the clip: one triangle whose cut vertices lie at x = 52.
    const short xs[] = {0, 0, 120}, ys[] = {20, 100, 60};
    polygontrans(xs, ys, 3, 1);
    // The cut lies two pixels inside the clip, at 50 + 2 = 52. The tip at x = 120 is excluded like
    // other right edges, so 119 is the last column.
    int minx = 1000, maxx = -1;
    w().FlushBuffer();
    {
        auto lock = w().LockImage();
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                if (lock.image().pixel(x, y) != kWhite)
                    minx = std::min(minx, x), maxx = std::max(maxx, x);
    }
    EXPECT_EQ(minx, 52);
    EXPECT_EQ(maxx, 119);

    // One vertex left: two triangles, nothing left of the cut either.
    w().WClearWindow();
    setfillstyle(0, 0x000000);
    // Cutting off one corner leaves four corners, which are drawn as two triangles.
    const short xs2[] = {0, 100, 100}, ys2[] = {60, 20, 100};
    polygontrans(xs2, ys2, 3, 1);
    EXPECT_EQ(count(kWhite, {0, 0, 52, 150}), 52 * 150);
    // Pixels along the edge shared by the two triangles may be blended twice, so the value after a
    // second blend counts too. About 2900 pixels remain after the cut; 1500 is a loose lower
    // bound.
    EXPECT_GT(count(0x3DEF, {52, 0, 101, 150}) + count(blend16(0x3DEF, 0, 1), {52, 0, 101, 150}), 1500);

    // Not a triangle: nothing.
    w().WClearWindow();
    // Exactly three points are needed: with two or with four the call does nothing, though the
    // arrays hold just three entries.
    polygontrans(xs2, ys2, 2, 1);
    polygontrans(xs2, ys2, 4, 1);
    EXPECT_EQ(count(kWhite), 200 * 150);
}

TEST_F(GraphWindowTest, TriangleOnTheImageEdgeDoesNotLeaveTheImage)
{
    w().AllocateWH(60, 60);
    w().WSetClipping(0, 0, 60, 60);
    setfillstyle(0, 0x000000);
    // The coordinate 60 is one past the last pixel, 59, so filling up to and including it would
    // write outside the rows.
    const short xs[] = {59, 60, 0}, ys[] = {0, 60, 60};
    polygontrans(xs, ys, 3, 1);  // ASan watches the pixel memory
    EXPECT_NE(at(59, 59), kWhite);
}

TEST_F(GraphWindowTest, SizesBelowOneBecomeOne)
{
    for (auto [iw, ih] : {std::pair{0, 10}, std::pair{-5, -5}, std::pair{10, 0}}) {
        w().AllocateWH(iw, ih);
        // Each side is raised to 1 on its own: (0, 10) becomes 1 x 10, and (-5, -5) becomes 1 x 1.
        // Even the smallest image can then be drawn on with no special case.
        EXPECT_EQ(w().ImageWidth(), std::max(iw, 1));
        EXPECT_EQ(w().ImageHeight(), std::max(ih, 1));
        setcolor(0);
        setfillstyle(0, 0);
        bar(-10, -10, 100, 100);
        line(-10, -10, 100, 100);
        circle(0, 0, 50);
        EXPECT_EQ(at(0, 0), kBlack);
    }
}

TEST_F(GraphWindowTest, TemporaryImageAndBack)
{
    w().WTempAllocateOffScreen(30, 20);
    EXPECT_EQ(w().ImageWidth(), 30);
    setcolor(0);
    setfillstyle(0, 0);
    bar(0, 0, 30, 20);
    EXPECT_EQ(count(kBlack), 600);
    // If this call saved the current size again, it would store 30 x 20, and the reset below could
    // not return to 200 x 150.
    w().WTempAllocateOffScreen(40, 40);  // a second temporary image keeps the saved size
    w().ResetAllocateOffScreen();
    EXPECT_EQ(w().ImageWidth(), 200);
    EXPECT_EQ(w().ImageHeight(), 150);
    EXPECT_EQ(count(kBlack), 0);
    w().ResetAllocateOffScreen();  // without a temporary image: nothing
    EXPECT_EQ(w().ImageWidth(), 200);
}

TEST_F(GraphWindowTest, DrawingStaysWithItsImageAndTheScreenKeepsTheOwnOne)
{
    // Reads the image meant for the screen, without flushing. The width is returned with the count
    // because it tells the window's own image, 200 wide, from the picture, 30 wide.
    auto shown = [&](uint16_t v) {
        auto lock = w().LockShownImage();
        const Image16& img = lock.image();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == v;
        return std::make_pair(img.width(), n);
    };
    setcolor(0);
    setfillstyle(0, 0);
    // This bar is still waiting when the image changes, so it must be replayed onto the own image
    // first. Otherwise its 100 black pixels would land on the picture.
    bar(0, 0, 10, 10);  // queued for the window's own image
    w().WTempAllocateOffScreen(30, 20);
    setcolor(0x0000FF);
    setfillstyle(0, 0x0000FF);
    bar(0, 0, 30, 20);  // queued for the picture
    EXPECT_EQ(shown(kBlack), std::make_pair(200, 100)) << "the screen shows the own image during a picture";
    EXPECT_EQ(count(kRed), 600);
    EXPECT_EQ(count(kBlack), 0);
    bar(0, 0, 5, 5);  // queued, not yet drawn, when the picture ends
    // The waiting red bar belongs to the picture and must not survive the change back, where it
    // would paint over the black square.
    w().ResetAllocateOffScreen();
    EXPECT_EQ(count(kBlack), 100);
    EXPECT_EQ(count(kRed), 0) << "nothing meant for the picture lands on the own image";
}

TEST(VertexOrder, ComparatorsSortByEitherCoordinate)
{
    int16_t v[4][2] = {{5, 1}, {-3, 9}, {5, -2}, {0, 0}};
    // The comparators have the form qsort needs and look at one coordinate each. The two points
    // with x = 5 tie, so just the x of the last entry is checked, not its y.
    qsort(v, 4, sizeof v[0], vertexascend);
    EXPECT_EQ(v[0][0], -3);
    EXPECT_EQ(v[3][0], 5);
    qsort(v, 4, sizeof v[0], vertexydescend);
    EXPECT_EQ(v[0][1], 9);
    EXPECT_EQ(v[3][1], -2);
    EXPECT_EQ(vertexyascend(v[0], v[0]), 0);
    // v[3] is (5, -2) and v[0] is (-3, 9) by now; in descending x the 5 comes first, hence -1.
    EXPECT_EQ(vertexdescend(v[3], v[0]), -1);
}

TEST_F(GraphWindowTest, LongTextsAreCutAtTheirLimit)
{
    const std::string longtext(600, 'a');
    // The width covers the first 255 characters at 6 pixels each, 1530, not the 3600 of the whole
    // text.
    EXPECT_EQ(w().WGetStringWidth(longtext.c_str()), 255 * 6);
    // Each of the two characters takes two bytes, so a limit of 3 would fall inside the second;
    // the length steps back to 2.
    EXPECT_EQ(grtextlength("\xc3\xa9\xc3\xa9", 3), 2u) << "a character is not cut in two";
    w().WDrawString(longtext.c_str(), 0, 0);  // no text service: nothing drawn, no fault
    w().WDrawStringVert(nullptr, 0, 0);
}

} // namespace
