// The profile curves of a result page: the markers of one class group over
// the experiments, the validation strip and the control bar under them, the
// presses that page through groups and pick a marker, and the layout dump.
#include "views/classmarking/display3.h"

#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "graphics/buttons.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "graphics/scrollbar.h"
#include "views/classmarking/cmtables.h"
#include "views/classmarking/maincontrol.h"

#include <cmath>
#include <cstdio>

namespace {

void text(int x, int y, const char* t) { macApp->SecDrawString(t, x, y); }

void fillrect(int x1, int y1, int x2, int y2, unsigned pen, unsigned fill)
{
    setcolor(pen);
    setfillstyle(0, fill);
    bar(x1, y1, x2, y2);
}

// The main control pointer is tested first, so a page drawn without one counts as not exporting.
bool exporting() { return maincontrol && maincontrol->exporting; }

// A colour shaded by the row number: every fourth row as given, the others
// darkened by 16 or 48 or lightened by 32 per channel.
unsigned rowshade(unsigned colour, unsigned long row)
{
    int delta = 0;
    switch (row % 4) {
    case 1: delta = -16; break;
    case 2: delta = 32; break;
    case 3: delta = -48; break;
    default: return colour;
    }
    unsigned out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        // The clamp keeps a channel inside its own byte; without it a borrow or carry would spill
        // into the neighbouring channel. With 0x404040, row 1 gives 0x303030, row 2 gives 0x606060
        // and row 3 gives 0x101010, while black on row 3 stays black.
        const int c = std::max(0, std::min(255, int((colour >> shift) & 0xFF) + delta));
        out |= unsigned(c) << shift;
    }
    return out;
}

// The label of a button drawn as an arrow head (see checkonebutton).
const char kLeftArrow[] = {1, 0x20, 0x20, 0x20, 0};
const char kRightArrow[] = {2, 0x20, 0x20, 0x20, 0};

// ProcessMouseDownCurves returns a pointer to this buffer, so it has to outlive the call. The next
// press that builds a hint overwrites it, and a caller that needs the text longer must copy it.
char hinttext[256];

} // namespace

// The value that reaches the top edge of the plot. In mode 0 a valid shown group uses its own
// maximum; otherwise the maximum over the marks applies. A maximum of zero or less becomes 1,
// which keeps the division in CurvesScale defined.
float Display3::CurvesMax() const
{
    float M = marksabsmax;
    if (curvemode == 0 && curshownclagrp >= 0 && curshownclagrp < nbrclassifs)
        M = clagrpmax[curshownclagrp];
    return M > 0.0f ? M : 1.0f;
}

// Pixels per unit of value, negative because screen y grows downwards. A plot 200 pixels high with
// a maximum of 2 gives -200 / 4 = -50, so a value of 2 lies 100 pixels above the middle, on the
// top edge.
float Display3::CurvesScale() const { return -float(CurvesBottom() - CurvesTop()) / (2.0f * CurvesMax()); }

