// The votes of the markers, the nearest-neighbour rule, the prediction
// strength and the re-classification of every sample.
#include "cmfixture.h"

#include <cmath>

namespace {

using Vote = CMTest;

// A marker whose inside values average 1 and outside values 5 (3 each, variance
// 2/3 on both sides): a value of 1 is an inside member, 5 an outside one.
markertype marker(int32_t c0, int32_t c1, double score, int16_t separator = 0)
{
    markertype m;
    // A second class of -1 makes a marker of one class against the rest; with two real classes it
    // speaks for the pair.
    m.classes[0] = c0, m.classes[1] = c1;
    m.signoise = score;
    m.separator = separator;
    // The counts, sums and squares must agree with the means and variances set below: 5/3 - 1² and
    // 77/3 - 5² both give 2/3.
    m.nin = m.nout = 3;
    m.sumin = 3, m.sumsqin = 5;
    m.sumout = 15, m.sumsqout = 77;
    m.meanin = 1, m.meanout = 5;
    m.varin = m.varout = 2.0 / 3.0;
    m.gaussnormin = m.gaussnormout = std::sqrt(2 * M_PI * 2.0 / 3.0);
    return m;
}

constexpr float IN = 1.0f, OUT = 5.0f;

TEST(PredictionStrength, OfTheTargetAgainstTheStrongestOther)
{
    // The expected strengths fit (target - other) / (|target| + |other|), with class 0 as the
    // target: 3 against 2 gives 1/5 = 0.2, and -1 against -3 gives 2/4 = 0.5. Two zero votes give
    // 0 instead of 0/0, and a lone class gives 1 with no best other.
    struct {
        std::vector<double> votes;
        double ps;
        uint32_t best;
    } cases[] = {
        {{3, 1, 2}, 0.2, 2}, {{2, -1}, 1.0, 1}, {{-1, -3}, 0.5, 1}, {{0, 0}, 0.0, 1}, {{4}, 1.0, NOCLASS},
    };
    for (const auto& c : cases) {
        // Neither start value is an expected result, so a call that left ps or best unwritten
        // would fail.
        double ps = -9;
        uint32_t best = 99;
        EXPECT_DOUBLE_EQ(getPS(ps, c.votes.data(), uint32_t(c.votes.size()), 0, best), c.ps);
        EXPECT_DOUBLE_EQ(ps, c.ps);
        EXPECT_EQ(best, c.best);
    }
}

TEST_F(Vote, ATieGoesToTheLowerClassWithItsAlternatives)
{
    load({{0, 0}}, {0, 1});
    markertype m[] = {marker(0, -1, 2.0), marker(1, -1, 2.0)};
    const float x[] = {IN, IN};
    double votes[2];
    EXPECT_EQ(indi.execvote(instcmdta, m, 2, x, 2, votes, NOCLASS, NOCLASS, NOSAMPLE, nullptr, NOCLASS, NOCLASS), 0);
    EXPECT_EQ(host.log, "2 alternatives:\n 2.000000 2.000000\n");
    EXPECT_EQ(votes[1], 2.0);
    // Class 0 also gets the outside weight of class 1's marker.
    host.log.clear();
    // With a data set passed, x holds one value per marker in marker order. Here class 0 gets 2
    // from its own marker and 2 because the sample lies outside class 1; without a tie nothing is
    // logged.
    const float y[] = {IN, OUT};
    EXPECT_EQ(indi.execvote(instcmdta, m, 2, y, 2, votes, NOCLASS, NOCLASS, NOSAMPLE, nullptr, NOCLASS, NOCLASS), 0);
    EXPECT_EQ(votes[0], 4.0);
    EXPECT_EQ(votes[1], 0.0);
    EXPECT_EQ(host.log, "");
}

TEST_F(Vote, WithoutAnyMarkerTheSampleCannotBeClassified)
{
    load({{0, 0}}, {0, 1});
    // Each marker drops out for a different reason: a missing value, a negative score, and the
    // disabled flag.
    markertype m[] = {marker(0, -1, 2.0), marker(1, -1, -1.0), marker(1, -1, 3.0)};
    m[2].disabled = 1;
    const float x[] = {NA, IN, IN};
    // Votes start at 7 to show that they are cleared even when the sample cannot be classified.
    double votes[2] = {7, 7};
    EXPECT_EQ(indi.execvote(instcmdta, m, 3, x, 2, votes, NOCLASS, NOCLASS, NOSAMPLE, nullptr, NOCLASS, NOCLASS), -1);
    EXPECT_EQ(votes[0], 0.0);
    EXPECT_EQ(votes[1], 0.0);
    EXPECT_EQ(host.log, "");
    // Over 512 classes, either form.
    EXPECT_EQ(indi.execvote(instcmdta, m, 3, x, 513, nullptr, NOCLASS, NOCLASS, NOSAMPLE, nullptr, NOCLASS, NOCLASS), -1);
    EXPECT_EQ(host.log, "Too many classes in vote (513>512).\n");
    host.log.clear();
    // Null data selects the vote on the loaded data, which has the same limit but words its
    // message differently.
    EXPECT_EQ(indi.execvote(nullptr, m, 3, x, 513, nullptr, NOCLASS, NOCLASS, NOSAMPLE, nullptr, NOCLASS, NOCLASS), -1);
    EXPECT_EQ(host.log, "Too many classes (513>512) in vote.\n");
}

TEST_F(Vote, EachWeightIsSharedAmongItsClassMarkers)
{
    load({{0, 0, 0}}, {0, 1, 2});
    // Two markers of class 0 (scores 2 and 4, inside), one of class 1 (2.5, outside).
    markertype m[] = {marker(0, -1, 2.0), marker(0, -1, 4.0), marker(1, -1, 2.5)};
    const float x[] = {IN, IN, OUT};
    double votes[3];
    EXPECT_EQ(indi.execvote(instcmdta, m, 3, x, 3, votes, NOCLASS, NOCLASS, NOSAMPLE, nullptr, NOCLASS, NOCLASS), 0);
    // The two markers of class 0 count half each, 1 + 2, and the single marker of class 1 passes
    // its whole 2.5 on: 5.5 in all.
    EXPECT_DOUBLE_EQ(votes[0], 2.0 / 2 + 4.0 / 2 + 2.5);
    EXPECT_DOUBLE_EQ(votes[1], 0.0);
    EXPECT_DOUBLE_EQ(votes[2], 0.0);  // marked by no marker
    // With this off the weights are no longer divided by the number of markers, so class 0 rises
    // from 5.5 to 8.5.
    allowmultis = 0;
    indi.execvote(instcmdta, m, 3, x, 3, votes, NOCLASS, NOCLASS, NOSAMPLE, nullptr, NOCLASS, NOCLASS);
    EXPECT_DOUBLE_EQ(votes[0], 2.0 + 4.0 + 2.5);
}

TEST_F(Vote, TheSeparatorsDecideBetweenTheClassesOfAPair)
{
    load({{0, 0, 0, 0}}, {0, 1, 2, 3});
    // The third marker is the separator of the pair (0, 1); class 3 has no marker and so never
    // gains a vote below.
    markertype m[] = {marker(0, 1, 2.0), marker(1, 0, 2.0), marker(0, 1, 1.0, 1), marker(2, -1, 0.5)};
    double votes[4];
    // Without a decided pair both classes get the inside weight.
    const float undecided[] = {IN, IN, NA, OUT};
    EXPECT_EQ(indi.execvote(instcmdta, m, 4, undecided, 4, votes, NOCLASS, NOCLASS, NOSAMPLE, nullptr, NOCLASS,
                            NOCLASS),
              0);
    EXPECT_DOUBLE_EQ(votes[0], 2.0 + 2.0 + 0.5);
    EXPECT_DOUBLE_EQ(votes[1], 2.0 + 2.0 + 0.5);
    EXPECT_DOUBLE_EQ(votes[2], 0.0);
    EXPECT_DOUBLE_EQ(votes[3], 0.0);
    // The separator finds the sample outside class 0 against class 1.
    const float forone[] = {IN, IN, OUT, OUT};
    // Naming the pair 0 and 1 in the last two arguments limits the vote to its separator, whose
    // weight of 1 goes to class 1.
    EXPECT_EQ(indi.execvote(instcmdta, m, 4, forone, 4, votes, NOCLASS, NOCLASS, NOSAMPLE, nullptr, 0, 1), 1);
    EXPECT_DOUBLE_EQ(votes[1], 1.0);
    EXPECT_EQ(indi.execvote(instcmdta, m, 4, forone, 4, votes, NOCLASS, NOCLASS, NOSAMPLE, nullptr, NOCLASS, NOCLASS),
              1);
    EXPECT_DOUBLE_EQ(votes[0], 2.0 + 0.5);  // the pair (1, 0) has no separator
    // The marker of (0, 1) gives its 2 to class 1 alone, since the separator decided that pair;
    // the marker of (1, 0) still gives 2 to both classes.
    EXPECT_DOUBLE_EQ(votes[1], 2.0 + 2.0 + 0.5);
    // Outside both: every marked class but the pair gets the weight.
    const float outside[] = {OUT, OUT, NA, IN};
    EXPECT_EQ(indi.execvote(instcmdta, m, 4, outside, 4, votes, NOCLASS, NOCLASS, NOSAMPLE, nullptr, NOCLASS,
                            NOCLASS),
              2);
    // Class 2 is the one marked class outside the pair, so it takes 2 from both pair markers and
    // adds 0.5 from its own.
    EXPECT_DOUBLE_EQ(votes[2], 2.0 + 2.0 + 0.5);
    EXPECT_DOUBLE_EQ(votes[0], 0.0);
}

TEST_F(Vote, RecordsEachMarkersPart)
{
    load({{0, 0, 0}}, {0, 1, 2});
    allowmultis = 0;
    markertype m[] = {marker(0, -1, 2.0), marker(1, -1, 3.0)};
    // These arrays are indexed by sample, so they need a slot for each of the three loaded
    // samples.
    for (markertype& k : m) {
        k.forvotes = kv_alloc_array<float>(3);
        k.againstvotes = kv_alloc_array<float>(3);
    }
    const float x[] = {IN, OUT};
    // Judged by class 0 (sample 2): both markers are right.
    EXPECT_EQ(indi.execvote(instcmdta, m, 2, x, 3, nullptr, 0, 1, 2, nullptr, NOCLASS, NOCLASS), -1);
    // The value inside class 0 speaks for it with 2, and the value outside class 1 speaks for it
    // with 3. With a sample given, the weights go into its slots and the sums votesa and votesb
    // stay untouched.
    EXPECT_EQ(m[0].forvotes[2], 2.0f);
    EXPECT_EQ(m[0].againstvotes[2], 0.0f);
    EXPECT_EQ(m[1].forvotes[2], 3.0f);
    EXPECT_EQ(m[1].againstvotes[2], 0.0f);
    EXPECT_EQ(m[0].goodvotes, 1u);
    EXPECT_EQ(m[1].goodvotes, 1u);
    EXPECT_EQ(m[0].votesa, 0.0);
    // Sums for class 1 and class 0 without a sample: class 1 is judged wrong.
    EXPECT_EQ(indi.execvote(instcmdta, m, 2, x, 3, nullptr, 1, 0, NOSAMPLE, nullptr, NOCLASS, NOCLASS), -1);
    // votesa sums the weight for the first class passed, here 1, and votesb that for the second.
    // Both markers favour class 0, so goodvotes keeps the 1 from the call before.
    EXPECT_EQ(m[0].votesa, 0.0);
    EXPECT_EQ(m[0].votesb, 2.0);
    EXPECT_EQ(m[1].votesa, 0.0);
    EXPECT_EQ(m[1].votesb, 3.0);
    EXPECT_EQ(m[0].goodvotes, 1u);
    EXPECT_EQ(m[1].goodvotes, 1u);
}

TEST_F(Vote, OnTheLoadedDataTheSlotsTakeTheInsideWeight)
{
    load({{0, 0, 0}, {0, 0, 0}}, {0, 1, 2});
    markertype m[] = {marker(1, -1, 2.0)};
    // On the loaded data a marker's value is found by its gene, so x[1] is read and the missing
    // x[0] does not matter.
    m[0].thegene = 1;
    const float in[] = {NA, IN}, out[] = {NA, OUT};
    double votes[3];
    EXPECT_EQ(indi.execvote(nullptr, m, 1, in, 3, votes, NOCLASS, NOCLASS, NOSAMPLE, nullptr, NOCLASS, NOCLASS), 1);
    EXPECT_DOUBLE_EQ(votes[0], 0.0);
    EXPECT_DOUBLE_EQ(votes[1], 2.0);
    EXPECT_EQ(indi.execvote(nullptr, m, 1, out, 3, votes, NOCLASS, NOCLASS, NOSAMPLE, nullptr, NOCLASS, NOCLASS), 0);
    // Unlike the vote with a data set passed, the outside weight here also reaches classes without
    // a marker: 0 and 2 tie, and the lower one is returned.
    EXPECT_DOUBLE_EQ(votes[0], 2.0);
    EXPECT_DOUBLE_EQ(votes[1], 0.0);
    EXPECT_DOUBLE_EQ(votes[2], 2.0);
}

// Samples as points of the plane (genes 0 and 1), scaled to unit length by
// the vote: only their directions count.
class Neighbours : public CMTest {
protected:
    // The radius of 3 would triple every distance if the vote did not scale the samples; the
    // weights expected below are those of the unit circle.
    void points(const std::vector<double>& angles, const std::vector<uint32_t>& classes)
    {
        std::vector<float> xs, ys;
        for (double a : angles)
            xs.push_back(float(3 * std::cos(a))), ys.push_back(float(3 * std::sin(a)));
        load({xs, ys}, classes);
    }
    int32_t vote(const char* mask, double* votes = nullptr)
    {
        return indi.kNNvote(instcmdta, nullptr, 2, 0, 3, att2class, mask, votes);
    }
};

TEST_F(Neighbours, TheMostCommonClassOfTheFiveNearest)
{
    // Sample 0 is classified; class 0 nearest (samples 1, 2), class 1 further (3, 4, 5).
    points({0.0, 0.01, 0.02, 0.2, 0.3, 0.4, 2.0, 2.5}, {0, 0, 0, 1, 1, 1, 2, 2});
    // Sample 0 is masked out, as it would otherwise be its own nearest neighbour.
    const char all[] = {0, 1, 1, 1, 1, 1, 1, 1};
    double votes[3];
    // The count of neighbours decides before their weight: class 1 wins three to two, though class
    // 0 has about 150 against roughly 11.
    EXPECT_EQ(vote(all, votes), 1);
    EXPECT_NEAR(votes[0], 1 / 0.01 + 1 / 0.02, 1e-2);
    EXPECT_EQ(votes[2], 0.0);
    // Two against two and one: the nearer pair wins.
    const char twotwo[] = {0, 1, 1, 1, 1, 0, 1, 1};
    EXPECT_EQ(vote(twotwo, votes), 0);
    EXPECT_GT(votes[2], 0.0);
    // Only the samples of the mask count.
    const char three[] = {0, 0, 0, 0, 1, 0, 1, 1};
    // Fewer than five neighbours are enough: samples 6 and 7 outvote sample 4.
    EXPECT_EQ(vote(three, votes), 2);
    // A sample on the same spot weighs 1e10.
    const char same[] = {1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(vote(same, votes), 0);
    EXPECT_EQ(votes[0], 1e10);
}

TEST_F(Neighbours, ComparesOnlyTheValuesBothSamplesHave)
{
    points({0.0, 0.01, 0.02, 0.2, 0.3, 0.4, 2.0, 2.5}, {0, 0, 0, 1, 1, 1, 2, 2});
    instcmdta->workvals[1][1] = NA;  // sample 1 only has x: the direction (1, 0)
    const char all[] = {0, 1, 1, 1, 1, 1, 1, 1};
    double votes[3];
    EXPECT_EQ(vote(all, votes), 1);
    for (double v : votes)
        EXPECT_FALSE(std::isnan(v));
    // On x alone samples 0 and 1 point the same way, so their distance is 0 and weighs 1e10;
    // sample 2 adds 1 / 0.02 = 50. Class 1 still wins by count.
    EXPECT_NEAR(votes[0], 1e10 + 50.0, 0.01);
    EXPECT_EQ(host.log, "");
    // A wrong gene count is reported, yet the vote is still taken.
    EXPECT_EQ(indi.kNNvote(instcmdta, nullptr, 3, 0, 3, att2class, all, votes), 1);
    EXPECT_EQ(host.log, "Data size mismatch: 2 -> 3\n");
}

TEST_F(Vote, ReClassifiesEverySampleOnTheLoadedData)
{
    std::vector<std::vector<float>> rows;
    for (uint32_t g = 0; g < 12; ++g) {
        // Genes 0 to 5 lie at 2 or more in class 0 and genes 6 to 11 at -1 or less, while class 1
        // stays between 0.1 and 1, so every gene separates the classes.
        const float lift = g < 6 ? 3.0f - 0.2f * float(g) : -(3.0f - 0.2f * float(g - 6));
        rows.push_back({lift, lift + 1, lift + 0.5f, lift + 0.2f, 0.3f, 1, 0.8f, 0.1f});
    }
    load(rows, {0, 0, 0, 0, 1, 1, 1, 1});
    cmdtatype copy;
    copy = *instcmdta;
    markertype* m = nullptr;
    const uint32_t n = indi.getmarkers(&copy, &m, 2, att2class, nullptr, nullptr);
    ASSERT_GT(n, 0u);
    char success[8];
    double ps[8];
    const double r = indi.evalmarkers(m, n, nullptr, success, 1, 0, ps);
    // The result is more than the bare count of the eight right samples, by at most 1.
    EXPECT_GT(r, 8.0);
    EXPECT_LE(r, 9.0);
    for (uint32_t s = 0; s < 8; ++s) {
        EXPECT_EQ(success[s], 1);
        EXPECT_GT(ps[s], 0.0);
    }
    EXPECT_NE(host.log.find("ClassMarker (re-)classification:\nC0|S1: C0 -> C0\n"), std::string::npos);
    EXPECT_NE(host.log.find("Re-classification accuracy: 8/8 ("), std::string::npos);
    // Sample 8 said to be of class 0, sample 2 of none.
    uint32_t claimed[] = {0, NOCLASS, 0, 0, 1, 1, 1, 0};
    host.log.clear();
    indi.evalmarkers(m, n, claimed, success, 1, 0, ps);
    EXPECT_EQ(success[7], 0);
    EXPECT_NE(host.log.find("C1|S8: C0 -> C1\n"), std::string::npos);
    EXPECT_EQ(host.log.find("S2:"), std::string::npos);
    EXPECT_NE(host.log.find("Re-classification accuracy: 6/7 ("), std::string::npos);
    // Without markers nothing can be classified.
    host.log.clear();
    EXPECT_EQ(indi.evalmarkers(nullptr, 0, nullptr, success, 0, 0, ps), 0.0);
    EXPECT_NE(host.log.find("C0|S1: cannot classify.\n"), std::string::npos);
    EXPECT_EQ(success[0], 0);
    delete[] m;
}

TEST_F(Vote, DoubleMarkingFindsNoMarkers)
{
    load({{1, 2, 3, 4}}, {0, 0, 1, 1});
    char mask[] = {1, 0, 1, 1};
    double votes[2] = {5, 5};
    EXPECT_EQ(indi.doublemarkvote(1, 2, nullptr, mask, votes), -1);
    EXPECT_EQ(mask[1], 0);
    // Both lines come from the one doublemarkvote call, as getstablemarkers has not run yet.
    EXPECT_EQ(shown(), "Obsolete GetMarkers.\nObsolete GetMarkers.\n");
    EXPECT_EQ(votes[0], 0.0);
    markertype* m = nullptr;
    EXPECT_EQ(indi.getstablemarkers(&m, 2, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(m, nullptr);
}

} // namespace
