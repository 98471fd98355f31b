// The boxes of long operations (init, stop and thread box), the about and
// algorithm-end boxes, the initial population's progress in the main window
// and the add-on launcher's wait box.
#include "shell/vorsttextwin.h"

#include "platform/boxwindow.h"
#include "engine/version.h"

#include <climits>

namespace {

// Elapsed ticks as "mm : ss" (minutes modulo 60).
std::string minutesseconds(uint32_t ticks)
{
    // Sixty ticks make a second: 7500 ticks give "02 : 05", and after an hour the minutes start
    // again at 00.
    const unsigned minutes = ticks / 3600 % 60, seconds = ticks / 60 % 60;
    return kv_format("%02u : %02u", minutes, seconds);
}

} // namespace

void CVorstTextWin::InitBoxes()
{
    // The about box stands for all five: once it exists, a second call changes nothing. Without a
    // main window no box is made, and the methods below must cope with null windows.
    if (!mainwindow || aboutboxwindow)
        return;
    kvp::MainWindowView* owner = mainwindow.get();
    aboutboxwindow = std::make_unique<kvp::BoxWindow>(kvp::BoxKind::About, owner, this);
    algoboxendwindow = std::make_unique<kvp::BoxWindow>(kvp::BoxKind::AlgoEnd, owner, this);
    initboxwindow = std::make_unique<kvp::BoxWindow>(kvp::BoxKind::Init, owner, this);
    stopboxwindow = std::make_unique<kvp::BoxWindow>(kvp::BoxKind::Stop, owner, this);
    threadboxwindow = std::make_unique<kvp::BoxWindow>(kvp::BoxKind::Thread, owner, this);
    aboutboxwindow->setCaption(3010, std::string("Version ") + kCitedVersion);
    initbox.Clear();
    stopbox.Clear();
    threadbox.Clear();
}

// The pointer is borrowed, since the member keeps ownership, and it is null until InitBoxes has
// made the windows.
kvp::BoxWindow* CVorstTextWin::BoxWindowOf(kvp::BoxKind kind)
{
    switch (kind) {
    case kvp::BoxKind::About: return aboutboxwindow.get();
    case kvp::BoxKind::AlgoEnd: return algoboxendwindow.get();
    case kvp::BoxKind::Init: return initboxwindow.get();
    case kvp::BoxKind::Stop: return stopboxwindow.get();
    case kvp::BoxKind::Thread: return threadboxwindow.get();
    }
    return nullptr;
}

// --- about and algorithm-end boxes ---

void CVorstTextWin::ShowBHAboutBox(int show)
{
    if (!aboutboxwindow) {
        // No windows (headless): the versions as a message.
        if (show)
            ShowMessage(kv_format("Kestrivale\rVersion %s", kCitedVersion).c_str(), nullptr);
        return;
    }
    if (show) {
        aboutboxwindow->setCaption(3010, std::string("Version ") + kCitedVersion);
        aboutboxwindow->show();
    } else {
        aboutboxwindow->hide();
    }
}

void CVorstTextWin::ShowAlgoEndBox(int show)
{
    // Without windows the notice goes into the text output instead; hiding then has nothing to do.
    if (!algoboxendwindow) {
        if (show)
            AppendTextF(0x01000080, "Maximum age attained: the optimization stopped.\n");
        return;
    }
    if (show)
        algoboxendwindow->show();
    else
        algoboxendwindow->hide();
}

// --- the timed boxes ---

void CVorstTextWin::ShowTimedBox(TimedBox& box, kvp::BoxWindow* window, char show, bool keepmainactive)
{
    // Recorded before the window check, so the box's state stays right when there is no window.
    box.shown = show ? 1 : 0;
    if (!window)
        return;
    if (show) {
        window->show();
        // The box is seen while the main window stays the active one.
        if (keepmainactive && mainwindow)
            mainwindow->select();
    } else {
        window->hide();
    }
}

// Only the init box may stay the active window; the stop and thread boxes hand activation back to
// the main window.
void CVorstTextWin::ShowInitBox(char show) { ShowTimedBox(initbox, initboxwindow.get(), show, false); }
void CVorstTextWin::ShowStopBox(char show) { ShowTimedBox(stopbox, stopboxwindow.get(), show, true); }
void CVorstTextWin::ShowThreadBox(char show) { ShowTimedBox(threadbox, threadboxwindow.get(), show, true); }

void CVorstTextWin::ResetInitBox() { initbox.Reset(TickCount()); }
void CVorstTextWin::ResetStopBox() { stopbox.Reset(TickCount()); }

