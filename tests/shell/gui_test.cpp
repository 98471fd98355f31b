// The application object on the real Qt event loop (offscreen platform).
#include "engine/configfolder.h"
#include "platform/grwindow.h"
#include "platform/qtgraphics.h"
#include "shellfakes.h"
#include "support/guiapp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {


QList<QLabel*> findlabels()
{
    QList<QLabel*> labels;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* l = qobject_cast<QLabel*>(w))
            labels.push_back(l);
    return labels;
}

struct GuiShellTest : ::testing::Test {
    void SetUp() override
    {
        testapp();
        dir = maketempdir("kvgui");
        ASSERT_FALSE(dir.empty());
        orgparamget = dir + "kestrivale";
        setconfigfolder(dir);
        // An installed program has its help pages beside it.
        std::filesystem::create_directory(dir + "Help");
        otherparams.clear();
        processargs.clear();
    }
    void TearDown() override
    {
        // The idle call a started application object left on the loop outlives it.
        testapp().setIdle(nullptr);
        setconfigfolder("");
        std::filesystem::remove_all(dir);
    }
    // Runs the real loop until the condition holds.
    bool rununtil(const std::function<bool()>& done) { return turntestappuntil(done); }
    // Graph window 0 on the screen, as once data are open; null when it does not show.
    GraphWindowFrame* showgraphwindow(CVorstTextWin& shell)
    {
        shell.SecWindow(0)->SetMinMaxWH(200, 200, 2000, 2000, 0, 0, "");
        shell.SecWindow(0)->WSetVisible(1);
        GraphWindowFrame* graph = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* g = dynamic_cast<GraphWindowFrame*>(top); g && g->Number() == 0)
                graph = g;
        return graph && rununtil([&] { return graph->isVisible(); }) ? graph : nullptr;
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
        CVorstTextWin shell(&testapp(), &engine);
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
    CVorstTextWin shell(&testapp(), &engine);
    shell.StartUp();
    ASSERT_NE(shell.MainWindow(), nullptr);
    int l, t, r, b;
    shell.MainWindow()->bounds(&l, &t, &r, &b);
    EXPECT_EQ(l, sr - 100);
    EXPECT_EQ(r - l, 520);
    EXPECT_TRUE(shell.MainWindow()->isVisible());
}

TEST_F(GuiShellTest, TheApplicationObjectAnswersTheEngineWhileItLives)
{
    {
        CVorstTextWin shell(&testapp(), &engine);
        EXPECT_EQ(&macApp.get(), static_cast<ShellHost*>(&shell));
    }
    EXPECT_TRUE(macApp.atdefault());
}

TEST_F(GuiShellTest, WorkerLogAndStateReachTheMainWindow)
{
    CVorstTextWin shell(&testapp(), &engine);
    shell.StartUp();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        shell.AppendTextF(0x000000FF, "from the worker\n");
        shell.SetState(RunState::DataLoaded);
        done = true;
    });
    ASSERT_TRUE(rununtil([&] { return done.load(); }));
    worker.join();
    ASSERT_TRUE(rununtil([&] { return shell.MainWindow()->logText().find("from the worker") != std::string::npos; }));
    EXPECT_EQ(shell.runstate, RunState::DataLoaded);
    EXPECT_TRUE(shell.findCommandStatus(4220).enabled);
    EXPECT_FALSE(shell.findCommandStatus(4221).enabled);
}

TEST_F(GuiShellTest, QuitEndsTheLoopWithTasksEnded)
{
    CVorstTextWin shell(&testapp(), &engine);
    shell.StartUp();
    bool quitran = false;
    testapp().post([&] {
        shell.obeyCommand(10);
        quitran = true;
    });
    testapp().after(5000, [] { testapp().quit(); });
    testapp().run();
    EXPECT_TRUE(quitran);
    EXPECT_FALSE(shell.TasksAvailable());
    EXPECT_TRUE(std::filesystem::exists(dir + "KestrivaleInterface.ini"));
}

