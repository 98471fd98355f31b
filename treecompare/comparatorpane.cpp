// The comparator's pane in graph window 4: the header of commands, then
// either the columns of cells joined by links or the spreadsheet of the
// classifications; presses on cells and links answer their texts.
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/keys.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/typednumber.h"
#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "treecompare/comparator.h"
#include "views/clusterwindow.h"
#include "views/drawhelp.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Buttons in the order of the constructor.
enum {
    kAdd, kUpdate, kOpen, kPaste, kSave, kCopy, kRemoveAll, kRemoveSel, kSpreadAll, kSpread, kMatch, kGraphics,
    kSheet
};

// Bit 24 lies above the 24-bit colours, so it can mark a cell as unmatched without touching its
// colour. AdaptColor stores it alone, FinishAdapt carries it along with a random colour, and the
// last loop there takes it off.
constexpr unsigned kUnmatched = 0x01000000u;
constexpr const char* kRunning = "The algorithm is currently running,\nit must be stopped before activating\nthis command.";

// An unset callback counts as no run in progress.
bool running() { return ggastate && ggastate(); }

// Gives "?" for an index out of range or an object without a name, so that callers can print the
// result unchecked.
const char* genename(long gene)
{
    if (!objdata || gene < 0 || gene >= long(MAXOBJDATA) || !objdata[gene] || !objdata[gene]->name)
        return "?";
    return objdata[gene]->name;
}

// Link labels: the count on a box of the link colour (pale green for black
// links, where shaded black text would vanish).
void label(int x, int y, const char* text, bool plain)
{
    if (plain) {
        setcolor(0x000000);
        views::drawtext(x, y, text);
    } else {
        outtextxyshaded(x, y, text, 0);
    }
}

}  // namespace

// Cell heights are kept in virtual units, 0 to 1000 over the band from pixel 80 to the bottom, so
// that they survive a resize. In a window 580 high, pixel 330 gives 1000 * 250 / 500 = 500. A
// window of 80 pixels or less gives 0 instead of a division by zero.
int GraphComperator::LocalY2VirtualY(int y) const
{
    const int band = int(winsizehclcmp) - 80;
    return band > 0 ? int(1000.0 * (y - 80)) / band : 0;
}

// The way back from LocalY2VirtualY: with a height of 580, 500 gives 80 + 500 * 500 / 1000 = 330.
// Both ways cut to whole numbers, so a round trip may end a pixel off.
int GraphComperator::VirtualY2LocalY(int v) const
{
    return int(float(80.0 + double(v * (int(winsizehclcmp) - 80)) / 1000.0));
}

// For heights, not positions: no 80 is taken off, and the divisor is the whole window height. In a
// window 500 high, 20 pixels give 40 units.
int GraphComperator::LocalSize2VirtualSize(int s) const
{
    return winsizehclcmp > 0 ? int(1000.0 * s) / int(winsizehclcmp) : 0;
}

// The strips start at x = 0 and include the gaps beside the cells, while cells start 20 pixels
// into theirs. A caller that needs a cell must therefore still compare x with the cell edges, as
// FindClick does. Left of the first strip's end counts as column 0, and -1 means past the last
// column or no columns.
int GraphComperator::ColumnAt(int x) const
{
    if (nbrclass <= 0)
        return -1;
    const int dx = columnstep();
    const int c = dx > 0 ? x / dx : 0;
    return c >= 0 && c < nbrclass ? c : -1;
}

void GraphComperator::ResizeFrameTo(int w, int h, char fast)
{
    winsizewclcmp = int16_t(w);
    winsizehclcmp = int16_t(h);
    repaint = 1;
    // The cell width depends on the new window size and must be set before anything is painted
    // with it.
    CaclCELLW();
    table.Resize(0, HEADERHEIGHT, w + 1, h - HEADERHEIGHT);
    PaintBody(fast);
    PaintHeader();
    ::repaint();
    repaint = 0;
}

// Sets the places, the enabled states and the look of the header from the current width, column
// count and selection, then paints it. Any change of nbrclass, selslot or spreadsheet therefore
// needs a call of this before the header shows it.
void GraphComperator::PaintHeader()
{
    CaclCELLW();
    const int w = winsizewclcmp;
    // A third of the width beyond 655 pixels, used to spread the button groups apart. A width of
    // 955 gives k = 100, which puts the remove buttons at 272 and the spread buttons at 470.
    // Narrower windows make k negative and draw the groups together.
    const int k = (w - 655) / 3;
    // Wide enough for "Remove Selected" whole.
    buttons[kRemoveAll].SetPositionAndSize(k + 172, 5, 96, 16);
    buttons[kRemoveSel].SetPositionAndSize(k + 172, 25, 96, 16);
    buttons[kSpreadAll].SetPositionAndSize(2 * k + 270, 5, 90, 16);
    buttons[kSpread].SetPositionAndSize(2 * k + 270, 25, 90, 16);
    buttons[kMatch].SetPositionAndSize(2 * k + 270, 45, 90, 16);
    buttons[kGraphics].SetPositionAndSize(w - 150, 5, 70, 16);
    buttons[kSheet].SetPositionAndSize(w - 75, 5, 70, 16);
    outliercheck.x = w - 290;
    outliercheck.y = 3;
    // The slider is built anew just when its place or width differs. Range, value and enabled
    // state are handed over, so a resize does not lose the filter setting.
    if (slider.x != w - 210 || slider.w != 140) {
        BHSlider moved(w - 210, 24, 140, 16, slider.minimum, slider.maximum, slider.value,
                       "Drag to change\nlow-fit filter value");
        moved.enabled = slider.enabled;
        slider = moved;
    }

    // Three conditions drive the buttons: no free column, no selected column, no column at all.
    // Adding and pasting need room, the commands on one column need a selection, and those on all
    // columns need at least one.
    const char full = nbrclass >= MAXCLASSIF, nosel = selslot < 0, none = nbrclass == 0;
    buttons[kAdd].style = buttons[kPaste].style = full ? ButtonStyle::disabled : ButtonStyle::normal;
    for (int b : {kUpdate, kRemoveSel, kSave, kCopy, kSpread})
        buttons[b].style = nosel ? ButtonStyle::disabled : ButtonStyle::normal;
    for (int b : {kRemoveAll, kMatch, kSpreadAll})
        buttons[b].style = none ? ButtonStyle::disabled : ButtonStyle::normal;
    buttons[kOpen].style = ButtonStyle::normal;
    buttons[kSheet].style = optionstyle(spreadsheet);
    buttons[kGraphics].style = optionstyle(!spreadsheet);
    outliercheck.enabled = nbrclass >= 1;
    // The filter acts on the links between neighbouring columns, so it needs two of them.
    slider.enabled = nbrclass >= 2;

    MyDrawPlacard(0, 0, w, HEADERHEIGHT, 0);
    for (BHButton& b : buttons)
        b.Paint();
    outliercheck.Paint();
    setcolor(0x000000);
    views::drawtext(w - 290, 27, "Low-fit filter");
    // The same text one pixel to the left makes it look bold.
    views::drawtext(w - 289, 27, "Low-fit filter");
    slider.PaintBody();
}

// Paints what lies below the header, on the device selected by the caller. The order is
// background, cells, links, counts, each over the one before. With fast set, links become plain
// lines, for use while a cell is dragged.
void GraphComperator::PaintBody(char fast)
{
    if (spreadsheet) {
        if (!layoutvalid)
            InitClassif();
        table.Resize(0, HEADERHEIGHT, winsizewclcmp + 1, winsizehclcmp - HEADERHEIGHT);
        table.Paint();
        return;
    }
    setcolor(0xB0B0B0);
    setfillstyle(0, imagemode ? 0xFFFFFF : 0xF0F0F0);
    bar(0, HEADERHEIGHT, winsizewclcmp + 1, winsizehclcmp + 1);
    // Tested after the background is filled, so that an emptied pane is also wiped.
    if (nbrclass < 1)
        return;
    if (!layoutvalid)
        InitClassif();
    // All columns come before any link, because the selected column fills a band 5 pixels wider
    // than its cells on both sides, which would cover the ends of links already drawn.
    for (int c = 0; c < nbrclass; ++c)
        PaintOneClassification(char(c), fast);
    for (int c = 0; c < nbrclass; ++c)
        PaintOneClassificationLinks(char(c), fast);
    // Over every line, so that no later link crosses a count; kept for the presses.
    painted = std::make_unique<labellayout>(layoutlabels());
    for (const linklabel& at : painted->shown)
        drawlinklabel(at);
}