void CVorstTextWin::ResetThreadBox()
{
    // The start time is set first, outside the lock, which guards only the two progress records.
    threadbox.Reset(TickCount());
    // The auxiliary task starts the box: its first look is applied by the idle pass.
    std::lock_guard<std::mutex> lock(threadprogresslock);
    curthread = {-1, -1, 0, "Initializing Task"};
    // No posted progress is expected to have this value, so the next UpdateTimedBox sees a
    // difference and draws the new text, even if the previous job also ended at -1 with the same
    // button.
    lastthread.value = INT_MIN;
}

// A task other than the main one leaves the hiding to the next idle pass.
void CVorstTextWin::StopTimedBox(TimedBox& box, void (CVorstTextWin::*show)(char))
{
    // Stopping comes before hiding and happens on whichever task calls; the window itself is
    // touched only by the main task.
    box.Stop();
    if (IsMainTask())
        (this->*show)(0);
}

void CVorstTextWin::StopInitBox() { StopTimedBox(initbox, &CVorstTextWin::ShowInitBox); }
void CVorstTextWin::StopStopBox() { StopTimedBox(stopbox, &CVorstTextWin::ShowStopBox); }
void CVorstTextWin::StopThreadBox() { StopTimedBox(threadbox, &CVorstTextWin::ShowThreadBox); }

// Common pass of the three boxes. TimedBox decides from the time and the suspension whether to do
// nothing, hide, show or go on; this method carries that out through the box's own show method,
// then refreshes progress and elapsed time. Only the thread box passes progress as true.
void CVorstTextWin::UpdateTimedBox(TimedBox& box, kvp::BoxWindow* window, void (CVorstTextWin::*show)(char),
                                   bool progress)
{
    const uint32_t now = TickCount();
    const TimedBox::Step step = box.Update(now, issuspended != 0);
    if (step == TimedBox::Nothing)
        return;
    if (step == TimedBox::Hide) {
        (this->*show)(0);
        return;
    }
    if (step == TimedBox::Show)
        (this->*show)(1);
    if (progress) {
        ThreadProgress posted;
        bool changed;
        {
            // The lock covers just the copy and the comparison. SetThreadProgressBar takes the
            // same mutex, which is not recursive, so calling it from inside this block would
            // deadlock.
            std::lock_guard<std::mutex> lock(threadprogresslock);
            posted = curthread;
            // Only value and button count as a change; a new text or maximum is drawn together
            // with the next change of either.
            changed = posted.value != lastthread.value || posted.button != lastthread.button;
        }
        if (changed)
            SetThreadProgressBar(posted.value, posted.maximum, posted.button, posted.text);
    }
    // The elapsed time, every second (and as soon as the box appears).
    if (step == TimedBox::Show || box.CaptionDue(now)) {
        // Noted so that CaptionDue can measure the time to the next caption from here.
        box.lastupdate = now;
        const std::string text = minutesseconds(box.Elapsed(now)) + " [min : sec]";
        if (window)
            window->setCaption(3002, text);
        // Kept in the box as well, so the elapsed time can be read without a window.
        box.caption = text;
    }
}

void CVorstTextWin::UpdateInitBox() { UpdateTimedBox(initbox, initboxwindow.get(), &CVorstTextWin::ShowInitBox, false); }
void CVorstTextWin::UpdateStopBox() { UpdateTimedBox(stopbox, stopboxwindow.get(), &CVorstTextWin::ShowStopBox, false); }
void CVorstTextWin::UpdateThreadBox()
{
    UpdateTimedBox(threadbox, threadboxwindow.get(), &CVorstTextWin::ShowThreadBox, true);
}

void CVorstTextWin::UpdateBoxes()
{
    UpdateInitBox();
    UpdateStopBox();
    UpdateThreadBox();
}

void CVorstTextWin::CorrectAllTimers()
{
    // The ticks spent suspended are given to each box, so the pause does not count as time worked:
    // suspended at 1000 and resumed at 1600, each is shifted by 600.
    const uint32_t waited = TickCount() - timeofsuspend;
    initbox.Shift(waited);
    stopbox.Shift(waited);
    threadbox.Shift(waited);
    // Cleared after the shifts; from here UpdateTimedBox no longer reports a suspension to the
    // boxes.
    issuspended = 0;
}

