/*
 * Computes the distance between two profiles, or from one profile to a line of genes, as a
 * Euclidean or a correlation distance. NORMALIZEDATA picks the kind and nounknownvalues drops the
 * tests for missing values, so both must be set to suit the data before any call. getdistline
 * either calls getdistbody gene by gene or, given a column copy, does the same sums for blocks of
 * genes. Both routes share the final conversions, corrfromr and corrmissing, so a change to the
 * arithmetic of one route has to be made in the other.
 */
#include "model/distance.h"

#include "model/dataset.h"

#include <cmath>

unsigned char NORMALIZEDATA = 0;
unsigned char nounknownvalues = 0;
unsigned char arccospearson = 1;
std::atomic<uint32_t> nbrgetdist{0};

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

// Only measures present in both profiles count, and the sum is not scaled up for the others. For
// (1, missing, 3) and (2, 5, missing) it is 1 with shared at 1. The caller needs shared to tell a
// distance of 0 from no common measure at all.
float euclidsummissing(const float* a, const float* b, uint32_t n, uint32_t& shared)
{
    float s = 0.0f;
    uint32_t c = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const bool both = a[i] != MISSINGVALUE && b[i] != MISSINGVALUE;
        // Taking the difference with a missing mark of 1e30 would overflow single precision once
        // squared and swamp the sum.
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

float corrfromr(double c)
{
    // Rounding can push the dot product of unit vectors slightly past 1 or -1, where acos gives
    // NaN, so the ends are handled first. In between, r = 0 gives 0.5 and r = 0.5 gives 1/3.
    if (arccospearson) {
        if (c >= 1.0)
            return 0.0f;
        if (c <= -1.0)
            return 1.0f;
        return float(std::acos(c) / PI);
    }
    const double d = (1.0 - c) * 0.5;
    return d < 0.0 ? 0.0f : float(d);
}

// The correlation distance from the sums over present values: r over the
// pairs, qa and qb the squares of the values that have no partner.
float corrmissing(float r, float qa, float qb)
{
    // Profiles have unit length over their present values, so 1 minus the unpartnered squares is
    // the squared length left on the shared measures. With qa = 0.36 and qb = 0, la is 0.64 and r
    // = 0.4 becomes 0.4 / 0.8 = 0.5. When almost nothing is left of either profile the division
    // would be by zero or by rounding noise, so the distance is set to 1.
    const double la = 1.0 - double(qa), lb = 1.0 - double(qb);
    if (la < 1e-7 || lb < 1e-7)
        return 1.0f;
    double c;
    if (qa == 0.0f && qb == 0.0f)
        c = r;
    else if (qa == 0.0f)
        c = r / std::sqrt(lb);
    else if (qb == 0.0f)
        c = r / std::sqrt(la);
    else
        c = r / std::sqrt(la * lb);
    return corrfromr(c);
}

} // namespace

void getdistbody(float& result, const float* a, const float* b)
{
    nbrgetdist.store(nbrgetdist.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    const uint32_t n = nbrmeasures;
    if (!NORMALIZEDATA) {
        if (nounknownvalues) {
            result = float(std::sqrt(double(euclidsum(a, b, n))));
            return;
        }
        uint32_t shared;
        const float s = euclidsummissing(a, b, n, shared);
        // Without a shared measure the sum is 0, which would pass for identical profiles, so the
        // missing mark is returned instead.
        result = shared ? float(std::sqrt(double(s))) : MISSINGVALUE;
        return;
    }
    if (nounknownvalues) {
        const float r = dotsum(a, b, n);
        const float d = corrfromr(double(r));
        result = d < 0.0f ? 0.0f : d;
        return;
    }
    // Each measure adds to one sum at most: to r when both values are present, to qa or qb when
    // just one is, and to none when both are missing.
    float r = 0.0f, qa = 0.0f, qb = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        const bool pa = a[i] != MISSINGVALUE, pb = b[i] != MISSINGVALUE;
        const float x = pa ? a[i] : 0.0f, y = pb ? b[i] : 0.0f;
        r += (pa && pb) ? x * y : 0.0f;
        qa += (pa && !pb) ? x * x : 0.0f;
        qb += (pb && !pa) ? y * y : 0.0f;
    }
    result = corrmissing(r, qa, qb);
}