// Draws body and header on device 4 and then selects the caller's device again, so it can be
// called while another window is being drawn.
void GraphComperator::Redraw(char fast)
{
    const int device = getgrdevice();
    selectgrdevice(4);
    repaint = 1;
    PaintBody(fast);
    PaintHeader();
    ::repaint();
    repaint = 0;
    selectgrdevice(static_cast<signed char>(device));
}

void GraphComperator::PaintOneClassification(char column, char)
{
    // Columns are places on the screen, slots are where the classifications are stored, and order
    // maps one to the other. The selection is kept by slot, so it stays with its classification
    // when columns move.
    const int slot = order[size_t(column)];
    const classstr& s = slots[slot];
    const int x = 20 + column * columnstep();
    if (slot == selslot) {
        setcolor(0xA08080);
        setfillstyle(0, 0xA08080);
        bar(x - 5, HEADERHEIGHT, x + CELLW + 5, winsizehclcmp);
    }
    outtextxyshaded(x, 70, s.name, 0);
    // The mark of a classification loaded from disk, left of its name. HandleHintinComperator
    // tests the same rectangle, x - 15 to x - 3 and 69 to 81, so the two must be changed together.
    if (s.diskbased) {
        setcolor(0x000000);
        setfillstyle(0, 0xB0B0B0);
        bar(x - 15, 69, x - 3, 81);
        bar3d(x - 15, 69, x - 3, 81);
        setcolor(0x00007F);
        setfillstyle(0, 0x00007F);
        circle(x - 9, 75, 4);
        setcolor(0x0000FF);
        setfillstyle(0, 0x0000FF);
        circle(x - 9, 75, 3);
    }
    char text[300];
    for (uint32_t g = 0; g < s.nbrgroups; ++g) {
        const classcell& cell = s.cells[g];
        if (s.names[g])
            snprintf(text, sizeof text, "%s (size %d)", s.names[g], int(cell.size));
        else
            snprintf(text, sizeof text, "Size %d", int(cell.size));
        // A cell number means nothing without its slot, so both must agree before a cell is drawn
        // as selected.
        DrawOneCell(x, cell.y, text, cell.colour, char(cell.outlier),
                    char(slot == selslot && int32_t(g) == selcell));
    }
}

// Here x is in pixels but v in virtual units. The shadows, 4 pixels right and down, are drawn
// first, then the box, its text and last the red arrowheads of a selected cell. A cell is 20
// pixels high, a number that the link ends and the hit tests rely on too.
void GraphComperator::DrawOneCell(int x, int v, const char* text, unsigned colour, char outlier, char selected)
{
    const int y = VirtualY2LocalY(v);
    const int W = CELLW;
    setcolor(0xB0B0B0);
    setfillstyle(0, 0xB0B0B0);
    if (selected) {
        const short ax[3] = {short(x + 4), short(x - 6), short(x - 6)};
        const short ay[3] = {short(y + 14), short(y + 4), short(y + 24)};
        const short bx[3] = {short(x + W + 4), short(x + W + 14), short(x + W + 14)};
        polygontrans(ax, ay, 3, 1);
        polygontrans(bx, ay, 3, 1);
    }
    setfillstyle(15, 0x000000);
    bar(x + 4, y + 4, x + W + 4, y + 24);
    setcolor(0x000000);
    setfillstyle(0, outlier ? 0x0000FFu : colour);
    bar(x, y, x + W, y + 20);
    // The bevel lies one pixel inside the frame; the hatching goes over it
    // so that it reaches the corners.
    bar3d(x, y, x + W, y + 20);
    // Each diagonal is a black line between two parallel ones a pixel above and below it.
    if (outlier) {
        setcolor(0x000000);
        line(x + 1, y + 1, x + W - 1, y + 18);
        line(x + W - 1, y + 1, x + 1, y + 18);
        setcolor(0x00007F);
        line(x + 1, y, x + W - 1, y + 17);
        line(x + 1, y + 2, x + W - 1, y + 19);
        line(x + W - 1, y + 2, x + 1, y + 19);
        line(x + W - 1, y, x + 1, y + 17);
    }
    {
        // Long names are cut off 3 pixels before the right edge. The block ends the clipping
        // before the arrowheads are drawn, as those lie outside the cell.
        ClipScope clip(x, 0, x + W - 3, winsizehclcmp);
        outtextxyshaded(x + 3, y + 6, text, 0);
    }
    if (selected) {
        setcolor(0x0000FF);
        setfillstyle(0, 0x0000FF);
        const short ax[3] = {short(x), short(x - 10), short(x - 10)};
        const short ay[3] = {short(y + 10), short(y), short(y + 20)};
        const short bx[3] = {short(x + W), short(x + W + 10), short(x + W + 10)};
        polygontrans(ax, ay, 3, 1);
        polygontrans(bx, ay, 3, 1);
    }
}

// Draws the links from one column to its right neighbour; the last column has none. The counts are
// left out here because PaintBody draws them after all the lines.
void GraphComperator::PaintOneClassificationLinks(char column, char fast)
{
    if (column >= nbrclass - 1)
        return;
    const int slot = order[size_t(column)];
    const classstr& s = slots[slot];
    const classstr& next = Column(column + 1);
    // One flat array of counts, cell after cell and link after link. Null means that no filter is
    // set and the full counts hold.
    const uint32_t* filtered = lowfit != 0.0f ? FilteredCounts(column) : nullptr;
    for (uint32_t g = 0; g < s.nbrgroups; ++g) {
        const classcell& cell = s.cells[g];
        const uint32_t* cellfiltered = filtered;
        // Moved on by the whole cell here, before any link is skipped below, so that the next cell
        // finds its own part. The cell's own start is kept in cellfiltered.
        if (filtered)
            filtered += cell.nbrlinks;
        uint64_t total = 0;
        for (uint32_t k = 0; k < cell.nbrlinks; ++k)
            total += cell.linkcounts[k];
        // A link with more than this is drawn thick. Links of 50, 10 and 4 total 64, and 64 / 4 =
        // 16, so the first alone is thick. The added 1 lets a cell with a single link have a thick
        // one and keeps a cell without links from dividing by zero. The total is taken before
        // filtering.
        const uint64_t share = total / (uint64_t(cell.nbrlinks) + 1);
        for (uint32_t k = 0; k < cell.nbrlinks; ++k) {
            const uint32_t t = cell.linkcells[k];
            if (t >= next.nbrgroups)
                continue;
            const classcell& target = next.cells[t];
            const char selected = char(slot == selslot && int32_t(g) == selcell);
            const char outlier = char(cell.outlier || target.outlier);
            uint32_t c = cell.linkcounts[k];
            if (cellfiltered) {
                c = cellfiltered[k];
                // Nothing is left of this link under the filter, so no line is drawn either.
                if (c == 0)
                    continue;
            }
            // The shown count is capped at 32767 to fit a short, while the full count goes along
            // uncapped. The last argument turns the count box off.
            DrawLinkArrow(short(cell.x + CELLW), cell.y, target.x, target.y, short(std::min<uint32_t>(c, 32767)),
                          cell.colour, outlier, char(c > share), selected, int(cell.linkcounts[k]), fast, false);
        }
    }
}

