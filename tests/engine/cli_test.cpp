// The command line clusters the random test instance end to end through the
// bootstrap and the C interface.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Result {
    int status;
    std::string log, err;
};

Result runengine(const std::string& args, const std::string& tag)
{
    const std::string base = std::string(::testing::TempDir()) + "/cli" + tag + std::to_string(getpid());
    // Each run starts from an empty configuration folder of its own, so runs compare alike.
    const std::string config = std::string(::testing::TempDir()) + "/cliconfig" + std::to_string(getpid());
    const std::string cmd = "rm -rf '" + config + "' && XDG_CONFIG_HOME='" + config + "' " + KV_ENGINE_EXE + " " +
                            args + " --log " + base + ".log >/dev/null 2>" + base + ".err";
    const int raw = std::system(cmd.c_str());
    Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(base + ".log"), slurp(base + ".err")};
    remove((base + ".log").c_str());
    remove((base + ".err").c_str());
    std::system(("rm -rf '" + config + "'").c_str());
    return r;
}

// Clock readings differ from run to run; nothing else may.
std::string withouttimes(const std::string& log)
{
    static const std::regex clock("[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]( \\([0-9]+ s/10\\))?");
    static const std::regex seconds("\\[[0-9]+\\.[0-9] secs\\]");
    return std::regex_replace(std::regex_replace(log, clock, "TIME"), seconds, "[TIME]");
}

TEST(CommandLine, TheSameSeedGivesTheSameLog)
{
    const Result a = runengine("-p6 -a4 -r4242 --random", "a");
    const Result b = runengine("-p6 -a4 -r4242 --random", "b");
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(withouttimes(a.log), withouttimes(b.log));
    EXPECT_NE(a.log.find("Run random seed 4242.\n"), std::string::npos);
    EXPECT_NE(a.log.find("Population initialized in "), std::string::npos);
    EXPECT_NE(a.log.find("Time elapsed was  "), std::string::npos);
    EXPECT_TRUE(a.log.find("Maximum age attained.\n") != std::string::npos ||
                a.log.find("Stop condition attained.\n") != std::string::npos);
    const Result c = runengine("-p6 -a4 -r4243 --random", "c");
    EXPECT_NE(withouttimes(a.log), withouttimes(c.log));
}

TEST(CommandLine, TheSolutionIsSavedWhereAsked)
{
    const std::string path = std::string(::testing::TempDir()) + "/clisol" + std::to_string(getpid());
    const Result r = runengine("-p4 -a2 --random --save-solution " + path, "s");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_search(slurp(path), std::regex("^Obj [0-9]+\tKS 00\n")));
    remove(path.c_str());

    const Result bad = runengine("-p4 -a2 --random --save-solution /nonexistent-folder/sol.txt", "f");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("kestrivale-engine: the solution could not be saved"), std::string::npos);
}

} // namespace
