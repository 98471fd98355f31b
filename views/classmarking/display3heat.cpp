// The class band and the heat map of a class-marking page: every gene of
// the data set on the Master, a run's markers stacked by class group and
// subgroup on a result page, and the selection marks of both.
#include "views/classmarking/display3.h"

#include "classmarker/cmrun.h"
#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "graphics/buttons.h"
#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "graphics/scrollbar.h"
#include "model/instance/chipcore.h"
#include "model/instance/chipinstance.h"
#include "views/classmarking/maincontrol.h"
#include "views/clusterframe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Draws the class band across the top of a page and the scrolling gene rows under it, for the
// Master and for result pages. DisplayHeat0 paints the band and DisplayHeat1 the body; both first
// branch to the 3-D, information or other views according to the page's number and mode. The rows
// come from two walkers, one over the genes and one over the stacked groups, which share the cell
// drawing and the marks beside the rows. A change of selection redraws just the marks, and falls
// back to scrolling and a full paint when the selected row is not wholly in view. The column
// positions, scroll offsets and separator positions must be up to date before either half is
// painted.
void text(int x, int y, const char* t) { macApp->SecDrawString(t, x, y); }

void fillrect(int x1, int y1, int x2, int y2, unsigned pen, unsigned fill)
{
    setcolor(pen);
    setfillstyle(0, fill);
    bar(x1, y1, x2, y2);
}

const clusterprefs& prefs()
{
    // Stands in when there are no preferences, so callers can use the reference without a test.
    static const clusterprefs defaults;
    const clusterprefs* p = clusterpreferences();
    return p ? *p : defaults;
}

bool exporting() { return maincontrol && maincontrol->exporting; }

int schemetab() { return maincontrol ? maincontrol->coloringtab : 0; }

int schemecolour(uint32_t gene)
{
    // -1 means no swatch. The size test covers a colouring list that is shorter than the data set.
    if (!maincontrol || !maincontrol->coloringtab || gene >= maincontrol->genecoloring.size())
        return -1;
    return maincontrol->genecoloring[gene];
}

// The left bevel of the band and the body.
void leftbevel(int y1, int y2)
{
    fillrect(4, y1, 7, y2, 0xEBEBEB, 0xEBEBEB);
    fillrect(2, y1, 4, y2, 0xE0E0E0, 0xE0E0E0);
    fillrect(0, y1, 2, y2, 0xC0C0C0, 0xC0C0C0);
}

// A label clipped to [x1, x2).
void clippedtext(int x, int y, int x1, int x2, int top, int bottom, const char* t)
{
    ClipScope clip(x1, top, x2, bottom);
    text(x, y, t);
}

} // namespace

// Sets pen and fill for a class column and draws nothing. States 0 and 2 are grey and state 1 is
// tinted, each a shade darker for the selected class; for another state the colours in force stay
// as they are. Exports are plain white.
void Display3::SetColorRect(int cls)
{
    if (exporting()) {
        setcolor(0xFFFFFF);
        setfillstyle(0, 0xFFFFFF);
        return;
    }
    unsigned c;
    switch (curstate[cls]) {
    case 0:
    case 2: c = cls == selclass ? 0xC0C0C0 : 0xE0E0E0; break;
    case 1: c = cls == selclass ? 0xCFA0A0 : 0xCFB0B0; break;
    default: return;
    }
    setcolor(c);
    setfillstyle(0, c);
}

uint32_t Display3::MasterCellColour(uint32_t gene, int s) const
{
    const genexptype* g = objdata ? objdata[gene] : nullptr;
    // A gene the filter rejected, or one without row data, gets a flat colour that still tells
    // visible samples from hidden ones.
    if (!g || g->filterreason != 0 || !g->cmrowdata)
        return ispersonvisible[s] ? 0xFFFF00 : 0xB0B0B0;
    const float v = g->cmrowdata[s];
    if (v == MISSINGVALUE)
        return maybeused[s] ? NAcolor : 0xA0A000;
    // A hidden sample takes the dimmed palette if it may be used, else a flat colour; a visible
    // one takes the full palette.
    if (!ispersonvisible[s])
        return maybeused[s] ? genexpcolordown[heatcolorentry(v)] : 0xA0A000;
    return genexpcolor[heatcolorentry(v)];
}

