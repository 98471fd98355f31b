// The lower tables of a class-marking page.
#include "views/classmarking/cmtables.h"

#include "classmarker/ks3instance.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "views/classmarking/display3.h"
#include "views/classmarking/maincontrol.h"
#include "views/clusterwindow.h"
#include "views/contrastdialog.h"
#include "views/viewhooks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// --- the frame the five tables share ---

constexpr unsigned kCurrent = 0xA06060, kSelected = 0xA08080, kEven = 0xF0F0F0, kOdd = 0xE0E0E0;
constexpr unsigned kCellLine = 0xB0B0B0;
// Colours of the three stripes at the left edge of a row, from the outside in; paintrow reads
// exactly three.
constexpr unsigned kStripesEven[3] = {0xC0C0C0, 0xD0D0D0, 0xE0E0E0};
constexpr unsigned kStripesOdd[3] = {0xB0B0B0, 0xC0C0C0, 0xD0D0D0};
constexpr unsigned kStripesDark[3] = {0xA0A0A0, 0xB0B0B0, 0xC0C0C0};

// One table column. `width` is a fraction of the row's usable width; the fractions of each list
// below add up to 1.005, so in a wide table the last cell runs slightly past the edge instead of
// leaving a gap.
struct Column {
    const char* title;
    float width;
    const char* hint;  // null: the base's hint
};

// Titles and width fractions of the columns below the table's count; only
// single lines can be selected.
template <size_t N>
void setcolumns(BHTable& t, const Column (&columns)[N])
{
    // Stops at the shorter of the two counts, so neither the table's widths nor the list is read
    // past its end.
    for (short c = 0; c < t.columns && size_t(c) < N; ++c) {
        t.SetHeaderTitle(c, columns[c].title);
        t.widths[size_t(c)] = columns[c].width;
    }
    t.selectionmode = 0;
}

// The hint of a header cell; a column beyond the list leaves the buffer alone.
template <size_t N>
bool columnhint(const Column (&columns)[N], short column, char* hint)
{
    // True means that the caller has nothing left to do, even though no hint was written.
    if (column < 0 || size_t(column) >= N)
        return true;
    // False asks the caller to fall back on the base's hint. Only the marker table's "Num" column
    // has a null hint, so only that table looks at the result.
    if (!columns[column].hint)
        return false;
    // Cuts a long hint to fit; `hint` must have room for kHintSize characters.
    snprintf(hint, BHTable::kHintSize, "%s", columns[column].hint);
    return true;
}

// How a row is painted. `stripes` is only a pointer, so it has to name an array that outlives the
// painting, as the constants above do.
struct RowLook {
    unsigned fill, text;
    bool plain;  // neither the current line nor a selected one
    const unsigned* stripes;
};

// Current line, selected lines, else the given colour and column-0 stripes.
RowLook rowlook(const BHTable& t, int line, unsigned fill, const unsigned* stripes)
{
    // Tested first, so a line that is both current and flagged gets the colour of the current one.
    if (line == t.selected)
        return {kCurrent, 0xFFFFFF, false, stripes};
    // `lineflags` may be shorter than the table; lines past its end count as not selected.
    if (line >= 0 && size_t(line) < t.lineflags.size() && t.lineflags[size_t(line)])
        return {kSelected, 0xFFFFFF, false, stripes};
    return {fill, 0x000000, true, stripes};
}

RowLook parityrow(const BHTable& t, int line)
{
    return rowlook(t, line, line % 2 ? kOdd : kEven, line % 2 ? kStripesOdd : kStripesEven);
}

// The cell's edges in whole pixels, with `width` kept unrounded for finding the middle of the
// cell.
struct Cell {
    int left, right;
    float width;
};

// Sets the pen as well as the fill, so callers that draw afterwards have to choose their own pen
// again.
void fillrect(int x1, int y1, int x2, int y2, unsigned colour)
{
    setcolor(colour);
    setfillstyle(0, colour);
    bar(x1, y1, x2, y2);
}