// Only stores the progress, so a working task can call it without touching a window;
// UpdateThreadBox draws it later. Reports that arrive between two passes replace each other, and
// only the latest is seen.
int CVorstTextWin::RunThreadProgress(int value, int maximum, char flag, const char* text)
{
    std::lock_guard<std::mutex> lock(threadprogresslock);
    // A null text becomes empty, and a long one is cut to 511 characters.
    curthread = {value, maximum, flag, text ? std::string(text).substr(0, 511) : std::string()};
    return 0;
}

void CVorstTextWin::SetThreadProgressBar(int value, int maximum, char button, const std::string& text)
{
    if (threadboxwindow) {
        threadboxwindow->setCaption(3000, text);
        threadboxwindow->setProgress(5000, value == -1 ? -1 : value, maximum);
        threadboxwindow->setButtonEnabled(52, button != 0);
    }
    // Taken only after the window calls, so a working task posting progress does not wait for the
    // drawing. The record is updated without a window too, which keeps the comparison in
    // UpdateTimedBox valid.
    std::lock_guard<std::mutex> lock(threadprogresslock);
    lastthread = {value, maximum, button, text};
}

CVorstTextWin::ThreadProgress CVorstTextWin::ShownThreadProgress()
{
    // Returns a copy made under the lock, so the caller can read it while new progress comes in.
    std::lock_guard<std::mutex> lock(threadprogresslock);
    return lastthread;
}

// --- the initial population ---

void CVorstTextWin::HandlePopInit(unsigned done, unsigned total)
{
    // A new population starts at the default maximum age, on the calling task.
    if (done == 0)
        engine->setmaxage(100);
    // Another task only posts the counts and returns; ShowPopInit touches windows and is called
    // directly on the main task alone.
    if (!IsMainTask()) {
        Post(7, [&](SyncRequest& r) { r.newdone = done, r.newpopsize = total; }, [](SyncRequest&) {});
        return;
    }
    ShowPopInit(done, total);
}

void CVorstTextWin::ShowPopInit(unsigned done, unsigned total)
{
    if (total == 1)
        singleindividual = 1;
    // The init box ends with the first individual, or already at 0 when the windows have yet to be
    // shown.
    if (done == 1 || (done == 0 && firsttimetoshowwin)) {
        // Slots are walked from 9 down to 0, so window 0 is shown last. It comes back whatever the
        // preferences say, while window i needs prefs[i + 1].
        if (firsttimetoshowwin) {
            // The graph windows held hidden during the open come back as they were.
            for (int i = 9; i >= 0; --i)
                if (SecWinBase* w = SecWindow(i))
                    if (prefs[i + 1] || i == 0)
                        w->WShowInPlace();
            // Cleared so that a later population does not bring back windows closed in the
            // meantime.
            firsttimetoshowwin = 0;
            if (mainwindow)
                mainwindow->updateCommandStatus();
        }
        StopInitBox();
    }
    if (mainwindow) {
        mainwindow->setCaption(201, kv_format("Initializing (%d/%d)", int(done), int(total)));
        mainwindow->setProgress(200, int(done), int(total));
    }
    // The count 0 opens the two progress panes and the full count closes them; the calls in
    // between change only the numbers, as in "Initializing (12/50)".
    if (done == 0) {
        if (mainwindow) {
            mainwindow->setPaneVisible(201, true);
            mainwindow->setPaneVisible(200, true);
        }
        // A run builds its population first: the status still says it runs,
        // the count beside it what it does.
        SetStatusLeft(runstate == RunState::Running    ? "Running"
                      : runstate == RunState::Stopping ? "Stopping"
                                                       : "Initializing");
    } else if (done == total) {
        if (mainwindow) {
            mainwindow->setPaneVisible(201, false);
            mainwindow->setPaneVisible(200, false);
        }
        // A run builds its population first: it goes on.
        SetStatusLeft(runstate == RunState::Running    ? "Running"
                      : runstate == RunState::Stopping ? "Stopping"
                                                       : "Ready");
    }
}

// --- the add-on launcher ---

AddOnEnd CVorstTextWin::ShowExternalProgramWaitBox(const AddOnCommand& command)
{
    // Made at the first command and then kept, so launches goes on counting and
    // CanShowExternalProgramWaitBox can ask the same object.
    if (!extwin)
        extwin = std::make_unique<ExtAddOnLauncher>(this);
    // Raised for the whole wait, as with the size prompt, and lowered once the launcher returns,
    // whatever the outcome.
    ++modaldepth;
    const AddOnEnd end = extwin->DoStart(command);
    --modaldepth;
    return end;
}

// No launcher yet means no command has been run from here, so waiting is possible.
char CVorstTextWin::CanShowExternalProgramWaitBox() { return !extwin || extwin->running == 0 ? 1 : 0; }
