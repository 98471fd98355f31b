// The colouring schemes' model, their strip in window 0 and its group table.
#include "treecompare/colorscheme.h"

#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/report.h"
#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipinstance.h"
#include "views/clusterframe.h"
#include "views/clusterwindow.h"
#include "views/drawhelp.h"
#include "views/genetable.h"
#include "views/solutionview.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned kShadow = 0xA0A0A0;
constexpr unsigned kPen = 0x555555;
constexpr unsigned kArrow = 0x007F00;
constexpr const char* kNoScheme = "No color scheme selected";

// The strip's geometry in window 0.
struct strip {
    // W is the window width, H the height of the frame header and S the height set for the strip,
    // copied when the object is made. The painting and hit-testing methods build a fresh one per
    // call, so a resized window needs no update step.
    int W, H, S;
    explicit strip(const ColorScheme& c) : W(winsizew), H(frameheaderheight()), S(c.stripheight) {}
    static constexpr int STRIPWIDTH = ColorScheme::STRIPWIDTH;
    // Bounds are exclusive at both ends. With H = 50 and S = 180 the title row takes y 51 to 69,
    // the button row 75 to 89 and the tab row 251 to 265.
    bool titlerow(int x, int y) const { return W - STRIPWIDTH < x && x < W && H < y && y < H + 20; }
    bool panel(int x, int y) const { return W - STRIPWIDTH < x && x < W && H < y && y < H + S + 20; }
    bool buttonrow(int y) const { return H + 24 < y && y < H + 40; }
    bool tabrow(int y) const { return H + S + 20 < y && y < H + S + 36; }
    // Tabs stand 30 pixels apart: with W = 800, tab 0 starts at 595 and tab 2 at 655.
    int tableft(int k) const { return W - 205 + 30 * k; }
};

// The four buttons: right edge, width and caption offset.
struct stripbutton {
    int right, width, offset;
    const char* label;
};
// Distances count from the right window edge, so the buttons move with it: Open spans W - 205 to W
// - 165, Delete W - 65 to W - 5. Painting, clicks and hints all take their positions from here,
// and the array order must match the enum below.
stripbutton buttonof(const strip& s, int i)
{
    static const int rights[4] = {165, 120, 75, 5}, widths[4] = {40, 40, 40, 60}, offsets[4] = {4, 4, 3, 12};
    static const char* const labels[4] = {"Open", "Copy", "Paste", "Delete"};
    return {s.W - rights[i], widths[i], offsets[i], labels[i]};
}
enum { kOpen, kCopy, kPaste, kDelete };

// The part of a name after its last '/'.
const char* shortname(const std::string& name)
{
    // The result points into the string itself, so it holds only while that name is unchanged.
    // "sets/a.ksc" gives "a.ksc"; a name without a slash comes back whole.
    const size_t slash = name.rfind('/');
    return name.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

// Bold is made by drawing the text twice, one pixel apart.
void drawbold(int x, int y, const char* text)
{
    views::drawtext(x, y, text);
    views::drawtext(x + 1, y, text);
}

}  // namespace

// ---- The group table -----------------------------------------------------------------

BHKSColorTable::BHKSColorTable(int columns_, int x_, int y_, int w_, int h_, ColorScheme* owner_)
    : BHTable(columns_, x_, y_, w_, h_), owner(owner_)
{
    static const char* const titles[3] = {"Color", "Size", "Cluster"};
    static const float shares[3] = {0.2f, 0.2f, 0.6f};
    // The two arrays have three entries, so the loop stops there even if the table has more
    // columns. The shares are fractions of the line width and add up to 1.
    for (int c = 0; c < columns && c < 3; ++c) {
        SetHeaderTitle(short(c), titles[c]);
        widths[size_t(c)] = shares[c];
    }
    SetIsTransparent(1);
}

