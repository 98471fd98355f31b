/*
 * Keeps a list's geometry, selection and scroll state, paints them, and turns presses, drags,
 * wheel notches and keys into changes of that state. Column widths are stored as fractions, so
 * they survive a resize, and the scroll bar holds the vertical offset, from which FirstRow derives
 * the top display row. Display rows and data lines are separate numberings joined by DataLine; the
 * selection, the flags and the drag state hold data lines. CheckClickOnTable has to see a press
 * first, because it sets the dragmode that OkDrag, ProcessDrag and ProcessDrop then follow. The
 * memory of the last press is shared between tables, while all else belongs to one object.
 */
#include "graphics/table.h"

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

// One double-click memory for every table of the program.
uint32_t lastpresstick = 0;
int lastpressx = -500, lastpressy = -500;

// Shift, caps lock, option or control.
constexpr unsigned char kRangeModifiers = MODSHIFT | MODCAPSLOCK | MODALT | MODCONTROL;

} // namespace

BHTable::BHTable(int columns_, int x_, int y_, int w_, int h_)
    : x(x_), y(y_), w(w_), h(h_), columns(short(std::max(columns_, 0)))
{
    widths.assign(size_t(columns), columns ? 1.0f / columns : 0.0f);
    titles.assign(size_t(columns), std::string());
    scrollbar = std::make_unique<BHHScrollBar>(x + w - kBar, y + kHeader, x + w, y + h, 1);
    scrollbar->SetIncrement(kLine);
    BHTable::Resize(x_, y_, w_, h_);
}

BHTable::~BHTable() = default;

// Throws away the present widths and titles, so titles and widened columns have to be set again
// after this call.
void BHTable::SetNumberOfColumns(int n)
{
    columns = short(std::max(n, 0));
    widths.assign(size_t(columns), columns ? 1.0f / columns : 0.0f);
    titles.assign(size_t(columns), std::string());
}

void BHTable::FillHeadTitle()
{
    for (auto& t : titles)
        t.clear();
}

void BHTable::SetHeaderTitle(short column, const char* title)
{
    if (column < 0 || column >= columns)
        return;
    // A null title clears the cell; a longer one is cut to 254 bytes, leaving room for a
    // terminator within kTitleSize.
    titles[size_t(column)] = std::string(title ? title : "").substr(0, kTitleSize - 1);
}

// Drops a range because its flags are sized to the old line count. The single selection stays as
// it is, even if it now lies past the end, which is why HandleKeyDown and CenterSelection test it
// against lines.
void BHTable::SetNofLines(int n)
{
    lines = std::max(n, 0);
    // The view size is in pixels, so the offsets read back from the bar are divided by kLine to
    // get rows.
    scrollbar->SetViewSize(kLine * lines);
    range = 0;
    lineflags.assign(size_t(lines), 0);
}

void BHTable::SetHasSizeBox(char on)
{
    sizebox = on;
    scrollbar->sizebox = on;
    // Runs after the bar has its new flag, so that the recalculation sees it.
    scrollbar->CalcCoeffs();
}

void BHTable::SetCanSort(char on) { cansort = on; }
void BHTable::SetIsTransparent(char on) { transparent = on; }

void BHTable::Resize(int x_, int y_, int w_, int h_)
{
    x = x_, y = y_, w = w_, h = h_;
    scrollbar->SetPosition(x + w - kBar, y + kHeader, x + w, y + h);
}

// Rounds the pixel offset up to a whole line: offset 14 gives row 1, offset 15 gives (15 + 13) /
// 14 = 2. A line that is partly scrolled off is therefore left out, and the next one starts right
// under the header.
int BHTable::FirstRow() const
{
    int start, offset, shown;
    scrollbar->GetViewProperties(&start, &offset, &shown);
    return (offset + kLine - 1) / kLine;
}

// With c equal to columns this is the right end of the last column, which the border test in
// CheckClickOnTable relies on. A larger c gives the same value.
float BHTable::ColumnLeft(int c) const
{
    float sum = 0;
    for (int i = 0; i < c && i < columns; ++i)
        sum += widths[size_t(i)];
    return float(x) + float(w - kBar) * sum;
}

