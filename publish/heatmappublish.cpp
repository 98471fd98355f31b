/*
 * Lets the user lay out the visible clusters as a heat map, previews it and saves it as a picture.
 * CalcViewSize turns the sliders and boxes into a total size and a legend layout, and
 * PaintComponent draws from those results for both the scrolled preview and the off-screen
 * picture, so a change of size has to pass through CalcViewSize before painting. Contrast is
 * shared with the chip instance and with the global colour scale that the cells read.
 * publishheatmap runs the dialog, stores its settings however it was closed, and redraws the
 * solution's display if something was changed.
 */
#include "publish/heatmappublish.h"

#include "engine/callbacks.h"
#include "engine/clocale.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "engine/typednumber.h"
#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/distance/chipinfo.h"
#include "model/instance/chipcore.h"
#include "model/instance/chipinstance.h"
#include "publish/barycentre.h"
#include "publish/publishprefs.h"
#include "views/clusterframe.h"
#include "views/clusterpanes.h"
#include "views/clusterwindow.h"
#include "views/drawhelp.h"
#include "views/imageexport.h"
#include "views/rawpane.h"
#include "views/viewhooks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using views::drawbold;
using views::drawtext;
using views::fillbar;
using views::framedbar;

namespace {

// Pixels taken by a cluster's header strip. CalcViewSize and PaintComponent both count with it, so
// the computed height and the drawn height agree.
constexpr int kHeader = 30;
// The largest picture that is saved; a bigger layout is clipped to this after a question.
constexpr int kMaxWidth = 2000, kMaxHeight = 8000;
// The lowest contrast accepted. SetContrast divides by the contrast, so zero must not get through.
constexpr float kMinContrast = 0.3f;

// One flag per experiment, nonzero where a gap is drawn before that experiment's column. Null
// without a raw window, so callers test the pointer before indexing.
const unsigned char* separators() { return rawwin ? rawwin->separatorflags() : nullptr; }

bool hasschemes() { return colscheme && colscheme->nbrschemes > 0; }

// The group ids of the used schemes' genes, in slot order.
std::vector<int> usedschemes(const KSSaveHeatMap& d)
{
    // The list holds scheme indices in ascending order. A scheme's place in this list, not its
    // index, gives its letter and column: with schemes 0 and 3 ticked, scheme 3 is "B". The list
    // is empty while the schemes box is off.
    std::vector<int> used;
    if (!d.cbschemes.state || !colscheme)
        return used;
    for (int s = 0; s < colscheme->nbrschemes && s < ColorScheme::MAXSCHEMES; ++s)
        if (d.useflags[s])
            used.push_back(s);
    return used;
}

void blacktext(int x, int y, const char* s)
{
    setcolor(0x000000);
    drawtext(x, y, s);
}

}  // namespace

// Maps a value to a colour entry from 0 to 14, with 7 for zero, or to -1 for a missing value. The
// value is scaled by 6 and rounded away from the middle. With maxcolvalue 3 and invmaxcolvalue
// 7/3, 0.2 scales to 1.2, then 2.8, rounds to 3 and gives entry 10; -0.2 gives entry 4.
int heatmapcellentry(float v)
{
    if (v == MISSINGVALUE)
        return -1;
    const float t = 6.0f * v;
    // Values at or past the limit take the end entry directly. The min here and the max below keep
    // the index inside the table even if invmaxcolvalue is not exactly 7 / maxcolvalue.
    if (t > 0.0f)
        return t < maxcolvalue ? std::min(14, 7 + int(std::fabs(invmaxcolvalue * t + 0.5f))) : 14;
    return t > -maxcolvalue ? std::max(0, 7 + int(invmaxcolvalue * t - 0.5f)) : 0;
}

uint32_t heatmapcellcolour(float v)
{
    const int e = heatmapcellentry(v);
    // The missing mark has to be caught before the lookup, as -1 is no index into the colour
    // table.
    return e < 0 ? NAcolor : genexpcolor[e];
}

// ---- the preview and renderer ----------------------------------------------------------------

KSHeatMapView::KSHeatMapView(int x, int y, int width, int height, KSSaveHeatMap* owner)
    : BHView(x, y, width, height), owner(owner)
{
}

