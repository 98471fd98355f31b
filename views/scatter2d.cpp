// The 2-D mode of window 0: the genes as points in the plane of two
// experiments (or principal axes), with the grid, the zero lines, the axes,
// cluster-coloured markers, unassigned genes, spreads, hulls, centres with
// their labels and the selection mark.
#include "views/panehooks.h"
#include "views/scatter.h"

#include "engine/callbacks.h"
#include "graphics/grlink.h"
#include "graphics/hull2d.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipinstance.h"
#include "model/instance/criterion.h"
#include "views/clusterframe.h"
#include "views/clusterwindow.h"
#include "views/drawhelp.h"
#include "views/graphfooter.h"
#include "views/solutionview.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The result may point into buf, so it is good only until buf is reused; drawaxes formats the x
// caption into its text before it asks for the y caption with the same buffer.
const char* caption(bool pca, short axis, char* buf, size_t n)
{
    if (pca) {
        snprintf(buf, n, "PCA %d", int(axis));
        return buf;
    }
    return attribname[axis] ? attribname[axis] : "";
}

// The value of axis a, a missing one the mean's and then 0.
float axisvalue(const float* v, short a, const float* mean)
{
    // A gene without any profile counts as missing on both axes, so inside a cluster it lands on
    // the cluster's centre: with v null and mean[a] 1.5 the result is 1.5.
    float x = v ? v[a] : MISSINGVALUE;
    if (x == MISSINGVALUE)
        x = mean && mean[a] != MISSINGVALUE ? mean[a] : 0.0f;
    return x;
}

// One drawing of the 2-D view, step by step.
struct pass2d {
    chipindi& self;
    chipinstance& ci;
    const views::plot2d& p;
    short ax, ay;
    bool pca;
    // Nonzero leaves out the gene points and the unassigned genes and draws hulls without
    // translucency; spreads and centres still appear.
    char fast;
    const int32_t* scheme;    // the colouring scheme's group of each gene, or null
    const long* fitcolours;   // fit colours of the genes, or null
    clickposstr* positions;   // where each gene was drawn, or null
    int mode;                 // point style
    int32_t selected;

    // A gene's two values as drawn: the auxiliary profile while a mixture
    // works on it, else the working profile or the principal coordinates.
    const float* valuesof(uint32_t o) const
    {
        // May yield null; axisvalue and drawunassigned both test for that before reading an axis.
        if (pca)
            return objdata[o]->pcadata;
        return profilebymeans(self, o);
    }
    const float* meanof(const chipinfo& info) const { return pca ? info.mean.extra1 : info.mean.mean; }

    void drawaxes(unsigned background);
    void drawclusters();
    void drawgenes(const group& g, const float* mean);
    void drawspread(chipinfo& info, const float* mean, uint32_t colour);
    void drawunassigned();
    void drawhulls();
    void drawcentres();
};

