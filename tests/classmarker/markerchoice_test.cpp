// The choice of marker genes and the reduction of the matrix to them.
#include "cmfixture.h"

#include <cmath>
#include <map>
#include <set>

namespace {

// Checks how getmarkers picks marker genes for classes of samples and cuts the matrix in instcmdta
// down to the picked columns. A test loads a made-up matrix through twoclasses or manyclasses,
// sets quotas such as markersperclass, and calls choose, which leaves the markers in list and
// their number in count. Entry i of list then belongs to column i of the reduced matrix, so a test
// that needs the full matrix again copies it beforehand or loads it anew. Scores are checked
// against getsignoise or against values worked out from the made-up data, and failures are forced
// by making allocations fail.
class Choice : public CMTest {
protected:
    ~Choice() override { delete[] list; }

    // Runs one choice and keeps its result. The list of the previous call is freed here, so a test
    // may call this repeatedly, but must not hold pointers into list across calls.
    uint32_t choose(const uint32_t* cls, uint32_t n, const char* mask = nullptr, const float* target = nullptr)
    {
        delete[] list;
        // Without this, a call that fails before it sets the list would leave a freed pointer,
        // which the destructor would free again.
        list = nullptr;
        count = indi.getmarkers(instcmdta, &list, n, cls, mask, target);
        return count;
    }

    // 30 genes x 10 samples (5 + 5): genes 0-4 higher in class 0 and 5-9 in
    // class 1, by less as the index grows; the others nearly flat.
    void twoclasses()
    {
        std::vector<std::vector<float>> rows(30, std::vector<float>(10));
        for (uint32_t g = 0; g < 30; ++g)
            for (uint32_t k = 0; k < 5; ++k) {
                // Gene 0 gets +10 and gene 4 +6 on the class 0 samples; gene 5 gets -10 and gene 9
                // -6, which makes class 1 the higher one. The spread within a class stays that of
                // 0 to 4, so the score falls strictly with the shift.
                const float shift = g < 5 ? float(10 - g) : g < 10 ? -float(15 - g) : 0.0f;
                rows[g][k] = float(k) + shift;
                // For genes 10 to 29 class 1 holds the same five values in reverse, so the class
                // means differ by at most 0.006 and these genes cannot compete with the first ten.
                rows[g][5 + k] = g < 10 ? float(k) : float(4 - k) + 0.001f * float(g % 7);
            }
        load(rows, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1});
    }

    // `classes` classes of 4 samples; random genes, some higher in one
    // class, in a pair of classes, or in one class of a pair than the other.
    void manyclasses(uint32_t classes, uint32_t ngenes, uint32_t seed)
    {
        std::vector<uint32_t> cls;
        for (uint32_t c = 0; c < classes; ++c)
            cls.insert(cls.end(), 4, c);
        uint32_t x = seed;
        // A fixed generator: the top 24 bits of the state give a number from 0 up to but not
        // including 1. The same arguments therefore load the same matrix again.
        auto unit = [&x]() { return double((x = x * 22695477u + 1) >> 8) / double(1u << 24); };
        std::vector<std::vector<float>> rows(ngenes, std::vector<float>(cls.size()));
        for (uint32_t g = 0; g < ngenes; ++g) {
            // With 5 classes, gene 7 has a = 2 and b = 1, and as 7 % 4 is 3 it is raised in class
            // 2 and lowered in class 1. Where a equals b, as for gene 6, the pair cases shrink to
            // one raised class. Genes with g % 4 of 0 get noise alone.
            const uint32_t a = g % classes, b = (g / classes) % classes;
            const double lift = 1.0 + unit() * 2.0;
            for (uint32_t s = 0; s < cls.size(); ++s) {
                double v = unit() + unit() + unit() - 1.5;
                switch (g % 4) {
                case 1: v += cls[s] == a ? lift : 0.0; break;                  // one class
                case 2: v += cls[s] == a || cls[s] == b ? lift : 0.0; break;   // a pair
                case 3: v += cls[s] == a ? lift : cls[s] == b ? -lift : 0.0; break;  // a over b
                }
                // About one reading in fifty is missing. The value is drawn before this test, so a
                // missing reading does not shift the random numbers of the later ones.
                rows[g][s] = unit() < 0.02 ? NA : float(v);
            }
        }
        load(rows, cls);
    }

    // Owned by the fixture once getmarkers has filled it; null before the first choice and after a
    // failed one.
    markertype* list = nullptr;
    uint32_t count = 0;
};