// A control key in a graph window: the window's own command (Ctrl+L, the
// log) comes before the menus' (Load GeneSpring File), and the menus'
// shortcuts still work once the close box has hidden the main window.
TEST_F(GuiShellTest, GraphWindowKeysComeBeforeTheMenusAndCtrlMBringsTheMainWindowBack)
{
    kv_install_qt_graphics();
    CVorstTextWin shell(&testapp(), &engine);
    shell.StartUp();
    shell.ggaloaded = 1;
    engine.cmdkeyused = 1;
    GraphWindowFrame* graph = showgraphwindow(shell);
    ASSERT_NE(graph, nullptr);
    graph->activateWindow();
    QApplication::setActiveWindow(graph);
    QTest::keyClick(graph, Qt::Key_L, Qt::ControlModifier);
    const std::vector<std::string> calls = engine.takecalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "cmdgrkeydn l 8"), calls.end());
    for (const FakeDialogs::Asked& a : dialogs.asked)
        EXPECT_NE(a.kind, "open") << a.text;

    shell.closeRequested();
    ASSERT_FALSE(shell.MainWindow()->isVisible());
    engine.cmdkeyused = 0;
    QTest::keyClick(graph, Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(shell.MainWindow()->isVisible());
    EXPECT_TRUE(shell.Quit());
}

} // namespace

TEST_F(GuiShellTest, MostRecentFileOpensWithCtrlStar)
{
    CVorstTextWin shell(&testapp(), &engine);
    shell.StartUp();
    shell.recentmenus = {"/d/first.csv", "/d/second.csv"};
    shell.SetRecentMenus();
    EXPECT_EQ(shell.MainWindow()->menuShortcut(4401), "Ctrl+*");
    EXPECT_EQ(shell.MainWindow()->menuShortcut(4402), "");
}

// The status line names a file only once its opening starts: a choice
// that is cancelled later leaves the open project's name there.
TEST_F(GuiShellTest, TheOpenChooserAloneLeavesTheStatusLine)
{
    CVorstTextWin shell(&testapp(), &engine);
    shell.StartUp();
    dialogs.fileanswer = dir + "Help/chosen.csv";
    std::string path;
    ASSERT_EQ(shell.OpenFileDialog(path), 0);
    EXPECT_EQ(path, dir + "Help/chosen.csv");
    bool shown = false;
    for (QLabel* label : findlabels())
        shown = shown || label->text().toStdString() == path;
    EXPECT_FALSE(shown);
}


// The status line says "Running" for as long as a run goes, the population
// it builds first included (its count beside it once), and "Waiting" while
// the run's question is open, with the question under it and Stop greyed:
// a clustering run, and a class-marker job on the auxiliary task.
TEST_F(GuiShellTest, TheStatusLineFollowsTheRunAndItsQuestions)
{
    CVorstTextWin shell(&testapp(), &engine);
    shell.StartUp();
    kvp::MainWindowView& w = *shell.MainWindow();
    auto status = [&] { return w.caption(20); };
    struct Seen {
        std::string status, guidance;
        bool stop = true;
    } asked;
    bool flagged = false;
    dialogs.onask = [&] {
        asked = {status(), w.caption(351) + "/" + w.caption(352), w.buttonEnabled(52)};
        flagged = shell.RunAsks();
    };
    auto question = [&] {
        asked = {};
        std::atomic<bool> done{false};
        std::thread worker([&] {
            shell.ShowYesNo("You have changed the number of clusters\nfrom 16 to 8.\n\nProceed anyway?", nullptr);
            done = true;
        });
        EXPECT_TRUE(rununtil([&] { return done.load(); }));
        worker.join();
        EXPECT_EQ(asked.status, "Waiting");
        EXPECT_EQ(asked.guidance, "The run waits for your answer to the question on the screen:/You have changed the "
                                  "number of clusters from 16 to 8. Proceed anyway?");
        EXPECT_FALSE(asked.stop);
        EXPECT_TRUE(flagged);
        EXPECT_EQ(status(), "Running");
        EXPECT_FALSE(shell.RunAsks());
    };

    shell.SetState(RunState::Running);
    const std::string running = w.caption(351);
    shell.HandlePopInit(0, 16);
    shell.HandlePopInit(4, 16);
    EXPECT_EQ(status(), "Running");
    EXPECT_EQ(w.caption(201), "Initializing (4/16)");
    shell.HandlePopInit(16, 16);
    EXPECT_EQ(status(), "Running");
    question();
    EXPECT_EQ(w.caption(351), running);
    EXPECT_TRUE(w.buttonEnabled(52));
    shell.SetState(RunState::Stopped);
    EXPECT_EQ(status(), "Ready");
    // Opening data builds a population too, with no run to name.
    shell.SetState(RunState::Initialising);
    shell.HandlePopInit(0, 16);
    EXPECT_EQ(status(), "Initializing");
    shell.SetState(RunState::Stopped);

    const char busy[16] = {0, 0, 0, 0, 1, 1, 1}, ready[16] = {1, 0, 0, 1, 1, 1, 1};
    const char* const texts[6] = {"Running...", "Please wait...", "", "", "", ""};
    shell.SetToolBarState(busy, texts);
    EXPECT_EQ(status(), "Working") << "the analysis prepares its data";
    shell.callthstatus = 1;
    shell.SetToolBarState(busy, texts);
    EXPECT_EQ(status(), "Running");
    question();
    EXPECT_EQ(w.caption(351), "Running...");
    EXPECT_FALSE(w.buttonEnabled(52));
    shell.SetToolBarState(ready, nullptr);
    shell.callthstatus = 0;
    EXPECT_EQ(status(), "Ready");
}

