// The distance-criterion clustering: the individual, its cost and k-means,
// the operators, and the genetic algorithm driving them.
#include "clusteringfixture.h"
#include "engine/callbacks.h"
#include "engine/report.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace {

// Every cluster's mean, byte for byte.
std::vector<uint8_t> meanbytes(const chipindi& x)
{
    std::vector<uint8_t> bytes;
    for (uint32_t p = 0; p < x.nbrgroups; ++p) {
        // Read as bytes because comparing floats would let 0.0 and -0.0 pass as equal. Clusters
        // are taken by position, so a changed order of clusters shows up too.
        const auto* m = reinterpret_cast<const uint8_t*>(x.infoat(p).mean.mean);
        bytes.insert(bytes.end(), m, m + nbrmeasures * sizeof(float));
    }
    return bytes;
}

// ---- The individual ------------------------------------------------------------

TEST_F(Clustering, ResetLeavesEveryGeneUnassigned)
{
    load(clustereddata(40, 5, 3, 2), 3);
    chipindi& y = initialised();
    ASSERT_EQ(y.nbrgroups, 3u);
    // Spoils one flag and one record, so that the reset has something to put right.
    y.infoat(0).visible = 0;
    y.outgid[7] = {0.5, y.groupat(1).grpnumber};
    y.resetindi();
    EXPECT_EQ(y.nbrgroups, 0u);
    EXPECT_EQ(y.phantom().grpsize, 40u);
    for (uint32_t o = 0; o < 40; ++o) {
        EXPECT_EQ(y.outgid[o].grp, NOCLUSTER);
        EXPECT_EQ(y.outgid[o].dist, double(MISSINGVALUE));
    }
    // Runs over the slots, not nbrgroups, which is 0 after the reset and would leave nothing to
    // check.
    for (uint32_t p = 0; p < y.groupslots; ++p)
        EXPECT_EQ(y.infoat(p).visible, 1) << p;
    EXPECT_TRUE(y.checkgroups());
}

TEST_F(Clustering, OneMoreScratchIndividualThanTheGroupingOne)
{
    load(clustereddata(20, 4, 2, 2), 2);
    groupoide plain;
    plain.pop = pop();
    // The qualified call goes past the override in the member's own class and gets the count of
    // chipindi itself.
    EXPECT_EQ(member(0).chipindi::extraindisperoperator(), plain.extraindisperoperator() + 1);
    // The run's solutions keep one more, the comparison copy.
    EXPECT_EQ(member(0).extraindisperoperator(), plain.extraindisperoperator() + 2);
    plain.pop = nullptr;
}

TEST_F(Clustering, StampsCompareUpToRenumbering)
{
    load(clustereddata(60, 5, 4, 3), 4);
    chipindi& y = initialised();
    stamptype s;
    s.count = y.nbrgroups;
    // Subtracting from 100 gives each cluster a different new number, so labels 0, 1, 2 become
    // 100, 99, 98 while the partition stays the same.
    for (uint32_t o = 0; o < y.nbrobj; ++o)
        s.cluster.push_back(100 - y.objgroup[o]);
    EXPECT_TRUE(y == s);
    const uint32_t a = y.groupat(0).slice[0];
    s.cluster[a] += 1;  // one gene of a cluster now carries another number
    EXPECT_FALSE(y == s);
    s.cluster[a] -= 1;
    // The labels are right again here, so a refusal can come only from the count, which is
    // compared as well.
    s.count += 1;
    EXPECT_FALSE(y == s);
}