// Frame, grid, the zero lines and the two axes with their captions.
void pass2d::drawaxes(unsigned background)
{
    const int x0 = p.x0, y0 = p.y0, side = p.side;
    setcolor(0xB0B0B0);
    setfillstyle(1, background);
    bar(x0, y0, x0 + side, y0 + side);
    // Five lines each way, at 0, 20, 40, 60 and 80 per cent of the side: for a side of 500 at 0,
    // 100, 200, 300 and 400. The far edge gets no line from this loop.
    const float step = 0.2f * float(side);
    for (int i = 0; i <= 4; ++i) {
        const int at = int(float(i) * step);
        line(x0 + at, y0, x0 + at, y0 + side);
        line(x0, y0 + at, x0 + side, y0 + at);
    }
    // Has to run before the clusters, hulls and centres are drawn, because meanof hands them
    // mean.extra1 in this mode.
    if (pca)
        self.updatepcamean();

    // Zero must lie strictly inside the range: -2 to 6 gets the zero lines and the small origin
    // arrows, 0 to 6 does not, as its zero would fall on the plot's edge.
    if (p.min < 0.0f && 0.0f < p.max) {
        setcolor(0x80C080);
        line(x0, y0 + p.zy, x0 + side, y0 + p.zy);
        setcolor(0xFF8080);
        line(x0 + p.zx, y0, x0 + p.zx, y0 + side);
        const int ox = x0 + p.zx, oy = y0 + p.zy;
        drawhorzarrow(ox + 40, oy, ox + 30, oy, 11, 0x007F00);
        line(ox, oy, ox + 30, oy);
        drawvertarrow(ox, oy - 40, ox, oy - 30, 11, 0x7F0000);
        line(ox, oy, ox, oy - 30);
        setcolor(0);
        views::drawtext(ox + 2, oy - 12, "(0,0)");
    }
    // The caption shows the data's own range, not the one drawn: if all values are 3 it reads [
    // 3.00 , 3.00 ] although the plot spans one unit.
    const float rmin = pca ? ci.pcamin : ci.datamin, rmax = pca ? ci.pcamax : ci.datamax;
    char buf[600];
    drawhorzarrow(x0 + side / 2 + 10, y0 + side, x0 + side / 2, y0 + side, 11, 0x007F00);
    line(x0, y0 + side, x0 + side / 2, y0 + side);
    char name[32];
    snprintf(buf, sizeof buf, "%s       [ %.2f , %.2f ]", caption(pca, ax, name, sizeof name), double(rmin),
             double(rmax));
    views::drawtext(x0 + side / 2 + 10, y0 + side + 3, buf);
    drawvertarrow(x0, y0 + side / 2 - 10, x0, y0 + side / 2, 11, 0x7F0000);
    line(x0, y0 + side / 2, x0, y0 + side);
    const char* ycap = caption(pca, ay, name, sizeof name);
    // Stacks the caption downwards, one character every 11 pixels: the five characters of "PCA 2"
    // sit 10, 21, 32, 43 and 54 pixels below the middle of the side.
    for (int i = 0; ycap[i]; ++i) {
        const char one[2] = {ycap[i], 0};
        views::drawtext(x0 - 10, y0 + side / 2 + 11 * i + 10, one);
    }
}

// Each shown cluster's genes and spread.
void pass2d::drawclusters()
{
    for (uint32_t c0 = 0; c0 < self.nbrgroups; ++c0) {
        chipinfo& info = self.infoat(c0);
        if (!info.visible)
            continue;
        const group& g = self.groupat(c0);
        const uint32_t n = g.grpsize;
        // Entry 15 is kept for clusters of one; larger ones cycle through 0 to 14, so cluster 17
        // shares entry 2 with cluster 2.
        const unsigned c = n < 2 ? 15u : g.grpnumber % 15;
        const uint32_t colour = bgipalette[c];
        const float* mean = meanof(info);
        // Set anew for each cluster, since drawgenes and drawspread change the colour. With fit
        // colours and modes below 3, drawgenes sets only the fill for clusters of two or more, so
        // this stays their outline.
        setcolor(0xB0B0B0);
        if (!fitcolours) {
            if (mode < 3) {
                // The outline is dark grey, or black when the fill is that same grey, so that the
                // marker's edge still shows.
                setcolor(colour == 0x555555 ? 0 : 0x555555);
                setfillstyle(0, colour);
            } else {
                setcolor(colour);
                setfillstyle(unsigned(12 + mode), colour);
            }
        }
        if (ci.showpoints && !fast)
            drawgenes(g, mean);
        if (n >= 2 && ci.showvariances)
            drawspread(info, mean, colour);
    }
}

