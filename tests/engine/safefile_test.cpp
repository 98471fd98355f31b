#include "engine/safefile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <thread>
#include <vector>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct TempDir {
    TempDir()
    {
        std::string t = (std::filesystem::temp_directory_path() / "kvsafeXXXXXX").string();
        path = mkdtemp(t.data()) ? t : std::string();
    }
    ~TempDir()
    {
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.')
                    unlink((path + "/" + e->d_name).c_str());
            closedir(d);
        }
        rmdir(path.c_str());
    }
    int files() const
    {
        int n = 0;
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d))
                n += e->d_name[0] != '.';
            closedir(d);
        }
        return n;
    }
    std::string path;
};

std::string content(const std::string& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(SafeFile, ReplacesOnlyOnCommit)
{
    TempDir dir;
    const std::string target = dir.path + "/a.txt";
    ASSERT_TRUE(writefileatomically(target.c_str(), "old", 3));
    {
        SafeFile f;
        ASSERT_NE(f.open(target.c_str()), nullptr);
        fputs("half written", f.stream());
        EXPECT_EQ(content(target), "old");
        // dropped without commit
    }
    EXPECT_EQ(content(target), "old");
    EXPECT_EQ(dir.files(), 1);  // no temporary left behind
    SafeFile g;
    fputs("new", g.open(target.c_str()));
    ASSERT_TRUE(g.commit());
    EXPECT_EQ(content(target), "new");
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IRUSR);
}

TEST(SafeFile, UnwritableFolderFails)
{
    SafeFile f;
    EXPECT_EQ(f.open("/nonexistent-folder/x.txt"), nullptr);
    EXPECT_FALSE(f.commit());
    EXPECT_FALSE(writefileatomically("/nonexistent-folder/x.txt", "x", 1));
}

// The files put in place or appended to are listed in order, as given, and
// the seam is told the count after each; a file abandoned is not listed.
TEST(SafeFile, TheFilesPutInPlaceAreListed)
{
    TempDir dir;
    const std::string a = dir.path + "/a.txt", b = dir.path + "/b.txt", c = dir.path + "/c.txt";
    struct : PlacedOutputs {
        void placed(size_t count) override { heard.push_back(count); }
        std::vector<size_t> heard;
    } told;
    setplacedoutputs(&told);
    const size_t before = filesputinplace().size();
    ASSERT_TRUE(writefileatomically(a.c_str(), "a", 1));
    {
        SafeFile dropped;
        fputs("b", dropped.open(b.c_str()));
        dropped.abandon();
    }
    ASSERT_TRUE(appendrecord(c.c_str(), "h\n", "r\n"));
    setplacedoutputs(nullptr);
    const std::vector<std::string> placed = filesputinplace();
    ASSERT_EQ(placed.size(), before + 2);
    EXPECT_EQ(placed[before], a);
    EXPECT_EQ(placed[before + 1], c);
    EXPECT_EQ(told.heard, (std::vector<size_t>{before + 1, before + 2}));
}

