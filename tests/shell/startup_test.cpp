// Start-up: safe mode, host-program mode, documents from the command line,
// the interface settings, the log file and the recent files.
#include "shellfixture.h"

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
    EXPECT_EQ(shell->SaveInitFile(), 0);
    std::string file = readfile(kSettings);
    const std::string speed = ";[Update Speed (ms)]\n120\n";
    ASSERT_NE(file.find(speed), std::string::npos);
    file.replace(file.find(speed), speed.size(), ";[Update Speed (ms)]\n200000\n");
    // A graph window saved with its top above 40 comes back at 40 with its height.
    const std::string closest = ";[Sec Window 1]\n568\n28\n";
    ASSERT_NE(file.find(closest), std::string::npos) << file;
    file.replace(file.find(closest), closest.size(), ";[Sec Window 1]\n568\n10\n");
    writefile(kSettings, file);
    EXPECT_EQ(shell->OpenInitFile(), 1);
    shell->GenerateDefaultValue();
    EXPECT_EQ(shell->prefr[2][1], 568);  // the first cell of the grid
    EXPECT_EQ(shell->prefr[2][3] - shell->prefr[2][1], 350);

    file.replace(file.find(";[Update Speed (ms)]\n200000\n"), speed.size() + 3, speed);
    writefile(kSettings, file);
    EXPECT_EQ(shell->OpenInitFile(), 0);
    EXPECT_EQ(shell->prefr[2][0], 40);
    EXPECT_EQ(shell->prefr[2][2], 40 + 506 - 10);
}

// A first start tiles the screen (1280 x 1024 without one): every window on
// it, none inside another, the windows with nothing to show yet hidden.
TEST_F(ShellTest, AFirstStartTilesTheScreen)
{
    start();
    shell->GenerateDefaultValue();
    struct Rect {
        int top, left, bottom, right;
    };
    std::vector<Rect> shown;
    for (int k = 0; k < 11; ++k) {
        const Rect r{shell->prefr[k][0], shell->prefr[k][1], shell->prefr[k][2], shell->prefr[k][3]};
        EXPECT_GE(r.left, 0) << k;
        EXPECT_GE(r.top, 28) << k;  // room for the title bar
        EXPECT_LE(r.right, 1280) << k;
        EXPECT_LE(r.bottom, 1024) << k;
        // The main window, the main graph, closest clusters, raw data, progress and log show.
        const bool show = k <= 4 || k == 7;
        EXPECT_EQ(shell->prefs[k], show ? 1 : 0) << k;
        if (show)
            shown.push_back(r);
    }
    for (size_t a = 0; a < shown.size(); ++a)
        for (size_t b = 0; b < shown.size(); ++b)
            if (a != b) {
                EXPECT_FALSE(shown[a].left <= shown[b].left && shown[b].right <= shown[a].right &&
                             shown[a].top <= shown[b].top && shown[b].bottom <= shown[a].bottom)
                    << a << " hides " << b;
            }
    // The main graph is the largest, under the main window.
    EXPECT_GE(shell->prefr[1][0], shell->prefr[0][2]);
    EXPECT_GE(shell->prefr[1][3] - shell->prefr[1][1], 600);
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
