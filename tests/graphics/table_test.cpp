// The drawn table: press dispatch, double clicks, border and selection
// drags, keys, hints and the pixels of header, lines and focus frame.
#include "dialogtesthost.h"
#include "engine/keys.h"
#include "ticklink.h"
#include "graphics/table.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

struct CountingTable : BHTable {
    using BHTable::BHTable;
    int DoubleClick(int, int) override { return ++doubles; }
    void HandleClickOnHeader(int column, char) override { headers.push_back(column); }
    int doubles = 0;
    std::vector<int> headers;
};

class TableTest : public DialogDrawingTest<WidgetTestHost, 400, 300> {
protected:
    void SetUp() override
    {
        DialogDrawingTest::SetUp();
        table = std::make_unique<CountingTable>(3, 10, 10, 300, 200);
        table->SetNofLines(50);
    }
    // A press long after the last one, so it cannot make a double click.
    int press(int px, int py, unsigned long* line = nullptr)
    {
        link.ticks += 1000;
        unsigned long dummy;
        return table->CheckClickOnTable(px, py, line ? line : &dummy);
    }
    int offset() const
    {
        int s, o, v;
        table->scrollbar->GetViewProperties(&s, &o, &v);
        return o;
    }
    // y of the middle of display row r with no scrolling.
    static int row(int r) { return 26 + 14 * r + 7; }

    TickLink link;
    std::unique_ptr<CountingTable> table;
};

} // namespace

TEST_F(TableTest, PressesOnTheFrameScrollBarAndBorders)
{
    // The edge is inside: the press is remembered, so a second one there is a double click.
    EXPECT_EQ(press(10, 100), 0);
    EXPECT_EQ(table->CheckClickOnTable(10, 100, nullptr), 5);
    EXPECT_EQ(press(9, 100), 0);
    EXPECT_EQ(table->CheckClickOnTable(9, 100, nullptr), 0);
    // Down arrow scrolls; the thumb answers 0 and the drag comes through OkDrag.
    EXPECT_EQ(press(302, 202), 3);
    EXPECT_EQ(table->FirstRow(), 1);
    table->scrollbar->SetThValue(0);
    EXPECT_EQ(press(302, 60), 0);
    EXPECT_EQ(table->OkDrag(302, 60), 1);
    EXPECT_EQ(table->ProcessDrag(302, 60, 302, 100), 1);
    EXPECT_GT(offset(), 0);
    // A range-capable table answers its range flag.
    EXPECT_EQ(table->ProcessDrop(302, 60, 302, 100), 0);
    EXPECT_EQ(table->scrollbar->dragging, 0);
    // Within 3 pixels of the inner border at 104.67, not at the outer ones.
    for (int px : {102, 107})
        EXPECT_EQ(press(px, 18), 2) << px;
    EXPECT_EQ(table->resizedcol, 1);
    EXPECT_EQ(press(12, 18), 1);
    EXPECT_EQ(table->dragmode, 0);
}

