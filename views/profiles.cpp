// The profile panel of the cluster window: the shown cluster's genes as
// curves over the experiments with its mean and min/max envelope (or every
// cluster's mean), the buttons that maximise the panel or the gene table,
// the press handler, and the profile-line primitives other views reuse.
#include "engine/callbacks.h"
#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/distance/chipinfo.h"
#include "model/instance/chipcore.h"
#include "model/instance/chipinstance.h"
#include "views/clusterframe.h"
#include "views/clusterwindow.h"
#include "views/drawhelp.h"
#include "views/panehooks.h"
#include "views/rawpane.h"
#include "views/solutionview.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

using views::drawtext;
using views::fillbar;
using views::framedbar;

namespace {

// An exact comparison, so the marker must reach this test unchanged; a scaled or rounded copy
// would count as a value.
bool present(float v) { return v != MISSINGVALUE; }

// Screen row of a value; far values are held so that they stay integers.
float profiley(float v, float yc, float k)
{
    // Rows grow downward, so a positive value lies above yc: with yc 200 and k 50, the value 2
    // falls on row 100.
    return std::clamp(yc - v * k, -1e6f, 1e6f);
}

// Null stands for the unclassified genes; the callers then draw no mean and caption the panel
// accordingly.
const chipinfo* statsof(const group& g)
{
    return g.isphantom() || !g.contents ? nullptr : static_cast<const chipinfo*>(g.contents->info);
}

// The min and max profiles of the shown cluster, kept until its members change.
struct envelope {
    // Serves only as a key for comparison and is not followed, so a group that has gone does no
    // harm here. Size and hash stand beside it because the same group object can later hold other
    // members.
    const group* g = nullptr;
    uint32_t size = 0, hash = 0, measures = 0;
    std::vector<float> lo, hi;
};

// Returns the kept profiles while group, size, hash and number of experiments all match, and
// otherwise goes through every member again. There is one static result, so a call for another
// group overwrites what an earlier reference shows.
const envelope& envelopeof(const chipindi& x, const group& g)
{
    static envelope e;
    const uint32_t hash = g.ghash();
    if (e.g == &g && e.size == g.grpsize && e.hash == hash && e.measures == nbrmeasures)
        return e;
    e.g = &g, e.size = g.grpsize, e.hash = hash, e.measures = nbrmeasures;
    // The extremes are starting values that any present value replaces; where they survive, no
    // member had a value for that experiment.
    e.lo.assign(nbrmeasures, FLT_MAX);
    e.hi.assign(nbrmeasures, -FLT_MAX);
    for (uint32_t k = 0; k < g.grpsize; ++k) {
        const float* v = const_cast<chipindi&>(x).getdrawdata(g.slice[k]);
        for (uint32_t j = 0; v && j < nbrmeasures; ++j)
            if (present(v[j])) {
                e.lo[j] = std::min(e.lo[j], v[j]);
                e.hi[j] = std::max(e.hi[j], v[j]);
            }
    }
    // An experiment without a present value has no envelope there.
    for (uint32_t j = 0; j < nbrmeasures; ++j)
        if (e.lo[j] == FLT_MAX)
            e.lo[j] = e.hi[j] = MISSINGVALUE;
    return e;
}

// The x of each experiment over a plot from `left`, `width` pixels wide; a
// single experiment sits at the left edge.
void profilexs(float* xs, int left, int width)
{
    const uint32_t n = nbrmeasures;
    // The n experiments have n - 1 gaps between them: four over 300 pixels stand 100 apart, the
    // last at left + 300. The test for n > 1 avoids a division by zero.
    const float step = n > 1 ? float(width) / float(n - 1) : 0.0f;
    for (uint32_t j = 0; j < n; ++j)
        xs[j] = float(left) + float(j) * step;
}

// The scale of the profiles: 1 / the value that reaches the top of the plot.
// Any mode other than the cluster's own extreme or the user's value is Norm.
float profilescale(chipindi& x, const chipinstance& ci, const group* g, bool measure)
{
    if (ci.biggraphmode == SCALEUSER)
        return ci.chomaxvalue;
    if (ci.biggraphmode != SCALECLUSTER)
        return ci.maxvalue;
    // Drawing passes true and measures the cluster; the press handler passes false and gets the
    // value kept by the last measurement, so that both use the same scale and the genes need not
    // be scanned again.
    if (measure && g) {
        float extreme = 0.0f;
        for (uint32_t k = 0; k < g->grpsize; ++k) {
            const float* v = x.getdrawdata(g->slice[k]);
            for (uint32_t j = 0; v && j < nbrmeasures; ++j)
                if (present(v[j]))
                    extreme = std::max(extreme, std::fabs(v[j]));
        }
        // An extreme of 4 gives 0.25. When all values are zero or missing there is nothing to
        // divide by, and the general scale steps in. The cast allows the result to be stored
        // through a const reference.
        const_cast<chipinstance&>(ci).locmaxvalue = extreme > 0.0f ? 1.0f / extreme : ci.maxvalue;
    }
    return ci.locmaxvalue;
}

// The panel's frame in pixels: L and R are its sides, y its top, B its bottom and Hp its height;
// yz is the row of the value zero.
struct panel {
    int L, R, B, y, Hp, yz;
};

panel panelof(int y)
{
    panel p;
    p.L = horzframepos + 5;
    p.R = winsizew;
    p.B = vertframepos;
    // The open scheme strip keeps the top right corner: the graph stands beside
    // it, unless that would leave the graph too narrow to read.
    const int strip = schemehooks().StripWidth();
    // With L at 305, R at 800 and a strip of 200, 293 pixels would remain, so R moves to 598.
    // Below 120 the graph keeps its full width and runs under the strip.
    if (strip > 0 && y < schemehooks().StripBottom() && p.R - strip - 2 - p.L >= 120)
        p.R -= strip + 2;
    p.y = y;
    p.Hp = p.B - y;
    // The plot is 30 pixels lower than the panel, 5 above and 25 below, and zero lies halfway down
    // it. For y 100 and B 400, Hp is 300 and yz is 105 + 135 = 240.
    p.yz = y + 5 + (p.Hp - 30) / 2;
    return p;
}

void drawaxes(const panel& p)
{
    drawvertarrow(p.L + 10, p.y + 5, p.L + 10, p.y + 15, 11, 0x000000);
    // The pen is set again after each arrow, so the axis does not depend on the colour the arrow
    // routine leaves behind.
    setcolor(0x000000);
    line(p.L + 10, p.y + 5, p.L + 10, p.B - 25);
    drawhorzarrow(p.R - 10, p.yz, p.R - 20, p.yz, 11, 0x000000);
    setcolor(0x000000);
    line(p.L + 10, p.yz, p.R - 10, p.yz);
}

// The places and the size must agree with the tests in checkprofilesinmain, which repeats the same
// offsets from the right edge and the separator.
void drawmaximisebuttons(const chipinstance& ci)
{
    const int B = vertframepos, W = winsizew;
    drawonebutton(W - 3, B - 13, 16, " ",
                  ci.profilepanelmode == 1 ? ButtonStyle::pressed : ButtonStyle::normal, 16, 0, 0);
    drawvertarrow(W - 11, B - 6, W - 11, B - 14, 9, 0x202020);
    drawonebutton(W - 23, B - 13, 16, " ",
                  ci.profilepanelmode == 2 ? ButtonStyle::pressed : ButtonStyle::normal, 16, 0, 0);
    drawvertarrow(W - 31, B - 15, W - 31, B - 7, 9, 0x202020);
}

// The experiments the scatter views take as their x, y and z axes: a tick
// toward the middle of the panel and a lettered box at its end.
void drawscatteraxes(const chipinstance& ci, const float* xs, int y)
{
    const int n = int(nbrmeasures);
    const struct {
        int experiment;
        unsigned colour;
        const char* letter;
    } axes[] = {{ci.selectx, 0x007F00, "X"}, {ci.selecty, 0x7F0000, "Y"}, {ci.selectz, 0x00007F, "Z"}};
    for (const auto& a : axes) {
        // The chosen axes may lie outside the loaded experiments; such an axis is left out, which
        // keeps the index into xs valid.
        if (a.experiment < 0 || a.experiment >= n)
            continue;
        const int x = int(xs[a.experiment]);
        // Experiments in the left half point right and the others left, so the box stays inside
        // the panel. Of 10 experiments, number 4 gets 1 and number 5 gets -1.
        const int side = a.experiment < n / 2 ? 1 : -1;
        setcolor(a.colour);
        line(x, y + 26, x + 6 * side, y + 26);
        const int near = x + 5 * side, far = x + 17 * side;
        // With side -1, far is left of near: x 100 gives 95 and 83. min and max put the two in
        // order.
        framedbar(std::min(near, far), y + 20, std::max(near, far), y + 32, a.colour, 0xC0C0C0);
        setcolor(a.colour);
        views::drawbold(side > 0 ? x + 8 : x - 14, y + 22, a.letter);
    }
}

// `left` lies 20 pixels further in when the small box is drawn before the caption. The clip keeps
// a long cluster name off the maximise buttons.
void drawcaption(const panel& p, unsigned colour, const char* text, int left)
{
    // Below the strip: the caption runs to the maximise buttons.
    const int right = winsizew - 42;
    fillbar(left, p.B - 20, right, p.B, colour);
    bar3d(left, p.B - 20, right, p.B);
    ClipScope clip(left, p.B - 20, right, p.B);
    outtextxyshaded(left + 5, p.B - 14, text, 0);
}

}  // namespace