void text(int x, int y, const char* t) { macApp->SecDrawString(t, x, y); }

// Drawn twice, the second one pixel to the right.
void twice(int x, int y, const char* t)
{
    // This gives a bold look without a change of font style, so there is no style to put back.
    text(x, y, t);
    text(x + 1, y, t);
}

// x of a short number centred in the cell, `room` pixels wide.
int centred(const Cell& c, int room) { return c.left + 3 + (c.right - 2 - (c.left + 1) - room) / 2; }

// The row's cells left to right: fill, column-0 stripes, hatching when
// asked, the left line, then content(column, cell) in the row's text colour.
template <class Content>
void paintrow(const BHTable& t, int x1, int y1, int x2, int y2, const RowLook& look, bool hatch, Content content)
{
    // `x` adds up unrounded widths and is cut to whole pixels only per cell, so each cell begins
    // where the last one ended and rounding errors do not pile up. With x1 = 0 and x2 = 100,
    // fractions 0.07 and 0.2 give 6.93 and 19.8, hence cells 0 to 6 and 6 to 26; cutting each
    // width first would end the second at 25.
    const float usable = float(x2 - x1 - 1);
    float x = float(x1);
    for (int c = 0; c < t.columns; ++c) {
        const float width = t.widths[size_t(c)] * usable;
        const Cell cell{int(x), int(x + width), width};
        fillrect(cell.left, y1, cell.right, y2, look.fill);
        // Highlighted rows go without stripes so that their colour fills the whole cell. The bars
        // are 2, 2 and 4 pixels apart and each overlaps the one before at the shared edge, so
        // their order matters.
        if (c == 0 && look.plain) {
            fillrect(cell.left, y1, cell.left + 2, y2, look.stripes[0]);
            fillrect(cell.left + 2, y1, cell.left + 4, y2, look.stripes[1]);
            fillrect(cell.left + 4, y1, cell.left + 8, y2, look.stripes[2]);
        }
        // Comes after the fill and before the content, so the hatching shows but the text stays on
        // top of it.
        if (hatch) {
            setcolor(0x202020);
            drawPatternRect(0, cell.left, y1, cell.right, y2, 0);
        }
        setcolor(kCellLine);
        line(cell.left, y1, cell.left, y2);
        // Set anew for every cell, because `content` may change the pen, as the discs and the red
        // reject reasons do.
        setcolor(look.text);
        content(c, cell);
        x += width;
    }
}

// Has to follow paintrow, whose fills would otherwise cover the line.
void topline(int x1, int y1, int x2)
{
    setcolor(kCellLine);
    line(x1, y1, x2, y1);
}

// Colours repeat after 15 classes: class 17 looks like class 2. The unsigned remainder keeps the
// index within 0 to 14 for any `cls`.
unsigned classcolour(int cls) { return bgipalette[unsigned(cls) % 15]; }

// A class cell: the inner cell in the class colour unless bare, the name shaded.
void classcell(const Cell& c, int y1, int y2, int cls, bool filled, const char* name, int dx = 3)
{
    // The fill stays one pixel inside the cell, so the line at its left edge remains visible.
    if (filled)
        fillrect(c.left + 1, y1 + 1, c.right - 1, y2 - 1, classcolour(cls));
    outtextxyshaded(c.left + dx, y1 + 3, name, 0);
}

// Pen and fill share the colour, so the disc shows no outline of its own.
void disc(int x, int y, unsigned colour)
{
    setcolor(colour);
    setfillstyle(0, colour);
    circle(x, y, 8);
}

// Works for any table with a CopyText. If that returns false, the clipboard keeps its content and
// no message appears; a null text is copied as an empty one.
template <class Table>
void toclipboard(Table& table)
{
    BHString text;
    if (!table.CopyText(text))
        return;
    txt2clipboard(text.getText() ? text.getText() : "");
    message(-1, "Clipboard filled.");
}

