// The gene table of the cluster window and the distance criterion's filling
// of its lines.
#include "views/genetable.h"

#include "engine/application.h"
#include "engine/callbacks.h"
#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/distance/chipinfo.h"
#include "model/distance/distance.h"
#include "views/clusterwindow.h"
#include "views/drawhelp.h"
#include "views/mixtureview.h"
#include "views/panehooks.h"
#include "views/solutionview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using views::fillbar;

namespace {

// Keeps, sorts and paints the gene lines of one cluster. PushOneGroup stores the solution, lets
// views::filltable write the records through NewLines, and then sorts them by way of
// HandleClickOnHeader. The selection is a line index, so a sort carries it over by gene number.
// DrawOneLine and the selection getters read the records back by line index and test that index
// against both the line count and the number of records.
constexpr const char* kTitles[6] = {"Orf", "Description", "In", "Out", "Fit", "Closest"};
// Fractions of the width that DrawOneLine divides. They add up to 1.005, so the last column ends
// slightly past the span: with a span of 400 it ends at about 402.
constexpr float kWidths[6] = {0.3f, 0.3f, 0.1f, 0.1f, 0.1f, 0.105f};

bool schemeison() { return schemehooks().IsOn(); }

// The scheme group of a gene, -1 for none.
int32_t schemegroup(uint32_t gene)
{
    if (!schemeison())
        return -1;
    const int32_t* groups = schemehooks().Groups();
    return groups ? groups[gene] : -1;
}

// The name of a scheme group, or null.
const char* schemegroupname(int32_t group) { return schemeison() ? schemehooks().GroupName(group) : nullptr; }

// Compares by byte, so 'Z' sorts before 'a'. A null text counts as an empty one and sorts first,
// as strcmp must not be handed null.
int bytewise(const char* a, const char* b)
{
    return strcmp(a ? a : "", b ? b : "");
}

// Orders two lines by a column's key, equal keys by gene; true when a goes first.
bool linebefore(const genetableline& a, const genetableline& b, int column, const int32_t* scheme)
{
    int c = 0;
    switch (column) {
    case 0:
        c = bytewise(a.name, b.name);
        break;
    case 1:
        c = bytewise(a.description, b.description);
        break;
    case 2:
        c = a.in < b.in ? -1 : a.in > b.in ? 1 : 0;
        break;
    case 3:
        c = a.out < b.out ? -1 : a.out > b.out ? 1 : 0;
        break;
    // Ascending like the other columns, so the poorest fit comes first.
    case 4:
        c = a.fit < b.fit ? -1 : a.fit > b.fit ? 1 : 0;
        break;
    // The scheme's group replaces the nearest cluster as the key when a scheme array is passed. A
    // -1 converts to 4294967295 and so compares above, say, cluster 12.
    case 5: {
        // Unsigned: lines without a nearest cluster (or scheme group) sort last.
        const uint32_t ka = uint32_t(scheme ? scheme[a.gene] : a.closest);
        const uint32_t kb = uint32_t(scheme ? scheme[b.gene] : b.closest);
        c = ka < kb ? -1 : ka > kb ? 1 : 0;
        break;
    }
    default:
        break;
    }
    // std::sort is not stable, so without the gene as tie-break lines with equal keys could change
    // places from one sort to the next. Two lines with fit 0.5 and genes 7 and 3 come out as 3, 7.
    return c != 0 ? c < 0 : a.gene < b.gene;
}

}  // namespace

BHKSTable::BHKSTable(int columns_, int x_, int y_, int w_, int h_) : BHTable(columns_, x_, y_, w_, h_)
{
    for (int c = 0; c < columns && c < 6; ++c) {
        SetHeaderTitle(short(c), kTitles[c]);
        widths[size_t(c)] = kWidths[c];
    }
    SetCanSort(1);
}

// The new lines start zeroed, with null texts. The returned pointer holds only until records is
// next reassigned or cleared, and a sort moves other lines under it.
genetableline* BHKSTable::NewLines(uint32_t n)
{
    records.assign(n, genetableline{});
    return records.data();
}

