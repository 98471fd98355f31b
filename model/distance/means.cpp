/*
 * Builds cluster mean profiles from member rows, keeping for each dimension an exact 128-bit
 * integer sum and a count of present values. Rows enter as fixed-point integers through
 * meanaccumulate, meanmerge and meancopysums work on whole records, and all three leave the float
 * arrays stale until meanfinish derives them. setmeanscale has to run before any sum is kept,
 * because sums taken under one meanfixshift are misread under another. Full means and one-member
 * updates share these steps, while the class-marker and weighted means add in floats and do not
 * fill the exact sums.
 */
#include "model/distance/means.h"

#include "engine/kvalloc.h"
#include "model/data/dataset.h"
#include "model/distance/distance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

int meanfixshift = 64;

namespace {

template <typename T>
void freeandclear(T*& p)
{
    free(p);
    p = nullptr;
}

// The value as a count of 2^-meanfixshift: exact unless the value has bits
// below that unit (then cut toward zero, the same for every occurrence).
inline exactsum tofixed(float v)
{
    uint32_t b;
    memcpy(&b, &v, sizeof b);
    const int e = int((b >> 23) & 0xFF);
    // An infinity or NaN adds nothing to the sum, though the accumulating code still counts it as
    // present; taking it away mirrors this, so the two cancel.
    if (e == 0xFF)
        return 0;
    // A zero exponent field means a subnormal, which has no implicit leading bit and shares the
    // scale of exponent 1.
    const uint32_t m = (b & 0x7FFFFF) | (e ? 0x800000u : 0u);
    // v = m * 2^(max(e, 1) - 150); m holds 24 bits.
    const int sh = (e ? e : 1) - 150 + meanfixshift;
    exactsum r;
    // With a shift of 64, 1.0 has e = 127 and m = 2^23, so sh is 41 and r is 2^64. The cap of 102
    // keeps the 24 bits below bit 126, clear of the sign, and the test against -32 avoids an
    // undefined shift by the full width.
    if (sh >= 0)
        r = exactsum(m) << (sh < 102 ? sh : 102);
    else
        r = sh > -32 ? exactsum(m >> -sh) : 0;
    // The sign without a jump: signs of centred data are unpredictable.
    const exactsum negative = -exactsum(b >> 31);
    // When negative is all ones this is ~r + 1, which is -r; when it is 0, r passes unchanged.
    return (r ^ negative) - negative;
}

inline double fromfixed(exactsum s)
{
    return std::ldexp(double(s), -meanfixshift);
}

void fillasin(meantype* m, uint32_t n, char noasin)
{
    if (!m->asinmean || noasin)
        return;
    // Missing dimensions are passed through, since the arc sine of 1e30 would be NaN.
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
        counts[d] += present;
        acc[d] = present ? add(acc[d], v[d]) : acc[d];
    }
}

template <typename Index>
void getmeanof(meantype* m, const Index* objs, Index k, float* const* profiles, char noasin)
{
    const uint32_t n = nbrmeasures;
    m->updates = 0;
    if (sum1norm) {
        // Class-marker setting: the share of each dimension in the total of
        // the values as read; sums, squares and asinmean are not involved.
        memset(m->counts, 0, n * sizeof(uint32_t));
        // The mean array doubles as the accumulator, so a dimension that no member has stays 0
        // here.
        memset(m->mean, 0, n * sizeof(float));
        const auto plus = [](float a, float v) { return a + v; };
        for (Index i = 0; i < k; ++i)
            accumulate(m->mean, m->counts, objdata[objs[i]]->origdata, n, plus);
        float t = 0.0f;
        for (uint32_t d = 0; d < n; ++d)
            if (m->mean[d] != MISSINGVALUE)
                t += m->mean[d];
        // A zero total leaves the values undivided; otherwise totals of 2, 3 and 5 become 0.2, 0.3
        // and 0.5.
        if (t != 0.0f)
            for (uint32_t d = 0; d < n; ++d)
                if (m->mean[d] != MISSINGVALUE)
                    m->mean[d] /= t;
        return;
    }
    meanclear(m);
    for (Index i = 0; i < k; ++i)
        meanaccumulate(m, profiles[objs[i]], 1);
    meanfinish(m, noasin, 0.0f);
}

} // namespace

