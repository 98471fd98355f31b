// The main window's commands, messages, keys and keywords, without the window.
#include "platform/pictures.h"
#include "shellfixture.h"

#include <filesystem>

namespace {

// Calls the shell's command, message and key handlers directly and checks the engine calls, log
// lines, dialog texts and window states that result. The engine, dialogs and graph windows are
// recording fakes. takecalls and messages hand over what has gathered and empty it, so the next
// check sees only what came later, whereas app->logged grows until a test clears it. Tests set the
// run state and flags by hand, since no real run takes place.
constexpr char kRunningOpen[] = "Algorithm is currently running\rStop it before opening another file";

using CommandShell = RecordingShell<TestShell>;

struct CommandTest : GraphShellTest {
    std::unique_ptr<TestShell> newshell() override
    {
        auto s = std::make_unique<CommandShell>(&loop, &engine);
        // The fixture owns the shell through its base type; app is a second, non-owning pointer
        // that reaches the recording members and is valid only while that shell lives.
        app = s.get();
        return s;
    }
    void SetUp() override
    {
        // Has to run first, because app is null until newshell has been called. The clearing below
        // then removes what start-up logged and asked.
        GraphShellTest::SetUp();
        app->logged.clear();
        dialogs.asked.clear();
    }
    // Returns the texts of plain messages but empties the whole list, so questions of other kinds
    // are dropped as well. A test that wants those must read dialogs.asked before calling this.
    std::vector<std::string> messages()
    {
        std::vector<std::string> out;
        for (const auto& a : dialogs.asked)
            if (a.kind == "message")
                out.push_back(a.text);
        dialogs.asked.clear();
        return out;
    }
    // Sends the letters singly and without modifiers. Device -1 is the main window, not a graph
    // window.
    void type(const std::string& keys)
    {
        for (char c : keys)
            shell->keyDown(c, 0, -1, 0, 0);
    }
    CommandShell* app = nullptr;
};

using Messages = std::vector<std::string>;

TEST_F(CommandTest, OpensAreRefusedWhileRunningAndForgetTheHostData)
{
    shell->runstate = RunState::Running;
    for (long command : {3L, 4401L, 4405L, 4408L, 4480L, 4430L}) {
        // Set again in each pass, because the command clears it even when the open is refused.
        shell->isgenespring = 1;
        shell->obeyCommand(command);
        EXPECT_EQ(shell->isgenespring, 0) << command;
        EXPECT_EQ(messages(), Messages{command == 4430 ? "Algorithm is currently running\rChoose stop before "
                                                         "opening another file"
                                                       : kRunningOpen})
            << command;
    }
    // The auxiliary task's job counts as running too; nothing was opened.
    shell->runstate = RunState::Stopped;
    shell->callthstatus = 1;
    shell->obeyCommand(3);
    EXPECT_EQ(messages(), Messages{kRunningOpen});
    shell->callthstatus = 0;
    EXPECT_TRUE(globfile.empty());
}

TEST_F(CommandTest, SavesNeedDataAndNoRun)
{
    // The two refusals are separate: the first pass half has no data and no run, the second has
    // data but a run that is still stopping.
    for (long command : {4431L, 4432L}) {
        shell->somethingloaded = 0;
        shell->obeyCommand(command);
        EXPECT_EQ(messages(), Messages{"Load some data first."});
        shell->somethingloaded = 1;
        shell->runstate = RunState::Stopping;
        shell->obeyCommand(command);
        EXPECT_EQ(messages(), Messages{"Stop algorithm first."});
        // The last pass leaves data loaded and the run stopped, which the saves below build on.
        shell->runstate = RunState::Stopped;
    }
    EXPECT_TRUE(engine.takecalls().empty());
    // Save as: the engine agrees, a name is asked, the solution goes there.
    app->saveanswer = dir + "sol.gsc";
    shell->obeyCommand(4431);
    EXPECT_EQ(app->saveasked, std::vector<std::string>{"*.gsc|Save solution as|Save current solution"});
    EXPECT_EQ(engine.takecalls(), (std::vector<std::string>{"beforesavesolution", "savesolution " + dir + "sol.gsc"}));
    // Cancelled: nothing saved; an engine that refuses asks nothing.
    app->saveanswer.clear();
    // The engine is asked before the user is, so its first call is recorded although the empty
    // answer cancels the save.
    shell->obeyCommand(4431);
    EXPECT_EQ(engine.takecalls(), std::vector<std::string>{"beforesavesolution"});
    engine.maysave = false;
    shell->obeyCommand(4431);
    // Still the two questions from before: a refusal by the engine ends the command ahead of the
    // file name.
    EXPECT_EQ(app->saveasked.size(), 2u);
    // Throws away the refused attempt's call, so that the next check sees the direct save alone.
    engine.takecalls();
    shell->obeyCommand(4432);
    EXPECT_EQ(engine.takecalls(), std::vector<std::string>{"savesolutiondirect"});
    EXPECT_TRUE(messages().empty());
}

// One row of the table: state is cast to RunState, host goes to isGSautoload and hidden to
// firsttimetoshowwin; enabled is the expected answer for the command.
struct StatusCase {
    int state;
    bool host, hidden;
    long command;
    bool enabled;
};

TEST_F(CommandTest, MenuItemsFollowTheRunState)
{
    // Rows are best read in pairs. In state 2 command 4403 is enabled, in state 3 it is not. With
    // host set in state 2, 4400 is refused while 4432 stays available.
    const StatusCase cases[] = {
        {0, false, false, 3, true},      {2, false, false, 4482, true},   {6, false, false, 6400, true},
        {7, false, false, 4480, true},   {1, false, false, 3, false},     {3, false, false, 4430, false},
        {5, false, false, 4481, false},  {0, true, false, 3, false},      {2, true, false, 4400, false},
        {2, false, false, 4403, true},   {3, false, false, 4403, false},  {0, false, false, 4431, false},
        {2, false, false, 4431, true},   {6, false, false, 4432, true},   {7, false, false, 4432, true},
        {0, true, false, 4432, false},   {2, true, false, 4432, true},    {3, false, false, 4432, false},
        {2, false, false, 4220, true},   {7, false, false, 4220, true},   {3, false, false, 4220, false},
        {3, false, false, 4221, true},   {4, false, false, 4221, false},  {0, false, false, 1101, true},
        {0, false, true, 1101, false},   {0, false, true, 1103, false},   {0, false, true, 1111, false},
        {0, false, false, 1120, true},   {0, true, false, 5762, false},   {0, false, false, 5762, true},
        {3, false, false, 1, true},      {3, false, false, 1230, true},   {3, false, true, 1100, true},
    };
    for (const StatusCase& c : cases) {
        // All three inputs are written for each row, so no row depends on the one before it.
        shell->runstate = RunState(c.state);
        shell->isGSautoload = c.host;
        shell->firsttimetoshowwin = c.hidden;
        EXPECT_EQ(shell->findCommandStatus(c.command).enabled, c.enabled)
            << "state " << c.state << " host " << c.host << " hidden " << c.hidden << " command " << c.command;
    }
    shell->isGSautoload = 0;
    // State -1: the analysis' toolbar decides through its first byte.
    const char ready[16] = {1, 0, 0, 1, 1, 1, 1};
    // A state the table leaves out. The answers now follow the last SetToolBarState call, so the
    // same two commands change from enabled to disabled while runstate stays the same.
    shell->runstate = RunState::Waiting;
    shell->SetToolBarState(ready, nullptr);
    EXPECT_TRUE(shell->findCommandStatus(3).enabled);
    EXPECT_TRUE(shell->findCommandStatus(4431).enabled);
    const char busy[16] = {0, 0, 0, 0, 1, 1, 1};
    shell->SetToolBarState(busy, nullptr);
    EXPECT_FALSE(shell->findCommandStatus(3).enabled);
    EXPECT_FALSE(shell->findCommandStatus(4431).enabled);
    // The host program's tool: its data loaded and no run.
    shell->runstate = RunState::Stopped;
    // Both conditions are needed: with isgenespring still set, taking the data away disables the
    // command again.
    shell->isgenespring = 1, shell->somethingloaded = 1;
    EXPECT_TRUE(shell->findCommandStatus(5761).enabled);
    shell->somethingloaded = 0;
    EXPECT_FALSE(shell->findCommandStatus(5761).enabled);
    shell->checkupdateok = 0;
    EXPECT_FALSE(shell->findCommandStatus(5763).enabled);
}

TEST_F(CommandTest, GraphWindowItemsMarkTheVisibleWindows)
{
    shell->firsttimetoshowwin = 0;
    // The items are numbered from 1111 by window index: 1114 belongs to window 3 and 1115 to
    // window 4.
    windows[3]->visible = true;
    windows[4]->visible = false;
    kvp::CommandStatus s = shell->findCommandStatus(1114);
    EXPECT_TRUE(s.enabled && s.usesmark && s.marked);
    // A hidden window's item still says that it uses a mark, it is just not marked. That differs
    // from having no mark at all, as checked below.
    s = shell->findCommandStatus(1115);
    EXPECT_TRUE(s.usesmark);
    EXPECT_FALSE(s.marked);
    // Before the end of start-up the items carry no mark.
    shell->windowmenuready = 0;
    EXPECT_FALSE(shell->findCommandStatus(1114).usesmark);
}

TEST_F(CommandTest, WindowCommandsShowAndHideGraphWindows)
{
    for (FakeSecWin* w : windows)
        w->visible = false;
    // The same command shows the window and then hides it, so the starting state set by the loop
    // above matters.
    shell->obeyCommand(1100);
    EXPECT_TRUE(windows[0]->visible);
    shell->obeyCommand(1100);
    EXPECT_FALSE(windows[0]->visible);
    shell->obeyCommand(1101);
    for (FakeSecWin* w : windows)
        EXPECT_TRUE(w->visible);
    ASSERT_FALSE(app->logged.empty());
    EXPECT_EQ(app->logged.back(), (std::pair<uint32_t, std::string>{0, "Show all graph on off \r"}));
    // Leaves window 0 as the one visible window, after 1101 has shown them all.
    shell->obeyCommand(1103);
    EXPECT_TRUE(windows[0]->visible);
    for (int i = 1; i < 10; ++i)
        EXPECT_FALSE(windows[i]->visible);
    shell->obeyCommand(1116);
    EXPECT_TRUE(windows[5]->visible);
    // The information panel's button shows the window it lives in.
    shell->AttachInfo(1, 7);
    // Window 7 was hidden by 1103 above, so it can only have become visible through this message.
    shell->listenToMessage(1007, 0);
    EXPECT_TRUE(windows[7]->visible);
}

TEST_F(CommandTest, MessagesBecomeCommands)
{
    shell->runstate = RunState::Stopped;
    // Must start from a stopped run; the message then switches the state and has the engine show
    // its population.
    shell->listenToMessage(1003, 0);
    EXPECT_EQ(shell->runstate, RunState::Viewing);
    EXPECT_EQ(engine.takecalls(), std::vector<std::string>{"showpop"});
    shell->listenToMessage(3500, 0);
    EXPECT_TRUE(engine.aborted);
    // 0x100 is not zero but its low byte is, and it has to end up as 0. A plain test for nonzero
    // would fail here.
    shell->listenToMessage(3460, 0x100);
    EXPECT_EQ(shell->lasttriangleval, 0);
    shell->listenToMessage(3460, 1);
    EXPECT_EQ(shell->lasttriangleval, 1);
    app->logged.clear();
    shell->listenToMessage(9999, 0);
    EXPECT_EQ(app->logged, (std::vector<std::pair<uint32_t, std::string>>{{0x000000FF, "Message 9999 not handled\n"}}));
}

TEST_F(CommandTest, PopulationViewStepsThroughTheMembers)
{
    shell->runstate = RunState::Viewing;
    // Begins at member 1 of 16. The index goes round in both directions: back from 1 gives 16, on
    // from 16 gives 1.
    shell->PopDisplayAsked(16);
    EXPECT_EQ(windows[0]->title, "Population view : 1 of 16. Push stop to exit mode");
    shell->listenToMessage(3101, 0);  // Previous at 1
    EXPECT_EQ(windows[0]->title, "Population view : 16 of 16. Push stop to exit mode");
    shell->listenToMessage(3102, 0);  // Next at 16
    EXPECT_EQ(windows[0]->title, "Population view : 1 of 16. Push stop to exit mode");
    shell->listenToMessage(3102, 0);
    shell->listenToMessage(3100, 0);  // Best keeps the index
    EXPECT_EQ(windows[0]->title, "Population view : Best so far");
    EXPECT_EQ(shell->popindexshown, 2);
    // The engine gets the member's number, counted from 1; 0 asks for the best one. The last step
    // therefore sends 0 while popindexshown keeps 2.
    EXPECT_EQ(engine.takecalls(), (std::vector<std::string>{"graphdisplayindi 1", "graphdisplayindi 16",
                                                             "graphdisplayindi 1", "graphdisplayindi 2",
                                                             "graphdisplayindi 0"}));
    // Stop leaves the view for the best ever, without stopping anything.
    shell->obeyCommand(1201);
    EXPECT_EQ(windows[0]->title, "Kestrivale Main Graph");
    EXPECT_EQ(engine.takecalls(), std::vector<std::string>{"graphdisplayindi 0"});
    EXPECT_EQ(shell->runstate, RunState::Stopped);
    EXPECT_FALSE(engine.aborted);
}

TEST_F(CommandTest, KeysGoToTheEngineWhileGraphsAreLive)
{
    shell->ggaloaded = 0;
    // With the graphs down the key is reported as unused and the engine hears nothing, yet the
    // loop's sleep still drops to 2 until keyUp sets it to 20.
    EXPECT_FALSE(shell->keyDown('a', 0, 2, 10, 20));
    EXPECT_TRUE(engine.takecalls().empty());
    EXPECT_EQ(loop.sleep, 2u);
    shell->keyUp();
    EXPECT_EQ(loop.sleep, 20u);

    shell->ggaloaded = 1;
    EXPECT_TRUE(shell->keyDown('a', 0, 2, 10, 20));
    // The record lists key, modifier, x, y and then the window, whereas keyDown takes the window
    // before the position.
    EXPECT_EQ(engine.takecalls(), std::vector<std::string>{"grkeydn a 0 10 20 2"});
    // With a modifier the cluster view may take the key first.
    EXPECT_TRUE(shell->keyDown('c', 8, 2, 10, 20));
    EXPECT_EQ(engine.takecalls(), (std::vector<std::string>{"cmdgrkeydn c 8", "grkeydn c 8 10 20 2"}));
    engine.cmdkeyused = 1;
    // A key the cluster view has used goes no further: there is no grkeydn, and keyDown returns
    // true even for the main window.
    EXPECT_TRUE(shell->keyDown('c', 8, -1, 0, 0));
    EXPECT_EQ(engine.takecalls(), std::vector<std::string>{"cmdgrkeydn c 8"});
    engine.cmdkeyused = 0;
    // Keys of the main window stay there.
    EXPECT_FALSE(shell->keyDown('z', 0, -1, 0, 0));
    EXPECT_TRUE(engine.takecalls().empty());
    // Control-W hides the graph window in front.
    windows[4]->visible = true;
    // This is caught ahead of the engine: although a modifier is set, not even cmdgrkeydn is
    // recorded.
    EXPECT_TRUE(shell->keyDown('w', 8, 4, 0, 0));
    EXPECT_FALSE(windows[4]->visible);
    EXPECT_TRUE(engine.takecalls().empty());
}

TEST_F(CommandTest, MouseUpEndsAPressAndRefreshesTheClickedWindow)
{
    shell->ggaloaded = 1;
    // Sets up by hand what a press leaves behind: short sleep, another cursor and a hint on window
    // 6. The release has to undo all of it.
    shell->SetSleep(2);
    shell->curcursor = 9;
    shell->ShowClickHint(6, "a hint");
    // Compared as a difference, since the window may have been refreshed before.
    const int before = windows[6]->refreshes;
    shell->mouseUp();
    EXPECT_EQ(loop.sleep, 20u);
    EXPECT_EQ(shell->curcursor, 0);
    EXPECT_EQ(shell->lastdev, -1);
    EXPECT_EQ(windows[6]->refreshes, before + 1);
    EXPECT_TRUE(shell->ClickHintLines(6).empty());
}

TEST_F(CommandTest, KeywordsRunOnceWhenTypedWhole)
{
    shell->runstate = RunState::Stopped;
    // Not while the graphs are down.
    shell->ggaloaded = 0;
    type("brasm");
    EXPECT_EQ(shell->runstate, RunState::Stopped);
    shell->ggaloaded = 1;
    // A broken keyword starts again from nothing; the letter that broke it is not tried as a first letter.
    type("brasxbrasm");
    // The x breaks the word after "bras", and the five letters that follow it make a whole
    // keyword.
    EXPECT_EQ(shell->runstate, RunState::Viewing);
    EXPECT_EQ(engine.takecalls(), std::vector<std::string>{"showpop"});
    EXPECT_EQ(app->logged.back(), (std::pair<uint32_t, std::string>{0x01008080, "Show population\n"}));
    // The second b breaks the word begun by the first and is itself dropped, so the remaining
    // "rasm" matches nothing.
    type("bbrasm");
    EXPECT_TRUE(engine.takecalls().empty());

    // The settings dump: exactly once for "plom", "x", "plomek" (its times and sizes vary, its heading not).
    const std::string before = shell->LogText();
    // "plom" is only the start of the keyword and x discards it, so the full word typed next must
    // cause the one dump.
    type("plom");
    type("x");
    type("plomek");
    const std::string after = shell->LogText().substr(before.size());
    const size_t heading = after.find("Mac Interface\n");
    ASSERT_NE(heading, std::string::npos);
    // Searching from one character past the first heading finds a second one if the dump ran
    // twice.
    EXPECT_EQ(after.find("Mac Interface\n", heading + 1), std::string::npos);

    shell->invertflag = 0;
    type("mirablent");
    EXPECT_EQ(shell->invertflag, 1);
    EXPECT_TRUE(shell->InvertView());
    // Unlike the single check of the keyword before it, this one is typed twice: the first time
    // switches on, the second off.
    type("felquardin");
    EXPECT_TRUE(shell->AlternateInvert());
    type("felquardin");
    EXPECT_FALSE(shell->AlternateInvert());
}

TEST_F(CommandTest, ClearingTheRecentFilesAsksFirst)
{
    shell->ggaloaded = 1;
    shell->recentmenus = {"/a.csv", "/b.csv", "/c.csv"};
    dialogs.yes = false;
    // The answer is no, so the three entries must survive; the same word is typed again below with
    // yes.
    type("quintelor");
    EXPECT_EQ(shell->recentmenus.size(), 3u);
    ASSERT_FALSE(dialogs.asked.empty());
    EXPECT_EQ(dialogs.asked.back().text, "Clear recent menus");
    dialogs.yes = true;
    app->logged.clear();
    type("quintelor");
    EXPECT_TRUE(shell->recentmenus.empty());
    // The number in brackets is how many entries were dropped, so it has to be taken before the
    // list is emptied.
    EXPECT_EQ(app->logged, (std::vector<std::pair<uint32_t, std::string>>{
                               {0x01000080, "Recent menus set to 0 (3)\n"}, {0x01000080, "Quit to update init\n"}}));
}

TEST_F(CommandTest, AddOnOutputsGoToTheLogOrAreOpened)
{
    using Lines = std::vector<std::pair<uint32_t, std::string>>;
    // A carriage return ends a line. The empty one between two returns is kept, and the last needs
    // no return of its own.
    shell->HandleAddOnOutput(3, "l1\r\rl2");
    EXPECT_EQ(app->logged, (Lines{{0x01FF0000, "l1\n"}, {0x01FF0000, "\n"}, {0x01FF0000, "l2\n"}}));
    app->logged.clear();
    const std::string longline(1024, 'x');
    // The limit lies between 1023 and 1024 characters. The 1023 line is logged with its newline,
    // 1024 in all; each longer one is replaced by an error line and its neighbours are kept. The
    // last has no closing return and is checked too.
    shell->HandleAddOnOutput(3, "a\r" + longline + "\r" + std::string(1023, 'y') + "\r" + longline);
    ASSERT_EQ(app->logged.size(), 4u);
    EXPECT_EQ(app->logged[1], (std::pair<uint32_t, std::string>{levelattribute(loglevel::error), "Line too long\n"}));
    EXPECT_EQ(app->logged[2].second.size(), 1024u);
    EXPECT_EQ(app->logged[3], (std::pair<uint32_t, std::string>{levelattribute(loglevel::error), "Line too long\n"}));

    // A data file: written in the program's own scratch folder and opened.
    shell->HandleAddOnOutput(0, "gene,a\ng1,1\n");
    const std::string path = kvp::sessionFolder() + "Tmpaddon.csv";
    EXPECT_EQ(globfile, path);
    // Reads the file back from disk, because globfile alone would not show that the text was
    // written unchanged.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "gene,a\ng1,1\n");
    EXPECT_TRUE(messages().empty());
    // Other types do nothing.
    app->logged.clear();
    shell->HandleAddOnOutput(9, "ignored");
    EXPECT_TRUE(app->logged.empty());
}

TEST_F(CommandTest, TheConverterIsNotAvailable)
{
    shell->obeyCommand(5760);
    ASSERT_EQ(app->logged.size(), 1u);
    EXPECT_EQ(app->logged[0].first, levelattribute(loglevel::error));
    // The neighbouring command does reach the engine, as tool 0.
    shell->obeyCommand(5761);
    EXPECT_EQ(engine.takecalls(), std::vector<std::string>{"runtool 0"});
}

} // namespace
