// The drawn scroll bars on a dialog device: thumb geometry and offsets,
// presses on arrows, track and thumb, drags, the wheel and paging.
#include "dialogtesthost.h"
#include "graphics/scrollbar.h"

#include <gtest/gtest.h>

namespace {

using Picture = WidgetTestHost::Picture;

class ScrollBarTest : public DialogDrawingTest<WidgetTestHost, 300, 300> {
protected:
    // Reads the scroll offset the way an owner of the bar would, in content units, as opposed to
    // thumbpos, which is in pixels along the track.
    static int offset(const BHScrollBar& bar)
    {
        int start, off, shown;
        bar.GetViewProperties(&start, &off, &shown);
        return off;
    }
    // The vertical bar of the examples: (0, 0, 16, 216), a track of 184.
    static BHHScrollBar vertical(int extent) { return BHHScrollBar(0, 0, 16, 216, extent); }
};

} // namespace

TEST_F(ScrollBarTest, ContentThatFitsLeavesTheBarInactive)
{
    // The bar shows 216 units, so an extent up to and including 216 leaves nothing to scroll; 217
    // below is the first that does.
    for (int extent : {0, 100, 216}) {
        SCOPED_TRACE(extent);
        BHHScrollBar bar = vertical(extent);
        EXPECT_EQ(bar.inactive, 1);
        host.pictures.clear();
        bar.Paint();
        // An inactive bar is a single picture over its whole rectangle, without separate arrows or
        // thumb.
        EXPECT_EQ(host.pictures, (std::vector<Picture>{{10, 22, 0, 0, 16, 216}}));
        // One press each on the upper arrow, the track and the lower arrow: an inactive bar must
        // refuse them all.
        for (int y : {5, 100, 210}) {
            EXPECT_EQ(bar.ProcessMouseDown(8, y), 0);
            EXPECT_EQ(bar.OkDrag(8, y), 0);
        }
        bar.HandWheelDelta(-3);
        EXPECT_EQ(offset(bar), 0);
    }
    BHHScrollBar bar = vertical(217);
    EXPECT_EQ(bar.inactive, 0);
    // Too short for its arrows: inactive whatever the content.
    BHHScrollBar stub(0, 0, 16, 30, 5000);
    // The two arrows of 16 need 32 pixels, more than the 30 there are.
    EXPECT_EQ(stub.inactive, 1);
}

TEST_F(ScrollBarTest, ALongContentKeepsAMinimumThumbThatReachesTheLastPage)
{
    BHHScrollBar bar = vertical(100000);
    // In proportion the thumb would be 184 * 216 / 100000 = 0.4 pixels, so it is held at 20 and
    // minthumb is set. Its travel is then 184 - 20 = 164, and the last page must still be reached
    // at its end.
    EXPECT_EQ(bar.thumbsize, 20);
    EXPECT_EQ(bar.minthumb, 1);
    // The thumb spans 16 to 36; a press on it starts a drag.
    EXPECT_EQ(bar.ProcessMouseDown(8, 25), 0);
    // A press on the thumb is not answered by ProcessMouseDown but by OkDrag, which records in
    // grab how far into the thumb the mouse is: 25 - 16 = 9.
    EXPECT_EQ(bar.OkDrag(8, 25), 1);
    EXPECT_EQ(bar.grab, 9);
    EXPECT_EQ(bar.ProcessDrag(25, 150), 1);
    // Subtracting grab keeps the thumb from jumping under the mouse; the track start at 16 goes
    // off as well, which leaves 125.
    EXPECT_FLOAT_EQ(bar.thumbpos, 150 - 16 - 9);
    EXPECT_EQ(bar.ProcessDrag(150, 900), 1);
    EXPECT_EQ(offset(bar), 100000 - 216);
    // The first drop ends the drag. A second drop, or a drag after it, finds none under way and
    // returns 0.
    EXPECT_EQ(bar.ProcessDrop(150, 900), 1);
    EXPECT_EQ(bar.ProcessDrop(150, 900), 0);
    EXPECT_EQ(bar.ProcessDrag(150, 20), 0);
    EXPECT_EQ(bar.OkDrag(8, 5), 0) << "the arrow is not the thumb";
}

TEST_F(ScrollBarTest, SetThValueIsTheInverseOfTheOffset)
{
    for (int extent : {100000, 1000, 217, 5000}) {
        SCOPED_TRACE(extent);
        BHHScrollBar bar = vertical(extent);
        const int last = extent - 216;
        // Takes about a thousand offsets from a long content and every offset from a short one:
        // 99784 / 997 gives steps of 100, while an extent of 217 has just 0 and 1.
        for (int o = 0; o <= last; o += std::max(1, last / 997)) {
            bar.SetThValue(float(o));
            ASSERT_EQ(offset(bar), o);
            const float thumb = bar.thumbpos;
            // Setting the bar to its own offset must not move the thumb by even a float bit, or
            // repeated updates would let it creep. The comparison is therefore exact.
            bar.SetThValue(float(offset(bar)));
            ASSERT_EQ(bar.thumbpos, thumb);
        }
        bar.SetThValue(float(extent * 2));
        EXPECT_EQ(offset(bar), last);
    }
}

