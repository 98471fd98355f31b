// The comparator's classifications: their addition and column order, the
// positions and colours of their cells, the links between neighbouring
// columns and the genes two cells share.
#include "treecompare/comparator.h"

#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "views/clusterwindow.h"

#include <algorithm>
#include <cstring>

// Sorts by cluster and then by gene, the same order in which AddOneClassification lays out the
// items of a slot.
bool clcmpgroupascend(const classitem& a, const classitem& b)
{
    return a.cluster != b.cluster ? a.cluster < b.cluster : a.gene < b.gene;
}

// Cells at the same height are ordered by address, which for cells of one classification means by
// index.
bool ycellascend(const classcell* a, const classcell* b) { return a->y != b->y ? a->y < b->y : a < b; }

// The cell number breaks ties, so entries at equal heights come out in a fixed order even from an
// unstable sort.
bool grpytypeyup(const grpytype& a, const grpytype& b) { return a.y != b.y ? a.y < b.y : a.cell < b.cell; }

namespace {

// The distinct group numbers of a classification, ascending, and each
// one's rank among them, found through a small open hash.
class groupranks {
public:
    // The number of distinct groups (counted in full even beyond the cells a
    // classification may have, for the message).
    uint32_t build(const uint32_t* groups, uint32_t genes)
    {
        // find() reads `used`, so the table must be emptied before the first lookup; this also
        // lets one object be built again.
        keys.assign(kSlots, 0);
        used.assign(kSlots, 0);
        distinct.clear();
        for (uint32_t g = 0; g < genes; ++g) {
            const uint32_t h = find(groups[g]);
            if (used[h])
                continue;
            used[h] = 1, keys[h] = groups[g];
            distinct.push_back(groups[g]);
            // Leaving here also keeps the table from filling up, since find() stops only at a
            // match or a free slot; MAXCLASSCELLS must therefore stay below kSlots. No ranks are
            // made on this path, so the caller has to check the count before using rank().
            if (distinct.size() > MAXCLASSCELLS) {
                // Too many for a classification: count them all the slow way.
                distinct.assign(groups, groups + genes);
                std::sort(distinct.begin(), distinct.end());
                return uint32_t(std::unique(distinct.begin(), distinct.end()) - distinct.begin());
            }
        }
        std::sort(distinct.begin(), distinct.end());
        ranks.assign(kSlots, 0);
        // Groups 7, 2, 7, 5 give the distinct numbers 2, 5, 7 with the ranks 0, 1 and 2.
        for (uint32_t k = 0; k < distinct.size(); ++k)
            ranks[find(distinct[k])] = k;
        return uint32_t(distinct.size());
    }
    // Meant for numbers that were in the array given to build(); any other ends at a free slot and
    // gets 0, the same as the lowest group.
    uint32_t rank(uint32_t group) const { return ranks[find(group)]; }
    std::vector<uint32_t> distinct;

private:
    static constexpr uint32_t kSlots = 1024;
    // Multiplies and keeps the top 10 bits of the 32-bit product, a slot from 0 to 1023; the
    // number 1 goes to slot 632. Collisions move on to the next slot and wrap around by the mask.
    // The shift of 22 and the mask both depend on kSlots being 1024.
    uint32_t find(uint32_t v) const
    {
        uint32_t h = (v * 2654435761u) >> 22;
        while (used[h] && keys[h] != v)
            h = (h + 1) & (kSlots - 1);
        return h;
    }
    std::vector<uint32_t> keys, ranks;
    std::vector<uint8_t> used;
};

}  // namespace

