// The Gaussian-mixture individual: its fitness order, sizing, copies, the
// new best's renumbering, the log-likelihood criterion and the fitness line.
#include "model/mixture/ks2indi.h"

#include "engine/ks3main.h"
#include "engine/kvalloc.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/shellhost.h"
#include "model/data/dataset.h"
#include "model/data/workdata.h"
#include "model/distance/sortkeys.h"
#include "model/hooks/windowhooks.h"
#include "model/instance/chipinstance.h"
#include "model/mixture/ks2exp.h"
#include "model/mixture/ks2instance.h"
#include "model/mixture/ks2model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// ---- Fitness ---------------------------------------------------------------------

namespace {
// The cast is unchecked, so any fitness assigned to or compared with a ks2fitness must be built on
// Dfitness.
double valueof(const FITTYPE& f)
{
    return static_cast<const Dfitness&>(f).value;
}
} // namespace

FITTYPE* ks2fitness::newone()
{
    return new ks2fitness;
}

FITTYPE& ks2fitness::operator=(const FITTYPE& other)
{
    value = valueof(other);
    return *this;
}

// The direction comes from instgmixcost, not from any individual's gmixcost, so the same two
// numbers rank the other way round when that flag changes. With it set, -200 is less than -100;
// without it, 200 is less than 100. Equal values are neither less nor greater.
bool ks2fitness::operator<(const FITTYPE& other) const
{
    return instgmixcost ? value < valueof(other) : value > valueof(other);
}

bool ks2fitness::operator>(const FITTYPE& other) const
{
    return instgmixcost ? value > valueof(other) : value < valueof(other);
}

FITTYPE* newks2fitness()
{
    return new ks2fitness;
}

// ---- Construction and sizing ------------------------------------------------------

ks2indi::ks2indi() = default;

ks2indi::~ks2indi()
{
    freegaussarrays();
}

individual* ks2indi::newone()
{
    ks2indi* c = new ks2indi;
    c->size = sizeof(ks2indi);
    return c;
}

// The object must come from new, as newone and newks2indi make it, and must not be touched after
// this call.
void ks2indi::cleanit()
{
    delete this;
}

individual* newks2indi()
{
    ks2indi* c = new ks2indi;
    c->size = sizeof(ks2indi);
    return c;
}

// Nulling the pointers lets both the sizing and the destructor call this without freeing an array
// twice. A null pointer also tells localassign and setnewbest that the table is absent.
void ks2indi::freegaussarrays()
{
    kv_free(bestalt);
    kv_free(objownp);
    kv_free(objloglik);
    bestalt = nullptr;
    objownp = objloglik = nullptr;
}

// Takes the run's flags into the individual first, because the later steps branch on these copies;
// with classmarker set all four are 0 and the distance criterion applies. A false return can leave
// some tables allocated; the next call or the destructor frees them.
bool ks2indi::setinstancedescription(instance* target)
{
    if (!classmarker) {
        gmixcost = instgmixcost;
        gmixcorr = instgmixcorr;
        gmixfast = instgmixfast;
        gmixasin = instgmixasin;
    } else {
        gmixcost = gmixcorr = gmixfast = gmixasin = 0;
    }
    freegaussarrays();
    if (!chipindi::setinstancedescription(target))
        return false;
    // The bound is inclusive, so groupslots + 1 entries are visited. Models are dropped under both
    // criteria, so none is left behind when the new sizing does without the mixture.
    for (uint32_t p = 0; p <= groupslots; ++p)
        if (ks2info* c = dynamic_cast<ks2info*>(conttab[p].info))
            c->freemodel();
    if (gmixcost) {
        objloglik = kv_alloc_array<double>(nbrobj);
        objownp = kv_alloc_array<double>(nbrobj);
        bestalt = kv_alloc_array<outgidtype>(nbrobj);
        if (!objloglik || !objownp || !bestalt) {
            cwritef(loglevel::error, "Can't allocate the mixture's gene tables.\n");
            return false;
        }
        for (uint32_t p = 0; p <= groupslots; ++p) {
            ks2info* c = dynamic_cast<ks2info*>(conttab[p].info);
            if (!c || !c->allocmodel(nbrmeasures, gmixcorr != 0)) {
                cwritef(loglevel::error, "Can't allocate info.\n");
                return false;
            }
        }
    }
    if (!noisetype)
        noiseweight = 0.0;
    return true;
}

