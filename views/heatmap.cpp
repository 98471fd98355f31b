// The heat map of the cluster window: one row per gene, the genes grouped by
// cluster under a coloured caption band, one cell per experiment; its hit
// test, the hover text of a gene and the heat-map mode of window 0 as a whole.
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
#include "views/mixtureview.h"
#include "views/panehooks.h"
#include "views/rawpane.h"
#include "views/solutionview.h"

#include <algorithm>
#include <cstdio>

using views::fillbar;

namespace {

constexpr int kBand = 26;  // a caption band and its margins

struct heatview {
    int top, offset, height;  // screen y of the first visible pixel, scroll offset, visible height
};

heatview heatviewof(int y0)
{
    heatview v{y0, 0, winsizeh - framefooterheight() - y0};
    if (scrollbarleft)
        scrollbarleft->GetViewProperties(&v.top, &v.offset, &v.height);
    return v;
}

int rowheight(const chipinstance* ci)
{
    return ci && ci->heatrowheight > 0 ? ci->heatrowheight : 1;
}

// Walks the blocks (the clusters in list order, then the unassigned genes
// when there are any) and their rows in content positions, as the heat map
// lays them out: block(g, p) for each block not wholly above the view, then
// row(g, i, p) for each of its rows inside the view. Blocks above the view
// and rows above it are skipped arithmetically; a row below the view ends
// the walk, and so does a callback that answers true.
template <class Block, class Row>
void walkheat(const chipindi& x, const heatview& v, int r, Block block, Row row)
{
    const long O = v.offset, V = v.height;
    long p = 0;
    auto walk = [&](const group& g) {
        const long s = long(g.grpsize);
        if (p - O > V)
            return true;
        if (p + s * r + kBand - O < 0) {
            p += s * r + kBand;
            return false;
        }
        if (block(g, p))
            return true;
        p += kBand;
        long first = 0;
        if (p + r - O < 0)
            first = (O - p - r + r - 1) / r;  // the first row with p + r - O >= 0
        first = std::min(first, s);
        p += first * r;
        for (long i = first; i < s; ++i, p += r) {
            if (p - O + r > V)
                return true;
            if (row(g, uint32_t(i), p))
                return true;
        }
        return false;
    };
    for (uint32_t k = 0; k < x.nbrgroups; ++k)
        if (walk(x.groupat(k)))
            return;
    if (x.phantom().grpsize)
        walk(x.phantom());
}

const chipinfo* statsof(const group& g)
{
    return g.isphantom() || !g.contents ? nullptr : static_cast<const chipinfo*>(g.contents->info);
}

}  // namespace

void views::displayheatmap(chipindi& self, int x0, int y0, char mode)
{
    chipinstance* ci = self.chipinst();
    if (!ci || !self.nbrobj || !nbrmeasures)
        return;
    if (scrollbarleft && mode != 2)
        scrollbarleft->Paint();
    const heatview v = heatviewof(y0);
    const int r = rowheight(ci), n = int(nbrmeasures), F = horzframepos;
    const int cw = std::max(0, (F - 36) / n);
    const float step = float(F - 36) / float(n);
    int xs[MAXMEASURES];
    for (int j = 0; j < n; ++j)
        xs[j] = 10 + int(float(j) * step);
    const int xr = x0 + F - 16;
    if (mode != 2)
        views::framedbar(x0, y0, xr, y0 + v.height, 0xC0C0C0, 0xF0F0F0);
    ClipScope clip(0, y0, xr, y0 + v.height);
    const auto screen = [&v](long p) { return int(v.top - v.offset + p); };
    const long selected = ci->selectedgene;
    const int32_t* scheme = schemehooks().IsOn() ? schemehooks().Groups() : nullptr;
    const unsigned char* separators = rawwin ? rawwin->separatorflags() : nullptr;
    const uint32_t shownnumber = grgroupshown ? grgroupshown->grpnumber : ~0u;
    long selectedp = -1;
    bool shown = false, hidden = false;
    char caption[300];

    walkheat(
        self, v, r,
        [&](const group& g, long p) {
            const chipinfo* info = statsof(g);
            shown = g.grpnumber == shownnumber;
            hidden = mode == 0 && info && !info->visible;
            const long top = p - v.offset;
            if (-kBand <= top && top + 22 < v.height) {
                const int y = screen(p);
                fillbar(x0 + 5, y + 4, xr - 5, y + 22, info ? bgipalette[g.grpnumber % 15] : 0x0000FF);
                bar3d(x0 + 5, y + 4, xr - 5, y + 22);
                if (!info)
                    snprintf(caption, sizeof caption, "Unclass'd %d", int(g.grpsize));
                else if (info->name)
                    snprintf(caption, sizeof caption, "%s (size %d)", info->name, int(g.grpsize));
                else
                    snprintf(caption, sizeof caption, "ID %d Size %d", int(g.grpnumber), int(g.grpsize));
                ClipScope captionclip(x0 + 5, y0, xr - 10, y0 + v.height);
                outtextxyshaded(x0 + 10, y + 9, caption, 0);
            }
            return false;
        },
        [&](const group& g, uint32_t i, long p) {
            const uint32_t gene = g.slice[i];
            const int y = screen(p);
            if (shown) {
                if (mode == 2) {
                    fillbar(x0, y, x0 + 10, y + r, 0xA06060);
                    fillbar(xr - 10, y, xr, y + r, 0xA06060);
                } else {
                    fillbar(x0, y, xr, y + r, 0xA06060);
                }
            }
            if (long(gene) == selected)
                selectedp = p;
            if (scheme) {
                const unsigned c = bgipalette[uint32_t(scheme[gene]) % 16];
                fillbar(0, y, 5, y + r, c);
                fillbar(xr - 5, y, xr, y + r, c);
            }
            if (mode == 2)
                return false;
            const uint32_t countdown = g.grpsize - i;
            if (mode == 1 && !(i < 9 || countdown <= 8 || long(gene) == selected || countdown % 10 == 0)) {
                fillbar(x0 + 10, y, xr - 10, y + r, 0xB0B0B0);
                return false;
            }
            const float* values = self.getdrawdata(gene);
            if (!values)
                return false;
            // Neighbouring cells of one colour go in one bar.
            for (int j = 0; j < n;) {
                const uint32_t c = heatcolor(values[j], hidden);
                int e = j + 1;
                while (e < n && heatcolor(values[e], hidden) == c)
                    ++e;
                fillbar(xs[j], y, xs[e - 1] + cw + 1, y + r, c);
                j = e;
            }
            // The groups of the attribute the raw-data pane shows.
            if (separators)
                for (int j = 1; j < n; ++j)
                    if (separators[j])
                        fillbar(xs[j], y, xs[j] + 1, y + r + 1, 0xFFFFFF);
            return false;
        });

    if (selectedp >= 0) {
        const int ys = screen(selectedp) + r / 2;
        drawhorzarrow(x0 + 9, ys, x0 + 2, ys, 9, 0x0000FF);
        drawhorzarrow(xr - 9, ys, xr - 2, ys, 9, 0x0000FF);
    }
}

