// Cluster statistics: the mean kept through moves, the variance, names and
// bulk moves.
#include "engine/callbacks.h"
#include "statisticsfixture.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace {

std::vector<float> meanof(const chipinfo& c)
{
    return std::vector<float>(c.mean.mean, c.mean.mean + nbrmeasures);
}

TEST_F(Statistics, FirstMemberGivesItsProfileAndNoVariance)
{
    loadeuclid("ID,D,a,b,c\ng0,d,1,2,4\ng1,d,3,5,8\ng2,d,0,1,9\n");
    place(*x, {{1}});
    const chipinfo& c = info(0);
    EXPECT_EQ(meanof(c), std::vector<float>({3, 5, 8}));
    EXPECT_EQ(std::vector<float>(c.mean.sums, c.mean.sums + 3), std::vector<float>({3, 5, 8}));
    EXPECT_EQ(c.mean.counts[2], 1u);
    x->infoat(0).getvariance();
    EXPECT_EQ(c.variance, 0.0f);
    EXPECT_EQ(c.sigma, 0.0f);
}

// The variances are summed in single precision in the members' order, so
// one partition built in two orders gets two costs; its exact cost is one,
// whatever the order of the members and of the clusters.
TEST_F(Statistics, OnePartitionBuiltInTwoOrdersHasOneExactCost)
{
    loadeuclid(clustereddata(4000, 12, 3, 5, 2.0), 3);
    std::vector<std::vector<uint32_t>> up(3);
    for (uint32_t o = 0; o < x->nbrobj; ++o)
        up[o % 3].push_back(o);
    std::vector<std::vector<uint32_t>> shuffled(up.rbegin(), up.rend());
    std::mt19937 rng(7);
    for (auto& c : shuffled)
        std::shuffle(c.begin(), c.end(), rng);
    const auto costs = [&](const std::vector<std::vector<uint32_t>>& clusters) {
        place(*x, clusters);
        x->eval(255);
        const double summed = static_cast<Dfitness*>(x->eval())->value;
        x->exactfitness();
        return std::pair{summed, static_cast<Dfitness*>(x->fitness)->value};
    };
    const auto [a, exacta] = costs(up);
    const auto [b, exactb] = costs(shuffled);
    EXPECT_NE(a, b) << "the fixture no longer shows the drift";
    EXPECT_EQ(exacta, exactb);
    EXPECT_NEAR(exacta, plaincost(*x), 1e-12 * exacta);
}

