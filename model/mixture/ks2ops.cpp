// The mixture's operators: mutation and crossover entries, the repair of a
// crossover child, the split mutation and the creation of a cluster in the
// noise, the margin mutations and the local improvement. Each proposes a new
// partition and lets the fitting settle it (dokmeans, or EM after a
// crossover in the standard variant). Under the distance criterion the
// clustering's own operators run.
#include "model/mixture/ks2indi.h"

#include "engine/population.h"
#include "engine/report.h"
#include "engine/rvrandom.h"
#include "model/data/dataset.h"
#include "model/distance/distance.h"
#include "model/distance/mildrounds.h"
#include "model/distance/sortkeys.h"
#include "model/instance/chipinstance.h"
#include "model/mixture/ks2model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Uses the lowest bit of one draw. Each call advances the seed, so adding or skipping a call
// changes every later random choice of the thread.
bool coin(uint32_t& seed)
{
    return (rvdraw(seed) & 1u) != 0;
}

// Records sorted by one cluster field, then score ascending, then key
// descending (the sort keys' order, the key looked up per gene).
template <uint32_t objobjdisttype::*field>
void sortrecords(objobjdisttype* rec, uint32_t n, const uint32_t* key)
{
    // With a permuted key, equal scores fall in random order; with no key, the larger obj comes
    // first. Distinct keys leave no two records equal, so the result does not depend on how
    // std::sort treats ties.
    std::sort(rec, rec + n, [key](const objobjdisttype& a, const objobjdisttype& b) {
        if (a.*field != b.*field)
            return a.*field < b.*field;
        if (a.value != b.value)
            return a.value < b.value;
        const uint32_t ka = key ? key[a.obj] : a.obj, kb = key ? key[b.obj] : b.obj;
        return ka > kb;
    });
}

// Within each run of equal `field`, a score at most `tie` above the run's
// anchor takes the anchor's score (a larger one becomes the anchor); true
// when a score changed.
template <uint32_t objobjdisttype::*field>
bool mergeties(objobjdisttype* rec, uint32_t n, double tie)
{
    // Needs records already sorted by field and score. With tie 1e-5, the scores 0.2, 0.200004 and
    // 0.200012 become 0.2, 0.2 and 0.200012: the third exceeds 0.20001 and starts a new anchor.
    // After a change the caller sorts again, so that the keys decide among the scores now equal.
    bool changed = false;
    for (uint32_t i = 0, anchor = 0; i < n; ++i) {
        if (i == 0 || rec[i].*field != rec[anchor].*field || rec[i].value > rec[anchor].value + tie) {
            anchor = i;
            continue;
        }
        if (rec[i].value != rec[anchor].value) {
            rec[i].value = rec[anchor].value;
            changed = true;
        }
    }
    return changed;
}

// A membership table of (own cluster, runner-up) pairs by list position,
// the noise cluster at position K: "some member of c has a as runner-up".
struct pairtable {
    uint32_t k = 0;
    std::vector<uint8_t> bits;
    // Maps a cluster number to its row in the table. An empty cluster or a number beyond the noise
    // gives UINT32_MAX, which build and has both leave out.
    uint32_t pos(const ks2indi& x, uint32_t g) const
    {
        if (g == x.groupslots)
            return k;
        if (g >= x.groupslots || x.grouptab[g].grpsize == 0)
            return UINT32_MAX;
        return x.grouptab[g].contsidx();
    }
    // Takes a snapshot of the present runner-ups, so it must be built again once clusters have
    // changed. With 3 clusters the table has 16 bytes, and a member of position 1 whose runner-up
    // is the noise sets byte 1 * 4 + 3 = 7.
    void build(const ks2indi& x)
    {
        k = x.nbrgroups;
        bits.assign(size_t(k + 1) * (k + 1), 0);
        for (uint32_t o = 0; o < x.nbrobj; ++o) {
            const uint32_t own = pos(x, x.objgroup[o]), ru = pos(x, x.outgid[o].grp);
            if (own != UINT32_MAX && ru != UINT32_MAX)
                bits[size_t(own) * (k + 1) + ru] = 1;
        }
    }
    // Some member of cluster c has cluster a as its runner-up.
    bool has(const ks2indi& x, uint32_t c, uint32_t a) const
    {
        const uint32_t pc = pos(x, c), pa = pos(x, a);
        return pc != UINT32_MAX && pa != UINT32_MAX && bits[size_t(pc) * (k + 1) + pa];
    }
};

// The genes from u downwards, wrapping from 0 to the last.
template <typename F>
uint32_t walkdown(uint32_t n, uint32_t u, F&& accept)
{
    // Adding n before subtracting i keeps the unsigned value from wrapping below zero. For n = 5
    // and u = 1 the order is 1, 0, 4, 3, 2; NOCLUSTER comes back when no gene is accepted.
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t g = (u + n - i) % n;
        if (accept(g))
            return g;
    }
    return NOCLUSTER;
}

} // namespace

// ---- Shared means --------------------------------------------------------------------

