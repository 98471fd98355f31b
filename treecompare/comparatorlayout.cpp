// The comparator's layout: the effect (how far the links of neighbouring
// columns climb or fall, heavy links five times over), lowered by swapping
// two cells of a column or moving one to another's place; straight paths
// seeded at the top; even spacing and tidying.
//
// A trial changes the y of some cells of one column only, so the change of
// the effect is the change over those cells' links: the trials compute that
// instead of the whole effect, in the same integers, and so accept exactly
// the changes a whole recomputation would (GraphComperator::movedlinksonly).
#include "treecompare/comparator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

int32_t linkweight(uint32_t count) { return count < 3 ? 1 : 5; }

// The move of a trial: the cells of the column sorted by y; the cell at
// sorted position `to` goes to the place `from` and the cells between shift
// one place towards it. Fills ys (by cell) with the new y values.
void trialmove(const std::vector<grpytype>& sorted, int16_t a, int16_t b, std::vector<int16_t>& ys)
{
    const size_t n = sorted.size();
    if (a < b) {
        size_t k = 0;
        while (k < n && sorted[k].y < a)
            ++k;
        for (; k < n; ++k) {
            if (sorted[k].y >= b) {
                ys[sorted[k].cell] = a;
                break;
            }
            ys[sorted[k].cell] = sorted[k + 1].y;
        }
    } else {
        size_t k = n;
        while (k > 0 && sorted[k - 1].y > a)
            --k;
        for (; k > 0; --k) {
            if (sorted[k - 1].y <= b) {
                ys[sorted[k - 1].cell] = a;
                break;
            }
            ys[sorted[k - 1].cell] = sorted[k - 2].y;
        }
    }
}

void sortcells(const classstr& c, std::vector<grpytype>& sorted)
{
    sorted.resize(c.nbrgroups);
    for (uint32_t g = 0; g < c.nbrgroups; ++g)
        sorted[g] = {g, c.cells[g].y};
    std::sort(sorted.begin(), sorted.end(), grpytypeyup);
}

}  // namespace

int64_t GraphComperator::CalcEffect(char column, unsigned long cell) const
{
    if (column < 0 || column >= nbrclass - 1)
        return 0;
    const classstr& a = Column(column);
    const classstr& b = Column(column + 1);
    if (cell >= a.nbrgroups)
        return 0;
    const classcell& from = a.cells[cell];
    if (from.outlier)
        return 0;
    int64_t effect = 0;
    for (uint32_t k = 0; k < from.nbrlinks; ++k) {
        const classcell& to = b.cells[from.linkcells[k]];
        if (!to.outlier)
            effect += int64_t(std::abs(int(from.y) - int(to.y))) * linkweight(from.linkcounts[k]);
    }
    return effect;
}

int64_t GraphComperator::CalcCompEffect(char column) const
{
    int64_t effect = 0;
    if (column == -1) {
        for (int c = 0; c < nbrclass; ++c)
            effect += CalcCompEffect(char(c));
        return effect;
    }
    if (column < 0 || column >= nbrclass)
        return 0;
    for (uint32_t g = 0; g < Column(column).nbrgroups; ++g)
        effect += CalcEffect(column, g);
    return effect;
}

// Every link of the rearranged column's cells that the effect of the scope
// counts, with the y at its other end (which the trials leave alone).
void GraphComperator::collectneighbours(int column, bool local)
{
    const classstr& r = Column(column);
    std::vector<std::vector<neighbour>> of(r.nbrgroups);
    if (column > 0) {
        const classstr& p = Column(column - 1);
        for (uint32_t h = 0; h < p.nbrgroups; ++h) {
            const classcell& from = p.cells[h];
            if (from.outlier)
                continue;
            for (uint32_t k = 0; k < from.nbrlinks; ++k)
                if (!r.cells[from.linkcells[k]].outlier)
                    of[from.linkcells[k]].push_back({h, from.y, linkweight(from.linkcounts[k])});
        }
    }
    if (!local && column < nbrclass - 1) {
        const classstr& n = Column(column + 1);
        for (uint32_t g = 0; g < r.nbrgroups; ++g) {
            const classcell& from = r.cells[g];
            if (from.outlier)
                continue;
            for (uint32_t k = 0; k < from.nbrlinks; ++k)
                if (!n.cells[from.linkcells[k]].outlier)
                    of[g].push_back({from.linkcells[k], n.cells[from.linkcells[k]].y, linkweight(from.linkcounts[k])});
        }
    }
    neighbourstart.assign(size_t(r.nbrgroups) + 1, 0);
    neighbours.clear();
    for (uint32_t g = 0; g < r.nbrgroups; ++g) {
        neighbourstart[g] = uint32_t(neighbours.size());
        neighbours.insert(neighbours.end(), of[g].begin(), of[g].end());
    }
    neighbourstart[r.nbrgroups] = uint32_t(neighbours.size());
}