TEST_F(TableTest, ABorderDragStopsTenPixelsFromTheNeighboursFarEdges)
{
    struct Case {
        int to;
        float left, middle;
    } cases[] = {{0, 10, 94.67f + 84.67f}, {60, 50, 139.33f}, {400, 179.33f, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        table->SetNumberOfColumns(3);
        ASSERT_EQ(press(105, 18), 2);
        ASSERT_EQ(table->OkDrag(105, 18), 1);
        EXPECT_EQ(table->ProcessDrag(105, 18, c.to, 18), 1);
        EXPECT_NEAR(table->widths[0] * 284, c.left, 0.05);
        EXPECT_NEAR(table->widths[1] * 284, c.middle, 0.05);
        EXPECT_NEAR(std::accumulate(table->widths.begin(), table->widths.end(), 0.0f), 1.005f, 1e-5);
        // A table with ranges answers whether more than one line is selected.
        EXPECT_EQ(table->ProcessDrop(105, 18, c.to, 18), 0);
        EXPECT_EQ(table->ProcessDrop(105, 18, c.to, 18), 0);
    }
    table->selectionmode = 0;
    table->SetNumberOfColumns(3);
    ASSERT_EQ(press(105, 18), 2);
    EXPECT_EQ(table->ProcessDrop(105, 18, 120, 18), 1);
}

TEST_F(TableTest, HeaderClicksSortAndTheCornerInvertsTheOrder)
{
    EXPECT_EQ(press(150, 18), 1);
    EXPECT_EQ(press(150, 18), 1);
    EXPECT_EQ(table->headers, std::vector<int>{1});
    table->resort = 1;
    EXPECT_EQ(press(150, 18), 1);
    EXPECT_EQ(table->headers, (std::vector<int>{1, 1}));
    EXPECT_EQ(table->sortcolumn, 1);
    // A header press clears the double-click memory.
    EXPECT_EQ(table->CheckClickOnTable(150, 18, nullptr), 1);

    unsigned long line;
    EXPECT_EQ(press(50, row(2), &line), 4);
    EXPECT_EQ(line, 2u);
    EXPECT_EQ(press(300, 18), 1);
    EXPECT_EQ(table->inverted, 1);
    EXPECT_EQ(table->GetSimpleSelection(), 2u);
    // Inverted: line 49 at the top, the arrow keys exchanged.
    EXPECT_EQ(table->GetClickedLine(row(0)), 49 - table->FirstRow());
    EXPECT_EQ(table->HandleKeyDown(KEYUP, 0, 0, 0), 1);
    EXPECT_EQ(table->GetSimpleSelection(), 3u);
    EXPECT_EQ(press(300, 18), 1);
    EXPECT_EQ(table->inverted, 0);
    EXPECT_EQ(table->HandleKeyDown(KEYUP, 0, 0, 0), 1);
    EXPECT_EQ(table->GetSimpleSelection(), 2u);
}

TEST_F(TableTest, EachHeldRangeKeyExtendsTheSelection)
{
    for (const unsigned held : {MODSHIFT, MODCAPSLOCK, MODALT, MODCONTROL}) {
        table = std::make_unique<CountingTable>(3, 10, 10, 300, 200);
        table->SetNofLines(50);
        host.modificator = 0;
        EXPECT_EQ(press(50, row(2)), 4);
        host.modificator = static_cast<unsigned char>(held);
        EXPECT_EQ(press(50, row(5)), 4) << held;
        EXPECT_EQ(table->range, 1) << held;
        EXPECT_EQ(table->selcount, 4) << held;
        EXPECT_EQ(table->selected, 2) << held;
    }
    host.modificator = 0;
}

TEST_F(TableTest, LinePressesSelectAndRangesOnlyGrow)
{
    unsigned long line = 7;
    EXPECT_EQ(press(50, row(3), &line), 4);
    EXPECT_EQ(line, 3u);
    EXPECT_EQ(table->clickedline, 3);
    EXPECT_EQ(press(52, row(3), &line), 4);
    EXPECT_EQ(line, (unsigned long)-1);
    EXPECT_EQ(table->clickedline, 3);

    host.modificator = MODCAPSLOCK;
    EXPECT_EQ(press(50, row(6), &line), 4);
    EXPECT_EQ(table->range, 1);
    EXPECT_EQ(table->selcount, 4);
    EXPECT_EQ(table->selected, 3);
    EXPECT_EQ(press(50, row(5)), 0);  // inside the range
    EXPECT_EQ(press(50, row(1)), 4);  // grows upwards
    EXPECT_EQ(table->selcount, 6);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(table->lineflags[size_t(i)], i >= 1 && i <= 6) << i;

    // Single-selection tables ignore the range modifier.
    table->selectionmode = 0;
    EXPECT_EQ(press(50, row(9)), 0);
    host.modificator = 0;

    // Below the last line, and a table without lines.
    table->SetNofLines(3);
    EXPECT_EQ(press(50, row(5)), 0);
    table->SetNofLines(0);
    EXPECT_EQ(press(50, row(0)), 0);
    EXPECT_EQ(table->HandleKeyDown(KEYDOWN, 0, 0, 0), 0);
    EXPECT_EQ(table->GetClickedLine(row(0)), -1);
}

TEST_F(TableTest, DoubleClicksNeedSixtyTicksAndTwoPixelsEvenAcrossTables)
{
    CountingTable other(3, 10, 10, 300, 200);
    other.SetNofLines(50);
    link.ticks += 1000;
    EXPECT_EQ(other.CheckClickOnTable(50, row(1), nullptr), 4);
    link.ticks += 30;
    EXPECT_EQ(table->CheckClickOnTable(51, row(1) + 1, nullptr), 5);
    link.ticks += 29;
    EXPECT_EQ(table->CheckClickOnTable(50, row(1), nullptr), 5);
    EXPECT_EQ(table->doubles, 2);
    link.ticks += 1;  // 60 ticks after the first press
    EXPECT_EQ(table->CheckClickOnTable(50, row(1), nullptr), 4);
    link.ticks += 10;
    EXPECT_EQ(table->CheckClickOnTable(52, row(1), nullptr), 4);
}

TEST_F(TableTest, DraggingASelectionMarksLinesAndScrollsBelowTheTable)
{
    ASSERT_EQ(press(50, row(2)), 4);
    ASSERT_EQ(table->OkDrag(50, row(2)), 1);
    EXPECT_EQ(table->ProcessDrag(50, row(2), 50, row(5)), 1);
    EXPECT_EQ(table->selcount, 4);
    EXPECT_EQ(table->range, 1);
    // Below the table: one line per movement.
    EXPECT_EQ(table->ProcessDrag(50, row(2), 50, 215), 2);
    EXPECT_EQ(table->FirstRow(), 1);
    EXPECT_EQ(table->ProcessDrag(50, row(2), 50, 215), 2);
    EXPECT_EQ(table->FirstRow(), 2);
    EXPECT_EQ(table->ProcessDrop(50, row(2), 50, 215), 1);
    // Back on the anchor: a single line, the drop says so.
    table->scrollbar->SetThValue(0);
    ASSERT_EQ(press(50, row(2)), 4);
    ASSERT_EQ(press(50, row(2) + 3), 4);
    EXPECT_EQ(table->ProcessDrag(50, row(2), 50, row(4)), 1);
    EXPECT_EQ(table->ProcessDrag(50, row(2), 50, row(2)), 1);
    EXPECT_EQ(table->ProcessDrop(50, row(2), 50, row(2)), 0);
    EXPECT_EQ(table->selcount, 1);
    EXPECT_EQ(table->ProcessDrop(50, row(2), 50, row(2)), 0);
}

TEST_F(TableTest, KeysMoveASingleSelectionIntoView)
{
    EXPECT_EQ(table->HandleKeyDown(KEYDOWN, 0, 0, 0), 0);  // no selection
    table->SetSimpleSelection(12);
    EXPECT_EQ(table->HandleKeyDown(KEYDOWN, 0, 0, 0), 1);
    EXPECT_EQ(table->GetSimpleSelection(), 13u);
    EXPECT_EQ(offset(), 14 * 13 - 156);
    table->SetSimpleSelection(0);
    EXPECT_EQ(table->HandleKeyDown(KEYUP, 0, 0, 0), 1);
    EXPECT_EQ(table->GetSimpleSelection(), 0u);
    EXPECT_EQ(offset(), 0);
    table->SetSimpleSelection(49);
    EXPECT_EQ(table->HandleKeyDown(KEYDOWN, 0, 0, 0), 1);
    EXPECT_EQ(table->GetSimpleSelection(), 49u);
    EXPECT_EQ(table->HandleKeyDown(65, 0, 0, 0), 0);
    // Paging returns 1 and changes no pixel.
    table->Paint();
    const uint16_t before = px(50, row(0));
    const int o = offset();
    EXPECT_EQ(table->HandleKeyDown(KEYPAGEUP, 0, 0, 0), 1);
    EXPECT_LT(offset(), o);
    EXPECT_EQ(px(50, row(0)), before);
    EXPECT_EQ(table->HandleKeyDown(KEYPAGEDOWN, 0, 0, 0), 1);
    // Out of range clears.
    table->SetSimpleSelection((unsigned long)-1);
    EXPECT_EQ(table->selected, -1);
    table->SetSimpleSelection(50);
    EXPECT_EQ(table->selected, -1);
}

TEST_F(TableTest, ClickedLinesColumnsAndHints)
{
    // The first pixel row of line 1 counts for line 0.
    EXPECT_EQ(table->GetClickedLine(40), 0);
    EXPECT_EQ(table->GetClickedLine(41), 1);
    EXPECT_EQ(table->GetClickedCol(50), 0);
    EXPECT_EQ(table->GetClickedCol(150), 1);
    EXPECT_EQ(table->GetClickedCol(305), -1);
    char hint[BHTable::kHintSize];
    table->SetHeaderTitle(0, "Name");
    table->FillHint(50, 18, hint);
    EXPECT_STREQ(hint, "Name");
    table->SetCanSort(1);
    table->FillHint(50, 18, hint);
    EXPECT_STREQ(hint, "Sort by \"Name\"");
    table->FillHint(300, 18, hint);
    EXPECT_STREQ(hint, "Invert sort order");
    table->FillHint(50, 40, hint);
    EXPECT_STREQ(hint, "");
}

TEST_F(TableTest, PixelsOfHeaderLinesAndFocus)
{
    table->SetSimpleSelection(1);
    table->Paint();
    const uint16_t header[] = {0x6B5A, 0x6B5A, 0x6F7B, 0x739C, 0x77BD, 0x7BDE};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(px(60, 13 + i), header[i]) << i;
    EXPECT_EQ(px(80, row(0)), 0x7BDE);
    EXPECT_EQ(px(80, row(1)), 0x5BAD);
    EXPECT_EQ(px(80, row(3)), 0x739C);
    // The corner's red triangle.
    EXPECT_EQ(px(302, 20), 0x7C00);
    // Scrolled by half a line: rows still start at the body's top edge.
    table->scrollbar->SetThValue(7);
    table->Paint();
    // Line 1, the selected one, from the body's top edge on.
    EXPECT_EQ(px(80, 26), 0x5BAD);
    EXPECT_EQ(px(80, 39), 0x5BAD);
    EXPECT_EQ(px(80, 40), 0x7BDE);
    table->PaintFocus(1);
    EXPECT_EQ(px(8, 100), 0x01E0);
    EXPECT_EQ(px(9, 100), 0x01E0);
    table->PaintFocus(0);
    EXPECT_EQ(px(9, 100), 0x5AD6);
    EXPECT_EQ(px(311, 100), 0x5AD6);
}

// A column widened for its texts takes the room from another, which keeps a tenth.
TEST_F(TableTest, AColumnIsWidenedFromAnother)
{
    table->widths = {0.2f, 0.4f, 0.405f};
    const float usable = float(table->w - 16);
    table->WidenColumn(0, 100, 2);
    EXPECT_NEAR(table->widths[0] * usable, 100.0f, 0.5f);
    EXPECT_NEAR(table->widths[0] + table->widths[1] + table->widths[2], 1.005f, 1e-4f);
    table->WidenColumn(0, 50, 2);
    EXPECT_NEAR(table->widths[0] * usable, 100.0f, 0.5f) << "never narrowed";
    table->WidenColumn(1, 1000, 2);
    EXPECT_NEAR(table->widths[2], 0.1f, 1e-4f) << "the donor keeps a tenth";
}
