#include "model/distance/distance.h"

#include "engine/parallel.h"
#include "model/data/dataset.h"
#include "model/data/workdata.h"

#include <algorithm>
#include <vector>

#include <cmath>
#include <cstring>

unsigned char NORMALIZEDATA = 0;
unsigned char nounknownvalues = 0;
unsigned char arccospearson = 1;
std::atomic<uint32_t> nbrgetdist{0};

namespace {

// The bits of worksettings() that hold the correlation form.
constexpr uint32_t ARCCOSHELD = 1u, ARCCOSON = 2u;

} // namespace

bool arccosnow()
{
    const uint32_t w = worksettings();
    return (w & ARCCOSHELD) ? (w & ARCCOSON) != 0 : arccospearson != 0;
}

arccosform::arccosform(bool on) : saved(worksettings())
{
    worksettings() = (saved & ~(ARCCOSHELD | ARCCOSON)) | ARCCOSHELD | (on ? ARCCOSON : 0u);
}

arccosform::~arccosform()
{
    worksettings() = saved;
}

namespace {

constexpr double PI = 3.141592653589793;

// Sums run in single precision in index order, as the clustering's results
// depend on them; the loops are branch-free so that a missing value costs a
// select, not a mispredicted jump.

float euclidsum(const float* a, const float* b, uint32_t n)
{
    float s = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        const float d = a[i] - b[i];
        s += d * d;
    }
    return s;
}

float euclidsummissing(const float* a, const float* b, uint32_t n, uint32_t& shared)
{
    float s = 0.0f;
    uint32_t c = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const bool both = a[i] != MISSINGVALUE && b[i] != MISSINGVALUE;
        const float d = both ? a[i] - b[i] : 0.0f;
        s += d * d;
        c += both;
    }
    shared = c;
    return s;
}

float dotsum(const float* a, const float* b, uint32_t n)
{
    float r = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
        r += a[i] * b[i];
    return r;
}

float corrfromr(double c, bool arccos)
{
    if (arccos) {
        if (c >= 1.0)
            return 0.0f;
        if (c <= -1.0)
            return 1.0f;
        return float(std::acos(c) / PI);
    }
    const double d = (1.0 - c) * 0.5;
    return d < 0.0 ? 0.0f : float(d);
}

// asin(s) = s + s t P(t) / Q(t), t = s^2, on [0, 1/2]: the part t P(t) / Q(t).
inline void asinpart(const fourdoubles& t, fourdoubles& part)
{
    const fourdoubles p =
        t * (1.66666666666666657415e-01 +
             t * (-3.25565818622400915405e-01 +
                  t * (2.01212532134862925881e-01 +
                       t * (-4.00555345006794114027e-02 +
                            t * (7.91534994289814532176e-04 + t * 3.47933107596021167570e-05)))));
    const fourdoubles q =
        1.0 + t * (-2.40339491173441421878e+00 +
                   t * (2.02094576023350569471e+00 + t * (-6.88283971605453293030e-01 + t * 7.70381505559019352791e-02)));
    part = p / q;
}

// corrfromr's arc cosine for four correlations at once, to the same bits:
// a rational approximation (within 3e-16 of the library's arc cosine over
// pi) gives the value; where that lies within 1e-13 of a point halfway
// between two floats, where the rounding could go either way, or outside
// (-1, 1), the value comes from corrfromr itself.
__attribute__((always_inline)) inline void arccosfour(const fourdoubles& x, float* out)
{
    const fourdoubles one = fourdoubles{} + 1.0, half = fourdoubles{} + 0.5;
    const fourlongs high = x > half, low = x < -half;
    const fourdoubles ax = high ? x : -x;
    const fourdoubles z = (one - ax) * half;
    fourdoubles sq = {};
    for (int i = 0; i < 4; ++i)
        sq[i] = std::sqrt(z[i] > 0.0 ? z[i] : 0.0);
    fourdoubles pz, px;
    asinpart(z, pz);
    asinpart(x * x, px);
    const fourdoubles outer = 2.0 * (sq + sq * pz);
    const fourdoubles inner = PI / 2.0 - (x + x * px);
    const fourdoubles a = high ? outer : (low ? PI - outer : inner);
    const fourdoubles y = a / PI;
    for (int i = 0; i < 4; ++i) {
        const float f = float(y[i]);
        uint32_t bits;
        memcpy(&bits, &f, sizeof bits);
        float below, above;
        const uint32_t down = bits - 1, up = bits + 1;
        memcpy(&below, &down, sizeof below);
        memcpy(&above, &up, sizeof above);
        const double from = (double(below) + double(f)) * 0.5, to = (double(f) + double(above)) * 0.5;
        const bool inside = x[i] > -1.0 && x[i] < 1.0 && f > 0.0f && y[i] - from > 1e-13 && to - y[i] > 1e-13;
        out[i] = inside ? f : corrfromr(x[i], true);
    }
}

