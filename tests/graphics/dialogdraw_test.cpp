// The drawing primitives on a dialog device: every call lands in the topmost
// dialog's 16-bit image, checked on its pixels.
#include "dialogtesthost.h"
#include "graphics/grservices.h"
#include "graphics/picsheet.h"
#include "graphics/primitives.h"
#include "support/marks.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

using kvtest::kWhite;
// kHalfGrey holds 15 in each 5-bit channel, half of the maximum 31: the result of painting
// translucent black over white.
constexpr uint16_t kBlack = 0, kHalfGrey = 0x3DEF;

// px() reads dialog 0, the fixture's own 50 x 50 image, even while a test has a second dialog open
// on top. Tests that draw on a nested dialog must lock image 1 themselves.
class DialogDrawTest : public DialogDrawingTest<DialogTestHost, 50, 50> {
protected:
    // Pixels of the rectangle that are not v.
    int countnot(uint16_t v, int x1, int y1, int x2, int y2)
    {
        // x2 and y2 are exclusive, so (40, 0, 49, 10) covers columns 40 to 48.
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                n += px(x, y) != v;
        return n;
    }
    // Relies on the image starting out white. A pixel painted twice counts once, so tests compare
    // counts before and after a call.
    int changed() { return countnot(kWhite, 0, 0, 50, 50); }
};

} // namespace

TEST_F(DialogDrawTest, TranslucentRectanglesLeaveTheLastColumnAndRowAndStayInTheClip)
{
    setfillstyle(15, 0x000000);
    bar(40, 0, 50, 10);
    EXPECT_EQ(countnot(kHalfGrey, 40, 0, 49, 10), 0);
    // The bar asked for columns 40 to 49, but column 49, the last of the image, must stay white
    // over its whole height.
    EXPECT_EQ(countnot(kWhite, 49, 0, 50, 50), 0);
    bar(0, 40, 10, 50);
    EXPECT_EQ(countnot(kHalfGrey, 0, 40, 10, 49), 0);
    EXPECT_EQ(countnot(kWhite, 0, 49, 50, 50), 0);
    const int before = changed();
    setgrclipping(0, 0, 20, 20);
    bar(30, 30, 40, 40);
    EXPECT_EQ(changed(), before);
    // Partly inside: cut to the clip.
    bar(10, 10, 30, 30);
    // The clip's own last column and row, 19, are painted here, unlike those of the image. The cut
    // square is 10 x 10, hence the 100 further pixels.
    EXPECT_EQ(countnot(kHalfGrey, 10, 10, 20, 20), 0);
    EXPECT_EQ(changed(), before + 100);
}

TEST_F(DialogDrawTest, FillStylesOfRectangles)
{
    struct Row {
        // fill and pen carry red in the low byte, while the 16-bit pixels have it in the top five
        // bits: 0x0000FF is read back as 0x7C00.
        unsigned style, fill, pen;
        uint16_t inside, edge;
    };
    const Row rows[] = {
        {0, 0x0000FF, 0x0000FF, 0x7C00, 0x7C00},  // equal colours: one colour
        {0, 0x00FF00, 0x000000, 0x03E0, kBlack},  // filled, framed in the pen colour
        {5, 0x00FF00, 0x000000, kWhite, kBlack},  // framed only
        {18, 0x00FF00, 0x000000, kWhite, kWhite}, // nothing
        {300, 0x00FF00, 0x000000, kWhite, kWhite},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.style);
        // The rows share one image, so it is painted white again first; otherwise the rows
        // expecting white would find the previous frame.
        setfillstyle(0, 0xFFFFFF);
        setcolor(0xFFFFFF);
        bar(0, 0, 50, 50);
        setfillstyle(r.style, r.fill);
        setcolor(r.pen);
        bar(10, 10, 20, 20);
        EXPECT_EQ(px(15, 15), r.inside);
        EXPECT_EQ(px(10, 15), r.edge);
        // The far corner is (19, 19) because the rectangle excludes x2 and y2; column 20 is
        // already outside.
        EXPECT_EQ(px(19, 19), r.edge);
        EXPECT_EQ(px(20, 15), kWhite);
    }
}