// Moves width between two columns, so the sum of the shares is unchanged. With w = 416 the usable
// width is 400: asking 100 pixels for a column at 0.20 needs 0.05 more, but a donor at 0.12 can
// spare only 0.02 above its tenth, so 0.02 moves.
void BHTable::WidenColumn(int c, int pixels, int donor)
{
    const int usable = w - kBar;
    if (usable <= 0 || c < 0 || c >= columns || donor < 0 || donor >= columns || c == donor)
        return;
    const float need = float(pixels) / float(usable) - widths[size_t(c)];
    const float spare = widths[size_t(donor)] - 0.1f;
    const float moved = std::min(need, spare);
    if (moved <= 0)
        return;
    widths[size_t(c)] += moved;
    widths[size_t(donor)] -= moved;
}

void BHTable::MarkRange(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    std::fill(lineflags.begin(), lineflags.end(), 0);
    a = std::max(a, 0), b = std::min(b, lines - 1);
    for (int i = a; i <= b; ++i)
        lineflags[size_t(i)] = 1;
    selcount = b >= a ? b - a + 1 : 0;
}

// Leaves selcount alone; the caller sets it to suit the selection that follows.
void BHTable::ClearFlags()
{
    range = 0;
    std::fill(lineflags.begin(), lineflags.end(), 0);
}

// --- painting ---

void BHTable::Paint()
{
    PaintHeader();
    PaintBody();
}

void BHTable::PaintBody()
{
    // The last line drawn may start above the bottom edge and end below it; the clip cuts it
    // there.
    ClipScope clip(x, y, x + w, y + h);
    setcolor(0xB0B0B0);
    setfillstyle(transparent && lines == 0 ? 15 : 0, 0xFFFFFF);
    bar(x, y + kHeader, x + w - 15, y + h);
    const int first = FirstRow();
    for (int r = first; r < lines; ++r) {
        const int top = y + kHeader + kLine * (r - first);
        if (top >= y + h)
            break;
        // Rows are placed by display position but drawn by data line, so inverting the order needs
        // no change in DrawOneLine.
        DrawOneLine(DataLine(r), x, top, x + w - kBar, top + kLine);
    }
    scrollbar->Paint();
}

void BHTable::PaintHeader()
{
    if (!headershown)
        return;
    ClipScope clip(x, y, x + w, y + h);
    // The running edge stays a float and is truncated only when drawn. Each cell's right edge is
    // computed from the same sum as the next cell's left edge, so rounding opens no gaps between
    // them.
    float left = float(x);
    for (int c = 0; c < columns; ++c) {
        const float width = float(w - kBar) * widths[size_t(c)];
        if (widths[size_t(c)] != 0)
            PaintOneHeaderCell(int(left), y, int(left + width), y + kHeader, cansort && c == sortcolumn, short(c));
        left += width;
    }
    // Column -1 stands for the corner cell above the scroll bar, which shows the sort direction
    // instead of a title.
    PaintOneHeaderCell(x + w - kBar, y, x + w, y + kHeader, 0, -1);
}

