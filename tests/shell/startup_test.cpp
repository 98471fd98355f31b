// Start-up: safe mode, host-program mode, documents from the command line,
// the interface settings, the log file and the recent files.
#include "shellfixture.h"

#include <cstring>

namespace {

const char kSettings[] = "KestrivaleInterface.ini";

TEST_F(ShellTest, StartUpLeavesTheProgramWaitingWithTasksAndEngineObject)
{
    start();
    EXPECT_TRUE(shell->startupexectuted);
    EXPECT_TRUE(shell->TasksAvailable());
    EXPECT_EQ(shell->runstate, RunState::Waiting);
    EXPECT_EQ(engine.applications, 1);
    EXPECT_EQ(shell->curdirectory, dir);
    EXPECT_EQ(shell->apppath, dir);
    EXPECT_EQ(shell->Arguments(), (std::vector<std::string>{dir, "-p16", "-t01", "-a100"}));
    EXPECT_TRUE(shell->IsMainTask());
    EXPECT_EQ(loop.sleep, 20u);
    // A first start asks nothing.
    EXPECT_TRUE(dialogs.asked.empty());
}

// A first session that leaves settings (run on load on) and a log line behind.
void firstsession(ShellTest& t)
{
    t.start();
    t.shell->runonload = 1;
    t.shell->AppendTextF(0, "old line\n");
    EXPECT_TRUE(t.shell->Quit());
    t.shell.reset();
    ASSERT_FALSE(t.readfile(kSettings).empty());
}

TEST_F(ShellTest, SafeModeStartsWithoutSettingsOrLog)
{
    firstsession(*this);
    input.mods = kvp::KeyShift;
    dialogs.yes = true;
    start();
    ASSERT_FALSE(dialogs.asked.empty());
    EXPECT_EQ(dialogs.asked[0].text, "Do you want to discard Initialialization files\rNew one will be regenerated");
    // A fresh log: nothing of the first session's.
    EXPECT_EQ(shell->LogText().rfind("***** Safe Mode *****\n", 0), 0u);
    EXPECT_EQ(shell->LogText().find("old line"), std::string::npos);
    EXPECT_EQ(shell->runonload, 0);
}

TEST_F(ShellTest, SafeModeDeclinedStartsNormally)
{
    firstsession(*this);
    dialogs.yes = false;
    shell = std::make_unique<TestShell>(&loop, &engine);
    shell->askSafeMode = true;
    shell->StartUp();
    EXPECT_EQ(shell->runonload, 1);
    const std::string log = shell->LogText();
    EXPECT_LT(log.find("old line\n"), log.find("Kestrivale start"));
    EXPECT_NE(log.find("Kestrivale start"), std::string::npos);
}

TEST_F(ShellTest, HostProgramModeOpensTheHandOverFile)
{
    std::filesystem::create_directories(dir + "Folder");
    writefile("Folder/data.ksd", "Macintosh Com File\nABCDE -p16 -t01\nABCDE -f params\n");
    processargs = {"GSPRING/Folder/data.ksd"};
    otherparams = "#GSPRING/Folder/data.ksd";
    start();
    EXPECT_EQ(shell->isGSautoload, 1);
    EXPECT_EQ(gastatus(), 0);
    EXPECT_EQ(engine.readsources, std::vector<std::string>{dir + "Folder/data.ksd"});
    // In host-program mode nothing enters the recent files.
    EXPECT_TRUE(shell->recentmenus.empty());
}

TEST_F(ShellTest, HostProgramModeWithABadHandOverFileWaitsForData)
{
    writefile("bad.ksd", "something else\n");
    for (const char* arg : {"GSPRING/bad.ksd", "GSPRING"}) {
        SCOPED_TRACE(arg);
        processargs = {arg};
        otherparams = std::string("#") + arg;
        dialogs.asked.clear();
        start();
        ASSERT_FALSE(dialogs.asked.empty());
        EXPECT_EQ(dialogs.asked.back().text, "Communication error with GeneSpring (1)");
        EXPECT_EQ(shell->runstate, RunState::Waiting);
        shell.reset();
    }
}

TEST_F(ShellTest, DocumentsOpenByTheirExtension)
{
    start();
    const struct {
        std::string path;
        std::string message;  // empty: opened
    } table[] = {
        {dir + "golub.csv", ""},
        {dir + "GOLUB.CSV", "Unable to handle this file"},
        {dir + "README", "Error : not a valid extension"},
        {dir + "genes.gsc", "This is a GeneSpring Classification File."},
        {dir + "classes.ksc", "This is an Kestrivale Classification File."},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.path);
        dialogs.asked.clear();
        shell->OpenDocument(row.path);
        if (row.message.empty()) {
            EXPECT_EQ(gastatus(), 0);
            EXPECT_EQ(engine.readsources.back(), row.path);
            EXPECT_TRUE(dialogs.asked.empty());
        } else {
            ASSERT_EQ(dialogs.asked.size(), 1u);
            EXPECT_EQ(dialogs.asked[0].text.rfind(row.message, 0), 0u);
        }
    }
    EXPECT_EQ(engine.readsources.size(), 1u);
    // While a run goes, nothing is opened.
    shell->SetState(RunState::Running);
    dialogs.asked.clear();
    shell->OpenDocument(dir + "other.csv");
    EXPECT_EQ(dialogs.asked.back().text, "Algorithm is running\rStop it before loading new data");
}

