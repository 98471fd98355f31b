// The command line clusters a data file end to end: read, prepare, ask the
// number of clusters, initialise, evolve, and write the solution, the run
// statistics and the weighted results; the same seed gives the same files.
#include "modelfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The tests start the built program as a separate process in the fixture's scratch folder and
// judge it by its exit status and the files it leaves there. A tag names the log and error files
// of a run, so two runs in one test need different tags. File names in the arguments are relative
// to that folder, while the sample's path is built from the source folder.
class EndToEnd : public ModelTest {
protected:
    // Runs the command line in the scratch folder; its exit status.
    int run(const std::string& args, const std::string& tag)
    {
        // XDG_CONFIG_HOME points into the scratch folder, so the settings of whoever runs the
        // tests stay out of the result. The single quotes keep paths with spaces whole.
        const std::string cmd = "cd '" + dir.string() + "' && XDG_CONFIG_HOME='" + dir.string() +
                                "' '" + KV_ENGINE_BINARY + "' " + args + " --log " + tag + ".log >/dev/null 2>" +
                                tag + ".err";
        const int raw = std::system(cmd.c_str());
        // std::system gives a wait status, not an exit code. A program ended by a signal yields
        // -1, which matches none of the statuses the tests expect.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string sample() const { return (std::filesystem::path(KV_SOURCE_DIR) / "data" / "golub-leukemia.csv").string(); }
};

TEST_F(EndToEnd, TheSampleIsClusteredReproducibly)
{
    // Both runs name the same statistics and weighted files, so the second adds to what the first
    // wrote. Only the solution file and the tag differ.
    const std::string args = "-p4 -a3 -r4242 -sstats.csv -wweighted.csv --clusters 5 --data " + sample() +
                             " --save-solution ";
    ASSERT_EQ(run(args + "sol1.txt", "a"), 0) << slurp(dir / "a.err");
    ASSERT_EQ(run(args + "sol2.txt", "b"), 0) << slurp(dir / "b.err");
    const std::string log = slurp(dir / "a.log");
    EXPECT_TRUE(inorder(log, {"Run random seed 4242.\n", "Reading up to 200000 items from ",
                              "3051 gene expression data read in.\n", "Preparing the data...", "Computing PCA\n",
                              "Data ready.\n", "Initializing the population...\n", "Population initialized in ",
                              "Maximum age attained.\n"}));
    // The question is echoed with its answer, which shows that --clusters went through the same
    // question and range.
    EXPECT_NE(slurp(dir / "a.err").find("Number of clusters (2 to 128): [answered: 5]"), std::string::npos);

    // One line per gene, five clusters labelled by position.
    const std::string solution = slurp(dir / "sol1.txt");
    EXPECT_EQ(std::count(solution.begin(), solution.end(), '\n'), 3051);
    // Labels count from 00, so five clusters end at 04, and a label 05 would mean a sixth.
    EXPECT_TRUE(std::regex_search(solution, std::regex("^[^\t\n]+\tKS 00\n")));
    EXPECT_NE(solution.find("\tKS 04\n"), std::string::npos);
    EXPECT_EQ(solution.find("\tKS 05\n"), std::string::npos);
    EXPECT_EQ(slurp(dir / "sol2.txt"), solution);

    // Two runs appended: a header block each, the same end value.
    const std::string stats = slurp(dir / "stats.csv");
    std::smatch m;
    // Only the end value is captured. The fields after it are matched by shape, as they may differ
    // from run to run, and the row must close with the seed.
    const std::regex end("MAXAGE,2,([0-9.]+),[0-9]+\\.[0-9],[0-9:.]+,[0-9]+,4242\n");
    std::vector<std::string> values;
    for (auto it = std::sregex_iterator(stats.begin(), stats.end(), end); it != std::sregex_iterator(); ++it)
        values.push_back((*it)[1]);
    ASSERT_EQ(values.size(), 2u) << stats;
    // Compared as text, so every printed digit has to agree.
    EXPECT_EQ(values[0], values[1]);
    // rfind from position 0 can match only at the very start, so this checks the prefix without
    // searching the whole file.
    EXPECT_EQ(stats.rfind("Datafile,\"" + sample() + "\"\nNbrGroups,5\nZeroMean,1\nUnitSize,1\nEuclidDist,0\n"
                          "\"Bestk-MeansValue\",Unknown\n",
                          0),
              0u);

    // The weighted results: one header, five rows a run.
    const std::string weighted = slurp(dir / "weighted.csv");
    EXPECT_EQ(weighted.rfind("WEIGHTED_DATA,Weight,\"ALL|S01\"", 0), 0u);
    // The header is not repeated when the second run appends: 1 + 2 * 5 = 11 lines.
    EXPECT_EQ(std::count(weighted.begin(), weighted.end(), '\n'), 1 + 2 * 5);
    EXPECT_NE(weighted.find("\n\"4242 4("), std::string::npos);
}

TEST_F(EndToEnd, TheRandomTestInstance)
{
    ASSERT_EQ(run("-p4 -a2 -r7 --clusters 25 --random --save-solution sol.txt", "r"), 0) << slurp(dir / "r.err");
    const std::string log = slurp(dir / "r.log");
    EXPECT_NE(log.find("Instance seed is "), std::string::npos);
    EXPECT_NE(log.find("2500 items.\n"), std::string::npos);
    EXPECT_NE(log.find("(25/25"), std::string::npos) << log;
    EXPECT_NE(log.find("Maximum age attained.\n"), std::string::npos);
    // With labels from 00, the last of 25 clusters is 24.
    EXPECT_NE(slurp(dir / "sol.txt").find("\tKS 24\n"), std::string::npos);
}

// A Gaussian-mixture run: the same seed gives the same files, and the
// evolution ends at least as high as the population's first fittings.
TEST_F(EndToEnd, TheSampleAsAGaussianMixture)
{
    // The settings must be in place before the run. The unnamed stream in the next statement is
    // destroyed at its end, which flushes and closes the file before the program starts.
    std::filesystem::create_directories(dir / "kestrivale");
    std::ofstream(dir / "kestrivale" / "bchipprm.txt") << "PARdisttype Euclidean distance\nPARgrptype Gaussian mixture\n";
    const std::string args = "-p4 -a2 -r515 -sgstats.csv --clusters 5 --data " + sample() + " --save-solution ";
    ASSERT_EQ(run(args + "g1.txt", "g1"), 0) << slurp(dir / "g1.err");
    ASSERT_EQ(run(args + "g2.txt", "g2"), 0) << slurp(dir / "g2.err");
    const std::string solution = slurp(dir / "g1.txt");
    // The genes of the noise cluster are not listed.
    const auto lines = std::count(solution.begin(), solution.end(), '\n');
    // Fewer lines than the 3051 genes shows that some fell to the noise cluster; the lower bound
    // shows that it did not swallow the bulk of them.
    EXPECT_GT(lines, 2000);
    EXPECT_LT(lines, 3051);
    EXPECT_EQ(slurp(dir / "g2.txt"), solution);

    const std::string log = slurp(dir / "g1.log");
    EXPECT_TRUE(inorder(log, {"Uniform noise density ", "Initializing the population...\n", "Initial best: ",
                              "Maximum age attained.\n"}));
    EXPECT_EQ(log.find("Chipindi's"), std::string::npos);
    std::smatch m;
    // The value may be negative, hence the optional minus sign. The match holds iterators into the
    // log, so the log must outlive its use.
    ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(Initial best: +(-?[0-9]+\.[0-9]+) \(5/5)"))) << log;
    const double initial = std::stod(m[1]);
    const std::string stats = slurp(dir / "gstats.csv");
    std::vector<std::string> values;
    const std::regex end("MAXAGE,2,(-?[0-9.]+),[0-9]+\\.[0-9],[0-9:.]+,[0-9]+,515\n");
    for (auto it = std::sregex_iterator(stats.begin(), stats.end(), end); it != std::sregex_iterator(); ++it)
        values.push_back((*it)[1]);
    ASSERT_EQ(values.size(), 2u) << stats;
    EXPECT_EQ(values[0], values[1]);
    // The initial value comes from the first run's log, and values[0] is that same run, since the
    // second appended its row after it.
    EXPECT_GE(std::stod(values[0]), initial);
}

TEST_F(EndToEnd, RefusedRunsAndUnreadableFilesFail)
{
    // Status 2 stands for a refused argument, 1 for data that could not be read.
    EXPECT_EQ(run("-p4 -a2 --clusters 1 --random", "c"), 2);
    EXPECT_NE(slurp(dir / "c.err").find("--clusters '1': expected a whole number from 2 to 128"), std::string::npos);
    EXPECT_EQ(run("-p4 -a2 --data missing.csv", "m"), 1);
    EXPECT_NE(slurp(dir / "m.err").find("the data could not be read"), std::string::npos);
}

} // namespace
