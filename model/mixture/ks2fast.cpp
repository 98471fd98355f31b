// The fast mixture fitting: the cache lines of ln component densities, the
// density pass with its weight update, and the classification EM that
// moves genes to their most probable component or to the noise cluster.
#include "model/mixture/ks2indi.h"

#include "engine/kvalloc.h"
#include "engine/parallel.h"
#include "engine/report.h"
#include "engine/rvrandom.h"
#include "model/data/workdata.h"
#include "model/distance/distance.h"
#include "model/instance/params.h"
#include "model/mixture/ks2density.h"
#include "model/mixture/ks2exp.h"
#include "model/mixture/ks2instance.h"
#include "model/mixture/ks2model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Genes a part of the density pass takes: blocks of them stay in the
// first-level cache with all their clusters' values.
constexpr size_t GENES = 256;

// Each gene's share t_p / T of its total (0 where T is not positive), for a
// block of genes of one cluster.
void shares(double* q, const double* pk, const double* total, size_t nb)
{
    for (size_t o = 0; o < nb; ++o) {
        const double t = total[o];
        q[o] = t > 0.0 ? pk[o] / t : 0.0;
    }
}

// One cluster's responsibilities of a block of genes scaled by `ratio`
// (zeroed when frozen), then weighed against each gene's best and second so
// far: the same choices as one gene at a time.
void rankblock(double* pk, size_t nb, double ratio, bool frozen, uint64_t g, double* d1, double* d2, uint64_t* g1,
               uint64_t* g2, uint64_t* touched)
{
    for (size_t o = 0; o < nb; ++o) {
        const double v = frozen ? 0.0 : pk[o] * ratio;
        pk[o] = v;
        const bool first = v > d1[o];
        const bool second = !first && v > d2[o];
        d2[o] = first ? d1[o] : second ? v : d2[o];
        g2[o] = first ? g1[o] : second ? g : g2[o];
        d1[o] = first ? v : d1[o];
        g1[o] = first ? g : g1[o];
        touched[o] |= uint64_t(first || second);
    }
}

#if defined(__x86_64__)
// The same two, four genes at a time: the same divisions and products, the
// choices made by masks instead of branches the data would mispredict.
__attribute__((target("avx2"))) void sharesfour(double* q, const double* pk, const double* total, size_t nb)
{
    size_t o = 0;
    for (; o + 4 <= nb; o += 4) {
        const __m256d t = _mm256_loadu_pd(total + o);
        const __m256d positive = _mm256_cmp_pd(t, _mm256_setzero_pd(), _CMP_GT_OQ);
        const __m256d d = _mm256_blendv_pd(_mm256_set1_pd(1.0), t, positive);
        _mm256_storeu_pd(q + o, _mm256_and_pd(_mm256_div_pd(_mm256_loadu_pd(pk + o), d), positive));
    }
    shares(q + o, pk + o, total + o, nb - o);
}

__attribute__((target("avx2"))) void rankfour(double* pk, size_t nb, double ratio, bool frozen, uint64_t g,
                                              double* d1, double* d2, uint64_t* g1, uint64_t* g2,
                                              uint64_t* touched)
{
    const __m256d r = _mm256_set1_pd(ratio);
    const __m256d gv = _mm256_castsi256_pd(_mm256_set1_epi64x(int64_t(g)));
    size_t o = 0;
    for (; o + 4 <= nb; o += 4) {
        const __m256d v = frozen ? _mm256_setzero_pd() : _mm256_mul_pd(_mm256_loadu_pd(pk + o), r);
        _mm256_storeu_pd(pk + o, v);
        const __m256d a1 = _mm256_loadu_pd(d1 + o), a2 = _mm256_loadu_pd(d2 + o);
        const __m256d h1 = _mm256_loadu_pd(reinterpret_cast<const double*>(g1 + o));
        const __m256d h2 = _mm256_loadu_pd(reinterpret_cast<const double*>(g2 + o));
        const __m256d first = _mm256_cmp_pd(v, a1, _CMP_GT_OQ);
        const __m256d second = _mm256_andnot_pd(first, _mm256_cmp_pd(v, a2, _CMP_GT_OQ));
        _mm256_storeu_pd(d2 + o, _mm256_blendv_pd(_mm256_blendv_pd(a2, v, second), a1, first));
        _mm256_storeu_pd(reinterpret_cast<double*>(g2 + o),
                         _mm256_blendv_pd(_mm256_blendv_pd(h2, gv, second), h1, first));
        _mm256_storeu_pd(d1 + o, _mm256_blendv_pd(a1, v, first));
        _mm256_storeu_pd(reinterpret_cast<double*>(g1 + o), _mm256_blendv_pd(h1, gv, first));
        const __m256i hit = _mm256_castpd_si256(_mm256_or_pd(first, second));
        const __m256i was = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(touched + o));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(touched + o),
                            _mm256_or_si256(was, _mm256_and_si256(hit, _mm256_set1_epi64x(1))));
    }
    rankblock(pk + o, nb - o, ratio, frozen, g, d1 + o, d2 + o, g1 + o, g2 + o, touched + o);
}

