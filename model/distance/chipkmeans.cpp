// The k-means that brings every changed clustering back to a local optimum:
// Lloyd's alternation of assigning each gene to its closest cluster mean
// (read from the thread's cache lines) and recomputing the means of the
// clusters that changed.
#include "model/distance/boundedpass.h"

#include "model/distance/chipindi.h"

#include "engine/parallel.h"
#include "engine/report.h"
#include "engine/rvrandom.h"
#include "model/data/workdata.h"
#include "model/distance/distance.h"
#include "model/instance/params.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {
constexpr unsigned KMEANSLOOPLIMIT = 200;

// The closest of k clusters for the genes [b, e), starting from their
// records. Four genes at a time, cluster after cluster: each gene still
// meets the clusters in list order and keeps the first of equal values.
KV_WIDEVECTORS void nearestof(objdisttype2* rec, size_t b, size_t e, const float* const* lines,
                              const uint32_t* groups, uint32_t k)
{
    size_t o = b;
    for (; o + 4 <= e; o += 4) {
        fourdoubles best = {rec[o].dist, rec[o + 1].dist, rec[o + 2].dist, rec[o + 3].dist};
        fourlongs bestgroup = {rec[o].grp, rec[o + 1].grp, rec[o + 2].grp, rec[o + 3].grp};
        for (uint32_t p = 0; p < k; ++p) {
            fourfloats f;
            memcpy(&f, lines[p] + o, sizeof f);
            const fourdoubles v = __builtin_convertvector(f, fourdoubles);
            const fourlongs nearer = v < best;
            best = nearer ? v : best;
            bestgroup = nearer ? (fourlongs{} + (long long)groups[p]) : bestgroup;
        }
        for (int i = 0; i < 4; ++i) {
            rec[o + i].dist = best[i];
            rec[o + i].grp = uint32_t(bestgroup[i]);
        }
    }
    for (; o < e; ++o)
        for (uint32_t p = 0; p < k; ++p) {
            const double v = lines[p][o];
            if (v < rec[o].dist) {
                rec[o].dist = v;
                rec[o].grp = groups[p];
            }
        }
}

} // namespace

// One assignment pass of every listed gene (in the order given, gene order)
// whose record names another cluster than its own, as assign2closestgroups
// describes.
template <class Genes>
static void assignlisted(chipindi& x, objdisttype2* rec, uint32_t* counts, const Genes& genes)
{
    x.startbatch();
    x.bulkmove = 1;
    thread_local std::vector<uint32_t> movers, targets, live;
    bool changed = true;
    while (changed && !x.faststop()) {
        x.keepalive();
        changed = false;
        // The pass's moves, decided in gene order on the sizes as they
        // change, then made together (the same moves, statistics and order
        // as one put after the other).
        movers.clear();
        targets.clear();
        live.resize(size_t(x.groupslots) + 1);
        for (uint32_t g = 0; g <= x.groupslots; ++g)
            live[g] = x.grouptab[g].grpsize;
        genes([&](uint32_t o) {
            const uint32_t g = x.objgroup[o], t = rec[o].grp;
            if (t == g)
                return;
            changed = true;
            // The last member stays while others are to join its cluster.
            if (counts[g] != 0 && live[g] < 2)
                return;
            --live[g];
            ++live[t];
            movers.push_back(o);
            targets.push_back(t);
        });
        // A pass that could move nobody would be repeated for ever.
        if (movers.empty())
            break;
        if (chipindi::bulkassign)
            x.bulkput(movers.data(), targets.data(), uint32_t(movers.size()));
        else
            for (size_t i = 0; i < movers.size(); ++i)
                x.grouptab[targets[i]].put(movers[i]);
    }
    x.bulkmove = 0;
    x.finishbatch(true, NORMALIZEDATA ? 0 : 1);
}

// ---- Closest clusters --------------------------------------------------------------

