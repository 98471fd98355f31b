// Principal components: the projection, the axes and coordinates of the
// data set (checked against an independent power iteration on the sample),
// their failures, and the cluster means' coordinates.
#include "clusterfixture.h"
#include "engine/matrix.h"
#include "engine/parallel.h"
#include "model/instance/pca.h"
#include "model/instance/pca.h"
#include "support/marks.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

using kvtest::M;

// Owns an n by n matrix in the row-pointer form that jacobi takes, and frees it on leaving the
// scope, also when an ASSERT returns early. Pass it by reference: each destructor frees m, so two
// objects must not hold the same pointer.
struct Mat {
    explicit Mat(uint32_t n) : n(n), m(matalloc(n)) {}
    ~Mat() { matfree(n, m); }
    uint32_t n;
    double** m;
};

// The tests look at the two places where calculatePCA leaves its results: eigres, one record per
// axis with its share of the variance in value, largest first, and pcadata, each gene's coordinate
// on each axis. Both outlive the call, so tests that compute in a loop or repeatedly call
// freedataset before the next fill.
class Pca : public ClusterTest {
protected:
    // Working profiles of a data set held by a standalone instance.
    void fill(chipinstance& c, const std::vector<std::vector<float>>& rows)
    {
        c.NBROBJ = uint32_t(rows.size());
        // Taken from the first row, so rows must not be empty and all must be equally long. It has
        // to be set before the loop, where it sizes both arrays of each gene.
        nbrmeasures = uint32_t(rows[0].size());
        for (size_t o = 0; o < rows.size(); ++o) {
            genexptype* g = newgenexp();
            g->name = kv_strdup(kv_format("g%zu", o).c_str());
            g->data = static_cast<float*>(calloc(nbrmeasures, sizeof(float)));
            g->pcadata = static_cast<float*>(calloc(nbrmeasures, sizeof(float)));
            for (uint32_t j = 0; j < nbrmeasures; ++j) {
                g->data[j] = rows[o][j];
                // What an uncleared row of the gene store may hold.
                g->pcadata[j] = 7.0f;
            }
            putgenexp(o, g);
        }
    }
};

TEST(ScalarProduct, MissingEntriesAreLeftOutOrFilled)
{
    const float x[] = {M, 2.0f}, axis[] = {1.0f, 1.0f}, fill[] = {3.0f, 0.0f}, missingfill[] = {M, 0.0f};
    EXPECT_EQ(scalarproduct(x, axis, 2, nullptr), 2.0);
    // The fill value stands in for the missing entry: 3 + 2 = 5. In the next check the fill value
    // is missing too, so the entry is left out and 2 remains.
    EXPECT_EQ(scalarproduct(x, axis, 2, fill), 5.0);
    EXPECT_EQ(scalarproduct(x, axis, 2, missingfill), 2.0);
    // Each product is 1e-40, below the smallest normal single precision number (about 1.2e-38),
    // and the result must be exactly zero.
    const float tiny[] = {1e-20f, 1e-20f};
    EXPECT_EQ(scalarproduct(tiny, tiny, 2, nullptr), 0.0);
    // Rounded to single precision.
    const float third[] = {1.0f / 3.0f};
    const float one[] = {1.0f};
    EXPECT_EQ(scalarproduct(third, one, 1, nullptr), double(1.0f / 3.0f));
}

