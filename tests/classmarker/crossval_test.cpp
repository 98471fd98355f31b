// Leave-one-out cross-validation, and the class-marker runs of the command line.
#include "cmfixture.h"

#include "classmarker/cmparams.h"
#include "engine/runflags.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>

namespace {

class CrossVal : public CMTest {
protected:
    ~CrossVal() override { nokeepmarks = 1; }

    // Two or more classes told apart by the first genes, noise elsewhere.
    void separable(const std::vector<uint32_t>& classes, uint32_t ngenes = 30)
    {
        std::vector<std::vector<float>> rows(ngenes, std::vector<float>(classes.size()));
        uint32_t seed = 12345;
        auto noise = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return float((seed >> 9) % 1000) / 1000.0f - 0.5f;
        };
        for (uint32_t g = 0; g < ngenes; ++g)
            for (size_t s = 0; s < classes.size(); ++s)
                rows[g][s] = noise() + (g < 6 && classes[s] == g % 3 ? 3.0f : 0.0f);
        load(rows, classes);
    }

    size_t count(const std::string& what) const
    {
        size_t n = 0;
        for (size_t at = host.log.find(what); at != std::string::npos; at = host.log.find(what, at + 1))
            ++n;
        return n;
    }
};

TEST(CrossValScore, StrengthsEnterTheScore)
{
    EXPECT_DOUBLE_EQ(crossvalscore(4, 4, 0.5 + 0.5 + 1.0 + 0.0, 0.0), 4.5);
    EXPECT_NEAR(crossvalscore(3, 4, 1.5, 0.2), 3.3, 1e-12);
    EXPECT_EQ(crossvalscore(0, 4, 0.0, 1.0), 0.0);
}

TEST_F(CrossVal, RefusalsLeaveNothingChanged)
{
    separable({0, 0, 0, 1, 1, 1});
    std::vector<uint32_t> one(6, 0);
    EXPECT_EQ(indi.crossvalidate(0, nullptr, 0, 0, 1, one.data(), nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr),
              0.0);
    EXPECT_NE(shown().find("Can't cross-validate on a single class."), std::string::npos);
    const char used[6] = {1, 0, 0, 0, 0, 0};
    EXPECT_EQ(indi.crossvalidate(0, nullptr, 0, 0, 2, att2class, nullptr, 0, used, 0, nullptr, nullptr, nullptr), 0.0);
    EXPECT_NE(shown().find("Can't cross-validate on less than 2 samples."), std::string::npos);
}

TEST_F(CrossVal, RecreatedMarkersClassifyOnlyTheUsedSamples)
{
    separable({0, 0, 0, 0, 1, 1, 1, 1});
    const char used[8] = {1, 1, 0, 1, 1, 1, 0, 0};
    char success[8];
    uint32_t winners[8];
    double ps[8];
    memset(success, 9, sizeof success);
    const double score = indi.crossvalidate(1, nullptr, 0, 0, 2, att2class, success, 0, used, 0, ps, winners, nullptr);
    EXPECT_EQ(count("Xval "), 5u) << "nokeepmarks forces mode 0 and skips the unused samples";
    for (int s : {2, 6, 7})
        EXPECT_EQ(success[s], 1) << s;
    EXPECT_GT(score, 3.0);
    for (int s : {0, 1, 3})
        EXPECT_EQ(winners[s], att2class[s]) << s;
    for (int s : {2, 6, 7})
        EXPECT_EQ(winners[s], NOCLASS) << s;
}

TEST_F(CrossVal, SingleSampleClassesCannotBeClassified)
{
    separable({0, 1});
    char success[2] = {1, 1};
    EXPECT_EQ(indi.crossvalidate(0, nullptr, 0, 0, 2, att2class, success, 0, nullptr, 0, nullptr, nullptr, nullptr),
              0.0);
    EXPECT_EQ(count("cannot classify"), 2u);
    EXPECT_EQ(success[0], 0);
    EXPECT_EQ(success[1], 0);
}

TEST_F(CrossVal, DecliningTheStopQuestionGoesOn)
{
    separable({0, 0, 0, 1, 1, 1});
    abortrequested = 1;
    host.yesnodefault = 0;
    indi.crossvalidate(0, nullptr, 0, 0, 2, att2class, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(count("Xval "), 6u);
    EXPECT_EQ(abortrequested, 0);
}

TEST_F(CrossVal, KeptMarkersAreReScoredPerTurnFromTheGivenOnes)
{
    separable({0, 0, 0, 1, 1, 1, 2, 2, 2});
    nokeepmarks = 0;
    cmdtatype dta;
    dta = *instcmdta;
    markertype* m = nullptr;
    uint32_t n = indi.getmarkers(&dta, &m, 3, att2class, nullptr, nullptr);
    ASSERT_GT(n, 0u);
    std::vector<double> before(n);
    for (uint32_t j = 0; j < n; ++j)
        before[j] = m[j].signoise;
    char success[9];
    const double s1 = indi.crossvalidate(1, m, n, 0, 3, att2class, success, 0, nullptr, 1, nullptr, nullptr, &dta);
    const double s2 = indi.crossvalidate(1, m, n, 0, 3, att2class, success, 0, nullptr, 1, nullptr, nullptr, &dta);
    EXPECT_EQ(s1, s2) << "a second run finds the given markers unchanged";
    for (uint32_t j = 0; j < n; ++j)
        EXPECT_EQ(m[j].signoise, before[j]);
    EXPECT_GT(s1, 9.0);
    freemarkers(m, n);
}

// Two strong markers, one per class, and a weak third one of class 0 that
// only blurs the votes.
class Refine : public CrossVal {
protected:
    Refine()
    {
        nokeepmarks = 0;
        const std::vector<uint32_t> classes = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
        std::vector<std::vector<float>> rows(3, std::vector<float>(classes.size()));
        uint32_t seed = 777;
        auto noise = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return float((seed >> 9) % 1000) / 1000.0f - 0.5f;
        };
        for (size_t s = 0; s < classes.size(); ++s) {
            rows[0][s] = noise() + (classes[s] == 0 ? 3.0f : 0.0f);
            rows[1][s] = noise() + (classes[s] == 1 ? 3.0f : 0.0f);
            rows[2][s] = 2.0f * noise() + (classes[s] == 0 ? 0.6f : 0.0f);
        }
        load(rows, classes);
        for (uint32_t g : {2u, 0u, 1u}) {
            markertype& k = m[n++];
            k.thegene = g;
            k.classes[0] = g == 1 ? 1 : 0;
        }
    }
    ~Refine() override { stoprefineonok = 1; }

    markertype m[3];
    uint32_t n = 0;
};