// A negative gene count is treated as 0, and the work arrays get at least one element so that they
// are not empty without genes.
GraphComperator::GraphComperator(int genes)
    : table(11, 0, HEADERHEIGHT, winsizewclcmp + 1, winsizehclcmp - HEADERHEIGHT, this,
            static_cast<unsigned long>(genes < 0 ? 0 : genes)),
      genecount(uint32_t(genes < 0 ? 0 : genes)),
      slider(640, 24, 200, 16, 0.0f, 100.0f, 0.0f, "Drag to change\nlow-fit filter value"),
      groupwork(genecount ? genecount : 1),
      genework(genecount ? genecount : 1),
      outliercheck(535, 23, 16, 16, 0, "Show / Hide outliers", "Show Outliers"),
      buttons{{5, 5, 80, 16, ButtonStyle::normal, "Add current best classification", "Add current"},
              {90, 5, 80, 16, ButtonStyle::normal, "Replace selected classification\nby the current best",
               "Update current"},
              {5, 25, 80, 16, ButtonStyle::normal,
               "Load one or more classification(s) from disk.\nThis must be an Kestrivale Classification\nfile "
               "('ksc' extension) or a GeneSpring Classification\n('xml' extension)",
               "Open Scheme"},
              {90, 25, 80, 16, ButtonStyle::normal, "Paste scheme into clipboard", "Paste"},
              {5, 45, 80, 16, ButtonStyle::normal,
               "Save selected classification to disk.\nThis will be an Kestrivale Classification\nfile ('ksc' "
               "extension)",
               "Save Scheme"},
              {90, 45, 80, 16, ButtonStyle::normal, "Copy scheme into clipboard", "Copy"},
              {190, 5, 90, 16, ButtonStyle::normal, "Remove all classifications", "Remove All"},
              {190, 25, 90, 16, ButtonStyle::normal, "Remove selected classification", "Remove Selected"},
              {300, 5, 90, 16, ButtonStyle::normal, "All Even vertical spacing (A)", "Spread All Vert."},
              {300, 25, 90, 16, ButtonStyle::normal, "Even vertical spacing", "Spread Vertically"},
              {300, 45, 90, 16, ButtonStyle::normal, "Match cluster colors\nto current best classification",
               "Match Colors"},
              {470, 5, 70, 16, ButtonStyle::normal, "Switch to graphical mode", "Graphics"},
              {570, 5, 70, 16, ButtonStyle::normal, "Switch to spreadsheet mode", "SpreadSheet"}}
{
    // `order` maps a column to its storage slot; only its first nbrclass entries count, which is 0
    // to begin with as far as lookups such as ColumnOf are concerned.
    for (int k = 0; k < MAXCLASSIF; ++k)
        order[size_t(k)] = uint8_t(k);
    table.SetNofLines(int(genecount));
    table.SetHasSizeBox(1);
    ResetTable();
    showoutliers = outliercheck.state;
}

GraphComperator::~GraphComperator()
{
    for (classstr& c : slots)
        freeslot(c);
}

// Goes through all cells, not just nbrgroups of them, because links may remain from a
// classification with more cells. Pointers are nulled and link counts zeroed, so the slot can be
// freed again or filled anew.
void GraphComperator::freeslot(classstr& c)
{
    delete[] c.items;
    delete[] c.itemindex;
    c.items = nullptr;
    c.itemindex = nullptr;
    for (classcell& cell : c.cells) {
        delete[] cell.linkcells;
        delete[] cell.linkcounts;
        cell.linkcells = cell.linkcounts = nullptr;
        cell.nbrlinks = 0;
    }
}

// Slots are fixed storage while columns are places on screen, so inserting a column changes the
// answer for a slot. Gives -1 for a slot that is not shown.
int GraphComperator::ColumnOf(int slot) const
{
    for (int c = 0; c < nbrclass; ++c)
        if (order[size_t(c)] == slot)
            return c;
    return -1;
}

// The distance between column starts, chosen so that the last cell ends 20 pixels before the right
// edge. Width 800, cell width 100 and three columns give (800 - 140) / 2 = 330, so columns at 20,
// 350 and 680. One column needs no step, which also avoids a division by zero.
int GraphComperator::columnstep() const
{
    return nbrclass > 1 ? (int(winsizewclcmp) - (CELLW + 40)) / (nbrclass - 1) : 0;
}

