// The application object: construction, start-up, the event-loop hooks, the
// event pump, run state, the main window's commands and quitting.
#include "shell/vorsttextwin.h"

#include "engine/report.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/eventloop.h"
#include "platform/inputstate.h"
#include "platform/qtgraphics.h"
#include "graphics/graphwindows.h"
#include "graphics/picsheet.h"
#include "platform/boxwindow.h"
#include "shell/engineapps.h"
#include "shell/startargs.h"

#include <cstdlib>

// StartUp reads these three: the folders come from orgparamget, the host mode from otherparams and
// the file to open in that mode from processargs. They must be set before it runs.
std::string orgparamget;
std::string otherparams;
std::vector<std::string> processargs;
char genespringautoload = 0;

namespace {

constexpr char kDefaultCommandLine[] = "-p16 -t01 -a100";
constexpr char kRunningOpen[] = "Algorithm is currently running\rStop it before opening another file";
constexpr char kRunningChoose[] = "Algorithm is currently running\rChoose stop before opening another file";

// Set by the constructor and cleared by the destructor; between the two, shellApp() gives the
// object to callers on any task.
std::atomic<CVorstTextWin*> theapp{nullptr};
// StartUp uses it to make the ten graph windows, so a factory set later has no effect on them. The
// dialog platform on the next line is read earlier still, in the constructor.
CVorstTextWin::GraphWindowFactory graphwindowfactory;
DialogPlatform* dialogplatform = nullptr;


} // namespace

CVorstTextWin* shellApp() { return theapp.load(); }

void CVorstTextWin::SetGraphWindowFactory(GraphWindowFactory factory) { graphwindowfactory = std::move(factory); }
void CVorstTextWin::SetDialogPlatform(DialogPlatform* platform) { dialogplatform = platform; }

CVorstTextWin::CVorstTextWin(kvp::EventLoop* l, EngineDriver* e)
    : loop(l), engine(e),
      dialogwindows(std::make_unique<DialogHost>(dialogplatform ? *dialogplatform : kv_qt_dialog_platform()))
{
    dialoghost = dialogwindows.get();
    theapp = this;
    macApp.set(this);
    setgrapplink(this);
    SetMainTask();
    GenerateDefaultValue();
    PrepareFastPics();
    // The help buttons of the platform's boxes open their page here.
    kvp::systemDialogs().onhelp = [](const std::string& page) {
        // Looked up at the time of the click instead of captured, so a help button pressed after
        // the object has gone does nothing.
        if (CVorstTextWin* app = shellApp())
            app->ShowHelpPage(page.c_str());
    };
}

void CVorstTextWin::EndEveryTask()
{
    if (!ggatasks.empty() || !calltasks.empty())
        EndTasks();
    // The flag and the closed queue come before the join, which waits until the task returns.
    // joinable covers a task that was not started or was joined already.
    quitting = true;
    cgirequests.close();
    if (cgitask.joinable())
        cgitask.join();
}

CVorstTextWin::~CVorstTextWin()
{
    // The tasks end first, because they could still reach the windows destroyed below.
    EndEveryTask();
    // From here the idle call the loop still holds does nothing.
    alive.reset();
    dialoghost = nullptr;
    dialogwindows.reset();
    for (auto& w : secwin)
        w.reset();
    for (auto* box : {&aboutboxwindow, &algoboxendwindow, &initboxwindow, &stopboxwindow, &threadboxwindow})
        box->reset();
    mainwindow.reset();
    // Each global registration is taken back only while it still points at this object, so one
    // made by another object since then stays.
    if (fastpics && stockpictures() == fastpics.get())
        setstockpictures(nullptr);
    if (&grapplink() == static_cast<GrAppLink*>(this))
        setgrapplink(nullptr);
    if (&macApp.get() == static_cast<ShellHost*>(this))
        macApp.set(nullptr);
    if (theapp == this)
        theapp = nullptr;
}

// Null for a number outside 0 to 9 and for a slot without a window, so callers may pass computed
// numbers but must test the result.
SecWinBase* CVorstTextWin::SecWindow(int n) { return n >= 0 && n < 10 ? secwin[size_t(n)].get() : nullptr; }