// Draws one marker row as a line through the middles of its sample columns. The walk keeps the
// last usable point in px, py and joins the next one to it. CheckOneProfile repeats this walk for
// the mouse, so a change to the gap or hidden column rules has to be made in both.
void Display3::DrawOneProfile(unsigned long row, float scale, int top, int bottom, unsigned colour, char plain,
                              char negate, char highlight)
{
    const int32_t n = std::min(int32_t(nbrmeasures), MAXPAGESAMPLES);
    if (!marksdata || long(row) >= nbrmarks || !marksdata[row] || n <= 0)
        return;
    const float* v = marksdata[row];
    const int mid = bottom - (bottom - top) / 2, half = int(cellwidth / 2);
    auto present = [&](int32_t j) { return v[j] != MISSINGVALUE; };
    // A hidden column has no width: its start equals the start of the next one. The test reads one
    // entry past j, so samplepos must hold the right edge of the last column as well.
    auto wide = [&](int32_t j) { return samplepos[j] != samplepos[j + 1]; };
    // Negating mirrors the value about the middle line, so a marker that is low in its class is
    // drawn with its peak upwards.
    auto yof = [&](int32_t j) { return int(float(mid) + (negate ? -v[j] : v[j]) * scale); };
    setcolor(highlight ? colour : rowshade(colour, row));
    auto segment = [&](int x1, int y1, int x2, int y2) {
        // Plain lines have no width argument, so the thick form is five copies, each of the extra
        // four shifted by one pixel in one direction. The smoothed line takes its width as a
        // number instead.
        if (plain && highlight) {
            line(x1, y1, x2, y2);
            line(x1, y1 - 1, x2, y2 - 1);
            line(x1, y1 + 1, x2, y2 + 1);
            line(x1 - 1, y1, x2 - 1, y2);
            line(x1 + 1, y1, x2 + 1, y2);
        } else if (plain) {
            line(x1, y1, x2, y2);
        } else {
            antiline(x1, y1, x2, y2, highlight ? 3 : 1);
        }
    };
    // Here have means that px, py is a point the next segment may start from. It starts out false
    // when the first sample is missing or hidden.
    bool have = present(0) && wide(0);
    int px = int(samplepos[0]) + half, py = have ? yof(0) : 0;
    for (int32_t j = 1; j < n; ++j) {
        // The test looks at the previous point, not the current one, so the segment that crosses
        // the right edge is still drawn before the walk stops.
        if (have && px > framew)
            break;
        // A missing value breaks the line: the next present sample starts a new stretch instead of
        // being joined across the gap.
        if (!present(j)) {
            have = false;
            continue;
        }
        // A hidden column keeps the line going over it.
        if (!wide(j))
            continue;
        const int x = int(samplepos[j]) + half, y = yof(j);
        // A segment that ends left of the window is not drawn, but the point is still stored
        // below, so the first segment to enter the window starts from the right place.
        if (have && x > 0) {
            // A value with missing neighbours belongs to no segment and would not show, so it gets
            // a dash six pixels wide. In the values 1, missing, 2, missing, the 2 in column 2 is
            // drawn this way. In the last column a missing left neighbour is enough.
            segment(px, py, x, y);
        } else if (!present(j - 1) && ((j < n - 1 && !present(j + 1)) || j == n - 1)) {
            if (highlight)
                antiline(x - 3, y, x + 3, y, 3);
            else
                line(x - 3, y, x + 3, y);
        }
        have = true;
        px = x, py = y;
    }
}

// Tells whether the point x, y lies on the line DrawOneProfile draws for this row, and returns the
// row or -1. The walk is the same, but in floating point, so that the position along a sloping
// segment is not rounded before the comparison.
long Display3::CheckOneProfile(unsigned long row, float scale, int top, int bottom, unsigned, char negate, int x,
                               int y)
{
    const int32_t n = std::min(int32_t(nbrmeasures), MAXPAGESAMPLES);
    if (!marksdata || long(row) >= nbrmarks || !marksdata[row] || n <= 1)
        return -1;
    const float* v = marksdata[row];
    const int mid = bottom - (bottom - top) / 2, half = int((samplepos[1] - samplepos[0]) / 2);
    auto present = [&](int32_t j) { return v[j] != MISSINGVALUE; };
    auto wide = [&](int32_t j) { return samplepos[j] != samplepos[j + 1]; };
    auto yof = [&](int32_t j) { return float(mid) + (negate ? -v[j] : v[j]) * scale; };
    bool have = present(0) && wide(0);
    float px = samplepos[0] + float(half), py = have ? yof(0) : 0.0f;
    int32_t pj = 0;
    for (int32_t j = 1; j < n; ++j) {
        if (have && px > float(framew))
            break;
        if (!present(j)) {
            have = false;
            continue;
        }
        // The previous point is kept here as in the drawing, so a press on the part of the line
        // that crosses a hidden column still counts.
        if (!wide(j))
            continue;
        const float cx = samplepos[j] + float(half), cy = yof(j);
        // Segments that end in a column of two pixels or less are not tested, so on a strongly
        // narrowed page the curves cannot be picked this way.
        if (have && cx > 0 && samplepos[j + 1] - samplepos[j] > 2) {
            const float left = samplepos[pj] + float(half) - 1, right = samplepos[j] + float(half) + 1;
            if (left <= float(x) && float(x) <= right) {
                // Interpolates the height of the line at the mouse x; the test for equal ends
                // avoids a division by zero. From (100, 50) to (120, 70) a press at x 110 gives t
                // = 0.5 and a height of 60, so a y from 57 to 63 hits.
                const float t = cx != px ? (float(x) - px) / (cx - px) : 0.0f;
                const float at = py + t * (cy - py);
                if (std::fabs(at - float(y)) < 4)
                    return long(row);
            }
        } else if (!present(j - 1) && ((j < n - 1 && !present(j + 1)) || j == n - 1)) {
            // The reach of three pixels to either side matches the dash drawn for a lone value.
            if (std::fabs(cx - float(x)) <= 3 && std::fabs(cy - float(y)) < 3)
                return long(row);
        }
        have = true;
        px = cx, py = cy, pj = j;
    }
    return -1;
}

