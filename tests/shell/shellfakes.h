// Stand-ins for the event loop, the engine, the dialogs, the clock, the
// keyboard and mouse and a graph window, so that the application object runs
// headless: the test thread plays the GUI thread.
#pragma once

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/eventloop.h"
#include "platform/inputstate.h"
#include "shell/vorsttextwin.h"
#include "support/eventwait.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>
// The file manager, the beep and the second process: records what is asked;
// the file manager opens unless the test says not, and says so at once.
struct FakeDesktop : kvp::Desktop {
    // The object installs itself as the program's desktop for as long as it lives and leaves none
    // behind, not an earlier one, so keep one alive at a time.
    FakeDesktop() { kvp::setDesktop(this); }
    ~FakeDesktop() override { kvp::setDesktop(nullptr); }
    void beep() override { ++beeps; }
    // When opens is false, failed runs on the caller's thread before the call returns, so a test
    // sees the failure without pumping the loop.
    void showItem(const std::string& p, std::function<void()> failed) override
    {
        asked.push_back("item " + p);
        if (!opens)
            failed();
    }
    void showFolder(const std::string& p, std::function<void()> failed) override
    {
        asked.push_back("folder " + p);
        if (!opens)
            failed();
    }
    bool startCopy() override
    {
        ++copies;
        return true;
    }
    int beeps = 0, copies = 0;
    std::vector<std::string> asked;
    bool opens = true;  // whether the file manager shows what is asked
};


// A loop that turns only when a test calls pumpOnce or runUntil. Posts may come from other
// threads; the queued calls run on the thread that pumps.
struct FakeLoop : kvp::EventLoop {
    // Notified under the lock: once the test thread has taken the call, the
    // poster is done with the loop, which may then go.
    void post(std::function<void()> fn) override
    {
        std::lock_guard<std::mutex> lock(m);
        queue.push_back(std::move(fn));
        cv.notify_all();
    }
    // Runs what is queued now; counts the passes.
    bool pumpOnce() override
    {
        ++pumps;
        // The queue is taken over under the lock and run without it, since a running call may post
        // again and the mutex is not recursive. What it posts waits for the next pass.
        std::deque<std::function<void()>> now;
        {
            std::lock_guard<std::mutex> lock(m);
            now.swap(queue);
        }
        for (auto& fn : now)
            fn();
        // A pass that ran calls leaves pendingevents alone. With one queued call and pendingevents
        // 2, four passes return true, true, true and false.
        if (!now.empty())
            return true;
        if (pendingevents > 0) {
            --pendingevents;
            return true;
        }
        return false;
    }
    // Kept here and run by runUntil alone; pumpOnce does not call it.
    void setIdle(std::function<void()> fn) override { idle = std::move(fn); }
    void setSleepTicks(unsigned ticks) override { sleep = ticks; }
    // Returns at once, so code that enters the loop does not block the test.
    int run() override { return 0; }
    void quit() override { quitasked = true; }

    // Plays the GUI thread until the condition holds: queued calls run as
    // they come, the idle call every few milliseconds. False when it still
    // does not after `ms` (a short `ms` only where the event must not come).
    bool runUntil(const std::function<bool()>& done, int ms = kvtest::kEventWaitMs)
    {
        return kvtest::waitforevent(done, [this] {
            {
                std::unique_lock<std::mutex> lock(m);
                // Sleeps for about 2 ms, less when a call is queued. The lock ends with this
                // block, because pumpOnce takes the same mutex.
                cv.wait_for(lock, std::chrono::milliseconds(2), [this] { return !queue.empty(); });
            }
            pumpOnce();
            // The idle call comes after the queued ones, and also on a turn that had none, unless
            // useidle is off.
            if (idle && useidle)
                idle();
        }, ms);
    }

    // Guards queue only. The other fields are used without it, so leave them to the thread that
    // pumps.
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::function<void()>> queue;
    std::function<void()> idle;
    // Turned off when a test has to look at what a worker did before the idle call reacts to it.
    bool useidle = true;
    int pendingevents = 0;
    int pumps = 0;
    unsigned sleep = 0;
    bool quitasked = false;
};

// Time stands still until a test moves now, so a limit can be checked to the tick: just at it,
// then one past it.
struct FakeClock : kvp::Clock {
    FakeClock() { kvp::setClock(this); }
    ~FakeClock() override { kvp::setClock(nullptr); }
    uint32_t ticks() override { return now; }
    // Atomic, because a task on another thread may read the time while the test moves it.
    std::atomic<uint32_t> now{1000};
};

