/*
 * Builds a tree by joining the two closest roots again and again. The order of calls is start(),
 * which copies the profiles into panels of eight interleaved columns, fill(), which computes all
 * pair distances and each root's nearest other root, then next() once per merge until it returns
 * false. Live roots always fill slots 0 to roots - 1, so slots are reassigned as roots vanish,
 * while a root's row and column in the distance table stay put; indexof, idat and slotof tie
 * slots, table indices and ids together. The summing, scanning, merging and centring steps exist
 * in plain and AVX2 forms, chosen at run time.
 */
#include "treecompare/exptreemerge.h"

#include "engine/kvalloc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Compiles the AVX2 functions in on x86; whether they run is decided later by
// treemerger::vectorised(). Other processors get the plain forms alone.
#define KV_TREE_X86 1
#endif

namespace {

// What the kernel sums: squared differences (every value present), squared
// differences over the values present with their count, or products of
// centred values (missing values centred to 0).
enum kind { SQUARES, MASKED, PRODUCTS };

// The distance from the sums, as every caller computes it.
float euclidean(float squares, float present)
{
    // The mean, not the sum, of the squares is used, so pairs with different numbers of common
    // values stay comparable: 8 over 2 values gives 2. No common value gives TREEMISSING instead
    // of a division by zero.
    if (present == 0.0f)
        return TREEMISSING;
    return float(std::sqrt(double(squares / present)));
}

float pearson(float products, float spreada, float spreadb)
{
    // One minus the correlation: products 6 with spreads 4 and 9 give 1 - 6/6 = 0. The negated
    // test below catches NaN as well as a profile without spread, and the product is taken in
    // double so that it cannot overflow a float.
    const double p = double(spreada) * double(spreadb);
    if (!(p > 0.0))
        return TREEMISSING;
    return float(1.0 - double(products) / std::sqrt(p));
}

float correlation(float products, float spreada, float spreadb, float genes)
{
    // The same ratio as in pearson(), but each part is first divided by the gene count in float,
    // so the last digits can differ. With no genes s is NaN and the negated test returns
    // TREEMISSING.
    const float c = products / genes;
    const float s = std::sqrt(spreada / genes) * std::sqrt(spreadb / genes);
    if (!(s > 0.0f))
        return TREEMISSING;
    return float(1.0 - double(c / s));
}

// A profile's mean over its present values (0 without any) and the sum of
// squares of its centred present values; values are read at stride `step`.
float centre(const float* v, uint32_t n, size_t step, float* spread)
{
    float total = 0.0f;
    uint32_t present = 0;
    for (uint32_t g = 0; g < n; ++g) {
        const float x = v[g * step];
        if (x != TREEMISSING) {
            total += x;
            ++present;
        }
    }
    // For 1, missing, 3 the mean is 2 and the spread 1 + 1 = 2; the missing value counts in
    // neither.
    const float mean = present ? total / float(present) : 0.0f;
    float s = 0.0f;
    for (uint32_t g = 0; g < n; ++g) {
        const float x = v[g * step];
        if (x != TREEMISSING) {
            const float d = x - mean;
            // A fused step rounds once, as the fused vector instruction in centrevector() does; a
            // separate multiply and add could give another last digit.
            s = std::fma(d, d, s);
        }
    }
    *spread = s;
    return mean;
}

using patch = treecolumnwrite;

// The columns are written this many genes ahead of the reading: a value
// just stored into the vector about to be read would stall the read.
constexpr uint32_t AHEAD = 32;

// Each target is one lane of a panel, hence the stride of 8; the source has its own stride, 1 for
// a plain profile and 8 for another lane.
inline void writecolumns(const patch* patches, int npatches, uint32_t g)
{
    for (int k = 0; k < npatches; ++k)
        patches[k].to[size_t(g) * 8] = patches[k].from[size_t(g) * patches[k].step];
}

// R reference profiles (refs[g * step + r]) against the 8 x V slots of
// the panels from slot `col` (a multiple of 8): sums (and counts) into
// out[r * 8V + lane], lanes in slot order. Each lane adds in gene order.
template <int K, int R, int V>
void tileplain(const float* panels, uint32_t genes, const float* refs, uint32_t step, uint32_t col, float* sums,
               float* counts, const patch* patches, int npatches)
{
    constexpr int W = 8 * V;
    float acc[R][W] = {}, cnt[R][W] = {};
    // The first genes are written before the loop, and gene g + 32 during gene g, so gene 40 is
    // written at g = 8. Each gene is thus written once and before it is read; with 20 genes this
    // loop writes them all.
    for (uint32_t g = 0; g < std::min(AHEAD, genes); ++g)
        writecolumns(patches, npatches, g);
    for (uint32_t g = 0; g < genes; ++g) {
        if (g + AHEAD < genes)
            writecolumns(patches, npatches, g + AHEAD);
        for (int r = 0; r < R; ++r) {
            const float c = refs[g * step + r];
            // A missing reference value adds nothing to any lane. Products need no such test, as
            // their missing values are already 0.
            if (K == MASKED && c == TREEMISSING)
                continue;
            for (int v = 0; v < V; ++v) {
                // A panel holds genes * 8 floats: for col = 16, v = 0 and gene 5 the eight values
                // start at 2 * genes * 8 + 40.
                const float* x = panels + (size_t(col >> 3) + v) * genes * 8 + size_t(g) * 8;
                for (int l = 0; l < 8; ++l) {
                    float& a = acc[r][8 * v + l];
                    if (K == PRODUCTS) {
                        a = std::fma(c, x[l], a);
                    } else if (K == SQUARES || x[l] != TREEMISSING) {
                        const float d = x[l] - c;
                        a = std::fma(d, d, a);
                        // Also counted for SQUARES here, but not in tilevector(); pairdistance()
                        // reads the count only when values are missing.
                        cnt[r][8 * v + l] += 1.0f;
                    }
                }
            }
        }
    }
    for (int r = 0; r < R; ++r)
        for (int l = 0; l < W; ++l) {
            sums[r * W + l] = acc[r][l];
            counts[r * W + l] = cnt[r][l];
        }
}

#ifdef KV_TREE_X86
template <int K, int R, int V>
__attribute__((target("avx2,fma"))) void tilevector(const float* panels, uint32_t genes, const float* refs,
                                                      uint32_t step, uint32_t col, float* sums, float* counts,
                                                      const patch* patches, int npatches)
{
    // Each panel has its own running sums for each row, so no lane is ever added to another and a
    // pair's sum is built in gene order.
    __m256 acc[R][V], cnt[R][V];
    for (int r = 0; r < R; ++r)
        for (int v = 0; v < V; ++v)
            acc[r][v] = cnt[r][v] = _mm256_setzero_ps();
    const __m256 missing = _mm256_set1_ps(TREEMISSING);
    const __m256 one = _mm256_set1_ps(1.0f);
    const float* base[V];
    for (int v = 0; v < V; ++v)
        base[v] = panels + (size_t(col >> 3) + v) * genes * 8;
    for (uint32_t g = 0; g < std::min(AHEAD, genes); ++g)
        writecolumns(patches, npatches, g);
    for (uint32_t g = 0; g < genes; ++g) {
        if (g + AHEAD < genes)
            writecolumns(patches, npatches, g + AHEAD);
        __m256 x[V];
        for (int v = 0; v < V; ++v)
            x[v] = _mm256_loadu_ps(base[v] + size_t(g) * 8);
        for (int r = 0; r < R; ++r) {
            const float c = refs[g * step + r];
            if (K == MASKED && c == TREEMISSING)
                continue;
            const __m256 cb = _mm256_set1_ps(c);
            for (int v = 0; v < V; ++v) {
                if (K == PRODUCTS) {
                    acc[r][v] = _mm256_fmadd_ps(cb, x[v], acc[r][v]);
                } else if (K == SQUARES) {
                    const __m256 d = _mm256_sub_ps(x[v], cb);
                    acc[r][v] = _mm256_fmadd_ps(d, d, acc[r][v]);
                } else {
                    // A missing value adds 0 x 0 and counts nothing.
                    const __m256 present = _mm256_cmp_ps(x[v], missing, _CMP_NEQ_OQ);
                    // The subtraction is done for missing values too; the mask then turns their
                    // lanes to 0 before squaring.
                    const __m256 d = _mm256_and_ps(_mm256_sub_ps(x[v], cb), present);
                    acc[r][v] = _mm256_fmadd_ps(d, d, acc[r][v]);
                    cnt[r][v] = _mm256_add_ps(cnt[r][v], _mm256_and_ps(present, one));
                }
            }
        }
    }
    for (int r = 0; r < R; ++r)
        for (int v = 0; v < V; ++v) {
            _mm256_storeu_ps(sums + r * 8 * V + 8 * v, acc[r][v]);
            _mm256_storeu_ps(counts + r * 8 * V + 8 * v, cnt[r][v]);
        }
}
#endif

bool havevectors()
{
#ifdef KV_TREE_X86
    // Both features are required because tilevector() and centrevector() use both. The answer is
    // found once and kept.
    static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return have;
#else
    return false;
#endif
}

using tilefn = void (*)(const float*, uint32_t, const float*, uint32_t, uint32_t, float*, float*, const patch*, int);

// The kind, rows and panels are template arguments, so the tests on K inside the loops are settled
// at compile time; only the choice between vector and plain is made at run time.
template <int K, int R, int V>
tilefn tilefor()
{
#ifdef KV_TREE_X86
    if (treemerger::vectorised())
        return &tilevector<K, R, V>;
#endif
    return &tileplain<K, R, V>;
}

template <int R, int V>
tilefn tileof(int k)
{
    switch (k) {
    case SQUARES: return tilefor<SQUARES, R, V>();
    case MASKED: return tilefor<MASKED, R, V>();
    default: return tilefor<PRODUCTS, R, V>();
    }
}

// Of the n entries of a row of distances, those of the other roots (at[u]
// neither dead, -1, nor me) at most 1e30: the smallest distance and the
// latest root at it (-1 and 1e30 when there is none).
void nearestplain(const float* row, const int32_t* at, uint32_t n, int32_t me, int32_t& best, float& bestd)
{
    float m = std::numeric_limits<float>::infinity();
    int32_t who = -1;
    for (uint32_t u = 0; u < n; ++u) {
        const float d = row[u];
        // The negated comparison also drops NaN. A distance equal to TREEMISSING passes, so roots
        // with no usable distance can still be joined when nothing closer is left.
        if (at[u] < 0 || at[u] == me || !(d <= TREEMISSING))
            continue;
        // If roots 3 and 7 are both at 0.5, 7 wins whichever is met first. The result does not
        // depend on the order of the row, which lets nearestvector() scan in lanes.
        if (d < m || (d == m && at[u] > who)) {
            m = d;
            who = at[u];
        }
    }
    best = who;
    bestd = who < 0 ? TREEMISSING : m;
}

#ifdef KV_TREE_X86
__attribute__((target("avx2"))) void nearestvector(const float* row, const int32_t* at, uint32_t n, int32_t me,
                                                  int32_t& best, float& bestd)
{
    // Each lane keeps the smallest distance it saw and the latest root at it.
    __m256 m = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    __m256i who = _mm256_set1_epi32(-1);
    const __m256i mine = _mm256_set1_epi32(me);
    const __m256i dead = _mm256_set1_epi32(-1);
    const __m256 ceiling = _mm256_set1_ps(TREEMISSING);
    uint32_t u = 0;
    for (; u + 8 <= n; u += 8) {
        const __m256 d = _mm256_loadu_ps(row + u);
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + u));
        // Live entries are greater than -1; of these, the one equal to me is masked out.
        const __m256i other = _mm256_andnot_si256(_mm256_cmpeq_epi32(a, mine), _mm256_cmpgt_epi32(a, dead));
        const __m256 valid = _mm256_and_ps(_mm256_castsi256_ps(other), _mm256_cmp_ps(d, ceiling, _CMP_LE_OQ));
        const __m256 less = _mm256_and_ps(valid, _mm256_cmp_ps(d, m, _CMP_LT_OQ));
        // An equal distance replaces only the root, and only by a later one; the kept minimum is
        // already right.
        const __m256 tie = _mm256_and_ps(_mm256_and_ps(valid, _mm256_cmp_ps(d, m, _CMP_EQ_OQ)),
                                         _mm256_castsi256_ps(_mm256_cmpgt_epi32(a, who)));
        m = _mm256_blendv_ps(m, d, less);
        who = _mm256_castps_si256(
            _mm256_blendv_ps(_mm256_castsi256_ps(who), _mm256_castsi256_ps(a), _mm256_or_ps(less, tie)));
    }
    alignas(32) float lm[8];
    alignas(32) int32_t lw[8];
    _mm256_store_ps(lm, m);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lw), who);
    float bm = std::numeric_limits<float>::infinity();
    int32_t bw = -1;
    // The eight lanes are reduced with the same rule for ties. A lane that met no root still holds
    // -1 and is passed over.
    for (int l = 0; l < 8; ++l)
        if (lw[l] >= 0 && (lm[l] < bm || (lm[l] == bm && lw[l] > bw)))
            bm = lm[l], bw = lw[l];
    int32_t tw;
    float tm;
    // The last n % 8 entries: with n = 19, two blocks of eight are done above and three entries
    // here. The tail is then compared as one more lane.
    nearestplain(row + u, at + u, n - u, me, tw, tm);
    if (tw >= 0 && (tm < bm || (tm == bm && tw > bw)))
        bm = tm, bw = tw;
    best = bw;
    bestd = bw < 0 ? TREEMISSING : bm;
}
#endif

