// kestrivale itself: it starts, shows its main window and quits cleanly.
#include "docsupport.h"
#include "platform/instance.h"
#include "shell/instancerequest.h"
#include "support/guiapp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A start of the program is stopped only past any load.
constexpr unsigned kLimit = kvtest::kEventWaitSeconds;

// Runs the program with the arguments (no shell); its exit status, or -1.
int runapp(const std::string& program, const std::vector<std::string>& args, int seconds)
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
    ASSERT_EQ(runapp((dir / "kestrivale").string(), {"--screenshot", shot.string()}, kLimit), 0);
    EXPECT_GT(fs::file_size(shot), 1000u);
    ASSERT_TRUE(fs::exists(config / "KestrivaleInterface.ini"));
    EXPECT_TRUE(fs::exists(config / "TextLog.txt"));
    EXPECT_FALSE(fs::exists(dir / "KestrivaleInterface.ini"));
    // A second start reads them back and still quits cleanly.
    EXPECT_EQ(runapp((dir / "kestrivale").string(), {"--screenshot", shot.string()}, kLimit), 0);
    for (const auto& e : fs::directory_iterator(config))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A TERM ends the program whatever is open: here the analysis choice of the
// document it was started with (the signal raised as the choice shows). The
// settings and the log are kept, the status is 0, and nothing waits for the
// user any more.
TEST_F(AppTest, ATermEndsItWhileTheAnalysisChoiceIsOpen)
{
    const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
    std::vector<std::pair<std::string, std::string>> env = {
        {"QT_QPA_PLATFORM", "offscreen"}, {"XDG_CONFIG_HOME", (dir / "config").string()},
        {"XDG_RUNTIME_DIR", dir.string()}};
    ASSERT_EQ(kvdocs::runprogram((dir / "kestrivale").string(), {"--screenshot", (dir / "main.png").string()},
                                 dir.string(), out, err, kLimit, env),
              0);
    // Without the welcome window: the choice is the first question.
    const fs::path settings = config / "KestrivaleInterface.ini";
    std::string text = kvdocs::readtext(settings.string());
    const size_t welcome = text.find(";[Show welcome,UseOnlineHelp]\n");
    ASSERT_NE(welcome, std::string::npos);
    text[text.find('\n', welcome) + 1] = '0';
    std::ofstream(settings) << text;
    fs::remove(config / "TextLog.txt");

    env.emplace_back("KESTRIVALE_TEST_SIGNAL", "TERM@MainWindow");
    const std::string data = std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv";
    EXPECT_EQ(kvdocs::runprogram((dir / "kestrivale").string(), {data}, dir.string(), out, err, kLimit, env), 0)
        << kvdocs::readtext(err);
    EXPECT_TRUE(fs::exists(settings));
    EXPECT_TRUE(fs::exists(config / "TextLog.txt")) << "the log is kept";
}

// The desktop program takes a file to open and its own switches; any other
// switch is refused on stderr before anything starts or is handed over.
TEST_F(AppTest, SwitchesItDoesNotTakeAreRefused)
{
    const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
    const std::vector<std::pair<std::string, std::string>> env = {
        {"QT_QPA_PLATFORM", "offscreen"}, {"XDG_CONFIG_HOME", (dir / "config").string()},
        {"XDG_RUNTIME_DIR", dir.string()}};
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-r777"}, {"data.csv", "--safe"}, {"-"}, {"--screenshot"}}) {
        EXPECT_EQ(kvdocs::runprogram((dir / "kestrivale").string(), args, dir.string(), out, err, kLimit, env), 2)
            << args[0];
        const std::string said = kvdocs::readtext(err);
        EXPECT_NE(said.find("kestrivale: " + args.back() + " "), std::string::npos) << said;
        EXPECT_TRUE(kvdocs::readtext(out).empty());
    }
    EXPECT_NE(kvdocs::readtext(err).find("needs a value"), std::string::npos);
    kvdocs::runprogram((dir / "kestrivale").string(), {"-r777"}, dir.string(), out, err, kLimit, env);
    EXPECT_NE(kvdocs::readtext(err).find("takes a file to open"), std::string::npos);
    EXPECT_FALSE(fs::exists(config / "KestrivaleInterface.ini")) << "nothing started";
}

// Qt's own switches, before or among the program's, go to Qt: they neither
// end the start nor hide what follows them.
TEST_F(AppTest, QtsOwnSwitchesReachQt)
{
    const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
    const std::vector<std::pair<std::string, std::string>> env = {
        {"QT_QPA_PLATFORM", "offscreen"}, {"XDG_CONFIG_HOME", (dir / "config").string()},
        {"XDG_RUNTIME_DIR", dir.string()}};
    const std::string shot = (dir / "main.png").string();
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;  // the start of stdout, or of stderr for status 2
    } cases[] = {
        {{"-style", "fusion", "--version"}, 0, "kestrivale "},
        {{"--style=fusion", "-reverse", "--version"}, 0, "kestrivale "},
        {{"-platform", "offscreen", "-qwindowtitle", "x", "--help"}, 0, "usage: kestrivale"},
        {{"-style", "fusion", "-reverse", "--screenshot", shot}, 0, ""},
        {{"--version", "-style"}, 0, "kestrivale "},
        {{"-style"}, 2, "kestrivale: -style needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " ... " + c.args.back());
        EXPECT_EQ(kvdocs::runprogram((dir / "kestrivale").string(), c.args, dir.string(), out, err, kLimit, env),
                  c.status);
        EXPECT_EQ(kvdocs::readtext(c.status == 2 ? err : out).rfind(c.says, 0), 0u) << kvdocs::readtext(err);
    }
    EXPECT_GT(fs::file_size(shot), 1000u);
}

