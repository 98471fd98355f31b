#include "engine/parallel.h"
#include "model/data/dataset.h"
#include "model/data/workdata.h"
#include "model/distance/distance.h"
#include "support/marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <latch>
#include <random>
#include <thread>
#include <vector>

namespace {

using kvtest::M;

struct DistCase {
    const char* what;
    unsigned char normalize, nounknown, arccos;
    std::vector<float> a, b;
    float expected;
};

class Distance : public ::testing::TestWithParam<DistCase> {};

TEST_P(Distance, MatchesTheDefinition)
{
    const DistCase& c = GetParam();
    NORMALIZEDATA = c.normalize;
    nounknownvalues = c.nounknown;
    arccospearson = c.arccos;
    nbrmeasures = uint32_t(c.a.size());
    const uint32_t before = nbrgetdist.load();
    float d = -1.0f;
    getdistbody(d, c.a.data(), c.b.data());
    EXPECT_FLOAT_EQ(d, c.expected) << c.what;
    float back = -1.0f;
    getdistbody(back, c.b.data(), c.a.data());
    EXPECT_EQ(back, d) << c.what << ": the profiles play symmetric roles";
    EXPECT_EQ(nbrgetdist.load(), before + 2);
}

const float s = 1.0f / std::sqrt(2.0f);

INSTANTIATE_TEST_SUITE_P(
    Table, Distance,
    ::testing::Values(
        DistCase{"euclid complete", 0, 1, 0, {0, 0}, {3, 4}, 5.0f},
        DistCase{"euclid complete, missing-value loop", 0, 0, 0, {0, 0}, {3, 4}, 5.0f},
        DistCase{"euclid nothing shared", 0, 0, 0, {1, M}, {M, 2}, M},
        DistCase{"euclid pairwise", 0, 0, 0, {1, M, 3}, {2, 5, 3}, 1.0f},
        DistCase{"arccos identical", 1, 1, 1, {1, 0}, {1, 0}, 0.0f},
        DistCase{"arccos orthogonal", 1, 1, 1, {1, 0}, {0, 1}, 0.5f},
        DistCase{"arccos opposite", 1, 1, 1, {1, 0}, {-1, 0}, 1.0f},
        DistCase{"arccos 45 degrees", 1, 1, 1, {1, 0}, {s, s}, 0.25f},
        DistCase{"linear orthogonal", 1, 1, 0, {1, 0}, {0, 1}, 0.5f},
        DistCase{"linear identical", 1, 1, 0, {1, 0}, {1, 0}, 0.0f},
        DistCase{"linear opposite", 1, 0, 0, {1, 0}, {-1, 0}, 1.0f},
        DistCase{"rounding above 1, arccos", 1, 1, 1, {1.0000001f, 0}, {1.0000001f, 0}, 0.0f},
        DistCase{"rounding above 1, linear", 1, 1, 0, {1.0000001f, 0}, {1.0000001f, 0}, 0.0f},
        DistCase{"no shared value", 1, 0, 1, {1, M}, {M, 1}, 1.0f},
        DistCase{"present only where the other is missing", 1, 0, 1, {0, 1, M}, {1, M, 0}, 1.0f},
        DistCase{"renormalised to the shared dimensions", 1, 0, 1, {0.6f, 0.8f, M}, {0.6f, M, 0.8f}, 0.0f},
        DistCase{"missing only in b", 1, 0, 0, {0.6f, 0.8f}, {1.0f, M}, 0.0f},
        DistCase{"orthogonal with a missing value", 1, 0, 1, {1, 0, M}, {0, 1, M}, 0.5f}));

// Whole lines of correlation distances take a faster arc cosine: over a
// sweep of the dot products a single-precision sum can give (one measure,
// the mean 1, so the dot product is the profile's value), and around -1, 0
// and 1, every value equals the one computed alone.
TEST(DistanceLines, CorrelationValuesAsOneByOne)
{
    std::vector<float> values;
    for (uint32_t bits = 0; bits <= 0x3F800000u; bits += 1021)
        for (float sign : {1.0f, -1.0f}) {
            float v;
            memcpy(&v, &bits, sizeof v);
            values.push_back(sign * v);
        }
    for (float edge : {-1.0f, 0.0f, 1.0f, 0.5f, -0.5f})
        for (float toward : {-2.0f, 2.0f}) {
            float v = edge;
            for (int step = 0; step < 300; ++step, v = std::nextafter(v, toward))
                values.push_back(v);
        }
    constexpr uint32_t panel = 256;
    values.resize((values.size() + panel - 1) / panel * panel, 0.25f);
    std::vector<float*> rows(values.size());
    for (size_t o = 0; o < values.size(); ++o)
        rows[o] = &values[o];
    nbrmeasures = 1;
    NORMALIZEDATA = 1;
    nounknownvalues = 1;
    const float mean = 1.0f;
    for (unsigned char arccos : {1, 0}) {
        arccospearson = arccos;
        std::vector<float> line(values.size(), -1.0f);
        getdistline(line.data(), &mean, rows.data(), uint32_t(values.size()), values.data(), panel);
        for (size_t o = 0; o < values.size(); ++o) {
            float one;
            getdistbody(one, &mean, rows[o]);
            ASSERT_EQ(line[o], one) << "dot product " << values[o] << (arccos ? " (arc cosine)" : " (linear)");
        }
    }
    arccospearson = 1;
    NORMALIZEDATA = 0;
}

// Lines over a column copy whose table misses values in a few genes: the
// genes and means without one take the plain kernel, the others the tests
// (or, under a correlation, the zero-filled copy of the genes that miss
// one); every value is the one a pair alone gives, bit for bit, for every
// distance, however the means and genes mix. The lines of the genes that
// miss a value alone give the same values.
TEST(DistanceLines, MissingValuesOnlyWhereTheyAre)
{
    constexpr uint32_t genes = 700, d = 11;
    std::mt19937 rng(82);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<std::vector<float>> raw(genes, std::vector<float>(d));
    for (uint32_t o = 0; o < genes; ++o) {
        for (float& v : raw[o])
            v = normal(rng);
        // A gene in ten misses a value, some of them two; one misses all
        // but one.
        if (o % 10 == 3)
            raw[o][o % d] = M;
        if (o % 50 == 13)
            raw[o][(o + 4) % d] = M;
    }
    for (uint32_t j = 1; j < d; ++j)
        raw[genes - 1][j] = M;
    // And one misses them all.
    for (uint32_t j = 0; j < d; ++j)
        raw[100][j] = M;
    // As the correlation's preparation leaves them: unit length over the
    // present values.
    std::vector<std::vector<float>> unit = raw;
    for (std::vector<float>& p : unit) {
        double s = 0.0;
        for (float v : p)
            s += v == M ? 0.0 : double(v) * v;
        for (float& v : p)
            v = v == M ? M : float(v / std::sqrt(s));
    }
    nbrmeasures = d;
    nounknownvalues = 0;
    struct form {
        unsigned char normalize, arccos;
        bool unitlength;
    };
    // Small parts too, so that the work threads share the genes out.
    for (const size_t grain : {size_t(0), size_t(16)})
    for (const form f : {form{0, 1, false}, form{1, 1, false}, form{1, 0, false}, form{1, 1, true},
                         form{1, 0, true}}) {
        SCOPED_TRACE(testing::Message() << "normalised " << int(f.normalize) << ", arc cosine " << int(f.arccos)
                                        << ", unit length " << f.unitlength << ", parts of " << grain);
        workgrainlimit = grain;
        std::vector<std::vector<float>>& profiles = f.unitlength ? unit : raw;
        std::vector<float*> rows(genes);
        for (uint32_t o = 0; o < genes; ++o)
            rows[o] = profiles[o].data();
        std::vector<std::vector<float>> means = {profiles[0], profiles[3],  profiles[42], profiles[genes - 1],
                                                 profiles[8], profiles[13], profiles[77]};
        means[2][5] = M;
        setauxcolumns(rows.data(), genes);
        uint32_t stride = 0;
        const float* columns = workcolumns(rows.data(), &stride);
        ASSERT_NE(columns, nullptr);
        // The genes o % 10 == 3 (o % 50 == 13 among them), gene 100 and
        // the last one.
        const columngaps gaps = gapsof(columns);
        ASSERT_EQ(gaps.count, genes / 10 + 2);
        NORMALIZEDATA = f.normalize;
        arccospearson = f.arccos;
        std::vector<std::vector<float>> lines(means.size(), std::vector<float>(genes, -1.0f));
        std::vector<std::vector<float>> gaplines(means.size(), std::vector<float>(gaps.count, -1.0f));
        std::vector<float*> outs, gapouts;
        std::vector<const float*> from;
        for (size_t l = 0; l < means.size(); ++l) {
            outs.push_back(lines[l].data());
            gapouts.push_back(gaplines[l].data());
            from.push_back(means[l].data());
        }
        getdistlines(outs.data(), from.data(), uint32_t(means.size()), rows.data(), genes, columns, stride);
        getgaplines(gapouts.data(), from.data(), uint32_t(means.size()), gaps, gaps.count);
        const auto same = [](float x, float y) {
            uint32_t a, b;
            memcpy(&a, &x, sizeof a);
            memcpy(&b, &y, sizeof b);
            return a == b;
        };
        size_t between = 0;
        for (size_t l = 0; l < means.size(); ++l) {
            for (uint32_t o = 0; o < genes; ++o) {
                float one;
                getdistbody(one, means[l].data(), rows[o]);
                ASSERT_TRUE(same(lines[l][o], one)) << "mean " << l << ", gene " << o << ": " << lines[l][o]
                                                    << " against " << one;
            }
            for (uint32_t i = 0; i < gaps.count; ++i) {
                const float one = lines[l][gaps.genes[i]];
                ASSERT_TRUE(same(gaplines[l][i], one)) << "mean " << l << ", gap gene " << i;
                between += one > 0.0f && one < 1.0f;
            }
        }
        // Unit profiles give correlations strictly inside the range.
        if (f.normalize && f.unitlength) {
            EXPECT_GT(between, means.size() * gaps.count / 2);
        }
        setauxcolumns(nullptr, 0);
        EXPECT_FALSE(gapsof(columns).known);
    }
    workgrainlimit = 0;
    arccospearson = 1;
    NORMALIZEDATA = 0;
}

// The mixture's starting k-means takes the arc cosine for its own distances
// while other jobs go on under the data set's (1 - r) / 2: a form held on
// one thread reaches the parts its loops share out, and no other thread.
TEST(DistanceForm, HeldOnOneThreadOnly)
{
    constexpr uint32_t genes = 4096, panel = 256;
    nbrmeasures = 2;
    NORMALIZEDATA = 1;
    nounknownvalues = 1;
    arccospearson = 0;
    // Every gene at 45 degrees from the mean: arc cosine 0.25, linear 0.1464.
    std::vector<float> columns(size_t(genes) * 2);
    std::vector<std::vector<float>> profiles(genes, {s, s});
    std::vector<float*> rows(genes);
    for (uint32_t o = 0; o < genes; ++o) {
        rows[o] = profiles[o].data();
        columns[size_t(o / panel) * panel * 2 + o % panel] = s;
        columns[size_t(o / panel) * panel * 2 + panel + o % panel] = s;
    }
    const float mean[2] = {1.0f, 0.0f};
    const float linear = float((1.0 - double(s)) / 2.0);
    setworkthreads(4);
    std::latch held(1), measured(1);
    std::vector<float> inside(genes, -1.0f), outside(genes, -1.0f);
    std::thread job([&] {
        const arccosform form(true);
        EXPECT_TRUE(arccosnow());
        held.count_down();
        measured.wait();
        getdistline(inside.data(), mean, rows.data(), genes, columns.data(), panel);
    });
    held.wait();
    // Meanwhile, here, the data set's form.
    EXPECT_FALSE(arccosnow());
    getdistline(outside.data(), mean, rows.data(), genes, columns.data(), panel);
    measured.count_down();
    job.join();
    for (uint32_t o = 0; o < genes; ++o) {
        ASSERT_FLOAT_EQ(inside[o], 0.25f) << o;
        ASSERT_FLOAT_EQ(outside[o], linear) << o;
    }
    EXPECT_EQ(arccospearson, 0) << "the setting itself never changes";
    setworkthreads(0);
    arccospearson = 1;
    NORMALIZEDATA = 0;
}

} // namespace