namespace {

// The width of the wider of a link's two numbers: its count and, when the
// filter hid some, how many.
int countswidth(const GraphComperator::linklabel& at)
{
    int width = 0;
    // The second number is what the filter hid, as a negative: 12 shown of 40 gives "12" and
    // "-28". The minus sign is part of the width.
    for (int v : {at.count, at.count - at.fullcount}) {
        char text[32];
        snprintf(text, sizeof text, "%d", v);
        // Without the measuring callback, 6 pixels a character are assumed.
        width = std::max(width, getstringwidth ? getstringwidth(getgrdevice(), text) : 6 * int(strlen(text)));
        if (at.count == at.fullcount)
            break;
    }
    return width;
}

// A count box's edges and the left of its numbers, from the point it is
// drawn about.
struct boxshape {
    int left, top, right, bottom, textx;
    // Links whose boxes have the same outline share one set of bits in labelroom, which finds it
    // by this comparison.
    bool operator==(const boxshape&) const = default;
};

// The box by the kind of count. Numbers too wide for the usual 30 pixels
// widen the box around them, so that no digit reaches past its box into a
// neighbour's.
boxshape labelshape(const GraphComperator::linklabel& at)
{
    if (at.outlier) {
        // Plain texts right of the point: the count, and below it what the filter hid.
        const int width = countswidth(at);
        const bool two = at.count != at.fullcount;
        // The box starts 3 pixels right of the point, at the edge of the circle drawn about it.
        // The second line of text makes it reach from -13 to 11 instead of -6 to 6.
        return {3, two ? -13 : -6, 7 + width, two ? 11 : 6, 5};
    }
    // The dots are drawn from 8 pixels above the centre.
    if (at.count <= 2)
        return {-5, -8, 5, 4, -3};
    const int width = countswidth(at);
    // The shaded text reaches a pixel further; 8 pixels of box stay left of it.
    const int half = std::max(15, (width + 1) / 2 + 4);
    const int tall = at.count == at.fullcount ? 7 : 14;
    // A text 22 wide gives half = 11 + 4 = 15, so the usual box stays and the text runs from -8 to
    // 14. At 23 the half becomes 16 and the text is centred from -12 on.
    return {-half, -tall, half, tall, half == 15 ? -8 : -(width + 1) / 2};
}

// Turns the offsets of a shape into window pixels. The same edges later serve for drawing and for
// finding a press, so the two cannot drift apart.
void placebox(GraphComperator::linklabel& at, const boxshape& b, int mx, int my)
{
    at.cx = mx, at.cy = my;
    at.left = mx + b.left, at.right = mx + b.right, at.top = my + b.top, at.bottom = my + b.bottom;
    at.textx = mx + b.textx;
}

void labelbox(GraphComperator::linklabel& at, int mx, int my) { placebox(at, labelshape(at), mx, my); }

// Where the count boxes already placed leave room, as one bit per point of
// the frame for each box shape: set where a box of that shape drawn about
// the point would share a pixel with a placed box or leave the body. A try
// is then one bit, whatever the number of boxes; placing a box marks a
// rectangle in each shape's bits. Bits run down the columns, so that the
// nearest free point above or below is found a word at a time.
class labelroom {
public:
    // Points run from 0 to width and 0 to height, both included, and top is the first row a box
    // may cover. Negative sizes become 0, so a grid has at least one column and one word.
    labelroom(int width, int height, int top) : w(std::max(width, 0)), h(std::max(height, 0)), top(top) {}

    // Counts the points tried and the words searched, as a measure of the work done.
    uint64_t tests = 0;

    // The bits of a shape, made (with the boxes placed so far) on first use.
    int shapeof(const boxshape& b)
    {
        // The index returned stays good when more shapes are added, whereas a pointer into the
        // vector would not.
        for (size_t i = 0; i < grids.size(); ++i)
            if (grids[i].shape == b)
                return int(i);
        grids.push_back({b, std::vector<uint64_t>(size_t(w + 1) * words(), 0)});
        grid& g = grids.back();
        for (int x = 0; x <= w; ++x) {
            // A box about this column would stick out at the left or right, so the whole column is
            // closed.
            if (x + b.left < 0 || x + b.right > w)
                mark(g, x, 0, h);
            else {
                // Closes the points whose box would reach above top. With top 90 and b.top -7,
                // rows 0 to 96 are closed, and at 97 the box begins exactly at 90. The next line
                // does the same for the lower edge.
                mark(g, x, 0, top - b.top - 1);
                mark(g, x, h - b.bottom + 1, h);
            }
        }
        for (const boxshape& p : placed)
            block(g, p);
        return int(grids.size() - 1);
    }
    bool fits(int shape, int x, int y)
    {
        ++tests;
        // The range tests must come first, because the bits exist for points inside the frame
        // only.
        return x >= 0 && x <= w && y >= 0 && y <= h && !bit(grids[size_t(shape)], x, y);
    }
    // The free point of column x nearest to y within range (not y itself),
    // below first on a tie; false when there is none.
    bool nearest(int shape, int x, int& y, int range)
    {
        if (x < 0 || x > w)
            return false;
        const grid& g = grids[size_t(shape)];
        // Both searches leave out y itself, which the caller has already tried, and are cut to the
        // frame. An empty range gives -1.
        const int below = firstfree(g, x, std::max(y + 1, 0), std::min(y + range, h));
        const int above = lastfree(g, x, std::max(y - range, 0), std::min(y - 1, h));
        if (below < 0 && above < 0)
            return false;
        // With y = 100, free points at 104 and 96 give 104, while 104 and 97 give 97.
        y = above < 0 || (below >= 0 && below - y <= y - above) ? below : above;
        return true;
    }
    // Here the boxshape holds window pixels, not offsets. The box is marked in the grids that
    // exist and also remembered, so that a shape first met later gets it from shapeof.
    void place(const boxshape& box)
    {
        placed.push_back(box);
        for (grid& g : grids)
            block(g, box);
    }

private:
    struct grid {
        boxshape shape;
        std::vector<uint64_t> bits;
    };
    // Words for the bits of rows 0 to h: a height of 600 takes 10 and a height of 640 takes 11,
    // since row 640 opens a new word.
    size_t words() const { return size_t(h) / 64 + 1; }
    bool bit(const grid& g, int x, int y) const { return g.bits[size_t(x) * words() + size_t(y) / 64] >> (y % 64) & 1; }
    // Closes rows y0 to y1 of one column, both included. Ranges partly or wholly outside the frame
    // are cut, and an empty one marks nothing.
    void mark(grid& g, int x, int y0, int y1)
    {
        y0 = std::max(y0, 0), y1 = std::min(y1, h);
        uint64_t* column = g.bits.data() + size_t(x) * words();
        for (int y = y0; y <= y1;) {
            // The last row in the same word as y. Rows 60 to 70 are done in two goes: 60 to 63 in
            // the first word, then 64 to 70 in the next.
            const int end = std::min(y1, y | 63);
            const int n = end - y + 1;
            // A full word gets its mask directly, because shifting a 64-bit value by 64 is
            // undefined.
            column[y / 64] |= (n == 64 ? ~0ull : ((1ull << n) - 1)) << (y % 64);
            y = end + 1;
        }
    }
    // The points about which a box of g's shape would touch box p.
    void block(grid& g, const boxshape& p)
    {
        const boxshape& s = g.shape;
        // Edges count as part of a box, so boxes that share one pixel row or column collide. With
        // p from 100 to 130 and a shape of -15 to 15, columns 85 to 145 are affected; about 146
        // the new box starts at 131, just clear of p.
        for (int x = std::max(p.left - s.right, 0); x <= std::min(p.right - s.left, w); ++x)
            mark(g, x, p.top - s.bottom, p.bottom - s.top);
    }
    int firstfree(const grid& g, int x, int y0, int y1)
    {
        const uint64_t* column = g.bits.data() + size_t(x) * words();
        for (int y = y0; y <= y1;) {
            ++tests;
            const int end = std::min(y1, y | 63);
            const int n = end - y + 1;
            // Free points become ones, with row y moved to bit 0 and rows past end masked away.
            // The lowest one is then the nearest free row at or below y on the screen.
            const uint64_t free = ~column[y / 64] >> (y % 64) & (n == 64 ? ~0ull : ((1ull << n) - 1));
            if (free)
                return y + std::countr_zero(free);
            y = end + 1;
        }
        return -1;
    }
    int lastfree(const grid& g, int x, int y0, int y1)
    {
        const uint64_t* column = g.bits.data() + size_t(x) * words();
        for (int y = y1; y >= y0;) {
            ++tests;
            const int start = std::max(y0, y & ~63);
            const int n = y - start + 1;
            // The mirror of firstfree: bit 0 is row start, and the highest one is wanted. With
            // start 64 and bit 5 the highest, 58 zeros lead, and 64 + 63 - 58 gives row 69.
            const uint64_t free = ~column[y / 64] >> (start % 64) & (n == 64 ? ~0ull : ((1ull << n) - 1));
            if (free)
                return start + 63 - std::countl_zero(free);
            y = start - 1;
        }
        return -1;
    }

