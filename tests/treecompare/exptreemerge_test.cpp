// The tree's distances and merge loop: the three measures on small
// profiles, and the merger's merges against those of the plain loop that
// measures every pair of roots again at each merge.
#include "exptreefixture.h"

#include <cmath>

namespace {

struct distancecase {
    const char* what;
    std::vector<float> a, b;
    uint8_t measure;
    float expected;
    float tolerance;  // 0: exactly
};

class TreeDistance : public ::testing::TestWithParam<distancecase> {};

TEST_P(TreeDistance, OfTwoProfiles)
{
    const distancecase& c = GetParam();
    const float d = treedistance(c.a.data(), c.b.data(), uint32_t(c.a.size()), c.measure);
    if (c.tolerance == 0.0f) {
        EXPECT_EQ(d, c.expected) << c.what;
    } else {
        EXPECT_NEAR(d, c.expected, c.tolerance) << c.what;
    }
    // The merger measures the pair as the plain function does.
    EXPECT_EQ(mergermerges({c.a, c.b}, c.measure), std::vector<treemerge>({{0, 1, d}})) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Measures, TreeDistance,
    ::testing::Values(
        // Euclidean: the root mean square over the genes present in both.
        distancecase{"rms", {0, 0}, {0, 1}, TREEEUCLIDEAN, 0.70710677f, 0},
        distancecase{"rms over shared genes", {3, MISS, 1}, {0, 7, 1}, TREEEUCLIDEAN, std::sqrt(4.5f), 0},
        distancecase{"no shared gene", {1, MISS}, {MISS, 2}, TREEEUCLIDEAN, MISS, 0},
        // Pearson: each profile centred on its own present values (pairwise
        // complete means would give 0 here).
        distancecase{"own means", {1, 2, 3, MISS}, {2, 4, 6, 8}, TREEPEARSON, 0.367544f, 1e-6f},
        distancecase{"same rounding apart", {1, 2, 3, MISS}, {2, 4, 6, 8}, TREECORRELATION, 0.367544f, 1e-6f},
        distancecase{"opposite", {1, 2, 3}, {3, 2, 1}, TREEPEARSON, 2.0f, 1e-6f},
        distancecase{"constant", {2, 2, 2}, {1, 2, 3}, TREEPEARSON, MISS, 0},
        distancecase{"constant", {1, 2, 3}, {5, 5, 5}, TREECORRELATION, MISS, 0},
        distancecase{"one value", {1, MISS, MISS}, {1, 2, 3}, TREEPEARSON, MISS, 0}));

TEST(TreeMerger, EquidistantLeavesMergeTheLastPairFirst)
{
    const profiles p = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (uint8_t m : {TREEEUCLIDEAN, TREEPEARSON, TREECORRELATION}) {
        const std::vector<treemerge> merges = mergermerges(p, m);
        ASSERT_EQ(merges.size(), 2u);
        EXPECT_EQ(merges[0].first, 1);
        EXPECT_EQ(merges[0].second, 2);
        EXPECT_EQ(merges[1].first, 0);
        EXPECT_EQ(merges[1].second, 3);
    }
}

TEST(TreeMerger, PairsWithoutSharedValuesJoinLast)
{
    // 0 and 1 share no gene with 2 and 3; each pair shares one.
    const profiles p = {{1, 2, MISS, MISS}, {1.5f, 2, MISS, MISS}, {MISS, MISS, 5, 1}, {MISS, MISS, 5, 2}};
    const std::vector<treemerge> merges = mergermerges(p, TREEEUCLIDEAN);
    ASSERT_EQ(merges.size(), 3u);
    EXPECT_EQ(merges[2].first, 4);
    EXPECT_EQ(merges[2].second, 5);
    EXPECT_EQ(merges[2].distance, MISS);
    EXPECT_EQ(merges, plainmerges(p, TREEEUCLIDEAN));
}

struct loopcase {
    uint32_t leaves, genes;
    int levels;       // 0: continuous values, else that many levels (ties)
    double missing;   // share of missing values
};

class SameMerges : public ::testing::TestWithParam<std::tuple<loopcase, uint8_t, bool>> {
protected:
    ~SameMerges() override { treemerger::allowvectors = true; }
};

TEST_P(SameMerges, AsScanningEveryPair)
{
    const auto& [c, measure, vectors] = GetParam();
    treemerger::allowvectors = vectors;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const profiles p = randomprofiles(c.leaves, c.genes, seed * 7919 + c.leaves, c.levels, c.missing);
        const std::vector<treemerge> expected = plainmerges(p, measure);
        ASSERT_EQ(mergermerges(p, measure), expected)
            << c.leaves << " leaves, " << c.genes << " genes, seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SameMerges,
    ::testing::Combine(::testing::Values(loopcase{2, 1, 0, 0.0}, loopcase{5, 3, 2, 0.0}, loopcase{9, 4, 3, 0.25},
                                         loopcase{17, 9, 0, 0.0}, loopcase{33, 5, 2, 0.1},
                                         loopcase{40, 33, 0, 0.2}, loopcase{70, 12, 3, 0.0}),
                       ::testing::Values(TREEEUCLIDEAN, TREEPEARSON, TREECORRELATION), ::testing::Bool()));

TEST(TreeMerger, UnknownMeasureStartsNothing)
{
    const float a[] = {1, 2}, b[] = {2, 1};
    const float* rows[] = {a, b};
    const int32_t ids[] = {0, 1};
    treemerger m;
    EXPECT_FALSE(m.start(rows, ids, 2, 2, 3, 2));
}

} // namespace
