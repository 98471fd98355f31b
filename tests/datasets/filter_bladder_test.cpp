// The filter on the real data by the command line, against a plain
// reference of its own: its own comma split, its own loops, each operation
// rounded to float, "%.4f" for every cell.
#include "datasets/datasetfile.h"
#include "dbfixture.h"
#include "engine/clocale.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace {

// One data line of the reference. The values are changed in place when they are centred, and kept
// turns false at the first step that rejects the gene.
struct Gene {
    std::string id, description;
    std::vector<float> v;
    bool kept = true;
};

// Splits at every comma and knows no quotes. Empty cells are kept: "a,,b" gives three cells and
// "a," gives two. Even an empty line gives one cell.
std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> cells;
    size_t from = 0;
    for (;;) {
        const size_t comma = line.find(',', from);
        cells.push_back(line.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos)
            return cells;
        from = comma + 1;
    }
}

// Splits at newlines. A newline at the very end opens no further line, so "a\nb" and "a\nb\n" both
// give two, while an empty line in the middle is kept.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(from, end - from));
        // Without a final newline this goes one past the size, which ends the loop just as well.
        from = end + 1;
    }
    return out;
}

// Runs a command through the shell and returns what it wrote to standard output. Error output is
// not collected and the exit status is dropped. A pipe that could not be opened gives an empty
// text.
std::string run(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char b[4096];
    size_t n;
    while (p && (n = fread(b, 1, sizeof b, p)) > 0)
        out.append(b, n);
    if (p)
        pclose(p);
    return out;
}

// Five steps in the order of the printed report: REJE, RLOW at 4, FOLA at 2, AVG0 and SIGN at 10.
// The order counts, because a gene is charged to the first step that rejects it and AVG0 changes
// the values SIGN looks at.
const char bladderscenario[] = "<FilterParameter>\nName=Bladder\nDescription=d\nColor=127\nSteps=5\n</FilterParameter>\n"
                               "<FilterStep0>\nfilterID=1380272709\nParam0=0.000\nParam1=0.000\n</FilterStep0>\n"
                               "<FilterStep1>\nfilterID=1380732759\nParam0=4.000\nParam1=0.000\n</FilterStep1>\n"
                               "<FilterStep2>\nfilterID=1179601985\nParam0=2.000\nParam1=0.000\n</FilterStep2>\n"
                               "<FilterStep3>\nfilterID=1096173360\nParam0=0.000\nParam1=0.000\n</FilterStep3>\n"
                               "<FilterStep4>\nfilterID=1397311310\nParam0=10.000\nParam1=0.000\n</FilterStep4>\n";

class FilterRealData : public DbTest {};

