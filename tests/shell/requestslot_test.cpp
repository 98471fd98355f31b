// The request slot: every code posted from a worker is performed on the main
// task while the poster waits on its family's semaphore.
#include "shellfixture.h"

namespace {

// Runs each kind of posted request once from a worker and looks at the outcome from the main task.
// GoogleTest calls SetUp and the test body on one thread, so the id stored there stands for the
// main task in every later comparison.
struct SlotTest : GraphShellTest {
    void SetUp() override
    {
        GraphShellTest::SetUp();
        mainthread = std::this_thread::get_id();
    }
    // No family holds a signal nobody took.
    void expectnoleftover()
    {
        // One code stands for each of the nine families, since codes of a family share a
        // semaphore: 8 also covers 9, 10 and 12. A signal left behind would let the next poster of
        // that family go on before its request was served. A successful try_acquire also takes the
        // signal away.
        for (int code : {1, 3, 5, 6, 7, 8, 11, 13, 14})
            EXPECT_FALSE(shell->semaphore(code).try_acquire()) << "family of code " << code;
    }
    std::thread::id mainthread;
};

TEST(RequestFamilies, CodesShareTheSemaphoreOfTheirFamily)
{
    // Codes outside the families, here 0, 2, 4 and 21, must give -1. The other tests rely on 0 as
    // the value of an empty slot.
    const struct {
        int code;
        int family;
    } table[] = {
        {1, FamParam},      {3, FamGraph},      {5, FamMMI},        {6, FamState},     {19, FamState},
        {7, FamPop},        {8, FamDialog},     {9, FamDialog},     {10, FamDialog},   {12, FamDialog},
        {11, FamAlloc},     {20, FamAlloc},     {13, FamCallback},  {14, FamMainChoice}, {15, FamMainChoice},
        {16, FamMainChoice}, {17, FamMainChoice}, {18, FamMainChoice}, {2, -1}, {4, -1}, {0, -1}, {21, -1},
    };
    for (const auto& row : table)
        EXPECT_EQ(requestfamily(row.code), row.family) << "code " << row.code;
}

TEST_F(SlotTest, EveryCodeIsServedOnTheMainTask)
{
    char* labels[] = {nullptr};
    char item0[] = "Choose", item1[] = "", item2[] = "first", item3[] = "second";
    // The list ends at its null pointer, so an empty string such as item1 is still an entry.
    char* list[] = {item0, item1, item2, item3, nullptr};
    // These scripted answers must be set before the rows run. They come back to the worker as 1
    // from ShowYesNo, "typed" from ShowGetText and 1 from ShowMenus.
    dialogs.yes = true;
    dialogs.textanswer = "typed";
    dialogs.itemanswer = 1;
    // Only the address matters: the pointer cast from it must never be followed, because no dialog
    // window lives there.
    int dialogobject = 0;  // the fakes never look into it
    auto* dialog = reinterpret_cast<GADialogWindow*>(&dialogobject);

    // Expectations inside post test what the blocked worker gets back, those inside check what the
    // main task left behind. The fake engine's answers carry the argument: 4 returns as 104 from a
    // display request, 5 as 205 from a synchronize call.
    const struct Row {
        int code;
        std::function<void()> post;                // runs on the worker
        std::function<void()> check;               // runs on the main task afterwards
    } table[] = {
        {1, [&] { EXPECT_EQ(shell->ShowEditParams("Run parameters", 0, labels, labels, labels, 1, nullptr, nullptr, nullptr, nullptr), 3); },
         [&] { EXPECT_EQ(shell->paramtitle, "Run parameters"); }},
        {3, [&] { EXPECT_EQ(shell->GraphDisplayRequest(nullptr, 4, 1), 104); },
         [&] { EXPECT_EQ(engine.displaythread, mainthread); }},
        {5, [&] { shell->EndOfPrepareInstance(); },
         [&] { EXPECT_EQ(engine.mmiflag, 1); EXPECT_EQ(engine.mmithread, mainthread); EXPECT_EQ(shell->ggaloaded, 1); }},
        {6, [&] { shell->SetState(RunState::DataLoaded); }, [&] { EXPECT_EQ(shell->runstate, RunState::DataLoaded); }},
        {7, [&] { shell->HandlePopInit(1, 16); }, [&] { EXPECT_EQ(shell->firsttimetoshowwin, 0); }},
        {8, [&] { shell->ShowMessage("Hello", "Interface/Help.htm"); },
         [&] {
             // ASSERT leaves only this lambda, not the whole test. It keeps back() from being
             // called on an empty list.
             ASSERT_FALSE(dialogs.asked.empty());
             EXPECT_EQ(dialogs.asked.back().kind, "message");
             EXPECT_EQ(dialogs.asked.back().extra, "Interface/Help.htm");
             EXPECT_EQ(dialogs.asked.back().thread, mainthread);
         }},
        {9, [&] { EXPECT_EQ(shell->ShowYesNo("Sure?", nullptr), 1); },
         [&] { EXPECT_EQ(dialogs.asked.back().kind, "yesno"); EXPECT_EQ(dialogs.asked.back().thread, mainthread); }},
        {10, [&] { EXPECT_EQ(shell->ShowGetText("Name?", "initial"), "typed"); },
         [&] {
             // The default text stays with the worker: the prompt starts empty.
             EXPECT_EQ(dialogs.asked.back().kind, "text");
             EXPECT_EQ(dialogs.asked.back().extra, "");
             EXPECT_EQ(dialogs.asked.back().thread, mainthread);
         }},
        {11, [&] { shell->RequestAllocateWH(2, 300, 200); },
         [&] { EXPECT_EQ(windows[2]->allocw, 300); EXPECT_EQ(windows[2]->allocthread, mainthread); }},
        {12, [&] { EXPECT_EQ(shell->ShowMenus(list), 1); }, [&] { EXPECT_EQ(dialogs.asked.back().kind, "menu"); }},
        {14, [&] { EXPECT_EQ(shell->ShowClusteringBox(1), 7); }, [&] { EXPECT_EQ(shell->servedwhat.back(), "choice"); }},
        {15, [&] { EXPECT_EQ(shell->CreateDialogRequest(dialog), 10); }, [&] { EXPECT_EQ(shell->servedwhat.back(), "create"); }},
        {16, [&] { EXPECT_EQ(shell->ShowDialogRequest(dialog), 1); }, [&] { EXPECT_EQ(shell->servedwhat.back(), "show"); }},
        {17, [&] { shell->FreeDialogRequest(dialog); }, [&] { EXPECT_EQ(shell->servedwhat.back(), "free"); }},
        {18, [&] { EXPECT_EQ(shell->GrSynchronizeCall(nullptr, 5, nullptr), 205); },
         [&] { EXPECT_EQ(engine.syncthread, mainthread); }},
        {19, [&] { shell->AddOneRecentMenu("/data/leukemia.csv"); },
         [&] { ASSERT_FALSE(shell->recentmenus.empty()); EXPECT_EQ(shell->recentmenus[0], "/data/leukemia.csv"); }},
        {20, [&] { shell->RequestWinTitle(3, "Kestrivale [x] Age 1 Gen 2"); },
         [&] { EXPECT_EQ(windows[3]->title, "Kestrivale [x] Age 1 Gen 2"); EXPECT_EQ(windows[3]->titlethread, mainthread); }},
    };
    // All rows share one shell and one set of fakes, so the checks look at the newest record with
    // back().
    for (const Row& row : table) {
        // GoogleTest keeps traces per thread: the code is printed with failures of check, not with
        // those raised on the worker.
        SCOPED_TRACE(row.code);
        onworker(row.post);
        row.check();
        for (const auto& t : shell->servedthreads)
            EXPECT_EQ(t, mainthread);
        // A served request must leave the slot empty, or the next row would find it taken.
        EXPECT_EQ(shell->synccallparam, 0);
        expectnoleftover();
    }
}

TEST_F(SlotTest, ThePosterWaitsUntilTheMainTaskServes)
{
    // With idle passes off, only the call queued by the poster can serve the request.
    loop.useidle = false;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The worker sets done after SetState returns, so a true value means the poster has been
        // released.
        shell->SetState(RunState::DataLoaded);
        done = true;
    });
    // Nothing runs the main task yet: the worker stays blocked with its code in the slot.
    EXPECT_TRUE(kvtest::waitforevent([&] { return shell->synccallparam != 0; },
                                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
    // A poster that failed to wait would have time to set done during this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(done);
    EXPECT_EQ(shell->synccallparam, 6);
    // The state is still the old one because the poster only leaves code 6 in the slot; the change
    // itself belongs to the main task.
    EXPECT_NE(shell->runstate, RunState::DataLoaded);
    // The wake-up call queued by the poster serves it.
    EXPECT_TRUE(loop.runUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(shell->runstate, RunState::DataLoaded);
}

TEST_F(SlotTest, ARequestWaitsWhileAGraphWindowPressIsFollowed)
{
    // The button must be down before BeginPress, so that the following passes see a press still
    // going on.
    input.button = true;
    shell->BeginPress(0, 10, 10);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        shell->SetState(RunState::DataLoaded);
        done = true;
    });
    // However slow the worker is to post, the loop keeps its request waiting.
    EXPECT_TRUE(loop.runUntil([&] { return shell->synccallparam != 0; }));
    // The condition never holds, so the loop runs up to its limit of 60 and has every chance to
    // serve the request too early.
    loop.runUntil([] { return false; }, 60);
    EXPECT_FALSE(done);
    EXPECT_EQ(shell->synccallparam, 6);
    // Release: the press ends on the next idle pass and the request is served.
    input.button = false;
    EXPECT_TRUE(loop.runUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(shell->idletype, 0);
    EXPECT_EQ(shell->runstate, RunState::DataLoaded);
}

TEST_F(SlotTest, AnAuxiliaryJobRunsOnItsTaskAndEndsOnTheMainTask)
{
    int data = 5;
    shell->RunThreadCall(0, 42, &data);
    EXPECT_TRUE(shell->IsRunning());
    // Both conditions are needed: the end code shows that the engine's closing step ran, the zero
    // status that the shell has finished with the job.
    ASSERT_TRUE(loop.runUntil([&] { return engine.jobendcode == 42 && shell->callthstatus == 0; }));
    EXPECT_EQ(engine.jobcode, 42);
    // The job gets the caller's own pointer, not a copy, so data has to live until the job has
    // ended.
    EXPECT_EQ(engine.jobdata, &data);
    EXPECT_NE(engine.jobthread, mainthread);
    EXPECT_EQ(engine.jobendthread, mainthread);
    EXPECT_EQ(shell->servedwhat.back(), "stopthreadbox");
    EXPECT_FALSE(shell->IsRunning());
}

TEST_F(SlotTest, OnTheMainTaskTheOperationsRunAtOnce)
{
    // No loop runs here and no worker exists. A call that posted and waited would block the very
    // thread that has to serve it, so the results 101 and 202 must come straight back.
    EXPECT_EQ(shell->GraphDisplayRequest(nullptr, 1, 0), 101);
    EXPECT_EQ(shell->GrSynchronizeCall(nullptr, 2, nullptr), 202);
    shell->EndOfPrepareInstance();
    // On the main task the engine's display is not reset; the user is told instead.
    EXPECT_EQ(engine.mmiflag, -1);
    ASSERT_FALSE(dialogs.asked.empty());
    EXPECT_EQ(dialogs.asked.back().text, "Back in Main Thread");
    EXPECT_EQ(shell->synccallparam, 0);
}

} // namespace
