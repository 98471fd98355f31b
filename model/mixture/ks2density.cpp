#include "model/mixture/ks2density.h"

#include "engine/matrix.h"
#include "engine/parallel.h"
#include "engine/report.h"
#include "model/data/dataset.h"
#include "model/data/workdata.h"
#include "model/distance/distance.h"
#include "model/mixture/ks2model.h"

#include <algorithm>
#include <cmath>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr double PI = 3.141592653589793;
const double LN2PI = std::log(2.0 * PI);

// The scratch of the full-covariance form: the deviation and product
// vectors and, for genes with missing values, the reduced matrices; one set
// per task, grown with D (densities never allocate once it is large enough).
struct fullscratch {
    uint32_t n = 0;
    std::vector<double> d, prod;
    double** reduced = nullptr;
    double** inverse = nullptr;
    double** work = nullptr;

    ~fullscratch() { release(); }
    void release()
    {
        matfree(n, reduced);
        matfree(n, inverse);
        matfree(n, work);
        reduced = inverse = work = nullptr;
    }
    void size(uint32_t dims)
    {
        if (d.size() < dims + 1u) {
            d.resize(dims + 1u);
            prod.resize(dims + 1u);
        }
    }
    bool matrices(uint32_t dims)
    {
        if (reduced && n >= dims)
            return true;
        release();
        n = dims;
        reduced = matalloc(dims);
        inverse = matalloc(dims);
        work = matalloc(dims);
        return reduced && inverse && work;
    }
};

thread_local fullscratch scratch;

// One experiment's share of the quadratic form; the line and the one-by-one
// forms use this same expression, so they agree bit for bit.
inline double term(float x, float m, double s, float v)
{
    const double d = (double(x) - double(m)) * s;
    return d * d / double(v);
}

// ln of (k)(k - 1)(k - 2)... down to the last factor above 1, each factor
// rounded to single precision before the test.
double logfactorial(double k)
{
    // Beyond single precision's integers the factors could no longer be
    // told apart: the same sum in closed form, ln G(k + 1) - ln G(k - m + 1)
    // with m the number of factors.
    if (k > 1e6) {
        const double m = std::ceil(k - 1.0);
        return std::lgamma(k + 1.0) - std::lgamma(k - m + 1.0);
    }
    double f = 0.0;
    for (double t = k; float(t) > 1.0f; t -= 1.0)
        f += std::log(t);
    return f;
}

} // namespace

double unitnspheresurface(unsigned int n)
{
    if (n < 2)
        return 1.0;
    if (n == 2)
        return 2.0 * PI;
    if (n == 3)
        return 4.0 * PI;
    double p = 1.0;
    double result;
    if (n % 2) {
        for (unsigned k = 3; k <= n - 2; k += 2)
            p *= k;
        result = std::exp(double((n + 1) / 2) * std::log(2.0)) * std::exp(double((n - 1) / 2) * std::log(PI)) / p;
    } else {
        const unsigned m = n / 2;
        for (unsigned k = 2; k + 1 <= m; ++k)
            p *= k;
        result = 2.0 * std::exp(double(m) * std::log(PI)) / p;
    }
    // From about 300 dimensions the product overflows while the surface is
    // still representable: 2 pi^(n/2) / G(n/2) in logarithms then.
    if (!std::isfinite(p))
        result = std::exp(std::log(2.0) + 0.5 * n * std::log(PI) - std::lgamma(0.5 * n));
    return result;
}

void getgaussproba(float& out, const float* mean, double lognorm, const float* var, const float* x)
{
    const uint32_t d = nbrmeasures;
    const double s = scalefactor;
    double q = 0.0;
    if (nounknownvalues) {
        for (uint32_t j = 0; j < d; ++j)
            q += term(x[j], mean[j], s, var[j]);
        out = float(-0.5 * q - lognorm);
        return;
    }
    uint32_t missing = 0;
    double logdet = 0.0;
    for (uint32_t j = 0; j < d; ++j) {
        if (x[j] == MISSINGVALUE || mean[j] == MISSINGVALUE) {
            ++missing;
            continue;
        }
        q += term(x[j], mean[j], s, var[j]);
        logdet += std::log(double(var[j]));
    }
    if (missing == 0)
        out = float(-0.5 * q - lognorm);
    else
        out = float(-0.5 * q - 0.5 * (double(d - missing) * LN2PI + logdet));
}

void getgaussproba(float& out, const float* mean, double lognorm, double** cov, double** inv, const float* x,
                   const float*)
{
    const uint32_t d = nbrmeasures;
    const double s = scalefactor;
    fullscratch& w = scratch;
    w.size(d);
    bool complete = true;
    if (!nounknownvalues)
        for (uint32_t j = 0; j < d && complete; ++j)
            complete = x[j] != MISSINGVALUE && mean[j] != MISSINGVALUE;
    if (complete) {
        for (uint32_t j = 0; j < d; ++j)
            w.d[j] = (double(x[j]) - double(mean[j])) * s;
        matmult(d, inv, w.d.data(), w.prod.data());
        double q;
        matmult(d, w.d.data(), w.prod.data(), &q);
        out = float(-0.5 * q - lognorm);
        return;
    }
    if (!w.matrices(d)) {
        out = -600.0f;
        return;
    }
    matcpy(d, w.reduced, cov);
    uint32_t n = d;
    for (uint32_t j = d; j-- > 0;)
        if (x[j] == MISSINGVALUE || mean[j] == MISSINGVALUE)
            matwipecolrow(n--, w.reduced, j);
    uint32_t k = 0;
    for (uint32_t j = 0; j < d; ++j)
        if (x[j] != MISSINGVALUE && mean[j] != MISSINGVALUE)
            w.d[k++] = (double(x[j]) - double(mean[j])) * s;
    const double det = matinvert(n, w.reduced, w.inverse, w.work);
    if (det < 1e-150) {
        wrkwritef("%uD det %g", n, det);
        out = -600.0f;
        return;
    }
    matmult(n, w.inverse, w.d.data(), w.prod.data());
    double q;
    matmult(n, w.d.data(), w.prod.data(), &q);
    out = float(-0.5 * q - lognorm);
}

