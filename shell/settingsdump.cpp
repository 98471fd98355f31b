// The diagnostic dump of the interface's settings and state into the log.
#include "graphics/picsheet.h"
#include "graphics/secwin.h"
#include "platform/desktop.h"
#include "platform/eventloop.h"
#include "shell/vorsttextwin.h"

#include <functional>

namespace {

// Writes a five-part report (A to E) on fixed build figures, saved settings, live windows and the
// process into the log, one formatted line at a time through AppendTextF. FullTextVersion drives
// it all: it leaves a label without a line end and calls retyesno to finish that line, and turns
// tick counts into text with converttick. It reads the same prefr, prefs and recentmenus that the
// settings file fills, and sets them beside what the open windows report now. Besides logging, it
// can start a second copy of the program and paint the picture sheet into the first graph window.
constexpr uint32_t kLabel = 0x404040;
constexpr uint32_t kHeading = 0x01000000;
constexpr uint32_t kTitle = 0x01000080;

// A std::thread::id has no portable number, so its hash is cut down to unsigned for printing.
// Equal ids give equal numbers within a run, but different ids may collide, so the result is for
// reading only, not for identifying a thread.
unsigned taskid(std::thread::id id) { return unsigned(std::hash<std::thread::id>()(id)); }

} // namespace

// Works at 60 ticks a second, so 3600 make a minute, 216000 an hour and 5184000 a day. With full
// set, 5400000 gives "1 days 01 hours 00 min 00 sec". The short form drops days and hours instead
// of carrying them into the minutes: 223200 ticks, which is 62 minutes, gives "02 : 00".
std::string CVorstTextWin::converttick(uint32_t ticks, char full)
{
    const unsigned hours = ticks / 216000 % 24, minutes = ticks / 3600 % 60, seconds = ticks / 60 % 60;
    if (full)
        return kv_format("%u days %u%u hours %u%u min %u%u sec", ticks / 5184000, hours / 10, hours % 10,
                         minutes / 10, minutes % 10, seconds / 10, seconds % 10);
    return kv_format("%u%u : %u%u", minutes / 10, minutes % 10, seconds / 10, seconds % 10);
}

// Ends a log line the caller has left open, so the text before it must not carry its own line end.
// Any value other than zero counts as yes.
void CVorstTextWin::retyesno(int value)
{
    if (value)
        AppendTextF(0x01008000, "Yes\n");
    else
        AppendTextF(0x01000080, "No\n");
}