    int w, h, top;
    std::vector<grid> grids;
    std::vector<boxshape> placed;
};

}  // namespace

// Works out where the counts go without drawing anything. Links with a count to show are
// collected, sorted by size and placed one after another, each at the first free spot near its
// home point. Big counts thus get the best places, and small ones are the first to find no room.
GraphComperator::labellayout GraphComperator::layoutlabels()
{
    labellayout out;
    // Stored with the result so that shownlabels can tell whether it still holds.
    out.key = layoutkey();
    // Small, so that the sort and the walk in count order stay in cache.
    struct candidate {
        int16_t count, full;
        uint8_t column, outlier;
        // Together with column and link this leads back to the cell data, so group numbers must
        // stay below 256 and link numbers below 65536.
        uint8_t cell;
        uint16_t link;
        int16_t x1, y1, x2, y2;
    };
    std::vector<candidate> all;
    for (int column = 0; column + 1 < nbrclass; ++column) {
        const classstr& s = Column(column);
        const classstr& next = Column(column + 1);
        const uint32_t* filtered = lowfit != 0.0f ? FilteredCounts(column) : nullptr;
        for (uint32_t g = 0; g < s.nbrgroups; ++g) {
            const classcell& cell = s.cells[g];
            // The added 10 is half the height of a cell, so links meet the cells at their middles.
            const int y1 = VirtualY2LocalY(cell.y) + 10;
            // The filtered counts advance in the loop header, so that a skipped link moves them on
            // as well. Without a filter the pointer stays null.
            for (uint32_t k = 0; k < cell.nbrlinks; ++k, filtered += filtered ? 1 : 0) {
                const uint32_t t = cell.linkcells[k];
                if (t >= next.nbrgroups)
                    continue;
                const classcell& target = next.cells[t];
                const bool outlier = cell.outlier || target.outlier;
                const int full = int(std::min<uint32_t>(cell.linkcounts[k], 32767));
                const int count = filtered ? int(std::min<uint32_t>(*filtered, 32767)) : full;
                // An outlier link shows a count only when shown, and only above 5 (fewer are drawn one by one).
                if (count <= 0 || (outlier && (!showoutliers || count <= 5)))
                    continue;
                all.push_back({int16_t(count), int16_t(full), uint8_t(column), uint8_t(outlier), uint8_t(g),
                               uint16_t(k), int16_t(cell.x + CELLW), int16_t(y1), target.x,
                               int16_t(VirtualY2LocalY(target.y) + 10)});
            }
        }
    }
    // The biggest counts first (and in link order among equals).
    std::stable_sort(all.begin(), all.end(), [](const candidate& a, const candidate& b) { return a.count > b.count; });
    // Starts with no boxes in it, so a layout depends on the current data and window size and not
    // on the one before.
    labelroom room(winsizewclcmp, winsizehclcmp, HEADERHEIGHT);
    // How far above or below its link's middle a count may sit: half the
    // body, not the whole window.
    const int offlink = std::max((winsizehclcmp - HEADERHEIGHT) / 2, 0);
    // The box of the last count and fullness asked, as widths take a text each.
    linklabel last{};
    boxshape b{};
    int shape = -1;
    for (const candidate& c : all) {
        // The zeros are the point, the edges and the text position, which placebox fills in once a
        // spot is known.
        linklabel at{c.column, c.cell, c.link, c.count, c.full, Column(c.column).cells[c.cell].colour,
                     0, 0, 0, 0, 0, 0, 0, c.outlier != 0};
        // Sorting has put equal counts next to each other, so the text is measured again and the
        // shape looked up just when count, fullness or kind changes.
        if (shape < 0 || at.count != last.count || at.fullcount != last.fullcount || at.outlier != last.outlier) {
            b = labelshape(at);
            shape = room.shapeof(b);
            last = at;
        }
        // An ordinary link's count sits at its middle, an outlier link's at its first quarter point.
        const int mx = at.outlier ? (c.x2 + 3 * c.x1) / 4 : (c.x1 + c.x2) / 2;
        const int my = at.outlier ? (c.y2 + 3 * c.y1) / 4 : (c.y1 + c.y2) / 2;
        const double home = at.outlier ? 0.25 : 0.5;
        // Along the link, alternately right and left of there, no nearer its
        // ends than 15 % of its length; then straight above or below the
        // middle, nearest first, not far from it.
        int x = mx, y = my;
        bool done = room.fits(shape, x, y);
        for (int step = 1; !done && step <= 56; ++step) {
            // The offsets grow by 0.025 for every two steps. From 0.5 the tries are 0.525, 0.475,
            // 0.55, 0.45 and so on. An outlier link starts at 0.25 and needs about 47 steps to
            // reach 0.85, hence the limit of 56.
            const double f = home + (step % 2 ? 1 : -1) * 0.025 * ((step + 1) / 2);
            // Skipped, not ended: one side may be past its limit while the other still has points
            // to try.
            if (f < 0.15 || f > 0.85)
                continue;
            x = int(c.x1 + f * (c.x2 - c.x1)), y = int(c.y1 + f * (c.y2 - c.y1));
            done = room.fits(shape, x, y);
        }
        if (!done) {
            x = mx, y = my;
            // The search goes straight up and down from the home point, to which x and y have just
            // been set back.
            done = room.nearest(shape, x, y, offlink);
        }
        if (done) {
            placebox(at, b, x, y);
            // Counts that found no room are not marked, so they take no space from those after
            // them. The last value, the text position, is not used for a placed box.
            room.place({at.left, at.top, at.right, at.bottom, 0});
            out.shown.push_back(at);
        } else {
            // No room: the count is not drawn, and a press at the middle still finds the link.
            placebox(at, b, mx, my);
            out.hidden.push_back(at);
        }
    }
    labeltests = room.tests;
    return out;
}

std::vector<GraphComperator::linklabel> GraphComperator::LinkLabels()
{
    // Makes a fresh layout and leaves the painted one as it is. Counts without room are left out.
    return layoutlabels().shown;
}

// What the count layout depends on, folded: it is made again for a press
// only when one of these changed since the paint.
uint64_t GraphComperator::layoutkey() const
{
    // Each value is xored in and the result multiplied, so the order of the values matters as
    // well. The link counts themselves are not read, just the addresses of their arrays, so a
    // change of counts in place has to come with a new version or fitstamp to be noticed.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    float filter = lowfit;
    uint32_t filterbits;
    // The bits of the filter value are used because a conversion to a whole number would make
    // 12.25 and 12.75 look the same.
    memcpy(&filterbits, &filter, sizeof filterbits);
    // The device belongs in here because the widths of the texts, and with them the boxes, are
    // measured for it.
    for (uint64_t v : {uint64_t(nbrclass), uint64_t(CELLW), uint64_t(winsizewclcmp), uint64_t(winsizehclcmp),
                       uint64_t(filterbits), uint64_t(showoutliers), uint64_t(getgrdevice())})
        mix(v);
    for (int c = 0; c < nbrclass; ++c) {
        const int slot = order[size_t(c)];
        const classstr& s = slots[slot];
        for (uint64_t v : {uint64_t(slot), uint64_t(version[size_t(slot)]), uint64_t(s.fitstamp),
                           uint64_t(s.nbrgroups)})
            mix(v);
        for (uint32_t g = 0; g < s.nbrgroups; ++g) {
            const classcell& cell = s.cells[g];
            // The casts to 32 bits keep a negative y from spreading its sign into the half that
            // holds x.
            mix(uint64_t(uint32_t(cell.x)) << 32 | uint32_t(cell.y));
            mix(uint64_t(cell.colour) << 32 | uint64_t(cell.outlier) << 31 | cell.nbrlinks);
            mix(reinterpret_cast<uintptr_t>(cell.linkcells));
            mix(reinterpret_cast<uintptr_t>(cell.linkcounts));
        }
    }
    return h;
}