// Slot -1 adds a column, another value replaces what that slot holds. Returns the slot used, or -1
// when refused. The work runs in a fixed order: cells and items, column order, links, colours,
// then positions, as each step reads the results of the one before.
int32_t GraphComperator::AddOneClassification(const uint32_t* groups, uint32_t outliergroup, uint32_t genes,
                                              char diskbased, const char* name, char resetpositions, int slot,
                                              chipindi* solution, double quality, const float*,
                                              const uint32_t* yvalues)
{
    if (solution && solution->nbrgroups == 0) {
        message(0, "Can't show an empty solution.");
        return -1;
    }
    if (!groups || genes != genecount || slot < -1 || slot >= MAXCLASSIF)
        return -1;
    // The cells: the distinct group numbers in ascending order.
    groupranks cellsof;
    const uint32_t cellcount = cellsof.build(groups, genes);
    const std::vector<uint32_t>& distinct = cellsof.distinct;
    if (cellcount > MAXCLASSCELLS) {
        message(0, "Too many groups in classification (%u, at most %u).", cellcount, MAXCLASSCELLS);
        return -1;
    }
    layoutvalid = 0;
    const bool newcolumn = slot == -1;
    // The columns already shown keep their colours: only Match Colors changes them.
    std::vector<std::vector<unsigned>> keptcolours(MAXCLASSIF);
    // Colours are kept by slot and not by column, because the insertion below can shift the
    // columns. The slot being replaced is left out.
    for (int k = 0; k < nbrclass; ++k)
        if (order[size_t(k)] != slot) {
            const classstr& s = slots[order[size_t(k)]];
            for (uint32_t g = 0; g < s.nbrgroups; ++g)
                keptcolours[order[size_t(k)]].push_back(s.cells[g].colour);
        }
    if (newcolumn) {
        if (nbrclass >= MAXCLASSIF) {
            message(0, "Too many classifications. Please remove one first.");
            return -1;
        }
        // Takes the lowest slot that no column uses; there is one, since fewer than MAXCLASSIF
        // columns are shown.
        slot = 0;
        while (ColumnOf(slot) >= 0)
            ++slot;
    }
    selslot = static_cast<signed char>(slot);
    classstr& c = slots[slot];
    c.quality = CLASSNOTEVALUATED;
    c.diskbased = diskbased;
    c.nbritems = genes;
    c.freenames();
    const char* n = name ? name : "";
    // Cuts the path off at the last '/' or ':', whichever stands further right, so
    // "C:/data/run.ksc" is kept as "run.ksc".
    const char* cut = std::max(strrchr(n, '/'), strrchr(n, ':'));
    snprintf(c.name, sizeof c.name, "%s", cut ? cut + 1 : n);
    // Must come before the new arrays are allocated, or the former ones would leak when a slot is
    // replaced.
    freeslot(c);
    c.quality = solution ? solution->fitvalue() : quality;

    // The items by cell, then gene: a counting sort of the genes in their order.
    c.items = new classitem[genes ? genes : 1];
    c.itemindex = new uint32_t[genes ? genes : 1];
    std::vector<uint32_t> cellof(genes), fill(cellcount + 1, 0);
    for (uint32_t g = 0; g < genes; ++g) {
        cellof[g] = cellsof.rank(groups[g]);
        ++fill[cellof[g] + 1];
    }
    c.nbrgroups = uint16_t(cellcount);
    c.hasoutliergroup = 0;
    // fill[k + 1] holds the size of cell k at first and is turned into a running sum on the way.
    // Sizes 2, 3, 1 start as 0, 2, 3, 1 and end as 0, 2, 5, 6, so the cells start at 0, 2 and 5.
    // The size has to be read before the sum is added.
    for (uint32_t k = 0; k < cellcount; ++k) {
        classcell& cell = c.cells[k];
        cell.start = fill[k];
        cell.size = fill[k + 1];
        cell.outlier = distinct[k] == outliergroup ? 1 : 0;
        c.hasoutliergroup |= cell.outlier;
        fill[k + 1] += fill[k];
    }
    // fill[k] is now the next free place of cell k. Genes are visited in ascending order, so they
    // ascend within each cell, which the merges in CountCommon and FindXCommon depend on.
    // itemindex is the way back: items[itemindex[g]] is gene g.
    for (uint32_t g = 0; g < genes; ++g) {
        const uint32_t k = cellof[g], at = fill[k]++;
        c.items[at] = {g, k, CLASSNOFIT, c.cells[k].outlier};
        c.itemindex[g] = at;
    }
    // Makes the links and filtered counts cached for this slot out of date, so they are counted
    // again.
    ++version[size_t(slot)];

    if (newcolumn) {
        // A new column goes after every column with as many clusters or fewer.
        const int key = int(c.nbrgroups) - int(c.hasoutliergroup);
        // The outlier cell is not counted. With columns of 3, 5 and 8 clusters, a new one of 5
        // goes to position 2, after its equal. A replaced classification keeps its column even if
        // its size changed.
        int at = 0;
        while (at < nbrclass && int(Column(at).nbrgroups) - int(Column(at).hasoutliergroup) <= key)
            ++at;
        // Shifts from the right end so that no entry is overwritten before it has been moved.
        for (int k = nbrclass; k > at; --k)
            order[size_t(k)] = order[size_t(k - 1)];
        order[size_t(at)] = uint8_t(slot);
        ++nbrclass;
    }
    // This colours all columns afresh, which is why the colours kept above are put back only
    // afterwards.
    RecalcLinks(resetpositions);
    for (int k = 0; k < nbrclass; ++k) {
        classstr& s = Column(k);
        const std::vector<unsigned>& kept = keptcolours[order[size_t(k)]];
        // The added or replaced slot has nothing kept, so the sizes differ and it retains its new
        // colours.
        if (kept.size() == s.nbrgroups)
            for (uint32_t g = 0; g < s.nbrgroups; ++g)
                s.cells[g].colour = kept[g];
    }
    // Repeated because the left neighbour has only now got its kept colours back; the links are
    // already in place. A classification in the first column stays with its palette colours.
    if (const int column = ColumnOf(slot); column > 0)
        InheritColours(column);
    layoutvalid = 1;
    ResetTable();
    if (solution)
        c.evaluate(solution, 0);
    // Heights given by the caller replace the computed ones; only the low 16 bits are used.
    if (yvalues)
        for (uint32_t k = 0; k < c.nbrgroups; ++k)
            c.cells[k].y = int16_t(yvalues[k] & 0xFFFF);
    // Comes last since the number of columns may have changed: it sets the cell width and then
    // moves all columns to match.
    CaclCELLW();
    return slot;
}

