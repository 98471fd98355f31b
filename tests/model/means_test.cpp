/*
 * Checks the mean records kept for clusters of profiles, where M marks a missing value. A test
 * picks the normalisation through the global NORMALIZEDATA, loads rows with profiles(), then runs
 * the full computation (getmean, getweimean) or the one-member updates (addmean, submean) and
 * compares the fields of the record. Some tests reach the same member set by both routes and
 * require equal results. The last two call setmeanscale() on the loaded table before summing and
 * then demand exact equality.
 */
#include "model/data/dataset.h"
#include "model/distance/distance.h"
#include "model/distance/means.h"
#include "support/marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using kvtest::M;

// Profiles as the individual's table of rows, and a mean record for them.
struct MeanFixture : ::testing::Test {
    // Takes the rows over, points table at them and rebuilds m for their width. The rows must be
    // non-empty and equally long, since the width comes from the first one. A failed ASSERT leaves
    // this helper but not the calling test.
    void profiles(std::vector<std::vector<float>> p)
    {
        rows = std::move(p);
        table.clear();
        for (auto& r : rows)
            table.push_back(r.data());
        nbrmeasures = uint32_t(rows[0].size());
        // A test may call this twice with different widths, as the exact-sum test goes from 7
        // measures to 1, so the old arrays go first.
        m.release();
        ASSERT_TRUE(m.alloc(nbrmeasures, true));
    }
    // sum1norm is a global and would carry over into the next test. NORMALIZEDATA is not reset, so
    // a test that depends on it sets it itself.
    void TearDown() override { sum1norm = 0; }

    std::vector<std::vector<float>> rows;
    // Points into the buffers of rows, so resizing a row after profiles() would leave stale
    // pointers here.
    std::vector<float*> table;
    meantype m;
};

TEST_F(MeanFixture, MissingValuesAreAveragedPerDimension)
{
    NORMALIZEDATA = 0;
    profiles({{1, 2}, {3, M}});
    const unsigned long objs[] = {0, 1};
    // Dimension 0 has 1 + 3 = 4 over two members, mean 2; dimension 1 counts the one value
    // present, 2 / 1 = 2.
    getmean(&m, objs, 2, table.data(), 0);
    EXPECT_EQ(m.counts[0], 2u);
    EXPECT_EQ(m.counts[1], 1u);
    EXPECT_FLOAT_EQ(m.sums[0], 4);
    EXPECT_FLOAT_EQ(m.sums[1], 2);
    EXPECT_FLOAT_EQ(m.mean[0], 2);
    EXPECT_FLOAT_EQ(m.mean[1], 2);
}

TEST_F(MeanFixture, ADimensionWithoutMembersIsMissing)
{
    NORMALIZEDATA = 0;
    profiles({{1, M}, {3, M}});
    const unsigned long objs[] = {0, 1};
    getmean(&m, objs, 2, table.data(), 1);
    EXPECT_EQ(m.mean[1], M);
    EXPECT_EQ(m.sums[1], 0.0f);

    submean(&m, 0, table.data(), 1);
    EXPECT_EQ(m.sums[1], M) << "the incremental form marks an empty dimension in the sums";
    EXPECT_FLOAT_EQ(m.mean[0], 3);
}

TEST_F(MeanFixture, UnitLengthNormalisation)
{
    NORMALIZEDATA = 1;
    profiles({{1, 0}, {0, 1}, {-1, 0}});
    const unsigned long orthogonal[] = {0, 1};
    // The plain mean (0.5, 0.5) has length 0.7071, and dividing by it gives 0.7071 in both
    // dimensions.
    getmean(&m, orthogonal, 2, table.data(), 1);
    EXPECT_NEAR(m.mean[0], 0.70710677, 1e-6);
    EXPECT_NEAR(m.mean[1], 0.70710677, 1e-6);

    const unsigned long opposite[] = {0, 2};
    // (1, 0) and (-1, 0) cancel to length 0, so dividing by the length would give no usable
    // number.
    getmean(&m, opposite, 2, table.data(), 1);
    EXPECT_EQ(m.mean[0], 0.0f) << "a mean shorter than 1e-6 stays unnormalised";
    EXPECT_EQ(m.mean[1], 0.0f);
}

