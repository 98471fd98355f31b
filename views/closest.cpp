// The closest-clusters viewer of graph window 1: the selected cluster on
// the left, the clusters nearest to it (by the distance between cluster
// means) on its right, paged by header buttons, menus, the wheel and keys.
#include "engine/callbacks.h"
#include "engine/report.h"
#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/distance/chipinfo.h"
#include "model/distance/distance.h"
#include "model/instance/chipinstance.h"
#include "views/clusterwindow.h"
#include "views/drawhelp.h"
#include "views/panehooks.h"
#include "views/rawpane.h"
#include "views/solutionview.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using views::drawtext;
using views::fillbar;
using views::framedbar;

namespace {

// The closest list of the last drawing: position 0 the selected cluster,
// then the others by increasing distance of their means.
struct closestentry {
    // Borrowed from the chipindi's clusters, not owned. The list is rebuilt on each drawing of the
    // body and again before a press is tested against the cells.
    const group* cluster;
    double distance;
};
std::vector<closestentry> closestlist;

// Until the window has a positive size, 400 by 300 is used, so the layout below never works with a
// zero width or height.
int viewerwidth() { return winsizewclo > 0 ? winsizewclo : 400; }
int viewerheight() { return winsizehclo > 0 ? winsizehclo : 300; }

// Null for a missing or phantom cluster and for one without contents; info itself may be null as
// well, so callers test the result before they read a name or a mean.
const chipinfo* statsof(const group* g)
{
    return !g || g->isphantom() || !g->contents ? nullptr : static_cast<const chipinfo*>(g->contents->info);
}

std::vector<float> positions(int x, int w)
{
    // Spreads the measures evenly between margins of 10 pixels: x 0, width 220 and 5 measures give
    // 10, 60, 110, 160 and 210. A single measure sits on the left margin, which also avoids a
    // division by zero. The vector has at least one element even without measures.
    const int m = int(nbrmeasures);
    std::vector<float> xs(size_t(std::max(m, 1)));
    for (int i = 0; i < m; ++i)
        xs[size_t(i)] = m > 1 ? float(x + 10) + float(i) * float(w - 20) / float(m - 1) : float(x + 10);
    return xs;
}

const char* kNoClustering = "Unable to show closest clusters\nwhile no clustering has been done";

}  // namespace

// ---- state ------------------------------------------------------------------------------

namespace {

bool clusteringdone(const chipindi& x) { return x.nbrgroups > 0 && x.nbrobj > 0; }

// The selected cluster, then the others by increasing distance between
// means; equal distances keep the cluster order. Empty without a selection.
void buildclosest(chipindi& x, const chipinstance& ci)
{
    closestlist.clear();
    const uint32_t n = x.nbrgroups;
    // The cast makes a negative index fail this test too, so -1 counts as no selection.
    if (uint32_t(ci.index1clo) >= n || !clusteringdone(x))
        return;
    const group* s = &x.groupat(uint32_t(ci.index1clo));
    const chipinfo* sinfo = statsof(s);
    closestlist.push_back({s, 0.0});
    for (uint32_t p = 0; p < n; ++p) {
        if (p == uint32_t(ci.index1clo))
            continue;
        const group* c = &x.groupat(p);
        const chipinfo* cinfo = statsof(c);
        // A cluster without a mean keeps MISSINGVALUE and is sorted by it. It still gets an entry,
        // so the list holds all n clusters and the positions in index2clo stay meaningful.
        float d = MISSINGVALUE;
        if (sinfo && cinfo && sinfo->mean.mean && cinfo->mean.mean)
            getdistbody(d, sinfo->mean.mean, cinfo->mean.mean);
        closestlist.push_back({c, double(d)});
    }
    // Sorting starts after the first entry, because position 0 has to remain the selected cluster
    // whatever the distances are.
    std::stable_sort(closestlist.begin() + 1, closestlist.end(),
                     [](const closestentry& a, const closestentry& b) { return a.distance < b.distance; });
}

// Keeps the positions inside the clusters there are.
void holdpositions(chipinstance& ci, uint32_t n)
{
    // With no clusters the index becomes 0, which still fails the later `< n` tests and so still
    // means no selection.
    if (uint32_t(ci.index1clo) >= n)
        ci.index1clo = 0;
    if (uint32_t(ci.index2clo) >= n)
        ci.index2clo = 1;
    // At most the n - 1 other clusters can be shown, so 4 clusters allow 3. Testing n first keeps
    // the unsigned n - 1 from wrapping round at zero.
    if (n > 0 && ci.nofshownclo > n - 1)
        ci.nofshownclo = n - 1;
    // Two or more clusters always show at least one neighbour. A single cluster leaves the number
    // at 0, and the selected cell then takes the whole width.
    if (ci.nofshownclo == 0 && n > 1)
        ci.nofshownclo = 1, ci.index2clo = 1;
}

void stepcluster(chipinstance& ci, uint32_t n, int step)
{
    // Wraps at both ends: with 5 clusters, a step forward from 4 gives 0 and a step back from 0
    // gives 4. The neighbours depend on the selection, so their paging starts again at the
    // nearest, and the marked gene is dropped.
    int i = ci.index1clo + step;
    if (i < 0)
        i = int(n) - 1;
    if (i >= int(n))
        i = 0;
    ci.index1clo = i;
    ci.index2clo = 1;
    ci.selobjclo = -1;
}

void stepclosest(chipinstance& ci, uint32_t n, int step)
{
    // index2clo is the first neighbour shown, and the whole group has to fit in positions 1 to n -
    // 1. With 6 clusters and 2 shown it runs from 1 to 4: forward from 4 would need position 6 and
    // wraps to 1, and back from 1 wraps to 4.
    int i = ci.index2clo + step;
    if (i < 1)
        i = int(n) - int(ci.nofshownclo);
    if (i + int(ci.nofshownclo) - 1 > int(n) - 1)
        i = 1;
    // Position 0 belongs to the selected cluster, so the result never drops below 1.
    ci.index2clo = std::max(i, 1);
}

}  // namespace

