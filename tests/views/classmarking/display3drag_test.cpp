// What a user does with a class-marking page beyond a press: drags (3-D
// view, splitter, links, separators, reorder), keys, the context menu with
// the 3-D position text, and a run handed to the worker and taken back.
#include "engine/keys.h"
#include "pagefixture.h"

#include "classmarker/cmparams.h"
#include "classmarker/cmrun.h"
#include "engine/ks3main.h"
#include "engine/runflags.h"
#include "graphics/grlink.h"
#include "graphics/hull3d.h"
#include "graphics/secwin.h"

#include <cmath>

namespace {

// Keeps the rectangles window 0 asks to have redrawn.
struct DragFrame : GrFrame {
    // Corners are kept as plain arrays so that a whole list of rectangles can be compared with ==
    // in an expectation.
    void Invalidate(const GrRect& r) override { rects.push_back({r.x1, r.y1, r.x2, r.y2}); }
    void ShowFrame() override {}
    void HideFrame() override {}
    void SetFrameTitle(const std::string&) override {}
    void SetSizeLimits(int, int, int, int, bool) override {}
    void ResizeContent(int, int) override {}
    void SetGlobalBounds(int, int, int, int) override {}
    std::vector<std::array<int, 4>> rects;
};

// Jobs handed to the worker, kept instead of run.
struct JobRecorder {
    // The handler in force is saved before record replaces it, and the destructor puts it back, so
    // a recorder lasts just for its scope.
    JobRecorder() : previous(runthreadcall) { setrunthreadcallfunc(&record); }
    ~JobRecorder() { setrunthreadcallfunc(previous); }
    // Has to be static to fit the plain function hook, which is why the job list is static too and
    // outlives the recorder.
    static void record(char, int job, void* data) { jobs.push_back({job, data}); }
    static inline std::vector<std::pair<int, void*>> jobs;
    decltype(runthreadcall) previous;
};

class PageUse : public Page {
protected:
    // The job list is shared between tests, so it is emptied here before a test can count entries
    // in it.
    PageUse() { JobRecorder::jobs.clear(); }

    // A computed result page over the standard data set, shown in 3-D.
    Display3& result3d()
    {
        openstandard();
        // Genes 0, 1 and 2 mark classes 0, 1 and 2. Three markers give the x, y and z axes one
        // each, which the position text later shows as "0 1 2".
        setmarkers({{0, {0, -1, -1, -1}, false}, {1, {1, -1, -1, -1}, false}, {2, {2, -1, -1, -1}, false}});
        Display3& r = result();
        maincontrol->ChangeTab(1);
        r.SetDispMode(PageView::Space3D, 0);
        return r;
    }
    // Six classes of two samples each.
    void opensix()
    {
        // Twelve genes by twelve samples. The modulo spreads the values from 0.0 to 1.2 without a
        // random source, so the picture is the same on each run.
        std::vector<std::vector<float>> rows(12, std::vector<float>(12));
        for (int g = 0; g < 12; ++g)
            for (int s = 0; s < 12; ++s)
                rows[g][s] = float((g * 5 + s * 7) % 13) / 10.0f;
        open(rows, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5});
    }
    // classpos[k + 1] serves as the right edge of class k, so k may go up to the last class.
    static int centre(const Display3& p, int k) { return int((p.classpos[k] + p.classpos[k + 1]) / 2); }
    std::vector<std::string> menu(Display3& p, int x, int y)
    {
        // The array starts zeroed and the loop below stops at the first null entry, so a menu must
        // leave at least one of the 40 slots free. A click that offers no menu gives an empty
        // list.
        char* items[40] = {};
        std::vector<std::string> out;
        if (p.HandleRightClick(x, y, 0, items))
            for (int i = 0; items[i]; ++i)
                out.push_back(items[i]);
        return out;
    }
};

TEST_F(PageUse, WindowZeroEventsReachTheCurrentPage)
{
    Display3& r = result3d();
    char* items[40] = {};
    EXPECT_EQ(indi.grpopup(300, 200, 0, items), 1);
    EXPECT_STREQ(items[0], "Copy 3D Cube position");
    indi.grpopupoptcall(300, 200, 0, 0);
    EXPECT_EQ(g.clipboard.rfind("KS3DPOSITION ", 0), 0u);
    // The window asks first whether a drag may start here; the drag and drop calls repeat the
    // starting point along with the current one.
    ASSERT_TRUE(indi.grmouseok4drag(300, 200, 0));
    indi.grmousedrag(300, 200, 300, 220, 0);
    indi.grmousedrop(300, 200, 300, 220, 0);
    EXPECT_EQ(r.dragkind, 0);
    // A vertical drag turns teta1 by half a degree a pixel: 20 pixels add 20 * 0.008726646 =
    // 0.1745 to the starting value of pi.
    EXPECT_NEAR(r.teta1, 3.1415927f + 20 * 0.008726646f, 1e-5);
    indi.grkeydn('4', 0, 0, 0, 0);
    EXPECT_EQ(r.dispmode, PageView::Info);
    indi.grkeydn('1', 0, 0, 0, 0);
    EXPECT_EQ(r.dispmode, PageView::Heat);
    indi.grkeydn('m', 0, 0, 0, 0);
    EXPECT_EQ(maincontrol->curdisplay, &master());
}