// A null x leaves the old lines in place and merely sorts them again. Filling has to come before
// the sort, since filltable writes the lines in the cluster's own gene order.
void BHKSTable::PushOneGroup(chipindi* x, char repaint)
{
    indi = x;
    if (x)
        views::filltable(*x, this);
    // The sort runs up to records.begin() + lines, so the line count must not exceed the number of
    // records.
    if (records.size() < size_t(lines))
        SetNofLines(int(records.size()));
    HandleClickOnHeader(sortcolumn, repaint);
}

// Sorts the lines and keeps the selected gene selected. The multi-selection is dropped first
// because its flags belong to line positions, which hold other genes after the sort.
void BHKSTable::HandleClickOnHeader(int column, char repaint)
{
    range = 0;
    std::fill(lineflags.begin(), lineflags.end(), 0);
    // Read before the sort, while the selected index still points at this gene. The unsigned
    // "none" value turns into -1 as a long.
    const long gene = long(GetSimpleSelection());
    if (column >= 0 && column <= 5 && lines > 0) {
        // Null unless column 5 is sorted while a scheme is on; linebefore then falls back to the
        // nearest cluster.
        const int32_t* scheme = column == 5 && schemeison() ? schemehooks().Groups() : nullptr;
        std::sort(records.begin(), records.begin() + lines,
                  [column, scheme](const genetableline& a, const genetableline& b) {
                      return linebefore(a, b, column, scheme);
                  });
    }
    if (gene != -1) {
        SetSimpleSelection((unsigned long)gene);
        CenterSelection();
    }
    // The leading :: reaches the global function, which the parameter of the same name hides here.
    if (repaint) {
        PaintBody();
        ::repaint();
    }
}

unsigned long BHKSTable::GetSimpleSelection()
{
    if (selected < 0 || selected >= lines || size_t(selected) >= records.size())
        return (unsigned long)-1L;
    return records[size_t(selected)].gene;
}

// A result of -1 has two meanings: no line is selected, or the selected line has no nearest
// cluster.
long BHKSTable::GetSimpleSelectionClosest()
{
    if (selected < 0 || selected >= lines || size_t(selected) >= records.size())
        return -1;
    return records[size_t(selected)].closest;
}

// The old selection is cleared before the search, so a gene that is not in the table leaves
// nothing selected. Only the "none" value touches the multi-selection flags.
void BHKSTable::SetSimpleSelection(unsigned long gene)
{
    selected = -1;
    selcount = 0;
    if (gene == (unsigned long)-1L) {
        range = 0;
        std::fill(lineflags.begin(), lineflags.end(), 0);
        return;
    }
    for (int i = 0; i < lines && size_t(i) < records.size(); ++i)
        if (records[size_t(i)].gene == gene) {
            selected = i;
            selcount = 1;
            return;
        }
}

