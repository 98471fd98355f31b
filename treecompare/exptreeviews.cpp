// The three views of the tree pane: the dendrogram, the heat map of the leaf
// profiles with the gene names and descriptions, and the leaf labels. Each
// draws only what its frame shows.
#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/instance/chipcore.h"
#include "treecompare/exptree.h"
#include "treecompare/treedraw.h"
#include "views/clusterframe.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Sets the drawing colour and fill before the bar, and leaves both changed for whatever is drawn
// next.
void framedbar(int x1, int y1, int x2, int y2, uint32_t frame, uint32_t fill)
{
    setcolor(frame);
    setfillstyle(0, fill);
    bar(x1, y1, x2, y2);
}

// The first index of cells of `size` pixels, starting at `start`, that
// reaches past `from`; never below 0.
int firstvisible(int from, int start, int size)
{
    // Guards the division and keeps the index from going negative. With from 99, start 10 and size
    // 16 the result is 89 / 16 = 5, the cell that covers pixels 90 to 106.
    if (size <= 0 || from <= start)
        return 0;
    return (from - start) / size;
}

} // namespace

int treeheatentry(float v)
{
    // A missing value is recognised by exact equality with the marker and gets -1, which is no
    // index into the colour table.
    if (v == TREEMISSING)
        return -1;
    // Values are scaled by six before they are held against the colour range; beyond either end
    // they stick to entry 0 or 14, and 7 is the middle.
    const float s = 6.0f * v;
    if (s <= -maxcolvalue)
        return 0;
    if (s >= maxcolvalue)
        return 14;
    // The conversion to int cuts toward zero, so half is subtracted here and added below to round
    // to the nearest entry: -2.6 becomes -3.1, then -3, which gives entry 4.
    if (s <= 0.0f)
        return std::clamp(7 + int(invmaxcolvalue * s - 0.5f), 0, 14);
    return std::clamp(7 + int(invmaxcolvalue * s + 0.5f), 0, 14);
}

uint32_t treeheatcolour(float v)
{
    // The sign has to be tested before the table is indexed, since a missing value comes back as
    // -1.
    const int e = treeheatentry(v);
    return e < 0 ? NAcolor : genexpcolor[e];
}

// ---- the dendrogram ---------------------------------------------------------------------------

void ExpTreeHeaderView::PaintComponent(int x, int y, int w, int, int scrollX, int scrollY, char)
{
    const ExpTreeWindow& t = *pane;
    const int ox = x - scrollX, oy = y - scrollY;
    // The margin of 3 is half the width of a node's square, so a square cut by the frame's edge is
    // still drawn.
    const int lo = scrollX - 3, hi = scrollX + w + 3;
    // Leaves fill the positions below L and merges those from L to N - 1, so only merges are
    // walked for branches.
    for (int32_t k = t.L; k < t.N; ++k) {
        const ExpTreeNode& n = *t.nodes[size_t(k)];
        if (n.leaf || !n.children[0] || !n.children[1])
            continue;
        const int a = n.children[0]->x, b = n.children[1]->x;
        // A branch wholly left or right of the frame draws nothing.
        if (std::max({a, b, n.x}) < lo || std::min({a, b, n.x}) > hi)
            continue;
        setcolor(n.colour);
        // Each child gets a horizontal line at the parent's height, then a vertical one to its own
        // position.
        for (const ExpTreeNode* c : n.children) {
            line(ox + n.x, oy + n.y, ox + c->x, oy + n.y);
            line(ox + c->x, oy + n.y, ox + c->x, oy + c->y);
        }
    }
    // The squares come in a second pass so that they cover the line ends of every branch.
    for (int32_t k = 0; k < t.N; ++k) {
        const ExpTreeNode& n = *t.nodes[size_t(k)];
        if (n.x < lo || n.x > hi)
            continue;
        framedbar(ox + n.x - 3, oy + n.y - 3, ox + n.x + 3, oy + n.y + 3, 0x000000, n.colour);
    }
}

// ---- the heat map -----------------------------------------------------------------------------