TEST_F(PageUse, ThreeDDragsMoveTurnAndChangeThePerspective)
{
    Display3& r = result3d();
    const int y = 200;
    // Shift moves the centre, but not for less than 10 pixels: 9 gives 0 and 10 gives 10. Alt
    // changes the perspective by 0.01 a pixel within 0 to 1.7, so 100 pixels would give 2.0 and
    // stop at 1.7, and 4 pixels would give 1.04 and snap to 1. Without a modifier 360 pixels turn
    // teta2 by pi.
    struct Case {
        unsigned char mods;
        int dx, dy;
        int index;  // center3d entry, -1 for teta2
        float expect;
    } cases[] = {
        {MODSHIFT, 9, 0, 0, 0.0f},   {MODSHIFT, 10, 0, 0, 10.0f},  {MODSHIFT, 0, -12, 1, -12.0f},
        {MODALT, 0, 100, 2, 1.7f},   {MODALT, 0, 4, 2, 1.0f},      {MODALT, 0, -1000, 2, 0.0f},
        {0, 360, 0, -1, 3.1415926f},
    };
    for (const Case& c : cases) {
        // A drag works from the values found at the press, so they are reset before the press of
        // each case.
        r.center3d[0] = r.center3d[1] = 0, r.center3d[2] = 1.0f;
        r.teta2 = 0;
        g.modificator = c.mods;
        r.ProcessMouseDown(300, y);
        ASSERT_EQ(r.ProcessMouseOkDrag(300, y), 1);
        EXPECT_EQ(r.dragkind, 10);
        r.ProcessMouseDrag(300, y, 300 + c.dx, y + c.dy);
        const float got = c.index < 0 ? r.teta2 : r.center3d[c.index];
        EXPECT_NEAR(got, c.expect, 1e-5) << int(c.mods) << " " << c.dx << " " << c.dy;
        // The tolerance above would accept a value merely close to 1, so the snap is checked again
        // for equality.
        if (c.index == 2 && c.dy == 4) {
            EXPECT_EQ(got, 1.0f) << "snaps to exactly 1";
        }
        // The drop recomputes from the release point.
        r.ProcessMouseDrop(300, y, 300 + 2 * c.dx, y + 2 * c.dy);
        EXPECT_EQ(r.dragkind, 0);
    }
    // Left by the last case: its drop is 720 pixels from the press, which makes 2 pi. Adding the
    // drop to the drag would have made 3 pi, and the angle is not wrapped back to 0.
    EXPECT_NEAR(r.teta2, 2 * 3.1415926f, 1e-5);
    g.modificator = 0;

    // The hint line, with the frame rate once ten frames were drawn.
    TextPlaces rec;
    r.ProcessMouseDown(300, y);
    r.ProcessMouseOkDrag(300, y);
    const std::string hint = "Drag with Shift: move center, Alt: perspective.";
    // These ten drags still show the bare hint; the rate first appears with the drag after them.
    for (int i = 0; i < 10; ++i)
        r.ProcessMouseDrag(300, y, 301 + i, y);
    EXPECT_TRUE(rec.drawn(hint));
    EXPECT_FALSE(rec.drawn(hint + " (600.00 frames per second)"));
    r.ProcessMouseDrag(300, y, 320, y);
    EXPECT_TRUE(rec.drawn(hint + " (600.00 frames per second)"));
    r.ProcessMouseDrop(300, y, 320, y);

    // Forget the earlier texts so that the checks below can be met just by what is drawn from here
    // on.
    rec.texts.clear();
    g.modificator = MODALT;
    r.ProcessMouseDown(300, y);
    r.ProcessMouseOkDrag(300, y);
    r.ProcessMouseDrag(300, y, 300, y + 30);
    // The perspective was 1.0 after the last case, and 30 pixels at 0.01 add 0.3.
    EXPECT_TRUE(rec.drawn(hint + "  Perspective 1.300"));
    r.ProcessMouseDrop(300, y, 300, y + 30);
    g.modificator = MODSHIFT;
    r.ProcessMouseDown(300, y);
    r.ProcessMouseOkDrag(300, y);
    r.ProcessMouseDrag(300, y, 340, y + 5);
    // The two directions are judged apart: 40 pixels across count in full, while 5 down stay under
    // the 10-pixel threshold and leave y at 0.
    EXPECT_TRUE(rec.drawn(hint + " Center x=40 y=0"));
    r.ProcessMouseDrop(300, y, 340, y + 5);
    g.modificator = 0;
}

TEST_F(PageUse, SplitterDragRepaintsBelowTheHeaderOnly)
{
    openstandard();
    Display3& m = master();
    auto* frame = new DragFrame;
    g.win(0).SetFrame(frame);
    // Pretend the frame is maximised, so that the drag can be seen to end that state.
    m.maxminstate = 1;
    ASSERT_EQ(m.ProcessMouseOkDrag(300, m.vframepos1 + 18), 1);
    EXPECT_EQ(m.dragkind, 2);
    // Drop whatever was asked for up to the press; the comparison below is for the drag alone.
    frame->rects.clear();
    m.ProcessMouseDrag(300, m.vframepos1 + 18, 300, 400);
    // The splitter follows the pointer at y - 16, so 400 gives 384. It does not keep the 18 pixels
    // at which it was grabbed, which would have given 382.
    EXPECT_EQ(m.vframepos1, 384);
    EXPECT_EQ(m.maxminstate, 0);
    // A single rectangle is expected, from below the header down to 20 pixels above the bottom
    // edge.
    EXPECT_EQ(frame->rects, (std::vector<std::array<int, 4>>{{0, m.vframepos0, m.framew, m.frameh - 20}}));
    m.ProcessMouseDrag(300, 400, 300, 5000);
    EXPECT_EQ(m.vframepos1, m.frameh - 142) << "the frame keeps room for the table";
    m.ProcessMouseDrop(300, 400, 300, 5000);
    EXPECT_EQ(m.dragkind, 0);
}

