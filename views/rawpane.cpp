// The raw-data pane of graph window 2 and its table.
#include "views/rawpane.h"

#include "classmarker/cmrun.h"
#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/numbertext.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipcore.h"
#include "model/instance/chipinstance.h"
#include "datasets/annotdb.h"
#include "views/clusterwindow.h"
#include "views/drawhelp.h"
#include "views/solutionview.h"
#include "views/viewhooks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using views::drawbold;
using views::drawtext;
using views::fillbar;
using views::framedbar;

namespace {

clusterprefs* prefs() { return clusterpreferences(); }

// A gene record, or null when the index names none.
const genexptype* generecord(int32_t gene)
{
    // The index may be -1 for "no gene", so the sign is tested before the unsigned comparison. A
    // slot inside the range can still hold null, which is why callers test the result.
    if (gene < 0 || !objdata || uint32_t(gene) >= objdataslots)
        return nullptr;
    return objdata[gene];
}

// The class-marker analysis excludes the gene from its work.
bool excluded(const genexptype* g) { return classmarker && g->filterreason != 0; }

// The value the "Used" column and the used curve show; in the class-marker
// analysis only for kept genes and experiments in use.
float usedvalue(const genexptype* g, int e)
{
    // Needs a non-null record and an e below the number of experiments, because the data arrays
    // are indexed without a check. A missing array, an excluded gene or an unused experiment gives
    // MISSINGVALUE, which the table prints as N/A and the curves leave as a gap.
    if (classmarker) {
        if (excluded(g) || !g->cmcolumndata || !maybeused[e])
            return MISSINGVALUE;
        return g->cmcolumndata[e];
    }
    return g->data ? g->data[e] : MISSINGVALUE;
}

float displayvalue(const genexptype* g, int e)
{
    // The callers here use this only in the class-marker analysis. It reads cmrowdata where
    // usedvalue reads cmcolumndata, under the same conditions.
    if (excluded(g) || !g->cmrowdata || !maybeused[e])
        return MISSINGVALUE;
    return g->cmrowdata[e];
}

float normalizedvalue(const genexptype* g, int e) { return g->origdata ? g->origdata[e] : MISSINGVALUE; }

// x of experiment j over the plot from 10 to width - 10; a single experiment
// stands at the left edge.
float experimentx(int j, int width)
{
    // With width 420 and five experiments the step is 400 / 4 = 100, giving x = 10, 110, 210, 310
    // and 410. Painting and click detection both use this function, so a click lands on the line
    // that was drawn. The test on n also avoids a division by zero.
    const int n = int(nbrmeasures);
    return n > 1 ? 10.0f + float(j) * float(width - 20) / float(n - 1) : 10.0f;
}

}  // namespace

// ---- the table --------------------------------------------------------------------------

BHKSRawTable::BHKSRawTable(int columns_, int x_, int y_, int w_, int h_) : BHTable(columns_, x_, y_, w_, h_)
{
    // Five columns are fixed (the axis and four values) and the rest are for attributes: columns_
    // = 8 leaves 3. The scan takes only attributes flagged as shown and ends at the first one
    // without a type, so fewer than wanted may be found.
    const int wanted = std::max(0, columns_ - 5);
    for (int a = 0; a < int(MAXATTRIBROWS) && int(attribs.size()) < wanted && attribtype[a]; ++a)
        if (gspheadershown[a])
            attribs.push_back(a);
    nattrib = int(attribs.size());
    expcolumn.resize(MAXMEASURES);
    for (uint32_t e = 0; e < MAXMEASURES; ++e)
        expcolumn[e] = int(e);
    // Turns the translation around: gspcolxlat gives the experiment of a column, expcolumn the
    // column of an experiment. If gspcolxlat[5] is 2, expcolumn[2] becomes 5. Entries outside 0 to
    // MAXMEASURES - 1 are skipped, and experiments that no entry names keep their own number as
    // set above.
    if (gspcolxlatok)
        for (uint32_t c = 0; c < MAXMEASURES; ++c)
            if (gspcolxlat[c] >= 0 && gspcolxlat[c] < long(MAXMEASURES))
                expcolumn[size_t(gspcolxlat[c])] = int(c);

    SetHeaderTitle(0, "Axis");
    widths[0] = 0.055f;
    // The attribute columns share 0.55 of the table width, so five of them get 0.11 each. With
    // none wanted the loop does not run and the division by wanted is never reached.
    for (int a = 0; a < wanted && a + 1 < columns; ++a) {
        SetHeaderTitle(short(a + 1), a < nattrib ? attribtype[attribs[size_t(a)]] : "");
        widths[size_t(a + 1)] = 0.01f * 55.0f / float(wanted);
    }
    const char* values[4] = {"Used", "Normalized", classmarker ? "For display" : "Raw", "Control"};
    for (int k = 0; k < 4; ++k)
        if (wanted + 1 + k < columns) {
            SetHeaderTitle(short(wanted + 1 + k), values[k]);
            widths[size_t(wanted + 1 + k)] = 0.1f;
        }
}