// Gives the layout that is on the screen, or a new one if something it depends on has changed
// since. The reference holds until painted is replaced, by the next paint or the next call that
// finds the key changed.
const GraphComperator::labellayout& GraphComperator::shownlabels()
{
    if (!painted || painted->key != layoutkey())
        painted = std::make_unique<labellayout>(layoutlabels());
    return *painted;
}

// Draws one count at the place fixed by the layout. Outlier links get bare text, counts above 2 a
// box with one or two numbers, and counts of 1 and 2 a small box with as many dots.
void GraphComperator::drawlinklabel(const linklabel& at)
{
    const int mx = at.cx, my = at.cy;
    const bool black = at.colour == 0;
    const unsigned boxcolour = black ? 0xE0F0C0u : at.colour;
    char text[32];
    if (at.outlier) {
        setcolor(0x00007F);
        snprintf(text, sizeof text, "%d", at.count);
        views::drawtext(at.textx, my - (at.count == at.fullcount ? 4 : 11), text);
        if (at.count != at.fullcount) {
            // Zero minus what is hidden, so it comes out negative: 12 of 40 shown gives -28 below
            // the 12.
            snprintf(text, sizeof text, "%d", at.count - at.fullcount);
            views::drawtext(at.textx, my + 1, text);
        }
        return;
    }
    setcolor(0x000000);
    if (at.count > 2 && at.count == at.fullcount) {
        setfillstyle(0, boxcolour);
        bar(at.left, at.top, at.right, at.bottom);
        snprintf(text, sizeof text, "%d", at.count);
        label(at.textx, my - 4, text, black);
    } else if (at.count > 2) {
        // A different fill style sets boxes with filtered counts apart from full ones, except on
        // links drawn in black.
        setfillstyle(black ? 0 : 15, boxcolour);
        bar(at.left, at.top, at.right, at.bottom);
        snprintf(text, sizeof text, "%d", at.count);
        label(at.textx, my - 11, text, black);
        snprintf(text, sizeof text, "%d", at.count - at.fullcount);
        label(at.textx, my + 3, text, black);
    } else if (at.count > 0) {
        setfillstyle(at.count == at.fullcount || black ? 0 : 15, boxcolour);
        bar(mx - 5, my - 4, mx + 5, my + 3);
        label(at.textx, my - 8, at.count == 1 ? "." : "..", black);
    }
}

// Takes x in pixels and y in virtual units, with y the top of a cell. Ordinary links are one line
// from cell to cell. Outlier links are broken: a piece from each cell ends at the quarter points,
// and the gap between is bridged for the selected cell alone.
void GraphComperator::DrawLinkArrow(short x1, short y1, short x2, short y2, short count, unsigned colour,
                                    char outlier, char major, char selected, int fullcount, char fast, bool withlabel)
{
    if (outlier && !showoutliers)
        return;
    const int ly1 = VirtualY2LocalY(y1) + 10, ly2 = VirtualY2LocalY(y2) + 10;
    // Fast drawing takes the plain line and ignores the width, so thick and thin links look alike
    // meanwhile.
    auto segment = [fast](int a, int b, int c, int d, int width) {
        if (fast)
            line(a, b, c, d);
        else
            antiline(a, b, c, d, char(width));
    };
    setcolor(0x000000);
    // Links leave and reach the cells by a level piece of 5 pixels, and the slanted part runs
    // between those.
    line(x1, ly1, x1 + 5, ly1);
    line(x2 - 5, ly2, x2, ly2);
    if (!outlier) {
        setcolor(colour);
        segment(x1 + 5, ly1, x2 - 5, ly2, major ? 3 : 1);
        if (withlabel) {
            // The indices stay 0 because this label is just drawn, not kept for presses. It goes
            // straight to the home point without a search for room.
            linklabel at{0, 0, 0, count, fullcount, colour, 0, 0, 0, 0, 0, 0, 0};
            labelbox(at, (x1 + x2) / 2, (ly1 + ly2) / 2);
            drawlinklabel(at);
        }
        return;
    }
    setcolor(0xFF8080);
    setfillstyle(0, 0xFF8080);
    // Points at one and three quarters of the way: x from 100 to 300 gives 150 and 250.
    int q1x = (x2 + 3 * x1) / 4, q1y = (ly2 + 3 * ly1) / 4;
    int q2x = (x1 + 3 * x2) / 4, q2y = (ly1 + 3 * ly2) / 4;
    if (count > 5) {
        setcolor(0x00007F);
        setfillstyle(0, 0x00007F);
        if (withlabel) {
            linklabel at{0, 0, 0, count, fullcount, colour, 0, 0, 0, 0, 0, 0, 0, true};
            labelbox(at, q1x, q1y);
            drawlinklabel(at);
        }
        if (selected) {
            setcolor(0xB0B0B0);
            line(q1x, q1y, q2x, q2y);
            setcolor(0xFF8080);
        }
        segment(x1 + 5, ly1, q1x, q1y, 1);
        segment(x2 - 5, ly2, q2x, q2y, 1);
        circle(q1x, q1y, 3);
        circle(q2x, q2y, 3);
        return;
    }
    // Moves the first line up so that the bundle, 5 pixels apart, lies about the link. Five lines
    // start at -10 and end at +10; four run from -10 to +5.
    q1y -= (count / 2) * 5;
    q2y -= (count / 2) * 5;
    for (int i = 0; i < count; ++i) {
        if (selected) {
            setcolor(0xB0B0B0);
            line(q1x, q1y, q2x, q2y);
            setcolor(0xFF8080);
        }
        segment(x1 + 5, ly1, q1x, q1y, 1);
        segment(x2 - 5, ly2, q2x, q2y, 1);
        line(q1x, q1y - 1, q1x + 2, q1y - 1);
        line(q1x, q1y + 1, q1x + 2, q1y + 1);
        line(q1x + 2, q1y - 1, q1x + 2, q1y + 1);
        line(q2x - 2, q2y - 1, q2x, q2y - 1);
        line(q2x - 2, q2y + 1, q2x, q2y + 1);
        line(q2x - 2, q2y - 1, q2x - 2, q2y + 1);
        q1y += 5;
        q2y += 5;
    }
}

// Works in two ways. With keep set it just tells whether a cell lies under the point, by an empty
// text or null, and leaves the selection alone. Otherwise it selects what was pressed, redraws if
// needed and returns the text about the cell.
const char* GraphComperator::FindClick(int x, int y, char keep)
{
    const int vy = LocalY2VirtualY(y), h = LocalSize2VirtualSize(20);
    const signed char oldslot = selslot;
    const int32_t oldcell = selcell;
    cellhit = 0;
    // Cleared before the search, so that a press beside the columns takes the selection away.
    if (!keep) {
        selslot = -1;
        selcell = -1;
    }
    if (nbrclass < 1 || y < HEADERHEIGHT)
        return nullptr;
    const int column = ColumnAt(x);
    int hitcell = -1;
    if (column >= 0) {
        const int slot = order[size_t(column)];
        const int x0 = 20 + column * columnstep();
        if (x >= x0 && x <= x0 + CELLW) {
            const classstr& s = slots[slot];
            // The first group that contains the point wins where cells overlap.
            for (uint32_t g = 0; g < s.nbrgroups; ++g)
                if (s.cells[g].y < vy && vy < s.cells[g].y + h) {
                    hitcell = int(g);
                    break;
                }
            if (keep)
                return hitcell >= 0 ? "" : nullptr;
            // A press between the cells of a column still selects the classification, with selcell
            // left at -1. Commands such as Save and Remove Selected need no more than the slot.
            selslot = static_cast<signed char>(slot);
            if (hitcell >= 0) {
                selcell = hitcell;
                cellhit = 1;
            }
        }
    }
    if (keep)
        return nullptr;
    if (selslot != oldslot || selcell != oldcell || cellhit)
        Redraw(0);
    if (!cellhit)
        return nullptr;
    const classstr& s = slots[selslot];
    char line[400];
    std::string text = std::string("Classification : ") + s.name + "\n";
    // The outliers cluster is looked for in the last place and not counted with the others: 9
    // groups with such a last one read "8 +1 outliers cluster".
    if (s.nbrgroups > 0 && s.cells[s.nbrgroups - 1].outlier)
        snprintf(line, sizeof line, "Number of clusters : %d +1 outliers cluster", int(s.nbrgroups) - 1);
    else
        snprintf(line, sizeof line, "Number of clusters : %d", int(s.nbrgroups));
    text += line;
    text += "\n";
    if (s.quality != CLASSNOTEVALUATED) {
        snprintf(line, sizeof line, "Fit value : %.2f\n", s.quality);
        text += line;
    }
    if (s.names[selcell])
        text += std::string("Cluster name : ") + s.names[selcell] + "\n";
    snprintf(line, sizeof line, "Cluster size : %d", int(s.cells[selcell].size));
    text += line;
    infotext.reset();
    // The text is held in the member infotext, which the next press with an answer fills anew, so
    // the returned pointer is for use at once.
    infotext.append(text.c_str());
    return infotext.getText();
}

