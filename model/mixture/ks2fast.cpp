// The fast mixture fitting: the cache lines of ln component densities, the
// density pass with its weight update, and the classification EM that
// moves genes to their most probable component or to the noise cluster.
#include "model/mixture/ks2indi.h"

#include "engine/kvalloc.h"
#include "engine/report.h"
#include "engine/rvrandom.h"
#include "model/data/workdata.h"
#include "model/distance/distance.h"
#include "model/instance/params.h"
#include "model/mixture/ks2density.h"
#include "model/mixture/ks2instance.h"
#include "model/mixture/ks2model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The weighted density e^(line + ln w), the exponent clamped to [-600, 600].
inline double weighted(float line, double lw)
{
    return clampedexp(double(line) + lw);
}

} // namespace

// ---- Cache lines --------------------------------------------------------------------

double ks2indi::g2ovalue(uint32_t g, uint32_t obj)
{
    if (!gmixfast)
        return chipindi::g2ovalue(g, obj);
    const group& grp = grouptab[g];
    if (grp.grpsize < 2)
        return grp.grpsize == 1 && grp.slice[0] == obj ? std::log(singletonp) : -600.0;
    ks2info& c = ginfo(g);
    if (!c.varvalid)
        c.getvariance();
    const float* m = gmixasin && c.mean.asinmean ? c.mean.asinmean : c.mean.mean;
    float v;
    if (sum1norm)
        getpoissonproba(v, m, objdata[obj]->total, nullptr, wrkdata[obj]);
    else if (gmixcorr && c.covariance)
        getgaussproba(v, m, c.lognorm, c.covariance, c.inversecov, wrkdata[obj], nullptr);
    else
        getgaussproba(v, m, c.lognorm, c.variances, wrkdata[obj]);
    return v;
}

void ks2indi::g2ofill(uint32_t g, float* line, bool onlymarked)
{
    if (!gmixfast) {
        chipindi::g2ofill(g, line, onlymarked);
        return;
    }
    const group& grp = grouptab[g];
    if (grp.grpsize < 2) {
        for (uint32_t o = 0; o < nbrobj; ++o)
            if (!onlymarked || line[o] == MISSINGVALUE)
                line[o] = -600.0f;
        if (grp.grpsize == 1)
            line[grp.slice[0]] = float(std::log(singletonp));
        return;
    }
    ks2info& c = ginfo(g);
    if (!c.varvalid)
        c.getvariance();
    const float* m = gmixasin && c.mean.asinmean ? c.mean.asinmean : c.mean.mean;
    if (sum1norm) {
        for (uint32_t o = 0; o < nbrobj; ++o)
            if (!onlymarked || line[o] == MISSINGVALUE)
                getpoissonproba(line[o], m, objdata[o]->total, nullptr, wrkdata[o]);
    } else if (gmixcorr && c.covariance) {
        for (uint32_t o = 0; o < nbrobj; ++o)
            if (!onlymarked || line[o] == MISSINGVALUE)
                getgaussproba(line[o], m, c.lognorm, c.covariance, c.inversecov, wrkdata[o], nullptr);
    } else {
        uint32_t stride = 0;
        const float* columns = workcolumns(wrkdata, &stride);
        getgaussline(line, m, c.lognorm, c.variances, wrkdata, nbrobj, columns, stride, onlymarked);
    }
}