TEST_F(Clustering, NewBestIsRenumberedBySize)
{
    loadeuclid(clustereddata(30, 3, 3, 4), 3);
    // The clusters have 2, 12 and 16 genes, smallest first, so numbering by size has to reverse
    // them.
    place(*x, {{0, 1}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}});
    x->eval(255);
    x->eval();
    x->updateclosestdata();
    // Remembers the closest cluster of a gene by its members, since the renumbering changes the
    // numbers but not who belongs together.
    std::map<uint32_t, std::set<uint32_t>> closest;
    for (uint32_t o = 0; o < 30; ++o)
        if (x->outgid[o].grp != NOCLUSTER)
            closest[o] = std::set<uint32_t>(x->grouptab[x->outgid[o].grp].slice,
                                            x->grouptab[x->outgid[o].grp].slice + x->grouptab[x->outgid[o].grp].grpsize);
    ASSERT_FALSE(closest.empty());
    chipindi& b = best();
    b.setnewbest(x);
    EXPECT_EQ(b.grouptab[0].grpsize, 16u);
    EXPECT_EQ(b.grouptab[1].grpsize, 12u);
    EXPECT_EQ(b.grouptab[2].grpsize, 2u);
    EXPECT_EQ(b.groupat(0).grpnumber, 0u);
    // The records in outgid must be renumbered along with the clusters; a number left as it was
    // would now lead to a cluster with other members.
    for (const auto& [o, members] : closest) {
        const group& g = b.grouptab[b.outgid[o].grp];
        EXPECT_EQ(std::set<uint32_t>(g.slice, g.slice + g.grpsize), members) << o;
    }
    EXPECT_DOUBLE_EQ(cost(b), cost(*x));
}

// ---- Cost and k-means -------------------------------------------------------------

TEST_F(Clustering, CostOfLoneGenesIsZero)
{
    // With one gene per cluster each mean is the gene's own profile, so no distance is left to add
    // up.
    loadeuclid(clustereddata(6, 3, 2, 6), 6);
    place(*x, {{0}, {1}, {2}, {3}, {4}, {5}});
    EXPECT_EQ(cost(*x), 0.0);
    // Two or more clusters of cost 0 give the index 1; one cluster gives 0.
    EXPECT_EQ(static_cast<Dfitness*>(x->CalinskiHarabasz())->value, 1.0);
    place(*x, {{0, 1, 2, 3, 4, 5}});
    EXPECT_EQ(static_cast<Dfitness*>(x->CalinskiHarabasz())->value, 0.0);
}

TEST_F(Clustering, CalinskiHarabaszIndex)
{
    // The cluster means are (0, 2) and (10, 3). The first cluster's genes lie 1 and 1 from theirs,
    // the second's 2, 0 and 2, hence the squares 2 and 8.
    loadeuclid("ID,D,a,b\ng0,d,0,1\ng1,d,0,3\ng2,d,10,1\ng3,d,10,3\ng4,d,10,5\n", 2);
    place(*x, {{0, 1}, {2, 3, 4}});
    // W = 2 + 8; the global mean is (6, 2.6); B = 6^2 + 0.6^2 + 4^2 + 0.4^2.
    const double w = 2.0 + 8.0;
    // Each cluster enters once, whatever its size, which gives 52.52.
    const double b = 36.0 + 0.36 + 16.0 + 0.16;
    // The divisors are clusters minus one, 1, and genes minus clusters, 3, so the expected index
    // is 52.52 / (10 / 3) = 15.756.
    EXPECT_NEAR(static_cast<Dfitness*>(x->CalinskiHarabasz())->value, (b / 1.0) / (w / 3.0), 1e-4);
}