// Finds the marker row whose curve lies under the mouse, or -1. The guards and the row filters
// repeat those of DisplayCurves, so a curve that is not on screen cannot be picked. Where curves
// cross, the first matching row wins, whatever the drawing order.
long Display3::CheckAllProfiles(int x, int y)
{
    const int top = CurvesTop(), bottom = CurvesBottom();
    if (!iscomputed || nbrmarks <= 0 || bottom - top <= 20 || curshownclagrp < 0 || curshownclagrp >= nbrclassifs)
        return -1;
    const float scale = CurvesScale();
    const cmclassgroup& grp = clagrp[curshownclagrp];
    const bool addmarkers = showaddmarkerscb->state != 0;
    for (int32_t s = 0; s < grp.nbrsubgroups; ++s) {
        // A shown sub group of -1 stands for all sub groups of the group.
        if (curshownsubgroup != -1 && curshownsubgroup != s)
            continue;
        const cmsubgroup& sg = grp.subgroups[s];
        for (int32_t r = sg.first; r <= sg.last; ++r) {
            // Separator rows are drawn just when the check box is on, and the press has to follow
            // the same rule.
            if (marks[r].separator && !addmarkers)
                continue;
            const long hit = CheckOneProfile(static_cast<unsigned long>(r), scale, top, bottom, 0,
                                             char(marks[r].negative), x, y);
            if (hit >= 0)
                return hit;
        }
    }
    return -1;
}