// The palette of a cell of marker m: dimmed for hidden samples and, for a
// separator, outside the classes it separates.
uint32_t Display3::MarkerCellColour(int m, int s) const
{
    const float v = marksdata && marksdata[m] ? marksdata[m][s] : MISSINGVALUE;
    if (v == MISSINGVALUE)
        return NAcolor;
    const markertype& mk = marks[m];
    if (dispmode == PageView::Votes) {
        // This value is a signal, not a colour: drawcells leaves such a cell out, so the class
        // column shows through where a sample took no part in the run.
        if (runclass[s] == -1)
            return 0xFFFFFFFFu;
        const double ok = mk.forvotes ? mk.forvotes[s] : 0.0, ko = mk.againstvotes ? mk.againstvotes[s] : 0.0;
        // No votes at all gives the middle of the 15 colours.
        if (ok == 0.0 && ko == 0.0)
            return genexpcolor[7];
        double p = 0.0;
        if (ok > 0 && ko > 0)
            p = (ok - ko) / (ok + ko);
        else if (ok > 0)
            p = 1.0;
        else if (ko < 0)
            p = (ko - ok) / (ko + ok);
        // The sign is turned round, so votes in favour land on the negative side of the scale.
        // With 3 for and 1 against, p is 0.5 and the value looked up is about -0.67.
        return genexpcolor[heatcolorentry(float(-8.0 * p / 6.0))];
    }
    // A negative marker is shown mirrored, so that a value of -1.5 gets the colour of 1.5.
    const int e = heatcolorentry(mk.negative ? -v : v);
    bool down = !ispersonvisible[s];
    if (!down && mk.separator) {
        bool inside = false;
        for (int slot = 0; slot < 2 && !inside; ++slot) {
            const int32_t grp = mk.classes[slot];
            if (grp < 0)
                continue;
            // A sample is inside when the class column holding it is mapped by classes2c to one of
            // the marker's two groups; begclass[k + 1] already belongs to the next class.
            for (int32_t k = 0; k < nbrclass && !inside; ++k)
                inside = classes2c[k] == grp && begclass[k] <= s && s < begclass[k + 1];
        }
        down = !inside;
    }
    return down ? genexpcolordown[e] : genexpcolor[e];
}

// Height of a group in the scrolled content: a 26-pixel heading, 16 for each subgroup, the rows,
// and 5 for each separator gap. Two subgroups, 10 markers at 12 pixels and one separator make 26 +
// 32 + 120 + 5 = 183. DrawStacked skips whole groups by this figure, so it must match the steps
// taken there; last is inclusive, hence the + 1.
int Display3::GroupHeight(int g) const
{
    const cmclassgroup& grp = clagrp[g];
    return 26 + 16 * grp.nbrsubgroups + (grp.last - grp.first + 1) * heatsizey + 5 * grp.nbrseparators;
}

// x and y give the mouse while a link is dragged on the Master; an x of -1 means no drag.
void Display3::DisplayHeat0(int x, int y)
{
    setgrclipping(0, 0, 0, 0);
    if (ID > 0 && dispmode == PageView::Space3D) {
        DisplayHeat03D();
        return;
    }
    if (ID > 0 && dispmode == PageView::Info) {
        DisplayInfo();
        return;
    }
    const bool exp = exporting();
    // The check box is brought into line with the selected class here, before DrawBandControls
    // paints it.
    if (selclass >= 0 && selclass < nbrclass)
        usedcb->state = isused[selclass];
    const unsigned back = exp ? 0xFFFFFF : 0xF0F0F0;
    fillrect(0, 84, framew, vframepos0 + 5, back, back);
    if (!exp)
        leftbevel(84, vframepos0 + 5);
    DrawClassColumns();
    if (hasvalidationtag)
        DrawValidationMarks();
    setcolor(0x000000);
    // The columns draw their left edges, so the right edge of the last class is added here.
    line(int(classpos[nbrclass]), 109, int(classpos[nbrclass]), vframepos0 + 4);

    const bool valid = selclass >= 0 && selclass < nbrclass;
    if (valid)
        DrawSelectedClassHead();
    DrawBandControls(valid);
    // The selected column comes from outside this page, so it is checked against the sample count
    // before it indexes samplepos.
    if (!exp && maincontrol && maincontrol->selectedcol >= 0 && maincontrol->selectedcol < int32_t(nbrmeasures)) {
        const int s = maincontrol->selectedcol;
        const unsigned c = ID == 0 ? 0x0000FF : 0xFF0000;
        fillrect(int(samplepos[s]), vframepos0, int(samplepos[s + 1]), vframepos0 + 3, c, c);
    }
    // Has to be set before the arrow, the knob and the dragged link, which all start from it.
    selax = selectedmiddle(classpos);
    if (!exp) {
        setcolor(0xB0B0B0);
        line(0, 84, framew, 84);
        line(0, vframepos0 + 4, framew, vframepos0 + 4);
    }
    DrawLinks();
    if (!exp && valid) {
        // The arrow's tip is lifted clear of the strips at the band's foot. With vframepos0 = 200
        // and validation tags on a result page, the base is 190, or 182 when assigned classes are
        // shown, and the arrow then runs from 173 to 181.
        int b = vframepos0 - 10 * hasvalidationtag;
        if (ID > 0 && showassignedcb->state)
            b -= 8;
        drawvertarrow(selax, b - 1, selax, b - 9, 16, ID == 0 ? 0x0000FF : 0xFF0000);
    }
    if (ID == 0 && valid) {
        // An unlinked class gets its dot one row below the last link line: with two lines at 114
        // and 120, it sits at 126.
        if (!islinked[selclass]) {
            setcolor(0x0000FF);
            setfillstyle(0, 0x0000FF);
            circle(selax, 114 + 6 * noflinklines, 4);
        }
        if (x != -1)
            DrawLinkDrag(x, y);
    }
}

