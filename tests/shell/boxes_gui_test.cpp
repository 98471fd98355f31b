// The about, algorithm-end and timed boxes and the initial population's
// progress in the main window, on the real Qt loop (offscreen).
#include "engine/configfolder.h"
#include "platform/boxwindow.h"
#include "shellfakes.h"
#include "support/guiapp.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <filesystem>

namespace {

// Runs the shell on a real Qt event loop and reads its boxes and status row back through captions,
// panes and progress values. SetUp starts it in a fresh scratch folder with fake graph windows.
// The tests then call it directly, or turn the loop with rununtil where a change arrives through
// the loop instead of the call itself. TearDown drops the shell while the folder, the engine and
// the factory are still there.
struct BoxShell : RecordingShell<CVorstTextWin> {
    using RecordingShell<CVorstTextWin>::RecordingShell;
    // The tasks call the overrides below: they end while those are whole.
    ~BoxShell() override { EndEveryTask(); }
    using CVorstTextWin::ResetThreadBox, CVorstTextWin::ShowRunPreferences, CVorstTextWin::StopInitBox,
        CVorstTextWin::StopThreadBox, CVorstTextWin::UpdateBoxes;
    // A null page is recorded as an empty string, because a std::string must not be built from a
    // null pointer.
    void ShowHelpPage(const char* page) override { pages.push_back(page ? page : ""); }
    std::vector<std::string> pages;
};

struct BoxesTest : ::testing::Test {
    void SetUp() override
    {
        // Comes first because Qt wants its application object before a widget is constructed.
        testapp();
        dir = maketempdir("kvbox");
        // A failure leaves SetUp here, before dir is used as a prefix. TearDown still runs and
        // copes with a null shell.
        ASSERT_FALSE(dir.empty());
        orgparamget = dir + "kestrivale";
        setconfigfolder(dir);
        // These are globals, so values from an earlier test would otherwise still be there at
        // StartUp.
        otherparams.clear();
        processargs.clear();
        genespringautoload = 0;
        // Has to be in place before StartUp, so that graph windows created there are already
        // fakes.
        CVorstTextWin::SetGraphWindowFactory([](int, CVorstTextWin*) { return std::make_unique<FakeSecWin>(); });
        shell = std::make_unique<BoxShell>(&testapp(), &engine);
        shell->StartUp();
        ASSERT_NE(shell->MainWindow(), nullptr);
    }
    void TearDown() override
    {
        shell.reset();
        // The idle call the started application object left on the loop outlives it.
        testapp().setIdle(nullptr);
        CVorstTextWin::SetGraphWindowFactory(nullptr);
        setconfigfolder("");
        std::filesystem::remove_all(dir);
    }
    bool rununtil(const std::function<bool()>& done) { return turntestappuntil(done); }
    // Dereferences unchecked, so it may be used only after StartUp has made the window.
    kvp::BoxWindow& box(kvp::BoxKind kind) { return *shell->BoxWindowOf(kind); }
    kvp::MainWindowView& w() { return *shell->MainWindow(); }