void GraphComperator::costtable(const std::vector<grpytype>& sorted)
{
    const size_t n = sorted.size();
    costs.assign(n * n, 0);
    std::vector<neighbour> links;
    for (size_t g = 0; g < n; ++g) {
        links.assign(neighbours.begin() + neighbourstart[g], neighbours.begin() + neighbourstart[g + 1]);
        std::sort(links.begin(), links.end(), [](const neighbour& a, const neighbour& b) { return a.y < b.y; });
        int64_t weights = 0, moments = 0;
        for (const neighbour& l : links)
            weights += l.weight, moments += int64_t(l.weight) * l.y;
        // Walking up the column's y values: the links at or below y pull
        // one way, the others the other.
        int64_t below = 0, belowmoments = 0;
        size_t k = 0;
        for (size_t p = 0; p < n; ++p) {
            const int64_t v = sorted[p].y;
            for (; k < links.size() && links[k].y <= v; ++k)
                below += links[k].weight, belowmoments += int64_t(links[k].weight) * links[k].y;
            costs[g * n + p] = v * below - belowmoments + (moments - belowmoments) - v * (weights - below);
        }
    }
}

bool GraphComperator::SwapEffect(char column, char local)
{
    const int scope = local ? column : -1;
    const int rc = local ? column + 1 : column;
    if (column < 0 || rc < 0 || rc >= nbrclass)
        return false;
    classstr& r = Column(rc);
    const uint32_t n = r.nbrgroups;
    bool changed = false;
    std::vector<int16_t> ys(n), trial(n);
    for (uint32_t g = 0; g < n; ++g)
        ys[g] = r.cells[g].y;
    std::vector<grpytype> sorted;

    if (!movedlinksonly) {
        int64_t best = CalcCompEffect(char(scope));
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t j = i + 1; j < n; ++j) {
                std::swap(r.cells[i].y, r.cells[j].y);
                int64_t effect = CalcCompEffect(char(scope));
                if (effect < best) {
                    best = effect;
                    for (uint32_t g = 0; g < n; ++g)
                        ys[g] = r.cells[g].y;
                    changed = true;
                    continue;
                }
                std::swap(r.cells[i].y, r.cells[j].y);
                sortcells(r, sorted);
                trial = ys;
                trialmove(sorted, r.cells[i].y, r.cells[j].y, trial);
                for (uint32_t g = 0; g < n; ++g)
                    r.cells[g].y = trial[g];
                effect = CalcCompEffect(char(scope));
                if (effect < best) {
                    best = effect;
                    ys = trial;
                    changed = true;
                } else {
                    for (uint32_t g = 0; g < n; ++g)
                        r.cells[g].y = ys[g];
                }
            }
        return changed;
    }

    // The column's y values only change hands: position p of the sorted
    // column keeps its value, and each trial is priced from the table.
    collectneighbours(rc, local != 0);
    sortcells(r, sorted);
    std::vector<int16_t> value(n);
    for (uint32_t p = 0; p < n; ++p)
        value[p] = sorted[p].y;
    costtable(sorted);
    auto cost = [&](uint32_t cell, size_t p) { return costs[cell * n + p]; };
    std::vector<uint32_t> at(n), pos(n);
    std::vector<int64_t> up(size_t(n) + 1), down(size_t(n) + 1);
    // Who stands where, and what shifting each cell one place up or down changes.
    auto arrange = [&] {
        for (uint32_t p = 0; p < n; ++p)
            at[p] = sorted[p].cell, pos[sorted[p].cell] = p;
        up[0] = down[0] = 0;
        for (uint32_t p = 0; p < n; ++p) {
            up[p + 1] = up[p] + (p + 1 < n ? cost(at[p], p + 1) - cost(at[p], p) : 0);
            down[p + 1] = down[p] + (p > 0 ? cost(at[p], p - 1) - cost(at[p], p) : 0);
        }
    };
    auto accept = [&] {
        for (grpytype& e : sorted)
            e.y = ys[e.cell];
        std::sort(sorted.begin(), sorted.end(), grpytypeyup);
        arrange();
        changed = true;
    };
    arrange();
    const auto first = [&](int16_t v) {
        return size_t(std::lower_bound(value.begin(), value.end(), v) - value.begin());
    };
    const auto last = [&](int16_t v) {
        return size_t(std::upper_bound(value.begin(), value.end(), v) - value.begin()) - 1;
    };
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = i + 1; j < n; ++j) {
            const size_t pi = pos[i], pj = pos[j];
            if (cost(i, pj) + cost(j, pi) < cost(i, pi) + cost(j, pj)) {
                std::swap(ys[i], ys[j]);
                accept();
                continue;
            }
            // Cell j into cell i's place, the cells between one place towards j's.
            const int16_t a = ys[i], b = ys[j];
            int64_t delta;
            if (a < b) {
                const size_t from = first(a), to = first(b);
                delta = up[to] - up[from] + cost(at[to], from) - cost(at[to], to);
            } else {
                const size_t from = last(a), to = last(b);
                delta = down[from + 1] - down[to + 1] + cost(at[to], from) - cost(at[to], to);
            }
            if (delta < 0) {
                trialmove(sorted, a, b, ys);
                accept();
            }
        }
    for (uint32_t g = 0; g < n; ++g)
        r.cells[g].y = ys[g];
    return changed;
}