void ks2indi::bulkbegin()
{
    // Opens a batch of moves that bulkend must close. The callers put genes one by one in between
    // and refit after the close.
    startbatch();
    bulkmove = 1;
}

// The flag is cleared first, so finishbatch already runs with bulkmove at 0.
void ks2indi::bulkend()
{
    bulkmove = 0;
    finishbatch(true, NORMALIZEDATA ? 0 : 1);
}

// Fits with the configured cluster count nbrofkmeans as the target; singlerefit is the variant for
// a partition that is meant to have another count for a while.
void ks2indi::refit()
{
    dokmeans(nbrofkmeans, 0, 0, 0, 1, 0, 0, 0);
}

// Passes the present count instead of nbrofkmeans, so that gsplitmutate can settle a partition
// that has just lost a cluster before it adds one. inkmeans is raised for the length of this call.
void ks2indi::singlerefit()
{
    inkmeans = 1;
    dokmeans(nbrgroups, 0, 0, 0, 1, 0, 0, 0);
    inkmeans = 0;
}

// Copies this solution into the thread's scratch individual, from which a failed trial is
// restored. Null means there is no scratch, or that this object is itself the scratch and would
// overwrite its own backup; callers then give up.
chipindi* ks2indi::makespare()
{
    chipindi* spare = scratchindi();
    if (spare && spare != this)
        *spare = *this;
    return spare != this ? spare : nullptr;
}

// Cluster lines and g2ovalue hold logarithms, hence the exponential; noiseterm() is used as it is.
// The single value is computed when the cluster has no line at hand.
double ks2indi::owndensity(uint32_t obj)
{
    const uint32_t g = objgroup[obj];
    if (g == groupslots)
        return noiseterm();
    const float* line = clusterline(g, false);
    return clampedexp(line ? double(line[obj]) : g2ovalue(g, obj));
}

// The lead of the gene's own density over its best alternative, from 0 to 1: 0.6 against 0.2 gives
// 0.4 / 0.8 = 0.5. A gene that fits the alternative at least as well gets 0, and so does one where
// both densities vanish, which also avoids dividing by zero.
double ks2indi::confidence(uint32_t obj) const
{
    const double own = objownp[obj], alt = bestalt[obj].dist, sum = own + alt;
    return sum == 0.0 || own <= alt ? 0.0 : (own - alt) / sum;
}

// ---- Mutation and crossover -----------------------------------------------------------

void ks2indi::mutate()
{
    // Counted before the criterion is looked at, so every call counts, even one that changes
    // nothing.
    if (chipinstance* ci = chipinst())
        countinjob(ci->nbrmutate);
    if (!gmixcost) {
        chipindi::mutate();
        return;
    }
    if (nbrgroups == 0) {
        initindi(-1);
        return;
    }
    // The standard variant leaves a solution that has clusters unchanged here.
    if (!gmixfast)
        return;
    acquirethreaddata();
    // Half of the mutations take the clustering's operator, the other half the exchange of one
    // cluster for another in gsplitmutate.
    if (!coin(seedword()))
        chipindi::mutate();
    else
        gsplitmutate();
}

void ks2indi::crossover(individual& p2, individual& c1, individual& c2)
{
    if (chipinstance* ci = chipinst())
        countinjob(ci->nbrcross);
    groupoide& other = static_cast<groupoide&>(p2);
    // Without clusters in both parents there is nothing to exchange, so each child becomes a
    // mutated copy of one parent. For an empty parent, mutate then builds a fresh partition.
    if (nbrgroups == 0 || other.nbrgroups == 0) {
        c1 = *this;
        c2 = p2;
        c1.mutate();
        c2.mutate();
        return;
    }
    groupoide::crossover(p2, c1, c2);
}

void ks2indi::preparegroupok4cross(groupoide* other)
{
    if (!gmixcost) {
        chipindi::preparegroupok4cross(other);
        return;
    }
    // Marks all clusters but the one of least weight: weights 0.5, 0.2 and 0.3 leave the second at
    // 0. Among equal weights the first in the list is left out, and a lone cluster is left out
    // too. crosssize keeps the size before the exchange, from which fastpostcross measures growth.
    uint32_t lightest = 0;
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        ks2info& c = ginfoat(p);
        c.crosssize = groupat(p).grpsize;
        c.ok4cross = 1;
        if (c.weight < ginfoat(lightest).weight)
            lightest = p;
    }
    if (nbrgroups)
        ginfoat(lightest).ok4cross = 0;
}

void ks2indi::postcross(groupoide* donor, groupoide* receiver)
{
    // gmixfast is tested first, so the remaining two branches separate the distance criterion from
    // the standard mixture.
    if (gmixfast)
        fastpostcross(donor, receiver);
    else if (!gmixcost)
        chipindi::postcross(donor, receiver);
    else
        standardpostcross(donor, receiver);
}