// Paints the upper part of the curves view from back to front: ground and class bands, the curves
// of the shown group, then axes and labels, and last the cover over samples switched off. The
// order matters, since each layer lies over the one before.
void Display3::DisplayCurves(char plain)
{
    selectgrdevice(0);
    const int t = vframepos0, v = vframepos1, w = framew;
    const int32_t n = std::min(int32_t(nbrmeasures), MAXPAGESAMPLES);
    const bool exp = exporting();
    const int top = CurvesTop(), bottom = CurvesBottom();
    setgrclipping(0, t + 5, w, v + 16);
    // An exported picture gets a plain white ground, without the panel and the class bands of the
    // screen.
    if (exp) {
        fillrect(0, t + 5, w, v - 120, 0xFFFFFF, 0xFFFFFF);
    } else {
        DrawPanel(t + 5, v - 120);
        for (int32_t k = 0; k < nbrclass; ++k) {
            SetColorRect(k);
            // The extra pixel carries the band up to the border line of the next class, so that
            // rounding the float positions leaves no gap between them.
            bar(int(classpos[k]), t + 5, int(classpos[k + 1]) + 1, v - 120);
        }
    }
    for (int32_t k = 0; k < nbrclass; ++k) {
        const int a = int(classpos[k]);
        setcolor(0x000000);
        line(a, t + 5, a, v - 121);
        if (!isused[k]) {
            setcolor(0x404040);
            drawPatternRect(1, a, t + 5, int(classpos[k + 1]) + 1, v - 120, 0);
        }
    }
    setcolor(0x000000);
    // The loop draws the left border of each class, so the right border of the last one has to be
    // added here. It is read from entry nbrclass, one past the last class.
    line(int(classpos[nbrclass]), t + 5, int(classpos[nbrclass]), v - 121);
    // Entry n is the right edge of the last column. With no samples both ends fall back to entry
    // 0.
    const int x0 = int(samplepos[0]), xn = int(samplepos[n > 0 ? n : 0]);
    line(x0, top, xn, top);
    line(x0, bottom, xn, bottom);

    const float scale = CurvesScale();
    const bool groupshown = curshownclagrp >= 0 && curshownclagrp < nbrclassifs;
    // With a plot of 20 pixels or less, no results or no valid group, the curves are left out but
    // the axes below are still drawn.
    if (iscomputed && nbrmarks > 0 && bottom - top > 20 && groupshown) {
        const cmclassgroup& grp = clagrp[curshownclagrp];
        // The first marker stands for the whole group here, its class in slot 0 being the marked
        // one. The unsigned cast before the modulo keeps the palette index within 0 to 14 even for
        // a negative number; class 17 takes entry 2.
        DrawArrowCell(marks[grp.first].classes[0], top - 10, bgipalette[unsigned(marks[grp.first].classes[0]) % 15]);
        const int32_t selected = cminstance ? cminstance->selectedgene : -1;
        const bool addmarkers = showaddmarkerscb->state != 0;
        const int scheme = maincontrol ? maincontrol->coloringtab : 0;
        // The selected marker is held back in the loop and drawn after it, otherwise later curves
        // would cover it.
        long remembered = -1;
        for (int32_t s = 0; s < grp.nbrsubgroups; ++s) {
            if (curshownsubgroup != -1 && curshownsubgroup != s)
                continue;
            const cmsubgroup& sg = grp.subgroups[s];
            // Slots 1 to 3 name further classes shared by the sub group, with -1 for an empty
            // slot. They get a grey arrow, which sets them apart from the coloured arrow of the
            // marked class.
            for (int slot = 1; slot < 4; ++slot)
                if (marks[sg.first].classes[slot] != -1)
                    DrawArrowCell(marks[sg.first].classes[slot], top - 10, 0x404040);
            // Large sub groups use the plain line. Both ends of the range count, so rows 10 to 30,
            // which are 21 markers, are still smoothed, while rows 10 to 31 are not.
            const char plainrows = char(plain || sg.last - sg.first > 20);
            for (int32_t r = sg.first; r <= sg.last; ++r) {
                const markertype& mk = marks[r];
                if (mk.separator && !addmarkers)
                    continue;
                if (int32_t(mk.thegene) == selected) {
                    remembered = r;
                    continue;
                }
                unsigned colour;
                if (!scheme) {
                    // The marked class's own colour, as on its band and arrow.
                    colour = mk.separator ? 0x404040 : bgipalette[unsigned(mk.classes[0]) % 15];
                } else {
                    // A gene beyond the end of the colouring table is treated like one with no
                    // colour group, and both end up black. DrawOneProfile still shades that by
                    // row, so such curves can differ slightly.
                    const int c = mk.thegene < maincontrol->genecoloring.size() ? maincontrol->genecoloring[mk.thegene]
                                                                                 : -1;
                    colour = c < 0 ? 0x000000 : bgipalette[unsigned(c) % 15];
                }
                DrawOneProfile(static_cast<unsigned long>(r), scale, top, bottom, colour, plainrows,
                               char(mk.negative), 0);
            }
        }
        if (remembered >= 0)
            DrawOneProfile(static_cast<unsigned long>(remembered), scale, top, bottom, 0xFFFF00, 0,
                           char(marks[remembered].negative), 1);
    }

    const int mid = top + (bottom - top) / 2;
    setcolor(0x000000);
    line(x0, mid, xn, mid);
    // Each axis arrow is left out when its end of the axis lies at or beyond the window edge, as
    // happens when the page is scrolled.
    if (samplepos[0] > 5)
        drawvertarrow(x0, top, x0, top + 10, 11, 0x000000);
    if (xn - 10 < w)
        drawhorzarrow(xn, mid, xn - 10, mid, 11, 0x000000);
    char label[48];
    snprintf(label, sizeof label, "%.3f", double(CurvesMax()));
    setcolor(0x000000);
    text(xn + 10, top, label);
    text(xn + 10, mid - 4, "0.0");
    // The lower label reuses the text of the upper one; its minus sign is drawn separately, ten
    // pixels to the left.
    text(xn + 10, bottom - 10, "-");
    text(xn + 20, bottom - 10, label);
    for (int32_t j = 1; j < n; ++j)
        line(int(samplepos[j]), mid - 3, int(samplepos[j]), mid + 3);
    // Samples switched off are covered with a pattern over the full plot height, after the curves
    // so that it lies on top. Hidden columns have no width and are skipped.
    for (int32_t j = 0; j < n; ++j)
        if (!ispersonvisible[j] && samplepos[j + 1] > samplepos[j]) {
            setfillstyle(15, 0x0000FF);
            bar(int(samplepos[j]), top, int(samplepos[j + 1]), bottom);
        }
    setgrclipping(0, 0, 0, 0);
}

