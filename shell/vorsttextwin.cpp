// The application object: construction, start-up, the event-loop hooks, the
// event pump, run state, the main window's commands and quitting.
#include "shell/vorsttextwin.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/eventloop.h"
#include "platform/inputstate.h"
#include "graphics/graphwindows.h"
#include "graphics/picsheet.h"
#include "shell/startargs.h"

#include <cstdlib>

std::string orgparamget;
std::string otherparams;
std::vector<std::string> processargs;
char genespringautoload = 0;

namespace {

constexpr char kDefaultCommandLine[] = "-p16 -t01 -a100";
constexpr char kRunningOpen[] = "Algorithm is currently running\rStop it before opening another file";

std::atomic<CVorstTextWin*> theapp{nullptr};
CVorstTextWin::GraphWindowFactory graphwindowfactory;

// Guidance lines and left status of each run state 0 to 7 (null: unchanged).
struct StateRow {
    const char* status;
    const char* lines[4];
};
const StateRow staterows[8] = {
    {"Waiting",
     {"Kestrivale is waiting for your input.", " ", "You have to choose a data file.",
      "You can load a comma seperated file [csv]"}},
    {nullptr,
     {"The optimization process is being initialized.", " ", "You must wait for the end of the initialization step.",
      "Or you can exit the program altogether."}},
    {"Ready",
     {"The optimization process is now stopped. Solution to your problem is available. the current best is",
      "being shown in the graphic windows, where you can click for more details (do try ctrl-click).",
      "You can continue the optimization process to try to obtain even better solutions.",
      "You can also save the solution and get it back in GeneSpring"}},
    {"Running",
     {"The program is now searching for better solution to your problem.The progress of the optimization is beeing",
      "monitored in the text window. The best currently avalaible solution is shown in the graphic window.",
      "You can stop the optimization process, or exit the program altogether.", " "}},
    {"Stopping",
     {"Your request to stop has been detected. The optimization process is finishing the current step.", " ",
      "You must wait for the end of the current iteration. You can alse exit the program altogether.", " "}},
    {"Viewing",
     {"You are now in the viewing population mode.Use the Best button to show the best solution already found.",
      "Use the Next and Previous Button to cycle through the solutions", "Press stop to exit the mode.", ""}},
    {"Ready",
     {"The loaded file is being shown in the graphic windows,",
      "where you can click for more details (do try ctrl-click).", "", ""}},
    {"Loaded", {"Your data has been loaded.", "", "You can start the optimization process to obtain solutions.", ""}},
};
const int guidancepanes[4] = {351, 352, 361, 362};

} // namespace

CVorstTextWin* shellApp() { return theapp.load(); }

void CVorstTextWin::SetGraphWindowFactory(GraphWindowFactory factory) { graphwindowfactory = std::move(factory); }

CVorstTextWin::CVorstTextWin(kvp::EventLoop* l, EngineDriver* e) : loop(l), engine(e)
{
    theapp = this;
    macApp = this;
    setgrapplink(this);
    SetMainTask();
    GenerateDefaultValue();
    PrepareFastPics();
}

CVorstTextWin::~CVorstTextWin()
{
    if (!ggatasks.empty() || !calltasks.empty())
        EndTasks();
    for (auto& w : secwin)
        w.reset();
    mainwindow.reset();
    if (fastpics && stockpictures() == fastpics.get())
        setstockpictures(nullptr);
    if (&grapplink() == static_cast<GrAppLink*>(this))
        setgrapplink(nullptr);
    if (macApp == this)
        macApp = silentHost();
    if (theapp == this)
        theapp = nullptr;
}

SecWinBase* CVorstTextWin::SecWindow(int n) { return n >= 0 && n < 10 ? secwin[size_t(n)].get() : nullptr; }