void views::displayclosestgroup(chipindi& self, char quick)
{
    chipinstance* ci = self.chipinst();
    // Callers must set resetclosest first, or the call draws nothing. The flag is cleared here, so
    // one request gives one drawing.
    if (!ci || !ci->resetclosest)
        return;
    ci->resetclosest = 0;
    // This has to come before the drawing: the header prints these positions and the body divides
    // the width by nofshownclo + 1.
    holdpositions(*ci, self.nbrgroups);
    selectgrdevice(1);
    displayclosestgroupheader(self);
    displayclosestgroupbody(self, quick);
    repaint();
}

void views::displayclosestgroupheader(chipindi& self)
{
    chipinstance* ci = self.chipinst();
    if (!ci)
        return;
    // checkclosestgroupheader and handlehintinclosest repeat this button geometry, so a change
    // here has to be made there too. The x of a button is its right edge: at width 400 the left
    // half has buttons at 3 to 23, 26 to 175 and 178 to 198, and the right half repeats them 200
    // pixels further on.
    const int W = viewerwidth(), half = W / 2;
    const uint32_t n = self.nbrgroups;
    MyDrawPlacard(0, 0, W, 22, 0);
    char text[128];
    drawonebutton(23, 13, 20, nullptr, ButtonStyle::normal, 16, 0, 0);
    drawhorzarrow(7, 16, 17, 16, 7, 0x007F00);
    if (uint32_t(ci->index1clo) < n)
        snprintf(text, sizeof text, "Cluster ( %d / %u )", ci->index1clo + 1, n);
    else
        snprintf(text, sizeof text, "Select a Cluster");
    drawonebutton(half - 25, 13, half - 51, text, ButtonStyle::normal, 16, 0, 0);
    drawonebutton(half - 2, 13, 20, nullptr, ButtonStyle::normal, 16, 0, 0);
    drawhorzarrow(half - 6, 16, half - 16, 16, 7, 0x007F00);
    if (n > 1) {
        drawonebutton(half + 23, 13, 20, nullptr, ButtonStyle::normal, 16, 0, 0);
        drawhorzarrow(half + 7, 16, half + 17, 16, 7, 0x7F0000);
        // The range counts neighbours, not clusters: with 6 clusters, 2 shown and index2clo 3 it
        // reads "Closest ( 3 to 4 / 5 )".
        snprintf(text, sizeof text, "Closest ( %d to %d / %u )", ci->index2clo,
                 ci->index2clo + int(ci->nofshownclo) - 1, n - 1);
        drawonebutton(2 * half - 25, 13, half - 51, text, ButtonStyle::normal, 16, 0, 0);
        drawonebutton(2 * half - 2, 13, 20, nullptr, ButtonStyle::normal, 16, 0, 0);
        drawhorzarrow(2 * half - 6, 16, 2 * half - 16, 16, 7, 0x7F0000);
    }
}