void nearestroot(const float* row, const int32_t* at, uint32_t n, int32_t me, int32_t& best, float& bestd)
{
#ifdef KV_TREE_X86
    if (treemerger::vectorised())
        return nearestvector(row, at, n, me, best, bestd);
#endif
    nearestplain(row, at, n, me, best, bestd);
}

// The profile of a merged node from its two children's.
void mergeplain(const float* a, const float* b, float* out, uint32_t n)
{
    // Gene by gene, with no look at how many leaves each child has.
    for (uint32_t g = 0; g < n; ++g)
        out[g] = treemergedvalue(a[g], b[g]);
}

#ifdef KV_TREE_X86
__attribute__((target("avx2"))) void mergevector(const float* a, const float* b, float* out, uint32_t n)
{
    const __m256 missing = _mm256_set1_ps(TREEMISSING), half = _mm256_set1_ps(0.5f);
    uint32_t g = 0;
    for (; g + 8 <= n; g += 8) {
        const __m256 x = _mm256_loadu_ps(a + g), y = _mm256_loadu_ps(b + g);
        // The plain mean is computed first and then replaced where one side is missing: 1 and 3
        // give 2, missing and 3 give 3. Where both are missing the result is TREEMISSING.
        __m256 m = _mm256_mul_ps(_mm256_add_ps(x, y), half);
        m = _mm256_blendv_ps(m, x, _mm256_cmp_ps(y, missing, _CMP_EQ_OQ));
        m = _mm256_blendv_ps(m, y, _mm256_cmp_ps(x, missing, _CMP_EQ_OQ));
        _mm256_storeu_ps(out + g, m);
    }
    mergeplain(a + g, b + g, out + g, n - g);
}
#endif