// The keyboard and mouse as a test sets them: at first no modifier and no button, with the pointer
// at 0, 0 throughout.
struct FakeInput : kvp::InputState {
    FakeInput() { kvp::setInputState(this); }
    ~FakeInput() override { kvp::setInputState(nullptr); }
    unsigned modifiers() override { return mods; }
    bool mouseButtonDown() override { return button; }
    void mousePosition(int* x, int* y) override { *x = 0, *y = 0; }
    unsigned mods = 0;
    bool button = false;
};

// Questions are recorded and then answered at once from a field or a script, so no call waits for
// a user. A script gets the live handler or form and plays the user through it. On a fresh object
// yesNo says no, the file choosers say cancelled, and getText accepts an empty text.
struct FakeDialogs : kvp::Dialogs {
    FakeDialogs() { kvp::setDialogs(this); }
    ~FakeDialogs() override { kvp::setDialogs(nullptr); }
    void message(const std::string& text, const std::string& help) override
    {
        record("message", text, help);
    }
    bool yesNo(const std::string& text, const std::string& help) override
    {
        record("yesno", text, help);
        // The question is in asked before onask runs, and the lock taken by record is free again,
        // so the hook may inspect the list or raise another dialog.
        if (onask)
            onask();
        return yes;
    }
    bool getText(const std::string& prompt, std::string& text) override
    {
        // The offered text is recorded before the answer replaces it, so extra holds the old
        // value. The answer is written even when the call reports a cancel.
        record("text", prompt, text);
        text = textanswer;
        return !textcancel;
    }
    int chooseItem(const std::string& title, const std::vector<std::string>&) override
    {
        record("menu", title, "");
        return itemanswer;
    }
    // Choosers answer with fileanswers (several for a multiple choice), else
    // fileanswer; nothing chosen means cancelled.
    bool openFiles(const kvp::FileChoice& c, std::vector<std::string>& paths) override
    {
        record(c.multiple ? "openmany" : "open", c.title, c.message);
        choices.push_back(c);
        paths = fileanswers;
        if (paths.empty() && !fileanswer.empty())
            paths.push_back(fileanswer);
        return !paths.empty();
    }
    bool saveFile(const kvp::FileChoice& c, std::string& path) override
    {
        record("save", c.title, c.message);
        choices.push_back(c);
        // A cancel also empties path, since the empty fileanswer is copied before the result is
        // worked out.
        path = fileanswer;
        return !fileanswer.empty();
    }
    bool chooseFolder(const kvp::FileChoice& c, std::string& path) override
    {
        record("folder", c.title, c.message);
        choices.push_back(c);
        path = fileanswer;
        return !fileanswer.empty();
    }
    bool openUrl(const std::string& url) override
    {
        record("url", url, "");
        return true;
    }
    int analysisChoice(bool cancancel) override
    {
        // The text is "cancel" when the caller allows cancelling and empty when not, which is how
        // a test sees the flag.
        record("choice", cancancel ? "cancel" : "", "");
        return choiceanswer;
    }
    void welcome(kvp::WelcomeHandler& handler) override
    {
        ++welcomes;  // not among the questions: a first start shows it unasked
        if (welcomescript)
            welcomescript(handler);
    }
    int editParameters(kvp::ParamEditorHandler& editor) override
    {
        record("params", editor.page.title, editor.page.banner);
        // Without a script the editor answers 1 and the page stays as it was handed in.
        return editorscript ? editorscript(editor) : 1;
    }
    int chooseValue(const std::vector<std::string>& values, const std::string* current,
                    const std::vector<std::string>&) override
    {
        // An absent current value is recorded as (none), which keeps it apart from an empty one.
        // The answer is an index: with the values low and high, 1 picks high.
        record("values", values.empty() ? "" : values[0], current ? *current : "(none)");
        return valueanswer;
    }
    bool askSize(kvp::AskSizeForm& form, const std::function<bool(const kvp::AskSizeForm&)>& accept) override
    {
        // A dimension that is asked for shows as w or h, one that is not as a dash. The script
        // decides whether and how often to call accept.
        record("size", form.askwidth ? "w" : "-", form.askheight ? "h" : "-");
        return asksizescript ? asksizescript(form, accept) : false;
    }
    void internetPreferences(kvp::InternetPrefsHandler& handler) override
    {
        // The proxy fields are recorded before the script can change them.
        record("internet", handler.form.proxyip, handler.form.proxyport);
        if (internetscript)
            internetscript(handler);
    }
    void installer(kvp::InstallerHandler& handler) override
    {
        record("installer", handler.page.path, "");
        if (installerscript)
            installerscript(handler);
    }
    bool runPreferences(kvp::RunPreferencesForm& form,
                        const std::function<bool(const kvp::RunPreferencesForm&)>& accept) override
    {
        record("prefs", form.maxage, form.period);
        // A copy of the form as it was offered; the script works on the original and may alter it.
        shownprefs = form;
        return prefsscript ? prefsscript(form, accept) : false;
    }

