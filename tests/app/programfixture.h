// The desktop program in a test (offscreen Qt): the application object with
// its worker tasks and graph windows, the real engine, a configuration folder
// of its own and the dialogs answered from a script; the user's presses,
// keys and drags go in through the windows' own entry points.
#pragma once

#include "classmarker/cmparams.h"
#include "engine/configfolder.h"
#include "dialogtesthost.h"
#include "docsupport.h"
#include "graphics/secwin.h"
#include "platform/qtgraphics.h"
#include "shell/enginecalls.h"
#include "shell/engineapps.h"
#include "shellfakes.h"
#include "support/guiapp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The analysis choice's answers.
constexpr int kDistanceClustering = 0, kClassMarkers = 2;

// The filter lines that let every gene of the sample pass (its values are logarithms).
inline const char* kOpenFilter =
    "PARcmlogfirst No\nPARvalceiling 1000000\nPARvalfloor -1000000\nPARvalmindiff 0\nPARvalminratio 0\n";

// Dialog windows closed as soon as they wait for the user: each shown is counted.
struct ClosingDialogPlatform : DialogPlatform {
    DialogFrame* CreateFrame(DialogHost&, int) override { return new FakeDialogFrame(frames); }
    bool WaitEvent(int) override
    {
        ++waits;
        // A dialog the test holds open waits as a user's would.
        if (holding && holding())
            return false;
        if (host)
            host->CloseDialogWindow(closewith);
        return false;
    }
    uint32_t Ticks() override { return ++ticks; }
    bool ButtonDown() override { return false; }
    DialogHost* host = nullptr;
    std::function<bool()> holding;
    char closewith = 0;  // 1: as with OK
    std::vector<std::string> frames;
    int waits = 0;
    uint32_t ticks = 0;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testapp();
        kv_install_qt_graphics();
        wiredesktop();
        dir = maketempdir("kvprogram");
        ASSERT_FALSE(dir.empty());
        setconfigfolder(dir);
        orgparamget = dir + "kestrivale";
        otherparams.clear();
        processargs.clear();
        genespringautoload = 0;
        cmaskanalysis = 1;
        datafile = std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv";
        // The program's parameters and a copy for the command line, which never rewrites its own.
        writefile(dir + "bchipprm.txt", kOpenFilter);
        paramfile = dir + "cm-params.txt";
        writefile(paramfile, kOpenFilter);
        dialogs.editorscript = [](kvp::ParamEditorHandler&) { return 1; };
        engine = makeEngineDriver();
        CVorstTextWin::SetDialogPlatform(&dialogplatform);
        shell = std::make_unique<CVorstTextWin>(shellloop, engine.get());
        shell->skipwelcome = true;
        shell->StartUp();
        dialogplatform.host = &shell->DialogWindows();
    }
    void TearDown() override
    {
        // Unsaved results are given up.
        dialogs.yes = true;
        if (shell) {
            EXPECT_TRUE(shell->Quit());
        }
        shell.reset();
        engine.reset();
        CVorstTextWin::SetDialogPlatform(nullptr);
        setconfigfolder("");
        std::filesystem::remove_all(dir);
        // The quit asked of the test application's loop while it did not run
        // would end the next test's first wait at once: a turn of it spends that.
        turntestapp(0);
    }

    // Runs the program's loop until the condition holds.
    bool pump(const std::function<bool()>& done) { return turntestappuntil(done); }
    // One short turn of the program's loop.
    void spin() { turntestapp(); }
    // Opens a data file with the analysis chosen: true once its graphs are live.
    bool open(const std::string& path, int analysis)
    {
        dialogs.choiceanswer = analysis;
        shell->SetParameters("-p16 -t01 -a100");
        shell->StartAndOpenGGA(path.c_str(), 0);
        int status = 0;
        return pump([&] { return shell->GGAResult(&status); }) && pump([&] { return shell->GraphsLive() != 0; });
    }
    SecWin& window(int n) { return *dynamic_cast<SecWin*>(shell->SecWindow(n)); }
    // A press at (x, y) of graph window n, released at once.
    void click(int n, int x, int y)
    {
        window(n).ReceiveClick(x, y);
        shell->mouseUp();
        spin();
    }
    void key(int n, char c, int modifiers = 0)
    {
        shell->keyDown(c, modifiers, n, 0, 0);
        shell->keyUp();
    }
    // A drag from (x0, y0) to (x, y) in graph window n, as the idle pass follows one.
    void drag(int n, int x0, int y0, int x, int y)
    {
        window(n).ReceiveClick(x0, y0);
        ASSERT_TRUE(engine->mouseok4drag(x0, y0, n));
        engine->mousedrag(x0, y0, x, y, n);
        engine->mousedrop(x0, y0, x, y, n);
        shell->mouseUp();
    }
    bool asked(const std::string& kind, const std::string& start) const
    {
        for (const FakeDialogs::Asked& a : dialogs.asked)
            if (a.kind == kind && a.text.rfind(start, 0) == 0)
                return true;
        return false;
    }

    static std::string readfile(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void writefile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    // kestrivale-engine with these arguments, its settings in a folder of its own; the exit status.
    int runengine(const std::vector<std::string>& args)
    {
        const std::string config = dir + "engine-config";
        std::filesystem::create_directories(config);
        return kvdocs::runprogram(KV_ENGINE_BIN, args, dir, dir + "engine.out", dir + "engine.err",
                                  kvtest::kEventWaitSeconds, {{"XDG_CONFIG_HOME", config}});
    }

    std::string dir, datafile, paramfile;
    // The shell's event loop; a fixture may put one of its own that runs the test application's.
    kvp::EventLoop* shellloop = &testapp();
    FakeDialogs dialogs;
    ClosingDialogPlatform dialogplatform;
    std::unique_ptr<EngineDriver> engine;
    std::unique_ptr<CVorstTextWin> shell;
};