// Open Data from Clipboard: text that is no data leaves the open file's name
// in the status line; a table that decodes is named as the clipboard's.
TEST_F(GuiShellTest, TheClipboardOpenNamesWhatIsOpen)
{
    CVorstTextWin shell(&testapp(), &engine);
    shell.StartUp();
    engine.readresult = -1;
    const std::string open = dir + "Help/open.csv";
    shell.SetStatusRight(open);
    ASSERT_TRUE(shell.StartAndOpen(open.c_str(), 0, nullptr));
    ASSERT_TRUE(rununtil([&] { return shell.runstate == RunState::DataLoaded && shell.somethingloaded; }));
    auto named = [](const std::string& text) {
        for (QLabel* label : findlabels())
            if (label->isVisibleTo(label->window()) && label->text().toStdString() == text)
                return true;
        return false;
    };
    shell.obeyCommand(4480);
    EXPECT_TRUE(named(open));
    EXPECT_EQ(shell.runstate, RunState::DataLoaded);
    engine.clipboardpath = dir + "Help/TmpClipb-1.csv";
    shell.obeyCommand(4480);
    ASSERT_TRUE(rununtil([&] {
        std::lock_guard<std::mutex> lock(engine.m);
        return engine.readsources.size() == 2 && shell.runstate == RunState::DataLoaded;
    }));
    EXPECT_FALSE(named(open));
    EXPECT_TRUE(named("From clipboard"));
    EXPECT_EQ(shell.runstate, RunState::DataLoaded);
}
TEST_F(GuiShellTest, OneHelpWindowShowsEachPageAtItsAnchor)
{
    std::filesystem::create_directories(dir + "Help/Dialogs");
    {
        std::ofstream page(dir + "Help/Dialogs/Preferences.htm");
        page << "<html><body><p>top</p><a name=\"x\"></a><p>there</p></body></html>";
        std::ofstream index(dir + "Help/index.htm");
        index << "<html><body>index</body></html>";
    }
    CVorstTextWin shell(&testapp(), &engine);
    shell.StartUp();
    shell.ShowHelpPage("Dialogs/Preferences.htm#x");
    shell.ShowHelpPage("index.htm");
    shell.ShowHelpPage("Dialogs/Preferences.htm#x");
    std::vector<QTextBrowser*> browsers;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QTextBrowser*>(w))
            browsers.push_back(b);
    ASSERT_EQ(browsers.size(), 1u);
    QTextBrowser* help = browsers[0];
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->source().toLocalFile().toStdString(), dir + "Help/Dialogs/Preferences.htm");
    EXPECT_EQ(help->source().fragment().toStdString(), "x");

    // Help > Kestrivale Help (F1) opens the index.
    EXPECT_EQ(shell.MainWindow()->menuShortcut(2), "F1");
    shell.obeyCommand(2);
    EXPECT_EQ(help->source().toLocalFile().toStdString(), dir + "Help/index.htm");

    shell.ShowHelpPage("Dialogs/Nowhere.htm");
    EXPECT_NE(help->toPlainText().toStdString().find("This help page is not installed: Dialogs/Nowhere.htm"),
              std::string::npos);
    // Closed without a window manager by its own button, and from the keyboard.
    auto* close = help->findChild<QPushButton*>(QStringLiteral("HelpClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isVisible());
    close->click();
    EXPECT_FALSE(help->isVisible());
    // The offscreen platform activates no window: the window's shortcuts are fired as a key would.
    for (const QKeySequence& k : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        shell.ShowHelpPage("index.htm");
        ASSERT_TRUE(help->isVisible());
        QShortcut* found = nullptr;
        for (QShortcut* sc : help->findChildren<QShortcut*>())
            if (sc->key() == k && sc->context() == Qt::WindowShortcut)
                found = sc;
        ASSERT_NE(found, nullptr) << k.toString().toStdString();
        Q_EMIT found->activated();
        EXPECT_FALSE(help->isVisible()) << k.toString().toStdString();
    }
    // Gone before the test process's application is (a later call makes a new one).
    delete help;
}

// Ctrl+W as the shortcut map gives it out, with the main window's actions in
// place and a graph window up as when a project is open: it closes the help
// and the about box when they are in front, and still hides a graph window.
TEST_F(GuiShellTest, CtrlWClosesTheWindowInFront)
{
    {
        std::ofstream index(dir + "Help/index.htm");
        index << "<html><body>index</body></html>";
    }
    kv_install_qt_graphics();
    CVorstTextWin shell(&testapp(), &engine);
    shell.StartUp();
    GraphWindowFrame* graph = showgraphwindow(shell);
    ASSERT_NE(graph, nullptr);

    shell.ShowHelpPage("index.htm");
    shell.obeyCommand(1);  // Help > About Kestrivale
    QWidget *help = nullptr, *about = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QTextBrowser*>(w))
            help = w;
        if (w->objectName() == QStringLiteral("129"))
            about = w;
    }
    ASSERT_NE(help, nullptr);
    ASSERT_NE(about, nullptr);
    for (QWidget* front : {help, about, static_cast<QWidget*>(graph)}) {
        ASSERT_TRUE(front->isVisible());
        QApplication::setActiveWindow(front);
        QTest::keyClick(front, Qt::Key_W, Qt::ControlModifier);
        EXPECT_FALSE(front->isVisible()) << front->windowTitle().toStdString();
    }
    EXPECT_TRUE(shell.MainWindow()->isVisible());
    delete help;
}