    // Questions may come from several threads, hence the lock. The stored thread id lets a test
    // prove that a worker's question was brought over to the test thread.
    void record(const char* kind, const std::string& text, const std::string& extra)
    {
        std::lock_guard<std::mutex> lock(m);
        asked.push_back({kind, text, extra, std::this_thread::get_id()});
    }
    struct Asked {
        std::string kind, text, extra;
        std::thread::id thread;
    };
    // Held only inside record, so read asked when the asking thread is done.
    std::mutex m;
    std::vector<Asked> asked;
    bool yes = false;
    std::string textanswer, fileanswer;
    std::vector<std::string> fileanswers;
    std::vector<kvp::FileChoice> choices;
    bool textcancel = false;
    int itemanswer = 0;
    int choiceanswer = 255, valueanswer = -1;
    std::atomic<int> welcomes{0};
    std::function<void()> onask;  // while a question is open
    std::function<void(kvp::WelcomeHandler&)> welcomescript;
    std::function<int(kvp::ParamEditorHandler&)> editorscript;
    std::function<bool(kvp::RunPreferencesForm&, const std::function<bool(const kvp::RunPreferencesForm&)>&)>
        prefsscript;
    kvp::RunPreferencesForm shownprefs;
    std::function<bool(kvp::AskSizeForm&, const std::function<bool(const kvp::AskSizeForm&)>&)> asksizescript;
    std::function<void(kvp::InternetPrefsHandler&)> internetscript;
    std::function<void(kvp::InstallerHandler&)> installerscript;
};