TEST_F(PageUse, LinksAreMadeByDraggingTheHandle)
{
    opensix();
    Display3& m = master();
    m.SetSelection(2);
    // The page is drawn again after a change of selection, before selax is read as the place of
    // the handle.
    m.DisplayHeat0(-1, -1);
    const int headh = m.headh;
    // Drags the selected class's handle to a target class. The ASSERT lines leave just this lambda
    // when they fail, so the test itself would go on.
    auto linkdrag = [&](int target) {
        const int L = m.islinked[m.selclass];
        // Link numbers start at 1 and 0 means no link. A linked class has its handle on its own
        // line, 6 pixels a line from 114; an unlinked one has it on the next free line. Link 1 and
        // the first free line are therefore both at 114.
        const int hy = (L == 0 ? m.noflinklines : L - 1) * 6 + 114;
        ASSERT_EQ(m.ProcessMouseOkDrag(m.selax, hy), 1);
        ASSERT_EQ(m.dragkind, 7);
        // A negative target stands for a place near the right edge of the frame, beside the
        // classes.
        const int tx = target < 0 ? m.framew - 20 : centre(m, target);
        m.ProcessMouseDrag(m.selax, hy, tx, m.vframepos0);
        m.ProcessMouseDrop(m.selax, hy, tx, m.vframepos0);
    };
    linkdrag(5);
    EXPECT_EQ(m.islinked[2], 1);
    EXPECT_EQ(m.islinked[5], 1);
    EXPECT_EQ(m.noflinklines, 1);
    // The new link line makes the header 6 pixels higher.
    EXPECT_EQ(m.headh, headh + 6);
    linkdrag(3);
    EXPECT_EQ(m.islinked[3], 1);
    // Class 2 already had link 1, so class 3 joins that link and no second line is opened.
    EXPECT_EQ(m.noflinklines, 1);
    // A drop beside every class changes nothing.
    linkdrag(-1);
    EXPECT_EQ(std::vector<int>(m.islinked, m.islinked + 6), (std::vector<int>{0, 0, 1, 1, 0, 1}));

    m.SetSelection(5);
    m.DisplayHeat0(-1, -1);
    m.ProcessMouseDownHeat0(160, 98);  // "Remove Link"
    EXPECT_EQ(std::vector<int>(m.islinked, m.islinked + 6), (std::vector<int>{0, 0, 1, 1, 0, 0}));
    // Classes 2 and 3 still share the link after class 5 leaves it, so its line stays.
    EXPECT_EQ(m.noflinklines, 1);
}

