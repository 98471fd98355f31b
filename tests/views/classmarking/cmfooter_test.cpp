// The bottom bar of a class-marking page: its buttons and hints, the lamps
// and label the idle pass animates, and what each button does.
#include "pagefixture.h"

#include "engine/runflags.h"
#include "graphics/grpixels.h"
#include "views/classmarking/cmfooter.h"
#include "views/clusterpanes.h"
#include "views/clusterwindow.h"
#include "views/solutionview.h"
#include "views/viewhooks.h"

namespace {

// Calls of the window-state callback.
struct WinStatesSeen {
    // The callback in force is kept in previous before record replaces it, and the destructor puts
    // it back. The list is static and outlives the object, so it is emptied here.
    WinStatesSeen() : previous(setwinstate)
    {
        calls.clear();
        setwinstatefunc(&record);
    }
    ~WinStatesSeen() { setwinstatefunc(previous); }
    static void record(char window, char show, char) { calls.push_back({window, show}); }
    static inline std::vector<std::pair<int, int>> calls;
    decltype(setwinstate) previous;
};

class CMFooter : public Page {
protected:
    CMFooter() : savedstate(ggastate) {}
    // Undoes what a test may have replaced, so that the next one does not run with a changed state
    // query or with a pointer to a dialog that lived in the test's body.
    ~CMFooter() override
    {
        ggastate = savedstate;
        algoisstopping = 0;
        setpreferencesdialog(nullptr);
    }
    // Replaces the state query by one that answers 1 for running and 0 for waiting. Call it before
    // painted(), which already draws the label for the state.
    static void running(bool on) { ggastate = on ? [] { return 1; } : [] { return 0; }; }
    // The footer of the Master, laid out and painted at 800 x 600.
    CMGraphFooter& painted()
    {
        openstandard();
        CMGraphFooter& f = *master().footer;
        f.Resize(800, 600);
        f.PaintAll();
        return f;
    }
    decltype(ggastate) savedstate;
};

TEST_F(CMFooter, ButtonsStandAlongTheBottomWithTheirHints)
{
    running(false);
    CMGraphFooter& f = painted();
    EXPECT_EQ(f.GetHeight(), 20);
    struct Case {
        BHButton* b;
        const char* label;
        int x, w;
        const char* hint;
    } cases[] = {{f.findbutton, " Find", 5, 40, "Search genes"},
                 {f.prefbutton, "Preferences", 50, 75, "Open the preferences window"},
                 {f.treebutton, "Experiment Tree", 130, 100,
                  "Send the genes in the current tab\nto the experiment tree window"},
                 {f.publishbutton, "Publish", 235, 50, "Save your results as images"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.b->x, c.x) << c.label;
        // The bar is 20 high and starts at 580, so the buttons begin 3 pixels below its top edge.
        EXPECT_EQ(c.b->y, 600 - 17) << c.label;
        EXPECT_EQ(c.b->width, c.w) << c.label;
        EXPECT_STREQ(f.ProcessHint(c.x + c.w / 2, 600 - 10), c.hint);
    }
    // The last button ends at 235 + 50 = 285, so 400 lies on the bare bar.
    EXPECT_EQ(f.ProcessHint(400, 590), nullptr);
}

TEST_F(CMFooter, LampsBlinkWhileRunningAndTheLabelFollowsTheState)
{
    running(false);
    // Stands before painted() so that it records the label drawn there.
    TextPlaces text;
    CMGraphFooter& f = painted();
    EXPECT_TRUE(text.drawn("Waiting"));
    EXPECT_EQ(pixel(800 - 150 + 20, 600 - 4), grpixel(0x007F00u)) << "the label's box";
    EXPECT_EQ(pixel(800 - 72, 590), grpixel(0x00FF00u)) << "green lamp lit";
    // Waiting: idle ticks draw nothing.
    for (int i = 0; i < 3; ++i) {
        f.PerformIdle();
        EXPECT_EQ(f.PaintIdler(1), 0);
    }
    // Running: every tick draws, the red lamp's inner fill alternates, the
    // label only on the change.
    running(true);
    text.texts.clear();
    std::vector<uint16_t> red;
    std::vector<size_t> labels;  // texts drawn after each tick (a shaded text is drawn several times)
    for (int i = 0; i < 3; ++i) {
        f.PerformIdle();
        EXPECT_EQ(f.PaintIdler(1), 1);
        red.push_back(pixel(800 - 32, 590));
        labels.push_back(text.texts.size());
    }
    EXPECT_GT(labels[0], 0u);
    EXPECT_TRUE(text.drawn("Running"));
    // The recorder is not emptied between ticks, so equal counts after ticks 1 and 3 mean that no
    // text was added.
    EXPECT_EQ(labels[2], labels[0]) << "the label is drawn on the change only";
    EXPECT_NE(red[0], red[1]);
    EXPECT_EQ(red[0], red[2]);
    // Which shade comes first is left open; the two checks together ask for one bright and one
    // dark tick.
    EXPECT_TRUE(red[0] == grpixel(0x0000FFu) || red[1] == grpixel(0x0000FFu));
    EXPECT_TRUE(red[0] == grpixel(0x00007Fu) || red[1] == grpixel(0x00007Fu));
}

TEST_F(CMFooter, TheIdlePassAnimatesTheCurrentPagesLamps)
{
    running(false);
    CMGraphFooter& f = painted();
    // The idle pass reaches the footer through the current page, so the Master has to be that
    // page.
    maincontrol->curdisplay = &master();
    chipindi shown;
    const int32_t ticks = f.idlecount;
    views::spendtime(shown);
    EXPECT_EQ(f.idlecount, ticks + 1);
    running(true);
    std::vector<uint16_t> red;
    for (int i = 0; i < 2; ++i) {
        views::spendtime(shown);
        red.push_back(pixel(800 - 32, 590));
    }
    EXPECT_EQ(f.laststate, 2);
    EXPECT_NE(red[0], red[1]) << "the red lamp blinks";
    // Another page's footer is left alone.
    maincontrol->curdisplay = nullptr;
    views::spendtime(shown);
    // One waiting tick and two running ones were counted; the pass without a current page added
    // none.
    EXPECT_EQ(f.idlecount, ticks + 3);
}

TEST_F(CMFooter, PublishIsRefusedWhileTheWorkerRuns)
{
    running(true);
    CMGraphFooter& f = painted();
    static int shown;
    // Static because a member function of a local struct cannot use an automatic variable of the
    // test; it is therefore reset by hand.
    shown = 0;
    PublishHooks& installed = publishhooks();
    struct Menu : PublishHooks {
        void cmpublish(Display3&) override { ++shown; }
    } menu;
    setpublishhooks(&menu);
    // x = 260 lies in Publish, which spans 235 to 285. While the worker runs, the click ends in
    // the message and the hook is not called.
    EXPECT_EQ(f.HandleClick(260, 590), 0);
    ASSERT_EQ(g.messages.size(), 1u);
    EXPECT_EQ(g.messages[0], "The algorithm is currently running,\nit must be stopped before activating\nthis command.");
    EXPECT_EQ(shown, 0);
    running(false);
    EXPECT_EQ(f.HandleClick(260, 590), 0);
    EXPECT_EQ(shown, 1);
    // The menu lives on this test's stack, so the hooks found at the start go back before it ends.
    setpublishhooks(&installed);
}

TEST_F(CMFooter, PreferencesRepaintOnlyWhenAccepted)
{
    running(false);
    CMGraphFooter& f = painted();
    maincontrol->curdisplay = &master();
    static int answer, shown;
    answer = 0, shown = 0;
    struct Dialog : PreferencesDialog {
        int show(int, chipinstance*) override { return ++shown, answer; }
    } dialog;
    setpreferencesdialog(&dialog);
    for (int a : {0, 1}) {
        answer = a;
        const int before = shown;
        // A new recorder for each round, so that it holds just the texts this click draws.
        TextPlaces text;
        EXPECT_EQ(f.HandleClick(80, 590), 0);
        // The dialog is shown in both rounds; its answer decides about the repaint alone.
        EXPECT_EQ(shown, before + 1);
        // An accepted dialog repaints the page, its footer's label with it.
        EXPECT_EQ(text.drawn("Waiting"), answer == 1) << answer;
    }
}

TEST_F(CMFooter, ExperimentTreeWithoutATreeWindowOnlyPaintsTheButton)
{
    running(false);
    CMGraphFooter& f = painted();
    ExpTreePane* kept = treewin;
    // Taken away for the click at x = 180, inside Experiment Tree, and put back afterwards so that
    // the window object is not lost.
    treewin = nullptr;
    WinStatesSeen seen;
    EXPECT_EQ(f.HandleClick(180, 590), 0);
    // Neither a window-state call nor a message comes from the click.
    EXPECT_TRUE(seen.calls.empty());
    EXPECT_TRUE(g.messages.empty());
    treewin = kept;
}

} // namespace
