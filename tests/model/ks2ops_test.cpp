// The mixture's standard EM, its operators around the noise cluster, its
// description and its direct save.
#include "mixturefixture.h"

#include <csignal>
#include <cmath>
#include <random>
#include <sys/resource.h>

namespace {

class MixtureOps : public Mixture {
protected:
    ~MixtureOps() override
    {
        setemstepwatch(nullptr);
    }
    // The standard variant (the fast switch off) under the Gaussian
    // criterion, on Euclidean data (whose preparation is the same for both
    // variants but for the cache of lone members).
    void standard(const std::string& csv, uint32_t k, bool correlated = false)
    {
        // Without the criterion's row the criterion stays as set here.
        clusteringtype = correlated ? 2 : 1;
        load(csv, k, "PARdisttype Euclidean distance\n");
        ASSERT_TRUE(instgmixcost);
        instgmixfast = 0;
        G2Odobuffersingletons = 0;
        for (uint32_t i = 0; i < pop()->popsize; ++i)
            static_cast<ks2indi&>(member(i)).gmixfast = 0;
    }
};

// Genes drawn from Gaussian components (mean, sd per dimension, count), the
// components' labels in gene order.
struct component {
    std::vector<double> mean;
    double sd;
    uint32_t count;
};

std::string drawn(const std::vector<component>& comps, unsigned seed, std::vector<uint32_t>& truth)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    const size_t d = comps[0].mean.size();
    std::string text = "ID,Description";
    for (size_t j = 0; j < d; ++j)
        text += ",e" + std::to_string(j + 1);
    text += "\n";
    truth.clear();
    char cell[32];
    for (uint32_t c = 0; c < comps.size(); ++c)
        for (uint32_t i = 0; i < comps[c].count; ++i) {
            text += "g" + std::to_string(truth.size()) + ",d";
            for (size_t j = 0; j < d; ++j) {
                snprintf(cell, sizeof cell, ",%.6f", comps[c].mean[j] + comps[c].sd * normal(rng));
                text += cell;
            }
            text += "\n";
            truth.push_back(c);
        }
    return text;
}

// The genes of each label, in label order.
std::vector<std::vector<uint32_t>> bylabel(const std::vector<uint32_t>& labels, uint32_t k)
{
    std::vector<std::vector<uint32_t>> parts(k);
    for (uint32_t o = 0; o < labels.size(); ++o)
        parts[labels[o]].push_back(o);
    return parts;
}

// The share of genes whose cluster agrees with the truth, under the best
// matching of two clusters to two labels.
double agreement(ks2indi& x, const std::vector<uint32_t>& truth)
{
    const uint32_t first = x.groupat(0).grpnumber;
    uint32_t same = 0;
    for (uint32_t o = 0; o < truth.size(); ++o)
        same += (x.objgroup[o] == first) == (truth[o] == 0);
    const double share = double(same) / double(truth.size());
    return std::max(share, 1.0 - share);
}

// ---- Standard EM ----------------------------------------------------------------------

TEST_F(MixtureOps, EMRecoversTwoComponentsInOneDimension)
{
    std::vector<uint32_t> truth;
    standard(drawn({{{0.0}, 1.0, 300}, {{10.0}, 1.5, 200}}, 7, truth), 2);
    ks2indi& x = bound();
    // A deliberately poor start: the boundary at 2 instead of about 5.
    std::vector<uint32_t> start(truth.size());
    for (uint32_t o = 0; o < truth.size(); ++o)
        start[o] = objdata[o]->data[0] < 2.0f ? 0 : 1;
    place(x, bylabel(start, 2));
    x.noiseweight = 0.0;
    EXPECT_EQ(x.EM(2, false), 2u);
    EXPECT_TRUE(worked("EM<-"));
    EXPECT_TRUE(worked("EM->"));
    ASSERT_FALSE(worklines.empty());
    EXPECT_EQ(worklines.back().rfind("EM ", 0), 0u) << worklines.back();

    ASSERT_EQ(x.nbrgroups, 2u);
    ks2info* low = &x.ginfoat(0);
    ks2info* high = &x.ginfoat(1);
    if (low->emmeans[0] > high->emmeans[0])
        std::swap(low, high);
    const double s2 = scalefactor * scalefactor;
    // The components are far apart: the fit is the sample's own mean and
    // spread of each, close to the parameters drawn from.
    double mean[2] = {0.0, 0.0}, square[2] = {0.0, 0.0};
    for (uint32_t o = 0; o < truth.size(); ++o) {
        const double v = objdata[o]->data[0];
        mean[truth[o]] += v;
        square[truth[o]] += v * v;
    }
    const double n[2] = {300.0, 200.0};
    ks2info* fitted[2] = {low, high};
    for (int c = 0; c < 2; ++c) {
        mean[c] /= n[c];
        const double sd = std::sqrt(square[c] / n[c] - mean[c] * mean[c]);
        EXPECT_NEAR(fitted[c]->emmeans[0], mean[c], 0.01) << c;
        EXPECT_NEAR(std::sqrt(fitted[c]->emvariances[0] / s2), sd, 0.01 * sd) << c;
        EXPECT_NEAR(fitted[c]->weight, n[c] / 500.0, 0.002) << c;
    }
    EXPECT_NEAR(low->emmeans[0], 0.0, 0.15);
    EXPECT_NEAR(high->emmeans[0], 10.0, 0.25);
    EXPECT_NEAR(std::sqrt(low->emvariances[0] / s2), 1.0, 0.1);
    EXPECT_NEAR(std::sqrt(high->emvariances[0] / s2), 1.5, 0.15);
    EXPECT_NEAR(low->weight + high->weight, 1.0, 1e-9);
    EXPECT_EQ(x.noiseweight, 0.0);
    EXPECT_EQ(agreement(x, truth), 1.0);
}