const char* BHKSRawTable::attribvalue(int a, int e) const
{
    // Here a counts the shown attributes and e the experiments; attribs and expcolumn translate
    // them into the indices of orggspattrib. The result is never null, which the strcmp calls in
    // CalcSeparator rely on.
    if (a < 0 || a >= nattrib || e < 0 || e >= int(MAXMEASURES))
        return "";
    const char* v = orggspattrib[attribs[size_t(a)]][expcolumn[size_t(e)]];
    return v ? v : "";
}

bool BHKSRawTable::CalcSeparator(char advance)
{
    const int n = int(std::min<uint32_t>(nbrmeasures, MAXMEASURES));
    // Judges the current attribute and marks each experiment whose value differs from the one
    // before it. Values A A B B C set flags 2 and 4. If no two neighbours agree, every experiment
    // would be its own band, so the flags are cleared and the result is false. If all values agree
    // the result is true with no flag set.
    auto pass = [&] {
        memset(separators, 0, sizeof separators);
        const int a = chosenattribute();
        if (a < 0)
            return false;
        bool shared = false;
        for (int e = 1; e < n; ++e) {
            if (strcmp(attribvalue(a, e), attribvalue(a, e - 1)) != 0)
                separators[e] = 1;
            else
                shared = true;
        }
        if (!shared)
            memset(separators, 0, sizeof separators);
        return shared;
    };
    // Without advance, or with no attribute chosen, only the present choice is judged and chosen
    // stays as it is.
    if (chosen == -1 || !advance)
        return pass();
    // The search begins with the current attribute itself and moves chosen to the first one that
    // has equal neighbours. It does not wrap round to earlier attributes; when none is left,
    // chosen falls back to 0 with no separators.
    for (; chosen >= 0 && chosen < nattrib; ++chosen)
        if (pass())
            return true;
    chosen = 0;
    memset(separators, 0, sizeof separators);
    return false;
}

void BHKSRawTable::FillHintHead(short column, char* hint) { BHTable::FillHintHead(column, hint); }

int BHKSRawTable::CheckClickOnTable(int px, int py, unsigned long* line)
{
    if (py < y)
        return 0;
    return BHTable::CheckClickOnTable(px, py, line);
}

