// The solution's display operations for the cluster windows: the redraw of
// every window, the progress after a generation, the layout after a resize,
// and the frame of window 0 (separators, gene-table rectangle).
#include "views/clusterframe.h"

#include "views/classmarking/maincontrol.h"

#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/population.h"
#include "engine/runflags.h"
#include "engine/shellhost.h"
#include "graphics/primitives.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipinstance.h"
#include "views/clusterwindow.h"
#include "views/drawhelp.h"
#include "views/graphheader.h"
#include "views/panehooks.h"
#include "views/solutionview.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

// Keeps the cluster windows in step with the individual being displayed. A redraw records that
// individual in grindishown, derives the heat-map scale held in these two variables, chooses which
// cluster to show from the marked genes, and then paints. The marks in grselgrpobjs carry the
// user's cluster from one solution to the next, since group pointers belong to a single
// individual. After a generation the progress curves get new values and ask for a redraw; after a
// resize the separators are moved first and the panes are laid out from them. Most drawing first
// selects a device, and device 0 is selected again afterwards.
float maxcolvalue = 0.0f, invmaxcolvalue = 0.0f;

// Without a header object the layout still reserves 110 pixels at the top, so the panes keep a
// defined position.
int frameheaderheight()
{
    return gheader ? gheader->GetHeight() : 110;
}

int framefooterheight()
{
    return gfooter ? gfooter->GetHeight() : 20;
}

// Maps a value to one of 15 colour entries: 7 is the middle, 0 and 14 are the saturated ends, and
// -1 stands for a missing value. With a contrast of 3 the factor is 7/3, so x = 0.2 gives v = 1.2,
// then 2.8 + 0.5 = 3.3, and entry 10; x = -0.2 gives entry 4.
int heatcolorentry(float x)
{
    if (x == MISSINGVALUE)
        return -1;
    const double v = 6.0 * double(x);
    if (v > 0.0) {
        if (v >= maxcolvalue)
            return 14;
        return 7 + int(std::fabs(invmaxcolvalue * v + 0.5));
    }
    if (v <= -maxcolvalue)
        return 0;
    // The conversion to int cuts towards zero, so subtracting 0.5 rounds negative values the same
    // way as adding 0.5 does for positive ones.
    return 7 + int(invmaxcolvalue * v - 0.5);
}

uint32_t heatcolor(float x, bool hidden)
{
    const int e = heatcolorentry(x);
    // The -1 of a missing value has to be caught before it is used as an index into the colour
    // tables.
    if (e < 0)
        return NAcolor;
    return hidden ? genexpcolordown[e] : genexpcolor[e];
}

using views::framedbar;

namespace {

// marks is indexed by gene, and slice holds the gene indices of the group's members.
uint32_t markedcount(const group& g, const unsigned char* marks)
{
    uint32_t n = 0;
    for (uint32_t k = 0; k < g.grpsize; ++k)
        n += marks[g.slice[k]] ? 1 : 0;
    return n;
}

// The gene table shows the shown cluster with the selected gene.
void refilltable(chipindi* x)
{
    if (!genetable)
        return;
    genetable->PushOneGroup(x, 0);
    if (chipinstance* ci = x->chipinst())
        genetable->SetSimpleSelection((unsigned long)(long)ci->selectedgene);
}

// Window 0 of the cluster window: the tool bar, the heat-map mode or the
// scatter view of the current mode, and the bottom bar.
void paintwindow0(chipindi* x, char fast = 0)
{
    chipinstance* ci = x->chipinst();
    if (gheader)
        gheader->PaintAll(x);
    if (ci->mode2d == DISPLAYHEAT)
        views::displaycurvesgroup(*x, fast);
    else if (gheader)
        gheader->PaintScene(x, fast);
    if (gfooter)
        gfooter->PaintAll(x);
}

// Slots of thetaskgraph may be null, so each is tested before it is painted.
void paintcurves(char fast)
{
    for (TaskCurves* c : thetaskgraph)
        if (c)
            c->PaintAllCurves(fast);
}

}  // namespace

