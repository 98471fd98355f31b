// The event pump for long computations and the idle pass of the main task.
#include "graphics/graphwindows.h"
#include "graphics/table.h"
#include "shellfixture.h"

namespace {

// Drives the idle pass by hand: a test sets the fake clock and calls SpendTime through idleat, so
// limits can be checked to the exact tick without waiting.
struct IdleTest : GraphShellTest {
    void SetUp() override
    {
        GraphShellTest::SetUp();
        loop.useidle = false;
        // The update check start-up asks for ends first: what its task posts
        // (the log's flush, the commands' state) would be counted, whenever
        // it comes.
        ASSERT_TRUE(loop.runUntil([&] { return shell->checkupdateok == 1 && shell->cgistatus == 0; }));
        // What start-up posted runs first, so the tests count their own passes.
        while (loop.pumpOnce()) {
        }
    }
    // One idle pass at the given tick.
    void idleat(uint32_t tick)
    {
        clock.now = tick;
        shell->SpendTime();
    }
    FakeClock clock;
};

TEST_F(IdleTest, PerformEventPumpsAtMostEvery15TicksUnlessForced)
{
    clock.now = 5000;
    // The last pump lies 1000 ticks back, so the first call is due. It moves the mark to 5000:
    // 5015 is 15 ticks later and still too early, 5016 is 16 and pumps.
    shell->lasttickevent = 4000;
    const int start = loop.pumps;
    shell->PerformEvent(0);
    EXPECT_EQ(loop.pumps, start + 1);
    clock.now = 5015;
    shell->PerformEvent(0);
    EXPECT_EQ(loop.pumps, start + 1);
    clock.now = 5016;
    shell->PerformEvent(0);
    EXPECT_EQ(loop.pumps, start + 2);
    // Forced: every call, at most 10 passes while events keep coming.
    loop.pendingevents = 50;
    // The clock stays at 5016, so the interval alone would block both calls. With 50 events
    // waiting, the first call takes the count from 2 to 12 and the second to 22.
    shell->PerformEvent(1);
    EXPECT_EQ(loop.pumps, start + 12);
    shell->PerformEvent(1);
    EXPECT_EQ(loop.pumps, start + 22);
}

TEST_F(IdleTest, PerformEventDoesNothingOnAWorkerOrWhenNested)
{
    const int start = loop.pumps;
    std::thread worker([&] {
        shell->PerformEvent(1);
        shell->PerformEvent(0);
    });
    worker.join();
    EXPECT_EQ(loop.pumps, start);
    // An event handled inside the pump that pumps again does not pump.
    int inner = -1;
    // inner starts at -1 and becomes 0 only if the posted event ran and its own PerformEvent added
    // no pump, so an event that never ran fails the test too.
    loop.post([&] {
        const int before = loop.pumps;
        shell->PerformEvent(1);
        inner = loop.pumps - before;
    });
    shell->PerformEvent(1);
    EXPECT_EQ(inner, 0);
}

TEST_F(IdleTest, TitleFollowsANewGenerationOnly)
{
    shell->shortfilename = "golub.csv";
    shell->HandleCallback(0, 5, 3);
    idleat(2000);
    EXPECT_EQ(windows[0]->title, "Kestrivale [Clustering golub.csv] Age 3 Gen 5");
    // The second argument is the generation and the third the age. Here just the age changes, from
    // 3 to 4, and the title keeps Age 3 until generation 6 arrives.
    shell->HandleCallback(0, 5, 4);
    idleat(2001);
    EXPECT_EQ(windows[0]->title, "Kestrivale [Clustering golub.csv] Age 3 Gen 5");
    shell->HandleCallback(0, 6, 0);
    idleat(2002);
    EXPECT_EQ(windows[0]->title, "Kestrivale [Clustering golub.csv] Age 0 Gen 6");
}

TEST_F(IdleTest, EngineIdleTimeEvery30TicksWhileGraphsLiveKeepingDevices)
{
    idleat(5000);
    EXPECT_EQ(engine.idlecalls, 0);
    shell->ggaloaded = 1;
    // The interval must be exceeded, not just reached: 5030 is 30 ticks after this mark, 5031 is
    // 31 and calls the engine. The mark then moves on, so 5040, 9 ticks later, is too soon.
    shell->lastclickspendtime = 5000;
    idleat(5030);
    EXPECT_EQ(engine.idlecalls, 0);
    shell->SetSecondaryPort(3);
    engine.idledevice = 7;
    idleat(5031);
    EXPECT_EQ(engine.idlecalls, 1);
    EXPECT_EQ(shell->GetGrDevice(), 3);
    idleat(5040);
    EXPECT_EQ(engine.idlecalls, 1);
}

TEST_F(IdleTest, DialogOpenSkipsHintsAndIdleTimeButServesTheSlot)
{
    shell->ggaloaded = 1;
    shell->curdlgwindow = 1;
    shell->mustshowalgoendbox = 1;
    idleat(9000);
    EXPECT_EQ(engine.idlecalls, 0);
    EXPECT_EQ(shell->algoendboxes, 0);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        shell->SetState(RunState::DataLoaded);
        done = true;
    });
    // The pass must come after the worker has filled the slot. An earlier pass would find it
    // empty, and the join below could then wait for a request nobody serves.
    while (shell->synccallparam == 0)
        std::this_thread::yield();
    idleat(9001);
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(shell->runstate, RunState::DataLoaded);
}