void views::displayclosestgroupbody(chipindi& self, char quick)
{
    chipinstance* ci = self.chipinst();
    if (!ci)
        return;
    const int W = viewerwidth(), H = viewerheight();
    // Integer division may leave pixels over, and the last cell takes them: width 400 in three
    // cells gives 133, 133 and 134. The press code works out the same cells.
    const int cw = W / int(ci->nofshownclo + 1);
    auto separator = [&](int x) {
        framedbar(x - 2, 22, x + 2, H - 20, 0xC0C0C0, 0xA0A0A0);
        fillbar(x - 1, 22, x + 1, H - 20, 0xE0E0E0);
    };
    buildclosest(self, *ci);
    // Without a selection two empty cells are drawn, one in each style, since a null cluster makes
    // displaygroupinclosest draw bare axes.
    if (closestlist.empty()) {
        displaygroupinclosest(self, 0, 22, cw, H - 21, nullptr, 0, 0.0f, 0, quick);
        displaygroupinclosest(self, cw, 22, W - cw, H - 21, nullptr, 1, 0.0f, 0, quick);
        separator(cw);
        // Say what will come here.
        setcolor(0x000000);
        drawtext(16, H / 3, "A cluster selected in the main graph window");
        drawtext(16, H / 3 + 14, "shows here, beside the clusters closest to it.");
        return;
    }
    const group* s = closestlist[0].cluster;
    const int full = ci->nofshownclo == 0 ? W : cw;
    displaygroupinclosest(self, 0, 22, full, H - 21, s, 0, 0.0f, 0, quick);
    for (int k = 0; k < int(ci->nofshownclo); ++k) {
        // index2clo needs no offset, because the selected cluster fills position 0 and the nearest
        // neighbour is at 1.
        const size_t pos = size_t(ci->index2clo + k);
        const int x = cw * (k + 1);
        const int w = k + 1 == int(ci->nofshownclo) ? W - x : cw;
        // A position past the end of the list leaves its cell undrawn, while the separator still
        // comes.
        if (pos < closestlist.size())
            displaygroupinclosest(self, x, 22, w, H - 21, closestlist[pos].cluster, 1,
                                  float(closestlist[pos].distance), k, quick);
        separator(x);
    }
}