void CVorstTextWin::StartUp()
{
    // startingup stops a second entry while start-up is under way, since its message boxes can let
    // other events in; startupexectuted stops one later.
    if (startupexectuted || startingup)
        return;
    startingup = true;
    isgenespring = 0;
    newgeneration = newage = 0;
    refreshgeneration = refreshage = 0;
    firsttimetoshowwin = 1;
    SetMainTask();
    lastclickspendtime = lastlogspendtime = TickCount();
    synccallparam = 0;

    apppath = applicationfolder(orgparamget);
    RegisterMyHelpBook();

    PrepareProxy();
    // The tasks exist before any window; the slot is served once the loop runs.
    CreateMPTasks();
    CreateCallMPTasks();

    apppath = applicationfolder(orgparamget);
    // One answer feeds three flags. isGSautoload then disables the open commands and makes
    // OpenDocument refuse files; genespringautoload makes the end of start-up open the file the
    // host handed over.
    genespringautoload = hostprogrammode(otherparams) ? 1 : 0;
    isGSautoload = genespringautoload;
    hoststartflag = genespringautoload;
    lastdev = -1;
    curdirectory = folderof(orgparamget);
    appfolder = apppath;

    // Safe mode: a modifier held at start (or asked on the command line).
    if (askSafeMode || (kvp::inputState().modifiers() & kvp::KeyShift)) {
        // Only a yes turns safe mode on; it then skips the initialization file and the log below.
        if (ShowYesNo("Do you want to discard Initialialization files\rNew one will be regenerated", nullptr)) {
            safemode = true;
            AppendTextF(loglevel::warning, "***** Safe Mode *****\n");
        }
    }

    BuildMainWindow();
    GenerateDefaultValue();
    // A nonzero result counts as failure: the defaults are set again, so values read before the
    // failure do not remain.
    if (!safemode && OpenInitFile())
        GenerateDefaultValue();
    SetRecentMenus();
    SetVersion("N-A");
    if (showwelcome && !skipwelcome)
        ShowWelcome();
    if (!safemode)
        OpenLog();

    if (mainwindow) {
        // The saved rectangle, moved back onto the main screen when it lies off it.
        int sl, st, sr, sb;
        kvp::GuiApp::screenBounds(&sl, &st, &sr, &sb);
        // A saved rectangle is stored as top, left, bottom, right, while setBounds takes left
        // first. Entry 0 is the main window, entries 1 to 10 are the graph windows.
        int top = prefr[0][0], left = prefr[0][1], bottom = prefr[0][2], right = prefr[0][3];
        if (left > sr) {
            // On a screen ending at 1920, a left edge of 2500 gives a shift of 680 and a new left
            // of 1820: 100 inside the edge, with the width unchanged.
            const int shift = left - sr + 100;
            left -= shift, right -= shift;
        }
        if (top > sb) {
            const int shift = top - sb + 100;
            top -= shift, bottom -= shift;
        }
        mainwindow->setBounds(left, top, right, bottom);
        mainwindow->show();
    }
    SetStatusRight("");
    somethingloaded = 0;
    InitBoxes();

    curportvorsta = 0;
    curportgga = 0;
    for (int i = 0; i < 10; ++i) {
        // A factory, when set, replaces CreateGraphWindow. The result is tested before use,
        // because a slot may stay empty.
        secwin[size_t(i)] = graphwindowfactory ? graphwindowfactory(i, this) : CreateGraphWindow(i);
            if (secwin[size_t(i)])
            secwin[size_t(i)]->SetGlobalBounds(prefr[i + 1][1], prefr[i + 1][0], prefr[i + 1][3], prefr[i + 1][2]);
    }
    WindowsMenuChanged();
    SetState(RunState::Waiting);

    mSleepTime = 20;
    lasttickevent = TickCount();
    if (mainwindow)
        mainwindow->select();
    // The loop can keep this closure longer than the object lives. The weak pointer expires when
    // the destructor resets alive, so the captured object is not touched afterwards.
    loop->setIdle([this, self = std::weak_ptr<bool>(alive)] {
        if (!self.expired())
            SpendTime();
    });
    loop->setSleepTicks(mSleepTime);

    SetParameters(kDefaultCommandLine);
    SetTriangle(lasttriangleval);
    startupexectuted = true;

    if (!demofullpath.empty()) {
        SetParameters(kDefaultCommandLine);
        StartAndOpenGGA(demofullpath.c_str(), 1);
    }

    InitQuickTime();
    engine->deleteapplication();
    engine->createapplication(curdirectory);
    PostCGIThread();

    if (genespringautoload) {
        std::string path;
        SetParameters(kDefaultCommandLine);
        // The test runs only when a path was found; a missing path and a file it rejects end in
        // the same message.
        if (handoverpath(processargs, apppath, path) && ExtDataGGATest(path) == 0)
            StartAndOpenGGA(path.c_str(), 1);
        else
            ShowMessage("Communication error with GeneSpring (1)", nullptr);
    }
    // From now on the graph windows' items show which windows are visible.
    windowmenuready = 1;
    startingup = false;
    // What arrived from outside while start-up ran.
    std::vector<InstanceRequest> pending;
    // Swapped into a local list, because handling a request may add to pendingrequests and would
    // disturb a loop over it.
    pending.swap(pendingrequests);
    for (const InstanceRequest& request : pending)
        HandleRequest(request);
}

