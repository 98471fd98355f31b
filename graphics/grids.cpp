/*
 * Two grids built on the drawn table: one with a pixel width per column and a horizontal scroll
 * bar, and one that adds a cell selection. Painting, press tests and border drags take their
 * column edges from CellLeft and the widths, so they agree after scrolling. OkDrag decides what a
 * movement would drag and remembers a caught column border, which ProcessDrag and ProcessDrop then
 * move. The spreadsheet lets the grid deal with its scroll bars and borders first and changes the
 * selection only for what is left.
 */
#include "graphics/grids.h"

#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/shellhost.h"
#include "graphics/clipscope.h"
#include "graphics/grlink.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The double-click memory of the spreadsheets, apart from the tables'.
uint32_t sheettick = 0;
// Starts far outside the window, so the first press finds no partner. Being file-level, this
// memory is shared by all spreadsheets.
int sheetx = -500, sheety = -500;

} // namespace

BHFullTable::BHFullTable(int columns_, int x_, int y_, int w_, int h_) : BHTable(columns_, x_, y_, w_, h_ - 16)
{
    // h is the table part here, without the 16 pixels taken off above: of 200 pixels the table
    // gets 184 and this bar the last 16. The bar ends kBar short of the right edge, where Paint
    // puts a placard in the corner.
    hscrollbar = std::make_unique<BHWScrollBar>(x, y + h, x + w - kBar, y + h + 16, 2000);
    hscrollbar->SetIncrement(20);
    std::fill(widths.begin(), widths.end(), 100.0f);
    CalcViewWidth();
}

BHFullTable::~BHFullTable() = default;

// Call it after changing widths, or the horizontal bar keeps the old extent. Widths adding up to
// 300 give a view size of 310.
void BHFullTable::CalcViewWidth()
{
    float sum = 0;
    for (float wd : widths)
        sum += wd;
    hscrollbar->SetViewSize(int(sum + 10));
}

void BHFullTable::Resize(int x_, int y_, int w_, int h_)
{
    BHTable::Resize(x_, y_, w_, h_ - 16);
    if (hscrollbar)
        hscrollbar->SetPosition(x, y + h, x + w - kBar, y + h + 16);
}

int BHFullTable::HorzOffset() const
{
    int start, offset, shown;
    hscrollbar->GetViewProperties(&start, &offset, &shown);
    return offset;
}

// With c equal to columns the result is the right edge of the last column. Example: x 10, scrolled
// by 30, widths of 100: column 2 starts at 10 - 30 + 200 = 180.
float BHFullTable::CellLeft(int c) const
{
    float e = float(x - HorzOffset());
    for (int i = 0; i < c && i < columns; ++i)
        e += widths[size_t(i)];
    return e;
}

void BHFullTable::HandWheelDelta(int delta)
{
    scrollbar->HandWheelDelta(delta);
    PaintFullBody();
}

void BHFullTable::Paint()
{
    MyDrawPlacard(x + w - kBar, y + h, x + w, y + h + 16, 0);
    {
        ClipScope clip(x, y, x + w, y + h);
        setcolor(0xB0B0B0);
        setfillstyle(transparent && lines == 0 ? 15 : 0, 0xFFFFFF);
        bar(x, y, x + w - 15, y + kHeader);
        PaintFullBody();
    }
    PaintFullHeader();
    scrollbar->Paint();
    hscrollbar->Paint();
}