void BHKSColorTable::DrawOneLine(int row, int x1, int y1, int x2, int y2)
{
    if (!owner || !owner->SchemeIsOn() || row < 0)
        return;
    const ColorScheme::scheme& s = owner->schemes[owner->curscheme];
    // A row selected on its own gets the strongest colour, rows flagged in lineflags a paler one,
    // and the others alternate between two greys by row parity.
    const bool single = row == selected && !range;
    const bool marked = single || (size_t(row) < lineflags.size() && lineflags[size_t(row)]);
    const unsigned back = single ? 0xA06060 : marked ? 0xA08080 : (row & 1) ? 0xE0E0E0 : 0xF0F0F0;
    const unsigned ink = single || marked ? 0xFFFFFF : 0x000000;
    const float span = float(x2 - x1 - 1);
    float cx = float(x1);
    char text[300];
    for (int c = 0; c < columns && c < 3; ++c) {
        // The running edge stays a float and is cut to whole pixels per cell, so rounding does not
        // add up and a cell starts where the one before it ended. A span of 200 is shared out as
        // 40, 40 and 120.
        const float wf = widths[size_t(c)] * span;
        const int left = int(cx), right = int(cx + wf);
        views::fillbar(left, y1, right, y2, back);
        setcolor(0xB0B0B0);
        line(left, y1, left, y2);
        setcolor(ink);
        switch (c) {
        case 0: {
            // Colours repeat after 16 groups: row 16, labelled 17, has the same colour as row 0.
            views::fillbar(left + 1, y1 + 1, right - 2, y2 - 1, bgipalette[uint32_t(row) % 16]);
            snprintf(text, sizeof text, "%3d", row + 1);
            // Centres the number as a text 18 pixels wide; the max keeps it from starting left of
            // the colour field when the column is narrow.
            outtextxyshaded(left + std::max(0, (right - 2 - (left + 1) - 18) / 2), y1 + 3, text, 0);
            break;
        }
        case 1:
            if (size_t(row) < s.sizes.size()) {
                snprintf(text, sizeof text, "%d", int(s.sizes[size_t(row)]));
                views::drawtext(left + 3, y1 + 3, text);
            }
            break;
        case 2:
            if (row <= s.lastgroup && size_t(row) < s.groupnames.size()) {
                // Without the clip a long name would run past the right end of its column.
                ClipScope clip(left, y1, right, y2);
                drawbold(left + 3, y1 + 3, s.groupnames[size_t(row)].c_str());
            }
            break;
        default:
            break;
        }
        cx += wf;
    }
}

void BHKSColorTable::FillHintHead(short column, char* hint)
{
    if (column >= 0 && column <= 2)
        BHTable::FillHintHead(column, hint);
    else
        hint[0] = 0;
}

// Offers the clicked group's name for editing. Returns 0 when no scheme is selected or the line
// has no name, otherwise 1, also when the prompt is cancelled or left empty and the name stays as
// it was.
int BHKSColorTable::DoubleClick(int, int py)
{
    if (!owner || owner->curscheme < 0 || owner->curscheme >= owner->nbrschemes)
        return 0;
    const int line = GetClickedLine(py);
    ColorScheme::scheme& s = owner->schemes[owner->curscheme];
    if (line < 0 || size_t(line) >= s.groupnames.size())
        return 0;
    char answer[256];
    snprintf(answer, sizeof answer, "%s", s.groupnames[size_t(line)].c_str());
    if (gettextcb && gettextcb("Choose color group name", answer, sizeof answer) && answer[0]) {
        s.groupnames[size_t(line)] = answer;
        PaintBody();
        repaint();
    }
    return 1;
}

// ---- The model -------------------------------------------------------------------------

ColorScheme::ColorScheme(chipinstance* inst_, population* pop_)
    : inst(inst_), table(3, 394, 100, 202, 156, this), pop(pop_)
{
    table.Resize(390, 102, 210, 156);
    table.SetNofLines(0);
}

int ColorScheme::genes() const { return inst ? int(inst->NBROBJ) : 0; }

// Without an instance the heat map is assumed, so its layout rules apply.
DisplayMode ColorScheme::displaymode() const { return inst ? inst->mode2d : DISPLAYHEAT; }