// Works out the layout and, as a side effect, which of the dialog's sliders and boxes are enabled,
// so it must run before those are painted. The owner's solution must not be null; the constructor
// tests that before its call.
void KSHeatMapView::CalcViewSize()
{
    KSSaveHeatMap& d = *owner;
    const int X = d.cellx(), Y = d.celly(), Lw = d.legendwidth();
    const std::vector<int> used = usedschemes(d);
    nbrschemes = int(used.size());
    nbrseparators = 0;
    if (const unsigned char* sep = separators())
        for (uint32_t j = 0; j < nbrmeasures; ++j)
            nbrseparators += sep[j] ? 1 : 0;
    d.slidesep.enabled = nbrseparators > 0;

    const chipindi& x = *d.solution;
    nbrclusters = nbrgenes = 0;
    for (uint32_t k = 0; k < x.nbrgroups; ++k)
        if (x.infoat(k).visible) {
            ++nbrclusters;
            nbrgenes += int(x.groupat(k).grpsize);
        }
    // Rows of 11 pixels or less are too low for text, so the two boxes and their width sliders are
    // greyed. The ticks themselves are left alone and count again when the rows grow.
    d.cbname.enabled = d.cbdescr.enabled = Y > 11;
    d.slidename.enabled = Y > 11 && d.cbname.state;
    d.slidedescr.enabled = Y > 11 && d.cbdescr.state;

    // One header per visible cluster plus one row per gene. Three clusters with 200 genes in all
    // and rows of 10 pixels take 90 + 2000, and the margin below makes it 2095.
    long height = long(kHeader) * nbrclusters + long(nbrgenes) * Y;
    const int outliers = int(x.phantom().grpsize);
    // The unclassified genes are drawn like one more cluster with its own header, so they also
    // count in the cluster and gene totals of the summary.
    if (d.cboutliers.state && outliers) {
        height += kHeader + long(outliers) * Y;
        ++nbrclusters;
        nbrgenes += outliers;
    }
    height += 5;
    // Cells, separators, text columns, a margin of 15 and 21 pixels for each scheme column. Twenty
    // experiments of 10 pixels, two separators of 5 and one scheme without text give 200 + 10 + 15
    // + 21 = 246. PaintComponent steps by the same amounts.
    int width = int(nbrmeasures) * X + nbrseparators * d.sepwidth() + (d.namesdrawn() ? d.namewidth() : 0) +
                (d.descrdrawn() ? d.descrwidth() : 0) + 15 + 21 * nbrschemes;

    d.slidelegend.enabled = 0;
    d.cblegends.enabled = d.cbschemes.state;
    legendwidth = Lw;
    legendheight = legendsperrow = 0;
    legendrows.clear();
    if (d.cbschemes.state && nbrschemes > 0 && d.cblegends.state) {
        d.slidelegend.enabled = 1;
        // As many legends side by side as fit the map: a width of 500 holds two of 200, so five
        // schemes need three rows. If not even one fits, the picture is widened to hold one, which
        // also avoids a step of zero in the loop below.
        legendsperrow = width / Lw;
        if (legendsperrow == 0) {
            width = Lw + 15;
            legendsperrow = 1;
        }
        for (size_t r = 0; r < used.size(); r += size_t(legendsperrow)) {
            // A row is as high as its longest legend. Groups run from 0 to lastgroup, so with
            // lastgroup 4 and 6 the longer one has 7 lines and the row takes 7 * 14 + 24 = 122
            // pixels, the height PaintOneLegend draws.
            int most = 0;
            for (size_t k = r; k < std::min(used.size(), r + size_t(legendsperrow)); ++k)
                most = std::max(most, int(colscheme->schemes[used[k]].lastgroup) + 1);
            legendrows.push_back(most * 14 + 24);
            legendheight += legendrows.back();
        }
        height += legendheight;
    }
    totalwidth = width;
    // The height is summed as a long and capped at 2 to the power 30 before it is narrowed to int.
    totalheight = int(std::min<long>(height, 1L << 30));
    SetViewSize(totalwidth, totalheight);
}

// position is the place among the used schemes and gives the letter; s is the index into the
// scheme table and gives the content.
void KSHeatMapView::PaintOneLegend(int position, int s, int x, int y, int)
{
    const ColorScheme::scheme& sc = colscheme->schemes[s];
    const int n = sc.lastgroup, Lw = legendwidth;
    framedbar(x + 5, y + 5, x + Lw - 5, y + 24 + (n + 1) * 14, 0x000000, 0xFFFFFF);
    framedbar(x + 5, y + 5, x + Lw - 5, y + 21, 0x000000, 0xFFFFFF);
    // Keeps long scheme and group names inside the frame; the clip lasts until the function
    // returns.
    ClipWithin clip(x + 5, y, x + Lw - 8, y + 24 + (n + 1) * 14);
    char text[320];
    snprintf(text, sizeof text, "%c : %s", 'A' + position, sc.name.c_str());
    setcolor(0x000000);
    drawbold(x + 9, y + 9, text);
    for (int g = 0; g <= n; ++g) {
        // The mask repeats the 16 colours, so group 17 looks like group 1. The scheme columns
        // beside the rows use the same mask, which keeps them in step with the legend.
        framedbar(x + 9, y + 23 + 14 * g, x + 21, y + 35 + 14 * g, 0x000000, bgipalette[g & 15]);
        // A group past the end of the name list, or with an empty name, is shown as
        // "Unclassified"; one without a recorded size shows 0.
        const char* name = size_t(g) < sc.groupnames.size() && !sc.groupnames[size_t(g)].empty()
                               ? sc.groupnames[size_t(g)].c_str()
                               : "Unclassified";
        snprintf(text, sizeof text, "(%d) %s", size_t(g) < sc.sizes.size() ? int(sc.sizes[size_t(g)]) : 0, name);
        blacktext(x + 25, y + 25 + 14 * g, text);
    }
}