// The class columns of the band, hatched when unused.
void Display3::DrawClassColumns()
{
    for (int32_t k = 0; k < nbrclass; ++k) {
        // The width is taken between two truncated edges, so that neighbouring columns meet
        // without a gap when classpos has fractions.
        const int x0 = int(classpos[k]), w = int(classpos[k + 1]) - x0;
        SetColorRect(k);
        bar(x0, 109, x0 + w + 1, vframepos0 + 5);
        setcolor(0x000000);
        line(x0, 109, x0, vframepos0 + 4);
        if (!isused[k]) {
            setcolor(0x404040);
            drawPatternRect(1, x0, 109, x0 + w + 1, vframepos0 + 5, 0);
        }
    }
}

// The samples the validation left out (crossed), or, while the assigned
// classes are shown, each sample's assigned class and each class's own.
void Display3::DrawValidationMarks()
{
    const int32_t ns = int32_t(nbrmeasures);
    if (!showassignedcb->state) {
        for (int32_t s = 0; s < ns; ++s) {
            if (validationtag[s] != 0)
                continue;
            const int l = int(samplepos[s]), r = int(samplepos[s + 1]);
            setcolor(0x0000FF);
            // In a column under 8 pixels the cross is squeezed to the column's width. Wider ones
            // get a cross of fixed size in the middle: a column from 100 to 120 has it from 106 to
            // 114.
            if (r - l < 8) {
                antiline(l, vframepos0 - 10, r, vframepos0 - 2, 1);
                antiline(l, vframepos0 - 2, r, vframepos0 - 10, 1);
            } else {
                const int c = (l + r) / 2;
                antiline(c - 4, vframepos0 - 10, c + 4, vframepos0 - 2, 2);
                antiline(c - 4, vframepos0 - 2, c + 4, vframepos0 - 10, 2);
            }
        }
    } else {
        for (int32_t k = 0; k < nbrclass; ++k) {
            if (!isused[k])
                continue;
            // A sample is marked when its assigned class differs from that of its column; -1 means
            // none was assigned. An agreeing sample stays blank, so the coloured cells are the
            // disagreements.
            for (int32_t s = begclass[k]; s < begclass[k + 1]; ++s)
                if (assignedclass[s] != -1 && assignedclass[s] != classes2c[k]) {
                    const unsigned c = bgipalette[unsigned(assignedclass[s]) % 15];
                    fillrect(int(samplepos[s]), vframepos0 - 10, int(samplepos[s + 1]), vframepos0 - 2, c, c);
                }
            // The class's own colour goes in a strip just above the sample cells, for comparison
            // with them.
            if (classes2c[k] >= 0) {
                const unsigned c = bgipalette[unsigned(classes2c[k]) % 15];
                fillrect(int(classpos[k]), vframepos0 - 17, int(classpos[k + 1]), vframepos0 - 9, c, c);
            }
        }
    }
}

// The selected class's head over the band: its colour, the arrows to its
// neighbours, its size and name.
void Display3::DrawSelectedClassHead()
{
    const int x0 = int(classpos[selclass]);
    const int w = int(classpos[selclass + 1]) - x0;
    SetColorRect(selclass);
    bar(2, 87, framew - 2, 109);
    if (!isused[selclass]) {
        setcolor(0x404040);
        drawPatternRect(1, 2, 87, framew - 2, 109, 0);
    }
    setcolor(0x000000);
    line(2, 87, 2, 108);
    line(framew - 3, 87, framew - 3, 108);
    line(2, 87, framew - 3, 87);
    // The lower edge is left open between x0 and x0 + w, so the head runs into its column and the
    // two read as one shape.
    line(2, 108, x0, 108);
    line(x0 + w, 108, framew - 3, 108);
    line(x0 + w, 108, x0 + w, vframepos0 + 4);
    if (ID == 0 && !reordermode) {
        const int dy = (vframepos0 + 113) / 2;
        // The tab with its dot is drawn on a side just when there is a neighbour there; the first
        // class has none on the left and the last none on the right.
        if (selclass > 0) {
            SetColorRect(selclass);
            bar(x0 - 7, 111, x0 + 1, vframepos0 + 2);
            setcolor(0x404040);
            setfillstyle(0, 0x404040);
            circle(x0 - 3, dy, 1);
        }
        if (selclass < nbrclass - 1) {
            SetColorRect(selclass);
            bar(x0 + w, 111, x0 + w + 8, vframepos0 + 2);
            setcolor(0x404040);
            setfillstyle(0, 0x404040);
            circle(x0 + w + 4, dy, 1);
        }
    }
    // Without a name the whole box is left out, the sample count included.
    if (classname[selclass]) {
        setfontstyle(1);
        bar3dinv(475, 90, framew - 6, 106);
        fillrect(476, 91, framew - 7, 105, 0xFFFFFF, 0xFFFFFF);
        char t[64];
        snprintf(t, sizeof t, "%u samples", unsigned(begclass[selclass + 1] - begclass[selclass]));
        setcolor(0x000000);
        text(405, 94, t);
        clippedtext(480, 94, 475, framew - 9, 90, 106, classname[selclass]);
        setfontstyle(0);
    }
}

