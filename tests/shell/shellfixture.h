// A started application object over the fakes, in a folder of its own.
#pragma once

#include "engine/configfolder.h"
#include "engine/runflags.h"
#include "model/data/dataset.h"
#include "shellfakes.h"
#include "support/guiapp.h"
#include "support/keptglobals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

struct ShellTest : ::testing::Test {
    // What a test installs, and the engine's stop flags a quit amid a run of
    // the real engine sets, end with the test.
    kvtest::KeptSeams seams;
    kvtest::KeptGlobals runflags{Fastabortrequested, abortrequested, faststoprequested, GUIenabled};

    void SetUp() override
    {
        // Left by a test that quit amid an open of the real engine, it would silence every log line after.
        ASSERT_EQ(Fastabortrequested, 0) << "an earlier test left the engine stopping at once";
        dir = maketempdir("kvshell");
        ASSERT_FALSE(dir.empty());
        orgparamget = dir + "kestrivale";
        setconfigfolder(dir);  // settings and log of this test only
        // An installed program has its help pages beside it.
        std::filesystem::create_directory(dir + "Help");
        otherparams.clear();
        processargs.clear();
        genespringautoload = 0;
        globfile.clear();
    }

    void TearDown() override
    {
        shell.reset();
        // The data a test opened with the real engine.
        freedataset();
        setconfigfolder("");
        std::filesystem::remove_all(dir);
    }

    void start()
    {
        shell = newshell();
        shell->StartUp();
    }
    virtual std::unique_ptr<TestShell> newshell() { return std::make_unique<TestShell>(&loop, &engine); }

    // Runs f on a worker thread while the test thread plays the GUI thread.
    void onworker(const std::function<void()>& f)
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            f();
            done = true;
        });
        const bool finished = loop.runUntil([&] { return done.load(); });
        worker.join();
        ASSERT_TRUE(finished);
    }

    // Plays the GUI thread until the GA worker task has answered its request.
    int gastatus()
    {
        int status = -99;
        EXPECT_TRUE(loop.runUntil([&] { return shell->GGAResult(&status); }));
        return status;
    }

    std::string readfile(const std::string& name)
    {
        std::ifstream f(dir + name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    void writefile(const std::string& name, const std::string& text)
    {
        std::ofstream f(dir + name, std::ios::binary);
        f << text;
    }

    FakeLoop loop;
    FakeEngine engine;
    FakeDialogs dialogs;
    FakeInput input;
    std::string dir;
    std::unique_ptr<TestShell> shell;
};

// The same, started with ten fake graph windows.
struct GraphShellTest : ShellTest {
    void SetUp() override
    {
        ShellTest::SetUp();
        CVorstTextWin::SetGraphWindowFactory([this](int i, CVorstTextWin*) {
            auto w = std::make_unique<FakeSecWin>();
            windows[i] = w.get();
            return w;
        });
        start();
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        CVorstTextWin::SetGraphWindowFactory(nullptr);
    }
    FakeSecWin* windows[10] = {};
};