// x0, y0 is where the view starts on the device, sx, sy how far the content is scrolled, and w, h
// the visible size. The fields set by CalcViewSize must be up to date. fast asks for the thinned
// drawing used while dragging.
void KSHeatMapView::PaintComponent(int x0, int y0, int w, int h, int sx, int sy, char fast)
{
    KSSaveHeatMap& d = *owner;
    if (!d.solution)
        return;
    chipindi& sol = *d.solution;
    const int ox = x0 - sx, oy = y0 - sy;
    const int X = d.cellx(), Y = d.celly(), Sep = d.sepwidth(), Nw = d.namewidth(), Dw = d.descrwidth();
    const int n = int(nbrmeasures);
    const unsigned char* sep = separators();
    // Width of the cell area with its separators. The header bar ends there, and the scheme
    // letters, scheme columns and texts are placed from it.
    const int HW = n * X + nbrseparators * Sep;
    const std::vector<int> used = usedschemes(d);
    std::vector<const int32_t*> groups;
    for (int s : used)
        groups.push_back(colscheme->GetSchemePtr(s));

    // Legends, row by row, above the clusters.
    long top = 0;
    if (legendheight > 0 && legendheight - sy > 0) {
        size_t k = 0;
        for (int rowheight : legendrows) {
            for (int c = 0; c < legendsperrow && k < used.size(); ++c, ++k)
                PaintOneLegend(int(k), used[k], ox + c * legendwidth, oy + int(top), 0);
            top += rowheight;
        }
    }
    // The clusters start below the legends even when the legends were scrolled away and not drawn;
    // otherwise the content would jump while scrolling.
    top = legendheight;

    // The grid is a black frame around each cell, which would leave little or no colour visible in
    // cells of one or two pixels.
    const bool cellgrid = X > 2 && Y > 2 && d.cbgrid.state;
    const bool schemegrid = Y > 2 && d.cbgrid.state;
    const bool names = d.namesdrawn(), descr = d.descrdrawn();
    const long bottom = long(sy) + h;  // the content's visible bottom
    char text[600];

    // Draws one cluster and moves top past it. False means that the visible bottom was passed and
    // nothing further down needs drawing; a cluster wholly above the view is skipped and still
    // returns true. A null info stands for the unclassified genes.
    auto drawgroup = [&](const group& g, const chipinfo* info) {
        const long s = long(g.grpsize);
        const long end = top + kHeader + s * Y;
        if (end <= sy) {  // wholly above the view
            top = end;
            return true;
        }
        if (top > bottom)
            return false;
        // Header bar.
        const int ty = oy + int(top);
        // Entry 15 is kept for clusters of at most one gene; the others cycle through the first 15
        // entries, so cluster 17 takes entry 2.
        const uint32_t colour = !info ? 0x0000FFu : s <= 1 ? bgipalette[15] : bgipalette[g.grpnumber % 15];
        framedbar(ox + 5, ty + 5, ox + 5 + HW, ty + 25, colour, colour);
        bar3d(ox + 5, ty + 5, ox + 5 + HW, ty + 25);
        if (!info)
            snprintf(text, sizeof text, "Unclass'd %d", int(s));
        else if (info->name)
            snprintf(text, sizeof text, "%s (size %d)", info->name, int(s));
        else
            snprintf(text, sizeof text, "ID %d Size %d", int(g.grpnumber), int(s));
        {
            ClipWithin clip(ox + 5, ty, ox + HW + 2, ty + kHeader);
            outtextxyshaded(ox + 10, ty + 10, text, 0);
        }
        // The letters follow the order of the used list, as the legends do, and sit above the
        // columns they name.
        for (size_t i = 0; i < used.size(); ++i) {
            const char letter[2] = {char('A' + i), 0};
            setcolor(0x000000);
            drawbold(ox + HW + 15 + 21 * int(i), ty + 18, letter);
        }
        top += kHeader;
        // While dragging, a grey block with white separator stripes stands in for the rows that
        // the loop below leaves out. Its height stops just past the visible bottom, so a very long
        // cluster costs no more.
        if (fast) {
            const int gy = oy + int(top);
            const long gb = std::min(end, bottom + 1);
            fillbar(ox + 5, gy, ox + 6 + HW, oy + int(gb) + 1, 0xB0B0B0);
            if (sep) {
                int cx = 0;
                for (int j = 0; j < n; ++j) {
                    if (sep[j]) {
                        fillbar(ox + 5 + cx, gy, ox + 5 + cx + Sep, oy + int(gb) + 1, 0xFFFFFF);
                        cx += Sep;
                    }
                    cx += X;
                }
            }
        }
        // Rows wholly above the view are skipped by arithmetic.
        long first = 0;
        // With top 130, the view starting at 1000 and rows of 10 pixels, 87 rows are skipped and
        // top becomes 1000. The min stops at the cluster's own size.
        if (Y > 0 && top + Y <= sy)
            first = std::min(s, (sy - top) / Y);
        top += first * Y;
        for (long i = first; i < s; ++i, top += Y) {
            if (top > bottom)
                return false;
            // k counts down from the cluster size to 1. The fast drawing keeps the first nine
            // rows, the last eight and those where k is a multiple of ten.
            const long k = s - i;
            if (fast && !(k > s - 9 || k < 9 || k % 10 == 0))
                continue;
            const uint32_t gene = g.slice[i];
            const int ry = oy + int(top);
            const float* values = sol.getdrawdata(gene);
            int cx = 0;
            for (int j = 0; j < n && cx - sx <= w; ++j) {
                if (sep && sep[j])
                    cx += Sep;
                // Columns wholly left of the view are stepped over but still move cx; a gene
                // without values gets no cells.
                if (6 + cx + X > sx && values) {
                    const uint32_t c = heatmapcellcolour(values[j]);
                    framedbar(ox + 5 + cx, ry, ox + 6 + cx + X, ry + Y + 1, cellgrid ? 0x000000 : c, c);
                }
                cx += X;
            }
            // Set afresh from the full width, because the loop above may stop early at the right
            // edge and leave cx short.
            cx = HW + 5;
            for (size_t u = 0; u < used.size(); ++u) {
                // A scheme without group data is treated as group 0 for the whole column.
                const uint32_t c = bgipalette[(groups[u] ? uint32_t(groups[u][gene]) : 0u) & 15u];
                framedbar(ox + 5 + cx, ry, ox + 22 + cx, ry + Y + 1, schemegrid ? 0x000000 : c, c);
                cx += 21;
            }
            const genexptype* rec = objdata ? objdata[gene] : nullptr;
            if (names && cx - sx < w) {
                ClipWithin clip(ox + cx, ry, ox + cx + Nw + 2, ry + Y + 1);
                blacktext(ox + 5 + cx, textcentretop(ry, Y), rec && rec->name ? rec->name : "");
            }
            // cx moves on only if names are drawn, so that without them the descriptions take
            // their place.
            if (names)
                cx += Nw;
            if (descr && cx - sx < w) {
                ClipWithin clip(ox + cx, ry, ox + cx + Dw + 2, ry + Y + 1);
                blacktext(ox + 5 + cx, textcentretop(ry, Y), rec && rec->description ? rec->description : "");
            }
        }
        return true;
    };
    // Clusters come in position order; once one passes the bottom, the rest and the unclassified
    // genes lie lower still, so the function ends there.
    for (uint32_t k = 0; k < sol.nbrgroups; ++k)
        if (sol.infoat(k).visible && !drawgroup(sol.groupat(k), &sol.infoat(k)))
            return;
    if (d.cboutliers.state && sol.phantom().grpsize)
        drawgroup(sol.phantom(), nullptr);
}