void chipindi::getclosestgroups(objdisttype2* rec, int, char)
{
    if (boundedpass(*this, rec, false, 0.0, nullptr))
        return;
    // The clusters whose lines are to be filled get them lent first and
    // filled together, which reads the profiles once for all of them; the
    // genes then visit the clusters in list order as before.
    constexpr uint32_t MAXFILL = 256;
    uint32_t pending[MAXFILL];
    float* fill[MAXFILL];
    uint32_t nfill = 0;
    const bool cached = g2obuff && g2obuff->size >= nbrobj;
    for (uint32_t p = 0; cached && p < nbrgroups && nfill < MAXFILL; ++p) {
        const uint32_t g = conttab[p].grpnumber;
        if (g2obuff->lineof(g) || (!G2Odobuffersingletons && groupat(p).grpsize < 2))
            continue;
        if (float* line = g2obuff->CG2Olineset(g)) {
            pending[nfill] = g;
            fill[nfill++] = line;
        }
    }
    if (nfill)
        g2ofillmany(pending, fill, nfill);
    // With a ready line for every cluster, each gene goes through them in
    // one visit (the same comparisons in the same order, one pass over the
    // records instead of one per cluster).
    const float* lines[MAXFILL];
    bool ready = cached && nbrgroups <= MAXFILL;
    for (uint32_t p = 0; ready && p < nbrgroups; ++p) {
        const uint32_t g = conttab[p].grpnumber;
        lines[p] = g2obuff->lineof(g);
        pending[p] = g;
        ready = lines[p] && !g2obuff->hasmarks(g);
    }
    if (ready) {
        // Each gene's record is its own: the genes are shared out.
        const uint32_t k = nbrgroups;
        parallelparts(nbrobj, std::max<size_t>(256, (size_t(1) << 16) / (k ? k : 1)), [&](size_t b, size_t e, size_t) {
            nearestof(rec, b, e, lines, pending, k);
        });
        return;
    }
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        const uint32_t g = conttab[p].grpnumber;
        const float* line = clusterline(g, true);
        parallelparts(nbrobj, size_t(1) << 14, [&](size_t b, size_t e, size_t) {
            for (size_t o = b; o < e; ++o) {
                const double v = line[o];
                if (v < rec[o].dist) {
                    rec[o].dist = v;
                    rec[o].grp = g;
                }
            }
        });
    }
}

void chipindi::assign2closestgroups(objdisttype2* rec, uint32_t* counts)
{
    assignlisted(*this, rec, counts, [this](auto&& visit) {
        for (uint32_t o = 0; o < nbrobj; ++o)
            visit(o);
    });
}

void chipindi::updateclosestdata()
{
    uint8_t* todo = charbuff(1);
    bool any = false;
    for (uint32_t o = 0; o < nbrobj; ++o) {
        todo[o] = outgid[o].grp == NOCLUSTER && grouptab[objgroup[o]].grpsize >= 2;
        any = any || todo[o];
    }
    if (!any)
        return;
    // Cluster by cluster in list order: the first of equal values wins, as
    // when each gene visits the clusters in that order.
    visitothergroups(*this, todo, false, [this](uint32_t o, uint32_t g, double v) {
        if (v < outgid[o].dist)
            outgid[o] = {v, g};
    });
}

void chipindi::updategdata(group* g, char nofill)
{
    chipinfo& c = *static_cast<chipinfo*>(g->contents->info);
    if (!nofill && g2obuff && g->grpsize)
        if (float* line = g2obuff->CG2Olineset(g->grpnumber)) {
            uint32_t stride = 0;
            const float* columns = workcolumns(wrkdata, &stride);
            getdistline(line, c.mean.mean, wrkdata, nbrobj, columns, stride);
        }
    c.linevalid = 1;
}

// ---- k-means ---------------------------------------------------------------------------