TEST_F(Choice, TakesTheStrongestGenesOfEachClass)
{
    twoclasses();
    markersperclass = 3;
    ASSERT_EQ(choose(att2class, 2), 6u);
    const uint32_t genesof[] = {0, 1, 2, 5, 6, 7};
    cmdtatype& d = *instcmdta;
    ASSERT_EQ(d.nbrgenes, 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        const markertype& m = list[i];
        EXPECT_EQ(m.thegene, genesof[i]);
        EXPECT_EQ(d.genes[i], genesof[i]);
        EXPECT_EQ(m.classes[0], i < 3 ? 0 : 1);
        EXPECT_EQ(m.classes[1], -1);
        EXPECT_EQ(m.separator, 0);
        EXPECT_EQ(m.negative, 0);
        // The statistics are the sums over the marker's row.
        double sin = 0, sout = 0, qin = 0, qout = 0;
        for (uint32_t s = 0; s < 10; ++s) {
            const double v = d.workvals[s][i];
            // Column i of the reduced matrix must still hold the readings of the gene it came
            // from, not those of gene i.
            EXPECT_EQ(v, objdata[m.thegene]->cmcolumndata[s]);
            const bool in = att2class[s] == uint32_t(m.classes[0]);
            (in ? sin : sout) += v;
            (in ? qin : qout) += v * v;
        }
        EXPECT_EQ(m.nin, 5u);
        EXPECT_EQ(m.nout, 5u);
        EXPECT_NEAR(m.sumin, sin, 1e-12);
        EXPECT_NEAR(m.sumsqout, qout, 1e-12);
        EXPECT_NEAR(m.meanin, sin / 5, 1e-12);
        // The variance divides by the number of samples, 5, and not by 4.
        EXPECT_NEAR(m.varout, qout / 5 - (sout / 5) * (sout / 5), 1e-12);
        EXPECT_NEAR(m.gaussnormin, std::sqrt(2 * M_PI * (qin / 5 - (sin / 5) * (sin / 5))), 1e-12);
        // The values 0 to 4 have variance 2, so the two standard deviations add up to 2 * sqrt(2).
        // Gene 0 scores 10 / 2.83, about 3.54, and gene 5 the same for class 1.
        EXPECT_NEAR(m.signoise, double(i < 3 ? 10 - m.thegene : 15 - m.thegene) / (2 * std::sqrt(2.0)), 1e-9);
    }
}

TEST_F(Choice, EqualScoresGoToTheEarlierGene)
{
    twoclasses();
    // Genes 3 and 4 become copies of gene 1, gene 8 of gene 5.
    for (uint32_t g : {3u, 4u})
        for (uint32_t s = 0; s < 10; ++s)
            instcmdta->workvals[s][g] = instcmdta->workvals[s][1];
    for (uint32_t s = 0; s < 10; ++s)
        instcmdta->workvals[s][8] = instcmdta->workvals[s][5];
    // In class 0 gene 0 leads with a difference of 10, and genes 1, 3 and 4 tie at 9 for the
    // second place, which goes to gene 1. In class 1 genes 5 and 8 tie at 10 and both come before
    // gene 6 at 9.
    markersperclass = 2;
    ASSERT_EQ(choose(att2class, 2), 4u);
    EXPECT_EQ(list[0].thegene, 0u);
    EXPECT_EQ(list[1].thegene, 1u);
    EXPECT_EQ(list[2].thegene, 5u);
    EXPECT_EQ(list[3].thegene, 8u);
}

TEST_F(Choice, KeepsTheScoreAMarkerWasChosenWith)
{
    manyclasses(3, 60, 77);
    // The zeros stand at samples 2 and 10, and the target below is taken from sample 2, so both
    // optional arguments take part in the scores.
    const char mask[] = {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1};
    std::vector<float> target(genes);
    for (uint32_t g = 0; g < genes; ++g)
        target[g] = instcmdta->workvals[2][g];
    cmdtatype full;
    // Copied before the choice, because choose reduces instcmdta. In the copy a gene's column is
    // still its own number, which is why getsignoise below gets m.thegene twice.
    full = *instcmdta;
    ASSERT_GT(choose(att2class, 3, mask, target.data()), 0u);
    std::vector<signed char> set(3);
    for (uint32_t i = 0; i < count; ++i) {
        const markertype& m = list[i];
        for (uint32_t c = 0; c < 3; ++c)
            set[c] = int32_t(c) == m.classes[0] ? 1 : 0;
        markertype st;
        // Compared exactly, not within a tolerance: the stored score must come from the same
        // calculation with the same mask and target.
        EXPECT_EQ(m.signoise, indi.getsignoise(&full, m.thegene, m.thegene, set.data(), st, 3, att2class, mask,
                                               target.data()));
    }
}