bool widegenes()
{
    static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return have;
}
#else
constexpr bool widegenes()
{
    return false;
}
#endif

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
    // The diagonal lines of clusters with two genes or more go together.
    uint32_t stride = 0;
    const float* columns = workcolumns(wrkdata, &stride);
    const bool together = columns && nounknownvalues && !sum1norm;
    thread_local std::vector<float*> outs;
    thread_local std::vector<const float*> means, vars;
    thread_local std::vector<double> norms;
    outs.clear();
    means.clear();
    vars.clear();
    norms.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t g = groups[i];
        if (!together || grouptab[g].grpsize < 2) {
            g2ofill(g, lines[i], false);
            continue;
        }
        ks2info& c = ginfo(g);
        if (!c.varvalid)
            c.getvariance();
        if (gmixcorr && c.covariance) {
            g2ofill(g, lines[i], false);
            continue;
        }
        outs.push_back(lines[i]);
        means.push_back(gmixasin && c.mean.asinmean ? c.mean.asinmean : c.mean.mean);
        vars.push_back(c.variances);
        norms.push_back(c.lognorm);
    }
    if (!outs.empty())
        getgausslines(outs.data(), means.data(), norms.data(), vars.data(), uint32_t(outs.size()), nbrobj, columns,
                      stride);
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
    const bool noise = noisetype;
    const uint32_t k = nbrgroups + (noise ? 1 : 0);
    const double w = k ? 1.0 / double(k) : 0.0;
    for (uint32_t p = 0; p < nbrgroups; ++p)
        ginfoat(p).weight = w;
    noiseweight = noise ? w : 0.0;
}

// ---- The density pass -------------------------------------------------------------------

void ks2indi::collectlines(const float** lines)
{
    const uint32_t k = nbrgroups;
    thread_local std::vector<uint32_t> gs;
    thread_local std::vector<float> own;
    gs.resize(k);
    for (uint32_t p = 0; p < k; ++p)
        gs[p] = groupat(p).grpnumber;
    const bool cached = g2obuff && g2obuff->size >= nbrobj;
    if (cached)
        g2obuff->CG2Onicelines(gs.data(), k, this);
    for (uint32_t p = 0; p < k; ++p) {
        const float* line = clusterline(gs[p], true);
        // A shared stand-in line (no cache, a full cache, a lone gene) holds
        // this cluster's values only until the next cluster's: a copy.
        if (!cached || g2obuff->lineof(gs[p]) != line) {
            if (own.size() < size_t(k) * nbrobj)
                own.resize(size_t(k) * nbrobj);
            float* copy = own.data() + size_t(p) * nbrobj;
            memcpy(copy, line, size_t(nbrobj) * sizeof *copy);
            line = copy;
        }
        lines[p] = line;
    }
}