void GraphComperator::SetSelectedGrpPos(int y, char fast)
{
    if (selslot < 0 || selcell < 0 || selcell >= slots[selslot].nbrgroups)
        return;
    selectgrdevice(4);
    // Keeps the cell inside the body. The lower limit is applied last and so wins in a window too
    // small for both.
    y = std::min(std::max(y, 84), int(winsizehclcmp) - 20);
    const int16_t v = int16_t(LocalY2VirtualY(y) - 10);
    classcell& cell = slots[selslot].cells[selcell];
    // During a drag many mouse moves end at the same virtual height, and those need no repaint. A
    // call without fast goes on regardless, which draws the smooth lines after the drag.
    if (fast && cell.y == v)
        return;
    cell.y = v;
    repaint = 1;
    PaintBody(fast);
    ::repaint();
    repaint = 0;
}

// Lists the genes that a cell of one column shares with a cell of the next, 32 at most, followed
// by dots if there are more. With fits set, each line also gets the gene's fit in s as a
// percentage, 0.875 becoming 87.50, unless it has none.
const char* GraphComperator::genelist(const classstr& s, short g, const classstr& next, short t, int count,
                                      bool fits)
{
    char line[400];
    std::string text;
    const int shown = std::min(count, 32);
    for (int i = 0; i < shown; ++i) {
        int position = 0;
        const long gene = FindXCommon(&next, t, &s, g, i, &position);
        // The link's count promises this many common genes, so finding fewer means that links and
        // items disagree. The error is logged and no text is given.
        if (gene < 0) {
            cwritef(loglevel::error, "Internal error \n");
            return nullptr;
        }
        const float f = s.items[position].fit;
        if (!fits)
            snprintf(line, sizeof line, "%2d %s", i + 1, genename(gene));
        else if (f == CLASSNOFIT)
            snprintf(line, sizeof line, "%2d %s ", i + 1, genename(gene));
        else
            snprintf(line, sizeof line, "%2d %s    %.2f", i + 1, genename(gene), 100.0 * f);
        text += line;
        if (i + 1 < shown)
            text += "\n";
    }
    if (count > 32)
        text += "\n...";
    infotext.reset();
    infotext.append(text.c_str());
    return infotext.getText();
}

// Looks for a link under the press and returns its genes, or null. Ordinary links are found by
// their count boxes in pixels, outlier links by the marks at their quarter points. FindClick goes
// first, so a cell lying over a link gets the press.
const char* GraphComperator::CheckClickOnLinks(int x, int y)
{
    const int vy = LocalY2VirtualY(y), h = LocalSize2VirtualSize(20), h8 = LocalSize2VirtualSize(8);
    // Mixed units: qx is in pixels, 3 either way, while qy is virtual and compared with half of 8
    // pixels converted.
    auto near = [&](int qx, int qy) { return std::abs(x - qx) <= 3 && std::abs(vy - qy) < h8 / 2; };
    // Ordinary links by their count boxes, where they are drawn (one pixel of
    // slack around), then those whose counts found no room by the box their
    // middle would have had (the biggest count first).
    const labellayout& labels = shownlabels();
    auto under = [&](const linklabel& at) {
        return !at.outlier && x >= at.left - 1 && x <= at.right + 1 && y >= at.top - 1 && y <= at.bottom + 1;
    };
    const linklabel* hit = nullptr;
    for (const std::vector<linklabel>* list : {&labels.shown, &labels.hidden})
        for (const linklabel& at : *list)
            if (!hit && under(at))
                hit = &at;
    if (hit) {
        const linklabel& at = *hit;
        classstr& s = Column(at.column);
        classstr& next = Column(at.column + 1);
        const classcell& cell = s.cells[at.cell];
        // Remembers the link by pointers into the slots along with the cell and link numbers, so
        // it is good just as long as these slots keep their contents.
        selectedlink.source = &s;
        selectedlink.target = &next;
        selectedlink.sourcecell = int(at.cell);
        selectedlink.targetcell = int(cell.linkcells[at.link]);
        selectedlink.link = int(at.link);
        // The full count is passed on, so the list also names genes that the filter hides from the
        // box.
        return genelist(s, short(at.cell), next, short(cell.linkcells[at.link]), int(cell.linkcounts[at.link]),
                        true);
    }
    char line[400];
    for (int c = 0; c + 1 < nbrclass; ++c) {
        classstr& s = Column(c);
        classstr& next = Column(c + 1);
        for (uint32_t g = 0; g < s.nbrgroups; ++g) {
            const classcell& cell = s.cells[g];
            const int sx = cell.x + CELLW, sy = cell.y + h / 2;
            for (uint32_t k = 0; k < cell.nbrlinks; ++k) {
                const uint32_t t = cell.linkcells[k];
                if (t >= next.nbrgroups)
                    continue;
                const classcell& target = next.cells[t];
                const int tx = target.x, ty = target.y + h / 2;
                const int count = int(cell.linkcounts[k]);
                // Links between two ordinary cells were dealt with by their boxes above.
                if (!cell.outlier && !target.outlier)
                    continue;
                int q1x = (tx + 3 * sx) / 4, q1y = (ty + 3 * sy) / 4;
                int q2x = (sx + 3 * tx) / 4, q2y = (sy + 3 * ty) / 4;
                if (count >= 5) {
                    if (!near(q1x, q1y) && !near(q2x, q2y))
                        continue;
                    if (!showoutliers)
                        return nullptr;
                    return genelist(s, short(g), next, short(t), count, false);
                }
                q1y -= (count / 2) * 5;
                q2y -= (count / 2) * 5;
                // Runs down the bundle in the order it is drawn, so that line i stands for the
                // i-th common gene.
                for (int i = 0; i < count; ++i, q1y += 5, q2y += 5) {
                    if (!near(q1x, q1y) && !near(q2x, q2y))
                        continue;
                    if (!showoutliers)
                        return nullptr;
                    const long gene = FindXCommon(&next, short(t), &s, short(g), i, nullptr);
                    if (gene < 0)
                        return nullptr;
                    snprintf(line, sizeof line, "ORF %s", genename(gene));
                    infotext.reset();
                    infotext.append(line);
                    return infotext.getText();
                }
            }
        }
    }
    return nullptr;
}

void GraphComperator::removeselected()
{
    const int column = ColumnOf(selslot);
    if (column < 0)
        return;
    const uint8_t gone = order[size_t(column)];
    // Closes the gap and puts the freed slot behind the columns in use, so that order still names
    // each slot once. Removing the first of 2, 0, 1 leaves 0, 1 with 2 waiting at the end.
    for (int c = column; c + 1 < nbrclass; ++c)
        order[size_t(c)] = order[size_t(c + 1)];
    order[size_t(nbrclass - 1)] = gone;
    --nbrclass;
    selslot = -1;
    selcell = -1;
    // Links run from a column to its right neighbour, and the removal has given one column a new
    // neighbour. This must follow the change of order and nbrclass.
    RecalcLinks(0);
    ResetTable();
    selectgrdevice(4);
    CaclCELLW();
    Redraw(0);
}

