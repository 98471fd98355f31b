/*
 * Does dense linear algebra on row-pointer matrices: determinants, inversion, products and
 * symmetric eigenvectors. The determinant and inversion routines reduce a copy held in a work
 * matrix, so their input survives, whereas jacobi consumes the upper triangle of its argument.
 * Work borrows the caller's scratch matrix or allocates one that its destructor releases on every
 * return path. Products and eliminations use std::fma, which rounds once per term; a separate
 * multiply and add could change the last bits of a result.
 */
#include "engine/matrix.h"

#include "engine/kvalloc.h"
#include "engine/report.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The float constant widened to double, so that it compares equal to a missing value that was
// stored as a float; the double 1e30 is a different number.
constexpr double MISSING = double(1e30f);

// A work matrix of the caller's, or one of our own for this call.
struct Work {
    Work(uint32_t n, double** given) : n(n), m(given ? given : matalloc(n)), own(!given) {}
    ~Work()
    {
        if (own)
            matfree(n, m);
    }
    uint32_t n;
    double** m;
    bool own;
};

// row i -= f x row k, over columns from..n-1
inline void subtractrow(uint32_t n, double* ri, const double* rk, double f, uint32_t from)
{
    for (uint32_t j = from; j < n; ++j)
        ri[j] = std::fma(-f, rk[j], ri[j]);
}

// Scales row k by its pivot x and clears column k below it.
void eliminatebelow(uint32_t n, double** a, uint32_t k, double x)
{
    // Starting at column k turns the pivot itself into 1, so the subtraction below leaves exact
    // zeros in column k. Both x and the factor a[i][k] are passed by value because these loops
    // overwrite the entries they came from.
    for (uint32_t j = k; j < n; ++j)
        a[k][j] /= x;
    for (uint32_t i = k + 1; i < n; ++i)
        subtractrow(n, a[i], a[k], a[i][k], k);
}

} // namespace

double** matalloc(uint32_t n)
{
    // One slot is requested even for n = 0, since malloc(0) may return null. The rows are separate
    // blocks with unset contents.
    double** m = static_cast<double**>(kv_malloc(sizeof(double*) * (n ? n : 1)));
    for (uint32_t i = 0; i < n; ++i)
        m[i] = static_cast<double*>(kv_malloc(sizeof(double) * n));
    return m;
}

// Takes the n given to matalloc. The order of the row pointers does not matter, so a matrix whose
// rows were swapped by pointer is still released completely.
void matfree(uint32_t n, double** m)
{
    if (!m)
        return;
    for (uint32_t i = 0; i < n; ++i)
        free(m[i]);
    free(m);
}

void matprint(uint32_t n, double** m, const char* title)
{
    if (title)
        cwritef(0x7F7F00, "%s\n", title);
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t j = 0; j < n; ++j)
            cwritef(loglevel::note, " %10.4f", m[i][j]);
        cwritef(loglevel::note, "\n");
    }
}

void matprint(uint32_t n, const double* v, const char* title)
{
    if (title)
        cwritef(0x7F7F00, "%s\n", title);
    for (uint32_t j = 0; j < n; ++j)
        cwritef(loglevel::note, " %10.4f", v[j]);
    cwritef(loglevel::note, "\n");
}

template <typename T>
static void setdiag(uint32_t n, double** m, const T* diag)
{
    for (uint32_t i = 0; i < n; ++i) {
        memset(m[i], 0, sizeof(double) * n);
        m[i][i] = double(diag[i]);
    }
}

void matsetdiag(uint32_t n, double** m, const double* diag) { setdiag(n, m, diag); }
void matsetdiag(uint32_t n, double** m, const float* diag) { setdiag(n, m, diag); }

void matcpy(uint32_t n, double** dst, double** src)
{
    for (uint32_t i = 0; i < n; ++i)
        memcpy(dst[i], src[i], sizeof(double) * n);
}

void matwipecolrow(uint32_t n, double** m, uint32_t k)
{
    // When k is the last index, the leading block is already the result.
    if (k + 1 >= n)
        return;
    // Columns close up first, so the row copies below move rows that are already narrowed. Source
    // and destination overlap within a row, hence memmove. The last row and column keep leftover
    // values.
    for (uint32_t i = 0; i < n; ++i)
        memmove(m[i] + k, m[i] + k + 1, sizeof(double) * (n - k - 1));
    for (uint32_t i = k; i + 1 < n; ++i)
        memcpy(m[i], m[i + 1], sizeof(double) * (n - 1));
}

// The determinant is the product of the pivots. For rows (2, 1) and (4, 5) the first pivot is 2,
// the second becomes 5 - 4 x 0.5 = 3, and the result is 6.
double matdet(uint32_t n, double** m, double** work)
{
    Work w(n, work);
    matcpy(n, w.m, m);
    double det = 1.0;
    for (uint32_t k = 0; k < n; ++k) {
        const double x = w.m[k][k];
        det *= x;
        if (k + 1 == n)
            break;
        if (x == 0.0)
            return 0.0;
        eliminatebelow(n, w.m, k, x);
    }
    return det;
}