// Per cluster: its line, ln of its weight, whether it is left out or
// frozen, its weight's ratio, its responsibilities and group number; per
// cluster and gene, the shares, and per gene the noise's. The task's own
// vectors, handed out as plain pointers: the work threads must reach this
// task's, not their own (which would be empty).
struct ks2fastscratch {
    const float** lines;
    double* lws;
    double* ratios;
    double* quotients;
    double* noisequotients;
    uint8_t* out;
    uint8_t* frozen;
    double** pks;
    uint32_t* gs;
};

namespace {

ks2fastscratch fastscratchfor(uint32_t k, uint32_t n)
{
    thread_local std::vector<const float*> linesv;
    thread_local std::vector<double> lwsv, ratiosv, quotientsv, noisequotientsv;
    thread_local std::vector<uint8_t> outv, frozenv;
    thread_local std::vector<double*> pksv;
    thread_local std::vector<uint32_t> gsv;
    linesv.resize(k);
    lwsv.resize(k);
    ratiosv.resize(k);
    outv.resize(k);
    frozenv.resize(k);
    pksv.resize(k);
    gsv.resize(k);
    quotientsv.resize(size_t(k) * n);
    noisequotientsv.resize(n);
    return {linesv.data(), lwsv.data(),    ratiosv.data(), quotientsv.data(), noisequotientsv.data(),
            outv.data(),   frozenv.data(), pksv.data(),    gsv.data()};
}

// Gene by gene, over the work threads: the weighted densities in cluster
// order and their total (with the noise term t0), then each one's share of
// the total. The sums over the genes stay in gene order after it.
void densityshares(const ks2fastscratch& sc, double* total, double t0, bool noise, uint32_t n, uint32_t k, size_t grain)
{
    const auto share = widegenes() ? sharesfour : shares;
    parallelparts(n, grain, [&](size_t b, size_t e, size_t) {
        for (size_t o = b; o < e; ++o)
            total[o] = 0.0;
        for (uint32_t p = 0; p < k; ++p) {
            double* pk = sc.pks[p];
            if (sc.out[p]) {
                for (size_t o = b; o < e; ++o)
                    pk[o] = 0.0;
                continue;
            }
            const float* line = sc.lines[p];
            const double lw = sc.lws[p];
            clampedexpline(pk + b, line + b, lw, e - b);
            for (size_t o = b; o < e; ++o)
                total[o] += pk[o];
        }
        for (size_t o = b; o < e; ++o)
            total[o] += t0;
        for (uint32_t p = 0; p < k; ++p)
            share(sc.quotients + size_t(p) * n + b, sc.pks[p] + b, total + b, e - b);
        if (noise && t0 > 0.0)
            for (size_t o = b; o < e; ++o)
                sc.noisequotients[o] = total[o] > 0.0 ? t0 / total[o] : 0.0;
    });
}

} // namespace

// Soft counts and the new weights from the shares; the largest change of a
// weight (the noise's among them) into weightchange, each cluster's ratio
// of new to old weight, and which weights are frozen.
void ks2indi::fastweights(const ks2fastscratch& sc, const double* total, double t0, double oldnoise)
{
    const uint32_t n = nbrobj, k = nbrgroups;
    const bool noise = noisetype;
    double s0 = 0.0;
    if (noise && t0 > 0.0)
        for (uint32_t o = 0; o < n; ++o)
            if (total[o] > 0.0)
                s0 += sc.noisequotients[o];
    thread_local std::vector<double> sk;
    sk.assign(k, 0.0);
    for (uint32_t o = 0; o < n; ++o)
        if (total[o] > 0.0) {
            for (uint32_t p = 0; p < k; ++p)
                sk[p] += sc.quotients[size_t(p) * n + o];
        }
    double all = noise ? s0 : 0.0;
    for (uint32_t p = 0; p < k; ++p) {
        ginfoat(p).softcount = sk[p];
        all += sk[p];
    }
    const double f = all > 1e-300 ? 1.0 / all : 1e300;
    noiseweight = s0 * f;
    weightchange = std::fabs(noiseweight - oldnoise);
    for (uint32_t p = 0; p < k; ++p) {
        ks2info& c = ginfoat(p);
        const double w = c.weight;
        sc.frozen[p] = !(w >= FROZENWEIGHT);
        if (sc.frozen[p])
            continue;
        c.weight = c.softcount * f;
        const double change = std::fabs(w - c.weight);
        weightchange = change > weightchange ? change : weightchange;
        sc.ratios[p] = c.weight / w;
    }
}

