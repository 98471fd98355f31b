// The grids: pixel-wide columns and their border drags, both scroll bars,
// cell presses, and the spreadsheet's cell selection, keys and drags.
#include "dialogtesthost.h"
#include "engine/keys.h"
#include "ticklink.h"
#include "graphics/grids.h"
#include "graphics/grpixels.h"

#include <gtest/gtest.h>

namespace {

// A sheet whose cell hooks count their calls. Copy and paste give fixed answers, and editresult
// lets a test choose what an edit reports, so the tests can tell a hook's answer from the key
// handler's own.
struct Sheet : BHSpreadSheet {
    using BHSpreadSheet::BHSpreadSheet;
    char CopyCell() override { return ++copies, 1; }
    char PasteCell() override { return ++pastes, 0; }
    char EditCell() override { return ++edits, editresult; }
    int DoubleClick(int, int) override { return ++doubles; }
    int copies = 0, pastes = 0, edits = 0, doubles = 0;
    char editresult = 0;
};

// The helpers turn rows and columns into pixels, and press() keeps presses apart in time. The
// answer of a press names the part that was hit: 6 is a cell, 1 the corner, 3 and 5 the arrows of
// the two scroll bars.
class GridTest : public DialogDrawingTest<WidgetTestHost, 400, 300> {
protected:
    // Rows of the table part start at 26; columns of 100 from 10.
    static int rowy(int r) { return 26 + 14 * r + 7; }
    // This holds for unscrolled columns of the default width; after a scroll or a border drag a
    // test has to give its own x.
    static int colx(int c) { return 10 + 100 * c + 50; }
    int press(BHTable& t, int px, int py)
    {
        // Without this step two presses at one spot could count as a double click, which happens
        // at a distance of 20 ticks below.
        link.ticks += 1000;
        return t.CheckClickOnTable(px, py, nullptr);
    }
    static int hoffset(const BHFullTable& g)
    {
        // The call fills three values; the second is the scroll offset in pixels.
        int s, o, v;
        g.hscrollbar->GetViewProperties(&s, &o, &v);
        return o;
    }
    TickLink link;
};

} // namespace

TEST_F(GridTest, ColumnBordersDragAndTheExtentFollowsAtTheDrop)
{
    BHFullTable grid(3, 10, 10, 300, 216);
    grid.SetNofLines(30);
    // The horizontal scroll bar takes 16 of the 216 pixels of height.
    EXPECT_EQ(grid.h, 200);
    // The extent is the sum of the widths plus 10: 3 * 100 + 10.
    EXPECT_EQ(grid.hscrollbar->extent, 310);
    // The first border is at 10 + 100 = 110, and a press one pixel beside it still catches it. The
    // answer 2 means a border drag, where a cell drag answers 1.
    ASSERT_EQ(grid.OkDrag(111, 18), 2);
    EXPECT_EQ(grid.draggedborder, 1);
    // The width follows the pointer at once, 50 - 10 = 40, but the extent stays at 310 until the
    // drop.
    EXPECT_EQ(grid.ProcessDrag(111, 18, 50, 18), 1);
    EXPECT_EQ(grid.widths[0], 40);
    EXPECT_EQ(grid.hscrollbar->extent, 310);
    // The pointer would leave a width of 2, so the smallest width of 8 applies.
    EXPECT_EQ(grid.ProcessDrag(111, 18, 12, 18), 1);
    EXPECT_EQ(grid.widths[0], 8);
    // 60 - 10 = 50, and the extent becomes 50 + 100 + 100 + 10 = 260.
    EXPECT_EQ(grid.ProcessDrop(111, 18, 60, 18), 1);
    EXPECT_EQ(grid.widths[0], 50);
    EXPECT_EQ(grid.hscrollbar->extent, 260);
    // The right border of the last column, once it lies inside the view.
    grid.widths = {50, 50, 50};
    // The widths were set directly, so the view has to be worked out again before borders are
    // looked up. They now lie at 60, 110 and 160.
    grid.CalcViewWidth();
    EXPECT_EQ(grid.OkDrag(135, 18), 0);
    ASSERT_EQ(grid.OkDrag(161, 18), 2);
    EXPECT_EQ(grid.draggedborder, 3);
    // The third column starts at 110, so the drop at 200 makes it 90 wide.
    EXPECT_EQ(grid.ProcessDrop(161, 18, 200, 18), 1);
    EXPECT_EQ(grid.widths[2], 90);
    EXPECT_EQ(grid.hscrollbar->extent, 200);
}