// The profiles are multiples of (1, 2). Their variances are 2/3 and 8/3 and their covariance is
// 4/3, so the determinant is 0 and the whole variance, 10/3, lies on one axis.
TEST_F(Pca, CollinearProfilesGiveSharesOneAndZero)
{
    chipinstance c;
    fill(c, {{1, 2}, {2, 4}, {3, 6}});
    ASSERT_EQ(c.calculatePCA(nullptr), 1);
    ASSERT_NE(eigres, nullptr);
    // The total is summed in single precision.
    EXPECT_NEAR(eigres[0].value, 1.0, 1e-6);
    EXPECT_EQ(eigres[1].value, 0.0);
    const double s = std::sqrt(5.0);
    // An axis may point either way, so only sizes are compared; the product two lines down checks
    // that both parts have the same sign.
    EXPECT_NEAR(std::fabs(eigres[0].axis[0]), 1 / s, 1e-6);
    EXPECT_NEAR(std::fabs(eigres[0].axis[1]), 2 / s, 1e-6);
    EXPECT_GT(eigres[0].axis[0] * eigres[0].axis[1], 0.0f);
    // Coordinates are not centred: (2, 4) is the mean profile and would otherwise be at 0, but the
    // value expected is (2*1 + 4*2) / sqrt(5).
    EXPECT_NEAR(std::fabs(objdata[1]->pcadata[0]), 10 / s, 1e-5);
    EXPECT_TRUE(logged("Computing PCA\n"));
    EXPECT_TRUE(logged("Covar matrix ["));
    EXPECT_TRUE(logged("PCA computed ["));
}

TEST_F(Pca, AMissingValueMarksTheGeneAndIsLeftOut)
{
    chipinstance c;
    fill(c, {{1, 2}, {2, M}, {3, 6}, {2, 5}});
    ASSERT_EQ(c.calculatePCA(nullptr), 1);
    EXPECT_EQ(objdata[1]->hasmissing, 1);
    EXPECT_EQ(objdata[0]->hasmissing, 0);
    // Only the measure that is present contributes; no mean is put in place of the missing one.
    EXPECT_FLOAT_EQ(objdata[1]->pcadata[0], 2.0f * eigres[0].axis[0]);
    // The covariance of the pair uses the three genes where both are present.
    const double m0 = 2.0, m1 = 13.0 / 3.0;
    // Means and variances use every gene that has the measure, four for the first and three for
    // the second, but the product only complete pairs. This gives c00 = 0.5, c11 = 26/9 and c01 =
    // 10 - 26/3 = 4/3.
    const double c00 = (1 + 4 + 9 + 4) / 4.0 - m0 * m0, c11 = (4 + 36 + 25) / 3.0 - m1 * m1,
                 c01 = (2 + 18 + 10) / 3.0 - m0 * m1;
    const double tr = c00 + c11, det = c00 * c11 - c01 * c01;
    // The unequal counts can make an eigenvalue negative: det is -1/3, so l1 is about 3.485 and l2
    // about -0.096. Shares are therefore taken of the sum of absolute values, 3.485 / 3.580 =
    // 0.973; divided by the trace, the first would exceed 1.
    const double l1 = tr / 2 + std::sqrt(tr * tr / 4 - det), l2 = tr - l1;
    EXPECT_NEAR(eigres[0].value, l1 / (std::fabs(l1) + std::fabs(l2)), 1e-6);
}

