// kestrivale itself: it starts, shows its main window and quits cleanly.
#include "support/guiapp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the program with the arguments (no shell); its exit status, or -1.
int runprogram(const std::string& program, const std::vector<std::string>& args, int seconds)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_CONFIG_HOME", (fs::path(program).parent_path() / "config").c_str(), 1);
        alarm(unsigned(seconds));
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct AppTest : ::testing::Test {
    void SetUp() override
    {
        const std::string made = maketempdir("kvapp");
        ASSERT_FALSE(made.empty());
        dir = made;
        // The settings and the log go to the configuration folder: one of its own.
        fs::create_symlink(KESTRIVALE_BIN, dir / "kestrivale");
        config = dir / "config" / "kestrivale";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir, config;
};

TEST_F(AppTest, StartsShowsItsWindowAndQuitsWritingItsSettings)
{
    const fs::path shot = dir / "main.png";
    ASSERT_EQ(runprogram((dir / "kestrivale").string(), {"--screenshot", shot.string()}, 60), 0);
    EXPECT_GT(fs::file_size(shot), 1000u);
    ASSERT_TRUE(fs::exists(config / "KestrivaleInterface.ini"));
    EXPECT_TRUE(fs::exists(config / "TextLog.txt"));
    EXPECT_FALSE(fs::exists(dir / "KestrivaleInterface.ini"));
    // A second start reads them back and still quits cleanly.
    EXPECT_EQ(runprogram((dir / "kestrivale").string(), {"--screenshot", shot.string()}, 60), 0);
    for (const auto& e : fs::directory_iterator(config))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

} // namespace
