#include "model/mixture/ks2exp.h"

#include "model/mixture/ks2model.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The library computes e^x for 2^-54 <= |x| < 512 as 2^(k/128) e^r with
// |r| <= ln 2 / 256: 2^(k/128) from a table of 128 scales, each with the
// correction `tail` (2^(k/128) = scale (1 + tail)), e^r by a polynomial of
// degree 5 with fused multiply-adds. The same steps, four values at a time,
// give the same bits; the table is made here in quadruple precision.
constexpr int TABLEBITS = 7;
constexpr int N = 1 << TABLEBITS;

uint64_t bitsof(double d)
{
    uint64_t u;
    memcpy(&u, &d, sizeof u);
    return u;
}

double fromquad(__float128 q)
{
    return double(q);
}

__float128 quadsqrt(__float128 a)
{
    __float128 y = std::sqrt(double(a));
    for (int i = 0; i < 4; ++i)
        y = (y + a / y) / 2;
    return y;
}

struct exptable {
    uint64_t tab[2 * N];
    exptable()
    {
        // 2^(2^j / 128) for j = 0..6, by square roots of 2.
        __float128 roots[TABLEBITS];
        __float128 r = 2;
        for (int j = TABLEBITS - 1; j >= 0; --j) {
            r = quadsqrt(r);
            roots[j] = r;
        }
        for (int k = 0; k < N; ++k) {
            __float128 v = 1;
            for (int j = 0; j < TABLEBITS; ++j)
                if (k >> j & 1)
                    v *= roots[j];
            const double scale = fromquad(v);
            const double tail = fromquad((v - __float128(scale)) / __float128(scale));
            tab[2 * k] = bitsof(tail);
            tab[2 * k + 1] = bitsof(scale) - (uint64_t(k) << (52 - TABLEBITS));
        }
    }
};

#if defined(__x86_64__)

constexpr double INVLN2N = 0x1.71547652b82fep0 * N;
constexpr double NEGLN2HIN = -0x1.62e42fefa0000p-8;
constexpr double NEGLN2LON = -0x1.cf79abc9e3b3ap-47;
constexpr double SHIFT = 0x1.8p52;
constexpr double C2 = 0x1.ffffffffffdbdp-2;
constexpr double C3 = 0x1.555555555543cp-3;
constexpr double C4 = 0x1.55555cf172b91p-5;
constexpr double C5 = 0x1.1111167a4d017p-7;

// Four values whose magnitudes all lie in [2^-54, 512), or with `low`, all
// in [-600, -512].
__attribute__((target("avx2,fma"))) inline __m256d exp4(__m256d x, const uint64_t* tab, bool low = false)
{
    const __m256d kd0 = _mm256_fmadd_pd(x, _mm256_set1_pd(INVLN2N), _mm256_set1_pd(SHIFT));
    const __m256i ki = _mm256_castpd_si256(kd0);
    const __m256d kd = _mm256_sub_pd(kd0, _mm256_set1_pd(SHIFT));
    __m256d r = _mm256_fmadd_pd(kd, _mm256_set1_pd(NEGLN2HIN), x);
    r = _mm256_fmadd_pd(kd, _mm256_set1_pd(NEGLN2LON), r);
    const __m256i idx = _mm256_slli_epi64(_mm256_and_si256(ki, _mm256_set1_epi64x(N - 1)), 1);
    const __m256i top = _mm256_slli_epi64(ki, 52 - TABLEBITS);
    const __m256d tail = _mm256_castsi256_pd(
        _mm256_i64gather_epi64(reinterpret_cast<const long long*>(tab), idx, 8));
    const __m256i sbits = _mm256_add_epi64(
        _mm256_i64gather_epi64(reinterpret_cast<const long long*>(tab + 1), idx, 8), top);
    const __m256d a = _mm256_fmadd_pd(r, _mm256_set1_pd(C3), _mm256_set1_pd(C2));
    const __m256d rt = _mm256_add_pd(r, tail);
    const __m256d r2 = _mm256_mul_pd(r, r);
    const __m256d b = _mm256_fmadd_pd(r, _mm256_set1_pd(C5), _mm256_set1_pd(C4));
    const __m256d t = _mm256_fmadd_pd(a, r2, rt);
    const __m256d r4 = _mm256_mul_pd(r2, r2);
    const __m256d tmp = _mm256_fmadd_pd(r4, b, t);
    if (!low) {
        const __m256d scale = _mm256_castsi256_pd(sbits);
        return _mm256_fmadd_pd(scale, tmp, scale);
    }
    // -600 <= x <= -512: the scale raised by 2^1022 so as not to leave the
    // normal numbers, a product and a sum, then lowered again (exactly: the
    // result stays normal).
    const __m256d scale = _mm256_castsi256_pd(_mm256_add_epi64(sbits, _mm256_set1_epi64x(int64_t(1022) << 52)));
    const __m256d y = _mm256_add_pd(scale, _mm256_mul_pd(scale, tmp));
    return _mm256_mul_pd(y, _mm256_set1_pd(0x1p-1022));
}