void BHTable::PaintOneHeaderCell(int x1, int y1, int x2, int y2, char highlighted, short column)
{
    static const unsigned dark[] = {0x838383, 0x737373, 0x636363, 0x535353, 0x434343,
                                    0x535353, 0x636363, 0x737373, 0x838383};
    static const unsigned light[] = {0xD0D0D0, 0xD4D4D4, 0xD8D8D8, 0xE0E0E0, 0xE8E8E8, 0xF0F0F0};
    const unsigned* rows = highlighted ? dark : light;
    // Has to match the length of the array chosen above, since the loop below indexes it by this
    // count.
    const int count = highlighted ? 9 : 6;
    setcolor(highlighted ? 0x000000 : 0x505050);
    setfillstyle(0, highlighted ? 0x949494 : 0xFCFCFC);
    bar(x1, y1, x2, y2);
    bar3d(x1, y1, x2, y2);
    for (int i = 0; i < count; ++i) {
        setcolor(rows[i]);
        line(x1 + 3, y1 + 3 + i, x2 - 4, y1 + 3 + i);
    }
    if (column >= 0) {
        setfontstyle(1);
        setcolor(highlighted ? 0xFFFFFF : 0x000000);
        if (column < columns)
            macApp->SecDrawString(titles[size_t(column)].c_str(), x1 + 3, y1 + 4);
        setfontstyle(0);
        return;
    }
    setcolor(0x0000FF);
    setfillstyle(0, 0x0000FF);
    // Vertical coordinates grow downwards, so the third point at y1 + 2 makes the arrow point up
    // in normal order, and at y1 + 14 down in inverted order. The two pale lines drawn afterwards
    // cross over it.
    if (!inverted) {
        const short xs[] = {short(x1 + 3), short(x1 + 13), short(x1 + 8)};
        const short ys[] = {short(y1 + 12), short(y1 + 12), short(y1 + 2)};
        polygon(xs, ys, 3);
    } else {
        const short xs[] = {short(x1 + 3), short(x1 + 13), short(x1 + 8)};
        const short ys[] = {short(y1 + 3), short(y1 + 3), short(y1 + 14)};
        polygon(xs, ys, 3);
    }
    setcolor(0xEBEBEB);
    line(x1 + 2, y1 + 6, x1 + 11, y1 + 6);
    line(x1 + 2, y1 + 9, x1 + 11, y1 + 9);
}

// Draws sample text; derived tables override it. The stripes follow the parity of the data line,
// not of the row, so a line keeps its shade when the list scrolls or is inverted. Only the
// selected line is highlighted here, so an override that is to show a range has to read lineflags.
void BHTable::DrawOneLine(int dataline, int x1, int y1, int x2, int y2)
{
    (void)x1, (void)x2;
    const unsigned colour = dataline == selected ? 0x68E8B7 : dataline % 2 ? 0xE0E0E0 : 0xF0F0F0;
    float left = float(x);
    char text[32];
    for (int c = 0; c < columns; ++c) {
        const float width = float(w - 17) * widths[size_t(c)];
        setcolor(colour);
        setfillstyle(0, colour);
        bar(int(left), y1, int(left + width), y2);
        setcolor(0x000000);
        if (c == 0)
            snprintf(text, sizeof text, "Num %d", dataline);
        else
            snprintf(text, sizeof text, "Hello");
        macApp->SecDrawString(text, int(left) + 3, textrowtop(y1, y2 - y1));
        left += width;
    }
}

// Losing the focus draws the same two frames in grey over the green ones, so nothing has to be
// erased.
void BHTable::PaintFocus(char focused)
{
    const unsigned colour = focused ? 0x007F00 : 0xB0B0B0;
    setcolor(colour);
    setfillstyle(1, colour);
    bar(x - 1, y - 1, x + w + 1, y + h + 1);
    bar(x - 2, y - 2, x + w + 2, y + h + 2);
}

char BHTable::HasFocus(int px, int py) const { return x <= px && px <= x + w && y <= py && py <= y + h; }

// --- presses and drags ---