// Repairs a child in a fixed order: surplus clusters go, the noise may be taken over from the
// donor, the changed clusters get new means, and one refit settles the result. The means must come
// after the noise step, which can take members away.
void ks2indi::fastpostcross(groupoide* donor, groupoide* receiver)
{
    acquirethreaddata();
    uint32_t& s = seedword();
    const uint32_t k = nbrgroups;
    uint32_t* order = wordscratch(3);
    // The shuffled numbers serve as sort keys, so that clusters with nearly equal scores are given
    // up in random order.
    for (uint32_t i = 0; i < k; ++i)
        order[i] = i;
    permute(order, k, s);

    // The clusters to give up first: those the crossover modified, then the
    // lightest for their growth since the crossover.
    objobjdisttype* rec = scorebuff();
    for (uint32_t p = 0; p < k; ++p) {
        const ks2info& c = ginfoat(p);
        const group& g = groupat(p);
        // A cluster of weight 0.1 that grew from 20 to 30 genes scores 0.1 * 1.5 = 0.15. One with
        // no recorded size counts as not grown, which also avoids a division by zero.
        const double grown = c.crosssize ? double(g.grpsize) / double(c.crosssize) : 1.0;
        rec[p] = {order[p], g.damaged ? 0u : 1u, g.grpnumber, 0, c.weight * grown};
    }
    sortrecords<&objobjdisttype::id2>(rec, k, nullptr);
    if (mergeties<&objobjdisttype::id2>(rec, k, 1e-6))
        sortrecords<&objobjdisttype::id2>(rec, k, nullptr);
    // The records carry cluster numbers, not list positions, because emptying a cluster changes
    // the list. k bounds the loop since nbrgroups shrinks meanwhile.
    for (uint32_t i = 0; nbrgroups > nbrofkmeans && i < k; ++i)
        grouptab[rec[i].id3].emptyit();

    const ks2indi* p1 = dynamic_cast<const ks2indi*>(donor);
    const ks2indi* p2 = dynamic_cast<const ks2indi*>(receiver);
    if (p1 && p2)
        noiseweight = 0.5 * (p1->noiseweight + p2->noiseweight);
    // The coin is tossed before the donor is checked, so the draw is used up in either case. Equal
    // gene counts are required because the donor's gene numbers index this solution's tables.
    if (coin(s) && p1 && p1->nbrobj == nbrobj) {
        const group& theirs = p1->phantom();
        bulkbegin();
        // Genes already in the noise are skipped. The donor's noise is added to the child's own,
        // so no gene leaves the noise here.
        for (uint32_t i = 0; i < theirs.grpsize; ++i)
            if (objgroup[theirs.slice[i]] != groupslots)
                phantom().put(theirs.slice[i]);
        bulkend();
    }
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        if (!groupat(p).damaged)
            continue;
        ks2info& c = ginfoat(p);
        // Variances and cached lines still describe the old membership. They are dropped before
        // the mean is taken from the present members, or the refit would start from densities of a
        // cluster that no longer exists.
        c.varvalid = c.pcavalid = 0;
        if (g2obuff)
            g2obuff->CG2Oinvalid(groupat(p).grpnumber);
        c.linevalid = 0;
        c.meanfrommembers(0);
    }
    refit();
}

// Brings the child to exactly nbrofkmeans clusters where it can, by splitting or emptying at
// random, and then fits with EM. The noise is settled first, since moving genes there can change
// which clusters are left.
void ks2indi::standardpostcross(groupoide* donor, groupoide* receiver)
{
    acquirethreaddata();
    uint32_t& s = seedword();
    const ks2indi* parents[2] = {dynamic_cast<const ks2indi*>(donor), dynamic_cast<const ks2indi*>(receiver)};
    if (noisetype) {
        if (parents[0] && parents[1])
            noiseweight = 0.5 * (parents[0]->noiseweight + parents[1]->noiseweight);
        // Three equally likely choices: 0 keeps the child's own noise, 1 adds the donor's noise
        // genes and 2 the receiver's.
        const uint32_t from = rvrandom(s, 3);
        const ks2indi* p = from ? parents[from - 1] : nullptr;
        if (p && p->nbrobj == nbrobj) {
            const group& theirs = p->phantom();
            bulkbegin();
            for (uint32_t i = 0; i < theirs.grpsize; ++i)
                if (objgroup[theirs.slice[i]] != groupslots)
                    phantom().put(theirs.slice[i]);
            bulkend();
        }
    }
    if (nbrgroups < nbrofkmeans) {
        uint32_t* large = wordscratch(3);
        // Each round lists the clusters of two or more genes afresh, because a split changes sizes
        // and the list. The loop also ends when no free slot remains or when every cluster has a
        // single gene, so the count can stay below the target.
        while (nbrgroups < nbrofkmeans && nextfreegroup()) {
            uint32_t m = 0;
            for (uint32_t p = 0; p < nbrgroups; ++p)
                if (groupat(p).grpsize > 1)
                    large[m++] = p;
            if (m == 0) {
                cwritef(loglevel::error, "Can't find group to split.\n");
                break;
            }
            group& g = groupat(large[rvrandom(s, m)]);
            splitgroup(g.slice[rvrandom(s, g.grpsize)]);
        }
    } else {
        // The receiver's clusters go first, in random order; then any.
        uint32_t* own = wordscratch(3);
        uint32_t m = 0;
        for (uint32_t p = 0; p < nbrgroups; ++p)
            if (!groupat(p).injected)
                own[m++] = groupat(p).grpnumber;
        permute(own, m, s);
        // With 12 clusters, a target of 8 and 3 from the receiver, the excess is 4: those three
        // are emptied, then one more is drawn from all that remain. At the exact target the excess
        // is 0 and nothing is removed.
        const uint32_t excess = nbrgroups - nbrofkmeans;
        for (uint32_t i = 0; i < std::min(m, excess); ++i)
            grouptab[own[i]].emptyit();
        while (nbrgroups > nbrofkmeans)
            groupat(rvrandom(s, nbrgroups)).emptyit();
        for (uint32_t p = 0; p < nbrgroups; ++p) {
            const group& g = groupat(p);
            if (!g.damaged || g.injected)
                continue;
            ks2info& c = ginfoat(p);
            // EM starts from the parameters of the clusters, so those that lost or gained genes
            // without being injected get theirs from the present members. The mean comes first
            // because the spread is measured around it.
            c.meanfrommembers(0);
            if (gmixcorr)
                c.getcormat(0, nullptr, 0);
            else if (!c.varvalid)
                c.getvariance();
        }
    }
    if (gmixcorr)
        EMcorrelated(2, false);
    else
        EM(2, false);
}

