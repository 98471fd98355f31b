// The signal-to-noise score of a gene for a class set, on the matrix and on
// the loaded data set.
#include "cmfixture.h"

#include <cmath>

namespace {

using Score = CMTest;

// One call of getsignoise on gene 0: the settings and the sample under test going in, the score
// and the negative flag expected back.
struct scorecase {
    const char* name;
    uint8_t negs;
    float target;       // NA: none given
    bool targetmissing;  // a target vector whose value is missing
    double expected;
    uint8_t negative;
};

TEST_F(Score, InsideAgainstOutsideWithAndWithoutTheSampleUnderTest)
{
    // Gene 0: inside {1, 2, 3} (class 0), outside {5, 6, 7} (class 1).
    load({{1, 2, 3, 5, 6, 7}}, {0, 0, 0, 1, 1, 1});
    // With t = 2 joined to the inside, its variance becomes 18/4 - 4 = 0.5 and A = -4 / (0.7071 +
    // 0.8165) = -2.6254. Joined to the outside, the mean becomes 5 and the variance 3.5, so B = -3
    // / (0.8165 + 1.8708) = -1.1164. Without negatives the larger value counts, with them the
    // larger magnitude, returned positive with the flag set.
    const scorecase cases[] = {
        {"plain", 0, NA, false, -2.449490, 0},
        {"plain, negatives allowed", 1, NA, false, 2.449490, 1},
        {"t = 2: B, as A < B", 0, 2, false, -1.116352, 0},
        {"t = 2, negatives: A, as |A| >= |B|", 1, 2, false, 2.625355, 1},
        {"t missing: the plain score", 0, NA, true, -2.449490, 0},
    };
    const auto set = inside(2, {0});
    for (const scorecase& c : cases) {
        allownegs = c.negs;
        const float t[] = {c.targetmissing ? NA : c.target};
        // A null pointer means no sample under test; a vector holding NA means there is one but
        // its value for this gene is missing. Both must give the plain score.
        const float* target = c.target != NA || c.targetmissing ? t : nullptr;
        markertype st;
        // 7 is neither expected value, so the check below proves that the call itself writes the
        // flag.
        st.negative = 7;
        const double s = indi.getsignoise(instcmdta, 0, 0, set.data(), st, 2, att2class, nullptr, target);
        EXPECT_NEAR(s, c.expected, 5e-7) << c.name;
        EXPECT_EQ(st.negative, c.negative) << c.name;
        // The stored statistics leave out the sample under test: they stay those of three values a
        // side even when t = 2 changes the score.
        EXPECT_EQ(st.nin, 3u);
        EXPECT_DOUBLE_EQ(st.sumin, 6.0);
        EXPECT_DOUBLE_EQ(st.sumsqout, 110.0);
        EXPECT_DOUBLE_EQ(st.meanout, 6.0);
        EXPECT_NEAR(st.varin, 2.0 / 3.0, 1e-12);
        EXPECT_NEAR(st.gaussnormout, std::sqrt(2 * M_PI * 2.0 / 3.0), 1e-12);
    }
}

TEST_F(Score, NeedsHalfOfEachSideAndSomeSpread)
{
    // Inside: 6 samples of class 0; outside: 4 of class 1.
    load({
             {1, 2, NA, NA, NA, 4, 5, 6, 7, 9},   // 3 of 6 missing: scored
             {1, NA, NA, NA, NA, 4, 5, 6, 7, 9},  // 4 of 6 missing
             {4, 4, 4, 4, 4, 4, 5, 6, 7, 9},      // no spread inside
             {1, 2, 3, 4, 5, 6, 7, 7, 7, 7},      // no spread outside
         },
         {0, 0, 0, 0, 0, 0, 1, 1, 1, 1});
    const auto set = inside(2, {0});
    markertype st;
    // The inside mean 7/3 lies below the outside mean 6.75, which makes the plain score about
    // -1.62; the magnitude is compared so that the sign does not matter.
    EXPECT_GT(std::fabs(indi.getsignoise(instcmdta, 0, 0, set.data(), st, 2, nullptr, nullptr, nullptr)), 0.5);
    EXPECT_EQ(st.nin, 3u);
    EXPECT_EQ(indi.getsignoise(instcmdta, 1, 1, set.data(), st, 2, nullptr, nullptr, nullptr), -1.0);
    // The marker is reused from gene 0, whose inside sum was 7, so zeros here show that a side
    // with too few values is cleared and not left over.
    EXPECT_EQ(st.sumin, 0.0);
    EXPECT_EQ(st.sumsqout, 0.0);
    EXPECT_EQ(st.varin, 0.0);
    EXPECT_EQ(indi.getsignoise(instcmdta, 2, 2, set.data(), st, 2, nullptr, nullptr, nullptr), -1.0);
    EXPECT_EQ(indi.getsignoise(instcmdta, 3, 3, set.data(), st, 2, nullptr, nullptr, nullptr), -1.0);
    EXPECT_EQ(st.meanin, 3.5);  // the inside side was stored before the outside failed
    // The mask leaves too few present values inside; ignored classes count nowhere.
    const char mask[] = {0, 1, 1, 1, 1, 0, 1, 1, 1, 1};
    // Of the four inside samples the mask keeps, only the second has a value: 1 of 4 is under
    // half.
    EXPECT_EQ(indi.getsignoise(instcmdta, 0, 0, set.data(), st, 2, nullptr, mask, nullptr), -1.0);
    const signed char ignored[] = {-1, 0};
    // Class 0 is ignored and class 1 is outside, which leaves the inside empty.
    EXPECT_EQ(indi.getsignoise(instcmdta, 0, 0, ignored, st, 2, nullptr, nullptr, nullptr), -1.0);
}

TEST_F(Score, FindsTheRowOfAGeneAndRefusesAGeneNotKept)
{
    load({{1, 2, 3, 5, 6, 7}, {1, 2, 3, 7, 8, 9}, {3, 2, 1, 0, 0, 1}}, {0, 0, 0, 1, 1, 1});
    const auto set = inside(2, {0});
    markertype st;
    const double direct = indi.getsignoise(instcmdta, 1, 1, set.data(), st, 2, nullptr, nullptr, nullptr);
    EXPECT_EQ(host.log, "");
    // Row 2 holds another gene. The mismatch is logged, the right row is searched for, and the
    // score comes out the same.
    EXPECT_EQ(indi.getsignoise(instcmdta, 1, 2, set.data(), st, 2, nullptr, nullptr, nullptr), direct);
    EXPECT_EQ(host.log, "Bad index lookup in data.\n");
    const uint32_t keep[] = {0, 2};
    instcmdta->keepobjs(keep, 2);
    host.log.clear();
    st.sumin = 42.0;
    EXPECT_EQ(indi.getsignoise(instcmdta, 1, NOROW, set.data(), st, 2, nullptr, nullptr, nullptr), -1.0);
    EXPECT_EQ(host.log, "Obj search in modified data.\n");
    // A gene that is not found returns before the marker is touched.
    EXPECT_EQ(st.sumin, 42.0);
    EXPECT_GT(indi.getsignoise(instcmdta, 2, NOROW, set.data(), st, 2, nullptr, nullptr, nullptr), 0.0);
    // Gene 2 is the second of the two kept genes, hence row 1.
    EXPECT_NE(indi.getsignoise(instcmdta, 2, 1, set.data(), st, 2, nullptr, nullptr, nullptr), -1.0);
}

// Random values with a few missing, 3 classes of 4, 4 and 5 samples.
void randomdata(std::vector<std::vector<float>>& rows, std::vector<uint32_t>& classes)
{
    classes = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2};
    // A fixed seed gives the same matrix in every run.
    uint32_t x = 12345;
    auto next = [&x]() { return (x = x * 22695477u + 1) >> 8; };
    rows.assign(12, std::vector<float>(classes.size()));
    // About one value in 17 is missing; the others lie between -4 and 4 in steps of 1/250.
    for (auto& r : rows)
        for (float& v : r)
            v = next() % 17 == 0 ? NA : float(int(next() % 2001) - 1000) / 250.0f;
}