TEST_F(Clustering, KMeansOpensDistinctSeeds)
{
    load(clustereddata(50, 5, 3, 7), 3);
    chipindi& y = member(0);
    y.acquirethreaddata();
    y.resetindi();
    EXPECT_EQ(y.dokmeans(3, 0, 0, 0, 0, 0, 0, 1), 3u);
    ASSERT_NE(y.kmseeds, nullptr);
    // A set drops duplicates, so its size is 3 only if three different genes were chosen.
    const std::set<uint32_t> seeds(y.kmseeds, y.kmseeds + 3);
    EXPECT_EQ(seeds.size(), 3u);
    EXPECT_EQ(y.nbrgroups, 3u);
    EXPECT_EQ(y.phantom().grpsize, 0u);
    // Run again on the optimum: the first iteration moves nobody.
    worklines.clear();
    y.dokmeans(3, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(worked("KM 0"));
    // The kept seeds follow a changed number of clusters through copies.
    chipindi& z = member(1);
    z = y;
    EXPECT_EQ(z.kmseedcount, 3u);
    nbrofkmeans = 5;
    z.acquirethreaddata();
    z.resetindi();
    z.dokmeans(5, 0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(z.kmseedcount, 5u);
    // y still holds three seeds here, so the copy has to take over a longer list than its own. The
    // count is asserted first because the next check reads five entries.
    y = z;
    ASSERT_EQ(y.kmseedcount, 5u);
    EXPECT_EQ(std::vector<uint32_t>(y.kmseeds, y.kmseeds + 5), std::vector<uint32_t>(z.kmseeds, z.kmseeds + 5));
}

TEST_F(Clustering, TiesGoToTheEarlierCluster)
{
    // g2 lies midway between g0 and g1, at distance 1 from both, so the order of the clusters
    // decides.
    loadeuclid("ID,D,a,b\ng0,d,0,5\ng1,d,2,5\ng2,d,1,5\n", 2);
    place(*x, {{0}, {1}});
    std::vector<objdisttype2> rec(3);
    for (uint32_t o = 0; o < 3; ++o)
        rec[o] = {double(MISSINGVALUE), x->objgroup[o], 0, 0, 0};
    x->getclosestgroups(rec.data(), 0, 0);
    EXPECT_EQ(rec[2].grp, x->groupat(0).grpnumber);
    EXPECT_EQ(rec[2].dist, 1.0);
    // After this move the cluster of gene 1, placed second, is found at position 0. A record holds
    // a group number, not a position, and must still name that cluster.
    x->groupat(1).contmove(0);
    rec[2] = {double(MISSINGVALUE), x->objgroup[2], 0, 0, 0};
    x->getclosestgroups(rec.data(), 0, 0);
    EXPECT_EQ(rec[2].grp, x->groupat(0).grpnumber);
    EXPECT_EQ(x->objgroup[1], rec[2].grp);
}

TEST_F(Clustering, ALoneGeneWaitsUntilTheOthersHaveJoined)
{
    loadeuclid(clustereddata(5, 3, 2, 8), 3);
    place(*x, {{0}, {1, 2}, {3, 4}});
    const uint32_t a = x->objgroup[0], b = x->objgroup[1], c = x->objgroup[3];
    std::vector<objdisttype2> rec(5);
    // Each record first names the gene's present cluster, so just the two changed below ask for a
    // move.
    for (uint32_t o = 0; o < 5; ++o)
        rec[o] = {0.0, x->objgroup[o], 0, 0, 0};
    // If gene 0 left first, cluster a would be empty before gene 3 arrived. With gene 3 moved
    // first the result is {3}, {0, 1, 2} and {4}, still three clusters.
    rec[0].grp = b;  // the lone gene wants to leave
    rec[3].grp = a;  // while another wants to join it
    // One entry more than there are slots, because an unassigned gene carries the number
    // groupslots.
    std::vector<uint32_t> counts(x->groupslots + 1, 0);
    for (const auto& r : rec)
        ++counts[r.grp];
    x->assign2closestgroups(rec.data(), counts.data());
    EXPECT_EQ(x->objgroup[0], b);
    EXPECT_EQ(x->objgroup[3], a);
    EXPECT_EQ(x->objgroup[4], c);
    EXPECT_EQ(x->nbrgroups, 3u);
    EXPECT_TRUE(x->checkgroups());
}

TEST_F(Clustering, BlockedMovesDoNotLoopForEver)
{
    loadeuclid(clustereddata(4, 3, 2, 8), 2);
    place(*x, {{0}, {1}, {2, 3}});
    const uint32_t a = x->objgroup[0], b = x->objgroup[1];
    std::vector<objdisttype2> rec(4);
    for (uint32_t o = 0; o < 4; ++o)
        rec[o] = {0.0, x->objgroup[o], 0, 0, 0};
    // Each gene could leave only after the other had arrived, so neither move can go first. The
    // call has to give up and leave both where they are.
    rec[0].grp = b;  // two lone genes that want each other's cluster
    rec[1].grp = a;
    std::vector<uint32_t> counts(x->groupslots + 1, 0);
    for (const auto& r : rec)
        ++counts[r.grp];
    x->assign2closestgroups(rec.data(), counts.data());
    EXPECT_EQ(x->objgroup[0], a);
    EXPECT_EQ(x->objgroup[1], b);
}

TEST_F(Clustering, AGeneNoClusterCanReachStaysWhereItIs)
{
    // g4 shares no present measure with any cluster mean: every distance is 1e30.
    loadeuclid("ID,D,a,b,c,e\ng0,d,1,2,,\ng1,d,1.5,2.5,,\ng2,d,8,9,,\ng3,d,8.5,9,,\ng4,d,,,5,6\n", 2);
    x->resetindi();
    uint32_t* seeds = x->wordscratch(4);
    // Genes 0 and 2 come from the two different pairs, so each pair should gather around its own
    // seed.
    seeds[0] = 0;
    seeds[1] = 2;
    // Garbage in the records that an earlier run may have left.
    objdisttype2* rec = x->odstbuff();
    // A distance of 0 to cluster 0 beats whatever is computed later. If the records were not
    // cleared, gene 4, which gets no usable distance, would end up in that cluster.
    for (uint32_t o = 0; o < 5; ++o)
        rec[o] = {0.0, 0, 0, 0, 0};
    x->dokmeans(2, 0, 0, 0, 0, 1, 0, 0);
    // The number groupslots stands for the unassigned genes, where gene 4 was after the reset.
    EXPECT_EQ(x->objgroup[4], x->groupslots);
    EXPECT_EQ(clusterof(*x, 0), std::set<uint32_t>({0, 1}));
    EXPECT_EQ(clusterof(*x, 2), std::set<uint32_t>({2, 3}));
}

TEST_F(Clustering, ClustersFromGeneNames)
{
    loadeuclid("ID,D,a,b,c\n1,x,1,2,3\n1,y,2,2,4\n2,z,5,1,2\n", 2);
    // Makes initindi build the clusters from the gene names: genes 0 and 1 share the name 1, gene
    // 2 has its own. The request holds for one call, and the flag is back at 0 afterwards.
    loadname2id = 1;
    ASSERT_TRUE(x->initindi(0));
    EXPECT_EQ(x->nbrgroups, 2u);
    EXPECT_EQ(clusterof(*x, 0), std::set<uint32_t>({0, 1}));
    EXPECT_EQ(clusterof(*x, 2), std::set<uint32_t>({2}));
    EXPECT_EQ(loadname2id, 0);
    EXPECT_EQ(x->evalmask, 0);
}

TEST_F(Clustering, IndependentCostCheck)
{
    for (const char* prm : {"", "PARdisttype Euclidean distance\n"}) {
        SCOPED_TRACE(prm);
        load(clustereddata(150, 8, 5, 9, 0.8, 0.05), 4, prm);
        chipindi& y = initialised();
        // The tolerance grows with the cost, and the added 1.0 keeps it from shrinking to nothing
        // when the cost is near zero.
        EXPECT_NEAR(cost(y), plaincost(y), 1e-5 * (1.0 + plaincost(y)));
        y.mutate();
        EXPECT_NEAR(cost(y), plaincost(y), 1e-5 * (1.0 + plaincost(y)));
        // The population and then the data are released in each pass, before the next load with
        // the other distance.
        ga_cleanup();
        freedataset();
    }
}

// ---- Operators -----------------------------------------------------------------------

TEST_F(Clustering, SplitKeepsTiesWithTheChosenGene)
{
    // p and q are farthest apart in the first cluster, and r lies 1 from either. The tie leaves r
    // with p, the gene given to splitgroup, and q goes off alone.
    loadeuclid("ID,D,a,b\np,d,0,5\nq,d,2,5\nr,d,1,5\ns,d,9,8\n", 2);
    place(*x, {{0, 1, 2}, {3}});
    x->splitgroup(0);
    EXPECT_EQ(x->nbrgroups, 3u);
    EXPECT_EQ(clusterof(*x, 0), std::set<uint32_t>({0, 2}));
    EXPECT_EQ(clusterof(*x, 1), std::set<uint32_t>({1}));
    // The smallest cluster that can be split: two genes become two lone ones.
    place(*x, {{0, 1}});
    x->splitgroup(0);
    EXPECT_EQ(clusterof(*x, 0), std::set<uint32_t>({0}));
    EXPECT_EQ(clusterof(*x, 1), std::set<uint32_t>({1}));
}

TEST_F(Clustering, CrossoverMayInjectClustersOfTwoOrMore)
{
    loadeuclid(clustereddata(6, 3, 2, 8), 3);
    place(*x, {{0, 1, 2}, {3}, {4, 5}});
    x->preparegroupok4cross(nullptr);
    // The sizes are 3, 1 and 2, so the lone gene's cluster is the one held back.
    EXPECT_EQ(x->infoat(0).ok4cross, 1);
    EXPECT_EQ(x->infoat(1).ok4cross, 0);
    EXPECT_EQ(x->infoat(2).ok4cross, 1);
    EXPECT_TRUE(x->infoat(0).groupok4cross());
}

TEST_F(Clustering, ARepairOfLoneGenesRestarts)
{
    load(clustereddata(30, 4, 3, 10), 3);
    chipindi& donor = initialised(1);
    chipindi& y = member(0);
    pop()->bindtomaster(&y);
    y.acquirethreaddata();
    // Four lone genes leave the other 26 unassigned and make one cluster more than the three asked
    // for, so the repair has to mend both.
    place(y, {{0}, {1}, {2}, {3}});
    y.postcross(&donor, &donor);
    EXPECT_EQ(y.nbrgroups, 3u);
    EXPECT_EQ(y.phantom().grpsize, 0u);
    EXPECT_TRUE(y.checkgroups());
}

TEST_F(Clustering, LocalImprovementLeavesAnOptimumAlone)
{
    load(clustereddata(60, 6, 3, 12, 0.1), 3);
    chipindi& y = initialised();
    // Taken beforehand because mildlocimp works on the individual in place.
    const auto before = labels(y);
    const double c = cost(y);
    EXPECT_FALSE(y.mildlocimp());
    EXPECT_EQ(labels(y), before);
    EXPECT_DOUBLE_EQ(cost(y), c);
}

// Property: whatever the data and the seed, the local improvement never
// makes a clustering worse, and the cost it reports is the true one.
TEST_F(Clustering, LocalImprovementNeverWorsens)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        // The settings vary with the seed: odd seeds pass 0.05 and even ones 0.0, while 3 and 6
        // use the Euclidean distance. Seed 3 thus has Euclidean with 0.05, and seed 6 Euclidean
        // with 0.0.
        load(clustereddata(90, 5, 7, 100 + seed, 1.2, seed % 2 ? 0.05 : 0.0), 4,
             seed % 3 ? "" : "PARdisttype Euclidean distance\n");
        for (uint32_t i = 0; i < 3; ++i) {
            chipindi& y = initialised(i);
            const double before = cost(y);
            y.mildlocimp();
            const double after = cost(y);
            EXPECT_LE(after, before);
            EXPECT_NEAR(after, plaincost(y), 1e-5 * (1.0 + after));
            EXPECT_TRUE(y.checkgroups());
        }
        ga_cleanup();
        freedataset();
    }
}

