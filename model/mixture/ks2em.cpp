// The standard mixture fitting: expectation-maximisation over soft
// responsibilities of every gene, diagonal or full covariances, with the
// uniform noise cluster as a component of fixed density; then every gene
// goes to its most responsible component. The same component densities
// serve the standard variant's criterion.
#include "model/mixture/ks2indi.h"

#include "engine/matrix.h"
#include "engine/report.h"
#include "engine/seam.h"
#include "model/data/dataset.h"
#include "model/data/workdata.h"
#include "model/distance/distance.h"
#include "model/mixture/ks2model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constinit Seam<EMStepWatch> emstepseam("EM step watch", false);
const SeamEnrolment emstepseamenrolment(emstepseam);

constexpr unsigned EMSTEPLIMIT = 300;
constexpr double EMCHANGELIMIT = 1e-5;
// Times the determinant guard of a full covariance may widen its diagonal
// before the minimal model stands in.
constexpr unsigned WIDENLIMIT = 100;
// Genes a block of the diagonal quadratic form.
constexpr uint32_t BLOCK = 256;

double vmin(uint32_t j)
{
    const double t = scalefactor * double(maxminvaldiffs[j]);
    return MINEMVARIANCE * t * t;
}

// The diagonal component's variances with their floors, in place: each at
// least 1% of the largest; when the log-determinant is then at most
// ln(mindetval), each at least v_min,j (which always clears the floor, so
// once is enough). The log-determinant.
double diagonalfloors(float* v, uint32_t d)
{
    float largest = 0.0f;
    for (uint32_t j = 0; j < d; ++j)
        largest = v[j] > largest ? v[j] : largest;
    const float low = 0.01f * largest;
    for (uint32_t j = 0; j < d; ++j)
        if (!(v[j] >= low))
            v[j] = low;
    double logdet = 0.0;
    for (uint32_t j = 0; j < d; ++j)
        logdet += v[j] > 0.0f ? std::log(double(v[j])) : -HUGE_VAL;
    if (logdet > logmindetval)
        return logdet;
    largest = 0.0f;
    for (uint32_t j = 0; j < d; ++j) {
        const float m = float(vmin(j));
        if (!(v[j] >= m))
            v[j] = m;
        largest = v[j] > largest ? v[j] : largest;
    }
    logdet = 0.0;
    for (uint32_t j = 0; j < d; ++j) {
        if (v[j] < 0.01f * largest)
            v[j] = 0.01f * largest;
        logdet += std::log(double(v[j]));
    }
    return logdet;
}

// The task's work space: a variance vector, deviations, and the matrices of
// the full covariance (a copy, its inverse, the inversion's work).
struct emscratch {
    uint32_t n = 0;
    std::vector<float> var;
    std::vector<double> dev, prod, sums, weights;
    double** cov = nullptr;
    double** inv = nullptr;
    double** work = nullptr;

    ~emscratch() { release(); }
    void release()
    {
        matfree(n, cov);
        matfree(n, inv);
        matfree(n, work);
        cov = inv = work = nullptr;
        n = 0;
    }
    void vectors(uint32_t d)
    {
        if (var.size() < d + 1u) {
            var.resize(d + 1u);
            dev.resize(d + 1u);
            prod.resize(d + 1u);
            sums.resize(d + 1u);
            weights.resize(d + 1u);
        }
    }
    bool matrices(uint32_t d)
    {
        if (cov && n >= d)
            return true;
        release();
        n = d;
        cov = matalloc(d);
        inv = matalloc(d);
        work = matalloc(d);
        return cov && inv && work;
    }
};

thread_local emscratch scratch;

// The inverse of a full covariance after the determinant guard: while the
// determinant is at most mindetval, MINEMVARIANCE r_j is added to each
// diagonal entry of `cov` (which keeps the widening). When the guard does not
// settle, the minimal model diag(v_min) stands in (cov keeps its values).
// The log-determinant.
double fullinverse(double** cov, double** inv, double** work, uint32_t d)
{
    double det = matinvert(d, cov, inv, work);
    for (unsigned t = 0; t < WIDENLIMIT && !(det > mindetval && std::isfinite(det)); ++t) {
        for (uint32_t j = 0; j < d; ++j)
            cov[j][j] += MINEMVARIANCE * double(maxminvaldiffs[j]);
        det = matinvert(d, cov, inv, work);
    }
    if (det > mindetval && std::isfinite(det))
        return std::log(det);
    double logdet = 0.0;
    for (uint32_t j = 0; j < d; ++j) {
        for (uint32_t k = 0; k < d; ++k)
            inv[j][k] = 0.0;
        inv[j][j] = 1.0 / vmin(j);
        logdet += std::log(vmin(j));
    }
    return logdet;
}

} // namespace