TEST_F(Score, LoadedDataAgreesWithTheMatrix)
{
    std::vector<std::vector<float>> rows;
    std::vector<uint32_t> classes;
    randomdata(rows, classes);
    load(rows, classes);
    std::vector<uint32_t> moved(classes);
    // Sample 3 goes from class 0 to class 1 and sample 9 belongs to no class, so cached and
    // freshly counted classes both occur.
    moved[3] = 1, moved[9] = NOCLASS, moved[12] = 3;  // a new fourth class
    const char mask[] = {1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1};
    std::vector<float> target(genes);
    for (uint32_t g = 0; g < genes; ++g)
        target[g] = float(g) / 4.0f - 1.0f;
    // Per class: 1 is inside, 0 outside, -1 ignored. The fourth entry matters only with the moved
    // classes.
    const signed char sets[][4] = {{1, 0, 0, 0}, {0, 1, 1, 0}, {1, -1, 0, 0}, {0, 0, 1, 1}};
    int scored = 0;
    const uint32_t* classarrays[] = {nullptr, moved.data()};
    const char* masks[] = {nullptr, mask};
    const float* targets[] = {nullptr, target.data()};
    for (const uint32_t* cls : classarrays)
        for (const char* m : masks)
            for (const float* t : targets)
                for (const auto& set : sets)
                    for (uint32_t g = 0; g < genes; ++g) {
                        // The class count must match the class array in use, as the moved one also
                        // holds class 3.
                        const uint32_t n = cls ? 4 : nbrclasses;
                        markertype a, b;
                        const double x = indi.getsignoise(instcmdta, g, g, set, a, n, cls, m, t);
                        const double y = indi.getsignoise(g, set, b, n, cls, m, t);
                        ASSERT_NEAR(x, y, 1e-12) << "gene " << g;
                        EXPECT_NEAR(a.sumsqout, b.sumsqout, 1e-12);
                        EXPECT_EQ(a.nout, b.nout);
                        scored += x != -1.0;
                    }
    // The loops make 2 * 2 * 2 * 4 * 12 = 384 comparisons. Two refusals of -1.0 also agree, so
    // enough genes must really be scored.
    EXPECT_GT(scored, 200);
}

