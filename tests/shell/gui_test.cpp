// The application object on the real Qt event loop (offscreen platform).
#include "engine/configfolder.h"
#include "shellfakes.h"
#include "support/guiapp.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

kvp::GuiApp& app() { return testapp(); }

struct GuiShellTest : ::testing::Test {
    void SetUp() override
    {
        app();
        dir = maketempdir("kvgui");
        ASSERT_FALSE(dir.empty());
        orgparamget = dir + "kestrivale";
        setconfigfolder(dir);
        otherparams.clear();
        processargs.clear();
    }
    void TearDown() override
    {
        setconfigfolder("");
        std::filesystem::remove_all(dir);
    }
    // Runs the real loop until the condition holds (or 5 s pass).
    bool rununtil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 500 && !done(); ++i) {
            app().after(10, [] { app().quit(); });
            app().run();
        }
        return done();
    }
    std::string dir;
    FakeEngine engine;
    FakeDialogs dialogs;
};

TEST_F(GuiShellTest, MainWindowComesBackOntoTheScreen)
{
    int sl, st, sr, sb;
    kvp::GuiApp::screenBounds(&sl, &st, &sr, &sb);
    {
        // Not started: no window, the settings are written as they stand.
        CVorstTextWin shell(&app(), &engine);
        shell.prefr[0][1] = int16_t(sr + 1720), shell.prefr[0][3] = int16_t(sr + 2240);
        ASSERT_EQ(shell.SaveInitFile(), 0);
    }
    // The file now holds a main window far right of the screen.
    std::string file;
    {
        FILE* f = fopen((dir + "KestrivaleInterface.ini").c_str(), "r");
        ASSERT_NE(f, nullptr);
        char buffer[4096];
        file.assign(buffer, fread(buffer, 1, sizeof buffer, f));
        fclose(f);
    }
    ASSERT_EQ(file.rfind(";[Main Window]\n" + std::to_string(sr + 1720) + "\n", 0), 0u);
    CVorstTextWin shell(&app(), &engine);
    shell.StartUp();
    ASSERT_NE(shell.MainWindow(), nullptr);
    int l, t, r, b;
    shell.MainWindow()->bounds(&l, &t, &r, &b);
    EXPECT_EQ(l, sr - 100);
    EXPECT_EQ(r - l, 520);
    EXPECT_TRUE(shell.MainWindow()->isVisible());
}

TEST_F(GuiShellTest, WorkerLogAndStateReachTheMainWindow)
{
    CVorstTextWin shell(&app(), &engine);
    shell.StartUp();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        shell.AppendTextF(0x000000FF, "from the worker\n");
        shell.SetState(7);
        done = true;
    });
    ASSERT_TRUE(rununtil([&] { return done.load(); }));
    worker.join();
    ASSERT_TRUE(rununtil([&] { return shell.MainWindow()->logText().find("from the worker") != std::string::npos; }));
    EXPECT_EQ(shell.runstate, 7);
    EXPECT_TRUE(shell.findCommandStatus(4220).enabled);
    EXPECT_FALSE(shell.findCommandStatus(4221).enabled);
}

TEST_F(GuiShellTest, QuitEndsTheLoopWithTasksEnded)
{
    CVorstTextWin shell(&app(), &engine);
    shell.StartUp();
    bool quitran = false;
    app().post([&] {
        shell.obeyCommand(10);
        quitran = true;
    });
    app().after(5000, [] { app().quit(); });
    app().run();
    EXPECT_TRUE(quitran);
    EXPECT_FALSE(shell.TasksAvailable());
    EXPECT_TRUE(std::filesystem::exists(dir + "KestrivaleInterface.ini"));
}

} // namespace