// ---- the dialog ------------------------------------------------------------------------------

namespace {

BHSlider makeslider(int y, float lo, float hi, int value, const char* hint, int W)
{
    BHSlider s(W - 160, y, 80, 16, lo, hi, float(value), hint);
    s.SpecifyUnit("pxls");
    s.integerdisplay = 1;
    return s;
}

}  // namespace

// The settings start from the stored preferences. The view receives this while the dialog is still
// being built and keeps just the pointer; its layout is worked out at the end of the body, when
// the sliders and boxes it reads have their values.
KSSaveHeatMap::KSSaveHeatMap(const char* title, int W, int H, chipindi* solution)
    : GADialogWindow(title, W, H), solution(solution),
      savebutton(W - 60, H - 24, 50, 16, ButtonStyle::normal, "Save Image", "  Save"),
      cancelbutton(W - 120, H - 24, 50, 16, ButtonStyle::normal, "Cancel", "Cancel"),
      colorbutton(585, 37, 100, 16, ButtonStyle::normal, "Edit color preferences", "Color Preferences"),
      editbutton(W - 120, 350, 40, 16, ButtonStyle::normal, "Edit the coloring schemes to use", "Edit"),
      helpbutton(W - 200, H - 24, 40, 16, ButtonStyle::normal, "Show Help", " Help"),
      view(10, 10, W - 250, H - 36, this),
      slidex(makeslider(80, 1, 50, publishoptions().shmslidex, "Define heat map cell width in pixels", W)),
      slidey(makeslider(104, 1, 50, publishoptions().shmslidey, "Define heat map cell height in pixels", W)),
      slidesep(makeslider(128, 0, 50, publishoptions().shmslidesep, "Define heat map class separator width in pixels", W)),
      slidename(makeslider(152, 20, 300, publishoptions().shmslidename, "Define the width of the gene name in pixels", W)),
      slidedescr(
          makeslider(176, 20, 500, publishoptions().shmslidedescr, "Define the width of the gene description in pixels", W)),
      slidelegend(makeslider(200, 50, 900, publishoptions().smhslidelegend,
                             "Define the width of each coloring scheme legend in pixels", W)),
      cbgrid(W - 220, 250, 16, 16, publishoptions().shmusegrid ? 1 : 0, "Draw a grid for each heat map cell", "Draw grid"),
      cboutliers(W - 120, 250, 16, 16, publishoptions().shmshowoutliers ? 1 : 0, "Show /  Hide unassigned genes",
                 "Show Outliers"),
      cbname(W - 220, 270, 16, 16, publishoptions().shmshowname ? 1 : 0, "Draw Names", "Draw Names"),
      cbdescr(W - 120, 270, 16, 16, publishoptions().shmshowdescription ? 1 : 0, "Draw Description", "Draw Description"),
      cbschemes(W - 220, 310, 16, 16, 0, "Show /  Hide coloring schemes", "Show coloring schemes"),
      cblegends(W - 220, 330, 16, 16, 0, "Show /  Hide coloring scheme legends", "Show coloring schemes legends"),
      sliders{&slidex, &slidey, &slidesep, &slidename, &slidedescr, &slidelegend}
{
    slidename.step = slidedescr.step = slidelegend.step = 10;
    slidex.step = slidey.step = slidesep.step = 1;
    const bool schemes = hasschemes();
    if (schemes) {
        // Starts with the current colouring scheme ticked, or with all of them when none is
        // current.
        if (colscheme->curscheme >= 0 && colscheme->curscheme < colscheme->nbrschemes)
            useflags[colscheme->curscheme] = 1;
        else
            for (int s = 0; s < colscheme->nbrschemes; ++s)
                useflags[s] = 1;
    }
    cboutliers.enabled = solution && solution->phantom().grpsize > 0;
    cbschemes.enabled = cblegends.enabled = schemes;
    // Without schemes both boxes are forced off whatever the preferences say, so that the layout
    // reserves no room for them.
    cbschemes.state = schemes && publishoptions().shmusecolscheme ? 1 : 0;
    cblegends.state = schemes && publishoptions().shmshowcolschemelegend ? 1 : 0;
    editbutton.style = enabledstyle(schemes && cbschemes.state);
    if (solution)
        view.CalcViewSize();
}