TEST_F(Clustering, BookkeepingAfterOperations)
{
    load(clustereddata(20, 4, 2, 13), 2);
    chipindi& y = initialised();
    y.fromclassif = 1;
    y.postopfunc(1);
    EXPECT_EQ(y.fromclassif, 1);
    EXPECT_EQ(y.lastop, 1u);
    // Operation 1 left fromclassif set and operation 4 clears it. Each call also hands the former
    // lastop on to prevop.
    y.postopfunc(4);
    EXPECT_EQ(y.fromclassif, 0);
    EXPECT_EQ(y.prevop, 1u);
}

TEST_F(Clustering, StopOnAReferenceOptimum)
{
    load(clustereddata(40, 4, 3, 14), 3);
    chipindi& y = initialised();
    EXPECT_FALSE(y.stopfunc());
    optavailable = 1;
    // A cost of -1 is out of reach for a sum of distances, so stopping here must come from the
    // matching partition.
    bestkmeanstrial.cost = -1.0;
    bestkmeanstrial.count = y.nbrgroups;
    bestkmeanstrial.cluster.assign(y.objgroup, y.objgroup + y.nbrobj);
    EXPECT_TRUE(y.stopfunc());
    // Moving one gene to another label breaks the match, and with the cost still at -1 neither
    // condition holds. Setting the true cost below is then enough to stop without a match.
    bestkmeanstrial.cluster[0] = bestkmeanstrial.cluster[0] == 0 ? 1 : 0;
    EXPECT_FALSE(y.stopfunc());
    bestkmeanstrial.cost = cost(y);
    EXPECT_TRUE(y.stopfunc());
    // Without a reference trial there is nothing to reach.
    bestkmeanstrial = stamptype();
    EXPECT_FALSE(y.stopfunc());
}

