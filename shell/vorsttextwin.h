// The application object `macApp`: start-up, event loop hooks, the worker
// tasks and the request slot through which they reach the main (GUI) task,
// the idle pass, the log, the interface settings and quitting.
//
// Only the main task touches windows. Every operation that a worker task may
// call checks the calling task: on the main task it runs at once; on a worker
// it writes its arguments into the request slot, wakes the main task and
// waits on the semaphore of its request family until the main task has
// performed it.
#pragma once

#include "engine/shellhost.h"
#include "graphics/dialoghost.h"
#include "graphics/grlink.h"
#include "platform/blockingqueue.h"
#include "platform/eventloop.h"
#include "platform/mainwin.h"
#include "shell/addonlauncher.h"
#include "shell/enginedriver.h"
#include "shell/instancerequest.h"
#include "shell/logstore.h"
#include "shell/tilechart.h"
#include "shell/timedbox.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace kvp {
struct InstallerPage;
class BoxWindow;
enum class BoxKind;
}

// Process arguments (set by main before start-up).
extern std::string orgparamget;            // the program's path as started
extern std::string otherparams;            // the other arguments, each preceded by "#"
extern std::vector<std::string> processargs;  // the other arguments, one by one
extern char genespringautoload;            // host-program mode
// The file the GA worker task opens on request 1 (on request 4, the table
// decoded from the clipboard).
extern std::string globfile;

// Request families: the codes that share one semaphore.
enum RequestFamily {
    FamParam,       // {1}
    FamGraph,       // {3}
    FamMMI,         // {5}
    FamState,       // {6, 19}
    FamPop,         // {7}
    FamDialog,      // {8, 9, 10, 12}
    FamAlloc,       // {11, 20}
    FamCallback,    // {13}
    FamMainChoice,  // {14 to 18}
    FamilyCount
};
// The family of a request code, or -1 for a code that is never posted.
int requestfamily(int code);

// The slot's argument and result fields (one request at a time).
struct SyncRequest {
    // 1 parameter editor
    std::string paramthestr;
    char paramreadonly = 0;
    char** paramparamname = nullptr;
    char** paramcurrvalues = nullptr;
    char** paramhelpstext = nullptr;
    char paramcancancel = 0;
    const char* parammemberships = nullptr;
    char** paramcontexts = nullptr;
    const char* paramcontextbanner = nullptr;
    char* paramthecontext = nullptr;
    char paramresult = 0;
    // 3 graph display
    individual* grreqindi = nullptr;
    int grreqrnk = 0;
    char grreqinter = 0;
    int grreqret = 0;
    // 6 run state
    RunState newstate2put = RunState::Waiting;
    // 7 initial population
    unsigned newpopsize = 0, newdone = 0;
    // 8, 9, 10 messages, questions, text prompt
    std::string dialogstring, yesnohelpstr, dialoghelpstr;
    char yesnoret = 0;
    std::string dialogret;
    bool dialogcancelled = false;
    // 11, 20 graph-window buffer size and title
    signed char newwinID = 0;
    int newwinww = 0, newwinhh = 0;
    std::string newwintitle;
    // 12 menu choice
    menulist paramlistchoices = nullptr;
    int paramlistreturn = 0;
    // 14 analysis choice
    char clusteringchoicecancancel = 0;
    int clusteringchoiceresult = 0;
    // 15, 16, 17 dialog windows
    void* syncdlgowner = nullptr;
    int createdialogresult = 0;
    int returnok = 0;
    // 18 synchronised graphics call
    individual* grsyindi = nullptr;
    int grsyparam1 = 0;
    void* grsyparam2 = nullptr;
    int grsyreturn = 0;
    // 19 recent file
    std::string tmpnewmenustr;
};

// One worker task: its thread, request queue and result queue.
struct TaskRecord {
    std::thread task;
    kvp::BlockingQueue<int> requests;
    kvp::BlockingQueue<int> results;
    std::atomic<bool> ended{false};
};