// A cluster's genes in the cluster's, the fit's or the scheme's colours; a
// cluster of one is a cross.
void pass2d::drawgenes(const group& g, const float* mean)
{
    const uint32_t n = g.grpsize;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t o = g.slice[k];
        const float* v = valuesof(o);
        const int x = p.sx(axisvalue(v, ax, mean)), y = p.sy(axisvalue(v, ay, mean));
        // The scheme takes precedence over the fit colours. With neither, the colour and fill that
        // drawclusters set for the whole cluster stay in force.
        if (fitcolours && !scheme) {
            if (n < 2) {
                setcolor(0x555555);
                setfillstyle(0, 0xFFFFFF);
            } else if (mode < 3) {
                setfillstyle(0, unsigned(fitcolours[o]));
            } else {
                setcolor(unsigned(fitcolours[o]));
                setfillstyle(unsigned(12 + mode), unsigned(fitcolours[o]));
            }
        } else if (scheme) {
            // The mask keeps the index within 16 palette entries whatever the group number: 18
            // gives 2, and -1 gives 15.
            const uint32_t sc = bgipalette[uint32_t(scheme[o]) & 15];
            if (mode < 3) {
                setfillstyle(0, sc);
            } else {
                setcolor(sc);
                setfillstyle(17, sc);
            }
        }
        if (n < 2) {
            line(x - 4, y + 4, x + 5, y - 5);
            line(x - 4, y - 4, x + 5, y + 5);
        } else if (mode < 3 && g.grpnumber % 2 == 0) {
            circle(x, y, 5);
        } else {
            bar(x - 4, y - 4, x + 4, y + 4);
        }
        // Read back by display2Dgroup for the selection mark and by the hit tests, so it must be
        // the very point the marker was drawn at.
        if (positions)
            positions[o] = clickposstr{int16_t(x), int16_t(y)};
    }
}

// The spread around the centre: the two deviations' ellipse for a mixture,
// else the circle of the cluster's deviation.
void pass2d::drawspread(chipinfo& info, const float* mean, uint32_t colour)
{
    // The deviations are worked out only when they are stale; both sigma and GetVarianceInd are
    // read below and need this first.
    if (!info.varvalid)
        info.getvariance();
    setcolor(colour);
    setfillstyle(1, colour);
    if (!mean || mean[ax] == MISSINGVALUE || mean[ay] == MISSINGVALUE)
        return;
    const int cx = p.sx(mean[ax]), cy = p.sy(mean[ay]);
    if (clusteringcriterion::of(self).mixture()) {
        // p.s is negative, so rx comes out positive and ry negative. The sign of ry only reverses
        // the direction in which the ellipse is traced, not its shape.
        const float rx = -p.s * float(info.GetVarianceInd(ax)), ry = p.s * float(info.GetVarianceInd(ay));
        const float da = float(M_PI / 20.0);
        // Forty chords of pi/20, or 9 degrees each, close the full turn of 360 degrees.
        for (int k = 0; k < 40; ++k) {
            const float a = float(k) * da, b = a + da;
            antiline(truncclamped(float(cx) + rx * std::cos(a)), truncclamped(float(cy) + ry * std::sin(a)),
                     truncclamped(float(cx) + rx * std::cos(b)), truncclamped(float(cy) + ry * std::sin(b)), 1);
        }
    } else {
        // The minus makes the radius positive: with p.s at -50 and sigma 0.5 it is 25 pixels.
        circle(cx, cy, truncclamped(-p.s * info.sigma));
    }
}

// Draws the genes of the phantom group, as plus signs in modes below 3 and as squares otherwise.
// They have no cluster mean to fall back on, so a gene with a missing value is skipped and keeps
// position (0, 0). The selected gene is marked here too, which covers the case where cluster
// points are switched off.
void pass2d::drawunassigned()
{
    setcolor(0x555555);
    setfillstyle(0, 0xFFFFFF);
    const group& pool = self.phantom();
    for (uint32_t k = 0; k < pool.grpsize; ++k) {
        const uint32_t o = pool.slice[k];
        const float* v = valuesof(o);
        // A gene without both values has no place in the plane.
        if (!v || v[ax] == MISSINGVALUE || v[ay] == MISSINGVALUE)
            continue;
        const int x = p.sx(v[ax]), y = p.sy(v[ay]);
        const uint32_t sc = scheme ? bgipalette[uint32_t(scheme[o]) & 15] : 0;
        setcolor(scheme ? sc : 0x0000FF);
        if (mode < 3) {
            line(x - 4, y, x + 4, y);
            line(x, y - 4, x, y + 4);
        } else {
            if (!scheme)
                setcolor(0);
            setfillstyle(unsigned(12 + mode), scheme ? sc : 0);
            bar(x - 4, y - 4, x + 4, y + 4);
        }
        if (positions)
            positions[o] = clickposstr{int16_t(x), int16_t(y)};
        if (int32_t(o) == selected)
            drawselectionmark(x, y, objdata[o]->name);
    }
}