// The Master's class buttons, or a result's view buttons and check boxes.
void Display3::DrawBandControls(bool valid)
{
    if (ID == 0) {
        usedcb->Paint();
        // With no valid selection the state counts as 0, so "N" is shown as chosen while the link
        // and split buttons are greyed.
        const int8_t st = valid ? curstate[selclass] : 0;
        const bool linked = valid && islinked[selclass] != 0;
        // A class of one sample cannot be split.
        const bool several = valid && begclass[selclass + 1] - begclass[selclass] > 1;
        drawonebutton(75, 95, 16, "N", optionstyle(st == 0), 16, 0, 0);
        drawonebutton(95, 95, 16, "T", optionstyle(st == 1), 16, 0, 0);
        drawonebutton(200, 95, 75, "Remove Link", enabledstyle(linked), 16, 0, 0);
        drawonebutton(280, 95, 75, "Join Link", enabledstyle(linked), 16, 0, 0);
        drawonebutton(360, 95, 75, "Split Class", enabledstyle(several), 16, 0, 0);
    } else {
        DrawViewButtons();
        showassignedcb->Paint();
        showunusedcb->Paint();
    }
}

// The links between classes, a line of dots each.
void Display3::DrawLinks()
{
    for (int32_t j = 1; j <= noflinklines; ++j) {
        const int ly = 108 + 6 * j;
        // The limits start crossed over, so a line without classes leaves hi below lo, and a
        // single dot leaves them equal; in both cases no joining line is drawn.
        int lo = 1 << 30, hi = -(1 << 30);
        unsigned last = 0;
        for (int32_t k = 0; k < nbrclass; ++k) {
            // islinked holds the number of the link line a class belongs to, counted from 1, with
            // 0 for none.
            if (islinked[k] != j)
                continue;
            const int cx = int((classpos[k] + classpos[k + 1]) / 2);
            // Link lines take different palette entries, j = 1 giving 9 and j = 7 wrapping to 0.
            // On a result page the colour of the class takes over where it has one.
            unsigned c = bgipalette[(j + 8) % 15];
            if (ID > 0 && classes2c[k] >= 0)
                c = bgipalette[unsigned(classes2c[k]) % 15];
            setcolor(c);
            setfillstyle(0, c);
            circle(cx, ly, 4);
            lo = std::min(lo, cx), hi = std::max(hi, cx);
            last = c;
        }
        if (hi > lo) {
            setcolor(last);
            line(lo, ly, hi, ly);
            line(lo, ly - 1, hi, ly - 1);
        }
    }
}

// A link dragged from the selected class to (x, y): to the class under it,
// which becomes the drop target, or a line to the mouse.
void Display3::DrawLinkDrag(int x, int y)
{
    // The mouse may leave the band during a drag; y is held within it so that the class under x is
    // still found. With vframepos0 = 200, a y of 500 counts as 204.
    const int my = std::max(86, std::min(y, vframepos0 + 4));
    // Cleared on each paint of the drag, so a target the mouse has left does not stay in force.
    droptarget = -1;
    int cls = -1, sample = -1;
    const int ly = 114 + 6 * draglink;
    setcolor(0x0000FF);
    GetExperimentAndClass(x, my, &cls, &sample);
    // The selected class is not a target for its own link; over it the line just follows the
    // mouse.
    if (cls >= 0 && cls != selclass) {
        const int cx = int((classpos[cls] + classpos[cls + 1]) / 2);
        line(selax, ly, cx, ly);
        line(selax, ly + 1, cx, ly + 1);
        setfillstyle(0, 0x0000FF);
        circle(cx, ly, 4);
        droptarget = cls;
    } else {
        antiline(selax, ly, x, my, 2);
    }
}

void Display3::DisplayHorzSeparator1()
{
    fillrect(0, vframepos1 + 16, framew, vframepos1 + 21, 0x7C4200, 0x7C4200);
    fillrect(0, vframepos1 + 17, framew, vframepos1 + 20, 0xC0B674, 0xFFD694);
}