TEST_F(Pca, FailuresGiveTheMessageAndNoAxes)
{
    struct Case {
        const char* what;
        std::vector<std::vector<float>> rows;
        long failalloc;
    };
    // In the first case measures 0 and 1 have no gene in common, so their covariance has a count
    // of zero; in the second, measure 1 has no mean. The third has complete data and fails only
    // through the forced allocation failure.
    const Case cases[] = {
        {"a measure pair never present together", {{1, M, 2}, {M, 3, 4}, {5, M, 6}}, 0},
        {"a measure without any value", {{1, M, 2}, {3, M, 4}}, 0},
        {"the axes cannot be allocated", {{1, 2, 3}, {3, 1, 2}}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        chipinstance c;
        fill(c, k.rows);
        host.asked.clear();
        // Set after fill, so that the test's own setup is not hit, and reset right after the call
        // for the same reason.
        kv_failalloc_countdown = k.failalloc;
        EXPECT_EQ(c.calculatePCA(nullptr), 0);
        kv_failalloc_countdown = 0;
        EXPECT_TRUE(asked("message", "Can't compute PCA coordinates."));
        EXPECT_EQ(eigres, nullptr);
        // fill put 7 in each coordinate, so zeros here show that a failing run clears them too.
        for (uint32_t o = 0; o < c.NBROBJ; ++o)
            for (uint32_t j = 0; j < nbrmeasures; ++j)
                EXPECT_EQ(objdata[o]->pcadata[j], 0.0f) << "no coordinates are left behind";
        freedataset();
    }
    // A gene without coordinates.
    chipinstance c;
    fill(c, {{1, 2}, {2, 3}});
    free(objdata[1]->pcadata);
    // Cleared after the free, so that a later cleanup does not free the same block again.
    objdata[1]->pcadata = nullptr;
    EXPECT_EQ(c.calculatePCA(nullptr), 0);
}

TEST_F(Pca, UncorrelatedMeasuresAreTheirOwnAxes)
{
    // A diagonal covariance needs no rotation: the measures are the axes.
    {
        chipinstance c;
        fill(c, {{1, 0}, {-1, 0}, {0, 2}, {0, -2}});
        ASSERT_EQ(c.calculatePCA(nullptr), 1);
        // The variances are 2/4 = 0.5 and 8/4 = 2, so the shares are 2/2.5 and 0.5/2.5, and the
        // second measure becomes the first axis. With no rotation to round them, the axis and
        // coordinate below can be compared exactly.
        EXPECT_NEAR(eigres[0].value, 0.8, 1e-7);
        EXPECT_NEAR(eigres[1].value, 0.2, 1e-7);
        EXPECT_EQ(eigres[0].axis[1], 1.0f);
        EXPECT_EQ(objdata[2]->pcadata[0], 2.0f);
    }
    chipinstance single;
    fill(single, {{1}, {2}, {4}});
    ASSERT_EQ(single.calculatePCA(nullptr), 1);
    EXPECT_NEAR(eigres[0].value, 1.0, 1e-6);
    // With a single measure the coordinate is the value itself, not its distance from the mean
    // 7/3.
    EXPECT_EQ(objdata[2]->pcadata[0], 4.0f);
}

// The covariances summed gene by gene as the definition reads, decomposed
// the same way, give the very same axes; the coordinates are the plain
// projections. Blocks of genes must not change any sum.
TEST_F(Pca, BlockedSumsEqualTheSumsOfTheDefinition)
{
    chipinstance c;
    std::mt19937 rng(5);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    // 37 is prime, so blocks of any size between 1 and 37 leave an incomplete last block.
    std::vector<std::vector<float>> rows(37, std::vector<float>(5));
    // About one value in nine is missing, so the measure pairs differ in how many genes they
    // count.
    for (auto& r : rows)
        for (float& v : r)
            v = rng() % 9 == 0 ? M : normal(rng);
    fill(c, rows);
    ASSERT_EQ(c.calculatePCA(nullptr), 1);
    const uint32_t n = 37, m = 5;
    std::vector<double> mean(m), count(m);
    for (uint32_t j = 0; j < m; ++j) {
        for (uint32_t o = 0; o < n; ++o)
            if (rows[o][j] != M)
                mean[j] += rows[o][j], ++count[j];
        mean[j] /= count[j];
    }
    Mat cov(m), vec(m);
    for (uint32_t j = 0; j < m; ++j)
        for (uint32_t k = 0; k < m; ++k) {
            // Each product is formed in single precision and only then added in double. A product
            // formed in double would differ in its last bits and break the exact comparison below.
            double sum = 0.0;
            uint32_t both = 0;
            for (uint32_t o = 0; o < n; ++o)
                if (rows[o][j] != M && rows[o][k] != M)
                    sum += double(rows[o][j] * rows[o][k]), ++both;
            cov.m[j][k] = sum / both - mean[j] * mean[k];
        }
    std::vector<double> values(m);
    ASSERT_NE(jacobi(cov.m, int(m), values.data(), vec.m), 0);
    for (uint32_t r = 0; r < m; ++r) {
        // The record of rank r is one of the eigenpairs, bit for bit.
        bool found = false;
        // No order of jacobi's results is assumed: each column k of vec is tried, narrowed to
        // float as the axis is stored. The sign must agree as well.
        for (uint32_t k = 0; k < m && !found; ++k) {
            bool same = true;
            for (uint32_t i = 0; i < m; ++i)
                same &= eigres[r].axis[i] == float(vec.m[i][k]);
            found = same;
        }
        EXPECT_TRUE(found) << r;
        for (uint32_t o = 0; o < n; ++o)
            ASSERT_EQ(objdata[o]->pcadata[r], float(scalarproduct(objdata[o]->data, eigres[r].axis, m, nullptr)));
    }
}

// The sums and coordinates are shared out over threads: one thread, and all
// of them with every loop cut into single items, give the same bits.
TEST_F(Pca, ThreadsChangeNoBit)
{
    std::mt19937 rng(11);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<std::vector<float>> rows(301, std::vector<float>(9));
    for (auto& r : rows)
        for (float& v : r)
            v = rng() % 13 == 0 ? M : normal(rng);
    // Returns shares, axes and coordinates as one flat list of floats, copied before freedataset
    // releases them.
    const auto run = [&](unsigned threads, size_t grain) {
        chipinstance c;
        fill(c, rows);
        setworkthreads(threads);
        workgrainlimit = grain;
        // The lambda returns a value, so an ASSERT, which returns nothing, cannot be used here. If
        // the call fails, the test of eigres in the loop below skips the axes.
        EXPECT_EQ(c.calculatePCA(nullptr), 1);
        // Both settings are global and would otherwise carry over into the next run and later
        // tests.
        setworkthreads(0);
        workgrainlimit = 0;
        std::vector<float> bits;
        for (uint32_t r = 0; eigres && r < 9; ++r) {
            bits.push_back(float(eigres[r].value));
            bits.insert(bits.end(), eigres[r].axis, eigres[r].axis + 9);
        }
        for (uint32_t o = 0; o < rows.size(); ++o)
            bits.insert(bits.end(), objdata[o]->pcadata, objdata[o]->pcadata + 9);
        freedataset();
        return bits;
    };
    const std::vector<float> one = run(1, 0), all = run(0, 1);
    ASSERT_EQ(one.size(), all.size());
    // Comparing bytes is stricter than ==, as it tells 0.0 from -0.0. Each list holds 9 * 10 + 301
    // * 9 = 2799 floats; the sizes are checked first so that memcmp stays within both.
    EXPECT_EQ(memcmp(one.data(), all.data(), one.size() * sizeof(float)), 0);
}

// The sample's covariance matrix and its leading eigenpairs by power
// iteration with deflation, all in double precision.
TEST_F(Pca, SampleMatchesAnIndependentDecomposition)
{
    loadpath((std::filesystem::path(KV_SOURCE_DIR) / "data" / "golub-leukemia.csv").string(), 5);
    ASSERT_NE(eigres, nullptr);
    const uint32_t n = inst().NBROBJ, m = nbrmeasures;
    // These sums make no exception for M, so they hold only for a data set without missing values.
    std::vector<double> mean(m, 0.0), cov(size_t(m) * m, 0.0);
    for (uint32_t o = 0; o < n; ++o)
        for (uint32_t j = 0; j < m; ++j)
            mean[j] += objdata[o]->data[j] / double(n);
    for (uint32_t o = 0; o < n; ++o)
        for (uint32_t j = 0; j < m; ++j)
            for (uint32_t k = 0; k < m; ++k)
                cov[j * m + k] += (objdata[o]->data[j] - mean[j]) * (objdata[o]->data[k] - mean[k]) / n;
    // The trace is the sum of all eigenvalues, so lambda / trace is the share that eigres holds.
    double trace = 0.0;
    for (uint32_t j = 0; j < m; ++j)
        trace += cov[j * m + j];

    // Each pass finds the leading pair of what is left in cov. Subtracting lambda * v * v^T at its
    // end gives the axis just found an eigenvalue of zero, so the next pass converges on the
    // following one.
    for (uint32_t axis = 0; axis < 3; ++axis) {
        std::vector<double> v(m, 1.0), w(m);
        double lambda = 0.0;
        for (int it = 0; it < 20000; ++it) {
            for (uint32_t j = 0; j < m; ++j) {
                w[j] = 0.0;
                for (uint32_t k = 0; k < m; ++k)
                    w[j] += cov[j * m + k] * v[k];
            }
            double len = 0.0;
            for (double x : w)
                len += x * x;
            len = std::sqrt(len);
            // v has unit length from the first step on, so the length of cov * v approaches the
            // leading eigenvalue.
            lambda = len;
            for (uint32_t j = 0; j < m; ++j)
                v[j] = w[j] / len;
        }
        SCOPED_TRACE(axis);
        EXPECT_NEAR(eigres[axis].value, lambda / trace, 1e-4 * lambda / trace);
        double dot = 0.0;
        for (uint32_t j = 0; j < m; ++j)
            dot += v[j] * eigres[axis].axis[j];
        // Both vectors have unit length, so a product of 1 or -1 means the same axis; its sign
        // tells below whether the coordinate has to be negated.
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-4);
        // Coordinates are the profiles projected on the axis.
        for (uint32_t o : {0u, 1000u, n - 1}) {
            // The raw profile is projected, without subtracting the mean, although the covariance
            // is centred. Gene 1000 is among those checked, so the sample must have more than 1000
            // genes.
            double p = 0.0;
            for (uint32_t j = 0; j < m; ++j)
                p += objdata[o]->data[j] * v[j];
            EXPECT_NEAR(objdata[o]->pcadata[axis], dot > 0 ? p : -p, 1e-4 * std::max(1.0, std::fabs(p)));
        }
        // Deflate.
        for (uint32_t j = 0; j < m; ++j)
            for (uint32_t k = 0; k < m; ++k)
                cov[j * m + k] -= lambda * v[j] * v[k];
    }
    double shares = 0.0;
    for (uint32_t k = 0; k < m; ++k) {
        shares += eigres[k].value;
        if (k > 0) {
            EXPECT_LE(eigres[k].value, eigres[k - 1].value);
        }
    }
    EXPECT_NEAR(shares, 1.0, 1e-5);
}

