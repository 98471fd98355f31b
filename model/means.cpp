/*
 * Builds cluster mean profiles and keeps them current as genes join or leave. Outside the sum1norm
 * setting, a full computation adds the members' present values per dimension, divides by that
 * dimension's count and, under NORMALIZEDATA, scales to unit length. The unscaled sums and the
 * counts stay in the meantype, so adding or removing one gene adjusts them and derives the mean
 * again without visiting the other members. The arrays must be allocated for at least nbrmeasures
 * values first.
 */
#include "model/means.h"

#include "model/dataset.h"
#include "model/distance.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

template <typename T>
void freeandclear(T*& p)
{
    free(p);
    p = nullptr;
}

void fillasin(meantype* m, uint32_t n, char noasin)
{
    // asinmean exists only when alloc was asked for it. The arcsine needs values from -1 to 1, as
    // a unit-length mean has.
    if (!m->asinmean || noasin)
        return;
    for (uint32_t d = 0; d < n; ++d)
        m->asinmean[d] = m->mean[d] == MISSINGVALUE ? MISSINGVALUE : float(std::asin(double(m->mean[d])));
}

// Adds one profile into per-dimension sums and counts. The loop runs over
// independent dimensions, so it vectorises without changing any sum's order.
template <typename Add>
void accumulate(float* acc, uint32_t* counts, const float* v, uint32_t n, Add add)
{
    for (uint32_t d = 0; d < n; ++d) {
        const bool present = v[d] != MISSINGVALUE;
        // A missing entry adds to neither sum nor count: with 2, missing and 4 the divisor is 2
        // and the mean 3.
        counts[d] += present;
        acc[d] = present ? add(acc[d], v[d]) : acc[d];
    }
}

// mean := sums / counts (1e30 where nothing is present), then unit length.
void finishmean(meantype* m, uint32_t n, bool weighted)
{
    // Saved before the division and scaling below, since addmean and submean continue from the raw
    // sums.
    memcpy(m->sums, m->mean, n * sizeof(float));
    float q = 0.0f;
    for (uint32_t d = 0; d < n; ++d) {
        if (m->counts[d] > 0) {
            m->mean[d] = m->mean[d] / float(m->counts[d]);
            if (weighted)
                q = float(double(q) + double(m->mean[d]) * double(m->mean[d]));
            else
                q += m->mean[d] * m->mean[d];
        } else {
            m->mean[d] = MISSINGVALUE;
        }
    }
    // An unweighted mean shorter than 1e-6 (members that cancel out) stays as it is.
    if (NORMALIZEDATA && (weighted ? q > 0.0f : q >= 1e-6f)) {
        // q is the squared length, so the unweighted limit of 1e-6 is a length of 0.001. Means of
        // 3 and 4 give q = 25 and become 0.6 and 0.8.
        const float len = float(std::sqrt(double(q)));
        for (uint32_t d = 0; d < n; ++d)
            if (m->mean[d] != MISSINGVALUE)
                m->mean[d] /= len;
    }
}

void recompute(meantype* m, char noasin)
{
    const uint32_t n = nbrmeasures;
    float q = 0.0f;
    for (uint32_t d = 0; d < n; ++d) {
        if (m->counts[d] == 0) {
            m->sums[d] = MISSINGVALUE;
            m->mean[d] = MISSINGVALUE;
        } else {
            // Starting from the sums rather than the old mean keeps earlier scaling from building
            // up over many updates.
            m->mean[d] = m->sums[d] / float(m->counts[d]);
            q = float(double(q) + double(m->mean[d]) * double(m->mean[d]));
        }
    }
    if (NORMALIZEDATA) {
        // A mean of length zero is left unscaled rather than turned into NaN.
        const float len = q > 0.0f ? float(std::sqrt(double(q))) : 1.0f;
        for (uint32_t d = 0; d < n; ++d) {
            if (m->mean[d] == MISSINGVALUE) {
                m->squares[d] = 0.0f;
            } else {
                m->mean[d] /= len;
                m->squares[d] = m->mean[d] * m->mean[d];
            }
        }
    }
    fillasin(m, n, noasin);
}

template <typename Index>
void getmeanof(meantype* m, const Index* objs, Index k, float* const* profiles, char noasin)
{
    const uint32_t n = nbrmeasures;
    m->updates = 0;
    memset(m->counts, 0, n * sizeof(uint32_t));
    memset(m->mean, 0, n * sizeof(float));
    const auto plus = [](float a, float v) { return a + v; };
    if (sum1norm) {
        // Class-marker setting: the share of each dimension in the total of
        // the values as read; sums, squares and asinmean are not involved.
        for (Index i = 0; i < k; ++i)
            accumulate(m->mean, m->counts, objdata[objs[i]]->origdata, n, plus);
        // Totals of 2 and 6 become 0.25 and 0.75; the counts are not used as divisors.
        float t = 0.0f;
        for (uint32_t d = 0; d < n; ++d)
            if (m->mean[d] != MISSINGVALUE)
                t += m->mean[d];
        if (t != 0.0f)
            for (uint32_t d = 0; d < n; ++d)
                if (m->mean[d] != MISSINGVALUE)
                    m->mean[d] /= t;
        return;
    }
    for (Index i = 0; i < k; ++i)
        accumulate(m->mean, m->counts, profiles[objs[i]], n, plus);
    finishmean(m, n, false);
    fillasin(m, n, noasin);
}

} // namespace