void BHKSRawTable::DrawOneLine(int e, int x1, int y1, int x2, int y2)
{
    // The selected row takes precedence over the multiple selection, and that over the striping of
    // odd and even rows.
    const bool sel = e == selected;
    const bool multi = !sel && e >= 0 && size_t(e) < lineflags.size() && lineflags[size_t(e)];
    const unsigned back = sel ? 0xA06060 : multi ? 0xA08080 : (e & 1) ? 0xE0E0E0 : 0xF0F0F0;
    const unsigned ink = sel || multi ? 0xFFFFFF : 0x000000;
    const genexptype* g = generecord(currentgene);
    // Attribute columns start at 1, after the axis, hence the + 1. The value -1 matches no column,
    // which turns the highlight off when nothing is chosen and in the class-marker analysis.
    const int chosencol = chosenattribute() >= 0 && !classmarker ? chosenattribute() + 1 : -1;
    const float span = float(x2 - x1 - 1);
    char cell[64];
    // The position is summed as a float and cut to whole pixels only for drawing, so rounding does
    // not pile up. Three columns of 33.4 end at 33, 66 and 100, and each starts where the last one
    // ended.
    float cx = float(x1);
    for (int c = 0; c < columns; ++c) {
        const float wf = widths[size_t(c)] * span;
        const int left = int(cx), cw = int(wf), right = int(cx + wf);
        cx += wf;
        unsigned cellback = back, cellink = ink;
        if (c == chosencol && !sel) {
            cellback = (e & 1) ? 0x006F00 : 0x007F00;
            cellink = 0xFFFFFF;
        }
        fillbar(left, y1, right, y2, cellback);
        setcolor(0xB0B0B0);
        line(left, y1, left, y2);
        setcolor(cellink);
        ClipScope clip(left, y1, right, y2);
        if (c == 0) {
            snprintf(cell, sizeof cell, "%2d", e + 1);
            const int x = left + (cw - 15) / 2;
            // Drawing the same text twice, one pixel apart, makes it look bold. The N/A below uses
            // the same trick.
            drawtext(x + 3, textrowtop(y1, y2 - y1), cell);
            drawtext(x + 4, textrowtop(y1, y2 - y1), cell);
            continue;
        }
        if (c <= nattrib) {
            drawbold(left + 3, textrowtop(y1, y2 - y1), attribvalue(c - 1, e));
            continue;
        }
        // Attribute cells belong to the experiment and are drawn without a gene. Value cells need
        // a gene record, and an e within the experiments because the value functions index by it.
        if (!g || e >= int(nbrmeasures))
            continue;
        const int k = c - 1 - nattrib;  // 0 used, 1 normalized, 2 raw or display, 3 control
        float v = MISSINGVALUE;
        switch (k) {
        case 0:
            v = usedvalue(g, e);
            break;
        case 1:
            v = normalizedvalue(g, e);
            break;
        case 2:
            // The raw value is computed back as normalized times control, so 2.0 with a control of
            // 1.5 shows 3.000. It stays N/A when the used value or either factor is missing.
            if (classmarker)
                v = displayvalue(g, e);
            else if (usedvalue(g, e) != MISSINGVALUE && g->control && g->origdata &&
                     g->origdata[e] != MISSINGVALUE && g->control[e] != MISSINGVALUE)
                v = g->control[e] * g->origdata[e];
            break;
        case 3:
            v = g->control ? g->control[e] : 1.0f;
            break;
        default:
            continue;
        }
        if (v == MISSINGVALUE) {
            setcolor(0x0000FF);
            drawtext(left + 4, textrowtop(y1, y2 - y1), "N/A");
            drawtext(left + 3, textrowtop(y1, y2 - y1), "N/A");
        } else {
            snprintf(cell, sizeof cell, "%.3f", double(v));
            drawtext(left + 3, textrowtop(y1, y2 - y1), cell);
        }
    }
}

// ---- the pane ---------------------------------------------------------------------------

RawWindow::RawWindow(int attributes)
    : table(attributes + 5, 0, 52, 400, 400),
      normalized(10, 181, 16, 16, prefs() ? char(prefs()->rawwincb1 != 0) : 1, "Show normalized data",
                 "Show normalized data"),
      used(150, 181, 16, 16, prefs() ? char(prefs()->rawwincb2 != 0) : 1,
           classmarker ? "Show for display data" : "Show used data", classmarker ? "Show display data" : "Show used data"),
      publish(270, 183, 80, 16, ButtonStyle::normal, "Save curves as bitmap", "Publish Curves"),
      attribute(85, 34, 110, 16, ButtonStyle::normal, "Select the shown attribute", "Select Attribute"),
      attribtypes(attributes)
{
    // The stored height is taken unchecked here; Resize brings it within limits once the pane's
    // size is known.
    if (clusterprefs* p = prefs())
        curvesheight = p->rawwincurvesheight;
    attribute.visible = classmarker ? 0 : 1;
    table.SetNofLines(int(nbrmeasures));
    SetPublishButton();
}

void RawWindow::storeprefs()
{
    // Called when a box is toggled and when the separator is dropped, not at each step of a drag.
    if (clusterprefs* p = prefs()) {
        p->rawwincb1 = int8_t(normalized.state);
        p->rawwincb2 = int8_t(used.state);
        p->rawwincurvesheight = curvesheight;
    }
}

void RawWindow::SetPublishButton()
{
    // A ticked box counts only if its curve can be drawn. For an excluded gene the used box is
    // disabled, so with "used" as the only tick the button stays disabled.
    publish.style = enabledstyle(gene != -1 && (normalized.state || used.state) && (used.enabled || normalized.state));
}