// --- the columns of each table ---

constexpr Column kMarkerColumns[] = {{"Num", 0.07f, nullptr},
                                     {"Name", 0.2f, "Attribute name"},
                                     {"Description", 0.2f, "Description"},
                                     {"Class", 0.175f, "Principal class marked"},
                                     {"Additional Class", 0.175f, "Secondary class marked"},
                                     {"Signal / Noise", 0.13f, "Signal / Noise ratio"},
                                     {"Multi-class Separator", 0.055f, "Check if gene is used for multi-class\nseparator"}};
// An entry's position is the column number that the table's DrawOneLine switches on, so entries
// and cases have to be moved together.
constexpr Column kGeneColumns[] = {{"Num", 0.08f, "Num"},
                                   {"Name", 0.35f, "Name"},
                                   {"Description", 0.35f, "Description"},
                                   {"Reject Reason", 0.225f, "Reject Reason"}};
constexpr Column kExpColumns[] = {{"Num", 0.05f, "Sample num"},          {"Experiment", 0.25f, "Experiment name"},
                                  {"Link", 0.05f, "Link Value"},         {"Train", 0.05f, "Train / Test"},
                                  {"Class", 0.25f, "Class name"},        {"Assigned Class", 0.25f, "Assigned Class"},
                                  {"Confidence", 0.105f, "Confidence"}};
constexpr Column kReorderColumns[] = {{"Class Name", 0.4f, "Class Name"},
                                      {"Old Num", 0.1f, "Old Position"},
                                      {"New Num", 0.1f, "New Position"},
                                      {"Experiment", 0.405f, "Experiment Name"}};
constexpr Column kInfoColumns[] = {
    {"Num", 0.05f, "Num"}, {"Parameter Name", 0.5f, "Parameter Name"}, {"Parameter Value", 0.455f, "Parameter Value"}};

} // namespace

// --- marker table ---

BHKSClassMarkerTable::BHKSClassMarkerTable(int columns, int x, int y, int w, int h, Display3* owner)
    : BHTable(columns, x, y, w, h), page(owner)
{
    setcolumns(*this, kMarkerColumns);
}

// Paints one marker gene per line. On the current line the class cells stay bare so that the
// highlight shows through; on the others they are filled with the class colour.
void BHKSClassMarkerTable::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    Display3& p = *page;
    // A page without marks has nothing to index, so its lines are left unpainted, as are those
    // past the last mark.
    if (line < 0 || line >= p.nbrmarks || !p.marks)
        return;
    const markertype& m = p.marks[line];
    const genexptype* g = cmgene(m.thegene);
    const RowLook look = parityrow(*this, line);
    const bool current = line == selected;
    char t[64];
    paintrow(*this, x1, y1, x2, y2, look, false, [&](int c, const Cell& cell) {
        switch (c) {
        case 0:
            snprintf(t, sizeof t, "%2d", line + 1);
            setfontstyle(1);
            text(centred(cell, 12), y1 + 3, t);
            setfontstyle(0);
            break;
        case 1:
            text(cell.left + 3, y1 + 3, cmgenename(g));
            break;
        case 2:
            text(cell.left + 3, y1 + 3, cmgenedescription(g));
            break;
        case 3:
            classcell(cell, y1, y2, m.classes[0], !current, p.GetCName(m.classes[0]).c_str());
            break;
        case 4:
            // -1 stands for no second class, and the cell stays empty.
            if (m.classes[1] != -1)
                classcell(cell, y1, y2, m.classes[1], !current, p.GetCName(m.classes[1]).c_str());
            break;
        case 5:
            // A negative marker is shown by a trailing minus, with the number itself printed as
            // stored: 1.5 becomes "1.500 -".
            snprintf(t, sizeof t, m.negative ? "%.3f -" : "%.3f", m.signoise);
            text(cell.left + 3, y1 + 3, t);
            break;
        case 6:
            // The centre is worked out from the unrounded width: left 100 and width 55 give 255 /
            // 2 = 127.
            if (m.separator)
                disc(int(float(2 * cell.left) + cell.width) / 2, (y1 + y2) / 2, 0x555555);
            break;
        default:
            break;
        }
    });
}

