// Worker tasks and the request slot.
#include "shell/vorsttextwin.h"

#include "engine/report.h"
#include "graphics/grservices.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/eventloop.h"
#include "platform/pictures.h"

#include <system_error>

// Path of the data to open. The main task sets it before it queues an open request, and the worker
// reads it in OpenData.
std::string globfile;

namespace {

// The first four are requests to the task in ggatasks. kJob goes to the separate queue of
// calltasks, so its equal value does not clash with kOpenFile.
constexpr int kOpenFile = 1, kOptimise = 2, kUserFunction = 3, kOpenClipboard = 4, kJob = 1;
constexpr char kDefaultCommandLine[] = "-p16 -t01 -a100";

// The slot holds strings, not pointers, so a missing help text travels as an empty one and is
// turned back into null here. The pointer lasts as long as s is left unchanged.
const char* helpornull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

// At most n bytes, never half a character.
std::string cut(const std::string& s, size_t n) { return s.substr(0, grtextlength(s.c_str(), n)); }

// What a run's request asks, in one line: a question's own words with its
// line breaks as blanks, else what kind of answer it waits for.
std::string questionline(int code, const SyncRequest& r)
{
    switch (code) {
    // The title is shown up to its first "|", or whole when it has none: "Run|more" gives "the run
    // parameters (Run)".
    case 1: return "the run parameters (" + r.paramthestr.substr(0, r.paramthestr.find('|')) + ")";
    case 9:
    case 10: {
        // Runs of blanks and line breaks shrink to one blank and leading ones vanish: "Go on?\r\n
        // Really?" becomes "Go on? Really?".
        std::string line;
        for (char c : r.dialogstring) {
            const bool blank = c == '\n' || c == '\r' || c == ' ';
            if (!blank)
                line += c;
            else if (!line.empty() && line.back() != ' ')
                line += ' ';
        }
        return line;
    }
    case 12: return "a choice from a list";
    case 14: return "the kind of analysis";
    default: return "a dialog window";
    }
}

} // namespace

// Groups the request codes into families that share one semaphore. Codes without a family, such as
// 2 and 4, give -1, and ServeRequest then releases nothing.
int requestfamily(int code)
{
    switch (code) {
    case 1: return FamParam;
    case 3: return FamGraph;
    case 5: return FamMMI;
    case 6: case 19: return FamState;
    case 7: return FamPop;
    case 8: case 9: case 10: case 12: return FamDialog;
    case 11: case 20: return FamAlloc;
    case 13: return FamCallback;
    case 14: case 15: case 16: case 17: case 18: return FamMainChoice;
    default: return -1;
    }
}

// The default branch also catches a family of -1, so a caller has to check requestfamily first, or
// it would release getmainchoicesem for a request that does not belong to it.
std::binary_semaphore& CVorstTextWin::semaphore(int code)
{
    switch (requestfamily(code)) {
    case FamParam: return paramsem;
    case FamGraph: return grrequestsem;
    case FamMMI: return mmirequestsem;
    case FamState: return setstaterequestsem;
    case FamPop: return setpoprequestsem;
    case FamDialog: return dialogrequestsem;
    case FamAlloc: return allocaterequestsem;
    case FamCallback: return callbackthread;
    default: return getmainchoicesem;
    }
}

void CVorstTextWin::WakeUpMain()
{
    // The posted function runs later, so it tests again whether this object is still the shell and
    // whether the request is still pending; it may have been served in the meantime.
    loop->post([this] {
        if (shellApp() == this && synccallparam.load() != 0)
            SpendTime2();
    });
}

// Takes the pending code out of the slot, carries it out and wakes the task that asked. While
// idletype is set the request stays pending, unless evenwhilepressed is given. The result is true
// for the parameter request (code 1) and false otherwise.
bool CVorstTextWin::ServeRequest(bool evenwhilepressed)
{
    const int code = synccallparam.load(std::memory_order_acquire);
    if (code == 0 || (idletype && !evenwhilepressed) || code > 20)
        return false;
    // Cleared before serving, because a dialog opened by Serve can run events that lead back here,
    // and the same request would be served twice. Clearing it after the release could wipe out the
    // next code that the woken task posts.
    synccallparam.store(0);
    Serve(code);
    // Released after Serve, so that the answer is in the slot when the waiting task goes on to
    // read it.
    if (requestfamily(code) >= 0)
        semaphore(code).release();
    return code == 1;
}