void views::checkcurvesgroup2(chipindi& self, int x, int y, group** cluster, unsigned long* gene)
{
    *cluster = nullptr;
    *gene = (unsigned long)-1L;
    if (x < 0 || x > horzframepos - 16 || !self.nbrobj)
        return;
    const heatview v = heatviewof(frameheaderheight());
    const int r = rowheight(self.chipinst());
    const long content = long(y) + v.offset - v.top;
    walkheat(
        self, v, r, [](const group&, long) { return false; },
        [&](const group& g, uint32_t i, long p) {
            if (p <= content && content < p + r) {
                *cluster = const_cast<group*>(&g);
                *gene = g.slice[i];
                return true;
            }
            return p > content;
        });
}

void views::fillmousebanner(chipindi& self, char* out, unsigned long gene, chipindi* other, size_t size)
{
    if (ks2indi* mixture = gaussianmixture(self)) {
        mixturemousebanner(*mixture, out, gene, other, size);
        return;
    }
    if (!out || size == 0)
        return;
    out[0] = 0;
    if (gene >= self.nbrobj || !self.objgroup)
        return;
    const char* name = objdata[gene]->name ? objdata[gene]->name : "";
    const group& c = self.grouptab[self.objgroup[gene]];
    // Colouring schemes add no text while they are off.
    const std::string schemetext = schemehooks().ObjectInfo(int(gene));
    const char* scheme = schemetext.c_str();
    if (!other) {
        snprintf(out, size, " ORF %s \n Grp %u (size %u) %s", name, c.grpnumber, c.grpsize, scheme);
        return;
    }
    // The distance criterion has no mixture density: 0 on both sides.
    const double mine = 0.0, theirs = 0.0;
    const chipinfo* info = statsof(c);
    const float* mean = info ? info->mean.mean : nullptr;
    const double cx = mean ? mean[0] : 0.0;
    if (nbrmeasures > 1)
        snprintf(out, size, " Obj %u \n Val %g \n Diff %g \n Grp %u \n Cx=%g \n Cy=%g \n Size %u %s", unsigned(gene),
                 mine, mine - theirs, c.grpnumber, cx, mean ? double(mean[1]) : 0.0, c.grpsize, scheme);
    else
        snprintf(out, size, " Obj %u \n Val %g \n Diff %g \n Grp %u \n Cx=%g \n Size %u %s", unsigned(gene), mine,
                 mine - theirs, c.grpnumber, cx, c.grpsize, scheme);
}

void views::displaycurvesgroup(chipindi& self, char mode)
{
    chipinstance* ci = self.chipinst();
    if (!ci || !self.nbrobj)
        return;
    const int h = frameheaderheight();
    displayheatmap(self, 0, h, mode);
    displayprofilesinmain(self, 136, h, mode);
    displaytableinmain(self);
    displayvertseparator(self);
    displayhorzseparator(self);
    updaterawlist(self, (unsigned long)(long)ci->selectedgene, 0);
    selectgrdevice(0);
}