// Writes n distances from m to out. The column copy is optional; with it, profiles is not read,
// and measure j of gene o is taken from columns[j * stride + o].
void getdistline(float* out, const float* m, float* const* profiles, uint32_t n, const float* columns, uint32_t stride)
{
    if (!columns) {
        for (uint32_t o = 0; o < n; ++o)
            getdistbody(out[o], m, profiles[o]);
        return;
    }
    // The whole line is counted at once here, while the route above leaves the counting to
    // getdistbody.
    nbrgetdist.store(nbrgetdist.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
    const uint32_t d = nbrmeasures;
    // Genes go a block at a time, a measure at a time: each gene's sums still
    // run in measure order, as getdistbody's do, so the values are the same.
    constexpr uint32_t B = 256;
    // One running sum per gene of the block, kept on the stack and cleared for each block. 600
    // genes go as blocks of 256, 256 and 88.
    float acc[B], qa[B], qb[B];
    uint32_t shared[B];
    for (uint32_t o0 = 0; o0 < n; o0 += B) {
        const uint32_t nb = n - o0 < B ? n - o0 : B;
        for (uint32_t i = 0; i < nb; ++i)
            acc[i] = qa[i] = qb[i] = 0.0f, shared[i] = 0;
        float* const res = out + o0;
        // The four branches mirror those of getdistbody. The switches are tested once per block,
        // which keeps them out of the inner loops.
        if (!NORMALIZEDATA && nounknownvalues) {
            for (uint32_t j = 0; j < d; ++j) {
                const float mj = m[j];
                const float* c = columns + size_t(j) * stride + o0;
                for (uint32_t i = 0; i < nb; ++i) {
                    const float t = mj - c[i];
                    acc[i] += t * t;
                }
            }
            for (uint32_t i = 0; i < nb; ++i)
                res[i] = float(std::sqrt(double(acc[i])));
        } else if (!NORMALIZEDATA) {
            for (uint32_t j = 0; j < d; ++j) {
                const float mj = m[j];
                // When m itself misses the measure, no gene of the block gains a term or a shared
                // count from it.
                const bool pm = mj != MISSINGVALUE;
                const float* c = columns + size_t(j) * stride + o0;
                for (uint32_t i = 0; i < nb; ++i) {
                    const bool both = pm && c[i] != MISSINGVALUE;
                    const float t = both ? mj - c[i] : 0.0f;
                    acc[i] += t * t;
                    shared[i] += both;
                }
            }
            // A gene that shares no measure with m gets the missing mark, as in getdistbody.
            for (uint32_t i = 0; i < nb; ++i)
                res[i] = shared[i] ? float(std::sqrt(double(acc[i]))) : MISSINGVALUE;
        } else if (nounknownvalues) {
            for (uint32_t j = 0; j < d; ++j) {
                const float mj = m[j];
                const float* c = columns + size_t(j) * stride + o0;
                for (uint32_t i = 0; i < nb; ++i)
                    acc[i] += mj * c[i];
            }
            for (uint32_t i = 0; i < nb; ++i) {
                const float v = corrfromr(double(acc[i]));
                res[i] = v < 0.0f ? 0.0f : v;
            }
        } else {
            // The three sums per gene match r, qa and qb in getdistbody; a measure that m misses
            // can add only to qb.
            for (uint32_t j = 0; j < d; ++j) {
                const bool pa = m[j] != MISSINGVALUE;
                const float x = pa ? m[j] : 0.0f;
                const float* c = columns + size_t(j) * stride + o0;
                for (uint32_t i = 0; i < nb; ++i) {
                    const bool pb = c[i] != MISSINGVALUE;
                    const float y = pb ? c[i] : 0.0f;
                    acc[i] += (pa && pb) ? x * y : 0.0f;
                    qa[i] += (pa && !pb) ? x * x : 0.0f;
                    qb[i] += (pb && !pa) ? y * y : 0.0f;
                }
            }
            for (uint32_t i = 0; i < nb; ++i)
                res[i] = corrmissing(acc[i], qa[i], qb[i]);
        }
    }
}