int KSSaveHeatMap::schemecount() const { return view.nbrschemes; }

// Keeps sizes and boxes but not which schemes are ticked; that choice is made anew when the dialog
// opens.
void KSSaveHeatMap::SaveKSPrefs()
{
    publishprefs& p = publishoptions();
    p.shmslidex = cellx(), p.shmslidey = celly(), p.shmslidesep = sepwidth();
    p.shmslidename = namewidth(), p.shmslidedescr = descrwidth(), p.smhslidelegend = legendwidth();
    p.shmusegrid = cbgrid.state, p.shmshowoutliers = cboutliers.state, p.shmshowdescription = cbdescr.state;
    p.shmshowname = cbname.state, p.shmusecolscheme = cbschemes.state, p.shmshowcolschemelegend = cblegends.state;
}

float KSSaveHeatMap::Contrast() const
{
    // The instance's own value comes first; the global one serves when there is no solution or no
    // instance.
    const chipinstance* ci = solution ? solution->chipinst() : nullptr;
    return ci ? ci->heatmaxvalue : maxcolvalue;
}

// Keeps three values in step: the instance's contrast, the global limit and its inverse, which
// heatmapcellentry multiplies by. A contrast of 3.5 gives an inverse of 2; one below 0.3 is raised
// to 0.3 first. The change takes effect at once and is not undone by Cancel.
void KSSaveHeatMap::SetContrast(float value)
{
    value = std::max(value, kMinContrast);
    if (chipinstance* ci = solution ? solution->chipinst() : nullptr)
        ci->heatmaxvalue = value;
    maxcolvalue = value;
    invmaxcolvalue = 7.0f / value;
    changed = 1;
}

void KSSaveHeatMap::TypeContrast()
{
    const chipinstance* ci = solution ? solution->chipinst() : nullptr;
    // A suggestion shown in the prompt, not applied: a maxvalue of 13 gives 0.50. Without an
    // instance or a positive maximum it is 6.5, which avoids a division by zero.
    const float norm = ci && ci->maxvalue > 0 ? 6.5f / ci->maxvalue : 6.5f;
    char prompt[160], answer[64];
    snprintf(prompt, sizeof prompt, "Contrast Old value = %.2f  Norm Value = %.2f New value ?", double(Contrast()),
             double(norm));
    snprintf(answer, sizeof answer, "%s", shownfloat(Contrast(), 2).c_str());
    if (!gettextcb || !gettextcb(prompt, answer, sizeof answer) || !answer[0])
        return;
    double v = 0;
    // Written as negated comparisons so that a NaN is refused as well. The upper bound keeps the
    // conversion to float finite: 1e39 is turned down.
    if (!readtypednumber(answer, &v) || !(v > 0.0) || !(v <= FLT_MAX)) {
        cwritef(loglevel::error, "Invalid value for color.\n");
        return;
    }
    SetContrast(float(v));
}

// The clickable area lies within the placard that DrawHeatMapColors paints from 528, 8 to 748, 32;
// move the two together.
bool KSSaveHeatMap::HeatMapColorsFocus(int x, int y) const { return 529 <= x && x < 748 && 9 <= y && y < 32; }