TEST_F(Clustering, MutationsKeepTheNumberOfClusters)
{
    load(clustereddata(80, 5, 6, 15, 0.9), 4);
    chipindi& y = initialised();
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        // Sets the random stream of each round, so the rounds differ from one another but repeat
        // from run to run.
        ThreadSeedArray[0] = seed;
        y.mutate();
        EXPECT_EQ(y.nbrgroups, 4u);
        EXPECT_TRUE(y.checkgroups());
        EXPECT_NEAR(cost(y), plaincost(y), 1e-5 * (1.0 + plaincost(y)));
    }
    // The rfind at position 0 tests for a prefix; at least one mutation must have written such a
    // line.
    EXPECT_TRUE(std::any_of(worklines.begin(), worklines.end(), [](const std::string& l) { return l.rfind("Mut<- ", 0) == 0; }));
    y.mildmutate();
    EXPECT_EQ(y.nbrgroups, 4u);
    // Without any cluster the mutation goes to the moves of single genes,
    // which find nothing to move.
    y.resetindi();
    y.mutate();
    EXPECT_EQ(y.nbrgroups, 0u);
    EXPECT_TRUE(y.checkgroups());
}

TEST_F(Clustering, MildMutationWithNothingToMoveRestarts)
{
    load(clustereddata(30, 4, 2, 16), 1);
    chipindi& y = initialised();
    ASSERT_EQ(y.nbrgroups, 1u);
    y.mildmutate();  // one cluster: no gene has another to go to
    EXPECT_EQ(y.nbrgroups, 1u);
    EXPECT_TRUE(y.checkgroups());
}