// corrfromr for four dot products at once, to the same bits.
KV_WIDEVECTORS void corrfromfour(const float* r, float* out)
{
    if (!arccosnow()) {
        for (int i = 0; i < 4; ++i)
            out[i] = corrfromr(double(r[i]), false);
        return;
    }
    arccosfour(fourdoubles{r[0], r[1], r[2], r[3]}, out);
}

// The correlation over the present pairs from their sums: r over the
// pairs, qa and qb the squares of the values that have no partner; false
// (distance 1) when one side has next to nothing left.
bool correlationof(float r, float qa, float qb, double& c)
{
    const double la = 1.0 - double(qa), lb = 1.0 - double(qb);
    if (la < 1e-7 || lb < 1e-7)
        return false;
    if (qa == 0.0f && qb == 0.0f)
        c = r;
    else if (qa == 0.0f)
        c = r / std::sqrt(lb);
    else if (qb == 0.0f)
        c = r / std::sqrt(la);
    else
        c = r / std::sqrt(la * lb);
    return true;
}

// The correlation distance from the sums over present values.
float corrmissing(float r, float qa, float qb)
{
    double c;
    return correlationof(r, qa, qb, c) ? corrfromr(c, arccosnow()) : 1.0f;
}

} // namespace

namespace {

float distnocount(const float* a, const float* b)
{
    const uint32_t n = nbrmeasures;
    if (!NORMALIZEDATA) {
        if (nounknownvalues)
            return float(std::sqrt(double(euclidsum(a, b, n))));
        uint32_t shared;
        const float s = euclidsummissing(a, b, n, shared);
        return shared ? float(std::sqrt(double(s))) : MISSINGVALUE;
    }
    if (nounknownvalues) {
        const float r = dotsum(a, b, n);
        const float d = corrfromr(double(r), arccosnow());
        return d < 0.0f ? 0.0f : d;
    }
    float r = 0.0f, qa = 0.0f, qb = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        const bool pa = a[i] != MISSINGVALUE, pb = b[i] != MISSINGVALUE;
        const float x = pa ? a[i] : 0.0f, y = pb ? b[i] : 0.0f;
        r += (pa && pb) ? x * y : 0.0f;
        qa += (pa && !pb) ? x * x : 0.0f;
        qb += (pb && !pa) ? y * y : 0.0f;
    }
    return corrmissing(r, qa, qb);
}

} // namespace