// Paints the lower part of the curves view: the validation strip, and over its top edge the
// control bar with its buttons. The button positions are repeated as numbers in
// ProcessMouseDownCurves, so moving a button means changing both methods.
void Display3::DisplayCurves2(char)
{
    selectgrdevice(0);
    const int t = vframepos0, v = vframepos1, w = framew;
    const int32_t n = std::min(int32_t(nbrmeasures), MAXPAGESAMPLES);
    setgrclipping(0, t + 5, w, v + 16);
    DrawPanel(v - 120, v);
    for (int32_t k = 0; k < nbrclass; ++k) {
        const int a = int(classpos[k]), b = int(classpos[k + 1]);
        SetColorRect(k);
        bar(a, v - 120, b + 1, v);
        setcolor(0x000000);
        line(a, v - 120, a, v - 1);
        if (!isused[k]) {
            setcolor(0x404040);
            drawPatternRect(1, a, v - 120, b + 1, v, 0);
        }
    }
    setcolor(0x000000);
    line(int(classpos[nbrclass]), t + 5, int(classpos[nbrclass]), v - 1);
    // Without a positive maximum there is nothing to scale, and just the class bands are left in
    // the strip.
    if (maxvalidation > 0) {
        for (int32_t k = 0; k < nbrclass; ++k) {
            // These two lines stand for 100 and 0 per cent where there are no bars to show, at the
            // same heights the bars use.
            auto greylines = [&](int a, int b) {
                setcolor(0xB0B0B0);
                line(a, v - 90, b, v - 90);
                line(a, v - 10, b, v - 10);
            };
            if (!isused[k]) {
                greylines(int(classpos[k]), int(classpos[k + 1]));
                continue;
            }
            for (int32_t j = begclass[k]; j < begclass[k + 1] && j < n; ++j) {
                // Columns run from left to right, so the first one that starts beyond the window
                // ends the work for this class. Columns that end left of the window are merely
                // skipped.
                if (samplepos[j] > float(w))
                    break;
                if (samplepos[j + 1] < 0)
                    continue;
                const int a = int(samplepos[j]), b = int(samplepos[j + 1]);
                if (!ispersonvisible[j]) {
                    greylines(a, b);
                    continue;
                }
                // The validation value is a fraction of an 80 pixel strip whose foot is at v - 10.
                // A value of 0.75 gives 60 pixels, so its bar reaches from v - 70 to v - 10.
                const int height = int(80.0 * validationval[j]);
                if (validationtag[j])
                    fillrect(a, v - 10 - height, b + 1, v - 10, 0x007F00, 0x00B000);
                else
                    fillrect(a, v - 10 - height, b + 1, v - 10, 0x00007F, 0x0000FF);
                setcolor(0x000000);
                setfillstyle(1, 0x000000);
                bar(a, v - 90, b + 1, v - 10);
            }
        }
    }
    const int xn = int(samplepos[n > 0 ? n : 0]);
    // The maximum is written to the right of the last column, and left out when no room remains
    // there. The second copy, one pixel further on, makes the text look bold; a fraction of 0.9234
    // reads 92.34 %.
    if (xn < w) {
        char t2[48];
        snprintf(t2, sizeof t2, "Max %.2f %%", 100.0 * double(maxvalidation));
        setcolor(0x000000);
        text(xn + 5, v - 55, t2);
        text(xn + 6, v - 55, t2);
    }
    // The control bar is painted after the class bands, which reach up to the same edge and would
    // otherwise cover it.
    MyDrawPlacard(0, v - 120, w, v - 100, 0);
    setcolor(0x404040);
    line(0, v - 120, w, v - 120);
    line(0, v - 101, w, v - 101);
    drawonebutton(49, v - 113, 45, "  Full", optionstyle(curvemode == 0), 16, 0, 0);
    drawonebutton(99, v - 113, 45, "Normal", optionstyle(curvemode == 1), 16, 0, 0);
    drawonebutton(150, v - 113, 20, nullptr, ButtonStyle::normal, 16, 0, 0);
    drawhorzarrow(134, v - 111, 144, v - 111, 11, 0x202020);
    char name[32] = "";
    // The precision cuts the class name to 15 characters so that it fits its button. Without a
    // valid group the button stays empty.
    if (curshownclagrp >= 0 && curshownclagrp < nbrclassifs)
        snprintf(name, sizeof name, "%.15s", GetCName(marks[clagrp[curshownclagrp].first].classes[0]).c_str());
    drawonebutton(252, v - 113, 100, name, ButtonStyle::normal, 16, 0, 0);
    drawonebutton(274, v - 113, 20, nullptr, ButtonStyle::normal, 16, 0, 0);
    drawhorzarrow(269, v - 111, 259, v - 111, 11, 0x202020);
    DisplaySplitButtons();
    // The sub group controls appear when there is a choice to make. ProcessMouseDownCurves tests
    // the same condition, so presses at their places do nothing while they are not drawn.
    if (curshownclagrp >= 0 && curshownclagrp < nbrclassifs && clagrp[curshownclagrp].nbrsubgroups > 1) {
        const cmclassgroup& grp = clagrp[curshownclagrp];
        setcolor(0x404040);
        text(290, v - 114, "Sub groups");
        text(291, v - 114, "Sub groups");
        drawonebutton(370, v - 113, 20, nullptr, ButtonStyle::normal, 16, 0, 0);
        drawhorzarrow(354, v - 111, 364, v - 111, 11, 0x202020);
        char sub[48] = "All";
        // Sub groups are numbered from 0 inside and from 1 on screen, and both ends of the range
        // count: sub group 1 with rows 12 to 19 reads "Sub 2 Size 8".
        if (curshownsubgroup >= 0 && curshownsubgroup < grp.nbrsubgroups)
            snprintf(sub, sizeof sub, "Sub %d Size %d", int(curshownsubgroup + 1),
                     int(grp.subgroups[curshownsubgroup].last - grp.subgroups[curshownsubgroup].first + 1));
        drawonebutton(472, v - 113, 100, sub, ButtonStyle::normal, 16, 0, 0);
        drawonebutton(494, v - 113, 20, nullptr, ButtonStyle::normal, 16, 0, 0);
        drawhorzarrow(489, v - 111, 479, v - 111, 11, 0x202020);
        DisplaySplitButtons();
        // The check box is placed anew at each paint because the bar moves with the frame
        // splitter. Its clicks are tested against the position it was last given.
        showaddmarkerscb->x = 510, showaddmarkerscb->y = v - 119;
        showaddmarkerscb->Paint();
    }
    hscroll->Paint();
    DisplayDragRect();
    setgrclipping(0, 0, 0, 0);
}