void CVorstTextWin::BuildMainWindow()
{
    if (mainwindow)
        return;
    // The numbers of the menu items are commands for findCommandStatus and obeyCommand. The list
    // menus 131 and 133 are made without items and get them separately, 131 from
    // WindowsMenuChanged.
    mainwindow = std::make_unique<kvp::MainWindowView>(this);
    kvp::MainWindowView& w = *mainwindow;
    w.addMenu("File");
    w.addMenuItem("Open...", 3, "Ctrl+O");
    w.addMenuItem("Open Data from Clipboard", 4480, "");
    w.addListMenu("Open Recent", 133);
    w.addMenuItem("Import Data...", 4481, "");
    w.addMenuItem("Project Explorer...", 4482, "");
    w.addMenuItem("Load GeneSpring File...", 4430, "Ctrl+L");
    w.addMenuSeparator();
    w.addMenuItem("Save Solution", 4432, "");
    w.addMenuItem("Save Solution As...", 4431, "");
    w.addMenuSeparator();
    w.addMenuItem("Quit", 10, "Ctrl+Q");
    w.addMenu("Run");
    w.addMenuItem("Start", 4220, "Ctrl+G");
    w.addMenuItem("Stop", 4221, "Ctrl+H");
    w.addMenuSeparator();
    w.addMenuItem("Run Preferences...", 27, "");
    w.addMenu("Tools");
    w.addMenuItem("Add-ons...", 6400, "");
    w.addMenuItem("Run GeneSpring Tool", 5761, "");
    w.addMenuItem("Install GeneSpring Wrappers", 5762, "");
    w.addMenuItem("Internet Preferences...", 5763, "");
    w.addMenu("Windows");
    w.addMenuItem("Main Window", 1110, "Ctrl+M");
    w.addMenuItem("Show or Hide Main Graph", 1100, "");
    w.addMenuItem("Show All Graphs", 1101, "");
    w.addMenuItem("Hide Other Graphs", 1103, "");
    w.addMenuItem("Magnifier", 1230, "");
    w.addMenuSeparator();
    w.addListMenu("", 131);
    w.addMenu("Help");
    w.addMenuItem("Kestrivale Help", 2, "F1");
    w.addMenuItem("About Kestrivale", 1, "");

    // Buttons send messages, not commands: 1000 reaches listenToMessage, which turns it into
    // command 3, the same as the Open item.
    w.addToolButton(50, "Open", 1000, "Open a file\rcsv extension\rCtrl-O", 200);
    w.addToolButton(56, "Save", 1006, "Save Result", 212);
    w.addToolButton(51, "Start", 1001, "Start Optimization\rCtrl-G", 202);
    w.addToolButton(52, "Stop", 1002, "Stop Optimization\rCtrl-H", 204);
    w.addToolButton(57, "Show information", 1007, "Show information", 214);
    w.setButtonEnabled(57, false);  // until the information panel says otherwise
    w.addToolButton(58, "Project Explorer", 1008, "Project Explorer", 216);
    w.addToolButton(68, "Project Explorer", 0, "Project Explorer", 217);
    w.setButtonEnabled(68, false);
    w.addToolButton(54, "Quit", 1004, "Abort / Quit", 208);
    w.addTextButton(3100, "Best", 3100, "Show the best solution found so far");
    w.addTextButton(3101, "Previous", 3101, "Show the previous solution of the population");
    w.addTextButton(3102, "Next", 3102, "Show the next solution of the population");
    w.addTriangle(460, 3460);
    w.addCaption(20);
    w.addProgress(200, 201);
    w.addCaption(21);
    for (int pane : {351, 352, 361, 362})
        w.addCaption(pane);
    w.setTitle("Kestrivale");
}