void ks2indi::g2ofillmany(const uint32_t* groups, float* const* lines, uint32_t count)
{
    if (!gmixfast) {
        chipindi::g2ofillmany(groups, lines, count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        g2ofill(groups[i], lines[i], false);
}

void ks2indi::updateclosestdata()
{
    // The fast fitting keeps the closest-cluster records itself.
    if (!gmixcost)
        chipindi::updateclosestdata();
}

unsigned ks2indi::wipeoutliers(G2Obuff* other, char* touched, float limit, char skipinjected)
{
    if (gmixcost)
        return 0;
    return chipindi::wipeoutliers(other, touched, limit, skipinjected);
}

// ---- Profiles -------------------------------------------------------------------------

namespace {

// Each used cluster's line given back, its mean and variances recomputed
// from the profiles now in use.
void refreshclusters(ks2indi& x)
{
    for (uint32_t p = 0; p < x.nbrgroups; ++p) {
        ks2info& c = x.ginfoat(p);
        if (x.g2obuff)
            x.g2obuff->CG2Oinvalid(x.groupat(p).grpnumber);
        c.linevalid = 0;
        c.meanfrommembers(0);
        c.varvalid = c.pcavalid = 0;
        c.getvariance();
    }
}

bool hasauxdata()
{
    return instauxdata && objdata && objdata[0] && objdata[0]->auxdata;
}

} // namespace

void ks2indi::data2aux()
{
    if (!hasauxdata())
        return;
    wrkdata = wrkdata4mean = instauxdata;
    refreshclusters(*this);
}

void ks2indi::aux2data()
{
    if (!hasauxdata())
        return;
    wrkdata = instwrkdata;
    wrkdata4mean = instwrkdata4mean;
    refreshclusters(*this);
}

// ---- Weights and vectors ---------------------------------------------------------------

void ks2indi::attachvectors()
{
    const ks2threaddata* td = dynamic_cast<const ks2threaddata*>(threaddata);
    const bool lent = td && td->clusterprobs && td->auxprobs && td->genes >= nbrobj;
    // Without the thread's vectors (an individual used outside a run's
    // thread data) vectors of this task stand in, grown once.
    thread_local std::vector<std::vector<double>> own;
    const auto ownvector = [this](size_t i) {
        if (own.size() <= i)
            own.resize(i + 1);
        if (own[i].size() < nbrobj)
            own[i].resize(nbrobj);
        return own[i].data();
    };
    objtotals = lent ? td->auxprobs : ownvector(0);
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        double* v = lent && p < td->nbrclusterprobs ? td->clusterprobs[p] : nullptr;
        ginfoat(p).resp = v ? v : ownvector(p + 1);
    }
    noiseprobs = lent && nbrofkmeans < td->nbrclusterprobs ? td->clusterprobs[nbrofkmeans] : nullptr;
}

void ks2indi::equalweights()
{
    const bool noise = noisetype == 1;
    const uint32_t k = nbrgroups + (noise ? 1 : 0);
    const double w = k ? 1.0 / double(k) : 0.0;
    for (uint32_t p = 0; p < nbrgroups; ++p)
        ginfoat(p).weight = w;
    noiseweight = noise ? w : 0.0;
}

// ---- The density pass -------------------------------------------------------------------

void ks2indi::getclosestgroups(objdisttype2* rec, int pass, char single)
{
    if (!gmixfast) {
        chipindi::getclosestgroups(rec, pass, single);
        return;
    }
    attachvectors();
    const uint32_t n = nbrobj;
    const bool noise = noisetype == 1;
    const double oldnoise = noiseweight;
    const double t0 = noiseterm();
    double* total = objtotals;
    memset(total, 0, size_t(n) * sizeof *total);

    // Weighted densities of every cluster (the gene totals gather them).
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        ks2info& c = ginfoat(p);
        double* pk = c.resp;
        const float* line = clusterline(groupat(p).grpnumber, true);
        if (sum1norm && c.weight < 1e-100) {
            memset(pk, 0, size_t(n) * sizeof *pk);
            continue;
        }
        const double lw = std::log(c.weight);
        for (uint32_t o = 0; o < n; ++o) {
            pk[o] = weighted(line[o], lw);
            total[o] += pk[o];
        }
    }

    for (uint32_t o = 0; o < n; ++o)
        total[o] += t0;

    // Soft counts and the new weights.
    double s0 = 0.0;
    if (noise && t0 > 0.0)
        for (uint32_t o = 0; o < n; ++o)
            if (total[o] > 0.0)
                s0 += t0 / total[o];
    // Four clusters' soft counts at a time, each still summed gene by gene
    // in order: their additions overlap instead of waiting on one another.
    double all = noise ? s0 : 0.0;
    for (uint32_t p0 = 0; p0 < nbrgroups; p0 += 4) {
        const uint32_t m = std::min<uint32_t>(4, nbrgroups - p0);
        const double* pk[4];
        double sk[4] = {0.0, 0.0, 0.0, 0.0};
        for (uint32_t i = 0; i < 4; ++i)
            pk[i] = ginfoat(p0 + (i < m ? i : 0)).resp;
        for (uint32_t o = 0; o < n; ++o)
            if (total[o] > 0.0) {
                const double t = total[o];
                sk[0] += pk[0][o] / t;
                sk[1] += pk[1][o] / t;
                sk[2] += pk[2][o] / t;
                sk[3] += pk[3][o] / t;
            }
        for (uint32_t i = 0; i < m; ++i) {
            ginfoat(p0 + i).softcount = sk[i];
            all += sk[i];
        }
    }
    const double f = all > 1e-300 ? 1.0 / all : 1e300;
    noiseweight = s0 * f;
    weightchange = std::fabs(noiseweight - oldnoise);
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        ks2info& c = ginfoat(p);
        double* pk = c.resp;
        const double w = c.weight;
        if (w >= FROZENWEIGHT) {
            c.weight = c.softcount * f;
            const double change = std::fabs(w - c.weight);
            weightchange = change > weightchange ? change : weightchange;
            const double ratio = c.weight / w;
            for (uint32_t o = 0; o < n; ++o)
                pk[o] *= ratio;
        } else {
            memset(pk, 0, size_t(n) * sizeof *pk);
        }
    }

    // Each gene's best and second weighted density, the clusters taken in
    // order; the closest-cluster table holds the runner-up. Gene by gene in
    // registers, without branches the data would mispredict.
    const uint32_t k = nbrgroups;
    thread_local std::vector<const double*> pks;
    thread_local std::vector<uint32_t> gs;
    pks.resize(k);
    gs.resize(k);
    for (uint32_t p = 0; p < k; ++p) {
        pks[p] = ginfoat(p).resp;
        gs[p] = groupat(p).grpnumber;
    }
    for (uint32_t o = 0; o < n; ++o) {
        objdisttype2& r = rec[o];
        double d1 = r.dist, d2 = r.dist2;
        uint32_t g1 = r.grp, g2 = r.grp2;
        bool touched = false;
        for (uint32_t p = 0; p < k; ++p) {
            const double v = pks[p][o];
            const uint32_t g = gs[p];
            const bool first = v > d1;
            const bool second = !first && v > d2;
            d2 = first ? d1 : second ? v : d2;
            g2 = first ? g1 : second ? g : g2;
            d1 = first ? v : d1;
            g1 = first ? g : g1;
            touched = touched || first || second;
        }
        r.dist = d1;
        r.grp = g1;
        r.dist2 = d2;
        r.grp2 = g2;
        if (touched)
            outgid[o] = {d2, g2};
    }
    if (single)
        for (uint32_t o = 0; o < n; ++o) {
            objdisttype2& r = rec[o];
            if (r.grp != objgroup[o]) {
                r.dist2 = r.dist;
                r.grp2 = r.grp;
                outgid[o] = {r.dist, r.grp};
            }
        }
}