void mergerows(const float* a, const float* b, float* out, uint32_t n)
{
#ifdef KV_TREE_X86
    if (treemerger::vectorised())
        return mergevector(a, b, out, n);
#endif
    mergeplain(a, b, out, n);
}

// Eight profiles into a panel: value g of profile l at p[g * 8 + l].
// Whether a value is missing.
bool transposeplain(const float* const* eight, float* p, uint32_t genes, uint32_t from)
{
    // Starts at `from`, so that transposevector() can use it for the genes left after its blocks
    // of eight.
    bool missing = false;
    for (uint32_t g = from; g < genes; ++g)
        for (uint32_t l = 0; l < 8; ++l) {
            p[size_t(g) * 8 + l] = eight[l][g];
            missing = missing || eight[l][g] == TREEMISSING;
        }
    return missing;
}

// Each lane of a panel centred on the mean of its present values (missing
// ones become 0), with the sum of squares of the centred values; sums in
// gene order, as centre() makes them.
void centreplain(float* p, uint32_t genes, float* spread)
{
    // The mean must be known before the lane is overwritten, for afterwards a missing value is a 0
    // like any other. Only the panel changes; the profiles keep their missing values.
    for (uint32_t l = 0; l < 8; ++l) {
        const float mean = centre(p + l, genes, 8, &spread[l]);
        for (uint32_t g = 0; g < genes; ++g) {
            float& x = p[size_t(g) * 8 + l];
            x = x == TREEMISSING ? 0.0f : x - mean;
        }
    }
}