void BHFullTable::PaintFullBody()
{
    ClipScope clip(x, y, x + w - kBar, y + h);
    setcolor(0xFFFFFF);
    setfillstyle(transparent && lines == 0 ? 15 : 0, 0xFFFFFF);
    bar(x, y + kHeader, x + w - 15, y + h);
    const int first = FirstRow();
    const float start = CellLeft(0);
    for (int r = first; r < lines; ++r) {
        const int top = y + kHeader + kLine * (r - first);
        if (top >= y + h)
            break;
        const int d = DataLine(r);
        float e = start;
        for (int c = 0; c < columns; ++c) {
            const float wd = widths[size_t(c)];
            if (e >= float(x + w))
                break;
            // A cell's right edge is truncated from the same sum as its neighbour's left edge, so
            // fractional widths leave no gap. Columns wholly left of pixel 0 are skipped; the clip
            // cuts whatever lies left of x.
            if (e + wd > 0)
                DrawOneCellBody(int(e), top, int(e + wd), top + kLine, d, c);
            e += wd;
        }
        if (e < float(x + w - kBar)) {
            setcolor(0xFFFFFF);
            setfillstyle(0, 0xFFFFFF);
            bar(int(e + 1), top, x + w - kBar, top + kLine);
        }
    }
}

void BHFullTable::PaintFullHeader()
{
    ClipScope clip(x, y, x + w, y + h);
    float e = CellLeft(0);
    for (int c = 0; c < columns; ++c) {
        const float wd = widths[size_t(c)];
        if (wd != 0 && e + wd > 0 && e < float(x + w))
            PaintOneHeaderCell(int(e), y, int(e + wd), y + kHeader, cansort && c == sortcolumn, short(c));
        e += wd;
    }
    if (e < float(x + w - kBar)) {
        setcolor(0xFFFFFF);
        setfillstyle(0, 0xFFFFFF);
        bar(int(e), y, x + w - kBar, y + kHeader);
    }
    // The square above the vertical bar, drawn as column -1; a press there flips inverted in
    // CheckClickOnTable.
    PaintOneHeaderCell(x + w - kBar, y, x + w, y + kHeader, 0, -1);
}

void BHFullTable::DrawOneCellBody(int x1, int y1, int x2, int y2, int line, int column)
{
    setcolor(0x0000FF);
    setfillstyle(0, 0xA0A0FF);
    bar(x1, y1, x2, y2);
    char text[48];
    snprintf(text, sizeof text, "(%d,%d)", line, column);
    setcolor(0x000000);
    macApp->SecDrawString(text, x1 + 2, y1 + 4);
}

int BHFullTable::CheckClickOnTable(int px, int py, unsigned long* line)
{
    (void)line;
    clickedcol = clickedrow = -1;
    borderdrag = 0;
    if (x + w - kBar < px && px < x + w && y < py && py < y + kHeader) {
        inverted = !inverted;
        Paint();
        return kTableHeader;
    }
    if (scrollbar->ProcessMouseDown(px, py))
        return kTableScrolled;
    if (hscrollbar->ProcessMouseDown(px, py))
        return kGridHorzScrolled;
    if (x < px && px < x + w - kBar && y + kHeader < py && py < y + h) {
        const int r = FirstRow() + (py - (y + kHeader)) / kLine;
        if (r < 0 || r >= lines)
            return kTableNothing;
        // clickedrow receives this data line, not the screen row r, so its users need not know the
        // scroll position.
        const int d = DataLine(r);
        float e = CellLeft(0);
        for (int c = 0; c < columns; ++c) {
            const float wd = widths[size_t(c)];
            // Both comparisons are strict: with edges at 100 and 200, presses from 101 to 199 hit
            // the cell, and one on an edge misses it.
            if (e < float(px) && float(px) < e + wd) {
                clickedcol = c;
                clickedrow = d;
                return kGridCell;
            }
            e += wd;
        }
    }
    return kTableNothing;
}

int BHFullTable::DoubleClick(int, int) { return 0; }

char BHFullTable::OkDrag(int px, int py)
{
    borderdrag = 0;
    if (y < py && py < y + kHeader) {
        // A border is caught from up to 2 pixels on either side: an edge at 200 takes 198 to 202.
        const auto near = [&](float edge) { return std::abs(px - int(edge)) < 3; };
        float e = CellLeft(0);
        for (int c = 0; c < columns; ++c) {
            const float right = e + widths[size_t(c)];
            // Border c is the left edge of column c and resizes column c - 1, so the left edge of
            // column 0 is not offered. The right edge of the last column is tested after the loop.
            if (c >= 1 && right > 0 && e < float(x + w - kBar) && near(e)) {
                borderdrag = 1;
                draggedborder = c;
                return 2;
            }
            e = right;
        }
        if (columns >= 1 && e > 0 && e < float(x + w - kBar) && near(e)) {
            borderdrag = 1;
            draggedborder = columns;
            return 2;
        }
        return 0;
    }
    if (char r = scrollbar->OkDrag(px, py))
        return r;
    return hscrollbar->OkDrag(px, py);
}

