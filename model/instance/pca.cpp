// The principal axes of the experiments, the genes' coordinates on them and
// the cluster means' coordinates for the 2-D and 3-D views.
#include "model/instance/pca.h"
#include "engine/seam.h"

#include "engine/kvalloc.h"
#include "engine/matrix.h"
#include "engine/parallel.h"
#include "engine/report.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/distance/distance.h"
#include "model/distance/sortkeys.h"
#include "model/instance/chipinstance.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

eigrestype* eigres = nullptr;

namespace {

uint32_t steadyticks()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() * 60 / 1000);
}

// The last step of a projection: tiny sums are 0, the rest single precision.
inline double finishprojection(double s)
{
    return std::fabs(s) < 1e-38 ? 0.0 : double(float(s));
}

// Genes whose products are added in one pass over the sums.
constexpr uint32_t GENEBLOCK = 8;

// The work of one computation: checked allocations, released together.
struct pcawork {
    explicit pcawork(uint32_t m) : m(m) {}
    ~pcawork()
    {
        kv_free(cov);
        kv_free(vec);
        kv_free(covrows);
        kv_free(vecrows);
        kv_free(values);
        kv_free(sums);
        kv_free(counts);
        kv_free(pairs);
        kv_free(present);
        kv_free(axes);
    }
    bool alloc()
    {
        const size_t mm = size_t(m) * m;
        cov = kv_alloc_array<double>(mm);
        vec = kv_alloc_array<double>(mm);
        covrows = kv_alloc_array<double*>(m);
        vecrows = kv_alloc_array<double*>(m);
        values = kv_alloc_array<double>(m);
        sums = kv_alloc_array<double>(m);
        counts = kv_alloc_array<uint32_t>(m);
        pairs = kv_alloc_array<uint32_t>(mm);
        present = kv_alloc_array<uint32_t>(m);
        axes = kv_alloc_array<float>(mm);
        if (!cov || !vec || !covrows || !vecrows || !values || !sums || !counts || !pairs || !present || !axes)
            return false;
        for (uint32_t j = 0; j < m; ++j) {
            covrows[j] = cov + size_t(j) * m;
            vecrows[j] = vec + size_t(j) * m;
        }
        return true;
    }
    uint32_t m;
    double* cov = nullptr;       // m x m sums of products, then covariances
    double* vec = nullptr;       // m x m eigenvectors (columns)
    double** covrows = nullptr;
    double** vecrows = nullptr;
    double* values = nullptr;    // eigenvalues
    double* sums = nullptr;      // per measure, sum of present values
    uint32_t* counts = nullptr;  // per measure, genes present
    uint32_t* pairs = nullptr;   // m x m, genes with missing values where both are present
    uint32_t* present = nullptr; // 1 where the last of them is present
    float* axes = nullptr;       // m x m: entry (i, k) = component i of axis k
};

// Adds the products x_j x_k (single precision) of B profiles into row j of
// the upper triangle of the m x m sums, the profiles one after another into
// each sum, so that every sum grows in gene order as one profile at a time
// would make it. The inner loop runs over independent sums and vectorises;
// a block reads the row once for all its profiles.
template <uint32_t B>
[[gnu::always_inline]] inline void addrowproducts(double* __restrict cov, const float* const* x, uint32_t m, uint32_t j)
{
    float xj[B];
    const float* xs[B];
    for (uint32_t b = 0; b < B; ++b)
        xj[b] = x[b][j], xs[b] = x[b] + j;
    double* __restrict row = cov + size_t(j) * m + j;
    const uint32_t n = m - j;
    for (uint32_t k = 0; k < n; ++k) {
        double acc = row[k];
        for (uint32_t b = 0; b < B; ++b)
            acc += double(xj[b] * xs[b][k]);
        row[k] = acc;
    }
}

// The rows of one part of the sums: rows u and m - 1 - u, which together
// hold m + 1 sums whatever u, so that the parts weigh the same.
inline uint32_t rowsofpart(uint32_t u, uint32_t m, uint32_t rows[2])
{
    rows[0] = u;
    if (m - 1 - u == u)
        return 1;
    rows[1] = m - 1 - u;
    return 2;
}