TEST_F(Choice, ThreeClassesHaveNoTwoClassMarkers)
{
    manyclasses(3, 60, 5);
    ASSERT_GT(choose(att2class, 3), 0u);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(list[i].classes[1], -1);
        EXPECT_EQ(list[i].separator, 0);
    }
}

TEST_F(Choice, PairsOfClassesAndTheirSeparators)
{
    manyclasses(5, 200, 11);
    markersperclass = 6;
    minmarkersperclass = 2;
    ASSERT_GT(choose(att2class, 5), 0u);
    std::set<uint32_t> singles;
    std::map<std::pair<int, int>, std::set<uint32_t>> twoclass;
    std::map<std::pair<int, int>, int> separators;
    std::map<int, int> perclass;
    for (uint32_t i = 0; i < count; ++i) {
        const markertype& m = list[i];
        EXPECT_EQ(instcmdta->genes[i], m.thegene);
        if (i) {
            // Equal neighbours are allowed, since a gene that marks two classes can appear once
            // for each of them.
            EXPECT_LE(list[i - 1].thegene, m.thegene);
        }
        // Separators are sorted out first because they name two classes as well, and would
        // otherwise be counted as two-class markers and against the class quota.
        if (m.separator)
            ++separators[{m.classes[0], m.classes[1]}];
        else if (m.classes[1] < 0)
            singles.insert(m.thegene), ++perclass[m.classes[0]];
        else
            twoclass[{m.classes[0], m.classes[1]}].insert(m.thegene), ++perclass[m.classes[0]];
    }
    ASSERT_FALSE(twoclass.empty());
    ASSERT_FALSE(separators.empty());
    for (const auto& [c, n] : perclass)
        EXPECT_LE(n, 6) << "class " << c;
    // A two-class gene marks both of its classes, unless the second one's quota was full.
    for (const auto& [pair, genes] : twoclass)
        for (uint32_t g : genes) {
            const auto twin = twoclass.find({pair.second, pair.first});
            if (twin == twoclass.end() || !twin->second.count(g)) {
                EXPECT_EQ(perclass[pair.second], 6) << g;
            }
        }
    for (uint32_t i = 0; i < count; ++i) {
        const markertype& m = list[i];
        if (!m.separator)
            continue;
        EXPECT_TRUE(twoclass.count({m.classes[0], m.classes[1]})) << m.classes[0] << "/" << m.classes[1];
        EXPECT_FALSE(singles.count(m.thegene)) << m.thegene;
        // Scored with classes[0] inside, classes[1] outside, the others ignored.
        std::vector<signed char> set(5, -1);
        // In this set 1 means inside, 0 outside and -1 ignored. The score is read from the reduced
        // matrix, hence column i beside the gene's number.
        set[m.classes[0]] = 1, set[m.classes[1]] = 0;
        markertype st;
        const double s = indi.getsignoise(instcmdta, m.thegene, i, set.data(), st, 5, nullptr, nullptr, nullptr);
        // The list keeps the size of the score, and its sign moves to the negative flag.
        EXPECT_EQ(m.signoise, std::fabs(s));
        EXPECT_EQ(m.negative, s < 0 ? 1 : 0);
    }
    for (const auto& [pair, n] : separators)
        EXPECT_LE(n, 2);

    // Pairs with too few two-class markers keep none, and so no separators.
    minnbr2ndorder0 = 1000;
    // The first choice reduced the matrix, so the same data are loaded again. The limit of 1000
    // just set exceeds the 200 genes, so no pair can reach it.
    manyclasses(5, 200, 11);
    ASSERT_GT(choose(att2class, 5), 0u);
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_TRUE(list[i].classes[1] < 0 && !list[i].separator);
}

TEST_F(Choice, RoomForEverySeparatorThePairsAllow)
{
    // One marker per class, eight separators per pair: more separators than
    // classes times pairs of markers.
    manyclasses(4, 400, 3);
    markersperclass = 1;
    minmarkersperclass = 8;
    ASSERT_GT(choose(att2class, 4), 4u);
    uint32_t separators = 0;
    for (uint32_t i = 0; i < count; ++i)
        separators += list[i].separator ? 1 : 0;
    EXPECT_GT(separators, 0u);
    // One marker for each of 4 classes names at most 4 pairs, and 8 separators for each of those
    // give 4 + 4 * 8 = 36.
    EXPECT_LE(count, 36u);
}