void setemstepwatch(EMStepWatch* watch) { emstepseam.set(watch); }

// ---- Component densities -----------------------------------------------------------------

namespace {

// Q of every gene under a diagonal component: the sum over the present
// experiments of ((x_j - m_j) s)^2 / v_j; over the column copy of the
// profiles, a block of genes at a time, when no value is missing.
void diagonalq(double* q, const float* m, const float* v, double s, float* const* profiles, uint32_t n)
{
    const uint32_t d = nbrmeasures;
    uint32_t stride = 0;
    const float* columns = nounknownvalues ? workcolumns(profiles, &stride) : nullptr;
    double* c = scratch.weights.data();
    for (uint32_t j = 0; j < d; ++j)
        c[j] = s * s / double(v[j]);
    if (columns) {
        for (uint32_t o0 = 0, nb = 0; o0 < n; o0 += nb) {
            nb = runinpanel(stride, o0, n - o0 < BLOCK ? n - o0 : BLOCK);
            const float* run = columnrun(columns, stride, d, o0);
            double* qb = q + o0;
            for (uint32_t i = 0; i < nb; ++i)
                qb[i] = 0.0;
            for (uint32_t j = 0; j < d; ++j) {
                const float* col = run + size_t(j) * stride;
                const double mj = m[j], cj = c[j];
                for (uint32_t i = 0; i < nb; ++i) {
                    const double e = double(col[i]) - mj;
                    qb[i] += e * e * cj;
                }
            }
        }
        return;
    }
    for (uint32_t o = 0; o < n; ++o) {
        const float* x = profiles[o];
        double sum = 0.0;
        for (uint32_t j = 0; j < d; ++j) {
            if (x[j] == MISSINGVALUE)
                continue;
            const double e = double(x[j]) - double(m[j]);
            sum += e * e * c[j];
        }
        q[o] = sum;
    }
}

// Q of every gene under a full component: d' inv d, d = (x - m) s, a
// missing experiment contributing no deviation.
void fullq(double* q, const float* m, double** inv, double s, float* const* profiles, uint32_t n)
{
    const uint32_t d = nbrmeasures;
    double* dev = scratch.dev.data();
    for (uint32_t o = 0; o < n; ++o) {
        const float* x = profiles[o];
        for (uint32_t j = 0; j < d; ++j)
            dev[j] = x[j] == MISSINGVALUE ? 0.0 : (double(x[j]) - double(m[j])) * s;
        double sum = 0.0;
        for (uint32_t j = 0; j < d; ++j) {
            const double* row = inv[j];
            double r = 0.0;
            for (uint32_t k = 0; k < d; ++k)
                r += row[k] * dev[k];
            sum += dev[j] * r;
        }
        q[o] = sum;
    }
}

} // namespace

void ks2indi::standarddensities(uint32_t p, double* out)
{
    // The standard criterion reads the EM state; a cluster that has none
    // yet takes it from its members first.
    ks2info& c = ginfoat(p);
    if (!c.emvalid)
        emstatefrommembers(false, false);
    const uint32_t d = nbrmeasures, n = nbrobj;
    scratch.vectors(d);
    const double s = gmixasin ? 1.0 : scalefactor;
    float* const* x = wrkdata;
    double logdet;
    if (gmixcorr && c.covariance) {
        if (!scratch.matrices(d)) {
            std::fill(out, out + n, 0.0);
            return;
        }
        matcpy(d, scratch.cov, c.covariance);
        logdet = fullinverse(scratch.cov, scratch.inv, scratch.work, d);
        fullq(out, c.emmeans, scratch.inv, s, x, n);
    } else {
        float* v = scratch.var.data();
        memcpy(v, c.emvariances, d * sizeof *v);
        logdet = diagonalfloors(v, d);
        diagonalq(out, c.emmeans, v, s, x, n);
    }
    const double shift = std::log(c.weight) - logsqrtPiPowD - 0.5 * logdet;
    for (uint32_t o = 0; o < n; ++o)
        out[o] = clampedexp(shift - 0.5 * out[o]);
}