// A scripted engine. Results come from its fields; optimize can hold until abort.
struct FakeEngine : EngineDriver {
    void createapplication(const std::string&) override { ++applications; }
    // Does not drop below zero: a delete with no create before it is ignored.
    void deleteapplication() override
    {
        if (applications > 0)
            --applications;
    }
    std::string releasename() override { return "4.1/2.13/1.9"; }
    int start(int argc, char** argv) override
    {
        std::lock_guard<std::mutex> lock(m);
        // Copied, because the strings behind argv belong to the caller.
        startargs.assign(argv, argv + argc);
        return 1;
    }
    int readinstance(const std::string& source) override
    {
        {
            // The source is listed before the result is returned, so a test can wait for
            // readsources to fill even though the default result is -1.
            std::lock_guard<std::mutex> lock(m);
            readsources.push_back(source);
        }
        return readresult;
    }
    std::string datafromclipboard() override { return clipboardpath; }
    int optimize() override
    {
        ++runs;
        // A held run shows itself through isrunning, then waits for abort or fastabort. A flag
        // that is already set lets it through at once, and neither is cleared here, so a second
        // held run needs the test to reset them first.
        if (holdrun) {
            std::unique_lock<std::mutex> lock(m);
            running = true;
            cv.notify_all();
            cv.wait(lock, [this] { return aborted || fastaborted; });
            running = false;
        }
        return optimizeresult;
    }
    bool genandage(unsigned* g, unsigned* a) override
    {
        *g = generation, *a = age;
        return haspopulation;
    }
    unsigned maxage() override { return maximumage; }
    void setmaxage(unsigned n) override
    {
        maximumage = n;
        // The lock is for the list of thread ids; the age itself is atomic and already set.
        std::lock_guard<std::mutex> lock(m);
        maxagethreads.push_back(std::this_thread::get_id());
    }
    std::vector<std::thread::id> maxagethreads;
    // The run-parameter entries: the kind of each row, the value list, an
    // error for one row's input, and the answers of the full checks in turn.
    int paramentrytype(int row, char** values, char** helps) override
    {
        // values and helps are the caller's arrays; values needs room for the list plus the ending
        // null. The pointers go straight into listvalues, so they last only until that vector
        // changes.
        for (size_t i = 0; i < listvalues.size(); ++i)
            values[i] = listvalues[i].data(), helps[i] = nullptr;
        values[listvalues.size()] = nullptr;
        // With an empty list the loop writes nothing, and this line is what keeps helps[0]
        // defined.
        helps[0] = nullptr;
        // Rows beyond entrykinds are of kind 0, the typed one; 1 offers the value list and 2
        // toggles Yes and No. With kinds {2, 0, 1}, row 3 is typed.
        return row < int(entrykinds.size()) ? entrykinds[size_t(row)] : 0;
    }
    const char* paramentryinput(int row, const char* text, char force) override
    {
        // Text 9 for row 1, forced, is recorded as "1:9:1". The bad row is refused only while the
        // input is not forced, so a final hand-over of all values gets through.
        inputs.push_back(std::to_string(row) + ":" + text + ":" + std::to_string(int(force)));
        return row == badrow && !force ? "Bad value" : nullptr;
    }
    const char* paramfullcheck(char context) override
    {
        checkedcontexts.push_back(context);
        // Each check uses up one entry from the front, and an empty entry or an empty list means
        // accepted. With {"too small", ""} the first check refuses and the second passes.
        if (fullchecks.empty())
            return nullptr;
        // The text is copied to a member first, because the returned pointer must outlive the
        // erased entry. It holds until a later check takes another entry.
        fullcheckanswer = fullchecks.front();
        fullchecks.erase(fullchecks.begin());
        return fullcheckanswer.empty() ? nullptr : fullcheckanswer.c_str();
    }
    std::vector<int> entrykinds;
    std::vector<std::string> listvalues, inputs, fullchecks;
    std::string fullcheckanswer;
    std::vector<char> checkedcontexts;
    int badrow = -1;
    void userfunction() override { ++userfunctions; }
    void abort() override
    {
        // The flag changes under the mutex the held run waits with, so the wake-up cannot slip in
        // between its check and its sleep.
        std::lock_guard<std::mutex> lock(m);
        aborted = true;
        cv.notify_all();
    }
    void fastabort() override
    {
        std::lock_guard<std::mutex> lock(m);
        fastaborted = true;
        cv.notify_all();
    }
    bool canclose(int reason, const char*) override
    {
        closereasons.push_back(reason);
        return mayclose;
    }
    void cleanup() override { ++cleanups; }
    int mmireset(int flag) override
    {
        mmiflag = flag;
        mmithread = std::this_thread::get_id();
        return 1;
    }
    void threadcall(int code, void* data) override
    {
        jobcode = code, jobdata = data;
        jobthread = std::this_thread::get_id();
    }
    void threadcallend(int code, void*) override
    {
        jobendcode = code;
        jobendthread = std::this_thread::get_id();
    }
    int graphdisplay(individual*, int n, char) override
    {
        displaythread = std::this_thread::get_id();
        // The offsets 100 here and 200 in grsynchronize tell the two answers apart: n 3 gives 103
        // and 203.
        return 100 + n;
    }
    int grsynchronize(individual*, int n, void*) override
    {
        syncthread = std::this_thread::get_id();
        return 200 + n;
    }
    void spendtime() override
    {
        ++idlecalls;
        // From 0 up, idledevice makes the engine call back into the application through macApp,
        // which must then be set; -1 means no call back.
        if (idledevice >= 0)
            macApp->SetSecondaryPort(idledevice);
    }
    std::string runtitle() override { return "Clustering"; }
    std::string mousedn(int x, int y, int window) override
    {
        presses.push_back({x, y, window});
        return std::string();
    }
    bool mousehint(int, int, int, std::string& hint) override
    {
        ++hintasks;
        // An empty hinttext means no hint: the caller's string is emptied and the result is false.
        hint = hinttext;
        return !hinttext.empty();
    }
    bool mouseok4drag(int, int, int) override { return allowdrag; }
    // Only the position is kept; the window field is stored as 0 in drags and drops.
    void mousedrag(int, int, int x, int y, int) override { drags.push_back({x, y, 0}); }
    void mousedrop(int, int, int x, int y, int) override { drops.push_back({x, y, 0}); }
    // Window and choice share one field: window 2 with choice 5 is stored as 205, which is
    // unambiguous for choices 0 to 99.
    void popupoption(int x, int y, int window, int choice) override { options.push_back({x, y, window * 100 + choice}); }
    // The main window's engine calls, as "name args" lines.
    int graphdisplayindi(int n) override { return call("graphdisplayindi " + std::to_string(n)); }
    int showpop() override { return call("showpop"); }
    // The comma drops the 0 that call returns and answers with maysave instead.
    bool beforesavesolution() override { return call("beforesavesolution"), maysave; }
    bool savesolution(const std::string& path) override { return call("savesolution " + path), true; }
    bool savesolutiondirect() override { return call("savesolutiondirect"), true; }
    int runtool(int tool) override { return call("runtool " + std::to_string(tool)); }
    void grkeydn(char key, char mods, int x, int y, int w) override
    {
        // The key is written as a character and the modifiers as a number: key a without modifiers
        // at 3, 4 in window 1 reads "grkeydn a 0 3 4 1".
        call("grkeydn " + std::string(1, key) + " " + std::to_string(mods) + " " + std::to_string(x) + " " +
             std::to_string(y) + " " + std::to_string(w));
    }
    int cmdgrkeydn(char key, char mods, int, int) override
    {
        call("cmdgrkeydn " + std::string(1, key) + " " + std::to_string(mods));
        return cmdkeyused;
    }
    int call(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(m);
        calls.push_back(what);
        return 0;
    }
    // Empties the list, so the next take holds only what came after this one.
    std::vector<std::string> takecalls()
    {
        std::lock_guard<std::mutex> lock(m);
        return std::move(calls);
    }
    std::vector<std::string> calls;
    bool maysave = true;
    int cmdkeyused = 0;