class PictureSheet;

class CVorstTextWin : public ShellHost, public kvp::MainWindowHandler, public GrAppLink {
public:
    // The event loop and the engine driver outlive the object.
    CVorstTextWin(kvp::EventLoop* loop, EngineDriver* engine);
    ~CVorstTextWin() override;
    CVorstTextWin(const CVorstTextWin&) = delete;
    CVorstTextWin& operator=(const CVorstTextWin&) = delete;

    // --- start-up, event loop and quit ---
    void StartUp();
    // One pass after an event: serves a waiting request at once.
    bool ProcessNextEvent();
    // The idle hook: the request and idle pass, then up to ten more while a request waits.
    void SpendTime();
    // The request slot, then the idle pass.
    virtual void SpendTime2();
    int PerformEvent(char force) override;
    // The quit command: saves, asks, disposes of the engine and ends the loop.
    // False when the user kept the program going.
    bool Quit();
    // The program is asked to end (TERM), whatever window or question is open:
    // the settings and the log are kept, the temporary files removed, every
    // loop left; unsaved results are given up unasked. Terminated() tells
    // the start-up that it must not enter the loop.
    void Terminate();
    bool Terminated() const { return terminated; }
    // Ends the worker tasks (the program is ending): a waiting request is answered
    // without asking, a run is stopped at once. False when a task did not end in time.
    bool EndTasks(unsigned waitms = kQuitWait);
    // Ends every task, the update check's too, for good: the destructor does,
    // and an object derived from this one whose overrides the tasks call does
    // before its own parts go.
    void EndEveryTask();
    static constexpr unsigned kQuitWait = 30000;
    // Offer safe mode at start-up even without a modifier held.
    bool askSafeMode = false;
    // Opens a document given on the command line as the open-documents event would.
    void OpenDocument(const std::string& path);
    // Documents handed over together: only the first is opened.
    void OpenDocuments(const std::vector<std::string>& paths);
    // A request of this start or of a later one (documents, maximum age, engine
    // command line, reopen); kept until start-up has finished.
    void HandleRequest(const InstanceRequest& request);
    // What arrived on the instance socket: a malformed, oversized or refused
    // request is dropped with a log line.
    void ReceiveRequest(const std::string& bytes, bool overflow, bool refused);
    // The maximum age and the engine command line set from outside.
    void SetMaxAgeProperty(int age);
    void SetRunParamsProperty(const std::string& text);
    // Start-up skips the welcome window (automatic runs).
    bool skipwelcome = false;
    // The main window exists from start-up on (null before, and headless).
    kvp::MainWindowView* MainWindow() { return mainwindow.get(); }
    bool startupexectuted = false;

    // --- graph windows (created by the graph-window factory at start-up) ---
    SecWinBase* SecWindow(int n) override;
    using GraphWindowFactory = std::function<std::unique_ptr<SecWinBase>(int index, CVorstTextWin* owner)>;
    static void SetGraphWindowFactory(GraphWindowFactory factory);

    // --- worker tasks and requests to them (main task) ---
    void CreateMPTasks();
    void CreateCallMPTasks();
    bool TasksAvailable() const { return ggatasks.size() > 0 && calltasks.size() > 0; }
    void StartAndOpenGGA(const char* path, char ask) override;
    // The same, the engine's command line set first when given; false when
    // nothing was started (refused, or cancelled before the open project was touched).
    bool StartAndOpen(const char* path, char ask, const char* commandline);
    int StartAndOpenGGAFromClipboard();
    void RunGGA();
    void ShowUserFunc();
    void AbortGGA();
    void RunThreadCall(char ignored, int code, void* data) override;
    // Takes the GA worker task's next answered status; false when none is there yet.
    bool GGAResult(int* status);
    // The semaphore of a request code's family.
    std::binary_semaphore& semaphore(int code);

    // --- the system clipboard (the work is handed to the main task) ---
    void Txt2Clipboard(const char* text) override;
    std::string ClipboardText() override;