void Display3::DisplayHeat1(char quick)
{
    if (ID > 0 && dispmode == PageView::Space3D) {
        DisplayHeat13D(quick);
        return;
    }
    // DisplayHeat0 has already drawn the information, which takes the place of the body too.
    if (ID > 0 && dispmode == PageView::Info)
        return;
    if (ID == 0 && reordermode) {
        DisplayReorder(0, -1, -1);
        return;
    }
    // The Master has no curves; under this mode it shows the filter page.
    if (dispmode == PageView::Curves) {
        if (ID > 0) {
            DisplayCurves(quick);
            DisplayCurves2(quick);
        } else {
            DisplayFilter(quick);
        }
        return;
    }
    const bool exp = exporting();
    // The clip also takes in the 16-pixel separator bar, whose buttons are painted below before it
    // is lifted.
    setgrclipping(0, vframepos0 + 5, framew, vframepos1 + 16);
    const unsigned back = exp ? 0xFFFFFF : 0xF0F0F0;
    fillrect(0, vframepos0 + 5, framew - 16, vframepos1, back, back);
    if (!exp)
        leftbevel(vframepos0 + 5, vframepos1);
    for (int32_t k = 0; k < nbrclass; ++k) {
        const int x0 = int(classpos[k]), x1 = int(classpos[k + 1]);
        if (!exp) {
            SetColorRect(k);
            bar(x0, vframepos0 + 5, x1 + 1, vframepos1);
        }
        setcolor(0x000000);
        line(x0, vframepos0 + 5, x0, vframepos1 - 1);
        if (!isused[k]) {
            setcolor(0x404040);
            drawPatternRect(1, x0, vframepos0 + 5, x1 + 1, vframepos1, 0);
        }
    }
    setcolor(0x000000);
    line(int(classpos[nbrclass]), vframepos0 + 5, int(classpos[nbrclass]), vframepos1 - 1);
    if (ID == 0)
        DisplayMaster(quick);
    else if (iscomputed)
        DrawStacked(quick, true);
    // Scroll bars, split buttons and the drag corner come last, so that they lie over rows and
    // columns reaching under them.
    vscroll->Paint();
    DisplaySplitButtons();
    hscroll->Paint();
    DisplayDragRect();
    setgrclipping(0, 0, 0, 0);
}

// The visible sample columns: [first, last].
static void visiblesamples(const Display3& p, int32_t* first, int32_t* last)
{
    const int32_t ns = int32_t(nbrmeasures);
    int32_t a = 0;
    // Skips the columns whose right edge has scrolled past the left border.
    while (a < ns && p.samplepos[a + 1] <= 0.0f)
        ++a;
    int32_t b = a;
    // Goes on to the first sample whose right edge reaches the scroll bar, so a half-covered
    // column is still drawn. With edges at 0, 40, 80 and 120 and a limit of 100, sample 2 is the
    // last. Without samples the last index is -1 and the drawing loops do not run.
    while (b + 1 < ns && p.samplepos[b + 1] < float(p.framew - 16))
        ++b;
    *first = a;
    *last = ns > 0 ? b : -1;
}

int Display3::NameColumnWidth()
{
    const uint32_t n = GetNBROBJ();
    // The gene store is reused by the next data set: its first gene tells them apart.
    const void* data = objdata && n ? static_cast<const void*>(objdata[0]) : nullptr;
    if (data != widestnamedata || n != widestnamecount) {
        widestname = 0;
        // Measured in the style DrawRowMarks uses for names; in another style the column could
        // come out too narrow.
        setfontstyle(1);
        for (uint32_t g = 0; objdata && g < n; ++g)
            if (const genexptype* e = objdata[g]; e && e->name)
                widestname = std::max(widestname, getstringwidth(getgrdevice(), e->name));
        setfontstyle(0);
        widestnamedata = data;
        widestnamecount = n;
    }
    // The setting is a minimum: 60 with a widest name of 81 pixels gives 85.
    return std::max(int(prefs().cmprslidename), widestname + 4);
}

