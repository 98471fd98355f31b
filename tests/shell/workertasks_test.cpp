// The GA worker task: opening data, running, aborting and the user function,
// seen through the run states it sets and the engine calls it makes.
#include "shell/enginecalls.h"
#include "shellfixture.h"

namespace {

struct TaskTest : ShellTest {
    void SetUp() override
    {
        ShellTest::SetUp();
        start();
        shell->states.clear();
    }
    // Starts a run that the engine holds until it is stopped.
    bool startheldrun()
    {
        engine.holdrun = true;
        shell->SetState(RunState::DataLoaded);
        shell->RunGGA();
        return loop.runUntil([&] { return engine.isrunning() && shell->runstate == RunState::Running; });
    }
};

TEST_F(TaskTest, OpeningEndsInTheStateOfWhatWasRead)
{
    const struct {
        int readresult;
        std::vector<int> states;
        bool recent;
        bool canceled;
    } table[] = {
        {1, {1, 2}, true, false},    // a project with its solution
        {-1, {1, 7}, true, false},   // data only
        {0, {1, 0}, false, false},   // failed
        {5, {1, 0}, false, true},    // cancelled by the user
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.readresult);
        shell->states.clear();
        shell->recentmenus.clear();
        dialogs.asked.clear();
        engine.readresult = row.readresult;
        shell->StartAndOpenGGA((dir + "golub.csv").c_str(), 1);
        EXPECT_EQ(gastatus(), 0);
        EXPECT_EQ(shell->statelist(), row.states);
        EXPECT_EQ(shell->recentmenus.size(), row.recent ? 1u : 0u);
        EXPECT_EQ(shell->somethingloaded, row.recent ? 1 : 0);
        const bool canceled = !dialogs.asked.empty() && dialogs.asked.back().text == "Canceled";
        EXPECT_EQ(canceled, row.canceled);
        shell->somethingloaded = 0;
    }
    EXPECT_EQ(engine.readsources.back(), dir + "golub.csv");
    EXPECT_EQ(shell->shortfilename, "golub.csv");
    // The engine starts with the parsed command line, argument 0 the executable's folder.
    const std::vector<std::string> args = {dir, "-p16", "-t01", "-a100"};
    EXPECT_EQ(engine.startargs, args);
}

TEST_F(TaskTest, AnOpenTheEngineRefusesToGiveUpDoesNothing)
{
    engine.mayclose = false;
    shell->StartAndOpenGGA("/data/x.csv", 1);
    EXPECT_EQ(engine.closereasons, std::vector<int>{1});
    loop.runUntil([] { return false; }, 30);
    EXPECT_TRUE(engine.readsources.empty());
    EXPECT_TRUE(shell->statelist().empty());
}

TEST_F(TaskTest, ClipboardDataNeverBecomeARecentFile)
{
    engine.clipboardpath = dir + "TmpClipb.csv";
    shell->StartAndOpenGGAFromClipboard();
    EXPECT_EQ(gastatus(), 0);
    EXPECT_EQ(shell->statelist(), (std::vector<int>{1, 7}));
    EXPECT_TRUE(shell->recentmenus.empty());
    EXPECT_EQ(engine.readsources.back(), dir + "TmpClipb.csv");
    EXPECT_EQ(engine.closereasons, std::vector<int>{6});

}

// Text on the clipboard that is no data (the decoder has told why): the open
// project stays as it was; nothing is asked, started or read.
TEST_F(TaskTest, ClipboardTextThatIsNoDataLeavesTheOpenProject)
{
    engine.readresult = -1;
    shell->StartAndOpenGGA((dir + "golub.csv").c_str(), 1);
    ASSERT_EQ(gastatus(), 0);
    ASSERT_EQ(shell->runstate, RunState::DataLoaded);
    shell->states.clear();
    engine.closereasons.clear();
    engine.startargs.clear();
    engine.clipboardpath.clear();
    EXPECT_EQ(shell->StartAndOpenGGAFromClipboard(), 0);
    loop.runUntil([] { return false; }, 30);
    EXPECT_TRUE(shell->statelist().empty());
    EXPECT_EQ(shell->runstate, RunState::DataLoaded);
    EXPECT_EQ(shell->somethingloaded, 1);
    EXPECT_TRUE(engine.closereasons.empty()) << "no project to lose";
    EXPECT_TRUE(engine.startargs.empty());
    EXPECT_EQ(engine.readsources, std::vector<std::string>{dir + "golub.csv"});
    EXPECT_EQ(shell->shortfilename, "golub.csv");
    EXPECT_EQ(globfile, dir + "golub.csv");
}