// Replaces the marks with exactly the members of g. The array must hold nbrobj bytes. Without the
// array only the size is recorded, and a size of 0 is what makes graphdisplay pick a first
// cluster.
void markmembers(const chipindi& x, const group& g)
{
    if (grselgrpobjs)
        memset(grselgrpobjs, 0, x.nbrobj);
    for (uint32_t k = 0; grselgrpobjs && k < g.grpsize; ++k)
        grselgrpobjs[g.slice[k]] = 1;
    grselgrpsize = int32_t(g.grpsize);
}

void showcluster(const chipindi& x, group& g)
{
    grgroupshown = &g;
    if (grselgrpobjs)
        markmembers(x, g);
}

// Returns a position among the clusters, or nbrgroups for the phantom group. Ties go to the
// earlier cluster, and the phantom must have strictly more marks to win: counts 3, 5, 5 with 5 in
// the phantom give position 1, with 6 in the phantom they give 3.
uint32_t mostmarkedcluster(const chipindi& x, const unsigned char* marks)
{
    uint32_t best = x.nbrgroups, bestcount = 0;
    bool any = false;
    for (uint32_t p = 0; p < x.nbrgroups; ++p) {
        const uint32_t n = markedcount(x.groupat(p), marks);
        if (!any || n > bestcount)
            best = p, bestcount = n, any = true;
    }
    // With no clusters at all the result is nbrgroups, which is 0 here and still means the
    // phantom, so callers must compare with nbrgroups before calling groupat.
    if (!any || markedcount(x.phantom(), marks) > bestcount)
        best = x.nbrgroups;
    return best;
}

// Returns 0 on every path. The order matters: the shown individual and the colour scale are set
// first, side windows follow, then the shown cluster is settled, and only then is window 0 painted
// from it.
int views::graphdisplay(chipindi& self, int, char)
{
    chipinstance* ci = self.chipinst();
    if (!ci)
        return 0;
    // The comparison needs the previous individual, so it has to come before grindishown is
    // overwritten.
    if (!classmarker && grindishown != &self)
        resethull3D();
    grindishown = &self;
    const double contrast = ci->heatmaxvalue;
    maxcolvalue = float(contrast);
    // A contrast of 0 gives a factor of 0 instead of a division by zero.
    invmaxcolvalue = contrast != 0.0 ? float(7.0 / contrast) : 0.0f;

    // The first display of an instance also paints windows that later passes leave alone; clearing
    // firstdisplay at the end makes this a one-time step.
    if (ci->firstdisplay == 1) {
        if (!classmarker) {
            paintcurves(0);
            repaint();
        }
        updaterawlist(self, static_cast<unsigned long>(ci->selectedgene), 0);
        if (treewin)
            treewin->PaintAll(0);
        if (noteswin) {
            int w = 0, h = 0;
            getwinhw(7, &w, &h);
            noteswin->Resize(w, h, 0);
        }
        selectgrdevice(0);
        ci->firstdisplay = 0;
    }
    if (!classmarker && thegraphcomperator) {
        selectgrdevice(4);
        if (comparatorhooks().Display())
            repaint();
        selectgrdevice(0);
    }
    if (infowin)
        infowin->Paint(0);
    if (searchwin) {
        if (self.pop && self.pop->age < 2)
            searchwin->pending = 1;
        searchwin->Paint(0);
    }
    // A pass requested for the progress curves ends here, before the cluster choice and window 0.
    // The flag is cleared first so that the next pass runs in full.
    if (!classmarker && drawtaskcurves) {
        drawtaskcurves = 0;
        paintcurves(0);
        return 0;
    }

    if (!classmarker && grselgrpobjs && self.nbrobj) {
        // Nothing is marked yet, so the first cluster is shown, or the phantom group when the
        // solution has no clusters.
        if (grselgrpsize == 0) {
            selectgrdevice(0);
            group& first = self.nbrgroups ? self.groupat(0) : self.phantom();
            grgroupshown = &first;
            markmembers(self, first);
            refilltable(&self);
        } else {
            // The marks may come from an earlier solution. The cluster that holds most of the
            // marked genes is taken as the continuation of the one shown before.
            const uint32_t p = mostmarkedcluster(self, grselgrpobjs);
            group& winner = p < self.nbrgroups ? self.groupat(p) : self.phantom();
            if (&winner != grgroupshown) {
                selectgrdevice(0);
                // Equal size with every marked gene inside means the same set of genes, so only
                // the pointer has to move. With 12 marks, a winner of 12 holding all 12 keeps
                // marks and table; a winner of 13 is marked anew.
                if (int32_t(winner.grpsize) == grselgrpsize &&
                    markedcount(winner, grselgrpobjs) >= uint32_t(grselgrpsize)) {
                    grgroupshown = &winner;
                } else {
                    grgroupshown = &winner;
                    markmembers(self, winner);
                    if (ci->mode2d == DISPLAYHEAT)
                        refilltable(&self);
                }
            }
        }
    }
    if (!grgroupshown && ci->selectedgene >= 0 && self.nbrobj)
        grgroupshown = &self.phantom();
    selectgrdevice(static_cast<signed char>(grdev2use));

    if (group2draw != -1) {
        selectgrdevice(1);
        cleardevice();
        uint32_t pos = 0;
        // group2draw is a cluster number, not a position, so the position has to be searched; an
        // unknown number leaves the cleared device empty.
        while (pos < self.nbrgroups && self.groupat(pos).grpnumber != uint32_t(group2draw))
            ++pos;
        if (pos < self.nbrgroups) {
            const group* g = &self.groupat(pos);
            auto strokes = [](const float* v) {
                // The size limit keeps the conversion to int in range. A value of 0.5 at j = 2
                // becomes a horizontal stroke at y = 50 from x = 30 to x = 40.
                for (uint32_t j = 0; v && j < nbrmeasures; ++j)
                    if (v[j] != MISSINGVALUE && std::fabs(v[j]) < 1e6f) {
                        const int y = 100 - int(100.0f * v[j]);
                        line(10 + 10 * int(j), y, 20 + 10 * int(j), y);
                    }
            };
            setcolor(0);
            for (uint32_t k = 0; k < g->grpsize; ++k)
                strokes(self.getdrawdata(g->slice[k]));
            // The mean is drawn last so that it lies on top of the members' strokes.
            setcolor(0x0000FF);
            strokes(self.infoat(pos).mean.mean);
        }
        repaint();
        selectgrdevice(0);
        return 0;
    }
    if (ci->mode2d == DISPLAYHEAT && classmarker && maincontrol) {
        // The class-marking window paints its current page.
        maincontrol->pending = 1;
        maincontrol->Paint(0);
    }
    if (!classmarker && self.nbrobj)
        paintwindow0(&self);
    if (!classmarker && self.nbrobj)
        displayclosestgroup(self, 0);
    selectgrdevice(0);
    return 0;
}