TEST_F(ShellTest, SettingsSurviveAQuitAndAStart)
{
    start();
    shell->runonload = 1;
    shell->updatespeed = 500;
    shell->keeplog = 1;
    shell->AddOneRecentMenu("/data/a.csv");
    shell->AddOneRecentMenu("/data/b.ksg");
    EXPECT_TRUE(shell->Quit());
    shell.reset();
    const std::string file = readfile(kSettings);
    EXPECT_EQ(file.rfind(";[Main Window]\n6\n52\n526\n232\n1\n;[Sec Window 0]\n", 0), 0u);
    EXPECT_NE(file.find(";[Show welcome,UseOnlineHelp]\n1,0\n;[No recent menus]\n2\n/data/b.ksg\n/data/a.csv\n"),
              std::string::npos);
    start();
    EXPECT_EQ(shell->runonload, 1);
    EXPECT_EQ(shell->updatespeed, 500);
    EXPECT_EQ(shell->recentmenus, (std::vector<std::string>{"/data/b.ksg", "/data/a.csv"}));
}

TEST_F(ShellTest, InvalidSettingsFallBackToTheDefaults)
{
    start();
    shell->GenerateDefaultValue();
    const int16_t left = shell->prefr[2][1], top = shell->prefr[2][0], bottom = shell->prefr[2][2];
    EXPECT_EQ(shell->SaveInitFile(), 0);
    std::string file = readfile(kSettings);
    const std::string speed = ";[Update Speed (ms)]\n120\n";
    ASSERT_NE(file.find(speed), std::string::npos);
    file.replace(file.find(speed), speed.size(), ";[Update Speed (ms)]\n200000\n");
    // A graph window saved with its top above 40 comes back at 40 with its height.
    const std::string closest = ";[Sec Window 1]\n" + std::to_string(left) + "\n" + std::to_string(top) + "\n";
    ASSERT_NE(file.find(closest), std::string::npos) << file;
    file.replace(file.find(closest), closest.size(), ";[Sec Window 1]\n" + std::to_string(left) + "\n10\n");
    writefile(kSettings, file);
    shell->prefr[2][1] = 0;
    EXPECT_EQ(shell->OpenInitFile(), 1);
    shell->GenerateDefaultValue();
    EXPECT_EQ(shell->prefr[2][1], left);
    EXPECT_EQ(shell->prefr[2][2], bottom);

    file.replace(file.find(";[Update Speed (ms)]\n200000\n"), speed.size() + 3, speed);
    writefile(kSettings, file);
    EXPECT_EQ(shell->OpenInitFile(), 0);
    EXPECT_EQ(shell->prefr[2][0], 40);
    EXPECT_EQ(shell->prefr[2][2], 40 + bottom - 10);
}