void BHKSTable::DrawOneLine(int i, int x1, int y1, int x2, int y2)
{
    if (i < 0 || i >= lines || size_t(i) >= records.size())
        return;
    const bool scheme = schemeison();
    // The title of column 5 follows the scheme lazily: the first line painted after a switch
    // notices the difference and repaints the header. Storing the new state in schemecolumn keeps
    // the following lines from doing it again.
    if (indi && scheme != (schemecolumn != 0)) {
        SetHeaderTitle(5, scheme ? "Col. Scheme" : "Closest");
        PaintHeader();
        schemecolumn = scheme ? 1 : 0;
    }
    const genetableline& l = records[size_t(i)];
    const bool sel = i == selected, multi = lineinselection(i);
    // The single selection wins over the multi-selection, and only unselected lines show the
    // alternating stripes.
    const unsigned back = sel ? 0xA06060 : multi ? 0xA08080 : (i & 1) ? 0xE0E0E0 : 0xF0F0F0;
    const unsigned ink = sel || multi ? 0xFFFFFF : 0x000000;
    const float span = float(x2 - x1 - 1);
    char cell[300];
    float cx = float(x1);
    for (int c = 0; c < columns && c < 6; ++c) {
        const float wf = widths[size_t(c)] * span;
        // Edges are truncated from a running float, so a column ends exactly where the next
        // begins. With x1 = 0 and a span of 399 the first two columns end at 119 and 239; adding
        // truncated widths would give 238 and let the error grow.
        const int left = int(cx), w = int(wf), right = int(cx + wf);
        fillbar(left, y1, right, y2, back);
        if (c == 0 && !sel && !multi) {
            const unsigned shades[2][3] = {{0xC0C0C0, 0xD0D0D0, 0xE0E0E0}, {0xB0B0B0, 0xC0C0C0, 0xD0D0D0}};
            const unsigned* s = shades[i & 1];
            fillbar(left, y1, left + 2, y2, s[0]);
            fillbar(left + 2, y1, left + 4, y2, s[1]);
            fillbar(left + 4, y1, left + 8, y2, s[2]);
        }
        setcolor(0xB0B0B0);
        line(left, y1, left, y2);
        setcolor(ink);
        switch (c) {
        case 0:
            setfontstyle(1);
            views::drawtext(left + 3, textrowtop(y1, y2 - y1), l.name);
            setfontstyle(0);
            break;
        case 1:
            views::drawtext(left + 3, textrowtop(y1, y2 - y1), l.description);
            break;
        // Three significant digits. The 1e30 that stands for "no other cluster" appears as 1e+30.
        case 2:
        case 3:
            snprintf(cell, sizeof cell, "%.3g", c == 2 ? l.in : l.out);
            views::drawtext(left + 3, textrowtop(y1, y2 - y1), cell);
            break;
        case 4: {
            // Fits below 0 or above 1 take the ends of the ramp.
            const float f = std::clamp(l.fit, 0.0f, 1.0f) * 255.0f;
            const unsigned t = unsigned(f);
            // The low byte is red and the next one green, so the bar runs from red at fit 0 to
            // green at fit 1. A fit of 0.5 gives t = 127, hence green 127 and red 128.
            fillbar(left + 1, y1 + 1, left + w - 1, y2 - 1, t * 256 + (255 - t));
            // The text shows the unclamped value: a fit of -0.2 reads "-20.00 %" on a fully red
            // bar.
            snprintf(cell, sizeof cell, "%3.2f %%", double(100.0f * l.fit));
            outtextxyshaded(left + std::max(0, (w - 39) / 2 + 1), textrowtop(y1, y2 - y1), cell, 1);
            break;
        }
        case 5:
            if (scheme) {
                const int32_t g = schemegroup(l.gene);
                // The unsigned conversion keeps the index in range for a gene without a group:
                // 4294967295 % 16 is 15, the last of the sixteen entries used.
                fillbar(left + 1, y1 + 1, left + w - 2, y2 - 1, bgipalette[uint32_t(g) % 16]);
                if (const char* name = schemegroupname(g))
                    outtextxyshaded(left + 4, textrowtop(y1, y2 - y1), name, 1);
            } else if (l.closest < 0) {
                fillbar(left + 1, y1 + 1, left + w - 2, y2 - 1, 0x0000FF);
                // Both diagonals of the cross are drawn twice, one pixel apart, to make them
                // thicker.
                setcolor(0x000000);
                line(left + 1, y1 + 1, left + w - 2, y2 - 1);
                line(left + 2, y1 + 1, left + w - 1, y2 - 1);
                line(left + 1, y2 - 1, left + w - 2, y1 + 1);
                line(left + 2, y2 - 1, left + w - 1, y1 + 1);
                outtextxyshaded(left + std::max(0, (w - 21) / 2), textrowtop(y1, y2 - y1), "Unc.", 0);
            } else {
                fillbar(left + 1, y1 + 1, left + w - 2, y2 - 1, l.colour);
                const char* name = nullptr;
                // Names come from the solution on display, not from indi. If that is of another
                // type, or the slot is out of range, empty or the phantom's, name stays null and
                // the cluster number is drawn instead.
                if (const auto* shown = dynamic_cast<const chipindi*>(grindishown);
                    shown && uint32_t(l.closest) < shown->groupslots) {
                    const group& g = shown->grouptab[l.closest];
                    if (g.grpsize && !g.isphantom())
                        name = static_cast<const chipinfo*>(g.contents->info)->name;
                }
                if (name) {
                    ClipScope clip(left, y1, left + w - 4, y2);
                    outtextxyshaded(left + 2, textrowtop(y1, y2 - y1), name, 1);
                } else {
                    // Haloed like a name: readable on the darkest cluster colours.
                    snprintf(cell, sizeof cell, "%3d", int(l.closest));
                    outtextxyshaded(left + std::max(0, (w - 21) / 2), textrowtop(y1, y2 - y1), cell, 1);
                }
            }
            break;
        default:
            break;
        }
        cx += wf;
    }
}