char BHFullTable::ProcessDrag(int x0, int y0, int px, int py)
{
    if (borderdrag && draggedborder >= 1 && draggedborder <= columns) {
        const int k = draggedborder - 1;
        // The width follows from the mouse position, not from the distance moved: with CellLeft(k)
        // at 120, px 190 gives 70, while px 100 gives -20, which is raised to 8. The scroll extent
        // stays as it is until ProcessDrop recalculates it.
        widths[size_t(k)] = std::max(float(px) - CellLeft(k), 8.0f);
        Paint();
        return 1;
    }
    char moved = scrollbar->ProcessDrag(y0, py);
    if (!scrollbar->dragging)
        moved = hscrollbar->ProcessDrag(x0, px);
    if (!moved)
        return 0;
    Paint();
    return 1;
}

char BHFullTable::ProcessDrop(int x0, int y0, int px, int py)
{
    if (borderdrag && draggedborder >= 1 && draggedborder <= columns) {
        const int k = draggedborder - 1;
        widths[size_t(k)] = std::max(float(px) - CellLeft(k), 8.0f);
        CalcViewWidth();
        Paint();
        return 1;
    }
    // Read before the drop, which may clear the flag; otherwise the horizontal bar's answer could
    // replace the vertical one's.
    const bool vertical = scrollbar->dragging;
    char moved = scrollbar->ProcessDrop(y0, py);
    if (!vertical)
        moved = hscrollbar->ProcessDrop(x0, px);
    if (!moved)
        return 0;
    Paint();
    return 1;
}

char BHFullTable::CenterOnLine(int target)
{
    if (target < 0 || target >= lines)
        return 0;
    int start, offset, shown;
    scrollbar->GetViewProperties(&start, &offset, &shown);
    const int o = offset % kLine ? offset - kLine : offset;
    // The furthest a row's top may lie below the top of the view without scrolling. With room 200
    // and offset 0, a row whose top is at 260 asks for offset 60.
    const int room = h - 44;
    const int p = inverted ? lines - 1 - target : target;
    const bool above = inverted ? o >= kLine * p : o > kLine * (p - 1);
    if (above)
        scrollbar->SetThValue(float(kLine * p));
    else if (kLine * p - offset > room)
        scrollbar->SetThValue(float(kLine * p - room));
    return 1;
}

// --- the spreadsheet ---

BHSpreadSheet::BHSpreadSheet(int columns_, int x_, int y_, int w_, int h_) : BHFullTable(columns_, x_, y_, w_, h_ - 16) {}

char BHSpreadSheet::IsCellSelected(int column, int row) const
{
    if (selstate == 1)
        return column == firstcol && row == firstrow;
    if (selstate == 2)
        return firstcol <= column && column <= lastcol && firstrow <= row && row <= lastrow;
    return 0;
}

char BHSpreadSheet::GetClickedCell(int px, int py, int* column, int* row)
{
    // Names the grid's version explicitly: the virtual one would also change the selection and
    // could report a double click.
    if (BHFullTable::CheckClickOnTable(px, py, nullptr) != kGridCell)
        return 0;
    *column = clickedcol;
    *row = clickedrow;
    return 1;
}

// Sorts each axis on its own: corners (3, 5) and (1, 7) become columns 1 to 3 and rows 5 to 7.
void BHSpreadSheet::Normalise()
{
    if (firstcol > lastcol)
        std::swap(firstcol, lastcol);
    if (firstrow > lastrow)
        std::swap(firstrow, lastrow);
}