// The same order for the coordinates: B genes' projections on every axis,
// each summed over the measures in order, missing entries left out.
template <uint32_t B>
[[gnu::always_inline]] inline void addprojections(double* __restrict coords, const float* const* x,
                                                  const float* __restrict axes, uint32_t m)
{
    for (uint32_t i = 0; i < m; ++i) {
        float xi[B];
        for (uint32_t b = 0; b < B; ++b)
            xi[b] = x[b][i] == MISSINGVALUE ? 0.0f : x[b][i];
        const float* __restrict a = axes + size_t(i) * m;
        for (uint32_t b = 0; b < B; ++b) {
            if (x[b][i] == MISSINGVALUE)
                continue;
            double* __restrict c = coords + size_t(b) * m;
            for (uint32_t k = 0; k < m; ++k)
                c[k] += double(xi[b] * a[k]);
        }
    }
}

// The full blocks, also built for wider vectors where the processor has
// them (the same bits, see KV_WIDEVECTORS).
KV_WIDEVECTORS void addblockproducts(double* cov, const float* const* x, uint32_t m, uint32_t j)
{
    addrowproducts<GENEBLOCK>(cov, x, m, j);
}

KV_WIDEVECTORS void addblockprojections(double* coords, const float* const* x, const float* axes, uint32_t m)
{
    addprojections<GENEBLOCK>(coords, x, axes, m);
}

inline void addpresentpairs(uint32_t* pairs, const uint32_t* present, uint32_t m)
{
    for (uint32_t j = 0; j < m; ++j) {
        if (!present[j])
            continue;
        uint32_t* row = pairs + size_t(j) * m;
        for (uint32_t k = j; k < m; ++k)
            row[k] += present[k];
    }
}

} // namespace

namespace {
constinit Seam<TickClock> tickseam("tick clock", false);
const SeamEnrolment tickseamenrolment(tickseam);
} // namespace

uint32_t TickClock::ticks() { return steadyticks(); }
TickClock& tickclock() { return tickseam.get(); }
void settickclock(TickClock* clock) { tickseam.set(clock); }

double scalarproduct(const float* x, const float* axis, uint32_t n, const float* fill)
{
    double s = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        float v = x[i];
        if (v == MISSINGVALUE) {
            if (!fill || fill[i] == MISSINGVALUE)
                continue;
            v = fill[i];
        }
        s += double(v * axis[i]);
    }
    return finishprojection(s);
}

