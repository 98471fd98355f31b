// The idle pass of the main task: following a press in a graph window, the
// hover hint, the engine's idle time, graph window 0's title and the boxes.
#include "shell/vorsttextwin.h"

#include "engine/keys.h"
#include "platform/clock.h"
#include "platform/eventloop.h"
#include "platform/inputstate.h"

#include <cstdlib>

namespace {

// Hint text into lines: at most 48, each kept to its 254 characters; a final
// line feed adds no empty line.
std::vector<std::string> hintlines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Testing start against the size keeps a final line feed from adding a line: "a\n" gives one
    // line, while "a\n\nb" gives three, the middle one empty. Characters beyond the limit are
    // dropped, not carried to a next line.
    while (start < text.size() && lines.size() < 48) {
        size_t lf = text.find('\n', start);
        if (lf == std::string::npos)
            lf = text.size();
        lines.push_back(text.substr(start, std::min<size_t>(lf - start, 254)));
        start = lf + 1;
    }
    return lines;
}

} // namespace

// Within this pass the loop is given 2 ticks while a press is followed, for quick tracking, and 20
// once it is over.
void CVorstTextWin::SetSleep(unsigned ticks)
{
    mSleepTime = ticks;
    loop->setSleepTicks(ticks);
}

bool CVorstTextWin::LocalMouse(int window, int* x, int* y)
{
    SecWinBase* w = SecWindow(window);
    return w && w->GetLocalMouse(x, y);
}

void CVorstTextWin::RefreshGraphWindow(int window)
{
    if (SecWinBase* w = SecWindow(window))
        w->Refresh();
}

// With read zero nothing is polled: the byte stored by the last real reading comes back.
unsigned char CVorstTextWin::GetModificator(char read)
{
    if (read) {
        const unsigned m = kvp::inputState().modifiers();
        modificator = (unsigned char)(((m & kvp::KeyShift) ? MODSHIFT : 0) | ((m & kvp::KeyAlt) ? MODALT : 0) |
                                      ((m & kvp::KeyControl) ? MODCONTROL : 0));
    }
    return modificator;
}

// idletype, set by BeginPress, decides the first half of the pass: either the press is followed,
// or pending boxes and hover hints get their turn, and then only with no dialog open. Engine time,
// title and boxes come after both, unless FollowPress returns true or a dialog ends the pass
// early.
void CVorstTextWin::IdlePass()
{
    if (idletype) {
        if (FollowPress())
            return;
    } else {
        if (curdlgwindow != 0 || modaldepth > 0)
            return;
        // The flag is cleared before the box is shown, so a pass run from inside the box would not
        // open it a second time.
        if (mustshowalgoendbox) {
            mustshowalgoendbox = 0;
            ShowAlgoEndBox(1);
        }
        if (!firsttimetoshowwin)
            HoverHint();
    }

    const uint32_t now = TickCount();
    if (now - lastclickspendtime > 30 && ggaloaded) {
        if (updatespeed <= 0)
            updatespeed = 120;
        lastclickspendtime = now;
        EngineIdle();
    }

    // newgeneration is read once, so the number compared, stored and put in the title is the same
    // even if it moves on meanwhile.
    const unsigned generation = newgeneration;
    if (generation != refreshgeneration) {
        refreshgeneration = generation;
        refreshage = newage;
        tmptitle = kv_format("Kestrivale [%s %s] Age %d Gen %d", engine->runtitle().c_str(), shortfilename.c_str(),
                             int(refreshage), int(refreshgeneration));
        if (SecWinBase* w = SecWindow(0))
            w->SetWinTitle(tmptitle.c_str());
    }

    if (mustrefreshinfo) {
        mustrefreshinfo = 0;
        RefreshInfoButton();
    }
    UpdateBoxes();
}

void CVorstTextWin::EngineIdle()
{
    // The engine's idle work may select devices: both tasks keep theirs.
    const int vorsta = curportvorsta, gga = curportgga;
    if (vorsta >= 0)
        engine->spendtime();
    curportvorsta = vorsta;
    curportgga = gga;
}