void setmeanscale(float* const* profiles, float* const* more, uint32_t genes)
{
    float largest = 0.0f;
    for (float* const* table : {profiles, more})
        for (uint32_t o = 0; table && o < genes; ++o) {
            const float* v = table[o];
            for (uint32_t d = 0; v && d < nbrmeasures; ++d)
                if (v[d] != MISSINGVALUE && std::isfinite(v[d]))
                    largest = std::max(largest, std::fabs(v[d]));
        }
    // Every value below 2^top; the sum of all genes below 2^(top + bits).
    int top = 0;
    if (largest > 0.0f)
        std::frexp(largest, &top);
    int bits = 1;
    // Stops at the first power of two above genes + 1, which for a 32-bit gene count is reached by
    // 33 bits at the latest.
    while (bits < 40 && (uint64_t(1) << bits) <= uint64_t(genes) + 1)
        ++bits;
    // Any sum of the genes then stays below 2^125 units, inside the signed 128-bit range. For
    // example, a largest value of 1.0 gives top = 1 and 1000 genes give bits = 10, so the shift is
    // 114.
    meanfixshift = 125 - top - bits;
}

// Only the inputs of meanfinish are reset; the mean and the other float arrays keep their old
// contents until it runs.
void meanclear(meantype* m)
{
    const uint32_t n = nbrmeasures;
    if (m->exact)
        memset(static_cast<void*>(m->exact), 0, n * sizeof(exactsum));
    memset(m->counts, 0, n * sizeof(uint32_t));
}

namespace {

// Comparing such vectors gives all ones (-1) in a lane where the test holds and 0 elsewhere, so
// the results below serve as masks and, negated, as carries of 1.
typedef unsigned long long fouru64 __attribute__((vector_size(32)));
typedef long long fouri64 __attribute__((vector_size(32)));
// The halves of the exact sums, read through a type that may alias them.
typedef uint64_t sumhalf __attribute__((may_alias));

// tofixed and the 128-bit additions for four measures side by side: the
// same integers, each in two 64-bit halves.
KV_WIDEVECTORS void accumulatefour(exactsum* s, uint32_t* c, const float* v, uint32_t n, int sign, int shift)
{
    uint32_t bits[4];
    const fouru64 missingbits = fouru64{} + [] {
        uint32_t b;
        memcpy(&b, &MISSINGVALUE, sizeof b);
        return uint64_t(b);
    }();
    // Taking away a value is adding its negative, so the flip is combined with the value's own
    // sign bit and a single negation covers both.
    const unsigned long long flip = sign < 0 ? 1u : 0u;
    // Up to three trailing measures are left untouched for the caller.
    for (uint32_t d = 0; d + 4 <= n; d += 4) {
        memcpy(bits, v + d, sizeof bits);
        const fouru64 b = {bits[0], bits[1], bits[2], bits[3]};
        const fouri64 present = b != missingbits;
        const fouri64 e = fouri64((b >> 23) & 0xFF);
        const fouru64 m = (b & 0x7FFFFF) | (fouru64(e != 0) & 0x800000);
        const fouri64 sh = (e == 0 ? fouri64{} + 1 : e) - 150 + shift;
        // sh >= 0: m << min(sh, 102); else m >> -sh below 32, 0 beyond.
        const fouri64 up = sh < 102 ? sh : fouri64{} + 102;
        const fouru64 uup = fouru64(up);
        const fouru64 uplo = up < 64 ? m << (uup & 63) : fouru64{};
        // The high half takes the bits pushed out of the low one: m = 2^23 with up = 41 gives uplo
        // = 0 and uphi = 1, together 2^64. A zero shift needs its own case, as masking 64 to 0
        // would copy m into the high half.
        const fouru64 uphi = up == 0 ? fouru64{} : (up < 64 ? m >> ((64 - uup) & 63) : m << ((uup - 64) & 63));
        const fouri64 down = -sh;
        const fouru64 downlo = down < 32 ? m >> (fouru64(down) & 63) : fouru64{};
        const fouri64 usable = present & (e != 0xFF);
        fouru64 lo = fouru64(usable) & (sh >= 0 ? uplo : downlo);
        fouru64 hi = fouru64(usable) & (sh >= 0 ? uphi : fouru64{});
        // A negative value, or one taken away: the two's complement.
        const fouri64 negate = fouri64(((b >> 31) & 1) ^ flip) != 0;
        // Negating a two-half integer carries into the high half only when the low half is 0.
        const fouru64 neglo = -lo, neghi = ~hi + fouru64(-(lo == 0));
        lo = negate ? neglo : lo;
        hi = negate ? neghi : hi;
        sumhalf* h = reinterpret_cast<sumhalf*>(s + d);
        const fouru64 slo = {h[0], h[2], h[4], h[6]}, shi = {h[1], h[3], h[5], h[7]};
        const fouru64 nlo = slo + lo;
        // An unsigned sum smaller than one of its terms has wrapped, and that is the carry into
        // the high half.
        const fouru64 nhi = shi + hi + fouru64(-(nlo < slo));
        for (int i = 0; i < 4; ++i) {
            h[2 * i] = nlo[i];
            h[2 * i + 1] = nhi[i];
            c[d + i] += uint32_t(present[i] ? sign : 0);
        }
    }
}

} // namespace