// A later start hands its documents to the program listening on the user's
// socket, as absolute paths, and ends at once.
TEST_F(AppTest, ALaterStartHandsItsDocumentToTheRunningProgram)
{
    testapp();
    const fs::path runtime = dir / "run";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const char* kept = getenv("XDG_RUNTIME_DIR");
    const std::string before = kept ? kept : "";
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
        alarm(kLimit);
        execl((dir / "kestrivale").c_str(), "kestrivale", "a.csv", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    int status = -1;
    pid_t done = 0;
    EXPECT_TRUE(turntestappuntil([&] {
        if (done == 0)
            done = waitpid(pid, &status, WNOHANG);
        return done != 0 && !received.empty();
    }));
    if (kept)
        setenv("XDG_RUNTIME_DIR", before.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(done, pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // It ended there, before any start-up of its own: no socket, settings or log of it.
    int sockets = 0;
    for (const auto& e : fs::directory_iterator(runtime))
        sockets += e.is_socket();
    EXPECT_EQ(sockets, 1);
    EXPECT_FALSE(fs::exists(fs::path(getenv("XDG_CONFIG_HOME")) / "kestrivale"));
    InstanceRequest request;
    ASSERT_TRUE(decoderequest(received, request, &error)) << error;
    EXPECT_EQ(request.documents, std::vector<std::string>{(fs::canonical(dir) / "a.csv").string()});
    EXPECT_FALSE(request.reopen);
}

// One program per display and settings folder: a start from another display,
// or with other settings, runs a program of its own; the same display and
// settings hand the file over and say so; --version never hands anything over.
TEST_F(AppTest, ThePeerIsTheProgramOfTheSameDisplayAndSettings)
{
    testapp();
    const fs::path runtime = dir / "run", a = dir / "a", b = dir / "b";
    for (const fs::path& p : {runtime, a, b})
        fs::create_directory(p);
    fs::permissions(runtime, fs::perms::owner_all);
    const char* const keys[] = {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* k : keys)
        if (const char* v = getenv(k))
            saved.emplace_back(k, v);
    unsetenv("WAYLAND_DISPLAY");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("DISPLAY", ":71", 1);
    setenv("XDG_CONFIG_HOME", a.c_str(), 1);
    std::string received;
    kvp::InstanceLink link;
    std::string error;
    ASSERT_TRUE(link.listen([&](const std::string& bytes, bool, bool) { received += bytes; }, &error)) << error;
    auto sockets = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(runtime))
            n += e.is_socket();
        return n;
    };
    ASSERT_EQ(sockets(), 1);

    const struct {
        const char* display;
        const fs::path* settings;
        const char* argument;
        bool handsover;
        const char* says;
    } starts[] = {
        {":72", &a, "x.csv", false, ""},
        {":71", &b, "x.csv", false, ""},
        {":71", &a, "--version", false, "kestrivale "},
        {":71", &a, "x.csv", true, "kestrivale: "},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(std::string(s.display) + " " + s.settings->string() + " " + s.argument);
        received.clear();
        const fs::path out = dir / "out.txt";
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("DISPLAY", s.display, 1);
            setenv("XDG_CONFIG_HOME", s.settings->c_str(), 1);
            if (chdir(dir.c_str()) != 0 || !freopen(out.c_str(), "w", stdout))
                _exit(126);
            alarm(kLimit);
            execl((dir / "kestrivale").c_str(), "kestrivale", s.argument, static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        int status = -1;
        pid_t done = 0;
        // Ended (handed over, or printed), or running with a socket of its own.
        turntestappuntil([&] {
            if (done == 0)
                done = waitpid(pid, &status, WNOHANG);
            return done != 0 || (!s.handsover && s.says[0] == 0 && sockets() == 2);
        });
        if (s.handsover || s.says[0]) {
            ASSERT_EQ(done, pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            std::ifstream in(out);
            std::string line;
            std::getline(in, line);
            EXPECT_EQ(line.rfind(s.says, 0), 0u) << line;
            if (s.handsover) {
                EXPECT_NE(line.find("x.csv"), std::string::npos) << line;
            }
        } else {
            EXPECT_EQ(done, 0) << "the start ended instead of running";
            EXPECT_EQ(sockets(), 2);
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
            // Whatever it left is not the next start's peer.
            for (const auto& e : fs::directory_iterator(runtime))
                if (e.is_socket() && e.path() != kvp::InstanceLink::socketPath())
                    fs::remove(e.path());
        }
        if (s.handsover) {
            EXPECT_TRUE(turntestappuntil([&] { return !received.empty(); }));
        }
        EXPECT_EQ(!received.empty(), s.handsover);
    }
    for (const char* k : keys)
        unsetenv(k);
    for (const auto& [k, v] : saved)
        setenv(k.c_str(), v.c_str(), 1);
}

} // namespace