TEST_F(PageUse, SeparatorDragsMoveSamplesToTheNeighbour)
{
    openstandard();
    Display3& m = master();
    m.SetSelection(1);
    // Links, use and state are set on the neighbours so that the end of the test can show that
    // moving borders leaves them alone.
    m.islinked[0] = m.islinked[2] = 1, m.noflinklines = 1;
    m.isused[0] = 0, m.curstate[2] = 1;
    auto drop = [&](int x) {
        // Worked out again for each drop, because a successful one moves the separator. The left
        // separator of the selected class is grabbed 3 pixels before its start and reports drag
        // kind 8, the right one kind 9.
        const int hx = int(m.classpos[1]) - 3;
        ASSERT_EQ(m.ProcessMouseOkDrag(hx, 120), 1);
        ASSERT_EQ(m.dragkind, 8);
        m.ProcessMouseDrag(hx, 120, x, 120);
        m.ProcessMouseDrop(hx, 120, x, 120);
    };
    // Letting go on sample 0 would start class 1 at sample 0 and leave class 0 without samples, so
    // the border stays at 4.
    drop(int(m.samplepos[0]) + 3);
    EXPECT_EQ(m.begclass[1], 4) << "class 0 would be empty";
    // Letting go on sample 1 is the furthest left that is allowed: class 0 keeps sample 0, and
    // samples 1 to 3 go to class 1.
    drop(int(m.samplepos[1]) + 3);
    EXPECT_EQ(m.begclass[1], 1);
    EXPECT_EQ(m.classpos[1], m.samplepos[1]);
    // The mouse outside the band leaves the border.
    const int hx = int(m.classpos[1]) - 3;
    m.ProcessMouseOkDrag(hx, 120);
    // Sample 3 would be a valid place for the border; it is the height, below vframepos1, that
    // makes this drop count for nothing.
    m.ProcessMouseDrag(hx, 120, int(m.samplepos[3]) + 3, m.vframepos1 + 50);
    m.ProcessMouseDrop(hx, 120, int(m.samplepos[3]) + 3, m.vframepos1 + 50);
    EXPECT_EQ(m.begclass[1], 1);
    // The right separator of class 1 into class 2.
    const int rx = int(m.classpos[2]) + 4;
    ASSERT_EQ(m.ProcessMouseOkDrag(rx, 120), 1);
    EXPECT_EQ(m.dragkind, 9);
    m.ProcessMouseDrag(rx, 120, int(m.samplepos[10]) + 3, 120);
    m.ProcessMouseDrop(rx, 120, int(m.samplepos[10]) + 3, 120);
    // Class 2 started at sample 8, so samples 8 and 9 have gone over to class 1.
    EXPECT_EQ(m.begclass[2], 10);
    EXPECT_EQ(std::vector<int>(m.islinked, m.islinked + 3), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(m.isused[0], 0);
    EXPECT_EQ(m.curstate[2], 1);
    EXPECT_STREQ(m.classname[1], "C1");
}

TEST_F(PageUse, ReorderDropMovesTheSelectedClass)
{
    opensix();
    Display3& m = master();
    // A slot is a gap counted in the order before the move. Gaps 2 and 3 are the two sides of
    // class 2 and change nothing, gap 5 puts it just before class 5, and -1 means no gap was hit.
    struct Case {
        int slot;
        std::vector<int> order;
        bool changed;
    } cases[] = {{2, {0, 1, 2, 3, 4, 5}, false},
                 {3, {0, 1, 2, 3, 4, 5}, false},
                 {0, {2, 0, 1, 3, 4, 5}, true},
                 {5, {0, 1, 3, 4, 2, 5}, true},
                 {-1, {0, 1, 2, 3, 4, 5}, false}};
    for (const Case& c : cases) {
        // Start again from the order 0 to 5; otherwise a case would build on the move made by the
        // one before it.
        m.InitReorder();
        m.reordermode = 1;
        m.canapplyreorder = 0;
        m.SetSelection(2);
        const int x = centre(m, 2), y = m.vframepos0 + 15;
        ASSERT_EQ(m.ProcessMouseOkDrag(x, y), 1);
        ASSERT_EQ(m.dragkind, 11);
        EXPECT_EQ(m.reordergrab, 2);
        // The slot is set by hand instead of by moving the mouse, so the test covers the drop and
        // not the search for the gap under the pointer.
        m.reorderslot = c.slot;
        m.ProcessMouseDrop(x, y, x, y);
        EXPECT_EQ(std::vector<int>(m.classorder, m.classorder + 6), c.order) << c.slot;
        EXPECT_EQ(m.canapplyreorder != 0, c.changed) << c.slot;
    }
    m.reordermode = 0;
}

TEST_F(PageUse, KeysOfTheMaster)
{
    openstandard();
    Display3& m = master();
    m.validgenes = 12;
    m.UpdateCanTrainCanCompute(0);
    m.SetSelection(0);
    // The selection wraps around: left from class 0 goes to the last class, 2, and right from
    // there goes back to 0.
    m.ProcessKeyDown(KEYLEFT, 0, 0, 0);
    EXPECT_EQ(m.selclass, 2);
    m.ProcessKeyDown(KEYRIGHT, 0, 0, 0);
    EXPECT_EQ(m.selclass, 0);

    // Maximise and restore the splitter.
    const int start = m.vframepos1;
    // The first press maximises and the same key again restores the old position. From state 1 the
    // opposite key goes straight to state 2, and restoring from there must still find the position
    // from before the first press.
    m.ProcessKeyDown(KEYDOWN, MODCONTROL, 0, 0);
    EXPECT_EQ(m.maxminstate, 1);
    m.ProcessKeyDown(KEYDOWN, MODCONTROL, 0, 0);
    EXPECT_EQ(m.vframepos1, start);
    m.ProcessKeyDown(KEYDOWN, MODCONTROL, 0, 0);
    m.ProcessKeyDown(KEYUP, MODMETA, 0, 0);
    EXPECT_EQ(m.maxminstate, 2);
    m.ProcessKeyDown(KEYUP, MODCONTROL, 0, 0);
    EXPECT_EQ(m.maxminstate, 0);
    EXPECT_EQ(m.vframepos1, start);

    // States, use and what the run buttons allow.
    EXPECT_TRUE(m.cancompute);
    EXPECT_FALSE(m.cantrain);
    // The state keys act on the selected class, in either letter case. With classes 0 and 1 both
    // set to train, training is allowed; taking class 1 back with N ends that.
    m.ProcessKeyDown('T', 0, 0, 0);
    m.ProcessKeyDown(KEYRIGHT, 0, 0, 0);
    m.ProcessKeyDown('t', 0, 0, 0);
    EXPECT_EQ(m.curstate[0], 1);
    EXPECT_TRUE(m.cantrain);
    m.ProcessKeyDown('N', 0, 0, 0);
    EXPECT_EQ(m.curstate[1], 0);
    EXPECT_FALSE(m.cantrain);
    // Classes 1 and 2 are put out of use one after the other, which leaves class 0 alone and so
    // nothing to compute.
    m.ProcessKeyDown('u', 0, 0, 0);
    m.ProcessKeyDown(KEYRIGHT, 0, 0, 0);
    m.ProcessKeyDown('U', 0, 0, 0);
    EXPECT_EQ(m.isused[1], 0);
    EXPECT_EQ(m.usedcb->state, 0);
    EXPECT_FALSE(m.cancompute);

    // Letters stay out of the gene table; the arrows reach it.
    m.SetGeneSelection(2, 0);
    for (char k : {'A', 'm', 'x'})
        m.ProcessKeyDown(k, 0, 0, 0);
    EXPECT_EQ(m.genestable->selected, 2);
    m.ProcessKeyDown(KEYDOWN, 0, 0, 0);
    EXPECT_EQ(m.genestable->selected, 3);
    // The table's selection and the program-wide selected gene have to move together.
    EXPECT_EQ(inst.selectedgene, 3);
}

TEST_F(PageUse, KeysOfAResultPage)
{
    Display3& r = result3d();
    r.teta2 = 0;
    r.ProcessKeyDown(KEYLEFT, 0, 0, 0);
    // One arrow press turns the view by pi / 16.
    EXPECT_NEAR(r.teta2, -0.19634954f, 1e-7);
    r.ProcessKeyDown(KEYRIGHT, 0, 0, 0);
    r.ProcessKeyDown(KEYRIGHT, 0, 0, 0);
    EXPECT_NEAR(r.teta2, 0.19634954f, 1e-7);
    const int selected = r.selclass;
    r.ProcessKeyDown('T', 0, 0, 0);
    // Training state belongs to the setup on the Master; a result page ignores the key.
    EXPECT_EQ(r.curstate[selected], 0) << "the state keys belong to the Master";

    r.SetDispMode(PageView::Heat, 0);
    const int headh = r.headh;
    // Switching the assigned-class row on makes the header 8 pixels higher, and the second press
    // takes exactly that height back.
    r.ProcessKeyDown('a', 0, 0, 0);
    EXPECT_EQ(r.showassignedcb->state, 1);
    EXPECT_EQ(r.headh, headh + 8);
    r.ProcessKeyDown('A', 0, 0, 0);
    EXPECT_EQ(r.headh, headh);
    r.ProcessKeyDown('M', 0, 0, 0);
    EXPECT_EQ(maincontrol->current, 0);
    EXPECT_EQ(maincontrol->curdisplay, &master());
}

TEST_F(PageUse, RunKeysRefuseWhileAJobRuns)
{
    openstandard();
    JobRecorder jobs;
    Display3& m = master();
    m.validgenes = 12;
    m.curstate[0] = m.curstate[1] = 1;
    m.UpdateCanTrainCanCompute(0);
    ASSERT_TRUE(m.cancompute && m.cantrain);
    // Both run keys and a direct hand-off are tried while the program is busy. None may queue a
    // job, and the three attempts give two messages in all.
    g.SetState(RunState::Initialising);
    m.ProcessKeyDown('C', 0, 0, 0);
    m.ProcessKeyDown('r', 0, 0, 0);
    page(1).PrepareData4Computation(2);
    EXPECT_TRUE(JobRecorder::jobs.empty());
    EXPECT_EQ(g.messages, std::vector<std::string>(2, kCMBusyMessage));
    // A refused run must not use up a result number.
    EXPECT_EQ(maincontrol->computecounter, 0);
    g.SetState(RunState::Waiting);
    m.ProcessKeyDown('R', 0, 0, 0);
    ASSERT_EQ(JobRecorder::jobs.size(), 1u);
    // The job number is the one PrepareData4Computation takes, 3 for train and test, and the job's
    // data is the first free result page.
    EXPECT_EQ(JobRecorder::jobs[0], (std::pair<int, void*>{3, &page(1)}));
}

TEST_F(PageUse, PositionTextCopyAndPaste)
{
    Display3& r = result3d();
    ASSERT_EQ(menu(r, 300, 200), (std::vector<std::string>{"Copy 3D Cube position", "Paste 3D Cube position",
                                                           "Reset 3D Cube parameters", "-", "Save Image Area"}));
    r.HandleRightClickCall(300, 200, 0, 0);
    // The first angle is pi as a float, written with 16 decimals so that reading it back gives the
    // same float. The screen distance, the three axis markers, the centre and the perspective
    // follow the angles.
    EXPECT_EQ(g.clipboard, "KS3DPOSITION 3.1415927410125732 0.0000000000000000 0.0000000000000000 "
                           "600.0000000000000000 0 1 2 0.00 0.00 1.000");

    struct Case {
        std::string text;
        bool taken;
    } cases[] = {
        {"KS3DPOSITION 1.5 0.25 0.5 900 2 0 1 12 -14 0.800", true},  // the cluster window's whole-pixel form
        {"KS3DPOSITION 1.5 0.25 0.5 900 2 0 1 12.00 -14.00", false},
        {"KS3DPOSITION", false},
        {"KS3DPOSITIONS 1.5 0.25 0.5 900 2 0 1 12 -14 0.800", false},
        {"KS3DPOSITION 1.5 0.25 0.5 900 2 0 1 12 -14 0.800" + std::string(220, ' '), false},
    };
    // The refused texts lack the last number, hold the keyword alone, use a longer keyword, or are
    // well formed but padded with 220 spaces.
    for (const Case& c : cases) {
        // Reset first, so that a refused text can be told by the default values still standing, pi
        // and 600.
        r.HandleRightClickCall(300, 200, 0, 2);  // reset
        EXPECT_EQ(r.teta1, 3.1415927f);
        g.clipboard = c.text;
        r.HandleRightClickCall(300, 200, 0, 1);
        // 1.5 has an exact float value, so == is enough to tell whether the text was taken.
        EXPECT_EQ(r.teta1 == 1.5f, c.taken) << c.text;
        if (c.taken) {
            EXPECT_EQ(r.dscreen, 900.0f);
            EXPECT_EQ(std::vector<int>({r.selectx, r.selecty, r.selectz}), (std::vector<int>{2, 0, 1}));
            EXPECT_EQ(r.center3d[0], 12.0f);
            EXPECT_EQ(r.center3d[1], -14.0f);
            EXPECT_FLOAT_EQ(r.center3d[2], 0.8f);
        } else {
            EXPECT_EQ(r.dscreen, 600.0f);
        }
    }
    // An axis with no marker behind it becomes the first marker.
    g.clipboard = "KS3DPOSITION 1 2 3 600 7 1 -3 0 0 1";
    r.HandleRightClickCall(300, 200, 0, 1);
    // There are three markers, so 7 and -3 name none and both become 0, while 1 is kept.
    EXPECT_EQ(std::vector<int>({r.selectx, r.selecty, r.selectz}), (std::vector<int>{0, 1, 0}));
}

TEST_F(PageUse, SampleMenuHidesAndShowsMasterSamples)
{
    openstandard();
    Display3& m = master();
    const int y = m.vframepos0 + 40;
    const int x5 = int(m.samplepos[4]) + 4;
    // The filter is asked before the sample's own visibility: a sample it has removed gets no menu
    // at all.
    maybeused[4] = 0;
    EXPECT_TRUE(menu(m, x5, y).empty()) << "the filter removed the sample";
    maybeused[4] = 1;
    m.ispersonvisible[4] = 0;
    // The menu offers the opposite of the present state, and the names count from 1, so sample 4
    // is S5.
    EXPECT_EQ(menu(m, x5, y), std::vector<std::string>{"Set used S5"});
    m.HandleRightClickCall(x5, y, 0, 0);
    EXPECT_EQ(m.ispersonvisible[4], 1);
    EXPECT_EQ(menu(m, x5, y), std::vector<std::string>{"Set unused S5"});
    // A long name is not cut.
    free(m.tabattribname[4]);
    // The old name is freed and the new one comes from strdup, so the table still holds a string
    // that can be released with free.
    m.tabattribname[4] = strdup(std::string(600, 'n').c_str());
    // "Set unused " is 11 characters, followed by the whole name of 600.
    EXPECT_EQ(menu(m, x5, y)[0].size(), 11u + 600u);
}

TEST_F(PageUse, TableMenuSelectsTheMarkerAndSetsAxes)
{
    Display3& r = result3d();
    BHTable& t = *r.markertable;
    const int liney = t.y + BHTable::kHeader + BHTable::kLine + 5;  // line 1
    const std::vector<std::string> full{"Copy results to Clipboard", "-", "Set as green axis", "Set as blue axis",
                                        "Set as red axis"};
    EXPECT_EQ(menu(r, 100, liney), full);
    // The right click itself selects the line under the mouse, and the gene behind that marker
    // becomes the program-wide selection.
    EXPECT_EQ(t.selected, 1);
    EXPECT_EQ(inst.selectedgene, int(r.marks[1].thegene));
    // An empty part of the table keeps the selection.
    menu(r, 100, t.y + t.h - 4);
    EXPECT_EQ(t.selected, 1);
    // Item numbers count the "-" entry as well: 2 is green for x, 3 blue for y and 4 red for z.
    r.HandleRightClickCall(100, liney, 0, 4);
    EXPECT_EQ(r.selectz, 1);
    t.selected = -1;
    r.HandleRightClickCall(100, liney, 0, 2);
    EXPECT_EQ(r.selectx, 0) << "no selected line, no axis";

    // With principal component axes shown, or with the table listing experiments, a line is no
    // marker to put on an axis, so just the copy item is left.
    r.showpcaaxiscb->state = 1;
    EXPECT_EQ(menu(r, 100, liney), std::vector<std::string>{"Copy results to Clipboard"});
    r.showpcaaxiscb->state = 0;
    r.tablemode = PageTable::Experiments;
    EXPECT_EQ(menu(r, 100, liney), std::vector<std::string>{"Copy results to Clipboard"});
    r.HandleRightClickCall(100, liney, 0, 0);
    EXPECT_EQ(g.clipboard.rfind("Nr.\tExperiment name", 0), 0u);
}

TEST_F(PageUse, HandOffNumbersRunClasses)
{
    // A, B, C, D of three samples; B unused; C and D linked.
    std::vector<std::vector<float>> rows(12, std::vector<float>(12, 0.5f));
    open(rows, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3});
    JobRecorder jobs;
    Display3& m = master();
    m.isused[1] = 0;
    m.islinked[2] = m.islinked[3] = 1, m.noflinklines = 1;
    // A hidden sample keeps its run class but gets -1 in runtrain, as sample 7 shows below.
    m.ispersonvisible[7] = 0;
    m.curstate[0] = 1;
    Display3* p = maincontrol->GetNextFreeTab();
    p->PrepareData4Computation(2);
    // Run classes are numbered without gaps over the classes that take part: A is 0, the unused B
    // gets -1, and the linked C and D share 1.
    EXPECT_EQ(std::vector<int>(p->runclass, p->runclass + 12),
              (std::vector<int>{0, 0, 0, -1, -1, -1, 1, 1, 1, 1, 1, 1}));
    // 1 is a training sample, 0 a test sample and -1 takes no part.
    EXPECT_EQ(std::vector<int>(p->runtrain, p->runtrain + 12),
              (std::vector<int>{1, 1, 1, -1, -1, -1, 0, -1, 0, 0, 0, 0}));
    // The fifth entry lies past the four classes and is -1.
    EXPECT_EQ(std::vector<int>(p->classrunindex, p->classrunindex + 5), (std::vector<int>{0, -1, 1, 1, -1}));
    ASSERT_EQ(JobRecorder::jobs.size(), 1u);
    EXPECT_EQ(JobRecorder::jobs[0], (std::pair<int, void*>{2, p}));

    // A link of unused classes takes no part; its used neighbour goes on.
    p->isused[2] = p->isused[3] = 0;
    p->PrepareData4Computation(3);
    EXPECT_EQ(std::vector<int>(p->classrunindex, p->classrunindex + 4), (std::vector<int>{0, -1, -1, -1}));
    EXPECT_EQ(p->runclass[9], -1);
    EXPECT_EQ(p->runtrain[9], -1);
}