    // --- operations that post from a worker task and run at once on the main task ---
    int ShowMessage(const char* text, const char* help) override;
    int ShowYesNo(const char* text, const char* help) override;
    std::string ShowGetText(const char* prompt, const char* initial) override;
    int ShowMenus(menulist list) override;
    int ShowClusteringBox(char flag) override;
    char ShowEditParams(const char* title, char flag, char** labels, char** values, char** helps, char flag2,
                        const char* text, char** texts, const char* text2, char* text3) override;
    int GraphDisplayRequest(individual* object, int n, char flag) override;
    int GrSynchronizeCall(individual* object, int n, void* data) override;
    void EndOfPrepareInstance() override;
    void SetState(RunState state) override;
    void HandlePopInit(unsigned done, unsigned total) override;
    void AddOneRecentMenu(const char* path) override;
    void HandleCallback(char code, int32_t p1, int32_t p2) override;
    int GetGGAState() override { return IsRunning() ? 1 : 0; }
    bool RunAsks() override { return runasks; }
    int SetToolBarState(const char* enables, const char* const* helps) override;
    // A run or an auxiliary job is going.
    bool IsRunning() override;
    void RequestAllocateWH(int window, int width, int height) override;
    void RequestWinTitle(int window, const char* title) override;
    // Dialog windows from any task (requests 15 to 17).
    int CreateDialogRequest(GADialogWindow* dialog) override;
    int ShowDialogRequest(GADialogWindow* dialog) override;
    void FreeDialogRequest(GADialogWindow* dialog) override;
    // The platform of the dialog windows (Qt's unless set before construction; null puts Qt's back).
    static void SetDialogPlatform(DialogPlatform* platform);
    DialogHost& DialogWindows() { return *dialogwindows; }

    // --- the main window: commands, messages, keys and the mouse ---
    void obeyCommand(long command) override;
    void listenToMessage(long message, long value) override;
    kvp::CommandStatus findCommandStatus(long command) override;
    void closeRequested() override;
    // Keys of the main and graph windows; true when used.
    bool keyDown(char key, int modifiers, int window, int x, int y) override;
    bool commandKey(char key, int modifiers, int window) override;
    void keyUp() override;
    void mouseUp() override;
    // The typed keywords, fed one character at a time (while the graphs are live).
    void TypeKeyword(char key);
    // Graph views drawn inverted, or alternating normal and inverted.
    bool InvertView() override { return invertflag != 0; }
    bool AlternateInvert() override { return debuggraph != 0; }
    // --- the shell's own windows ---
    // The value list: the chosen value's index, -1 cancelled, -2 nothing selected.
    int ShowListMessage(const std::vector<std::string>& values, const char* current,
                        const std::vector<std::string>& helps);
    // The welcome window and what its buttons do (true: it closes).
    void ShowWelcome();
    bool WelcomeCommand(const std::string& code, bool dontshow);
    // The boxes of long operations, the about and algorithm-end boxes (null without windows).
    kvp::BoxWindow* BoxWindowOf(kvp::BoxKind kind);
    void ShowInitBox(char show);
    void ShowStopBox(char show);
    void ShowThreadBox(char show);
    void ResetInitBox();
    void UpdateInitBox();
    void UpdateStopBox();
    void UpdateThreadBox();
    // The thread box's job: value -1 is indeterminate.
    int RunThreadProgress(int value, int maximum, char flag, const char* text) override;
    void SetThreadProgressBar(int value, int maximum, char button, const std::string& text);
    struct ThreadProgress {
        int value = -1, maximum = -1;
        char button = 0;
        std::string text;
    };
    ThreadProgress ShownThreadProgress();
    TimedBox initbox{180}, stopbox{180}, threadbox{240};
    // Runs an add-on's command in the wait box, which can stop it.
    AddOnEnd ShowExternalProgramWaitBox(const AddOnCommand& command);
    char CanShowExternalProgramWaitBox();
    ExtAddOnLauncher* AddOnLauncher() { return extwin.get(); }
    // The add-ons' launcher (command 6400) and what its last add-on gave back.
    void HandleAddOnOutput(int type, const std::string& text);
    // What the graph windows ask of the application object.
    void IdleOnce() override { SpendTime(); }
    void CleanPopUp() override {}
    void ObeyCommand(int command) override { obeyCommand(command); }
    void WindowsMenuChanged() override;
    uint32_t TickCount() override;
    int CursorKind() override { return curcursor; }
    // What the dialog windows ask of the application object.
    void ClearGraphHint() override;
    void ShowMainWindow(bool show) override;
    bool PumpingForDialog() override { return iamprocessingmsg != 0; }
    void OpenWebPage(const std::string& url);
    void SetStatusLeft(const std::string& text);
    void SetStatusRight(const std::string& text);
    void SetVersion(const char* ignored);
    void SetParameters(const std::string& commandline);
    const std::vector<std::string>& Arguments() const { return newarg; }