int BHTable::CheckClickOnTable(int px, int py, unsigned long* line)
{
    const bool rangekey = (macApp->GetModificator(1) & kRangeModifiers) != 0;
    clickedline = -1;
    // Preset so that the early returns report no line. Only a newly made single selection stores
    // one; a press on the line already selected returns kTableSelection with this value still in
    // place.
    if (line)
        *line = (unsigned long)-1;
    // Forgets a drag left over from an earlier press; the branches below set the mode again where
    // a drag may follow.
    dragmode = 0;
    if (!HasFocus(px, py))
        return kTableNothing;
    if (scrollbar->ProcessMouseDown(px, py)) {
        PaintBody();
        return kTableScrolled;
    }
    if (headershown && y < py && py < y + kHeader) {
        // A header press never completes a double click.
        lastpresstick = grapplink().TickCount();
        lastpressx = lastpressy = -500;
        for (int c = 0; c <= columns; ++c) {
            // A press within 3 pixels of an inner border starts a resize of the columns on its two
            // sides. The outer edges cannot be dragged, so a press there goes on to the cell test
            // below.
            if (std::fabs(float(px) - ColumnLeft(c)) < 3) {
                if (c != 0 && c != columns) {
                    dragmode = 1;
                    resizedcol = short(c);
                    return kTableBorder;
                }
                break;
            }
        }
        int hit = -1;
        for (int c = 0; c < columns; ++c) {
            const float left = ColumnLeft(c), width = float(w - kBar) * widths[size_t(c)];
            if (left < float(px) && float(px) < left + width) {
                hit = c;
                break;
            }
        }
        // No column was hit, as over the corner cell, so the display order flips. The selected
        // data line now sits in another row, hence the scroll to bring it back into view.
        if (hit < 0) {
            inverted = !inverted;
            CenterSelection();
            return kTableHeader;
        }
        // Pressing the current sort column again does nothing unless resort is set. The field is
        // updated before the call, so an override of HandleClickOnHeader already sees the new
        // column.
        if (hit != sortcolumn || resort) {
            sortcolumn = short(hit);
            HandleClickOnHeader(hit, 1);
        }
        return kTableHeader;
    }
    const uint32_t now = grapplink().TickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // is 32. A double click needs fewer than 60 ticks and at most 1 pixel of movement each way;
    // presses over the scroll bar's strip are excluded.
    if (uint32_t(now - lastpresstick) < 60 && std::abs(px - lastpressx) < 2 && std::abs(py - lastpressy) < 2 &&
        px < x + w - kBar) {
        DoubleClick(px, py);
        return kTableDoubleClick;
    }
    lastpresstick = now;
    lastpressx = px, lastpressy = py;
    if (!(y + kHeader < py && py < y + h && x < px && px < x + w - kBar) || lines <= 0)
        return kTableNothing;
    // With y = 100 the body starts at 116, so a press at 145 gives 29 / 14 = 2, the third row
    // shown.
    const int row = FirstRow() + (py - (y + kHeader)) / kLine;
    if (row >= lines)
        return kTableNothing;
    if (selectionmode == 1)
        dragmode = 2;
    lastdragline = -1;
    const int d = DataLine(row);
    // A range needs an anchor, so without a selection a press with a modifier counts as a plain
    // one.
    if (!rangekey || selected < 0) {
        clickedline = d;
        // Returns before ClearFlags, so a range anchored on this line stays marked.
        if (d == selected)
            return kTableSelection;
        ClearFlags();
        selected = d;
        selcount = 1;
        if (line)
            *line = (unsigned long)d;
        PaintBody();
        repaint();
        return kTableSelection;
    }
    if (selectionmode != 1)
        return kTableNothing;
    const int g = GetClickedLine(py);
    if (g < 0)
        return kTableNothing;
    // The first range runs from the selected line to the pressed one. Pressing the anchor itself
    // marks that line alone and leaves the range flag at 0.
    if (!range) {
        range = g != selected;
        MarkRange(selected, g);
    } else {
        // Extends an existing range: finds the first run of marked lines and stretches it to the
        // pressed line. A run of 3 to 6 becomes 3 to 9 for a press on 9 and 1 to 6 for a press on
        // 1; a press inside it changes nothing, so a range is never shortened here.
        int a = 0;
        while (a < lines && !lineflags[size_t(a)])
            ++a;
        if (a >= lines)
            return kTableNothing;
        int b = a;
        while (b + 1 < lines && lineflags[size_t(b + 1)])
            ++b;
        if (b <= a || (a <= g && g <= b))
            return kTableNothing;
        MarkRange(std::min(a, g), std::max(b, g));
    }
    PaintBody();
    repaint();
    return kTableSelection;
}

char BHTable::OkDrag(int px, int py)
{
    if (dragmode)
        return 1;
    return scrollbar->OkDrag(px, py);
}