#ifdef KV_TREE_X86
__attribute__((target("avx2"))) bool transposevector(const float* const* eight, float* p, uint32_t genes)
{
    const __m256 missing = _mm256_set1_ps(TREEMISSING);
    __m256 any = _mm256_setzero_ps();
    uint32_t g = 0;
    for (; g + 8 <= genes; g += 8) {
        __m256 x[8];
        for (int l = 0; l < 8; ++l)
            x[l] = _mm256_loadu_ps(eight[l] + g);
        // An 8 x 8 transpose in three steps: pairs of profiles are interleaved, the pairs joined
        // to fours, and the fours to eights. Before it x[l] holds eight genes of profile l; after
        // it y[i] holds gene g + i of all eight profiles.
        const __m256 t0 = _mm256_unpacklo_ps(x[0], x[1]), t1 = _mm256_unpackhi_ps(x[0], x[1]);
        const __m256 t2 = _mm256_unpacklo_ps(x[2], x[3]), t3 = _mm256_unpackhi_ps(x[2], x[3]);
        const __m256 t4 = _mm256_unpacklo_ps(x[4], x[5]), t5 = _mm256_unpackhi_ps(x[4], x[5]);
        const __m256 t6 = _mm256_unpacklo_ps(x[6], x[7]), t7 = _mm256_unpackhi_ps(x[6], x[7]);
        const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
        const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
        const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
        const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
        // 0x20 joins the low halves, which hold genes g to g + 3, and 0x31 the high halves with g
        // + 4 to g + 7.
        const __m256 y[8] = {_mm256_permute2f128_ps(u0, u4, 0x20), _mm256_permute2f128_ps(u1, u5, 0x20),
                             _mm256_permute2f128_ps(u2, u6, 0x20), _mm256_permute2f128_ps(u3, u7, 0x20),
                             _mm256_permute2f128_ps(u0, u4, 0x31), _mm256_permute2f128_ps(u1, u5, 0x31),
                             _mm256_permute2f128_ps(u2, u6, 0x31), _mm256_permute2f128_ps(u3, u7, 0x31)};
        for (int i = 0; i < 8; ++i) {
            any = _mm256_or_ps(any, _mm256_cmp_ps(y[i], missing, _CMP_EQ_OQ));
            _mm256_storeu_ps(p + size_t(g + i) * 8, y[i]);
        }
    }
    // Called on its own line so that the remaining genes are always copied, even when a missing
    // value has been found already.
    const bool tail = transposeplain(eight, p, genes, g);
    return tail || !_mm256_testz_ps(any, any);
}

