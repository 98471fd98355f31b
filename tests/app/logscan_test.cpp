// The log of a clustering and of a class-marker run on the sample, as a user
// reads it: the times it names, and none of the program's internal counters.
#include "docsupport.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using namespace kvdocs;

std::string runlog(const std::vector<std::string>& args)
{
    std::string pattern = (fs::temp_directory_path() / "kvlogscanXXXXXX").string();
    const std::string folder = mkdtemp(pattern.data()) ? pattern : std::string();
    EXPECT_FALSE(folder.empty());
    const std::string params = folder + "/params.txt";
    std::ofstream(params) << "PARcmlogfirst No\nPARvalceiling 1000000\nPARvalfloor -1000000\nPARvalmindiff 0\n"
                             "PARvalminratio 0\n";
    std::vector<std::string> all = {"-f" + params, "--data", (sourcedir() / "data" / "golub-leukemia.csv").string()};
    all.insert(all.end(), args.begin(), args.end());
    const int status =
        runprogram(KV_ENGINE_BIN, all, folder, folder + "/out.txt", folder + "/err.txt", kvtest::kEventWaitSeconds);
    EXPECT_EQ(status, 0) << readtext(folder + "/err.txt");
    const std::string log = readtext(folder + "/out.txt");
    std::error_code error;
    fs::remove_all(folder, error);
    return log;
}

// What the log of either run must not show.
void nointernals(const std::string& log, const char* run)
{
    const char* internal[] = {"No singletonp found", "No noisep found", "cache in", "cache out", "s/10)",
                              "Join ", "Valid genes in clipboard"};
    for (const char* s : internal)
        EXPECT_EQ(log.find(s), std::string::npos) << run << ": \"" << s << "\"";
    static const std::regex flags("(^|\\n)[01]{3,}\\n");
    EXPECT_FALSE(std::regex_search(log, flags)) << run << ": a row of column flags";
}

TEST(LogScan, AClusteringRunShowsItsTimesAndNoInternalCounters)
{
    const std::string log = runlog({"-p8", "-a5", "-r7", "--clusters", "3"});
    nointernals(log, "clustering");
    EXPECT_NE(log.find("Kestrivale version 5.3.2 (build 150)."), std::string::npos);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, std::regex("Population initialized in (\\d\\d):(\\d\\d):(\\d\\d)\\.\\d")))
        << log;
    ASSERT_TRUE(std::regex_search(log, m, std::regex("Time elapsed was  \\d\\d:\\d\\d:\\d\\d\\.\\d\\.")));
    ASSERT_TRUE(std::regex_search(log, m, std::regex("Prg running since \\d\\d:\\d\\d:\\d\\d\\.\\d\\.\\n")));
}

TEST(LogScan, AClassMarkerRunShowsNoInternalCounters)
{
    const std::string log = runlog({"--analysis", "classmarker", "--cv"});
    ASSERT_FALSE(log.empty());
    nointernals(log, "class markers");
}

}  // namespace

// A failure or a warning looks the same whoever writes it: every writer names the level,
// no writer picks the red of a failure by hand, and a warning begins "*** Warning : " (also
// one a text builder makes for a log), never "Warning:".
TEST(LogScan, EveryFailureAndWarningNamesItsLevel)
{
    static const std::regex handred(R"(^(LOGRED|0x0*FF|255)\b)", std::regex::icase);
    static const std::regex otherlook(R"re("(\\[nr])*Warning ?:|"Warning [a-z])re");
    const char* folders[] = {"engine", "graphics", "model", "classmarker", "datasets", "views", "treecompare",
                             "publish", "addons", "platform", "shell", "app"};
    int calls = 0;
    for (const char* folder : folders)
        for (const auto& entry : fs::recursive_directory_iterator(sourcedir() / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            const std::string text = readtext(entry.path());
            for (const std::string writer : {"cwritef(", "AppendTextF(", "snprintf("})
                for (size_t at = text.find(writer); at != std::string::npos; at = text.find(writer, at + 1)) {
                    // The call's arguments: its first names the level, the rest up to the ';' its text.
                    const size_t from = at + writer.size(), comma = text.find(',', from);
                    const size_t end = text.find(';', from);
                    if (comma == std::string::npos || end == std::string::npos || comma > end)
                        continue;
                    std::string level = text.substr(from, comma - from);
                    level.erase(0, level.find_first_not_of(" \n"));
                    const std::string rest = text.substr(comma, end - comma);
                    const std::string where = entry.path().filename().string() + ": " + rest.substr(0, 60);
                    EXPECT_FALSE(std::regex_search(rest, otherlook)) << where;
                    if (writer == "snprintf(")
                        continue;
                    ++calls;
                    EXPECT_FALSE(std::regex_search(level, handred)) << where;
                    if (rest.find("\"*** Error") != std::string::npos) {
                        EXPECT_EQ(level, "loglevel::error") << where;
                    } else if (rest.find("\"*** Warning") != std::string::npos) {
                        EXPECT_EQ(level, "loglevel::warning") << where;
                    }
                }
        }
    EXPECT_GT(calls, 300) << "the scan found the writers";
}