char BHTable::ProcessDrag(int x0, int y0, int px, int py)
{
    (void)x0;
    // The scroll bar gets the move first, and while it is dragging, the table's own drag modes are
    // skipped.
    scrollbar->ProcessDrag(y0, py);
    if (scrollbar->dragging) {
        PaintBody();
    } else if (dragmode == 1 && resizedcol > 0 && resizedcol < columns) {
        // The border between columns k - 1 and k follows the pointer but stays 10 pixels inside
        // the pair's outer edges. Both shares come from the same border, so together they keep the
        // width they had.
        const int k = resizedcol;
        const float usable = float(w - kBar);
        const float left = ColumnLeft(k - 1), right = ColumnLeft(k) + usable * widths[size_t(k)];
        float border = float(px);
        border = std::max(border, left + 10);
        border = std::min(border, right - 10);
        widths[size_t(k - 1)] = (border - left) / usable;
        widths[size_t(k)] = (right - border) / usable;
        float others = 0;
        for (int c = 0; c + 1 < columns; ++c)
            others += widths[size_t(c)];
        // The last column takes what is left of a total of 1.005, so others at 0.7 leave it 0.305.
        // Rounding thus cannot pile up over many moves, and if the last column belongs to the
        // dragged pair, this value replaces the one set above.
        widths[size_t(columns - 1)] = 1.005f - others;
        Paint();
    } else if (dragmode == 2 && selectionmode == 1) {
        const int row = FirstRow() + (py - (y + kHeader)) / kLine;
        if (row < 0 || row >= lines)
            return dragmode;
        // Dragging past the bottom presses the scroll bar 8 pixels inside its lower right corner;
        // dragging above the table does the same near its top, at y + 24, as the bar starts at y +
        // 16. These moves mark nothing; the range catches up at the next move within the table.
        if (py > y + h) {
            scrollbar->ProcessMouseDown(x + w - 8, y + h - 8);
            PaintBody();
            return dragmode;
        }
        if (py < y) {
            scrollbar->ProcessMouseDown(x + w - 8, y + 24);
            PaintBody();
            return dragmode;
        }
        const int d = DataLine(row);
        // Marks and repaints only when the pointer reaches another line. The anchor stays in
        // selected, so coming back to it turns the range off again.
        if (d != lastdragline && selected >= 0) {
            lastdragline = d;
            range = d != selected;
            MarkRange(selected, d);
            PaintBody();
        }
    }
    return dragmode != 0 || scrollbar->dragging;
}

// Returns 0 if no drag was running. With ranges allowed the result tells whether a range is
// marked; in the other selection modes a finished drag gives 1.
char BHTable::ProcessDrop(int x0, int y0, int px, int py)
{
    if (!dragmode && !scrollbar->dragging)
        return 0;
    scrollbar->ProcessDrop(y0, py);
    (void)x0, (void)px;
    dragmode = 0;
    return selectionmode != 1 ? 1 : range;
}

void BHTable::HandWheelDelta(int delta)
{
    scrollbar->HandWheelDelta(delta);
    PaintBody();
}

// --- keys, hints, lookups ---

char BHTable::HandleKeyDown(char key, char modifiers, int px, int py)
{
    (void)modifiers, (void)px, (void)py;
    if (inverted && (key == KEYUP || key == KEYDOWN))
        key = key == KEYUP ? KEYDOWN : KEYUP;
    const bool single = selected >= 0 && selected < lines && !range;
    switch (key) {
    case KEYUP:
    case KEYDOWN:
        if (!single)
            return 0;
        if (key == KEYUP && selected > 0)
            --selected;
        else if (key == KEYDOWN && selected < lines - 1)
            ++selected;
        // At either end of the list the selection stays put, yet the key still counts as used.
        CenterSelection();
        PaintBody();
        return 1;
    case KEYPAGEUP:
        scrollbar->ProcessPaging(1);
        return 1;
    case KEYPAGEDOWN:
        scrollbar->ProcessPaging(0);
        return 1;
    default:
        return 0;
    }
}