// ---- The EM state ------------------------------------------------------------------------

void ks2indi::emstatefrommembers(bool all, bool weights)
{
    const uint32_t d = nbrmeasures;
    const double s = gmixasin ? 1.0 : scalefactor;
    scratch.vectors(d);
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        ks2info& c = ginfoat(p);
        if (!all && c.emvalid)
            continue;
        const group& g = groupat(p);
        const float* centre = gmixasin && c.mean.asinmean ? c.mean.asinmean : c.mean.mean;
        memcpy(c.emmeans, centre, d * sizeof *c.emmeans);
        if (gmixcorr && c.covariance) {
            c.getcormat(0, nullptr, 0);
        } else {
            double* sum = scratch.sums.data();
            double* count = scratch.weights.data();
            for (uint32_t j = 0; j < d; ++j)
                sum[j] = count[j] = 0.0;
            for (uint32_t k = 0; k < g.grpsize; ++k) {
                const float* x = wrkdata[g.slice[k]];
                for (uint32_t j = 0; j < d; ++j) {
                    if (x[j] == MISSINGVALUE)
                        continue;
                    const double e = (double(x[j]) - double(centre[j])) * s;
                    sum[j] += e * e;
                    count[j] += 1.0;
                }
            }
            // Fewer than two values: 0, which the floors raise.
            for (uint32_t j = 0; j < d; ++j)
                c.emvariances[j] = count[j] > 1.0 ? float(sum[j] / (count[j] - 1.0)) : 0.0f;
        }
        if (weights)
            c.weight = nbrobj ? double(g.grpsize) / double(nbrobj) : 0.0;
        c.emvalid = 1;
    }
}

// ---- The fitting -------------------------------------------------------------------------

unsigned long ks2indi::EM(char mode, char)
{
    return emfit(mode, false);
}

unsigned long ks2indi::EMcorrelated(char mode, char)
{
    return emfit(mode, true);
}

unsigned long ks2indi::emfit(char mode, bool correlated)
{
    acquirethreaddata();
    wrkwritef(correlated ? "EMc<-" : "EM<-");
    const uint32_t n = nbrobj, d = nbrmeasures, k = nbrgroups;
    const bool noise = noisetype;
    bool full = correlated;
    for (uint32_t p = 0; p < k; ++p)
        full = full && ginfoat(p).covariance;
    if (full && !scratch.matrices(d))
        full = false;
    scratch.vectors(d);

    // Set-up: the EM state, the weights, the vectors.
    emstatefrommembers(mode == 0, mode == 2);
    emstartweights(mode == 2);
    attachvectors();
    if (full)
        wrkwritef("EMc loop");

    const double s = gmixasin ? 1.0 : scalefactor;
    unsigned steps = 0;
    bool converged = false;
    while (steps < EMSTEPLIMIT) {
        if (faststop())
            break;
        ++steps;
        emexpect(full, s, steps);
        emresponsibilities();
        const double change = emmeans();
        if (steps == EMSTEPLIMIT || change * scalefactor < EMCHANGELIMIT) {
            converged = true;
            break;
        }
        emspreads(full, s);
        for (uint32_t p = 0; p < k; ++p)
            ginfoat(p).weight /= double(n);
        noiseweight /= double(n);
        keepalive();
        if (noise)
            memset(noiseprobs, 0, size_t(n) * sizeof *noiseprobs);
    }
    if (converged) {
        for (uint32_t p = 0; p < k; ++p)
            ginfoat(p).weight /= double(n);
        noiseweight /= double(n);
    }
    if (!noise)
        noiseweight = 0.0;
    wrkwritef(correlated ? "EMc->" : "EM->");
    if (steps == 0 || (!converged && faststop())) {
        eval(255);
        return nbrgroups;
    }
    emassign();
    eval(255);
    wrkwritef(correlated ? "EMc %3u" : "EM %3u", steps);
    return nbrgroups;
}