bool RawWindow::SetBarPosition(int y, char keep)
{
    // The curves reach from the separator to the bottom, so a bar at y = 200 in a height of 600
    // asks for 400. With keep set, y is ignored and the present height is only checked against the
    // limits.
    int c = keep ? curvesheight : height - y;
    // The upper limit comes last and therefore wins in a low pane. At height 600 a request for 550
    // becomes 450; at height 240 the result is 90, although the lower limit is 100.
    c = std::max(c, 100);
    c = std::min(c, height - 150);
    if (c == curvesheight)
        return false;
    curvesheight = c;
    // Resize calls back with keep = 1, finds the height already within limits and does not come
    // here again, so the two functions do not loop.
    if (!keep)
        Resize(width, height);
    return true;
}

int RawWindow::Resize(int w, int h)
{
    // The size must be stored first because SetBarPosition limits the curves by height. The table
    // then takes what remains above the separator, whose 5 pixels are subtracted.
    width = w, height = h;
    SetBarPosition(-1, 1);
    table.Resize(0, tabletop, w, h - tabletop - curvesheight - 5);
    normalized.x = 10, normalized.y = h - 19;
    used.x = 150, used.y = h - 19;
    publish.SetPositionAndSize(270, h - 17, 80, 16);
    attribute.SetPositionAndSize(w - 115, 34, 110, 16);
    return 1;
}

void RawWindow::UpdateRawList(unsigned long g, char force)
{
    // "No gene" arrives as -1 in an unsigned long, and the cast brings back the -1. A gene without
    // a record is treated in the same way.
    gene = int32_t(g);
    if (gene == -1 || !generecord(gene)) {
        gene = -1;
        table.PushCurrentObject((unsigned long)-1L);
        normalized.enabled = 0;
        used.enabled = 0;
        SetPublishButton();
        PaintAll();
        repaint();
        return;
    }
    normalized.enabled = 1;
    used.enabled = excluded(generecord(gene)) ? 0 : 1;
    SetPublishButton();
    // The boxes and the publish style are brought up to date first; only the painting is skipped
    // when the table already shows this gene and no repaint is forced.
    if (!force && gene == table.currentgene)
        return;
    table.PushCurrentObject(g);
    PaintAll();
    repaint();
    selectgrdevice(0);
}

void RawWindow::PaintAll()
{
    selectgrdevice(2);
    PaintHeader();
    PaintFooter();
    PaintTable();
    // The separator takes the 5 pixels above the curves, and the curves stop where the 20-pixel
    // footer begins. Resize and OkDrag use the same distances, so they must change together.
    DisplayHorzSeparator(height - curvesheight - 5);
    PaintCurves(height - curvesheight, height - 20);
}

void RawWindow::PaintHeader()
{
    selectgrdevice(2);
    MyDrawPlacard(0, 0, width, 52, 0);
    outtextxyshaded(5, 6, "Orf", 1);
    outtextxyshaded(5, 20, "Description", 1);
    outtextxyshaded(5, 34, "Genbank Acc. #", 1);
    setcolor(0x000000);
    if (const genexptype* g = generecord(gene)) {
        drawtext(105, 5, g->name ? g->name : "");
        drawtext(105, 20, g->description ? g->description : "");
        if (const char* acc = dbptr ? dbptr->accession(uint32_t(gene)) : nullptr)
            drawtext(105, 34, acc);
    } else {
        drawtext(105, 5, "Select a gene to display values");
    }
    attribute.Paint();
}

void RawWindow::PaintFooter()
{
    MyDrawPlacard(0, height - 20, width, height, 0);
    normalized.Paint();
    used.Paint();
    publish.Paint();
}

void RawWindow::PaintTable()
{
    selectgrdevice(2);
    table.PaintHeader();
    table.PaintBody();
}

void RawWindow::DisplayHorzSeparator(int y)
{
    framedbar(0, y, width, y + 5, 0x7C4200, 0x7C4200);
    framedbar(0, y + 1, width, y + 4, 0xC0B674, 0xFFD694);
}