namespace views {

// The frame of a profile plot, the bands of the experiment groups the
// raw-data pane marks, and the grid.
static void drawplotframe(int x, int y, int w, int h, const std::vector<float>& xs)
{
    const int m = int(nbrmeasures);
    // The plot area leaves out 10 pixels at the sides, to match positions(), and the caption bar
    // at the bottom. Its height py2 - py1 is h - 30, the same hp that the profiles are drawn with.
    const int px1 = x + 10, py1 = y + 5, px2 = x + w - 10, py2 = y + h - 25, hp = h - 30;
    framedbar(x, y, x + w, y + h - 20, 0xA0A0A0, 0xF0F0F0);
    setcolor(0xB0B0B0);
    line(px1, py1, px2, py1);
    line(px1, py2, px2, py2);
    line(px1, py1, px1, py2);
    line(px2, py1, px2, py2);

    // Bands of the experiment groups the raw-data pane marks.
    drawattributebands(xs.data(), m, y + 6, y + h - 26, y + 22);
    setcolor(0xB0B0B0);
    // The fourth eighth is left out because displaygroupinclosest draws the middle axis there.
    for (int eighth : {1, 2, 3, 5, 6, 7}) {
        const int yy = py1 + eighth * hp / 8;
        line(px1, yy, px2, yy);
    }
    // Finds how many measures to skip so that grid lines stand at least 10 pixels apart: with a
    // spacing of 4 pixels the step becomes 3, which is 12 pixels.
    int step = 1;
    while (step < m && xs[size_t(step)] - xs[0] < 10.0f)
        ++step;
    for (int i = 0; i < m; i += step)
        line(int(xs[size_t(i)]), py1, int(xs[size_t(i)]), py2);
}

// A cluster's caption: its name or number, its size, and under a marked/other
// colouring scheme how many of the marked genes it holds; the k-th closest
// is numbered.
static std::string clusterlabel(chipindi& self, const chipinstance& ci, const group& cluster, char isclosest, int k)
{
    const group* c = &cluster;
    // Marked genes of a marked/other colouring scheme.
    bool marks = false;
    unsigned marked = 0, totalmarked = 0;
    if (schemehooks().IsOn() && schemehooks().IsInOut()) {
        marks = true;
        const int32_t* groups = schemehooks().Groups();
        // A group value above 0 counts as marked. Without a group table both counts stay 0.
        for (uint32_t g = 0; g < self.nbrobj; ++g)
            totalmarked += groups && groups[g] > 0;
        for (uint32_t i = 0; i < c->grpsize; ++i)
            marked += groups && groups[c->slice[i]] > 0;
    }
    const chipinfo* info = statsof(c);
    // A cluster without statistics or without a name is labelled by its number instead.
    const char* name = info ? info->name : nullptr;
    char buf[400];
    const int size = int(c->grpsize), id = int(c->grpnumber);
    if (name && marks)
        snprintf(buf, sizeof buf, isclosest ? "%s   (size %d, %u of %u marked genes)" : "%s  (size %d, %u of %u marked genes)",
                 name, size, marked, totalmarked);
    else if (marks)
        snprintf(buf, sizeof buf, "ID %d Size %d  (%u of %u marked genes)", id, size, marked, totalmarked);
    else if (name)
        snprintf(buf, sizeof buf, "%s Size %d", name, size);
    else
        snprintf(buf, sizeof buf, "ID %d Size %d", id, size);
    std::string label = buf;
    // The number is the place in the closest list, not the cell: index2clo 3 and k 1 give "4 : ".
    if (isclosest)
        label = std::to_string(ci.index2clo + k) + " : " + label;
    return label;
}

// The cluster's genes but the selected one, in shades or the scheme's colours.
static void drawmemberprofiles(chipindi& self, const chipinstance& ci, const group& cluster,
                               const std::vector<float>& xs, char isclosest, bool scheme, int py1, int hp)
{
    const group* c = &cluster;
    const float scale = ci.maxvalue;
    const bool smooth = c->grpsize < 20;
    // Shades darken one step per gene so that neighbouring profiles can be told apart. Grey runs
    // from 0xC0C0C0 down to 0, then starts again at 0xB0B0B0.
    unsigned shade = isclosest ? 0xC00000 : 0xC0C0C0;
    const unsigned stepc = isclosest ? 0x100000 : 0x101010;
    const int32_t* groups = scheme ? schemehooks().Groups() : nullptr;
    for (uint32_t i = 0; i < c->grpsize; ++i) {
        const uint32_t gene = c->slice[i];
        // The selected gene is left to drawselectedgene, which runs later and so puts it on top of
        // the others.
        if (int32_t(gene) == ci.selobjclo)
            continue;
        unsigned colour = shade;
        // The mask keeps the palette index within 0 to 15. With a scheme on but no group table,
        // the shades are used instead.
        if (groups)
            colour = bgipalette[uint32_t(groups[gene]) & 15];
        drawprofileline2(self.getdrawdata(gene), xs.data(), colour, 0, 0, py1, 0, hp, scale, 1, smooth ? 1 : 0);
        // Starting again at 0 keeps the unsigned subtraction from wrapping round.
        shade = shade == 0 ? (isclosest ? 0xB00000 : 0xB0B0B0) : shade - stepc;
    }
}

// The selected gene's distance to the cluster's mean, and its profile; a
// member also with its name and description.
static void drawselectedgene(chipindi& self, const chipinstance& ci, const group& cluster, const chipinfo& info,
                             const std::vector<float>& xs, int x, int y, int h, char isclosest)
{
    const group* c = &cluster;
    const int py1 = y + 5, hp = h - 30;
    const float scale = ci.maxvalue;
    char buf[64];
    // The caller has checked that selobjclo is a valid gene and that the cluster has a mean. This
    // runs for each cell drawn with a cluster, so one marked gene shows its distance to all the
    // clusters on view.
    const uint32_t gene = uint32_t(ci.selobjclo);
    const float* v = self.getdrawdata(gene);
    // A gene without a profile keeps MISSINGVALUE, and that value is then printed as its distance.
    float dist = MISSINGVALUE;
    if (v)
        getdistbody(dist, info.mean.mean, v);
    // objgroup holds cluster numbers, so the comparison is with grpnumber and not with a position
    // in the list.
    const bool member = self.objgroup && self.objgroup[gene] == c->grpnumber;
    setcolor(member ? 0x007F00 : 0x0000FF);
    snprintf(buf, sizeof buf, "Orf Dist %.3f", double(dist));
    views::drawbold(x + 18, y + h - 37, buf);
    if (member && objdata[gene]) {
        drawtext(x + 18, y + h - 63, objdata[gene]->name ? objdata[gene]->name : "");
        drawtext(x + 18, y + h - 50, objdata[gene]->description ? objdata[gene]->description : "");
        drawprofileline2(v, xs.data(), 0x00FF00, 1, 0, py1, 0, hp, scale, 1, 0);
    } else {
        drawprofileline2(v, xs.data(), 0x0000FF, 0, 0, py1, 0, hp, scale, 1, isclosest ? 1 : 0);
    }
}

} // namespace views