void KSSaveHeatMap::DrawHeatMapColors()
{
    MyDrawPlacard(528, 8, 748, 32, 0);
    char text[64];
    setcolor(0x000000);
    snprintf(text, sizeof text, "Contrast %7.1g", -double(Contrast()));
    drawtext(530, 16, text);
    snprintf(text, sizeof text, "%7.1g", double(Contrast()));
    drawtext(705, 16, text);
    // Fifteen swatches share 80 pixels, 5.33 each. Both edges are computed from the start rather
    // than by adding a rounded width, so neighbours meet without gaps: the first spans 625 to 630,
    // the second 630 to 635, and the last ends at 705.
    for (int i = 0; i < 15; ++i)
        fillbar(int(625 + 5.3333335f * float(i)), 13, int(625 + 5.3333335f * float(i + 1)), 27, genexpcolor[i]);
    setcolor(0x000000);
    setfillstyle(1, 0);
    bar(624, 12, 706, 28);
    bar3d(625, 13, 705, 27);
}

// Shows the figures of the last CalcViewSize, so it has to be painted after it.
void KSSaveHeatMap::PaintHeatMapSummary()
{
    const int W = width;
    framedbar(W - 215, 450, W - 10, 510, 0xFFFFFF, 0xFFFFFF);
    bar3dinv(W - 215, 450, W - 10, 510);
    char text[96];
    const int lines[4] = {view.nbrclusters, view.nbrgenes, view.totalwidth, view.totalheight};
    const char* formats[4] = {"Number of shown clusters %d", "Number of shown genes %d", "Heat map width pixels %d ",
                              "Heat map height pixels %d"};
    for (int i = 0; i < 4; ++i) {
        snprintf(text, sizeof text, formats[i], lines[i]);
        // The width and height lines change colour once they pass the limits at which ApplyChanges
        // would clip the picture.
        const bool over = (i == 2 && lines[i] > kMaxWidth) || (i == 3 && lines[i] > kMaxHeight);
        setcolor(over ? 0x0000FF : 0x000000);
        drawtext(W - 210, 455 + 14 * i, text);
    }
}

void KSSaveHeatMap::paintlabels()
{
    // The labels are matched to the sliders by index, so their order must follow that of the
    // sliders array.
    const char* labels[6] = {"Size X", "Size Y", "Separator", "Name", "Description", "Legend"};
    setcolor(0x000000);
    for (int i = 0; i < 6; ++i)
        drawbold(width - 220, sliders[i]->y + 5, labels[i]);
    drawbold(width - 220, 353, "Coloring schemes");
}

void KSSaveHeatMap::paintall()
{
    MyDrawPlacard(0, 0, width, height, 0);
    for (BHButton* b : {&savebutton, &cancelbutton, &colorbutton, &editbutton, &helpbutton})
        b->Paint();
    view.Paint(0);
    for (BHCheckBox* c : {&cbgrid, &cboutliers, &cbname, &cbdescr, &cbschemes, &cblegends})
        c->Paint();
    for (BHSlider* s : sliders)
        s->PaintBody();
    paintlabels();
    PaintHeatMapSummary();
    DrawHeatMapColors();
}

void KSSaveHeatMap::FormCreate()
{
    BeginDraw();
    paintall();
    EndDraw();
}

// Every size change repaints what depends on the size: the sliders and
// boxes whose state follows the row height, the summary and the preview.
void KSSaveHeatMap::aftersizechange(char fast)
{
    // Comes first because it sets the enabled marks of the controls painted below and the totals
    // that the summary shows.
    view.CalcViewSize();
    for (BHSlider* s : sliders)
        s->PaintBody();
    for (BHCheckBox* c : {&cbname, &cbdescr, &cblegends})
        c->Paint();
    editbutton.style = enabledstyle(hasschemes() && cbschemes.state);
    editbutton.Paint();
    PaintHeatMapSummary();
    view.Paint(fast);
}

// Draws the map off screen and saves it. Returns 0 only when the user declines the clipping; a
// layout of 2600 by 9000 pixels is otherwise cut to 2000 by 8000, losing its right and bottom
// parts.
int KSSaveHeatMap::ApplyChanges()
{
    int w = view.totalwidth, h = view.totalheight;
    if (w > kMaxWidth || h > kMaxHeight) {
        if (!yesno(-1, "Bitmap size exceeds maximum bounds,\ncliping will occur.\nContinue anyway ?"))
            return 0;
        w = std::min(w, kMaxWidth);
        h = std::min(h, kMaxHeight);
    }
    GrOffScreenAlloc(0, unsigned(w), unsigned(h));
    selectgrdevice(0);
    {
        ClipScope clip(0, 0, w, h);
        // PaintComponent leaves margins and gaps untouched, so the background has to be filled
        // first.
        fillbar(0, 0, w, h, 0xFFFFFF);
        // The same drawing as the preview, but unscrolled, as large as the picture and without the
        // fast thinning, so no row inside it is left out.
        view.PaintComponent(0, 0, w, h, 0, 0, 0);
    }
    // The area is saved before the off-screen buffer is freed on the next line.
    savegrwinarea(0, 0, 0, w, h);
    GrOffScreenFree(0);
    changed = 1;
    return 1;
}