TEST_F(Refine, TheWeakMarkerGoesAndThePrecisionStays)
{
    stoprefineonok = 0;
    char success[12];
    double ps[12];
    uint32_t winners[12];
    memset(success, 9, sizeof success);
    const double before = indi.crossvalidate(1, m, n, 0, 2, att2class, nullptr, 0, nullptr, 0, nullptr, nullptr,
                                             nullptr);
    EXPECT_EQ(indi.refinemarkers(m, n, 2, att2class, nullptr, success, ps, winners), 2u);
    EXPECT_NE(host.log.find("Refining the marker set...\n"), std::string::npos);
    EXPECT_EQ(count("Elim "), 1u);
    EXPECT_NE(host.log.find("Elim G2 ("), std::string::npos);
    EXPECT_EQ(count("Used after unused."), 0u);
    // The markers kept come first, the removed one last and disabled.
    EXPECT_EQ(m[0].thegene, 0u);
    EXPECT_EQ(m[1].thegene, 1u);
    EXPECT_EQ(m[2].thegene, 2u);
    EXPECT_FALSE(m[0].disabled || m[1].disabled);
    EXPECT_TRUE(m[2].disabled);
    const double after = indi.crossvalidate(1, m, 2, 0, 2, att2class, nullptr, 0, nullptr, 0, nullptr, nullptr,
                                            nullptr);
    EXPECT_GE(after, before);
    for (uint32_t s = 0; s < 12; ++s) {
        EXPECT_EQ(success[s], 1) << s;
        EXPECT_EQ(winners[s], att2class[s]) << s;
        EXPECT_GT(ps[s], 0.0) << s;
    }
}

TEST_F(Refine, NothingGoesWhenItNeedNot)
{
    struct Case {
        const char* what;
        uint8_t stopok;
        uint32_t minmarks;
        char abort;
    };
    for (const Case& c : {Case{"every sample already right", 1, 1, 0}, Case{"each class at its minimum", 0, 2, 0},
                          Case{"an abort requested", 0, 1, 1}}) {
        stoprefineonok = c.stopok;
        minmarkersperclass = c.minmarks;
        abortrequested = c.abort;
        char success[12];
        memset(success, 9, sizeof success);
        EXPECT_EQ(indi.refinemarkers(m, n, 2, att2class, nullptr, success, nullptr, nullptr), 3u) << c.what;
        EXPECT_EQ(count("Elim "), 0u) << c.what;
        EXPECT_EQ(success[0], 9) << c.what;
        for (const markertype& k : m)
            EXPECT_FALSE(k.disabled) << c.what;
        EXPECT_EQ(abortrequested, 0) << c.what;
    }
}

// Refinement's three rules, each on a case that a wrong rule changes: the
// markers are tried from the smallest vote sum up, a removal stands when the
// precision does not drop, and after each removal the precision and the
// order are taken again.
class RefineRules : public CrossVal {
protected:
    // Genes as rows, marker j on gene j marking class `marks[j]`; the
    // refinement's result: the genes kept in order, then the "Elim" lines.
    std::vector<uint32_t> refine(const std::vector<std::vector<float>>& rows, const std::vector<uint32_t>& classes,
                                 const std::vector<int32_t>& marks)
    {
        nokeepmarks = 0;
        stoprefineonok = 0;
        load(rows, classes);
        std::vector<markertype> m(marks.size());
        for (size_t j = 0; j < m.size(); ++j) {
            m[j].thegene = uint32_t(j);
            m[j].classes[0] = marks[j];
        }
        host.log.clear();
        const uint32_t n = indi.refinemarkers(m.data(), uint32_t(m.size()), 2, att2class, nullptr, nullptr, nullptr,
                                              nullptr);
        std::vector<uint32_t> kept;
        for (uint32_t j = 0; j < n; ++j)
            kept.push_back(m[j].thegene);
        return kept;
    }
    // Per "Elim" line of the log: the gene, the precision before and after.
    struct elim {
        std::string gene;
        double before, after;
    };
    std::vector<elim> elims() const
    {
        std::vector<elim> out;
        std::istringstream in(host.log);
        for (std::string line; std::getline(in, line);) {
            char gene[32];
            double key = 0, before = 0, after = 0;
            if (sscanf(line.c_str(), "Elim %31s (%lf): precision %lf -> %lf.", gene, &key, &before, &after) == 4)
                out.push_back({gene, before, after});
        }
        return out;
    }
};

// Two markers of class 0 that each separate the classes: either can go and
// every sample stays right with full strength. The one with the smaller vote
// sum (the weaker) is tried first, and its removal stands at the same precision.
TEST_F(RefineRules, OfTwoRemovableMarkersTheWeakerGoesAtEqualPrecision)
{
    const std::vector<uint32_t> classes = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
    const std::vector<std::vector<float>> rows = {
        {3.1f, 2.9f, 3.2f, 3.0f, 2.8f, 3.1f, 0.1f, -0.2f, 0.0f, 0.2f, -0.1f, 0.1f},   // strong, class 0
        {1.2f, 0.9f, 1.1f, 1.0f, 0.8f, 1.3f, 0.1f, -0.2f, 0.3f, 0.2f, -0.1f, 0.0f},   // weaker, class 0
        {0.0f, 0.1f, -0.2f, 0.2f, 0.1f, -0.1f, 2.0f, 2.2f, 1.9f, 2.1f, 1.8f, 2.0f}};  // class 1
    EXPECT_EQ(refine(rows, classes, {0, 0, 1}), (std::vector<uint32_t>{0, 2}));
    const auto e = elims();
    ASSERT_EQ(e.size(), 1u) << host.log;
    EXPECT_EQ(e[0].gene, "G1");
    EXPECT_EQ(e[0].before, 13.0) << "12 right, each with full strength";
    EXPECT_EQ(e[0].after, e[0].before);
}

// A constant gene takes no part in the votes: its removal keeps the precision
// and stands. Removing G3 then raises the precision; measured again, it is
// the bar that G4 must reach, and G4's removal, which would beat the first
// precision, falls short of it and is undone.
TEST_F(RefineRules, EachRemovalIsJudgedAgainstThePrecisionMeasuredAfterTheLast)
{
    const std::vector<uint32_t> classes = {0, 0, 0, 0, 1, 1, 1, 1};
    const std::vector<std::vector<float>> rows = {
        {1, 1, 1, 1, 1, 1, 1, 1},
        {3.086f, 2.745f, 2.674f, 3.064f, -0.150f, -0.368f, -0.135f, 0.275f},
        {-0.611f, -0.818f, 0.024f, 0.306f, 0.770f, 0.462f, 1.007f, 0.916f},
        {-0.107f, 0.101f, 0.597f, 0.061f, 1.213f, 0.679f, 0.746f, 1.114f},
        {1.127f, 1.097f, 1.310f, 1.054f, -0.204f, 0.129f, 0.061f, 0.207f}};
    EXPECT_EQ(refine(rows, classes, {0, 0, 1, 1, 0}), (std::vector<uint32_t>{1, 2, 4}));
    const auto e = elims();
    ASSERT_EQ(e.size(), 2u) << host.log;
    EXPECT_EQ(e[0].gene, "G0");
    EXPECT_EQ(e[0].after, e[0].before) << "the constant gene goes at equal precision";
    EXPECT_EQ(e[1].gene, "G3");
    EXPECT_GT(e[1].after, e[1].before);
    EXPECT_EQ(e[1].before, e[0].after) << "each turn starts from the precision the last removal left";
}