// Paints one cell from back to front: frame, axes, caption, member profiles, marked gene, means,
// then the axes again. The order matters, as later lines cover earlier ones. A null cluster gives
// an empty cell; d and k are used only when isclosest is set.
void views::displaygroupinclosest(chipindi& self, int x, int y, int w, int h, const group* c, char isclosest,
                                  float d, int k, char quick)
{
    chipinstance* ci = self.chipinst();
    if (!ci)
        return;
    const int m = int(nbrmeasures);
    const int px1 = x + 10, py1 = y + 5, px2 = x + w - 10, py2 = y + h - 25, hp = h - 30;
    const std::vector<float> xs = positions(x, w);
    drawplotframe(x, y, w, h, xs);
    const int mid = py1 + hp / 2;
    if (!c) {
        setcolor(0x000000);
        line(x + 10, py1, x + 10, py2);
        drawvertarrow(x + 10, py1, x + 10, py1 + 10, 11, 0x000000);
        setcolor(0x000000);
        line(px1, mid, px2, mid);
        drawhorzarrow(px2, mid, px2 - 10, mid, 11, 0x000000);
        fillbar(x, y + h - 20, x + w, y + h, 0x00007F);
        bar3d(x, y + h - 20, x + w, y + h);
        outtextxyshaded(x + 5, y + h - 14, "No Cluster Selected", 0);
        return;
    }
    const unsigned axis = isclosest ? 0x7F0000 : 0x007F00;
    // Cluster numbers above 14 reuse colours, so cluster 17 has the colour of cluster 2.
    fillbar(x, y + h - 20, x + w, y + h, bgipalette[c->grpnumber % 15]);
    bar3d(x, y + h - 20, x + w, y + h);
    auto axes = [&] {
        setcolor(axis);
        line(x + 10, py1, x + 10, py2);
        line(px1, mid, px2, mid);
    };
    axes();

    const bool scheme = schemehooks().IsOn();
    const chipinfo* info = statsof(c);
    const std::string label = clusterlabel(self, *ci, *c, isclosest, k);
    {
        // The clip keeps a long label inside its bar, and the block ends it before the buttons are
        // drawn.
        ClipScope clip(x, y + h - 20, x + w, y + h);
        // The selected cluster's label starts further right to leave room for its one or two
        // buttons.
        outtextxyshaded(isclosest ? x + 5 : (ci->nofshownclo > 1 ? x + 41 : x + 23), y + h - 14, label.c_str(), 0);
    }
    if (!isclosest) {
        if (ci->nofshownclo > 1) {
            // The press code looks for this button at (36, H - 7). That is the same spot: the
            // selected cell has x 0, y 22 and h H - 21, and 22 + H - 21 - 8 is H - 7.
            drawonebutton(x + 36, y + h - 13 + 5, 16, nullptr, ButtonStyle::normal, 16, 0, 0);
            drawhorzarrow(x + 24, y + h - 5, x + 32, y + h - 5, 7, 0x202020);
        }
        // No further neighbour can be added. Testing for fewer than 2 clusters first keeps
        // nbrgroups - 1 from wrapping round when there are none.
        const bool full = self.nbrgroups < 2 || ci->nofshownclo >= self.nbrgroups - 1;
        drawonebutton(x + 18, y + h - 13 + 5, 16, nullptr,
                      full ? ButtonStyle::disabled : ButtonStyle::normal, 16, 0, 0);
        drawhorzarrow(x + 14, y + h - 5, x + 6, y + h - 5, 7, full ? 0x808080 : 0x202020);
    }

    const float scale = ci->maxvalue;
    // A quick drawing leaves out only the member profiles; the means and the marked gene are still
    // drawn.
    if (!quick)
        drawmemberprofiles(self, *ci, *c, xs, isclosest, scheme, py1, hp);
    if (ci->selobjclo >= 0 && uint32_t(ci->selobjclo) < self.nbrobj && info && info->mean.mean)
        drawselectedgene(self, *ci, *c, *info, xs, x, y, h, isclosest);
    char buf[64];
    if (isclosest) {
        setcolor(0x7F0000);
        snprintf(buf, sizeof buf, "Grp. Dist. %.3f", double(d));
        views::drawbold(x + 18, y + 10, buf);
        // The selected cluster's mean is repeated in each neighbour's cell, so the two means can
        // be compared on one scale. Colours are 0xBBGGRR: 0xFFFF00 is the light cyan and 0x5ED8FB
        // the yellow that the hint text names.
        if (!closestlist.empty())
            if (const chipinfo* sel = statsof(closestlist[0].cluster))
                drawprofileline2(sel->mean.mean, xs.data(), 0xFFFF00, 1, 0, py1, 0, hp, scale, 1, 0);
    }
    if (info && info->mean.mean)
        drawprofileline2(info->mean.mean, xs.data(), isclosest ? 0x5ED8FB : 0xFFFF00, 1, 0, py1, 0, hp, scale, 1, 0);
    // Drawn a second time because the profiles have run over the first axes.
    axes();
    // The low start value lets the first number through; later ones need more than 30 pixels from
    // the last one drawn. With measures at 10, 30, 50, 70, 90 and 110 the numbers are 1, 3 and 5.
    // The last measure gets none.
    int last = -1000;
    char num[16];
    for (int i = 0; i + 1 < m; ++i) {
        const int xi = int(xs[size_t(i)]);
        if (xi - last <= 30)
            continue;
        last = xi;
        snprintf(num, sizeof num, "%d", i + 1);
        setcolor(0x000000);
        drawtext(xi + 5, y + h / 2 - 20, num);
        line(xi, mid + 8, xi, mid + 2);
    }
}

