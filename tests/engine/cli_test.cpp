// The command line: runs end to end through the bootstrap and the C
// interface, refuses what it cannot honour before any work, and writes
// nothing but a clustering of every gene, also when interrupted.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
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

// Splits at blanks; no quoting is needed by these tests.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

// One engine process in a scratch folder of its own, with its own empty
// configuration folder; its log goes to "out.log", its messages to "err.log".
class CommandLine : public ::testing::Test {
protected:
    CommandLine()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("kv-cli-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(dir);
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
        std::vector<char*> cenv;
        for (std::string& e : env)
            cenv.push_back(e.data());
        cenv.push_back(nullptr);
        const std::string out = (dir / "out.log").string(), err = (dir / "err.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The child runs in the scratch folder: relative names land there.
        const std::string cwd = dir.string();
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        const int rc = posix_spawn(&pid, KV_ENGINE_EXE, &actions, nullptr, cargv.data(), cenv.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(rc, 0);
    }

    // Waits until the log holds the text; false after the time limit or when the process ended.
    bool waitfor(const std::string& text, int seconds = 600)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (slurp(dir / "out.log").find(text) != std::string::npos)
                return true;
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                finalstatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return slurp(dir / "out.log").find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void interrupt() { kill(pid, SIGINT); }

    int finish()
    {
        if (pid > 0) {
            int status;
            waitpid(pid, &status, 0);
            pid = -1;
            finalstatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    pid_t pid = -1;
    int finalstatus = -1;
    std::string log, err;
};

// Clock readings differ from run to run; nothing else may.
std::string withouttimes(const std::string& log)
{
    static const std::regex clock("[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]( \\([0-9]+ s/10\\))?|[0-9]+\\.[0-9] secs");
    return std::regex_replace(log, clock, "TIME");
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
    const char* args;   // "DATA" stands for the data file, "GOOD" for a file that must keep its bytes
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
    std::string args = GetParam().args;
    for (const auto& [word, with] : {std::pair{"DATA", data}, std::pair{"GOOD", path("good.txt")}})
        for (size_t at; (at = args.find(word)) != std::string::npos;)
            args.replace(at, strlen(word), with);
    EXPECT_EQ(run(args), 2) << err;
    EXPECT_NE(err.find(GetParam().says), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(log, "");
    EXPECT_EQ(slurp(data), datatext);
    EXPECT_EQ(slurp(dir / "good.txt"), "good\n");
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
        Refusal{"OutputIsAFolder", "--data DATA --save-solution .", "is a folder"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(CommandLine, FewerGenesThanClustersIsRefused)
{
    writefile(dir / "three.csv", "Name,Desc,a,b,c,d\ng1,x,1,2,3,4\ng2,x,4,3,2,1\ng3,x,1,3,2,4\n");
    EXPECT_EQ(run("-p4 -a2 --clusters 5 --data three.csv --save-solution sol.txt -sstats.csv"), 1);
    EXPECT_NE(err.find("fewer valid genes (3) than the 5 clusters asked"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "sol.txt"));
    EXPECT_FALSE(fs::exists(dir / "stats.csv"));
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

// A second interrupt quits at once, leaving no temporary file beside an output.
TEST_F(CommandLine, ASecondInterruptQuitsCleanly)
{
    start("-p8 -a100000 -r3 --clusters 25 --random --save-solution sol.txt -sstats.csv -wweighted.csv");
    ASSERT_TRUE(waitfor(" age     2 "));
    interrupt();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    interrupt();
    const int status = finish();
    EXPECT_TRUE(status == 130 || status == 0) << status << err;
    EXPECT_EQ(temporaries(), 0);
}

} // namespace
