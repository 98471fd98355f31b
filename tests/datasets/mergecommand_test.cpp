// kestrivale-engine --merge: the merged file, its log without colour marks,
// and what it refuses or fails on.
#include "dbfixture.h"

#include <sys/wait.h>

namespace {

// Each test runs the real engine as a separate process in the test's own folder and judges it by
// exit status, the two captured streams and the files left behind.
class MergeCommand : public DbTest {
protected:
    // The arguments go to the shell unquoted, so one string can hold several options, and file
    // names in it are relative to the test folder. HOME and XDG_CONFIG_HOME point there too, which
    // keeps the user's own settings out. Each run overwrites out.txt and err.txt; -1 means there
    // was no normal exit.
    int run(const std::string& args)
    {
        const std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' XDG_CONFIG_HOME='" + dir + "' '" +
                                KV_ENGINE_BINARY + "' " + args + " >out.txt 2>err.txt";
        const int raw = std::system(cmd.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    void SetUp() override
    {
        put("A.csv", "ID,Description,a1\nG2,two,1\nG1,one,2\n");
        put("B.csv", "ID,Description,b1,b2\nG1,,3,4\nG3,three,5,6\n");
        put("C.csv", "ID,Description,c1\nG3,,7\n");
    }
};

TEST_F(MergeCommand, MergesTheFilesInTheirOrder)
{
    ASSERT_EQ(run("--merge A.csv --merge B.csv --merge C.csv --save-merged M.csv"), 0) << slurp(dir + "err.txt");
    // G1 and G2 come out in ID order although A.csv lists G2 first. B.csv has no description for
    // G1, so "one" from A.csv stands; G2 is in A.csv only and gets three empty cells.
    EXPECT_EQ(slurp(dir + "M.csv"), "\"ID|Experiment\",Description,\"a1|A.csv\",\"b1|B.csv\",\"b2|B.csv\",\"c1|C.csv\"\n"
                                    "G1,one,2,3,4,\nG2,two,1,,,\nG3,three,,5,6,7\n");
    const std::string out = slurp(dir + "out.txt");
    // C.csv is index 2, counted from zero, and its 24 bytes are 18 of header and 6 of "G3,,7" with
    // their line feeds.
    EXPECT_NE(out.find(" 2 -> C.csv\n size  24\n cols  3\n lines 3\n***** GENERATING OUTPUT *****\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find('#'), std::string::npos) << out;
}

TEST_F(MergeCommand, RefusalsAndFailuresLeaveNoFile)
{
    // The target exists beforehand, so a run that truncates, replaces or removes it before failing
    // is noticed.
    put("M.csv", "kept");
    // Status 2 goes with options that are refused, 1 with a file that cannot be used.
    const struct {
        const char* args;
        int status;
        const char* says;
    } cases[] = {
        {"--merge A.csv --save-merged M.csv", 2, "--merge needs two or more datasets"},
        {"--merge A.csv --merge B.csv", 2, "--merge needs --save-merged FILE"},
        {"--merge A.csv --merge B.csv --save-merged B.csv", 2, "names a file to merge"},
        {"--merge A.csv --merge B.csv --save-merged M.csv --data A.csv", 2, "--merge excludes --data"},
        {"--merge A.csv --merge missing.csv --save-merged M.csv", 1, "Error while decoding missing.csv"},
        // What is no data set is named and refused.
        {"--merge A.csv --merge empty.csv --save-merged M.csv", 1, "Error while decoding empty.csv: it is empty."},
        {"--merge A.csv --merge wide.csv --save-merged M.csv", 1,
         "Error while decoding wide.csv: line 2 has 3 cells where its header has 4."},
        {"--merge A.csv --merge binary.csv --save-merged M.csv", 1, "Error while decoding binary.csv: "},
        // A table of semicolons and decimal commas, in the clustering reader's words.
        {"--merge A.csv --merge semi.csv --save-merged M.csv", 1,
         "The data file must be comma-separated.\nsemi.csv sets its cells apart with semicolons, not commas."},
    };
    put("semi.csv", "ID;Description;s1\nG1;one;1,5\nG2;two;2,25\n");
    put("empty.csv", "");
    put("wide.csv", "ID,Description,a1,a2\nG1,one,1\nG2,two,2\n");
    // The length is given because the bytes include a zero, at which a plain C string would end.
    put("binary.csv", std::string("\x01\x02,\x03\0\xff\n\x05\x06\x07,\x08,\x09,\xfe\n\x10\n", 19));
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), c.status) << c.args;
        EXPECT_NE(slurp(dir + "err.txt").find(c.says), std::string::npos) << c.args << ": " << slurp(dir + "err.txt");
        EXPECT_EQ(slurp(dir + "M.csv"), "kept") << c.args;
    }
}

// A repeated gene ID's lines are paired by their order, with a word on the
// log; where the files hold it a different number of times, the last line says so too.
TEST_F(MergeCommand, ARepeatedIdIsCountedOnTheLog)
{
    // G2 and G9 repeat here, hence 2 IDs. Only G2 is also in A.csv, once against three times,
    // hence 1 ID in the last line; G9 is not counted there.
    put("R.csv", "ID,Description,r1\nG2,x,1\nG9,y,2\nG2,z,3\nG9,w,4\nG2,v,5\n");
    ASSERT_EQ(run("--merge A.csv --merge R.csv --save-merged M.csv"), 0) << slurp(dir + "err.txt");
    const std::string out = slurp(dir + "out.txt");
    EXPECT_NE(out.find("*** Warning : R.csv repeats 2 gene IDs (the first: G2)"), std::string::npos) << out;
    EXPECT_NE(out.find("Merged dataset written to M.csv, but the lines of 1 gene ID were paired by their order and may "
                       "join different genes (the first: G2).\n"),
              std::string::npos)
        << out;
}

} // namespace