void GraphComperator::InitClassif()
{
    RecalcLinks(1);
    if (nbrclass >= 2) {
        // Chains of single links from the first column to the last move to
        // the top rows, in the order of their first cells.
        std::vector<uint32_t> path;
        std::vector<classcell*> bycell;
        uint32_t p = 0;
        for (uint32_t s = 0; s < Column(0).nbrgroups; ++s) {
            path.assign(1, s);
            for (int c = 0; c + 1 < nbrclass; ++c) {
                const classcell& cell = Column(c).cells[path.back()];
                if (cell.nbrlinks != 1)
                    break;
                path.push_back(cell.linkcells[0]);
            }
            if (path.size() != size_t(nbrclass))
                continue;
            for (int c = 0; c < nbrclass; ++c) {
                classstr& col = Column(c);
                bycell.resize(col.nbrgroups);
                for (uint32_t g = 0; g < col.nbrgroups; ++g)
                    bycell[g] = &col.cells[g];
                std::sort(bycell.begin(), bycell.end(), ycellascend);
                if (p < bycell.size())
                    std::swap(col.cells[path[size_t(c)]].y, bycell[p]->y);
            }
            ++p;
        }
    }
    bool changed = true;
    while (changed) {
        changed = false;
        for (int c = 0; c < nbrclass; ++c)
            changed |= SwapEffect(char(c), 0);
    }
    layoutvalid = 1;
}

void GraphComperator::EvenVertSpacing(int slot)
{
    if (slot < 0 || slot >= MAXCLASSIF)
        return;
    classstr& c = slots[slot];
    const uint32_t n = c.nbrgroups;
    if (n == 0)
        return;
    const float step = 1000.0f / float(n);
    std::vector<grpytype> sorted;
    sortcells(c, sorted);
    float at = 0.0f;
    for (uint32_t k = 0; k < n; ++k) {
        const uint16_t r = uint16_t(std::floor(at + 0.5f));
        c.cells[sorted[k].cell].y = int16_t(float(r) + step / 2.0f - 20.0f);
        at += step;
    }
    repaint = 1;
}

void GraphComperator::ManuOpt()
{
    for (int c = 0; c < nbrclass; ++c)
        EvenVertSpacing(order[size_t(c)]);
    TidyOnRight(order[0], 1);
}

void GraphComperator::TidyOnRight(int slot, char local)
{
    int c = -1;
    for (int k = 0; k < MAXCLASSIF && c < 0; ++k)
        if (order[size_t(k)] == slot)
            c = k;
    if (c >= 0) {
        if (local) {
            for (int k = c; k < nbrclass - 1; ++k)
                while (SwapEffect(char(k), 1))
                    repaint = 1;
        } else {
            bool changed = true;
            while (changed) {
                changed = false;
                for (int k = c + 1; k < nbrclass; ++k)
                    changed |= SwapEffect(char(k), 0);
                if (changed)
                    repaint = 1;
            }
        }
    }
    if (repaint)
        Redraw(0);
}

void GraphComperator::AlignPath(int slot, int cell)
{
    if (slot < 0 || slot >= MAXCLASSIF || cell < 0 || cell >= slots[slot].nbrgroups)
        return;
    const classstr& from = slots[slot];
    const int16_t y0 = from.cells[cell].y;
    const int c = selslot >= 0 ? ColumnOf(selslot) : nbrclass;
    for (int k = c + 1; k < nbrclass; ++k) {
        classstr& to = Column(k);
        for (uint32_t h = 0; h < to.nbrgroups; ++h)
            if (CountCommon(&from, short(cell), &to, short(h), 0) > from.cells[cell].size / 2)
                to.cells[h].y = y0;
    }
    repaint = 1;
    Redraw(0);
}