// The time and generation of the best are those of the generation whose
// best the saved solution is: a later generation meeting it again with
// another sum of its cost does not date it anew.
TEST_F(Statistics, TheBestIsDatedFromItsFirstAppearance)
{
    loadpath(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv", 6, "PARdisttype Euclidean distance\n");
    population& p = *pop();
    p.initpopulation();
    const std::string path = (dir / "best.txt").string();
    const auto solution = [&] {
        FILE* f = fopen(path.c_str(), "w");
        p.bestcopy->savesolution(f);
        fclose(f);
        return slurp(path);
    };
    std::string last = solution();
    uint32_t appeared = 0;
    for (int g = 0; g < 15; ++g) {
        p.onegeneration(1);
        const std::string now = solution();
        if (now != last)
            appeared = p.generation;
        last = now;
    }
    EXPECT_EQ(p.bestgeneration, appeared);
}

TEST_F(Statistics, VarianceOfMembersAtOneTwoAndThree)
{
    // Mean (10, 0): the members lie 1, 2 and 3 away.
    loadeuclid("ID,D,a,b\ng0,d,11,0\ng1,d,12,0\ng2,d,7,0\n");
    place(*x, {{0, 1, 2}});
    chipinfo& c = info(0);
    EXPECT_EQ(meanof(c), std::vector<float>({10, 0}));
    c.getvariance();
    EXPECT_FLOAT_EQ(c.variance, 7.0f);
    EXPECT_NEAR(c.sigma, 2.6458f, 1e-4f);
    EXPECT_EQ(c.varvalid, 1);
    EXPECT_DOUBLE_EQ(static_cast<Dfitness*>(x->costf())->value, 14.0);
    // A consistent variance is not reported.
    c.checkvariance();
    EXPECT_FALSE(logged("SIGMA"));
    c.sigma = 1.0f;
    c.checkvariance();
    EXPECT_TRUE(logged("SIGMA ID")) << host.log;
    EXPECT_EQ(c.sigma, 1.0f);
}

TEST_F(Statistics, LastButOneLeavingLeavesTheLoneMembersProfile)
{
    loadeuclid("ID,D,a,b,c\ng0,d,1,2,4\ng1,d,3,5,8\ng2,d,0,1,9\n");
    place(*x, {{0, 1}, {2}});
    x->outgid[0] = {1.0, x->groupat(1).grpnumber};
    x->groupat(1).put(1);
    const chipinfo& c = x->infoof(x->objgroup[0]);
    EXPECT_EQ(meanof(c), std::vector<float>({1, 2, 4}));
    EXPECT_EQ(x->outgid[0].grp, NOCLUSTER);
    EXPECT_EQ(x->outgid[0].dist, double(MISSINGVALUE));
}

TEST_F(Statistics, ANameGoesWithAnyMove)
{
    loadeuclid("ID,D,a,b,c\ng0,d,1,2,4\ng1,d,3,5,8\ng2,d,0,1,9\ng3,d,5,5,1\n");
    place(*x, {{0, 1}, {2, 3}});
    info(0).name = kv_strdup("alpha");
    info(1).name = kv_strdup("beta");
    const uint32_t first = x->groupat(0).grpnumber;
    x->grouptab[first].put(2);  // enters alpha, leaves beta
    EXPECT_EQ(x->infoof(first).name, nullptr);
    EXPECT_EQ(x->infoof(x->objgroup[3]).name, nullptr);
}

TEST_F(Statistics, BulkAddOfAWholeClusterMatchesTheMeanOfTheUnion)
{
    load(clustereddata(40, 6, 2, 3, 0.5, 0.1), 2);
    x = &member(0);
    x->acquirethreaddata();
    std::vector<uint32_t> a, b;
    for (uint32_t o = 0; o < x->nbrobj; ++o)
        (o < 15 ? a : b).push_back(o);
    place(*x, {a, b});
    chipinfo& target = info(0);
    target.add(&x->groupat(1), 0);
    ASSERT_EQ(x->nbrgroups, 1u);
    meantype direct;
    ASSERT_TRUE(direct.alloc(nbrmeasures, false));
    std::vector<uint32_t> all(x->nbrobj);
    for (uint32_t o = 0; o < x->nbrobj; ++o)
        all[o] = o;
    getmean(&direct, all.data(), x->nbrobj, instwrkdata4mean, 1);
    for (uint32_t d = 0; d < nbrmeasures; ++d) {
        EXPECT_EQ(target.mean.counts[d], direct.counts[d]) << d;
        EXPECT_NEAR(target.mean.sums[d], direct.sums[d], 1e-4f) << d;
    }
    EXPECT_TRUE(x->checkgroups());
}

TEST_F(Statistics, MergingOppositeProfilesGivesNoNaN)
{
    // Under the Pearson distance the two working profiles are opposite: the
    // merged mean has length 0 and is left unscaled.
    load("ID,D,a,b,c\ng0,d,1,2,4\ng1,d,-1,-2,-4\ng2,d,3,1,2\n", 2);
    x = &member(0);
    x->acquirethreaddata();
    place(*x, {{0}, {1}, {2}});
    info(0).add(&x->groupat(1), 0);
    for (uint32_t d = 0; d < nbrmeasures; ++d)
        EXPECT_EQ(info(0).mean.mean[d], 0.0f) << d;
    x->eval(255);
    EXPECT_FALSE(std::isnan(static_cast<Dfitness*>(x->eval())->value));
}

} // namespace