void meanaccumulate(meantype* m, const float* v, int sign)
{
    meanaccumulaterange(m, v, sign, 0, nbrmeasures);
}

// Touches only the entries in the range, so disjoint ranges can be handled separately; from must
// not exceed to. With sign -1 the profile must have been added before, or the unsigned counts
// wrap.
void meanaccumulaterange(meantype* m, const float* v, int sign, uint32_t from, uint32_t to)
{
    exactsum* s = m->exact;
    uint32_t* c = m->counts;
    // Four measures at a time, the rest one by one.
    accumulatefour(s + from, c + from, v + from, to - from, sign, meanfixshift);
    // For the range 8 to 18, ten measures make two groups of four, so rest is 16 and the last two
    // go one by one.
    const uint32_t rest = from + (to - from) / 4 * 4;
    if (sign > 0) {
        for (uint32_t d = rest; d < to; ++d)
            if (v[d] != MISSINGVALUE) {
                s[d] += tofixed(v[d]);
                ++c[d];
            }
    } else {
        for (uint32_t d = rest; d < to; ++d)
            if (v[d] != MISSINGVALUE) {
                s[d] -= tofixed(v[d]);
                --c[d];
            }
    }
}

// Joins or splits whole clusters without visiting their members; integer sums make the result the
// same as adding each row.
void meanmerge(meantype* m, const meantype& other, int sign)
{
    const uint32_t n = nbrmeasures;
    for (uint32_t d = 0; d < n; ++d) {
        if (sign > 0) {
            m->exact[d] += other.exact[d];
            m->counts[d] += other.counts[d];
        } else {
            m->exact[d] -= other.exact[d];
            m->counts[d] -= other.counts[d];
        }
    }
}

void meancopysums(meantype* m, const meantype& other)
{
    const uint32_t n = nbrmeasures;
    if (m->exact && other.exact)
        memcpy(static_cast<void*>(m->exact), other.exact, n * sizeof(exactsum));
    if (m->counts && other.counts)
        memcpy(m->counts, other.counts, n * sizeof(uint32_t));
}