// ---- Split mutation and creation in the noise -----------------------------------------

bool ks2indi::gcreateinnoise(unsigned long gene)
{
    // -1 or a number past the last gene means a random noise gene. A valid number is taken
    // wherever the gene is, in the noise or in a cluster, which gsplitmutate relies on for its
    // fallbacks.
    const bool any = gene == (unsigned long)-1 || gene >= nbrobj;
    if (nbrobj == 0 || (any && phantom().grpsize == 0))
        return false;
    acquirethreaddata();
    // With no free slot the partition is left as it was and the caller gets false.
    group* fresh = nextfreegroup();
    if (!fresh)
        return false;
    uint32_t& s = seedword();
    const uint32_t o = any ? phantom().slice[rvrandom(s, phantom().grpsize)] : uint32_t(gene);
    fresh->put(o);
    eval(255);
    // sourcegroup names the new one-gene cluster for the length of this fit and must be cleared
    // afterwards, or later fits would still refer to it. The count passed is the present one,
    // taken after the gene was put.
    sourcegroup = fresh->contents->info;
    dokmeans(nbrgroups, 0, 0, 0, 0, 0, 0, 0);
    sourcegroup = nullptr;
    return true;
}

// Takes one cluster away and adds one elsewhere, then improves the result locally, so the number
// of clusters stays about the same while their places change. With fewer than 3 clusters nothing
// happens.
void ks2indi::gsplitmutate()
{
    if (nbrgroups < 3 || nbrobj == 0)
        return;
    acquirethreaddata();
    uint32_t& s = seedword();
    const uint32_t n = nbrobj;
    thread_local pairtable pairs;

    // One cluster less: merged into a neighbour, or removed.
    if (!coin(s)) {
        // Looks for a gene whose cluster and runner-up name each other: it leans to c, and some
        // member of c leans back to a. Such clusters meet, so merging them disturbs the partition
        // less than joining distant ones. The noise is not excluded from this search.
        pairs.build(*this);
        const uint32_t g = walkdown(n, rvrandom(s, n), [&](uint32_t o) {
            const uint32_t c = outgid[o].grp, a = objgroup[o];
            return c != NOCLUSTER && c != a && pairs.has(*this, c, a);
        });
        // No two clusters meet in both directions, so the solution starts again from a fresh
        // partition.
        if (g == NOCLUSTER) {
            initindi(-1);
            mildlocimp();
            return;
        }
        group& from = grouptab[objgroup[g]];
        group& into = grouptab[outgid[g].grp];
        bulkbegin();
        // put takes the gene out of its old cluster, which is what ends this loop. Taking the last
        // member each time avoids walking a slice that is changing.
        while (from.grpsize)
            into.put(from.slice[from.grpsize - 1]);
        bulkend();
        singlerefit();
        eval(255);
    } else {
        groupat(rvrandom(s, nbrgroups)).emptyit();
        singlerefit();
    }

    // One cluster more: from the noise, or split off where two clusters meet.
    if (phantom().grpsize > 0 && coin(s)) {
        gcreateinnoise((unsigned long)-1);
        // The new cluster can fail to arise or not survive its fit. If the count is still short, a
        // random cluster is split instead.
        if (nbrgroups < nbrofkmeans) {
            group* large = nullptr;
            // Thirty random tries for a cluster that can be split. When they all hit single genes,
            // the partition is started afresh.
            for (int t = 0; t < 30 && nbrgroups && !large; ++t) {
                group& g = groupat(rvrandom(s, nbrgroups));
                if (g.grpsize >= 2)
                    large = &g;
            }
            if (!large) {
                initindi(-1);
                mildlocimp();
                return;
            }
            const uint32_t before = nbrgroups;
            splitgroup(large->slice[rvrandom(s, large->grpsize)]);
            if (nbrgroups > before) {
                ks2info& c = ginfoat(nbrgroups - 1);
                // The new cluster is the last in the list and gets its share of the genes as
                // weight; all cluster weights are then divided by their sum. If the others sum to
                // 1 and it holds 20 of 100 genes, the sum is 1.2 and its weight becomes 0.167.
                c.weight = double(groupat(nbrgroups - 1).grpsize) / double(n);
                double sum = 0.0;
                for (uint32_t p = 0; p < nbrgroups; ++p)
                    sum += ginfoat(p).weight;
                if (sum > 0.0)
                    for (uint32_t p = 0; p < nbrgroups; ++p)
                        ginfoat(p).weight /= sum;
            }
            eval(255);
            refit();
        }
    } else {
        // The first half has changed clusters and runner-ups, so the table is built again.
        pairs.build(*this);
        uint32_t remembered = NOCLUSTER;
        const uint32_t g = walkdown(n, rvrandom(s, n), [&](uint32_t o) {
            const uint32_t c = outgid[o].grp, a = objgroup[o];
            if (c == NOCLUSTER)
                return false;
            // Keeps the first gene on the walk that has a runner-up at all. If no pair of meeting
            // clusters turns up, this gene starts the new cluster.
            if (remembered == NOCLUSTER)
                remembered = o;
            return c != groupslots && c != a && pairs.has(*this, c, a);
        });
        if (g == NOCLUSTER) {
            gcreateinnoise(remembered != NOCLUSTER ? remembered : rvrandom(s, n));
            return;
        }
        const uint32_t a = objgroup[g], c = outgid[g].grp;
        // The genes to move are collected before any is moved, because put changes the slices
        // being read. They are the members of c that lean to a and those of a that lean to c.
        uint32_t* moving = wordscratch(3);
        uint32_t m = 0, froma = 0, fromc = 0;
        for (uint32_t i = 0; i < grouptab[c].grpsize; ++i)
            if (outgid[grouptab[c].slice[i]].grp == a)
                moving[m++] = grouptab[c].slice[i], ++fromc;
        for (uint32_t i = 0; i < grouptab[a].grpsize; ++i)
            if (outgid[grouptab[a].slice[i]].grp == c)
                moving[m++] = grouptab[a].slice[i], ++froma;
        // Moving every member of either cluster would replace it instead of adding one. A single
        // gene from between the two then starts the new cluster. Otherwise, with 4 of 12 and 3 of
        // 10 genes moving, the new cluster gets 7 and leaves 8 and 7.
        if (fromc == grouptab[c].grpsize || froma == grouptab[a].grpsize) {
            gcreateinnoise(moving[rvrandom(s, m)]);
            return;
        }
        group* fresh = nextfreegroup();
        if (!fresh)
            return;
        bulkbegin();
        for (uint32_t i = 0; i < m; ++i)
            fresh->put(moving[i]);
        bulkend();
        eval(255);
        refit();
    }
    mildlocimp();
}