    // True only while optimize is held; a run without holdrun does not set it.
    bool isrunning()
    {
        std::lock_guard<std::mutex> lock(m);
        return running;
    }

    std::mutex m;
    std::condition_variable cv;
    int applications = 0;
    std::vector<std::string> startargs, readsources;
    int readresult = -1;
    std::string clipboardpath;
    std::atomic<int> runs{0};
    int optimizeresult = 0;
    // holdrun is read without the lock, so set it before the run is started.
    bool holdrun = false, running = false, aborted = false, fastaborted = false;
    bool haspopulation = true;
    std::atomic<unsigned> generation{0}, age{0}, maximumage{100};
    std::atomic<int> userfunctions{0};
    std::vector<int> closereasons;
    bool mayclose = true;
    int cleanups = 0;
    int mmiflag = -1;
    std::thread::id mmithread, jobthread, jobendthread, displaythread, syncthread;
    int jobcode = -1, jobendcode = -1;
    void* jobdata = nullptr;
    int idlecalls = 0, hintasks = 0, idledevice = -1;
    std::string hinttext;
    bool allowdrag = true;
    struct Point {
        int x, y, window;
    };
    std::vector<Point> presses, drags, drops, options;
};

// A graph window that reports a scripted mouse position and counts refreshes.
struct FakeSecWin : SecWinBase {
    void WSetClipping(int, int, int, int) override {}
    void WGetClipping(int* a, int* b, int* c, int* d) override { *a = *b = *c = *d = 0; }
    void SetMinMaxWH(int, int, int, int, char, int, const char*) override {}
    void WSetFontStyle(char) override {}
    void SetWinState(char show, char) override { visible = show != 0; }
    // The size stays what the test set: AllocateWH records its request but changes neither width
    // nor height.
    void GetWinWidHei(int* w, int* h) override { *w = width, *h = height; }
    void SetWinTitle(const char* t) override
    {
        title = t;
        titlethread = std::this_thread::get_id();
    }
    void AllocateWH(int w, int h) override
    {
        allocw = w, alloch = h;
        allocthread = std::this_thread::get_id();
    }
    bool GetLocalMouse(int* x, int* y) override
    {
        *x = mousex, *y = mousey;
        return true;
    }
    void Refresh() override { ++refreshes; }
    bool MouseCanRepeat() const override { return repeat; }
    void ClearMouseCanRepeat() override { repeat = false; }
    bool IsWinVisible() const override { return visible; }
    void WTempAllocateOffScreen(unsigned, unsigned) override {}
    void ResetAllocateOffScreen() override {}
    void WDrawPicture(int picture, int x1, int y1, int x2, int y2) override
    {
        pictures.push_back({picture, x1, y1, x2, y2});
    }
    // In the order left, top, right, bottom. These are kept apart from width and height, so a test
    // that changes one has to set the other itself.
    bool GetGlobalBounds(int* l, int* t, int* r, int* b) override
    {
        *l = bounds[0], *t = bounds[1], *r = bounds[2], *b = bounds[3];
        return true;
    }
    void SetGlobalBounds(int l, int t, int r, int b) override { bounds = {l, t, r, b}; }
    std::array<int, 4> bounds{0, 0, 400, 300};