TEST_F(Score, LoadedDataTakesUntouchedClassesFromTheCache)
{
    load({{1, 2, 3, 5, 6, 7, 2, 4}}, {0, 0, 0, 1, 1, 1, 2, 2});
    const auto set = inside(3, {0});
    markertype st;
    // A stale cache entry shows where the cache is read.
    genestats(0)[1].sum += 3.0;
    indi.getsignoise(0, set.data(), st, 3, nullptr, nullptr, nullptr);
    // Classes 1 and 2 sum to 18 + 6 = 24; the extra 3 can only come from the cache.
    EXPECT_DOUBLE_EQ(st.sumout, 24.0 + 3.0);
    // A masked sample of class 1 makes it count afresh; class 2 still cached.
    genestats(0)[2].sumsq += 1.0;
    const char mask[] = {1, 1, 1, 1, 1, 0, 1, 1};
    indi.getsignoise(0, set.data(), st, 3, nullptr, mask, nullptr);
    // Without the masked 7, class 1 sums to 5 + 6 = 11, and the stale 3 is gone because the cache
    // entry was not read.
    EXPECT_DOUBLE_EQ(st.sumout, 11.0 + 6.0);
    EXPECT_DOUBLE_EQ(st.sumsqout, 61.0 + 20.0 + 1.0);
    // A sample moved from class 2 to class 1 touches both.
    uint32_t moved[] = {0, 0, 0, 1, 1, 1, 1, 2};
    indi.getsignoise(0, set.data(), st, 3, moved, nullptr, nullptr);
    // The moved value 2 gives class 1 a square sum of 114 and leaves class 2 with 16. The total of
    // 130 lacks the stale 1, so class 2 was recounted too.
    EXPECT_DOUBLE_EQ(st.sumsqout, 110.0 + 20.0);
    // A rejected gene cannot be scored.
    objdata[0]->filterreason = 1;
    EXPECT_EQ(indi.getsignoise(0, set.data(), st, 3, nullptr, nullptr, nullptr), -1.0);
}

} // namespace