TEST_F(MeanFixture, AddAndSubtractFollowTheMembers)
{
    NORMALIZEDATA = 1;
    profiles({{3, M}, {M, 4}, {0, 4}});
    const unsigned long none[] = {0};
    getmean(&m, none, 0, table.data(), 0);
    addmean(&m, 0, table.data(), 0);
    EXPECT_FLOAT_EQ(m.sums[0], 3) << "the value replaces the empty marker";
    EXPECT_EQ(m.mean[1], M);
    EXPECT_EQ(m.squares[1], 0.0f);
    EXPECT_FLOAT_EQ(m.mean[0], 1.0f);

    // The members now give 3 and 4, a vector of length 5, hence 0.6 and 0.8 and the square 0.64.
    addmean(&m, 1, table.data(), 0);
    EXPECT_FLOAT_EQ(m.mean[0], 0.6f);
    EXPECT_FLOAT_EQ(m.mean[1], 0.8f);
    EXPECT_FLOAT_EQ(m.squares[1], 0.64f);
    EXPECT_FLOAT_EQ(m.asinmean[1], float(std::asin(double(0.8f))));

    submean(&m, 0, table.data(), 0);
    EXPECT_EQ(m.mean[0], M) << "the last member present in a dimension leaves it";
    EXPECT_EQ(m.squares[0], 0.0f);
    EXPECT_FLOAT_EQ(m.mean[1], 1.0f);

    // The same members through the full computation.
    meantype full;
    ASSERT_TRUE(full.alloc(2, false));
    const unsigned long both[] = {1, 2};
    // m holds row 1 at this point, so adding row 2 gives it the same members as both.
    addmean(&m, 2, table.data(), 0);
    getmean(&full, both, 2, table.data(), 0);
    EXPECT_TRUE(m == full);
}

TEST_F(MeanFixture, WeightedMean)
{
    NORMALIZEDATA = 0;
    profiles({{1, 2}, {3, 6}});
    const unsigned long objs[] = {0, 1};
    const double w[] = {0.25, 0.75};
    getweimean(&m, objs, 2, table.data(), 0, w);
    EXPECT_FLOAT_EQ(m.mean[0], 2.5f);
    EXPECT_FLOAT_EQ(m.mean[1], 5.0f);

    meantype plain;
    ASSERT_TRUE(plain.alloc(2, false));
    // Null weights must give the plain mean, here (2, 4).
    getweimean(&plain, objs, 2, table.data(), 0, nullptr);
    getmean(&m, objs, 2, table.data(), 0);
    EXPECT_TRUE(plain == m);
}

TEST_F(MeanFixture, SumNormalisationUsesTheValuesAsRead)
{
    NORMALIZEDATA = 0;
    // The table holds 9s while the original data hold 1 and 3, so the expected 1 / 4 and 3 / 4 can
    // come from origdata but not from the table.
    profiles({{9, 9}, {9, 9}});
    ASSERT_TRUE(allocdataset());
    for (int i = 0; i < 2; ++i) {
        putgenexp(i, newgenexp());
        objdata[i]->origdata = static_cast<float*>(malloc(2 * sizeof(float)));
        objdata[i]->origdata[0] = 1;
        objdata[i]->origdata[1] = 3;
    }
    sum1norm = 1;
    const unsigned long objs[] = {0, 1};
    getmean(&m, objs, 2, table.data(), 0);
    EXPECT_FLOAT_EQ(m.mean[0], 0.25f);
    EXPECT_FLOAT_EQ(m.mean[1], 0.75f);
    freedatasettables();
}

TEST_F(MeanFixture, EqualityWithinATolerance)
{
    NORMALIZEDATA = 0;
    profiles({{1, 1}});
    meantype other;
    ASSERT_TRUE(other.alloc(2, false));
    const unsigned long objs[] = {0};
    getmean(&m, objs, 1, table.data(), 0);
    getmean(&other, objs, 1, table.data(), 0);
    other.mean[1] += 0.0009f;
    EXPECT_TRUE(m == other);
    // The difference grows to about 0.0029, so the tolerance must lie between 0.0009 and that.
    other.mean[1] += 0.002f;
    EXPECT_FALSE(m == other);
}