// The place of the mouse decides who gets the key: the slider in the header, the table in the
// spreadsheet, else the columns. The result is 1 except after a removal by backspace, which gives
// 0.
int GraphComperator::HandleKeyDown(char key, char modifiers, int x, int y)
{
    if (y < HEADERHEIGHT) {
        if (slider.HandleKeyDown(key, modifiers, x, y)) {
            lowfit = slider.value;
            Redraw(0);
            ::repaint();
        }
        return 1;
    }
    if (spreadsheet) {
        if (table.HandleKeyDown(key, modifiers, x, y)) {
            table.Paint();
            ::repaint();
        }
        return 1;
    }
    if ((key == 'I' || key == 'i') && selslot >= 0) {
        selectgrdevice(4);
        for (int c = 0; c < nbrclass; ++c)
            EvenVertSpacing(order[size_t(c)]);
        // Every column is spaced evenly first, then TidyOnRight starts from the selected one. The
        // A key does the spacing alone.
        TidyOnRight(selslot, 1);
        Redraw(0);
    } else if (key == 'A' || key == 'a') {
        selectgrdevice(4);
        for (int c = 0; c < nbrclass; ++c)
            EvenVertSpacing(order[size_t(c)]);
        Redraw(0);
    } else if (key == KEYBACKSPACE && selslot >= 0) {
        removeselected();
        return 0;
    }
    return 1;
}

void GraphComperator::HandleHintinComperator(int x, int y, char* hint, size_t size)
{
    if (!hint || size == 0)
        return;
    // An empty hint is the answer wherever nothing below matches.
    hint[0] = 0;
    if (y < HEADERHEIGHT) {
        const char* h = nullptr;
        // The first control to give a hint ends the search, since each later one is asked only
        // while h is null.
        for (int b : {kAdd, kUpdate, kRemoveSel, kRemoveAll, kOpen, kSave, kSheet, kMatch}) {
            if (!h)
                h = buttons[b].ProcessHint(x, y);
        }
        if (!h)
            h = slider.ProcessHint(x, y);
        if (!h)
            h = outliercheck.ProcessHint(x, y);
        for (int b : {kCopy, kPaste, kSpread, kSpreadAll, kGraphics}) {
            if (!h)
                h = buttons[b].ProcessHint(x, y);
        }
        if (h)
            snprintf(hint, size, "%s", h);
        return;
    }
    if (spreadsheet) {
        // FillHint takes no size, so it writes to a buffer of the table's own length, and the copy
        // is then cut to the caller's size.
        char text[BHTable::kHintSize + 1] = "";
        table.FillHint(x, y, text);
        snprintf(hint, size, "%s", text);
        return;
    }
    const int column = ColumnAt(x);
    if (column < 0)
        return;
    const int x0 = 20 + column * columnstep();
    if (Column(column).diskbased && x0 - 15 < x && x < x0 - 3 && 69 < y && y < 81) {
        snprintf(hint, size, "Classification loaded from disk");
        return;
    }
    // With keep set, moving the mouse over the cells does not change the selection.
    if (FindClick(x, y, 1))
        snprintf(hint, size, "Drag this cluster or press 'I'\nto incorporate path(s)\nKeep mouse down for details\non "
                             "this cluster");
}

int GraphComperator::OkTableDrag(int x, int y) { return table.OkDrag(x, y); }

int GraphComperator::ProcessTableDrag(int x0, int y0, int x, int y)
{
    table.ProcessDrag(x0, y0, x, y);
    ::repaint();
    return 1;
}

int GraphComperator::ProcessTableDrop(int x0, int y0, int x, int y)
{
    table.ProcessDrop(x0, y0, x, y);
    ::repaint();
    return 1;
}

int GraphComperator::HandWheelTableDelta(int delta)
{
    table.HandWheelDelta(delta);
    ::repaint();
    return 1;
}

// Colours the cells of one slot after the clusters of the solution. Each cluster in turn takes the
// free cell with which it shares the most genes. Cells left over keep kUnmatched, so FinishAdapt
// has to follow before anything is drawn.
void GraphComperator::AdaptColor(chipindi* solution, int slot)
{
    if (slot < 0 || slot >= MAXCLASSIF) {
        message(0, "Select a classification first");
        return;
    }
    classstr& s = slots[slot];
    if (!solution || !s.items)
        return;
    for (uint32_t g = 0; g < s.nbrgroups; ++g)
        s.cells[g].colour = kUnmatched;
    std::vector<uint32_t> shared(s.nbrgroups);
    for (uint32_t p = 0; p < solution->nbrgroups; ++p) {
        const group& cluster = solution->groupat(p);
        std::fill(shared.begin(), shared.end(), 0u);
        for (uint32_t i = 0; i < cluster.grpsize; ++i) {
            const uint32_t gene = cluster.slice[i];
            // Genes beyond the classification's items have no place in it and are not counted.
            if (gene < s.nbritems)
                ++shared[s.items[s.itemindex[gene]].cluster];
        }
        int best = -1;
        uint32_t most = 0;
        // With shared genes of 4, 9 and 9, group 1 is taken, as the first of equals wins. If
        // another cluster already has it, group 2 follows. A cluster that shares nothing with a
        // free cell colours none.
        for (uint32_t g = 0; g < s.nbrgroups; ++g)
            if (s.cells[g].colour == kUnmatched && shared[g] > most) {
                most = shared[g];
                best = int(g);
            }
        if (best >= 0)
            s.cells[best].colour = bgipalette[cluster.grpnumber % 15];
    }
}

void GraphComperator::FinishAdapt(chipindi*)
{
    if (nbrclass < 1)
        return;
    // A generator of the pane's own (a 32-bit LCG): the colours never
    // depend on what else drew random numbers.
    auto rnd = [this] {
        randomseed = randomseed * 1103515245u + 12345u;
        // Takes 15 bits from the upper half of the seed. As the seed is a member, the sequence
        // goes on from one call to the next.
        return (randomseed >> 16) & 0x7FFFu;
    };
    // The product of two 15-bit numbers fits 32 bits and is cut to 24. The mark stays on, so that
    // the next column to the left can still see that this cell was not matched.
    auto randomcolour = [&] { return ((rnd() * rnd()) & 0xFFFFFFu) | kUnmatched; };
    classstr& last = Column(nbrclass - 1);
    for (uint32_t g = 0; g < last.nbrgroups; ++g)
        if (last.cells[g].colour == kUnmatched)
            last.cells[g].colour = randomcolour();
    // From right to left, because a cell takes its colour from the column on its right, which must
    // be finished by then.
    for (int c = nbrclass - 2; c >= 0; --c) {
        classstr& s = Column(c);
        const classstr& next = Column(c + 1);
        for (uint32_t g = 0; g < s.nbrgroups; ++g) {
            classcell& cell = s.cells[g];
            if (cell.colour != kUnmatched)
                continue;
            int best = -1;
            uint32_t most = 0;
            for (uint32_t k = 0; k < cell.nbrlinks; ++k) {
                const uint32_t t = cell.linkcells[k];
                // Matched colours are not passed on, as they stand for a cluster of the solution.
                // Among the unmatched targets the link with the highest count decides, and the
                // first of equals wins.
                if (t < next.nbrgroups && (next.cells[t].colour & kUnmatched) &&
                    (best < 0 || cell.linkcounts[k] > most)) {
                    best = int(t);
                    most = cell.linkcounts[k];
                }
            }
            // The copied colour keeps its mark, so one random colour can run through several
            // columns to the left.
            cell.colour = best >= 0 ? next.cells[best].colour : randomcolour();
        }
    }
    for (int c = 0; c < nbrclass; ++c) {
        classstr& s = Column(c);
        // With the marks gone, a later call finds nothing to do in these columns. That is how
        // addcurrent can colour one new column and leave the others as they are.
        for (uint32_t g = 0; g < s.nbrgroups; ++g)
            s.cells[g].colour &= 0xFFFFFFu;
    }
}

void GraphComperator::MatchColors(chipindi* solution)
{
    // All columns are matched before the finishing pass, since that one reads the colours of the
    // neighbouring columns.
    for (int c = 0; c < nbrclass; ++c)
        AdaptColor(solution, order[size_t(c)]);
    FinishAdapt(solution);
}