TEST_F(Pca, ClusterMeansAndIncompleteGenesGetCoordinates)
{
    std::string data = clustereddata(12, 4, 2, 3);
    // Gene g5 loses its first value.
    const size_t at = data.find("g5,");
    // Skips the comma after the name and stops at the one after the second field, so first and
    // second enclose the first value. Erasing what lies between leaves an empty field and keeps
    // the other values in their columns.
    const size_t first = data.find(',', data.find(',', at) + 1);
    const size_t second = data.find(',', first + 1);
    data.erase(first + 1, second - first - 1);
    load(data, 2);
    ASSERT_NE(eigres, nullptr);
    ASSERT_EQ(objdata[5]->hasmissing, 1);
    chipindi& x = member(0);
    pop()->bindtomaster(&x);
    place(x, {{0, 2, 4, 5, 6}, {1, 3, 7, 8, 9, 10, 11}});
    x.eval();
    // Read after eval and before updatepcamean, so that the comparison below shows the effect of
    // that one call.
    const float before = objdata[0]->pcadata[0];
    x.updatepcamean();
    const uint32_t m = nbrmeasures;
    for (uint32_t p = 0; p < 2; ++p) {
        const chipinfo& c = x.infoat(p);
        EXPECT_EQ(c.pcavalid, 1);
        for (uint32_t k = 0; k < m; ++k)
            EXPECT_EQ(c.mean.extra1[k], float(scalarproduct(c.mean.mean, eigres[k].axis, m, nullptr)));
    }
    // The complete gene keeps its coordinates; g5 is completed from its
    // cluster's mean and scaled to unit length before the projection.
    EXPECT_EQ(objdata[0]->pcadata[0], before);
    // Gene 5 was placed in the first cluster, and objgroup leads to that cluster's mean, from
    // which only the missing first value is taken.
    const float* mean = x.infoof(x.objgroup[5]).mean.mean;
    std::vector<float> v(objdata[5]->data, objdata[5]->data + m);
    v[0] = mean[0];
    // Kept in single precision, since the coordinates are compared exactly and a sum in double
    // could change their last bits.
    float q = 0.0f;
    for (float f : v)
        q += f * f;
    for (float& f : v)
        f /= std::sqrt(q);
    for (uint32_t k = 0; k < m; ++k)
        EXPECT_EQ(objdata[5]->pcadata[k], float(scalarproduct(v.data(), eigres[k].axis, m, nullptr)));
}

} // namespace
