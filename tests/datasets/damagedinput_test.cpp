// kestrivale-engine on damaged scenarios, merged files that are no data
// sets and a log that cannot be written: exit 1 with the file and the
// fault named, nothing written, the old file kept.
#include "dbfixture.h"

#include <filesystem>
#include <sys/wait.h>

namespace {

// Reject NAs, none allowed: both genes of the data pass.
const char* const scenario = "<FilterParameter>\nName=s\nDescription=d\nColor=5\nSteps=1\n</FilterParameter>\n"
                             "<FilterStep0>\nfilterID=1380272709\nParam0=0.000\nParam1=0.000\n</FilterStep0>\n";

class DamagedInput : public DbTest {
protected:
    int run(const std::string& args, const std::string& before = "")
    {
        const std::string cmd = "cd '" + dir + "' && " + before + "HOME='" + dir + "' XDG_CONFIG_HOME='" + dir +
                                "' '" + KV_ENGINE_BINARY + "' " + args + " >out.txt 2>err.txt";
        const int raw = std::system(cmd.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string err() const { return slurp(dir + "err.txt"); }
    void SetUp() override { put("F.csv", "ID,Description,a,b\nG1,x,1,2\nG2,y,3,-4\n"); }
};

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST_F(DamagedInput, ADamagedScenarioRunsNothingAndWritesNothing)
{
    const struct {
        std::string from, to, said;
    } cases[] = {
        {"Steps=1", "Steps=abc", "(section FilterParameter: Steps \"abc\" is not a whole number from 0 to 128)"},
        {"Steps=1", "Steps=0", "(section FilterStep0: more step sections than Steps=0)"},
        {"Param0=0.000", "Param0=abc", "(section FilterStep0: Param0 \"abc\" is not a finite number)"},
        {"Param0=0.000", "Param0=inf", "(section FilterStep0: Param0 \"inf\" is not a finite number)"},
        {"filterID=1380272709", "filterID=1296127043", "(section FilterStep0BHStr: the gene list is missing)"},
    };
    put("o.csv", "kept");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const std::string fil = put("s.fil", replaced(scenario, c.from, c.to));
        EXPECT_EQ(run("--filter s.fil --data F.csv --save-filtered o.csv"), 1);
        EXPECT_NE(err().find("Can't decode s.fil " + c.said), std::string::npos) << err();
        EXPECT_EQ(slurp(dir + "o.csv"), "kept");
    }
}

// Any line end, and a scenario from a pipe (read once), run as the file does.
TEST_F(DamagedInput, ScenariosWithCrLineEndsOrFromAPipeRun)
{
    const std::string written = "ID,Description,a,b\nG1,x,1.0000,2.0000\nG2,y,3.0000,-4.0000\n";
    std::string cr = scenario;
    for (char& c : cr)
        c = c == '\n' ? '\r' : c;
    put("cr.fil", cr);
    ASSERT_EQ(run("--filter cr.fil --data F.csv --save-filtered o1.csv"), 0) << err();
    EXPECT_EQ(slurp(dir + "o1.csv"), written);
    put("s.fil", scenario);
    ASSERT_EQ(run("--filter /dev/stdin --data F.csv --save-filtered o2.csv", "cat s.fil | "), 0) << err();
    EXPECT_EQ(slurp(dir + "o2.csv"), written);
}

// An output that cannot be made is refused before the filter runs.
TEST_F(DamagedInput, AFilteredOutputInAMissingFolderIsRefusedFirst)
{
    put("s.fil", scenario);
    EXPECT_EQ(run("--filter s.fil --data F.csv --save-filtered nofolder/x.csv"), 2);
    EXPECT_NE(err().find("--save-filtered 'nofolder/x.csv': the folder 'nofolder' does not exist"), std::string::npos)
        << err();
    EXPECT_EQ(slurp(dir + "out.txt"), "") << "nothing was filtered";
}

// A log that cannot be written fails the run, and an old log stays as it was.
TEST_F(DamagedInput, ALogThatCannotBeWrittenFailsAndKeepsTheOldOne)
{
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(run("--random --no-run --log /dev/full"), 1);
        EXPECT_NE(err().find("cannot write the log file /dev/full"), std::string::npos) << err();
    }
    put("old.log", "the last run's log\n");
    // No file may pass 512 bytes: the log's writes fail half way, the message still fits.
    EXPECT_EQ(run("--random --no-run --log old.log", "trap '' XFSZ; ulimit -f 1; "), 1);
    EXPECT_NE(err().find("cannot write the log file old.log"), std::string::npos) << err();
    EXPECT_EQ(slurp(dir + "old.log"), "the last run's log\n");
    // Written whole, it replaces the old one.
    EXPECT_EQ(run("--random --no-run --log old.log"), 0) << err();
    EXPECT_EQ(slurp(dir + "old.log").rfind("Kestrivale engine\n", 0), 0u);
}

} // namespace
