// A run filter's thresholds as a project writes them and as it reads them
// back: the same value, and from a file of six decimals every value those
// decimals may stand for; a run's kept rows against its data, with such
// thresholds, taken or refused in bounded work.
#include "cmfixture.h"

#include "classmarker/keptsearch.h"
#include "classmarker/keptrows.h"
#include "classmarker/ks3instance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {

std::string sixdecimals(float v)
{
    char t[64];
    snprintf(t, sizeof t, "%f", double(v));
    return t;
}

// As the project reader takes a number: a double rounded to single precision.
float readback(const std::string& text) { return float(strtod(text.c_str(), nullptr)); }

TEST(ThresholdText, SixDecimalsWhereTheyReadBackElseEnoughDigits)
{
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {1000000.0f, "1000000.000000"}, {-1000000.0f, "-1000000.000000"}, {16000.0f, "16000.000000"},
        {20.0f, "20.000000"},           {0.0f, "0.000000"},               {2.5f, "2.500000"},
        {0.1f, "0.100000"},             {1e-5f, "0.000010"},              {1e30f, "1.00000002e+30"},
        {1.5e-6f, "1.50000005e-06"},    {1e-10f, "1.00000001e-10"},       {0.1234567f, "0.123456702"},
        {-4.5e-7f, "-4.49999987e-07"},
        // From 1e9 on in significant digits, not as dozens of digits nobody typed.
        {999999936.0f, "999999936.000000"}, {1e9f, "1e+09"}, {3.40282347e38f, "3.40282347e+38"},
        {-3.40282347e38f, "-3.40282347e+38"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cmthresholdtext(c.value), c.text);
        EXPECT_EQ(readback(c.text), c.value);
    }
    // Floats of every size read back as themselves, in six decimals whenever those do.
    uint32_t bits = 12345;
    for (int i = 0; i < 200000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float v;
        memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v))
            continue;
        const std::string text = cmthresholdtext(v);
        ASSERT_EQ(readback(text), v) << text;
        if (readback(sixdecimals(v)) == v && std::fabs(v) < 1e9f) {
            ASSERT_EQ(text, sixdecimals(v));
        }
    }
}

TEST(ThresholdText, ASixDecimalTextStandsForEveryValueWrittenSo)
{
    const auto below = [](float v) { return std::nextafter(v, -INFINITY); };
    const auto above = [](float v) { return std::nextafter(v, INFINITY); };
    const struct {
        const char* text;
        float lo, hi;  // not a number: only that the ends are those of the text
    } cases[] = {
        {"0.000002", 1.5e-6f, 2.5e-6f},
        {"0.000000", 0.0f, 5e-7f},
        {"-0.000000", -5e-7f, -0.0f},
        {"0.500000", NAN, NAN},
        {"0.000002\r", 1.5e-6f, 2.5e-6f},
        // Only one value is written so, or the text is not of six decimals.
        {"100.000000", 100.0f, 100.0f},
        {"1.50000005e-06", 1.5e-6f, 1.5e-6f},
        {"0.0000020", 2e-6f, 2e-6f},
        {"2", 2.0f, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const float value = readback(c.text);
        const cmkeptthreshold t = cmthresholdspan(c.text, value);
        EXPECT_EQ(t.value, value);
        if (!std::isnan(c.lo)) {
            EXPECT_EQ(t.lo, c.lo);
            EXPECT_EQ(t.hi, c.hi);
        }
        if (t.lo != t.hi) {
            const std::string six = sixdecimals(value);
            EXPECT_EQ(sixdecimals(t.lo), six);
            EXPECT_EQ(sixdecimals(t.hi), six);
            EXPECT_NE(sixdecimals(below(t.lo)), six);
            EXPECT_NE(sixdecimals(above(t.hi)), six);
        }
    }
}

} // namespace