// Joins each present value to the next one; a missing value breaks the line, and a value alone
// between gaps becomes a short dash. Zero lies at half of h and 1 / scale reaches the top: with h
// 200 and scale 0.25, the value 4 lies 100 pixels above the middle. checkprofileline2 uses the
// same geometry and must change with it.
void views::drawprofileline2(const float* values, const float* xpos, unsigned colour, char thick, int, int y, int,
                             int h, float scale, char clip, char smooth)
{
    if (!values || !xpos)
        return;
    const uint32_t n = nbrmeasures;
    const float k = scale * float(h / 2);
    const float yc = float(y + h / 2);
    setcolor(colour);
    const float top = float(y), bottom = float(y + h);
    for (uint32_t j = 0; j < n; ++j) {
        if (!present(values[j]))
            continue;
        const bool before = j > 0 && present(values[j - 1]);
        const bool after = j + 1 < n && present(values[j + 1]);
        const int x1 = int(xpos[j]), y1 = int(profiley(values[j], yc, k));
        if (!before && !after) {
            line(x1 - 2, y1, x1 + 2, y1);
            continue;
        }
        // The last value of a stretch was already drawn as the end of the segment before it.
        if (!after)
            continue;
        float ax = xpos[j], ay = profiley(values[j], yc, k);
        float bx = xpos[j + 1], by = profiley(values[j + 1], yc, k);
        if (clip) {
            // Drops a segment only when both ends lie beyond the same edge. One that runs from
            // above the plot to below it crosses the plot and is cut instead.
            if ((ay < top && by < top) || (ay > bottom && by > bottom))
                continue;
            // Moves an end that lies outside along its own segment to the edge. With top at 100,
            // the end (0, 50) of a segment to (10, 150) becomes (5, 100). The test of qy against
            // py avoids a division by zero, and the second call may use the end already cut, since
            // it is still on the same line.
            auto cut = [&](float& px, float& py, float qx, float qy) {
                const float edge = py < top ? top : py > bottom ? bottom : py;
                if (edge != py && qy != py) {
                    px += (qx - px) * (edge - py) / (qy - py);
                    py = edge;
                }
            };
            cut(ax, ay, bx, by);
            cut(bx, by, ax, ay);
            if (thick)
                antiline(int(ax), int(ay), int(bx), int(by), 2);
            else
                line(int(ax), int(ay), int(bx), int(by));
            continue;
        }
        if (thick)
            antiline(int(ax), int(ay), int(bx), int(by), 3);
        else if (smooth)
            antiline(int(ax), int(ay), int(bx), int(by), 1);
        else
            line(int(ax), int(ay), int(bx), int(by));
    }
}