// Only "Num" falls through to the base, as the one column without a hint of its own.
void BHKSClassMarkerTable::FillHintHead(short column, char* hint)
{
    if (!columnhint(kMarkerColumns, column, hint))
        BHTable::FillHintHead(column, hint);
}

// The position is not looked at, so a double click has the same effect on every line.
int BHKSClassMarkerTable::DoubleClick(int, int)
{
    setwinstate(2, 1, 1);
    return 1;
}

bool BHKSClassMarkerTable::CopyText(BHString& out)
{
    return page->MarkersText(out, lines);
}

void BHKSClassMarkerTable::FillClipBoard() { toclipboard(*this); }

// --- gene filter table ---

BHKSGeneTable::BHKSGeneTable(int columns, int x, int y, int w, int h, Display3* owner)
    : BHTable(columns, x, y, w, h), page(owner)
{
    setcolumns(*this, kGeneColumns);
}

// Paints gene number `line`, counted from 0; the table line is itself the index handed to cmgene.
void BHKSGeneTable::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    if (line < 0)
        return;
    const genexptype* g = cmgene(uint32_t(line));
    const RowLook look = parityrow(*this, line);
    // Three pixels further left per digit after the first.
    int digits = 0;
    for (int n = line + 1; n >= 10; n /= 10)
        ++digits;
    char t[24];
    paintrow(*this, x1, y1, x2, y2, look, false, [&](int c, const Cell& cell) {
        switch (c) {
        case 0:
            snprintf(t, sizeof t, "%2d", line + 1);
            twice(centred(cell, 0) - 3 * digits, y1 + 3, t);
            break;
        case 1:
            text(cell.left + 3, y1 + 3, cmgenename(g));
            break;
        case 2:
            text(cell.left + 3, y1 + 3, cmgenedescription(g));
            break;
        case 3:
            // The reason is read only when there is a gene. The font style has to be put back
            // here, while the red pen need not be, since paintrow sets the pen for the next cell.
            if (g && g->filterreason) {
                setfontstyle(2);
                setcolor(0x0000FF);
                text(cell.left + 3, y1 + 3, cmrejectreason(g->filterreason));
                setfontstyle(0);
            }
            break;
        default:
            break;
        }
    });
}

// Every column of this list has its own hint, so the result is not needed.
void BHKSGeneTable::FillHintHead(short column, char* hint) { columnhint(kGeneColumns, column, hint); }

int BHKSGeneTable::DoubleClick(int, int)
{
    setwinstate(2, 1, 1);
    return 1;
}

bool BHKSGeneTable::CopyText(BHString& out)
{
    return CMResults::GenesText(out, page->GetInstNBROBJ());
}

void BHKSGeneTable::FillClipBoard() { toclipboard(*this); }

// --- experiments table ---

BHKSExpTable::BHKSExpTable(int columns, int x, int y, int w, int h, Display3* owner)
    : BHTable(columns, x, y, w, h), page(owner)
{
    setcolumns(*this, kExpColumns);
}