// A program that quits at once takes away what it had not finished writing
// and puts nothing more in place (in a child process: the state is for good).
TEST(SafeFile, QuittingRemovesUnfinishedFiles)
{
    TempDir dir;
    const std::string target = dir.path + "/out.txt";
    ASSERT_TRUE(writefileatomically(target.c_str(), "good", 4));
    EXPECT_EXIT(
        {
            SafeFile f;
            fputs("half", f.open(target.c_str()));
            abandonunfinishedfiles();
            const bool committed = f.commit();
            SafeFile g;
            const bool opened = g.open(target.c_str()) != nullptr;
            _exit(!committed && !opened && dir.files() == 1 && content(target) == "good" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(dir.files(), 1);
    EXPECT_EQ(content(target), "good");
}

namespace {
// A character device made in the folder (1,3 reads and discards like
// /dev/null, 1,7 refuses every write like /dev/full); false where the user
// may not make one.
bool makedevice(const std::string& path, unsigned minor)
{
    return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}

bool ischardevice(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}
} // namespace

// Only a plain file is ever replaced: a link writes the file it names, a
// replaced file keeps its mode, a file with other links is rewritten in place.
TEST(SafeFile, LinksAndModesStay)
{
    TempDir dir;
    const std::string real = dir.path + "/real.txt", link = dir.path + "/link.txt";
    const std::string one = dir.path + "/one.txt", two = dir.path + "/two.txt";
    ASSERT_TRUE(writefileatomically(real.c_str(), "old", 3));
    ASSERT_EQ(symlink("real.txt", link.c_str()), 0);
    ASSERT_EQ(chmod(real.c_str(), 0600), 0);
    ASSERT_TRUE(writefileatomically(link.c_str(), "new", 3));
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(content(real), "new");
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    ASSERT_TRUE(writefileatomically(one.c_str(), "old", 3));
    ASSERT_EQ(::link(one.c_str(), two.c_str()), 0);
    ASSERT_TRUE(writefileatomically(two.c_str(), "newer", 5));
    EXPECT_EQ(content(one), "newer");
    ASSERT_EQ(stat(one.c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
    // A link to a file yet to be made makes it.
    ASSERT_EQ(symlink("later.txt", (dir.path + "/dangling.txt").c_str()), 0);
    ASSERT_TRUE(writefileatomically((dir.path + "/dangling.txt").c_str(), "made", 4));
    EXPECT_EQ(content(dir.path + "/later.txt"), "made");
    EXPECT_EQ(dir.files(), 6);  // no temporary left behind
}

// A hard-linked file rewritten in place keeps its old text until the new
// one is whole: a write that fails between two blocks of the copy (the file
// size limit here) puts the old text back, and nothing is left beside it.
TEST(SafeFile, AnInPlaceCopyCutShortPutsTheOldTextBack)
{
    TempDir dir;
    const std::string one = dir.path + "/one.txt", two = dir.path + "/two.txt";
    ASSERT_TRUE(writefileatomically(one.c_str(), "old text\n", 9));
    ASSERT_EQ(::link(one.c_str(), two.c_str()), 0);
    const std::string text(200000, 'n');
    SafeFile file;
    FILE* f = file.open(two.c_str(), true);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(text.data(), 1, text.size(), f), text.size());
    ASSERT_EQ(fflush(f), 0);
    // The first 64 KB block of the copy goes in, the second fails.
    struct rlimit was;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    void (*oldhandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit cut = was;
    cut.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
    const bool committed = file.commit();
    setrlimit(RLIMIT_FSIZE, &was);
    signal(SIGXFSZ, oldhandler);
    EXPECT_FALSE(committed);
    EXPECT_EQ(content(one), "old text\n");
    EXPECT_EQ(content(two), "old text\n");
    EXPECT_EQ(dir.files(), 2);
    // Unhindered, the new text reaches both names and the side copy goes.
    ASSERT_TRUE(writefileatomically(two.c_str(), text.data(), text.size()));
    EXPECT_EQ(content(one), text);
    EXPECT_EQ(dir.files(), 2);
}

// The new text is on disk before the old one is given up: before the rename
// over a plain file, and before the copy of a hard-linked file's old text is
// removed (that copy itself flushed, and its name, before the file is
// emptied); the folder is flushed after the rename. Seen at each flush, with
// what the file holds and the copy of its old text beside it.
TEST(SafeFile, TheNewTextIsFlushedBeforeTheOldIsGivenUp)
{
    TempDir dir;
    const std::string one = dir.path + "/one.txt", two = dir.path + "/two.txt";
    struct point {
        rewritestep step;
        std::string text;
        bool copy;  // the old text's copy has its name beside the file
        bool operator==(const point&) const = default;
    };
    struct Recorder : RewriteSteps {
        bool mayflush(rewritestep step) override
        {
            seen.push_back({step, content(two), !interruptedrewrite(two).empty()});
            return true;
        }
        std::string two;
        std::vector<point> seen;
    } recorder;
    recorder.two = two;
    const struct {
        bool linked;
        std::vector<point> flushes;
    } cases[] = {
        // Not yet under the file's name; then the folder, once it is.
        {false, {{rewritestep::textflushed, "old\n", false}, {rewritestep::folderflushed, "new\n", false}}},
        {true,
         {{rewritestep::asidewhole, "old\n", false},
          {rewritestep::asidenamed, "old\n", true},
          {rewritestep::textflushed, "new\n", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.linked ? "a file with another link, rewritten in place" : "a plain file, replaced");
        unlink(one.c_str());
        unlink(two.c_str());
        ASSERT_TRUE(writefileatomically(two.c_str(), "old\n", 4));
        if (c.linked) {
            ASSERT_EQ(::link(two.c_str(), one.c_str()), 0);
        }
        recorder.seen.clear();
        setrewritesteps(&recorder);
        const bool written = writefileatomically(two.c_str(), "new\n", 4);
        setrewritesteps(nullptr);
        ASSERT_TRUE(written);
        EXPECT_EQ(content(two), "new\n");
        EXPECT_EQ(interruptedrewrite(two), "");
        ASSERT_EQ(recorder.seen.size(), c.flushes.size());
        for (size_t i = 0; i < c.flushes.size(); ++i) {
            EXPECT_EQ(recorder.seen[i], c.flushes[i]) << "flush " << i << ": step " << int(recorder.seen[i].step)
                                                      << ", \"" << recorder.seen[i].text << "\"";
        }
    }
}

// A flush the disk refuses fails the save and leaves the file as it was,
// every name of it, with nothing beside it. The folder's flushes are best
// done: the rename or the copy's name they follow stands.
TEST(SafeFile, AFlushThatFailsLeavesTheFileAsItWas)
{
    TempDir dir;
    const std::string one = dir.path + "/one.txt", two = dir.path + "/two.txt";
    struct Refuser : RewriteSteps {
        bool mayflush(rewritestep step) override
        {
            asked += step == refused;
            return step != refused;
        }
        rewritestep refused = rewritestep::none;
        int asked = 0;
    } refuser;
    const struct {
        const char* name;
        bool linked;
        rewritestep refused;
        bool saved;
    } cases[] = {
        {"a plain file: the new text", false, rewritestep::textflushed, false},
        {"a plain file: the folder after the rename", false, rewritestep::folderflushed, true},
        {"in place: the copy of the old text", true, rewritestep::asidewhole, false},
        {"in place: the folder after the copy is named", true, rewritestep::asidenamed, true},
        {"in place: the new text", true, rewritestep::textflushed, false},
    };
    const std::string text(100000, 'n');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unlink(one.c_str());
        unlink(two.c_str());
        ASSERT_TRUE(writefileatomically(two.c_str(), "old\n", 4));
        if (c.linked) {
            ASSERT_EQ(::link(two.c_str(), one.c_str()), 0);
        }
        refuser.refused = c.refused, refuser.asked = 0;
        setrewritesteps(&refuser);
        const bool written = writefileatomically(two.c_str(), text.data(), text.size());
        setrewritesteps(nullptr);
        EXPECT_EQ(refuser.asked, 1) << "the flush is made once";
        EXPECT_EQ(written, c.saved);
        const std::string now = c.saved ? text : "old\n";
        EXPECT_TRUE(content(two) == now) << content(two).size() << " bytes";
        if (c.linked) {
            EXPECT_TRUE(content(one) == now) << content(one).size() << " bytes";
        }
        EXPECT_EQ(interruptedrewrite(two), "");
        EXPECT_EQ(dir.files(), c.linked ? 2 : 1) << "nothing beside it";
    }
}

// A process killed while it rewrites a hard-linked file in place leaves the
// file visibly cut (the start of the new text, none of the old after it) and
// the old text beside it, which interruptedrewrite() names.
TEST(SafeFile, AKillDuringAnInPlaceRewriteLeavesACutFileAndTheOldText)
{
    TempDir dir;
    const std::string one = dir.path + "/one.txt", two = dir.path + "/two.txt";
    const std::string old(16 << 20, 'o'), text(12 << 20, 'n');
    ASSERT_TRUE(writefileatomically(one.c_str(), old.data(), old.size()));
    ASSERT_EQ(::link(one.c_str(), two.c_str()), 0);
    EXPECT_EQ(interruptedrewrite(two), "");
    std::string left;
    bool cut = false;
    for (int attempt = 0; attempt < 50 && !cut; ++attempt) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Slow beside the watcher, so that the kill can land during the copy.
            (void)!nice(19);
            writefileatomically(two.c_str(), text.data(), text.size());
            _exit(0);
        }
        // Killed once the old text is kept beside it: the copy into the file follows.
        struct stat st;
        int status = 0;
        for (;;) {
            const std::string side = interruptedrewrite(two);
            if (!side.empty() && stat(side.c_str(), &st) == 0 && st.st_size == off_t(old.size())) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                break;
            }
            if (waitpid(child, &status, WNOHANG) == child)
                break;
        }
        left = content(one);
        // Killed while the copy went on: that is the case to look at.
        cut = WIFSIGNALED(status) && left != old && left != text;
        if (cut)
            break;
        // Too early or too late: start again from the old text.
        if (const std::string side = interruptedrewrite(two); !side.empty())
            unlink(side.c_str());
        ASSERT_TRUE(writefileatomically(two.c_str(), old.data(), old.size()));
    }
    if (!cut)
        GTEST_SKIP() << "no kill landed while the copy went on";
    EXPECT_LT(left.size(), text.size());
    EXPECT_EQ(left.find('o'), std::string::npos) << "old text after the new";
    const std::string side = interruptedrewrite(two);
    ASSERT_NE(side, "");
    EXPECT_EQ(side.rfind(dir.path + "/two.txt.kv-rewrite-", 0), 0u) << side;
    EXPECT_EQ(content(side), old);
    EXPECT_EQ(interruptedrewrite(one), "");  // another name's copy is not this one's
}

// The copy step of an in-place rewrite killed at each of its points in turn
// (through the rewrite's seam, in a child process): a copy of the former
// text under a name the readers take is always whole, and a file that is
// neither its old nor its new text always has one beside it. Another file
// whose long name begins alike never takes that copy for its own.
TEST(SafeFile, AKillAtEachStepOfAnInPlaceRewriteLeavesOnlyAWholeCopyNamed)
{
    TempDir dir;
    const std::string prefix = dir.path + "/" + std::string(237, 'n');
    const std::string two = prefix + "-two.csv", one = dir.path + "/one.csv", alike = prefix + "-alike.csv";
    // Blocks of the copy are 64 KB: several of each text.
    const std::string old(200000, 'o'), text(150000, 'n');
    struct Counter : RewriteSteps {
        void reached(rewritestep step) override { ++counts[int(step)]; }
        int counts[16] = {};
    } counter;
    ASSERT_TRUE(writefileatomically(one.c_str(), old.data(), old.size()));
    ASSERT_EQ(::link(one.c_str(), two.c_str()), 0);
    ASSERT_TRUE(writefileatomically(alike.c_str(), old.data(), old.size()));
    setrewritesteps(&counter);
    ASSERT_TRUE(writefileatomically(two.c_str(), text.data(), text.size()));
    setrewritesteps(nullptr);
    ASSERT_TRUE(writefileatomically(two.c_str(), old.data(), old.size()));
    int kills = 0;
    for (const rewritestep step : {rewritestep::asidestarted, rewritestep::asidepart, rewritestep::asidewhole,
                                   rewritestep::asidenamed, rewritestep::filepart, rewritestep::filewhole})
        for (int at = 1; at <= counter.counts[int(step)]; ++at) {
            SCOPED_TRACE(std::to_string(int(step)) + " #" + std::to_string(at));
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                struct Killer : RewriteSteps {
                    void reached(rewritestep s) override
                    {
                        if (s == step && --left == 0)
                            raise(SIGKILL);
                    }
                    rewritestep step;
                    int left;
                } killer;
                killer.step = step, killer.left = at;
                setrewritesteps(&killer);
                writefileatomically(two.c_str(), text.data(), text.size());
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status)) << "killed at the step";
            ++kills;
            const std::string now = content(one), side = interruptedrewrite(two);
            if (!side.empty()) {
                EXPECT_EQ(content(side), old) << side;
            }
            if (now != old && now != text) {
                EXPECT_NE(side, "") << "a cut file has its former text beside it";
            }
            EXPECT_EQ(interruptedrewrite(alike), "");
            // Back to the old text, with nothing beside it.
            if (!side.empty())
                unlink(side.c_str());
            if (DIR* d = opendir(dir.path.c_str())) {
                while (dirent* e = readdir(d))
                    if (strstr(e->d_name, ".tmp"))
                        unlink((dir.path + "/" + e->d_name).c_str());
                closedir(d);
            }
            ASSERT_TRUE(writefileatomically(two.c_str(), old.data(), old.size()));
            ASSERT_EQ(dir.files(), 3);
        }
    EXPECT_GE(kills, 10);
}

// A pipe or a device is written through and stays what it was.
TEST(SafeFile, PipesAndDevicesAreWrittenThrough)
{
    TempDir dir;
    const std::string fifo = dir.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] { got = content(fifo); });
    ASSERT_TRUE(writefileatomically(fifo.c_str(), "through", 7));
    reader.join();
    EXPECT_EQ(got, "through");
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    const std::string null = dir.path + "/null", full = dir.path + "/full";
    if (!makedevice(null, 3) || !makedevice(full, 7))
        GTEST_SKIP() << "no devices can be made here";
    EXPECT_TRUE(writefileatomically(null.c_str(), "gone", 4));
    EXPECT_TRUE(ischardevice(null));
    EXPECT_FALSE(writefileatomically(full.c_str(), "no room", 7)) << "a full disk is a failure";
    EXPECT_TRUE(ischardevice(full));
    EXPECT_FALSE(appendrecord(full.c_str(), "", "record\n"));
    EXPECT_TRUE(ischardevice(full));
    EXPECT_EQ(dir.files(), 3);
}

