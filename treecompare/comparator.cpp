// The comparator's classifications: their addition and column order, the
// positions and colours of their cells, the links between neighbouring
// columns and the genes two cells share.
#include "treecompare/comparator.h"

#include "engine/callbacks.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "views/clusterwindow.h"

#include <algorithm>
#include <cstring>

bool clcmpgroupascend(const classitem& a, const classitem& b)
{
    return a.cluster != b.cluster ? a.cluster < b.cluster : a.gene < b.gene;
}

bool ycellascend(const classcell* a, const classcell* b) { return a->y != b->y ? a->y < b->y : a < b; }

bool grpytypeyup(const grpytype& a, const grpytype& b) { return a.y != b.y ? a.y < b.y : a.cell < b.cell; }

GraphComperator::GraphComperator(int genes)
    : table(11, 0, HEADERHEIGHT, winsizewclcmp + 1, winsizehclcmp - HEADERHEIGHT, this, static_cast<unsigned long>(genes < 0 ? 0 : genes)),
      genecount(uint32_t(genes < 0 ? 0 : genes)),
      slider(640, 24, 200, 16, 0.0f, 100.0f, 0.0f, "Drag to change\nlow-fit filter value"),
      groupwork(genecount ? genecount : 1),
      genework(genecount ? genecount : 1),
      outliercheck(535, 23, 16, 16, 0, "Show / Hide outliers", "Show Outliers"),
      buttons{{5, 5, 80, 16, 1, "Add current best classification", "Add current"},
              {90, 5, 80, 16, 1, "Replace selected classification\nby the current best", "Update current"},
              {5, 25, 80, 16, 1,
               "Load one or more classification(s) from disk.\nThis must be an Kestrivale Classification\nfile "
               "('ksc' extension) or a GeneSpring Classification\n('xml' extension)",
               "Open Scheme"},
              {90, 25, 80, 16, 1, "Paste scheme into clipboard", "Paste"},
              {5, 45, 80, 16, 1,
               "Save selected classification to disk.\nThis will be an Kestrivale Classification\nfile ('ksc' "
               "extension)",
               "Save Scheme"},
              {90, 45, 80, 16, 1, "Copy scheme into clipboard", "Copy"},
              {190, 5, 90, 16, 1, "Remove all classifications", "Remove All"},
              {190, 25, 90, 16, 1, "Remove selected classification", "Remove Selected"},
              {300, 5, 90, 16, 1, "All Even vertical spacing (A)", "Spread All Vert."},
              {300, 25, 90, 16, 1, "Even vertical spacing", "Spread Vertically"},
              {300, 45, 90, 16, 1, "Match cluster colors\nto current best classification", "Match Colors"},
              {470, 5, 70, 16, 1, "Switch to graphical mode", "Graphics"},
              {570, 5, 70, 16, 1, "Switch to spreadsheet mode", "SpreadSheet"}}
{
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

int GraphComperator::ColumnOf(int slot) const
{
    for (int c = 0; c < nbrclass; ++c)
        if (order[size_t(c)] == slot)
            return c;
    return -1;
}

int GraphComperator::columnstep() const
{
    return nbrclass > 1 ? (int(winsizewclcmp) - (CELLW + 40)) / (nbrclass - 1) : 0;
}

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
    // The items by group, then gene: each run of one group is a cell.
    std::vector<classitem> items(genes);
    for (uint32_t g = 0; g < genes; ++g)
        items[g] = {g, groups[g], CLASSNOFIT, uint8_t(groups[g] == outliergroup ? 1 : 0)};
    std::stable_sort(items.begin(), items.end(), clcmpgroupascend);
    uint32_t runs = 0;
    for (uint32_t i = 0; i < genes; ++i)
        runs += i == 0 || items[i].cluster != items[i - 1].cluster ? 1 : 0;
    if (runs > MAXCLASSCELLS) {
        message(0, "Too many groups in classification (%u, at most %u).", runs, MAXCLASSCELLS);
        return -1;
    }
    layoutvalid = 0;
    const bool newcolumn = slot == -1;
    if (newcolumn) {
        if (nbrclass >= MAXCLASSIF) {
            message(0, "Too many classifications. Please remove one first.");
            return -1;
        }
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
    const char* cut = std::max(strrchr(n, '/'), strrchr(n, ':'));
    snprintf(c.name, sizeof c.name, "%s", cut ? cut + 1 : n);
    freeslot(c);
    c.quality = solution ? solution->fitvalue() : quality;

    c.items = new classitem[genes ? genes : 1];
    c.itemindex = new uint32_t[genes ? genes : 1];
    c.hasoutliergroup = 0;
    uint16_t cells = 0;
    for (uint32_t i = 0; i < genes; ++i) {
        classitem& it = c.items[i] = items[i];
        if (i == 0 || it.cluster != items[i - 1].cluster) {
            classcell& cell = c.cells[cells++];
            cell.size = 0;
            cell.start = i;
            cell.outlier = it.outlier;
        }
        ++c.cells[cells - 1].size;
        it.cluster = cells - 1u;
        c.hasoutliergroup |= it.outlier;
        c.itemindex[it.gene] = i;
    }
    c.nbrgroups = cells;

    if (newcolumn) {
        // A new column goes after every column with as many clusters or fewer.
        const int key = int(c.nbrgroups) - int(c.hasoutliergroup);
        int at = 0;
        while (at < nbrclass && int(Column(at).nbrgroups) - int(Column(at).hasoutliergroup) <= key)
            ++at;
        for (int k = nbrclass; k > at; --k)
            order[size_t(k)] = order[size_t(k - 1)];
        order[size_t(at)] = uint8_t(slot);
        ++nbrclass;
    }
    RecalcLinks(resetpositions);
    layoutvalid = 1;
    ResetTable();
    if (solution)
        c.evaluate(solution, 0);
    if (yvalues)
        for (uint32_t k = 0; k < c.nbrgroups; ++k)
            c.cells[k].y = int16_t(yvalues[k] & 0xFFFF);
    CaclCELLW();
    return slot;
}

void GraphComperator::PrepareOneClassif(short x, char column, char reset)
{
    if (column < 0 || column >= nbrclass)
        return;
    classstr& c = Column(column);
    const uint32_t n = c.nbrgroups;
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
        cell.colour = column == 0 ? bgipalette[g % 16] : 0xFFFFFFFFu;
    }
    if (column == 0)
        return;

    // Each cell of the previous column lists the cells it shares genes with;
    // the cell it shares most with takes its colour (the first on ties, the
    // last giver wins).
    classstr& p = Column(column - 1);
    std::vector<uint32_t> counts(n ? n : 1);
    for (uint32_t h = 0; h < p.nbrgroups; ++h) {
        classcell& from = p.cells[h];
        std::fill(counts.begin(), counts.end(), 0u);
        for (uint32_t i = from.start; i < from.start + from.size; ++i)
            ++counts[c.items[c.itemindex[p.items[i].gene]].cluster];
        delete[] from.linkcells;
        delete[] from.linkcounts;
        from.linkcells = from.linkcounts = nullptr;
        from.nbrlinks = 0;
        uint32_t linked = 0, best = 0, bestcount = 0;
        for (uint32_t g = 0; g < n; ++g)
            if (counts[g]) {
                ++linked;
                if (counts[g] > bestcount)
                    best = g, bestcount = counts[g];
            }
        if (!linked)
            continue;
        from.linkcells = new uint32_t[linked];
        from.linkcounts = new uint32_t[linked];
        for (uint32_t g = 0; g < n; ++g)
            if (counts[g]) {
                from.linkcells[from.nbrlinks] = g;
                from.linkcounts[from.nbrlinks++] = counts[g];
            }
        c.cells[best].colour = from.colour;
    }
    uint32_t k = p.nbrgroups;
    for (uint32_t g = 0; g < n; ++g)
        if (c.cells[g].colour == 0xFFFFFFFFu)
            c.cells[g].colour = bgipalette[k++ % 16];
}