// ---- presses, wheel, keys, hints ---------------------------------------------------------

const char* views::checkclosestgroupheader(chipindi& self, int x, int y)
{
    // Handles presses in the whole window, not only the header. The first match wins: header
    // buttons, then the add and remove buttons, then the profiles in the cells.
    chipinstance* ci = self.chipinst();
    if (!ci)
        return nullptr;
    if (!clusteringdone(self)) {
        message(0, "%s", kNoClustering);
        return nullptr;
    }
    const uint32_t n = self.nbrgroups;
    // Has to run before the division below and before the buttons are tested, so that both see the
    // positions the drawing uses.
    holdpositions(*ci, n);
    const int W = viewerwidth(), H = viewerheight(), half = W / 2;
    const int cw = W / int(ci->nofshownclo + 1);
    // displayclosestgroup ignores calls made while resetclosest is 0, so the flag is set each
    // time.
    auto redraw = [&] {
        ci->resetclosest = 1;
        displayclosestgroup(self, 0);
    };
    if (checkonebutton(23, 13, 20, x, y, nullptr, 16, 0)) {
        stepcluster(*ci, n, -1);
        redraw();
        return nullptr;
    }
    if (checkonebutton(half - 2, 13, 20, x, y, nullptr, 16, 0)) {
        stepcluster(*ci, n, 1);
        redraw();
        return nullptr;
    }
    if (checkonebutton(half - 25, 13, half - 51, x, y, nullptr, 16, 0)) {
        // Entries are numbered by cluster position, and Cancel takes the number n. The range test
        // after the menu therefore lets Cancel or a negative answer leave the selection alone.
        menulist list = newmenudyn("Select Cluster", "", uint16_t(n + 1));
        if (list) {
            char text[400];
            for (uint32_t p = 0; p < n; ++p) {
                const group& g = self.groupat(p);
                const chipinfo* info = statsof(&g);
                if (info && info->name)
                    snprintf(text, sizeof text, "%s Size %u", info->name, g.grpsize);
                else
                    snprintf(text, sizeof text, "Cluster %u Size %u", g.grpnumber, g.grpsize);
                pushonemenu(list, uint16_t(p), text);
            }
            pushonemenu(list, uint16_t(n), "Cancel");
            const int choice = menu(list);
            freemenu(list);
            if (choice >= 0 && uint32_t(choice) < n)
                ci->index1clo = choice, ci->index2clo = 1;
        }
        // The gene mark is dropped even when the menu is cancelled.
        ci->selobjclo = -1;
        redraw();
        return nullptr;
    }
    if (n > 1) {
        if (checkonebutton(half + 23, 13, 20, x, y, nullptr, 16, 0)) {
            stepclosest(*ci, n, -1);
            redraw();
            return nullptr;
        }
        if (checkonebutton(2 * half - 2, 13, 20, x, y, nullptr, 16, 0)) {
            stepclosest(*ci, n, 1);
            redraw();
            return nullptr;
        }
        if (checkonebutton(2 * half - 25, 13, half - 51, x, y, nullptr, 16, 0)) {
            // One entry for each possible first neighbour: 6 clusters with 2 shown give 4 entries,
            // "Closest 1 to 2" up to "Closest 4 to 5". Entry i stands for position i + 1.
            const int pages = int(n) - int(ci->nofshownclo);
            menulist list = newmenudyn("Select Closest", "", uint16_t(pages + 1));
            if (list) {
                char text[64];
                for (int i = 0; i < pages; ++i) {
                    snprintf(text, sizeof text, "Closest %d to %d", i + 1, i + int(ci->nofshownclo));
                    pushonemenu(list, uint16_t(i), text);
                }
                pushonemenu(list, uint16_t(pages), "Cancel");
                const int choice = menu(list);
                freemenu(list);
                if (choice >= 0 && choice < pages)
                    ci->index2clo = choice + 1;
            }
            redraw();
            return nullptr;
        }
    }
    const bool selected = uint32_t(ci->index1clo) < n;
    if (selected) {
        // Changing the number of cells sends the paging back to the nearest neighbour, so the
        // group shown fits the list again.
        if (ci->nofshownclo > 1 && checkonebutton(36, H - 7, 16, x, y, nullptr, 16, 0)) {
            --ci->nofshownclo;
            ci->index2clo = 1;
            redraw();
            return nullptr;
        }
        if (n > 1 && ci->nofshownclo < n - 1 && checkonebutton(18, H - 7, 16, x, y, nullptr, 16, 0)) {
            ++ci->nofshownclo;
            ci->index2clo = 1;
            redraw();
            return nullptr;
        }
    }
    // The mark is cleared before the cells are tested, and a hit on a profile sets it anew. The
    // old value is kept to tell whether a miss changed anything on screen.
    const int32_t hadmark = ci->selobjclo;
    ci->selobjclo = -1;
    if (selected) {
        // The same cells as the drawing, the selected one first.
        buildclosest(self, *ci);
        const int full = ci->nofshownclo == 0 ? W : cw;
        const group* first = closestlist.empty() ? nullptr : closestlist[0].cluster;
        if (const char* t = checkgroupinclosest(self, 0, 22, full, H - 21, first, 0, 0, x, y)) {
            redraw();
            return t;
        }
        for (int k = 0; k < int(ci->nofshownclo); ++k) {
            const size_t pos = size_t(ci->index2clo + k);
            const int cx = cw * (k + 1), w = k + 1 == int(ci->nofshownclo) ? W - cx : cw;
            if (x < cx || x >= cx + w || pos >= closestlist.size())
                continue;
            if (const char* t = checkgroupinclosest(self, cx, 22, w, H - 21, closestlist[pos].cluster, 1, k, x, y)) {
                redraw();
                return t;
            }
        }
    }
    // A press that hit nothing redraws only if it removed a mark.
    if (hadmark != -1) {
        ci->resetclosest = 1;
        displayclosestgroup(self, 0);
    }
    return nullptr;
}

