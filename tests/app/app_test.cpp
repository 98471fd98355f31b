// kestrivale itself: it starts, shows its main window and quits cleanly.
#include "platform/instance.h"
#include "shell/instancerequest.h"
#include "support/guiapp.h"

#include <gtest/gtest.h>

#include <chrono>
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

// A later start hands its documents to the program listening on the user's
// socket, as absolute paths, and ends at once.
TEST_F(AppTest, ALaterStartHandsItsDocumentToTheRunningProgram)
{
    testapp();
    using clock = std::chrono::steady_clock;
    // What any start of the program costs here (loading it, the sanitizers),
    // measured now so that a loaded machine slows both alike.
    auto t0 = clock::now();
    ASSERT_EQ(runprogram((dir / "kestrivale").string(), {"--help"}, 60), 0);
    const auto baseline = clock::now() - t0;
    const fs::path runtime = dir / "run";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string received;
    kvp::InstanceLink link;
    std::string error;
    ASSERT_TRUE(link.listen([&](const std::string& bytes, bool, bool) { received = bytes; }, &error)) << error;
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        alarm(60);
        execl((dir / "kestrivale").c_str(), "kestrivale", "a.csv", static_cast<char*>(nullptr));
        _exit(127);
    }
    t0 = clock::now();
    ASSERT_GT(pid, 0);
    int status = -1;
    pid_t done = 0;
    auto handedover = clock::duration::zero();
    for (int i = 0; i < 6000 && (done == 0 || received.empty()); ++i) {
        testapp().after(10, [] { testapp().quit(); });
        testapp().run();
        if (done == 0 && (done = waitpid(pid, &status, WNOHANG)) == pid)
            handedover = clock::now() - t0;
    }
    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(done, pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Within a second of its own start-up; a loaded machine slows that
    // start-up unevenly, hence the slack.
    EXPECT_LT(handedover, 2 * baseline + std::chrono::seconds(1))
        << std::chrono::duration<double>(handedover).count() << " s, a plain start "
        << std::chrono::duration<double>(baseline).count() << " s";
    InstanceRequest request;
    ASSERT_TRUE(decoderequest(received, request, &error)) << error;
    EXPECT_EQ(request.documents, std::vector<std::string>{(fs::canonical(dir) / "a.csv").string()});
    EXPECT_FALSE(request.reopen);
}

} // namespace