// Draws what stands beside the cells of one row: scheme swatch, negative dash, score, name and
// description. m is the marker's index, or -1 on the Master, where there is no score.
void Display3::DrawRowMarks(uint32_t gene, int top, int m)
{
    int hstart = 0, hoffset = 0, hvis = 0;
    hscroll->GetViewProperties(&hstart, &hoffset, &hvis);
    const int32_t ns = int32_t(nbrmeasures);
    const int sc = schemecolour(gene);
    if (sc >= 0) {
        const unsigned c = bgipalette[sc % 16];
        // The swatch right of the cells moves with the columns; its copy at the left edge is drawn
        // just while the page is not scrolled sideways, as the columns would otherwise lie there.
        const int xs = int(samplepos[ns]);
        fillrect(xs + 5, top, xs + 12, top + heatsizey + 1, 0x000000, c);
        if (hoffset == 0)
            fillrect(5, top, 12, top + heatsizey + 1, 0x000000, c);
    }
    if (m >= 0 && marks[m].negative && hoffset == 0) {
        const int mid = top + heatsizey / 2;
        setcolor(0x00007F);
        setfillstyle(0, 0x00007F);
        if (heatsizey < 7)
            line(8, mid, 14, mid);
        else
            bar(8, mid - 1, 14, mid + 2);
    }
    // Rows under 10 pixels are too low for text and end here with their swatch and dash.
    if (heatsizey < 10)
        return;
    // The text moves 12 pixels right while a scheme is on, to clear the swatch: cells ending at
    // 500 put it at 517 instead of 505.
    const int L = int(samplepos[ns]) + 5 + (schemetab() ? 12 : 0);
    if (L >= framew - 16)
        return;
    const bool selected = cminstance && int32_t(gene) == cminstance->selectedgene && !exporting();
    // Centred in the row with its descenders (the name "AB000115_at" keeps its underscore).
    const int ty = textrowtop(top, heatsizey);
    const clusterprefs& pr = prefs();
    int namex = L;
    if (m >= 0) {
        char t[32];
        // The minus follows the figure and tells of a negative marker, not of a negative score:
        // 1.25 is shown as "1.25 -".
        snprintf(t, sizeof t, marks[m].negative ? "%.2f -" : "%.2f", marks[m].signoise);
        setcolor(selected ? 0x0000FF : 0x000000);
        text(L, ty, t);
        namex = L + 35;
        setcolor(0x000000);
    } else {
        setcolor(selected ? 0x0000FF : 0x000000);
    }
    const genexptype* g = objdata ? objdata[gene] : nullptr;
    if (!g)
        return;
    // With names switched off the width is 0 and the description moves up to take their place.
    const int namew = pr.cmprshowcmname ? NameColumnWidth() : 0;
    setfontstyle(1);
    const int bottom = top + heatsizey;
    if (pr.cmprshowcmname && g->name)
        clippedtext(namex, ty, namex, std::min(namex + namew, framew - 16), top, bottom, g->name);
    if (pr.cmprshowcmdesc && g->description && g->description[0]) {
        const int dx = namex + namew + 3;
        clippedtext(dx, ty, dx, std::min(dx + pr.cmprslidedescr, framew - 16), top, bottom, g->description);
    }
    setfontstyle(0);
}

// The cells of one row, samples first to last: framed when the cells are
// large enough, else plain; thin rows draw every fifth sample only.
template <class Colour>
static void drawcells(const Display3& p, int32_t first, int32_t last, bool thin, int y1, int y2, bool cutbottom,
                      Colour colour)
{
    // Frames need at least 4 pixels both ways; smaller cells would be nearly all frame.
    const bool framed = p.heatsizey >= 4 && p.slidexvalue >= 4;
    for (int32_t s = first; s <= last; ++s) {
        // A thin row draws samples 0, 5, 10 and so on, which keeps quick repaints short.
        if (thin && s % 5 != 0)
            continue;
        const uint32_t c = colour(s);
        if (c == 0xFFFFFFFFu)
            continue;
        const int x = int(p.samplepos[s]);
        if (framed) {
            setcolor(0xB0B0B0);
            setfillstyle(0, c);
            // The extra pixel makes neighbouring cells share a frame line. A row cut by the body's
            // lower edge goes without it, so as not to paint on the separator.
            bar(x, y1, int(p.samplepos[s + 1]) + 1, cutbottom ? y2 : y2 + 1);
        } else {
            setcolor(c);
            setfillstyle(0, c);
            bar(x, y1, x + int(p.cellwidth) + 1, y2);
        }
    }
}

// The Master's gene rows in view: row(gene, top, y1, y2, cuttop, cutbottom)
// with the row clipped to the body as [y1, y2).
template <class Row>
static void walkmasterrows(const Display3& p, Row row)
{
    int vstart = 0, voffset = 0, vvis = 0;
    p.vscroll->GetViewProperties(&vstart, &voffset, &vvis);
    // origin is the screen position of the content's top: adding it to a content position gives
    // the screen position.
    const int origin = vstart - voffset, top = p.vframepos0 + 5, bottom = p.vframepos1;
    const uint32_t genes = p.cminstance ? p.cminstance->objcount() : 0;
    // Starts at the first gene that can be in view instead of walking from gene 0. With an offset
    // of 500 and rows of 12 pixels, that is 498 / 12 = 41; the 2 is the margin above the first
    // row.
    for (uint32_t g = voffset > 2 ? uint32_t((voffset - 2) / p.heatsizey) : 0; g < genes; ++g) {
        const int y = origin + 2 + int(g) * p.heatsizey;
        if (y + p.heatsizey <= top)
            continue;
        if (y >= bottom)
            break;
        const bool cuttop = y < top, cutbottom = y + p.heatsizey > bottom;
        if (cuttop && cutbottom)
            break;
        row(g, y, cuttop ? top : y, cutbottom ? bottom : y + p.heatsizey, cuttop, cutbottom);
    }
}