void RawWindow::PaintCurves(int top, int bottom)
{
    // Works from width and the two given edges, without reading height, which lets Publish draw
    // the same plot at another size. Grid, selection marker and profiles are drawn in that order
    // so that the curves end up on top.
    const int s = table.selected;
    const int n = int(nbrmeasures);
    selectgrdevice(2);
    framedbar(0, top, width, bottom, 0xB0B0B0, 0xFFFFFF);
    setcolor(0xB0B0B0);
    setfillstyle(18, 0);
    line(10, top + 5, width - 10, top + 5);
    line(10, bottom - 5, width - 10, bottom - 5);
    line(10, top + 5, 10, bottom - 5);
    line(width - 10, top + 5, width - 10, bottom - 5);
    if (n < 1)
        return;
    std::vector<float> xs(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        xs[size_t(j)] = experimentx(j, width);

    const int ph = bottom - top - 10;
    // Seven lines divide the plot into eighths. A height of 160 gives offsets 80, 40, 120, 20,
    // 100, 60 and 140; the shifts round down when the height is not a multiple of 8.
    const int rows[7] = {ph >> 1, ph >> 2, 3 * (ph >> 2), ph >> 3, 5 * (ph >> 3), 3 * (ph >> 3), 7 * (ph >> 3)};
    for (int r : rows)
        line(10, top + 5 + r, width - 10, top + 5 + r);
    // Thins out the vertical grid so that its lines are at least 10 pixels apart. With 101
    // experiments over 400 pixels the step is 4, so k becomes 3 and the lines stand 12 pixels
    // apart.
    int k = 1;
    while (k < n && xs[size_t(k)] - xs[0] < 10.0f)
        ++k;
    for (int j = 0; j < n - 1; j += k)
        line(int(xs[size_t(j)]), top + 5, int(xs[size_t(j)]), bottom - 5);

    if (s >= 0 && s < n) {
        const int xsel = int(xs[size_t(s)]);
        setcolor(0xA08080);
        for (int d = -1; d <= 1; ++d)
            line(xsel + d, top + 5, xsel + d, bottom - 5);
        const int a = table.chosenattribute();
        const char* label = a < 0 || classmarker ? (attribname[s] ? attribname[s] : "") : table.attribvalue(a, s);
        ClipScope clip(0, top, width, bottom - 10);
        setcolor(0x000000);
        // The label stands right of the marker in the left half and left of it in the right half,
        // which keeps it inside the plot. With ten experiments, 0 to 4 go right and 5 to 9 go
        // left.
        outtextxyvert(s < n / 2 ? xsel + 4 : xsel + 4 - 18, top + 10, label);
    }

    const genexptype* g = generecord(gene);
    if (!g)
        return;
    std::vector<float> v(static_cast<size_t>(n));
    if (normalized.state) {
        for (int j = 0; j < n; ++j)
            v[size_t(j)] = normalizedvalue(g, j);
        DrawOneProfile(10, top + 5, width - 10, bottom - 5, v.data(), xs.data(), 1);
    }
    // In the class-marker analysis this curve shows the display values, and an excluded gene gets
    // none because all its values would be missing.
    if (used.state && !(classmarker && excluded(g))) {
        for (int j = 0; j < n; ++j)
            v[size_t(j)] = classmarker ? displayvalue(g, j) : usedvalue(g, j);
        DrawOneProfile(10, top + 5, width - 10, bottom - 5, v.data(), xs.data(), 0);
    }
}

void DrawOneProfile(int x1, int y1, int x2, int y2, const float* values, const float* xs, char isnormalized)
{
    // Each profile is scaled to its own minimum and maximum, so heights of the two curves cannot
    // be compared directly. The normalized one has its axis and numbers at the left, the other at
    // the right.
    const unsigned c = isnormalized ? 0x007F00 : 0x0000FF;
    const int n = int(nbrmeasures);
    setcolor(c);
    const int ax = isnormalized ? x1 : x2, ax2 = isnormalized ? x1 + 1 : x2 - 1;
    line(ax, y1, ax, y2);
    line(ax2, y1, ax2, y2);
    drawvertarrow(ax, y1, ax, y1 + 10, 11, c);

    float mn = FLT_MAX, mx = -FLT_MAX;
    bool present = false;
    for (int j = 0; j < n; ++j)
        if (values[j] != MISSINGVALUE) {
            mn = std::min(mn, values[j]);
            mx = std::max(mx, values[j]);
            present = true;
        }

    // The second legend box sits 20 pixels lower so that both fit when both curves are shown.
    const int dy = isnormalized ? 0 : 20;
    setfillstyle(1, c);
    setcolor(c);
    bar(x1 + 100, y1 + 5 + dy, x1 + 180, y1 + 21 + dy);
    bar(x1 + 101, y1 + 6 + dy, x1 + 179, y1 + 20 + dy);
    setcolor(0x000000);
    setfontstyle(1);
    if (isnormalized)
        drawtext(x1 + 108, y1 + 9, "Normalized");
    else if (classmarker)
        drawtext(x1 + 120, y1 + 29, "Display");
    else
        drawtext(x1 + 125, y1 + 29, "Used");
    setfontstyle(0);

    // A profile without values, or with practically equal ones, has no range to divide by. Its
    // axis and legend are already drawn, but no curve follows.
    if (!present || std::fabs(mx - mn) < 1e-6f || y2 <= y1)
        return;
    // y0 is the pixel of the value zero and k the pixels per unit. From y1 = 0 to y2 = 100 with
    // values from -1 to 3, y0 is 75 and k is 25, so 3 lands at 0 and -1 at 100.
    const float y0 = float(y1) + float(y2 - y1) * mx / (mx - mn);
    const float k = float(y2 - y1) / (mx - mn);
    if (mx > 0 && mn < 0) {
        setcolor(c);
        line(x1, int(y0), x2, int(y0));
        line(x1, int(y0) + 1, x2, int(y0) + 1);
    }
    char text[32];
    setcolor(0x000000);
    for (int end = 0; end < 2; ++end) {
        snprintf(text, sizeof text, "%.2f", double(end ? mx : mn));
        const int ty = end ? y1 + 6 : y2 - 12;
        const int tx = isnormalized ? x1 + 10 : x2 - 10 - getstringwidth(2, text);
        drawtext(tx, ty, text);
    }
    setcolor(c);
    auto at = [&](int j) { return int(y0 - values[j] * k); };
    // Each point draws the line to its right neighbour, so a missing value leaves a gap. A point
    // with no present neighbour would stay invisible and gets a cross instead: 1, N/A, 2, 3 gives
    // a cross and one line.
    for (int j = 0; j < n; ++j) {
        if (values[j] == MISSINGVALUE)
            continue;
        const bool prevmissing = j == 0 || values[j - 1] == MISSINGVALUE;
        const bool nextmissing = j == n - 1 || values[j + 1] == MISSINGVALUE;
        if (j + 1 < n && values[j + 1] != MISSINGVALUE)
            line(int(xs[j]), at(j), int(xs[j + 1]), at(j + 1));
        if (prevmissing && nextmissing) {
            const int x = int(xs[j]), y = at(j);
            line(x - 5, y - 5, x + 5, y + 5);
            line(x - 5, y + 5, x + 5, y - 5);
        }
    }
}

// ---- events -----------------------------------------------------------------------------

int RawWindow::ProcessClick(int x, int y)
{
    dragging = 0;
    if (publish.ProcessClick(x, y)) {
        publish.Paint();
        repaint();
        if (publish.style != ButtonStyle::disabled)
            Publish();
        return 0;
    }
    if (attribute.visible && attribute.ProcessClick(x, y)) {
        attribute.Paint();
        repaint();
        ChooseAttribute();
        return 0;
    }
    BHCheckBox* boxes[2] = {&normalized, &used};
    for (BHCheckBox* b : boxes)
        if (b->ProcessClick(x, y)) {
            storeprefs();
            SetPublishButton();
            b->Paint();
            publish.Paint();
            PaintCurves(height - curvesheight, height - 20);
            repaint();
            return 0;
        }
    // The selected row is also the marker in the plot, so the curves are repainted only when the
    // selection has moved.
    if (table.HasFocus(x, y)) {
        const int before = table.selected;
        unsigned long line = 0;
        if (table.CheckClickOnTable(x, y, &line)) {
            PaintTable();
            if (table.selected != before)
                PaintCurves(height - curvesheight, height - 20);
            repaint();
            return 0;
        }
    }
    if (x < 1 || x >= width || y <= height - curvesheight || y >= height - 20)
        return 0;
    if (x > 8 && x < width - 8 && y > height - curvesheight + 5 && y < height - 25) {
        // A click picks the first experiment whose line is less than 3 pixels away: with lines at
        // 10, 110 and 210, x = 112 selects the second. A click between lines leaves the selection
        // alone.
        for (int j = 0; j < int(nbrmeasures); ++j)
            if (std::fabs(experimentx(j, width) - float(x)) < 3.0f) {
                if (table.selected == j)
                    return 0;
                table.selected = j;
                table.selcount = 1;
                PaintTable();
                PaintCurves(height - curvesheight, height - 20);
                repaint();
                return 0;
            }
        return 0;
    }
    // Only the narrow margin around the plot gets here, and clicking it clears the selection.
    if (table.selected != -1) {
        table.selected = -1;
        table.selcount = 0;
        PaintTable();
        PaintCurves(height - curvesheight, height - 20);
        repaint();
    }
    return 0;
}

char RawWindow::OkDrag(int x, int y)
{
    dragging = 0;
    const int top = height - curvesheight - 5;
    if (y >= top && y <= top + 5) {
        (void)x;
        dragging = 1;
        return 1;
    }
    return table.OkDrag(x, y);
}

char RawWindow::ProcessDrag(int x0, int y0, int x, int y)
{
    if (dragging) {
        // Returns false while the bar is held at a limit, which saves repainting the whole pane
        // for movements that change nothing.
        if (SetBarPosition(y, 0)) {
            PaintAll();
            repaint();
        }
        return 1;
    }
    const char took = table.ProcessDrag(x0, y0, x, y);
    if (took)
        repaint();
    return took;
}

char RawWindow::ProcessDrop(int x0, int y0, int x, int y)
{
    if (dragging) {
        // The last mouse position is applied first, so that storeprefs saves the final height. The
        // flag is cleared only afterwards because ProcessDrag reads it.
        ProcessDrag(x0, y0, x, y);
        storeprefs();
        dragging = 0;
        return 1;
    }
    const char took = table.ProcessDrop(x0, y0, x, y);
    if (took)
        repaint();
    else
        dragging = 0;
    return took;
}

char RawWindow::HandWheelDelta(int x, int y, int delta)
{
    if (!table.HasFocus(x, y))
        return 0;
    table.HandWheelDelta(delta);
    repaint();
    return 1;
}

char RawWindow::HandleKeyDown(char key, char modifiers, int x, int y)
{
    if (key == KEYESCAPE) {
        setwinstate(2, 0, 0);
        return 0;
    }
    const int before = table.selected;
    if (!table.HandleKeyDown(key, modifiers, x, y))
        return 0;
    PaintTable();
    if (table.selected != before)
        PaintCurves(height - curvesheight, height - 20);
    repaint();
    return 1;
}

const char* RawWindow::ProcessHint(int x, int y)
{
    // The buffer outlives the call because the caller gets a pointer into it; the text holds until
    // the next table hint on the same thread. An empty table hint falls through to the controls.
    static thread_local char hint[BHTable::kHintSize];
    if (table.HasFocus(x, y)) {
        table.FillHint(x, y, hint);
        if (hint[0])
            return hint;
    }
    if (const char* h = publish.ProcessHint(x, y))
        return h;
    if (attribute.visible)
        if (const char* h = attribute.ProcessHint(x, y))
            return h;
    if (const char* h = normalized.ProcessHint(x, y))
        return h;
    return used.ProcessHint(x, y);
}

namespace {

int axischooser(const std::vector<std::string>& names, int current)
{
    viewchoice c;
    c.title = "Choose the attribute to display";
    c.width = 300, c.height = 200;
    c.entries = names;
    // "(None)" comes after the names, so its index equals their number. Cancelling gives -1, which
    // cannot be confused with it.
    c.entries.push_back("(None)");
    c.selected[0] = current;
    c.header = "Attribute";
    c.text = "Choose the attribute to show";
    return viewhooks().ChooseAxis(c) ? c.selected[0] : -1;
}

}  // namespace

int chooseshownattribute(const std::vector<std::string>& names, int current) { return axischooser(names, current); }

void RawWindow::ChooseAttribute()
{
    // The shown attributes, then "(None)"; the current one preselected.
    const int count = table.nattrib;
    std::vector<std::string> names;
    for (int a = 0; a < count; ++a)
        names.push_back(table.titles[size_t(a + 1)]);
    const int current = table.chosenattribute() < 0 ? count : table.chosenattribute();
    const int choice = chooseshownattribute(names, current);
    // Leaves everything unchanged after a cancel or an index beyond "(None)". With three
    // attributes, 0 to 2 pick one and 3 means none.
    if (choice < 0 || choice > count)
        return;
    table.chosen = choice == count ? -1 : choice;
    // The flags must be renewed for the new choice before anything is redrawn, since
    // drawattributebands reads them for the other views. Passing 0 keeps CalcSeparator from moving
    // on to another attribute.
    table.CalcSeparator(0);
    selectgrdevice(2);
    PaintTable();
    PaintCurves(height - curvesheight, height - 20);
    repaint();
    if (auto* shown = dynamic_cast<chipindi*>(grindishown)) {
        chipinstance* ci = shown->chipinst();
        if (ci)
            ci->resetclosest = 1;
        views::displayclosestgroup(*shown, 0);
        selectgrdevice(0);
        if (ci && ci->mode2d == DISPLAYHEAT && grgroupshown)
            views::displaycurvesgroup(*shown, 0);
    }
    selectgrdevice(0);
}

void RawWindow::Publish()
{
    GrOffScreenAlloc(2, 2050, 2200);
    selectgrdevice(2);
    int w = 300, h = 300;
    if (getsavegrwinareadata(200, 2000, 200, 2000, &w, &h, nullptr)) {
        // PaintCurves takes the width from the member but both edges as arguments, so only width
        // is swapped for the picture and then put back.
        const int keep = width;
        width = w;
        PaintCurves(0, h);
        savegrwinarea(2, 0, 0, w, h);
        width = keep;
    }
    GrOffScreenFree(2);
}

// ---- the bands other views draw ----------------------------------------------------------

void drawattributebands(const float* xs, int n, int y1, int y2, int labely)
{
    // Without a raw pane or its flags there are no bands, and fewer than two points leave no
    // stretch to fill.
    const unsigned char* flags = rawwin ? rawwin->separatorflags() : nullptr;
    if (!flags || n < 2)
        return;
    const unsigned shades[3] = {0xF0F0F0, 0xFFE0E0, 0xE0FFE0};
    const unsigned inks[3] = {0x404040, 0x800000, 0x008000};
    const int a = rawwin->table.chosenattribute();
    int start = 0, band = 0;
    // Running on to e == n closes the last band, and the test on e < n comes first so that
    // flags[n] is not consulted. Flags 2 and 4 with n = 5 give the bands 0-1, 2-3 and 4.
    for (int e = 1; e <= n; ++e) {
        if (e < n && !flags[e])
            continue;
        // Inner edges lie midway between neighbouring points, so adjoining bands meet without a
        // gap; the outer edges are the first and last point.
        const int bx1 = start == 0 ? int(xs[0]) : int((xs[start - 1] + xs[start]) / 2);
        const int bx2 = e == n ? int(xs[n - 1]) : int((xs[e - 1] + xs[e]) / 2);
        fillbar(bx1, y1, bx2, y2, shades[band % 3]);
        if (start > 0) {
            setcolor(0x808080);
            line(bx1 - 1, y1 - 1, bx1 - 1, y2 + 1);
        }
        // A negative labely asks for bands without labels. One value can name the whole band
        // because its experiments agree.
        if (labely >= 0) {
            ClipScope clip(bx1, y1, bx2, y2);
            setcolor(inks[band % 3]);
            drawbold(bx1 + 2 + (band == 0 ? 6 : 0), labely, rawwin->table.attribvalue(a, start));
        }
        start = e;
        ++band;
    }
}

// ---- the clipboard text -----------------------------------------------------------------

std::string rawdatatext(uint32_t gene)
{
    const genexptype* g = generecord(int32_t(gene));
    if (!g)
        return {};
    // Tabs and line breaks inside a name or description would split cells or rows when the text is
    // pasted, so they become spaces. A null string becomes empty.
    auto clean = [](const char* s) {
        std::string t = s ? s : "";
        for (char& ch : t)
            if (ch == '\t' || ch == '\r' || ch == '\n')
                ch = ' ';
        return t;
    };
    const int n = int(nbrmeasures);
    std::string text = "Name\t" + clean(g->name) + "\nDescription\t" + clean(g->description) + "\nAttributes\t";
    for (int j = 0; j < n; ++j)
        text += clean(attribname[j]) + (j + 1 < n ? "\t" : "\n");
    std::vector<float> values(size_t(n > 0 ? n : 0));
    // Fills the one shared buffer through the given function and appends it as a row. The buffer
    // is overwritten by the next row, so the text must be appended before that.
    auto row = [&](const char* title, auto value) {
        text += title;
        for (int j = 0; j < n; ++j)
            values[size_t(j)] = value(j);
        appenddatarow(text, values.data(), nullptr, values.size(), 4, '\t', true, "NA");
        text += '\n';
    };
    // Uses the same value functions as the table, so the class-marker exclusions apply to the
    // copied text as well.
    row("Used", [&](int j) { return usedvalue(g, j); });
    row("Normalized", [&](int j) { return normalizedvalue(g, j); });
    if (!classmarker)
        row("Control", [&](int j) { return g->control ? g->control[j] : 1.0f; });
    return text;
}