TEST_F(TaskTest, RunGoesFromRunningToStopped)
{
    shell->SetState(RunState::DataLoaded);
    shell->states.clear();
    shell->RunGGA();
    EXPECT_EQ(gastatus(), 0);
    EXPECT_EQ(engine.runs, 1);
    EXPECT_EQ(shell->statelist(), (std::vector<int>{3, 3, 2}));
    EXPECT_EQ(shell->mustshowalgoendbox, 0);
}

TEST_F(TaskTest, MaximumAgeIsRaisedPastTheAgeReachedAndAfterAnEndedRun)
{
    const struct {
        unsigned age, maxage;
        int result;
        unsigned expected;
        int endbox;
    } table[] = {
        {250, 100, 0, 400, 0},  // doubled until the age no longer exceeds it
        {100, 100, 2, 200, 1},  // at the maximum: the end box, and the next run may go on
        {10, 0, 0, 16, 0},      // a limit of 0 still grows
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.age);
        engine.age = row.age;
        engine.maximumage = row.maxage;
        engine.optimizeresult = row.result;
        const int boxes = shell->algoendboxes;
        shell->RunGGA();
        EXPECT_EQ(gastatus(), 0);
        shell->SpendTime();
        EXPECT_EQ(engine.maximumage, row.expected);
        // The idle pass shows the end box once.
        EXPECT_EQ(shell->algoendboxes - boxes, row.endbox);
        EXPECT_EQ(shell->mustshowalgoendbox, 0);
    }
}

TEST_F(TaskTest, AbortStopsTheRunAtTheEnginesNextCheck)
{
    ASSERT_TRUE(startheldrun());
    EXPECT_TRUE(shell->IsRunning());
    shell->AbortGGA();
    EXPECT_EQ(shell->runstate, RunState::Stopping);
    EXPECT_TRUE(engine.aborted);
    EXPECT_EQ(gastatus(), 0);
    EXPECT_EQ(shell->runstate, RunState::Stopped);
    EXPECT_FALSE(shell->IsRunning());
}

TEST_F(TaskTest, UserFunctionRunsOnTheWorkerUnlessRunning)
{
    shell->SetState(RunState::Stopped);
    shell->ShowUserFunc();
    EXPECT_EQ(gastatus(), 0);
    EXPECT_EQ(engine.userfunctions, 1);
    EXPECT_EQ(shell->runstate, RunState::Stopped);

    shell->SetState(RunState::Running);
    shell->ShowUserFunc();
    loop.runUntil([] { return false; }, 30);
    EXPECT_EQ(engine.userfunctions, 1);
}

TEST_F(TaskTest, RunOnLoadRunsAfterTheOpenWithOneStatus)
{
    shell->runonload = 1;
    engine.readresult = -1;
    shell->StartAndOpenGGA("/data/x.csv", 0);
    EXPECT_EQ(gastatus(), 0);
    EXPECT_EQ(engine.runs, 1);
    EXPECT_EQ(shell->statelist(), (std::vector<int>{1, 7, 3, 2}));
    EXPECT_NE(shell->LogText().find("Auto start optimization"), std::string::npos);
    // One status for both requests: nothing more comes.
    int status = 0;
    EXPECT_FALSE(loop.runUntil([&] { return shell->GGAResult(&status); }, 30));
}