// ---- Margin mutations ----------------------------------------------------------------

namespace {

// Each gene of a cluster of 2 or more members without a runner-up gets the
// other such cluster with the smallest value (the largest density, as its
// density, with `densities`); a gene of a smaller cluster gets none, with
// `lone` as its value.
void completerunnerups(ks2indi& x, bool densities, double lone)
{
    uint8_t* todo = x.charbuff(1);
    bool any = false;
    for (uint32_t o = 0; o < x.nbrobj; ++o) {
        todo[o] = 0;
        const uint32_t own = x.objgroup[o];
        if (own == x.groupslots || x.grouptab[own].grpsize < 2) {
            if (own != x.groupslots || x.outgid[o].grp == NOCLUSTER)
                x.outgid[o] = {lone, NOCLUSTER};
            continue;
        }
        if (x.outgid[o].grp != NOCLUSTER)
            continue;
        // Starting values for the search. -1 loses to every clamped density, even to 0, so a gene
        // far from all clusters still gets a runner-up.
        x.outgid[o].dist = densities ? -1.0 : double(MISSINGVALUE);
        todo[o] = 1;
        any = true;
    }
    // When no gene needs a runner-up, the walk over all clusters is saved.
    if (!any)
        return;
    // With densities the visited value is a logarithm, so it is exponentiated before it is
    // compared and stored.
    visitothergroups(x, todo, densities, [&](uint32_t o, uint32_t g, double v) {
        if (densities) {
            const double e = clampedexp(v);
            if (e > x.outgid[o].dist)
                x.outgid[o] = {e, g};
        } else if (v < x.outgid[o].dist) {
            x.outgid[o] = {v, g};
        }
    });
    // A gene that found no other cluster keeps none.
    for (uint32_t o = 0; o < x.nbrobj; ++o)
        if (todo[o] && x.outgid[o].grp == NOCLUSTER)
            x.outgid[o].dist = densities ? 0.0 : double(MISSINGVALUE);
}

} // namespace