// Asks for a slider's value as a number. A cancelled, unreadable or out-of-range answer leaves the
// slider as it was; both ends of the range are accepted, so a slider from 1 to 50 takes 50 and
// refuses 51.
void KSSaveHeatMap::typeslider(BHSlider& s)
{
    char prompt[96], answer[32];
    const int lo = int(s.minimum), hi = int(s.maximum);
    snprintf(prompt, sizeof prompt, "Choose a value between %d and %d pixels.", lo, hi);
    snprintf(answer, sizeof answer, "%d", int(s.value));
    if (!gettextcb || !gettextcb(prompt, answer, sizeof answer))
        return;
    long long v = 0;
    if (!readtypedwhole(answer, &v) || v < lo || v > hi) {
        message(-1, "Value must be between %d and %d pixels.", lo, hi);
        return;
    }
    s.value = float(v);
}

void KSSaveHeatMap::MouseDown(int x, int y, int, int)
{
    // Offers the click to one control after another until one takes it; the sliders and the
    // contrast strip get their turn when done is false. Drawing is ended before a further dialog
    // opens and begun again after it, so that the calls stay paired.
    BeginDraw();
    bool done = true;
    if (helpbutton.ProcessClick(x, y)) {
        if (showhelp)
            showhelp("Dialogs/HeatMapPublisher.htm");
    } else if (savebutton.ProcessClick(x, y)) {
        // This branch ends the drawing itself and returns, so it must not reach the EndDraw at the
        // bottom.
        EndDraw();
        if (ApplyChanges())
            CloseDialog(1);
        Repaint();
        return;
    } else if (cancelbutton.ProcessClick(x, y)) {
        CloseDialog(0);
    } else if (colorbutton.ProcessClick(x, y)) {
        EndDraw();
        const bool ok = colorpreferences(-1, solution ? solution->chipinst() : nullptr) != 0;
        BeginDraw();
        if (ok) {
            changed = 1;
            DrawHeatMapColors();
            view.Paint(0);
        }
    } else if (editbutton.style != ButtonStyle::disabled && editbutton.ProcessClick(x, y)) {
        EndDraw();
        const int count = colscheme ? colscheme->nbrschemes : 0;
        // The chooser is given the dialog's own flags and writes them when it is accepted, so a
        // new layout suffices afterwards. Its height allows 20 pixels a scheme: five schemes give
        // 158.
        ChooseColorScheme chooser("Choose Coloring Schemes", 300, 20 * count + 58, count, useflags, this);
        const int ok = chooser.ShowDialog();
        BeginDraw();
        if (ok)
            aftersizechange(0);
    } else if (view.ProcessClick(x, y)) {
        view.Paint(0);
    } else if (cbgrid.ProcessClick(x, y)) {
        cbgrid.Paint();
        view.Paint(0);
    } else if (cbschemes.ProcessClick(x, y) || cblegends.ProcessClick(x, y) || cboutliers.ProcessClick(x, y) ||
               cbname.ProcessClick(x, y) || cbdescr.ProcessClick(x, y)) {
        // These two are painted here because aftersizechange repaints just the boxes whose enabled
        // state can change with the layout.
        for (BHCheckBox* c : {&cboutliers, &cbschemes})
            c->Paint();
        aftersizechange(0);
    } else {
        done = false;
    }
    if (!done) {
        // A click on an enabled slider opens the number prompt; moving it by hand goes through
        // MouseDrag.
        for (BHSlider* s : sliders)
            if (s->enabled && s->ProcessClick(x, y)) {
                EndDraw();
                typeslider(*s);
                BeginDraw();
                aftersizechange(0);
                done = true;
                break;
            }
    }
    if (!done && HeatMapColorsFocus(x, y)) {
        EndDraw();
        const float before = Contrast();
        TypeContrast();
        BeginDraw();
        // A cancelled or refused entry leaves the contrast equal, and the repaint is saved.
        if (Contrast() != before) {
            DrawHeatMapColors();
            view.Paint(0);
        }
    }
    EndDraw();
    Repaint();
}

// Return saves just as the Save button does, and the dialog stays open if the clipping is
// declined; '%' opens the barycentre graph of the solution.
void KSSaveHeatMap::KeyDown(char key, int, int, int)
{
    if (key == '%') {
        openbarycentregraph(solution);
    } else if (key == KEYRETURN) {
        if (ApplyChanges())
            CloseDialog(1);
    }
}

const char* KSSaveHeatMap::MouseHint(int x, int y)
{
    if (const char* h = ButtonHint({&savebutton, &helpbutton, &cancelbutton, &colorbutton, &editbutton}, x, y))
        return h;
    for (BHCheckBox* c : {&cbgrid, &cboutliers, &cbdescr, &cbname, &cbschemes, &cblegends})
        if (const char* h = c->ProcessHint(x, y))
            return h;
    for (BHSlider* s : sliders)
        if (s->ProcessHintOk(x, y))
            return s->ProcessHint(x, y);
    if (HeatMapColorsFocus(x, y))
        return "Heat Map Contrast\nUse mouse wheel or click to change";
    return nullptr;
}

