// The command line: runs end to end through the bootstrap and the C
// interface, refuses what it cannot honour before any work, and writes
// nothing but a clustering of every gene, also when interrupted.
#include "support/eventwait.h"
#include "support/scratchhome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writefile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Splits at blanks; '' stands for an empty word.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s == "''" ? std::string() : s);
    return w;
}

// One engine process in a scratch folder of its own, with its own empty
// configuration folder; its log goes to "out.log", its messages to "err.log".
class CommandLine : public ::testing::Test {
protected:
    CommandLine()
    {
        dir = kvtest::scratchfolder("kv-cli");
        fs::create_directories(dir / "config");
    }
    ~CommandLine() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void start(const std::string& args)
    {
        std::vector<std::string> argv = words(args);
        argv.insert(argv.begin(), KV_ENGINE_EXE);
        std::vector<char*> cargv;
        for (std::string& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
                env.emplace_back(*e);
        env.push_back("XDG_CONFIG_HOME=" + (dir / "config").string());
        env.insert(env.end(), extraenv.begin(), extraenv.end());
        std::vector<char*> cenv;
        for (std::string& e : env)
            cenv.push_back(e.data());
        cenv.push_back(nullptr);
        const std::string out = (dir / "out.log").string(), err = (dir / "err.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (closedfd >= 0)
            posix_spawn_file_actions_addclose(&actions, closedfd);
        // The child runs in the scratch folder: relative names land there.
        const std::string cwd = dir.string();
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        const int rc = posix_spawn(&pid, KV_ENGINE_EXE, &actions, nullptr, cargv.data(), cenv.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(rc, 0);
    }

    // Waits until the log holds the text; false when the process ended without it, or it never came.
    bool waitfor(const std::string& text)
    {
        const auto said = [&] { return slurp(dir / "out.log").find(text) != std::string::npos; };
        return kvtest::waitforevent([&] { return said() || ended(); }, pause) && said();
    }
    // Whether the process has ended (its status then kept).
    bool ended()
    {
        int status;
        if (pid <= 0 || waitpid(pid, &status, WNOHANG) != pid)
            return pid <= 0;
        pid = -1;
        finalstatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }
    static void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

    void interrupt() { kill(pid, SIGINT); }
    // Only to the process while it runs: pid -1 would name every process.
    void sendsignal(int sig)
    {
        if (pid > 0)
            kill(pid, sig);
    }

    int finish()
    {
        // One that never ends is stopped once the test has waited for it as for any event.
        if (!kvtest::waitforevent([&] { return ended(); }, pause)) {
            ADD_FAILURE() << "the program did not end";
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
            finalstatus = -1;
        }
        log = slurp(dir / "out.log");
        err = slurp(dir / "err.log");
        return finalstatus;
    }

    int run(const std::string& args)
    {
        start(args);
        return finish();
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Runs once and gives the outputs their old text ("good\n") again: the
    // line of that run's log that holds the text, where a second run is then
    // stopped (0 when the run failed or no line holds it).
    size_t lineofafirstrun(const std::string& args, const std::string& text, const std::vector<std::string>& outputs);

    // Files whose name holds ".tmp", left beside the outputs.
    int temporaries() const
    {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir))
            n += e.path().filename().string().find(".tmp") != std::string::npos;
        return n;
    }

    // genes x experiments of seven noisy profile shapes, the same every time.
    std::string generated(uint32_t genes, uint32_t experiments)
    {
        const std::string file = path("generated.csv");
        std::ofstream out(file, std::ios::binary);
        out << "Name,Description";
        for (uint32_t j = 0; j < experiments; ++j)
            out << ",e" << j;
        out << "\n";
        uint32_t seed = 12345;
        char cell[32];
        for (uint32_t i = 0; i < genes; ++i) {
            out << "g" << i << ",d";
            for (uint32_t j = 0; j < experiments; ++j) {
                seed = seed * 22695477u + 1u;
                const double noise = double(seed >> 8) / double(1u << 24) - 0.5;
                snprintf(cell, sizeof cell, ",%.3f", double((i % 7) * (j % 5)) + noise);
                out << cell;
            }
            out << "\n";
        }
        return file;
    }

    fs::path dir;
    std::vector<std::string> extraenv;  // "NAME=value" added to the program's environment
    int closedfd = -1;                  // a standard descriptor the program is started without
    pid_t pid = -1;
    int finalstatus = -1;
    std::string log, err;
};

// The line of the log, counted from 1, that holds the text; 0 when none does.
size_t lineholding(const std::string& log, const std::string& text)
{
    const size_t at = log.find(text);
    return at == std::string::npos ? 0 : size_t(std::count(log.begin(), log.begin() + long(at), '\n')) + 1;
}

size_t CommandLine::lineofafirstrun(const std::string& args, const std::string& text,
                                    const std::vector<std::string>& outputs)
{
    if (run(args) != 0)
        return 0;
    for (const std::string& o : outputs)
        writefile(dir / o, "good\n");
    return lineholding(log, text);
}

// Clock readings differ from run to run; nothing else may.
std::string withouttimes(const std::string& log)
{
    static const std::regex clock("[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]( \\([0-9]+ s/10\\))?|[0-9]+\\.[0-9] secs");
    return std::regex_replace(log, clock, "TIME");
}

std::string knob(const std::string& events)
{
    return "KESTRIVALE_ENGINE_TEST_SIGNAL=" + events;
}

TEST_F(CommandLine, TheSameSeedGivesTheSameLog)
{
    ASSERT_EQ(run("-p6 -a4 -r4242 --random"), 0) << err;
    const std::string a = log;
    // Each run starts from an empty configuration folder, so runs compare alike.
    fs::remove_all(dir / "config");
    fs::create_directories(dir / "config");
    ASSERT_EQ(run("-p6 -a4 -r4242 --random"), 0) << err;
    EXPECT_EQ(withouttimes(a), withouttimes(log));
    EXPECT_NE(a.find("Run random seed 4242.\n"), std::string::npos);
    EXPECT_NE(a.find("Population initialized in "), std::string::npos);
    EXPECT_NE(a.find("Time elapsed was  "), std::string::npos);
    EXPECT_TRUE(a.find("Maximum age attained.\n") != std::string::npos ||
                a.find("Stop condition attained.\n") != std::string::npos);
    fs::remove_all(dir / "config");
    fs::create_directories(dir / "config");
    ASSERT_EQ(run("-p6 -a4 -r4243 --random"), 0) << err;
    EXPECT_NE(withouttimes(a), withouttimes(log));
}

TEST_F(CommandLine, TheSolutionIsSavedWhereAsked)
{
    ASSERT_EQ(run("-p4 -a2 --random --save-solution sol.txt"), 0) << err;
    EXPECT_TRUE(std::regex_search(slurp(dir / "sol.txt"), std::regex("^Obj [0-9]+\tKS 00\n")));
}

struct Refusal {
    const char* name;
    const char* args;   // "DATA" stands for the data file, "GOOD" for a file that must keep its bytes,
                        // "PROJECT" for a clustering project of 5 clusters
    const char* says;   // in the one-line message
};

class Refusals : public CommandLine, public ::testing::WithParamInterface<Refusal> {};

// Refused before anything is read or written: one line naming the word, exit 2.
TEST_P(Refusals, NothingIsReadOrWritten)
{
    const std::string data = path("data.csv");
    const std::string datatext = "Name,Desc,a,b,c\ng1,x,1,2,3\ng2,x,3,2,1\ng3,x,1,3,2\n";
    writefile(data, datatext);
    writefile(dir / "good.txt", "good\n");
    fs::create_symlink(data, dir / "link.csv");
    // Links to a file not yet there: one, a chain, one from a folder below.
    fs::create_symlink("new.txt", dir / "dangling.txt");
    fs::create_symlink("dangling.txt", dir / "chain.txt");
    fs::create_directory(dir / "sub");
    fs::create_symlink("../new.txt", dir / "sub" / "up.txt");
    std::string args = GetParam().args;
    const std::string project = path("p.ksg");
    if (args.find("PROJECT") != std::string::npos)
        fs::copy_file(KV_SAMPLE_PROJECT, project);
    for (const auto& [word, with] :
         {std::pair{"DATA", data}, std::pair{"GOOD", path("good.txt")}, std::pair{"PROJECT", project}})
        for (size_t at; (at = args.find(word)) != std::string::npos;)
            args.replace(at, strlen(word), with);
    EXPECT_EQ(run(args), 2) << err;
    EXPECT_NE(err.find(GetParam().says), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(log, "");
    EXPECT_EQ(slurp(data), datatext);
    EXPECT_EQ(slurp(dir / "good.txt"), "good\n");
    EXPECT_FALSE(fs::exists(dir / "new.txt"));
    if (fs::exists(project)) {
        EXPECT_EQ(slurp(project), slurp(KV_SAMPLE_PROJECT));
    }
    EXPECT_EQ(temporaries(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    ::testing::Values(
        Refusal{"BareWord", "--data DATA data.csv --save-solution GOOD", "'data.csv' is not an option"},
        Refusal{"UnknownSwitch", "-x --data DATA --save-solution GOOD", "unknown switch '-x'"},
        Refusal{"UnknownOption", "--bogus --data DATA --save-solution GOOD", "unknown option '--bogus'"},
        Refusal{"LettersForANumber", "-pabc --data DATA --save-solution GOOD", "'-pabc': expected the population size"},
        Refusal{"NumberApart", "-p 8 --data DATA --save-solution GOOD", "'-p': expected the population size"},
        Refusal{"AgeWithLetters", "-a2x --data DATA --save-solution GOOD", "'-a2x': expected the maximum age"},
        Refusal{"ThreadsWithLetters", "-tx --data DATA", "'-tx': expected the thread configuration as a whole number "
                "from 0 to 4294967295 right after -t, as in -t10"},
        Refusal{"MoreThan64Threads", "-t650 --data DATA --save-solution GOOD",
                "'-t650' asks for 65 threads: 64 threads at most, please."},
        // A project whose solutions a run of another number of clusters would discard: only --yes agrees.
        Refusal{"ProjectWithOtherClusters", "--data PROJECT --clusters 10 -sGOOD -wGOOD2 --save-solution GOOD3",
                "--clusters 10: '"},
        Refusal{"ProjectWithOtherClustersAnsweredNo", "--no --data PROJECT --clusters 3 --save-ksg PROJECT2",
                "holds a clustering of 5 clusters, which a run of 3 discards; add --yes to run anew with 3"},
        Refusal{"ClustersNotANumber", "-p8 -a2 --clusters abc --data DATA --save-solution GOOD",
                "--clusters 'abc': expected a whole number from 2 to 128"},
        Refusal{"ClustersZero", "--clusters 0 --data DATA --save-solution GOOD", "--clusters '0'"},
        Refusal{"ClustersNegative", "--clusters -3 --data DATA --save-solution GOOD", "--clusters '-3'"},
        Refusal{"ClustersTooMany", "--clusters 129 --data DATA --save-solution GOOD", "--clusters '129'"},
        Refusal{"ClustersMissing", "--data DATA --save-solution GOOD --clusters", "--clusters needs a value"},
        Refusal{"FileNameApart", "-s GOOD --data DATA", "'-s': expected the statistics file name"},
        Refusal{"OutputIsTheData", "--data DATA --save-solution DATA", "names the data file"},
        Refusal{"OutputLinksToTheData", "--data DATA -slink.csv", "-s 'link.csv' names the data file"},
        Refusal{"LogIsTheData", "--data DATA --log DATA", "--log"},
        Refusal{"TwoOutputsOneFile", "--data DATA --save-solution GOOD -wGOOD", "--save-solution and -w both name"},
        Refusal{"MissingFolder", "--data DATA --save-solution nowhere/sol.txt", "the folder 'nowhere' does not exist"},
        Refusal{"UnwritableFolder", "--data DATA --save-ksg /proc/p.ksg", "the folder '/proc' is not writable"},
        Refusal{"OutputIsAFolder", "--data DATA --save-solution .", "is a folder"},
        Refusal{"ParameterFileIsTheData", "-fDATA --data DATA --save-solution GOOD", "-f '"},
        Refusal{"ParameterFileLinksToTheData", "-flink.csv --data DATA", "-f 'link.csv' names the data file"},
        Refusal{"ParameterFileIsAnOutput", "-fGOOD --data DATA --save-solution GOOD",
                "-f and --save-solution both name"},
        Refusal{"ParameterFileIsAnAppendedOutput", "-fGOOD -sGOOD --data DATA", "-f and -s both name"},
        // A mistyped name would run on the defaults.
        Refusal{"ParameterFileMissing", "-fno/such.prm --analysis classmarker --data DATA --cv",
                "-f 'no/such.prm': no such file (name an existing parameter file, or leave out -f for the default "
                "one)"},
        // The project's population is named before it is read, never "the data could not be read".
        Refusal{"ProjectOfAnotherPopulation", "-p8 --data PROJECT --save-ksg PROJECT2",
                "was saved with a population of 16, not 8: give -p16 to open it"},
        // A link to a file not yet there names that file.
        Refusal{"OutputAndALinkToItNotYetThere", "--data DATA --save-solution new.txt -wdangling.txt",
                "both name 'dangling.txt'"},
        Refusal{"OutputAndAChainOfLinksToIt", "--data DATA --save-solution new.txt -schain.txt",
                "both name 'chain.txt'"},
        Refusal{"OutputAndALinkFromAFolderBelow", "--data DATA --save-solution new.txt -wsub/up.txt",
                "both name 'sub/up.txt'"},
        Refusal{"TwoLinksToOneFileNotYetThere", "--data DATA --save-solution chain.txt -wsub/up.txt",
                "both name 'sub/up.txt'"},
        Refusal{"MarkersAndSamplesThroughALink",
                "--analysis classmarker --data DATA --cv --save-markers new.txt --save-samples dangling.txt",
                "both name"},
        Refusal{"NewParameterFileAndALinkToIt", "-fnew.txt --data DATA --save-solution dangling.txt",
                "-f and --save-solution both name 'new.txt'"},
        // Every switch given is used: one the mode would ignore is named and refused.
        Refusal{"NothingToWorkOn", "-p4 --save-solution GOOD", "-p has nothing to work on"},
        Refusal{"ClustersWithoutARun", "--random --no-run --clusters 5", "--clusters is not taken with --no-run"},
        Refusal{"MarkersOfAClustering", "--data DATA --save-markers GOOD",
                "--save-markers is taken by the class-marker analysis only"},
        Refusal{"SolutionOfTheClassMarkers", "--analysis classmarker --data DATA --save-solution GOOD",
                "--save-solution is not taken by the class-marker analysis"},
        Refusal{"ValidationWithoutARun", "--analysis classmarker --data DATA --no-run --cv",
                "--cv is not taken with --no-run"},
        Refusal{"TrainingWithoutARun", "--analysis classmarker --data DATA --train A", "--train is taken by a run"},
        Refusal{"MenuWithARun", "--analysis classmarker --data DATA --cv --menu 1", "--menu is not taken with a run"},
        Refusal{"ProjectOfAFilter", "--data DATA --filter GOOD --save-ksp p.ksp", "--save-ksp is not taken with --filter"},
        Refusal{"SolutionOfAMerge", "--merge DATA --merge GOOD --save-merged m.csv --save-solution s.txt",
                "--save-solution is not taken with --merge"},
        Refusal{"FilteredMerge", "--merge DATA --merge GOOD --save-merged m.csv --save-filtered f.csv",
                "--merge excludes --save-filtered"},
        // Every switch counts once: a second one would silently replace the first.
        Refusal{"SolutionTwice", "--data DATA --save-solution GOOD --save-solution s.txt",
                "--save-solution is given twice"},
        Refusal{"MarkersTwice", "--analysis classmarker --data DATA --cv --save-markers GOOD --save-markers m.txt",
                "--save-markers is given twice"},
        Refusal{"FilteredTwice", "--filter GOOD --data DATA --save-filtered a.csv --save-filtered b.csv",
                "--save-filtered is given twice"},
        Refusal{"MergedTwice", "--merge DATA --merge GOOD --save-merged a.csv --save-merged b.csv",
                "--save-merged is given twice"},
        Refusal{"ClustersTwice", "--clusters 3 --clusters 5 --data DATA", "--clusters is given twice"},
        Refusal{"SeedTwice", "-r1 -r2 --data DATA", "-r is given twice"},
        Refusal{"YesAndNo", "--yes --no --data DATA", "--yes and --no exclude each other"},
        Refusal{"ValidationAndTrainTest", "--analysis classmarker --data DATA --cv --train-test",
                "--cv and --train-test exclude each other"},
        Refusal{"TwoHostModes", "GSPRING GSPRINGV --data DATA", "GSPRINGV and GSPRING exclude each other"},
        // A file no run of the mode writes.
        Refusal{"StatisticsOfTheClassMarkers", "--analysis classmarker --data DATA --cv -sGOOD",
                "-s is not taken by the class-marker analysis"},
        Refusal{"WeightedWithoutARun", "--data DATA --no-run -wGOOD", "-w is not taken with --no-run"},
        Refusal{"AnalysisFour", "--analysis 4 --data DATA", "--analysis '4': expected 0, 1, 2, 3 or classmarker"},
        Refusal{"AnalysisCancel", "--analysis 254 --data DATA", "--analysis '254'"},
        // A project opens in the class markers: a clustering asked of it would not be run.
        Refusal{"ClusteringOfAProject", "--data p.ksp --analysis 0", "--analysis 0 is not taken with a class-marking project"},
        Refusal{"MixtureOfAProject", "--data p.ksp --analysis 1", "--analysis 1 is not taken"},
        Refusal{"SumMixtureOfAProject", "--data p.ksp --analysis 3 --save-ksp GOOD", "--analysis 3 is not taken"},
        // A switch where a value belongs: the value was left out.
        Refusal{"SwitchForAFileName", "--data DATA --save-solution --no-run",
                "--save-solution needs a value: '--no-run' is a switch (a file so named is given as ./--no-run)"},
        Refusal{"SwitchForTheLog", "--data DATA --log --yes", "--log needs a value: '--yes' is a switch"},
        Refusal{"EngineSwitchForTheData", "--data -p4 --save-solution GOOD", "--data needs a value: '-p4' is a switch"},
        Refusal{"SwitchForTheClasses", "--analysis classmarker --data DATA --train-test --train --cv",
                "--train needs a value: '--cv' is a switch"},
        Refusal{"LinkToItself", "--analysis classmarker --data DATA --cv --link ALL=ALL",
                "--link ALL=ALL links a class to itself"},
        Refusal{"NoClassToTrain", "--analysis classmarker --data DATA --train-test --train ''",
                "--train needs one or more class names"},
        Refusal{"OnlyCommasToTrain", "--analysis classmarker --data DATA --train-test --train ,",
                "--train needs one or more class names"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// The other side of the refusals' edges: a switch at the edge of what it
// takes runs and writes its output.
struct Accepted {
    const char* name;
    const char* args;  // "PROJECT" stands for a clustering project of 5 clusters
};

class TakenAtTheEdge : public CommandLine, public ::testing::WithParamInterface<Accepted> {};

TEST_P(TakenAtTheEdge, RunsAndWritesItsOutput)
{
    std::string args = GetParam().args;
    const std::string project = path("p.ksg");
    fs::copy_file(KV_SAMPLE_PROJECT, project);
    for (size_t at; (at = args.find("PROJECT")) != std::string::npos;)
        args.replace(at, strlen("PROJECT"), project);
    EXPECT_EQ(run(args + " --save-solution sol.txt"), 0) << err;
    EXPECT_TRUE(fs::exists(dir / "sol.txt"));
    EXPECT_EQ(temporaries(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TakenAtTheEdge,
    ::testing::Values(Accepted{"The64ThreadsTheDocumentsAllow", "-t640 -p4 -a2 -r1 --random"},
                      Accepted{"ProjectWithItsOwnClusters", "-a1 --data PROJECT --clusters 5"},
                      Accepted{"ProjectWithItsPopulationAsZeroGivesIt", "-p0 -a1 --data PROJECT"}),
    [](const ::testing::TestParamInfo<Accepted>& info) { return std::string(info.param.name); });

TEST_F(CommandLine, FewerGenesThanClustersIsRefused)
{
    writefile(dir / "three.csv", "Name,Desc,a,b,c,d\ng1,x,1,2,3,4\ng2,x,4,3,2,1\ng3,x,1,3,2,4\n");
    EXPECT_EQ(run("-p4 -a2 --clusters 5 --data three.csv --save-solution sol.txt -sstats.csv"), 1);
    EXPECT_NE(err.find("fewer valid genes (3) than the 5 clusters asked"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "sol.txt"));
    EXPECT_FALSE(fs::exists(dir / "stats.csv"));
    // Without --clusters the message names the default that was taken.
    EXPECT_EQ(run("-p4 -a2 --data three.csv"), 1);
    EXPECT_NE(err.find("fewer valid genes (3) than the default of 5 clusters (--clusters was not given)"),
              std::string::npos)
        << err;
}

// The parameter file is a run's input: a run reads it and never rewrites it;
// the default one is made only after a run that succeeded.
TEST_F(CommandLine, TheParameterFileIsLeftAsItWas)
{
    const std::string params = ";mine\nPARdisttype Euclidean distance\nPARmaxprof 3000\nPARfuture 1\n";
    writefile(dir / "params.txt", params);
    writefile(dir / "bad.csv", "Name\n");
    for (const char* args : {"-fparams.txt -p4 -a2 --random", "-fparams.txt --random --no-run",
                             "-fparams.txt -p4 -a2 --data bad.csv"}) {
        run(args);
        EXPECT_EQ(slurp(dir / "params.txt"), params) << args;
    }
    const fs::path made = dir / "config" / "kestrivale" / "bchipprm.txt";
    EXPECT_EQ(run("--random --no-run"), 0) << err;
    EXPECT_EQ(run("-p4 -a2 --data bad.csv"), 1);
    EXPECT_FALSE(fs::exists(made)) << "only a run that succeeded makes it";
    EXPECT_EQ(run("-p4 -a2 --random"), 0) << err;
    EXPECT_NE(slurp(made).find("PARdisttype Pearson Coefficient\n"), std::string::npos);

    // A file that is no parameter file is refused and stays as it was.
    std::string binary = "PARlogfirst No\n";
    binary += std::string(1, '\0');
    for (const std::string& text : {std::string("Name,Desc,a\ng,d,1\n"), binary}) {
        writefile(dir / "notparams.txt", text);
        EXPECT_EQ(run("-fnotparams.txt -p4 -a2 --random"), 2);
        EXPECT_NE(err.find("-f 'notparams.txt' is not a parameter file"), std::string::npos) << err;
        EXPECT_EQ(slurp(dir / "notparams.txt"), text);
    }
}

// Outputs that are not plain files are written through, never replaced: a
// pipe streams the log, a device takes the solution, a link writes the file
// it names; a replaced file keeps its mode and its other links.
TEST_F(CommandLine, OnlyPlainFilesAreReplaced)
{
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    writefile(dir / "real.ksg", "old\n");
    fs::create_symlink("real.ksg", dir / "link.ksg");
    writefile(dir / "private.csv", "");
    fs::permissions(dir / "private.csv", fs::perms::owner_read | fs::perms::owner_write);
    writefile(dir / "one.txt", "old\n");
    fs::create_hard_link(dir / "one.txt", dir / "two.txt");
    const bool device = mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const std::string solution = device ? "null" : "two.txt";
    std::string streamed;
    std::thread reader([&] { streamed = slurp(dir / "fifo"); });
    const int status = run("-p4 -a2 -r1 --clusters 5 --random --log fifo --save-ksg link.ksg -wprivate.csv "
                           "--save-solution " + solution + (device ? " -stwo.txt" : ""));
    reader.join();
    ASSERT_EQ(status, 0) << err;
    EXPECT_NE(streamed.find("Maximum age attained."), std::string::npos) << streamed;
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "fifo")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "link.ksg")));
    EXPECT_NE(slurp(dir / "real.ksg").find("<RawData>"), std::string::npos);
    EXPECT_EQ(fs::status(dir / "private.csv").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(slurp(dir / "private.csv").find("WEIGHTED_DATA"), std::string::npos);
    EXPECT_EQ(fs::hard_link_count(dir / "one.txt"), 2u);
    EXPECT_NE(slurp(dir / "one.txt"), "old\n");
    if (device) {
        EXPECT_TRUE(fs::is_character_file(fs::symlink_status(dir / "null")));
    }
    EXPECT_EQ(temporaries(), 0);
    // The system's own device, for a user who may not make one (a run as
    // root never writes it here).
    if (geteuid() != 0) {
        EXPECT_EQ(run("-p4 -a2 -r1 --clusters 5 --random --save-solution /dev/null"), 0) << err;
    }
    // A device named by two outputs is written through for each.
    EXPECT_EQ(run("-p4 -a2 -r1 --clusters 5 --random --save-solution /dev/null --save-ksg /dev/null"), 0) << err;
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status("/dev/null")));
}

// The program's own streams are joined, not started over: the solution
// follows the log on standard output, the statistics go to standard error.
TEST_F(CommandLine, TheProgramsOwnStreamsAreJoined)
{
    ASSERT_EQ(run("-p4 -a2 -r1 --clusters 5 --random --save-solution /dev/stdout -s/dev/stderr"), 0) << err;
    const size_t end = log.find("Maximum age attained.");
    const size_t solution = log.find("\tKS 0");
    ASSERT_NE(end, std::string::npos) << log;
    EXPECT_LT(end, solution) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\t'), 2500);
    EXPECT_NE(err.find("\nMAXAGE,2,"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_regular_file(dir / "out.log"));
}

// A standard descriptor the program is started without is the null device
// to it: no file it opens takes its place, so the log goes once into --log
// (not a second time as the standard output), nothing meant for the
// standard error lands in a file, and the standard input's name is a device.
TEST_F(CommandLine, AClosedStandardDescriptorIsTheNullDevice)
{
    // A parameter file of its own: the default one, made after the first run, would change the log.
    writefile(dir / "params.txt", ";mine\n");
    const std::string args = "-fparams.txt -p4 -a2 -r1 --clusters 5 --random --log run.log";
    ASSERT_EQ(run(args), 0) << err;
    const std::string expected = withouttimes(slurp(dir / "run.log"));
    ASSERT_NE(err.find("[answered: 5]"), std::string::npos) << "a line for the standard error";
    for (const auto& [fd, more] : {std::pair{0, " --save-solution /dev/stdin"}, std::pair{1, ""}, std::pair{2, ""}}) {
        SCOPED_TRACE(fd);
        closedfd = fd;
        fs::remove(dir / "run.log");
        EXPECT_EQ(run(args + more), 0) << err;
        EXPECT_EQ(withouttimes(slurp(dir / "run.log")), expected);
        EXPECT_EQ(temporaries(), 0);
    }
}

// A name the file system cannot take is refused before any work; one that
// only the temporary name's suffix would push over the limit is written.
TEST_F(CommandLine, LongOutputNames)
{
    const std::string toolong(256, 'n');
    EXPECT_EQ(run("-p4 -a2 --random --save-solution " + toolong), 2);
    EXPECT_NE(err.find("is longer than the file system allows"), std::string::npos) << err;
    EXPECT_EQ(log, "");
    const std::string fits(250, 'n');
    EXPECT_EQ(run("-p4 -a2 --random --save-solution " + fits), 0) << err;
    EXPECT_TRUE(fs::exists(dir / fits));
}

// A statistics or weighted-results file that cannot be written is a failure.
TEST_F(CommandLine, AnUnwritableStatisticsFileFailsTheRun)
{
    if (mknod(path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "no device can be made here";
    EXPECT_EQ(run("-p4 -a2 -r1 --clusters 5 --random -sfull --save-solution sol.txt"), 1);
    EXPECT_NE(err.find("the statistics or weighted results could not be written"), std::string::npos) << err;
    EXPECT_NE(log.find("Can't open full for append."), std::string::npos);
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status(dir / "full")));
    EXPECT_EQ(run("-p4 -a2 -r1 --clusters 5 --random -wfull"), 1);
}

// Memory running short during the generations: the run goes on, but what it
// kept may be less than asked, so it ends with 1 and "out of memory", no
// output written and no record appended to -s or -w.
TEST_F(CommandLine, AShortMemoryRunAppendsNoRecord)
{
    const std::string args = "-p8 -a3 -r3 --clusters 5 --random --save-solution sol.txt -sstats.csv -wweighted.csv";
    const std::vector<std::string> outputs = {"sol.txt", "stats.csv", "weighted.csv"};
    const size_t line = lineofafirstrun(args, " age     2 ", outputs);
    ASSERT_GT(line, 0u) << err << log;
    extraenv = {knob("line" + std::to_string(line) + ":NOMEM")};
    EXPECT_EQ(run(args), 1) << err;
    EXPECT_NE(err.find("kestrivale-engine: out of memory"), std::string::npos) << err;
    EXPECT_NE(log.find("Maximum age attained."), std::string::npos) << "the run went on to its end";
    for (const std::string& o : outputs)
        EXPECT_EQ(slurp(dir / o), "good\n") << o;
    EXPECT_EQ(temporaries(), 0);
}

// Runs that share a statistics file, started together, each add their record.
TEST_F(CommandLine, RunsSharingAStatisticsFileLoseNoRecord)
{
    constexpr int runs = 12;
    std::vector<pid_t> pids;
    for (int i = 0; i < runs; ++i) {
        start("-p4 -a2 -r" + std::to_string(i + 1) + " --clusters 5 --random -sstats.csv -wweighted.csv");
        pids.push_back(pid);
        pid = -1;
    }
    for (pid_t p : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(p, &status, 0), p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string stats = slurp(dir / "stats.csv");
    int records = 0;
    for (size_t at = stats.find("\nMAXAGE,2,"); at != std::string::npos; at = stats.find("\nMAXAGE,2,", at + 1))
        ++records;
    EXPECT_EQ(records, runs) << stats;
    const std::string weighted = slurp(dir / "weighted.csv");
    EXPECT_EQ(weighted.rfind("WEIGHTED_DATA,Weight", 0), 0u);
    EXPECT_EQ(weighted.find("WEIGHTED_DATA", 1), std::string::npos) << "one header";
    EXPECT_EQ(std::count(weighted.begin(), weighted.end(), '\n'), 1 + runs * 5);
}

// A project saved at the end of a run and resumed with the same maximum age
// goes on with its age counted from the resume: it ends by itself after at
// most the maximum age without a gain, as a run ends, and saves.
TEST_F(CommandLine, AResumedFinishedRunEndsWithinTheMaximumAge)
{
    ASSERT_EQ(run("-p4 -a3 -r2 --clusters 5 --random --save-ksg p.ksg"), 0) << err;
    start("-p4 -a3 --data p.ksg --save-solution sol.txt -sstats.csv");
    ASSERT_TRUE(waitfor("Maximum age attained.")) << slurp(dir / "out.log");
    EXPECT_EQ(finish(), 0) << err;
    EXPECT_NE(log.find("ev "), std::string::npos) << "generations ran\n" << log;
    EXPECT_NE(slurp(dir / "stats.csv").find("\nMAXAGE,2,"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "sol.txt"));
}

// A resumed project whose run asks first whether to go on (its clusters have
// names a new solution may lose) and is answered no makes no run: status 2,
// nothing written, the log neither; --yes runs it.
TEST_F(CommandLine, AProjectsQuestionAnsweredNoMakesNoRun)
{
    std::string project = slurp(KV_SAMPLE_PROJECT);
    const size_t at = project.find("\n0=0|\n");
    ASSERT_NE(at, std::string::npos);
    project.replace(at, 6, "\n0=0|Named");
    writefile(dir / "named.ksg", project);
    const std::string outputs[] = {"sol.txt", "stats.csv", "run.log"};
    for (const std::string& o : outputs)
        writefile(dir / o, "good\n");
    const std::string args = "-a1 --data named.ksg --save-solution sol.txt -sstats.csv --log run.log";
    EXPECT_EQ(run(args), 2) << err;
    EXPECT_NE(err.find("Proceed with the optimization? [answered: no]\nkestrivale-engine: no run was made"),
              std::string::npos)
        << err;
    for (const std::string& o : outputs)
        EXPECT_EQ(slurp(dir / o), "good\n") << o;
    EXPECT_EQ(run("--yes " + args), 0) << err;
    EXPECT_NE(slurp(dir / "stats.csv").find("\nMAXAGE,"), std::string::npos);
    EXPECT_EQ(temporaries(), 0);
}

// Projects open again, whatever made them: one saved from the random test
// instance, and one of an earlier build without the clustering type, which is
// saved again with its clusters.
TEST_F(CommandLine, SavedProjectsOpenAgain)
{
    ASSERT_EQ(run("-p4 -a2 -r5 --clusters 5 --random --save-ksg r.ksg"), 0) << err;
    EXPECT_EQ(run("-p4 --data r.ksg --no-run"), 0) << err << log;
    EXPECT_EQ(log.find("Flat profile"), std::string::npos) << log;

    std::string old = slurp(dir / "r.ksg");
    const size_t at = old.find("clusteringtype=0\n");
    ASSERT_NE(at, std::string::npos);
    old.erase(at, strlen("clusteringtype=0\n"));
    writefile(dir / "old.ksg", old);
    ASSERT_EQ(run("-p4 --data old.ksg --no-run --save-ksg again.ksg"), 0) << err;
    EXPECT_NE(slurp(dir / "again.ksg").find("nbrofkmeans=5\n"), std::string::npos);
    EXPECT_EQ(run("-p4 --data again.ksg --no-run"), 0) << err;
}

// What cannot be read as data says why: a folder, a pipe (read twice, it
// would lose its lines), text without line ends.
TEST_F(CommandLine, DataThatIsNoPlainFileIsRefusedWithItsReason)
{
    fs::create_directory(dir / "folder");
    EXPECT_EQ(run("--data folder --no-run"), 1);
    EXPECT_NE(err.find("folder is a folder, not a data file."), std::string::npos) << err;
    ASSERT_EQ(mkfifo(path("pipe.csv").c_str(), 0600), 0);
    EXPECT_EQ(run("--data pipe.csv --no-run"), 1);
    EXPECT_NE(err.find("The data must be a plain file"), std::string::npos) << err;
    EXPECT_EQ(err.find("Invalid data format."), std::string::npos) << err;
}

// Identical profiles cannot fill five clusters: the run says how many it found.
TEST_F(CommandLine, FewerNonEmptyClustersAreReported)
{
    std::string text = "Name,Desc,a,b,c,d\n";
    for (int i = 0; i < 200; ++i)
        text += "g" + std::to_string(i) + ",x,1,2,3,4\n";
    writefile(dir / "same.csv", text);
    ASSERT_EQ(run("-p4 -a2 --clusters 5 --data same.csv --save-solution sol.txt"), 0) << err;
    EXPECT_NE(log.find("*** Warning : The run found only 1 non-empty clusters of the 5 asked.\n"), std::string::npos)
        << log;
}

// ---- Interrupts ----

TEST_F(CommandLine, AnInterruptedInitialisationWritesNothing)
{
    const std::string data = generated(50000, 50);
    const std::string outputs[] = {"sol.txt", "proj.ksg", "stats.csv", "weighted.csv"};
    for (const std::string& o : outputs)
        writefile(dir / o, "good " + o + "\n");
    start("-p8 -r1 --clusters 5 --data " + data +
          " --save-solution sol.txt --save-ksg proj.ksg -sstats.csv -wweighted.csv");
    ASSERT_TRUE(waitfor("Initializing the population...\n"));
    interrupt();
    EXPECT_EQ(finish(), 130) << err;
    EXPECT_NE(log.find("Interrupted before a solution existed"), std::string::npos) << log;
    for (const std::string& o : outputs)
        EXPECT_EQ(slurp(dir / o), "good " + o + "\n") << o;
    EXPECT_EQ(temporaries(), 0);
}

TEST_F(CommandLine, AnInterruptWhileReadingIsNoClusterCountProblem)
{
    const std::string data = generated(50000, 50);
    writefile(dir / "sol.txt", "good\n");
    start("-p8 --clusters 5 --data " + data + " --save-solution sol.txt");
    ASSERT_TRUE(waitfor("Reading up to "));
    interrupt();
    EXPECT_EQ(finish(), 130) << err;
    EXPECT_NE(log.find("Interrupted before a solution existed"), std::string::npos) << log;
    EXPECT_EQ(err.find("number of clusters"), std::string::npos) << err;
    EXPECT_EQ(log.find("Initializing the population"), std::string::npos) << log;
    EXPECT_EQ(slurp(dir / "sol.txt"), "good\n");
}

// During the generations an interrupt stops the run with its best solution saved.
TEST_F(CommandLine, AnInterruptDuringTheGenerationsSavesTheBest)
{
    start("-p8 -a100000 -r3 --clusters 25 --random --save-solution sol.txt -sstats.csv");
    ASSERT_TRUE(waitfor(" age     3 "));
    interrupt();
    EXPECT_EQ(finish(), 0) << err;
    EXPECT_NE(log.find("User break detected.\n"), std::string::npos) << log;
    const std::string solution = slurp(dir / "sol.txt");
    EXPECT_EQ(std::count(solution.begin(), solution.end(), '\n'), 2500);
    EXPECT_NE(slurp(dir / "stats.csv").find("\nUSRBREAK,1,"), std::string::npos);
    EXPECT_EQ(temporaries(), 0);
}

// A second interrupt quits at once: here it comes as the first output is put
// in place, after the first one stopped the run (both through the program's
// test seam, at exact moments). The status and the message say which output
// is new, the files agree, and no temporary file is left beside an output.
TEST_F(CommandLine, ASecondInterruptQuitsCleanly)
{
    const std::string args = " -r3 --clusters 25 --random --save-solution sol.txt -sstats.csv -wweighted.csv";
    const size_t line = lineofafirstrun("-p8 -a3" + args, " age     2 ", {"sol.txt", "stats.csv", "weighted.csv"});
    ASSERT_GT(line, 0u) << err << log;
    extraenv = {knob("line" + std::to_string(line) + ":INT,placed1:INT")};
    EXPECT_EQ(run("-p8 -a100000" + args), 3) << err;
    EXPECT_NE(log.find("User break detected."), std::string::npos) << log;
    EXPECT_NE(err.find("kestrivale-engine: interrupted\nkestrivale-engine: stopped while the outputs were put in "
                       "place: written whole: --save-solution sol.txt; left as they were: -s stats.csv, -w "
                       "weighted.csv\n"),
              std::string::npos)
        << err;
    const std::string solution = slurp(dir / "sol.txt");
    EXPECT_EQ(std::count(solution.begin(), solution.end(), '\n'), 2500);
    EXPECT_EQ(slurp(dir / "stats.csv"), "good\n");
    EXPECT_EQ(slurp(dir / "weighted.csv"), "good\n");
    EXPECT_EQ(temporaries(), 0);
}

// Two interrupts with no time between them are two: the program quits at
// once, during the generations, and writes nothing.
TEST_F(CommandLine, TwoInterruptsTogetherQuit)
{
    const std::string args = " -r3 --clusters 25 --random --save-solution sol.txt -sstats.csv";
    ASSERT_EQ(run("-p8 -a3" + args), 0) << err;
    const std::string at = "line" + std::to_string(lineholding(log, " age     2 "));
    writefile(dir / "sol.txt", "good\n");
    writefile(dir / "stats.csv", "good\n");
    extraenv = {knob(at + ":INT," + at + ":INT")};
    EXPECT_EQ(run("-p8 -a100000" + args), 130) << err;
    EXPECT_NE(err.find("kestrivale-engine: interrupted\nkestrivale-engine: no file was written"), std::string::npos)
        << err;
    EXPECT_EQ(slurp(dir / "sol.txt"), "good\n");
    EXPECT_EQ(slurp(dir / "stats.csv"), "good\n");
    EXPECT_EQ(temporaries(), 0);
}

// TERM and HUP end the program as a second interrupt does: the files it had
// not finished are taken away, the old ones stay, and the status is 130.
TEST_F(CommandLine, TermAndHupQuitCleanly)
{
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        writefile(dir / "run.log", "good log\n");
        writefile(dir / "proj.ksg", "good project\n");
        start("-p8 -a100000 -r3 --clusters 25 --random --log run.log --save-ksg proj.ksg");
        ASSERT_TRUE(waitfor(" age     2 "));
        sendsignal(sig);
        EXPECT_EQ(finish(), 130) << err;
        EXPECT_NE(err.find(sig == SIGHUP ? "kestrivale-engine: hung up\n" : "kestrivale-engine: terminated\n"),
                  std::string::npos)
            << err;
        EXPECT_EQ(slurp(dir / "run.log"), "good log\n");
        EXPECT_EQ(slurp(dir / "proj.ksg"), "good project\n");
        EXPECT_EQ(temporaries(), 0);
    }
    // Whenever it comes during a merge (its output written at the end), the
    // output is the old one or the whole new one, and nothing is left beside it.
    const std::string a = generated(20000, 20);
    fs::rename(a, dir / "a.csv");
    const std::string b = generated(20000, 20);
    int cut = 0;
    for (const int sig : {SIGTERM, SIGHUP})
        for (const int ms : {30, 150, 400, 900, 1600}) {
            SCOPED_TRACE(std::to_string(sig) + " after " + std::to_string(ms) + " ms");
            writefile(dir / "merged.csv", "good\n");
            start("--merge a.csv --merge " + b + " --save-merged merged.csv");
            ASSERT_TRUE(waitfor("Kestrivale engine\n"));
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            sendsignal(sig);
            const int status = finish();
            EXPECT_TRUE(status == 130 || status == 0) << status << err;
            cut += status == 130;
            const std::string merged = slurp(dir / "merged.csv");
            EXPECT_TRUE(status == 130 ? merged == "good\n" : merged.size() > 20000u) << merged.size();
            EXPECT_EQ(temporaries(), 0);
        }
    EXPECT_GT(cut, 0);
}

// Every mode has its handlers before any work: an interrupt or a TERM at the
// very start (raised by the program itself through its test seam) ends with
// 130 and a message, and every output, the log too, keeps its old text.
TEST_F(CommandLine, ASignalAtStartUpEndsEveryModeWith130)
{
    const std::string data = generated(40, 6);
    writefile(dir / "s.fil", "<FilterParameter>\nName=s\nSteps=0\n</FilterParameter>\n");
    const std::pair<const char*, std::string> modes[] = {
        {"clustering", "-p4 -a2 --clusters 5 --random --save-solution out.txt --log run.log"},
        {"class markers", "--analysis classmarker --data " + data + " --cv --save-markers out.txt --log run.log"},
        {"filter", "--filter s.fil --data " + data + " --save-filtered out.txt"},
        {"merger", "--merge " + data + " --merge " + data + " --save-merged out.txt --log run.log"},
    };
    for (const char* sig : {"INT", "TERM"})
        for (const auto& [mode, args] : modes) {
            SCOPED_TRACE(std::string(mode) + " " + sig);
            writefile(dir / "out.txt", "good\n");
            writefile(dir / "run.log", "good log\n");
            extraenv = {std::string("KESTRIVALE_ENGINE_TEST_SIGNAL=start:") + sig};
            EXPECT_EQ(run(args), 130) << err << log;
            if (!strcmp(sig, "INT"))
                EXPECT_NE(log.find("*** Error : Interrupted before "), std::string::npos) << log;
            else
                EXPECT_NE(err.find("kestrivale-engine: terminated\nkestrivale-engine: no file was written"),
                          std::string::npos)
                    << err;
            EXPECT_EQ(slurp(dir / "out.txt"), "good\n");
            EXPECT_EQ(slurp(dir / "run.log"), "good log\n");
            EXPECT_EQ(temporaries(), 0);
        }
}

// TERM once some outputs are in place: the status (3) and the message say
// which outputs are new and which kept their old text, and the files agree;
// once every file a finished run writes is in place the work was done: 0. A
// work that failed keeps its status, whatever stops it.
TEST_F(CommandLine, TermBetweenTwoOutputsSaysWhichAreNew)
{
    // The default parameter file, which a finished run makes where it is missing.
    const std::string made = (dir / "config" / "kestrivale" / "bchipprm.txt").string();
    const struct {
        const char* what;
        const char* args;
        int placed;                        // TERM once that many files are in place
        int status;
        std::vector<std::string> outputs;  // as the message names them; "good\n" before
        int isnew;
    } cases[] = {
        // A parameter file of its own: the default one, made after a run, would be one more file put in place.
        {"after the first", "-fparams.txt -p4 -a2 -r1 --clusters 5 --random --save-ksg p.ksg --save-solution sol.txt "
         "--log run.log", 1, 3, {"p.ksg", "sol.txt", "run.log"}, 1},
        {"after the last", "-fparams.txt -p4 -a2 -r1 --clusters 5 --random --save-ksg p.ksg --save-solution sol.txt "
         "--log run.log", 3, 0, {"p.ksg", "sol.txt", "run.log"}, 3},
        // The parameter file a finished run makes is one of its files.
        {"before the parameter file", "-p4 -a2 -r1 --clusters 5 --random --save-ksg p.ksg --save-solution sol.txt",
         2, 3, {"p.ksg", "sol.txt", made}, 2},
        {"after the parameter file", "-p4 -a2 -r1 --clusters 5 --random --save-ksg p.ksg --save-solution sol.txt",
         3, 0, {"p.ksg", "sol.txt", made}, 3},
        // The data could not be read: the log put in place changes nothing of the failure.
        {"after a failed run's log", "-p4 -a2 --data bad.csv --log run.log", 1, 1, {"run.log"}, 1},
        // With its own parameter file the log is the only file: every file is in place, the failure stays.
        {"after a failed run's log, its own parameter file", "-fparams.txt -p4 -a2 --data bad.csv --log run.log", 1, 1,
         {"run.log"}, 1},
    };
    writefile(dir / "params.txt", ";mine\n");
    writefile(dir / "bad.csv", "Name\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(made);
        for (const std::string& o : c.outputs)
            if (o != made)
                writefile(dir / o, "good\n");
        extraenv = {knob("placed" + std::to_string(c.placed) + ":TERM")};
        ASSERT_EQ(run(c.args), c.status) << err;
        const size_t written = err.find("written whole: "), kept = err.find("; left as they were: ");
        ASSERT_NE(written, std::string::npos) << err;
        EXPECT_EQ(err.find("no file was written"), std::string::npos) << err;
        EXPECT_EQ(err.find("every output was already written whole") != std::string::npos, c.status == 0) << err;
        int isnew = 0;
        for (const std::string& o : c.outputs) {
            const size_t named = err.find(" " + o);
            ASSERT_NE(named, std::string::npos) << o << ": " << err;
            const bool saidnew = named < kept;
            EXPECT_EQ(fs::exists(dir / o) && slurp(dir / o) != "good\n", saidnew) << o << ": " << err;
            isnew += saidnew;
        }
        EXPECT_EQ(isnew, c.isnew) << err;
        EXPECT_EQ(temporaries(), 0);
    }
}

// A reader of the standard output that goes away (| head, a pager quit), at
// each line of the log in turn: the program goes on to its end with the
// status and the files of a run without the pipe, the whole log in --log.
// The lines are shared among processes of their own (part p of
// kReaderParts takes lines p, p + kReaderParts, ...), none long under load.
constexpr long kReaderParts = 3;
class ReaderGoesAway : public CommandLine, public testing::WithParamInterface<long> {};

TEST_P(ReaderGoesAway, AtAnyLineOfTheLogChangesNothing)
{
    generated(60, 5);
    fs::copy_file(dir / "generated.csv", dir / "b.csv");
    const std::string outputs[] = {"sol.txt", "p.ksg", "s.csv", "w.csv", "run.log"};
    const auto now = [&] {
        // The statistics' EndTime is a clock time too.
        static const std::regex endtime("[0-9]+\\.[0-9],TIME");
        std::map<std::string, std::string> files;
        for (const std::string& o : outputs)
            if (fs::exists(dir / o))
                files[o] = std::regex_replace(withouttimes(slurp(dir / o)), endtime, "TIME");
        return files;
    };
    for (const std::string args : {"-p2 -a2 -r7 --clusters 3 --data generated.csv --save-solution sol.txt --save-ksg "
                                   "p.ksg -ss.csv -ww.csv --log run.log",
                                   "--merge generated.csv --merge b.csv --save-merged sol.txt --log run.log"}) {
        SCOPED_TRACE(args);
        for (const std::string& o : outputs)
            fs::remove(dir / o);
        extraenv.clear();
        ASSERT_EQ(run(args), 0) << err;
        const std::map<std::string, std::string> expected = now();
        const long lines = long(std::count(log.begin(), log.end(), '\n'));
        ASSERT_GT(lines, 3) << log;
        for (long n = GetParam(); n <= lines && !HasFailure(); n += kReaderParts) {
            SCOPED_TRACE(n);
            for (const std::string& o : outputs)
                fs::remove(dir / o);
            extraenv = {knob("line" + std::to_string(n) + ":PIPE")};
            EXPECT_EQ(run(args), 0) << err;
            if (n < lines) {
                EXPECT_LT(long(std::count(log.begin(), log.end(), '\n')), lines) << "the reader went away";
            }
            EXPECT_EQ(now(), expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, ReaderGoesAway, testing::Range(1L, kReaderParts + 1),
                         [](const auto& info) { return std::to_string(info.param) + "of" + std::to_string(kReaderParts); });

// An output grown past the file-size limit (ulimit -f) fails its write: the
// run ends with status 1 and its reason, the old file kept, no temporary left.
TEST_F(CommandLine, TheFileSizeLimitFailsTheWriteCleanly)
{
    writefile(dir / "proj.ksg", "good project\n");
    struct rlimit was;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    struct rlimit small = was;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    start("-p4 -a2 -r1 --clusters 5 --random --save-ksg proj.ksg");
    setrlimit(RLIMIT_FSIZE, &was);
    EXPECT_EQ(finish(), 1) << err;
    EXPECT_NE(err.find("the clustering project could not be saved"), std::string::npos) << err;
    EXPECT_EQ(slurp(dir / "proj.ksg"), "good project\n");
    EXPECT_EQ(temporaries(), 0);
}

} // namespace