// Supplies the mixture's own steps to the shared mildrounds routine, which gets the copy as well.
// Without a copy or a runner-up table nothing is changed.
void ks2indi::mildmutate()
{
    if (!gmixcost) {
        chipindi::mildmutate();
        return;
    }
    acquirethreaddata();
    chipindi* spare = makespare();
    if (!spare || !outgid)
        return;
    if (gmixfast)
        cwritef(loglevel::warning, "MildMutate.\n");
    // Adapter through which mildrounds reaches this solution. It holds a reference and lives for
    // that one call.
    struct steps {
        ks2indi& x;
        void runnerups() { completerunnerups(x, false, double(MISSINGVALUE)); }
        // An emptied cluster takes no gene back.
        bool takes(uint32_t t) const { return !(t < x.groupslots && x.grouptab[t].grpsize == 0); }
        void begin() { x.bulkbegin(); }
        void end() { x.bulkend(); }
        void refit() { x.refit(); }
    };
    mildrounds(*this, *spare, 3, steps{*this});
}

// Moves one gene near a boundary to its runner-up and refits, until a trial gives a solution that
// the population does not yet hold. That solution is kept whatever its fitness; if no trial
// succeeds, the solution ends as it began.
void ks2indi::mildmutate2()
{
    if (!gmixcost || !gmixfast) {
        chipindi::mildmutate2();
        return;
    }
    acquirethreaddata();
    chipindi* spare = makespare();
    if (!spare || !outgid)
        return;
    marklines();
    completerunnerups(*this, true, 0.0);

    // The genes nearest each runner-up's boundary come first within it.
    const uint32_t n = nbrobj;
    objobjdisttype* rec = scorebuff();
    for (uint32_t o = 0; o < n; ++o)
        rec[o] = {o, outgid[o].grp, objgroup[o], 0, 0.0};
    // The position after the last cluster stands for the noise, so its genes get scores too.
    for (uint32_t p = 0; p <= nbrgroups; ++p) {
        const group& g = p < nbrgroups ? groupat(p) : phantom();
        for (uint32_t i = 0; i < g.grpsize; ++i) {
            const uint32_t o = g.slice[i];
            const double own = owndensity(o), alt = outgid[o].dist, sum = own + alt;
            // Near 0 means on the boundary: densities 0.5 and 0.4 give 0.1 / 0.9 = 0.11. When both
            // all but vanish the ratio says nothing, and 5e29 puts the gene last.
            rec[o].value = sum > 1e-150 ? (own - alt) / sum : 5e29;
        }
    }
    sortrecords<&objobjdisttype::id2>(rec, n, nullptr);
    // Ranks count from 0 within each runner-up and are stored in the records, so they survive the
    // shuffle below. The trials then run in random order, yet use just the five genes nearest to
    // each runner-up.
    for (uint32_t i = 0, rank = 0; i < n; ++i) {
        rank = i > 0 && rec[i].id2 == rec[i - 1].id2 ? rank + 1 : 0;
        rec[i].rank = rank;
    }
    uint32_t& s = seedword();
    permute(rec, n, s);
    for (uint32_t p = 0; p <= groupslots; ++p)
        static_cast<ks2info*>(conttab[p].info)->moved = 0;

    for (uint32_t i = 0; i < n && !faststop(); ++i) {
        const objobjdisttype& r = rec[i];
        const uint32_t o = r.obj, from = objgroup[o], t = r.id2;
        // Taking the last gene of a cluster would remove that cluster, and an empty target would
        // create one; both would change the cluster count.
        if (r.rank >= 5 || grouptab[from].grpsize < 2 || t == NOCLUSTER || t == from || grouptab[t].grpsize == 0)
            continue;
        grouptab[t].put(o);
        refit();
        eval(255);
        // The refit has moved the gene back, so the solution equals the copy and needs no
        // restoring.
        if (*this == static_cast<const individual&>(*spare))
            continue;
        // Without a population every changed solution counts as new.
        const bool fresh = !pop || pop->unique(this, 0);
        acquirethreaddata();
        if (fresh)
            return;
        restorefrom(*spare);
    }
}

// ---- Local improvement -----------------------------------------------------------------

bool ks2indi::tryone(uint32_t gene, uint32_t target, chipindi& spare, double& best)
{
    const uint32_t from = objgroup[gene];
    if (grouptab[from].grpsize < 2 || target == NOCLUSTER || target == from ||
        (target < groupslots && grouptab[target].grpsize == 0) || target > groupslots)
        return false;
    grouptab[target].put(gene);
    refit();
    eval(255);
    eval();
    const double v = fitvalue();
    // The mixture's fitness is better when larger, the distance criterion's when smaller. A refit
    // that led back to the same partition is refused, so rounding cannot pass for an improvement.
    if (!(*this == static_cast<const individual&>(spare)) && (gmixcost ? v > best : v < best)) {
        best = v;
        spare = *this;
        marklines();
        return true;
    }
    restorefrom(spare);
    return false;
}