// Follows the same segments as drawprofileline2 and returns 1 for a hit, -1 for none. Nearness to
// a segment is measured straight up or down at the mouse's x, not across the line; a lone value is
// hit within 3 pixels both ways.
int views::checkprofileline2(const float* values, const float* xpos, int, int y, int, int h, float scale, int mx,
                             int my)
{
    if (!values || !xpos)
        return -1;
    const uint32_t n = nbrmeasures;
    const float k = scale * float(h / 2);
    const float yc = float(y + h / 2);
    for (uint32_t j = 0; j < n; ++j) {
        if (!present(values[j]))
            continue;
        const bool before = j > 0 && present(values[j - 1]);
        const bool after = j + 1 < n && present(values[j + 1]);
        const float ax = xpos[j], ay = profiley(values[j], yc, k);
        if (!before && !after) {
            if (std::fabs(float(mx) - ax) < 3.0f && std::fabs(float(my) - ay) < 3.0f)
                return 1;
            continue;
        }
        // A segment almost without width is skipped, as the interpolation below divides by that
        // width.
        if (!after || std::fabs(xpos[j + 1] - ax) <= 0.1f)
            continue;
        const float bx = xpos[j + 1], by = profiley(values[j + 1], yc, k);
        if (ax < float(mx) && float(mx) < bx) {
            // The row of the line under the mouse: from (100, 50) to (120, 90) with mx 110 it is
            // 70, so my from 67 to 73 is a hit.
            const float at = ay + (by - ay) * (float(mx) - ax) / (bx - ax);
            if (std::fabs(at - float(my)) < 4.0f)
                return 1;
        }
    }
    return -1;
}