// The starting weights: with shares, those the clusters had, rescaled to
// one with the noise's; otherwise (or when none has any) equal ones.
void ks2indi::emstartweights(bool shares)
{
    const uint32_t k = nbrgroups;
    const bool noise = noisetype;
    if (!shares) {
        equalweights();
        return;
    }
    double sum = noise ? noiseweight : 0.0;
    for (uint32_t p = 0; p < k; ++p)
        sum += ginfoat(p).weight;
    if (sum > 0.0) {
        for (uint32_t p = 0; p < k; ++p)
            ginfoat(p).weight /= sum;
        if (noise)
            noiseweight /= sum;
    } else {
        equalweights();
    }
}

// E-step: each component's weighted densities of the genes, then the
// noise's, and each gene's total.
void ks2indi::emexpect(bool full, double s, unsigned step)
{
    const uint32_t n = nbrobj, d = nbrmeasures, k = nbrgroups;
    const bool noise = noisetype;
    double* total = objtotals;
    float* const* x = wrkdata;
    memset(total, 0, size_t(n) * sizeof *total);
    for (uint32_t p = 0; p < k; ++p) {
        ks2info& c = ginfoat(p);
        double* r = c.resp;
        double logdet;
        if (full) {
            logdet = fullinverse(c.covariance, c.inversecov, scratch.work, d);
            fullq(r, c.emmeans, c.inversecov, s, x, n);
        } else {
            logdet = diagonalfloors(c.emvariances, d);
            diagonalq(r, c.emmeans, c.emvariances, s, x, n);
        }
        const double shift = std::log(c.weight) - logsqrtPiPowD - 0.5 * logdet;
        for (uint32_t o = 0; o < n; ++o) {
            r[o] = clampedexp(shift - 0.5 * r[o]);
            total[o] += r[o];
        }
    }
    const double t0 = noise ? noiseweight * noisedensity : 0.0;
    if (noise)
        for (uint32_t o = 0; o < n; ++o) {
            noiseprobs[o] = t0;
            total[o] += t0;
        }
    if (!emstepseam.atdefault()) {
        const double empty = -1e30 / double(n ? n : 1);
        double l = 0.0;
        for (uint32_t o = 0; o < n; ++o)
            l += total[o] > 0.0 ? std::log(total[o]) : empty;
        emstepseam->step(*this, step, l);
    }
}

// Responsibilities from the densities, and each component's soft count as
// its weight.
void ks2indi::emresponsibilities()
{
    const uint32_t n = nbrobj, k = nbrgroups;
    const double* total = objtotals;
    for (uint32_t p = 0; p < k; ++p) {
        ks2info& c = ginfoat(p);
        double* r = c.resp;
        double sk = 0.0;
        for (uint32_t o = 0; o < n; ++o) {
            r[o] = total[o] > 0.0 ? r[o] / total[o] : 0.0;
            sk += r[o];
        }
        c.softcount = c.weight = sk;
    }
    if (noisetype) {
        double* noiser = noiseprobs;
        double s0 = 0.0;
        for (uint32_t o = 0; o < n; ++o) {
            noiser[o] = total[o] > 0.0 ? noiser[o] / total[o] : 0.0;
            s0 += noiser[o];
        }
        noiseweight = s0;
    }
}

namespace {

// Per experiment, the sum of term(w, v, j) over the genes with a present
// value v[j] and a responsibility w > 0, and the sum of those w; rowof(o)
// is gene o's values. Nothing is summed for a component without weight.
template <class Row, class Term>
void weightedsums(const double* r, double componentweight, uint32_t n, uint32_t d, Row rowof, Term term,
                  double* sum, double* weight)
{
    for (uint32_t j = 0; j < d; ++j)
        sum[j] = weight[j] = 0.0;
    if (!(componentweight > 0.0))
        return;
    for (uint32_t o = 0; o < n; ++o) {
        const double w = r[o];
        if (w == 0.0)
            continue;
        const float* v = rowof(o);
        for (uint32_t j = 0; j < d; ++j)
            if (v[j] != MISSINGVALUE) {
                sum[j] += term(w, v, j);
                weight[j] += w;
            }
    }
}

} // namespace