void getdistbody(float& result, const float* a, const float* b)
{
    nbrgetdist.store(nbrgetdist.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    result = distnocount(a, b);
}

namespace {

// The distances of up to MAXLINES means to a block of at most BLOCK genes,
// measure by measure over the column copy. Each gene's sums run in measure
// order, exactly as in getdistbody, so the values are the same bits; the
// block's columns are read once for all the lines.
constexpr uint32_t BLOCK = 128;
constexpr uint32_t MAXLINES = 8;

// CORRSUMS: the plain dot products themselves, for the zero-filled copy;
// EUCLIDGAPS: complete means to genes that miss values, over the pairs
// present (a gene that has no value at all is set apart by the caller).
enum distmode { EUCLID, EUCLIDMISSING, CORR, CORRMISSING, CORRSUMS, EUCLIDGAPS };

template <distmode MODE>
KV_WIDEVECTORS void distblock(float* const* outs, const float* const* means, uint32_t lines, const float* columns,
                              uint32_t stride, uint32_t o0, uint32_t nb)
{
    const uint32_t d = nbrmeasures;
    float acc[MAXLINES][BLOCK], qa[MAXLINES][BLOCK], qb[MAXLINES][BLOCK];
    uint32_t shared[MAXLINES][BLOCK];
    for (uint32_t l = 0; l < lines; ++l)
        for (uint32_t i = 0; i < nb; ++i) {
            acc[l][i] = qa[l][i] = qb[l][i] = 0.0f;
            shared[l][i] = 0;
        }
    const float* run = columnrun(columns, stride, d, o0);
    for (uint32_t j = 0; j < d; ++j) {
        const float* c = run + size_t(j) * stride;
        for (uint32_t l = 0; l < lines; ++l) {
            const float mj = means[l][j];
            float* a = acc[l];
            if constexpr (MODE == EUCLID) {
                for (uint32_t i = 0; i < nb; ++i) {
                    const float t = mj - c[i];
                    a[i] += t * t;
                }
            } else if constexpr (MODE == EUCLIDMISSING) {
                const bool pm = mj != MISSINGVALUE;
                uint32_t* sh = shared[l];
                for (uint32_t i = 0; i < nb; ++i) {
                    const bool both = pm && c[i] != MISSINGVALUE;
                    const float t = both ? mj - c[i] : 0.0f;
                    a[i] += t * t;
                    sh[i] += both;
                }
            } else if constexpr (MODE == CORR || MODE == CORRSUMS) {
                for (uint32_t i = 0; i < nb; ++i)
                    a[i] += mj * c[i];
            } else {
                const bool pa = mj != MISSINGVALUE;
                const float x = pa ? mj : 0.0f;
                float* sa = qa[l];
                float* sb = qb[l];
                for (uint32_t i = 0; i < nb; ++i) {
                    const bool pb = c[i] != MISSINGVALUE;
                    const float y = pb ? c[i] : 0.0f;
                    a[i] += (pa && pb) ? x * y : 0.0f;
                    sa[i] += (pa && !pb) ? x * x : 0.0f;
                    sb[i] += (pb && !pa) ? y * y : 0.0f;
                }
            }
        }
    }
    const bool arccos = MODE == CORR && arccosnow();
    for (uint32_t l = 0; l < lines; ++l) {
        float* res = outs[l] + o0;
        for (uint32_t i = 0; i < nb; ++i) {
            if constexpr (MODE == EUCLID) {
                res[i] = float(std::sqrt(double(acc[l][i])));
            } else if constexpr (MODE == EUCLIDMISSING) {
                res[i] = shared[l][i] ? float(std::sqrt(double(acc[l][i]))) : MISSINGVALUE;
            } else if constexpr (MODE == CORR) {
                const float v = corrfromr(double(acc[l][i]), arccos);
                res[i] = v < 0.0f ? 0.0f : v;
            } else if constexpr (MODE == CORRSUMS) {
                res[i] = acc[l][i];
            } else {
                res[i] = corrmissing(acc[l][i], qa[l][i], qb[l][i]);
            }
        }
    }
}

// The cases without missing values, the common ones, tile by tile: TILE
// genes and L lines whose sums stay in registers over all the measures, so
// the only memory traffic is the columns and the means. Each gene's sum
// still runs in measure order with the same operations, so the values are
// the same bits as distblock's.
constexpr uint32_t TILE = 16;
constexpr uint32_t TILELINES = 5;

template <distmode MODE, uint32_t L>
KV_WIDEVECTORS void tile(float* const* outs, const float* const* means, const float* columns, uint32_t stride,
                         uint32_t o0)
{
    const uint32_t d = nbrmeasures;
    const float* m[L];
    eightfloats lo[L], hi[L];
    for (uint32_t l = 0; l < L; ++l) {
        m[l] = means[l];
        lo[l] = hi[l] = eightfloats{};
    }
    const float* c = columnrun(columns, stride, d, o0);
    for (uint32_t j = 0; j < d; ++j, c += stride) {
        eightfloats c0, c1;
        memcpy(&c0, c, sizeof c0);
        memcpy(&c1, c + 8, sizeof c1);
#pragma GCC unroll 8
        for (uint32_t l = 0; l < L; ++l) {
            const float x = m[l][j];
            const eightfloats mj = {x, x, x, x, x, x, x, x};
            if constexpr (MODE == EUCLID) {
                const eightfloats t0 = mj - c0, t1 = mj - c1;
                lo[l] += t0 * t0;
                hi[l] += t1 * t1;
            } else if constexpr (MODE == EUCLIDGAPS) {
                // A missing value adds a zero, as the tests' do.
                const eightints p0 = c0 != MISSINGVALUE, p1 = c1 != MISSINGVALUE;
                const eightfloats t0 = p0 ? mj - c0 : eightfloats{}, t1 = p1 ? mj - c1 : eightfloats{};
                lo[l] += t0 * t0;
                hi[l] += t1 * t1;
            } else {
                lo[l] += mj * c0;
                hi[l] += mj * c1;
            }
        }
    }
    if constexpr (MODE == EUCLID || MODE == EUCLIDGAPS)
        for (uint32_t l = 0; l < L; ++l)
            for (uint32_t i = 0; i < 8; ++i) {
                outs[l][o0 + i] = float(std::sqrt(double(lo[l][i])));
                outs[l][o0 + 8 + i] = float(std::sqrt(double(hi[l][i])));
            }
    else if constexpr (MODE == CORRSUMS)
        for (uint32_t l = 0; l < L; ++l) {
            memcpy(outs[l] + o0, &lo[l], sizeof lo[l]);
            memcpy(outs[l] + o0 + 8, &hi[l], sizeof hi[l]);
        }
    else
        for (uint32_t l = 0; l < L; ++l) {
            float r[16], v[16];
            memcpy(r, &lo[l], sizeof lo[l]);
            memcpy(r + 8, &hi[l], sizeof hi[l]);
            for (int q = 0; q < 16; q += 4)
                corrfromfour(r + q, v + q);
            for (int i = 0; i < 16; ++i)
                outs[l][o0 + i] = v[i] < 0.0f ? 0.0f : v[i];
        }
}

// Lines at most TILELINES at a time over whole tiles of [b, e) inside one
// panel of the column copy; the genes past the last whole tile go through
// distblock.
template <distmode MODE>
void tiles(float* const* outs, const float* const* means, uint32_t lines, const float* columns, uint32_t stride,
           size_t b, size_t e)
{
    const size_t whole = b + (e - b) / TILE * TILE;
    for (uint32_t l0 = 0; l0 < lines; l0 += TILELINES) {
        const uint32_t nl = lines - l0 < TILELINES ? lines - l0 : TILELINES;
        for (size_t o = b; o < whole; o += TILE) {
            switch (nl) {
            case 1: tile<MODE, 1>(outs + l0, means + l0, columns, stride, uint32_t(o)); break;
            case 2: tile<MODE, 2>(outs + l0, means + l0, columns, stride, uint32_t(o)); break;
            case 3: tile<MODE, 3>(outs + l0, means + l0, columns, stride, uint32_t(o)); break;
            case 4: tile<MODE, 4>(outs + l0, means + l0, columns, stride, uint32_t(o)); break;
            default: tile<MODE, 5>(outs + l0, means + l0, columns, stride, uint32_t(o)); break;
            }
        }
    }
    constexpr distmode TAIL = MODE == EUCLIDGAPS ? EUCLIDMISSING : MODE;
    for (uint32_t l0 = 0; whole < e && l0 < lines; l0 += MAXLINES) {
        const uint32_t nl = lines - l0 < MAXLINES ? lines - l0 : MAXLINES;
        distblock<TAIL>(outs + l0, means + l0, nl, columns, stride, uint32_t(whole), uint32_t(e - whole));
    }
}

} // namespace

namespace {

// The genes a part of a line's work takes: whole blocks, about 64K
// products. Each block's entries are computed whole by one thread, so the
// split changes nothing.
size_t linegrain(uint32_t lines)
{
    const uint32_t d = nbrmeasures ? nbrmeasures : 1;
    return std::max<size_t>(1, (size_t(1) << 16) / (size_t(d) * lines * BLOCK)) * BLOCK;
}

// The lines with tests for missing values on every gene.
void missinglines(float* const* outs, const float* const* means, uint32_t lines, const float* columns,
                  uint32_t stride, uint32_t n)
{
    const auto kernel = !NORMALIZEDATA ? distblock<EUCLIDMISSING> : distblock<CORRMISSING>;
    parallelparts(n, linegrain(lines), [&](size_t b, size_t e, size_t) {
        for (uint32_t l0 = 0; l0 < lines; l0 += MAXLINES) {
            const uint32_t nl = lines - l0 < MAXLINES ? lines - l0 : MAXLINES;
            for (size_t o0 = b; o0 < e;) {
                const uint32_t nb = runinpanel(stride, o0, e - o0 < BLOCK ? e - o0 : BLOCK);
                kernel(outs + l0, means + l0, nl, columns, stride, uint32_t(o0), nb);
                o0 += nb;
            }
        }
    });
}

// The lines over the column copy without tests for missing values; then
// the values of the genes that miss one (of `gaps`, below n) again, over
// their own column copy with the tests.
void plainlines(float* const* outs, const float* const* means, uint32_t lines, const float* columns, uint32_t stride,
                uint32_t n, const columngaps& gaps)
{
    parallelparts(n, linegrain(lines), [&](size_t b, size_t e, size_t) {
        for (size_t o0 = b; o0 < e;) {
            const size_t o1 = o0 + runinpanel(stride, o0, e - o0);
            if (NORMALIZEDATA)
                tiles<CORR>(outs, means, lines, columns, stride, o0, o1);
            else
                tiles<EUCLID>(outs, means, lines, columns, stride, o0, o1);
            o0 = o1;
        }
    });
    const uint32_t count = uint32_t(std::lower_bound(gaps.genes, gaps.genes + gaps.count, n) - gaps.genes);
    if (!count)
        return;
    std::vector<float> values(size_t(lines) * count);
    std::vector<float*> into(lines);
    for (uint32_t l = 0; l < lines; ++l)
        into[l] = values.data() + size_t(l) * count;
    getgaplines(into.data(), means, lines, gaps, count);
    for (uint32_t l = 0; l < lines; ++l)
        for (uint32_t i = 0; i < count; ++i)
            outs[l][gaps.genes[i]] = into[l][i];
}

// The distances of gap genes [b, e) to a complete mean from their dot
// products in `out`: the mean's squares at each gene's missing measures,
// in measure order, then the correlation and its arc cosine.
KV_WIDEVECTORS void gapdistances(float* out, const float* m, const columngaps& gaps, size_t b, size_t e, bool arccos)
{
    constexpr size_t RUN = 64;
    double c[RUN];
    bool ok[RUN];
    for (size_t i0 = b; i0 < e; i0 += RUN) {
        const size_t n = e - i0 < RUN ? e - i0 : RUN;
        for (size_t q = 0; q < n; ++q) {
            const size_t i = i0 + q;
            float qa = 0.0f;
            for (uint32_t k = gaps.missfrom[i]; k < gaps.missfrom[i + 1]; ++k) {
                const float x = m[gaps.missing[k]];
                qa += x * x;
            }
            ok[q] = correlationof(out[i], qa, 0.0f, c[q]);
            if (!ok[q])
                c[q] = 0.0;
        }
        size_t q = 0;
        if (arccos)
            for (; q + 4 <= n; q += 4)
                arccosfour(fourdoubles{c[q], c[q + 1], c[q + 2], c[q + 3]}, out + i0 + q);
        for (; q < n; ++q)
            out[i0 + q] = corrfromr(c[q], arccos);
        for (q = 0; q < n; ++q)
            if (!ok[q])
                out[i0 + q] = 1.0f;
    }
}

// Complete means to genes that miss values, over the genes' column copy.
// Correlations: over the present pairs the dot product is the zero-filled
// profile's (a product with a 0 adds a zero, as the tests' 0 does), and
// the mean's squares at the gene's missing measures, summed in measure
// order, are those the tests sum; so the same bits as
// distblock<CORRMISSING>. Euclidean: the differences, a missing value
// giving a zero, as in distblock<EUCLIDMISSING>.
void completelines(float* const* outs, const float* const* means, uint32_t lines, const columngaps& gaps,
                   uint32_t count)
{
    const bool correlation = NORMALIZEDATA != 0, arccos = arccosnow();
    parallelparts(count, linegrain(lines), [&](size_t b, size_t e, size_t) {
        for (size_t o0 = b; o0 < e;) {
            const size_t o1 = o0 + runinpanel(gaps.stride, o0, e - o0);
            if (correlation)
                tiles<CORRSUMS>(outs, means, lines, gaps.zeroed, gaps.stride, o0, o1);
            else
                tiles<EUCLIDGAPS>(outs, means, lines, gaps.columns, gaps.stride, o0, o1);
            o0 = o1;
        }
        if (correlation) {
            for (uint32_t l = 0; l < lines; ++l)
                gapdistances(outs[l], means[l], gaps, b, e, arccos);
            return;
        }
        // A gene without a value shares none with any mean.
        for (size_t i = b; i < e; ++i)
            if (gaps.missfrom[i + 1] - gaps.missfrom[i] >= nbrmeasures)
                for (uint32_t l = 0; l < lines; ++l)
                    outs[l][i] = MISSINGVALUE;
    });
}

} // namespace

void getgaplines(float* const* outs, const float* const* means, uint32_t lines, const columngaps& gaps,
                 uint32_t count)
{
    if (!lines || !count)
        return;
    if (!gaps.columns) {
        for (uint32_t l = 0; l < lines; ++l)
            for (uint32_t i = 0; i < count; ++i)
                outs[l][i] = distnocount(means[l], gaps.rows[i]);
        return;
    }
    // Called on every pass of the bounded search: no allocation once warm.
    thread_local std::vector<const float*> whole, gappy;
    thread_local std::vector<float*> wholeouts, gappyouts;
    whole.clear();
    gappy.clear();
    wholeouts.clear();
    gappyouts.clear();
    for (uint32_t l = 0; l < lines; ++l) {
        const bool complete = gaps.zeroed &&
                              std::find(means[l], means[l] + nbrmeasures, MISSINGVALUE) == means[l] + nbrmeasures;
        (complete ? whole : gappy).push_back(means[l]);
        (complete ? wholeouts : gappyouts).push_back(outs[l]);
    }
    if (!gappy.empty())
        missinglines(gappyouts.data(), gappy.data(), uint32_t(gappy.size()), gaps.columns, gaps.stride, count);
    // The lists are this thread's: the parts reach them through pointers.
    if (!whole.empty())
        completelines(wholeouts.data(), whole.data(), uint32_t(whole.size()), gaps, count);
}

void getdistlines(float* const* outs, const float* const* means, uint32_t lines, float* const* profiles, uint32_t n,
                  const float* columns, uint32_t stride)
{
    if (!lines || !n)
        return;
    const uint32_t d = nbrmeasures ? nbrmeasures : 1;
    if (!columns) {
        // Gene by gene; each entry is its own, so the genes are shared out.
        parallelparts(n, std::max<size_t>(64, (size_t(1) << 16) / (size_t(d) * lines)),
                      [&](size_t b, size_t e, size_t) {
                          for (uint32_t l = 0; l < lines; ++l)
                              for (size_t o = b; o < e; ++o)
                                  getdistbody(outs[l][o], means[l], profiles[o]);
                      });
        return;
    }
    nbrgetdist.store(nbrgetdist.load(std::memory_order_relaxed) + n * lines, std::memory_order_relaxed);
    if (nounknownvalues) {
        plainlines(outs, means, lines, columns, stride, n, {});
        return;
    }
    // A missing value costs its tests only where it lies: lines of means
    // that miss one take the kernel with tests for every gene; the others
    // the plain one, then their genes that miss a value again with the tests
    // (the same bits: over present values both kernels do the same sums).
    const columngaps gaps = gapsof(columns);
    std::vector<const float*> whole, gappy;
    std::vector<float*> wholeouts, gappyouts;
    for (uint32_t l = 0; l < lines; ++l) {
        const bool complete = gaps.known && gaps.count < n &&
                              std::find(means[l], means[l] + nbrmeasures, MISSINGVALUE) == means[l] + nbrmeasures;
        (complete ? whole : gappy).push_back(means[l]);
        (complete ? wholeouts : gappyouts).push_back(outs[l]);
    }
    if (!gappy.empty())
        missinglines(gappyouts.data(), gappy.data(), uint32_t(gappy.size()), columns, stride, n);
    if (!whole.empty())
        plainlines(wholeouts.data(), whole.data(), uint32_t(whole.size()), columns, stride, n, gaps);
}

namespace {

// Eight plain Euclidean pairs side by side: each sum still runs over the
// measures in order, as in getdistbody, but the eight chains do not wait
// for one another.
KV_WIDEVECTORS void euclidpairs8(float* out, const float* const* m, const float* const* x)
{
    const uint32_t d = nbrmeasures;
    float acc[8] = {};
    for (uint32_t j = 0; j < d; ++j)
        for (int l = 0; l < 8; ++l) {
            const float t = m[l][j] - x[l][j];
            acc[l] += t * t;
        }
    for (int l = 0; l < 8; ++l)
        out[l] = float(std::sqrt(double(acc[l])));
}

} // namespace

void getdistpairs(float* out, const float* const* means, const uint32_t* meanof, const uint32_t* genes, size_t count,
                  float* const* profiles)
{
    if (!count)
        return;
    nbrgetdist.store(nbrgetdist.load(std::memory_order_relaxed) + uint32_t(count), std::memory_order_relaxed);
    const uint32_t d = nbrmeasures ? nbrmeasures : 1;
    const bool plain = !NORMALIZEDATA && nounknownvalues;
    parallelparts(count, std::max<size_t>(16, (size_t(1) << 14) / d), [&](size_t b, size_t e, size_t) {
        size_t i = b;
        if (plain)
            for (; i + 8 <= e; i += 8) {
                const float* m[8];
                const float* x[8];
                for (int l = 0; l < 8; ++l) {
                    m[l] = means[meanof[i + l]];
                    x[l] = profiles[genes[i + l]];
                }
                euclidpairs8(out + i, m, x);
            }
        for (; i < e; ++i)
            out[i] = distnocount(means[meanof[i]], profiles[genes[i]]);
    });
}

void getdistpairsfrom(float* out, const float* const* means, const uint32_t* genes, size_t count,
                      float* const* profiles)
{
    size_t i = 0;
    if (!NORMALIZEDATA && nounknownvalues)
        for (; i + 8 <= count; i += 8) {
            const float* x[8];
            for (int l = 0; l < 8; ++l)
                x[l] = profiles[genes[i + l]];
            euclidpairs8(out + i, means + i, x);
        }
    for (; i < count; ++i)
        out[i] = distnocount(means[i], profiles[genes[i]]);
}

distanceerror distanceerrors()
{
    distanceerror e;
    // With missing values too: the bounded searches keep the genes that
    // miss one out of their bounds.
    if (NORMALIZEDATA && !arccosnow())
        return e;
    const double u = std::ldexp(1.0, -24), d = nbrmeasures;
    if (NORMALIZEDATA) {
        // d products and d - 1 sums, each rounding once: (d + 1) unit
        // roundoffs of the sum of the products' sizes, at most |a| |b|;
        // twice that is kept.
        e.kind = distanceerror::ANGULAR;
        e.relative = 2.0 * (d + 2.0) * u;
        return e;
    }
    // Each difference, square and addition rounds once (at most (d + 2)
    // unit roundoffs on the sum of squares, half that on its root), then the
    // root rounds to single precision; twice that is kept. Squares that fall
    // below the normal range lose at most 2^-126 each.
    e.kind = distanceerror::EUCLIDEAN;
    e.relative = 2.0 * (d / 2.0 + 3.0) * u;
    e.absolute = std::sqrt(d * std::ldexp(1.0, -126)) * 2.0;
    return e;
}

void getdistline(float* out, const float* m, float* const* profiles, uint32_t n, const float* columns, uint32_t stride)
{
    getdistlines(&out, &m, 1, profiles, n, columns, stride);
}