TEST_F(TaskTest, ToolbarStateHoldsUntilTheNextOpen)
{
    const char enables[16] = {1, 0, 0, 1, 1, 1, 1};
    const char* texts[6] = {"Ready.", "Issue a command, please...", nullptr, nullptr, nullptr, nullptr};
    shell->SetToolBarState(enables, texts);
    EXPECT_EQ(shell->runstate, RunState::Toolbar);
    shell->SetState(RunState::Running);
    EXPECT_EQ(shell->runstate, RunState::Toolbar);
    // The next open resets it, so that its states show.
    shell->states.clear();
    shell->StartAndOpenGGA("/data/x.csv", 0);
    EXPECT_EQ(gastatus(), 0);
    EXPECT_EQ(shell->statelist(), (std::vector<int>{1, 7}));
}

TEST_F(TaskTest, CommandsAreRefusedWhenTheTasksCouldNotBeCreated)
{
    // A shell whose tasks were never created stands for a failed creation.
    shell.reset();
    TestShell bare(&loop, &engine);
    bare.RunGGA();
    bare.StartAndOpenGGA("/data/x.csv", 0);
    bare.RunThreadCall(0, 1, nullptr);
    ASSERT_EQ(dialogs.asked.size(), 3u);
    EXPECT_NE(dialogs.asked[0].text.find("cannot run"), std::string::npos);
    EXPECT_NE(dialogs.asked[1].text.find("cannot be opened"), std::string::npos);
    EXPECT_TRUE(bare.statelist().empty());
    EXPECT_FALSE(bare.IsRunning());
}

TEST_F(TaskTest, QuitWhileRunningStopsTheEngineAndEndsTheTasks)
{
    ASSERT_TRUE(startheldrun());
    dialogs.yes = true;
    EXPECT_TRUE(shell->Quit());
    EXPECT_TRUE(engine.fastaborted);
    EXPECT_EQ(engine.applications, 0);
    EXPECT_TRUE(loop.quitasked);
    // Settings and log were written before the question.
    EXPECT_FALSE(readfile("KestrivaleInterface.ini").empty());
    EXPECT_EQ(dialogs.asked.back().text, "The algorithm is still running.\nAbort immediatly and lose all data ?");
}

TEST_F(TaskTest, QuitAnsweredNoKeepsTheRunGoing)
{
    ASSERT_TRUE(startheldrun());
    dialogs.yes = false;
    EXPECT_FALSE(shell->Quit());
    EXPECT_FALSE(engine.fastaborted);
    EXPECT_EQ(engine.applications, 1);
    EXPECT_FALSE(loop.quitasked);
    shell->AbortGGA();
    EXPECT_EQ(gastatus(), 0);
}

TEST_F(TaskTest, QuitDisposesOfTheEngineAndEndsTheTasks)
{
    EXPECT_TRUE(shell->Quit());
    EXPECT_EQ(engine.closereasons, std::vector<int>{0});
    EXPECT_EQ(engine.cleanups, 1);
    EXPECT_EQ(engine.applications, 0);
    EXPECT_TRUE(loop.quitasked);
    EXPECT_FALSE(shell->TasksAvailable());
}

} // namespace

namespace {

// The real engine behind the request slot: an open reaches a final state.
TEST_F(ShellTest, RealEngineOpenEndsInAFinalState)
{
    wireanalysis();
    std::unique_ptr<EngineDriver> real = makeEngineDriver();
    shell = std::make_unique<TestShell>(&loop, real.get());
    shell->paramanswer = 1;  // the run parameters are accepted as they stand
    shell->StartUp();
    writefile("tiny.csv", "ID,Desc,a|b\ng1,one,1.0,2.0\ng2,two,2.0,3.0\n");
    shell->StartAndOpenGGA((dir + "tiny.csv").c_str(), 0);
    EXPECT_TRUE(loop.runUntil([&] {
        int status = 0;
        return shell->GGAResult(&status);
    }));
    const int state = int(shell->runstate.load());
    EXPECT_TRUE(state == 0 || state == 2 || state == 7) << state;
    EXPECT_TRUE(shell->Quit());
    shell.reset();
}

} // namespace