// Sets positions and first colours of a column and links the previous column to it. Columns have
// to be prepared from left to right, because each takes its colours from the one before.
void GraphComperator::PrepareOneClassif(short x, char column, char reset)
{
    if (column < 0 || column >= nbrclass)
        return;
    classstr& c = Column(column);
    const uint32_t n = c.nbrgroups;
    // Cells spread from 94 down to 30 above the bottom: height 724 and four cells give steps of
    // 200 and the heights 94, 294, 494 and 694. A single cell stays at 94, and the separate case
    // avoids dividing by zero.
    const float dy = n > 1 ? float(winsizehclcmp - 124) / float(n - 1) : float(winsizehclcmp - 124);
    float at = 94.0f;
    for (uint32_t g = 0; g < n; ++g) {
        classcell& cell = c.cells[g];
        cell.x = x;
        if (reset) {
            cell.y = int16_t(at + 0.5f);
            at += dy;
        } else if (column > 0) {
            cell.y = std::clamp<int16_t>(cell.y, 0, 1000);
        }
        // 0xFFFFFFFF stands for no colour yet; InheritColours replaces it.
        cell.colour = column == 0 ? bgipalette[g % 16] : 0xFFFFFFFFu;
    }
    if (column == 0)
        return;

    // Each cell of the previous column lists the cells it shares genes with
    // (counted again only when either classification changed since); the
    // cell it shares most with takes its colour (the first on ties, the last
    // giver wins).
    classstr& p = Column(column - 1);
    const int from = order[size_t(column - 1)], to = order[size_t(column)];
    // The stored key names the right-hand slot and both versions, so a changed neighbour or a
    // refilled slot forces a recount, while mere repositioning reuses the links.
    if (!linkedto[size_t(from)].matches(to, version[size_t(from)], version[size_t(to)])) {
        std::vector<uint32_t> counts(n ? n : 1);
        for (uint32_t h = 0; h < p.nbrgroups; ++h) {
            classcell& cell = p.cells[h];
            std::fill(counts.begin(), counts.end(), 0u);
            // Each gene of the left cell is looked up in the right classification through
            // itemindex, and its cluster there is counted. One pass over the cell's genes thus
            // gives its overlap with all right-hand cells.
            for (uint32_t i = cell.start; i < cell.start + cell.size; ++i)
                ++counts[c.items[c.itemindex[p.items[i].gene]].cluster];
            delete[] cell.linkcells;
            delete[] cell.linkcounts;
            cell.linkcells = cell.linkcounts = nullptr;
            cell.nbrlinks = 0;
            // Counts the cells with at least one shared gene, so the two arrays are allocated at
            // exactly the length that the loop below fills. The links end up in ascending cell
            // order, which settles ties in InheritColours.
            const uint32_t linked = uint32_t(n - std::count(counts.begin(), counts.begin() + n, 0u));
            if (!linked)
                continue;
            cell.linkcells = new uint32_t[linked];
            cell.linkcounts = new uint32_t[linked];
            for (uint32_t g = 0; g < n; ++g)
                if (counts[g]) {
                    cell.linkcells[cell.nbrlinks] = g;
                    cell.linkcounts[cell.nbrlinks++] = counts[g];
                }
        }
        linkedto[size_t(from)] = {to, version[size_t(from)], version[size_t(to)]};
    }
    InheritColours(column);
}

