// Component densities of the Gaussian mixture and the unit-sphere surface.
#include "engine/matrix.h"
#include "model/data/dataset.h"
#include "model/distance/distance.h"
#include "model/mixture/ks2density.h"
#include "model/mixture/ks2exp.h"
#include "model/mixture/ks2model.h"
#include "support/marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double PI = 3.141592653589793;
using kvtest::M;

// The model constants the densities read, restored afterwards.
class Densities : public ::testing::Test {
protected:
    Densities() : measures(nbrmeasures), scale(scalefactor), complete(nounknownvalues), floor(MINEMVARIANCE) {}
    ~Densities() override
    {
        nbrmeasures = measures;
        scalefactor = scale;
        nounknownvalues = complete;
        MINEMVARIANCE = floor;
    }
    static void model(uint32_t d, double s, bool nomissing)
    {
        nbrmeasures = d;
        scalefactor = s;
        nounknownvalues = nomissing;
    }
    uint32_t measures;
    double scale;
    unsigned char complete;
    double floor;
};

struct SphereCase {
    unsigned n;
    double surface;
};

class SphereSurface : public ::testing::TestWithParam<SphereCase> {};

TEST_P(SphereSurface, MatchesTheClosedForm)
{
    const SphereCase& c = GetParam();
    EXPECT_NEAR(unitnspheresurface(c.n), c.surface, 1e-12 * c.surface) << c.n;
}

INSTANTIATE_TEST_SUITE_P(Dimensions, SphereSurface,
                         ::testing::Values(SphereCase{0, 1.0}, SphereCase{1, 1.0}, SphereCase{2, 2 * PI},
                                           SphereCase{3, 4 * PI}, SphereCase{4, 2 * PI * PI},
                                           SphereCase{5, 8 * PI * PI / 3}, SphereCase{6, PI * PI * PI},
                                           SphereCase{7, 16 * PI * PI * PI / 15},
                                           SphereCase{10, std::pow(PI, 5) / 12}));

// Where the product of the odd numbers overflows, the surface still is
// 2 pi^(n/2) / G(n/2).
TEST(SphereSurfaceLarge, FollowsTheGammaFormBeyondTheProduct)
{
    for (unsigned n : {300u, 301u, 350u, 351u}) {
        const double expected = std::exp(std::log(2.0) + 0.5 * n * std::log(PI) - std::lgamma(0.5 * n));
        const double s = unitnspheresurface(n);
        EXPECT_GT(s, 0.0) << n;
        EXPECT_NEAR(s, expected, 1e-9 * expected) << n;
    }
}

TEST_F(Densities, DiagonalGaussian)
{
    model(2, 1.0, true);
    const float mean[] = {0.0f, 0.0f}, var[] = {1.0f, 4.0f}, x[] = {1.0f, 2.0f};
    const double lognorm = std::log(2.0 * PI) + 0.5 * std::log(4.0);
    float out;
    getgaussproba(out, mean, lognorm, var, x);
    EXPECT_FLOAT_EQ(out, float(-1.0 - lognorm));
    // Differences are in scaled units.
    model(2, 2.0, true);
    getgaussproba(out, mean, lognorm, var, x);
    EXPECT_FLOAT_EQ(out, float(-4.0 - lognorm));
}

TEST_F(Densities, MissingExperimentLeavesItsDimensionOut)
{
    model(3, 1.0, false);
    const float mean[] = {0.0f, 5.0f, 1.0f}, var[] = {1.0f, 9.0f, 4.0f}, x[] = {1.0f, M, 3.0f};
    float out;
    getgaussproba(out, mean, 123.0, var, x);
    // Q = 1 + 1; normaliser of 2 dimensions with variances 1 and 4.
    EXPECT_FLOAT_EQ(out, float(-1.0 - 0.5 * (2 * std::log(2 * PI) + std::log(4.0))));
    // A missing mean component counts the same way; nothing missing uses lognorm.
    const float mean2[] = {0.0f, M, 1.0f}, x2[] = {1.0f, 2.0f, 3.0f};
    getgaussproba(out, mean2, 123.0, var, x2);
    EXPECT_FLOAT_EQ(out, float(-1.0 - 0.5 * (2 * std::log(2 * PI) + std::log(4.0))));
    getgaussproba(out, mean, 123.0, var, x2);
    EXPECT_FLOAT_EQ(out, float(-0.5 * (1.0 + 9.0 / 9.0 + 1.0) - 123.0));
}