// The beep comes before the test, so it sounds in both modes; a nonzero beepOnly then returns with
// nothing logged.
void CVorstTextWin::FullTextVersion(char beepOnly)
{
    kvp::desktop().beep();
    if (beepOnly)
        return;
    // Each label brings its own padding, which keeps the answers in one column. It goes through
    // "%s" so that a percent sign in a label would not be read as a format.
    auto flag = [this](const char* label, int value) {
        AppendTextF(kLabel, "%s", label);
        retyesno(value);
    };

    AppendTextF(loglevel::note, "\n");
    AppendTextF(kTitle, "Mac Interface\n");
    AppendTextF(kTitle, "-------------\n");
    AppendTextF(loglevel::note, "\n");
    AppendTextF(kHeading, "A) Interface\n");
    AppendTextF(loglevel::note, "\n");
    AppendTextF(kLabel, "INTERFACE VERSION       %s\n", "1.8q");
    AppendTextF(kLabel, "PATH TO APP             %s\n", orgparamget.c_str());
    // Values given as literals in this part are fixed text of the report; changing one here
    // changes no behaviour.
    flag("KESTRIVALE2             ", 1);
    flag("MULTITHREAD             ", 1);
    flag("MACH-O                  ", 1);
    flag("USETIMER                ", 0);
    flag("USETIMERBOX             ", 1);
    AppendTextF(kLabel, "SLEEPTIME               %d\n", 20);
    AppendTextF(kLabel, "FAST SLEEPTIME          %d\n", 2);
    // Only exactly 20 is reported as SLOW; every other value reads FAST.
    AppendTextF(kLabel, "CUREENT SLEEPTIME       %d (%s)\n", int(mSleepTime), mSleepTime == 20 ? "SLOW" : "FAST");
    AppendTextF(kLabel, "PERFORM EVENT FLUSH     %d\n", 15);
    AppendTextF(kLabel, "WORK BOX WAIT           %d\n", 180);
    AppendTextF(kLabel, "DRAG WAIT               %d\n", 5);
    AppendTextF(kLabel, "DEFAULT CMD LINE        %s\n", "-p16 -t01 -a100");
    flag("PRIMITIVES USED         ", 1);
    AppendTextF(kLabel, "PRIMITIVES BUFFER       %d\n", kCommandBufferSize);
    flag("PROFILER ON             ", 0);
    flag("USE WAKE UP             ", 1);
    AppendTextF(loglevel::note, "\n");

    flag("SUPPORT APPLESCRIPT     ", 1);
    flag("USE DRAG ATTACHMENT     ", 0);
    flag("HIDE WINDOW AT STARTUP  ", 1);
    flag("OVERWRITE CREATOR       ", 0);
    flag("USE LOG WINDOW          ", 1);
    flag("SAVELOGWINDOW           ", 1);
    // OpenLog compares against its own constant of 128000 bytes, so a change to that limit has to
    // be repeated here.
    AppendTextF(kLabel, "LOG WARNING             %d K\n", 128);
    flag("USE SHOW INFO           ", 1);
    flag("MORE EVENTS             ", 1);
    AppendTextF(kLabel, "CURENT STATE            %d\n", int(runstate.load()));
    AppendTextF(kLabel, "SYNCHRONIZED VALUE      %d\n", synccallparam.load());
    size_t logbytes;
    {
        // The lock covers only the size reading and is released before the next AppendTextF,
        // because appending enters the log region itself and a std::mutex must not be locked twice
        // by one thread. The size already includes the lines this report has added so far.
        std::lock_guard<std::mutex> lock(logmutex);
        logbytes = logstore.bytes();
    }
    AppendTextF(kLabel, "LOG SIZE                %d K\n", int(logbytes / 1000));
    flag("SPEECH MANAGER          ", usespeech);
    flag("FAST PICTURES BUF       ", 1);
    flag("USEQUICKTIME            ", 1);
    flag("QUICKTIME OK            ", isquicktimeok);
    AppendTextF(loglevel::note, "\n");

    AppendTextF(kHeading, "B) GGA\n");
    AppendTextF(loglevel::note, "\n");
    flag("NO HEAPCHECK            ", 1);
    flag("DEVELOPMENT             ", 1);
    flag("SLAVETHREADS2RUN        ", 1);
    flag("NOTHREADS               ", 0);
    flag("PLAINRESFILE            ", 1);
    AppendTextF(loglevel::note, "\n");

    AppendTextF(kHeading, "C) Recent items\n");
    AppendTextF(loglevel::note, "\n");
    // The list ends at the first empty entry, whereas SetRecentMenus skips empty ones and goes on.
    for (size_t k = 0; k < recentmenus.size() && !recentmenus[k].empty(); ++k)
        AppendTextF(kLabel, "MENU %d PATH %s\n", int(k), recentmenus[k].c_str());
    AppendTextF(loglevel::note, "\n");

    AppendTextF(kHeading, "D) Windows state\n");
    AppendTextF(loglevel::note, "\n");
    AppendTextF(kLabel, "CURRENT INTER PORT     %d\n", curportvorsta.load());
    AppendTextF(kLabel, "CURRENT GGA   PORT     %d\n", curportgga.load());
    AppendTextF(kLabel, "CUR SCREEN DEPTH       %d\n", kvp::GuiApp::screenDepth());
    AppendTextF(kLabel, "CURRENT DIALOG PORT    %d\n", curdlgwindow);
    AppendTextF(loglevel::note, "\n");
    for (int w = 0; w <= 10; ++w) {
        // prefr holds top, left, bottom, right, so the indices run 1, 0, 3, 2 to print left first.
        AppendTextF(kLabel, "WIN ORG %d [l%4d,t%4d,r%4d,b%4d] VISIBLE ", w, prefr[w][1], prefr[w][0], prefr[w][3],
                    prefr[w][2]);
        retyesno(prefs[w]);
        int l = 0, t = 0, r = 0, b = 0;
        bool visible = true;
        // Number 0 is the main window; numbers 1 to 10 stand for SecWindow(0) to SecWindow(9), the
        // same shift SaveInitFile uses.
        SecWinBase* win = w > 0 ? SecWindow(w - 1) : nullptr;
        if (w == 0) {
            if (mainwindow)
                mainwindow->bounds(&l, &t, &r, &b);
        } else if (win) {
            win->GetGlobalBounds(&l, &t, &r, &b);
            visible = win->IsWinVisible();
        } else {
            // A window that does not exist is reported with zero bounds and as not visible.
            visible = false;
        }
        AppendTextF(kLabel, "WIN CUR %d [l%4d,t%4d,r%4d,b%4d] VISIBLE ", w, l, t, r, b);
        retyesno(visible);
        if (w == 0)
            continue;
        // The device's own counters; a window of another kind has none.
        const SecWin* device = dynamic_cast<const SecWin*>(win);
        // The cast also yields null when win is null, so a missing window prints zeros just like
        // one of another kind.
        const int iw = device ? device->ImageWidth() : 0, ih = device ? device->ImageHeight() : 0;
        // The size is worked out from the image's dimensions, not measured: 800 by 600 prints 960
        // K.
        AppendTextF(kLabel, "WIN OFF %d [w%4d,h%4d] SIZE %d K\n", w, iw, ih, iw * ih / 500);
        AppendTextF(kLabel, "Buffers flushed %d Win repaint %d state %d\n", device ? device->FlushCount() : 0,
                    device ? device->RepaintCount() : 0, device ? device->MenuMode() : 0);
        AppendTextF(kLabel, "Lock semaphore %d\n", device ? device->DrawingDepth() : 0);
    }

    AppendTextF(loglevel::note, "\n");
    AppendTextF(kHeading, "E) Process\n");
    AppendTextF(loglevel::note, "\n");
    kvp::ProcessInfo process;
    // When the process information cannot be had, the heading stands alone and the question about
    // a second copy is not asked either.
    if (kvp::processinfo(process)) {
        AppendTextF(kLabel, "Process  name         %s\n", process.name.c_str());
        AppendTextF(kLabel, "Process  id           %ld\n", process.pid);
        AppendTextF(kLabel, "Isgenespring          %d\n", int(isgenespring));
        AppendTextF(kLabel, "Process  launched     %s\n", converttick(process.launchedticks, 1).c_str());
        AppendTextF(kLabel, "Last log              %s\n", converttick(process.systemticks, 1).c_str());
        AppendTextF(kLabel, "Inter Thread status   %d ID %u\n", 1, taskid(mainthread));
        AppendTextF(kLabel, "GGA   Thread status   %d ID %u\n", ggathstatus.load(), taskid(GGAID));
        AppendTextF(kLabel, "Auxil Thread status   %d ID %u\n", callthstatus.load(), taskid(CALLID));
        AppendTextF(kLabel, "Updat Thread status   %d ID %u (%d)\n", 0, 0u, 0);

        // A second copy of the program, started directly rather than through a shell.
        AppendTextF(kLabel, "Command               %s\n", process.path.c_str());
        // The copy is started only after a yes, and the warning appears only if that start fails;
        // a no logs nothing.
        if (ShowYesNo("Duplicate Process", nullptr) && !kvp::desktop().startCopy())
            AppendTextF(loglevel::warning, "*** Warning : could not start %s\n", process.path.c_str());
    }

    // The pre-drawn interface pictures, shown in graph window 0 for inspection.
    if (fastpics)
        if (auto* first = dynamic_cast<SecWin*>(SecWindow(0))) {
            // SecWindow(0) is the window listed as number 1 above. The sheet is copied in before
            // Refresh, so that the refresh has the new picture to work from.
            first->WCopyImage(fastpics->image(), GrRect{0, 0, kSheetWidth, kSheetHeight});
            first->Refresh();
        }
}