// Members come and go in random order; the mean kept one member at a time
// is bit for bit the mean computed afresh from the members, whatever the
// order of the additions, with and without unit length.
TEST_F(MeanFixture, ExactSumsMakeIncrementalMeansEqualFreshOnes)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    std::uniform_real_distribution<float> tiny(-1e-6f, 1e-6f);
    // About one value in 11 is missing and a fifth of the rest are tiny, so the sums mix sizes for
    // which rounding would depend on the order.
    std::vector<std::vector<float>> p(60, std::vector<float>(7));
    for (auto& row : p)
        for (float& v : row)
            v = rng() % 11 == 0 ? M : rng() % 5 == 0 ? tiny(rng) : value(rng);
    profiles(p);
    setmeanscale(table.data(), nullptr, uint32_t(table.size()));
    for (unsigned char normalised : {0, 1}) {
        NORMALIZEDATA = normalised;
        meantype fresh;
        ASSERT_TRUE(fresh.alloc(nbrmeasures, true));
        std::vector<unsigned long> members;
        std::vector<bool> in(p.size(), false);
        getmean(&m, members.data(), 0, table.data(), 0);
        for (int step = 0; step < 400; ++step) {
            const unsigned long o = rng() % p.size();
            if (in[o]) {
                submean(&m, o, table.data(), 0);
                members.erase(std::find(members.begin(), members.end(), o));
            } else {
                addmean(&m, o, table.data(), 0);
                members.push_back(o);
            }
            in[o] = !in[o];
            if (members.empty())
                continue;
            // A fresh computation from the members in another order.
            std::vector<unsigned long> shuffled = members;
            std::shuffle(shuffled.begin(), shuffled.end(), rng);
            getmean(&fresh, shuffled.data(), shuffled.size(), table.data(), 0);
            // memcmp compares bit patterns, so even 0 against -0 would fail.
            ASSERT_EQ(memcmp(m.mean, fresh.mean, nbrmeasures * sizeof(float)), 0) << "step " << step;
            ASSERT_EQ(memcmp(m.counts, fresh.counts, nbrmeasures * sizeof(uint32_t)), 0);
            ASSERT_EQ(memcmp(m.asinmean, fresh.asinmean, nbrmeasures * sizeof(float)), 0);
        }
    }
    // Far more accurate than single-precision sums: the mean of a large and
    // a small value keeps the small one.
    NORMALIZEDATA = 0;
    profiles({{1e7f}, {1.0f}, {-1e7f}});
    // The scale was set for the earlier table, with values up to 3 in size, so it is set again for
    // the new one before summing.
    setmeanscale(table.data(), nullptr, 3);
    const unsigned long all[] = {0, 1, 2};
    getmean(&m, all, 3, table.data(), 0);
    EXPECT_EQ(m.mean[0], 1.0f / 3.0f);
}

// The measures are summed four at a time and the last few one by one: a
// value gives the same exact sum in either place, whatever its size or sign,
// and taking back what was added leaves nothing.
TEST_F(MeanFixture, EveryMeasureSumsAlike)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> exponent(-140, 40);
    std::vector<std::vector<float>> p(300, std::vector<float>(11));
    for (auto& row : p) {
        for (int j = 0; j < 4; ++j) {
            const int kind = int(rng() % 12);
            // A 24-bit fraction below 1 times a power of two from 2^-140 to 2^40; the smallest
            // results are subnormal.
            float v = std::ldexp(float(rng() % 16777216) / 16777216.0f, exponent(rng));
            if (kind == 0)
                v = M;
            else if (kind == 1)
                v = 0.0f;
            else if (kind == 2)
                v = -0.0f;
            else if (kind == 3)
                v = std::numeric_limits<float>::denorm_min() * float(rng() % 100);
            if (rng() % 2)
                v = -v;
            // Measures 0-3 go through the four-at-a-time sums, 7-10 one by one.
            row[j] = row[j + 7] = v;
        }
        for (int j = 4; j < 7; ++j)
            row[j] = float(rng() % 100) - 50.0f;
    }
    profiles(p);
    setmeanscale(table.data(), nullptr, uint32_t(table.size()));
    // meanaccumulate adds to what the record holds, so the sums must start at zero for the final
    // check to end there.
    meanclear(&m);
    for (const auto& row : rows)
        meanaccumulate(&m, row.data(), 1);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(m.exact[j], m.exact[j + 7]) << j;
        EXPECT_EQ(m.counts[j], m.counts[j + 7]) << j;
    }
    // The condition tests before decreasing, so the unsigned index visits row 0 and stops without
    // using a wrapped value.
    for (size_t i = rows.size(); i-- > 0;)
        meanaccumulate(&m, rows[i].data(), -1);
    for (uint32_t j = 0; j < nbrmeasures; ++j) {
        EXPECT_EQ(m.exact[j], 0) << j;
        EXPECT_EQ(m.counts[j], 0u) << j;
    }
}

} // namespace