// A run's kept rows against its data, in files whose thresholds earlier
// versions kept to six decimals.
namespace {

// Expression levels as an array writes them (2.8 to 14, a tenth of the genes
// higher in the first half of the samples, a tenth in the second), times
// `scale`; one reading in `missing` is missing.
std::vector<std::vector<float>> levels(uint32_t genes, uint32_t samples, double scale, uint32_t missing = 0)
{
    std::vector<std::vector<float>> rows(genes, std::vector<float>(samples));
    uint32_t seed = 20240611;
    const auto unit = [&seed]() { return double((seed = seed * 1664525u + 1013904223u) >> 8) / double(1u << 24); };
    for (uint32_t g = 0; g < genes; ++g) {
        const double base = 2.8 + 9.0 * unit();
        for (uint32_t s = 0; s < samples; ++s) {
            const bool lifted = (g % 10 == 0 && s < samples / 2) || (g % 10 == 1 && s >= samples / 2);
            const double v = base + 1.5 * (unit() + unit() - 1.0) + (lifted ? 2.0 : 0.0);
            rows[g][s] = missing && (g * samples + s) % missing == 7 ? NA : float(scale * std::max(v, 2.8));
        }
    }
    return rows;
}

class KeptRows : public CMTest {
protected:
    ~KeptRows() override { pearsonview = 1; }
    // Samples A|s0 ... and B|s.. in two halves.
    void readings(const std::vector<std::vector<float>>& rows)
    {
        std::vector<std::string> names;
        for (uint32_t s = 0; s < rows[0].size(); ++s)
            names.push_back((s < rows[0].size() / 2 ? "A|s" : "B|s") + std::to_string(s));
        ASSERT_TRUE(putreadings(rows, names));
        inst.setobjcount(uint32_t(rows.size()));
    }
    const float* reading(uint32_t g) const { return objdata[g]->origdata; }
    float& reading(uint32_t g, uint32_t s) { return objdata[g]->origdata[s]; }
    // A value the readings take at the given share of them, in order.
    float quantile(double q) const
    {
        std::vector<float> all;
        for (uint32_t g = 0; g < inst.objcount(); ++g)
            for (uint32_t s = 0; s < nbrmeasures; ++s)
                if (reading(g)[s] != NA)
                    all.push_back(reading(g)[s]);
        const auto at = all.begin() + long(q * double(all.size() - 1));
        std::nth_element(all.begin(), at, all.end());
        return *at;
    }
    std::set<uint32_t> passing(const cmfilter& f) const
    {
        std::set<uint32_t> out;
        for (uint32_t g = 0; g < inst.objcount(); ++g)
            if (cmrejection(reading(g), nbrmeasures, f) == 0)
                out.insert(g);
        return out;
    }
    // The rows a filter pass makes of `genes`, in the view asked for.
    std::vector<float> viewed(const cmfilter& f, const std::vector<uint32_t>& genes, bool pearson) const
    {
        std::vector<uint8_t> usable;
        const std::vector<float> w = inst.standardisedrows(f, genes, usable);
        std::vector<float> out(w.size());
        for (size_t m = 0; m < genes.size(); ++m)
            cmviewrow(&w[m * nbrmeasures], nbrmeasures, usable.data(), pearson, &out[m * nbrmeasures]);
        return out;
    }
    // A run with the filter f, K markers (those most apart between the
    // halves, and every so many of the rest) and the rows they keep, as a
    // file of an earlier version holds it: each threshold in six decimals.
    cmkeptrun earlier(const cmfilter& f, size_t K, bool pearson)
    {
        std::vector<std::pair<double, uint32_t>> apart;
        const std::set<uint32_t> pass = passing(f);
        for (const uint32_t g : pass) {
            double d = 0;
            for (uint32_t s = 0; s < nbrmeasures; ++s)
                d += reading(g)[s] == NA ? 0.0 : (s < nbrmeasures / 2 ? 1.0 : -1.0) * reading(g)[s];
            apart.push_back({-std::fabs(d), g});
        }
        std::sort(apart.begin(), apart.end());
        cmkeptrun run;
        for (size_t i = 0; i < apart.size() && run.genes.size() < K; i += run.genes.size() < K / 2 ? 1 : 7)
            run.genes.push_back(apart[i].second);
        rows = viewed(f, run.genes, pearson);
        run.rows = rows.data();
        const auto six = [](float v) {
            char t[64];
            snprintf(t, sizeof t, "%f", double(v));
            return cmthresholdspan(t, float(strtod(t, nullptr)));
        };
        run.floor = six(f.floor), run.ceiling = six(f.ceiling), run.mindiff = six(f.mindiff);
        run.minratio = six(f.minratio);
        run.log = f.log, run.allownas = f.allownas;
        run.validgenes = int32_t(pass.size());
        return run;
    }
    ks3instance inst;
    std::vector<float> rows;
};

// The rows of the markers, made from the columns' sums for any filter of a
// box of thresholds, are those a filter pass makes, and the genes that pass
// are the same, for every view, with a logarithm or not, missing values
// allowed or not, over boxes that clip many readings; the rows move with
// floor and ceiling as their slopes say.
TEST_F(KeptRows, RowsFromTheColumnsSumsAreThoseOfAFilterPass)
{
    readings(levels(400, 12, 1e-5, 53));
    const struct {
        const char* what;
        bool log, allownas;
        float floor[2], ceiling[2], mindiff[2], minratio[2];
    } cases[] = {
        {"floor and ceiling", false, true, {3.5e-5f, 4.5e-5f}, {1.1e-4f, 1.2e-4f}, {0, 0}, {0, 0}},
        {"logarithm, missing values refused", true, false, {3.5e-5f, 4.5e-5f}, {1.1e-4f, 1.2e-4f}, {0, 0}, {0, 0}},
        {"differences and ratios", false, true, {3e-5f, 3.1e-5f}, {1.3e-4f, 1.4e-4f}, {1e-5f, 3e-5f}, {1.2f, 1.6f}},
        {"floor and ceiling ranges that meet", true, true, {1e-7f, 6e-5f}, {5e-5f, 1.3e-4f}, {0, 0}, {0, 0}},
    };
    uint32_t seed = 5;
    const auto within = [&seed](const float* r) {
        seed = seed * 1664525u + 1013904223u;
        return r[0] + (r[1] - r[0]) * float(double(seed >> 8) / double(1u << 24));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cmkeptrun run;
        run.log = c.log, run.allownas = c.allownas;
        for (uint32_t g = 0; g < 400; g += 9)
            run.genes.push_back(g);
        keptbox box;
        const float* spans[] = {c.floor, c.ceiling, c.mindiff, c.minratio};
        for (int t = 0; t < keptthresholds; ++t)
            box.lo[t] = spans[t][0], box.hi[t] = spans[t][1];
        cmkeptwork work;
        const keptcolumns model(inst, run, box, work);
        ASSERT_TRUE(model.usable());
        for (int i = 0; i < 12; ++i) {
            const cmfilter f{within(c.floor), within(c.ceiling), within(c.mindiff), within(c.minratio), c.log,
                             c.allownas};
            if (f.lowest() > f.ceiling)
                continue;
            const std::set<uint32_t> pass = passing(f);
            EXPECT_EQ(model.passing(f), int64_t(pass.size()));
            for (uint32_t g = 0; g < 400; ++g)
                ASSERT_EQ(model.passes(g, f), pass.count(g) == 1) << g;
            for (const bool pearson : {false, true}) {
                std::vector<float> made;
                std::vector<double> slopes;
                ASSERT_TRUE(model.rows(f, pearson, made, nullptr, &slopes));
                const std::vector<float> pass2 = viewed(f, run.genes, pearson);
                for (size_t k = 0; k < made.size(); ++k)
                    ASSERT_LE(std::fabs(keptmisfit(pass2[k], made[k])), 1e-3) << k << " " << pass2[k] << " " << made[k];
                // How the rows move with the clipped readings' value: as
                // they do when floor or ceiling moves an eighth of the way to the next
                // reading, the genes held.
                for (const int t : {keptfloor, keptceiling}) {
                    const float at = t == keptfloor ? f.lowest() : f.ceiling;
                    float next = 1e30f;
                    bool tie = false;
                    for (uint32_t g = 0; g < 400; ++g)
                        for (uint32_t s = 0; s < 12; ++s) {
                            tie |= reading(g)[s] == at;
                            if (reading(g)[s] > at && reading(g)[s] < next)
                                next = reading(g)[s];
                        }
                    // A reading at the threshold itself: the rows turn there.
                    if (tie)
                        continue;
                    cmfilter moved = f;
                    thresholdof(moved, t) = at + (next - at) / 8;
                    const double dy = c.log ? double(logf(thresholdof(moved, t))) - double(logf(at))
                                            : double(thresholdof(moved, t)) - double(at);
                    std::vector<float> after;
                    ASSERT_TRUE(model.rows(moved, pearson, after, &f));
                    for (size_t k = 0; k < made.size(); ++k) {
                        if (made[k] == NA)
                            continue;
                        const double expected = slopes[size_t(t == keptceiling) * made.size() + k] * dy;
                        ASSERT_NEAR(double(after[k]) - double(made[k]), expected, 1e-2 * std::fabs(expected) + 2e-6)
                            << (t == keptfloor ? "floor " : "ceiling ") << k;
                    }
                }
            }
        }
    }
}

// Where the floor starts to clip a marker's reading (a cut between pieces):
// the rows' slopes jump there, from the float below to the cut, and not
// from the cut to the float above.
TEST_F(KeptRows, TheFloorsCutsLieWhereItStartsToClipAMarkersReading)
{
    readings(levels(200, 12, 1e-5));
    cmkeptrun run;
    run.genes = {0, 10, 21, 33};
    const keptbox box{{4e-5f, 1e6f, 0, 0}, {6e-5f, 1e6f, 0, 0}};
    cmkeptwork work;
    const keptcolumns model(inst, run, box, work);
    // The rows' slopes with the floor's clipped readings, the floor at rank k.
    const auto slopes = [&](uint32_t k) {
        std::vector<float> made;
        std::vector<double> out;
        EXPECT_TRUE(model.rows(keptat({0, 1e6f, 0, 0, false, true}, keptfloor, k), true, made, nullptr, &out));
        out.resize(made.size());
        return out;
    };
    const auto apart = [](const std::vector<double>& x, const std::vector<double>& y) {
        double d = 0;
        for (size_t i = 0; i < x.size(); ++i)
            d = std::max(d, std::fabs(x[i] - y[i]) / (std::fabs(x[i]) + std::fabs(y[i]) + 1e-30));
        return d;
    };
    int seen = 0;
    for (const uint32_t c : keptmarkercuts(model, keptfloor)) {
        if (rankfloat(c - 1) < box.lo[keptfloor] || rankfloat(c + 1) > box.hi[keptfloor])
            continue;
        SCOPED_TRACE(rankfloat(c));
        const std::vector<double> below = slopes(c - 1), at = slopes(c), above = slopes(c + 1);
        EXPECT_GT(apart(below, at), 1e-2);
        EXPECT_LT(apart(at, above), 1e-4);
        ++seen;
    }
    EXPECT_GE(seen, 4);
}

// Runs as earlier versions kept them, each threshold in six decimals: the
// markers fit under a filter their texts stand for, one that passes the
// run's genes; a kept value moved or the genes moved by a line are refused.
TEST_F(KeptRows, EarlierFormRunsFitWithTheFilterTheirMarkersWereFoundWith)
{
    const struct Case {
        const char* what;
        double scale;
        uint32_t missing;
        // Where the readings put floor and ceiling (-1: the ceiling 1e6 off
        // the scale, the floor 1.7e-6, or 2.3e-6 over a witness above 2e-6).
        double floorq, ceilingq;
        bool log, pearson;
        size_t K;
        float witness;  // the data's one reading below the floor (0: none), of a marker's gene or not
        bool ofmarker;
    } cases[] = {
        {"floor and ceiling both rounded", 1e-5, 0, 0.2, 0.97, false, true, 40, 0, false},
        {"both rounded, logarithm, one marker", 1e-5, 0, 0.2, 0.97, true, true, 1, 0, false},
        {"both rounded, missing values, rows not standardised", 1e-5, 31, 0.1, 0.9, false, false, 12, 0, false},
        {"logarithm, a floor of 1.7e-6 written 0.000002, a marker's reading below", 1e-6, 0, -1, -1, true, true, 20,
         1.69e-6f, true},
        {"the same, one marker", 1e-6, 0, -1, -1, true, true, 1, 1.69e-6f, true},
        {"the same, another gene's reading below", 1e-6, 0, -1, -1, true, false, 20, 1.69e-6f, false},
        // The floor's box holds one piece below the marker's reading and
        // many above it, where the genes' count is the run's.
        {"logarithm, a floor of 2.3e-6 written 0.000002, a marker's reading of 2.29e-6", 1e-6, 0, -1, -1, true, true,
         20, 2.29e-6f, true},
        {"floor and ceiling both written 0.000000, logarithm", 1e-8, 0, 0.05, 0.9, true, true, 20, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        readings(levels(600, 12, c.scale, c.missing));
        const float floor = c.floorq >= 0 ? quantile(c.floorq) : c.witness > 2e-6f ? 2.3e-6f : 1.7e-6f;
        const float ceiling = c.ceilingq < 0 ? 1e6f : quantile(c.ceilingq);
        const cmfilter truth{floor, ceiling, 0.0f, 0.0f, c.log, true};
        cmkeptrun run = earlier(truth, c.K, c.pearson);
        if (c.witness) {
            // Every other reading lies above the floor's text.
            const uint32_t g = c.ofmarker ? run.genes[0] : 599 - run.genes[0];
            ASSERT_GT(quantile(0.0), 2.5e-6f);
            reading(g, 3) = c.witness;
            rows = viewed(truth, run.genes, c.pearson);
            run.rows = rows.data();
            ASSERT_LT(run.floor.lo, c.witness);
        }
        ASSERT_LT(run.floor.lo, run.floor.hi) << "the floor's text stands for several values";
        // A filter pass with the filter read does not make the kept rows.
        ASSERT_NE(viewed(cmreadfilter(run), run.genes, c.pearson), rows);

        const cmkeptfit fit = cmfitkeptrun(inst, run);
        EXPECT_EQ(fit.misfit, -1);
        EXPECT_EQ(passing(fit.filter), passing(truth)) << fit.filter.floor << " " << fit.filter.ceiling;
        EXPECT_GE(fit.filter.floor, run.floor.lo);
        EXPECT_LE(fit.filter.floor, run.floor.hi);
        const std::vector<float> made = viewed(fit.filter, run.genes, c.pearson);
        for (size_t k = 0; k < made.size(); ++k)
            ASSERT_LE(std::fabs(keptmisfit(rows[k], made[k])), 1.0) << k;

        // Damage stays refused.
        const std::vector<float> kept = rows;
        for (size_t k = 0; k < rows.size(); ++k)
            if (rows[k] != NA) {
                rows[k] += 0.01f;
                break;
            }
        EXPECT_GE(cmfitkeptrun(inst, run).misfit, 0) << "a kept value moved";
        rows = kept;
        run.rows = rows.data();
        for (uint32_t& g : run.genes)
            g = g + 1 < 600 ? g + 1 : 0;
        EXPECT_GE(cmfitkeptrun(inst, run).misfit, 0) << "a gene line removed";
    }
}

// Floor and ceiling texts each standing for a wide range of values
// (0.000002 and 0.000006 at a scale of 6e-7): the markers fit only after
// floor and ceiling have glided in turn more than once.
TEST_F(KeptRows, FloorAndCeilingOverWideRangesGlideInTurnUntilTheRowsFit)
{
    readings(levels(300, 12, 5.955e-7));
    const cmfilter truth{quantile(0.0617), quantile(0.8428), 0.0f, 0.0f, true, true};
    const cmkeptrun run = earlier(truth, 1, false);
    ASSERT_EQ(sixdecimals(truth.floor), "0.000002");
    ASSERT_EQ(sixdecimals(truth.ceiling), "0.000006");
    const cmkeptfit fit = cmfitkeptrun(inst, run);
    EXPECT_EQ(fit.misfit, -1);
    EXPECT_EQ(passing(fit.filter), passing(truth));
}

// A page without markers (the Master) keeps only its count of genes: where
// the rounded floor would set a gene aside that the run kept, the filter
// found keeps it, and the count is the run's.
TEST_F(KeptRows, APageWithoutMarkersTakesTheFilterOfItsCount)
{
    std::vector<std::vector<float>> data = levels(200, 12, 1e-6);
    // Seven of twelve readings between the floor (1.7e-6) and its text (0.000002).
    for (uint32_t s = 0; s < 7; ++s)
        data[5][s] = 1.8e-6f;
    readings(data);
    const cmfilter truth{1.7e-6f, 1e6f, 0.0f, 0.0f, false, true};
    cmkeptrun run = earlier(truth, 0, true);
    run.genes.clear(), run.rows = nullptr;
    ASSERT_EQ(passing(truth).count(5), 1u);
    ASSERT_EQ(passing(cmreadfilter(run)).count(5), 0u) << "the filter read sets the gene aside";
    const cmkeptfit fit = cmfitkeptrun(inst, run);
    EXPECT_EQ(passing(fit.filter), passing(truth));
    EXPECT_LE(fit.filter.floor, 1.8e-6f);
    // Without the count the filter read stays.
    run.validgenes = -1;
    EXPECT_EQ(cmfitkeptrun(inst, run).filter.floor, run.floor.value);
}

// The same where the ceiling, not the floor, decides the count: each
// threshold the search settles is kept, not only the first.
TEST_F(KeptRows, APageWithoutMarkersMovesEveryThresholdToItsCount)
{
    std::vector<std::vector<float>> data = levels(200, 12, 1e-6);
    // Seven of twelve readings between the ceiling's text (0.000004) and the
    // ceiling (4.3e-6); no reading near the floor (2e-6).
    for (uint32_t s = 0; s < 12; ++s)
        data[5][s] = s < 7 ? 4.1e-6f : 3e-6f;
    readings(data);
    const cmfilter truth{2e-6f, 4.3e-6f, 0.0f, 0.0f, false, true};
    cmkeptrun run = earlier(truth, 0, true);
    run.genes.clear(), run.rows = nullptr;
    ASSERT_EQ(passing(truth).count(5), 1u);
    ASSERT_EQ(passing(cmreadfilter(run)).count(5), 0u) << "the ceiling read sets the gene aside";
    EXPECT_EQ(passing(cmfitkeptrun(inst, run).filter), passing(truth));
}

// Where the genes the floor decides hang on the least difference too: the
// floor, settled under the difference read, finds no count nearer the
// run's; the difference then sets one gene aside, and only the floor
// settled again under it sets aside the other.
TEST_F(KeptRows, APageWithoutMarkersSettlesTheFloorAgainAfterTheDifference)
{
    std::vector<std::vector<float>> data(3, std::vector<float>(12));
    for (uint32_t s = 0; s < 12; ++s) {
        data[0][s] = 5e-6f + 0.4e-6f * float(s);                  // passes under every filter of the texts
        data[1][s] = s < 2 ? 3.5e-6f : 5e-6f + 0.06e-6f * float(s - 2);  // up to 5.6e-6: the floor decides its difference
        data[2][s] = 7e-6f + 0.13e-6f * float(s % 11);             // a difference of 1.3e-6
    }
    readings(data);
    const cmfilter truth{4.25e-6f, 1e6f, 1.455e-6f, 0.0f, false, true};
    cmkeptrun run = earlier(truth, 0, true);
    run.genes.clear(), run.rows = nullptr;
    ASSERT_EQ(passing(truth), std::set<uint32_t>{0});
    ASSERT_EQ(passing(cmreadfilter(run)).size(), 3u) << "the texts read keep all three";
    EXPECT_EQ(passing(cmfitkeptrun(inst, run).filter), passing(truth));
}

// A damaged project's search stops at the values it may look at: each
// search (a view, a box of thresholds) at its budget, past it by the step it
// was taking; without a budget that binds it looks at far more.
TEST_F(KeptRows, EachSearchStopsAtItsBudget)
{
    readings(levels(3000, 24, 1e-5));
    const cmfilter truth{quantile(0.2), quantile(0.97), 0.0f, 0.0f, false, true};
    cmkeptrun run = earlier(truth, 40, true);
    for (uint32_t& g : run.genes)
        g = g + 1 < 3000 ? g + 1 : 0;
    const cmkeptfit free = cmfitkeptrun(inst, run);
    EXPECT_GE(free.misfit, 0);
    constexpr uint64_t kBudget = 100000;
    ASSERT_GT(free.work.cells, 5 * kBudget) << "the budget binds";
    run.budget = kBudget;
    const cmkeptfit bound = cmfitkeptrun(inst, run);
    EXPECT_GE(bound.misfit, 0);
    // Two views of one box, each past its budget by the last step it took.
    EXPECT_LE(bound.work.cells, 3 * kBudget);
}

// Floor and ceiling stepped from a corner of the values their texts stand
// for: a full step, and a step halved once, overshoot where a step halved
// twice comes closer; from there the steps reach rows that fit.
TEST_F(KeptRows, StepsFromACornerOfTheBoxReachTheRunsFilter)
{
    readings(levels(600, 12, 1e-6));
    const cmfilter truth{quantile(0.1), quantile(0.8), 0.0f, 0.0f, true, true};
    const cmkeptrun run = earlier(truth, 1, true);
    const keptbox box{{run.floor.lo, run.ceiling.lo, 0, 0}, {run.floor.hi, run.ceiling.hi, 0, 0}};
    cmkeptwork work;
    const keptcolumns model(inst, run, box, work);
    keptcells cells{run.rows, 1, nbrmeasures, {}};
    for (uint32_t s = 0; s < nbrmeasures; ++s)
        cells.sample.push_back(s);
    keptscore score(model, cells, true, work);
    cmfilter f = cmreadfilter(run);
    f.floor = box.lo[keptfloor], f.ceiling = box.lo[keptceiling];
    ASSERT_GT(score.worst(f), 1000.0);
    keptrefine(score, f, {keptfloor, keptceiling}, box);
    EXPECT_LE(score.worst(f), 1.0) << f.floor << " " << f.ceiling;
    EXPECT_EQ(passing(f), passing(truth));
}

// A project of a data set the size of the bladder set (22,283 genes, 57
// samples, values of 1e-5, floor and ceiling both rounded): the genuine
// one opens, each kind of damage is refused, each within a bounded number
// of filter passes and of values looked at.
TEST_F(KeptRows, ADamagedProjectOfTheBladderSetsSizeIsRefusedInBoundedWork)
{
    readings(levels(22283, 57, 1e-5));
    const cmfilter truth{quantile(0.2), quantile(0.97), 0.0f, 0.0f, false, true};
    cmkeptrun run = earlier(truth, 200, true);
    const std::vector<float> kept = rows;
    const std::vector<uint32_t> genes = run.genes;
    const struct {
        const char* what;
        std::function<void()> damage;
        bool opens;
    } kinds[] = {
        {"genuine", [] {}, true},
        {"a kept value moved", [&] { rows[5] += 0.01f; }, false},
        {"a gene line removed", [&] { for (uint32_t& g : run.genes) g = g + 1; }, false},
        {"the genes reversed", [&] { for (uint32_t& g : run.genes) g = 22282 - g; }, false},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.what);
        rows = kept, run.genes = genes;
        run.rows = rows.data();
        k.damage();
        const cmkeptfit fit = cmfitkeptrun(inst, run);
        EXPECT_EQ(fit.misfit < 0, k.opens);
        // Two passes for the views of the filter read, one for the model,
        // one for each view's filter found; some ten million values looked
        // at (each search may look at CMKEPTSEARCHCELLS).
        EXPECT_LE(fit.work.passes, 5u);
        EXPECT_LE(fit.work.cells, 30000000u);
    }
}

} // namespace