double matdetfine(uint32_t n, double** m, double** work)
{
    Work w(n, work);
    double** a = w.m;
    matcpy(n, a, m);
    double det = 1.0;
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t pr = k, pc = k;
        double best = std::fabs(a[k][k]);
        // The strict comparison keeps the diagonal entry when it ties for largest, which avoids a
        // needless swap. For rows (0, 1) and (1, 0) it picks row 0, column 1; one column swap then
        // gives -1, where matdet returns 0.
        for (uint32_t i = k; i < n; ++i)
            for (uint32_t j = k; j < n; ++j)
                if (std::fabs(a[i][j]) > best)
                    best = std::fabs(a[i][j]), pr = i, pc = j;
        if (pr != k) {
            // Exchanges row pointers, not contents, so a caller's work matrix may come back with
            // its rows in another order. Each row or column exchange flips the sign of the
            // determinant.
            std::swap(a[pr], a[k]);
            det = -det;
        }
        if (pc != k) {
            for (uint32_t i = 0; i < n; ++i)
                std::swap(a[i][pc], a[i][k]);
            det = -det;
        }
        const double x = a[k][k];
        det *= x;
        if (k + 1 == n)
            break;
        // The pivot is the largest entry left, so zero here means that the whole remaining block
        // is zero.
        if (x == 0.0)
            return 0.0;
        eliminatebelow(n, a, k, x);
    }
    return det;
}

// Applies to an identity matrix the row operations that reduce m. inv must not be m, because it is
// overwritten before m is copied. After a return of 0.0 from a vanishing pivot, inv holds a
// half-finished reduction.
double matinvert(uint32_t n, double** m, double** inv, double** work)
{
    Work w(n, work);
    double** a = w.m;
    for (uint32_t i = 0; i < n; ++i) {
        memset(inv[i], 0, sizeof(double) * n);
        inv[i][i] = 1.0;
    }
    matcpy(n, a, m);
    double det = 1.0;
    for (uint32_t k = 0; k < n; ++k) {
        const double x = a[k][k];
        det *= x;
        if (std::fabs(x) < 1e-300)
            return 0.0;
        for (uint32_t j = k; j < n; ++j)
            a[k][j] /= x;
        for (uint32_t j = 0; j < n; ++j)
            inv[k][j] /= x;
        for (uint32_t i = k + 1; i < n; ++i) {
            // Kept aside because the first subtraction clears a[i][k], and the second needs the
            // same factor.
            const double f = a[i][k];
            subtractrow(n, a[i], a[k], f, k);
            subtractrow(n, inv[i], inv[k], f, 0);
        }
    }
    // Back substitution from the last row up, so that inv[k] is final before it is subtracted from
    // the rows above. The factors in a need no updating.
    for (uint32_t k = n; k-- > 1;)
        for (uint32_t i = k; i-- > 0;)
            subtractrow(n, inv[i], inv[k], a[i][k], 0);
    return det;
}

void matmult(uint32_t n, double** a, double** b, double** c, double** work)
{
    Work w(n, work);
    // Stores the transpose of b, so that the inner product below reads two contiguous rows.
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < n; ++j)
            w.m[j][i] = b[i][j];
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < n; ++j) {
            double s = 0.0;
            for (uint32_t k = 0; k < n; ++k)
                s = std::fma(a[i][k], w.m[j][k], s);
            c[i][j] = s;
        }
}

void matmultdiag(uint32_t n, double** a, const double* d, double** c)
{
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < n; ++j)
            c[i][j] = a[i][j] * d[j];
}

// out must not be v: out[0] is written before the second row reads v.
void matmult(uint32_t n, double** a, const double* v, double* out)
{
    for (uint32_t i = 0; i < n; ++i) {
        double s = 0.0;
        for (uint32_t j = 0; j < n; ++j)
            s = std::fma(a[i][j], v[j], s);
        out[i] = s;
    }
}

void matmult(uint32_t n, const double* u, const double* v, double* out)
{
    double s = 0.0;
    for (uint32_t j = 0; j < n; ++j)
        s = std::fma(u[j], v[j], s);
    out[0] = s;
}

void matmultNA(uint32_t n, double** a, const double* v, double* out)
{
    for (uint32_t i = 0; i < n; ++i) {
        double s = 0.0;
        for (uint32_t j = 0; j < n; ++j)
            if (v[j] != MISSING)
                s = std::fma(a[i][j], v[j], s);
        out[i] = s;
    }
}

void matmultNA(uint32_t n, const double* u, const double* v, double* out)
{
    double s = 0.0;
    for (uint32_t j = 0; j < n; ++j)
        if (u[j] != MISSING)
            s = std::fma(u[j], v[j], s);
    out[0] = s;
}