TEST_F(ScrollBarTest, ArrowsStepAndAskForRepeat)
{
    BHHScrollBar bar = vertical(1000);
    // Steps are kept in track pixels: ten content units are 1.84 pixels, and a page of 216 units
    // is 39.744, the same as the thumb's length.
    const float step = 10.0f * 184 / 1000, page = 184.0f * 216 / 1000;
    EXPECT_FLOAT_EQ(bar.arrowstep, step);
    EXPECT_FLOAT_EQ(bar.pagestep, page);
    // At the start the up arrow still answers, without asking for repeat.
    EXPECT_EQ(bar.ProcessMouseDown(8, 5), 1);
    EXPECT_EQ(host.dialogs.dialogmousecanrepeat, 0);
    EXPECT_EQ(bar.thumbpos, 0);
    host.pictures.clear();
    // Taken as a difference, so that pumps from before this press do not count.
    const int pumps = host.pumps;
    EXPECT_EQ(bar.ProcessMouseDown(8, 210), 1);
    EXPECT_EQ(host.dialogs.dialogmousecanrepeat, 1);
    EXPECT_FLOAT_EQ(bar.thumbpos, step);
    EXPECT_EQ(host.pumps - pumps, 3);
    ASSERT_FALSE(host.pictures.empty());
    EXPECT_EQ(host.pictures[0], (Picture{10, 12, 0, 200, 16, 216})) << "the pressed arrow first";
    EXPECT_EQ(host.pictures.back().number, 20) << "then the whole bar, released";
    // Cleared by hand, so that the 1 seen below can come just from the next press.
    host.dialogs.dialogmousecanrepeat = 0;
    EXPECT_EQ(bar.ProcessMouseDown(8, 5), 1);
    EXPECT_EQ(host.dialogs.dialogmousecanrepeat, 1);
    EXPECT_EQ(bar.thumbpos, 0);
    // Outside the bar, and in the size-box gap.
    EXPECT_EQ(bar.ProcessMouseDown(20, 100), 0);
    bar.sizebox = 1;
    // The arrow positions are derived values and have to be worked out again after sizebox
    // changes. The lower arrow moves from 200..216 to 184..200, which leaves 205 in the gap and
    // 195 on the arrow.
    bar.CalcCoeffs();
    EXPECT_EQ(bar.ProcessMouseDown(8, 205), 0);
    EXPECT_EQ(bar.ProcessMouseDown(8, 195), 1) << "the second arrow moved up by the gap";
}

TEST_F(ScrollBarTest, HoldingTheTrackPagesUntilTheThumbReachesTheMouse)
{
    BHHScrollBar bar = vertical(1000);
    const float page = bar.pagestep;
    host.dialogs.dialogmousecanrepeat = 0;
    EXPECT_EQ(bar.ProcessMouseDown(8, 190), 1);
    EXPECT_EQ(host.dialogs.dialogmousecanrepeat, 1);
    EXPECT_FLOAT_EQ(bar.thumbpos, page);
    int pages = 1;
    // Each call stands for one repeat of a held button, and the loop ends when the thumb lies
    // under the mouse. Three pages put it at 119.2, ending at 175, short of 190; the fourth is cut
    // to the last position, 144.256, where it covers 160 to 200.
    while (bar.ProcessMouseDown(8, 190) == 1)
        ++pages;
    const float lead = 16 + bar.thumbpos;
    EXPECT_LE(lead, 190);
    EXPECT_GE(lead + bar.thumbsize, 190);
    EXPECT_EQ(pages, 4);
    EXPECT_EQ(bar.ProcessMouseDown(8, 20), 1) << "a page back up";
}