TEST_F(Densities, FullCovarianceOfADiagonalMatrixIsTheDiagonalDensity)
{
    model(3, 1.5, true);
    double** cov = matalloc(3);
    double** inv = matalloc(3);
    const double v[] = {1.0, 4.0, 0.25};
    matsetdiag(3, cov, v);
    const double iv[] = {1.0, 0.25, 4.0};
    matsetdiag(3, inv, iv);
    const float mean[] = {0.5f, -1.0f, 2.0f}, var[] = {1.0f, 4.0f, 0.25f}, x[] = {1.0f, 1.0f, 1.5f};
    float full, diagonal;
    getgaussproba(full, mean, 0.7, cov, inv, x, nullptr);
    getgaussproba(diagonal, mean, 0.7, var, x);
    EXPECT_NEAR(full, diagonal, 1e-5);
    matfree(3, cov);
    matfree(3, inv);
}

TEST_F(Densities, SingularReducedCovarianceGivesTheFloor)
{
    model(3, 1.0, false);
    double** cov = matalloc(3);
    double** inv = matalloc(3);
    const double rows[3][3] = {{1, 1, 0}, {1, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            cov[i][j] = inv[i][j] = rows[i][j];
    const float mean[] = {0.0f, 0.0f, 0.0f}, x[] = {1.0f, 1.0f, M};
    float out;
    getgaussproba(out, mean, 0.0, cov, inv, x, nullptr);
    EXPECT_EQ(out, -600.0f);
    // Without the third experiment the reduced matrix is the identity block.
    const double ident[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            cov[i][j] = ident[i][j];
    getgaussproba(out, mean, 0.25, cov, inv, x, nullptr);
    EXPECT_FLOAT_EQ(out, float(-0.5 * 2.0 - 0.25));
    matfree(3, cov);
    matfree(3, inv);
}

TEST_F(Densities, PoissonCounts)
{
    model(2, 1.0, true);
    MINEMVARIANCE = 1e-5;
    const float mean[] = {0.25f, 0.75f}, x[] = {0.25f, 0.75f};
    float out;
    // Counts 0.5 and 1.5: the first has log factorial 0, the second ln 1.5.
    getpoissonproba(out, mean, 2.0, nullptr, x);
    const double expected = 0.5 * std::log(0.5) - 0.5 + 1.5 * std::log(1.5) - 1.5 - std::log(1.5);
    EXPECT_FLOAT_EQ(out, float(expected));
    // A rate below the floor is raised to it; a missing count adds nothing.
    const float zero[] = {0.0f, 0.75f}, some[] = {0.0f, M};
    getpoissonproba(out, zero, 2.0, nullptr, some);
    EXPECT_FLOAT_EQ(out, float(-1e-5));
    // A huge count ends, at the closed form of its log factorial.
    const float ones[] = {1.0f, 1.0f}, big[] = {1e7f, 1e7f};
    getpoissonproba(out, ones, 1.0, nullptr, big);
    const double expected2 = 2.0 * (-1.0 - std::lgamma(1e7 + 1.0));
    EXPECT_NEAR(out, expected2, 1e-6 * std::fabs(expected2));
}

// The line form gives the one-by-one values bit for bit, from the column
// copy or from the profiles, and with marks refills only the marked entries.
TEST_F(Densities, LineEqualsOneByOne)
{
    const uint32_t d = 7, n = 700;
    model(d, 0.37, true);
    std::mt19937 rng(5);
    std::normal_distribution<float> normal(0.0f, 2.0f);
    std::vector<std::vector<float>> profiles(n, std::vector<float>(d));
    std::vector<float*> table(n);
    std::vector<float> columns(size_t(d) * n);
    for (uint32_t o = 0; o < n; ++o) {
        for (uint32_t j = 0; j < d; ++j)
            columns[size_t(j) * n + o] = profiles[o][j] = normal(rng);
        table[o] = profiles[o].data();
    }
    const float mean[] = {0.1f, -0.2f, 0.3f, 1.0f, 0.0f, -3.0f, 2.0f};
    const float var[] = {1.0f, 2.0f, 0.5f, 3.0f, 1.5f, 0.25f, 4.0f};
    std::vector<float> single(n), fromcolumns(n), fromtable(n);
    for (uint32_t o = 0; o < n; ++o)
        getgaussproba(single[o], mean, 1.25, var, table[o]);
    getgaussline(fromcolumns.data(), mean, 1.25, var, table.data(), n, columns.data(), n, false);
    getgaussline(fromtable.data(), mean, 1.25, var, table.data(), n, nullptr, 0, false);
    EXPECT_EQ(0, memcmp(single.data(), fromcolumns.data(), n * sizeof(float)));
    EXPECT_EQ(0, memcmp(single.data(), fromtable.data(), n * sizeof(float)));

    std::vector<float> marked(n, 7.0f);
    marked[3] = marked[650] = M;
    getgaussline(marked.data(), mean, 1.25, var, table.data(), n, columns.data(), n, true);
    EXPECT_EQ(marked[3], single[3]);
    EXPECT_EQ(marked[650], single[650]);
    EXPECT_EQ(marked[4], 7.0f);
}

// Lines made together equal the lines made one at a time, with the column
// copy in panels narrower than the genes (parts and panels cut the genes at
// different places) and more lines than one part holds.
TEST_F(Densities, LinesTogetherEqualLineByLine)
{
    const uint32_t d = 5, n = 2100, stride = 640, lines = 6;
    model(d, 1.7, true);
    std::mt19937 rng(11);
    std::normal_distribution<float> normal(0.0f, 3.0f);
    std::uniform_real_distribution<float> positive(0.2f, 4.0f);
    std::vector<std::vector<float>> profiles(n, std::vector<float>(d));
    std::vector<float*> table(n);
    const uint32_t panels = (n + stride - 1) / stride;
    std::vector<float> columns(size_t(panels) * stride * d);
    for (uint32_t o = 0; o < n; ++o) {
        for (uint32_t j = 0; j < d; ++j)
            columns[size_t(o / stride) * stride * d + size_t(j) * stride + o % stride] = profiles[o][j] = normal(rng);
        table[o] = profiles[o].data();
    }
    std::vector<std::vector<float>> means(lines, std::vector<float>(d)), vars(lines, std::vector<float>(d));
    std::vector<double> norms(lines);
    std::vector<std::vector<float>> one(lines, std::vector<float>(n)), together(lines, std::vector<float>(n, 9.0f));
    std::vector<const float*> m(lines), v(lines);
    std::vector<float*> out(lines);
    for (uint32_t l = 0; l < lines; ++l) {
        for (uint32_t j = 0; j < d; ++j) {
            means[l][j] = normal(rng);
            vars[l][j] = positive(rng);
        }
        norms[l] = 0.5 * l - 1.0;
        m[l] = means[l].data();
        v[l] = vars[l].data();
        out[l] = together[l].data();
        getgaussline(one[l].data(), m[l], norms[l], v[l], table.data(), n, columns.data(), stride, false);
    }
    getgausslines(out.data(), m.data(), norms.data(), v.data(), lines, n, columns.data(), stride);
    for (uint32_t l = 0; l < lines; ++l)
        EXPECT_EQ(0, memcmp(one[l].data(), together[l].data(), n * sizeof(float))) << "line " << l;
}

uint64_t bitsof(double x)
{
    uint64_t u;
    memcpy(&u, &x, sizeof u);
    return u;
}

struct ExpCase {
    const char* name;
    float low, high;  // the line's values
    double lw;
};

void PrintTo(const ExpCase& c, std::ostream* os)
{
    *os << c.name;
}

class WeightedLine : public ::testing::TestWithParam<ExpCase> {};

// The line of weighted densities gives clampedexp's bits, whatever form
// computes it: both clamps, the range just above the lower clamp, ordinary
// values, values near 0; an odd length leaves a tail to the one-by-one form.
TEST_P(WeightedLine, EqualsTheOneByOneValues)
{
    const ExpCase& c = GetParam();
    const size_t n = 4099;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> spread(c.low, c.high);
    std::vector<float> line(n);
    for (float& x : line)
        x = spread(rng);
    std::vector<double> out(n);
    clampedexpline(out.data(), line.data(), c.lw, n);
    for (size_t o = 0; o < n; ++o)
        ASSERT_EQ(bitsof(out[o]), bitsof(clampedexp(double(line[o]) + c.lw))) << o << ": " << line[o];
}

INSTANTIATE_TEST_SUITE_P(Ranges, WeightedLine,
                         ::testing::Values(ExpCase{"Ordinary", -80.0f, 10.0f, -2.302585092994046},
                                           ExpCase{"AcrossBothClamps", -900.0f, 900.0f, -0.5},
                                           ExpCase{"AboveTheLowerClamp", -610.0f, -500.0f, -0.01},
                                           ExpCase{"NearZero", -1e-3f, 1e-3f, 0.0},
                                           ExpCase{"NearTheUpperClamp", 500.0f, 610.0f, -1e-9}),
                         [](const ::testing::TestParamInfo<ExpCase>& info) { return std::string(info.param.name); });

// The edges of every form, and values that are not numbers.
TEST(WeightedLineEdges, ExactEdges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> line = {-600.0f, -600.0001f, -512.0f, -511.99997f, 512.0f, 600.0f, 600.0001f, 0.0f,
                               0x1p-54f, -0x1p-55f, nan, inf, -inf, 1.0f, -1.0f, 709.0f};
    std::vector<double> out(line.size());
    clampedexpline(out.data(), line.data(), 0.0, line.size());
    for (size_t o = 0; o < line.size(); ++o)
        EXPECT_EQ(bitsof(out[o]), bitsof(clampedexp(double(line[o])))) << line[o];
#if defined(__x86_64__)
    // Where the processor has the wide form, it is checked and used.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        EXPECT_TRUE(wideexpinuse());
    }
#endif
}

} // namespace