// A name the file system barely takes is written (the temporary name is cut
// to fit); one it does not take is told before any work.
TEST(SafeFile, LongNames)
{
    TempDir dir;
    const std::string fits = dir.path + "/" + std::string(250, 'n');
    EXPECT_EQ(filenameproblem(fits), "");
    ASSERT_TRUE(writefileatomically(fits.c_str(), "x", 1));
    EXPECT_EQ(content(fits), "x");
    EXPECT_EQ(dir.files(), 1);
    const std::string toolong = dir.path + "/" + std::string(256, 'n');
    EXPECT_NE(filenameproblem(toolong).find("longer than the file system allows"), std::string::npos);
    EXPECT_NE(filenameproblem(std::string(5000, 'a')).find("longer than the system allows"), std::string::npos);
}

// Records appended at once from many writers: none lost, none torn, the
// header once.
TEST(SafeFile, AppendedRecordsStayWhole)
{
    TempDir dir;
    const std::string path = dir.path + "/stats.csv";
    std::vector<std::thread> writers;
    for (int w = 0; w < 8; ++w)
        writers.emplace_back([&, w] {
            for (int r = 0; r < 40; ++r)
                EXPECT_TRUE(appendrecord(path.c_str(), "HEADER\n",
                                         std::string(3000, char('a' + w)) + "," + std::to_string(r) + "\n"));
        });
    for (std::thread& w : writers)
        w.join();
    std::istringstream lines(content(path));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "HEADER");
    int records = 0;
    while (std::getline(lines, line)) {
        ++records;
        ASSERT_GT(line.size(), 3001u);
        EXPECT_EQ(line.find_first_not_of(line[0]), 3000u) << "a torn record";
    }
    EXPECT_EQ(records, 320);
    EXPECT_FALSE(appendrecord((dir.path + "/missing/stats.csv").c_str(), "", "x\n"));
}