meantype::~meantype()
{
    release();
}

void meantype::release()
{
    freeandclear(counts);
    freeandclear(squares);
    freeandclear(sums);
    freeandclear(mean);
    freeandclear(extra1);
    freeandclear(asinmean);
    freeandclear(extra2);
    freeandclear(extra3);
}

// Call it on an empty or released object, since old pointers are overwritten. n = 0 still asks for
// one element, because calloc of nothing may return null and look like a failure. After false,
// release frees whatever was obtained.
bool meantype::alloc(uint32_t n, bool withasin)
{
    const size_t fb = size_t(n ? n : 1) * sizeof(float);
    mean = static_cast<float*>(calloc(1, fb));
    sums = static_cast<float*>(calloc(1, fb));
    squares = static_cast<float*>(calloc(1, fb));
    counts = static_cast<uint32_t*>(calloc(n ? n : 1, sizeof(uint32_t)));
    extra1 = static_cast<float*>(calloc(1, fb));
    extra2 = static_cast<float*>(calloc(1, fb));
    extra3 = static_cast<float*>(calloc(1, fb));
    if (withasin)
        asinmean = static_cast<float*>(calloc(1, fb));
    return mean && sums && squares && counts && extra1 && extra2 && extra3 && (!withasin || asinmean);
}

bool meantype::operator==(const meantype& other) const
{
    const uint32_t n = nbrmeasures;
    for (uint32_t d = 0; d < n; ++d)
        if (std::fabs(mean[d] - other.mean[d]) > 0.001f)
            return false;
    // Unit length hides magnitude: sums of 1, 1 and 2, 2 scale to the same mean, so the sums are
    // compared as well.
    if (NORMALIZEDATA)
        for (uint32_t d = 0; d < n; ++d)
            if (std::fabs(sums[d] - other.sums[d]) > 0.001f)
                return false;
    return true;
}

void getmean(meantype* m, const unsigned long* objs, unsigned long k, float* const* profiles, char noasin)
{
    getmeanof(m, objs, k, profiles, noasin);
}

void getmean(meantype* m, const uint32_t* objs, uint32_t k, float* const* profiles, char noasin)
{
    getmeanof(m, objs, k, profiles, noasin);
}

void getweimean(meantype* m, const unsigned long* objs, unsigned long k, float* const* profiles, char noasin,
                const double* w)
{
    if (!w) {
        getmean(m, objs, k, profiles, noasin);
        return;
    }
    const uint32_t n = nbrmeasures;
    m->updates = 0;
    memset(m->counts, 0, n * sizeof(uint32_t));
    memset(m->mean, 0, n * sizeof(float));
    for (unsigned long i = 0; i < k; ++i) {
        const double kd = double(k), wi = w[i];
        // With weights that add up to 1 and no missing values, the factor k cancels the later
        // division by the count: values 4 and 8 weighted 0.25 and 0.75 sum to 2 + 12 = 14, and 14
        // / 2 = 7. w runs parallel to objs, not by gene number.
        accumulate(m->mean, m->counts, profiles[objs[i]], n,
                   [kd, wi](float a, float v) { return float(double(a) + kd * double(v) * wi); });
    }
    finishmean(m, n, true);
    fillasin(m, n, noasin);
}

void addmean(meantype* m, unsigned long obj, float* const* profiles, char noasin)
{
    const uint32_t n = nbrmeasures;
    const float* v = profiles[obj];
    for (uint32_t d = 0; d < n; ++d) {
        if (v[d] == MISSINGVALUE)
            continue;
        // A dimension that had no member holds the 1e30 marker, not a sum.
        m->sums[d] = ++m->counts[d] < 2 ? v[d] : m->sums[d] + v[d];
    }
    recompute(m, noasin);
}

// obj must be a member of the mean: an unsigned count already at 0 would wrap around.
void submean(meantype* m, unsigned long obj, float* const* profiles, char noasin)
{
    const uint32_t n = nbrmeasures;
    const float* v = profiles[obj];
    for (uint32_t d = 0; d < n; ++d) {
        if (v[d] == MISSINGVALUE)
            continue;
        // When the last member leaves, the sum is not touched here; recompute replaces it with the
        // missing marker.
        if (--m->counts[d] != 0)
            m->sums[d] -= v[d];
    }
    recompute(m, noasin);
}