void views::graphstatusdisplay(chipindi& self, int n)
{
    self.groupoide::graphstatusdisplay(n);
    // Later steps, curvesafterageandredraw among them, use pop without testing it, so they depend
    // on this return.
    if (stoppending() || !self.pop)
        return;
    // In the first generations of a run the hull and the closest-cluster display are reset, so
    // they do not carry over from before.
    if (self.pop->age < 2) {
        resethull3D();
        if (chipinstance* ci = self.chipinst())
            ci->resetclosest = 1;
    }
    uint32_t largest = 0, smallest = 4095;
    for (uint32_t p = 0; p < self.nbrgroups; ++p) {
        const uint32_t s = self.groupat(p).grpsize;
        largest = s > largest ? s : largest;
        smallest = s < smallest ? s : smallest;
    }
    // Without a best copy of the right type, the individual's own fit value takes its place in the
    // curve.
    const auto* best = dynamic_cast<const chipindi*>(self.pop->bestcopy);
    float cost[5] = {float(self.fitvalue()), float(best ? best->fitvalue() : self.fitvalue()), float(largest),
                           float(smallest), float(int32_t(self.pop->generation))};
    if (thetaskgraph[0])
        thetaskgraph[0]->AddOneValue(cost);
    // A population size of 0 is excluded because the mean divides by it.
    if (int32_t(self.pop->generation) >= 0 && self.pop->popsize) {
        float low = FLT_MAX, high = 0.0f, sum = 0.0f;
        for (uint32_t i = 0; i < self.pop->popsize; ++i) {
            const auto* m = dynamic_cast<const chipindi*>(self.pop->indis[i]);
            if (!m)
                continue;
            const float v = float(m->fitvalue());
            low = v < low ? v : low;
            high = v > high ? v : high;
            sum += v;
        }
        float values[3] = {low, sum / float(self.pop->popsize), high};
        macApp->TileAnimationQuickdraw(1, 180, int(self.pop->age), int(getmaxage()), int(self.pop->generation),
                                       values);
        if (thetaskgraph[1])
            thetaskgraph[1]->AddOneValue(values);
    }
    curvesafterageandredraw(&self);
}