// Looks for a profile under the mouse first and marks its gene; failing that, it answers with the
// name of an experiment whose line is near. The text lives in a per-thread string that the next
// hit overwrites, so callers must use or copy it before then.
const char* views::checkgroupinclosest(chipindi& self, int x, int y, int w, int h, const group* c, char, int, int mx,
                                       int my)
{
    static thread_local std::string text;
    chipinstance* ci = self.chipinst();
    if (!ci || !c || my < 22 || my > viewerheight() - 41 || mx < x || mx >= x + w)
        return nullptr;
    const std::vector<float> xs = positions(x, w);
    for (uint32_t i = 0; i < c->grpsize; ++i) {
        const uint32_t gene = c->slice[i];
        // The offsets and scale have to equal those of the drawing, y + 5, h - 30 and maxvalue, or
        // presses would miss the visible lines. Where profiles cross, the first gene in the
        // cluster's order wins.
        if (checkprofileline2(self.getdrawdata(gene), xs.data(), 0, y + 5, 0, h - 30, ci->maxvalue, mx, my) == 1) {
            ci->selobjclo = int32_t(gene);
            const genexptype* g = objdata[gene];
            text = std::string(" ") + (g && g->name ? g->name : "") + "\n " + (g && g->description ? g->description : "");
            return text.c_str();
        }
    }
    // Less than 3 pixels to either side of a measure's line counts as a hit.
    for (int e = 0; e < int(nbrmeasures); ++e)
        if (std::abs(xs[size_t(e)] - float(mx)) < 3.0f) {
            text = attribname[e] ? attribname[e] : "";
            return text.c_str();
        }
    return nullptr;
}

void views::sendonegroup2closest(chipindi& self, unsigned long cluster, unsigned long gene)
{
    chipinstance* ci = self.chipinst();
    // `cluster` is a cluster number, while index1clo needs a position, hence the search. If no
    // cluster has the number, an error is logged and the view keeps its selection.
    int32_t pos = -1;
    for (uint32_t p = 0; p < self.nbrgroups; ++p)
        if (self.groupat(p).grpnumber == cluster)
            pos = int32_t(p);
    if (pos < 0 || !ci) {
        cwritef(loglevel::error, "Unable to send group %d to closest\n", int(cluster));
    } else {
        ci->index1clo = pos;
        // Going through long turns an all-ones argument into -1, which means no marked gene.
        ci->selobjclo = int32_t(long(gene));
        ci->resetclosest = 1;
        displayclosestgroup(self, 0);
    }
    setwinstate(1, 1, 1);
}

