// The operators that evolve distance-criterion clusterings: the repair of a
// crossover child, the mutations (split and merge, moves of badly placed
// genes, restarts from seeds near the means) and the local improvement.
// Each changes the clustering a little and runs k-means back to an optimum
// with nbrofkmeans clusters; the local searches keep a saved copy in the
// thread's extra scratch individual and put it back when a trial fails.
#include "model/distance/chipindi.h"

#include "engine/callbacks.h"
#include "engine/kvalloc.h"
#include "engine/kvsort.h"
#include "engine/parallel.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/rvrandom.h"
#include "model/data/dataset.h"
#include "model/distance/distance.h"
#include "model/distance/mildrounds.h"
#include "model/distance/sortkeys.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

double margin(double in, double out)
{
    return out + in < 1e-7 ? 0.0 : (out - in) / (out + in);
}

template <int (*cmp)(const void*, const void*)>
bool before(const objobjdisttype& a, const objobjdisttype& b)
{
    return cmp(&a, &b) < 0;
}

float genedistance(uint32_t a, uint32_t b)
{
    float d;
    getdistbody(d, objdata[a]->data, objdata[b]->data);
    return d;
}

} // namespace

// A used cluster of more than one member: from list position `start`
// backwards, wrapping from the first position to the last; null when none.
static group* largeclusterbefore(chipindi& x, uint32_t start)
{
    for (uint32_t k = 0; k < x.nbrgroups; ++k) {
        group& g = x.groupat((start + x.nbrgroups - k) % x.nbrgroups);
        if (g.grpsize > 1)
            return &g;
    }
    return nullptr;
}

// ---- Closest-cluster records of the local searches -----------------------------------

// Completes the records that name no cluster: a gene of a cluster of 2 or
// more members takes the other used cluster of 2 or more with the smallest
// value for it (none when no value is below 1e30); any other gene's record
// is reset (hard: to (1e30, none) whatever the fast flag says).
static void completeclosest(chipindi& x, bool hard)
{
    uint8_t* todo = x.charbuff(1);
    bool any = false;
    for (uint32_t o = 0; o < x.nbrobj; ++o) {
        todo[o] = 0;
        if (x.outgid[o].grp != NOCLUSTER)
            continue;
        if (x.grouptab[x.objgroup[o]].grpsize < 2) {
            if (hard)
                x.outgid[o] = {double(MISSINGVALUE), NOCLUSTER};
            else
                x.resetoutgid(o);
            continue;
        }
        x.outgid[o].dist = MISSINGVALUE;
        todo[o] = 1;
        any = true;
    }
    if (!any)
        return;
    visitothergroups(x, todo, false, [&](uint32_t o, uint32_t g, double v) {
        if (v < x.outgid[o].dist)
            x.outgid[o] = {v, g};
    });
}

// One record per gene: its closest other cluster, its own, and its margin.
static void marginrecords(chipindi& x, objobjdisttype* rec)
{
    const auto one = [&x, rec](size_t b, size_t e, size_t) {
        for (size_t i = b; i < e; ++i) {
            const uint32_t o = uint32_t(i), own = x.objgroup[o];
            const double in = x.clustervalue(own, o);
            rec[o] = {o, x.outgid[o].grp, own, 0, margin(in, x.outgid[o].dist)};
        }
    };
    // Each record is its own; the fast mixture's values may bring a
    // cluster's variances up to date, which stays on this thread.
    if (x.gmixfast)
        one(0, x.nbrobj, 0);
    else
        parallelparts(x.nbrobj, size_t(1) << 12, one);
}

// The records that sorting by own cluster, margin and gene number
// (objobjdisttypeid3updistup) and ranking each cluster's run would give
// rank 0 and a closest cluster, moved to the front in that order; their
// number. One pass instead of a sort: for each own cluster the record of
// the smallest margin (the higher gene number on ties) among those whose
// closest cluster is not their own.
static uint32_t worstofeachcluster(objobjdisttype* rec, uint32_t n, uint32_t slots)
{
    constexpr uint32_t NONE = NOCLUSTER;
    thread_local std::vector<uint32_t> worst;
    worst.assign(size_t(slots) + 1, NONE);
    for (uint32_t i = 0; i < n; ++i) {
        const objobjdisttype& r = rec[i];
        if (r.id2 == r.id3 || r.id3 > slots)
            continue;
        uint32_t& w = worst[r.id3];
        if (w == NONE || objobjdisttypeid3updistup(&r, &rec[w]) < 0)
            w = i;
    }
    objobjdisttype chosen[256];
    uint32_t m = 0;
    for (uint32_t c = 0; c <= slots; ++c)
        if (worst[c] != NONE && rec[worst[c]].id2 != NOCLUSTER) {
            if (m == 256)
                break;
            chosen[m++] = rec[worst[c]];
        }
    for (uint32_t i = 0; i < m; ++i) {
        chosen[i].rank = 0;
        rec[i] = chosen[i];
    }
    return m;
}