void ExpTreeHeatView::PaintComponent(int x, int y, int w, int h, int scrollX, int scrollY, char fast)
{
    const ExpTreeWindow& t = *pane;
    const int ox = x - scrollX, oy = y - scrollY;
    // At least one pixel per cell, because both sizes are divisors below.
    const int cw = std::max(t.heatcellwidth, 1), ch = std::max(t.heatcellheight, 1);
    if (t.L <= 0 || t.G <= 0 || int(t.nodes.size()) < t.L)
        return;
    // The label view starts its columns at the same offset of 10; the two must agree for a label
    // to stand over its column.
    const int left = ox + 10;
    // A fast paint draws only a sample of the cells, so a grey ground goes in first to fill the
    // gaps between them.
    if (fast)
        framedbar(std::max(left, x), y, std::min(left + t.L * cw, x + w), y + h, 0xB0B0B0, 0xB0B0B0);

    // The cells one pixel larger than the cell, so that neighbours share their edges.
    const int k0 = firstvisible(x - 1, left, cw), k1 = std::min(t.L - 1, (x + w - left) / cw);
    // Rows start at the content's top without a margin. Scrolled down by 100 with 16-pixel rows,
    // the first one drawn is (100 - 1) / 16 = 6.
    const int g0 = firstvisible(y - 1, oy, ch), g1 = std::min(t.G - 1, (y + h - oy) / ch);
    const bool grid = t.showgrid != 0;
    for (int k = k0; k <= k1; ++k) {
        const float* profile = t.nodes[size_t(k)]->profile.data();
        // A profile shorter than the gene count would be read past its end, so its column is left
        // out.
        if (int(t.nodes[size_t(k)]->profile.size()) < t.G)
            continue;
        const int cx = left + k * cw;
        // In a fast paint every tenth column and the last one are drawn whole; the others show
        // every tenth gene only.
        const bool full = !fast || k % 10 == 0 || k == t.L - 1;
        int g = g0;
        // Rounds up to a multiple of ten, 23 to 30 for example, so the sampled genes stay the same
        // ones while the pane scrolls.
        if (!full)
            g = (g0 + 9) / 10 * 10;
        while (g <= g1) {
            const uint32_t c = treeheatcolour(profile[g]);
            int end = g;
            // Without a grid, a run of one colour is one bar.
            if (full && !grid)
                while (end < g1 && treeheatcolour(profile[end + 1]) == c)
                    ++end;
            const int cy = oy + g * ch;
            framedbar(cx, cy, cx + cw + 1, oy + (end + 1) * ch + 1, grid ? 0x000000 : c, c);
            // A whole column goes on after the run just drawn, a sampled one at the next multiple
            // of ten.
            g = full ? end + 1 : g + 10;
        }
    }

    if (t.heatcellheight <= 10 || (!t.showgenenames && !t.showgenedescs))
        return;
    // The columns end at ox + 10 + L * cw, so the text starts 20 pixels to the right of them.
    const int namex = ox + t.L * cw + 30;
    // When the names are hidden, the descriptions move left into their place.
    const int descx = ox + (t.showgenenames ? t.genenamewidth : 0) + t.L * cw + 30;
    setfontstyle(1);
    setcolor(0x000000);
    // Centres text taken as 10 pixels high: a row of 16 gives an offset of 3 + 1 = 4.
    const int dy = ((ch - 10) >> 1) + 1;
    if (t.showgenenames && namex < x + w && namex + t.genenamewidth > x) {
        // The clip ends 3 pixels short of the column, so a long name can't touch the descriptions.
        NarrowClip clip(namex, y, namex + t.genenamewidth - 3, y + h);
        // The name list may be shorter than the gene count, hence the second bound.
        for (int g = g0; g <= g1 && g < int(t.genenames.size()); ++g)
            if (!t.genenames[size_t(g)].empty())
                macApp->SecDrawString(t.genenames[size_t(g)].c_str(), namex, oy + g * ch + dy);
    }
    if (t.showgenedescs && descx < x + w && descx + t.genedescwidth > x) {
        NarrowClip clip(descx, y, descx + t.genedescwidth - 3, y + h);
        for (int g = g0; g <= g1 && g < int(t.genedescriptions.size()); ++g)
            if (!t.genedescriptions[size_t(g)].empty())
                macApp->SecDrawString(t.genedescriptions[size_t(g)].c_str(), descx, oy + g * ch + dy);
    }
    setfontstyle(0);
}

// ---- the labels -------------------------------------------------------------------------------

void ExpTreeNameView::PaintComponent(int x, int y, int w, int, int scrollX, int scrollY, char fast)
{
    const ExpTreeWindow& t = *pane;
    if (t.L <= 0 || int(t.nodes.size()) < t.L)
        return;
    const int ox = x - scrollX, oy = y - scrollY;
    const int cw = std::max(t.heatcellwidth, 1);
    const int left = ox + 10;
    const int top = oy + 5;
    const int k0 = firstvisible(x - 1, left, cw), k1 = std::min(t.L - 1, (x + w - left) / cw);
    const int device = getgrdevice();
    char number[16];
    for (int k = k0; k <= k1; ++k) {
        const ExpTreeNode& n = *t.nodes[size_t(k)];
        const int cx = left + k * cw;
        // Below 3 pixels a black frame would leave no room for the fill, so the frame takes the
        // node's colour.
        framedbar(cx, top, cx + cw + 1, oy + 22, cw < 3 ? n.colour : 0x000000, n.colour);
        snprintf(number, sizeof number, "%d", n.identity);
        const int tw = boldwidth(number);
        // The number is tried in bold, then in the plain font, and left out if neither fits. Bold
        // text 14 wide in a cell of 30 starts at 6 + 2 = 8.
        if (tw + 4 < cw) {
            outtextxyshaded(cx + ((cw - 4 - tw) >> 1) + 2, oy + 10, number, 0);
        } else {
            // Two digits in a cell of the default width: the plain font, outlined the same way.
            const int pw = getstringwidth(device, number);
            if (pw + 2 < cw)
                outtextxyshaded(cx + ((cw - pw) >> 1), oy + 10, number, 0, 0);
        }
        // Upright text needs a column wider than 11 pixels; a fast paint writes it for every tenth
        // leaf and the last.
        if (cw <= 11 || (fast && k % 10 != 0 && k != t.L - 1))
            continue;
        const int tx = cx + ((cw - 10) >> 1);
        setcolor(0x000000);
        if (t.showclassnames && !n.cls.empty()) {
            NarrowClip clip(cx, top, cx + cw + 1, top + t.classheight + 22);
            outtextxyvert(tx, oy + 30, n.cls.c_str());
        }
        // The names start below the class band only while that band is shown; otherwise they move
        // up to the cells.
        const int below = t.showclassnames ? t.classheight : 0;
        if (t.showexpnames && !n.name.empty()) {
            NarrowClip clip(cx, top, cx + cw + 1, top + below + t.expnameheight + 22);
            outtextxyvert(tx, oy + 30 + below, n.name.c_str());
        }
    }
}