// The welcome window is modal: the help its Help button opens must still take
// presses and keys, Close above all (without a window manager it is the only way).
TEST_F(GuiShellTest, TheHelpClosesWhileTheWelcomeWindowIsUp)
{
    {
        std::ofstream index(dir + "Help/index.htm");
        index << "<html><body>index</body></html>";
    }
    CVorstTextWin shell(&testapp(), &engine);
    shell.StartUp();
    // Modal for the whole program, as the welcome window is while it waits.
    QDialog welcome;
    welcome.setWindowTitle(QStringLiteral("Welcome to Kestrivale"));
    welcome.setWindowModality(Qt::ApplicationModal);
    welcome.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &welcome);
    shell.ShowHelpPage("index.htm");
    QTextBrowser* help = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QTextBrowser*>(w))
            help = b;
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // A press as the window system delivers it: a window blocked by the modal one never gets it.
    auto* close = help->findChild<QPushButton*>(QStringLiteral("HelpClose"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, close->mapTo(help, close->rect().center()));
    EXPECT_FALSE(help->isVisible());
    EXPECT_TRUE(welcome.isVisible());
    welcome.hide();
    delete help;
}

TEST_F(GuiShellTest, ManyTasksAppendWhileTheMainWindowShowsTheLog)
{
    CVorstTextWin shell(&testapp(), &engine);
    shell.StartUp();
    const size_t lines0 = shell.Log().count(), bytes0 = shell.Log().bytes();
    constexpr int kTasks = 4, kLines = 10000;
    std::atomic<int> done{0};
    std::vector<std::thread> tasks;
    for (int t = 0; t < kTasks; ++t)
        tasks.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                shell.AppendTextF(0x0000FF, "task %d line %05d\n", t, i);
            ++done;
        });
    const bool finished = rununtil([&] { return done.load() == kTasks; });
    for (std::thread& t : tasks)
        t.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(shell.Log().count(), lines0 + kTasks * kLines);
    EXPECT_EQ(shell.Log().bytes(), bytes0 + size_t(kTasks * kLines) * (5 + 17));
    // The window ends up with every line too, once the last flush has run
    // (the task that ended first may already be shown while the others' last lines wait).
    const auto shown = [&] {
        const std::string text = shell.MainWindow()->logText();
        return std::count(text.begin(), text.end(), '\n');
    };
    ASSERT_TRUE(rununtil([&] { return shown() >= std::ptrdiff_t(shell.Log().count() - 1); }));
    const std::string text = shell.MainWindow()->logText();
    for (int t = 0; t < kTasks; ++t)
        EXPECT_NE(text.find("task " + std::to_string(t) + " line 09999\n"), std::string::npos);
    EXPECT_EQ(shown(), std::ptrdiff_t(shell.Log().count() - 1));
}