void getpoissonproba(float& out, const float* mean, double f, const float*, const float* x)
{
    const uint32_t d = nbrmeasures;
    double sum = 0.0;
    for (uint32_t j = 0; j < d; ++j) {
        // A missing count tells nothing (it would make a factorial of 1e30 terms).
        if (x[j] == MISSINGVALUE || mean[j] == MISSINGVALUE)
            continue;
        double lambda = double(mean[j]) * f;
        if (lambda < MINEMVARIANCE)
            lambda = MINEMVARIANCE;
        const double k = double(x[j]) * f;
        sum += k * std::log(lambda) - lambda - logfactorial(k);
    }
    out = float(sum);
}

namespace {

// Adds one measure's terms to a block's sums. Each gene's sum keeps its own
// order, so the wider vectors give the same bits; no fused multiply-add is
// enabled in either version.
KV_WIDEVECTORS void addterms(double* q, const float* col, uint32_t nb, float m, double s, float v)
{
    for (uint32_t i = 0; i < nb; ++i)
        q[i] += term(col[i], m, s, v);
}

using termsfn = void (*)(double*, const float*, uint32_t, float, double, float);

#if defined(__x86_64__)
// The same terms eight at a time, where the processor divides eight doubles
// in about the time it divides four: the same operations in the same order.
__attribute__((target("avx512f"))) void addtermswide(double* q, const float* col, uint32_t nb, float m, double s,
                                                     float v)
{
    const __m512d mm = _mm512_set1_pd(double(m)), ss = _mm512_set1_pd(s), vv = _mm512_set1_pd(double(v));
    uint32_t i = 0;
    for (; i + 8 <= nb; i += 8) {
        const __m512d d = _mm512_mul_pd(_mm512_sub_pd(_mm512_maskz_cvtps_pd(__mmask8(0xFF), _mm256_loadu_ps(col + i)), mm), ss);
        _mm512_storeu_pd(q + i, _mm512_add_pd(_mm512_loadu_pd(q + i), _mm512_div_pd(_mm512_mul_pd(d, d), vv)));
    }
    for (; i < nb; ++i)
        q[i] += term(col[i], m, s, v);
}

termsfn termadder()
{
    static const termsfn f = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") ? termsfn(addtermswide) : termsfn(addterms);
    }();
    return f;
}
#else
termsfn termadder()
{
    return addterms;
}
#endif

} // namespace

namespace {

constexpr uint32_t BLOCK = 256;

// Genes per part: about 32k terms, whole blocks.
size_t linegrain(uint32_t d)
{
    return BLOCK * std::max<size_t>(1, (size_t(1) << 15) / (size_t(d ? d : 1) * BLOCK));
}

// Genes b..e-1 of one line from the column copy, block by block, the
// measures in the same order as one by one: each gene's sum is formed
// exactly as getgaussproba forms it, whichever part it falls in.
void lineblocks(float* out, const float* mean, double lognorm, const float* var, const float* columns,
                uint32_t stride, size_t b, size_t e)
{
    const uint32_t d = nbrmeasures;
    const double s = scalefactor;
    double q[BLOCK];
    const termsfn add = termadder();
    for (size_t o0 = b; o0 < e;) {
        const uint32_t nb = runinpanel(stride, o0, e - o0 < BLOCK ? e - o0 : BLOCK);
        const float* run = columnrun(columns, stride, d, o0);
        for (uint32_t i = 0; i < nb; ++i)
            q[i] = 0.0;
        for (uint32_t j = 0; j < d; ++j)
            add(q, run + size_t(j) * stride, nb, mean[j], s, var[j]);
        for (uint32_t i = 0; i < nb; ++i)
            out[o0 + i] = float(-0.5 * q[i] - lognorm);
        o0 += nb;
    }
}

} // namespace

void getgaussline(float* out, const float* mean, double lognorm, const float* var, float* const* profiles,
                  uint32_t n, const float* columns, uint32_t stride, bool onlymarked)
{
    const size_t grain = linegrain(nbrmeasures);
    if (onlymarked || !columns || !nounknownvalues) {
        parallelparts(n, grain, [&](size_t b, size_t e, size_t) {
            for (size_t o = b; o < e; ++o)
                if (!onlymarked || out[o] == MISSINGVALUE)
                    getgaussproba(out[o], mean, lognorm, var, profiles[o]);
        });
        return;
    }
    parallelparts(n, grain, [&](size_t b, size_t e, size_t) {
        lineblocks(out, mean, lognorm, var, columns, stride, b, e);
    });
}

void getgausslines(float* const* out, const float* const* means, const double* lognorms, const float* const* vars,
                   uint32_t count, uint32_t n, const float* columns, uint32_t stride)
{
    // One loop for all the lines: a part is a stretch of genes of one line.
    const size_t grain = linegrain(nbrmeasures);
    const size_t parts = partcount(n, grain);
    parallelparts(parts * count, 1, [&](size_t b, size_t, size_t) {
        const size_t line = b / parts, part = b % parts;
        const size_t e = std::min<size_t>(n, (part + 1) * grain);
        lineblocks(out[line], means[line], lognorms[line], vars[line], columns, stride, part * grain, e);
    });
}