TEST_F(Clustering, OutlierRemovalStopsWithoutAFreeCluster)
{
    loadeuclid(clustereddata(300, 3, 5, 17), 255);
    std::vector<std::vector<uint32_t>> clusters(255);
    // Genes 0 to 289 are dealt round 255 clusters, so the first 35 get two genes and the rest one.
    // Genes 290 to 299 stay unassigned, which is the 10 expected at the end.
    for (uint32_t o = 0; o < 290; ++o)
        clusters[o % 255].push_back(o);
    place(*x, clusters);
    ASSERT_EQ(x->nbrgroups, x->groupslots);
    // maxdeviation is shared by the other tests, so it is put back before the checks that follow.
    const float kept = maxdeviation;
    maxdeviation = 1e29f;
    EXPECT_EQ(x->wipeoutliers(nullptr, nullptr, 0.0f, 0), 0u);
    maxdeviation = kept;
    EXPECT_EQ(x->phantom().grpsize, 10u);
    EXPECT_TRUE(x->checkgroups());
}

TEST_F(Clustering, RestartsFromSeedsNearTheMeans)
{
    load(clustereddata(60, 5, 4, 18, 0.8), 4);
    chipindi& y = initialised();
    const double c = cost(y);
    // The result tells whether the restart was taken. Both outcomes are allowed, but a taken one
    // must cost strictly less, and a refused one must leave the former cost.
    const unsigned taken = y.fluctmutate(5, 4, 1, 0);
    EXPECT_EQ(y.nbrgroups, 4u);
    EXPECT_TRUE(y.checkgroups());
    if (taken)
        EXPECT_LT(cost(y), c);
    else
        EXPECT_DOUBLE_EQ(cost(y), c);
}