namespace {

std::string solutionname(const chipindi* current)
{
    const population* pop = current ? current->pop : nullptr;
    char text[64];
    // Gives for example "Gen 12 Age 3", with zeros when there is no solution or it has no
    // population.
    snprintf(text, sizeof text, "Gen %d Age %d", pop ? int(pop->generation) : 0, pop ? int(pop->age) : 0);
    return text;
}

}  // namespace

// While a run goes on, the comparator is left as it is, with a message.
bool GraphComperator::refusedwhilerunning()
{
    // A true result means that the user has been told, and the caller must leave without changing
    // anything.
    if (!running())
        return false;
    message(0, "%s", kRunning);
    selectgrdevice(4);
    PaintHeader();
    ::repaint();
    return true;
}

// After a spreading: the body drawn again when it changed.
void GraphComperator::spreadrepaint()
{
    selectgrdevice(4);
    // The member repaint is the caller's sign that something moved. It is cleared after painting,
    // and ::repaint() follows in either case.
    if (repaint) {
        PaintBody(0);
        PaintHeader();
        ::repaint();
        repaint = 0;
    }
    ::repaint();
}

// The current solution as a column: a new one (slot -1), or the one in slot
// replaced in place.
void GraphComperator::addcurrent(chipindi* current, int slot)
{
    repaint = 1;
    selectgrdevice(4);
    if (!current)
        return;
    const std::string name = solutionname(current);
    const int32_t at = AddOneClassification(current->objgroup, current->groupslots, current->nbrobj, 0, name.c_str(),
                                            slot < 0, slot, current, CLASSNOTEVALUATED, nullptr, nullptr);
    // A negative result means that no column was made. Names, colours and the unsaved mark are
    // then left out, but the pane is still redrawn.
    if (at >= 0) {
        AddCurrentSolNames(current, at);
        markunsaved();
    }
    if (slot >= 0 && at >= 0) {
        const int c = ColumnOf(at);
        // The replaced column has new links on both sides, so SwapEffect is run on it and its
        // neighbours, four times over. The tests on c leave out neighbours beyond the first and
        // last column.
        for (int round = 0; round < 4 && c >= 0; ++round) {
            SwapEffect(char(c), 0);
            if (c > 0)
                SwapEffect(char(c - 1), 0);
            if (c + 1 < nbrclass)
                SwapEffect(char(c + 1), 0);
        }
    }
    ManuOpt();
    selectgrdevice(4);
    // The new column in the clusters' colours; the others as they were.
    if (at >= 0) {
        // AdaptColor leaves its marks in this slot alone, and FinishAdapt changes marked cells
        // only.
        AdaptColor(current, at);
        FinishAdapt(current);
    }
    Redraw(0);
}

// The slider's value typed: the lowest fit of the items shown.
void GraphComperator::asklowestfit()
{
    char buffer[64];
    // The buffer goes in with the present value and comes back with the typed one. If the user
    // cancels or no callback is set, nothing changes.
    snprintf(buffer, sizeof buffer, "%s", shownfloat(slider.value, 2).c_str());
    if (!gettextcb || !gettextcb("Minimum fit (0..100%) to show items:", buffer, sizeof buffer))
        return;
    double v = 0;
    if (!readtypednumber(buffer, &v) || v < 0.0 || v > 100.0) {
        message(0, "Not a valid value");
        return;
    }
    slider.value = float(v);
    // Painting reads lowfit and the header shows slider.value, so the two must be set together.
    lowfit = float(v);
    Redraw(0);
}

// Handles a press anywhere in the pane and returns the text to show, or null. The header's
// controls are asked one after another, and the first that takes the press ends the search. What
// is left goes to the cells and links or to the table.
const char* GraphComperator::CheckClickOnClassification(int x, int y, chipindi* current)
{
    if (buttons[kSpread].ProcessClick(x, y)) {
        if (selslot >= 0) {
            EvenVertSpacing(selslot);
            repaint = 1;
        }
        spreadrepaint();
        return nullptr;
    }
    if (buttons[kSpreadAll].ProcessClick(x, y)) {
        for (int c = 0; c < nbrclass; ++c)
            EvenVertSpacing(order[size_t(c)]);
        repaint = 1;
        spreadrepaint();
        return nullptr;
    }
    if (buttons[kPaste].ProcessClick(x, y)) {
        if (refusedwhilerunning())
            return nullptr;
        const char taken = HandlePaste(current);
        selectgrdevice(4);
        buttons[kPaste].Paint();
        if (taken) {
            ManuOpt();
            // Pasted columns have no colours from the current solution yet, so all columns are
            // matched anew.
            MatchColors(current);
            Redraw(0);
        }
        ::repaint();
        return nullptr;
    }
    if (buttons[kCopy].ProcessClick(x, y)) {
        CopySelected2Clipboard();
        selectgrdevice(4);
        PaintHeader();
        ::repaint();
        return nullptr;
    }
    // The same limit of two columns as for the slider's enabled state in PaintHeader.
    if (nbrclass >= 2 && slider.ProcessClick(x, y)) {
        asklowestfit();
        return nullptr;
    }
    if (outliercheck.ProcessClick(x, y)) {
        showoutliers = outliercheck.state;
        Redraw(0);
        return nullptr;
    }
    if (buttons[kAdd].ProcessClick(x, y)) {
        if (!refusedwhilerunning())
            addcurrent(current, -1);
        return nullptr;
    }
    // The selection is tested first, so without one the button does not get the press at all.
    if (selslot >= 0 && buttons[kUpdate].ProcessClick(x, y)) {
        if (!refusedwhilerunning())
            addcurrent(current, selslot);
        return nullptr;
    }
    if (selslot >= 0 && buttons[kRemoveSel].ProcessClick(x, y)) {
        removeselected();
        return nullptr;
    }
    if (buttons[kRemoveAll].ProcessClick(x, y)) {
        if (!yesno(0, "This will remove all classifications\nProceed ?")) {
            selectgrdevice(4);
            // Painted again because the press has changed its look, while the columns stay.
            buttons[kRemoveAll].Paint();
            ::repaint();
            return nullptr;
        }
        // Setting the count to 0 is what empties the pane: order is kept, and the slots are not
        // released here.
        nbrclass = 0;
        selslot = -1;
        selcell = -1;
        selectgrdevice(4);
        ResetTable();
        Redraw(0);
        return nullptr;
    }
    if (buttons[kOpen].ProcessClick(x, y)) {
        if (nbrclass < MAXCLASSIF && !refusedwhilerunning())
            OpenSchemeFiles(current);
        return nullptr;
    }
    if (buttons[kSave].ProcessClick(x, y)) {
        SaveSelectedScheme();
        repaint = 1;
        selectgrdevice(4);
        PaintHeader();
        ::repaint();
        return nullptr;
    }
    // The graphics button is asked only if the spreadsheet button did not take the press, so sheet
    // alone tells which view was chosen.
    if (const bool sheet = buttons[kSheet].ProcessClick(x, y); sheet || buttons[kGraphics].ProcessClick(x, y)) {
        spreadsheet = sheet ? 1 : 0;
        selectgrdevice(4);
        PaintHeader();
        PaintBody(0);
        ::repaint();
        return nullptr;
    }
    if (buttons[kMatch].ProcessClick(x, y)) {
        MatchColors(current);
        Redraw(0);
        return nullptr;
    }
    // A press on the header beside its controls ends here and leaves the selection alone.
    if (y < HEADERHEIGHT)
        return nullptr;
    if (!spreadsheet) {
        const char* text = FindClick(x, y, 0);
        // Links are tried when no cell was hit. By then FindClick has already cleared or changed
        // the selection.
        return text ? text : CheckClickOnLinks(x, y);
    }
    switch (table.CheckClickOnTable(x, y, nullptr)) {
    // A press on the table's header needs the table painted again, while after scrolling it is
    // enough to bring the window up to date.
    case kTableHeader:
        table.Paint();
        ::repaint();
        break;
    case kTableScrolled:
        ::repaint();
        break;
    default:
        break;
    }
    return nullptr;
}