// Needs up-to-date links from the column before; the first column has none and is left alone.
void GraphComperator::InheritColours(int column)
{
    if (column < 1 || column >= nbrclass)
        return;
    classstr& c = Column(column);
    const classstr& p = Column(column - 1);
    for (uint32_t g = 0; g < c.nbrgroups; ++g)
        c.cells[g].colour = 0xFFFFFFFFu;
    for (uint32_t h = 0; h < p.nbrgroups; ++h) {
        const classcell& cell = p.cells[h];
        uint32_t best = 0, bestcount = 0;
        for (uint32_t k = 0; k < cell.nbrlinks; ++k)
            if (cell.linkcounts[k] > bestcount)
                best = cell.linkcells[k], bestcount = cell.linkcounts[k];
        // A later giver overwrites an earlier one whatever the counts: if cell 0 shares 8 genes
        // and cell 1 shares 5 with the same target as their best, the target takes cell 1's
        // colour.
        if (bestcount)
            c.cells[best].colour = cell.colour;
    }
    // Cells that nobody chose take palette colours starting after as many entries as the previous
    // column has cells: with four there, entries 4, 5 and so on, wrapping after 16.
    uint32_t k = p.nbrgroups;
    for (uint32_t g = 0; g < c.nbrgroups; ++g)
        if (c.cells[g].colour == 0xFFFFFFFFu)
            c.cells[g].colour = bgipalette[k++ % 16];
}

void GraphComperator::RecalcLinks(char reset)
{
    const int dx = columnstep();
    for (int c = 0; c < nbrclass; ++c)
        PrepareOneClassif(short(20 + c * dx), char(c), reset);
}

// A cell gets half of its column's share of the width, at most 140: width 800 gives 100 for four
// columns, and for two the 200 is cut to 140. CELLW has to be set before columnstep, which reads
// it.
void GraphComperator::CaclCELLW()
{
    CELLW = nbrclass ? (int(winsizewclcmp) / nbrclass) / 2 : 100 / 2;
    CELLW = std::min(CELLW, 140);
    const int dx = columnstep();
    for (int c = 0; c < nbrclass; ++c) {
        classstr& s = Column(c);
        for (uint32_t g = 0; g < s.nbrgroups; ++g)
            s.cells[g].x = int16_t(20 + c * dx);
    }
}

// Walks both cells side by side and so relies on genes ascending within a cell; the time is linear
// in their sizes. Bad or empty arguments give 0. The filter looks at the fit in `a` only, so
// swapping the two classifications can change a filtered count.
uint32_t GraphComperator::CountCommon(const classstr* a, short ga, const classstr* b, short gb, char usefilter) const
{
    if (!a || !b || !a->items || !b->items || ga < 0 || gb < 0 || ga >= a->nbrgroups || gb >= b->nbrgroups)
        return 0;
    const classitem* p = a->items + a->cells[ga].start;
    const classitem* pend = p + a->cells[ga].size;
    const classitem* q = b->items + b->cells[gb].start;
    const classitem* qend = q + b->cells[gb].size;
    uint32_t common = 0;
    while (p < pend && q < qend) {
        if (p->gene == q->gene) {
            // The fit is a fraction and lowfit a percentage: at lowfit 40 a fit of 0.42 counts,
            // while one of exactly 40 percent does not. Genes without a fit are counted whatever
            // the filter.
            if (!usefilter || p->fit == CLASSNOFIT || 100.0f * p->fit > lowfit)
                ++common;
            ++p, ++q;
        } else if (p->gene < q->gene) {
            ++p;
        } else {
            ++q;
        }
    }
    return common;
}