TEST_F(FilterRealData, TheBladderSetByTheCommandLineMatchesAPlainReference)
{
    const std::string data = std::string(KV_SOURCE_DIR) + "/../shared/data/bladder-batch.csv";
    // The data lie outside this source tree, so their absence skips the test and does not fail it.
    if (!std::filesystem::exists(data))
        GTEST_SKIP() << data << " is not here";
    const std::string scenario = put("bladder.fil", bladderscenario), out = dir + "out.csv";
    const std::string printed = run(std::string(KV_ENGINE_BIN) + " --filter '" + scenario + "' --data '" + data +
                                    "' --save-filtered '" + out + "'");
    // The steps add up: 4791 + 7582 + 14 = 12387 genes rejected, and 22283 less that leaves 9896.
    EXPECT_EQ(printed, "bladder-batch.csv: 22283 genes, 57 experiments, 0 without any value\n"
                       "REJE\t0\t0 rejected genes\nRLOW\t4\t4791 rejected genes\nFOLA\t2\t7582 rejected genes\n"
                       "AVG0\t0\t0 rejected genes\nSIGN\t10\t14 rejected genes\nGenes left 9896 (-12387)\n");

    // The reference.
    const std::vector<std::string> in = lines(slurp(data));
    std::vector<Gene> genes;
    for (size_t i = 1; i < in.size(); ++i) {
        const std::vector<std::string> c = split(in[i]);
        Gene g{c[0], c[1], {}};
        // Each value is rounded to float as it is read, since the reference must work on the same
        // precision all the way.
        for (size_t k = 2; k < c.size(); ++k)
            g.v.push_back(float(strtod(c[k].c_str(), nullptr)));
        genes.push_back(g);
    }
    // Indexed by step. Steps 0 and 3 reject nothing in this scenario, so only 1, 2 and 4 are
    // counted.
    int rejected[5] = {0, 0, 0, 0, 0};
    for (Gene& g : genes) {
        float lo = g.v[0], hi = g.v[0];
        for (float x : g.v) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        // A single value at or below 4 is enough, so a lowest value of exactly 4 is rejected. The
        // continue keeps the gene out of the later counts.
        if (lo <= 4.0f) {
            g.kept = false;
            ++rejected[1];
            continue;
        }
        // The spread between highest and lowest value must reach 2. Exactly 2 is kept.
        if (std::fabs(hi - lo) < 2.0f) {
            g.kept = false;
            ++rejected[2];
            continue;
        }
        // Added in float and in column order on purpose. A sum in double could round differently
        // and alter the last decimal of a written cell.
        float sum = 0;
        for (float x : g.v)
            sum += x;
        const float mean = sum / float(g.v.size());
        // Centring has to come before the sign changes are counted, and the centred values are
        // also the ones compared with the output.
        for (float& x : g.v)
            x -= mean;
        // Counts neighbours on different sides of the mean, with zero counted as positive: 1, -1,
        // 0 has two changes. Ten changes are enough to stay.
        int changes = 0;
        for (size_t k = 1; k < g.v.size(); ++k)
            changes += (g.v[k] >= 0) != (g.v[k - 1] >= 0);
        if (changes < 10) {
            g.kept = false;
            ++rejected[4];
        }
    }
    EXPECT_EQ(rejected[1], 4791);
    EXPECT_EQ(rejected[2], 7582);
    EXPECT_EQ(rejected[4], 14);

    const std::vector<std::string> result = lines(slurp(out));
    // The header and 9896 genes. This must stop the test if it fails, as the lines are read by
    // index below.
    ASSERT_EQ(result.size(), 9897u);
    EXPECT_EQ(result[0], in[0]);
    // Moves on only for kept genes, so the output must hold them in the order of the input.
    size_t line = 1;
    int negativezeros = 0;
    for (const Gene& g : genes) {
        if (!g.kept)
            continue;
        std::string expected = g.id + "," + g.description;
        char cell[64];
        for (float x : g.v) {
            snprintf(cell, sizeof cell, "%.4f", double(x));
            // A small negative value such as -0.00003 prints as "-0.0000". The output is expected
            // to write it without the sign, and the count shows that such values occurred.
            if (!strcmp(cell, "-0.0000")) {
                strcpy(cell, "0.0000");
                ++negativezeros;
            }
            expected += std::string(",") + cell;
        }
        ASSERT_EQ(result[line], expected) << "line " << line;
        // 57 experiments after the identifier and the description make 59 cells.
        EXPECT_EQ(split(result[line]).size(), 59u);
        ++line;
    }
    EXPECT_GT(negativezeros, 0);  // the mended case occurs in these data
}

