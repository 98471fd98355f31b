// The graph window as a window: size limits and content size, the Windows
// menu entry and the mode that decides whether it may be listed and shown,
// visibility, title, the first handling of a press, resizing and zooming.
#include "engine/shellhost.h"
#include "graphics/graphwindows.h"
#include "graphics/grservices.h"
#include "graphics/secwin.h"

#include <algorithm>

namespace {
// Presses being handled, one count for the ten windows: a press that arrives
// through the event handling of another is ignored.
int pressdepth = 0;
} // namespace

void SecWin::GetWinWidHei(int* w, int* h)
{
    // This is the visible content size; the image behind it is usually larger, as DoSetBounds
    // keeps spare pixels.
    std::lock_guard<std::mutex> lock(winmutex);
    *w = contentw, *h = contenth;
}

std::string SecWin::Title() const
{
    std::lock_guard<std::mutex> lock(winmutex);
    return title;
}

std::string SecWin::HelpName() const
{
    std::lock_guard<std::mutex> lock(winmutex);
    return helpname;
}

void SecWin::SetMinMaxWH(int minwidth, int minheight, int maxwidth, int maxheight, char, int mode, const char* help)
{
    int w = 0, h = 0, lminw = 0, lminh = 0, lmaxw = 0, lmaxh = 0;
    bool resize = false;
    {
        std::lock_guard<std::mutex> lock(winmutex);
        // A null help keeps the previous name; a longer one is cut to 511 characters.
        if (help)
            helpname.assign(help, grtextlength(help, 511));
        // Both minimums must exceed 16, otherwise limits and size stay as they are and only the
        // help name and menu mode are taken over.
        if (minwidth > 16 && minheight > 16) {
            minw = minwidth, minh = minheight;
            // A maximum above the minimum only marks the direction as resizable and is stored as
            // 1600: 100 and 300 give 100 to 1600, while 100 and 100 fix the width at 100.
            maxw = minwidth < maxwidth ? 1600 : maxwidth;
            maxh = minheight < maxheight ? 1200 : maxheight;
            w = contentw, h = contenth;
            if (w < minw || w > maxw)
                w = minw == maxw - 1 ? maxw : minw;
            if (h < minh || h > maxh)
                h = minh;
            // Copied out because the frame and applySize are called after winmutex is released;
            // DoSetBounds takes that mutex itself.
            lminw = minw, lminh = minh, lmaxw = maxw, lmaxh = maxh;
            resize = true;
        }
    }
    if (resize) {
        // The limits bind the user's resizing; the window is sized to (w, h) either way.
        if (frame)
            frame->SetSizeLimits(lminw, lminh, lmaxw, lmaxh, lmaxw > lminw || lmaxh > lminh);
        applySize(w, h);
    }
    UpdateWindowMenu(mode);
}

void SecWin::applySize(int w, int h)
{
    // With a frame the resizing is its job; without one the new size is recorded here directly.
    if (frame)
        frame->ResizeContent(w, h);
    else
        DoSetBounds(w, h, false);
}

void SecWin::UpdateWindowMenu(int mode)
{
    // Hiding comes before the test for an unchanged mode, so mode 1 hides the window each time. It
    // also has to precede the lock, since setvisible takes winmutex.
    if (mode == 1)
        WSetVisible(0);
    std::string t;
    {
        std::lock_guard<std::mutex> lock(winmutex);
        if (mode == menumode)
            return;
        menumode = mode;
        t = title;
    }
    WindowsMenu& menu = grwindowsmenu();
    const int command = kWindowMenuCommand + number;
    // The position is read before the removal, so that the entry can return to its old place.
    const int pos = menu.Position(command);
    menu.Remove(command);
    // Only modes 0 and 8 list the window, the same two in which setvisible agrees to show it.
    if (mode == 0 || mode == 8)
        menu.Insert(pos, command, t);
    grapplink().WindowsMenuChanged();
}

void SecWin::WSetVisible(char show) { setvisible(show, false); }

void SecWin::WShowInPlace() { setvisible(1, true); }

void SecWin::setvisible(char show, bool inplace)
{
    bool showit;
    {
        std::lock_guard<std::mutex> lock(winmutex);
        // In other modes a request to show acts as a request to hide. As menumode starts at -1, a
        // new window stays hidden until a mode is set.
        showit = show && (menumode == 0 || menumode == 8);
        visible = showit ? 1 : 0;
    }
    if (!frame)
        return;
    if (!showit)
        frame->HideFrame();
    else if (inplace)
        frame->ShowFrame();
    else
        frame->OpenFrame();
}

void SecWin::SetWinState(char show, char)
{
    // Window 0 is never hidden this way.
    if (number == 0 && !show)
        return;
    WSetVisible(show);
}

void SecWin::SetWinTitle(const char* text)
{
    if (!text)
        text = "";
    {
        std::lock_guard<std::mutex> lock(winmutex);
        // In mode 1 titles are ignored, and the old one is kept.
        if (menumode == 1)
            return;
    }
    // The menu and frame are changed on the main task only, so a worker passes the text on and
    // returns before the title has changed.
    if (!macApp->IsMainTask()) {
        macApp->RequestWinTitle(number, text);
        return;
    }
    const std::string t(text, grtextlength(text));
    {
        std::lock_guard<std::mutex> lock(winmutex);
        title = t;
    }
    if (frame)
        frame->SetFrameTitle(t);
    WindowsMenu& menu = grwindowsmenu();
    const int command = kWindowMenuCommand + number;
    const int pos = menu.Position(command);
    menu.Remove(command);
    menu.Insert(pos, command, t);
    grapplink().WindowsMenuChanged();
}