bool ks2indi::postprepareinstance(instance* target)
{
    if (!chipindi::postprepareinstance(target))
        return false;
    // In the arc-sine variant the preparation pointed each gene's distance
    // profile (instwrkdata) at its arc-sine profile.
    if (gmixcost && noisetype)
        noisedensity = noisep;
    return true;
}

// ---- Copies -----------------------------------------------------------------------

ks2indi& ks2indi::operator=(const ks2indi& source)
{
    // chipindi's copy holds the engine lock when this one is shown.
    operator=(static_cast<const individual&>(source));
    return *this;
}

// Copies into the tables this individual already has and never allocates. A source that is not a
// ks2indi passes on only its chipindi part.
void ks2indi::localassign(const individual& source)
{
    chipindi::localassign(source);
    const ks2indi* s = dynamic_cast<const ks2indi*>(&source);
    if (!s)
        return;
    // Equal gene counts keep the memcpy calls within both tables; otherwise the per-gene values
    // stay as they were, while the scalars below are still copied.
    if (s->nbrobj == nbrobj) {
        const size_t n = nbrobj;
        if (objloglik && s->objloglik)
            memcpy(objloglik, s->objloglik, n * sizeof *objloglik);
        if (objownp && s->objownp)
            memcpy(objownp, s->objownp, n * sizeof *objownp);
        if (bestalt && s->bestalt)
            memcpy(bestalt, s->bestalt, n * sizeof *bestalt);
    }
    noiseweight = s->noiseweight;
    noisedensity = s->noisedensity;
    lowestownp = s->lowestownp;
    highestownp = s->highestownp;
}

chipindi& ks2indi::operator=(const classstr& c)
{
    chipindi::operator=(c);
    // No test of noisetype is needed here, since noiseterm() yields 0 without noise whatever the
    // density is.
    if (gmixcost)
        noisedensity = noisep;
    return *this;
}

void ks2indi::setnewbest(individual* source)
{
    std::lock_guard<std::recursive_mutex> lock(MMIlock);
    // A mixture whose new best is not valid only marks itself so; the
    // distance criterion copies any best, as it always did.
    if (gmixcost && !source->valid) {
        // Only the copying is skipped: the display flag and the hook below still run.
        valid = false;
    } else {
        chipindi::setnewbest(source);
        // The best alternatives follow the clusters' new numbers: each gene
        // shows its cluster's number before and after the sort.
        const chipindi* s = dynamic_cast<const chipindi*>(source);
        if (!classmarker && bestalt && s && s != this && s->nbrobj == nbrobj && s->objgroup) {
            // Indexed by the source's cluster number and filled from the genes. If a gene is in
            // cluster 7 there and in cluster 2 here, map[7] becomes 2 and an alternative naming 7
            // is changed to 2. Numbers that no gene carries stay NOCLUSTER.
            thread_local std::vector<uint32_t> map;
            map.assign(size_t(groupslots) + 1, NOCLUSTER);
            for (uint32_t o = 0; o < nbrobj; ++o)
                if (s->objgroup[o] <= groupslots)
                    map[s->objgroup[o]] = objgroup[o];
            for (uint32_t o = 0; o < nbrobj; ++o) {
                const uint32_t g = bestalt[o].grp;
                // The strict bound leaves out groupslots, the number foldnoise gives the noise
                // term, so a noise alternative keeps its number. So does an alternative whose
                // cluster has no entry in the map.
                if (g < groupslots && map[g] != NOCLUSTER)
                    bestalt[o].grp = map[g];
            }
        }
    }
    if (chipinstance* ci = chipinst())
        ci->firstdisplay = 1;
    windowhooks().newbest(*this);
}

unsigned ks2indi::extraindisperoperator()
{
    // One more spare a thread, under both criteria: the comparison copy of
    // the developer menu (the last spare; the operators use the first).
    return chipindi::extraindisperoperator() + 1;
}