void CVorstTextWin::StartUp()
{
    if (startupexectuted)
        return;
    isgenespring = 0;
    newgeneration = newage = 0;
    refreshgeneration = refreshage = 0;
    firsttimetoshowwin = 1;
    SetMainTask();
    lastclickspendtime = lastlogspendtime = TickCount();
    synccallparam = 0;

    // The tasks exist before any window; the slot is served once the loop runs.
    CreateMPTasks();
    CreateCallMPTasks();

    apppath = applicationfolder(orgparamget);
    genespringautoload = hostprogrammode(otherparams) ? 1 : 0;
    isGSautoload = genespringautoload;
    hoststartflag = genespringautoload;
    lastdev = -1;
    curdirectory = folderof(orgparamget);
    appfolder = apppath;

    // Safe mode: a modifier held at start (or asked on the command line).
    if (askSafeMode || (kvp::inputState().modifiers() & kvp::KeyShift)) {
        if (ShowYesNo("Do you want to discard Initialialization files\rNew one will be regenerated", nullptr)) {
            safemode = true;
            AppendTextF(0x010000FF, "***** Safe Mode *****\n");
        }
    }

    BuildMainWindow();
    GenerateDefaultValue();
    if (!safemode && OpenInitFile())
        GenerateDefaultValue();
    SetRecentMenus();
    SetVersion("N-A");
    if (!safemode)
        OpenLog();

    if (mainwindow) {
        // The saved rectangle, moved back onto the main screen when it lies off it.
        int sl, st, sr, sb;
        kvp::GuiApp::screenBounds(&sl, &st, &sr, &sb);
        int top = prefr[0][0], left = prefr[0][1], bottom = prefr[0][2], right = prefr[0][3];
        if (left > sr) {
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

    curportvorsta = 0;
    curportgga = 0;
    for (int i = 0; i < 10; ++i) {
        secwin[size_t(i)] = graphwindowfactory ? graphwindowfactory(i, this) : CreateGraphWindow(i);
            if (secwin[size_t(i)])
            secwin[size_t(i)]->SetGlobalBounds(prefr[i + 1][1], prefr[i + 1][0], prefr[i + 1][3], prefr[i + 1][2]);
    }
    WindowsMenuChanged();
    SetState(0);

    mSleepTime = 20;
    lasttickevent = TickCount();
    if (mainwindow)
        mainwindow->select();
    loop->setIdle([this] { SpendTime(); });
    loop->setSleepTicks(mSleepTime);

    SetParameters(kDefaultCommandLine);
    startupexectuted = true;

    if (!demofullpath.empty()) {
        SetParameters(kDefaultCommandLine);
        StartAndOpenGGA(demofullpath.c_str(), 1);
    }

    engine->deleteapplication();
    engine->createapplication(curdirectory);

    if (genespringautoload) {
        std::string path;
        SetParameters(kDefaultCommandLine);
        if (handoverpath(processargs, apppath, path) && ExtDataGGATest(path) == 0)
            StartAndOpenGGA(path.c_str(), 1);
        else
            ShowMessage("Communication error with GeneSpring (1)", nullptr);
    }
}

void CVorstTextWin::BuildMainWindow()
{
    if (mainwindow)
        return;
    mainwindow = std::make_unique<kvp::MainWindowView>(this);
    kvp::MainWindowView& w = *mainwindow;
    w.addMenu("File");
    w.addMenuItem("Open...", 3, "Ctrl+O");
    w.addMenuItem("Open Data from Clipboard", 4480, "");
    w.addListMenu("Open Recent", 133);
    w.addMenuSeparator();
    w.addMenuItem("Quit", 10, "Ctrl+Q");
    w.addMenu("Run");
    w.addMenuItem("Start", 1200, "Ctrl+G");
    w.addMenuItem("Stop", 1201, "Ctrl+H");
    w.addMenu("Windows");
    w.addMenuItem("Main Window", 1110, "");
    w.addMenuSeparator();
    w.addListMenu("", 131);
    w.addToolButton(50, "Open", 1000, "Open a file\rcsv extension\rcmd-O");
    w.addToolButton(51, "Start", 1001, "Start Optimization\rcmd-G");
    w.addToolButton(52, "Stop", 1002, "Stop Optimization\rcmd-H");
    w.addToolButton(54, "Quit", 1004, "Abort / Quit");
    w.addCaption(20);
    w.addCaption(21);
    for (int pane : guidancepanes)
        w.addCaption(pane);
    w.setTitle("Kestrivale");
}

// --- event loop hooks ---

bool CVorstTextWin::ProcessNextEvent()
{
    const bool any = loop->pumpOnce();
    if (synccallparam.load() != 0)
        SpendTime2();
    return any;
}

void CVorstTextWin::SpendTime()
{
    SpendTime2();
    for (int n = 0; n < 10 && !idletype && synccallparam.load() != 0; ++n)
        SpendTime2();
}

void CVorstTextWin::SpendTime2()
{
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
    if (pumping)
        return 0;
    ++pumping;
    if (force) {
        for (int i = 0; i < 10; ++i)
            if (!ProcessNextEvent())
                break;
    } else {
        const uint32_t now = TickCount();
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

// --- run state ---

bool CVorstTextWin::IsRunning()
{
    const int s = runstate;
    return s == 1 || s == 3 || s == 4 || callthstatus;
}

void CVorstTextWin::SetState(int state)
{
    if (!IsMainTask()) {
        Post(6, [&](SyncRequest& r) { r.newstate2put = state; }, [](SyncRequest&) {});
        return;
    }
    if (runstate == -1 && state != -1)
        return;
    if (singleindividual && state == 2) {
        SetState(6);
        return;
    }
    if (toolbar[0] == 1 && isGSautoload)
        toolbar[0] = 0;
    runstate = state;
    ApplyState(state);
}

int CVorstTextWin::SetToolBarState(const char* enables, const char* const* helps)
{
    for (int i = 0; i < 16; ++i)
        toolbar[i] = enables ? enables[i] : 0;
    {
        std::lock_guard<std::mutex> lock(paramlock);
        for (int i = 0; i < 6; ++i)
            toolbartexts[size_t(i)] = helps && helps[i] ? std::string(helps[i]).substr(0, 255) : " ";
    }
    SetState(-1);
    return 0;
}

void CVorstTextWin::ApplyState(int state)
{
    if (!mainwindow || state < -1 || state > 7) {
        if (mainwindow)
            mainwindow->updateCommandStatus();
        return;
    }
    kvp::MainWindowView& w = *mainwindow;
    const bool host = isGSautoload != 0;
    if (state == -1) {
        std::array<std::string, 6> texts;
        {
            std::lock_guard<std::mutex> lock(paramlock);
            texts = toolbartexts;
        }
        w.setButtonEnabled(50, toolbar[0]);
        w.setButtonEnabled(51, toolbar[1]);
        w.setButtonEnabled(52, toolbar[2]);
        w.setButtonEnabled(54, toolbar[5]);
        w.setBusy(toolbar[3] == 0);
        SetStatusLeft(toolbar[0] ? "Ready" : "Working");
        const int shown[4] = {0, 1, 3, 4};
        for (int i = 0; i < 4; ++i)
            w.setCaption(guidancepanes[i], texts[size_t(shown[i])]);
    } else {
        const bool open = (state == 0 || state == 2 || state == 6 || state == 7) && !host;
        w.setButtonEnabled(50, open);
        w.setButtonEnabled(51, state == 2 || state == 7);
        w.setButtonEnabled(52, state == 3 || state == 5);
        w.setButtonEnabled(54, state != 5);
        w.setBusy(state == 1 || state == 3 || state == 4);
        const StateRow& row = staterows[state];
        if (row.status)
            SetStatusLeft(row.status);
        for (int i = 0; i < 4; ++i)
            w.setCaption(guidancepanes[i], row.lines[i]);
    }
    w.updateCommandStatus();
}

void CVorstTextWin::SetStatusLeft(const std::string& text)
{
    if (mainwindow)
        mainwindow->setCaption(20, text);
}

void CVorstTextWin::SetStatusRight(const std::string& text)
{
    if (mainwindow)
        mainwindow->setCaption(21, text);
}

void CVorstTextWin::SetVersion(const char*)
{
    std::lock_guard<std::mutex> lock(paramlock);
    theversion = kv_format("%s/%s/%s/%s", "4.1", "2.13", "1.9", "1.8q");
}

void CVorstTextWin::SetParameters(const std::string& commandline)
{
    bool toomany = false;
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

void CVorstTextWin::ShowAlgoEndBox(int show)
{
    if (show)
        AppendTextF(0x01000080, "Maximum age attained: the optimization stopped.\n");
}

void CVorstTextWin::CleanAllSecondary()
{
    for (auto& w : secwin)
        if (w) {
            w->WClearWindow();
            w->WRepaint();
        }
}

int CVorstTextWin::ExtDataGGATest(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        ShowMessage("Unable to open File", nullptr);
        return -1;
    }
    char first[64] = {};
    const bool read = fgets(first, sizeof first, f) != nullptr;
    fclose(f);
    return read && std::string(first).rfind("Macintosh Com File", 0) == 0 ? 0 : 2;
}

// --- documents given on the command line ---

void CVorstTextWin::OpenDocument(const std::string& path)
{
    if (!startupexectuted)
        StartUp();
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
    switch (documentkind(path)) {
    case DocumentKind::Ignore: return;
    case DocumentKind::NoExtension: ShowMessage("Error : not a valid extension", nullptr); return;
    case DocumentKind::Open:
        SetStatusRight(path);
        SetParameters(kDefaultCommandLine);
        StartAndOpenGGA(path.c_str(), 1);
        return;
    case DocumentKind::HandOver:
        SetStatusRight(path);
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

bool CVorstTextWin::commandEnabled(long command)
{
    const int s = runstate;
    if (command >= 1111 && command <= 1120)
        return !firsttimetoshowwin;
    const bool toolbaropen = s == -1 && toolbar[0];
    if (command == 3 || command == 4480 || (command >= 4401 && command <= 4408))
        return (s == 0 || s == 2 || s == 6 || s == 7 || toolbaropen) && !isGSautoload;
    if (command == 1200)
        return s == 2 || s == 7;
    if (command == 1201)
        return s == 3;
    return true;
}

void CVorstTextWin::obeyCommand(long command)
{
    if (command == 3 || command == 4480 || (command >= 4401 && command <= 4408)) {
        isgenespring = 0;
        if (IsRunning()) {
            ShowMessage(kRunningOpen, nullptr);
            return;
        }
    }
    switch (command) {
    case 3: {
        SetParameters(kDefaultCommandLine);
        std::string path = curdirectory;
        ++modaldepth;
        const bool chosen = kvp::dialogs().openFile("Open", "Data and projects (*.csv *.ksg *.ksp);;All files (*)", path);
        --modaldepth;
        if (chosen)
            StartAndOpenGGA(path.c_str(), 1);
        return;
    }
    case 10: Quit(); return;
    case 1200:
    case 4220: RunGGA(); return;
    case 1201:
    case 4221: AbortGGA(); return;
    case 4480:
        SetParameters(kDefaultCommandLine);
        StartAndOpenGGAFromClipboard();
        return;
    case 1110:
        if (mainwindow) {
            mainwindow->show();
            mainwindow->select();
        }
        return;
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
        engine->popupoption(popup.lastpopx, popup.lastpopy, popup.poplastpane, int(command - 1500));
        if (SecWinBase* w = SecWindow(popup.poplastpane))
            w->WRepaint();
        return;
    }
    if (command >= 4401 && command <= 4408) {
        const size_t k = size_t(command - 4401);
        if (k >= recentmenus.size())
            return;
        const std::string path = recentmenus[k];
        SetStatusRight(path);
        const int check = ExtDataGGATest(path);
        if (check < 0)
            return;
        if (check >= 2)
            SetParameters(kDefaultCommandLine);
        StartAndOpenGGA(path.c_str(), 1);
    }
}

void CVorstTextWin::listenToMessage(long message)
{
    switch (message) {
    case 1000: obeyCommand(3); break;
    case 1001: obeyCommand(1200); break;
    case 1002: obeyCommand(1201); break;
    case 1004: obeyCommand(10); break;
    case 3500: engine->abort(); break;
    default: AppendTextF(0x000000FF, "Message %ld not handled\n", message); break;
    }
}

void CVorstTextWin::closeRequested() { obeyCommand(10); }

void CVorstTextWin::WindowsMenuChanged()
{
    // Graph windows change their entries from any task; the menu follows on the main task.
    if (!mainwindow)
        return;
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

void CVorstTextWin::OpenWebPage(const std::string& url)
{
    if (!kvp::dialogs().openUrl(url))
        AppendTextF(0x000000FF, "*** Warning : could not open %s\n", url.c_str());
}

bool CVorstTextWin::Quit()
{
    SaveInitFile();
    SaveLog();
    if (IsRunning()) {
        if (!ShowYesNo("The algorithm is still running.\nAbort immediatly and lose all data ?", nullptr))
            return false;
        // Stop the engine at once and leave: nothing is asked or saved any more.
        engine->fastabort();
        if (!EndTasks(kQuitWait))
            std::_Exit(0);
        engine->deleteapplication();
        loop->quit();
        return true;
    }
    if (!engine->canclose(0, nullptr))
        return false;
    for (auto& w : secwin)
        if (w)
            w->WSetVisible(0);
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