__attribute__((target("avx2,fma"))) void centrevector(float* p, uint32_t genes, float* spread)
{
    const __m256 missing = _mm256_set1_ps(TREEMISSING), one = _mm256_set1_ps(1.0f);
    __m256 total = _mm256_setzero_ps(), present = _mm256_setzero_ps();
    for (uint32_t g = 0; g < genes; ++g) {
        const __m256 x = _mm256_loadu_ps(p + size_t(g) * 8);
        const __m256 here = _mm256_cmp_ps(x, missing, _CMP_NEQ_OQ);
        total = _mm256_add_ps(total, _mm256_and_ps(x, here));
        present = _mm256_add_ps(present, _mm256_and_ps(one, here));
    }
    // No value present: a mean of 0.
    const __m256 none = _mm256_cmp_ps(present, _mm256_setzero_ps(), _CMP_EQ_OQ);
    // Lanes without values are divided by 1 instead of 0, and their mean is then masked to 0, so
    // no NaN arises.
    const __m256 mean = _mm256_andnot_ps(none, _mm256_div_ps(total, _mm256_blendv_ps(present, one, none)));
    __m256 s = _mm256_setzero_ps();
    for (uint32_t g = 0; g < genes; ++g) {
        float* q = p + size_t(g) * 8;
        const __m256 x = _mm256_loadu_ps(q);
        const __m256 here = _mm256_cmp_ps(x, missing, _CMP_NEQ_OQ);
        const __m256 d = _mm256_and_ps(_mm256_sub_ps(x, mean), here);
        s = _mm256_fmadd_ps(d, d, s);
        // The centred values replace the panel's, with 0 for missing ones, which is the form the
        // PRODUCTS kernel expects.
        _mm256_storeu_ps(q, d);
    }
    _mm256_storeu_ps(spread, s);
}
#endif

bool transposepanel(const float* const* eight, float* p, uint32_t genes)
{
#ifdef KV_TREE_X86
    if (treemerger::vectorised())
        return transposevector(eight, p, genes);
#endif
    return transposeplain(eight, p, genes, 0);
}

void centrepanel(float* p, uint32_t genes, float* spread)
{
#ifdef KV_TREE_X86
    if (treemerger::vectorised())
        return centrevector(p, genes, spread);
#endif
    centreplain(p, genes, spread);
}

// One row against v panels (1 to 8; as many independent sums as the
// registers hold hide the latency of the sums of one pair in gene order).
tilefn onerow(int k, uint32_t v)
{
    // Turns a count known at run time into a template argument. v must be from 1 to 8, since any
    // other value ends in the case for eight panels.
    switch (v) {
    case 1: return tileof<1, 1>(k);
    case 2: return tileof<1, 2>(k);
    case 3: return tileof<1, 3>(k);
    case 4: return tileof<1, 4>(k);
    case 5: return tileof<1, 5>(k);
    case 6: return tileof<1, 6>(k);
    case 7: return tileof<1, 7>(k);
    default: return tileof<1, 8>(k);
    }
}

// The kernels and transposes have 8 written into their strides, so this cannot be changed alone.
constexpr uint32_t LANES = 8;
// Divides LANES, so that four rows starting at a multiple of four lie in one panel.
constexpr int FILLROWS = 4;

} // namespace

// Works from two raw profiles, without panels. For the centred measures each mean is over the
// profile's own present values, not over the common ones; skipping a gene missing on either side
// equals the zero product of the panels.
float treedistance(const float* a, const float* b, uint32_t n, uint8_t measure)
{
    if (measure == TREEEUCLIDEAN) {
        float s = 0.0f, present = 0.0f;
        for (uint32_t g = 0; g < n; ++g)
            if (a[g] != TREEMISSING && b[g] != TREEMISSING) {
                const float d = a[g] - b[g];
                s = std::fma(d, d, s);
                present += 1.0f;
            }
        // For 1, 2, missing against 3, 2, 5 the sum is 4 over 2 genes, and the distance is the
        // root of 2.
        return euclidean(s, present);
    }
    float sa = 0.0f, sb = 0.0f;
    const float ma = centre(a, n, 1, &sa), mb = centre(b, n, 1, &sb);
    float c = 0.0f;
    for (uint32_t g = 0; g < n; ++g)
        if (a[g] != TREEMISSING && b[g] != TREEMISSING)
            c = std::fma(a[g] - ma, b[g] - mb, c);
    return measure == TREEPEARSON ? pearson(c, sa, sb) : correlation(c, sa, sb, float(n));
}