    std::string dir;
    FakeEngine engine;
    FakeDialogs dialogs;
    // Declared after the engine it points to, so it would be destroyed first even without the
    // reset in TearDown.
    std::unique_ptr<BoxShell> shell;
};

TEST_F(BoxesTest, AboutAndAlgorithmEndBoxesOpenAndClose)
{
    kvp::BoxWindow& about = box(kvp::BoxKind::About);
    EXPECT_EQ(about.caption(3010), "Version 5.3.2 (build 150)");
    shell->obeyCommand(1);
    EXPECT_TRUE(about.isVisible());
    about.clickButton(2000);
    EXPECT_FALSE(about.isVisible());

    kvp::BoxWindow& end = box(kvp::BoxKind::AlgoEnd);
    // Setting the flag is the whole request: a turn of the loop opens the box and puts the flag
    // back to 0.
    shell->mustshowalgoendbox = 1;
    EXPECT_TRUE(rununtil([&] { return end.isVisible(); }));
    EXPECT_EQ(shell->mustshowalgoendbox, 0);
    end.clickButton(2204);
    EXPECT_EQ(shell->pages, std::vector<std::string>{"Interface/AlgoStop.htm"});
    end.clickButton(2203);
    EXPECT_FALSE(end.isVisible());
}

TEST_F(BoxesTest, PopulationProgressShowsInTheMainWindow)
{
    shell->firsttimetoshowwin = 1;
    shell->HandlePopInit(0, 10);
    EXPECT_EQ(w().caption(201), "Initializing (0/10)");
    // Starting at -1 keeps a progress call that writes nothing from passing as the expected 0.
    int value = -1, maximum = -1;
    w().progress(200, &value, &maximum);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(maximum, 10);
    EXPECT_TRUE(w().paneVisible(200));
    EXPECT_TRUE(w().paneVisible(201));
    EXPECT_EQ(w().caption(20), "Initializing");
    EXPECT_EQ(shell->firsttimetoshowwin, 0);

    // A count that reaches its total ends the progress: both panes go and the state returns to
    // "Ready".
    shell->HandlePopInit(10, 10);
    EXPECT_FALSE(w().paneVisible(200));
    EXPECT_FALSE(w().paneVisible(201));
    EXPECT_EQ(w().caption(20), "Ready");

    // 0 of 0 also has equal numbers, yet it counts as a beginning and not as an end.
    shell->HandlePopInit(0, 0);
    EXPECT_EQ(w().caption(20), "Initializing");
    EXPECT_TRUE(w().paneVisible(200));

    // A project's members come ready: the count stops at 0 and the load ends
    // with the state "Loaded"; nothing is left of the count.
    shell->HandlePopInit(0, 16);
    ASSERT_TRUE(w().paneVisible(201));
    shell->SetState(RunState::DataLoaded);
    EXPECT_EQ(w().caption(20), "Loaded");
    EXPECT_FALSE(w().paneVisible(200));
    EXPECT_FALSE(w().paneVisible(201));
}

// While a long path loads, the status row holds the progress too: the path
// gives up its middle, never its start or the file's name.
TEST_F(BoxesTest, TheDataPathWhileLoadingKeepsBothEnds)
{
    const std::string path = "/work/shared/data/some/deeply/nested/folder/of/the/users/own/bladder-batch.csv";
    w().show();
    shell->HandlePopInit(0, 10);
    shell->SetStatusRight(path);
    EXPECT_EQ(w().caption(21), path);
    QLabel* shown = nullptr;
    // The label's text may be shortened, so it is found by its tooltip, which holds the full path.
    for (QLabel* l : w().qtWidget()->findChildren<QLabel*>())
        if (l->toolTip() == QString::fromStdString(path))
            shown = l;
    ASSERT_NE(shown, nullptr);
    for (int width : {560, 700, 2000}) {
        SCOPED_TRACE(width);
        w().setContentSize(width, 400);
        // The new size reaches the label through the loop, so measuring before the window has this
        // width would test the old layout.
        rununtil([&] { return shown->width() > 0 && w().qtWidget()->width() == width; });
        const QString text = shown->text();
        EXPECT_LE(shown->fontMetrics().horizontalAdvance(text), shown->contentsRect().width());
        EXPECT_TRUE(text.startsWith(QStringLiteral("/work/"))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("/bladder-batch.csv"))) << text.toStdString();
        // One check for both outcomes: at 560 and 700 the text must differ from the path, at 2000
        // it must be the whole path.
        EXPECT_EQ(text.toStdString() == path, width == 2000) << text.toStdString();
    }
}

TEST_F(BoxesTest, TheThreadBoxShowsTheJobAndItsButtonStopsIt)
{
    shell->ResetThreadBox();
    kvp::BoxWindow& thread = box(kvp::BoxKind::Thread);
    // 300 units make 5 seconds, so start counts sixtieths. Moving it back ages the job without
    // waiting.
    shell->threadbox.start = shell->threadbox.start - 300;  // the job has run 5 seconds
    EXPECT_TRUE(rununtil([&] { return thread.isVisible(); }));
    EXPECT_EQ(thread.caption(3000), "Initializing Task");
    int value = -1, maximum = -1;
    thread.progress(5000, &value, &maximum);
    EXPECT_EQ(maximum, 0);  // indeterminate
    EXPECT_EQ(thread.caption(3002), "00 : 05 [min : sec]");
    shell->RunThreadProgress(3, 10, 1, "x");
    // The report is shown by a later turn of the loop, so the bar is read after the button has
    // become enabled.
    EXPECT_TRUE(rununtil([&] { return thread.buttonEnabled(52); }));
    thread.progress(5000, &value, &maximum);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(maximum, 10);
    thread.clickButton(52);
    EXPECT_TRUE(engine.aborted);
    shell->StopThreadBox();
    EXPECT_FALSE(thread.isVisible());
}

} // namespace