void BHTable::FillHint(int px, int py, char* hint)
{
    hint[0] = 0;
    if (!(x <= px && px <= x + w && y < py && py < y + kHeader))
        return;
    for (int c = 0; c < columns; ++c) {
        const float left = ColumnLeft(c), width = float(w - kBar) * widths[size_t(c)];
        if (left < float(px) && float(px) < left + width) {
            FillHintHead(short(c), hint);
            return;
        }
    }
    // Reached when no column contains the point, the same test by which CheckClickOnTable decides
    // to invert the order.
    snprintf(hint, kHintSize, "Invert sort order");
}

void BHTable::FillHintHead(short column, char* hint)
{
    const char* title = column >= 0 && column < columns ? titles[size_t(column)].c_str() : "";
    // The added words and quotes take 10 bytes, so a title of 254 bytes would not fit; snprintf
    // then cuts the text to the size of the buffer.
    if (cansort)
        snprintf(hint, kHintSize, "Sort by \"%s\"", title);
    else
        snprintf(hint, kHintSize, "%s", title);
}

int BHTable::GetClickedLine(int py)
{
    if (lines <= 0)
        return -1;
    // The first display row whose bottom is not above py.
    const int first = FirstRow();
    // Division rounded up for either sign. With y = 0, py = 50 gives need 20 and first + 2, whose
    // bottom is 58, while the row before ends at 44. With py = 10 need is -20, which gives first -
    // 1, a row scrolled off above.
    const int need = py - (y + kHeader + kLine);  // 14 * (r - first) >= need
    int r = first + (need <= 0 ? -((-need) / kLine) : (need + kLine - 1) / kLine);
    r = std::max(r, 0);
    if (r >= lines)
        return -1;
    const int bottom = y + kHeader + kLine * (r - first) + kLine;
    // Unless r was raised to 0, the bottom is at most 13 pixels below py. A distance greater than
    // the body's height means py lies far above the list.
    if (bottom - py > h - kHeader)
        return -1;
    return DataLine(r);
}

// Measures with w - 17 as DrawOneLine does, not with the header's w - 16, so it matches the cells
// drawn in the body. A point exactly on a column edge belongs to no column.
int BHTable::GetClickedCol(int px)
{
    float left = float(x);
    for (int c = 0; c < columns; ++c) {
        const float width = float(w - 17) * widths[size_t(c)];
        if (left < float(px) && float(px) < left + width)
            return c;
        left += width;
    }
    return -1;
}

void BHTable::CenterSelection()
{
    if (selected < 0 || selected >= lines || range)
        return;
    int start, offset, shown;
    scrollbar->GetViewProperties(&start, &offset, &shown);
    const int o = offset % kLine ? offset - kLine : offset;
    const int room = h - 44;
    if (!inverted) {
        const int s = selected;
        if (o > kLine * (s - 1))
            scrollbar->SetThValue(float(kLine * s));
        else if (kLine * s - offset > room)
            scrollbar->SetThValue(float(kLine * s - room));
    } else {
        const int p = lines - 1 - selected;
        if (o >= kLine * p)
            scrollbar->SetThValue(float(kLine * p));
        else if (kLine * p - offset > room)
            scrollbar->SetThValue(float(kLine * p - room));
    }
}

// Without a selection, -1 turns into the largest unsigned long, the same value CheckClickOnTable
// stores for no line.
unsigned long BHTable::GetSimpleSelection() { return (unsigned long)(long)selected; }

// A line outside the list, including the value GetSimpleSelection gives for none, clears the
// selection. It neither paints nor touches the range flags.
void BHTable::SetSimpleSelection(unsigned long line)
{
    if (lines > 0 && line < (unsigned long)lines) {
        selected = int(line);
        selcount = 1;
    } else {
        selected = -1;
        selcount = 0;
    }
}

// CheckClickOnTable ignores this result and reports kTableDoubleClick in any case.
int BHTable::DoubleClick(int px, int py)
{
    (void)px, (void)py;
    return 0;
}

void BHTable::HandleClickOnHeader(int column, char flag) { (void)column, (void)flag; }