bool ks2indi::preinitindi()
{
    if (inst && inst->preparationrefused)
        return false;
    return chipindi::preinitindi();
}

bool ks2indi::stopfunc()
{
    return gmixcost ? false : chipindi::stopfunc();
}

// ---- Criterion --------------------------------------------------------------------

void ks2indi::weighteddensities(uint32_t p, double* out)
{
    ks2info& c = ginfoat(p);
    const double w = c.weight;
    if (!gmixfast) {
        standarddensities(p, out);
        return;
    }
    const float* line = clusterline(groupat(p).grpnumber, true);
    // With sum1norm set, a negligible weight contributes nothing, and a zero weight never reaches
    // the logarithm below.
    if (sum1norm && w < 1e-100) {
        std::fill(out, out + nbrobj, 0.0);
        return;
    }
    // Adding ln w to a ln density before exponentiation gives the weighted density. For w = 0.25
    // and a line value of -2, exp(-1.386 - 2) is about 0.0338, the same as 0.25 * exp(-2).
    const double lw = std::log(w);
    clampedexpline(out, line, lw, nbrobj);
}

// The result points to the member criterion, so the caller does not own it and the next evaluation
// overwrites it. Each mixture evaluation also rebuilds objownp and bestalt and uses objworth for
// the totals; objloglik and the own-density range are refreshed only when evalflag is set.
FITTYPE* ks2indi::costf()
{
    if (!gmixcost) {
        // The distance criterion evaluates as it always did.
        acquirethreaddata();
        criterion.value = valueofcost();
        return &criterion;
    }
    // Whole even with a stop pending: an abandoned evaluation would look
    // like a cost of 0, the best there is, and a whole best copy would be
    // saved with it.
    acquirethreaddata();
    const uint32_t n = nbrobj;
    double* total = objworth;
    const bool detailed = evalflag != 0;
    std::fill(total, total + n, 0.0);
    std::fill(objownp, objownp + n, 0.0);
    if (detailed)
        std::fill(objloglik, objloglik + n, 0.0);
    // foldterm replaces this only with a density above 0, so a dist of 0 means no alternative was
    // found and the 0 in grp then names no cluster.
    for (uint32_t o = 0; o < n; ++o)
        bestalt[o] = {0.0, 0};

    // One cluster's densities at a time, in the thread's gene-totals vector
    // (the fitting passes recompute it from scratch).
    const ks2threaddata* td = dynamic_cast<const ks2threaddata*>(threaddata);
    double* dens = td && td->auxprobs && td->genes >= n ? td->auxprobs : nullptr;
    if (!dens) {
        // Kept per thread and only ever grown, so repeated evaluations do not allocate again.
        thread_local std::vector<double> own;
        if (own.size() < n)
            own.resize(n);
        dens = own.data();
    }
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        const uint32_t g = groupat(p).grpnumber;
        weighteddensities(p, dens);
        // For a gene in cluster 3 with terms 0.02 from cluster 3 and 0.05 from cluster 5, the
        // total becomes 0.07, its own term 0.02 and its best alternative {0.05, 5}. On equal terms
        // the cluster folded first stays the alternative.
        for (uint32_t o = 0; o < n; ++o)
            foldterm(o, dens[o], g, total, objownp);
    }
    // Has to come before the logarithms, because the noise term is part of each gene's total.
    foldnoise(total, objownp);
    const double sum = sumlogs(total, detailed ? objloglik : nullptr);
    if (detailed) {
        lowestownp = n ? objownp[0] : 0.0;
        highestownp = lowestownp;
        for (uint32_t o = 1; o < n; ++o) {
            lowestownp = objownp[o] < lowestownp ? objownp[o] : lowestownp;
            highestownp = objownp[o] > highestownp ? objownp[o] : highestownp;
        }
    }
    criterion.value = sum;
    return &criterion;
}

void ks2indi::foldnoise(double* total, double* own)
{
    if (!noisetype)
        return;
    const double p0 = noiseterm();
    // groupslots serves as the noise cluster's number: its genes take p0 as their own term, and
    // for the others it competes as an alternative. A positive p0 also means no gene is left
    // without a density.
    for (uint32_t o = 0; o < nbrobj; ++o)
        foldterm(o, p0, groupslots, total, own);
}

