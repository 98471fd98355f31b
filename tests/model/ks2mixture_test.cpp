// The Gaussian mixture: its instance preparation, cluster statistics,
// log-likelihood criterion, fast fitting and whole runs.
#include "engine/callbacks.h"
#include "engine/report.h"
#include "mixturefixture.h"
#include "model/mixture/ks2indi.h"
#include "model/mixture/ks2instance.h"
#include "model/mixture/ks2model.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

namespace {

// ---- Parameters and the engine's objects --------------------------------------------

TEST_F(Mixture, ParameterFileSelectsTheCriterion)
{
    gauss(clustereddata(30, 4, 3, 1), 3);
    EXPECT_EQ(clusteringtype, 1);
    EXPECT_TRUE(instgmixcost && instgmixfast && noisetype);
    EXPECT_FALSE(instgmixasin || instgmixcorr);
    // A search with rfind from position 0 can match nowhere but at index 0, so this asks whether
    // the title starts with GE.
    EXPECT_EQ(std::string(inst().runtitle()).rfind("GE", 0), 0u);
    EXPECT_TRUE(inst().docreatetrace());
    // The parameter file written when the editor is accepted keeps the choice.
    std::ifstream saved(dir / "config" / "bchipprm.txt");
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    // The newlines on both sides make the match a whole row, so the words inside a longer row
    // would not pass. The file's text is printed on failure.
    EXPECT_NE(text.find("\nPARgrptype Gaussian mixture\n"), std::string::npos) << text;
    // The run's objects are the mixture's classes.
    EXPECT_NE(dynamic_cast<ks2instance*>(currentinstance), nullptr);
    EXPECT_NE(dynamic_cast<ks2indi*>(pop()->bestcopy), nullptr);
    EXPECT_NE(dynamic_cast<ks2fitness*>(pop()->bestcopy->fitness), nullptr);
    EXPECT_NE(dynamic_cast<ks2info*>(ginfoproto), nullptr);
    // Every thread record lends the fitting's vectors.
    const auto* td = dynamic_cast<ks2threaddata*>(pop()->masterthreaddata);
    // A dynamic_cast to a pointer gives null for another class, so this both checks the record's
    // type and guards the dereferences below.
    ASSERT_NE(td, nullptr);
    EXPECT_EQ(td->nbrclusterprobs, NBRCLUSTERPROBS);
    EXPECT_NE(td->auxprobs, nullptr);
}

TEST_F(Mixture, WithoutTheRowTheCriterionStaysAsChosen)
{
    // The criterion is set before load because the parameter text given there has no row for it.
    // The value 2 must come through the reading unchanged.
    clusteringtype = 2;
    load(clustereddata(30, 4, 3, 1), 3, "PARdisttype Euclidean distance\n");
    EXPECT_EQ(clusteringtype, 2);
    EXPECT_TRUE(instgmixcost && instgmixcorr);
    // Under the distance criterion the threads lend no mixture vectors.
    clusteringtype = 0;
    // The first load's engine state is reset and cleaned up before the second load, so the empty
    // clusterprobs below belongs to records made under criterion 0.
    resetengine();
    ga_cleanup();
    load(clustereddata(30, 4, 3, 1), 3, "PARdisttype Euclidean distance\n");
    EXPECT_FALSE(instgmixcost);
    const auto* td = dynamic_cast<ks2threaddata*>(pop()->masterthreaddata);
    ASSERT_NE(td, nullptr);
    EXPECT_EQ(td->clusterprobs, nullptr);
}

// ---- Preparation --------------------------------------------------------------------

TEST_F(Mixture, ConstantExperimentStopsPreparationAtItsName)
{
    // Experiments 2 and 3 are both constant, at 4 and 7, while 1 and 4 vary. A message for e2 and
    // none for e3 shows that the check stops at the first constant experiment.
    const std::string data = table({{"1", "4", "7", "1"}, {"2", "4", "7", "5"}, {"3", "4", "7", "2"}});
    EXPECT_FALSE(tryread(data, gaussparams(EUCLID)));
    EXPECT_TRUE(asked("message", "Attribute e2 is (nearly) constant:\nmin=4.000000, max=4.000000,\ncannot continue."));
    EXPECT_FALSE(asked("message", "Attribute e3"));
    EXPECT_TRUE(currentinstance->preparationrefused);
}

TEST_F(Mixture, NoiseDensityOfEuclideanDataIsTheScaledVolume)
{
    gauss(table({{"1", "1"}, {"11", "6"}, {"3", "2"}, {"7", "1.5"}, {"4", "4"}}), 2);
    // The ranges are 11 - 1 = 10 and 6 - 1 = 5, and the factor is twice the number of experiments
    // over their sum: 4 / 15. The scaled ranges are then 2.667 and 1.333, their product 3.556, and
    // the uniform density 1 / 3.556 = 0.28125.
    const double s = 2.0 * 2.0 / 15.0;
    EXPECT_DOUBLE_EQ(scalefactor, s);
    EXPECT_NEAR(noisep, 1.0 / (s * 10.0 * s * 5.0), 1e-12);
    EXPECT_EQ(singletonp, noisep);
    EXPECT_EQ(orgnoisep, noisep);
    EXPECT_TRUE(logged("Uniform noise density 1.0/"));
    // The determinant floor: 0.999 MINEMVARIANCE (s r_j)^2 per experiment.
    EXPECT_NEAR(mindetval, std::pow(0.999e-5, 2) * std::pow(s * 10.0, 2) * std::pow(s * 5.0, 2), 1e-20);
    EXPECT_NEAR(logmindetval, std::log(mindetval), 1e-9);
    // A multiplier set for the next preparation doubles the density.
    const double once = noisep;
    // The density is copied first because preparing again overwrites noisep. Comparing with the
    // copy shows that the multiplier acts on the freshly computed density.
    noisepmultiple = 2.0;
    ginst().prepareinstance(pop(), 0);
    EXPECT_NEAR(noisep, 2.0 * once, 1e-12);
    EXPECT_TRUE(logged("Uniform noise density multiplied by 2.000000"));
}

TEST_F(Mixture, ArcSineVariantSamplesTheSphereAndKeepsTheSeed)
{
    gauss(clustereddata(40, 4, 3, 2), 3, PEARSON);
    EXPECT_TRUE(instgmixasin);
    EXPECT_EQ(count("Sampling unit sphere...done ("), 1u);
    EXPECT_GT(noisep, 0.0);
    // Distances and densities read the arc-sine profiles.
    const genexptype* g = objdata[5];
    ASSERT_NE(g->asindata, nullptr);
    // This compares pointers: the working table must refer to the arc-sine array itself, not to a
    // copy with equal values.
    EXPECT_EQ(instwrkdata[5], g->asindata);
    EXPECT_FLOAT_EQ(g->asindata[1], float(std::asin(double(g->data[1]))));
    // Auxiliary profiles have unit length.
    double q = 0.0;
    for (uint32_t j = 0; j < nbrmeasures; ++j)
        q += double(g->auxdata[j]) * g->auxdata[j];
    EXPECT_NEAR(q, 1.0, 1e-5);

    // A known seed shows whether the sampling disturbs the shared generator. The seed must be the
    // same afterwards, and a second call must return exactly the same density, hence the
    // comparison without tolerance.
    Seed2 = 12345u;
    const double density = ginst().spheredensity();
    EXPECT_EQ(Seed2, 12345u);
    EXPECT_GT(density, 0.0);
    EXPECT_EQ(ginst().spheredensity(), density);

    // A project's stored density is used as read, without sampling.
    const size_t sampled = count("Sampling unit sphere...done (");
    // The count of sampling lines is taken after the direct calls above, so whatever they logged
    // is already in it. Both the path and the stored density are set before preparing. The value
    // 0.125 is exact in binary, which permits an exact comparison and a short printed form.
    ginst().ksgpath = writefile("p.ksg", "");
    noisepfromksg = 0.125;
    ginst().prepareinstance(pop(), 0);
    EXPECT_EQ(noisep, 0.125);
    EXPECT_TRUE(logged("Uniform noise density  = 0.125 (Read)\n"));
    EXPECT_EQ(count("Sampling unit sphere...done ("), sampled);
    ginst().ksgpath.clear();
}

// ---- Cluster statistics ----------------------------------------------------------------

TEST_F(Mixture, DiagonalVariancesFollowTheirFloors)
{
    gauss(table({{"1", "1", "1"}, {"3", "2", "6"}, {"5", "3", "6"}, {"7", "5", "6"}, {"11", "10", "1"}}), 2);
    ks2indi& x = bound();
    // Genes 0 and 4 stay outside the cluster under test, yet their values still set the
    // experiments' ranges: 10, 9 and 5. With three experiments the factor is 6 / 24 = 0.25.
    place(x, {{1, 2, 3}, {0}});
    const double s = 6.0 / 24.0;
    ASSERT_DOUBLE_EQ(scalefactor, s);
    ks2info& c = x.ginfo(x.objgroup[1]);
    c.getvariance();
    // Experiment 3 is the same for every member: 1% of the largest variance.
    const double v1 = 8.0 * s * s / 2.0, v2 = 42.0 / 9.0 * s * s / 2.0, v3 = 0.01 * 8.0 * s * s / 2.0;
    // Members 3, 5, 7 have mean 5 and squared deviations 4 + 0 + 4 = 8; divided by n - 1 = 2 and
    // scaled by 0.0625 this gives 0.25. Members 2, 3, 5 give 42/9, so about 0.1458. The third
    // experiment has no spread and is raised to 0.0025.
    EXPECT_FLOAT_EQ(c.variances[0], float(v1));
    EXPECT_FLOAT_EQ(c.variances[1], float(v2));
    EXPECT_FLOAT_EQ(c.variances[2], float(v3));
    // The normaliser must be built from the variances after the floor was applied. With the raw
    // zero of experiment 3 the logarithm would be minus infinity.
    EXPECT_NEAR(c.lognorm, 0.5 * std::log(double(c.variances[0]) * c.variances[1] * c.variances[2]) + logsqrtPiPowD,
                1e-9);
    EXPECT_FLOAT_EQ(c.sigmas[0], float(std::sqrt(v1)));
    // In data units the variance of 3, 5, 7 is 4, so the 2.0 expected here is its square root:
    // sigma 0.5 divided by the scale 0.25.
    EXPECT_FLOAT_EQ(float(c.GetVarianceInd(0)), 2.0f);
    // A lone member gets the minimum variances.
    ks2info& lone = x.ginfo(x.objgroup[0]);
    lone.getvariance();
    // These are the ranges over the whole table, since a single member has no spread of its own.
    // For experiment 1 the minimum is 1e-5 * 2.5 * 2.5 = 6.25e-5.
    const double ranges[] = {10.0, 9.0, 5.0};
    for (int j = 0; j < 3; ++j)
        EXPECT_FLOAT_EQ(lone.variances[j], float(1e-5 * s * ranges[j] * s * ranges[j])) << j;
    EXPECT_TRUE(std::isfinite(lone.lognorm));
}

TEST_F(Mixture, ExperimentMissingForAllButOneMember)
{
    // In experiment 2 the cluster of genes 0 to 2 has one known value, and the range 1000 - 2 =
    // 998 comes from gene 3 outside it. The minimum is about 9.96, so experiments 1 and 3 are
    // expected at the 1% floor of about 0.0996 instead of at their members' own spread.
    gauss(table({{"1", "2", "3"}, {"2", "", "4"}, {"3", "", "6"}, {"9", "1000", "0"}}), 2);
    ks2indi& x = bound();
    place(x, {{0, 1, 2}, {3}});
    ks2info& c = x.ginfo(x.objgroup[0]);
    c.getvariance();
    // Unscaled MINEMVARIANCE r^2, the largest variance here; the others
    // are raised to 1% of it.
    const double big = 1e-5 * 998.0 * 998.0;
    EXPECT_FLOAT_EQ(c.variances[1], float(big));
    EXPECT_FLOAT_EQ(c.variances[0], float(0.01 * big));
    EXPECT_FLOAT_EQ(c.variances[2], float(0.01 * big));
}

TEST_F(Mixture, CorrelatedClusterOfIdenticalGenesFallsBackToTheMinimum)
{
    // Set before load for the same reason as in the test without the criterion row: the parameter
    // text does not choose one. The ASSERT on gmixcorr then guards the reads of the covariance
    // matrices.
    clusteringtype = 2;
    load(table({{"1", "2", "3"}, {"1", "2", "3"}, {"5", "0", "1"}, {"8", "6", "9"}, {"2", "7", "4"}}), 2,
         "PARdisttype Euclidean distance\n");
    ks2indi& x = bound();
    ASSERT_TRUE(x.gmixcorr);
    place(x, {{0, 1}, {2, 3, 4}});
    ks2info& same = x.ginfo(x.objgroup[0]);
    same.getvariance();
    const double s = scalefactor;
    // Two identical genes have a covariance of zeros, which has no inverse. The expected
    // replacement is diagonal, with 1e-5 times the squared scaled range of each column; the
    // columns span 1 to 8, 0 to 7 and 1 to 9.
    const double ranges[] = {7.0, 7.0, 8.0};
    double logdet = 0.0;
    for (int j = 0; j < 3; ++j) {
        const double v = 1e-5 * s * ranges[j] * s * ranges[j];
        EXPECT_NEAR(same.covariance[j][j], v, 1e-15) << j;
        EXPECT_NEAR(same.inversecov[j][j], 1.0 / v, 1e-6 / v) << j;
        logdet += std::log(v);
    }
    EXPECT_EQ(same.covariance[0][1], 0.0);
    EXPECT_NEAR(same.lognorm, 0.5 * logdet + logsqrtPiPowD, 1e-9);
    // A spread cluster gets a full positive-definite covariance.
    ks2info& spread = x.ginfo(x.objgroup[2]);
    spread.getvariance();
    // Three genes in three dimensions give a sample covariance of rank two at most, whose
    // determinant is zero. A finite normaliser therefore shows that the matrix was made
    // invertible, while the nonzero off-diagonal entry shows that the fallback to a diagonal was
    // not taken.
    EXPECT_NE(spread.covariance[0][1], 0.0);
    EXPECT_TRUE(std::isfinite(spread.lognorm));
    EXPECT_NEAR(spread.covariance[0][1], spread.covariance[1][0], 1e-15);
}

// ---- Criterion --------------------------------------------------------------------------

// The mixture density of every gene, with its components' parameters taken
// from the statistics: sum over clusters of w_k exp(ln N) (ln N stored in
// single precision, a lone member's cluster ln(singletonp) for it and -600
// for the others), plus the noise term.
double reckonloglik(ks2indi& x)
{
    // This reckoning reads means, variances, normalisers and weights but computes none of them, so
    // they must be current when it is called. It reads the untransformed profiles without testing
    // for missing values, and so fits complete Euclidean data with diagonal variances.
    const uint32_t d = nbrmeasures;
    double total = 0.0;
    for (uint32_t o = 0; o < x.nbrobj; ++o) {
        // The noise term enters the sum of each gene, whether or not the gene is assigned to the
        // noise cluster.
        double t = x.noiseweight * x.noisedensity;
        for (uint32_t p = 0; p < x.nbrgroups; ++p) {
            const group& g = x.groupat(p);
            ks2info& c = x.ginfoat(p);
            double lnn;
            if (g.grpsize < 2) {
                lnn = g.slice[0] == o ? double(float(std::log(singletonp))) : -600.0;
            } else {
                double q = 0.0;
                for (uint32_t j = 0; j < d; ++j) {
                    const double e = (double(objdata[o]->data[j]) - c.mean.mean[j]) * scalefactor;
                    q += e * e / c.variances[j];
                }
                // The detour through float repeats the rounding of the stored log density, so that
                // the comparison can use a tight relative tolerance.
                lnn = double(float(-0.5 * q - c.lognorm));
            }
            // A weight of 0 gives minus infinity here, which the lower clamp turns into a
            // contribution of 0.
            const double e = lnn + std::log(c.weight);
            t += e > 600 ? 1e300 : e < -600 ? 0.0 : std::exp(e);
        }
        // A gene with no density at all would give the logarithm of 0. It takes a finite penalty
        // instead, divided by the gene count.
        total += t > 0.0 ? std::log(t) : -1e30 / x.nbrobj;
    }
    return total;
}

TEST_F(Mixture, LogLikelihoodOfAFixedPartition)
{
    gauss(clustereddata(40, 4, 3, 11, 0.5), 3);
    ks2indi& x = bound();
    std::vector<std::vector<uint32_t>> parts(4);
    // Starting at 2 leaves gene 0 for the lone cluster and gene 1 in no list, which puts it in the
    // noise cluster.
    for (uint32_t o = 2; o < 40; ++o)
        parts[o % 3].push_back(o);
    parts[3] = {0};  // a lone member's cluster
    place(x, parts);
    // The four weights add up to 0.9 and the noise weight of 0.1 completes them to 1. They are set
    // after place and before the evaluation that uses them.
    const double weights[] = {0.25, 0.3, 0.3, 0.05};
    for (uint32_t p = 0; p < x.nbrgroups; ++p)
        x.ginfoat(p).weight = weights[p];
    x.noiseweight = 0.1;
    const double value = fitness(x);
    EXPECT_NEAR(value, reckonloglik(x), 1e-9 * std::fabs(value));
    // Gene 1 is in the noise cluster: its own density is the noise term.
    EXPECT_EQ(x.objgroup[1], x.groupslots);
    EXPECT_DOUBLE_EQ(x.objownp[1], 0.1 * noisep);
    // A detailed evaluation keeps each gene's log-likelihood.
    x.evalflag = 1;
    fitness(x);
    x.evalflag = 0;
    double sum = 0.0;
    for (uint32_t o = 0; o < x.nbrobj; ++o)
        sum += x.objloglik[o];
    EXPECT_NEAR(sum, value, 1e-9 * std::fabs(value));
    EXPECT_LE(x.lowestownp, x.highestownp);
}

TEST_F(Mixture, GeneWithoutDensityCountsMinus1e30OverN)
{
    std::string data = clustereddata(30, 4, 3, 12, 0.3);
    data += "far,x,100,100,100,100\n";
    gauss(data, 3);
    ks2indi& x = bound();
    std::vector<std::vector<uint32_t>> parts(3);
    for (uint32_t o = 0; o < 30; ++o)
        parts[o % 3].push_back(o);
    place(x, parts);
    x.noiseweight = 0.0;
    // The far gene has index 30 and is in no list. With a noise weight of 0 it has no noise term
    // either, so its penalty of -1e30 / 31, about -3.2e28, dominates the sum. Neighbouring doubles
    // of that size are about 4e12 apart, which is why the tolerance of 1e16 is still a tight one.
    const double value = fitness(x);
    EXPECT_NEAR(value, -1e30 / 31.0, 1e16);
    EXPECT_NEAR(value, reckonloglik(x), 1e-9 * std::fabs(value));
    // A fast abort leaves the criterion whole: an abandoned one would read
    // as 0, the best there is.
    Fastabortrequested = 1;
    EXPECT_EQ(static_cast<Dfitness*>(x.costf())->value, value);
    Fastabortrequested = 0;
}

struct FitLineCase {
    std::vector<uint32_t> sizes;
    uint32_t noise;
    const char* line;
};

TEST_F(Mixture, FitnessLineEndsWithTheNoiseCount)
{
    // The line gives the clusters with more than one member over the number of clusters, then the
    // sizes in descending order, then the noise count. For 40, 1, 7 that is 2/3 and 40 7 1. In the
    // second case ten sizes are written out and the two lone members are shortened to 2x1.
    const FitLineCase cases[] = {
        {{40, 1, 7}, 12, "(2/3: 40 7 1 + 12)"},
        {{3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1}, 37, "(10/12: 3 3 3 3 3 3 3 3 3 3...2x1 + 37)"},
    };
    for (const FitLineCase& c : cases) {
        uint32_t genes = c.noise;
        for (uint32_t n : c.sizes)
            genes += n;
        resetengine();
        ga_cleanup();
        gauss(clustereddata(genes, 4, 3, 13), uint32_t(c.sizes.size()));
        ks2indi& x = bound();
        std::vector<std::vector<uint32_t>> parts;
        // Genes are dealt out in index order, so the last c.noise of them end up in no list and
        // form the noise cluster: in the first case 48 are placed and 12 remain.
        uint32_t next = 0;
        for (uint32_t n : c.sizes) {
            parts.emplace_back();
            for (uint32_t i = 0; i < n; ++i)
                parts.back().push_back(next++);
        }
        place(x, parts);
        fitness(x);
        // The log is emptied before each display so that the search sees the text of that call
        // alone. With argument 0 the noise count, and with it the plus sign, must be absent.
        host.log.clear();
        x.indifitdisplay(1);
        EXPECT_NE(host.log.find(c.line), std::string::npos) << host.log;
        host.log.clear();
        x.indifitdisplay(0);
        EXPECT_EQ(host.log.find('+'), std::string::npos) << host.log;
    }
}

// ---- Fast fitting ---------------------------------------------------------------------

TEST_F(Mixture, FittingSendsAFarGeneToTheNoiseCluster)
{
    std::string data = clustereddata(60, 4, 3, 21, 0.3);
    data += "far,x,40,-40,40,-40\n";
    gauss(data, 3);
    ks2indi& x = bound();
    x.resetindi();
    // The returned 3 does not include the noise cluster, which takes the far gene at index 60. The
    // noise weight does belong to the sum of 1 checked below.
    EXPECT_EQ(x.dokmeans(3, 0, 0, 0, 0, 0, 0, 0), 3u);
    EXPECT_EQ(x.objgroup[60], x.groupslots);
    EXPECT_GT(x.noiseweight, 0.0);
    double sum = x.noiseweight;
    for (uint32_t p = 0; p < x.nbrgroups; ++p)
        sum += x.ginfoat(p).weight;
    EXPECT_NEAR(sum, 1.0, 1e-9);
    EXPECT_TRUE(worked("KMG "));
    // Fitting again from the optimum: two passes without a move.
    worklines.clear();
    x.dokmeans(3, 0, 0, 0, 1, 0, 0, 0);
    EXPECT_TRUE(worked("KMG 1")) << (worklines.empty() ? "" : worklines.back());
}

TEST_F(Mixture, FrozenWeightAttractsNoGene)
{
    gauss(clustereddata(30, 4, 3, 22, 0.3), 3);
    ks2indi& x = bound();
    std::vector<std::vector<uint32_t>> parts(3);
    for (uint32_t o = 0; o < 30; ++o)
        parts[o % 3].push_back(o);
    place(x, parts);
    // The logarithm of 1e-300 is about -690.8, so for log densities of ordinary size the weighted
    // exponent falls below -600 and counts as 0. The other weights and the noise already add up to
    // 1 without it, and must do so again after the pass.
    x.ginfoat(0).weight = 1e-300;
    x.ginfoat(1).weight = x.ginfoat(2).weight = 0.45;
    x.noiseweight = 0.1;
    std::vector<objdisttype2> rec(x.nbrobj);
    for (auto& r : rec)
        r = {0.0, x.groupslots, 0.0, x.groupslots, 0};
    x.getclosestgroups(rec.data(), 0, 0);
    EXPECT_EQ(x.ginfoat(0).weight, 1e-300);
    // The records hold group numbers, not positions in the list, so position 0 is translated
    // before comparing.
    const uint32_t frozen = x.groupat(0).grpnumber;
    for (uint32_t o = 0; o < x.nbrobj; ++o)
        EXPECT_NE(rec[o].grp, frozen) << o;
    EXPECT_NEAR(x.ginfoat(1).weight + x.ginfoat(2).weight + x.noiseweight, 1.0, 1e-9);
}

// Six clusters (one group of four and a remainder in the soft counts): every
// gene's best and runner-up are the two largest weighted densities, the
// earlier cluster winning a tie, and the runner-up goes to the
// closest-cluster table only where a density counted.
TEST_F(Mixture, DensityPassRanksEveryClusterOfEveryGene)
{
    gauss(clustereddata(60, 4, 6, 24, 0.6), 6);
    ks2indi& x = bound();
    // Since 7 leaves remainder 1 when divided by 6, gene o goes to list o % 6, ten genes to each.
    std::vector<std::vector<uint32_t>> parts(6);
    for (uint32_t o = 0; o < 60; ++o)
        parts[(o * 7) % 6].push_back(o);
    place(x, parts);
    x.noiseweight = 0.0;
    const uint32_t noise = x.groupslots;
    std::vector<objdisttype2> rec(x.nbrobj, objdisttype2{0.0, noise, 0.0, noise, 0});
    // The entries are filled with recognisable values, so that a gene whose densities were all 0
    // can be told by the 77 still standing there.
    for (uint32_t o = 0; o < x.nbrobj; ++o)
        x.outgid[o] = {-5.0, 77};
    x.getclosestgroups(rec.data(), 0, 0);
    double weights = 0.0;
    for (uint32_t p = 0; p < x.nbrgroups; ++p)
        weights += x.ginfoat(p).weight;
    EXPECT_NEAR(weights, 1.0, 1e-9);
    for (uint32_t o = 0; o < x.nbrobj; ++o) {
        double d1 = 0.0, d2 = 0.0;
        uint32_t g1 = noise, g2 = noise;
        for (uint32_t p = 0; p < x.nbrgroups; ++p) {
            const double v = x.ginfoat(p).resp[o];
            const uint32_t g = x.groupat(p).grpnumber;
            // The strict comparison lets the earlier cluster keep first place on a tie, and the
            // later one becomes runner-up. With 0.2, 0.5, 0.5 the second cluster takes first place
            // and pushes 0.2 down; the third then replaces 0.2 as runner-up.
            if (v > d1) {
                d2 = d1, g2 = g1;
                d1 = v, g1 = g;
            } else if (v > d2) {
                d2 = v, g2 = g;
            }
        }
        EXPECT_EQ(rec[o].dist, d1) << o;
        EXPECT_EQ(rec[o].grp, g1) << o;
        EXPECT_EQ(rec[o].dist2, d2) << o;
        EXPECT_EQ(rec[o].grp2, g2) << o;
        if (d1 > 0.0) {
            EXPECT_EQ(x.outgid[o].dist, d2) << o;
            EXPECT_EQ(x.outgid[o].grp, g2) << o;
        } else {
            EXPECT_EQ(x.outgid[o].grp, 77u) << o;
        }
    }
    // Without a real runner-up for at least one gene, the comparisons above could pass with
    // nothing but initial values.
    EXPECT_NE(rec[0].grp2, noise);
}

TEST_F(Mixture, SinglePassMovesNothingAndRecordsTheBestAlternative)
{
    gauss(clustereddata(45, 4, 3, 23, 0.8), 3);
    ks2indi& x = bound();
    std::vector<std::vector<uint32_t>> parts(3);
    // The comparison adds 1 for multiples of 7, which moves those genes one list on: gene 7 goes
    // to list 2 instead of 1. They give the pass something it would move if moving were allowed.
    for (uint32_t o = 0; o < 45; ++o)
        parts[(o + (o % 7 == 0)) % 3].push_back(o);  // a few genes misplaced
    place(x, parts);
    const std::vector<uint32_t> before = labels(x);
    x.inkmeans = 1;
    x.dokmeans(3, 0, 0, 0, 0, 0, 1, 0);
    x.inkmeans = 0;
    EXPECT_EQ(labels(x), before);
    EXPECT_TRUE(worked("KMG 0"));
    double sum = x.noiseweight;
    for (uint32_t p = 0; p < x.nbrgroups; ++p) {
        sum += x.ginfoat(p).weight;
        EXPECT_NE(x.ginfoat(p).weight, 0.25);
    }
    EXPECT_NEAR(sum, 1.0, 1e-9);
    // The recorded alternative must differ from the gene's own cluster, including for the
    // misplaced genes, whose better cluster is another one.
    for (uint32_t o = 0; o < x.nbrobj; ++o)
        EXPECT_NE(x.outgid[o].grp, x.objgroup[o]) << o;
}

TEST_F(Mixture, FewerClustersAskedEmptiesRandomOnes)
{
    gauss(clustereddata(70, 4, 7, 24, 0.2), 5);
    ks2indi& x = bound();
    std::vector<std::vector<uint32_t>> parts(7);
    for (uint32_t o = 0; o < 70; ++o)
        parts[o % 7].push_back(o);
    place(x, parts);
    // The partition must really start with more clusters than the 5 asked for below, or nothing
    // would have to be emptied.
    ASSERT_EQ(x.nbrgroups, 7u);
    x.dokmeans(5, 0, 0, 0, 1, 0, 1, 0);
    EXPECT_EQ(x.nbrgroups, 5u);
    EXPECT_TRUE(x.checkgroups());
}

TEST_F(Mixture, FarthestSeedsAreReportedAndRandomOnesUsed)
{
    gauss(clustereddata(30, 4, 3, 25), 3);
    ks2indi& x = bound();
    farthestkmseeds = 1;
    x.resetindi();
    EXPECT_EQ(x.dokmeans(3, 0, 0, 0, 0, 0, 0, 1), 3u);
    EXPECT_TRUE(logged("Data too large for farthest cluster seeds (no SMAT).\n"));
    ASSERT_NE(x.kmseeds, nullptr);
    // A set drops duplicates, so a size of 3 shows that the three seeds are distinct genes.
    EXPECT_EQ(std::set<uint32_t>(x.kmseeds, x.kmseeds + 3).size(), 3u);
}

// ---- Runs --------------------------------------------------------------------------------

// The log without clock readings.
std::string withouttimes(const std::string& log)
{
    std::istringstream in(log);
    std::string line, out;
    // A line with a clock reading is dropped whole. The first pattern covers readings below one
    // minute, so the comparison of logs relies on short runs.
    while (std::getline(in, line))
        if (line.find("00:00:") == std::string::npos && line.find("secs]") == std::string::npos)
            out += line + "\n";
    return out;
}

TEST_F(Mixture, RunFromAParameterFileReachesTheMaximumAgeReproducibly)
{
    std::string logs[2];
    std::vector<uint32_t> parts[2];
    for (int run = 0; run < 2; ++run) {
        resetengine();
        ga_cleanup();
        // Clearing the log here gives each round its own text to compare; both rounds use the same
        // data and the same -r777.
        host.log.clear();
        gauss(clustereddata(120, 6, 4, 20, 0.6), 4, EUCLID, {"-p8", "-a5", "-r777"});
        host.textanswers.push_back("4");  // the pre-run dialog
        ASSERT_NE(ga_optimize(), 0);
        EXPECT_TRUE(logged("Maximum age attained.\n"));
        std::smatch m;
        // The plus after the colon and space repeats the space, and the minus after it is
        // optional. The escaped plus near the end is the literal sign before the noise count.
        EXPECT_TRUE(std::regex_search(host.log, m, std::regex(R"(Initial best: +-?[0-9.]+ \(\d+/4:( \d+)+ \+ \d+\))")))
            << host.log;
        logs[run] = withouttimes(host.log);
        parts[run] = labels(best());
        // One gene without density would cost 1e30 / 120, about 8e27, so a value above -1e20 shows
        // that the best solution has none.
        EXPECT_GT(static_cast<Dfitness*>(best().fitness)->value, -1e20);
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(parts[0], parts[1]);
}

// A mixture saved as a project opens with its criterion and its noise
// density, and runs on.
TEST_F(Mixture, ProjectOfAMixtureReopensAndRuns)
{
    gauss(clustereddata(60, 4, 3, 27, 0.4), 3, EUCLID, {"-p4", "-a2", "-r5"});
    host.textanswers.push_back("3");
    ASSERT_NE(ga_optimize(), 0);
    const double density = orgnoisep;
    const std::string project = (dir / "mix.ksg").string();
    ASSERT_EQ(best().saveksgsolution(project.c_str(), nullptr), 0);
    // The labels are copied out before the cleanup below, because they are needed again once the
    // project is reopened.
    const std::vector<uint32_t> saved = labels(best());
    ga_cleanup();
    deleteapplication();
    freedataset();

    resetengine();
    // The criterion is set to another value first, so that the 1 expected after reading can come
    // from nowhere but the project.
    clusteringtype = 0;
    host.log.clear();
    installclusteringprototypes();
    // The argument pointers refer to the characters inside these strings, so the vector must stay
    // unchanged and alive while they are used.
    std::vector<std::string> words{"/opt/kestrivale/", "-p4", "-a4", "-r5"};
    std::vector<char*> args;
    for (std::string& w : words)
        args.push_back(w.data());
    macrvga_main(int(words.size()), args.data());
    ASSERT_NE(readinstance(project.c_str()), 0) << host.log;
    EXPECT_EQ(clusteringtype, 1);
    EXPECT_TRUE(instgmixcost && instgmixfast);
    // The project keeps the density exactly.
    EXPECT_EQ(noisep, density);
    EXPECT_TRUE(logged(" (Read)\n"));
    EXPECT_EQ(labels(best()), saved);
    host.textanswers.push_back("3");
    ASSERT_NE(ga_optimize(), 0);
    EXPECT_TRUE(logged("Maximum age attained.\n"));
}

TEST_F(Mixture, ArcSineRunReachesTheMaximumAge)
{
    gauss(clustereddata(60, 5, 3, 26, 0.4), 3, PEARSON, {"-p4", "-a3", "-r9"});
    // The run starts from the densities of the preparation.
    noisep = singletonp = 1.0;
    host.textanswers.push_back("3");
    ASSERT_NE(ga_optimize(), 0);
    // Both densities were overwritten with 1.0 before the run, so equality with the kept originals
    // shows that the run itself restored them.
    EXPECT_EQ(noisep, orgnoisep);
    EXPECT_EQ(singletonp, orgsingletonp);
    EXPECT_TRUE(logged("Maximum age attained.\n"));
    EXPECT_EQ(best().nbrgroups, 3u);
}

} // namespace