// Climbs by single moves in two phases, each ending at its first improvement, and returns whether
// either found one. spare and f follow the best solution so far.
bool ks2indi::mildlocimp()
{
    if (!gmixcost)
        return chipindi::mildlocimp();
    acquirethreaddata();
    chipindi* spare = scratchindi();
    if (!spare || spare == this || !outgid)
        return false;
    eval();
    wrkwritef("Loc<-%f", fitvalue());
    if (faststop())
        return false;
    *spare = *this;
    marklines();
    double f = fitvalue();

    const uint32_t n = nbrobj;
    uint32_t& s = seedword();
    uint32_t* key = wordscratch(3);
    objobjdisttype* rec = scorebuff();
    // One margin record per gene, with random keys to break the ties.
    const auto records = [&]() {
        // A random permutation of the gene numbers gives each gene a distinct key.
        for (uint32_t o = 0; o < n; ++o)
            key[o] = o;
        permute(key, n, s);
        for (uint32_t o = 0; o < n; ++o)
            rec[o] = {o, outgid[o].grp, objgroup[o], 0, 0.0};
        for (uint32_t p = 0; p <= nbrgroups; ++p) {
            const group& g = p < nbrgroups ? groupat(p) : phantom();
            for (uint32_t i = 0; i < g.grpsize; ++i) {
                const uint32_t o = g.slice[i];
                const double own = owndensity(o), alt = outgid[o].dist, sum = own + alt;
                if (gmixfast)
                    rec[o].value = sum < 1e-30 ? 1.0 : (own - alt) / sum;
                else
                    rec[o].value = sum > 0.0 ? (alt - own) / sum : 0.0;
            }
        }
    };
    bool improved = false;

    // Phase A: the gene nearest to each runner-up cluster tries to move there.
    records();
    // Scores within 1e-5 of each other are made equal and sorted again, so that the random keys
    // choose among them and not a rounding difference.
    sortrecords<&objobjdisttype::id2>(rec, n, key);
    if (mergeties<&objobjdisttype::id2>(rec, n, 1e-5))
        sortrecords<&objobjdisttype::id2>(rec, n, key);
    // One record for each runner-up is brought to the front; these m candidates are then tried in
    // random order.
    uint32_t m = firstofeachcluster<&objobjdisttype::id2>(rec, n);
    permute(rec, m, s);
    for (uint32_t p = 0; p <= groupslots; ++p)
        static_cast<ks2info*>(conttab[p].info)->moved = 0;
    for (uint32_t i = 0; i < m && !improved; ++i) {
        if (faststop())
            return false;
        improved = tryone(rec[i].obj, rec[i].id2, *spare, f);
    }

    // Phase B: the worst-placed gene of each cluster tries its runner-up.
    if (improved) {
        records();
    } else {
        for (uint32_t o = 0; o < n; ++o)
            key[o] = o;
        permute(key, n, s);
    }
    sortrecords<&objobjdisttype::id3>(rec, n, key);
    if (mergeties<&objobjdisttype::id3>(rec, n, 1e-5))
        sortrecords<&objobjdisttype::id3>(rec, n, key);
    for (uint32_t i = 0; i < n; ++i) {
        objobjdisttype& r = rec[i];
        // Rank 0 marks the first gene of each cluster as its candidate. If that gene's runner-up
        // is its own cluster it gets NOCLUSTER, and the next one gets 1, so this cluster offers no
        // candidate at all.
        if (i == 0 || r.id3 != rec[i - 1].id3)
            r.rank = r.id2 == r.id3 ? NOCLUSTER : 0;
        else
            r.rank = rec[i - 1].rank == NOCLUSTER ? 1 : rec[i - 1].rank + 1;
    }
    m = 0;
    // Gathers the candidates at the front. m never passes i, so a swap moves back a record that
    // has already been examined.
    for (uint32_t i = 0; i < n; ++i)
        if (rec[i].rank == 0 && rec[i].id2 != NOCLUSTER)
            std::swap(rec[i], rec[m++]);
    permute(rec, m, s);
    bool phaseb = false;
    // At most ten candidates are tried. The runner-up is compared with the gene's present cluster,
    // not with the recorded one.
    for (uint32_t i = 0; i < m && i < 10 && !phaseb && !faststop(); ++i)
        if (rec[i].id2 != objgroup[rec[i].obj])
            phaseb = tryone(rec[i].obj, rec[i].id2, *spare, f);
    improved = improved || phaseb;
    wrkwritef("Loc->%f", fitvalue());
    return improved;
}

// ---- Operations nothing calls ----------------------------------------------------------

void ks2indi::elimexcess(unsigned long limit)
{
    uint32_t& s = seedword();
    while (nbrgroups > limit)
        groupat(rvrandom(s, nbrgroups)).emptyit();
    eval(255);
}

