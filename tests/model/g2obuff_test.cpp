// The cluster-to-gene cache and the distance lines it is filled with.
#include "clusterfixture.h"
#include "model/distance/distance.h"
#include "model/distance/g2obuff.h"

#include <cstring>

namespace {

// The pool is one line short of the number of clusters, so a third request meets a full pool. The
// tests drive the cache directly and use the individual x for the clusters and for reference
// distances.
class Cache : public ClusterTest {
protected:
    // Nine genes, clusters {0,1,2} {3,4,5} {6,7,8}, a pool of two lines.
    void SetUp() override
    {
        // The asserts at the end of this set-up stop a test before its body if the cache is null
        // or the pool has another size than the tests count on.
        load(clustereddata(9, 4, 3, 11), 3, "PARg2obuff 2\n");
        x = &member(0);
        x->acquirethreaddata();
        place(*x, {{0, 3, 6}, {1, 4, 7}, {2, 5, 8}});
        g2o = x->g2obuff;
        ASSERT_NE(g2o, nullptr);
        ASSERT_EQ(g2o->poolsize, 2u);
    }
    // The cache is addressed by group number, not by position in the list given to place, so the
    // tests translate positions first.
    uint32_t number(uint32_t pos) const { return x->groupat(pos).grpnumber; }
    // The line holds the cluster's distances to every gene.
    void expectvalues(const float* line, uint32_t g) const
    {
        // The reference value is rounded to float before the exact comparison, because the line
        // stores floats.
        for (uint32_t o = 0; o < x->nbrobj; ++o)
            EXPECT_EQ(line[o], float(x->g2ovalue(g, o))) << "gene " << o;
    }
    chipindi* x = nullptr;
    G2Obuff* g2o = nullptr;
};

TEST_F(Cache, PoolSmallerThanTheClusters)
{
    // Two requests use up the pool. The third gets null when the last argument is 0, as no line is
    // taken from another cluster; with 1 it is computed into defaultline, which lies outside the
    // pool.
    const float* a = g2o->CG2Oniceline(number(0), x, 0);
    const float* b = g2o->CG2Oniceline(number(1), x, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(g2o->CG2Oniceline(number(2), x, 0), nullptr);
    const float* forced = g2o->CG2Oniceline(number(2), x, 1);
    EXPECT_EQ(forced, g2o->defaultline);
    expectvalues(forced, number(2));
    // Checking the first line after the forced request shows that the forced computation did not
    // overwrite a pooled line.
    expectvalues(a, number(0));
    EXPECT_EQ(g2o->CG2Oget(number(1), 4, x), b[4]);
}

TEST_F(Cache, InvalidationGivesTheLineBackUntouched)
{
    // The values and the lineused table are copied because the calls below work on the same
    // memory. The first two invalidations must change nothing: cluster 1 was never requested, and
    // g2o->size is one past the last valid number.
    float* a = g2o->CG2Oniceline(number(0), x, 0);
    std::vector<float> before(a, a + x->nbrobj);
    const std::vector<int32_t> used(g2o->lineused, g2o->lineused + g2o->size);
    g2o->CG2Oinvalid(number(1));  // no line
    g2o->CG2Oinvalid(g2o->size);  // beyond the cache
    EXPECT_EQ(std::vector<int32_t>(g2o->lineused, g2o->lineused + g2o->size), used);
    EXPECT_EQ(g2o->lineof(number(0)), a);

    g2o->CG2Oinvalid(number(0));
    EXPECT_EQ(g2o->lineof(number(0)), nullptr);
    // CG2Olineset hands out a line without computing it. That is why the old values of cluster 0
    // can still be seen in it, and why a caller must not take them for the distances of cluster 1.
    float* reused = g2o->CG2Olineset(number(1));
    EXPECT_EQ(reused, a);
    EXPECT_EQ(std::vector<float>(reused, reused + x->nbrobj), before);
}

TEST_F(Cache, NoLineForALoneMemberUnlessForced)
{
    // The pool is still free here, so the null for the cluster {0} comes from its size alone. The
    // pair {1, 2} does get a line.
    place(*x, {{0}, {1, 2}});
    EXPECT_EQ(g2o->CG2Oniceline(number(0), x, 0), nullptr);
    EXPECT_EQ(g2o->CG2Oniceline(number(0), x, 1), g2o->defaultline);
    EXPECT_NE(g2o->CG2Oniceline(number(1), x, 0), nullptr);
}

TEST_F(Cache, MarkedEntriesAloneAreRecomputed)
{
    // The two right values are saved first, then the whole line is overwritten with -7. An entry
    // that is recomputed loses the -7, one that is merely returned keeps it.
    float* a = g2o->CG2Oniceline(number(0), x, 0);
    const float right2 = a[2], right5 = a[5];
    for (uint32_t o = 0; o < x->nbrobj; ++o)
        a[o] = -7.0f;
    const uint32_t genes[] = {2, 5};
    g2o->CG2Oinvalidobjs(genes, 2);
    EXPECT_EQ(a[2], MISSINGVALUE);
    // CG2Oinvalidobjs only marks the entries as missing. This next request returns the same line
    // and fills in the marked entries, 2 and 5.
    EXPECT_EQ(g2o->CG2Oniceline(number(0), x, 0), a);
    EXPECT_EQ(a[2], right2);
    EXPECT_EQ(a[5], right5);
    for (uint32_t o : {0u, 1u, 3u, 4u, 6u, 7u, 8u})
        EXPECT_EQ(a[o], -7.0f) << o;
}

TEST_F(Cache, MovesGiveBothLinesBack)
{
    g2o->CG2Oniceline(number(0), x, 0);
    g2o->CG2Oniceline(number(1), x, 0);
    const uint32_t a = number(0), b = number(1);
    // Gene 0 leaves cluster a for cluster b. Both member sets change, so both lines would hold
    // outdated distances.
    x->grouptab[b].put(0);
    EXPECT_EQ(g2o->lineof(a), nullptr);
    EXPECT_EQ(g2o->lineof(b), nullptr);
    // Binding another individual to the thread drops every line.
    g2o->CG2Oniceline(a, x, 0);
    chipindi& y = member(1);
    y.acquirethreaddata();
    EXPECT_EQ(g2o->lineof(a), nullptr);
}

TEST_F(Cache, AnUndoneTrialKeepsOnlyTheLinesOfUntouchedClusters)
{
    // The order matters: copy the state, call marklines, make the trial move, then restore. The
    // lines of a and b exist before the mark.
    chipindi& saved = *x->scratchindi();
    for (uint32_t p = 0; p < 2; ++p)
        g2o->CG2Oniceline(number(p), x, 0);
    const uint32_t a = number(0), b = number(1), c = number(2);
    const float* kept = g2o->lineof(b);
    saved = *x;
    x->marklines();
    x->grouptab[a].put(2);  // a and c change; b does not
    // This line is computed for the trial members 0, 2, 3 and 6. After the restore the cluster is
    // {0, 3, 6} again, so the line must go although it was right during the trial.
    g2o->CG2Oniceline(a, x, 0);
    x->restorefrom(saved);
    EXPECT_EQ(g2o->lineof(a), nullptr);
    EXPECT_EQ(g2o->lineof(c), nullptr);
    ASSERT_EQ(g2o->lineof(b), kept);
    expectvalues(kept, b);
    // A copy into the individual holding the cache gives every line back.
    *x = saved;
    EXPECT_EQ(g2o->lineof(b), nullptr);
}

// ---- Distance lines ----------------------------------------------------------------

struct CacheLineCase {
    // Used in failure messages and, with blanks replaced, as the name of the test.
    const char* what;
    const char* params;
    double missing;  // share of missing cells
};

class DistanceLines : public ClusterTest, public ::testing::WithParamInterface<CacheLineCase> {};

// A line computed over the column copy equals getdistbody gene by gene, bit
// for bit, for every distance and with or without missing values.
TEST_P(DistanceLines, SameValuesAsOneByOne)
{
    const CacheLineCase& c = GetParam();
    load(clustereddata(700, 13, 4, 5, 0.6, c.missing), 4, c.params);
    uint32_t stride = 0;
    const float* columns = workcolumns(instwrkdata, &stride);
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(nounknownvalues, c.missing == 0.0 ? 1 : 0);
    const uint32_t n = inst().NBROBJ;
    // The gene count is read back from the instance, and this check makes sure enough of the 700
    // generated genes are left for long lines.
    ASSERT_GT(n, 600u);
    std::vector<float> line(n);
    for (uint32_t m : {0u, 17u, n - 1}) {
        getdistline(line.data(), instwrkdata[m], instwrkdata, n, columns, stride);
        for (uint32_t o = 0; o < n; ++o) {
            float one;
            getdistbody(one, instwrkdata[m], instwrkdata[o]);
            // memcmp compares the bits, so 0 and -0 count as different, and a not-a-number equals
            // itself if its bits agree; == would do neither.
            ASSERT_EQ(memcmp(&one, &line[o], sizeof one), 0) << c.what << " mean " << m << " gene " << o;
        }
    }
    // Several lines at once, one of them from a mean with a missing dimension.
    std::vector<float> mean(instwrkdata[3], instwrkdata[3] + nbrmeasures);
    // The gap is made in a copy, so the working data stay as loaded. It tests a mean with a
    // missing dimension even where the genes have none and nounknownvalues is 1.
    mean[1] = MISSINGVALUE;
    std::vector<std::vector<float>> lines(11, std::vector<float>(n));
    std::vector<float*> outs;
    std::vector<const float*> means;
    for (uint32_t l = 0; l < 11; ++l) {
        outs.push_back(lines[l].data());
        means.push_back(l == 5 ? mean.data() : instwrkdata[l * 7]);
    }
    getdistlines(outs.data(), means.data(), 11, instwrkdata, n, columns, stride);
    for (uint32_t l = 0; l < 11; ++l)
        for (uint32_t o = 0; o < n; ++o) {
            float one;
            getdistbody(one, means[l], instwrkdata[o]);
            ASSERT_EQ(memcmp(&one, &lines[l][o], sizeof one), 0) << c.what << " line " << l << " gene " << o;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Cache, DistanceLines,
    ::testing::Values(CacheLineCase{"pearson", "", 0.0}, CacheLineCase{"pearson with NAs", "", 0.05},
                      CacheLineCase{"correlation", "PARdisttype Correlation (standard)\nPARarccos No\n", 0.0},
                      CacheLineCase{"correlation with NAs", "PARdisttype Correlation (standard)\n", 0.05},
                      CacheLineCase{"euclidean", "PARdisttype Euclidean distance\n", 0.0},
                      CacheLineCase{"euclidean with NAs", "PARdisttype Euclidean distance\n", 0.3}),
    [](const auto& info) {
        // Test names may not contain blanks, so "pearson with NAs" becomes "pearson_with_NAs".
        std::string n = info.param.what;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

} // namespace
