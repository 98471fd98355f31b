// The magnifier, the image-size prompt and the main window's close box.
#include "shell/attachments.h"

#include "engine/typednumber.h"
#include "platform/dialogs.h"
#include "platform/inputstate.h"
#include "platform/magnifier.h"
#include "shell/vorsttextwin.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

MagnifierPlace magnifierplace(int mousex, int mousey, int width, int sl, int st, int sr, int sb)
{
    MagnifierPlace p{};
    // The side is twice this half, so the centre can be kept h away from each edge. With width 400
    // and a screen starting at 0, h is 50: a mouse at x = 10 is moved to 50, and the copy starts
    // at 0.
    const int h = width / 8;
    // The left bound is applied last, so it wins on a screen narrower than the square; the top
    // does the same below.
    const int px = std::max(sl + h, std::min(mousex, sr - h));
    const int py = std::max(st + h, std::min(mousey, sb - h));
    p.side = 2 * h;
    p.srcx = px - h;
    p.srcy = py - h;
    p.left = std::max(mousex, 200) - 180;
    p.top = std::max(mousey, 210) - 180;
    return p;
}

std::string asksizeerror(const char* what, int minimum, int maximum, const std::string& text, int* value)
{
    // A text that is not a whole number is out of every range.
    const long long v = typedwhole(text.c_str(), LLONG_MIN);
    *value = v < INT_MIN || v > INT_MAX ? 0 : int(v);
    // The wide v is compared, not *value, which is already 0 for a number too large for an int.
    if (minimum != maximum && (v < minimum || v > maximum))
        return kv_format("The %s should be between %d and %d.", what, minimum, maximum);
    return std::string();
}

void CVorstTextWin::ShowMagnifier(bool show)
{
    kvp::Magnifier& m = kvp::magnifier();
    m.onmouse = [this](int x, int y) { UpdateMagnifier(x, y); };
    // A position the mouse does not take, so the next UpdateMagnifier is not dropped as a repeat.
    magnifierlastx = magnifierlasty = -100000;
    m.setShown(show);
    // Placed at once, or the magnifier would stay at its old spot until the mouse moves.
    if (show) {
        int x = 0, y = 0;
        kvp::inputState().mousePosition(&x, &y);
        UpdateMagnifier(x, y);
    }
}

void CVorstTextWin::UpdateMagnifier(int x, int y)
{
    if (!magnifiershown || (x == magnifierlastx && y == magnifierlasty))
        return;
    magnifierlastx = x, magnifierlasty = y;
    kvp::Magnifier& m = kvp::magnifier();
    int sl, st, sr, sb;
    m.screenRect(&sl, &st, &sr, &sb);
    const MagnifierPlace p = magnifierplace(x, y, m.contentWidth(), sl, st, sr, sb);
    m.showArea(p.srcx, p.srcy, p.side);
    m.moveTo(p.left, p.top);
}

int CVorstTextWin::ShowAskXY(int minx, int maxx, int miny, int maxy, int* x, int* y)
{
    return OnMainTask([&]() -> int {
        kvp::AskSizeForm form;
        // On entry -1 marks a dimension that is not asked; it has to be read before both are set
        // to 0 below.
        form.askwidth = *x != -1;
        form.askheight = *y != -1;
        form.width = asksizewidth;
        form.height = asksizeheight;
        // Nothing typed yet: the field starts with the size the caller proposes.
        if (form.askwidth && form.width.empty() && *x > 0)
            form.width = std::to_string(*x);
        if (form.askheight && form.height.empty() && *y > 0)
            form.height = std::to_string(*y);
        *x = *y = 0;
        int width = 0, height = 0;
        // Counts the open modal boxes, so it must come down again on every way out.
        ++modaldepth;
        const bool confirmed = kvp::dialogs().askSize(form, [&](const kvp::AskSizeForm& typed) {
            // A dimension that is not asked cannot be corrected: it is not checked.
            std::string error = asksizeerror("width", minx, maxx, typed.width, &width);
            if (!form.askwidth)
                error.clear();
            // The height is looked at only once the width passes, so one message appears at a
            // time.
            if (error.empty()) {
                error = asksizeerror("height", miny, maxy, typed.height, &height);
                if (!form.askheight)
                    error.clear();
            }
            if (!error.empty()) {
                ShowMessage(error.c_str(), nullptr);
                return false;
            }
            return true;
        });
        --modaldepth;
        // Kept after a cancel too; the next prompt then starts from these texts instead of the
        // caller's proposal.
        asksizewidth = form.width;
        asksizeheight = form.height;
        if (mainwindow)
            mainwindow->refresh();
        // After a cancel both results stay 0. When confirmed without asking the height, the width
        // serves for both: 800 gives 800 by 800.
        if (!confirmed)
            return 0;
        *x = width;
        *y = form.askheight ? height : width;
        return 1;
    });
}

void CVorstTextWin::closeRequested()
{
    // The close box hides the main window while a graph window is there to
    // reach the menus from; with none it quits.
    for (int i = 0; i < 10; ++i)
        if (SecWinBase* w = SecWindow(i); w && w->IsWinVisible()) {
            if (mainwindow)
                mainwindow->hide();
            return;
        }
    // Reached only when none of the ten slots holds a visible window.
    obeyCommand(10);
}