double ks2indi::sumlogs(const double* total, double* perobj) const
{
    const uint32_t n = nbrobj;
    // With four genes and none covered, each adds -2.5e29 and the sum is -1e30. The guard avoids
    // dividing by zero when there are no genes.
    const double empty = -1e30 / double(n ? n : 1);
    double sum = 0.0;
    double smallest = 1e300;
    bool anyempty = false;
    for (uint32_t o = 0; o < n; ++o) {
        // A NaN total fails this test too and counts as a gene without density; the second pass
        // negates the same test, so it finds the same genes.
        if (total[o] > 0.0) {
            const double l = std::log(total[o]);
            sum += l;
            if (perobj) {
                perobj[o] = l;
                smallest = l < smallest ? l : smallest;
            }
        } else {
            sum += empty;
            anyempty = true;
        }
    }
    // Needs its own pass, since the smallest logarithm is known only after all genes are seen.
    // With logarithms -3 and -8 and one empty gene, that gene shows -8, while the sum keeps its
    // large penalty.
    if (perobj && anyempty)
        for (uint32_t o = 0; o < n; ++o)
            if (!(total[o] > 0.0))
                perobj[o] = smallest;
    return sum;
}

// Taking the bare number out lets costf return a ks2fitness under both criteria, so comparisons
// follow that class's order.
double ks2indi::valueofcost()
{
    return static_cast<Dfitness*>(chipindi::costf())->value;
}

// ---- The fitness line -------------------------------------------------------------

void ks2indi::indifitdisplay(char full)
{
    if (!gmixcost || !noisetype) {
        chipindi::indifitdisplay(full);
        return;
    }
    acquirethreaddata();
    const uint32_t k = nbrgroups;
    thread_local std::vector<gidobjtype> own;
    gidobjtype* pairs = threaddata && threaddata->sizid && threaddata->genes >= k ? threaddata->sizid : nullptr;
    if (!pairs) {
        if (own.size() < k + 1u)
            own.resize(k + 1u);
        pairs = own.data();
    }
    uint32_t m = 0;
    for (uint32_t p = 0; p < k; ++p) {
        // The pair's gid holds the cluster's size here, so m counts the clusters with more than
        // one gene.
        pairs[p] = {groupat(p).grpsize, groupat(p).grpnumber};
        m += pairs[p].gid > 1;
    }
    // The text below relies on the largest clusters coming first: it lists the leading sizes and
    // takes the last entry as the smallest.
    std::sort(pairs, pairs + k, [](const gidobjtype& a, const gidobjtype& b) { return gidsizedn(&a, &b) < 0; });
    const uint32_t noise = phantom().grpsize;
    const double value = fitvalue();
    std::string text;
    if (full) {
        text = kv_format("%lf (%u/%u:", value, m, k);
        // Up to ten clusters are all listed; from eleven on, only the first ten are, followed by a
        // summary of the smallest size.
        const uint32_t shown = k < 11 ? k : 10;
        for (uint32_t p = 0; p < shown; ++p)
            text += kv_format(" %u", pairs[p].gid);
        if (k < 11) {
            text += kv_format(" + %u)", noise);
        } else {
            const uint32_t smallest = pairs[k - 1].gid;
            uint32_t tail = 0;
            // Counts back over every cluster of the smallest size, including those already listed.
            // Ten larger clusters followed by three of size 1 end in "...3x1", while twelve
            // clusters of size 1 show ten of them and then "...12x1". Sizes in between are not
            // shown.
            for (uint32_t p = k; p-- > 0 && pairs[p].gid == smallest;)
                ++tail;
            text += kv_format("...%ux%u + %u)", tail, smallest, noise);
        }
    } else {
        text = kv_format("%lf (%u/%u)", value, m, k);
    }
    cwritef(full ? LOGEMPHASIS : LOGBLACK, "%s", text.c_str());
    if (fromclassif)
        cwritef(LOGEMPHASIS, "%s", gspcalling ? " (GeneSpring)" : " (Foreign)");
}