// Paints sample `e`, one per line. Page 0 colours a class by its own index k; on the other pages
// `classes2c[k]` supplies the colour, and the assigned class and confidence can appear.
void BHKSExpTable::DrawOneLine(int e, int x1, int y1, int x2, int y2)
{
    Display3& p = *page;
    // Keeps `e` in range before it indexes the page's per-sample arrays below.
    if (e < 0 || e >= MAXPAGESAMPLES)
        return;
    // A sample that belongs to no class gives a negative index, which must not reach the per-class
    // arrays; the line is logged and left unpainted.
    const int k = p.ClassAt(e);
    if (k < 0) {
        cwritef(loglevel::error, "Table internal error (0)\n");
        return;
    }
    const bool result = p.ID != 0;
    // The shade follows the class and not the line, so the samples of one class form a band: class
    // 0 is light, class 1 darker.
    const RowLook look = rowlook(*this, e, k % 2 ? 0xD0D0D0 : kEven, k % 2 ? kStripesDark : kStripesEven);
    // Hatched rows are samples left out, either with their whole class or on their own.
    const bool hatch = !p.isused[k] || !p.ispersonvisible[e];
    char t[48];
    paintrow(*this, x1, y1, x2, y2, look, hatch, [&](int c, const Cell& cell) {
        const int mid = (y1 + y2) / 2, m = int(float(2 * cell.left) + cell.width) / 2;
        switch (c) {
        case 0:
            snprintf(t, sizeof t, "%2d", e + 1);
            twice(centred(cell, 12), y1 + 3, t);
            break;
        case 1:
            text(cell.left + 3, y1 + 3, p.tabattribname[e] ? p.tabattribname[e] : "");
            break;
        case 2:
            // The link number picks the disc's colour: link 1 gives palette entry 9, and link 7
            // wraps round to 0. On a result page a class with a valid `classes2c` entry takes that
            // class's colour instead.
            if (p.islinked[k] > 0) {
                const int own = (p.islinked[k] + 8) % 15;
                disc(m + 1, mid, result && p.classes2c[k] != -1 ? classcolour(p.classes2c[k]) : bgipalette[own]);
            }
            break;
        case 3:
            if (p.curstate[k] == 1)
                fillrect(m - 4, mid - 4, m + 4, mid + 4, 0xCF8080);
            break;
        case 4:
            // Cuts the name to 20 characters, and takes a missing one as empty.
            snprintf(t, sizeof t, "%.20s", p.classname[k] ? p.classname[k] : "");
            // On a result page the cell stays blank for samples not marked in `sampleused`.
            if (!result)
                classcell(cell, y1, y2, k, true, t);
            else if (p.sampleused[e])
                classcell(cell, y1, y2, p.classes2c[k], true, t);
            break;
        case 5:
            // -1 means that no class was assigned, so it must not be used to look up a colour or a
            // name.
            if (result && p.iscomputed && p.assignedclass[e] != -1)
                classcell(cell, y1, y2, p.assignedclass[e], true, p.GetCName(p.assignedclass[e]).c_str(), 4);
            break;
        case 6:
            if (result && p.iscomputed && p.isused[k] && p.ispersonvisible[e]) {
                const float v = float(p.validationval[e]);
                // Fades from red to dark green as the value rises: 0.5 gives red 127 and green 64,
                // 1 gives green 128 alone. Zero and below are plain red, which also keeps negative
                // numbers out of the colour sum.
                unsigned pen = v <= 0 ? 0x0000FF : unsigned(int(255 * (1 - v)) + int(128 * v) * 256);
                // The current line has a dark fill, so white replaces the fade there.
                if (e == selected)
                    pen = 0xFFFFFF;
                setcolor(pen);
                // The stored value is a fraction: 0.25 is shown as "25.000 %".
                snprintf(t, sizeof t, "%.3f %%", double(100 * v));
                twice(cell.left + 3, y1 + 3, t);
            }
            break;
        default:
            break;
        }
    });
    topline(x1, y1, x2);
}

void BHKSExpTable::FillHintHead(short column, char* hint) { columnhint(kExpColumns, column, hint); }

bool BHKSExpTable::CopyText(BHString& out)
{
    return page->SamplesText(out);
}

void BHKSExpTable::FillClipBoard() { toclipboard(*this); }

// --- run-information table ---

BHKSTabInfoParamTable::BHKSTabInfoParamTable(int columns, int x, int y, int w, int h, Display3* owner)
    : BHTable(columns, x, y, w, h), page(owner)
{
    setcolumns(*this, kInfoColumns);
}

const char* BHKSTabInfoParamTable::Label(int line)
{
    return CMResults::InfoLabel(line);
}

