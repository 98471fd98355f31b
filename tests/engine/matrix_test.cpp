/*
 * Checks determinants, inverses, products and the Jacobi eigenvalue routine on small matrices
 * whose results can be worked out by hand. Matrices are arrays of row pointers from matalloc, held
 * by a small owner type that frees them when a test ends. Most results are compared with known
 * numbers; the general inverse and the larger eigenvalue problem are checked by multiplying back
 * to the matrix they came from.
 */
#include "engine/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// Owns a square matrix of n rows and frees it with the same n. The destructor frees m, so hand out
// the pointer and do not copy the object.
struct Mat {
    // The number of rows sets the size in both directions, so no row may have more numbers than
    // there are rows.
    explicit Mat(std::initializer_list<std::initializer_list<double>> rows) : n(uint32_t(rows.size())), m(matalloc(n))
    {
        uint32_t i = 0;
        for (auto& r : rows) {
            uint32_t j = 0;
            for (double x : r)
                m[i][j++] = x;
            ++i;
        }
    }
    explicit Mat(uint32_t n) : n(n), m(matalloc(n)) {}
    ~Mat() { matfree(n, m); }
    // Must stay declared before m: members are initialised in this order, and the constructor from
    // rows passes n to matalloc.
    uint32_t n;
    double** m;
};

} // namespace

TEST(Matrix, Determinants)
{
    Mat swap({{0, 1}, {1, 0}});
    EXPECT_EQ(matdet(2, swap.m, nullptr), 0.0);  // no pivoting: zero leading pivot
    // Exchanging the two rows gives the unit matrix and turns the sign, hence -1. The same input
    // is used again here, so matdet must not have changed it.
    EXPECT_DOUBLE_EQ(matdetfine(2, swap.m, nullptr), -1.0);
    // Along the first row: 4 * (1 - 6) - 3 * (2 - 9) + 2 * (4 - 3) = -20 + 21 + 2 = 3.
    Mat a({{4, 3, 2}, {2, 1, 3}, {3, 2, 1}});
    Mat work(3);
    EXPECT_NEAR(matdet(3, a.m, work.m), 3.0, 1e-12);
    EXPECT_NEAR(matdetfine(3, a.m, nullptr), 3.0, 1e-12);
    EXPECT_EQ(a.m[0][0], 4.0);  // input unchanged
}

TEST(Matrix, InverseOfDiagonalAndGeneral)
{
    Mat d({{2, 0}, {0, 4}});
    Mat inv(2);
    // The return value is the determinant, here 2 * 4.
    EXPECT_DOUBLE_EQ(matinvert(2, d.m, inv.m, nullptr), 8.0);
    EXPECT_DOUBLE_EQ(inv.m[0][0], 0.5);
    EXPECT_DOUBLE_EQ(inv.m[1][1], 0.25);
    EXPECT_EQ(inv.m[0][1], 0.0);

    Mat a({{4, 3, 2}, {2, 1, 3}, {3, 2, 1}});
    Mat ai(3), prod(3);
    EXPECT_NEAR(matinvert(3, a.m, ai.m, nullptr), 3.0, 1e-12);
    matmult(3, a.m, ai.m, prod.m, nullptr);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(prod.m[i][j], i == j ? 1.0 : 0.0, 1e-12);
    // The second row is twice the first, so the determinant is 0. That return value tells the
    // caller there is no inverse, and the output matrix is not looked at.
    Mat singular({{1, 2}, {2, 4}});
    EXPECT_EQ(matinvert(2, singular.m, inv.m, nullptr), 0.0);
}