void CVorstTextWin::WaitingForEngine()
{
    // The engine may itself be waiting for the main task. Serving its request here, even during a
    // press, keeps the two from waiting for each other; the sleep keeps a polling caller from
    // using up the processor.
    if (IsMainTask() && synccallparam.load() != 0)
        ServeRequest(true);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Carries out one request with the slot's fields and puts the answer back there. It belongs on the
// main task: the methods called here then take their direct branch, whereas on a worker they would
// post again.
void CVorstTextWin::Serve(int code)
{
    SyncRequest& r = slot;
    // A run that asks (its parameters, a question) waits for the answer:
    // the status and the windows' lamps say so while the question is open.
    const bool asks = code == 1 || code == 9 || code == 10 || code == 12 || code == 14 || code == 16;
    // A run: the optimisation, or the analysis' job on the auxiliary task.
    auto inrun = [this] { return runstate == RunState::Running || (runstate == RunState::Toolbar && callthstatus); };
    // Fixed before the question is shown, so that runasks is cleared afterwards even if the run
    // has ended while the question was open.
    const bool running = asks && inrun();
    if (running) {
        runasks = true;
        const std::string question = questionline(code, r);
        ShowRunQuestion(&question);
        if (ggaloaded)
            EngineIdle();
    }
    switch (code) {
    case 1: r.paramresult = ShowEditParamsSynch(r); break;
    case 3: r.grreqret = engine->graphdisplay(r.grreqindi, r.grreqrnk, r.grreqinter); break;
    case 5: engine->mmireset(1); break;
    case 6: SetState(r.newstate2put); break;
    case 7: ShowPopInit(r.newdone, r.newpopsize); break;
    case 8: ShowMessage(r.dialogstring.c_str(), helpornull(r.yesnohelpstr)); break;
    case 9: r.yesnoret = char(ShowYesNo(r.dialogstring.c_str(), helpornull(r.dialoghelpstr))); break;
    case 10:
        // An empty answer may be a cancelled one or a confirmed empty text. The flag that tells
        // them apart is copied into the slot with the text, and the worker's side of ShowGetText
        // sets it again from there.
        r.dialogret = ShowGetText(r.dialogstring.c_str(), nullptr);
        r.dialogcancelled = gettextcancelled;
        break;
    case 11: RequestAllocateWH(r.newwinID, r.newwinww, r.newwinhh); break;
    case 12: r.paramlistreturn = ShowMenus(r.paramlistchoices); break;
    case 13:
        // Last part of a job started by RunThreadCall: MyCallTask has finished threadcall and
        // waits while the main task runs threadcallend with the same two parameters.
        StopThreadBox();
        engine->threadcallend(threadcallparam1, threadcallparam2);
        break;
    case 14: r.clusteringchoiceresult = ShowClusteringBoxSynch(r.clusteringchoicecancancel); break;
    case 15: r.createdialogresult = CreateDialogWindow(r.syncdlgowner); break;
    case 16: r.returnok = ShowDialogWindow(r.syncdlgowner); break;
    case 17: FreeDialogWindow(r.syncdlgowner); break;
    case 18: r.grsyreturn = engine->grsynchronize(r.grsyindi, r.grsyparam1, r.grsyparam2); break;
    case 19: AddOneRecentMenu(r.tmpnewmenustr.c_str()); break;
    case 20: RequestWinTitle(r.newwinID, r.newwintitle.c_str()); break;
    default: break;
    }
    if (running) {
        runasks = false;
        // Tested afresh: a run that ended during the question must not have its status line put
        // back to that of a run.
        if (inrun())
            ShowRunQuestion(nullptr);
        if (ggaloaded)
            EngineIdle();
    }
}

// --- operations of the request table ---

int CVorstTextWin::ShowMessage(const char* text, const char* help)
{
    // A worker hands the text over through the slot and leaves the dialog to the main task. Null
    // becomes an empty string, since the slot's std::string cannot be built from null.
    if (!IsMainTask()) {
        Post(8, [&](SyncRequest& r) { r.dialogstring = text ? text : "", r.yesnohelpstr = help ? help : ""; },
             [](SyncRequest&) {});
        return 0;
    }
    // During shutdown no dialog may hold up EndTasks, which still serves requests, so the text
    // goes to the log.
    if (quitting) {
        AppendTextF(loglevel::warning, "%s\n", text ? text : "");
        return 0;
    }
    if (usespeech)
        kvp::speak(cut(text ? text : "", 255));
    // modaldepth is above zero as long as a dialog is open; a count rather than a flag, as dialogs
    // can be nested.
    ++modaldepth;
    kvp::dialogs().message(text ? text : "", help ? help : "");
    --modaldepth;
    return 0;
}

int CVorstTextWin::ShowYesNo(const char* text, const char* help)
{
    if (!IsMainTask()) {
        char answer = 0;
        Post(
            9,
            [&](SyncRequest& r) {
                r.dialogstring = text ? text : "", r.dialoghelpstr = help ? help : "";
                // The start of the wait is noted along with the request, before the main task can
                // show the question; CorrectAllTimers follows once the answer is there.
                timeofsuspend = TickCount();
                issuspended = 1;
            },
            [&](SyncRequest& r) { answer = r.yesnoret; });
        CorrectAllTimers();
        return answer;
    }
    int answer = 0;
    // During shutdown the answer is 0, the same as No, without a window.
    if (quitting)
        return answer;
    if (usespeech)
        kvp::speak(cut(text ? text : "", 255));
    ++modaldepth;
    answer = kvp::dialogs().yesNo(text ? text : "", help ? help : "") ? 1 : 0;
    --modaldepth;
    return answer;
}

// Returns the text entered, or an empty string on cancel, with gettextcancelled telling the two
// apart. The initial text counts on the main task alone: a worker's request does not carry it, and
// Serve passes null.
std::string CVorstTextWin::ShowGetText(const char* prompt, const char* initial)
{
    if (!IsMainTask()) {
        std::string answer;
        bool cancelled = true;
        Post(10, [&](SyncRequest& r) { r.dialogstring = prompt ? prompt : ""; },
             [&](SyncRequest& r) { answer = r.dialogret, cancelled = r.dialogcancelled; });
        gettextcancelled = cancelled;
        return answer;
    }
    std::string text = initial ? initial : "";
    bool ok = false;
    if (!quitting) {
        if (usespeech)
            kvp::speak(cut(prompt ? prompt : "", 255));
        ++modaldepth;
        ok = kvp::dialogs().getText(prompt ? prompt : "", text);
        --modaldepth;
    }
    gettextcancelled = !ok;
    // The limit is 254 bytes, but cut steps back to a whole character, so a text with multibyte
    // characters may come out slightly shorter.
    return ok ? cut(text, 254) : std::string();
}

int CVorstTextWin::ShowMenus(menulist list)
{
    if (!IsMainTask()) {
        int choice = -1;
        Post(12, [&](SyncRequest& r) { r.paramlistchoices = list; }, [&](SyncRequest& r) { choice = r.paramlistreturn; });
        return choice;
    }
    // The list ends with a null pointer: two title lines, then the choices. Testing the entries
    // from left to right stops at the first null, so nothing behind the end is read.
    if (!list || !list[0] || !list[1] || !list[2] || quitting)
        return -1;  // a list without choices has nothing to pick
    std::string title = list[0] ? list[0] : "";
    // Both title lines are joined by "\r"; if the first is empty, the second stands alone without
    // a break before it.
    if (list[1] && *list[1])
        title += title.empty() ? list[1] : std::string("\r") + list[1];
    std::vector<std::string> items;
    for (int i = 2; list[i]; ++i)
        items.emplace_back(list[i]);
    ++modaldepth;
    const int choice = kvp::dialogs().chooseItem(title, items);
    --modaldepth;
    return choice;
}

int CVorstTextWin::ShowClusteringBox(char flag)
{
    // Takes the answer that StartAndOpen got before the project was closed. The exchange puts back
    // -1, so it is used once and the next question is really asked.
    if (const int chosen = chosenanalysis.exchange(-1); chosen >= 0)
        return chosen;
    if (!IsMainTask()) {
        // 255 read as a signed char is -1, the value StartAndOpen treats as Cancel.
        int choice = 255;
        Post(14, [&](SyncRequest& r) { r.clusteringchoicecancancel = flag; },
             [&](SyncRequest& r) { choice = r.clusteringchoiceresult; });
        return choice;
    }
    return ShowClusteringBoxSynch(flag);
}


char CVorstTextWin::ShowEditParams(const char* title, char flag, char** labels, char** values, char** helps,
                                   char flag2, const char* text, char** texts, const char* text2, char* text3)
{
    char result = 0;
    // One function fills the request for both ways in, so the fields cannot drift apart. Labels,
    // values, helps and contexts are passed as pointers, so the caller's arrays must live until
    // the dialog has returned.
    auto write = [&](SyncRequest& r) {
        r.paramthestr = title ? title : "";
        r.paramreadonly = flag, r.paramparamname = labels, r.paramcurrvalues = values, r.paramhelpstext = helps;
        r.paramcancancel = flag2, r.parammemberships = text, r.paramcontexts = texts;
        r.paramcontextbanner = text2, r.paramthecontext = text3;
    };
    if (!IsMainTask()) {
        Post(1, write, [&](SyncRequest& r) { result = r.paramresult; });
        return result;
    }
    // A request of its own: the shared slot may hold one that a worker has posted and that is not
    // served yet.
    SyncRequest r;
    write(r);
    return ShowEditParamsSynch(r);
}


int CVorstTextWin::GraphDisplayRequest(individual* object, int n, char flag)
{
    // The main task calls the engine directly. Posting from here would make it wait for an answer
    // that it alone can give.
    if (IsMainTask())
        return engine->graphdisplay(object, n, flag);
    int result = 0;
    Post(3, [&](SyncRequest& r) { r.grreqindi = object, r.grreqrnk = n, r.grreqinter = flag; },
         [&](SyncRequest& r) { result = r.grreqret; });
    return result;
}

int CVorstTextWin::GrSynchronizeCall(individual* object, int n, void* data)
{
    if (IsMainTask())
        return engine->grsynchronize(object, n, data);
    int result = 0;
    Post(18, [&](SyncRequest& r) { r.grsyindi = object, r.grsyparam1 = n, r.grsyparam2 = data; },
         [&](SyncRequest& r) { result = r.grsyreturn; });
    return result;
}

void CVorstTextWin::EndOfPrepareInstance()
{
    // Set before the request is posted, so that the main task already sees the data as loaded when
    // it serves code 5. OpenData clears the flag when the next opening begins.
    ggaloaded = 1;
    if (IsMainTask()) {
        ShowMessage("Back in Main Thread", nullptr);
        return;
    }
    Post(5, [](SyncRequest&) {}, [](SyncRequest&) {});
}

void CVorstTextWin::RequestAllocateWH(int window, int width, int height)
{
    if (!IsMainTask()) {
        Post(11, [&](SyncRequest& r) { r.newwinID = (signed char)window, r.newwinww = width, r.newwinhh = height; },
             [](SyncRequest&) {});
        return;
    }
    // The lock is taken on the main task, past the branch that posts. A worker that held it while
    // waiting for its request would block the main task here, and neither could go on.
    std::lock_guard<std::recursive_mutex> lock(drawcrit);
    if (SecWinBase* w = SecWindow(window))
        w->AllocateWH(width, height);
}

void CVorstTextWin::RequestWinTitle(int window, const char* title)
{
    if (!IsMainTask()) {
        Post(20, [&](SyncRequest& r) { r.newwinID = (signed char)window, r.newwintitle = title ? title : ""; },
             [](SyncRequest&) {});
        return;
    }
    // A number without a window is ignored.
    if (SecWinBase* w = SecWindow(window))
        w->SetWinTitle(title ? title : "");
}

int CVorstTextWin::CreateDialogRequest(GADialogWindow* dialog)
{
    if (IsMainTask())
        return CreateDialogWindow(dialog);
    // Stays -1 unless the main task puts a device number in its place.
    int device = -1;
    Post(15, [&](SyncRequest& r) { r.syncdlgowner = dialog; }, [&](SyncRequest& r) { device = r.createdialogresult; });
    return device;
}

int CVorstTextWin::ShowDialogRequest(GADialogWindow* dialog)
{
    if (IsMainTask())
        return ShowDialogWindow(dialog);
    int ok = 0;
    Post(16, [&](SyncRequest& r) { r.syncdlgowner = dialog; }, [&](SyncRequest& r) { ok = r.returnok; });
    return ok;
}

void CVorstTextWin::FreeDialogRequest(GADialogWindow* dialog)
{
    if (IsMainTask()) {
        FreeDialogWindow(dialog);
        return;
    }
    Post(17, [&](SyncRequest& r) { r.syncdlgowner = dialog; }, [](SyncRequest&) {});
}

int CVorstTextWin::CreateDialogWindow(void* dialog)
{
    const int device = dialogwindows->CreateDialogWindow(static_cast<GADialogWindow*>(dialog));
    // Read again after each of the three dialog operations, so that curdlgwindow follows the stack
    // of open dialogs.
    curdlgwindow = dialogwindows->Depth();
    return device;
}

int CVorstTextWin::ShowDialogWindow(void* dialog)
{
    // A press that opened the dialog is over: the worker's requests are
    // served while it is shown.
    if (idletype) {
        // ServeRequest holds requests back while idletype is set. Left set, a worker's request
        // could stay pending for as long as the dialog is open.
        idletype = 0;
        iamdraging = 0;
        lastdragID = -1;
    }
    const int ok = dialogwindows->ShowDialogWindow(static_cast<GADialogWindow*>(dialog));
    curdlgwindow = dialogwindows->Depth();
    return ok;
}

void CVorstTextWin::FreeDialogWindow(void* dialog)
{
    dialogwindows->FreeDialogWindow(static_cast<GADialogWindow*>(dialog));
    curdlgwindow = dialogwindows->Depth();
}

void CVorstTextWin::AddOneRecentMenu(const char* path)
{
    if (isGSautoload || !path)
        return;
    if (!IsMainTask()) {
        Post(19, [&](SyncRequest& r) { r.tmpnewmenustr = path; }, [](SyncRequest&) {});
        return;
    }
    // Shortened before the search, so that a path of more than 255 bytes still matches the form in
    // which it was stored.
    const std::string p = std::string(path).substr(0, 255);
    int found = -1;
    for (size_t k = 0; k < recentmenus.size(); ++k)
        if (recentmenus[k] == p)
            found = int(k);
    // A known path moves to the front instead of appearing twice: with a, b, c in the list,
    // opening b gives b, a, c. A ninth entry drops off the end.
    if (found >= 0)
        recentmenus.erase(recentmenus.begin() + found);
    recentmenus.insert(recentmenus.begin(), p);
    if (recentmenus.size() > 8)
        recentmenus.resize(8);
    SetRecentMenus();
}

void CVorstTextWin::HandleCallback(char code, int32_t p1, int32_t p2)
{
    // Code 0 reports progress: p1 is the generation and p2 the age. The values are just stored,
    // without a request to the main task, so the caller does not wait; other codes are logged.
    if (code == 0) {
        newgeneration = unsigned(p1), newage = unsigned(p2);
        callbackp1 = p1, callbackp2 = p2;
        return;
    }
    AppendTextF(0xFF0000, "****** Receive Call Back %d p1 %d p2 %d\r", int(code), int(p1), int(p2));
}


// --- the worker tasks ---

void CVorstTextWin::CreateTask(std::vector<std::unique_ptr<TaskRecord>>& tasks, void (CVorstTextWin::*body)(TaskRecord*),
                               const char* name)
{
    // The thread keeps a plain pointer to its record. The record lives on the heap, so its address
    // holds when the unique_ptr moves into the list or the list grows. If the thread cannot start,
    // the list stays empty, which is what the commands test for.
    auto record = std::make_unique<TaskRecord>();
    try {
        TaskRecord* r = record.get();
        record->task = std::thread([this, body, r] { (this->*body)(r); });
        tasks.push_back(std::move(record));
    } catch (const std::system_error& e) {
        // Without it the commands that need it are refused with a message.
        AppendTextF(loglevel::error, "*** Error : the %s could not be created (%s).\n", name, e.what());
    }
}

// One GA worker task: of one per processor, only the first would ever get work.
void CVorstTextWin::CreateMPTasks() { CreateTask(ggatasks, &CVorstTextWin::MyTask, "worker task"); }

// With a thread and queue of its own, a job need not wait behind an optimisation.
void CVorstTextWin::CreateCallMPTasks() { CreateTask(calltasks, &CVorstTextWin::MyCallTask, "auxiliary task"); }

std::vector<std::string> CVorstTextWin::ArgumentsCopy()
{
    // The copy is made under the lock, so the worker can use its strings for as long as it likes
    // while newarg is free to be replaced.
    std::lock_guard<std::mutex> lock(paramlock);
    return newarg;
}

// Loop of the engine's worker: idle with ggathstatus 0 until a request arrives, then 1 while
// opening, 2 while optimising and 3 in the user function. A closed queue makes wait return false,
// which ends the loop.
void CVorstTextWin::MyTask(TaskRecord* record)
{
    GGAID = std::this_thread::get_id();
    for (;;) {
        ggathstatus = 0;
        SetLogViewBusy(0);
        int request = 0;
        if (!record->requests.wait(request))
            break;
        SetLogViewBusy(1);
        switch (request) {
        case kOpenFile:
        case kOpenClipboard:
            // A failed opening does not start a run, even with run on load set.
            if (OpenData(request) && runonload) {
                AppendTextF(0x01800000, "\n");
                AppendTextF(0x01800000, "Run on load checked in preferences\n");
                AppendTextF(0x01800000, "Auto start optimization\n");
                AppendTextF(0x01800000, "\n");
                Optimise();
            }
            break;
        case kOptimise: Optimise(); break;
        case kUserFunction:
            ggathstatus = 3;
            SetState(RunState::Running);
            engine->userfunction();
            SetState(RunState::Stopped);
            break;
        default:
            // An unknown request ends the task: it answers -1 and leaves, and later requests find
            // no one to serve them.
            ggathstatus = 0;
            record->ended = true;
            record->results.push(-1);
            return;
        }
        // 0 means that the request was dealt with, not that it succeeded; a refused or cancelled
        // opening gives 0 as well.
        record->results.push(0);
    }
    ggathstatus = 0;
    // Set once the loop is left, as EndTasks waits for this flag before it joins the thread.
    record->ended = true;
}

bool CVorstTextWin::OpenData(int request)
{
    ggathstatus = 1;
    singleindividual = 0;
    ResetTile();
    // Until EndOfPrepareInstance sets it again, Serve leaves out its EngineIdle calls, as there
    // are no complete data to work on.
    ggaloaded = 0;
    if (runstate == RunState::Toolbar)
        runstate = RunState::Waiting;
    SetState(RunState::Initialising);

    std::vector<std::string> args = ArgumentsCopy();
    // Builds an argv as main gets it, with a closing null that the count leaves out. The pointers
    // lead into args, which must stay unchanged while the engine uses them.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    engine->start(int(args.size()), argv.data());

    toolrunflag = 0;
    reopenflag = 0;
    SetVersion(engine->releasename().c_str());

    const int result = engine->readinstance(globfile);
    // Both values mean that data are there: 1 leads to Stopped, -1 to DataLoaded. With 0 the
    // opening ends without a message, while other values report "Canceled".
    if (result == 1 || result == -1) {
        // Clipboard data are left out of the recent files, as globfile then names a file the
        // engine made from them.
        if (request == kOpenFile)
            AddOneRecentMenu(globfile.c_str());
        SetState(result == 1 ? RunState::Stopped : RunState::DataLoaded);
        somethingloaded = 1;
        return true;
    }
    StopInitBox();
    if (result != 0)
        ShowMessage("Canceled", nullptr);
    SetState(RunState::Waiting);
    return false;
}

void CVorstTextWin::Optimise()
{
    ggathstatus = 2;
    SetState(RunState::Running);
    unsigned generation = 0, age = 0;
    // An age of unsigned(-1) is left out: it would be taken for a huge age and drive the limit to
    // its top.
    if (engine->genandage(&generation, &age) && age != unsigned(-1)) {
        // Raise the limit past the age already reached; a limit of 0 would never grow.
        unsigned limit = engine->maxage();
        const unsigned start = limit;
        if (limit == 0)
            limit = 1;
        // Doubles until the age fits: limit 100 and age 350 give 200, then 400. The second test
        // stops the doubling while the result still fits in 32 bits; one step further could wrap
        // to 0.
        while (age > limit && limit <= 0x7FFFFFFFu)
            limit *= 2;
        if (limit != start)
            engine->setmaxage(limit);
    }
    if (engine->optimize() == 2) {
        mustshowalgoendbox = 1;
        // Result 2 doubles the limit for the next run, 100 becoming 200; a limit of 0 becomes 1,
        // since doubling would leave it at 0.
        engine->setmaxage(engine->maxage() ? 2 * engine->maxage() : 1);
    }
    SetState(RunState::Stopped);
}

void CVorstTextWin::MyCallTask(TaskRecord* record)
{
    CALLID = std::this_thread::get_id();
    for (;;) {
        callthstatus = 0;
        SetLogViewBusy(0);
        int request = 0;
        if (!record->requests.wait(request))
            break;
        SetLogViewBusy(1);
        if (request == kJob) {
            callthstatus = 1;
            ResetThreadBox();
            engine->threadcall(threadcallparam1, threadcallparam2);
            // The job's end runs on the main task through code 13. callthstatus is cleared after
            // that, so the job counts as running until threadcallend is done.
            Post(13, [](SyncRequest&) {}, [](SyncRequest&) {});
        }
        callthstatus = 0;
        record->results.push(0);
    }
    record->ended = true;
}

// --- requests to the worker tasks (main task) ---

void CVorstTextWin::StartAndOpenGGA(const char* path, char ask) { StartAndOpen(path, ask, nullptr); }

// Opens a project in two stages. What can refuse comes first, namely a missing worker, an
// unreadable file, canclose and a cancelled analysis choice, and leaves the open project in place.
// From CancelAll on there is no way back, and the request to the worker comes last.
bool CVorstTextWin::StartAndOpen(const char* path, char ask, const char* commandline)
{
    if (!path)
        return false;
    if (ggatasks.empty()) {
        ShowMessage("The engine's worker task could not be started.\rData cannot be opened.", nullptr);
        return false;
    }
    // A file that cannot be read at all is refused while the open project stays.
    if (const std::string why = engine->openrefusal(path); !why.empty()) {
        ShowMessage(why.c_str(), nullptr);
        return false;
    }
    if (ask && !engine->canclose(1, path))
        return false;
    // The analysis is chosen before the open project is let go, so that
    // Cancel leaves it whole; the worker's question then takes this answer.
    if (engine->asksanalysis(path)) {
        const int choice = ShowClusteringBoxSynch(1);
        if (static_cast<signed char>(choice) == -1)
            return false;
        chosenanalysis = choice;
    }
    // Must come before the push: OpenData copies the arguments as soon as the worker wakes.
    if (commandline)
        SetParameters(commandline);
    // The old project's popups go with it: none is left holding the new one's dialogs.
    dialogwindows->CancelAll();
    HideGraphWindows();
    const std::string p = path;
    // The short name is what follows the last slash: "/data/a.csv" gives "a.csv".
    const size_t slash = p.rfind('/');
    shortfilename = slash == std::string::npos ? p : p.substr(slash + 1);
    globfile = p;
    // The window names the file once its opening has started.
    SetStatusRight(p);
    CleanAllSecondary();
    ggatasks[0]->requests.push(kOpenFile);
    return true;
}

int CVorstTextWin::StartAndOpenGGAFromClipboard()
{
    if (ggatasks.empty()) {
        ShowMessage("The engine's worker task could not be started.\rData cannot be opened.", nullptr);
        return 0;
    }
    // The table is decoded before the open project is let go: text that is
    // no data leaves it as it was.
    const std::string path = engine->datafromclipboard();
    // An empty path means the clipboard held no usable table; the function returns before canclose
    // is asked.
    if (path.empty())
        return 0;
    if (!engine->canclose(6, nullptr))
        return 0;
    dialogwindows->CancelAll();
    HideGraphWindows();
    shortfilename = "From clipboard";
    globfile = path;
    SetStatusRight(shortfilename);
    CleanAllSecondary();
    // There is no caller's command line here, so the default replaces the arguments of the
    // previous project.
    SetParameters(kDefaultCommandLine);
    return ggatasks[0]->requests.push(kOpenClipboard) ? 1 : 0;
}

void CVorstTextWin::HideGraphWindows()
{
    // A second call while the windows are held hidden would record them as invisible in prefs and
    // lose what the first call saved.
    if (firsttimetoshowwin)
        return;
    // Held hidden while the data load; their visibility comes back afterwards.
    firsttimetoshowwin = 1;
    for (int i = 0; i < 10; ++i)
        if (SecWinBase* w = SecWindow(i)) {
            // Window i is kept at index i + 1.
            prefs[i + 1] = w->IsWinVisible() ? 1 : 0;
            w->WSetVisible(0);
        }
    if (mainwindow)
        mainwindow->updateCommandStatus();
}

void CVorstTextWin::RunGGA()
{
    if (ggatasks.empty()) {
        ShowMessage("The engine's worker task could not be started.\rThe optimization cannot run.", nullptr);
        return;
    }
    // Set here and not just by the worker, so that a second command finds the run under way before
    // the task has woken.
    SetState(RunState::Running);
    ggatasks[0]->requests.push(kOptimise);
}

void CVorstTextWin::ShowUserFunc()
{
    if (runstate == RunState::Running)
        return;
    if (ggatasks.empty()) {
        ShowMessage("The engine's worker task could not be started.\rThe command cannot run.", nullptr);
        return;
    }
    SetState(RunState::Running);
    ggatasks[0]->requests.push(kUserFunction);
}

void CVorstTextWin::AbortGGA()
{
    // The state stays at Stopping until the engine returns; the worker then sets Stopped itself.
    SetState(RunState::Stopping);
    engine->abort();
}

void CVorstTextWin::RunThreadCall(char, int code, void* data)
{
    if (calltasks.empty()) {
        ShowMessage("The auxiliary task could not be started.\rThe job cannot run.", nullptr);
        return;
    }
    // There is one pair of parameters for the whole job, read by threadcall on the auxiliary task
    // and again by threadcallend on the main task, so both are set before the push and must not
    // change until the job is over.
    threadcallparam1 = code;
    threadcallparam2 = data;
    callthstatus = 1;  // busy from now on, not only once the task wakes
    calltasks[0]->requests.push(kJob);
}

bool CVorstTextWin::GGAResult(int* status)
{
    int s = 0;
    // Does not wait: false means that no request has finished since the last result was taken.
    if (ggatasks.empty() || !ggatasks[0]->results.trypop(s))
        return false;
    if (status)
        *status = s;
    return true;
}

bool CVorstTextWin::EndTasks(unsigned waitms)
{
    // Set before anything else, so that questions the tasks still ask are answered without a
    // window while they wind down.
    quitting = true;
    if (ggathstatus != 0)
        engine->fastabort();
    for (auto* tasks : {&ggatasks, &calltasks})
        for (auto& t : *tasks)
            t->requests.close();
    // The tasks may still need the main task on their way out: serve the slot
    // (without asking the user) until every task has ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitms);
    for (;;) {
        bool running = false;
        for (auto* tasks : {&ggatasks, &calltasks})
            for (auto& t : *tasks)
                running = running || !t->ended;
        if (!running)
            break;
        // On a timeout the records are kept: the thread still uses its own, and destroying a
        // std::thread that was not joined would end the program.
        if (std::chrono::steady_clock::now() > deadline) {
            AppendTextF(loglevel::error, "*** Error : a worker task did not end.\n");
            return false;
        }
        if (synccallparam.load() != 0)
            ServeRequest();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto* tasks : {&ggatasks, &calltasks}) {
        for (auto& t : *tasks)
            if (t->task.joinable())
                t->task.join();
        // Cleared after the join, when no thread uses the records any more. With the lists empty,
        // later commands are refused.
        tasks->clear();
    }
    return true;
}