// The sample through a scenario of no step: its values byte for byte as four
// decimals write them. Times 1e-23, and a table of concentrations from 1e-7
// to 7e-5: every value read back is its four-digit rounding.
TEST_F(FilterRealData, TheSampleAtAnyScaleByTheCommandLine)
{
    const std::string sample = std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv";
    ExtDatasetInterpreter golub;
    ASSERT_EQ(golub.FillFromPath(sample.c_str(), 0), 0);
    ASSERT_EQ(golub.PrepareAndFillValues(), 0);
    // 3051 genes times 38 experiments. An incomplete reading of the sample would make the
    // comparisons below cover less.
    ASSERT_EQ(golub.nbrgenes * golub.Experiments(), 115938);
    // Builds a dataset as text from a function of gene and experiment. Ten significant digits are
    // written, more than the nine that bring a float back unchanged, so the text adds no error of
    // its own.
    const auto table = [](int genes, int exps, const std::function<double(int, int)>& value) {
        std::string text = "ID,Description";
        for (int e = 0; e < exps; ++e)
            text += ",e" + std::to_string(e);
        char cell[64];
        for (int g = 0; g < genes; ++g) {
            text += "\nG" + std::to_string(g) + ",d";
            for (int e = 0; e < exps; ++e) {
                snprintf(cell, sizeof cell, ",%.9e", value(g, e));
                text += cell;
            }
        }
        return text + "\n";
    };
    std::mt19937 random(5);
    // The exponent is drawn evenly, not the value, so each power of ten between 1e-7 and 7e-5 gets
    // its share of small numbers.
    std::uniform_real_distribution<double> exponent(-7, std::log10(7e-5));
    // A scenario without steps rejects and changes nothing, which leaves only the reading and the
    // writing to be tested.
    const std::string empty = put("empty.fil", "<FilterParameter>\nName=E\nDescription=d\nColor=127\nSteps=0\n"
                                               "</FilterParameter>\n");
    // With fourdecimals set, the written text itself is compared. Otherwise the value read back
    // is, as four decimals would lose it: 7e-5 would become 0.0001 and anything times 1e-23 would
    // vanish.
    struct Case {
        std::string name, path;
        bool fourdecimals;
    } const cases[] = {
        {"the sample", sample, true},
        {"the sample times 1e-23",
         put("tiny.csv", table(golub.nbrgenes, golub.Experiments(),
                               [&](int g, int e) {
                                   return double(golub.genes[size_t(g)].readvalues[e]) * 1e-23;
                               })),
         false},
        {"concentrations", put("conc.csv", table(500, 12, [&](int, int) { return std::pow(10.0, exponent(random)); })),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir + "out.csv";
        // All cases write to the same path. The old file is removed so that a run which wrote
        // nothing cannot pass on the output of the case before.
        std::filesystem::remove(out);
        const int status =
            system((std::string(KV_ENGINE_BIN) + " --filter '" + empty + "' --data '" + c.path +
                    "' --save-filtered '" + out + "' >/dev/null")
                       .c_str());
        ASSERT_EQ(WEXITSTATUS(status), 0);
        // One reader takes the input and one the output, so both sides go through the same parsing
        // before they are compared.
        ExtDatasetInterpreter in, back;
        ASSERT_EQ(in.FillFromPath(c.path.c_str(), 0), 0);
        ASSERT_EQ(in.PrepareAndFillValues(), 0);
        ASSERT_EQ(back.FillFromPath(out.c_str(), 0), 0);
        ASSERT_EQ(back.PrepareAndFillValues(), 0);
        ASSERT_EQ(back.nbrgenes, in.nbrgenes);
        ASSERT_EQ(back.Experiments(), in.Experiments());
        const std::vector<std::string> written = lines(slurp(out));
        ASSERT_EQ(written.size(), size_t(in.nbrgenes) + 1);
        const int exps = in.Experiments();
        size_t cells = 0;
        for (int g = 0; g < in.nbrgenes; ++g) {
            const std::string& line = written[size_t(g) + 1];
            // Finds the start of the values by stepping back over as many commas as there are
            // experiments. Counting from the front would go wrong on a description that contains a
            // comma.
            size_t at = line.size();
            for (int e = 0; e < exps; ++e)
                at = line.rfind(',', at - 1);
            const std::vector<std::string> text = split(line.substr(at + 1));
            for (int e = 0; e < exps; ++e, ++cells) {
                const float v = in.genes[size_t(g)].readvalues[e];
                char expect[64];
                if (c.fourdecimals) {
                    snprintf(expect, sizeof expect, "%.4f", double(v));
                    ASSERT_EQ(text[size_t(e)], strcmp(expect, "-0.0000") ? expect : "0.0000") << g << " " << e;
                } else {
                    // Four significant digits: 1.23456e-5 is expected back as 1.235e-05. Both
                    // sides are floats, so the comparison is exact.
                    snprintf(expect, sizeof expect, "%.3e", double(v));
                    ASSERT_EQ(back.genes[size_t(g)].readvalues[e], float(c_strtod(expect, nullptr)))
                        << g << " " << e << ": " << text[size_t(e)];
                }
            }
        }
        // Shows that the loops really visited every value and did not pass by comparing nothing.
        EXPECT_EQ(cells, size_t(in.nbrgenes) * size_t(exps));
    }
}

TEST_F(FilterRealData, TheCommandLineRefusesAndFails)
{
    const std::string engine = KV_ENGINE_BIN;
    // Both genes have a value at or below 4, so the scenario leaves none. The last case relies on
    // this to fail.
    const std::string data = put("F.csv", "ID,Description,a,b\nG1,x,1,2\nG2,y,3,-4\n");
    const std::string scenario = put("s.fil", bladderscenario);
    // Status 2 stands for a command line that is refused: no data, output over the input, a filter
    // together with clusters, or saving without a filter. Status 1 stands for a run that fails on
    // a missing or incomplete file or leaves no gene.
    struct Case {
        std::string args;
        int status;
    } cases[] = {
        {"--filter '" + scenario + "'", 2},
        {"--filter '" + scenario + "' --data '" + data + "' --save-filtered '" + data + "'", 2},
        {"--filter '" + scenario + "' --data '" + data + "' --clusters 3", 2},
        {"--save-filtered '" + dir + "o.csv' --data '" + data + "'", 2},
        {"--filter '" + dir + "none.fil' --data '" + data + "'", 1},
        {"--filter '" + scenario + "' --data '" + dir + "none.csv'", 1},
        {"--filter '" + put("bad.fil", "<FilterParameter>\nSteps=2\n</FilterParameter>\n") + "' --data '" + data +
             "'",
         1},
        {"--filter '" + scenario + "' --data '" + data + "' --save-filtered '" + dir + "o.csv'", 1},  // none left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const int status = system((engine + " " + c.args + " >/dev/null 2>&1").c_str());
        EXPECT_EQ(WEXITSTATUS(status), c.status);
    }
    // No case may leave an output file behind, not even the last, which names one and gets as far
    // as filtering.
    EXPECT_FALSE(std::filesystem::exists(dir + "o.csv"));
}

// What the command line prints counts one gene, experiment or rejected gene in the singular.
TEST_F(FilterRealData, TheCommandLineCountsOneInTheSingular)
{
    // The single step rejects genes with a value at or below 4. In two.csv G1 with 5 stays and G2
    // with 1 goes, which gives one experiment, one rejected gene and one left.
    const std::string scenario = put("low.fil", "<FilterParameter>\nName=Low\nDescription=d\nColor=127\nSteps=1\n"
                                                "</FilterParameter>\n<FilterStep0>\nfilterID=1380732759\n"
                                                "Param0=4.000\nParam1=0.000\n</FilterStep0>\n");
    const struct {
        const char* file;
        const char* text;
        const char* printed;
    } cases[] = {
        {"two.csv", "ID,Description,a\nG1,x,5\nG2,y,1\n",
         "two.csv: 2 genes, 1 experiment, 0 without any value\nRLOW\t4\t1 rejected gene\nGenes left 1 (-1)\n"},
        {"one.csv", "ID,Description,a,b\nG1,x,5,6\n", "one.csv: 1 gene, 2 experiments, 0 without any value\n"},
    };
    // Only standard output is compared and error output is discarded. For the file with a single
    // gene, the expected output ends after the line with the counts.
    for (const auto& c : cases)
        EXPECT_EQ(run(std::string(KV_ENGINE_BIN) + " --filter '" + scenario + "' --data '" + put(c.file, c.text) +
                      "' 2>/dev/null"),
                  c.printed);
}

} // namespace