// --- event loop hooks ---

bool CVorstTextWin::ProcessNextEvent()
{
    // The result tells whether an event was handled, so the loops in PerformEvent stop once none
    // is left. A call waiting in synccallparam is served after each event, so a worker does not
    // wait for the whole batch.
    const bool any = loop->pumpOnce();
    if (synccallparam.load() != 0)
        SpendTime2();
    return any;
}

void CVorstTextWin::SpendTime()
{
    SpendTime2();
    // Up to ten more passes while calls keep arriving, so a worker making many short calls is not
    // held to one per idle turn; the limit lets events through again.
    for (int n = 0; n < 10 && !idletype && synccallparam.load() != 0; ++n)
        SpendTime2();
}

void CVorstTextWin::SpendTime2()
{
    // A pass that served a call leaves the idle work to a later one.
    if (ServeRequest())
        return;
    IdlePass();
}

int CVorstTextWin::PerformEvent(char force)
{
    if (!IsMainTask())
        return 0;
    if (curportvorsta >= 10) {
        // A dialog is current: hand it the next event only.
        iamprocessingmsg = 1;
        loop->pumpOnce();
        iamprocessingmsg = 0;
        return 0;
    }
    // An event handler may call PerformEvent again; the counter turns that inner call away, so
    // pumping does not nest.
    if (pumping)
        return 0;
    ++pumping;
    if (force) {
        for (int i = 0; i < 10; ++i)
            if (!ProcessNextEvent())
                break;
    } else {
        const uint32_t now = TickCount();
        // Without force, a batch is pumped only when more than 15 ticks have passed since the
        // last, which keeps frequent calls cheap. The unsigned difference stays right when the
        // tick counter wraps.
        if (now - lasttickevent > 15) {
            lasttickevent = now;
            for (int i = 0; i < 10; ++i)
                if (!ProcessNextEvent())
                    break;
        }
        if (idletype)
            for (int i = 0; i < 100 && ProcessNextEvent(); ++i)
                SpendTime();
    }
    --pumping;
    return 0;
}

// --- version and engine command line ---

void CVorstTextWin::SetVersion(const char*)
{
    // paramlock guards theversion here and the three results of SetParameters. The argument is not
    // used.
    std::lock_guard<std::mutex> lock(paramlock);
    theversion = kv_format("%s/%s/%s/%s", "4.1", "2.13", "1.9", "1.8q");
}

void CVorstTextWin::SetParameters(const std::string& commandline)
{
    bool toomany = false;
    // Characters past 254 are dropped. Parsing works on local copies and the lock covers only the
    // assignments, so no task waits for it while the message box is open.
    const std::string line = commandline.substr(0, 254);
    std::vector<std::string> args = splitcommandline(curdirectory, line, &toomany);
    {
        std::lock_guard<std::mutex> lock(paramlock);
        runparams = line;
        newarg = args;
        stdinfile = datafileoption(args);
    }
    if (toomany)
        ShowMessage("Too many arguments in command line", nullptr);
}

// --- hooks with their least form until their windows exist ---

void CVorstTextWin::CleanAllSecondary()
{
    for (auto& w : secwin)
        if (w) {
            w->WClearWindow();
            w->WRepaint();
        }
}

// --- documents given on the command line ---

void CVorstTextWin::OpenDocument(const std::string& path)
{
    // Three cases: before start-up the method runs StartUp first, during start-up the path is
    // queued for its end, and afterwards the file is handled at once.
    if (!startupexectuted) {
        if (startingup) {
            // Opened once start-up has finished.
            InstanceRequest later;
            later.documents.push_back(path);
            pendingrequests.push_back(later);
            return;
        }
        StartUp();
    }
    if (isGSautoload) {
        ShowMessage("You can't open a file while running under GeneSpring.\nTo open a file, launch Kestrivale from "
                    "the Application folder.",
                    nullptr);
        return;
    }
    if (IsRunning()) {
        ShowMessage("Algorithm is running\rStop it before loading new data", nullptr);
        return;
    }
    // Only Open and HandOver load data; the other kinds end in a message or in nothing. A
    // hand-over file must first pass ExtDataGGATest, where 0 means accepted.
    switch (documentkind(path)) {
    case DocumentKind::Ignore: return;
    case DocumentKind::NoExtension: ShowMessage("Error : not a valid extension", nullptr); return;
    case DocumentKind::Open: StartAndOpen(path.c_str(), 1, kDefaultCommandLine); return;
    case DocumentKind::HandOver:
        if (ExtDataGGATest(path) != 0) {
            ShowMessage("Not a valid genespring file", nullptr);
            return;
        }
        StartAndOpenGGA(path.c_str(), 1);
        return;
    case DocumentKind::GeneList:
        ShowMessage("This is a GeneSpring Classification File.\rChoose the right organism in GeneSpring.\rAnd click on "
                    "load classification from file.",
                    nullptr);
        return;
    case DocumentKind::Classification:
        ShowMessage("This is an Kestrivale Classification File.\rYou can open this file in the classification "
                    "compare window.\r",
                    nullptr);
        return;
    case DocumentKind::Unknown: ShowMessage("Unable to handle this file", nullptr); return;
    }
}

