// The filter on the real data by the command line, against a plain
// reference of its own: its own comma split, its own loops, each operation
// rounded to float, "%.4f" for every cell.
#include "dbfixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

struct Gene {
    std::string id, description;
    std::vector<float> v;
    bool kept = true;
};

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

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return out;
}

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
    if (!std::filesystem::exists(data))
        GTEST_SKIP() << data << " is not here";
    const std::string scenario = put("bladder.fil", bladderscenario), out = dir + "out.csv";
    const std::string printed = run(std::string(KV_ENGINE_BIN) + " --filter '" + scenario + "' --data '" + data +
                                    "' --save-filtered '" + out + "'");
    EXPECT_EQ(printed, "bladder-batch.csv: 22283 genes, 57 experiments, 0 without any value\n"
                       "REJE\t0\t0 rejected genes\nRLOW\t4\t4791 rejected genes\nFOLA\t2\t7582 rejected genes\n"
                       "AVG0\t0\t0 rejected genes\nSIGN\t10\t14 rejected genes\nGenes left 9896 (-12387)\n");

    // The reference.
    const std::vector<std::string> in = lines(slurp(data));
    std::vector<Gene> genes;
    for (size_t i = 1; i < in.size(); ++i) {
        const std::vector<std::string> c = split(in[i]);
        Gene g{c[0], c[1], {}};
        for (size_t k = 2; k < c.size(); ++k)
            g.v.push_back(float(strtod(c[k].c_str(), nullptr)));
        genes.push_back(g);
    }
    int rejected[5] = {0, 0, 0, 0, 0};
    for (Gene& g : genes) {
        float lo = g.v[0], hi = g.v[0];
        for (float x : g.v) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        if (lo <= 4.0f) {
            g.kept = false;
            ++rejected[1];
            continue;
        }
        if (std::fabs(hi - lo) < 2.0f) {
            g.kept = false;
            ++rejected[2];
            continue;
        }
        float sum = 0;
        for (float x : g.v)
            sum += x;
        const float mean = sum / float(g.v.size());
        for (float& x : g.v)
            x -= mean;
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
    ASSERT_EQ(result.size(), 9897u);
    EXPECT_EQ(result[0], in[0]);
    size_t line = 1;
    int negativezeros = 0;
    for (const Gene& g : genes) {
        if (!g.kept)
            continue;
        std::string expected = g.id + "," + g.description;
        char cell[64];
        for (float x : g.v) {
            snprintf(cell, sizeof cell, "%.4f", double(x));
            if (!strcmp(cell, "-0.0000")) {
                strcpy(cell, "0.0000");
                ++negativezeros;
            }
            expected += std::string(",") + cell;
        }
        ASSERT_EQ(result[line], expected) << "line " << line;
        EXPECT_EQ(split(result[line]).size(), 59u);
        ++line;
    }
    EXPECT_GT(negativezeros, 0);  // the mended case occurs in these data
}

TEST_F(FilterRealData, TheCommandLineRefusesAndFails)
{
    const std::string engine = KV_ENGINE_BIN;
    const std::string data = put("F.csv", "ID,Description,a,b\nG1,x,1,2\nG2,y,3,-4\n");
    const std::string scenario = put("s.fil", bladderscenario);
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
    EXPECT_FALSE(std::filesystem::exists(dir + "o.csv"));
}

// What the command line prints counts one gene, experiment or rejected gene in the singular.
TEST_F(FilterRealData, TheCommandLineCountsOneInTheSingular)
{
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
    for (const auto& c : cases)
        EXPECT_EQ(run(std::string(KV_ENGINE_BIN) + " --filter '" + scenario + "' --data '" + put(c.file, c.text) +
                      "' 2>/dev/null"),
                  c.printed);
}

} // namespace