namespace {

// Per measure, the sum and count of the present working values; each gene
// that misses one is marked. False when a measure has no value at all.
bool columnsums(pcawork& w, uint32_t n, uint32_t m)
{
    for (uint32_t o = 0; o < n; ++o) {
        genexptype* g = objdata[o];
        const float* v = g->data;
        bool missing = false;
        for (uint32_t j = 0; j < m; ++j) {
            const bool p = v[j] != MISSINGVALUE;
            w.sums[j] += p ? double(v[j]) : 0.0;
            w.counts[j] += p;
            missing |= !p;
        }
        if (missing)
            g->hasmissing = 1;
    }
    for (uint32_t j = 0; j < m; ++j)
        if (w.counts[j] == 0)
            return false;
    return true;
}

// Sums of products over the genes where both values are present (a
// missing value adds 0 to its sums): the complete profiles count for every
// pair at once; the others add their pairs of present values. The number
// of complete profiles.
uint32_t presentpairs(pcawork& w, float* const* vectors, uint32_t n, uint32_t m)
{
    uint32_t complete = 0;
    for (uint32_t o = 0; o < n; ++o) {
        if (!objdata[o]->hasmissing) {
            ++complete;
            continue;
        }
        const float* x = vectors ? vectors[o] : objdata[o]->data;
        for (uint32_t j = 0; j < m; ++j)
            w.present[j] = objdata[o]->data[j] != MISSINGVALUE && x[j] != MISSINGVALUE;
        addpresentpairs(w.pairs, w.present, m);
    }
    return complete;
}

// The sums of products of every pair of measures. Each part owns whole
// rows of the sums and runs over every gene in order, so that the split
// cannot change a sum. A part takes a few row pairs and adds each block of
// genes into all of them, so that the profiles are read once a part rather
// than once a row pair. False when a part had no memory.
bool productsums(pcawork& w, float* const* vectors, uint32_t n, uint32_t m)
{
    std::atomic<bool> partsok{true};
    const size_t units = (m + 1) / 2;
    parallelparts(units, (units + 15) / 16, [&](size_t begin, size_t end, size_t) {
        float* masked = kv_alloc_array<float>(size_t(m) * GENEBLOCK);
        if (!masked) {
            partsok = false;
            return;
        }
        for (uint32_t o = 0; o < n; o += GENEBLOCK) {
            const uint32_t inblock = std::min(GENEBLOCK, n - o);
            const float* block[GENEBLOCK];
            for (uint32_t b = 0; b < inblock; ++b) {
                const genexptype* g = objdata[o + b];
                const float* x = vectors ? vectors[o + b] : g->data;
                if (g->hasmissing) {
                    float* copy = masked + size_t(b) * m;
                    for (uint32_t j = 0; j < m; ++j)
                        copy[j] = g->data[j] != MISSINGVALUE && x[j] != MISSINGVALUE ? x[j] : 0.0f;
                    x = copy;
                }
                block[b] = x;
            }
            for (size_t u = begin; u < end; ++u) {
                uint32_t rows[2];
                const uint32_t count = rowsofpart(uint32_t(u), m, rows);
                for (uint32_t r = 0; r < count; ++r) {
                    if (inblock == GENEBLOCK)
                        addblockproducts(w.cov, block, m, rows[r]);
                    else
                        for (uint32_t b = 0; b < inblock; ++b)
                            addrowproducts<1>(w.cov, block + b, m, rows[r]);
                }
            }
        }
        kv_free(masked);
    });
    return partsok;
}

// The covariances from the sums; false when a pair of measures is never
// present together.
bool covariances(pcawork& w, uint32_t complete, uint32_t m)
{
    for (uint32_t j = 0; j < m; ++j) {
        const double mj = w.sums[j] / w.counts[j];
        for (uint32_t k = j; k < m; ++k) {
            const uint32_t both = complete + w.pairs[size_t(j) * m + k];
            // A pair of measures never present together has no covariance.
            if (both == 0)
                return false;
            const double mk = w.sums[k] / w.counts[k];
            const double c = w.cov[size_t(j) * m + k] / both - mj * mk;
            w.cov[size_t(j) * m + k] = w.cov[size_t(k) * m + j] = c;
        }
    }
    return true;
}

// The axes by decreasing eigenvalue, each value then a share of the total,
// into the records and the projection matrix.
void sortaxes(pcawork& w, eigrestype* eigres, uint32_t m)
{
    float total = 0.0f;
    for (uint32_t k = 0; k < m; ++k)
        total += float(std::fabs(w.values[k]));
    std::vector<uint32_t> order(m);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return w.values[a] > w.values[b]; });
    for (uint32_t r = 0; r < m; ++r) {
        const uint32_t k = order[r];
        eigrestype& e = eigres[r];
        for (uint32_t i = 0; i < m; ++i)
            e.axis[i] = float(w.vec[size_t(i) * m + k]);
        const double share = total != 0.0f ? w.values[k] / double(total) : 0.0;
        e.value = share < 0.0 ? 0.0 : share;
        for (uint32_t i = 0; i < m; ++i)
            w.axes[size_t(i) * m + r] = e.axis[i];
    }
}

// Coordinates: the profiles themselves projected on every axis, summed per
// axis in measure order (the same sums as scalarproduct's); each gene's
// own, so the genes are shared out freely. False when a part had no memory.
bool projectgenes(pcawork& w, float* const* vectors, uint32_t n, uint32_t m)
{
    std::atomic<bool> partsok{true};
    parallelparts(n, 512, [&](size_t begin, size_t end, size_t) {
        double* coords = kv_alloc_array<double>(size_t(m) * GENEBLOCK);
        if (!coords) {
            partsok = false;
            return;
        }
        for (uint32_t o = uint32_t(begin); o < end; o += GENEBLOCK) {
            const uint32_t count = std::min(GENEBLOCK, uint32_t(end) - o);
            const float* x[GENEBLOCK];
            for (uint32_t b = 0; b < count; ++b)
                x[b] = vectors ? vectors[o + b] : objdata[o + b]->data;
            std::fill(coords, coords + size_t(m) * count, 0.0);
            if (count == GENEBLOCK)
                addblockprojections(coords, x, w.axes, m);
            else
                for (uint32_t b = 0; b < count; ++b)
                    addprojections<1>(coords + size_t(b) * m, x + b, w.axes, m);
            for (uint32_t b = 0; b < count; ++b) {
                float* out = objdata[o + b]->pcadata;
                for (uint32_t k = 0; k < m; ++k)
                    out[k] = float(finishprojection(coords[size_t(b) * m + k]));
            }
        }
        kv_free(coords);
    });
    return partsok;
}

} // namespace