struct PressTest : IdleTest {
    void SetUp() override
    {
        IdleTest::SetUp();
        shell->ggaloaded = 1;
        w = windows[2];
        w->mousex = 10, w->mousey = 10;
        input.button = true;
        // Set before BeginPress because the press is timed from here: a test's tick less 100 is
        // the age of the press.
        clock.now = 100;
        shell->BeginPress(2, 10, 10);
    }
    void moveto(int x, int y, uint32_t tick)
    {
        w->mousex = x, w->mousey = y;
        idleat(tick);
    }
    FakeSecWin* w = nullptr;
};

// The keys held come from the keyboard through the application object: a
// click on a table's line with Shift down extends the selection to it.
TEST_F(IdleTest, AShiftClickOnATableSelectsTheRangeUpToIt)
{
    BHTable table(1, 10, 10, 300, 200);
    table.SetNofLines(20);
    const auto line = [](int n) { return 10 + 16 + 14 * n + 7; };
    input.mods = 0;
    table.CheckClickOnTable(50, line(2), nullptr);
    input.mods = kvp::KeyShift;
    table.CheckClickOnTable(50, line(6), nullptr);
    input.mods = 0;
    EXPECT_EQ(table.range, 1);
    EXPECT_EQ(table.selected, 2);
    EXPECT_EQ(table.selcount, 5);
}

TEST_F(PressTest, DragThenDropOnRelease)
{
    EXPECT_EQ(shell->idletype, 1);
    EXPECT_EQ(loop.sleep, 2u);
    moveto(20, 20, 102);  // past the drag threshold: the drag starts
    EXPECT_EQ(shell->iamdraging, 1);
    EXPECT_TRUE(engine.drags.empty());
    moveto(21, 20, 104);  // one pixel: not sent
    EXPECT_TRUE(engine.drags.empty());
    moveto(30, 25, 106);
    ASSERT_EQ(engine.drags.size(), 1u);
    EXPECT_EQ(engine.drags[0].x, 30);
    input.button = false;
    // Tick 120 is 20 after the press, late enough for a drop, which gets the release point 31
    // rather than the last dragged 30.
    moveto(31, 26, 120);
    ASSERT_EQ(engine.drops.size(), 1u);
    EXPECT_EQ(engine.drops[0].x, 31);
    EXPECT_EQ(shell->idletype, 0);
    EXPECT_EQ(shell->iamdraging, 0);
    EXPECT_EQ(loop.sleep, 20u);
}

TEST_F(PressTest, ReleaseWithin5TicksSendsNoDrop)
{
    moveto(20, 20, 101);
    EXPECT_EQ(shell->iamdraging, 1);
    input.button = false;
    // 4 ticks after the press and 3 after the drag began: the press ends, but the engine gets no
    // drop.
    moveto(20, 20, 104);
    EXPECT_TRUE(engine.drops.empty());
    EXPECT_EQ(shell->idletype, 0);
}

TEST_F(PressTest, RefusedDragEndsThePressAtOnce)
{
    engine.allowdrag = false;
    moveto(20, 20, 102);
    EXPECT_EQ(shell->idletype, 0);
    EXPECT_EQ(shell->iamdraging, 0);
    input.button = false;
    moveto(20, 20, 120);
    EXPECT_TRUE(engine.drops.empty());
}