// Requires x->pop. The flag is raised just for this request; graphdisplay clears it when it paints
// the curves, and the reset after the call covers a request that did not get that far.
void curvesafterageandredraw(individual* x)
{
    float age[2] = {float(x->pop->age), float(getmaxage())};
    if (thetaskgraph[2])
        thetaskgraph[2]->AddOneValue(age);
    drawtaskcurves = 1;
    graphdisplayrequest(x, 0, 0);
    drawtaskcurves = 0;
    selectgrdevice(0);
}

// Scales the separators by the ratio of new to old window size, so it must run while winsizew and
// winsizeh still hold the old values. Going from 900 to 1200 wide moves a separator at 300 to 400.
void views::keepseparatorshares(int width, int height)
{
    // A window made small keeps its gene table, a maximised one widens its heat map.
    if (winsizew <= 0 || winsizeh <= 0 || width <= 0 || height <= 0)
        return;
    // The inner maximum keeps the upper bound from falling below 100, which std::clamp does not
    // allow: at a width of 250 the bound would be 50, and the result is 100.
    if (width != winsizew)
        horzframepos = std::clamp(int32_t(std::lround(double(horzframepos) * width / winsizew)), int32_t(100),
                                  std::max(int32_t(100), int32_t(width - 200)));
    if (height != winsizeh)
        vertframepos = int32_t(std::lround(double(vertframepos) * height / winsizeh));
}

void views::grsetwinsize(chipindi& self, int width, int height, int device, char fast)
{
    if (stoppending() || !GUIenabled || !self.nbrobj)
        return;
    // Resizes apply to the individual on display. The forwarded call finds itself equal to
    // grindishown, so the recursion stops after one step.
    if (grindishown && grindishown != &self) {
        if (auto* other = dynamic_cast<chipindi*>(grindishown); other && other->nbrobj)
            other->grsetwinsize(width, height, device, fast);
        return;
    }
    chipinstance* ci = self.chipinst();
    if (!ci)
        return;
    selectgrdevice(static_cast<signed char>(device));
    switch (device) {
    case 0:
        if (classmarker) {
            if (maincontrol)
                maincontrol->ResizeFrameTo(width, height, fast);
            break;
        }
        // These two calls cannot be swapped, because resizeframeto stores the new window size that
        // the shares are measured against.
        keepseparatorshares(width, height);
        resizeframeto(self, width, height);
        if (ci->mode2d == DISPLAYHEAT && grgroupshown) {
            if (gheader)
                gheader->PaintAll(&self);
            displaycurvesgroup(self, fast);
            if (gfooter)
                gfooter->PaintAll(&self);
            repaint();
        } else if (ci->mode2d == DISPLAY2D || ci->mode2d == DISPLAY3D) {
            paintwindow0(&self, fast);
            repaint();
        }
        break;
    case 1:
        winsizehclo = int16_t(height), winsizewclo = int16_t(width);
        // The closest-cluster display is marked for reset before it is drawn at the new size.
        ci->resetclosest = 1;
        displayclosestgroup(self, fast);
        selectgrdevice(1);
        repaint();
        break;
    case 2:
        if (rawwin) {
            rawwin->Resize(width, height);
            rawwin->PaintAll();
            repaint();
        }
        break;
    case 3:
        // The three curve panes are stacked, each a third of the height: at 300 pixels, pane 1
        // starts at 100 and pane 2 at 200.
        if (thetaskgraph[0]) {
            if (thetaskgraph[2])
                thetaskgraph[2]->SetPosition(0, 2 * height / 3);
            if (thetaskgraph[1])
                thetaskgraph[1]->SetPosition(0, height / 3);
            for (TaskCurves* c : thetaskgraph)
                if (c)
                    c->ResizeTo(width, height / 3);
            paintcurves(fast);
            repaint();
        }
        break;
    case 4:
        if (thegraphcomperator) {
            comparatorhooks().Resize(width, height, fast);
            repaint();
        }
        break;
    case 5:
        if (treewin)
            treewin->ResizeFrameTo(width, height, fast, 1);
        break;
    case 7:
        if (noteswin)
            noteswin->Resize(width, height, fast);
        break;
    case 9:
        if (searchwin)
            searchwin->ResizeFrameTo(width, height);
        break;
    case 6:
        if (logtext) {
            logtext->Resize(0, 0, width, height);
            repaint();
        }
        break;
    default:
        break;
    }
    selectgrdevice(0);
}