// Means, in the working values; the largest change in units of the
// experiments' ranges.
double ks2indi::emmeans()
{
    const uint32_t n = nbrobj, d = nbrmeasures, k = nbrgroups;
    double change = 0.0;
    for (uint32_t p = 0; p < k; ++p) {
        ks2info& c = ginfoat(p);
        double* sum = scratch.sums.data();
        double* weight = scratch.weights.data();
        weightedsums(
            c.resp, c.weight, n, d, [](uint32_t o) { return objdata[o]->data; },
            [](double w, const float* v, uint32_t j) { return w * double(v[j]); }, sum, weight);
        for (uint32_t j = 0; j < d; ++j) {
            double m = weight[j] > 0.0 ? sum[j] / weight[j] : 0.0;
            if (gmixasin)
                m = std::asin(std::clamp(m, -1.0, 1.0));
            const double r = maxminvaldiffs[j];
            if (r > 0.0)
                change = std::max(change, std::fabs(m - double(c.emmeans[j])) / r);
            c.emmeans[j] = float(m);
        }
    }
    return change;
}

// Variances (or covariances) about the new means.
void ks2indi::emspreads(bool full, double s)
{
    const uint32_t n = nbrobj, d = nbrmeasures, k = nbrgroups;
    float* const* x = wrkdata;
    for (uint32_t p = 0; p < k; ++p) {
        ks2info& c = ginfoat(p);
        const double* r = c.resp;
        const float* m = c.emmeans;
        if (!full) {
            double* sum = scratch.sums.data();
            double* weight = scratch.weights.data();
            weightedsums(
                r, c.weight, n, d, [x](uint32_t o) { return x[o]; },
                [m, s](double w, const float* v, uint32_t j) {
                    const double e = (double(v[j]) - double(m[j])) * s;
                    return w * e * e;
                },
                sum, weight);
            for (uint32_t j = 0; j < d; ++j)
                c.emvariances[j] = weight[j] > 0.0 ? float(sum[j] / weight[j]) : 0.0f;
            continue;
        }
        double* dev = scratch.dev.data();
        double** cov = c.covariance;
        for (uint32_t j = 0; j < d; ++j)
            std::fill(cov[j], cov[j] + d, 0.0);
        if (!(c.weight > 0.0))
            continue;
        for (uint32_t o = 0; o < n; ++o) {
            const double w = r[o];
            if (w == 0.0)
                continue;
            const float* v = x[o];
            for (uint32_t j = 0; j < d; ++j)
                dev[j] = v[j] == MISSINGVALUE ? 0.0 : (double(v[j]) - double(m[j])) * s;
            for (uint32_t j = 0; j < d; ++j) {
                const double wj = w * dev[j];
                double* row = cov[j];
                for (uint32_t l = j; l < d; ++l)
                    row[l] += wj * dev[l];
            }
        }
        for (uint32_t j = 0; j < d; ++j)
            for (uint32_t l = j; l < d; ++l)
                cov[l][j] = cov[j][l] /= c.weight;
    }
}

// Every gene aims at its most responsible component, or the noise cluster
// when that responsibility is below the noise's; a gene that no component
// explains stays where it is.
void ks2indi::emassign()
{
    const uint32_t n = nbrobj, k = nbrgroups;
    const bool noise = noisetype;
    const uint32_t noisegroup = groupslots;
    uint32_t* target = wordscratch(3);
    uint32_t* counts = wordscratch(4);
    for (uint32_t p = 0; p < k; ++p)
        counts[groupat(p).grpnumber] = 0;
    counts[noisegroup] = 0;
    for (uint32_t o = 0; o < n; ++o) {
        double best = 0.0;
        uint32_t t = objgroup[o];
        for (uint32_t p = 0; p < k; ++p) {
            const double r = ginfoat(p).resp[o];
            if (r > best) {
                best = r;
                t = groupat(p).grpnumber;
            }
        }
        if (noise && best < noiseprobs[o])
            t = noisegroup;
        target[o] = t;
        ++counts[t];
    }
    for (uint32_t p = 0; p < k; ++p)
        ginfoat(p).emvalid = 1;

    // Passes until every gene is home. A gene whose cluster it is the last
    // member of waits while that cluster is itself aimed at, so that the
    // cluster keeps its component; genes that only wait for each other stay.
    bulkbegin();
    for (bool away = true; away;) {
        away = false;
        unsigned moved = 0;
        for (uint32_t o = 0; o < n; ++o) {
            const uint32_t t = target[o], from = objgroup[o];
            if (from == t)
                continue;
            if (from != noisegroup && grouptab[from].grpsize <= 1 && counts[from] > 0) {
                away = true;
                continue;
            }
            grouptab[t].put(o);
            ++moved;
        }
        if (moved == 0)
            break;
    }
    bulkend();
}