    // --- run state, toolbar and status line ---
    // A tool button's picture and state; pane 58 swaps with its stand-in 68.
    void SetButtonEnabled(int pane, char enabled);
    void SetShowPop(char show);
    // The four guidance lines; a null line stays as it is.
    void SetWizardText(const char* l1, const char* l2, const char* l3, const char* l4);
    // The guidance lines of a run state.
    void ShowGuidance(RunState state);
    // While a run's question is open (question: what it asks, in one line),
    // the status, the guidance and the greyed Stop say so; null: the run's own
    // status again.
    void ShowRunQuestion(const std::string* question);
    void SetMainTitle(const std::string& text);
    void StartStopChasingArrow(char run);
    // Unfolds (1) or folds (0) the guidance lines, moving the graph windows that sit just below.
    void SetTriangle(char open);
    // 1 when (x, y) of the main window lies strictly inside the pane.
    char IsButtonHit(int pane, int x, int y);
    int PopDisplayAsked(int count) override;
    // The population view's Best (0), Previous (-1) and Next (+1).
    void PopViewStep(int step);
    void AttachInfo(char buttonon, char window) override;
    void SetCursorStyle(int) override {}

    // --- pictures ---
    // Builds the interface picture sheet (once; kept until the object goes).
    void PrepareFastPics();
    // Stock picture 0..32: queued in graph window 0..9, drawn into the topmost dialog for 10 and above.
    void InterDrawPicture(int device, int picture, int x1, int y1, int x2, int y2) override;
    // Whether image files can be written (start-up, last step).
    void InitQuickTime();
    // A rectangle of a graph window as an image file: format and file asked, or a JPEG at a path.
    int ExportImage(char window, int x1, int y1, int x2, int y2) override;
    int ExportImageToDisk(char window, int x1, int y1, int x2, int y2, const char* path, int quality) override;
    // Asks a file name for encoded image data of the format and writes it.
    // 1 when written; 0 when cancelled or the file could not be written (a log line says why).
    int SaveCompressedPicture(const std::string& data, const std::string& format);
    void RefreshAllWindows();
    int Ask4Color(uint32_t colour, uint32_t* chosen) override;
    // The application icon: a run-state picture, or (picture 180) the progress chart.
    void TileAnimationQuickdraw(unsigned char erase, int picture, int age, int maxage, int generation,
                                const float* values) override;

    // --- log, settings, recent files ---
    void AppendText(uint32_t attribute, const char* text) override;
    void WakeUpMain();
    void GenerateDefaultValue();
    // The window layout of a first start on a screen of these bounds (global coordinates).
    void FirstLayout(int left, int top, int right, int bottom);
    int OpenInitFile();
    int SaveInitFile();
    int OpenLog();
    int SaveLog();
    void SetRecentMenus();
    LogStore& Log() { return logstore; }
    std::string LogText();
    // The log pane's text view (a LogTextView) shows the log from now on / no more.
    void AttachVorstaTxt(void* view) override;
    void DettachVorstaTxt() override;
    // A worker task takes up a request (1) or waits again (0): the attached
    // view refuses editing meanwhile.
    void SetLogViewBusy(char busy);
    // The settings dump into the log (beepOnly: only the beep).
    void FullTextVersion(char beepOnly);
    void retyesno(int value);
    // Elapsed ticks as "0 days 01 hours 02 min 03 sec" (full) or "02 : 03".
    static std::string converttick(uint32_t ticks, char full);