// ---- Local improvement --------------------------------------------------------------

bool chipindi::mildlocimp()
{
    if (gmixfast)
        return false;
    acquirethreaddata();
    chipindi* saved = scratchindi();
    if (!saved || !outgid)
        return false;
    eval();
    updateclosestdata();
    *saved = *this;
    marklines();
    double best = fitvalue();
    unsigned accepted = 0;
    objobjdisttype* rec = scorebuff();
    uint32_t& s = seedword();
    bool again = true;
    while (again && !faststop()) {
        again = false;
        marginrecords(*this, rec);
        // The worst-placed gene of each cluster, clusters in number order.
        const uint32_t m = worstofeachcluster(rec, nbrobj, groupslots);
        if (m > 1)
            permute(rec, m, s);
        for (uint32_t i = 0; i < m && !faststop(); ++i) {
            const uint32_t o = rec[i].obj, t = rec[i].id2;
            if (objgroup[o] == t || t >= groupslots || grouptab[t].grpsize == 0)
                continue;
            grouptab[t].put(o);
            dokmeans(nbrofkmeans, 0, 0, 0, 0, 0, 0, 0);
            eval(255);
            eval();
            if (!(*this == static_cast<const individual&>(*saved)) && fitvalue() < best) {
                ++accepted;
                best = fitvalue();
                updateclosestdata();
                *saved = *this;
                marklines();
                again = true;
                break;
            }
            restorefrom(*saved);
        }
    }
    return accepted > 0;
}

bool chipindi::localimprovement(unsigned char, char)
{
    locimp = 1;
    return mildlocimp();
}

// ---- Crossover ----------------------------------------------------------------------

void chipindi::preparegroupok4cross(groupoide* other)
{
    if (!other) {
        for (uint32_t p = 0; p < nbrgroups; ++p)
            infoat(p).ok4cross = groupat(p).grpsize > 1;
        return;
    }
    const chipindi* x = static_cast<const chipindi*>(other);
    for (uint32_t p = 0; p < nbrgroups; ++p)
        infoat(p).ok4cross = 0;
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        const group& g = groupat(p);
        if (g.grpsize < 2)
            continue;
        double mine = 0.0, theirs = 0.0;
        for (uint32_t k = 0; k < g.grpsize; ++k) {
            mine += worthof(g.slice[k]);
            theirs += x->worthof(g.slice[k]);
        }
        infoat(p).ok4cross = mine >= theirs;
    }
}

void chipindi::postcross(groupoide* donor, groupoide*)
{
    acquirethreaddata();
    for (uint32_t p = nbrgroups; p-- > 0;) {
        group& g = groupat(p);
        if (g.grpsize < 2) {
            for (uint32_t k = 0; k < g.grpsize; ++k)
                resetoutgid(g.slice[k]);
            g.emptyit();
        } else if (g.damaged) {
            chipinfo& c = infoat(p);
            c.varvalid = c.pcavalid = 0;
            c.meanfrommembers(0);
        }
    }
    eval(255);
    if (nbrgroups == 0) {
        initindi(-1);
        return;
    }
    uncleang2o();
    for (uint32_t p = 0; p < nbrgroups; ++p)
        infoat(p).varvalid = infoat(p).pcavalid = 0;

    uint32_t& s = seedword();
    uint32_t a = nbrgroups, u = 0;
    if (const groupoide* d = donor)
        for (uint32_t p = 0; p < d->nbrgroups; ++p)
            if (d->groupat(p).grpsize > 1)
                ++u;
    a += a < 2;
    u += u < 2;
    const uint32_t t = a == u ? a : std::min(a, u) + rvrandom(s, (a > u ? a - u : u - a) + 1);
    while (nbrgroups < t && nextfreegroup()) {
        group* g = largeclusterbefore(*this, rvrandom(s, nbrgroups));
        if (!g)
            break;
        splitgroup(g->slice[rvrandom(s, g->grpsize)]);
    }
    dokmeans(nbrofkmeans, 0, 0, 0, 0, 0, 0, 0);
    if (!faststop()) {
        localimprovement(0, 0);
        uncleang2o();
    }
}