void ColorScheme::AddOneColorScheme(const uint32_t* groupofgene, const char* name, const char* const* groupnames,
                                    char marked, int nbrnames)
{
    if (nbrschemes >= MAXSCHEMES)
        return;
    // The scheme is built in a local first, so when makescheme fails the existing schemes and the
    // selection stay untouched.
    colourscheme made;
    if (makescheme(made, groupofgene, uint32_t(std::max(genes(), 0)), name, groupnames, marked, nbrnames))
        addscheme(made);
}

void ColorScheme::addscheme(const colourscheme& made)
{
    if (nbrschemes >= MAXSCHEMES)
        return;
    // The new scheme takes the first free slot and becomes the selection. Both curscheme and
    // lastgroup must be set before SetTableLines, which works out the line count from them.
    const int slot = nbrschemes++;
    curscheme = int16_t(slot);
    scheme& s = schemes[slot];
    s.marked = made.marked;
    s.stored = made.groups;
    s.lastgroup = made.lastgroup;
    SetTableLines();
    // Group numbers index sizes directly, so every stored group must lie in 0 to lastgroup. Groups
    // {0, 1, 1} with lastgroup 1 give sizes {1, 2}.
    s.sizes.assign(size_t(s.lastgroup) + 1, 0);
    for (int32_t g : s.stored)
        ++s.sizes[size_t(g)];
    s.name = made.name;
    s.groupnames = made.groupnames;
    s.shown = s.stored;
    if (inst)
        inst->firstdisplay = 1;
    // The cast gives null when the object on show is not a chipindi, and the redraw is then
    // skipped.
    if (redrawonadd && grindishown)
        if (chipindi* shown = dynamic_cast<chipindi*>(grindishown)) {
            views::displayclosestgroup(*shown, 0);
            selectgrdevice(0);
        }
}

// Hands out the shown groups, which addscheme starts as a copy of the stored ones. The pointer
// leads into the slot's vector, so do not keep it across a deletion, which moves later schemes
// into other slots. Null means a bad index or a scheme without genes.
int32_t* ColorScheme::GetSchemePtr(int i)
{
    return i >= 0 && i < nbrschemes && !schemes[i].shown.empty() ? schemes[i].shown.data() : nullptr;
}

const char* ColorScheme::GetCurSchemeName(char shortform)
{
    // The fallback text lets paintopen draw the title without testing for a selection.
    if (curscheme < 0 || curscheme >= nbrschemes)
        return kNoScheme;
    const std::string& name = schemes[curscheme].name;
    return shortform ? shortname(name) : name.c_str();
}

const char* ColorScheme::GroupName(int32_t g) const
{
    if (curscheme < 0 || curscheme >= nbrschemes)
        return nullptr;
    const scheme& s = schemes[curscheme];
    return g >= 0 && size_t(g) < s.groupnames.size() ? s.groupnames[size_t(g)].c_str() : nullptr;
}

// The text lives in one static buffer that the next call overwrites, so copy it if it must last.
// It is empty when the gene is out of range or SchemeIsOn says no; a group without a name leaves
// only the cluster part blank.
const char* ColorScheme::GetObjectInfo(int gene)
{
    static char text[1024];
    text[0] = 0;
    if (!SchemeIsOn() || gene < 0 || gene >= genes())
        return text;
    const scheme& s = schemes[curscheme];
    const char* group = size_t(gene) < s.stored.size() ? GroupName(s.stored[size_t(gene)]) : nullptr;
    snprintf(text, sizeof text, "\n Coloring scheme : %s\n Cluster name : %s", s.name.c_str(), group ? group : "");
    return text;
}

// lastgroup is an index, hence the + 1: lastgroup 4 gives five lines, and no selection gives none.
// Call this after changing curscheme or the selected scheme's lastgroup, or the table keeps its
// old length.
void ColorScheme::SetTableLines()
{
    table.SetNofLines(curscheme >= 0 && curscheme < nbrschemes ? schemes[curscheme].lastgroup + 1 : 0);
}

void ColorScheme::CopyScheme(int dst, int src)
{
    if (dst < 0 || src < 0 || dst >= MAXSCHEMES || src >= MAXSCHEMES || dst == src)
        return;
    schemes[dst] = schemes[src];
}