int jacobi(double** a, int n, double* d, double** v)
{
    if (n <= 0)
        return 0;
    // b holds the diagonal as of the start of a sweep and z gathers the changes made during it.
    double* b = static_cast<double*>(kv_malloc(sizeof(double) * size_t(n)));
    double* z = static_cast<double*>(kv_malloc(sizeof(double) * size_t(n)));
    // The eigenvectors are rotated as rows of their transpose, so that a
    // rotation runs over contiguous memory (the same operations on each
    // entry, so the same bits); copied out at the end.
    double* vt = static_cast<double*>(kv_malloc(sizeof(double) * size_t(n) * size_t(n)));
    for (int p = 0; p < n; ++p) {
        for (int q = 0; q < n; ++q)
            v[p][q] = 0.0;
        v[p][p] = 1.0;
        b[p] = d[p] = a[p][p];
        z[p] = 0.0;
    }
    // If this block could not be allocated, the rotations work on the columns of v directly.
    if (vt)
        for (int p = 0; p < n; ++p)
            for (int q = 0; q < n; ++q)
                vt[size_t(p) * n + q] = v[q][p];
    const auto finish = [&]() {
        if (vt)
            for (int p = 0; p < n; ++p)
                for (int q = 0; q < n; ++q)
                    v[q][p] = vt[size_t(p) * n + q];
        free(vt);
        free(b);
        free(z);
    };
    // With tau = s / (1 + c), c equals 1 - s x tau, so the rotation is written as a small
    // correction to the old values, which loses less to rounding.
    auto rotate = [](double& x, double& y, double s, double tau) {
        const double g = x, h = y;
        x = g - s * (h + g * tau);
        y = h + s * (g - h * tau);
    };
    // Equality after rounding to single precision: an addition too small to matter.
    auto same = [](double x, double y) { return float(x) == float(y); };
    int rotations = 0;
    for (int sweep = 0; sweep < 128; ++sweep) {
        double sm = 0.0;
        for (int p = 0; p < n - 1; ++p)
            for (int q = p + 1; q < n; ++q)
                sm += std::fabs(a[p][q]);
        if (float(sm) == 0.0f) {
            finish();
            return rotations;
        }
        // The first three sweeps skip small entries and spend rotations on the large ones: for n =
        // 4 and sm = 8 the threshold is 0.1. Later sweeps rotate on any nonzero entry not dropped
        // below.
        const double threshold = sweep < 3 ? 0.2 * sm / (double(n) * n) : 0.0;
        for (int p = 0; p < n - 1; ++p)
            for (int q = p + 1; q < n; ++q) {
                const double g = 1000000.0 * std::fabs(a[p][q]);
                // After four sweeps, an entry that is negligible beside both diagonals even when
                // multiplied by a million is dropped without a rotation.
                if (sweep >= 4 && same(std::fabs(d[p]) + g, std::fabs(d[p])) &&
                    same(std::fabs(d[q]) + g, std::fabs(d[q]))) {
                    a[p][q] = 0.0;
                } else if (std::fabs(a[p][q]) > threshold) {
                    double h = d[q] - d[p];
                    double t;
                    // For a large diagonal gap t is nearly a[p][q] / h, which avoids squaring a
                    // huge theta. Otherwise the smaller root is taken, keeping the angle within 45
                    // degrees. For diagonals 2 and 2 with entry 1, theta is 0, t is 1, and the
                    // eigenvalues become 1 and 3.
                    if (same(std::fabs(h) + g, std::fabs(h))) {
                        t = a[p][q] / h;
                    } else {
                        const double theta = 0.5 * h / a[p][q];
                        t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                        if (theta < 0.0)
                            t = -t;
                    }
                    const double c = 1.0 / std::sqrt(1.0 + t * t);
                    const double s = t * c;
                    const double tau = s / (1.0 + c);
                    h = t * a[p][q];
                    z[p] -= h;
                    z[q] += h;
                    d[p] -= h;
                    d[q] += h;
                    a[p][q] = 0.0;
                    // Three ranges, because just the upper triangle is kept: an entry that would
                    // fall below the diagonal is reached through its mirror image.
                    for (int j = 0; j < p; ++j)
                        rotate(a[j][p], a[j][q], s, tau);
                    for (int j = p + 1; j < q; ++j)
                        rotate(a[p][j], a[j][q], s, tau);
                    for (int j = q + 1; j < n; ++j)
                        rotate(a[p][j], a[q][j], s, tau);
                    if (vt) {
                        double* vp = vt + size_t(p) * n;
                        double* vq = vt + size_t(q) * n;
                        for (int j = 0; j < n; ++j)
                            rotate(vp[j], vq[j], s, tau);
                    } else {
                        for (int j = 0; j < n; ++j)
                            rotate(v[j][p], v[j][q], s, tau);
                    }
                    ++rotations;
                }
            }
        // Rebuilding d from b plus the summed changes limits the rounding error gathered by the
        // many small updates within a sweep.
        for (int p = 0; p < n; ++p) {
            b[p] += z[p];
            d[p] = b[p];
            z[p] = 0.0;
        }
    }
    finish();
    return 0;
}