void Display3::DisplayMaster(char quick)
{
    int hstart = 0, hoffset = 0, hvis = 0;
    hscroll->GetViewProperties(&hstart, &hoffset, &hvis);
    int32_t first = 0, last = -1;
    visiblesamples(*this, &first, &last);
    const int32_t selected = cminstance ? cminstance->selectedgene : -1;
    int arrowy = -1;
    walkmasterrows(*this, [&](uint32_t g, int y, int y1, int y2, bool cuttop, bool cutbottom) {
        // In a quick paint genes 0 to 5 and each tenth one are drawn in full, the others thinned.
        const bool thin = quick && !(g <= 5 || g % 10 == 0);
        drawcells(*this, first, last, thin, y1, y2, cutbottom, [&](int s) { return MasterCellColour(g, s); });
        // Marks and text go on rows that are wholly in view, and the arrow likewise.
        if (!cuttop && !cutbottom) {
            DrawRowMarks(g, y, -1);
            if (int32_t(g) == selected)
                arrowy = y + heatsizey / 2;
        }
        // The class lines are drawn again because the cells have just covered them.
        setcolor(0x000000);
        for (int32_t k = 0; k <= nbrclass; ++k)
            line(int(classpos[k]), y1, int(classpos[k]), y2 - 1);
    });
    if (arrowy >= 0 && hoffset == 0)
        drawhorzarrow(14, arrowy, 7, arrowy, 9, 0x0000FF);
}

// Redraws the marks beside the rows after a change of selection without repainting the cells.
void Display3::DisplayHeatMasterSelection()
{
    if (reordermode)
        return;
    setgrclipping(0, vframepos0 + 5, framew, vframepos1 + 16);
    int hstart = 0, hoffset = 0, hvis = 0, vstart = 0, voffset = 0, vvis = 0;
    hscroll->GetViewProperties(&hstart, &hoffset, &hvis);
    vscroll->GetViewProperties(&vstart, &voffset, &vvis);
    // Wipes the old arrow out of the left margin; swatches in the same strip come back as
    // DrawRowMarks goes over the rows.
    if (hoffset == 0)
        fillrect(7, vframepos0 + 5, 15, vframepos1 - 4, 0xF0F0F0, 0xF0F0F0);
    const int32_t selected = cminstance ? cminstance->selectedgene : -1;
    bool drawn = false;
    walkmasterrows(*this, [&](uint32_t g, int y, int y1, int y2, bool cuttop, bool cutbottom) {
        if (!cuttop && !cutbottom) {
            DrawRowMarks(g, y, -1);
            if (int32_t(g) == selected) {
                drawn = true;
                if (hoffset == 0)
                    drawhorzarrow(14, y + heatsizey / 2, 7, y + heatsizey / 2, 9, 0x0000FF);
            }
        }
        setcolor(0x000000);
        for (int32_t k = 0; k <= nbrclass; ++k)
            line(int(classpos[k]), y1, int(classpos[k]), y2 - 1);
    });
    // The selected row is hidden or cut, so it is brought to the middle and the body painted in
    // full. Gene 100 at 12 pixels with 300 visible gives 1200 + 2 - 150 = 1052.
    if (!drawn && selected >= 0) {
        vscroll->SetThValue(float(selected * heatsizey + 2 - vvis / 2));
        DisplayHeat1(0);
    }
    setgrclipping(0, 0, 0, 0);
    vscroll->Paint();
}