void GraphComperator::RecalcLinks(char reset)
{
    const int dx = columnstep();
    for (int c = 0; c < nbrclass; ++c)
        PrepareOneClassif(short(20 + c * dx), char(c), reset);
}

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
    cwritef(0xFF, "Error, common not found\n");
    return -1;
}

void GraphComperator::SetCellName(int slot, int cell, const char* name)
{
    if (slot < 0 || cell < 0 || slot >= MAXCLASSIF)
        return;
    slots[slot].setname(uint32_t(cell), name);
}

void GraphComperator::AddCurrentSolNames(chipindi* solution, int slot)
{
    if (!solution || slot < 0 || slot >= MAXCLASSIF || !slots[slot].items)
        return;
    classstr& c = slots[slot];
    for (uint32_t p = 0; p < solution->nbrgroups; ++p) {
        const chipinfo& info = solution->infoat(p);
        const group& g = solution->groupat(p);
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

int32_t add2classcompare(chipindi& self, GraphComperator* pane)
{
    if (!pane)
        return 0;
    const std::string name = kv_format("%u clusters (srv)", nbrofkmeans);
    if (pane->AddOneClassification(self.objgroup, self.groupslots, self.nbrobj, 0, name.c_str(), 1, -1, &self,
                                   CLASSNOTEVALUATED, nullptr, nullptr) != -1) {
        for (int c = 0; c < pane->nbrclass; ++c)
            pane->EvenVertSpacing(c);
        pane->ManuOpt();
    }
    return 0;
}