TEST_F(GridTest, PressesOnCornerBarsAndCells)
{
    BHFullTable grid(3, 10, 10, 300, 216);
    grid.SetNofLines(30);
    // The corner above the vertical scroll bar flips the row order, and a second press flips it
    // back.
    EXPECT_EQ(press(grid, 300, 18), 1);
    EXPECT_EQ(grid.inverted, 1);
    EXPECT_EQ(press(grid, 300, 18), 1);
    EXPECT_EQ(grid.inverted, 0);
    EXPECT_EQ(press(grid, 302, 200), 3);
    // The arrow press above scrolled the rows; going back to 0 lets rowy() hold again.
    grid.scrollbar->SetThValue(0);
    EXPECT_EQ(press(grid, 286, 218), 5);
    EXPECT_NEAR(hoffset(grid), 20, 1);
    // Scrolled about 20 pixels: column 1 now spans about 90 to 190.
    EXPECT_EQ(press(grid, 95, rowy(2)), 6);
    EXPECT_EQ(grid.clickedcol, 1);
    EXPECT_EQ(grid.clickedrow, 2);
    // This y lies far below the grid. A miss also clears the clicked column, so no old cell
    // remains marked.
    EXPECT_EQ(press(grid, 150, 100 + 14 * 30), 0);
    EXPECT_EQ(grid.clickedcol, -1);
    grid.SetNofLines(3);
    // Row 5 is inside the view, but with three lines nothing is there to press.
    EXPECT_EQ(press(grid, 150, rowy(5)), 0);
    // Lines count from 0, so 3 is one past the last.
    EXPECT_EQ(grid.CenterOnLine(3), 0);
    EXPECT_EQ(grid.CenterOnLine(2), 1);
}

TEST_F(GridTest, SpreadsheetSelectsCellsAndRectangles)
{
    Sheet s(3, 10, 10, 300, 232);
    s.SetNofLines(10);
    // The spreadsheet gives up 32 pixels of height, 16 more than the plain grid.
    EXPECT_EQ(s.h, 200);
    EXPECT_EQ(press(s, colx(1), rowy(0)), 6);
    EXPECT_EQ(s.selstate, 1);
    // With extend set, a press keeps the anchor and moves the other corner. From (1, 0) to (0, 2)
    // the corners are put in order, so the first column is 0 and the last is 1.
    s.extend = 1;
    EXPECT_EQ(press(s, colx(0), rowy(2)), 6);
    EXPECT_EQ(s.selstate, 2);
    EXPECT_EQ((std::vector<int>{s.firstcol, s.firstrow, s.lastcol, s.lastrow}), (std::vector<int>{0, 0, 1, 2}));
    EXPECT_TRUE(s.IsCellSelected(1, 2));
    EXPECT_FALSE(s.IsCellSelected(2, 2));
    // Back on the anchor: one cell.
    s.extend = 0;
    EXPECT_EQ(press(s, colx(1), rowy(0)), 6);
    s.extend = 1;
    // Three pixels lower is still the same cell, so extending onto the anchor gives state 1 again,
    // not a rectangle of one cell.
    EXPECT_EQ(press(s, colx(1), rowy(0) + 3), 6);
    EXPECT_EQ(s.selstate, 1);
    EXPECT_TRUE(s.IsCellSelected(1, 0));
    EXPECT_FALSE(s.IsCellSelected(1, 1));
}