TEST(Matrix, ProductsAndMissingValues)
{
    Mat a({{1, 5, 1}, {0, 1, 0}, {2, 0, 2}});
    // The middle value is marked missing and its column is left out: row 0 gives 1 * 1 + 1 * 2 = 3
    // without the 5, and row 2 gives 2 * 1 + 2 * 2 = 6. The marker is a float widened to double,
    // which differs from 1e30 written as a double.
    const double v[3] = {1, double(1e30f), 2};
    double out[3];
    matmultNA(3, a.m, v, out);
    EXPECT_DOUBLE_EQ(out[0], 3.0);
    EXPECT_DOUBLE_EQ(out[2], 6.0);
    const double u[3] = {double(1e30f), 2, 3};
    const double w[3] = {7, 1, 1};
    matmultNA(3, u, w, out);
    EXPECT_DOUBLE_EQ(out[0], 5.0);
    // The same product over the last two elements only, where nothing is missing: 2 * 1 + 3 * 1.
    matmult(2, u + 1, w + 1, out);
    EXPECT_DOUBLE_EQ(out[0], 5.0);
    const double d[3] = {1, 2, 3};
    Mat c(3);
    // Each column is scaled by its diagonal element, so element (0, 1) is 5 * 2. Scaling the rows
    // would leave it at 5.
    matmultdiag(3, a.m, d, c.m);
    EXPECT_DOUBLE_EQ(c.m[0][1], 10.0);
    EXPECT_DOUBLE_EQ(c.m[2][2], 6.0);
}

TEST(Matrix, WipeRowAndColumn)
{
    Mat a({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    // Row and column 1, counted from zero, are removed, and the rest closes up into the top left 2
    // by 2 corner.
    matwipecolrow(3, a.m, 1);
    EXPECT_EQ(a.m[0][0], 1.0);
    EXPECT_EQ(a.m[0][1], 3.0);
    EXPECT_EQ(a.m[1][0], 7.0);
    EXPECT_EQ(a.m[1][1], 9.0);
}

TEST(Jacobi, TwoByTwo)
{
    Mat a({{2, 1}, {1, 2}});
    Mat v(2);
    double d[2];
    EXPECT_EQ(jacobi(a.m, 2, d, v.m), 1);
    const double lo = std::min(d[0], d[1]), hi = std::max(d[0], d[1]);
    EXPECT_NEAR(lo, 1.0, 1e-12);
    EXPECT_NEAR(hi, 3.0, 1e-12);
    // The order of the eigenvalues is not assumed, so the column belonging to 3 is looked up. The
    // sign of an eigenvector is free too, which is why sizes and products of elements are
    // compared.
    const int k3 = d[0] > d[1] ? 0 : 1;
    EXPECT_NEAR(std::fabs(v.m[0][k3]), 1 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(v.m[0][k3] * v.m[1][k3], 0.5, 1e-12);  // (1, 1) direction
    EXPECT_NEAR(v.m[0][1 - k3] * v.m[1][1 - k3], -0.5, 1e-12);
}

TEST(Jacobi, DiagonalNeedsNoRotation)
{
    Mat a({{5, 0, 0}, {0, 2, 0}, {0, 0, 7}});
    Mat v(3);
    double d[3];
    // The result counts rotations. With none made, the eigenvalues are the diagonal in its own
    // order, unsorted, and the vectors are the unit matrix.
    EXPECT_EQ(jacobi(a.m, 3, d, v.m), 0);
    EXPECT_EQ(d[0], 5.0);
    EXPECT_EQ(d[2], 7.0);
    EXPECT_EQ(v.m[1][1], 1.0);
    EXPECT_EQ(v.m[0][1], 0.0);
    Mat one({{4}});
    Mat v1(1);
    EXPECT_EQ(jacobi(one.m, 1, d, v1.m), 0);
    EXPECT_EQ(d[0], 4.0);
}

TEST(Jacobi, ReconstructsASymmetricMatrix)
{
    const int n = 6;
    Mat a(n), keep(n), v(n);
    uint32_t s = 12345;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            s = s * 22695477u + 1u;
            // The upper 24 bits of the generator are scaled to the range from -0.5 to just below
            // 0.5; the fixed start value gives the same matrix on each run.
            a.m[i][j] = a.m[j][i] = double(s >> 8) / double(1u << 24) - 0.5;
        }
    // Kept aside because jacobi works in the matrix it is given.
    matcpy(n, keep.m, a.m);
    double d[n];
    ASSERT_GT(jacobi(a.m, n, d, v.m), 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double r = 0;
            // Eigenvectors are the columns of v, so the original element is the sum over k of
            // v[i][k] * d[k] * v[j][k].
            for (int k = 0; k < n; ++k)
                r += v.m[i][k] * d[k] * v.m[j][k];
            EXPECT_NEAR(r, keep.m[i][j], 1e-10);
            if (j < i) {
                EXPECT_EQ(a.m[i][j], keep.m[i][j]);  // lower triangle untouched
            }
        }
}