// --- main window commands ---

kvp::CommandStatus CVorstTextWin::findCommandStatus(long command)
{
    kvp::CommandStatus status;
    using enum RunState;
    const RunState s = runstate;
    const bool toolbaropen = s == Toolbar && toolbar[0];
    switch (command) {
    case 3:
    case 4400:
    case 4430:
    case 4480:
    case 4481:
    case 4482:
    case 6400:
        status.enabled = (atrest(s) || toolbaropen) && !isGSautoload;
        break;
    case 4431:
    // Waiting is the state StartUp sets before data are loaded, so saving is excluded there.
    case 4432: status.enabled = (atrest(s) && s != Waiting) || toolbaropen; break;
    case 4220: status.enabled = s == Stopped || s == DataLoaded; break;
    case 4221: status.enabled = s == Running; break;
    case 1101:
    case 1103: status.enabled = !firsttimetoshowwin; break;
    case 5761: status.enabled = isgenespring && somethingloaded && !IsRunning(); break;
    case 5762: status.enabled = !isGSautoload; break;
    case 5763: status.enabled = checkupdateok != 0; break;
    default:
        if (command >= 4401 && command <= 4408) {
            // The items of the recent-files menu follow the menu itself.
            status = findCommandStatus(4400);
        } else if (command >= 1111 && command <= 1120) {
            // Commands 1111 to 1120 stand for windows 0 to 9. Marks are given only once
            // windowmenuready is set, near the end of start-up.
            status.enabled = !firsttimetoshowwin;
            if (windowmenuready) {
                SecWinBase* w = SecWindow(int(command - 1111));
                status.usesmark = true;
                status.marked = w && w->IsWinVisible();
            }
        }
        break;
    }
    return status;
}