// Handles a press in the curves view, trying the control bar first, then the arrows under the
// frame, the curves and the sample columns, and last the scroll bar. The result is a hint text to
// show, or null when there is none.
const char* Display3::ProcessMouseDownCurves(int x, int y)
{
    const int v = vframepos1;
    auto redraw = [&] {
        DisplayHeat1(0);
        repaint();
    };
    if (checkonebutton(49, v - 113, 45, x, y, "  Full", 16, 0)) {
        curvemode = 0;
        redraw();
        return nullptr;
    }
    if (checkonebutton(99, v - 113, 45, x, y, "Normal", 16, 0)) {
        curvemode = 1;
        redraw();
        return nullptr;
    }
    if (nbrclassifs > 0 && checkonebutton(150, v - 113, 20, x, y, kLeftArrow, 16, 0)) {
        // Sub group numbers belong to one group, so paging to another goes back to showing all of
        // them. The group number wraps: with five groups, left from 0 leads to 4 and right from 4
        // leads to 0.
        curshownsubgroup = -1;
        curshownclagrp = curshownclagrp <= 0 ? nbrclassifs - 1 : curshownclagrp - 1;
        redraw();
        return nullptr;
    }
    if (nbrclassifs > 0 && checkonebutton(274, v - 113, 20, x, y, kRightArrow, 16, 0)) {
        curshownsubgroup = -1;
        curshownclagrp = curshownclagrp >= nbrclassifs - 1 ? 0 : curshownclagrp + 1;
        redraw();
        return nullptr;
    }
    if (curshownclagrp >= 0 && curshownclagrp < nbrclassifs && clagrp[curshownclagrp].nbrsubgroups > 1) {
        const int32_t last = clagrp[curshownclagrp].nbrsubgroups - 1;
        if (checkonebutton(370, v - 113, 20, x, y, kLeftArrow, 16, 0)) {
            // The sub group steps through -1, for all, and then 0 to last, wrapping at both ends.
            // With three sub groups the right arrow gives -1, 0, 1, 2 and -1 again.
            curshownsubgroup = curshownsubgroup - 1 < -1 ? last : curshownsubgroup - 1;
            redraw();
            return nullptr;
        }
        if (checkonebutton(494, v - 113, 20, x, y, kRightArrow, 16, 0)) {
            curshownsubgroup = curshownsubgroup >= last ? -1 : curshownsubgroup + 1;
            redraw();
            return nullptr;
        }
        if (showaddmarkerscb->ProcessClick(x, y)) {
            redraw();
            return nullptr;
        }
    }
    if (v < y && y < v + 16 && x < 40) {
        const int which = checkonebutton(17, v + 5, 16, x, y, nullptr, 16, 0)   ? 1
                          : checkonebutton(32, v + 5, 16, x, y, nullptr, 16, 0) ? 2
                                                                                : 0;
        if (which) {
            // This moves the frame border, so the separator and the table under it are redrawn
            // along with the upper part.
            MaximiseArrow(which);
            DisplayHeat1(0);
            DisplayHorzSeparator1();
            DisplayHeatTable();
            repaint();
            return nullptr;
        }
    }
    // Takes the plot above the control bar and the validation strip under it. The bar between them
    // and the lowest 16 pixels are left out, so a press there falls through to the scroll bar.
    if ((v - 100 < y && y < v - 16) || y < v - 120) {
        const long r = CheckAllProfiles(x, y);
        if (r >= 0) {
            // The value passed is the row in marks, not the gene number; the gene is looked up
            // through the row for the hint.
            SetGeneSelection(r, 0);
            // The object table may be absent, too short for this gene, or hold an empty slot. Each
            // case leads to an empty hint instead of a read through a bad pointer.
            const genexptype* g = objdata && marks[r].thegene < objdataslots ? objdata[marks[r].thegene] : nullptr;
            snprintf(hinttext, sizeof hinttext, "%.50s\n%.50s", g && g->name ? g->name : "",
                     g && g->description ? g->description : "");
            repaint();
            return hinttext;
        }
        // The press missed the curves, so the marker selection is cleared before the column under
        // the mouse is tried. This is also why the page is repainted when no column is found.
        SetGeneSelection(-1, -1);
        int cls = -1, sample = -1;
        if (GetExperimentAndClass(x, y, &cls, &sample)) {
            UpdateSelectedColumn(sample, 1);
            // A full repaint is needed just when the press moves to another class; within the same
            // class updating the column is enough.
            if (cls != selclass) {
                SetSelection(cls);
                PaintAll(0);
            }
            snprintf(hinttext, sizeof hinttext, "Sample (%d) %.50s\n  Confidence %.2f%%", sample + 1,
                     tabattribname[sample] ? tabattribname[sample] : "", 100.0 * validationval[sample]);
            repaint();
            return hinttext;
        }
        repaint();
        return nullptr;
    }
    if (hscroll->ProcessMouseDown(x, y)) {
        // Column positions depend on the scroll bar, so they are worked out again before anything
        // is painted with them.
        CalcPosition();
        PaintAll(0);
        repaint();
    }
    return nullptr;
}

