#include "engine/safefile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct TempDir {
    TempDir()
    {
        char t[] = "/tmp/kvsafeXXXXXX";
        path = mkdtemp(t);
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