// ---- The command line ---------------------------------------------------------------

class CMCommand : public ::testing::Test {
protected:
    CMCommand() : dir(std::string(getenv("HOME")) + "/cmrun")
    {
        std::filesystem::create_directories(dir);
        std::ofstream f(dir + "/open.txt");
        f << "PARcmlogfirst No\nPARvalceiling 1000000\nPARvalfloor -1000000\nPARvalmindiff 0\nPARvalminratio 0\n";
    }
    // `env`: more VARIABLE=value words for the engine's environment.
    int run(const std::string& args, const std::string& tag, const std::string& env = "")
    {
        // A run that never ends fails here instead of holding up the suite.
        const std::string cmd = "cd '" + dir + "' && XDG_CONFIG_HOME='" + dir + "' " + env + " timeout 300 '" + KV_ENGINE_BINARY + "' " +
                                args + " --log " + tag + ".log >" + tag + ".out 2>" + tag + ".err";
        const int raw = std::system(cmd.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string slurp(const std::string& name) const
    {
        std::ifstream f(dir + "/" + name);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir + "/" + name); }
    // Noise over the samples named "class|sample", plus a strong signal on
    // the first `marked` genes: even genes high on side-0 samples, odd genes
    // on side-1 samples.
    void writeclasses(const std::string& name, const std::vector<const char*>& samples, const std::vector<int>& side,
                      int genes, int marked, uint32_t seed) const
    {
        std::ofstream f(dir + "/" + name);
        f << "\"Class|Sample\",\"Description\"";
        for (const char* n : samples)
            f << ",\"" << n << "\"";
        f << "\n";
        for (int g = 0; g < genes; ++g) {
            f << "G" << g << ",d" << g;
            for (size_t s = 0; s < samples.size(); ++s) {
                seed = seed * 1103515245u + 12345u;
                const double v = double((seed >> 9) % 1000) / 100.0 + (g < marked && side[s] == g % 2 ? 30.0 : 0.0);
                f << "," << v;
            }
            f << "\n";
        }
    }
    static std::string sample() { return std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv"; }
    static std::string sourcefile(const std::string& name)
    {
        std::ifstream f(std::string(KV_SOURCE_DIR) + "/" + name);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    std::string dir;
};

TEST_F(CMCommand, CrossValidationOfTheSampleIsReproducible)
{
    const std::string args = "-fopen.txt --analysis classmarker --data " + sample() + " --cv ";
    ASSERT_EQ(run(args + "--save-markers m1.txt --save-samples s1.txt", "a"), 0) << slurp("a.err");
    ASSERT_EQ(run(args + "--save-markers m2.txt --save-samples s2.txt", "b"), 0) << slurp("b.err");
    const std::string log = slurp("a.log");
    size_t at = 0;
    for (const char* line : {"3051 valid genes found.", "2 data classes found:", "  ALL, 27 samples",
                             "  AML, 11 samples", "Computing...", "Getting Class Markers...",
                             "Found 40 markers. Cross-validating...", "Cross-validation precision is ",
                             "samples", "Done."}) {
        const size_t next = log.find(line, at);
        ASSERT_NE(next, std::string::npos) << line;
        at = next;
    }
    size_t xval = 0;
    for (size_t from = log.find("Xval "); from != std::string::npos; from = log.find("Xval ", from + 1))
        xval += from == 0 || log[from - 1] == '\n';
    EXPECT_EQ(xval, 38u) << "one Xval line per sample";
    EXPECT_EQ(slurp("m1.txt"), slurp("m2.txt"));
    EXPECT_EQ(slurp("s1.txt"), slurp("s2.txt"));
    const std::string markers = slurp("m1.txt");
    EXPECT_EQ(markers.rfind("Nr.\tMarker gene\tDescription\tClass\tAdditional class\tSignal/Noise\tNegative\t"
                            "Multi-class Separator\n",
                            0),
              0u);
    EXPECT_EQ(std::count(markers.begin(), markers.end(), '\n'), 41);
    const std::string samples = slurp("s1.txt");
    EXPECT_EQ(std::count(samples.begin(), samples.end(), '\n'), 39);
    EXPECT_NE(samples.find("\n1\tS01\t\tNo\tALL\tALL\t"), std::string::npos) << samples.substr(0, 200);
}

// The classification file of the run's page: one line per marker, with its
// class group and the group's class as the name.
TEST_F(CMCommand, ClassificationFileOfTheSample)
{
    const std::string args = "-fopen.txt --analysis classmarker --data " + sample() + " --cv ";
    ASSERT_EQ(run(args + "--save-markers m.txt --save-ksc out.ksc", "k"), 0) << slurp("k.err");
    std::stringstream markers(slurp("m.txt")), ksc(slurp("out.ksc"));
    std::string line;
    std::getline(markers, line);  // the heading
    std::multiset<std::pair<std::string, std::string>> fromtable, fromksc;
    auto split = [](const std::string& l) {
        std::vector<std::string> cells;
        std::stringstream ls(l);
        for (std::string c; std::getline(ls, c, '\t');)
            cells.push_back(c);
        return cells;
    };
    while (std::getline(markers, line)) {
        const std::vector<std::string> cells = split(line);
        ASSERT_GE(cells.size(), 4u) << line;
        fromtable.insert({cells[1], cells[3]});
    }
    while (std::getline(ksc, line)) {
        const std::vector<std::string> cells = split(line);
        ASSERT_EQ(cells.size(), 5u) << line;
        EXPECT_TRUE(cells[1] == "0" || cells[1] == "1");
        EXPECT_EQ(cells[2], "1.0");
        EXPECT_EQ(cells[3], "0");
        fromksc.insert({cells[0], cells[4]});
    }
    EXPECT_EQ(fromksc.size(), 40u);
    EXPECT_EQ(fromksc, fromtable);
}

// A tab without markers (the Master here, or a project's Master selected)
// has nothing to write: the run fails and writes no file.
TEST_F(CMCommand, ATabWithoutMarkersWritesNoClassification)
{
    std::string project = sourcefile("data/golub-leukemia.ksp");
    project.replace(project.find("\nseltab=1\n"), 10, "\nseltab=0\n");
    std::ofstream(dir + "/master.ksp") << project;
    for (const std::string& data : {"--analysis classmarker --data " + sample(), std::string("--data master.ksp")}) {
        SCOPED_TRACE(data);
        EXPECT_EQ(run("-fopen.txt " + data + " --save-ksc k.ksc --save-markers m.txt", "nomarks"), 1);
        EXPECT_NE(slurp("nomarks.err").find("the selected tab holds no markers (run --cv or --train-test, or select a "
                                            "result tab)"),
                  std::string::npos)
            << slurp("nomarks.err");
        EXPECT_FALSE(exists("k.ksc"));
        EXPECT_FALSE(exists("m.txt"));
    }
}

TEST_F(CMCommand, RefusedRunsWriteNothing)
{
    const std::string base = "-fopen.txt --analysis classmarker --data " + sample();
    EXPECT_EQ(run(base + " --cv --link AML=ALL --save-markers m.txt", "one"), 1);
    EXPECT_NE(slurp("one.err").find("Can't compute on a single class."), std::string::npos);
    EXPECT_FALSE(exists("m.txt"));
    EXPECT_EQ(run(base + " --cv --train XYZ", "unknown"), 2);
    EXPECT_NE(slurp("unknown.err").find("XYZ"), std::string::npos);
    // The default filter lets no gene of the sample pass.
    EXPECT_EQ(run("--analysis classmarker --data " + sample() + " --cv --save-markers m.txt", "none"), 1);
    EXPECT_NE(slurp("none.err").find("Warning: No genes passed the filter."), std::string::npos);
    // The message names the way out: the filter's lines and the file that holds them.
    EXPECT_NE(slurp("none.err").find("PARvalfloor"), std::string::npos);
    EXPECT_NE(slurp("none.err").find("bchipprm.txt"), std::string::npos) << slurp("none.err");
    EXPECT_NE(slurp("none.err").find("no gene passed the filter: nothing to run"), std::string::npos);
    EXPECT_EQ(slurp("none.err").find("Can't compute on a single class."), std::string::npos) << slurp("none.err");
    EXPECT_FALSE(exists("m.txt"));
}

// Three classes whose samples the filter all sets aside: the run is refused
// naming the filter and its lines, not the classes, and the last line says so.
TEST_F(CMCommand, AFilterThatLeavesNoSampleIsNamed)
{
    {
        std::ofstream f(dir + "/flat.csv");
        f << "\"Class|Sample\",\"Description\"";
        for (int s = 0; s < 20; ++s)
            f << ",\"" << (s < 7 ? "A" : s < 14 ? "B" : "C") << "|s" << s << "\"";
        f << "\n";
        // Genes whose values the thresholds (0 and 2) clip to one a sample
        // (2 or 3 in even samples, 0 or -1 in odd ones), and genes far past
        // the ceiling.
        for (int g = 0; g < 30; ++g) {
            f << "G" << g << ",d";
            for (int s = 0; s < 20; ++s)
                f << "," << (g >= 15 ? 100.0 + g * s : s % 2 ? -((g + s) % 2) : 2 + (g + s) % 2);
            f << "\n";
        }
        std::ofstream(dir + "/narrow.txt")
            << "PARcmlogfirst No\nPARvalceiling 2\nPARvalfloor 0\nPARvalmindiff 0\nPARvalminratio 0\n";
    }
    for (const std::string mode : {"--cv", "--train-test --train A,B"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(run("-fnarrow.txt --analysis classmarker --data flat.csv " + mode + " --save-markers m.txt", "flat"),
                  1);
        const std::string said = slurp("flat.err");
        EXPECT_NE(said.find("The filter leaves the run no sample it can use: over the 15 genes the filter keeps "
                            "(PARcmlogfirst No, PARvalceiling 2, PARvalfloor 0, PARvalmindiff 1e-10, PARvalminratio 0), "
                            "all 20 samples are without variance"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("narrow.txt\nso that it keeps genes whose values vary over these samples, and open the "
                            "data again."),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find("Every sample of the run"), std::string::npos) << said;
        const std::string last = "kestrivale-engine: the data were read, but the filter leaves the run no sample it "
                                 "can use (see above)\n";
        EXPECT_EQ(said.size() >= last.size() ? said.substr(said.size() - last.size()) : said, last);
        EXPECT_FALSE(exists("m.txt"));
    }
}

// Concentrations (1e-7 to 1e-5) and samples that hold one value for every
// gene: the last line names the variance cut-off and the data, not the filter.
TEST_F(CMCommand, SamplesWithoutVarianceNameTheirCause)
{
    const struct {
        const char* data;
        double (*value)(int gene, int sample);
        const char* last;
        const char* first;  // the filter pass's word, which heads the refusal
    } cases[] = {
        {"tiny.csv", [](int g, int s) { return 1e-7 * std::pow(10.0, double((g * 7 + s * 3) % 11) / 5.0); },
         "the fixed variance cut-off leaves the run no sample it can use",
         "All 6 samples vary too little for the fixed variance cut-off of 1e-10"},
        {"constant.csv", [](int, int s) { return double(s + 1); },
         "samples without variance in the data leave the run no sample it can use", "All 6 samples have null variance"},
    };
    std::ofstream(dir + "/wide.txt") << "PARcmlogfirst No\nPARvalceiling 1000\nPARvalfloor 0\nPARvalmindiff 0\n"
                                        "PARvalminratio 0\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        {
            std::ofstream f(dir + "/" + c.data);
            f << "\"Class|Sample\",\"Description\"";
            for (int s = 0; s < 6; ++s)
                f << ",\"" << (s < 3 ? "A" : "B") << "|s" << s << "\"";
            f << "\n";
            for (int g = 0; g < 40; ++g) {
                f << "G" << g << ",d";
                for (int s = 0; s < 6; ++s)
                    f << "," << c.value(g, s);
                f << "\n";
            }
        }
        EXPECT_EQ(run("-fwide.txt --analysis classmarker --data " + std::string(c.data) + " --cv", "cause"), 1);
        const std::string said = slurp("cause.err");
        EXPECT_NE(said.find(c.first + std::string("\nand will be excluded from analysis.\n")), std::string::npos)
            << said;
        EXPECT_NE(said.find("over the 40 genes the filter keeps"), std::string::npos) << said;
        EXPECT_NE(said.find(std::string("kestrivale-engine: the data were read, but ") + c.last + " (see above)\n"),
                  std::string::npos) << said;
        EXPECT_NE(slurp("cause.log").find(c.first + std::string(" and will be excluded from analysis.")),
                  std::string::npos);
    }
}

// A threshold past single precision is the limit it means: the run keeps
// every gene, and its project opens again.
TEST_F(CMCommand, AThresholdPastSinglePrecisionIsNoLimit)
{
    writeclasses("two.csv", {"A|1", "A|2", "A|3", "B|4", "B|5", "B|6"}, {0, 0, 0, 1, 1, 1}, 20, 6, 5);
    std::ofstream(dir + "/nolimit.txt") << "PARcmlogfirst No\nPARvalceiling 1e39\nPARvalfloor -1e39\nPARvalmindiff 0\n"
                                           "PARvalminratio 0\n";
    ASSERT_EQ(run("-fnolimit.txt --analysis classmarker --data two.csv --cv --save-markers a.txt --save-ksp p.ksp",
                  "nolimit"),
              0)
        << slurp("nolimit.err");
    EXPECT_NE(slurp("nolimit.log").find("20 valid genes found."), std::string::npos);
    EXPECT_NE(slurp("nolimit.log").find("PARvalceiling 1e39 is past single precision: taken as 3.40282347e+38"),
              std::string::npos);
    const std::string ksp = slurp("p.ksp");
    EXPECT_NE(ksp.find("uppervalthres=3.40282347e+38\n"), std::string::npos);
    EXPECT_NE(ksp.find("lowervalthres=-3.40282347e+38\n"), std::string::npos);
    ASSERT_EQ(run("--analysis classmarker --data p.ksp --save-markers b.txt", "reopen"), 0) << slurp("reopen.err");
    EXPECT_EQ(slurp("b.txt"), slurp("a.txt"));
    // An earlier version wrote these thresholds as "inf" and "-inf": the same
    // limit. A threshold that is no number stays refused.
    const struct {
        const char *ceiling, *floor;
        int exit;
    } earlier[] = {{"inf", "-inf", 0}, {"INF", "-1e39", 0}, {"nan", "-inf", 1}};
    for (const auto& e : earlier) {
        SCOPED_TRACE(e.ceiling);
        std::string text = ksp;
        for (const auto& [key, value] : {std::pair{"uppervalthres=", e.ceiling}, std::pair{"lowervalthres=", e.floor}})
            for (size_t at = 0; (at = text.find(std::string("\n") + key, at)) != std::string::npos;) {
                at += strlen(key) + 1;
                text.replace(at, text.find('\n', at) - at, value);
            }
        std::ofstream(dir + "/inf.ksp") << text;
        EXPECT_EQ(run("--analysis classmarker --data inf.ksp --save-markers c.txt", "inf"), e.exit) << slurp("inf.err");
        if (e.exit == 0)
            EXPECT_EQ(slurp("c.txt"), slurp("a.txt"));
        else
            EXPECT_NE(slurp("inf.log").find("uppervalthres is not a number"), std::string::npos) << slurp("inf.log");
    }
}

// Classes an analysis cannot take are no unreadable data: the last line says
// the data were read, and only data that could not be read are called so.
TEST_F(CMCommand, RefusedClassesAreNotCalledUnreadableData)
{
    std::vector<std::string> names;
    std::vector<int> side;
    for (int s = 0; s < 130; ++s) {
        names.push_back(std::string(s % 2 ? "B" : "A") + "|s" + std::to_string(s));
        side.push_back(s % 2);
    }
    std::vector<const char*> samples;
    for (const std::string& n : names)
        samples.push_back(n.c_str());
    writeclasses("alternate.csv", samples, side, 30, 6, 5);
    EXPECT_EQ(run("-fopen.txt --analysis classmarker --data alternate.csv --cv --save-markers m.txt", "runs"), 1);
    const std::string said = slurp("runs.err");
    EXPECT_NE(said.find("Too many runs of adjacent columns (130>128)"), std::string::npos) << said;
    EXPECT_NE(said.find("put the columns of each class side by side"), std::string::npos) << said;
    EXPECT_NE(said.find("kestrivale-engine: the data were read, but a class-marker analysis cannot take their "
                        "classes (see above)\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("could not be read"), std::string::npos) << said;
    EXPECT_FALSE(exists("m.txt"));
    std::ofstream(dir + "/bad.csv") << "Name\n";
    EXPECT_EQ(run("-fopen.txt --analysis classmarker --data bad.csv --cv", "bad"), 1);
    EXPECT_NE(slurp("bad.err").find("kestrivale-engine: the data could not be read\n"), std::string::npos)
        << slurp("bad.err");
}

// Names read with the sample before the class make every class one sample:
// the run is refused with the reason, and writes nothing.
TEST_F(CMCommand, ClassesOfOneSampleAreRefused)
{
    writeclasses("swapped.csv", {"s1|A", "s2|A", "s3|A", "s4|B", "s5|B", "s6|B"}, {0, 0, 0, 1, 1, 1}, 30, 6, 3);
    EXPECT_EQ(run("-fopen.txt --analysis classmarker --data swapped.csv --cv --save-samples s.txt", "swapped"), 1);
    EXPECT_NE(slurp("swapped.err").find("Every class holds one experiment: the class is the part of an experiment's "
                                        "name before the first '|'."),
              std::string::npos)
        << slurp("swapped.err");
    EXPECT_EQ(slurp("swapped.log").find("misclassified"), std::string::npos);
    EXPECT_FALSE(exists("s.txt"));
}

// --no-run reads and prepares, and still writes what was asked for.
TEST_F(CMCommand, NoRunStillSaves)
{
    const std::string project = std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.ksp";
    ASSERT_EQ(run("--data " + project + " --no-run --save-markers m.txt --save-samples s.txt --save-ksp p.ksp",
                  "ksp"),
              0)
        << slurp("ksp.err");
    EXPECT_EQ(slurp("m.txt").rfind("Nr.\tMarker gene\t", 0), 0u);
    EXPECT_EQ(slurp("s.txt").rfind("Nr.\tExperiment name\t", 0), 0u);
    EXPECT_NE(slurp("p.ksp").find("<Tab1>"), std::string::npos);
    ASSERT_EQ(run("-fopen.txt --analysis classmarker --data " + sample() + " --no-run --save-ksp q.ksp", "csv"), 0)
        << slurp("csv.err");
    EXPECT_NE(slurp("q.ksp").find("\n<RawData>\n"), std::string::npos);
    // The fresh window's Master has no markers to write.
    EXPECT_EQ(run("-fopen.txt --analysis classmarker --data " + sample() + " --no-run --save-markers n.txt", "none"),
              1);
    EXPECT_FALSE(exists("n.txt"));
}

// Ctrl-C during a cross-validation: a validation has no best so far, so
// nothing is written and the status tells the interrupt. The interrupt comes
// through the engine's test seam once the first fold is logged, as a first
// run's log places it: no race with the work it stops.
TEST_F(CMCommand, AnInterruptedValidationWritesNothing)
{
    std::vector<std::string> names;
    std::vector<const char*> samples;
    std::vector<int> side;
    for (int s = 0; s < 12; ++s)
        names.push_back((s < 6 ? "A|" : "B|") + std::to_string(s));
    for (int s = 0; s < 12; ++s)
        samples.push_back(names[size_t(s)].c_str()), side.push_back(s < 6 ? 0 : 1);
    writeclasses("small.csv", samples, side, 300, 20, 5);
    const std::string args = "-fopen.txt --analysis classmarker --data small.csv --cv --save-samples s.txt --save-ksp p.ksp";
    ASSERT_EQ(run(args, "whole"), 0) << slurp("whole.err");
    const std::string whole = slurp("whole.log");
    const size_t fold = whole.find("\nXval ");
    ASSERT_NE(fold, std::string::npos) << whole;
    const size_t line = size_t(std::count(whole.begin(), whole.begin() + long(fold) + 1, '\n')) + 1;
    ASSERT_TRUE(exists("s.txt") && exists("p.ksp"));
    std::filesystem::remove(dir + "/s.txt");
    std::filesystem::remove(dir + "/p.ksp");

    EXPECT_EQ(run(args, "int", "KESTRIVALE_ENGINE_TEST_SIGNAL=line" + std::to_string(line) + ":INT"), 130)
        << slurp("int.err");
    // The log file, an output, keeps its old text: the standard output tells.
    EXPECT_FALSE(exists("int.log"));
    const std::string out = slurp("int.out");
    EXPECT_NE(out.find("Validation interrupted after 1 of 12 samples."), std::string::npos) << out;
    EXPECT_EQ(out.find("Cross-validation precision"), std::string::npos) << out;
    EXPECT_FALSE(exists("s.txt"));
    EXPECT_FALSE(exists("p.ksp"));
}

// The mixture on sum-normalised profiles (choice 3) cannot divide by a sum of
// 0 or less: such genes are rejected and counted. A batch run (-s) reads its
// clustering from the parameter file, so it refuses any analysis rather than
// run another one without a word.
TEST_F(CMCommand, TheAnalysisChoiceHoldsOrIsRefused)
{
    ASSERT_EQ(run("--analysis 3 --data " + sample() + " --no-run", "mixture"), 0) << slurp("mixture.err");
    const std::string log = slurp("mixture.log");
    EXPECT_NE(log.find("*** Warning : 1703 genes whose values sum to 0 or less were rejected"), std::string::npos) << log;
    EXPECT_NE(log.find("Can't divide by a sum of values<=0.\n"), std::string::npos);
    EXPECT_NE(log.find("1348 gene expression data read in."), std::string::npos);

    for (const char* analysis : {"0", "1", "3"}) {
        const std::string tag = std::string("batch") + analysis;
        EXPECT_EQ(run(std::string("--analysis ") + analysis + " -sstats.csv --data " + sample(), tag), 2) << tag;
        EXPECT_NE(slurp(tag + ".err").find("is not taken by a batch run (-s)"), std::string::npos) << tag;
        EXPECT_FALSE(exists("stats.csv")) << tag;
    }
    // The class markers write no statistics: -s is refused rather than announced and left unwritten.
    EXPECT_EQ(run("-fopen.txt --analysis classmarker -sstats.csv --data " + sample() + " --cv", "batchcm"), 2);
    EXPECT_NE(slurp("batchcm.err").find("-s is not taken by the class-marker analysis"), std::string::npos)
        << slurp("batchcm.err");
    EXPECT_FALSE(exists("stats.csv"));
}

// The user menu takes its item once; a menu it opens takes its first item
// once; then each closes, and the program ends.
TEST_F(CMCommand, AUserMenuThatOpensAnotherEnds)
{
    ASSERT_EQ(run("-fopen.txt --analysis classmarker --data " + sample() + " --menu 5", "menu"), 0)
        << slurp("menu.err");
    const std::string err = slurp("menu.err");
    EXPECT_NE(err.find("Class markers - User menu [chose: Clustering user function]\n"
                       "Kestrivale2 - User menu [chose: "),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("Kestrivale2 - User menu [menu: closed]\nClass markers - User menu [menu: closed]\n"),
              std::string::npos)
        << err;
}

// Links join classes whatever their order.
TEST_F(CMCommand, LinksInAnyOrderMakeTheSameClasses)
{
    writeclasses("four.csv", {"A|1", "A|2", "B|3", "B|4", "C|5", "C|6", "D|7", "D|8", "D|9"},
                 {0, 0, 0, 0, 0, 0, 1, 1, 1}, 30, 6, 11);
    const std::string base = "-fopen.txt --analysis classmarker --data four.csv --cv --save-samples ";
    ASSERT_EQ(run(base + "s1.txt --link A=B --link B=C", "ab"), 0) << slurp("ab.err");
    ASSERT_EQ(run(base + "s2.txt --link B=C --link A=B", "ba"), 0) << slurp("ba.err");
    const std::string s1 = slurp("s1.txt");
    EXPECT_EQ(s1, slurp("s2.txt"));
    // A, B and C share one link; D has none.
    EXPECT_NE(s1.find("\n1\t1\t1\tNo\tA\t[*3] A\t"), std::string::npos) << s1;
    EXPECT_NE(s1.find("\n3\t3\t1\tNo\tB\t"), std::string::npos) << s1;
    EXPECT_NE(s1.find("\n5\t5\t1\tNo\tC\t"), std::string::npos) << s1;
    EXPECT_NE(s1.find("\n7\t7\t\tNo\tD\t"), std::string::npos) << s1;
}

TEST_F(CMCommand, TrainAndTestJudgesTheTestSamples)
{
    // A and B train; At joins A and Bt joins B as test samples.
    writeclasses("tt.csv", {"A|1", "A|2", "A|3", "B|4", "B|5", "B|6", "At|7", "At|8", "Bt|9", "Bt|10"},
                 {0, 0, 0, 1, 1, 1, 0, 0, 1, 1}, 40, 8, 7);
    const std::string args = "-fopen.txt --analysis classmarker --data tt.csv --train-test --train A,B --link At=A "
                             "--link Bt=B --save-samples s.txt";
    ASSERT_EQ(run("--yes " + args, "tt"), 0) << slurp("tt.err");
    const std::string log = slurp("tt.log");
    EXPECT_NE(log.find("At|7 -> 0"), std::string::npos) << log;
    EXPECT_NE(log.find("Bt|10 -> 1"), std::string::npos);
    const std::string s = slurp("s.txt");
    EXPECT_NE(s.find("\n7\t7\t1\tNo\tAt\t[*2] A\t"), std::string::npos) << s;
    EXPECT_NE(s.find("\n1\t1\t1\tYes\tA\t"), std::string::npos) << s;
    // Declined cross-validation: no score, every training sample a success.
    ASSERT_EQ(run("--no " + args, "tt2"), 0);
    EXPECT_EQ(slurp("tt2.log").find("Cross-validation precision"), std::string::npos);
}

} // namespace

// ---- The class-marking project on the command line ---------------------------------------

namespace {
std::string keyline(const std::string& text, const std::string& key)
{
    const size_t at = text.find("\n" + key + "=");
    return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}
} // namespace

TEST_F(CMCommand, AProjectReopensAsItWasSaved)
{
    ASSERT_EQ(run("-fopen.txt --analysis classmarker --data " + sample() +
                      " --cv --save-ksp p.ksp --save-markers m1 --save-samples s1", "save"), 0)
        << slurp("save.err");
    // A fresh process without the filter file: the project brings its own.
    ASSERT_EQ(run("--data p.ksp --save-markers m2 --save-samples s2 --save-ksp p2.ksp", "open"), 0)
        << slurp("open.err");
    const std::string log = slurp("open.log");
    for (const char* line : {"KSP information extracted", "Valceiling...........1000000.000", "3051 valid genes found."})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(slurp("m1"), slurp("m2"));
    EXPECT_EQ(slurp("s1"), slurp("s2"));

    const std::string p = slurp("p.ksp");
    // No notes were written: the notes pane's placeholder is not saved as notes.
    EXPECT_EQ(p.rfind("<FileParam>\n", 0), 0u) << p.substr(0, 80);
    size_t at = 0;
    for (const char* section : {"<FileParam>", "<Tab0>", "<Tab1>", "\n<RawData>\n"}) {
        const size_t next = p.find(section, at);
        ASSERT_NE(next, std::string::npos) << section;
        at = next;
    }
    for (const char* kv : {"computecounter=1", "curnbroftab=2", "seltab=1", "fileversion=1.27", "personalversion=1.10",
                           "NBROBJ=3051", "nbrmeasures=38", "0=Master", "1=Result 1"})
        EXPECT_NE(p.find(std::string("\n") + kv + "\n"), std::string::npos) << kv;
    const std::string tab1 = p.substr(p.find("<Tab1>"));
    EXPECT_EQ(keyline(tab1, "tcTask"), "tcTask=2");
    EXPECT_EQ(keyline(tab1, "iscomputed"), "iscomputed=1");
    const std::string m1 = slurp("m1");
    EXPECT_EQ(keyline(tab1, "nbrmarks"), "nbrmarks=" + std::to_string(std::count(m1.begin(), m1.end(), '\n') - 1));
    const std::string raw = p.substr(p.find("\n<RawData>\n") + 11);
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), 3052) << "the header and 3,051 genes";

    // The second save differs in its version and in what is not read back.
    std::istringstream a(p), b(slurp("p2.ksp"));
    std::string la, lb;
    std::vector<std::string> differ;
    while (std::getline(a, la) && std::getline(b, lb))
        if (la != lb)
            differ.push_back(lb.substr(0, lb.find('=')));
    for (const std::string& key : differ)
        EXPECT_TRUE(key == "personalversion" || key == "selax" || key == "avgvalidation" ||
                    key == "minvalidation" || key == "draglink" || key == "droptarget" || key == "popupparam0")
            << key;
    EXPECT_NE(slurp("p2.ksp").find("\npersonalversion=1.20\n"), std::string::npos);

    // A run on the reopened project takes the next tab with the same markers.
    ASSERT_EQ(run("--data p.ksp --cv --save-ksp p3.ksp --save-markers m3", "again"), 0) << slurp("again.err");
    const std::string p3 = slurp("p3.ksp");
    EXPECT_NE(p3.find("\ncurnbroftab=3\n"), std::string::npos);
    EXPECT_NE(p3.find("\ncomputecounter=2\n"), std::string::npos);
    EXPECT_NE(p3.find("\n2=Result 2\n"), std::string::npos);
    EXPECT_EQ(slurp("m3"), m1);
}

// A project of raw intensities (every value above 1e6), made with a filter
// that keeps them, reopens in a fresh process with its markers and without
// a word of a filter that kept nothing or of samples without variance: its
// data are filtered with its own Master's filter from the start.
TEST_F(CMCommand, AProjectOfRawIntensitiesReopensWithoutAFalseWarning)
{
    std::vector<const char*> samples;
    std::vector<int> side;
    for (const char* n : {"A|a1", "A|a2", "A|a3", "A|a4", "A|a5", "A|a6", "B|b1", "B|b2", "B|b3", "B|b4", "B|b5", "B|b6"})
        samples.push_back(n), side.push_back(n[0] == 'B');
    {
        std::ofstream f(dir + "/raw.csv");
        f << "\"Class|Sample\",\"Description\"";
        for (const char* n : samples)
            f << ",\"" << n << "\"";
        f << "\n";
        uint32_t seed = 17;
        for (int g = 0; g < 120; ++g) {
            f << "G" << g << ",d" << g;
            for (size_t s = 0; s < samples.size(); ++s) {
                seed = seed * 1103515245u + 12345u;
                f << "," << 2e6 + double((seed >> 9) % 1000) * 4e4 + (g < 20 && side[s] == g % 2 ? 6e7 : 0.0);
            }
            f << "\n";
        }
        std::ofstream(dir + "/raw.txt") << "PARcmlogfirst No\nPARvalceiling 1000000000\nPARvalfloor 0\nPARvalmindiff 0\n"
                                           "PARvalminratio 0\n";
    }
    ASSERT_EQ(run("-fraw.txt --analysis classmarker --data raw.csv --cv --save-ksp raw.ksp --save-markers m1", "save"), 0)
        << slurp("save.err");
    ASSERT_EQ(run("--data raw.ksp --save-markers m2", "open"), 0) << slurp("open.err");
    const std::string told = slurp("open.err") + slurp("open.log");
    for (const char* word : {"No genes passed", "Rejecting", "null variance", "without variance"})
        EXPECT_EQ(told.find(word), std::string::npos) << word << "\n" << told;
    EXPECT_NE(slurp("open.log").find("120 valid genes found."), std::string::npos) << slurp("open.log");
    EXPECT_EQ(slurp("m2"), slurp("m1"));
}

// A project an earlier version wrote, its floor kept to six decimals
// (4.3e-6 as 0.000004): the data's first filter pass, made before the
// project's pages tell its run's filter, says nothing (under 4e-6 it keeps
// other genes); the pass the project keeps is told once, with the run's
// count of genes and samples set aside.
TEST_F(CMCommand, AnEarlierFormProjectTellsOnlyItsRunsFilterPass)
{
    {
        std::ofstream f(dir + "/small.csv");
        f << "\"Class|Sample\",\"Description\"";
        for (int s = 0; s < 12; ++s)
            f << ",\"" << (s < 6 ? "A" : "B") << "|s" << s << "\"";
        f << "\n";
        uint32_t seed = 5;
        for (int g = 0; g < 300; ++g) {
            f << "G" << g << ",d";
            for (int s = 0; s < 12; ++s) {
                seed = seed * 1103515245u + 12345u;
                const double up = g < 30 && (s < 6) == (g % 2 == 0) ? 1.0 : 0.0;
                f << "," << 3e-6 * std::pow(10.0, double((seed >> 9) % 1000) / 3300.0 + up);
            }
            f << "\n";
        }
        std::ofstream(dir + "/small.txt") << "PARcmlogfirst Yes\nPARvalceiling 1\nPARvalfloor 4.3e-06\nPARvalmindiff 0\n"
                                             "PARvalminratio 0\n";
    }
    ASSERT_EQ(run("-fsmall.txt --analysis classmarker --data small.csv --cv --save-ksp now.ksp --save-markers m1", "save"),
              0)
        << slurp("save.err");
    std::string text = slurp("now.ksp");
    int rewritten = 0;
    for (size_t at = 0; (at = text.find("\nlowervalthres=", at)) != std::string::npos; ++rewritten) {
        at += 15;
        const size_t end = text.find('\n', at);
        ASSERT_EQ(strtof(text.substr(at, end - at).c_str(), nullptr), 4.3e-6f);
        text.replace(at, end - at, "0.000004");
    }
    ASSERT_EQ(rewritten, 2);
    std::ofstream(dir + "/old.ksp") << text;
    ASSERT_EQ(run("--data old.ksp --no-run --save-markers m2", "open"), 0) << slurp("open.err");
    EXPECT_EQ(slurp("m2"), slurp("m1"));
    const auto lines = [](const std::string& log, const char* word) {
        std::string kept;
        for (size_t at = 0; (at = log.find(word, at)) != std::string::npos; at += strlen(word)) {
            const size_t from = log.rfind('\n', at) + 1;
            kept += log.substr(from, log.find('\n', at) - from) + "\n";
        }
        return kept;
    };
    const std::string saved = slurp("save.log"), opened = slurp("open.log");
    for (const char* word : {"valid genes found.", "Rejecting ", "null variance and"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(lines(opened, word), lines(saved, word)) << opened;
    }
    EXPECT_NE(lines(opened, "valid genes found."), "");
}

// Projects an earlier version wrote of the bladder set at a millionth of its
// scale, logarithm first, floor and ceiling both in six decimals (ceiling
// 1.23456794e-05 as 0.000012, floor 4.56789121e-06 as 0.000005): each opens
// with the markers its run found.
TEST_F(CMCommand, AnEarlierFormProjectOfTheBladderSetAtAMillionthOpens)
{
    const std::string bladder = std::string(KV_SOURCE_DIR) + "/../shared/data/bladder-batch.csv";
    std::ifstream in(bladder);
    if (!in)
        GTEST_SKIP() << "no bladder set beside the sources";
    {
        std::ofstream out(dir + "/micro.csv");
        std::string line;
        std::getline(in, line);
        out << line << "\n";
        size_t genes = 0;
        while (std::getline(in, line)) {
            std::stringstream cells(line);
            std::string cell;
            for (int c = 0; std::getline(cells, cell, ','); ++c) {
                char scaled[32];
                if (c >= 2)
                    snprintf(scaled, sizeof scaled, "%.9g", strtod(cell.c_str(), nullptr) * 1e-6);
                out << (c ? "," : "") << (c >= 2 ? std::string(scaled) : cell);
            }
            out << "\n";
            ++genes;
        }
        ASSERT_EQ(genes, 22283u);
    }
    const struct {
        const char *floor, *ceiling, *view, *markers;
    } cases[] = {
        {"4.56789121e-06", "1.23456794e-05", "Yes", "5"},
        {"4.56789121e-06", "1.23456794e-05", "No", "5"},
        {"3.5e-06", "1.4e-05", "Yes", "20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.floor) + " " + c.view + " " + c.markers);
        std::ofstream(dir + "/micro.txt") << "PARcmlogfirst Yes\nPARvalceiling " << c.ceiling << "\nPARvalfloor "
                                          << c.floor << "\nPARvalmindiff 0\nPARvalminratio 0\nPARnorm4view " << c.view
                                          << "\nPARcmmarksperclass " << c.markers << "\n";
        ASSERT_EQ(run("-fmicro.txt --analysis classmarker --data micro.csv --cv --save-ksp now.ksp --save-markers m1",
                      "save"),
                  0)
            << slurp("save.err");
        std::string text = slurp("now.ksp");
        int rewritten = 0;
        for (const char* key : {"\nuppervalthres=", "\nlowervalthres="})
            for (size_t at = 0; (at = text.find(key, at)) != std::string::npos; ++rewritten) {
                at += strlen(key);
                const size_t end = text.find('\n', at);
                char six[32];
                snprintf(six, sizeof six, "%f", strtod(text.substr(at, end - at).c_str(), nullptr));
                text.replace(at, end - at, six);
            }
        ASSERT_EQ(rewritten, 4);
        std::ofstream(dir + "/old.ksp") << text;
        EXPECT_EQ(run("--data old.ksp --no-run --save-markers m2", "open"), 0) << slurp("open.err");
        EXPECT_EQ(slurp("m2"), slurp("m1"));
    }
}

TEST_F(CMCommand, ARefusedProjectWritesNothing)
{
    ASSERT_EQ(run("-fopen.txt --analysis classmarker --data " + sample() + " --cv --save-ksp good.ksp", "good"), 0)
        << slurp("good.err");
    const std::string good = slurp("good.ksp");
    const auto variant = [&](const std::string& name, const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(dir + "/" + name) << text;
    };
    variant("tabs.ksp", "\ncurnbroftab=2\n", "\ncurnbroftab=2000000000\n");
    variant("teta.ksp", "\nteta2=", "\nnoteta2=");
    variant("marks.ksp", "<Tab1>\n", "<Tab1>\nnbrmarks=2147483647\n");
    variant("groups.ksp", "<Tab1>\n", "<Tab1>\nmaxnbrsubgroups=2000000000\n");
    variant("gene.ksp", "  <array Tab1marks size=40>\n0=", "  <array Tab1marks size=40>\n0=999999");
    variant("count.ksp", "\nNBROBJ=3051\n", "\nNBROBJ=3050\n");
    std::ofstream(dir + "/cut.ksp") << good.substr(0, good.size() - 7);
    {
        // A gene line gone from the data, the count lowered to match: the
        // markers' indices now name the genes after it.
        std::string text = good;
        text.replace(text.find("\nNBROBJ=3051\n"), 13, "\nNBROBJ=3050\n");
        const size_t firstgene = text.find('\n', text.find("\n<RawData>\n") + 11) + 1;
        const size_t second = text.find('\n', firstgene) + 1;
        text.erase(second, text.find('\n', second) + 1 - second);
        std::ofstream(dir + "/lost.ksp") << text;
    }
    for (const char* name : {"tabs", "teta", "marks", "groups", "gene", "count", "cut", "lost"}) {
        SCOPED_TRACE(name);
        const std::string ksp = std::string(name) + ".ksp";
        const std::string before = slurp(ksp);
        EXPECT_EQ(run("--data " + ksp + " --save-ksp out.ksp --save-markers m", name), 1);
        EXPECT_EQ(run("--data " + ksp + " --no-run", name), 1) << "no output asked: still refused";
        EXPECT_NE(slurp(std::string(name) + ".err").find("Unable to open Project"), std::string::npos);
        EXPECT_FALSE(exists("out.ksp"));
        EXPECT_FALSE(exists("m"));
        EXPECT_EQ(slurp(ksp), before);
    }
    EXPECT_NE(slurp("lost.log").find("keeps values unlike those of its gene"), std::string::npos);
    // The project file is written by the class-marker analysis only.
    EXPECT_EQ(run("-fopen.txt --data " + sample() + " --save-ksp out.ksp", "cluster"), 2);
    EXPECT_FALSE(exists("out.ksp"));
}