TEST_F(GridTest, SpreadsheetKeysMoveExtendCopyPasteAndEdit)
{
    Sheet s(3, 10, 10, 300, 232);
    s.SetNofLines(4);
    EXPECT_EQ(s.HandleKeyDown(KEYRIGHT, 0, 0, 0), 0);  // nothing selected
    // The key answers 0 though CopyCell gave 1, and paste answers 1 though PasteCell gave 0, so
    // the hooks' answers are not passed on. Both hooks run even with nothing selected.
    EXPECT_EQ(s.HandleKeyDown('c', MODCONTROL, 0, 0), 0);
    EXPECT_EQ(s.HandleKeyDown('V', MODMETA, 0, 0), 1);
    EXPECT_EQ(s.copies, 1);
    EXPECT_EQ(s.pastes, 1);
    ASSERT_EQ(press(s, colx(0), rowy(0)), 6);
    // Arrows with a modifier extend, even to a single cell.
    EXPECT_EQ(s.HandleKeyDown(KEYLEFT, MODSHIFT, 0, 0), 1);
    // Column 0 has nothing to its left, so the rectangle still covers one cell, yet the state is
    // already 2.
    EXPECT_EQ(s.selstate, 2);
    EXPECT_EQ(s.HandleKeyDown(KEYDOWN, MODSHIFT, 0, 0), 1);
    EXPECT_EQ(s.HandleKeyDown(KEYRIGHT, MODSHIFT, 0, 0), 1);
    EXPECT_EQ((std::vector<int>{s.firstcol, s.firstrow, s.lastcol, s.lastrow}), (std::vector<int>{0, 0, 1, 1}));
    // A plain arrow collapses to the first cell; the edges stop it.
    EXPECT_EQ(s.HandleKeyDown(KEYUP, 0, 0, 0), 1);
    EXPECT_EQ(s.selstate, 1);
    EXPECT_EQ(s.firstrow, 0);
    // Five steps over three columns run into the last one, 2; the same five steps down stop at row
    // 3 of four.
    for (int i = 0; i < 5; ++i)
        s.HandleKeyDown(KEYRIGHT, 0, 0, 0);
    EXPECT_EQ(s.firstcol, 2);
    for (int i = 0; i < 5; ++i)
        s.HandleKeyDown(KEYDOWN, 0, 0, 0);
    EXPECT_EQ(s.firstrow, 3);
    // Return answers what the edit did.
    EXPECT_EQ(s.HandleKeyDown(KEYRETURN, 0, 0, 0), 0);
    s.editresult = 1;
    EXPECT_EQ(s.HandleKeyDown(KEYRETURN, 0, 0, 0), 1);
    EXPECT_EQ(s.edits, 2);
}

TEST_F(GridTest, SpreadsheetDoubleClicksAndDragsThatRunThePressTest)
{
    Sheet s(3, 10, 10, 300, 232);
    s.SetNofLines(30);
    // The clock is moved by hand here because press() would put the two presses too far apart for
    // a double click.
    link.ticks += 1000;
    EXPECT_EQ(s.CheckClickOnTable(colx(0), rowy(1), nullptr), 6);
    link.ticks += 20;
    // One pixel and 20 ticks away still counts as the same spot, and the press answers 5 instead
    // of 6.
    EXPECT_EQ(s.CheckClickOnTable(colx(0) + 1, rowy(1), nullptr), 5);
    EXPECT_EQ(s.doubles, 1);
    // A drag across cells makes a rectangle.
    link.ticks += 1000;
    // After a long enough pause the same cell takes a plain press, which becomes the anchor of the
    // drag.
    ASSERT_EQ(s.CheckClickOnTable(colx(0), rowy(1), nullptr), 6);
    EXPECT_EQ(s.OkDrag(colx(0), rowy(1)), 1);
    EXPECT_EQ(s.ProcessDrag(colx(0), rowy(1), colx(1), rowy(3)), 1);
    EXPECT_EQ((std::vector<int>{s.selstate, s.lastcol, s.lastrow}), (std::vector<int>{2, 1, 3}));
    // Over the corner the order flips; over the down arrow the grid scrolls.
    EXPECT_EQ(s.ProcessDrag(colx(0), rowy(1), 300, 18), 0);
    EXPECT_EQ(s.inverted, 1);
    EXPECT_EQ(s.ProcessDrag(colx(0), rowy(1), 302, 200), 0);
    // A drag held over the arrow scrolls by one row and extends no selection, hence the answer 0.
    EXPECT_EQ(s.FirstRow(), 1);
    EXPECT_EQ(s.ProcessDrop(colx(0), rowy(1), colx(1), rowy(1)), 1);
}

TEST_F(GridTest, GridPaintsCellsHeaderAndTheSquareBetweenTheBars)
{
    BHFullTable grid(3, 10, 10, 300, 216);
    grid.SetNofLines(30);
    grid.Paint();
    EXPECT_EQ(px(60, rowy(0)), grpixel(0xA0A0FF));
    EXPECT_EQ(px(60, 10 + 3), grpixel(0xD0D0D0));
    grid.widths = {50, 50, 50};
    grid.Paint();
    // The columns now end at 160, so x = 250 must be painted white in the rows and in the header,
    // over what the first paint left there.
    EXPECT_EQ(px(250, rowy(0)), grpixel(0xFFFFFF));
    EXPECT_EQ(px(250, 18), grpixel(0xFFFFFF));
}