void ks2indi::noisestep(objdisttype2* rec, bool single)
{
    const uint32_t noise = groupslots;
    const double t0 = noiseterm();
    for (uint32_t o = 0; o < nbrobj; ++o) {
        objdisttype2& r = rec[o];
        if (single && objgroup[o] == noise) {
            outgid[o] = {r.dist, r.grp};
            continue;
        }
        if (r.dist >= t0) {
            if (r.dist2 < t0) {
                r.dist2 = t0;
                r.grp2 = noise;
                outgid[o] = {t0, noise};
            }
            continue;
        }
        if (!single) {
            r.dist2 = r.dist;
            r.grp2 = r.grp;
            outgid[o] = {r.dist, r.grp};
        } else {
            if (r.grp == objgroup[o]) {
                r.dist2 = t0;
                r.grp2 = noise;
            }
            outgid[o] = {t0, noise};
        }
        r.dist = t0;
        r.grp = noise;
        r.variant = 0;
    }
}

// ---- The fitting ----------------------------------------------------------------------

unsigned ks2indi::dokmeans(unsigned long k, char opt1, char opt2, char central, char keep, char seedsgiven,
                          char keepsingletons, char keepseeds)
{
    if (!gmixcost)
        return chipindi::dokmeans(k, opt1, opt2, central, keep, seedsgiven, keepsingletons, keepseeds);
    acquirethreaddata();
    if (!inkmeans) {
        if (!keep) {
            // A starting partition from the distance k-means on the
            // auxiliary profiles.
            const uint8_t fast = gmixfast, asin = gmixasin;
            const unsigned char arccos = arccospearson;
            gmixfast = gmixasin = 0;
            if (asin)
                arccospearson = 1;
            uncleang2o();
            for (uint32_t o = 0; o < nbrobj; ++o)
                outgid[o] = {double(MISSINGVALUE), NOCLUSTER};
            data2aux();
            chipindi::dokmeans(k, opt1, opt2, central, keep, seedsgiven, keepsingletons, keepseeds);
            gmixfast = fast;
            gmixasin = asin;
            arccospearson = arccos;
            aux2data();
            // No line may keep a distance where densities are expected.
            uncleang2o();
        }
    } else {
        gmixfast = 1;
        uncleang2o();
        for (uint32_t o = 0; o < nbrobj; ++o)
            outgid[o] = {0.0, NOCLUSTER};
        for (uint32_t p = 0; p < nbrgroups; ++p) {
            ks2info& c = ginfoat(p);
            c.varvalid = c.pcavalid = 0;
            c.getvariance();
        }
    }
    keepalive();

    const uint32_t target = inkmeans ? uint32_t(k) : nbrofkmeans;
    uint32_t& s = seedword();
    if (!keepsingletons)
        for (uint32_t p = nbrgroups; p-- > 0;)
            if (groupat(p).grpsize == 1)
                groupat(p).emptyit();
    while (nbrgroups > target)
        groupat(rvrandom(s, nbrgroups)).emptyit();

    bool seeded = false;
    uint32_t* w = wordscratch(4);
    if (nbrgroups < target && nbrobj) {
        uint32_t need = target - nbrgroups;
        if (seedsgiven) {
            if (k < need) {
                wrkwritef("*** SoSo new means ***");
                for (uint32_t i = uint32_t(k); i < need; ++i)
                    w[i] = rvrandom(s, nbrobj);
            }
        } else {
            if (nbrgroups == 0 && farthestkmseeds)
                cwritef(LOGRED, "Data too large for farthest cluster seeds (no SMAT).\n");
            memcpy(w, objorder, size_t(nbrobj) * sizeof *w);
            if (need > nbrobj)
                need = nbrobj;
            for (uint32_t i = 0; i < need; ++i)
                std::swap(w[i], w[i + rvrandom(s, nbrobj - i)]);
        }
        for (uint32_t p = 0; p < nbrgroups; ++p)
            infoat(p).changed = 0;
        bulkmove = 1;
        for (uint32_t i = 0; i < need; ++i) {
            group* g = nextfreegroup();
            if (!g)
                break;
            g->put(w[i]);
        }
        bulkmove = 0;
        for (uint32_t p = 0; p < nbrgroups; ++p)
            if (infoat(p).changed)
                infoat(p).meanfromsums(NORMALIZEDATA ? 0 : 1, true);
        if (keepseeds && nbrofkmeans)
            chipindi::keepseeds(w, std::min(std::min(target, nbrofkmeans), nbrobj));
        seeded = true;
    }

    // Weights: equal for a new start, else the kept ones made to sum to 1.
    const bool noise = noisetype == 1;
    if (!keep || seeded) {
        equalweights();
    } else {
        double sum = noise ? noiseweight : 0.0;
        for (uint32_t p = 0; p < nbrgroups; ++p)
            sum += ginfoat(p).weight;
        if (sum >= 1e-38) {
            for (uint32_t p = 0; p < nbrgroups; ++p)
                ginfoat(p).weight /= sum;
            if (noise)
                noiseweight /= sum;
        } else {
            equalweights();
        }
    }
    attachvectors();
    weightchange = 1.0;

    objdisttype2* rec = odstbuff();
    uint32_t* counts = w;
    const uint32_t noisegroup = groupslots;
    const bool single = inkmeans != 0;
    unsigned passes = 0, unchanged = 0;
    while (passes < GAUSSPASSLIMIT && (unchanged < 2 || weightchange >= WEIGHTCHANGELIMIT)) {
        if (faststop())
            break;
        for (uint32_t o = 0; o < nbrobj; ++o) {
            rec[o] = {0.0, noisegroup, 0.0, noisegroup, 0};
            outgid[o] = {0.0, noisegroup};
        }
        getclosestgroups(rec, int(passes), single ? 1 : 0);
        ++passes;
        if (noise)
            noisestep(rec, single);
        if (single)
            break;
        for (uint32_t p = 0; p < nbrgroups; ++p)
            counts[groupat(p).grpnumber] = 0;
        counts[noisegroup] = 0;
        bool changed = false;
        for (uint32_t o = 0; o < nbrobj; ++o) {
            ++counts[rec[o].grp];
            changed = changed || rec[o].grp != objgroup[o];
        }
        if (changed) {
            assign2closestgroups(rec, counts);
            if (faststop())
                return nbrgroups;
        } else {
            ++unchanged;
        }
    }
    if (passes >= GAUSSPASSLIMIT)
        wrkwritef("LooplimitG%u", GAUSSPASSLIMIT);
    else
        wrkwritef("KMG %u", passes ? passes - 1 : 0);
    return nbrgroups;
}