void views::handlewheelinclosest(chipindi& self, int x, int, int delta)
{
    chipinstance* ci = self.chipinst();
    if (!ci || !clusteringdone(self))
        return;
    const uint32_t n = self.nbrgroups;
    holdpositions(*ci, n);
    // The left cell belongs to the selected cluster, so turns over it change the selection and
    // turns further right page the neighbours. A positive delta steps back, zero or a negative one
    // forward.
    const int cw = viewerwidth() / int(ci->nofshownclo + 1);
    if (x < cw)
        stepcluster(*ci, n, delta <= 0 ? 1 : -1);
    else if (n > 1)
        stepclosest(*ci, n, delta <= 0 ? 1 : -1);
    ci->resetclosest = 1;
    displayclosestgroup(self, 0);
}

// Returns 1 only for keys that redraw the view. 0x1E and 0x1F step the selected cluster; 0x1C and
// 0x1D are the '<-' and '->' of the hints and remove or add a neighbour. At a limit the number
// stays as it is, but the view is still redrawn.
char views::handlekeyinclosest(chipindi& self, char key, char, int, int)
{
    chipinstance* ci = self.chipinst();
    if (!ci)
        return 0;
    if (!clusteringdone(self)) {
        message(0, "Unable to show closest cluster\nwhile no clustering has been done");
        return 0;
    }
    const uint32_t n = self.nbrgroups;
    holdpositions(*ci, n);
    const bool selected = uint32_t(ci->index1clo) < n;
    switch (key) {
    case 0x1B:
        setwinstate(1, 0, 0);
        return 0;
    case 0x1E:
        stepcluster(*ci, n, -1);
        break;
    case 0x1F:
        stepcluster(*ci, n, 1);
        break;
    case 0x1C:
        if (ci->nofshownclo > 1 && selected)
            --ci->nofshownclo, ci->index2clo = 1;
        break;
    case 0x1D:
        if (n > 1 && ci->nofshownclo < n - 1 && selected)
            ++ci->nofshownclo, ci->index2clo = 1;
        break;
    default:
        return 0;
    }
    ci->resetclosest = 1;
    displayclosestgroup(self, 0);
    return 1;
}

// `text` must have room for 512 bytes, the limit used in put. It is emptied first, so a place
// without a hint gives an empty string.
void views::handlehintinclosest(chipindi& self, int x, int y, char* text)
{
    if (!text)
        return;
    text[0] = 0;
    chipinstance* ci = self.chipinst();
    if (!ci)
        return;
    const int W = viewerwidth(), H = viewerheight(), half = W / 2;
    const uint32_t n = self.nbrgroups;
    auto put = [&](const char* t) { snprintf(text, 512, "%s", t); };
    // These zones follow the header's buttons. The row returns here in any case, so a gap between
    // buttons gives no hint instead of the one for the cell below.
    if (y > 3 && y < 19) {
        if (x > 3 && x < 23)
            put("Previous cluster to compare to");
        else if (x > half - 22 && x < half - 2)
            put("Next cluster to compare to");
        else if (x > 26 && x < half - 25)
            put("Select cluster to compare to");
        else if (x > half + 3 && x < half + 23)
            put("Previous closest cluster(s)");
        else if (x > 2 * half - 22 && x < 2 * half - 2)
            put("Next closest cluster(s)");
        else if (x > half + 26 && x < 2 * half - 25)
            put("Select closest cluster(s)");
        return;
    }
    if (y > H - 17 && y < H - 1) {
        if (x > 20 && x < 36 && ci->nofshownclo > 1) {
            put("Remove one closest cluster\n(press '<-')");
            return;
        }
        if (x > 2 && x < 18 && ci->nofshownclo < n - 1) {
            put("Add one closest cluster\n(press '->')");
            return;
        }
    }
    // Without a selected cluster the cells hold no profiles to explain.
    if (uint32_t(ci->index1clo) >= n)
        return;
    const int cw = W / int(ci->nofshownclo + 1);
    if (x > 0 && x < cw)
        put("This is the selected cluster\nOn the right of it you have\nthe closest cluster from this one\n"
            "you can click on one profile to display\nall distances from this profile to all groups");
    else
        put("This is one of the closest cluster\nof the selected one (on the left)\nFor comparison facilities "
            "the average of the\nselected cluster is repainted in light cyan\nand the average of this cluster in "
            "yellow\nyou can click on one profile to display\nall distances from this profile to all groups");
}