// The hull of each shown cluster of three genes or more.
void pass2d::drawhulls()
{
    auto* points = static_cast<pointstr*>(pts);
    if (!points || !thehull)
        return;
    // Points are stored by gene number because QuickHull receives a cluster's slice of gene
    // numbers together with this table. A clustered gene with a missing value takes its mean's
    // place, as in drawgenes; an unassigned one is passed over and its entry left as it was.
    for (uint32_t o = 0; o < self.nbrobj; ++o) {
        const uint32_t gno = self.objgroup[o];
        const float* mean = nullptr;
        if (gno < self.groupslots)
            mean = meanof(self.infoof(gno));
        const float* v = pca ? objdata[o]->pcadata : self.getdrawdata(o);
        const bool missing = !v || v[ax] == MISSINGVALUE || v[ay] == MISSINGVALUE;
        if (missing && gno >= self.groupslots)
            continue;
        points[o] = pointstr{int16_t(p.sx(axisvalue(v, ax, mean))), int16_t(p.sy(axisvalue(v, ay, mean)))};
    }
    for (uint32_t c0 = 0; c0 < self.nbrgroups; ++c0) {
        const group& g = self.groupat(c0);
        // Fewer than three points enclose no area.
        if (!self.infoat(c0).visible || g.grpsize < 3)
            continue;
        const uint32_t colour = bgipalette[g.grpnumber % 15];
        setcolor(colour);
        setfillstyle(0, colour);
        thehull->QuickHull(g.slice, g.grpsize, points, char(fast ? 0 : translucent3D));
    }
}

// Each shown cluster's centre as a cross, with its name, size or number.
void pass2d::drawcentres()
{
    const int W = winsizew;
    char buf[32];
    for (uint32_t c0 = 0; c0 < self.nbrgroups; ++c0) {
        chipinfo& info = self.infoat(c0);
        const group& g = self.groupat(c0);
        if (!info.visible || g.grpsize < 2)
            continue;
        const uint32_t colour = bgipalette[g.grpnumber % 15];
        setcolor(colour == 0x555555 ? 0 : 0x555555);
        setfillstyle(0, colour);
        const float* mean = meanof(info);
        // Each axis falls back by itself: a missing mean value puts the centre at value 0 on that
        // axis only.
        const int cx = mean && mean[ax] != MISSINGVALUE ? p.sx(mean[ax]) : p.x0 + p.zx;
        const int cy = mean && mean[ay] != MISSINGVALUE ? p.sy(mean[ay]) : p.y0 + p.zy;
        // The label moves towards the middle of the window. In a window 800 wide, a centre at x
        // 300 has its label at 310, one at 500 at 410; in the lower half it goes 24 pixels higher.
        // A count of -1 means no size is shown.
        zbufferlabels label{0.0f, float(cx + 10 - (cx > W / 2 ? 100 : 0)),
                            float(cy + 14 - (cy > winsizeh / 2 ? 24 : 0)), colour, info.name,
                            ci.showclustersize ? int32_t(g.grpsize) : -1};
        DrawOneLabel(&label);
        // DrawOneLabel draws nothing without a name or a count, so the cluster number stands in.
        if (!info.name && !ci.showclustersize) {
            snprintf(buf, sizeof buf, "%u", g.grpnumber);
            outtextxyshaded(cx + 5, cy - 14, buf, 0);
        }
        // White lines on either side of the cross go down first, so that the coloured cross drawn
        // after them stands out against markers of the same colour.
        setcolor(0xFFFFFF);
        line(cx - 7, cy - 1, cx + 8, cy - 1);
        line(cx - 1, cy - 7, cx - 1, cy + 8);
        line(cx - 7, cy + 1, cx + 8, cy + 1);
        line(cx + 1, cy - 7, cx + 1, cy + 8);
        setcolor(colour);
        line(cx - 7, cy, cx + 8, cy);
        line(cx, cy - 7, cx, cy + 8);
    }
}

}  // namespace