void ColorScheme::deleteselected()
{
    const int s = curscheme;
    if (s < 0 || s >= nbrschemes)
        return;
    // Closes the gap by moving each later scheme down one slot, in ascending order so that none is
    // overwritten before it is copied. With three schemes and slot 1 selected, slot 2 moves into
    // slot 1 and becomes the selection.
    for (int k = s + 1; k < nbrschemes; ++k)
        CopyScheme(k - 1, k);
    // Deleting the last slot steps the selection back by one, and deleting the only scheme leaves
    // -1, no selection. The test needs the old count, so it comes before the decrement.
    if (s == nbrschemes - 1)
        --curscheme;
    --nbrschemes;
    SetTableLines();
    if (inst)
        inst->firstdisplay = 1;
}

// Takes a slot number, or -1 for no scheme, which empties the table. A null shown skips the
// redraw; the selection still changes.
void ColorScheme::selectscheme(int s, chipindi* shown)
{
    curscheme = int16_t(s);
    SetTableLines();
    if (inst)
        inst->firstdisplay = 1;
    if (shown) {
        views::displayclosestgroup(*shown, 0);
        selectgrdevice(0);
    }
}

// ---- The strip -------------------------------------------------------------------------

int ColorScheme::stripbottom() const { return frameheaderheight() + stripheight + 40; }

// The closed caption is 170 pixels wide, or less in heat-map mode when the space right of
// horzframepos is smaller: with winsizew 800 and horzframepos 700 it is 95. CheckClick and
// paintclosed both use it, so the clickable area matches the drawn one.
int ColorScheme::captionwidth() const
{
    const int room = winsizew - (horzframepos + 5);
    return room < 170 && displaymode() == DISPLAYHEAT ? room : 170;
}

// Returns 0 outside the strip. When closed, 1 is the arrow and 2 the caption, which exists only
// with a selection. When open, the title row gives 3 and the body 4, or 5 and 6 with a scheme
// selected.
int ColorScheme::GetColoringSchemePart(int x, int y)
{
    const strip s(*this);
    const bool selection = curscheme >= 0 && curscheme < nbrschemes;
    if (!stripenabled) {
        if (!(s.H < y && y < s.H + 20))
            return 0;
        // The arrow goes first because the caption's range covers it as well.
        if (s.W - 20 < x && x < s.W)
            return 1;
        return selection && s.W - 170 < x && x < s.W ? 2 : 0;
    }
    if (s.titlerow(x, y))
        return selection ? 5 : 3;
    if (s.W - STRIPWIDTH < x && x < s.W && s.H + 20 < y && y < s.H + s.S + 20)
        return selection ? 6 : 4;
    return 0;
}

// Moves the frame positions only in heat-map mode and only where they cut into the strip's space,
// and returns whether it did, so the caller knows the layout has changed. With H = 50 and S = 180,
// a vertframepos of 200 becomes 290.
bool ColorScheme::makeroom()
{
    if (displaymode() != DISPLAYHEAT)
        return false;
    const strip s(*this);
    bool moved = false;
    if (horzframepos + 10 > s.W - STRIPWIDTH) {
        horzframepos = s.W - 220;
        // The scroll bar sits 16 pixels left of the frame position and has to follow it.
        if (scrollbarleft)
            scrollbarleft->MoveTo(horzframepos - 16, s.H);
        moved = true;
    }
    if (vertframepos < s.H + s.S + 60) {
        vertframepos = s.H + s.S + 60;
        moved = true;
    }
    return moved;
}

void ColorScheme::SetEnabled(char on)
{
    stripenabled = on ? 1 : 0;
    if (!on || !makeroom())
        return;
    // The gene table's corner hangs on the two frame positions, so it is resized only when
    // makeroom has moved them.
    if (genetable) {
        const int x = horzframepos + 5, y = vertframepos + 5;
        genetable->Resize(x, y, winsizew - x, winsizeh - y - framefooterheight());
    }
}

