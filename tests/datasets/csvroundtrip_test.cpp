// The dataset tools' outputs through the command line read back, by the
// clustering reader, to the genes and values they were given: quotes,
// doubled quotes, commas, bars, tabs, non-ASCII and quoted line breaks in
// names and descriptions, and zeros with a sign.
#include "datasets/datasetfile.h"
#include "modelfixture.h"

#include <map>
#include <sys/wait.h>
#include <vector>

namespace {

const char kHeader[] = "\"Class|Sample\",\"Description\",\"A|s1\",\"B|s2\",\"C|s3\"\n";
const char* const kGenes[] = {
    "\"q\"\"uote_0\",\"say \"\"hi\"\", ok\",1.5,-0.000,2\n",
    "\"a,b\",\"x|y\",+0,3,4\n",
    "g\"\"2,\"caf\xc3\xa9 \"\"\"\"\",5,6,7\n",
    "g|3,plain,7,8,-1\n",
    "\"t\tb\",\"two\nlines\",1,-2,3\n",  // a tab, and a line break the readers take as a blank
};

// Keeps every gene: adds 0.
const char kKeepAll[] = "<FilterParameter>\nName=All\nDescription=d\nColor=127\nSteps=1\n</FilterParameter>\n"
                        "<FilterStep0>\nfilterID=1094992969\nParam0=0.000\nParam1=0.000\n</FilterStep0>\n";

struct Gene {
    std::string description;
    std::vector<float> values;
    bool operator==(const Gene&) const = default;
};
using Genes = std::map<std::string, Gene>;

class RoundTrip : public ModelTest {
protected:
    ~RoundTrip() override { freedataset(); }
    int run(const std::string& args)
    {
        const std::string d = dir.string();
        const std::string cmd = "cd '" + d + "' && HOME='" + d + "' XDG_CONFIG_HOME='" + d + "' '" +
                                KV_ENGINE_BINARY + "' " + args + " >out.txt 2>err.txt";
        const int raw = std::system(cmd.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // The genes as the clustering reader reads them, the first `n` values each.
    Genes genes(const std::string& name, size_t n = 3)
    {
        params("");
        freedataset();
        Genes g;
        if (chip.readcsvdata((dir / name).string().c_str(), nullptr, 0) != 1)
            return g;
        for (uint32_t i = 0; i < chip.NBROBJ; ++i)
            g[objdata[i]->name] = {objdata[i]->description,
                                   std::vector<float>(objdata[i]->origdata, objdata[i]->origdata + n)};
        return g;
    }
    std::string original()
    {
        std::string t = kHeader;
        for (const char* g : kGenes)
            t += g;
        return t;
    }
    testchip chip;
};

TEST_F(RoundTrip, TheFilterKeepingEveryGeneGivesTheSameGenesFivePassesOn)
{
    writefile("data.csv", original());
    writefile("all.fil", kKeepAll);
    const Genes given = genes("data.csv");
    ASSERT_EQ(given.size(), 5u) << host.log;
    EXPECT_EQ(given.at("t b").description, "two lines");
    EXPECT_EQ(given.at("q\"uote_0").description, "say \"hi\", ok");
    EXPECT_EQ(given.at("a,b").values, (std::vector<float>{0, 3, 4}));
    std::string in = "data.csv";
    std::string first;
    for (int pass = 1; pass <= 5; ++pass) {
        const std::string out = "f" + std::to_string(pass) + ".csv";
        ASSERT_EQ(run("--filter all.fil --data " + in + " --save-filtered " + out), 0) << slurp(dir / "err.txt");
        EXPECT_EQ(genes(out), given) << "pass " << pass << ":\n" << slurp(dir / out) << host.log;
        if (pass == 1)
            first = slurp(dir / out);
        else
            EXPECT_EQ(slurp(dir / out), first) << "pass " << pass;
        in = out;
    }
    // The tools' own reader takes the same IDs and zeros back.
    ExtDatasetInterpreter r;
    ASSERT_EQ(r.FillFromPath((dir / in).string().c_str(), 0), 0);
    ASSERT_EQ(r.PrepareAndFillValues(), 0);
    EXPECT_STREQ(r.genes[0].line->firstcell, "q\"uote_0");
    EXPECT_STREQ(r.genes[1].line->firstcell, "a,b");
    EXPECT_EQ(r.genes[1].readvalues[0], 0.0f);
    EXPECT_EQ(r.nbrrejected, -1);
}

TEST_F(RoundTrip, TheMergerOfTheSetSplitInTwoGivesTheSameGenes)
{
    // Split by experiments: A and s1 in one file, the rest in the other.
    std::string one = "\"Class|Sample\",\"Description\",\"A|s1\"\n";
    std::string two = "\"Class|Sample\",\"Description\",\"B|s2\",\"C|s3\"\n";
    for (const char* g : kGenes) {
        const std::string line(g);
        // The value cells are the last three, plain numbers.
        const size_t c3 = line.rfind(','), c2 = line.rfind(',', c3 - 1), c1 = line.rfind(',', c2 - 1);
        one += line.substr(0, c2) + "\n";
        two += line.substr(0, c1) + line.substr(c2);
    }
    writefile("one.csv", one);
    writefile("two.csv", two);
    writefile("more.csv", "\"Class|Sample\",\"Description\",\"D|s4\"\n\"q\"\"uote_0\",,9\n\"a,b\",,9\ng\"\"2,,9\n"
                          "g|3,,9\n\"t\tb\",,9\n");
    const Genes given = [&] {
        writefile("data.csv", original());
        return genes("data.csv");
    }();
    ASSERT_EQ(given.size(), 5u);
    ASSERT_EQ(run("--merge one.csv --merge two.csv --save-merged m1.csv"), 0) << slurp(dir / "err.txt");
    EXPECT_EQ(genes("m1.csv"), given) << slurp(dir / "m1.csv") << host.log;
    // Four more passes, each adding an experiment: the genes, their
    // descriptions and their first values stay.
    for (int pass = 2; pass <= 5; ++pass) {
        const std::string in = "m" + std::to_string(pass - 1) + ".csv", out = "m" + std::to_string(pass) + ".csv";
        ASSERT_EQ(run("--merge " + in + " --merge more.csv --save-merged " + out), 0) << slurp(dir / "err.txt");
        EXPECT_EQ(genes(out), given) << "pass " << pass << ":\n" << slurp(dir / out);
    }
    // A gene the other file lacks ends in a comma (its last value missing),
    // and the merger takes its own output again.
    writefile("gap.csv", "\"Class|Sample\",\"Description\",\"E|s5\"\n\"a,b\",,1\n");
    ASSERT_EQ(run("--merge m1.csv --merge gap.csv --save-merged g1.csv"), 0) << slurp(dir / "err.txt");
    ASSERT_NE(slurp(dir / "g1.csv").find(",1,-2,3,\n"), std::string::npos) << slurp(dir / "g1.csv");
    ASSERT_EQ(run("--merge g1.csv --merge gap.csv --save-merged g2.csv"), 0) << slurp(dir / "err.txt");
    EXPECT_EQ(genes("g2.csv"), given) << slurp(dir / "g2.csv");
}

} // namespace