// Lanes the four-wide form covers: 2^-54 <= |x| < 512 and within the clamp.
__attribute__((target("avx2,fma"))) inline int widelanes(__m256d x)
{
    const __m256d a = _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
    const __m256d low = _mm256_cmp_pd(a, _mm256_set1_pd(0x1p-54), _CMP_GE_OQ);
    const __m256d high = _mm256_cmp_pd(a, _mm256_set1_pd(512.0), _CMP_LT_OQ);
    return _mm256_movemask_pd(_mm256_and_pd(low, high));
}

// All ones in the lanes of a 4-bit mask.
__attribute__((target("avx2,fma"))) inline __m256i lanemask(int m)
{
    return _mm256_set_epi64x(-int64_t(m >> 3 & 1), -int64_t(m >> 2 & 1), -int64_t(m >> 1 & 1), -int64_t(m & 1));
}

__attribute__((target("avx2,fma"))) void wideline(double* out, const float* line, double lw, size_t n,
                                                  const uint64_t* tab)
{
    const __m256d w = _mm256_set1_pd(lw);
    size_t o = 0;
    for (; o + 4 <= n; o += 4) {
        const __m256d x = _mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(line + o)), w);
        const int lanes = widelanes(x);
        if (lanes == 0xF) {
            _mm256_storeu_pd(out + o, exp4(x, tab));
            continue;
        }
        // Below the clamp the value is 0; the others in reach are computed
        // four-wide too.
        const __m256d under = _mm256_cmp_pd(x, _mm256_set1_pd(-600.0), _CMP_LT_OQ);
        const __m256d deep = _mm256_and_pd(_mm256_cmp_pd(x, _mm256_set1_pd(-600.0), _CMP_GE_OQ),
                                           _mm256_cmp_pd(x, _mm256_set1_pd(-512.0), _CMP_LE_OQ));
        const int zero = _mm256_movemask_pd(under), low = _mm256_movemask_pd(deep);
        if ((lanes | zero | low) == 0xF) {
            __m256d e = _mm256_setzero_pd();
            if (lanes)
                e = exp4(_mm256_blendv_pd(_mm256_set1_pd(-1.0), x, _mm256_castsi256_pd(lanemask(lanes))), tab);
            if (low)
                e = _mm256_blendv_pd(e, exp4(_mm256_blendv_pd(_mm256_set1_pd(-550.0), x, deep), tab, true), deep);
            _mm256_storeu_pd(out + o, _mm256_blendv_pd(e, _mm256_setzero_pd(), under));
            continue;
        }
        for (size_t i = 0; i < 4; ++i)
            out[o + i] = clampedexp(double(line[o + i]) + lw);
    }
    for (; o < n; ++o)
        out[o] = clampedexp(double(line[o]) + lw);
}

bool widecheck(const uint64_t* tab)
{
    // Lines spread over the reach of every form (the clamp, the deep range,
    // the table's every scale, values near 0) against the library's own
    // value, each with its own weight.
    constexpr size_t M = 4096;
    static float line[M];
    static double got[M];
    uint64_t state = 0x9E3779B97F4A7C15ull;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) * 0x1p-53;
    };
    static const double spans[][2] = {{-700.0, 700.0}, {-620.0, -500.0}, {-60.0, 20.0}, {-1.0, 1.0}};
    for (int round = 0; round < 32; ++round) {
        const double* span = spans[round % 4];
        for (size_t i = 0; i < M; ++i)
            line[i] = float(span[0] + (span[1] - span[0]) * next());
        const double lw = std::log(next() + 1e-9);
        wideline(got, line, lw, M, tab);
        for (size_t i = 0; i < M; ++i)
            if (bitsof(got[i]) != bitsof(clampedexp(double(line[i]) + lw)))
                return false;
    }
    return true;
}

const uint64_t* widetable()
{
    static const exptable table;
    static const bool usable =
        __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && widecheck(table.tab);
    return usable ? table.tab : nullptr;
}

#endif

} // namespace

bool wideexpinuse()
{
#if defined(__x86_64__)
    return widetable() != nullptr;
#else
    return false;
#endif
}

void clampedexpline(double* out, const float* line, double lw, size_t n)
{
#if defined(__x86_64__)
    if (const uint64_t* tab = widetable()) {
        wideline(out, line, lw, n, tab);
        return;
    }
#endif
    for (size_t o = 0; o < n; ++o)
        out[o] = clampedexp(double(line[o]) + lw);
}