    int width = 400, height = 300;
    std::vector<std::array<int, 5>> pictures;
    int mousex = 0, mousey = 0;
    bool repeat = false, visible = true;
    int refreshes = 0;
    int allocw = 0, alloch = 0;
    std::string title;
    std::thread::id titlethread, allocthread;
};

// The application object without windows: the test thread is its main task.
struct TestShell : CVorstTextWin {
    TestShell(kvp::EventLoop* loop, EngineDriver* engine) : CVorstTextWin(loop, engine) {}
    // The tasks call the overrides below: they end while those are whole.
    ~TestShell() override { EndEveryTask(); }
    void BuildMainWindow() override {}
    char ShowEditParamsSynch(const SyncRequest& r) override
    {
        served("params");
        paramtitle = r.paramthestr;
        return paramanswer;
    }
    int ShowClusteringBoxSynch(char) override
    {
        served("choice");
        return 7;
    }
    int CreateDialogWindow(void*) override
    {
        served("create");
        return 10;
    }
    int ShowDialogWindow(void*) override
    {
        served("show");
        return 1;
    }
    void FreeDialogWindow(void*) override { served("free"); }
    void DialogDrawPicture(int picture, int x1, int y1, int x2, int y2) override
    {
        dialogpictures.push_back({picture, x1, y1, x2, y2});
    }
    std::vector<std::array<int, 5>> dialogpictures;
    void StopThreadBox() override { served("stopthreadbox"); }
    void StopInitBox() override { ++initboxstops; }
    void ShowAlgoEndBox(int show) override
    {
        // Only calls that show the box count; a hide leaves the number alone.
        if (show)
            ++algoendboxes;
    }

    void served(const char* what)
    {
        // Both lists grow under one lock, so entry i of servedwhat ran on thread i of
        // servedthreads.
        std::lock_guard<std::mutex> lock(m);
        servedwhat.push_back(what);
        servedthreads.push_back(std::this_thread::get_id());
    }
    void ApplyState(RunState state) override
    {
        // Records the state and does not call the base's handling of it.
        std::lock_guard<std::mutex> lock(m);
        states.push_back(int(state));
    }
    std::vector<int> statelist()
    {
        // A copy made under the lock, so a test can compare it while tasks still change the state.
        std::lock_guard<std::mutex> lock(m);
        return states;
    }
    std::vector<int> states;
    std::mutex m;
    std::vector<std::string> servedwhat;
    std::vector<std::thread::id> servedthreads;
    std::string paramtitle;
    char paramanswer = 3;  // 1 accepted, 2 cancelled, 3 quit asked
    int initboxstops = 0, algoendboxes = 0;
};

// The application object with the real dialog host (on the platform the
// test installs with CVorstTextWin::SetDialogPlatform).
struct DialogShell : TestShell {
    using TestShell::TestShell;
    // The tasks call the overrides below: they end while those are whole.
    ~DialogShell() override { EndEveryTask(); }
    // Goes back to the base application's dialog calls, past the fixed answers of TestShell.
    int CreateDialogWindow(void* d) override { return CVorstTextWin::CreateDialogWindow(d); }
    int ShowDialogWindow(void* d) override { return CVorstTextWin::ShowDialogWindow(d); }
    void FreeDialogWindow(void* d) override { CVorstTextWin::FreeDialogWindow(d); }
};

// An application object that records the log with its colours and answers
// the save dialog from a script (empty answer: cancelled).
template <class Shell>
struct RecordingShell : Shell {
    using Shell::Shell;
    // The tasks call the overrides below: they end while those are whole.
    ~RecordingShell() override { this->EndEveryTask(); }
    void AppendText(uint32_t attribute, const char* text) override
    {
        {
            // The lock covers the list alone and is free before the shell's own AppendText runs,
            // which would block if it logged through here again.
            std::lock_guard<std::mutex> lock(logm);
            logged.emplace_back(attribute, text);
        }
        Shell::AppendText(attribute, text);
    }
    int ShowSaveDialog(std::string& path, const char* title, const char* msg) override
    {
        // A null title or message is recorded as empty: path a.csv with title Save and no message
        // reads "a.csv|Save|".
        saveasked.push_back(path + "|" + (title ? title : "") + "|" + (msg ? msg : ""));
        // 1 reports a cancel and leaves path alone; 0 reports that the scripted path was taken.
        if (saveanswer.empty())
            return 1;
        path = saveanswer;
        return 0;
    }
    std::mutex logm;
    std::vector<std::pair<uint32_t, std::string>> logged;
    std::vector<std::string> saveasked;
    std::string saveanswer;
};