// A first start fits every window on the screen it finds, none inside
// another, the windows with nothing to show yet hidden; the settings it
// leaves bring the same layout back.
TEST_F(ShellTest, AFirstStartFitsEveryWindowOnTheScreen)
{
    constexpr int title = 28, menubar = 24;
    struct Rect {
        int top, left, bottom, right;
        bool inside(const Rect& o) const
        {
            return o.left <= left && right <= o.right && o.top <= top && bottom <= o.bottom;
        }
    };
    const struct {
        const char* what;
        Rect screen;
    } screens[] = {
        {"800 x 600", {0, 0, 600, 800}},     {"1024 x 768", {0, 0, 768, 1024}},
        {"1280 x 1024", {0, 0, 1024, 1280}}, {"1920 x 1080", {0, 0, 1080, 1920}},
        {"tall and narrow", {0, 0, 1280, 800}}, {"a panel above, a screen on the right", {32, 1920, 1080, 3286}},
    };
    for (const auto& c : screens) {
        SCOPED_TRACE(c.what);
        TestShell layout(&loop, &engine);
        layout.FirstLayout(c.screen.left, c.screen.top, c.screen.right, c.screen.bottom);
        std::vector<Rect> frames(11);  // with the title bar (the main window's menu bar too)
        for (int k = 0; k < 11; ++k) {
            const auto& r = layout.prefr[k];
            frames[size_t(k)] = Rect{r[0] - title - (k == 0 ? menubar : 0), r[1], r[2], r[3]};
            EXPECT_TRUE(frames[size_t(k)].inside(c.screen))
                << k << ": " << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
            // The main window, the main graph, closest clusters, raw data, progress and log show.
            EXPECT_EQ(layout.prefs[k], k <= 4 || k == 7 ? 1 : 0) << k;
        }
        const std::vector<int> shown = {0, 1, 2, 3, 4, 7};
        for (int a : shown)
            for (int b : shown)
                EXPECT_TRUE(a == b || !frames[size_t(a)].inside(frames[size_t(b)])) << a << " inside " << b;
        // The main graph comes to the front once data are open: every other
        // window keeps some of its title bar beside it, the main window its menu bar.
        const Rect& graph = frames[1];
        for (int k : shown)
            if (k != 1) {
                const Rect bar{frames[size_t(k)].top, frames[size_t(k)].left, frames[size_t(k)].top + title,
                               frames[size_t(k)].right};
                EXPECT_FALSE(bar.inside(graph)) << k;
            }
        EXPECT_GE(graph.top, layout.prefr[0][0]) << "under the main window's menu bar";
        // No window under the least size it takes once data are open (else it
        // would grow past the screen); the main graph the largest.
        const int least[11][2] = {{0, 0},     {600, 450}, {350, 172}, {200, 300}, {160, 250}, {720, 400},
                                  {660, 450}, {200, 200}, {300, 300}, {400, 280}, {600, 300}};
        const auto w = [&](int k) { return layout.prefr[k][3] - layout.prefr[k][1]; };
        const auto h = [&](int k) { return layout.prefr[k][2] - layout.prefr[k][0]; };
        for (int k = 1; k < 11; ++k) {
            EXPECT_GE(w(k), least[k][0]) << k;
            EXPECT_GE(h(k), least[k][1]) << k;
        }
        for (int k : shown)
            EXPECT_LE(w(k) * h(k), w(1) * h(1)) << k;
        // Saved and read back, the layout stays as it is.
        int16_t first[11][4];
        std::memcpy(first, layout.prefr, sizeof first);
        ASSERT_EQ(layout.SaveInitFile(), 0);
        std::memset(layout.prefr, 0, sizeof layout.prefr);
        ASSERT_EQ(layout.OpenInitFile(), 0);
        EXPECT_EQ(std::memcmp(first, layout.prefr, sizeof first), 0);
    }
}

TEST_F(ShellTest, RecentFilesMoveToTheTopAndKeepEight)
{
    start();
    for (int i = 0; i < 9; ++i)
        shell->AddOneRecentMenu(("/d/f" + std::to_string(i) + ".csv").c_str());
    ASSERT_EQ(shell->recentmenus.size(), 8u);
    EXPECT_EQ(shell->recentmenus.front(), "/d/f8.csv");
    EXPECT_EQ(shell->recentmenus.back(), "/d/f1.csv");
    shell->AddOneRecentMenu("/d/f4.csv");
    EXPECT_EQ(shell->recentmenus.size(), 8u);
    EXPECT_EQ(shell->recentmenus.front(), "/d/f4.csv");
    EXPECT_EQ(std::count(shell->recentmenus.begin(), shell->recentmenus.end(), "/d/f4.csv"), 1);
}

TEST_F(ShellTest, AnUnwritableFolderIsReportedAndNothingIsHalfWritten)
{
    start();
    // A plain file where the folder should be: the folder cannot be made.
    std::ofstream(dir + "blocked") << "x";
    setconfigfolder(dir + "blocked/kestrivale/");
    EXPECT_EQ(shell->SaveInitFile(), 1);
    EXPECT_EQ(dialogs.asked.back().text, "Could not save ini file.\rThe drive is probably locked.\r");
    setconfigfolder(dir);
}

} // namespace