// Returns 0 for a click that is not the strip's, 1 for one it used, and 2 when opening the strip
// also moved the frame positions. Unlike SetEnabled, it does not resize the gene table itself, so
// the caller has to act on the 2.
int ColorScheme::CheckClick(short px, short py, chipindi* shown)
{
    const int x = px, y = py;
    tabledrag = 0;
    const strip s(*this);
    const bool selection = curscheme >= 0 && curscheme < nbrschemes;
    if (!stripenabled) {
        const int width = selection ? captionwidth() : 20;
        if (!(s.W - width < x && x < s.W && s.H < y && y < s.H + 20))
            return 0;
        stripenabled = 1;
        return makeroom() ? 2 : 1;
    }
    if (s.titlerow(x, y)) {
        stripenabled = 0;
        return 1;
    }
    auto pressed = [&](int i) {
        const stripbutton b = buttonof(s, i);
        return checkonebutton(b.right, s.H + 29, b.width, x, y, b.label, 16, b.offset) != 0;
    };
    if (s.buttonrow(y)) {
        // These conditions match the ones paintopen uses to draw the buttons as available. They
        // stand before pressed so that checkonebutton is not run for a button that is unavailable.
        if (selection && pressed(kCopy)) {
            HandleCopy2Clipboard(curscheme);
            return 1;
        }
        if (nbrschemes < MAXSCHEMES && pressed(kPaste)) {
            HandleClipboard();
            return 1;
        }
        if (nbrschemes < MAXSCHEMES && pressed(kOpen)) {
            HandleOpen();
            return 1;
        }
        if (selection && pressed(kDelete)) {
            deleteselected();
            PaintStrip();
            return 1;
        }
    }
    if (table.CheckClickOnTable(x, y, nullptr) != kTableNothing)
        return 1;
    if (s.tabrow(y))
        for (int k = 0; k <= nbrschemes; ++k)
            if (s.tableft(k) < x && x < s.tableft(k) + 16) {
                // Tab 0 stands for no scheme, so tab k selects slot k - 1 and tab 0 passes -1.
                selectscheme(k - 1, shown);
                return 1;
            }
    // A click on an empty part of the panel still counts as used.
    return s.panel(x, y) ? 1 : 0;
}

void ColorScheme::PaintStrip()
{
    if (!enabled || !stripactive)
        return;
    const strip s(*this);
    // A heat-map panel grown too narrow or too low closes the strip.
    if (stripenabled && displaymode() == DISPLAYHEAT && (horzframepos + 10 > s.W - STRIPWIDTH || vertframepos < s.H + s.S + 60))
        stripenabled = 0;
    // Decided only now, because the test above may just have closed the strip.
    if (stripenabled)
        paintopen();
    else
        paintclosed();
}

void ColorScheme::paintclosed()
{
    const strip s(*this);
    const bool selection = curscheme >= 0 && curscheme < nbrschemes;
    const int w = selection ? captionwidth() : 20;
    setcolor(kPen);
    setfillstyle(0, 0xFFFFFF);
    bar(s.W - w, s.H, s.W, s.H + 20);
    bar3d(s.W - w + 1, s.H + 1, s.W - 1, s.H + 19);
    MyFillButton(s.W - w + 3, s.H + 1, s.W - 4, s.H + 15, 0);
    if (selection) {
        // Ends the name 20 pixels before the window edge so that a long one does not run into the
        // arrow.
        ClipScope clip(s.W - w + 3, s.H, s.W - 20, s.H + 17);
        setcolor(0x000000);
        drawbold(s.W - w + 5, s.H + 6, GetCurSchemeName(1));
    }
    drawvertarrow(s.W - 10, s.H + 15, s.W - 10, s.H + 5, 11, kArrow);
}