TEST_F(PageUse, PutCrossValidationSummarises)
{
    openstandard();
    setmarkers({{3, {1, -1, -1, -1}, false}, {5, {2, -1, -1, -1}, false}});
    Display3& r = page(1);
    r.CopyHeader(&master());
    r.PrepareDisplay();
    r.SetHeadH();
    const int headh = r.headh;
    std::vector<uint8_t> tags(12, 1);
    // Three samples or groups are left out in three ways: no tag, a class not in use, and a hidden
    // sample.
    tags[2] = 0;
    r.isused[2] = 0;       // samples 8 to 11
    r.ispersonvisible[5] = 0;
    std::vector<double> values(12, -0.5);
    r.PutCrossValidation(tags.data(), values.data(), nullptr, 2, 0.9, 1, 5, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0);
    // The range takes in zero even when no value reaches it, so all values at -0.5 give -0.5 to 0
    // and all at 0.25 give 0 to 0.25.
    EXPECT_EQ(r.maxvalidation, 0.0f);
    EXPECT_EQ(r.minvalidation, -0.5f);
    // Despite its name the field holds the sum over the counted samples, here -3.0, and not their
    // mean.
    EXPECT_FLOAT_EQ(r.avgvalidation, -0.5f * 6) << "used, visible, tagged: samples 0, 1, 3, 4, 6, 7";
    EXPECT_EQ(r.headh, headh + 10);
    EXPECT_EQ(r.geneclass[3], 1);
    EXPECT_EQ(r.geneclass[5], 2);
    EXPECT_EQ(r.iscomputed, 1);
    values.assign(12, 0.25);
    r.PutCrossValidation(tags.data(), values.data(), nullptr, 2, 0.9, 1, 5, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(r.minvalidation, 0.0f);
    EXPECT_EQ(r.maxvalidation, 0.25f);
    EXPECT_EQ(r.headh, headh + 10) << "the validation line is added once";
    // Without tags the call changes nothing: the task and quality passed here, 3 and 0.1, do not
    // replace 2 and 0.9.
    r.PutCrossValidation(nullptr, values.data(), nullptr, 3, 0.1, 1, 5, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(r.tcTask, 2);
    EXPECT_EQ(r.quality, 0.9);
}

// The desktop's path from the key to the result tab, the job run in place.
class PageRun : public PageUse {
protected:
    // The job runs inside the call that starts it, so a test can look at the result as soon as
    // ProcessKeyDown returns.
    InPlaceRuns runs{inst};

    // Raw intensities of two classes of five samples, each high in half the genes.
    void openraw(const std::vector<std::string>& classes = {"A", "A", "A", "A", "A", "B", "B", "B", "B", "B"})
    {
        loadraw(classes);
        // The new control simply replaces the pointer, so a test that calls openraw twice has to
        // delete the old one in between.
        maincontrol = new BHMainControl(0, 10, 0, 0, 800, 600, &inst, nullptr);
        master().cmindi = &indi;
        master().ExtractClassInfo(att2class);
        master().CorrectMayBeUsedSample();
    }
};

TEST_F(PageRun, CrossValidationOpensAResultTabAsTheHeadlessRunDoes)
{
    openraw();
    Display3& m = master();
    ASSERT_TRUE(m.cancompute) << m.validgenes;
    m.ProcessKeyDown('C', 0, 0, 0);
    ASSERT_EQ(maincontrol->curnbroftab, 2);
    EXPECT_EQ(maincontrol->current, 1);
    EXPECT_EQ(maincontrol->names[1], "Result 1");
    Display3& r = page(1);
    ASSERT_TRUE(r.iscomputed);
    ASSERT_GT(r.nbrmarks, 0);
    // Copies of what the page shows, taken before the second run so that nothing it does can reach
    // them.
    std::vector<uint32_t> shown;
    for (int i = 0; i < r.nbrmarks; ++i)
        shown.push_back(r.marks[i].thegene);
    std::vector<int> assigned(r.assignedclass, r.assignedclass + 10);
    std::vector<double> strengths(r.validationval, r.validationval + 10);
    std::vector<int> tags(r.validationtag, r.validationtag + 10);

    // The same run on a page of its own, without the window's hand-off.
    Display3& plain = page(5);
    plain.CopyHeader(&m);
    // The run classes are written by hand, five samples in each, and no sample is marked for
    // training. This stands in for what the hand-off would have filled in.
    for (int s = 0; s < 10; ++s)
        plain.runclass[s] = s < 5 ? 0 : 1, plain.runtrain[s] = 0;
    ASSERT_EQ(inst.threadcall(2, &plain), 1);
    std::vector<uint32_t> headless;
    for (uint32_t i = 0; i < nbrmarkers; ++i)
        headless.push_back(markers[i].thegene);
    // Sorted on both sides, since it is the set of genes that has to agree and not the order in
    // which the page lists them.
    std::sort(shown.begin(), shown.end());
    std::sort(headless.begin(), headless.end());
    EXPECT_EQ(shown, headless);
    for (int s = 0; s < 10; ++s) {
        EXPECT_EQ(assigned[size_t(s)], int(thcallenddata.winners[s])) << s;
        EXPECT_EQ(strengths[size_t(s)], thcallenddata.strengths[s]) << s;
        EXPECT_EQ(tags[size_t(s)], int(thcallenddata.success[s])) << s;
    }

    // Red crosses over exactly the misclassified samples.
    struct Lines : GrServices {
        // Takes the place of the drawing services while this object lives; the destructor unhooks
        // it, so no pointer to a dead local is left.
        Lines() { setgrservices(this); }
        ~Lines() override { setgrservices(nullptr); }
        void AntiLine(Image16&, const GrRect&, int x1, int, int x2, int, int, GrColor) override
        {
            // Both strokes of a cross have the same middle, so one cross shows up as the same x
            // twice.
            centres.push_back((x1 + x2) / 2);
        }
        std::vector<int> centres;
    } lines;
    r.showassignedcb->state = 0;
    // Tag 0 means misclassified. Sample 3 alone gets it, whatever the run decided, so one cross is
    // expected, at the middle of its column.
    for (int s = 0; s < 10; ++s)
        r.validationtag[s] = s == 3 ? 0 : 1;
    r.DisplayHeat0(-1, -1);
    g.win(0).FlushBuffer();
    const int c3 = int((r.samplepos[3] + r.samplepos[4]) / 2);
    EXPECT_EQ(lines.centres, std::vector<int>(2, c3));
}

TEST_F(PageRun, CancelledEditorCountsNoTab)
{
    openraw();
    // 2 stands for leaving the parameter editor with cancel and 1 for accepting it.
    g.editparamsresult = 2;
    master().ProcessKeyDown('c', 0, 0, 0);
    EXPECT_EQ(maincontrol->curnbroftab, 1);
    EXPECT_FALSE(page(1).iscomputed);
    EXPECT_EQ(maincontrol->curdisplay, &master());
    g.editparamsresult = 1;
    master().ProcessKeyDown('c', 0, 0, 0);
    EXPECT_EQ(maincontrol->curnbroftab, 2);
    // The cancelled attempt has used up number 1, though its page was free to be taken again.
    EXPECT_EQ(maincontrol->names[1], "Result 2");
    EXPECT_TRUE(page(1).iscomputed);
}

TEST_F(PageRun, FailedRunOpensNoTab)
{
    openraw();
    // One class left: the worker refuses and hands nothing over.
    master().isused[1] = 0;
    master().validgenes = 200;
    // Forced on, because with a single class the Master would not allow the run and the worker's
    // own refusal would not be reached.
    master().cancompute = 1;
    master().ProcessKeyDown('C', 0, 0, 0);
    EXPECT_EQ(maincontrol->curnbroftab, 1);
    EXPECT_FALSE(page(1).iscomputed);
    // The reason, then what to do about it.
    const std::string want = "Can't compute on a single class.\n" + singleclassadvice(master().classname[0]);
    EXPECT_NE(std::find(g.messages.begin(), g.messages.end(), want), g.messages.end()) << want;
}

// Every class a single sample (names read with the sample before the class):
// the run is refused with the reason the command line gives too.
TEST_F(PageRun, ClassesOfOneSampleAreRefused)
{
    openraw({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"});
    // The gene count and the permission are set by hand here as well, so that the key gets as far
    // as the worker's check.
    master().validgenes = 200;
    master().cancompute = 1;
    master().ProcessKeyDown('C', 0, 0, 0);
    EXPECT_EQ(maincontrol->curnbroftab, 1);
    EXPECT_FALSE(page(1).iscomputed);
    EXPECT_NE(std::find(g.messages.begin(), g.messages.end(),
                        "Every class holds one experiment: the class is the part of an experiment's name before the "
                        "first '|'."),
              g.messages.end());
}

// A validation stopped part way has no best so far: no tab opens, and the
// log says how far it went.
TEST_F(PageRun, AStoppedValidationOpensNoTab)
{
    const struct {
        char key, flag;
        int at;
        const char* says;
    } cases[] = {
        {'C', 1, 4, "Validation interrupted after 4 of 10 samples.\n"},
        // Samples 2, 3 and 4 of the six test samples were judged.
        {'R', 0, 6, "Validation interrupted after 3 of 6 samples.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        openraw();
        Display3& m = master();
        if (c.key == 'R') {
            // The new class is put right after the one that is split, so B has moved to index 2 by
            // the second call.
            m.SplitClass(0);
            m.SplitClass(2);
            m.curstate[0] = m.curstate[2] = 1;
            m.islinked[0] = m.islinked[1] = 1;
            m.islinked[2] = m.islinked[3] = 2;
            m.noflinklines = 2;
            m.UpdateCanTrainCanCompute(0);
            g.yes = 0;  // no cross-validation of the training set
        }
        g.logged.clear();
        // stopflag chooses how the run is stopped and stopat at which point; both must be set
        // before the key, which runs the job to its end.
        g.stopflag = c.flag;
        g.stopat = c.at;
        m.ProcessKeyDown(c.key, 0, 0, 0);
        g.stopat = 0;
        g.yes = 1;
        // These flags are global and would stop the next case's run too if they were left set.
        abortrequested = algoisstopping = faststoprequested = 0;
        std::string log;
        // The log arrives in pieces, so it is joined before a whole sentence is looked for.
        for (const auto& [attribute, text] : g.logged)
            log += text;
        EXPECT_EQ(maincontrol->curnbroftab, 1);
        EXPECT_FALSE(page(1).iscomputed);
        EXPECT_NE(log.find(c.says), std::string::npos) << log;
        EXPECT_EQ(log.find("Cross-validation precision"), std::string::npos) << log;
        // openraw makes a new control for the next case, so this one is released here and the
        // pointer cleared.
        delete maincontrol;
        maincontrol = nullptr;
    }
}

TEST_F(PageRun, TrainAndTestJudgesTheTestSamples)
{
    // A and B train; the test classes C and D, linked to them, are judged.
    openraw();
    Display3& m = master();
    m.SplitClass(0);
    m.SplitClass(2);  // classes A, Split(A), B, Split(B)
    ASSERT_EQ(m.nbrclass, 4);
    m.curstate[0] = m.curstate[2] = 1;
    // A link joins a training class and its test class into one run class, so there are two run
    // classes, 0 for A and 1 for B.
    m.islinked[0] = m.islinked[1] = 1;
    m.islinked[2] = m.islinked[3] = 2;
    m.noflinklines = 2;
    m.UpdateCanTrainCanCompute(0);
    ASSERT_TRUE(m.cantrain);
    m.ProcessKeyDown('R', 0, 0, 0);
    Display3& r = page(1);
    ASSERT_TRUE(r.iscomputed);
    EXPECT_EQ(r.tcTask, 3);
    // Test samples 2, 3, 4 and 7, 8, 9 are judged against their run class.
    for (int s : {2, 3, 4})
        EXPECT_EQ(r.assignedclass[s], 0) << s;
    for (int s : {7, 8, 9})
        EXPECT_EQ(r.assignedclass[s], 1) << s;
}

} // namespace