void CVorstTextWin::obeyCommand(long command)
{
    // The recent-file items count as open commands too. While the algorithm runs, these and 4430
    // end in a message before the switch is reached.
    const bool opencommand = command == 3 || command == 4480 || (command >= 4401 && command <= 4408);
    if (opencommand || command == 4430)
        isgenespring = 0;
    if (opencommand)
        ShowAlgoEndBox(0);
    if ((opencommand || command == 4430) && IsRunning()) {
        ShowMessage(command == 4430 ? kRunningChoose : kRunningOpen, nullptr);
        return;
    }
    switch (command) {
    case 1: ShowBHAboutBox(1); return;
    case 2: ShowHelpPage("index.htm"); return;
    case 3: {
        std::string path;
        // Raised for as long as the dialog is open and lowered before the result is used, so a
        // cancel leaves the count balanced too.
        ++modaldepth;
        const bool chosen = OpenFileDialog(path) == 0;
        --modaldepth;
        if (chosen)
            StartAndOpen(path.c_str(), 1, kDefaultCommandLine);
        return;
    }
    case 10: Quit(); return;
    case 27:
    case 1102:
        ShowRunPreferences();
        if (mainwindow) {
            mainwindow->show();
            mainwindow->select();
        }
        return;
    case 1100:
        if (SecWinBase* w = SecWindow(0))
            w->WSetVisible(w->IsWinVisible() ? 0 : 1);
        return;
    case 1101:
        AppendTextF(loglevel::note, "Show all graph on off \r");
        for (int i = 0; i < 10; ++i)
            if (SecWinBase* w = SecWindow(i))
                w->WSetVisible(1);
        return;
    case 1103:
        // Starts at 1: window 0, the main graph, stays as it is.
        for (int i = 1; i < 10; ++i)
            if (SecWinBase* w = SecWindow(i))
                w->WSetVisible(0);
        return;
    case 1110:
        if (mainwindow) {
            mainwindow->show();
            mainwindow->select();
        }
        return;
    case 1200:
    case 4220: RunGGA(); return;
    case 1201:
    case 4221:
        if (runstate == RunState::Viewing) {
            // Stop leaves the population view for the best solution ever found.
            if (SecWinBase* w = SecWindow(0))
                w->SetWinTitle("Kestrivale Main Graph");
            engine->graphdisplayindi(0);
            SetState(RunState::Stopped);
        } else {
            AbortGGA();
        }
        return;
    case 1230:
        magnifiershown = magnifiershown ? 0 : 1;
        ShowMagnifier(magnifiershown != 0);
        return;
    case 4430:
        if (ExtDataGGA() == 0)
            StartAndOpenGGA(hostdatapath.c_str(), 1);
        return;
    case 4431:
    case 4432: SaveSolution(command == 4432); return;
    case 4480:
        SetParameters(kDefaultCommandLine);
        StartAndOpenGGAFromClipboard();
        return;
    case 4481:
    case 4482: {
        const char* chosen = command == 4481 ? ImportData() : LaunchProjectExplorer();
        if (chosen && *chosen) {
            // Copied first, so the path no longer depends on the buffer behind the returned
            // pointer when SetParameters and the opening run.
            const std::string path = chosen;
            SetParameters(kDefaultCommandLine);
            StartAndOpenGGA(path.c_str(), 1);
        }
        return;
    }
    case 5760:
        // The format converter is a program of another system: there is none to start here.
        AppendTextF(loglevel::error, "The format converter is not available on this computer\n");
        return;
    case 5761: engine->runtool(0); return;
    case 5762: InstallGeneSpringWrappers(); return;
    case 5763: ShowPreferencesBoxII(); return;
    case 6400: {
        LaunchAddOns();
        int type = -1;
        std::string text;
        if (LastAddOnOutput(&type, &text))
            HandleAddOnOutput(type, text);
        return;
    }
    default: break;
    }
    if (command >= 1111 && command <= 1120) {
        if (SecWinBase* w = SecWindow(int(command - 1111)))
            w->WSetVisible(1);
        return;
    }
    if (command >= 1500 && command <= 1516) {
        // An engine item of a graph window's context menu, at the click it was opened for.
        const GrPopupState& popup = grpopupstate();
        // Commands 1500 to 1516 become options 0 to 16; the pane of the click is also the window
        // repainted afterwards.
        engine->popupoption(popup.lastpopx, popup.lastpopy, popup.poplastpane, int(command - 1500));
        if (SecWinBase* w = SecWindow(popup.poplastpane))
            w->WRepaint();
        return;
    }
    if (command >= 4401 && command <= 4408)
        OpenRecent(size_t(command - 4401));
}

// The solution saved for the host program: to its own file (direct), or to
// a file the user names.
void CVorstTextWin::SaveSolution(bool direct)
{
    if (!somethingloaded) {
        ShowMessage("Load some data first.", nullptr);
        return;
    }
    if (IsRunning()) {
        ShowMessage("Stop algorithm first.", nullptr);
        return;
    }
    // The direct way asks for no name. The other needs beforesavesolution to agree; path then goes
    // in as a pattern and, on a result of 0, comes back as the chosen name.
    if (direct) {
        engine->savesolutiondirect();
    } else if (engine->beforesavesolution()) {
        std::string path = "*.gsc";
        if (ShowSaveDialog(path, "Save solution as", "Save current solution") == 0)
            engine->savesolution(path);
    }
}

// Entry k of the recent files opened again.
void CVorstTextWin::OpenRecent(size_t k)
{
    if (k >= recentmenus.size())
        return;
    // Copied, since opening a file may change recentmenus while the path is still needed.
    const std::string path = recentmenus[k];
    const int check = ExtDataGGATest(path);
    if (check < 0)
        return;
    // A negative result has ended the method above without a message; 0 and 1 keep the present
    // parameters, 2 and up go back to the default ones.
    if (check >= 2)
        SetParameters(kDefaultCommandLine);
    StartAndOpenGGA(path.c_str(), 1);
}