// Paints from back to front: ground, bands, grid, caption, clipped curves, axes, selected gene,
// texts and last the scheme strip. `fast` leaves out the curves of the single genes; envelope,
// means and selected gene are drawn all the same.
void views::displayprofilesinmain(chipindi& self, int, int y, char fast)
{
    chipinstance* ci = self.chipinst();
    if (!ci || !nbrmeasures)
        return;
    const panel p = panelof(y);
    const uint32_t n = nbrmeasures;
    const bool strip = self.colourstrip || schemehooks().StripOpen();
    // The whole panel's ground, under the strip too, where the graph no longer reaches.
    framedbar(p.L, y, winsizew + 1, p.B - 20, 0xA0A0A0, strip ? 0xF0F0F0 : 0xFFFFFF);
    setcolor(0xB0B0B0);
    setfillstyle(1, 0xB0B0B0);
    bar(p.L + 10, y + 5, p.R - 9, p.B - 25);
    // profilexs writes one entry for each experiment, so nbrmeasures must not exceed MAXMEASURES.
    float xs[MAXMEASURES];
    profilexs(xs, p.L + 10, p.R - p.L - 20);
    drawattributebands(xs, int(n), y + 6, p.B - 26, -1);

    const group* g = shownhere(self);
    // Without a shown cluster there is nothing to scale or plot, but axes, buttons and strip are
    // still painted so that the panel stays usable.
    if (!g) {
        drawaxes(p);
        drawcaption(p, 0x00007F, "Click on a group to draw profiles", p.L);
        MyDrawPlacard(winsizew - 42, p.B - 20, winsizew, p.B, 1);
        drawmaximisebuttons(*ci);
        schemehooks().Paint();
        return;
    }

    // Grid: rows at eighths of the plot height, a column every k experiments.
    const int ph = p.Hp - 30, top = y + 5;
    // For a plot of 160 the rows lie at 20, 40, 60, 100, 120 and 140. The one at 80 is missing
    // from the list because drawaxes puts the zero line there.
    const int e8 = ph >> 3, e4 = ph >> 2, e2 = ph >> 1;
    setcolor(0xB0B0B0);
    for (int dy : {e8, e4, e4 + e8, e2 + e8, e2 + e4, e2 + e4 + e8})
        line(p.L + 10, top + dy, p.R - 10, top + dy);
    uint32_t every = 1;
    while (every < n && xs[every] - xs[0] < 10.0f)
        ++every;
    for (uint32_t j = 0; j + 1 < n; j += every)
        line(int(xs[j]), top, int(xs[j]), p.B - 25);

    const float s = profilescale(self, *ci, g, true);
    const chipinfo* info = statsof(*g);
    char text[400];
    if (info && info->name)
        snprintf(text, sizeof text, "%s (size %d)", info->name, int(g->grpsize));
    else if (info)
        snprintf(text, sizeof text, "ID %d Size %d", int(g->grpnumber), int(g->grpsize));
    else
        snprintf(text, sizeof text, "Unclassified Size %d", int(g->grpsize));
    // Cluster colours repeat after 15 numbers. The view of all means uses the same index, so a
    // cluster keeps its colour there.
    drawcaption(p, info ? bgipalette[g->grpnumber % 15] : 0x0000FF, text, p.L + 20);
    framedbar(p.L, p.B - 20, p.L + 20, p.B, 0xA0A0A0, 0xC0C0C0);
    framedbar(p.L + 1, p.B - 19, p.L + 19, p.B - 1, 0xC0C0C0, 0xE0E0E0);
    for (int row : {15, 11, 7})
        fillbar(p.L + 4, p.B - row, p.L + 16, p.B - row + 2, 0xB0B0B0);
    MyDrawPlacard(winsizew - 42, p.B - 20, winsizew, p.B, 1);
    drawmaximisebuttons(*ci);

    // With the user's scale a profile can be larger than the value at the top, so its segments are
    // cut at the plot's edges.
    const char clip = ci->biggraphmode == SCALEUSER;
    const int32_t selected = ci->selectedgene;
    const float* mean = info ? info->mean.mean : nullptr;
    {
        // The clip ends with this block; axes, selected gene and labels are drawn after it and may
        // pass the plot's border.
        ClipScope plotclip(p.L + 10, top, p.R - 9, p.B - 25);
        if (!ci->listisup) {
            if (!ci->drawallgenes) {
                const envelope& e = envelopeof(self, *g);
                drawprofileline2(e.lo.data(), xs, 0x000000, 0, 0, top, 0, ph, s, clip, 1);
                drawprofileline2(e.hi.data(), xs, 0x000000, 0, 0, top, 0, ph, s, clip, 1);
            } else if (!fast) {
                const long* fitcolours = ci->showvalactivities && valcol ? static_cast<const long*>(valcol) : nullptr;
                // Fills the colour array that fitcolours points into, so it must run before the
                // first curve reads it.
                if (fitcolours)
                    setvalcolor(self, static_cast<long*>(valcol), static_cast<int*>(valcol2));
                const int32_t* scheme = schemehooks().IsOn() ? schemehooks().Groups() : nullptr;
                const char smooth = g->grpsize < 20;
                unsigned grey = 0xC0C0C0;
                auto curve = [&](uint32_t gene) {
                    // The selected gene is held back here and drawn last, where no other curve can
                    // cover it.
                    if (int32_t(gene) == selected)
                        return;
                    unsigned c = grey;
                    // The fit colours come before the scheme, and the greys serve when neither is
                    // on.
                    if (fitcolours)
                        c = unsigned(fitcolours[gene]);
                    else if (scheme)
                        c = bgipalette[uint32_t(scheme[gene]) % 16];
                    drawprofileline2(self.getdrawdata(gene), xs, c, 0, 0, top, 0, ph, s, clip, smooth);
                    // Steps from 0xC0C0C0 down to 0x101010 and starts over, twelve shades in all,
                    // so that curves drawn one after another can be told apart.
                    grey = grey < 0x202020 ? 0xC0C0C0 : grey - 0x101010;
                };
                // With several lines selected in the gene table, only their curves are drawn and
                // not the whole cluster.
                if (genetable && genetable->multiselection()) {
                    for (int i = 0; i < genetable->lines; ++i)
                        if (genetable->lineinselection(i))
                            curve(genetable->records[size_t(i)].gene);
                } else {
                    for (uint32_t k = 0; k < g->grpsize; ++k)
                        curve(g->slice[k]);
                }
            }
            if (mean)
                drawprofileline2(mean, xs, 0xFFFF00, 1, 0, top, 0, ph, s, clip, 1);
        } else {
            for (uint32_t k = 0; k < self.nbrgroups; ++k) {
                const chipinfo& other = self.infoat(k);
                // Clusters of a single gene and hidden ones are left out.
                if (self.groupat(k).grpsize > 1 && other.visible)
                    drawprofileline2(other.mean.mean, xs, bgipalette[self.groupat(k).grpnumber % 15], 1, 0, top, 0,
                                     ph, s, 1, 1);
            }
            // Draws the shown cluster's mean a second time, over the others, so that it stands
            // out. info cannot be null here, as mean was taken from it.
            if (mean && info->visible)
                drawprofileline2(mean, xs, 0xFFFF00, 1, 0, top, 0, ph, s, 1, 1);
        }
    }
    drawaxes(p);

    // Just when the selected gene belongs to the shown cluster; a gene selected elsewhere gets
    // neither curve nor name here.
    if (selected >= 0 && uint32_t(selected) < self.nbrobj && self.objgroup &&
        &self.grouptab[self.objgroup[selected]] == g) {
        drawprofileline2(self.getdrawdata(uint32_t(selected)), xs, ci->showvalactivities ? 0x000000 : 0x00FF00, 1, 0,
                         top, 0, ph, s, clip, 1);
        setcolor(0x0000FF);
        views::drawbold(p.L + 98, y + 10, objdata[selected]->name);
    }
    setcolor(0x000000);
    // The scale is a reciprocal, so 0.25 reads "Max 4.00"; a scale of 0 is shown as 0.00 instead
    // of being divided by. The lower label has the same number, because the plot reaches equally
    // far on both sides of zero.
    snprintf(text, sizeof text, "Max %.2f", s != 0.0f ? double(1.0f / s) : 0.0);
    drawtext(p.L + 18, y + 10, text);
    if (genetable && genetable->multiselection()) {
        setcolor(0xA06060);
        snprintf(text, sizeof text, "Selection %d/%d", genetable->selcount, genetable->lines);
        views::drawbold(p.L + 88, p.B - 37, text);
    }
    setcolor(0x000000);
    snprintf(text, sizeof text, "Min -%.2f", s != 0.0f ? double(1.0f / s) : 0.0);
    drawtext(p.L + 18, p.B - 37, text);

    // Starts far to the left so that the first experiment gets its number. After that more than 30
    // pixels must lie between two numbers: at a spacing of 12, experiments 1, 4 and 7 are
    // labelled.
    float last = -100.0f;
    for (uint32_t j = 0; j + 1 < n; ++j) {
        if (xs[j] - last <= 30.0f)
            continue;
        last = xs[j];
        snprintf(text, sizeof text, "%d", int(j + 1));
        outtextxyshaded(int(xs[j]) + 5, y + p.Hp / 2 - 20, text, 1);
        setcolor(0x000000);
        line(int(xs[j]), p.yz + 3, int(xs[j]), p.yz - 3);
    }
    if (strip)
        drawscatteraxes(*ci, xs, y);
    schemehooks().Paint();
}