TEST_F(DialogDrawTest, OvalsAreInscribedTwoPixelsOutAndFilledOnlyInStyleZero)
{
    for (unsigned style : {0u, 5u, 16u}) {
        SCOPED_TRACE(style);
        setfillstyle(0, 0xFFFFFF);
        setcolor(0xFFFFFF);
        bar(0, 0, 50, 50);
        setfillstyle(style, 0x00FF00);
        setcolor(0x000000);
        circle(25, 25, 20);  // the box (15, 15, 35, 35), drawn in (13, 13, 37, 37)
        // The reference is built with Image16's own oval calls and has to start white like the
        // dialog. The frame goes on after the fill, which would otherwise cover it.
        Image16 expect(50, 50);
        const GrRect box{13, 13, 37, 37};
        if (style == 0)
            expect.fillOval(box, expect.bounds(), 0x03E0);
        expect.frameOval(box, expect.bounds(), kBlack);
        int diff = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                diff += px(x, y) != expect.pixel(x, y);
        EXPECT_EQ(diff, 0);
        // Fixed pixels pin the position independently of the reference: column 13 is the left edge
        // of the enlarged box.
        EXPECT_EQ(px(13, 25), kBlack);
        EXPECT_EQ(px(12, 25), kWhite);
    }
}

TEST_F(DialogDrawTest, ClippingIsSetByTheXValuesAndReadsZerosWhenOff)
{
    // Starting from ones shows that the getter writes the zeros. The values joined with | give 0
    // just when none of the four is set.
    int c[4] = {1, 1, 1, 1};
    getgrclipping(&c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0] | c[1] | c[2] | c[3], 0);
    setgrclipping(5, 6, 30, 40);
    getgrclipping(&c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 5);
    EXPECT_EQ(c[3], 40);
    setfillstyle(0, 0);
    setcolor(0);
    bar(0, 0, 50, 50);
    // The clip is 30 - 5 = 25 wide and 40 - 6 = 34 high.
    EXPECT_EQ(changed(), 25 * 34);
    // Equal x values switch the clip off although y runs from 10 to 50, and the y values then read
    // back as zeros too.
    setgrclipping(0, 10, 0, 50);
    getgrclipping(&c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0] | c[1] | c[2] | c[3], 0);
    line(0, 49, 49, 49);
    EXPECT_EQ(px(0, 49), kBlack);
    // A new dialog starts without a clip.
    setgrclipping(5, 6, 30, 40);
    RecordingDialog nested("nested", 20, 20);
    getgrclipping(&c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[2], 0);
}

TEST_F(DialogDrawTest, TranslucentTrianglesAreCutInsideTheBounds)
{
    setfillstyle(0, 0);
    {
        // Without a clip the top bound is 48: the triangle is cut at row 50.
        RecordingDialog tall("tall", 100, 100);
        // The apex is at row 30 and the base at row 70, so the triangle is about 15 pixels wide at
        // row 50, leaving plenty to paint below the cut.
        const short t[2][3] = {{10, 40, 25}, {70, 70, 30}};
        polygontrans(t[0], t[1], 3, 1);
        DialogHost::ImageLock lock(host.dialogs, 1);
        int above = 0, below = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                (y < 50 ? above : below) += lock.image()->pixel(x, y) != kWhite;
        EXPECT_EQ(above, 0);
        EXPECT_GT(below, 100);
    }
    setgrclipping(10, 0, 50, 50);
    // The corner at x = 2 reaches past the clip's left side at 10. Painting starts at column 12,
    // two pixels inside that side.
    const short left[2][3] = {{2, 40, 40}, {25, 5, 45}};
    polygontrans(left[0], left[1], 3, 1);
    EXPECT_EQ(countnot(kWhite, 0, 0, 12, 50), 0);
    EXPECT_GT(countnot(kWhite, 12, 0, 14, 50), 0);
    const int drawn = changed();
    const short beyond[2][3] = {{1, 5, 8}, {10, 30, 20}};
    polygontrans(beyond[0], beyond[1], 3, 1);
    EXPECT_EQ(changed(), drawn);
    const short square[2][4] = {{20, 30, 30, 20}, {20, 20, 30, 30}};
    polygontrans(square[0], square[1], 4, 1);
    EXPECT_EQ(changed(), drawn);
}