// Hill climbing on single variances, for the fast variant without correlations; returns how many
// steps were kept. The means and weights are not set here.
unsigned ks2indi::varlocimp(char)
{
    if (!gmixcost || !gmixfast || gmixcorr)
        return 0;
    acquirethreaddata();
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        ks2info& c = ginfoat(p);
        if (!c.varvalid)
            c.getvariance();
    }
    eval(255);
    eval();
    double best = fitvalue();
    wrkwritef("VarLoc<-%f", best);
    const uint32_t d = nbrmeasures;
    unsigned kept = 0;
    // A pass without any kept step ends the search, and ten passes are the limit.
    bool again = true;
    for (unsigned pass = 0; pass < 10 && again; ++pass) {
        again = false;
        for (uint32_t p = 0; p < nbrgroups && !faststop(); ++p) {
            ks2info& c = ginfoat(p);
            if (!c.variances)
                continue;
            for (uint32_t j = 0; j < d; ++j) {
                // Tries 10% more, then 10% less. A kept step leaves the loop, so the second factor
                // is not applied on top of the first.
                for (const double factor : {1.1, 0.9}) {
                    const float old = c.variances[j];
                    const double oldlognorm = c.lognorm;
                    c.variances[j] = float(old * factor);
                    float largest = 0.0f;
                    for (uint32_t i = 0; i < d; ++i)
                        largest = std::max(largest, c.variances[i]);
                    double logdet = 0.0;
                    bool refused = false;
                    for (uint32_t i = 0; i < d; ++i) {
                        // No variance may fall below 1% of the largest: with a largest of 2.0 the
                        // bound is 0.02. Together with the determinant floor this keeps a
                        // component from collapsing onto a few genes. A refusal has to undo just
                        // the variance, since nothing else has been changed yet.
                        refused = refused || c.variances[i] < 0.01f * largest;
                        logdet += std::log(double(c.variances[i]));
                    }
                    if (refused || logdet <= logmindetval) {
                        c.variances[j] = old;
                        continue;
                    }
                    // lognorm and sigmas derive from the variances and must follow each change.
                    // The cached densities are then dropped, or the evaluation would score the old
                    // shape.
                    c.lognorm = logsqrtPiPowD + 0.5 * logdet;
                    c.sigmas[j] = std::sqrt(c.variances[j]);
                    if (g2obuff)
                        g2obuff->CG2Oinvalid(groupat(p).grpnumber);
                    c.linevalid = 0;
                    eval(255);
                    eval();
                    if (fitvalue() > best) {
                        best = fitvalue();
                        ++kept;
                        again = true;
                        wrkwritef("VarLoc%u->%f", pass, best);
                        break;
                    }
                    // Undoes all three values and drops the densities computed from the trial.
                    c.variances[j] = old;
                    c.sigmas[j] = std::sqrt(old);
                    c.lognorm = oldlognorm;
                    if (g2obuff)
                        g2obuff->CG2Oinvalid(groupat(p).grpnumber);
                    c.linevalid = 0;
                }
            }
        }
    }
    // The last trial may have been undone after its evaluation, so the tables are computed once
    // more for the variances that were kept.
    eval(255);
    return kept;
}

// Computes the mixture's log-likelihood directly from the profiles: each gene's weighted densities
// are summed over the clusters, the noise is added, and the logarithms are summed. total and own
// must hold nbrobj entries; both and bestalt are overwritten.
double ks2indi::stdfastcostf(double* total, double* own)
{
    const uint32_t n = nbrobj, d = nbrmeasures;
    // Arc-sine profiles are compared unscaled; raw differences are brought to the scaled units of
    // the variances.
    const double s = gmixasin ? 1.0 : scalefactor;
    std::fill(total, total + n, 0.0);
    std::fill(own, own + n, 0.0);
    for (uint32_t o = 0; o < n; ++o)
        bestalt[o] = {0.0, 0};
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        ks2info& c = ginfoat(p);
        if (!c.varvalid)
            c.getvariance();
        const uint32_t g = groupat(p).grpnumber;
        const float* m = gmixasin && c.mean.asinmean ? c.mean.asinmean : c.mean.mean;
        // The part of the exponent shared by all genes of a cluster, with the weight included as a
        // logarithm. Weight 0.5 and lognorm 2 give -2.693; a gene with q = 4 then contributes
        // e^-4.693, about 0.0092.
        const double shift = std::log(c.weight) - c.lognorm;
        for (uint32_t o = 0; o < n; ++o) {
            const float* x = gmixasin && objdata[o]->asindata ? objdata[o]->asindata : objdata[o]->data;
            double q = 0.0;
            for (uint32_t j = 0; j < d; ++j) {
                // A missing measure adds nothing to the distance, while lognorm still counts all
                // dimensions.
                if (x[j] == MISSINGVALUE)
                    continue;
                const double e = (double(x[j]) - double(m[j])) * s;
                q += e * e / double(c.variances[j]);
            }
            foldterm(o, clampedexp(shift - 0.5 * q), g, total, own);
        }
    }
    // The noise is folded in after the clusters and before the logarithms are taken, so that it is
    // part of each gene's total.
    foldnoise(total, own);
    return sumlogs(total, nullptr);
}