TEST_F(MixtureOps, EMLogLikelihoodNeverDecreasesBetweenSteps)
{
    static std::vector<double> steps;
    struct Steps : EMStepWatch {
        void step(ks2indi&, unsigned, double l) override { steps.push_back(l); }
    } watch;
    setemstepwatch(&watch);
    for (unsigned seed = 1; seed <= 6; ++seed) {
        resetengine();
        ga_cleanup();
        std::vector<uint32_t> truth;
        std::mt19937 rng(seed);
        std::normal_distribution<double> centre(0.0, 3.0);
        std::vector<component> comps;
        for (int c = 0; c < 3; ++c)
            comps.push_back({{centre(rng), centre(rng), centre(rng), centre(rng)}, 0.5 + 0.3 * c, 40u + 20u * c});
        standard(drawn(comps, seed, truth), 3);
        ks2indi& x = bound();
        // Every fifth gene starts in the wrong component, a few in the noise.
        std::vector<std::vector<uint32_t>> parts(3);
        for (uint32_t o = 0; o < truth.size(); ++o)
            if (o % 17 != 3)
                parts[o % 5 == 0 ? (truth[o] + 1) % 3 : truth[o]].push_back(o);
        place(x, parts);
        x.noiseweight = 0.05;
        steps.clear();
        x.EM(2, false);
        ASSERT_GE(steps.size(), 2u) << seed;
        for (size_t i = 1; i < steps.size(); ++i)
            EXPECT_GE(steps[i], steps[i - 1] - 1e-7 * std::fabs(steps[i - 1])) << "seed " << seed << " step " << i;
        EXPECT_GT(steps.back(), steps.front()) << seed;
        EXPECT_TRUE(x.checkgroups());
    }
}

TEST_F(MixtureOps, CorrelatedEMFindsTheCorrelations)
{
    // Two elongated clusters in the plane: one along the diagonal, one
    // across it.
    std::mt19937 rng(11);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::string data = "ID,Description,e1,e2,e3\n";
    std::vector<uint32_t> truth;
    char line[128];
    for (uint32_t o = 0; o < 300; ++o) {
        const uint32_t c = o % 2;
        const double t = 2.0 * normal(rng), e = 0.25 * normal(rng);
        const double x = c ? 10.0 + t : t, y = c ? -t + e : t + e;
        snprintf(line, sizeof line, "g%u,d,%.6f,%.6f,%.6f\n", o, x, y, 0.5 * normal(rng));
        data += line;
        truth.push_back(c);
    }
    standard(data, 2, true);
    ks2indi& x = bound();
    ASSERT_TRUE(x.gmixcorr);
    // Start from the sign of the second experiment: half of each cluster
    // wrong.
    std::vector<uint32_t> start(truth.size());
    for (uint32_t o = 0; o < truth.size(); ++o)
        start[o] = objdata[o]->data[0] < 5.0f ? (o % 4 == 1 ? 1 : 0) : (o % 4 == 0 ? 0 : 1);
    place(x, bylabel(start, 2));
    x.noiseweight = 0.0;
    EXPECT_EQ(x.EMcorrelated(2, false), 2u);
    EXPECT_TRUE(worked("EMc<-"));
    EXPECT_TRUE(worked("EMc loop"));
    EXPECT_EQ(worklines.back().rfind("EMc ", 0), 0u) << worklines.back();
    ASSERT_EQ(x.nbrgroups, 2u);
    for (uint32_t p = 0; p < 2; ++p) {
        const ks2info& c = x.ginfoat(p);
        double** v = c.covariance;
        const double r = v[0][1] / std::sqrt(v[0][0] * v[1][1]);
        if (c.emmeans[0] < 5.0f)
            EXPECT_GT(r, 0.95) << p;
        else
            EXPECT_LT(r, -0.95) << p;
        // The third experiment is independent of the others.
        EXPECT_LT(std::fabs(v[0][2] / std::sqrt(v[0][0] * v[2][2])), 0.2) << p;
    }
    EXPECT_GT(agreement(x, truth), 0.98);
}