// Writes the page's counts, class borders, groups and markers to the report, and changes nothing
// on the page.
void Display3::PrintDisplay3D(unsigned attribute)
{
    cwritef(attribute, "ID                  %d\n", int(ID));
    cwritef(attribute, "maxnbrsubgroups     %d\n", int(maxnbrsubgroups));
    cwritef(attribute, "hasvalidationtag    %d\n", int(hasvalidationtag));
    cwritef(attribute, "heatsizey           %d\n", int(heatsizey));
    cwritef(attribute, "noflinklines        %d\n", int(noflinklines));
    cwritef(attribute, "selclass            %d\n", int(selclass));
    cwritef(attribute, "nbrclass            %d\n", int(nbrclass));
    cwritef(attribute, "nbrclassifs         %d\n", int(nbrclassifs));
    for (int32_t k = 0; k < nbrclass; ++k)
        cwritef(attribute, "Name                %d %s\n", int(k), classname[k] ? classname[k] : "");
    for (int32_t k = 0; k < nbrclass; ++k)
        cwritef(attribute, "Class               %d [%d %d]\n", int(k), int(begclass[k]), int(begclass[k + 1] - 1));
    for (int32_t g = 0; g < nbrclassifs; ++g) {
        const cmclassgroup& grp = clagrp[g];
        cwritef(attribute, "Clagrp              %d [%d %d] %d\n", int(g), int(grp.first), int(grp.last),
                int(grp.nbrsubgroups));
        for (int32_t s = 0; s < grp.nbrsubgroups; ++s)
            cwritef(loglevel::note, "Sub                [%d %d]\n", int(grp.subgroups[s].first), int(grp.subgroups[s].last));
    }
    cwritef(attribute, "nbrmarks            %d\n", int(nbrmarks));
    for (int32_t m = 0; m < nbrmarks; ++m)
        cwritef(attribute, "Mark                %d c=%d obj=%d\n", int(m), int(marks[m].classes[0]),
                int(marks[m].thegene));
}