TEST_F(ScrollBarTest, PagingTheWheelAndHiding)
{
    BHHScrollBar bar = vertical(1000);
    host.pictures.clear();
    // 0 pages forward and 1 pages back.
    bar.ProcessPaging(0);
    EXPECT_FLOAT_EQ(bar.thumbpos, bar.pagestep);
    EXPECT_TRUE(host.pictures.empty()) << "paging leaves the painting to the owner";
    const float before = bar.thumbpos;
    // A positive wheel delta moves towards the start by one arrow step per notch, and a large
    // negative one stops at the end of the track.
    bar.HandWheelDelta(1);
    EXPECT_FLOAT_EQ(bar.thumbpos, before - bar.arrowstep);
    EXPECT_FALSE(host.pictures.empty());
    bar.HandWheelDelta(-100);
    EXPECT_FLOAT_EQ(bar.thumbpos, 184 - bar.thumbsize);
    bar.ProcessPaging(1);
    EXPECT_FLOAT_EQ(bar.thumbpos, 184 - bar.thumbsize - bar.pagestep);
    host.pictures.clear();
    // A hidden bar ignores the wheel, presses and painting, and keeps its thumb position for when
    // it is shown again.
    bar.visible = 0;
    const float hidden = bar.thumbpos;
    bar.HandWheelDelta(2);
    bar.Paint();
    EXPECT_EQ(bar.thumbpos, hidden);
    EXPECT_EQ(bar.ProcessMouseDown(8, 5), 0);
    EXPECT_EQ(bar.OkDrag(8, 30), 0);
    EXPECT_TRUE(host.pictures.empty());
}

TEST_F(ScrollBarTest, APaintedBarShowsItsParts)
{
    BHHScrollBar bar = vertical(1000);
    bar.SetThValue(100);
    host.pictures.clear();
    bar.Paint();
    // Offset 100 puts the thumb at 18.4, so it is painted from 34 to 74 after truncation. It comes
    // last in the list because it lies on top of the track.
    const int lead = int(16 + bar.thumbpos), end = int(16 + bar.thumbpos + bar.thumbsize);
    EXPECT_EQ(host.pictures, (std::vector<Picture>{{10, 21, 0, 16, 16, 200},
                                                   {10, 8, 0, 0, 16, 16},
                                                   {10, 11, 0, 200, 16, 216},
                                                   {10, 20, 0, lead, 16, end}}));
}

TEST_F(ScrollBarTest, MovingTheBarKeepsTheThumbsFraction)
{
    BHHScrollBar bar = vertical(2000);
    bar.SetThValue(900);
    // The position is kept as a share of the track, not in pixels: 900 of 2000 is 0.45, which is
    // 82.8 on the old track of 184 and 172.8 on the new one of 416 - 32 = 384.
    const float fraction = bar.thumbpos / 184;
    bar.SetPosition(0, 0, 16, 416);
    EXPECT_NEAR(bar.thumbpos / 384, fraction, 1e-5);
    int start, off, shown;
    bar.GetViewProperties(&start, &off, &shown);
    EXPECT_EQ(shown, 416);
    bar.MoveTo(40, 50);
    bar.GetViewProperties(&start, &off, &shown);
    EXPECT_EQ(start, 50);
    EXPECT_EQ(shown, 416);
    // Moving keeps the size, so the right edge is 40 + 16.
    EXPECT_EQ(bar.x2, 56);
}

TEST_F(ScrollBarTest, TheHorizontalBarIsTheVerticalOneTurned)
{
    BHWScrollBar bar(0, 0, 216, 16, 1000);
    EXPECT_FLOAT_EQ(bar.thumbsize, 184.0f * 216 / 1000);
    bar.SetThValue(100);
    host.pictures.clear();
    bar.Paint();
    const int lead = int(16 + bar.thumbpos), end = int(16 + bar.thumbpos + bar.thumbsize);
    // The bar has its own picture numbers, and its thumb is placed one pixel lower than the track,
    // from 1 to 17.
    EXPECT_EQ(host.pictures, (std::vector<Picture>{{10, 24, 16, 0, 200, 16},
                                                   {10, 17, 0, 0, 16, 16},
                                                   {10, 14, 200, 0, 216, 16},
                                                   {10, 23, lead, 1, end, 17}}));
    const float before = bar.thumbpos;
    EXPECT_EQ(bar.ProcessMouseDown(5, 8), 1);
    EXPECT_FLOAT_EQ(bar.thumbpos, before - bar.arrowstep);
    // The step back moved the thumb by less than two pixels, so a point 3 past its old leading
    // edge is still on it.
    EXPECT_EQ(bar.OkDrag(lead + 3, 8), 1);
    EXPECT_EQ(bar.ProcessDrag(0, 1000), 1);
    EXPECT_EQ(offset(bar), 1000 - 216);
    BHWScrollBar fits(0, 0, 216, 16, 0);
    host.pictures.clear();
    fits.Paint();
    EXPECT_EQ(host.pictures, (std::vector<Picture>{{10, 25, 0, 0, 216, 16}}));
    // An inactive bar heeds sizebox at the next Paint, without CalcCoeffs: the picture ends at 216
    // - 16 = 200.
    fits.sizebox = 1;
    host.pictures.clear();
    fits.Paint();
    EXPECT_EQ(host.pictures, (std::vector<Picture>{{10, 25, 0, 0, 200, 16}}));
}