    // --- file choosers, clipboard, help, file manager (main task) ---
    int ShowOpenDialog(std::string& path, const char* title, const char* msg, char packages) override;
    int ShowOpenDialogMul(std::vector<std::string>& paths, const char* title, const char* msg, char flag) override;
    int ShowSaveDialog(std::string& path, const char* title, const char* msg) override;
    int ShowFolderDialog(std::string& path, const char* title, const char* msg) override;
    // The Open command's chooser; the chosen path becomes the right status text.
    int OpenFileDialog(std::string& path);
    void ShowHelpPage(const char* page) override;
    // 0 when the help folder is there; -43 (and a log line) when it is missing.
    int RegisterMyHelpBook();
    int GoToMyHelpPage(const std::string& page, const std::string& anchor);
    // The shipped help pages: the application's folder + "Help/".
    std::string HelpFolder() const;
    // Shows a file in its folder, or a folder (path ending in "/"), in the file manager.
    void RevealFile(const char* path);

    // --- graphics region and pointer tracking of graph windows ---
    void WaitingForEngine() override;
    void EnterGrCrit() override { grreqcrit.lock(); }
    void ExitGrCrit() override { grreqcrit.unlock(); }
    char GraphsLive() override { return ggaloaded; }
    void BeginPress(int window, int x, int y) override;
    void ShowClickHint(int window, const char* text) override;
    std::vector<std::string> ClickHintLines(int window) override;
    std::vector<std::string> HoverHintLines(int window) override;
    void MouseMovedOver(int window, int x, int y, bool front) override;
    // Redraws and moves the magnifier for the mouse at global (x, y).
    void UpdateMagnifier(int x, int y);
    // The image-size prompt (any task); -1 in *x or *y: that dimension is not asked.
    int ShowAskXY(int minx, int maxx, int miny, int maxy, int* x, int* y) override;
    unsigned char GetModificator(char read) override;
    void SetSleep(unsigned ticks);