// Both the switch and the processor must agree; the test is made at each choice of a kernel.
bool treemerger::vectorised() { return allowvectors && havevectors(); }

void treemerger::freed::operator()(float* p) const { free(p); }

size_t treemerger::memoryneed(uint32_t leaves, uint32_t genes)
{
    // Rounded up to whole panels: 13 leaves take 16 slots.
    const size_t s = (size_t(leaves) + LANES - 1) / LANES * LANES;
    // The panels, the pair distances, the per-slot records and the sums.
    return (s * genes + size_t(leaves) * leaves + 14 * s + 2 * size_t(leaves) + genes) * sizeof(float);
}

// The profile pointers are kept, not copied, so the profiles must outlive the merging. Ids must be
// unique and from 0 to next - 1, as next and the numbers after it go to merged nodes. Returns
// false for an unknown measure or when memory runs out.
bool treemerger::start(const float* const* profiles, const int32_t* ids, uint32_t n, uint32_t g, uint8_t m,
                       int32_t next)
{
    if (m > TREECORRELATION)
        return false;
    measure = m;
    genes = g;
    roots = indices = n;
    nextid = next;
    // At least one panel, so that the code below can clear a last panel even when n is 0.
    slots = std::max<uint32_t>((n + LANES - 1) / LANES * LANES, LANES);
    const size_t cells = size_t(slots) * genes;
    const auto table = [](size_t n) { return static_cast<float*>(kv_tablealloc(std::max<size_t>(n, 1) * sizeof(float))); };
    panel.reset(table(cells));
    dist.reset(table(size_t(n) * n));
    if (!panel || !dist)
        return false;
    // The last panel's lanes beyond the roots are read, never used.
    std::fill(panel.get() + cells - size_t(genes) * LANES, panel.get() + cells, 0.0f);
    try {
        current.assign(genes, 0.0f);
        row.assign(slots, nullptr);
        spread.assign(slots, 0.0f);
        id.assign(slots, -1);
        nearid.assign(slots, -1);
        neard.assign(slots, TREEMISSING);
        indexof.assign(slots, 0);
        idat.assign(n, -1);
        // Indexed by id: room for the given ids below next and for the n - 1 nodes the merges can
        // add.
        slotof.assign(size_t(next) + n + 1, -1);
        sum.assign(slots * FILLROWS, 0.0f);
        count.assign(slots * FILLROWS, 0.0f);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // At the start slot and table index are the same number; fill() counts on that, and next()
    // lets them drift apart.
    for (uint32_t s = 0; s < n; ++s) {
        id[s] = idat[s] = ids[s];
        indexof[s] = s;
        slotof[size_t(ids[s])] = int32_t(s);
        row[s] = profiles[s];
    }
    // The panels, eight profiles at a time (lanes without a root read zeros).
    const std::vector<float> zeros(genes, 0.0f);
    missing = false;
    for (uint32_t b = 0; b < slots / LANES; ++b) {
        const float* eight[LANES];
        for (uint32_t l = 0; l < LANES; ++l)
            eight[l] = b * LANES + l < n ? row[b * LANES + l] : zeros.data();
        float* p = panel.get() + size_t(b) * genes * LANES;
        // The call stands first because the copying must happen for every panel; after the || it
        // would be skipped once a missing value was found.
        missing = transposepanel(eight, p, genes) || missing;
        if (measure != TREEEUCLIDEAN)
            centrepanel(p, genes, spread.data() + b * LANES);
    }
    hits = misses = 0;
    return true;
}

// The values to put into the slot's panel lane and to compare with the others. For the centred
// measures they lie in `current`, valid until the next call, and spread[s] is renewed on the way.
const float* treemerger::kernelvalues(uint32_t s)
{
    const float* v = row[s];
    if (measure == TREEEUCLIDEAN)
        return v;
    const float mean = centre(v, genes, 1, &spread[s]);
    for (uint32_t g = 0; g < genes; ++g)
        current[g] = v[g] == TREEMISSING ? 0.0f : v[g] - mean;
    return current.data();
}

float treemerger::pairdistance(float s, float n, uint32_t a, uint32_t b) const
{
    // Without missing values the kernels' count is not used: every pair then has all the genes.
    if (measure == TREEEUCLIDEAN)
        return euclidean(s, missing ? n : float(genes));
    if (measure == TREEPEARSON)
        return pearson(s, spread[a], spread[b]);
    return correlation(s, spread[a], spread[b], float(genes));
}

// Leaves the sums for the slots from `from` to `to` in sum[] and count[], indexed by slot. The
// start is rounded down to a whole panel, so a few entries before `from` may be filled too.
void treemerger::sums(const float* ref, uint32_t from, uint32_t to, const treecolumnwrite* writes, int nwrites)
{
    const int k = measure != TREEEUCLIDEAN ? PRODUCTS : missing ? MASKED : SQUARES;
    // A masked pass carries a count beside each sum, twice the running values per panel, and so
    // takes half as many panels.
    const uint32_t most = k == MASKED ? 4 : 8;
    for (uint32_t c = from / LANES * LANES; c < to;) {
        // For 100 slots the first pass takes 8 panels and the second (100 - 64 + 7) / 8 = 5, the
        // last one partly used.
        const uint32_t v = std::min(most, (to - c + LANES - 1) / LANES);
        // The columns are written in the first pass, before any is read.
        onerow(k, v)(panel.get(), genes, ref, 1, c, &sum[c], &count[c], writes, nwrites);
        // The writes are dropped after the first pass, so that they are made only once.
        writes = nullptr;
        nwrites = 0;
        c += v * LANES;
    }
    // Does something only when no panel was read above and the writes are still pending.
    for (int w = 0; w < nwrites; ++w)
        for (uint32_t g = 0; g < genes; ++g)
            writes[w].to[size_t(g) * 8] = writes[w].from[size_t(g) * writes[w].step];
}

// Must run after start() and before the first next(). `go` is asked before each group of rows;
// when it says no, the table is left half filled and no nearest roots are set.
bool treemerger::fill(const std::function<bool()>& go)
{
    const int k = measure != TREEEUCLIDEAN ? PRODUCTS : missing ? MASKED : SQUARES;
    // Rows in fours (each four in one panel) against the slots after them; a
    // masked sum needs the count of each pair and goes one row at a time.
    const int rows4 = k == MASKED ? 1 : FILLROWS;
    const tilefn wide = rows4 == 1 ? tileof<1, 4>(k) : tileof<FILLROWS, 2>(k);
    const tilefn narrow = rows4 == 1 ? tileof<1, 1>(k) : tileof<FILLROWS, 1>(k);
    const uint32_t widecols = rows4 == 1 ? 4 * LANES : 2 * LANES;
    std::vector<float> s(size_t(rows4) * widecols), n(size_t(rows4) * widecols);
    float* d = dist.get();
    for (uint32_t i = 0; i < roots; i += uint32_t(rows4)) {
        if (!go())
            return false;
        const float* refs = panelof(i);
        // Begins at the panel that holds slot i + 1, so some pairs at or below the diagonal are
        // summed as well and dropped further down.
        for (uint32_t c = (i + 1) / LANES * LANES; c < roots;) {
            // The wide tile must fit in the slots and have a live root in its last panel. With 20
            // roots, 24 slots and 16 columns, c = 0 goes wide and c = 16 narrow.
            const bool big = c + widecols <= slots && c + widecols - LANES < roots;
            const uint32_t w = big ? widecols : LANES;
            (big ? wide : narrow)(panel.get(), genes, refs, 8, c, s.data(), n.data(), nullptr, 0);
            for (int r = 0; r < rows4; ++r) {
                const uint32_t a = i + uint32_t(r);
                // With 10 roots the last group covers rows 8 to 11; rows 10 and 11 are unused
                // lanes of the panel.
                if (a >= roots)
                    break;
                for (uint32_t l = 0; l < w; ++l) {
                    const uint32_t t = c + l;
                    if (t > a && t < roots) {
                        // Slots serve directly as table indices here, which holds only until the
                        // first merge.
                        d[size_t(a) * indices + t] = pairdistance(s[size_t(r) * w + l], n[size_t(r) * w + l], a, t);
                        ++misses;
                    }
                }
            }
            c += w;
        }
    }
    // The lower half mirrors the upper, in blocks that stay in the cache.
    constexpr uint32_t B = 64;
    for (uint32_t i0 = 0; i0 < roots; i0 += B)
        for (uint32_t j0 = i0; j0 < roots; j0 += B)
            for (uint32_t i = i0; i < std::min(i0 + B, roots); ++i)
                for (uint32_t j = std::max(j0, i + 1); j < std::min(j0 + B, roots); ++j)
                    d[size_t(j) * indices + i] = d[size_t(i) * indices + j];
    // Only now, since a scan reads the whole row, including the part mirrored from above the
    // diagonal.
    for (uint32_t a = 0; a < roots; ++a)
        rescan(a);
    return true;
}

// Scans every index of the root's row, dead ones too; idat holds -1 for those and they are
// skipped.
void treemerger::rescan(uint32_t s)
{
    const int32_t* at = idat.data();
    const float* row = dist.get() + size_t(indexof[s]) * indices;
    nearestroot(row, at, indices, id[s], nearid[s], neard[s]);
    hits += indices;
}

// Moves the records of a slot but not its panel lane, which next() copies through the writes it
// gives to sums().
void treemerger::moveslot(uint32_t from, uint32_t to)
{
    row[to] = row[from];
    spread[to] = spread[from];
    id[to] = id[from];
    indexof[to] = indexof[from];
    nearid[to] = nearid[from];
    neard[to] = neard[from];
    slotof[size_t(id[to])] = int32_t(to);
}

// `merged` must have room for all genes and outlive the merging, because it becomes the new node's
// profile. Returns false, with nothing changed, when fewer than two roots are left or no root has
// a usable nearest one.
bool treemerger::next(int32_t& first, int32_t& second, float& distance, float* merged)
{
    if (roots < 2)
        return false;
    // The closest pair; of equal ones, that of the latest first root (a
    // root whose nearest is later), with its latest nearest.
    float m = std::numeric_limits<float>::infinity();
    for (uint32_t s = 0; s < roots; ++s)
        if (nearid[s] >= 0 && neard[s] < m)
            m = neard[s];
    int32_t pick = -1;
    // Asking for a nearest root later than the root itself finds each pair from its earlier side.
    // With pairs 2-5 and 4-9 both at 0.3, 4-9 is taken.
    for (uint32_t s = 0; s < roots; ++s)
        if (nearid[s] > id[s] && neard[s] == m && (pick < 0 || id[s] > id[size_t(pick)]))
            pick = int32_t(s);
    if (pick < 0)
        return false;
    const uint32_t sa = uint32_t(pick);
    const int32_t a = id[sa], b = nearid[sa];
    const uint32_t sb = uint32_t(slotof[size_t(b)]), last = roots - 1;
    first = a;
    second = b;
    distance = neard[sa];

    // The new node takes the first root's distance index, and a slot of the
    // pair; the last slot fills the pair's other slot unless it is one of them.
    const int32_t c = nextid++;
    const uint32_t da = indexof[sa];
    // Must come before moveslot(), which overwrites row[sb].
    mergerows(row[sa], row[sb], merged, genes);
    slotof[size_t(a)] = slotof[size_t(b)] = -1;
    // The second root's index is dead from here on and the first one's passes to the new node, so
    // the table never grows or shifts.
    idat[indexof[sb]] = -1;
    idat[da] = c;
    // With last = 9, a pair in slots 2 and 6 puts the new node in 2 and moves slot 9 to 6. If the
    // pair is 2 and 9, or 9 and 6, the new node takes 2 or 6 and nothing moves.
    const bool move = sa != last && sb != last;
    const uint32_t sc = sa == last ? sb : sa;
    if (move)
        moveslot(last, sb);
    row[sc] = merged;
    id[sc] = c;
    indexof[sc] = da;
    slotof[size_t(c)] = int32_t(sc);
    // After row[sc] is set, as the values and the new spread are made from it.
    const float* values = kernelvalues(sc);
    --roots;

    // The new node against every root, its column and the moved one written on the way.
    const treecolumnwrite writes[2] = {{panelof(sc), values, 1}, {panelof(sb), panelof(last), 8}};
    sums(values, 0, roots, writes, move ? 2 : 1);
    float* d = dist.get();
    float* near = d + size_t(da) * indices;
    for (uint32_t t = 0; t < roots; ++t) {
        if (t == sc)
            continue;
        const uint32_t dt = indexof[t];
        // Both halves are written, since a later scan of either root reads only its own row.
        near[dt] = d[size_t(dt) * indices + da] = pairdistance(sum[t], count[t], sc, t);
        ++misses;
    }

    // Needs the new row complete; the stale entry at the node's own index is ignored because its
    // id is passed as `me`.
    nearestroot(near, idat.data(), indices, c, nearid[sc], neard[sc]);
    hits += indices;
    for (uint32_t s = 0; s < roots; ++s) {
        if (s == sc)
            continue;
        // The nearest root has just vanished, so the whole row is searched again. This relies on
        // the new distances already being in the table.
        if (nearid[s] == a || nearid[s] == b) {
            rescan(s);
            continue;
        }
        const float dc = near[indexof[s]];
        // For the other roots only the new node can change the answer. At an equal distance it
        // wins, having the latest id, just as a full scan would decide: 0.4 against 0.4 goes to
        // the new node.
        if (dc <= TREEMISSING && (nearid[s] < 0 || dc <= neard[s])) {
            nearid[s] = c;
            neard[s] = dc;
        }
    }
    return true;
}