void SecWin::ReceiveClick(int x, int y)
{
    mouserepeat = 0;
    // PerformEvent below can deliver another press while this one is being handled; the count
    // makes that one return here.
    if (!macApp->GraphsLive() || pressdepth != 0)
        return;
    ++pressdepth;
    GrAppLink& link = grapplink();
    // A control-click belongs to the context menu.
    if (!IsPressed(59)) {
        if (grpopupstate().poplastpane != -1)
            link.CleanPopUp();
        std::string hint;
        bool hashint = false;
        macApp->EnterGrCrit();
        // The hint is copied inside the critical section, so its later use does not depend on the
        // engine's pointer.
        if (const char* text = grenginecalls().mousedn(x, y, number))
            hint = text, hashint = true;
        macApp->ExitGrCrit();
        const uint32_t now = link.TickCount();
        macApp->BeginPress(number, x, y);
        if (link.IsRunning())
            while (grservices().ButtonIsDown() && link.TickCount() - now < 3) {
                macApp->PerformEvent(0);
                link.IdleOnce();
            }
        if (hashint) {
            // Cleared again, because the engine call or the events handled meanwhile may have set
            // it; a click that shows a hint does not repeat.
            mouserepeat = 0;
            macApp->ShowClickHint(number, hint.c_str());
        }
    }
    --pressdepth;
}

bool SecWin::GetLocalMouse(int* x, int* y) { return frame && frame->LocalMouse(x, y); }

// Unlike WRepaint this does not replay the queue or count as a repaint.
void SecWin::Refresh() { invalidate(GrRect{0, 0, ImageWidth(), ImageHeight()}); }

bool SecWin::IsWinVisible() const
{
    std::lock_guard<std::mutex> lock(winmutex);
    return visible != 0;
}

bool SecWin::GetGlobalBounds(int* left, int* top, int* right, int* bottom)
{
    if (frame)
        return frame->GetGlobalBounds(left, top, right, bottom);
    std::lock_guard<std::mutex> lock(winmutex);
    *left = globalleft, *top = globaltop, *right = globalleft + contentw, *bottom = globaltop + contenth;
    return true;
}

void SecWin::SetGlobalBounds(int left, int top, int right, int bottom)
{
    if (frame) {
        frame->SetGlobalBounds(left, top, right, bottom);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(winmutex);
        globalleft = left, globaltop = top;
    }
    // Reversed or empty bounds give a size of 1. The call follows the unlocked block because
    // DoSetBounds locks winmutex again.
    DoSetBounds(std::max(right - left, 1), std::max(bottom - top, 1), false);
}

void SecWin::DoSetBounds(int w, int h, bool buttondown)
{
    bool zoomed;
    {
        std::lock_guard<std::mutex> lock(winmutex);
        contentw = w, contenth = h;
        // Remembered now, since the flag is cleared at the end and the engine call needs its
        // value.
        zoomed = zoomflag;
    }
    // Grow with 100 pixels to spare; shrink once 100 pixels are unused, keeping 40.
    if (w > ImageWidth() || h > ImageHeight())
        AllocateWH(w + 100, h + 100);
    // With content 600 and image 700, a content of 599 shrinks the image to 639. Growing to w +
    // 100 never triggers this, as exactly 100 spare pixels pass.
    if (w < ImageWidth() - 100 || h < ImageHeight() - 100)
        AllocateWH(w + 40, h + 40);
    if (macApp->GraphsLive()) {
        macApp->EnterGrCrit();
        // A resize that comes from the zoom box is reported as finished, even if the button is
        // still down.
        grenginecalls().setwinsize(w, h, number, char(buttondown && !zoomed ? 1 : 0));
        macApp->ExitGrCrit();
    }
    std::lock_guard<std::mutex> lock(winmutex);
    // The flag covers a single resize, the one ClickInZoom started.
    zoomflag = false;
}

void SecWin::ClickInZoom(int left, int top, int screenright, int screenbottom)
{
    int w, h;
    {
        std::lock_guard<std::mutex> lock(winmutex);
        // A direction whose minimum is not below its maximum cannot be resized; when both are
        // fixed the click does nothing.
        const bool fixedw = !(minw < maxw), fixedh = !(minh < maxh);
        if (fixedw && fixedh)
            return;
        w = fixedw ? minw : 1600;
        h = fixedh ? minh : 1200;
        // Cut to the screen first, then raised to the minimum, so the minimum wins on a small
        // screen. With left 100 and screenright 1440 the width goes from 1600 to 1340, and 1339 is
        // applied.
        h = std::min(h, screenbottom - top);
        w = std::min(w, screenright - left);
        w = std::max(w, minw), h = std::max(h, minh);
        // Set before applySize, because DoSetBounds reads it to tell zooming from dragging.
        zoomflag = true;
    }
    applySize(w - 1, h - 1);
}