int BHSpreadSheet::CheckClickOnTable(int px, int py, unsigned long* line)
{
    const int r = BHFullTable::CheckClickOnTable(px, py, line);
    if (r != kGridCell)
        return r;
    // The owner must set extend before passing on the press. An extending press leaves the
    // double-click memory untouched.
    if (selstate && extend == 1) {
        selstate = 2;
        lastcol = clickedcol, lastrow = clickedrow;
        Normalise();
        if (firstcol == lastcol && firstrow == lastrow)
            selstate = 1;
        return kGridCell;
    }
    const uint32_t now = grapplink().TickCount();
    // A partner press is less than 60 ticks (one second) old and at most 1 pixel away in each
    // direction. The unsigned difference stays right when the counter wraps. A double click does
    // not renew the memory, so a third quick press is measured against the first again.
    if (uint32_t(now - sheettick) < 60 && std::abs(px - sheetx) < 2 && std::abs(py - sheety) < 2) {
        DoubleClick(px, py);
        return kTableDoubleClick;
    }
    sheettick = now;
    sheetx = px, sheety = py;
    firstcol = clickedcol, firstrow = clickedrow;
    selstate = 1;
    return kGridCell;
}

int BHSpreadSheet::DoubleClick(int, int) { return 0; }

char BHSpreadSheet::OkDrag(int px, int py)
{
    if (char r = BHFullTable::OkDrag(px, py))
        return r;
    int c, row;
    return selstate && GetClickedCell(px, py, &c, &row) ? 1 : 0;
}

char BHSpreadSheet::DragSelection(int px, int py)
{
    int c, row;
    if (!selstate || !GetClickedCell(px, py, &c, &row))
        return 0;
    selstate = 2;
    lastcol = c, lastrow = row;
    Normalise();
    if (firstcol == lastcol && firstrow == lastrow)
        selstate = 1;
    Paint();
    return 1;
}

char BHSpreadSheet::ProcessDrag(int x0, int y0, int px, int py)
{
    if (char r = BHFullTable::ProcessDrag(x0, y0, px, py))
        return r;
    return DragSelection(px, py);
}

char BHSpreadSheet::ProcessDrop(int x0, int y0, int px, int py)
{
    if (char r = BHFullTable::ProcessDrop(x0, y0, px, py))
        return r;
    return DragSelection(px, py);
}

char BHSpreadSheet::HandleKeyDown(char key, char modifiers, int px, int py)
{
    (void)px, (void)py;
    const bool command = modifiers == MODMETA || modifiers == MODCONTROL;
    if (command && (key == 'c' || key == 'C')) {
        CopyCell();
        return 0;
    }
    if (command && (key == 'v' || key == 'V')) {
        PasteCell();
        return 1;
    }
    if (!selstate)
        return 0;
    const auto move = [&](int& col, int& row) {
        switch (key) {
        case KEYRIGHT: col = std::min(col + 1, columns - 1); break;
        case KEYLEFT: col = std::max(col - 1, 0); break;
        case KEYDOWN: row = std::min(row + 1, lines - 1); break;
        case KEYUP: row = std::max(row - 1, 0); break;
        default: return false;
        }
        // With no columns or no lines the upper limit above is -1; this brings the index back to
        // 0.
        col = std::max(col, 0), row = std::max(row, 0);
        return true;
    };
    if (key == KEYRETURN)
        return EditCell();
    if (!modifiers) {
        // Any key that gets here without modifiers reduces a rectangle to its first corner, even
        // one that is no arrow and returns 0.
        selstate = 1;
        return move(firstcol, firstrow) ? 1 : 0;
    }
    // A plain press sets only the first corner, so the last one may be stale and must start from
    // it before an arrow extends the selection.
    if (selstate == 1)
        lastcol = firstcol, lastrow = firstrow;
    selstate = 2;
    const bool arrow = move(lastcol, lastrow);
    Normalise();
    return arrow ? 1 : 0;
}

char BHSpreadSheet::CopyCell() { return 0; }
char BHSpreadSheet::PasteCell() { return 0; }
char BHSpreadSheet::EditCell() { return 0; }