// Deferring the full mean recomputations of a batch of moves to its end,
// keeping the cache lines an undone trial did not touch, and laying the
// slices out once after an assignment pass's moves, change no bit of any
// mean, nor any decision, nor the order of the genes in their clusters.
TEST_F(Clustering, ShortcutsChangeNoBit)
{
    groupoide::bulkminimum = 1;
    for (const char* prm : {"", "PARdisttype Euclidean distance\n"}) {
        SCOPED_TRACE(prm);
        load(clustereddata(400, 7, 9, 19, 1.5, 0.05), 5, prm);
        std::vector<uint8_t> means[2];
        std::vector<uint32_t> parts[2], orders[2];
        for (int batched = 0; batched < 2; ++batched) {
            // The first pass runs with all three shortcuts off and the second with them on, from
            // the same data and seeds. They are set before the individual is built, so that its
            // first clustering is compared too.
            chipindi::batchmeans = chipindi::keepcleanlines = chipindi::bulkassign = batched != 0;
            chipindi& y = initialised();
            for (uint32_t seed = 7; seed < 10; ++seed) {
                ThreadSeedArray[0] = seed;
                y.mutate();
            }
            y.splitgroup(y.groupat(0).slice[0]);
            y.mildmutate();
            means[batched] = meanbytes(y);
            parts[batched] = labels(y);
            // Equal labels would not reveal genes standing in another order within their cluster,
            // so the order array is compared as well.
            orders[batched].assign(y.objorder, y.objorder + y.nbrobj);
            const char* why = nullptr;
            // why stays null unless a reason is given, and a null character pointer must not be
            // streamed.
            EXPECT_TRUE(y.checkgroups(&why)) << (why ? why : "");
        }
        EXPECT_EQ(parts[0], parts[1]);
        EXPECT_EQ(means[0], means[1]);
        EXPECT_EQ(orders[0], orders[1]);
        chipindi::batchmeans = chipindi::keepcleanlines = chipindi::bulkassign = true;
        ga_cleanup();
        freedataset();
    }
    groupoide::bulkminimum = 16;
}

// ---- The genetic algorithm ---------------------------------------------------------

// A fixed seed gives the same run twice; the third run, without the
// shortcuts of the batched means and the kept cache lines, too.
TEST_F(Clustering, FixedSeedRepeatsTheRun)
{
    // Made once, so that the three runs read the same text.
    const std::string data = clustereddata(120, 6, 6, 20, 1.0);
    std::vector<uint32_t> part[3];
    double costs[3];
    for (int run = 0; run < 3; ++run) {
        resetengine();
        chipindi::batchmeans = chipindi::keepcleanlines = chipindi::bulkassign = run < 2;
        load(data, 4, "", {"-p8", "-a6", "-r777"});
        doinitthepop = 1;
        // Queued before ga_optimize, which asks for it.
        host.textanswers.push_back("4");  // the pre-run dialog
        ASSERT_NE(ga_optimize(), 0);
        part[run] = labels(best());
        costs[run] = cost(best());
        EXPECT_NEAR(costs[run], plaincost(best()), 1e-5 * (1.0 + costs[run]));
        EXPECT_EQ(best().nbrgroups, 4u);
        // The best copy is numbered by size.
        for (uint32_t p = 1; p < best().nbrgroups; ++p)
            EXPECT_GE(best().grouptab[p - 1].grpsize, best().grouptab[p].grpsize);
        ga_cleanup();
        deleteapplication();
        freedataset();
    }
    for (int run = 1; run < 3; ++run) {
        // Compared exactly, not within a tolerance, because a cost summed in another order could
        // differ in its last bits.
        EXPECT_EQ(costs[run], costs[0]) << run;
        EXPECT_EQ(part[run], part[0]) << run;
    }
}

} // namespace