    // --- fields (named as the rest of the program knows them) ---
    char iamprocessingmsg = 0;
    int curdlgwindow = 0;          // open dialog windows
    char singleindividual = 0;     // loaded-result flag
    char isgenespring = 0;         // current data came from the host program
    char isGSautoload = 0;         // host-program mode
    char useonlinehelp = 0;
    std::atomic<char> firsttimetoshowwin{0};  // graph windows held hidden while data load
    std::atomic<char> somethingloaded{0};     // data ready
    std::atomic<char> ggaloaded{0};           // graphs live
    std::atomic<char> mustshowalgoendbox{0};
    std::atomic<char> mustrefreshinfo{0};
    std::atomic<int> ggathstatus{0};    // GA task: 0 idle, 1 opening, 2 optimising, 3 user function
    std::atomic<int> callthstatus{0};   // auxiliary task: 0 idle, 1 running a job
    std::atomic<bool> runasks{false};   // a run's question is open
    std::atomic<int> chosenanalysis{-1};  // answered before an open was queued; -1 none
    std::thread::id GGAID, CALLID;
    std::string curdirectory;           // the executable's folder, ending in "/"
    std::string apppath;                // the folder that holds the application, ending in "/"
    std::string theversion = "N/A";
    std::string shortfilename;
    std::string tmptitle;
    std::string demofullpath;           // a sample project to open once started
    unsigned mSleepTime = 20;
    uint32_t lasttickevent = 0;
    uint32_t lastclickspendtime = 0, lastlogspendtime = 0;
    std::atomic<unsigned> newgeneration{0}, newage{0};
    unsigned refreshgeneration = 0, refreshage = 0;
    // Interface settings.
    int16_t prefr[11][4] = {};          // top, left, bottom, right: main window, then graph windows 0 to 9
    int32_t prefs[11] = {};
    char lasttriangleval = 1;
    char runonload = 0;
    char keeplog = 1;
    char showwelcome = 1;
    int32_t updatespeed = 120;
    std::vector<std::string> recentmenus;  // most recent first, at most 8
    // Main window commands and keys.
    char windowmenuready = 0;           // the graph windows' items carry check marks
    char magnifiershown = 0;
    int magnifierlastx = -100000, magnifierlasty = -100000;  // the mouse last seen by the magnifier
    std::string asksizewidth, asksizeheight;  // the image-size prompt's last texts
    char invertflag = 0, debuggraph = 0;  // graph views inverted, or alternating
    char usespeech = 0;                 // message windows speak their text
    uint32_t keywordcounters[8] = {};
    std::string hostdatapath;           // the host program's data file (-l of its command line)
    char isquicktimeok = 0;             // image files can be written
    int popsizeshown = 0, popindexshown = 0;
    char infobutton = 0, infowindowindex = 8;  // the information panel's button and graph window
    TileChart tile;
    std::string lastchooserfolder;      // where the next file chooser opens
    // Press record and hints (idle pass).
    char idletype = 0;                  // 1 while a press in a graph window is followed
    signed char lastdragID = -1;
    int locmousex = 0, locmousey = 0;
    uint32_t dragLastClickTime = 0, dragLastMove = 0;
    char iamdraging = 0;
    int curglobmousex = 0, curglobmousey = 0;
    char curcursor = 0;
    int32_t modificators = 0;
    int16_t lastdev = -1;               // window of the click hint, -1 none
    std::vector<std::string> lastpoptxt;
    signed char mousemovelastwin = -1;
    int mousemovelastx = 0, mousemovelasty = 0;
    uint32_t mousemovedlastclick = 0;
    std::vector<std::string> lastmousemovetxt;
    char mousehintisshown = 0, mousehintmustbecleared = 0;
    signed char hintwindow = -1;        // the window that shows the hover hint
    // Auxiliary job and its progress.
    int32_t threadcallparam1 = 0;
    void* threadcallparam2 = nullptr;
    // A worker's question: start tick and pending flag.
    std::atomic<uint32_t> timeofsuspend{0};
    std::atomic<char> issuspended{0};
    // Proxy settings (guarded by proxylock: the update task reads them too).
    char macproxydetectionok = 0;       // the system has a proxy switched on
    char machasproxy = 0;               // and its name was taken
    int macgetproxyport = 0;
    std::string macgetproxyip;          // at most 119 characters
    char directconnection = 1;
    std::string proxyip;                // at most 127 characters
    int proxyport = 8080;
    std::string updateserver, upgradepage;  // empty: none
    std::mutex proxylock;
    // Update check.
    std::atomic<int> cgistatus{-1};     // -1 not started, 0 waiting, 1 serving
    std::atomic<char> checkupdateok{1}; // no check is running
    std::atomic<int> progresscgibar{0}; // stage of a verbose check, 0 to 11
    std::atomic<char> cgiversionok{0};  // 0 no answer, 1 a version arrived, 2 none or failed, 3 no server set
    std::atomic<int> cgibuild{0};
    std::atomic<int> cgiresult{-1};     // 0 exchanged, 1 failed, -1 none yet
    int cgitimeoutms = 8000;            // every lookup, connection and wait of an exchange
    std::string CgiVersionString();
    // The host program's hand-over file: 0 when one was chosen and read (hostdatapath then set).
    virtual int ExtDataGGA();
    // Reads a hand-over file and sets the run parameters from it (isgenespring
    // then 1): 0 valid, 2 another readable file, -1 unreadable.
    virtual int ExtDataGGATest(const std::string& path);
    // The internet preferences window (command 5763).
    virtual void ShowPreferencesBoxII();
    // The host-program installer window (command 5762).
    virtual void InstallGeneSpringWrappers();
    // Start-up: the system's proxy, then the update task with a quiet check.
    void PrepareProxy();
    // Loads the proxy fields: the system's proxy wins over "Interconn.ini".
    void OpenProxyConf();
    // Writes "Interconn.ini"; false (after a message) when it cannot be written.
    bool SaveProxyConf();
    // Takes a proxy address (and, when direct >= 0, the direct-connection
    // switch) and writes the file under one lock, so the update check's
    // reading of the file never meets the change half made.
    bool AdoptProxy(const std::string& ip, int direct);
    int PostCGIThread();
    // Posts a request to the update task: 1 quiet, 2 verbose.
    void PostCGIRequest(int code);
    // One exchange with the update server: 0 done, 1 failed before a reply.
    int PostCGI(const char* proxyhost, int proxyport, char quiet);
    // The internet preferences' result once a check has ended (main task).
    bool CheckResultText(std::string& text);
    // Whether the installer's path names the host application: 0 yes (Install enabled), 1 or 2 no.
    int CheckPath2GS(kvp::InstallerPage& page);
    // Opens the configured upgrade page in the browser (any task).
    void OpenUpgradePage();