TEST_F(Choice, NormalisedVotingRows)
{
    manyclasses(5, 200, 11);
    normvote = 1;
    ASSERT_GT(choose(att2class, 5), 0u);
    const cmdtatype& d = *instcmdta;
    for (uint32_t s = 0; s < d.nbrmeas; ++s) {
        double sum = 0, sq = 0;
        uint32_t n = 0;
        for (uint32_t i = 0; i < count; ++i)
            if (!list[i].separator && d.workvals[s][i] != NA)
                sum += d.workvals[s][i], sq += double(d.workvals[s][i]) * d.workvals[s][i], ++n;
        // A single value centred on its own mean would be 0, and its square could not sum to 1.
        ASSERT_GT(n, 1u);
        EXPECT_NEAR(sum, 0.0, 1e-5);
        EXPECT_NEAR(sq, 1.0, 1e-5);
    }
}

TEST_F(Choice, WithoutThePairTableOnlyTheClassMarkersAreNormalised)
{
    manyclasses(5, 200, 11);
    normvote = 1;
    cmdtatype full;
    full = *instcmdta;
    // Moves the forced allocation failure one step further each round until the message about the
    // separator pairs is the one shown. The limit of 100 ends the search if that message does not
    // come.
    for (long step = 1;; ++step) {
        // An earlier round may have reduced the matrix, so each round starts from the full copy.
        ASSERT_LT(step, 100);
        *instcmdta = full;
        host.messages.clear();
        kv_failalloc_countdown = step;
        choose(att2class, 5);
        kv_failalloc_countdown = 0;
        if (shown() != "Can't allocate the separator pairs of 5 classes.\n")
            continue;
        // Losing the pair table does not fail the choice: markers and separators are still
        // returned, but the separator columns keep their base values.
        ASSERT_GT(count, 0u);
        uint32_t separators = 0;
        for (uint32_t i = 0; i < count; ++i)
            if (list[i].separator) {
                ++separators;
                for (uint32_t s = 0; s < instcmdta->nbrmeas; ++s)
                    EXPECT_EQ(instcmdta->workvals[s][i], instcmdta->basevals[s][i]);
            }
        EXPECT_GT(separators, 0u);
        break;
    }
}

TEST_F(Choice, FailuresLeaveNothingBehind)
{
    twoclasses();
    markersperclass = 3;
    std::set<std::string> said;
    // Fails a later allocation each round until a choice gets through. The data are not reloaded
    // between rounds, which works because a failed choice must leave the matrix at 30 genes and
    // unmodified.
    for (long step = 1;; ++step) {
        host.messages.clear();
        kv_failalloc_countdown = step;
        const uint32_t n = choose(att2class, 2);
        kv_failalloc_countdown = 0;
        if (n) {
            EXPECT_EQ(n, 6u);
            break;
        }
        ASSERT_EQ(host.messages.size(), 1u) << step;
        said.insert(host.messages[0]);
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(instcmdta->nbrgenes, 30u);
        EXPECT_EQ(instcmdta->modified, 0);
    }
    // With 30 genes, 2 classes and 3 markers a class, the numbers in these messages equal 30 * 2,
    // 3 * 2 and 30.
    EXPECT_TRUE(said.count("Can't allocate 60 sort."));
    EXPECT_TRUE(said.count("Can't allocate 6 markers."));
    EXPECT_TRUE(said.count("Can't allocate 30 gene flags."));
}

TEST_F(Choice, AClassWhoseGenesOthersTookEndsShort)
{
    // Every gene that scores for class 2 scores better for class 0 or 1,
    // which take it first.
    std::vector<std::vector<float>> rows;
    for (uint32_t g = 0; g < 8; ++g) {
        const float l = 0.1f * float(g);
        rows.push_back({10 + l, 11 + l, 12 + l, 0, 1, 2, 7, 8, 9});
        rows.push_back({0, 1, 2, 10 + l, 11 + l, 12 + l, 7, 8, 9});
    }
    load(rows, {0, 0, 0, 1, 1, 1, 2, 2, 2});
    const auto two = inside(3, {2});
    markertype st;
    // Gene 0 averages 8 in class 2 and 6 over the other samples, so it does score for class 2, at
    // about 0.34, but reaches about 1.47 for class 0.
    EXPECT_GT(indi.getsignoise(instcmdta, 0, 0, two.data(), st, 3, nullptr, nullptr, nullptr), 0.0);
    // More than the 16 genes there are, so the choice ends because genes run out and not because a
    // quota is full.
    markersperclass = 20;
    ASSERT_EQ(choose(att2class, 3), 16u);
    std::map<int, int> perclass;
    for (uint32_t i = 0; i < count; ++i)
        ++perclass[list[i].classes[0]];
    EXPECT_EQ(perclass[0], 8);
    EXPECT_EQ(perclass[1], 8);
    EXPECT_EQ(perclass[2], 0);
}

} // namespace