void views::display2Dgroup(chipindi& self, short xaxis, short yaxis, char fast)
{
    chipinstance* ci = self.chipinst();
    if (!ci || !self.nbrobj || !objdata)
        return;
    const uint32_t started = grapplink().TickCount();
    const int32_t* scheme = schemehooks().IsOn() ? schemehooks().Groups() : nullptr;
    // An axis outside the measures becomes 0, since it indexes the profiles, the means and
    // attribname unchecked from here on.
    const short ax = xaxis >= 0 && uint32_t(xaxis) < nbrmeasures ? xaxis : 0;
    const short ay = yaxis >= 0 && uint32_t(yaxis) < nbrmeasures ? yaxis : 0;
    const int H = frameheaderheight(), W = winsizew;
    const unsigned background = self.colourstrip || schemehooks().StripOpen() ? 0xF0F0F0 : 0xFFFFFF;

    setcolor(0xB0B0B0);
    setfillstyle(0, background);
    bar(0, H, W, winsizeh);
    const bool pca = ci->showpca && objdata[0]->pcadata;
    const float rmin = pca ? ci->pcamin : ci->datamin, rmax = pca ? ci->pcamax : ci->datamax;
    setgrclipping(0, H, W, winsizeh - 22);
    const views::plot2d p = views::plotgeometry(W, winsizeh, H, rmin, rmax);
    // Fit colours and positions start as null and are filled in below, before the first step that
    // reads them.
    pass2d pass{self, *ci, p, ax, ay, pca, fast, scheme, nullptr, nullptr, views::pointmode(ci->simplepoints),
                ci->selectedgene};
    pass.drawaxes(background);

    // setvalcolor must fill both buffers before the pass gets the colours; the ramp indices in
    // valcol2 are not used in this view.
    if (ci->showvalactivities && valcol && valcol2) {
        setvalcolor(self, static_cast<long*>(valcol), static_cast<int*>(valcol2));
        pass.fitcolours = static_cast<const long*>(valcol);
    }
    pass.positions = views::pointpositions(*ci);
    // Clears the last drawing's places, so that a gene left out this time reads as (0, 0) and not
    // as its old point.
    if (pass.positions)
        memset(pass.positions, 0, sizeof(clickposstr) * self.nbrobj);

    pass.drawclusters();
    if (ci->showunass && !fast)
        pass.drawunassigned();
    const int32_t selected = ci->selectedgene;
    // Drawn after all the genes so that later markers do not cover it. A position of (0, 0) means
    // the gene was not drawn and gets no mark.
    if (ci->showpoints && selected >= 0 && uint32_t(selected) < self.nbrobj && pass.positions) {
        const clickposstr at = pass.positions[selected];
        if (at.x || at.y)
            drawselectionmark(at.x, at.y, objdata[selected]->name);
    }
    if (ci->showhulls)
        pass.drawhulls();
    if (ci->showcenters)
        pass.drawcentres();

    schemehooks().Paint();
    // Lifts the clip, which kept the plot off the bottom 22 pixels, before the footer is painted.
    setgrclipping(0, 0, 0, 0);
    if (gfooter)
        gfooter->PaintAll(&self);
    self.lastdrawticks = grapplink().TickCount() - started;
}