TEST_F(MixtureOps, EMSendsAFarGeneToTheNoiseCluster)
{
    std::string data = clustereddata(60, 4, 3, 31, 0.3);
    data += "far,x,40,-40,40,-40\n";
    standard(data, 3);
    ks2indi& x = bound();
    place(x, dealt(61, 3));
    x.noiseweight = 0.05;
    x.EM(2, false);
    EXPECT_EQ(x.objgroup[60], x.groupslots);
    double sum = x.noiseweight;
    for (uint32_t p = 0; p < x.nbrgroups; ++p)
        sum += x.ginfoat(p).weight;
    EXPECT_NEAR(sum, 1.0, 1e-9);
}

// Two lone genes, each in the cluster whose component describes the other:
// each waits for the other to leave, so the moves end with both in place
// instead of waiting for ever.
TEST_F(MixtureOps, EMMovesEndWhenLoneGenesWaitForEachOther)
{
    standard(table({{"1", "2", "3"}, {"7", "5", "9"}}), 2);
    ks2indi& x = bound();
    place(x, {{1}, {0}});
    ks2info& a = x.ginfo(x.objgroup[1]);
    ks2info& b = x.ginfo(x.objgroup[0]);
    for (uint32_t j = 0; j < nbrmeasures; ++j) {
        a.emmeans[j] = objdata[0]->data[j];
        b.emmeans[j] = objdata[1]->data[j];
        a.emvariances[j] = b.emvariances[j] = float(0.01 * scalefactor * scalefactor);
    }
    a.emvalid = b.emvalid = 1;
    a.weight = b.weight = 0.5;
    x.noiseweight = 0.0;
    const uint32_t home0 = x.objgroup[0], home1 = x.objgroup[1];
    EXPECT_EQ(x.EM(2, false), 2u);
    EXPECT_TRUE(x.checkgroups());
    EXPECT_EQ(x.objgroup[1], home1);
    EXPECT_EQ(x.objgroup[0], home0);
    EXPECT_TRUE(worked("EM "));
}

TEST_F(MixtureOps, StandardRepairWithoutAClusterToSplit)
{
    standard(clustereddata(30, 4, 3, 33, 0.3), 3);
    ks2indi& p1 = bound(1);
    ks2indi& p2 = bound(2);
    place(p1, dealt(30, 3));
    place(p2, dealt(30, 3));
    ks2indi& x = bound();
    place(x, {{0}, {1}});
    host.log.clear();
    x.postcross(&p1, &p2);
    EXPECT_TRUE(logged("Can't find group to split.\n"));
    EXPECT_LE(x.nbrgroups, 2u);
    EXPECT_TRUE(x.checkgroups());
    EXPECT_TRUE(worked("EM "));
    // With a cluster of two members the split reaches the count.
    place(x, {{0, 3, 6, 9}, {1}});
    host.log.clear();
    worklines.clear();
    x.postcross(&p1, &p2);
    EXPECT_FALSE(logged("Can't find group to split."));
    EXPECT_TRUE(worked("EM "));
}

// ---- Operators around the noise cluster ---------------------------------------------------