void chipindi::splitgroup(uint32_t p)
{
    group& g = grouptab[objgroup[p]];
    group* fresh = nextfreegroup();
    if (g.isphantom() || g.grpsize < 2 || !fresh)
        return;
    uint32_t q = NOCLUSTER;
    float farthest = -1.0f;
    for (uint32_t k = 0; k < g.grpsize; ++k) {
        const uint32_t x = g.slice[k];
        if (x == p)
            continue;
        const float d = genedistance(p, x);
        if (d > farthest) {
            farthest = d;
            q = x;
        }
    }
    if (q == NOCLUSTER)
        return;
    fresh->put(q);
    uint32_t* rest = wordscratch(4);
    uint32_t n = 0;
    for (uint32_t k = 0; k < g.grpsize; ++k)
        if (g.slice[k] != p)
            rest[n++] = g.slice[k];
    startbatch();
    bulkmove = 1;
    // Ties stay with p. The movers go in one layout of the slices, as the
    // puts one by one would leave them.
    uint32_t movers = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (genedistance(q, rest[i]) < genedistance(p, rest[i]))
            rest[movers++] = rest[i];
    groupoide::bulkput(rest, fresh->grpnumber, movers);
    bulkmove = 0;
    finishbatch(true, NORMALIZEDATA ? 0 : 1);
}

// ---- Mutations --------------------------------------------------------------------

void chipindi::mutate()
{
    keepalive();
    acquirethreaddata();
    byeval();
    wrkwritef("Mut<- %g", fitvalue());
    uint32_t& s = seedword();
    if (nbrgroups > 0 && (rvdraw(s) & 1u) == 0) {
        if (group* g = largeclusterbefore(*this, rvrandom(s, nbrgroups)))
            splitgroup(g->slice[rvrandom(s, g->grpsize)]);
        if (group* c = largeclusterbefore(*this, rvrandom(s, nbrgroups))) {
            // The cluster merges with the one closest to the first of its
            // members (in random order) that has another cluster at all.
            uint32_t* members = wordscratch(4);
            const uint32_t n = c->grpsize;
            memcpy(members, c->slice, size_t(n) * sizeof *members);
            permute(members, n, s);
            group* d = nullptr;
            for (uint32_t i = 0; i < n && !d; ++i) {
                double best = MISSINGVALUE;
                for (uint32_t p = 0; p < nbrgroups; ++p) {
                    group& other = groupat(p);
                    if (&other == c)
                        continue;
                    const double v = clustervalue(other.grpnumber, members[i]);
                    if (v < best) {
                        best = v;
                        d = &other;
                    }
                }
            }
            startbatch();
            bulkmove = 1;
            if (!d) {
                c->emptyit();
            } else {
                // d's members in their order, in one layout of the slices.
                const uint32_t k = d->grpsize;
                memcpy(members, d->slice, size_t(k) * sizeof *members);
                groupoide::bulkput(members, c->grpnumber, k);
            }
            bulkmove = 0;
            finishbatch(false, 1);
        }
        eval(255);
        dokmeans(nbrofkmeans, 0, 0, 1, 0, 0, 0, 0);
    } else {
        mildmutate2();
    }
    localimprovement(0, 0);
    byeval();
    wrkwritef("Mut-> %g", fitvalue());
    uncleang2o();
}

void chipindi::mildmutate()
{
    acquirethreaddata();
    chipindi* saved = scratchindi();
    if (!saved || !outgid)
        return;
    *saved = *this;
    struct steps {
        chipindi& x;
        void runnerups() { completeclosest(x, false); }
        bool takes(uint32_t) const { return true; }
        void begin() { x.startbatch(); }
        void end() { x.finishbatch(false, 1); }
        void refit() { x.dokmeans(nbrofkmeans, 0, 0, 0, 0, 0, 0, 0); }
    };
    mildrounds(*this, *saved, 4, steps{*this});
}