void ColorScheme::paintopen()
{
    const strip s(*this);
    const int W = s.W, H = s.H, S = s.S;
    const bool selection = curscheme >= 0 && curscheme < nbrschemes;
    // The panel is painted from back to front, so the order of the calls matters: shadow, body,
    // button placard, title row, then buttons, table and tabs.
    setcolor(kShadow);
    setfillstyle(15, kShadow);
    bar(W - 207, H + S + 18, W, H + S + 24);
    bar(W - STRIPWIDTH, H, W, H + S + 21);
    setcolor(0xB0B0B0);
    setfillstyle(1, 0xB0B0B0);
    bar(W - STRIPWIDTH, H, W, H + S + 21);
    MyDrawPlacard(W - 209, H + 20, W - 1, H + 44, 0);
    // The title row: the selected scheme and the arrow that closes the strip.
    setcolor(kPen);
    setfillstyle(0, 0xFFFFFF);
    bar(W - STRIPWIDTH, H, W, H + 20);
    bar3d(W - 209, H + 1, W - 1, H + 19);
    MyFillButton(W - 207, H + 1, W - 4, H + 15, 0);
    {
        ClipScope clip(W - 207, H, W - 20, H + 17);
        setcolor(0x000000);
        drawbold(W - 205, H + 6, GetCurSchemeName(1));
    }
    drawvertarrow(W - 10, H + 4, W - 10, H + 14, 11, kArrow);

    const bool room = nbrschemes < MAXSCHEMES;
    // In the order of the button enum: Open and Paste need a free slot, Copy and Delete a selected
    // scheme.
    const bool available[4] = {room, selection, room, selection};
    for (int i = 0; i < 4; ++i) {
        const stripbutton b = buttonof(s, i);
        drawonebutton(b.right, H + 29, b.width, b.label, enabledstyle(available[i]), 16, 0, b.offset);
    }
    // Placed anew at each paint, so the table follows the right window edge. It starts at H + 44,
    // below the buttons, and its height of S - 24 ends it at H + S + 20, where the tabs begin.
    table.Resize(W - STRIPWIDTH, H + 44, STRIPWIDTH, S - 24);
    table.Paint();

    for (int k = 0; k <= nbrschemes; ++k)
        painttab(k);
    // Drawn after the tabs, whose faces start at this same y and would otherwise cover the line.
    setcolor(kPen);
    line(W - STRIPWIDTH, H + S + 20, W, H + S + 20);
}

void ColorScheme::painttab(int k)
{
    const strip s(*this);
    const int x = s.tableft(k), y = s.H + s.S + 20;
    const bool chosen = k == curscheme + 1;
    // Its shadow, then the face with slanted edges.
    setcolor(kShadow);
    setfillstyle(15, kShadow);
    bar(x + 3, y + 3, x + 19, y + 19);
    const unsigned face = chosen ? 0xE0E0E0 : 0xA0A0A0;
    setcolor(face);
    setfillstyle(0, face);
    bar(x, y, x + 16, y + 16);
    // Slants of 5 pixels on both sides widen the 16-pixel face to 26 at the top, which leaves a
    // gap of 4 between tabs set 30 apart. Clicks count only on the face.
    const short lx[3] = {short(x - 5), short(x), short(x)}, ly[3] = {short(y), short(y), short(y + 16)};
    const short rx[3] = {short(x + 16), short(x + 21), short(x + 16)}, ry[3] = {short(y), short(y), short(y + 16)};
    polygon(lx, ly, 3);
    polygon(rx, ry, 3);
    const short sx[3] = {short(x + 21), short(x + 24), short(x + 19)};
    const short sy[3] = {short(y + 3), short(y + 3), short(y + 19)};
    setfillstyle(15, kShadow);
    polygontrans(sx, sy, 3, 1);
    setcolor(kPen);
    antiline(x - 5, y, x, y + 16, 1);
    antiline(x + 21, y, x + 16, y + 16, 1);
    line(x, y + 16, x + 16, y + 16);
    char label[8];
    snprintf(label, sizeof label, k == 0 ? "N" : "%d", k);
    if (chosen) {
        setcolor(0x000000);
        drawbold(x + 5, s.H + s.S + 24, label);
    } else {
        setcolor(kPen);
        views::drawtext(x + 5, s.H + s.S + 24, label);
    }
}

// ---- Drags, wheel and hints ------------------------------------------------------------

int ColorScheme::OkColorDrag(int x, int y)
{
    const strip s(*this);
    if (!stripenabled || !enabled || !s.panel(x, y))
        return 1;
    if (!table.OkDrag(x, y))
        return 2;
    tabledrag = 1;
    return 0;
}