TEST_F(PressTest, HeldPressRepeatsOnlyWhenTheEngineAskedForIt)
{
    idleat(140);
    EXPECT_TRUE(engine.presses.empty());
    w->repeat = true;
    // At 60 ticks a second, 125 is 25 ticks after the press, short of the 30 needed; 140 is past
    // them. The repeat clears the flag, so the pass at 150 sends nothing more.
    idleat(125);  // not yet half a second
    EXPECT_TRUE(engine.presses.empty());
    idleat(140);
    ASSERT_EQ(engine.presses.size(), 1u);
    EXPECT_EQ(engine.presses[0].window, 2);
    EXPECT_FALSE(w->repeat);
    idleat(150);
    EXPECT_EQ(engine.presses.size(), 1u);
}

TEST_F(IdleTest, HoverHintShowsAfterRestAndGoesAfterItsLinesPlusThreeSeconds)
{
    shell->firsttimetoshowwin = 0;
    shell->ggaloaded = 1;
    engine.hinttext = "Gene 12\nCluster 3\n";
    FakeSecWin* w = windows[4];
    w->mousex = 50, w->mousey = 40;
    clock.now = 1000;
    shell->MouseMovedOver(4, 50, 40, true);
    // The mouse must rest for more than 60 ticks, so 1061 is the first tick that asks. The hint
    // then lasts 240 ticks, 180 for the three seconds and 60 for its two lines: still there at
    // 1300, gone at 1301.
    idleat(1060);
    EXPECT_EQ(engine.hintasks, 0);
    idleat(1061);
    EXPECT_EQ(engine.hintasks, 1);
    EXPECT_EQ(shell->HoverHintLines(4), (std::vector<std::string>{"Gene 12", "Cluster 3"}));
    idleat(1300);
    EXPECT_EQ(shell->HoverHintLines(4).size(), 2u);
    idleat(1301);
    EXPECT_TRUE(shell->HoverHintLines(4).empty());

    // A move removes it at once.
    shell->MouseMovedOver(4, 50, 40, true);
    idleat(1400);
    ASSERT_EQ(shell->HoverHintLines(4).size(), 2u);
    w->mousex = 52;
    shell->MouseMovedOver(4, 52, 40, true);
    idleat(1401);
    EXPECT_TRUE(shell->HoverHintLines(4).empty());
}

TEST_F(IdleTest, NoHoverIsStoredOverABackWindowNorBeforeAnInstanceIsPrepared)
{
    shell->firsttimetoshowwin = 0;
    engine.hinttext = "Gene 12";
    windows[4]->mousex = 50, windows[4]->mousey = 40;
    clock.now = 1000;
    // Each pair fails one condition alone, no instance loaded or a window behind, so neither check
    // can hide behind the other.
    for (const auto& [loaded, front] : {std::pair{0, true}, std::pair{1, false}}) {
        shell->ggaloaded = char(loaded);
        shell->MouseMovedOver(4, 50, 40, front);
        idleat(1100);
        EXPECT_EQ(engine.hintasks, 0) << loaded << front;
        EXPECT_EQ(shell->mousemovelastwin, -1);
    }
    shell->ggaloaded = 1;
    shell->MouseMovedOver(4, 50, 40, true);
    EXPECT_EQ(shell->mousemovelastwin, 4);
}

TEST_F(IdleTest, HoverHintKeepsAtMost48Lines)
{
    shell->firsttimetoshowwin = 0;
    shell->ggaloaded = 1;
    for (int i = 0; i < 60; ++i)
        engine.hinttext += "line\n";
    windows[1]->mousex = 5, windows[1]->mousey = 5;
    clock.now = 0;
    shell->MouseMovedOver(1, 5, 5, true);
    idleat(100);
    EXPECT_EQ(shell->HoverHintLines(1).size(), 48u);
}

} // namespace

namespace {

TEST_F(GraphShellTest, WindowCommandsReachTheGraphWindowsAndTheEngine)
{
    windows[2]->visible = false;
    shell->obeyCommand(1113);
    EXPECT_TRUE(windows[2]->visible);
    // This is a reference to shared state, hence the reset of poplastpane at the end. Command 1503
    // takes its point from here.
    GrPopupState& popup = grpopupstate();
    popup.poplastpane = 4, popup.lastpopx = 120, popup.lastpopy = 80;
    shell->obeyCommand(1503);
    ASSERT_EQ(engine.options.size(), 1u);
    EXPECT_EQ(engine.options[0].x, 120);
    EXPECT_EQ(engine.options[0].window, 403);
    popup.poplastpane = -1;
}

} // namespace