// Button messages become commands where a menu item does the same, so both pass the same checks in
// obeyCommand: 1001 becomes 1200, which calls RunGGA just as 4220 does.
void CVorstTextWin::listenToMessage(long message, long value)
{
    switch (message) {
    case 1000: obeyCommand(3); break;
    case 1001: obeyCommand(1200); break;
    case 1002: obeyCommand(1201); break;
    case 1003:
        // In this state obeyCommand takes Stop as leaving the population view, not as aborting.
        SetState(RunState::Viewing);
        engine->showpop();
        break;
    case 1004: obeyCommand(10); break;
    case 1005: obeyCommand(4430); break;
    case 1006: obeyCommand(4431); break;
    case 1007:
        if (SecWinBase* w = SecWindow(infowindowindex))
            w->WSetVisible(1);
        break;
    case 1008: obeyCommand(4482); break;
    case 2000: ShowBHAboutBox(0); break;
    case 2203: ShowAlgoEndBox(0); break;
    case 2204: ShowHelpPage("Interface/AlgoStop.htm"); break;
    case 3100: PopViewStep(0); break;
    case 3101: PopViewStep(-1); break;
    case 3102: PopViewStep(1); break;
    case 3460: SetTriangle(char(value & 0xFF)); break;
    case 3500: engine->abort(); break;
    default: AppendTextF(loglevel::warning, "Message %ld not handled\n", message); break;
    }
}

void CVorstTextWin::WindowsMenuChanged()
{
    // Graph windows change their entries from any task; the menu follows on the main task.
    if (!mainwindow)
        return;
    // The entries are read when the posted call runs, so the menu shows the list as it is then.
    // shellApp() is compared first, because the object may have gone between posting and running.
    loop->post([this] {
        if (shellApp() != this || !mainwindow)
            return;
        std::vector<std::pair<long, std::string>> items;
        for (const WindowsMenu::Entry& e : grwindowsmenu().Entries())
            items.emplace_back(e.command, e.title);
        mainwindow->setListMenu(131, items);
    });
}

uint32_t CVorstTextWin::TickCount() { return kvp::clock().ticks(); }

void CVorstTextWin::ClearGraphHint()
{
    if (hintwindow != -1 || mousehintisshown)
        HideHoverHint();
}

void CVorstTextWin::ShowMainWindow(bool show)
{
    if (!mainwindow)
        return;
    if (show)
        mainwindow->show();
    else
        mainwindow->hide();
}

void CVorstTextWin::OpenWebPage(const std::string& url)
{
    if (!IsMainTask()) {
        // Sent on to the main task with its own copy of url, as the caller's string may be gone by
        // then.
        loop->post([this, url] {
            if (shellApp() == this)
                OpenWebPage(url);
        });
        return;
    }
    if (!kvp::dialogs().openUrl(url))
        AppendTextF(loglevel::warning, "*** Warning : could not open %s\n", url.c_str());
}

void CVorstTextWin::Terminate()
{
    // The way out without questions: unlike Quit, this method does not ask about a running
    // algorithm or consult canclose.
    terminated = true;
    // A dialog's loop would otherwise keep the program alive.
    if (dialogwindows)
        dialogwindows->QuitAll();
    SaveInitFile();
    SaveLog();
    engine->removetemporaryfiles();
    loop->quit();
}

bool CVorstTextWin::Quit()
{
    // Saved before any question, so the settings and the log are written even when the user then
    // decides to stay.
    SaveInitFile();
    SaveLog();
    if (IsRunning()) {
        if (!ShowYesNo("The algorithm is still running.\nAbort immediatly and lose all data ?", nullptr))
            return false;
        // Stop the engine at once and leave: nothing is asked or saved any more.
        engine->fastabort();
        engine->removetemporaryfiles();
        // When the tasks have not ended, a normal exit would destroy objects they still use; _Exit
        // leaves without running destructors.
        if (!EndTasks(kQuitWait))
            std::_Exit(0);
        engine->deleteapplication();
        loop->quit();
        return true;
    }
    if (!engine->canclose(0, nullptr))
        return false;
    engine->removetemporaryfiles();
    for (auto& w : secwin)
        if (w)
            w->WSetVisible(0);
    // Asked again, because a run may have begun since the first test; it is then stopped, not
    // cleaned up.
    if (!IsRunning())
        engine->cleanup();
    else
        engine->fastabort();
    engine->deleteapplication();
    if (!EndTasks(kQuitWait))
        std::_Exit(0);
    loop->quit();
    return true;
}