// The result is 1 only between a drag accepted by OkColorDrag and the next drop or click, both of
// which clear tabledrag.
int ColorScheme::ProcessTableDrag(int x0, int y0, int x, int y)
{
    table.ProcessDrag(x0, y0, x, y);
    return tabledrag;
}

int ColorScheme::ProcessTableDrop(int x0, int y0, int x, int y)
{
    table.ProcessDrop(x0, y0, x, y);
    tabledrag = 0;
    return 0;
}

// Returns 1 only when the wheel was used, which needs an open strip and the pointer over the
// table.
int ColorScheme::HandWheelDelta(int x, int y, int delta)
{
    if (!enabled || !stripenabled || !table.HasFocus(x, y))
        return 0;
    table.HandWheelDelta(delta);
    return 1;
}

// The areas are tested one after another and the first match writes the hint, so the order decides
// which text wins. The hint is cleared first and stays empty when nothing matches.
void ColorScheme::HandleHintinColScheme(int x, int y, char* hint, size_t size)
{
    if (!hint || size == 0)
        return;
    hint[0] = 0;
    const strip s(*this);
    const DisplayMode mode = displaymode();
    if (!inst || !(s.W - STRIPWIDTH < x && x < s.W) || mode < DISPLAYHEAT || mode > DISPLAY3D)
        return;
    auto put = [&](const char* text) { snprintf(hint, size, "%s", text); };
    if (s.W - 12 - s.H < x && x < s.W - 10 && 40 <= y && y <= 54) {
        put("Activate/deactivate\ncolor scheme");
        return;
    }
    if (!stripenabled) {
        if (s.W - 20 < x && s.H < y && y < s.H + 20)
            put("Show color scheme pop up");
        return;
    }
    if (s.W - 20 < x && s.H < y && y < s.H + 20) {
        put("Hide color scheme pop up");
        return;
    }
    if (s.buttonrow(y)) {
        static const char* const hints[4] = {"Open a coloring scheme\n*.ksc extension",
                                             "Copy coloring scheme into clipboard",
                                             "Create a coloring scheme\nfrom a gene list in clipboard",
                                             "Remove currently selected\ncoloring scheme"};
        // A point in the gap between two buttons matches none and falls through to the later
        // tests.
        for (int i = 0; i < 4; ++i) {
            const stripbutton b = buttonof(s, i);
            if (b.right - b.width < x && x < b.right) {
                put(hints[i]);
                return;
            }
        }
    }
    if (s.tabrow(y)) {
        for (int k = 0; k <= nbrschemes; ++k)
            if (s.tableft(k) < x && x < s.tableft(k) + 16) {
                if (k == 0)
                    put("Use no coloring scheme");
                else
                    snprintf(hint, size, "Select this coloring scheme\n%s", schemes[k - 1].name.c_str());
                return;
            }
    }
    char tablehint[BHTable::kHintSize + 1];
    table.FillHint(x, y, tablehint);
    // Only where the table has no hint of its own does the selected scheme's name appear.
    if (tablehint[0]) {
        put(tablehint);
        return;
    }
    if (GetColoringSchemePart(x, y) && curscheme >= 0 && curscheme < nbrschemes)
        snprintf(hint, size, "%s.\nDouble click on a group name to edit it", schemes[curscheme].name.c_str());
}

void ColorScheme::RenameSelected()
{
    if (curscheme < 0 || curscheme >= nbrschemes)
        return;
    char answer[256];
    snprintf(answer, sizeof answer, "%s", schemes[curscheme].name.c_str());
    // A cancelled prompt or an empty answer returns here, so the old name stays and nothing is
    // marked as unsaved.
    if (!gettextcb || !gettextcb("New name for this coloring scheme :", answer, sizeof answer) || !answer[0])
        return;
    schemes[curscheme].name = answer;
    markunsaved();
    // The strip lies in window 0, which must be the drawing target before PaintStrip runs.
    selectgrdevice(0);
    PaintStrip();
    repaint();
}