// Getmean passes 0 as emptysum, addmean and submean pass MISSINGVALUE. The sums and counts are
// only read, so further moves can follow and this can be called again.
void meanfinish(meantype* m, char noasin, float emptysum)
{
    const uint32_t n = nbrmeasures;
    // The sum of squares in double precision in dimension order; a mean
    // shorter than 1e-3 (members that cancel out) is left unscaled.
    double q = 0.0;
    for (uint32_t d = 0; d < n; ++d) {
        if (m->counts[d] == 0) {
            m->sums[d] = emptysum;
            m->mean[d] = MISSINGVALUE;
            continue;
        }
        const double s = fromfixed(m->exact[d]);
        m->sums[d] = float(s);
        m->mean[d] = float(s / double(m->counts[d]));
        q += double(m->mean[d]) * double(m->mean[d]);
    }
    if (NORMALIZEDATA) {
        // Means of 3 and 4 give q = 25 and len = 5, hence 0.6 and 0.8 with squares 0.36 and 0.64;
        // the sums stay unscaled.
        const float len = q >= 1e-6 ? float(std::sqrt(q)) : 1.0f;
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

meantype::~meantype()
{
    release();
}

void meantype::release()
{
    // Here the arrays are pieces of one block and must not be freed singly. For borrowed memory
    // block is null, so the free does nothing and the owner keeps it.
    if (block || borrowed) {
        free(block);
        block = nullptr;
        borrowed = false;
        mean = asinmean = sums = squares = extra1 = extra2 = extra3 = nullptr;
        counts = nullptr;
        exact = nullptr;
        return;
    }
    freeandclear(counts);
    freeandclear(squares);
    freeandclear(sums);
    freeandclear(mean);
    freeandclear(extra1);
    freeandclear(asinmean);
    freeandclear(extra2);
    freeandclear(extra3);
    freeandclear(exact);
}

size_t meantype::bytes(uint32_t n, bool withasin)
{
    const size_t d = n ? n : 1;
    const size_t total = d * (sizeof(exactsum) + sizeof(uint32_t) + (withasin ? 7 : 6) * sizeof(float));
    // Rounds up to a multiple of 64: ten dimensions without asinmean take 10 * 44 = 440 bytes,
    // which becomes 448.
    return (total + 63) / 64 * 64;
}

void meantype::place(void* memory, uint32_t n, bool withasin)
{
    // The exact sums first: they need the block's alignment.
    const size_t d = n ? n : 1;
    char* p = static_cast<char*>(memory);
    exact = reinterpret_cast<exactsum*>(p);
    p += d * sizeof(exactsum);
    counts = reinterpret_cast<uint32_t*>(p);
    p += d * sizeof(uint32_t);
    float** arrays[] = {&mean, &sums, &squares, &extra1, &extra2, &extra3, &asinmean};
    for (float** a : arrays) {
        // The optional array is laid last so that leaving it out shifts no other; its pointer is
        // then left as it was.
        if (a == &asinmean && !withasin)
            break;
        *a = reinterpret_cast<float*>(p);
        p += d * sizeof(float);
    }
    borrowed = true;
}

bool meantype::alloc(uint32_t n, bool withasin)
{
    void* b = kv_calloc(1, bytes(n, withasin));
    if (!b)
        return false;
    place(b, n, withasin);
    // Place marks the memory as the caller's; undoing that and setting block makes release free
    // it.
    borrowed = false;
    block = b;
    return true;
}

// A dimension missing in both records compares equal, and one missing in only one differs by about
// 1e30, so the records differ.
bool meantype::operator==(const meantype& other) const
{
    const uint32_t n = nbrmeasures;
    for (uint32_t d = 0; d < n; ++d)
        if (std::fabs(mean[d] - other.mean[d]) > 0.001f)
            return false;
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
        // Weights go by position in objs, not by object number. Scaling by k makes equal weights
        // of 1/k reduce to the plain sum: with k = 4 and a weight of 0.25, v is added as it is.
        const double kd = double(k), wi = w[i];
        accumulate(m->mean, m->counts, profiles[objs[i]], n,
                   [kd, wi](float a, float v) { return float(double(a) + kd * double(v) * wi); });
    }
    // Has to come before the division below, while the mean array still holds the weighted sums.
    memcpy(m->sums, m->mean, n * sizeof(float));
    // The weighted sums are no member sums: the exact ones hold nothing.
    if (m->exact)
        memset(static_cast<void*>(m->exact), 0, n * sizeof(exactsum));
    float q = 0.0f;
    for (uint32_t d = 0; d < n; ++d) {
        if (m->counts[d] > 0) {
            m->mean[d] = m->mean[d] / float(m->counts[d]);
            q = float(double(q) + double(m->mean[d]) * double(m->mean[d]));
        } else {
            m->mean[d] = MISSINGVALUE;
        }
    }
    if (NORMALIZEDATA && q > 0.0f) {
        const float len = float(std::sqrt(double(q)));
        for (uint32_t d = 0; d < n; ++d)
            if (m->mean[d] != MISSINGVALUE)
                m->mean[d] /= len;
    }
    fillasin(m, n, noasin);
}

void addmean(meantype* m, unsigned long obj, float* const* profiles, char noasin)
{
    meanaccumulate(m, profiles[obj], 1);
    meanfinish(m, noasin, MISSINGVALUE);
}

// The object must be a current member, with the same row it was added with. Removing the last one
// leaves every count 0 and the whole mean at MISSINGVALUE.
void submean(meantype* m, unsigned long obj, float* const* profiles, char noasin)
{
    meanaccumulate(m, profiles[obj], -1);
    meanfinish(m, noasin, MISSINGVALUE);
}