    // Request slot.
    SyncRequest slot;
    std::atomic<int> synccallparam{0};

protected:
    // Hooks of the boxes and windows that other parts of the shell build; the
    // defaults do what the program needs without them.
    virtual void ShowAlgoEndBox(int show);
    virtual void StopInitBox();
    virtual void ResetThreadBox();
    virtual void StopThreadBox();
    virtual void CorrectAllTimers();
    virtual void UpdateBoxes();
    virtual void RefreshInfoButton();
    // Empties the progress chart's history (data are being opened).
    virtual void ResetTile();
    virtual void StopStopBox();
    virtual void ResetStopBox();
    // Boxes and windows of other parts of the shell; the defaults do without them.
    virtual void ShowBHAboutBox(int show);
    virtual void ShowRunPreferences();
    // Shows or hides the magnifier, which then follows the mouse.
    virtual void ShowMagnifier(bool show);
    virtual void CleanAllSecondary();
    // The parameter editor on the main task; runs again until the engine accepts the set.
    virtual char ShowEditParamsSynch(const SyncRequest& r);
    // The analysis choice window on the main task.
    virtual int ShowClusteringBoxSynch(char flag);
    // The welcome window's Quit: the program ends at once.
    virtual void ExitToShell();
    // The windows beside the main window (built with it).
    void InitBoxes();
    // The initial population's progress on the main task (request 7).
    void ShowPopInit(unsigned done, unsigned total);
    // Dialog windows on the main task: the dialog host's, which keeps curdlgwindow.
    virtual int CreateDialogWindow(void* dialog);
    virtual int ShowDialogWindow(void* dialog);
    virtual void FreeDialogWindow(void* dialog);
    virtual void BuildMainWindow();
    virtual void ApplyState(RunState state);
    // The main task shows the log lines appended since the last time.
    void FlushLog();
    // The main window shows the log's changes at its next event.
    void PostLogFlush();

private:
    // The parts of obeyCommand: saving the solution, opening a recent file.
    void SaveSolution(bool direct);
    void OpenRecent(size_t k);
    template <class Write, class Read>
    void Post(int code, Write write, Read read);
    // Runs f on the main task and waits for its answer (at once on the main task).
    template <class F>
    auto OnMainTask(F f) -> decltype(f());
    void Serve(int code);
    // Serves a waiting request; not while a press is followed unless
    // evenwhilepressed (a worker holds the engine lock that an event waits for).
    bool ServeRequest(bool evenwhilepressed = false);
    void IdlePass();
    // The engine's idle work (the lamps, the log pane) on the main task's devices.
    void EngineIdle();
    bool FollowPress();
    void HoverHint();
    void HideHoverHint();
    void CreateTask(std::vector<std::unique_ptr<TaskRecord>>& tasks, void (CVorstTextWin::*body)(TaskRecord*),
                    const char* name);
    void MyTask(TaskRecord* record);
    void MyCallTask(TaskRecord* record);
    bool OpenData(int request);
    void Optimise();
    std::vector<std::string> ArgumentsCopy();
    void RefreshGraphWindow(int window);
    void HideGraphWindows();
    void ShowTimedBox(TimedBox& box, kvp::BoxWindow* window, char show, bool keepmainactive);
    void StopTimedBox(TimedBox& box, void (CVorstTextWin::*show)(char));
    void UpdateTimedBox(TimedBox& box, kvp::BoxWindow* window, void (CVorstTextWin::*show)(char), bool progress);
    bool LocalMouse(int window, int* x, int* y);