// Stores the new size, limits the horizontal separator and places the scroll bar, gene table and
// header around the separators.
void views::resizeframeto(chipindi& self, int width, int height)
{
    if (chipinstance* ci = self.chipinst())
        ci->profilepanelmode = 0;
    winsizeh = int16_t(height), winsizew = int16_t(width);
    if (vertframepos < 160)
        vertframepos = 160;
    // This limit comes second and therefore wins in a low window: at a height of 250 the separator
    // ends at 145, although the step before raised it to at least 160.
    if (vertframepos > winsizeh - 105)
        vertframepos = winsizeh - 105;
    const int h = frameheaderheight(), f = framefooterheight();
    if (scrollbarleft)
        scrollbarleft->SetPosition(horzframepos - 16, h, horzframepos, winsizeh - f);
    if (genetable) {
        // The 5 pixels leave room for the separators, which are painted along the table's left and
        // upper edges.
        const int x = horzframepos + 5, y = vertframepos + 5;
        genetable->Resize(x, y, winsizew - x, winsizeh - y - f);
    }
    if (gheader)
        gheader->Resize(&self, width, height);
}

// Draws a bar 5 pixels wide with a lighter one inside; resizeframeto and checkvertseparator use
// the same width, so all of them must change together.
void views::displayvertseparator(chipindi& /*self*/)
{
    const int h = frameheaderheight(), bottom = winsizeh - framefooterheight();
    framedbar(horzframepos, h, horzframepos + 5, bottom, 0xC0C0C0, 0xA0A0A0);
    framedbar(horzframepos + 1, h, horzframepos + 4, bottom, 0xE0E0E0, 0xE0E0E0);
}

void views::displayhorzseparator(chipindi& /*self*/)
{
    framedbar(horzframepos + 5, vertframepos, winsizew, vertframepos + 5, 0xC0C0C0, 0xA0A0A0);
    framedbar(horzframepos + 5, vertframepos + 1, winsizew, vertframepos + 4, 0xE0E0E0, 0xE0E0E0);
}

// Both edges are excluded, so a separator at 400 is hit from 401 to 404.
bool views::checkvertseparator(chipindi& /*self*/, int x, int y)
{
    return x > horzframepos && x < horzframepos + 5 && y > 60 && y < winsizeh;
}

// Where the two separators meet, this test and checkvertseparator can both be true, so the
// caller's order of testing decides which one is dragged.
bool views::checkhorzseparator(chipindi& /*self*/, int x, int y)
{
    return x > horzframepos && x < winsizew && y > vertframepos && y < vertframepos + 5;
}

// The frame stops 16 pixels short of the right window edge. It is drawn even when no cluster is
// shown; the table itself is then left out.
void views::displaytableinmain(chipindi& /*self*/)
{
    framedbar(horzframepos + 5, vertframepos + 5, winsizew - 16, winsizeh - framefooterheight(), 0xC0C0C0,
              0xF0F0F0);
    if (grgroupshown && genetable)
        genetable->Paint();
}

void views::updaterawlist(chipindi& /*self*/, unsigned long gene, char flag)
{
    if (rawwin)
        rawwin->UpdateRawList(gene, flag);
}

// Window 9 is the one whose resize grsetwinsize passes to searchwin.
void views::searchonegene(chipindi& /*self*/)
{
    setwinstate(9, 1, 1);
}