void chipindi::mildmutate2()
{
    if (gmixcost)
        cwritef(loglevel::warning, "Chipindi's mildmutate2 called.\n");
    acquirethreaddata();
    chipindi* saved = scratchindi();
    if (!saved || !outgid)
        return;
    *saved = *this;
    marklines();
    completeclosest(*this, true);
    objobjdisttype* rec = scorebuff();
    marginrecords(*this, rec);
    std::sort(rec, rec + nbrobj, before<objobjdisttypeid2updistup>);
    for (uint32_t i = 0, rank = 0; i < nbrobj; ++i) {
        rank = i > 0 && rec[i].id2 == rec[i - 1].id2 ? rank + 1 : 0;
        rec[i].rank = rank;
    }
    uint32_t& s = seedword();
    permute(rec, nbrobj, s);
    for (uint32_t i = 0; i < nbrobj && !faststop(); ++i) {
        const objobjdisttype& r = rec[i];
        if (r.rank >= 2)
            continue;
        const uint32_t g = objgroup[r.obj];
        if (grouptab[g].grpsize < 2 || r.id2 == NOCLUSTER || r.id2 == g || r.id2 >= groupslots ||
            grouptab[r.id2].grpsize == 0)
            continue;
        grouptab[r.id2].put(r.obj);
        dokmeans(nbrofkmeans, 0, 0, 0, 0, 0, 0, 0);
        eval(255);
        if (*this == static_cast<const individual&>(*saved))
            continue;
        if (!pop || pop->unique(this, 0)) {
            // The duplicate test may have evaluated another individual on
            // this thread's cache.
            acquirethreaddata();
            updateclosestdata();
            return;
        }
        restorefrom(*saved);
    }
}

unsigned chipindi::fluctmutate(unsigned m, unsigned trials, char keepbest, char unique)
{
    if (!nbrobj || !m)
        return 0;
    chipindi* scratch = scratchindi();
    if (!scratch)
        return 0;
    acquirethreaddata();
    eval();
    const uint32_t k = nbrgroups;
    if (m > nbrobj)
        m = nbrobj;
    std::vector<uint32_t> stamp(nbrobj);
    std::vector<objdisttype> list(nbrobj), tmp(nbrobj);
    std::vector<uint32_t> candidates(size_t(k) * m);
    for (uint32_t i = 0; i < k; ++i) {
        const float* line = clusterline(conttab[i].grpnumber, true);
        for (uint32_t o = 0; o < nbrobj; ++o)
            list[o] = {double(line[o]), o};
        kv_mergesort(list.data(), tmp.data(), nbrobj,
                     [](const objdisttype& a, const objdisttype& b) { return objdisttypedistup(&a, &b) < 0; });
        for (uint32_t j = 0; j < m; ++j)
            candidates[size_t(i) * m + j] = list[j].obj;
    }
    double best = keepbest ? fitvalue() : double(MISSINGVALUE);
    unsigned count = 0;
    bool taken = false;
    uint32_t& s = seedword();
    const auto record = [&]() {
        for (uint32_t o = 0; o < nbrobj; ++o) {
            const uint32_t g = scratch->objgroup[o];
            stamp[o] = g == scratch->groupslots ? NOCLUSTER : scratch->grouptab[g].contsidx();
        }
        taken = true;
    };
    for (unsigned t = 0; t < trials && !faststop(); ++t) {
        acquirethreaddata();
        scratch->resetindi();
        uint32_t* seeds = wordscratch(4);
        for (uint32_t i = 0; i < k; ++i)
            seeds[i] = candidates[size_t(i) * m + rvrandom(s, m)];
        scratch->dokmeans(k, 0, 0, 0, 0, 1, 1, 0);
        if (unique && (!pop || pop->unique(scratch, 0))) {
            ++count;
            record();
            break;
        }
        if (*scratch == static_cast<const individual&>(*this))
            continue;
        scratch->eval(255);
        scratch->byeval();
        const double v = scratch->fitvalue();
        if (unique || !keepbest || v < best) {
            ++count;
            best = v;
            record();
        }
    }
    if (taken) {
        resetindi();
        startbatch();
        for (uint32_t c = 0; c < groupslots; ++c) {
            group* g = nullptr;
            for (uint32_t o = 0; o < nbrobj; ++o)
                if (stamp[o] == c) {
                    if (!g && !(g = nextfreegroup()))
                        break;
                    g->put(o);
                }
            if (!g)
                break;
        }
        finishbatch(false, 1);
        eval(255);
    }
    return count;
}

// ---- Bookkeeping ----------------------------------------------------------------

void chipindi::postopfunc(int op)
{
    acquirethreaddata();
    prevop = lastop;
    lastop = uint32_t(op);
    if (op > 1)
        fromclassif = 0;
    if (op == 1 && pop && pop->generation == 0xFFFFFFFFu && !classmarker) {
        indifitdisplay(-1);
        cwritef(loglevel::note, "\n");
    }
}

bool chipindi::stopfunc()
{
    // Without a reference trial there is nothing to reach (random test data
    // have no computed optimum).
    if (!optavailable || bestkmeanstrial.count == 0)
        return false;
    if (fitvalue() <= bestkmeanstrial.cost)
        return true;
    return *this == bestkmeanstrial;
}