int chipinstance::calculatePCA(float* const* vectors)
{
    const uint32_t n = NBROBJ, m = nbrmeasures;
    if (!vectors)
        cwritef(0xFF0000, "Computing PCA\n");
    uint32_t start = tickcount();
    pcawork w(m);

    const auto fail = [&]() {
        // No coordinates: the rows hold 0 rather than what the store left there.
        for (uint32_t o = 0; o < n; ++o)
            if (objdata[o] && objdata[o]->pcadata)
                memset(objdata[o]->pcadata, 0, m * sizeof(float));
        message(0, "Can't compute PCA coordinates.");
        kv_free(eigres);
        eigres = nullptr;
        return 0;
    };

    bool ready = m > 0 && n > 0;
    for (uint32_t o = 0; o < n && ready; ++o)
        ready = objdata[o] && objdata[o]->pcadata && objdata[o]->data && (!vectors || vectors[o]);
    if (!ready)
        return fail();
    kv_free(eigres);
    eigres = kv_alloc_array<eigrestype>(m);
    if (!eigres || !w.alloc())
        return fail();

    // Means of the present working values, and which genes miss values.
    if (!columnsums(w, n, m))
        return fail();

    const uint32_t complete = presentpairs(w, vectors, n, m);
    if (!productsums(w, vectors, n, m) || !covariances(w, complete, m))
        return fail();
    uint32_t now = tickcount();
    cwritef(0xFF0000, "Covar matrix [%.1f secs].\n", (now - start) / 60.0);
    start = now;

    // A covariance matrix that is diagonal already needs no rotation: its
    // axes are the measures themselves.
    double offdiagonal = 0.0;
    for (uint32_t j = 0; j + 1 < m; ++j)
        for (uint32_t k = j + 1; k < m; ++k)
            offdiagonal += std::fabs(w.cov[size_t(j) * m + k]);
    if (jacobi(w.covrows, int(m), w.values, w.vecrows) == 0 && float(offdiagonal) != 0.0f)
        return fail();

    sortaxes(w, eigres, m);

    if (!projectgenes(w, vectors, n, m))
        return fail();
    cwritef(0xFF0000, "PCA computed [%.1f secs].\n", (tickcount() - start) / 60.0);
    return 1;
}

void chipindi::updatepcamean()
{
    if (!eigres)
        return;
    const uint32_t m = nbrmeasures;
    float buffer[MAXMEASURES];
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        chipinfo& c = infoat(p);
        if (c.pcavalid)
            continue;
        const float* mean = c.mean.mean;
        for (uint32_t k = 0; k < m; ++k)
            c.mean.extra1[k] = float(scalarproduct(mean, eigres[k].axis, m, nullptr));
        const group& g = groupat(p);
        for (uint32_t s = 0; s < g.grpsize; ++s) {
            const uint32_t gene = g.slice[s];
            genexptype* rec = objdata[gene];
            if (!rec->hasmissing || !rec->pcadata)
                continue;
            const float* v = getdrawdata(gene);
            float q = 0.0f;
            for (uint32_t i = 0; i < m; ++i) {
                float x = v[i];
                if (x == MISSINGVALUE)
                    x = mean[i] != MISSINGVALUE ? mean[i] : 0.0f;
                buffer[i] = x;
                q += x * x;
            }
            // A profile of length zero stays as it is rather than become NaN.
            const float len = std::sqrt(q);
            if (len > 0.0f)
                for (uint32_t i = 0; i < m; ++i)
                    buffer[i] /= len;
            for (uint32_t k = 0; k < m; ++k)
                rec->pcadata[k] = float(scalarproduct(buffer, eigres[k].axis, m, mean));
        }
        c.pcavalid = 1;
    }
}