TEST_F(MixtureOps, SplitMutationLeavesTwoClustersAlone)
{
    gauss(clustereddata(40, 4, 2, 34, 0.3), 2);
    ks2indi& x = bound();
    x.resetindi();
    x.dokmeans(2, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(x.nbrgroups, 2u);
    const std::vector<uint32_t> before = labels(x);
    const uint32_t seed = *x.seed;
    x.gsplitmutate();
    EXPECT_EQ(labels(x), before);
    EXPECT_EQ(*x.seed, seed);
}

TEST_F(MixtureOps, SplitMutationKeepsAValidClustering)
{
    gauss(clustereddata(90, 4, 4, 35, 0.4), 4);
    for (uint32_t i = 0; i < 4; ++i) {
        ks2indi& x = bound(i);
        x.initindi(int(i));
        for (int round = 0; round < 5; ++round) {
            x.gsplitmutate();
            ASSERT_TRUE(x.checkgroups()) << i << " " << round;
            EXPECT_GE(x.nbrgroups, 1u);
            EXPECT_LE(x.nbrgroups, 6u);
        }
    }
}

TEST_F(MixtureOps, CreationInAnEmptyNoiseClusterFails)
{
    gauss(clustereddata(30, 4, 3, 36, 0.3), 3);
    ks2indi& x = bound();
    place(x, dealt(30, 2));
    ASSERT_EQ(x.phantom().grpsize, 0u);
    const std::vector<uint32_t> before = labels(x);
    EXPECT_FALSE(x.gcreateinnoise((unsigned long)-1));
    EXPECT_EQ(labels(x), before);
    EXPECT_EQ(x.nbrgroups, 2u);
    // A named gene makes a cluster of its own, then the fitting runs.
    EXPECT_TRUE(x.gcreateinnoise(4));
    EXPECT_EQ(x.sourcegroup, nullptr);
    EXPECT_TRUE(x.checkgroups());
}

// ---- Margin mutations and local improvement ----------------------------------------------

TEST_F(MixtureOps, MildMutationIsBoundedWhenNoGeneCanMove)
{
    gauss(clustereddata(20, 4, 1, 37, 0.3), 1);
    ks2indi& x = bound();
    std::vector<uint32_t> all(20);
    for (uint32_t o = 0; o < 20; ++o)
        all[o] = o;
    place(x, {all});
    x.mildmutate();  // returns: no runner-up anywhere, nothing to move
    EXPECT_TRUE(x.checkgroups());
    EXPECT_TRUE(logged("MildMutate.\n"));
}

TEST_F(MixtureOps, LocalImprovementNeverKeepsAWorseClustering)
{
    gauss(clustereddata(80, 4, 3, 38, 0.6), 3);
    for (uint32_t i = 0; i < 3; ++i) {
        ks2indi& x = bound(i);
        x.initindi(int(i));
        const double before = fitness(x);
        const std::vector<uint32_t> start = labels(x);
        const bool improved = x.mildlocimp();
        const double after = fitness(x);
        if (improved)
            EXPECT_GT(after, before) << i;
        else {
            EXPECT_EQ(labels(x), start) << i;
            EXPECT_NEAR(after, before, 1e-9 * std::fabs(before)) << i;
        }
        EXPECT_TRUE(worked("Loc<-"));
        EXPECT_TRUE(worked("Loc->"));
    }
}

TEST_F(MixtureOps, MixtureRunsItsOwnMutations)
{
    gauss(clustereddata(120, 5, 4, 39, 0.5), 4, EUCLID, {"-p8", "-a4", "-r99"});
    host.textanswers.push_back("4");
    ASSERT_NE(ga_optimize(), 0);
    EXPECT_FALSE(logged("Chipindi's mildmutate2 called."));
    EXPECT_TRUE(logged("Maximum age attained.\n"));
}

// ---- Description ----------------------------------------------------------------------

TEST_F(MixtureOps, DescriptionListsWeightsAndVariances)
{
    gauss(clustereddata(30, 3, 2, 43, 0.3), 2);
    ks2indi& x = bound();
    place(x, {{0, 2, 4, 6, 8}, {1, 3, 5, 7}});
    x.noiseweight = 0.25;
    host.log.clear();
    x.fulltextdisplay();
    EXPECT_TRUE(inorder(host.log, {"Noise weight 0.250000.\n", "Variances (scalefactor ", "  Grp", " of 5, weight ",
                                   " of 4, weight "}))
        << host.log;
}

// ---- Direct save -----------------------------------------------------------------------

TEST_F(MixtureOps, DirectSaveKeepsTheOldProjectWhenTheWriteFails)
{
    gauss(clustereddata(200, 6, 3, 44, 0.3), 3, EUCLID, {"-p2", "-a2", "-r3"});
    ks2indi& x = bound();
    x.initindi(0);
    chipinstance& ci = inst();

    // A folder that does not exist.
    ci.ksgpath = (dir / "missing" / "p.ksg").string();
    EXPECT_TRUE(x.savesolutiondirect());
    EXPECT_TRUE(asked("message", "Error while saving " + ci.ksgpath));

    // A file size limit that the project exceeds: the write fails part way.
    ci.ksgpath = writefile("p.ksg", "the previous project\n");
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    void (*oldhandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 512;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_TRUE(x.savesolutiondirect());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldhandler);
    EXPECT_TRUE(asked("message", "Error while saving " + ci.ksgpath));
    EXPECT_EQ(slurp(ci.ksgpath), "the previous project\n");
    // A failed save never claims the data were saved.
    EXPECT_EQ(host.log.find("Data saved as"), std::string::npos) << host.log;
    std::error_code ec;
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        files += e.path().filename().string().rfind("p.ksg", 0) == 0;
    EXPECT_EQ(files, 1u);

    // Then a write that succeeds.
    EXPECT_TRUE(x.savesolutiondirect());
    EXPECT_TRUE(asked("message", "Project " + ci.ksgpath + " saved"));
    EXPECT_NE(host.log.find("Data saved as Kestrivale Clustering Project.\n"), std::string::npos) << host.log;
    EXPECT_NE(slurp(ci.ksgpath).find("RawData"), std::string::npos);
    ci.ksgpath.clear();
}

} // namespace