// Walks the stacked markers of a result page. With cells the rows are
// drawn in full, otherwise only their marks. Returns whether the selected
// gene's row was drawn unclipped.
void Display3::DrawStacked(char quick, bool cells)
{
    int hstart = 0, hoffset = 0, hvis = 0, vstart = 0, voffset = 0, vvis = 0;
    hscroll->GetViewProperties(&hstart, &hoffset, &hvis);
    vscroll->GetViewProperties(&vstart, &voffset, &vvis);
    const int origin = vstart - voffset;
    const int top = vframepos0 + 5, bottom = vframepos1;
    int32_t first = 0, last = -1;
    visiblesamples(*this, &first, &last);
    const int32_t selected = cminstance ? cminstance->selectedgene : -1;
    // Takes a position in the content and tells whether it falls in the visible span, both ends
    // included.
    auto visible = [&](int cy) { return cy - voffset >= 0 && cy - voffset <= vvis; };
    int y = 0;
    bool stop = false;
    bool selectedrow = false;
    for (int32_t g = 0; g < nbrclassifs && !stop; ++g) {
        const cmclassgroup& grp = clagrp[g];
        const int gh = GroupHeight(g);
        // A group wholly above the view is stepped over by its height, without looking at its
        // markers.
        if (y + gh < voffset) {
            y += gh;
            continue;
        }
        if (y > voffset + vvis)
            break;
        if (cells && visible(y + 22)) {
            const int sy = origin + y;
            const unsigned c = bgipalette[unsigned(marks[grp.first].classes[0]) % 15];
            fillrect(25, sy + 4, 329, sy + 22, c, c);
            bar3d(25, sy + 4, 329, sy + 22);
            char t[400];
            snprintf(t, sizeof t, "ID %d Size %d Classif %s", int(g), int(grp.last - grp.first + 1),
                     GetCName(marks[grp.first].classes[0]).c_str());
            outtextxyshaded(30, sy + 9, t, 0);
        }
        y += 26;
        for (int32_t i = 0; i < grp.nbrsubgroups && !stop; ++i) {
            const cmsubgroup& sg = grp.subgroups[i];
            // Fewer pixels remain than one row needs, so this subgroup and what follows are left
            // out.
            if (visible(y) && vvis - (y - voffset) < heatsizey) {
                stop = true;
                break;
            }
            if (cells && visible(y + 8) && visible(y + 16)) {
                const markertype& m0 = marks[sg.first];
                DrawArrowCell(m0.classes[0], origin + y + 8, bgipalette[unsigned(m0.classes[0]) % 15]);
                // The first class has its own colour; the further ones, where set, are shown in
                // one dark grey.
                for (int slot = 1; slot < 4; ++slot)
                    if (m0.classes[slot] != -1)
                        DrawArrowCell(m0.classes[slot], origin + y + 8, 0x404040);
            }
            y += 16;
            // Quick level 2 draws headings and class arrows alone, but y must still move past the
            // rows and the separator gap so that later subgroups land in their places.
            if (quick == 2) {
                for (int32_t m = sg.first; m <= sg.last; ++m)
                    y += heatsizey + (m == sg.firstseparator ? 5 : 0);
                continue;
            }
            int arrowy = -1;
            for (int32_t m = sg.first; m <= sg.last; ++m) {
                if (m == sg.firstseparator)
                    y += 5;
                const int sy = origin + y;
                // y moves on before the visibility tests, so a row skipped by continue is still
                // counted; sy keeps this row's own position.
                y += heatsizey;
                if (sy + heatsizey <= top)
                    continue;
                const bool cuttop = sy < top, cutbottom = sy + heatsizey > bottom;
                // The flag ends the two outer loops as well, since the rows further on lie lower
                // still.
                if (sy >= bottom || (cuttop && cutbottom)) {
                    stop = true;
                    break;
                }
                const int y1 = cuttop ? top : sy, y2 = cutbottom ? bottom : sy + heatsizey;
                const uint32_t gene = marks[m].thegene;
                if (cells) {
                    const int idx = m - sg.first;
                    // The count starts anew in each subgroup: its first six markers, each tenth
                    // and the last are drawn in full during a quick paint.
                    const bool thin = quick && !(idx < 6 || idx % 10 == 0 || m == sg.last);
                    drawcells(*this, first, last, thin, y1, y2, cutbottom,
                              [&](int s) { return MarkerCellColour(m, s); });
                }
                if (!cuttop && !cutbottom) {
                    DrawRowMarks(gene, sy, m);
                    if (int32_t(gene) == selected) {
                        arrowy = sy + heatsizey / 2;
                        selectedrow = true;
                    }
                }
                setcolor(0x000000);
                for (int32_t k = 0; k <= nbrclass; ++k)
                    line(int(classpos[k]), y1, int(classpos[k]), y2 - 1);
            }
            if (arrowy >= 0 && hoffset == 0 && !exporting())
                drawhorzarrow(14, arrowy, 7, arrowy, 9, 0x0000FF);
        }
    }
    // This is for the marks-only walk. DisplayHeat1 below comes back into this method with cells
    // set, so the search is not entered a second time.
    if (!cells && !selectedrow && selected >= 0) {
        // The selected gene's row lies outside the view: scroll to it.
        int cy = 0;
        // Adds up the same heights as the drawing, 26 for a heading, 16 for a subgroup and 5
        // before the first separator; a change to one must be made in both and in GroupHeight.
        for (int32_t g = 0; g < nbrclassifs; ++g) {
            const cmclassgroup& grp = clagrp[g];
            cy += 26;
            for (int32_t i = 0; i < grp.nbrsubgroups; ++i) {
                const cmsubgroup& sg = grp.subgroups[i];
                cy += 16;
                for (int32_t m = sg.first; m <= sg.last; ++m) {
                    if (m == sg.firstseparator)
                        cy += 5;
                    if (int32_t(marks[m].thegene) == selected) {
                        // Puts the row half a view below the top. The return stops at the first
                        // marker found, as a gene may stand in several groups.
                        vscroll->SetThValue(float(cy - vvis / 2));
                        DisplayHeat1(0);
                        return;
                    }
                    cy += heatsizey;
                }
            }
        }
    }
}

// The counterpart of DisplayHeat1 for a change of selection: it clears the arrow strip and lets
// the row walk redraw the marks. The vertical scroll bar is painted after the clip is lifted,
// since the walk may have scrolled it.
void Display3::DisplayHeatSelection()
{
    if (ID == 0) {
        DisplayHeatMasterSelection();
        return;
    }
    setgrclipping(0, vframepos0 + 5, framew, vframepos1 + 16);
    int hstart = 0, hoffset = 0, hvis = 0;
    hscroll->GetViewProperties(&hstart, &hoffset, &hvis);
    if (hoffset == 0)
        fillrect(7, vframepos0 + 5, 15, vframepos1 - 4, 0xF0F0F0, 0xF0F0F0);
    if (iscomputed)
        DrawStacked(0, false);
    setgrclipping(0, 0, 0, 0);
    vscroll->Paint();
}