// Handles a press in the panel and returns the text to show: a gene's description for a curve, the
// experiment's name near its column, an empty text after a button, or null when there is nothing
// to tell. A press can change the selection or the layout and repaint.
const char* views::checkprofilesinmain(chipindi& self, int, int y0, int x, int y)
{
    // Static because callers get a pointer to it; the next press overwrites the text.
    static char hover[MOUSEBANNERSIZE];
    chipinstance* ci = self.chipinst();
    if (!ci || !self.nbrobj || !nbrmeasures)
        return nullptr;
    const int W = winsizew;
    const int footer = framefooterheight();
    // Pressing a button twice restores the layout. With the separator at 300, the first button
    // saves 300, the second then moves it to 160 without saving, and the second pressed again
    // brings back 300.
    auto maximise = [&](unsigned char state, int32_t position) {
        if (ci->profilepanelmode == state) {
            ci->profilepanelmode = 0;
            vertframepos = ci->profilepaneltop;
        } else {
            // Coming from the other maximised state keeps the position saved before it.
            if (ci->profilepanelmode == 0)
                ci->profilepaneltop = vertframepos;
            ci->profilepanelmode = state;
            vertframepos = position;
        }
        if (genetable) {
            const int tx = horzframepos + 5, ty = vertframepos + 5;
            // The table starts below the separator, so it must take its new size before the panes
            // are drawn again.
            genetable->Resize(tx, ty, winsizew - tx, winsizeh - ty - footer);
        }
        displayprofilesinmain(self, 136, frameheaderheight(), 0);
        displayhorzseparator(self);
        displaytableinmain(self);
        repaint();
        // An empty text rather than null tells this case from a press that met nothing.
        hover[0] = 0;
        return hover;
    };
    // The buttons lie in the bottom rows that the bounds below exclude, so they must be tested
    // first.
    if (checkonebutton(W - 3, vertframepos - 13, 16, x, y, " ", 16, 0))
        return maximise(1, winsizeh - 105);
    if (checkonebutton(W - 23, vertframepos - 13, 16, x, y, " ", 16, 0))
        return maximise(2, 160);

    const panel p = panelof(y0);
    if (x < p.L || x > p.R || y < y0 || y > p.B)
        return nullptr;
    if (x <= p.L + 7 || x >= p.R - 7 || y <= y0 + 5 || y >= p.B - 30)
        return nullptr;
    const group* g = shownhere(self);
    if (!g)
        return nullptr;
    const float s = profilescale(self, *ci, g, false);
    float xs[MAXMEASURES];
    // The same left edge, width, top and height as in displayprofilesinmain; if they differ,
    // presses miss the curves on the screen.
    profilexs(xs, p.L + 10, p.R - p.L - 20);
    const int top = y0 + 5, ph = p.Hp - 30;
    auto hit = [&](uint32_t gene) {
        return checkprofileline2(self.getdrawdata(gene), xs, 0, top, 0, ph, s, x, y) == 1;
    };
    auto choose = [&](uint32_t gene) {
        ci->selectedgene = int32_t(gene);
        if (genetable)
            genetable->SetSimpleSelection(gene);
        displaycurvesgroup(self, 0);
        repaint();
    };
    // With several lines selected, only their curves can be hit. Without such a selection and with
    // drawallgenes off, no gene is tested, as single curves are not drawn then. The first hit in
    // list order wins where curves overlap.
    if (genetable && genetable->multiselection()) {
        for (int i = 0; i < genetable->lines; ++i) {
            if (!genetable->lineinselection(i))
                continue;
            const genetableline& l = genetable->records[size_t(i)];
            if (hit(l.gene)) {
                choose(l.gene);
                snprintf(hover, sizeof hover, " %s\n %s", l.name ? l.name : "", l.description ? l.description : "");
                return hover;
            }
        }
    } else if (ci->drawallgenes) {
        for (uint32_t k = 0; k < g->grpsize; ++k)
            if (hit(g->slice[k])) {
                choose(g->slice[k]);
                fillmousebanner(self, hover, g->slice[k], dynamic_cast<chipindi*>(graphcomparewiththis), sizeof hover);
                return hover;
            }
    }
    // A press that hits no curve clears the selection, even when it is near an experiment's column
    // and returns that name.
    ci->selectedgene = -1;
    if (genetable)
        genetable->SetSimpleSelection((unsigned long)-1L);
    displaycurvesgroup(self, 0);
    repaint();
    for (uint32_t j = 0; j < nbrmeasures; ++j)
        if (std::fabs(float(x) - xs[j]) < 3.0f)
            return attribname[j];
    return nullptr;
}