std::string BHKSTabInfoParamTable::Value(int line) const
{
    return page->InfoValue(line, page->GetNBROBJ());
}

// Paints one label and its value per line, for kRows lines at most.
void BHKSTabInfoParamTable::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    if (line < 0 || line >= kRows)
        return;
    const RowLook look = parityrow(*this, line);
    // Fetched once per row, ahead of the cells, since the last column compares and draws it
    // several times.
    const std::string value = Value(line);
    char t[24];
    paintrow(*this, x1, y1, x2, y2, look, false, [&](int c, const Cell& cell) {
        switch (c) {
        case 0:
            snprintf(t, sizeof t, "%2d", line + 1);
            twice(centred(cell, 12), y1 + 3, t);
            break;
        case 1:
            text(cell.left + 3, y1 + 3, Label(line));
            break;
        case 2:
            // Only the exact words are coloured, green for "Yes" and red for "No"; any other value
            // keeps the row's text colour.
            if (value == "Yes")
                setcolor(0x007F00);
            else if (value == "No")
                setcolor(0x0000FF);
            text(cell.left + 3, y1 + 3, value.c_str());
            text(cell.left + 4, y1 + 3, value.c_str());
            break;
        default:
            break;
        }
    });
    topline(x1, y1, x2);
}

void BHKSTabInfoParamTable::FillHintHead(short column, char* hint) { columnhint(kInfoColumns, column, hint); }

// --- reorder table ---

BHKSReorderTable::BHKSReorderTable(int columns, int x, int y, int w, int h, Display3* owner)
    : BHTable(columns, x, y, w, h), page(owner)
{
    setcolumns(*this, kReorderColumns);
    SetHasSizeBox(1);
}

void BHKSReorderTable::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    const Display3& p = *page;
    // Without a valid selected class there is no start to count from, so nothing is painted.
    if (line < 0 || p.selclass < 0 || p.selclass >= p.nbrclass)
        return;
    const int pos = p.begclass[p.selclass] + line;
    if (pos >= MAXPAGESAMPLES)
        return;
    const int e = p.sampleorder[pos];
    const int k = p.ClassAt(e);
    if (k < 0 || e >= MAXPAGESAMPLES) {
        cwritef(loglevel::error, "Table internal error (0)\n");
        return;
    }
    // Where the sample will stand once applied: its class may have moved too.
    int to = line;
    for (int i = 0; i < p.nbrclass && p.classorder[i] != p.selclass; ++i)
        to += p.begclass[p.classorder[i] + 1] - p.begclass[p.classorder[i]];
    // Parity follows the overall position, so the first line of a class may be either shade.
    const RowLook look = rowlook(*this, line, pos % 2 ? kOdd : kEven, pos % 2 ? kStripesDark : kStripesEven);
    char t[64];
    paintrow(*this, x1, y1, x2, y2, look, false, [&](int c, const Cell& cell) {
        switch (c) {
        case 0:
            snprintf(t, sizeof t, "%.20s", p.classname[k] ? p.classname[k] : "");
            classcell(cell, y1, y2, k, true, t);
            break;
        case 1:
            // The bracket holds the shift from the old to the new position, both counted from 0:
            // sample 5 moving to 3 reads "5 [ -2 ]".
            snprintf(t, sizeof t, "%d [ %d ]", e, to - e);
            text(centred(cell, 42), y1 + 3, t);
            break;
        case 2:
            snprintf(t, sizeof t, "%d", to);
            text(centred(cell, 12), y1 + 3, t);
            break;
        case 3:
            text(cell.left + 3, y1 + 3, attribname[e] ? attribname[e] : "");
            break;
        default:
            break;
        }
    });
    // Drawn last, since the cells' fills start on the same pixel row.
    topline(x1, y1, x2);
}

void BHKSReorderTable::FillHintHead(short column, char* hint) { columnhint(kReorderColumns, column, hint); }