// Returns the filtered gene counts for all links of a column, in the order of its cells and of
// each cell's links, or null for the last column, which has no right neighbour. The array belongs
// to the cache and is valid until this slot is counted again.
const uint32_t* GraphComperator::FilteredCounts(int column)
{
    if (column < 0 || column + 1 >= nbrclass)
        return nullptr;
    const int from = order[size_t(column)], to = order[size_t(column + 1)];
    const classstr& s = slots[from];
    const classstr& next = slots[to];
    filteredstate& f = filtered[size_t(from)];
    const uint32_t vfrom = version[size_t(from)], vto = version[size_t(to)];
    // Links counted at other versions are not cached against (a paint
    // always follows their recount, so this is a safety net).
    const bool linksnow = linkedto[size_t(from)].matches(to, vfrom, vto);
    // The stored counts hold only while the links, the fits of the left classification and the
    // filter value are all unchanged.
    if (linksnow && f.links.matches(to, vfrom, vto) && f.fitstamp == s.fitstamp && f.lowfit == lowfit)
        return f.counts.data();

    ++filteredrecounts;
    // One pass over each cell's genes, as the links themselves are counted.
    const uint32_t n = next.nbrgroups;
    std::vector<uint32_t> counts(n ? n : 1);
    f.counts.clear();
    for (uint32_t g = 0; g < s.nbrgroups; ++g) {
        const classcell& cell = s.cells[g];
        std::fill(counts.begin(), counts.end(), 0u);
        if (s.items && next.items)
            for (uint32_t i = cell.start; i < cell.start + cell.size; ++i) {
                const classitem& item = s.items[i];
                if (item.gene < next.nbritems && (item.fit == CLASSNOFIT || 100.0f * item.fit > lowfit))
                    ++counts[next.items[next.itemindex[item.gene]].cluster];
            }
        // The list is flat: when cell 0 has two links, the counts of cell 1 begin at index 2. A
        // link whose genes are all filtered out still gets its 0, which keeps the places in step.
        for (uint32_t k = 0; k < cell.nbrlinks; ++k)
            f.counts.push_back(cell.linkcells[k] < n ? counts[cell.linkcells[k]] : 0u);
    }
    f.links = linksnow ? linkstate{to, vfrom, vto} : linkstate{};
    f.fitstamp = s.fitstamp;
    f.lowfit = lowfit;
    return f.counts.data();
}

// Finds the shared gene number k, counted from 0 in ascending gene order, and optionally its index
// in b's items. The fit filter plays no part, so k must stay below the unfiltered CountCommon;
// beyond that an error is logged and -1 returned.
long GraphComperator::FindXCommon(const classstr* a, short ga, const classstr* b, short gb, int k, int* position) const
{
    if (a && b && a->items && b->items && ga >= 0 && gb >= 0 && ga < a->nbrgroups && gb < b->nbrgroups && k >= 0) {
        const classitem* p = a->items + a->cells[ga].start;
        const classitem* pend = p + a->cells[ga].size;
        const classitem* q = b->items + b->cells[gb].start;
        const classitem* qend = q + b->cells[gb].size;
        while (p < pend && q < qend) {
            if (p->gene == q->gene) {
                if (k-- == 0) {
                    if (position)
                        *position = int(q - b->items);
                    return long(p->gene);
                }
                ++p, ++q;
            } else if (p->gene < q->gene) {
                ++p;
            } else {
                ++q;
            }
        }
    }
    cwritef(loglevel::error, "Error, common not found\n");
    return -1;
}

void GraphComperator::SetCellName(int slot, int cell, const char* name)
{
    if (slot < 0 || cell < 0 || slot >= MAXCLASSIF)
        return;
    slots[slot].setname(uint32_t(cell), name);
}

// Carries the solution's group names over to the cells of a slot. A group is matched by its first
// gene alone, so the names fit only when the slot holds the same grouping as the solution.
void GraphComperator::AddCurrentSolNames(chipindi* solution, int slot)
{
    if (!solution || slot < 0 || slot >= MAXCLASSIF || !slots[slot].items)
        return;
    classstr& c = slots[slot];
    for (uint32_t p = 0; p < solution->nbrgroups; ++p) {
        const chipinfo& info = solution->infoat(p);
        const group& g = solution->groupat(p);
        // Unnamed groups have nothing to carry over, and an empty one has no first gene to read.
        if (!info.name || g.grpsize == 0)
            continue;
        const uint32_t first = g.slice[0];
        for (uint32_t i = 0; i < c.nbritems; ++i)
            if (c.items[i].gene == first) {
                SetCellName(slot, int(c.items[i].cluster), info.name);
                break;
            }
    }
}

// Adds the solution as a new column with fresh positions, its group slot count serving as the
// number of the outlier group. The result is 0 whether or not the column was added.
int32_t add2classcompare(chipindi& self, GraphComperator* pane)
{
    if (!pane)
        return 0;
    const std::string name = kv_format("%u clusters (srv)", nbrofkmeans);
    if (pane->AddOneClassification(self.objgroup, self.groupslots, self.nbrobj, 0, name.c_str(), 1, -1, &self,
                                   CLASSNOTEVALUATED, nullptr, nullptr) != -1) {
        markunsaved();
        // Once a column has gone in, all columns are spaced again before ManuOpt runs, so it
        // starts from the even layout.
        for (int c = 0; c < pane->nbrclass; ++c)
            pane->EvenVertSpacing(c);
        pane->ManuOpt();
    }
    return 0;
}