// Gene by gene again: the responsibilities scaled to the new weights, then
// each gene's best and second weighted density, the clusters taken in
// order; the closest-cluster table holds the runner-up. In registers,
// without branches the data would mispredict.
void ks2indi::fastranks(const ks2fastscratch& sc, objdisttype2* rec, char single, size_t grain)
{
    const uint32_t n = nbrobj, k = nbrgroups;
    const auto rank = widegenes() ? rankfour : rankblock;
    parallelparts(n, grain, [&](size_t b0, size_t e0, size_t) {
        for (size_t b = b0; b < e0; b += GENES) {
            const size_t e = std::min(e0, b + GENES);
            double d1[GENES], d2[GENES];
            uint64_t g1[GENES], g2[GENES], touched[GENES];
            const size_t nb = e - b;
            for (size_t i = 0; i < nb; ++i) {
                const objdisttype2& r = rec[b + i];
                d1[i] = r.dist;
                d2[i] = r.dist2;
                g1[i] = r.grp;
                g2[i] = r.grp2;
                touched[i] = 0;
            }
            for (uint32_t p = 0; p < k; ++p)
                rank(sc.pks[p] + b, nb, sc.ratios[p], sc.frozen[p] != 0, sc.gs[p], d1, d2, g1, g2, touched);
            for (size_t i = 0; i < nb; ++i) {
                const size_t o = b + i;
                objdisttype2& r = rec[o];
                r.dist = d1[i];
                r.grp = uint32_t(g1[i]);
                r.dist2 = d2[i];
                r.grp2 = uint32_t(g2[i]);
                if (touched[i])
                    outgid[o] = {r.dist2, r.grp2};
                if (single && r.grp != objgroup[o]) {
                    r.dist2 = r.dist;
                    r.grp2 = r.grp;
                    outgid[o] = {r.dist, r.grp};
                }
            }
        }
    });
}

void ks2indi::getclosestgroups(objdisttype2* rec, int pass, char single)
{
    if (!gmixfast) {
        chipindi::getclosestgroups(rec, pass, single);
        return;
    }
    attachvectors();
    const uint32_t n = nbrobj;
    const uint32_t k = nbrgroups;
    const bool noise = noisetype;
    const double oldnoise = noiseweight;
    const double t0 = noiseterm();
    double* total = objtotals;

    const ks2fastscratch sc = fastscratchfor(k, n);
    collectlines(sc.lines);
    for (uint32_t p = 0; p < k; ++p) {
        ks2info& c = ginfoat(p);
        sc.pks[p] = c.resp;
        sc.gs[p] = groupat(p).grpnumber;
        sc.out[p] = sum1norm && c.weight < 1e-100;
        sc.lws[p] = sc.out[p] ? 0.0 : std::log(c.weight);
    }
    // A part's work is worth handing to another thread: some 16k pairs of
    // gene and cluster, in whole blocks.
    const size_t grain = GENES * std::max<size_t>(1, (size_t(1) << 14) / (GENES * std::max<uint32_t>(k, 1)));
    densityshares(sc, total, t0, noise, n, k, grain);
    fastweights(sc, total, t0, oldnoise);
    fastranks(sc, rec, single, grain);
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
            {
                // The arc cosine under the arc-sine transform, for this
                // job's distances alone.
                const arccosform form(asin || arccosnow());
                gmixfast = gmixasin = 0;
                uncleang2o();
                for (uint32_t o = 0; o < nbrobj; ++o)
                    outgid[o] = {double(MISSINGVALUE), NOCLUSTER};
                data2aux();
                chipindi::dokmeans(k, opt1, opt2, central, keep, seedsgiven, keepsingletons, keepseeds);
                gmixfast = fast;
                gmixasin = asin;
            }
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
                cwritef(loglevel::warning, "Data too large for farthest cluster seeds (no SMAT).\n");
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
    const bool noise = noisetype;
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