    kvp::EventLoop* loop;
    // Held while the object lives: the loop outlives it, and the idle call it
    // was given reaches the object only through this.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    EngineDriver* engine;
    std::unique_ptr<kvp::MainWindowView> mainwindow;
    std::unique_ptr<kvp::BoxWindow> aboutboxwindow, algoboxendwindow, initboxwindow, stopboxwindow, threadboxwindow;
    std::unique_ptr<ExtAddOnLauncher> extwin;
    std::mutex threadprogresslock;
    ThreadProgress curthread, lastthread;  // posted by the job, shown in the thread box
    bool startingup = false;
    std::vector<InstanceRequest> pendingrequests;  // arrived during start-up
    std::unique_ptr<DialogHost> dialogwindows;
    std::array<std::unique_ptr<SecWinBase>, 10> secwin;
    std::vector<std::unique_ptr<TaskRecord>> ggatasks, calltasks;
    // The update-check task and its requests.
    std::thread cgitask;
    kvp::BlockingQueue<int> cgirequests;
    std::mutex cgilock;
    std::string cgiversionstring;
    void MyCGITask();

    // One semaphore per request family (maximum 1, initially 0).
    std::binary_semaphore paramsem{0}, grrequestsem{0}, mmirequestsem{0}, setstaterequestsem{0},
        setpoprequestsem{0}, dialogrequestsem{0}, allocaterequestsem{0}, callbackthread{0}, getmainchoicesem{0};
    // Posters take the slot one at a time.
    std::mutex posterlock;
    // Critical regions: graph-window images, graphics calls, the log (the base's).
    std::recursive_mutex drawcrit, grreqcrit;

    std::mutex paramlock;  // the engine command line
    std::string runparams;
    std::vector<std::string> newarg;
    std::string stdinfile;

    LogStore logstore;
    LogStoreLink logstorelink{logstore, logmutex};
    std::unique_ptr<PictureSheet> fastpics;
    std::atomic<bool> logflushposted{false};
    int pumping = 0;
    int modaldepth = 0;
    std::atomic<bool> quitting{false};
    bool terminated = false;
    bool safemode = false;
    char toolbar[16] = {};
    std::array<std::string, 6> toolbartexts;
};

// A worker's request: arguments first, then the code (which publishes it),
// wake the main task, wait for the family's signal, read the result. Posters
// take the slot one at a time, so that the slot holds one request even if two
// engine activities ever overlap.
template <class Write, class Read>
inline void CVorstTextWin::Post(int code, Write write, Read read)
{
    std::lock_guard<std::mutex> lock(posterlock);
    write(slot);
    synccallparam.store(code, std::memory_order_release);
    WakeUpMain();
    semaphore(code).acquire();
    read(slot);
}

template <class F>
inline auto CVorstTextWin::OnMainTask(F f) -> decltype(f())
{
    if (IsMainTask() || !loop)
        return f();
    std::packaged_task<decltype(f())()> task(f);
    auto answer = task.get_future();
    loop->post([&task] { task(); });
    return answer.get();
}

// The application object once the shell has started (null before).
CVorstTextWin* shellApp();