TEST_F(DialogDrawTest, PolygonsFillInTheFillColourWithoutFrame)
{
    setcolor(0x000000);
    setfillstyle(0, 0xFF0000);
    const short xs[] = {10, 30, 30, 10}, ys[] = {10, 10, 30, 30};
    // Two points enclose no area and must paint nothing.
    polygon(xs, ys, 2);
    EXPECT_EQ(changed(), 0);
    polygon(xs, ys, 4);
    // The black pen must not show along the edges. Column 30 and row 30 stay out, which gives 20 x
    // 20 = 400 pixels.
    EXPECT_EQ(countnot(0x001F, 10, 10, 30, 30), 0);
    EXPECT_EQ(changed(), 400);
}

TEST_F(DialogDrawTest, TextLinesAndPicturesReachTheServicesOnTheTopmostImage)
{
    RecordingServices services;  // from dialogtesthost.h
    // Longer than the 255 characters that reach the service, so the first recorded call shows the
    // cut.
    const std::string longtext(300, 'a');
    setfontstyle(1);
    macApp->SecDrawString(longtext.c_str(), 3, 4);
    outtextxyvert(6, 7, "up");
    setcolor(0x0000FF);
    antiline(1, 2, 30, 4, 2);
    setgrclipping(0, 0, 20, 20);
    macApp->SecDrawString("x", 0, 0);
    // The last number is the right side of the clip passed along: the image width 50 while no clip
    // is set, 20 after setgrclipping.
    EXPECT_EQ(services.calls[0], "text 255 3 4 style 1 clip 50");
    EXPECT_EQ(services.calls[1], "vert up 6 7");
    EXPECT_EQ(services.calls[2], "anti 1 30 w2 red 255");
    EXPECT_EQ(services.calls[3], "text 1 0 0 style 1 clip 20");
    EXPECT_EQ(getstringwidth(10, "abcd"), 24);
}

TEST_F(DialogDrawTest, StockPicturesAreComposedInsideTheClip)
{
    macApp->DialogDrawPicture(1, 5, 6, 19, 22);
    EXPECT_EQ(changed(), 0) << "no sheet yet";
    const PictureSheet sheet;
    setstockpictures(&sheet);
    // The picture spans columns 5 to 18, wholly outside this clip.
    setgrclipping(30, 30, 50, 50);
    macApp->DialogDrawPicture(1, 5, 6, 19, 22);
    EXPECT_EQ(changed(), 0);
    setgrclipping(0, 0, 0, 0);
    macApp->DialogDrawPicture(1, 5, 6, 19, 22);
    EXPECT_GT(changed(), 20);
    // Equal counts mean that no pixel changed outside the picture's rectangle.
    EXPECT_EQ(changed(), countnot(kWhite, 5, 6, 19, 22));
    // The sheet is a local object, so it is uninstalled before it goes out of scope.
    setstockpictures(nullptr);
}

TEST_F(DialogDrawTest, DrawingGoesToTheTopmostDialogWhateverDeviceWasChosen)
{
    RecordingDialog top("top", 30, 30);
    // Selects the lower dialog's device on purpose; the bar must still land in image 1 and leave
    // image 0 white.
    dialog->SelectGrDevice();
    setfillstyle(0, 0);
    setcolor(0);
    bar(0, 0, 5, 5);
    EXPECT_EQ(changed(), 0);
    DialogHost::ImageLock lock(host.dialogs, 1);
    EXPECT_EQ(lock.image()->pixel(2, 2), kBlack);
}