// The buffer behind hint must hold at least kHintSize characters. A column outside 0 to 5 produces
// an empty hint.
void BHKSTable::FillHintHead(short column, char* hint)
{
    const char* t = nullptr;
    switch (column) {
    case 0:
    case 1:
        BHTable::FillHintHead(column, hint);
        return;
    case 2:
        t = "Sort by distance to center of cluster";
        break;
    case 3:
        t = "Sort by distance to\ncenter of closest extern cluster";
        break;
    case 4:
        t = "Sort by fit within cluster";
        break;
    case 5:
        t = schemeison() ? "Sort by ID of\nthe selected coloring scheme" : "Sort by ID of\nclosest extern cluster";
        break;
    default:
        break;
    }
    snprintf(hint, kHintSize, "%s", t ? t : "");
}

int BHKSTable::DoubleClick(int, int)
{
    setwinstate(2, 1, 1);
    return 1;
}

// The group on display may belong to another solution. It is then replaced by the group of the
// same number in self, so that group 4 elsewhere becomes slot 4 here and callers can compare
// addresses with self's own groups.
const group* views::shownhere(const chipindi& self)
{
    const group* g = grgroupshown;
    if (g && g->owner != &self)
        g = g->grpnumber <= self.groupslots ? &self.grouptab[g->grpnumber] : nullptr;
    return g;
}

// Mixture solutions are handed over entirely. Otherwise each gene of the shown cluster is measured
// against its own mean and against the means of the other clusters, the smallest of which supplies
// Out and the nearest cluster.
void views::filltable(chipindi& self, BHKSTable* table)
{
    if (ks2indi* mixture = gaussianmixture(self)) {
        mixturefilltable(*mixture, table);
        return;
    }
    if (!table)
        return;
    const group* shown = shownhere(self);
    if (!shown) {
        table->SetNofLines(0);
        table->records.clear();
        return;
    }
    const uint32_t n = shown->grpsize;
    table->SetNofLines(int(n));
    // The old selection is a line index from the previous contents and would now point at an
    // unrelated gene.
    table->selected = -1;
    table->selcount = 0;
    genetableline* lines = table->NewLines(n);
    // The phantom has no mean to measure against, so In stays 0 for its genes.
    const float* own = shown->isphantom() ? nullptr : static_cast<const chipinfo*>(shown->contents->info)->mean.mean;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t o = shown->slice[i];
        genetableline& l = lines[i];
        // The line borrows the data set's text instead of copying it, so the text must outlive the
        // line.
        l.name = objdata[o]->name;
        l.description = objdata[o]->description;
        l.gene = o;
        l.in = l.out = 0.0;
        l.fit = 0.0f;
        l.closest = -1;
        l.colour = 0xFFFFFF;
        // Without a valid solution there are no means to use, and the neutral values set above
        // remain.
        if (!self.valid)
            continue;
        const float* p = objdata[o]->data;
        float in = 0.0f;
        if (own)
            getdistbody(in, p, own);
        double out = 1e30;
        int32_t closest = -1;
        for (uint32_t k = 0; k < self.nbrgroups; ++k) {
            const group& g = self.groupat(k);
            // This address test works because shownhere returns a group of self.
            if (&g == shown)
                continue;
            float d;
            getdistbody(d, p, self.infoat(k).mean.mean);
            // The strict comparison keeps the first of several equally near clusters. The group's
            // number is stored rather than k, because readers use it as an index into grouptab.
            if (double(d) < out)
                out = d, closest = int32_t(g.grpnumber);
        }
        // A gene on both means has no defined fit: 0.
        const float sum = float(in + out);
        l.in = in;
        l.out = out;
        // In = 1 and Out = 3 give (3 - 1) / 4 = 0.5, equal distances give 0, and a gene nearer to
        // a foreign centre goes negative. With no other cluster, Out = 1e30 brings the fit to 1.
        l.fit = sum != 0.0f ? float((float(out) - in) / sum) : 0.0f;
        l.closest = closest;
        // Entry 15 is kept for "no cluster" and for clusters of at most one gene; the others share
        // entries 0 to 14, so cluster 17 takes entry 2.
        l.colour = closest >= 0 && self.grouptab[closest].grpsize > 1 ? bgipalette[uint32_t(closest) % 15]
                                                                       : bgipalette[15];
    }
}