unsigned chipindi::dokmeans(unsigned long k, char, char, char central, char, char seedsgiven, char keepsingletons,
                            char keepseeds)
{
    keepalive();
    acquirethreaddata();
    uint32_t& s = seedword();
    if (!keepsingletons)
        for (uint32_t p = nbrgroups; p-- > 0;)
            if (groupat(p).grpsize == 1)
                groupat(p).emptyit();
    while (nbrgroups > nbrofkmeans)
        groupat(rvrandom(s, nbrgroups)).emptyit();

    if (central && nbrgroups) {
        // Each cluster shrinks to the most central of six members drawn.
        startbatch();
        bulkmove = 1;
        // The members leave in slice order, cluster after cluster, all in
        // one layout (the same moves as one put after the other).
        thread_local std::vector<uint32_t> leaving, to;
        leaving.clear();
        for (uint32_t p = 0; p < nbrgroups; ++p) {
            group& g = groupat(p);
            const float* line = clusterline(g.grpnumber, true);
            uint32_t keep = g.slice[rvrandom(s, g.grpsize)];
            for (int t = 0; t < 5; ++t) {
                const uint32_t c = g.slice[rvrandom(s, g.grpsize)];
                if (line[c] < line[keep])
                    keep = c;
            }
            for (uint32_t i = 0; i < g.grpsize; ++i)
                if (g.slice[i] != keep)
                    leaving.push_back(g.slice[i]);
        }
        to.assign(leaving.size(), groupslots);
        bulkput(leaving.data(), to.data(), uint32_t(leaving.size()));
        bulkmove = 0;
        finishbatch(true, NORMALIZEDATA ? 0 : 1);
    }

    uint32_t* w = wordscratch(4);
    if (nbrgroups < nbrofkmeans && nbrobj) {
        uint32_t m = nbrofkmeans - nbrgroups;
        if (!seedsgiven) {
            if (nbrgroups == 0 && farthestkmseeds)
                cwritef(loglevel::warning, "Data too large for farthest cluster seeds (no SMAT).\n");
            memcpy(w, objorder, size_t(nbrobj) * sizeof *w);
            if (m > nbrobj)
                m = nbrobj;
            for (uint32_t i = 0; i < m; ++i)
                std::swap(w[i], w[i + rvrandom(s, nbrobj - i)]);
        } else if (k < m) {
            wrkwritef("*** SoSo new means ***");
            for (uint32_t i = uint32_t(k); i < m; ++i)
                w[i] = rvrandom(s, nbrobj);
        }
        for (uint32_t i = 0; i < m; ++i) {
            group* g = nextfreegroup();
            if (!g)
                break;
            g->put(w[i]);
        }
        if (keepseeds && nbrofkmeans)
            chipindi::keepseeds(w, nbrofkmeans < nbrobj ? nbrofkmeans : nbrobj);
    }

    objdisttype2* rec = odstbuff();
    uint32_t* counts = w;
    const double start = gmixfast ? 0.0 : double(MISSINGVALUE);
    const uint32_t source = sourcegroup ? sourcegroup->contents->grpnumber : NOCLUSTER;
    unsigned moved = 0;
    thread_local std::vector<uint32_t> movedgenes;
    std::vector<uint32_t>& movers = movedgenes;
    while (moved < KMEANSLOOPLIMIT && !faststop()) {
        // From bounds: the records and the genes that move in one go; the
        // counts follow from the sizes and the moves.
        if (source == NOCLUSTER && boundedpass(*this, rec, true, start, &movers)) {
            for (uint32_t p = 0; p < nbrgroups; ++p)
                counts[conttab[p].grpnumber] = groupat(p).grpsize;
            counts[groupslots] = phantom().grpsize;
            for (uint32_t o : movers) {
                --counts[objgroup[o]];
                ++counts[rec[o].grp];
            }
            if (movers.empty())
                break;
            assignlisted(*this, rec, counts, [&](auto&& visit) {
                for (uint32_t o : movers)
                    visit(o);
            });
            ++moved;
            if (faststop())
                return nbrgroups;
            continue;
        }
        // A gene that no cluster comes nearer to than 1e30 keeps its own.
        for (uint32_t o = 0; o < nbrobj; ++o) {
            rec[o].dist = start;
            rec[o].grp = objgroup[o];
        }
        getclosestgroups(rec, 0, 0);
        if (source != NOCLUSTER)
            for (uint32_t o = 0; o < nbrobj; ++o)
                if (objgroup[o] != groupslots && objgroup[o] != source)
                    rec[o].grp = objgroup[o];
        for (uint32_t p = 0; p < nbrgroups; ++p)
            counts[conttab[p].grpnumber] = 0;
        counts[groupslots] = 0;
        bool differs = false;
        for (uint32_t o = 0; o < nbrobj; ++o) {
            ++counts[rec[o].grp];
            differs = differs || rec[o].grp != objgroup[o];
        }
        if (!differs)
            break;
        assign2closestgroups(rec, counts);
        ++moved;
        if (faststop())
            return nbrgroups;
    }
    if (moved >= KMEANSLOOPLIMIT)
        wrkwritef("Looplimit");
    else
        wrkwritef("KM %u", moved);
    return nbrgroups;
}
