// The folder lister: counts, hidden entries, links, sizes and dates, the
// member paths; the file and folder copies and their failures.
#include "datasets/direxplorer.h"
#include "dbfixture.h"

#include "engine/bhstring.h"

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Lister : public DbTest {
protected:
    // Reads members by index until null comes back, which works because the index runs over
    // visible members without gaps. The names are sorted since a folder's entries come in no fixed
    // order.
    std::vector<std::string> names(const BHDirExplorer& l, bool dirs)
    {
        std::vector<std::string> out;
        for (int i = 0; DirMember* m = dirs ? l.GetDirMember(i) : l.GetFileMember(i); ++i)
            out.push_back(m->name);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Shared by the listers of one test, so their lines follow one another in it.
    BHString log;
};

using Names = std::vector<std::string>;

TEST_F(Lister, AnEmptyFolderHoldsItsTwoDirectoryEntries)
{
    BHDirExplorer l(folder("empty/").c_str(), &log);
    l.AllocateAndCompute();
    // The two entries are "." and "..": they count as entries and as directories but not as
    // visible ones, so index 0 already gives null.
    EXPECT_EQ(l.nbrentries, 2);
    EXPECT_EQ(l.nbrfilled, 2);
    EXPECT_EQ(l.nbrdirs, 2);
    EXPECT_EQ(l.nbrvisibledirs + l.nbrvisiblefiles, 0);
    EXPECT_EQ(l.GetFileMember(0), nullptr);
    EXPECT_EQ(l.GetDirMember(0), nullptr);
    EXPECT_EQ(l.GetFileMember(-1), nullptr);
    EXPECT_NE(std::string(log.getText()).find("Exploring " + dir + "empty/\nDirectory OK\n#8388608#Max files 2\n"),
              std::string::npos);
}

TEST_F(Lister, VisibleFilesAndFoldersHiddenOnesAndLinks)
{
    put("f/data.csv", std::string(1536, 'x'));
    put("f/.hidden.csv", "h");
    folder("f/Mouse");
    folder("f/.Trash");
    symlink((dir + "f/Mouse").c_str(), (dir + "f/tomouse").c_str());
    // The target is never created, so the link exists but its status cannot be read.
    symlink((dir + "f/gone").c_str(), (dir + "f/dangling.ksg").c_str());
    BHDirExplorer l((dir + "f/").c_str(), &log);
    l.AllocateAndCompute();
    // Five entries made by name, the dangling link among them, plus .hidden.csv, "." and "..",
    // make eight. Four are directories, and the other four count as files.
    EXPECT_EQ(l.nbrentries, 8);
    EXPECT_EQ(l.nbrfilled, 8);
    EXPECT_EQ(l.nbrdirs, 4);  // ., .., Mouse, .Trash
    // A link is a file, even to a folder: the target's size and date.
    EXPECT_EQ(names(l, false), (Names{"dangling.ksg", "data.csv", "tomouse"}));
    EXPECT_EQ(names(l, true), (Names{"Mouse"}));
    for (int i = 0; DirMember* m = l.GetFileMember(i); ++i) {
        if (m->name == "data.csv") {
            EXPECT_EQ(m->size, 1536);
        }
        if (m->name == "tomouse") {
            // The year is filled in, so the link was followed to the folder it points to.
            EXPECT_GT(m->year, 2000);
        }
        if (m->name == "dangling.ksg") {
            // A status that cannot be read: size and date 0.
            EXPECT_EQ(m->size, 0);
            EXPECT_EQ(m->year + m->month + m->day, 0);
        }
    }
    // The depth is the number of slashes in the path: those in dir, which ends with one, plus the
    // one after f.
    EXPECT_EQ(l.pathdepth, std::count(dir.begin(), dir.end(), '/') + 1);
    const std::string text = log.getText();
    EXPECT_NE(text.find("#128#Ask size for " + dir + "f/data.csv\n#128#Stat 1536\n"), std::string::npos);
    // The visible count comes first, the count with hidden entries in brackets: 3 of 4 files
    // without .hidden.csv, 1 of 4 directories without ".", ".." and .Trash.
    EXPECT_NE(text.find("#8388608#Files 3 (4)\n#8388608#Directories 1 (4)\n"), std::string::npos);
    EXPECT_NE(text.find(" Name .hidden.csv\n"), std::string::npos);
    // A hidden file is named in the log, but its size is not asked for.
    EXPECT_EQ(text.find("Ask size for " + dir + "f/.hidden.csv"), std::string::npos);
}

TEST_F(Lister, NoFolderOrAnUnreadableOneIsAnEmptyLister)
{
    BHDirExplorer none(nullptr, &log);
    none.AllocateAndCompute();
    EXPECT_EQ(none.nbrentries, 0);
    EXPECT_EQ(none.GetDirMember(0), nullptr);
    BHDirExplorer missing("/a/b/", &log);
    missing.AllocateAndCompute();
    // The depth comes from the text of the path, so it is 3 even though the folder cannot be
    // opened.
    EXPECT_EQ(missing.pathdepth, 3);
    EXPECT_EQ(missing.nbrfilled, 0);
    EXPECT_EQ(missing.GetFileMember(0), nullptr);
    const std::string text = log.getText();
    // Position 0 makes this a test of how the log starts: the lister without a folder ran first.
    EXPECT_EQ(text.rfind("#255#Error no directory sent\n", 0), 0u);
    EXPECT_NE(text.find("Exploring /a/b/\n#255#Error directory non accessible\n"), std::string::npos);
}

TEST(DirMember, ExtensionsSizesAndDates)
{
    const struct {
        // The extension is what follows the last dot, "gz" for archive.tar.gz. With no dot, or
        // nothing after it, the result is null.
        const char* name;
        const char* ext;
    } names[] = {{"archive.tar.gz", "gz"}, {"README", nullptr}, {"name.", nullptr}, {"a.ksg", "ksg"}, {"", nullptr}};
    for (const auto& n : names) {
        DirMember m;
        m.name = n.name;
        const char* e = m.GetExtension();
        // Null is turned into a word first, since a std::string cannot be built from it.
        EXPECT_EQ(e ? std::string(e) : "(none)", n.ext ? n.ext : "(none)") << n.name;
    }
    const struct {
        // Units step by 1000, not 1024: 999 is still bytes, 1000 is 1.0 KB, and 1536 / 1000 is
        // shown as 1.5 KB.
        int64_t size;
        const char* text;
    } sizes[] = {{999, "999 B"}, {1000, "1.0 KB"}, {1536, "1.5 KB"}, {2500000, "2.5 MB"}, {0, "0 B"}};
    for (const auto& s : sizes) {
        DirMember m;
        m.size = s.size;
        EXPECT_STREQ(m.GetFileSizeStr(), s.text);
    }
    DirMember m;
    // Months count from 0, so 2 is March. 12 lies past December, which is 11, and is printed as a
    // number instead of being looked up as a name.
    m.day = 7, m.month = 2, m.year = 2004;
    EXPECT_STREQ(m.GetLastModDateStr(), "7 Mar 2004");
    m.month = 12;
    EXPECT_STREQ(m.GetLastModDateStr(), "7 12 2004");
}

TEST_F(Lister, TheDateIsTheUtcDayWhateverTheTimeZone)
{
    const std::string path = put("d/late.csv", "x");
    struct tm t{};
    // struct tm counts years from 1900 and months from 0: this is 7 March 2004, 23:30, and timegm
    // reads it as UTC.
    t.tm_year = 104, t.tm_mon = 2, t.tm_mday = 7, t.tm_hour = 23, t.tm_min = 30;
    const time_t when = timegm(&t);
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const char* before = getenv("TZ");
    // Copied because setenv may invalidate the pointer getenv gave. The pointer itself is kept
    // only to tell an unset TZ from an empty one when restoring.
    const std::string kept = before ? before : "";
    // POSIX zone signs run backwards: XST-14 is 14 hours ahead of UTC, where the file's time is
    // already 13:30 on 8 March. YST+11 is 11 hours behind, 12:30 on the 7th. A lister using local
    // time would show the wrong day in the first zone.
    for (const char* zone : {"XST-14", "YST+11"}) {
        setenv("TZ", zone, 1);
        // Makes the C library take up the changed TZ before the folder is listed.
        tzset();
        BHDirExplorer l((dir + "d/").c_str(), nullptr);
        l.AllocateAndCompute();
        ASSERT_NE(l.GetFileMember(0), nullptr);
        EXPECT_STREQ(l.GetFileMember(0)->GetLastModDateStr(), "7 Mar 2004") << zone;
    }
    if (before)
        setenv("TZ", kept.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(MemberPath, JoinsOrRefusesNeverCuts)
{
    const std::string folder = "/db/";
    // Folder and name together are exactly kMaxDbPath characters, the longest path allowed. One
    // more is refused.
    const std::string longest(kMaxDbPath - folder.size(), 'n');
    const struct {
        const char* what;
        std::string name;
        PathJoin result;
    } cases[] = {
        {"plain", "a.csv", PathJoin::ok},       {"longest", longest, PathJoin::ok},
        {"one more", longest + "n", PathJoin::toolong}, {"empty", "", PathJoin::badname},
        {"slash", "a/b", PathJoin::badname},   {"dot", ".", PathJoin::badname},
        {"dotdot", "..", PathJoin::badname},   {"hidden", ".x", PathJoin::ok},
    };
    for (const auto& c : cases) {
        // Filled beforehand to show that a refusal empties the result and does not leave the
        // former path in it.
        std::string out = "old";
        EXPECT_EQ(MemberPath(folder, c.name.c_str(), out), c.result) << c.what;
        EXPECT_EQ(out, c.result == PathJoin::ok ? folder + c.name : "") << c.what;
    }
    std::string out;
    EXPECT_EQ(MemberPath(folder, nullptr, out), PathJoin::badname);

    BHString log;
    // The folder is 1002 characters long, and 30 more for the name pass the limit. The caller gets
    // null and the log names the path.
    BHDirExplorer l(("/" + std::string(1000, 'p') + "/").c_str(), &log);
    DirMember m;
    m.name = std::string(30, 'm');
    EXPECT_EQ(l.CreatePath2Member(&m), nullptr);
    EXPECT_NE(std::string(log.getText()).find("#255#Path too long /ppp"), std::string::npos);
    EXPECT_EQ(l.CreatePath2Member(nullptr), nullptr);
    BHDirExplorer shortone("/db/", nullptr);
    m.name = "x.ksg";
    EXPECT_STREQ(shortone.CreatePath2Member(&m), "/db/x.ksg");
}

// --- copies ---

TEST_F(Lister, AFolderIsCopiedWithoutItsHiddenFilesAndSubfolders)
{
    put("src/a.csv", "alpha");
    put("src/b.ksg", std::string(100000, 'b'));
    put("src/.hidden.csv", "h");
    put("src/sub/c.csv", "c");
    folder("dst");
    // The destination comes first, the source second, in copyfolder as in copyfile.
    EXPECT_EQ(copyfolder((dir + "dst/").c_str(), (dir + "src/").c_str()), 0);
    EXPECT_EQ(slurp(dir + "dst/a.csv"), "alpha");
    EXPECT_EQ(slurp(dir + "dst/b.ksg"), std::string(100000, 'b'));
    EXPECT_FALSE(std::filesystem::exists(dir + "dst/.hidden.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir + "dst/sub"));
    // Nothing visible: nothing to do.
    folder("bare");
    put("bare/.x", "x");
    // A folder holding only hidden files counts as a success, and no message is shown.
    EXPECT_EQ(copyfolder((dir + "dst/").c_str(), (dir + "bare/").c_str()), 0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(Lister, CopyFailuresAreToldAndLeaveTheDestination)
{
    put("src/a.csv", "alpha");
    // The destination folder is not created. Two messages follow: the first from the failed open,
    // the second naming both paths of the copy.
    EXPECT_EQ(copyfolder((dir + "missing/").c_str(), (dir + "src/").c_str()), 1);
    EXPECT_EQ(messages(), (Names{"Can't open " + dir + "missing/a.csv for writing.",
                                 "Error while copying " + dir + "src/a.csv to " + dir + "missing/a.csv"}));
    // Forgets the messages so far, so that each comparison sees those of one copy.
    host.asked.clear();
    // A source that cannot be read whole: the old file stays.
    const std::string old = put("keep.csv", "old");
    // The source is a folder: it can be opened but not read, hence "reading" in the message and
    // not "Can't open". The old text survives, so the destination must not be emptied before the
    // source has been read.
    EXPECT_EQ(copyfile(old.c_str(), (dir + "src/").c_str()), 1);
    EXPECT_EQ(slurp(old), "old");
    EXPECT_EQ(messages(), (Names{"Error while reading " + dir + "src/"}));
    host.asked.clear();
    EXPECT_EQ(copyfile(old.c_str(), (dir + "none").c_str()), 1);
    EXPECT_EQ(messages(), (Names{"Can't open " + dir + "none for reading."}));
    host.asked.clear();
    // A write that fails is a failure.
    EXPECT_EQ(copyfile("/dev/full", (dir + "src/a.csv").c_str()), 1);
    EXPECT_EQ(messages(), (Names{"Error while writing /dev/full"}));
}

TEST_F(Lister, APathTooLongIsRefusedNotCut)
{
    std::string deep = "deep/";
    // Stops once the folder's path is within 10 characters of the limit. The 18 characters of the
    // file name then carry the full path past it.
    while ((dir + deep).size() < kMaxDbPath - 10)
        deep += std::string(100, 'd') + "/";
    put(deep + "some-long-name.csv", "x");
    folder("dst");
    EXPECT_EQ(copyfolder((dir + "dst/").c_str(), (dir + deep).c_str()), 1);
    // One message only: the copy is given up before a file is opened, so there is no "Can't open"
    // ahead of it.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "Error while copying " + dir + deep + "some-long-name.csv to " + dir + "dst/some-long-name.csv");
    EXPECT_FALSE(std::filesystem::exists(dir + "dst/some-long-name.csv"));
}

} // namespace