// Called once a pass from BeginPress until the button is up. A press becomes a drag once it has
// moved far enough, then reports its moves and ends in a drop; held still, it can repeat as a new
// press. True means the engine refused the drag and the rest of the pass is to be skipped.
bool CVorstTextWin::FollowPress()
{
    const uint32_t now = TickCount();
    mousemovedlastclick = now;
    // The press point stands in when the window no longer exists, so the pointer then counts as
    // not moved.
    int x = locmousex, y = locmousey;
    LocalMouse(lastdragID, &x, &y);

    if (!kvp::inputState().mouseButtonDown()) {
        if (lastdev != -1) {
            const int window = lastdev;
            lastdev = -1;
            if (somethingloaded)
                RefreshGraphWindow(window);
        }
        curcursor = 0;
        idletype = 0;
        // A drag that ends within 5 ticks of the press sends no drop. The drop carries the press
        // point and the release point, and the lock is given up before the window is refreshed.
        if (iamdraging && lastdragID != -1 && now - dragLastClickTime > 5) {
            curglobmousex = x, curglobmousey = y;
            {
                std::lock_guard<std::recursive_mutex> lock(grreqcrit);
                engine->mousedrop(locmousex, locmousey, x, y, lastdragID);
            }
            RefreshGraphWindow(lastdragID);
            lastdragID = -1;
        }
        iamdraging = 0;
        SetSleep(20);
        return false;
    }

    if (!iamdraging) {
        const int dx = std::abs(x - locmousex), dy = std::abs(y - locmousey);
        // A slanted move needs 3 in both directions, a straight one 6 in either: (3,3) and (6,0)
        // start a drag, (5,2) does not yet.
        if ((dx > 2 && dy > 2) || dx > 5 || dy > 5) {
            modificators = GetModificator(1);
            if (!engine->mouseok4drag(locmousex, locmousey, lastdragID)) {
                idletype = 0;
                SetSleep(20);
                return true;
            }
            curcursor = 9;
            iamdraging = 1;
            curglobmousex = x, curglobmousey = y;
            SetSleep(2);
        }
    } else {
        lastdev = -1;
        // Moves of a single pixel are not reported. The stored point only advances with a report,
        // so slow motion adds up until it passes the limit.
        if (std::abs(x - curglobmousex) > 1 || std::abs(y - curglobmousey) > 1) {
            curglobmousex = x, curglobmousey = y;
            {
                std::lock_guard<std::recursive_mutex> lock(grreqcrit);
                engine->mousedrag(locmousex, locmousey, x, y, lastdragID);
            }
            curcursor = 8;
            dragLastMove = now;
        } else if (curcursor == 8 && now - dragLastMove > 10) {
            curcursor = 9;
        }
    }

    // A press held for more than 30 ticks without a drag or a click hint is sent to the engine
    // again. The window's permission is withdrawn first, so this happens once unless it is granted
    // anew.
    if (!iamdraging && now - dragLastClickTime > 30 && lastdev == -1 && lastdragID != -1) {
        SecWinBase* w = SecWindow(lastdragID);
        if (w && w->MouseCanRepeat()) {
            w->ClearMouseCanRepeat();
            SetSleep(2);
            engine->mousedn(locmousex, locmousey, lastdragID);
        }
    }
    return false;
}

// The shown flag goes first, so that the redraw gets no lines from HoverHintLines, and hintwindow
// is cleared only after the refresh has used it. With mousemovelastwin at -1 the hint stays away
// until the mouse moves again.
void CVorstTextWin::HideHoverHint()
{
    mousehintisshown = 0;
    mousehintmustbecleared = 0;
    RefreshGraphWindow(hintwindow);
    hintwindow = -1;
    mousemovelastwin = -1;
}

void CVorstTextWin::HoverHint()
{
    const uint32_t now = TickCount();
    const int window = mousemovelastwin;
    int x = 0, y = 0;
    const bool still = window >= 0 && LocalMouse(window, &x, &y) && x == mousemovelastx && y == mousemovelasty;
    // The pointer must have rested for more than 60 ticks at the point MouseMovedOver stored.
    // FollowPress renews the same clock, so the wait starts over after a press.
    if (still && !iamdraging && !mousehintisshown && now - mousemovedlastclick > 60) {
        int width = 0, height = 0;
        SecWindow(window)->GetWinWidHei(&width, &height);
        std::string hint;
        if (x > 0 && x < width && y > 0 && y < height && engine->mousehint(x, y, window, hint)) {
            lastmousemovetxt = hintlines(hint);
            mousehintisshown = 1;
            mousehintmustbecleared = 0;
            hintwindow = (signed char)window;
            RefreshGraphWindow(window);
        } else {
            // Without a hint for this point the engine is not asked again on each pass, only after
            // another move.
            mousemovelastwin = -1;
        }
    } else if (mousehintisshown && mousehintmustbecleared) {
        HideHoverHint();
    }
    // Longer hints stay longer, counted from the last move: two lines end after (2 + 3) * 60 = 300
    // ticks, of which the first 60 were the wait.
    if (mousehintisshown && now - mousemovedlastclick > (lastmousemovetxt.size() + 3) * 60)
        HideHoverHint();
}

// Records where and when the press began; the passes that follow measure distance and time from
// these values.
void CVorstTextWin::BeginPress(int window, int x, int y)
{
    dragLastClickTime = dragLastMove = TickCount();
    locmousex = x, locmousey = y;
    lastdragID = (signed char)window;
    idletype = 1;
    SetSleep(2);
}

void CVorstTextWin::ShowClickHint(int window, const char* text)
{
    lastpoptxt = hintlines(text ? text : "");
    // lastdev names the window showing a click hint. While it is set, FollowPress does not repeat
    // the press.
    lastdev = int16_t(window);
    RefreshGraphWindow(window);
}

std::vector<std::string> CVorstTextWin::ClickHintLines(int window)
{
    return window == lastdev ? lastpoptxt : std::vector<std::string>();
}

std::vector<std::string> CVorstTextWin::HoverHintLines(int window)
{
    return mousehintisshown && window == hintwindow ? lastmousemovetxt : std::vector<std::string>();
}

void CVorstTextWin::MouseMovedOver(int window, int x, int y, bool front)
{
    // While a dialog draws, its own events come first.
    if (curportvorsta >= 10)
        return;
    if (window < 0) {
        if (mousehintisshown)
            mousehintmustbecleared = 1;
        mousemovelastwin = -1;
        return;
    }
    // This compares with the stored point and so must come before that point is overwritten below.
    // The hint is only marked here; HoverHint removes it on the next idle pass.
    if (mousehintisshown && (window != hintwindow || x != mousemovelastx || y != mousemovelasty))
        mousehintmustbecleared = 1;
    // Hover hints only for the window in front, and once an instance is prepared.
    if (!front || !ggaloaded)
        return;
    mousemovelastwin = (signed char)window;
    mousemovelastx = x, mousemovelasty = y;
    mousemovedlastclick = TickCount();
}