// Tells whether a drag may start here: on the view where it allows one, or on a slider that is
// enabled.
char KSSaveHeatMap::MouseOk4Drag(int x, int y, int)
{
    if (view.MouseOkDrag(x, y))
        return 1;
    for (BHSlider* s : sliders)
        if (s->enabled && s->OkDrag(x, y))
            return 1;
    return 0;
}

// Repaints in the fast, thinned form while the mouse moves; MouseDrop then draws the full one. The
// view's scroll bar goes first, and scrolling needs no new layout.
void KSSaveHeatMap::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    if (view.bardragging) {
        view.ProcessDrag(x0, y0, x, y);
        view.Paint(1);
    } else {
        for (BHSlider* s : sliders)
            if (s->dragging && s->ProcessDrag(x0, y0, x, y))
                aftersizechange(1);
    }
    EndDraw();
    Repaint();
}

void KSSaveHeatMap::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    if (view.bardragging) {
        view.ProcessDrop(x0, y0, x, y);
        view.Paint(0);
    } else {
        for (BHSlider* s : sliders)
            if (s->dragging) {
                s->ProcessDrop(x0, y0, x, y);
                // The last drag step left the thinned preview on screen, so the full drawing is
                // made here even if the value did not change.
                aftersizechange(0);
            }
    }
    EndDraw();
    Repaint();
}

void KSSaveHeatMap::MouseWheel(int x, int y, int delta)
{
    BeginDraw();
    // The preview has the first claim on the wheel, then the contrast strip, then the first
    // enabled slider that accepts it.
    if (view.MouseWheel(x, y, delta)) {
        view.Paint(0);
    } else if (625 < x && x < 705 && 13 < y && y < 27) {
        // The steps are factors, so one up and one down do not cancel out: 3.0 goes to 3.3 and
        // back to 2.97. SetContrast stops the descent at 0.3.
        SetContrast(Contrast() * (delta >= 1 ? 1.1f : 0.9f));
        DrawHeatMapColors();
        view.Paint(0);
    } else {
        for (BHSlider* s : sliders)
            if (s->enabled && s->HandWheelDelta(x, y, delta)) {
                aftersizechange(0);
                break;
            }
    }
    EndDraw();
    Repaint();
}

// ---- the scheme chooser ----------------------------------------------------------------------

ChooseColorScheme::ChooseColorScheme(const char* title, int W, int H, int count, char* flags, KSSaveHeatMap* owner)
    : GADialogWindow(title, W, H), okbutton(W - 60, H - 24, 50, 16, ButtonStyle::normal, "Ok", "  Ok"),
      cancelbutton(W - 120, H - 24, 50, 16, ButtonStyle::normal, "Cancel", "Cancel"), flags(flags), owner(owner)
{
    // A negative count would turn into a huge size, hence the max. The loop stops at MAXSCHEMES,
    // the same bound usedschemes keeps when it reads the flags.
    boxes.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count && i < ColorScheme::MAXSCHEMES; ++i)
        boxes.emplace_back(20, 28 + 20 * i, 16, 16, flags[i] ? 1 : 0, "Use this coloring scheme",
                           colscheme ? colscheme->schemes[i].name.c_str() : "");
}

void ChooseColorScheme::FormCreate()
{
    BeginDraw();
    MyDrawPlacard(0, 0, width, height, 0);
    outtextxyshaded(40, 10, "Check the coloring schemes you want to use", 1);
    for (BHCheckBox& b : boxes)
        b.Paint();
    okbutton.Paint();
    cancelbutton.Paint();
    EndDraw();
}

void ChooseColorScheme::apply()
{
    // The boxes work on their own states and the caller's flags are written only here, so Cancel
    // leaves the earlier choice as it was.
    for (size_t i = 0; i < boxes.size(); ++i)
        flags[i] = boxes[i].state;
    CloseDialog(1);
}

void ChooseColorScheme::KeyDown(char key, int, int, int)
{
    if (key == KEYRETURN)
        apply();
}

const char* ChooseColorScheme::MouseHint(int x, int y)
{
    if (const char* h = ButtonHint({&okbutton, &cancelbutton}, x, y))
        return h;
    for (BHCheckBox& c : boxes)
        if (const char* h = c.ProcessHint(x, y))
            return h;
    return nullptr;
}

void ChooseColorScheme::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (okbutton.ProcessClick(x, y))
        apply();
    else if (cancelbutton.ProcessClick(x, y))
        CloseDialog(0);
    else
        for (BHCheckBox& c : boxes)
            if (c.ProcessClick(x, y)) {
                c.Paint();
                break;
            }
    EndDraw();
    Repaint();
}

// ---- the entry ------------------------------------------------------------------------------

int publishheatmap(chipindi* solution)
{
    if (!solution)
        return 0;
    KSSaveHeatMap dialog("Save Heat Map As Image", 750, 550, solution);
    const int result = dialog.ShowDialog();
    // Runs after Cancel too, so the layout is remembered even when no picture was saved.
    dialog.SaveKSPrefs();
    // The mark is also set by contrast and colour changes, which outlive a cancelled dialog, so
    // the display is redrawn independently of the result.
    if (dialog.changed) {
        resethull3D();
        solution->graphdisplay(0, 0);
    }
    return result;
}
