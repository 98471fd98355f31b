// Drags and keys of a class-marking page: sliders, scroll bars, the frame
// splitter, the lower tables, class links and separators, the reorder strip
// and the 3-D view; and every key the page answers.
#include "engine/keys.h"
#include "views/classmarking/display3.h"

#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "graphics/buttons.h"
#include "graphics/grlink.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "graphics/scrollbar.h"
#include "graphics/secwin.h"
#include "graphics/slider.h"
#include "views/classmarking/cmtables.h"
#include "views/classmarking/maincontrol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// At this rate a drag of 360 pixels makes half a turn, and 90 pixels turn the view by 45 degrees.
constexpr float kRadPerPixel = 0.008726646f;  // half a degree
// One press of an arrow key turns the view by 11.25 degrees.
constexpr float kKeyTurn = 0.19634954f;       // a sixteenth of a half turn


// Limits the repaint to a rectangle when the main window supports it, and otherwise repaints
// everything, so callers need not know the window's type.
void repaintrect(int x1, int y1, int x2, int y2)
{
    if (auto* w = dynamic_cast<SecWin*>(macApp->SecWindow(0)))
        w->WRepaintRect(x1, y1, x2, y2);
    else
        repaint();
}

// The table in the lower part of the page. Drags, drops and keys go through this function, so they
// reach the table the current mode selects. In the remaining mode a result page shows its markers
// and the master page, with ID 0, its genes.
BHTable* showntable(Display3& p)
{
    if (p.tablemode == PageTable::Experiments)
        return p.exptable;
    if (p.tablemode == PageTable::Reorder)
        return p.reordertable;
    return p.ID > 0 ? static_cast<BHTable*>(p.markertable) : static_cast<BHTable*>(p.genestable);
}

} // namespace

// Decides what a press would drag, stores it as a number in dragkind and returns 1, or returns 0
// when nothing there can be dragged. ProcessMouseDrag and ProcessMouseDrop switch on that number,
// so a new kind needs a case in each. The order of the tests settles which handle wins where areas
// overlap.
char Display3::ProcessMouseOkDrag(int x, int y)
{
    // Starts the count of timed 3-D frames afresh, so the rate shown during a drag does not mix in
    // times from an earlier one.
    dragdata[0] = 0;
    if (dispmode == PageView::Space3D && 148 < y && y < vframepos1) {
        // Shift alone moves the centre, the option key alone changes the perspective.
        const unsigned m = macApp->GetModificator(1) & (MODSHIFT | MODALT | MODCONTROL);
        // A combination of modifier keys matches neither test and turns the view, just as no key
        // does.
        rotmode = m == MODALT ? 2 : m == MODSHIFT ? 1 : 0;
        // The starting angles and centre are kept because each step is worked out from them and
        // the whole mouse offset. Errors therefore do not add up, and moving the mouse back
        // restores the view.
        dragangle[0] = teta1, dragangle[1] = teta2;
        for (int i = 0; i < 3; ++i)
            center3dstart[i] = center3d[i];
        dragkind = 10;
        return 1;
    }
    // The splitter can be taken by the six pixel rows under the bar below the frame, or by the
    // last 16 pixels at the right end of that bar.
    if ((vframepos1 + 16 <= y && y <= vframepos1 + 21) ||
        (framew - 16 < x && x < framew && vframepos1 < y && y < vframepos1 + 16)) {
        splitterstart = 0;
        dragkind = 2;
        return 1;
    }
    // From here on a failed test must leave no kind behind from an earlier press, since several
    // paths below return 0 directly.
    dragkind = 0;
    // The header holds the sliders. A press there ends here even when it misses them, and does not
    // go on to the tables.
    if (y < 84) {
        if (slidey->visible && slidey->OkDrag(x, y))
            dragkind = 4;
        else if (slidex->visible && slidex->OkDrag(x, y))
            dragkind = 5;
        else if (slidezoom->visible && slidezoom->OkDrag(x, y))
            dragkind = 12;
        return dragkind != 0;
    }
    if (ID > 0 && dispmode == PageView::Info) {
        if (infotable->OkDrag(x, y))
            dragkind = 13;
        else if (hscroll->OkDrag(x, y))
            dragkind = 3;
        if (dragkind)
            return 1;
    } else {
        const bool valid = selclass >= 0 && selclass < nbrclass;
        if (84 < y && y < vframepos0 + 5) {
            // Links and class borders can be changed on the master page alone; on a result page
            // this band offers nothing to drag.
            if (ID > 0)
                return 0;
            if (valid) {
                // Link numbers start at 1, and 0 means the class is not linked. Each link has a
                // row six pixels high, and an unlinked class uses the next free row. Link 3 gives
                // a base of 12, so its handle takes y from 123 to 129.
                const int32_t L = islinked[selclass];
                if (selax - 4 < x && x < selax + 4) {
                    const int base = (L == 0 ? noflinklines : L - 1) * 6;
                    // An unlinked class's handle sits on the selection arrow, drawn in the
                    // same colour: the two read as one handle, and either takes it.
                    const int bottom = L == 0 ? std::max(base + 118, vframepos0 - 10 * hasvalidationtag) : base + 118;
                    if (base + 110 < y && y < bottom) {
                        draglink = L == 0 ? noflinklines : L - 1;
                        // No class has been reached yet; a drop with this value makes no link.
                        droptarget = -1;
                        dragkind = 7;
                        return 1;
                    }
                }
                if (!reordermode && 111 < y && y < vframepos0 + 2) {
                    const float left = classpos[selclass], right = classpos[selclass + 1];
                    // The first class has no border on its left to move, and the last class none
                    // on its right. The handles sit just outside the selected class, where
                    // DisplaySeparatorDrag also draws them.
                    if (selclass != 0 && left - 7 < x && x < left + 1) {
                        // Stays at -1 until the first drag step has found a target, so a press
                        // without a movement leaves the border alone.
                        dropparam = -1;
                        dragkind = 8;
                        return 1;
                    }
                    if (selclass != nbrclass - 1 && right < x && x < right + 8) {
                        dropparam = -1;
                        dragkind = 9;
                        return 1;
                    }
                }
            }
        }
        // In reorder mode the whole frame of the master page belongs to the strip. A press beside
        // the classes therefore returns 0 here and does not reach the scroll bars.
        if (ID == 0 && reordermode && vframepos0 + 5 < y && y < vframepos1) {
            reordergrab = -1;
            int index = -1;
            char isclass = 0;
            if (ReturnReorderClass(x, y, &index, &isclass) && index >= 0) {
                // The drop moves the selected class: the one dragged.
                if (index != selclass)
                    SetSelection(index);
                reordergrab = index;
                reorderslot = -1;
                dragkind = 11;
                return 1;
            }
            return 0;
        }
        // The curves view fits the frame height, so the vertical scroll bar takes no part in it.
        if (dispmode != PageView::Curves && vscroll->OkDrag(x, y)) {
            dragkind = 1;
            return 1;
        }
        if (hscroll->OkDrag(x, y)) {
            dragkind = 3;
            return 1;
        }
    }
    if (showntable(*this)->OkDrag(x, y)) {
        dragkind = 6;
        return 1;
    }
    return 0;
}

// Applies the mouse offset since the press to the 3-D view: it turns it, moves its centre or
// changes its perspective, depending on rotmode. During the drag hint is true and a status line
// with the drawing rate is added; the drop calls it once more without that line.
void Display3::Drag3DStep(int dx, int dy, bool hint)
{
    const uint32_t start = grapplink().TickCount();
    char t[200];
    unsigned colour = 0x000000;
    // A rate is shown after ten frames have been timed, when each of the ten slots holds a value.
    const bool rate = dragdata[0] >= 10;
    double fps = 0;
    if (rate) {
        long sum = 0;
        for (int i = 1; i <= 10; ++i)
            sum += dragdata[i];
        // Ten frames at 60 ticks a second give the 600: a sum of 30 ticks is 20 frames per second.
        // A sum of zero is taken as one tick to avoid dividing by zero.
        fps = 600.0 / double(sum ? sum : 1);
    }
    const char* const base = "Drag with Shift: move center, Alt: perspective.";
    if (rotmode == 1) {
        for (int i = 0; i < 2; ++i) {
            const float v = center3dstart[i] + float(i == 0 ? dx : dy);
            // Near the middle the centre snaps to exactly zero, so the neutral position is easy to
            // find again. From 25, a movement of -18 gives 7 and becomes 0. The colour test below
            // relies on that exact zero.
            center3d[i] = std::fabs(v) < 10.0f ? 0.0f : v;
        }
        DisplayHeat13D(1);
        colour = center3d[0] == 0.0f && center3d[1] == 0.0f ? 0x007F00 : 0x00007F;
        if (rate)
            snprintf(t, sizeof t, "%s Center x=%.0f y=%.0f (%.2f frames per second)", base, double(center3d[0]),
                     double(center3d[1]), fps);
        else
            snprintf(t, sizeof t, "%s Center x=%.0f y=%.0f", base, double(center3d[0]), double(center3d[1]));
    } else if (rotmode == 2) {
        float p = center3dstart[2] + float(dy) * 0.01f;
        // One pixel changes the perspective by 0.01, held between 0 and 1.7. From 1.0 a movement
        // of 30 pixels gives 1.3, while 4 pixels give 1.04, which snaps back to 1. The snap
        // assigns the exact value, so the comparison for the colour is reliable.
        p = std::max(0.0f, std::min(1.7f, p));
        if (std::fabs(p - 1.0f) < 0.05f)
            p = 1.0f;
        center3d[2] = p;
        DisplayHeat13D(1);
        colour = p == 1.0f ? 0x007F00 : 0x00007F;
        if (rate)
            snprintf(t, sizeof t, "%s  Perspective %.3f (%.2f frames per second)", base, double(p), fps);
        else
            snprintf(t, sizeof t, "%s  Perspective %.3f", base, double(p));
    } else {
        // Sideways movement changes one angle and up or down movement the other. The renderer has
        // to be aimed again before drawing, or the picture would still show the old angles.
        teta2 = dragangle[1] + float(dx) * kRadPerPixel;
        teta1 = dragangle[0] + float(dy) * kRadPerPixel;
        ReaimRenderer();
        DisplayHeat13D(1);
        if (rate)
            snprintf(t, sizeof t, "%s (%.2f frames per second)", base, fps);
        else
            snprintf(t, sizeof t, "%s", base);
    }
    if (!hint)
        return;
    // The text is drawn after the picture, which would otherwise cover it.
    setcolor(colour);
    macApp->SecDrawString(t, 10, vframepos1 - 15);
    repaintrect(0, 148, framew, vframepos1);
    // The times form a ring in slots 1 to 10, with the running count in slot 0. At a count of 12
    // the time goes to slot 3 and replaces the oldest one. The count must be raised after the
    // store, since it selects the slot.
    dragdata[1 + dragdata[0] % 10] = int32_t(grapplink().TickCount() - start);
    ++dragdata[0];
}

// The cell height (kind 4) or width (kind 5) follows its slider.
void Display3::SliderFollow(int kind, char quick)
{
    selectgrdevice(0);
    if (kind == 4) {
        heatsizey = int32_t(slidey->value);
        SetViewWidth();
        SetViewHeight();
        DisplayHeader();
        // While the slider is being dragged in the curves view the frame is not redrawn; the drop
        // calls this again with quick off and brings it up to date.
        if (!quick || dispmode != PageView::Curves)
            DisplayHeat1(quick);
    } else {
        // The new width has to be stored and the column positions worked out from it before the
        // header and the frame are drawn.
        slidexvalue = slidex->value;
        CalcPosition();
        SetViewWidth();
        DisplayHeader();
        DisplayHeat1(quick);
        DisplayHeat0(-1, -1);
    }
    repaint();
}

// Carries out one step of the drag chosen by ProcessMouseOkDrag, where x0, y0 is the start and x,
// y the mouse now. Most drawing here asks for the quick form by passing 1; ProcessMouseDrop
// repeats it with 0 for the finished picture.
void Display3::ProcessMouseDrag(int x0, int y0, int x, int y)
{
    switch (dragkind) {
    case 1:
        vscroll->ProcessDrag(y0, y);
        DisplayHeat1(1);
        repaint();
        break;
    case 2:
        // The border follows the mouse less the 16 pixels of the bar under the frame, so y 420
        // puts it at 404. CheckFrame runs on this raw value, before the components are laid out by
        // it.
        vframepos1 = y - 16 - splitterstart;
        // A border moved by hand is no longer in a maximised or minimised position.
        maxminstate = 0;
        CheckFrame();
        ResetComponents();
        if (ID > 0 && dispmode == PageView::Space3D)
            DisplayHeat03D();
        else if (ID > 0 && dispmode == PageView::Info)
            DisplayInfo();
        DisplayHeat1(1);
        DisplayHorzSeparator1();
        DisplayHeatTable();
        repaintrect(0, vframepos0, framew, frameh - 20);
        break;
    case 3:
        hscroll->ProcessDrag(x0, x);
        CalcPosition();
        DisplayHeat0(-1, -1);
        DisplayHeat1(1);
        repaint();
        break;
    case 4:
        slidey->ProcessDrag(x0, y0, x, y);
        SliderFollow(4, 1);
        break;
    case 5:
        slidex->ProcessDrag(x0, y0, x, y);
        SliderFollow(5, 1);
        break;
    case 6:
        if (showntable(*this)->ProcessDrag(x0, y0, x, y))
            repaint();
        break;
    case 7:
        // A link drag passes the mouse position on to the header drawing; other callers pass -1,
        // -1, which stands for no drag.
        DisplayHeat0(x, y);
        repaint();
        break;
    case 8:
    case 9: {
        // Outside the band from the header to the frame's lower edge the target is searched at x 0
        // instead of the mouse x. When that gives no permitted column, the border goes back to its
        // present place.
        const int xs = y < 84 || y > vframepos1 ? 0 : x;
        // Header and frame are redrawn before the marker, because the marker is painted straight
        // over them and its earlier position would otherwise remain.
        DisplayHeat0(-1, -1);
        DisplayHeat1(1);
        if (dragkind == 8)
            DisplayLeftDrag(xs);
        else
            DisplayRightDrag(xs);
        repaint();
        break;
    }
    case 10:
        Drag3DStep(x - x0, y - y0, true);
        break;
    case 11:
        DisplayReorder(1, x, y);
        repaint();
        break;
    case 12:
        slidezoom->ProcessDrag(x0, y0, x, y);
        dscreen = slidezoom->value;
        slidezoom->PaintBody();
        ReaimRenderer();
        DisplayHeat13D(1);
        repaint();
        break;
    case 13:
        if (infotable->ProcessDrag(x0, y0, x, y))
            repaint();
        break;
    default:
        break;
    }
}

void Display3::ProcessMouseDrop(int x0, int y0, int x, int y)
{
    // The kind is copied and cleared first, so the drawing below already runs in a state without a
    // drag.
    const int8_t kind = dragkind;
    dragkind = 0;
    switch (kind) {
    case 1:
        vscroll->ProcessDrop(y0, y);
        DisplayHeat1(0);
        repaint();
        break;
    case 2:
        DisplayHeat1(0);
        repaint();
        break;
    case 3:
        hscroll->ProcessDrop(x0, x);
        CalcPosition();
        DisplayHeat0(-1, -1);
        DisplayHeat1(0);
        repaint();
        break;
    case 4:
        slidey->ProcessDrop(x0, y0, x, y);
        SliderFollow(4, 0);
        break;
    case 5:
        slidex->ProcessDrop(x0, y0, x, y);
        SliderFollow(5, 0);
        break;
    case 6:
        showntable(*this)->ProcessDrop(x0, y0, x, y);
        break;
    case 7:
        // The link is made before CheckLinks runs over the result, and the header is drawn after
        // both, so it shows the final links.
        MakeLink();
        CheckLinks();
        DisplayHeat0(-1, -1);
        repaint();
        break;
    case 8:
    case 9:
        DropSeparator(kind == 8);
        break;
    case 10:
        // The last offset is applied without the status line, then the picture is drawn once more
        // in full quality.
        Drag3DStep(x - x0, y - y0, false);
        DisplayHeat13D(0);
        repaint();
        break;
    case 11:
        // The grabbed class is forgotten after the drop has been carried out and before the strip
        // is drawn at rest.
        DropReorderClass();
        reordergrab = -1;
        DisplayReorder(0, -1, -1);
        // The class's new places show in the list below at once.
        if (tablemode == PageTable::Reorder)
            DisplayHeatTable();
        repaint();
        break;
    case 12:
        slidezoom->ProcessDrop(x0, y0, x, y);
        slidezoom->PaintBody();
        dscreen = slidezoom->value;
        ReaimRenderer();
        DisplayHeat13D(0);
        repaint();
        break;
    case 13:
        if (infotable->ProcessDrop(x0, y0, x, y))
            repaint();
        break;
    default:
        break;
    }
}

// The drop of a link drag: the class under the mouse joins the selected
// class's link, or both make a new one.
void Display3::MakeLink()
{
    // A drop outside the classes, or on the selected class itself, changes nothing.
    if (droptarget < 0 || droptarget >= nbrclass || selclass < 0 || selclass >= nbrclass || droptarget == selclass)
        return;
    const int32_t L = islinked[selclass];
    // A class already in the same link leaves the page as it was, so it is not marked as changed.
    if (L == 0 || islinked[droptarget] != L)
        markunsaved();
    if (L == 0) {
        // A new link takes the next number: with two links in place both classes get 3. This adds
        // a row to the header, so its height is set again and everything below it is redrawn.
        // Joining an existing link needs no new row.
        const int32_t n = noflinklines + 1;
        islinked[selclass] = n;
        islinked[droptarget] = n;
        noflinklines = n;
        SetHeadH();
        UpdateCanTrainCanCompute(1);
        DisplayHeat1(0);
        DisplayHorzSeparator1();
        DisplayHeatTable();
    } else {
        islinked[droptarget] = L;
        UpdateCanTrainCanCompute(1);
    }
}

// Where a separator drag would put the border: the sample that would begin
// the class (left) or the next class (right), and its x.
void Display3::SeparatorTarget(bool left, int x, int32_t* sample, int* border) const
{
    const int32_t s = selclass, ns = std::min(int32_t(nbrmeasures), MAXPAGESAMPLES);
    int32_t i = 0;
    // Both ends of a column count, so a position exactly on a shared edge belongs to the column on
    // the left. If no column matches, i ends at ns.
    while (i < ns && !(samplepos[i] <= float(x) && float(x) <= samplepos[i + 1]))
        ++i;
    if (left) {
        // The border must stay strictly between its neighbours, so that neither class is left
        // empty. With borders 0, 10, 20 and 30 and class 1 selected, the left border may go to
        // samples 1 to 19 and the right one to 11 to 29. Anything else keeps the present border.
        if (begclass[s - 1] < i && i < begclass[s + 1]) {
            *border = int(samplepos[i]);
        } else {
            i = begclass[s];
            *border = int(classpos[s]);
        }
    } else {
        if (begclass[s] < i && i < begclass[s + 2]) {
            *border = int(samplepos[i]);
        } else {
            i = begclass[s + 1];
            *border = int(samplepos[i]);
        }
    }
    *sample = i;
}

int Display3::DisplayLeftDrag(int x) { return DisplaySeparatorDrag(true, x); }

int Display3::DisplayRightDrag(int x) { return DisplaySeparatorDrag(false, x); }

// Paints the preview of a border drag over the finished page and stores the target in dropparam
// for DropSeparator. The class as it would become stays clear, while the rest of the frame is
// covered with a pattern.
int Display3::DisplaySeparatorDrag(bool left, int x)
{
    const int32_t s = selclass;
    // The first class has no left neighbour and the last no right one. SeparatorTarget reads the
    // neighbour's border without a test of its own, so these cases must stop here.
    if (s < 0 || s >= nbrclass || (left && s == 0) || (!left && s == nbrclass - 1))
        return 1;
    int32_t i = 0;
    int X = 0;
    SeparatorTarget(left, x, &i, &X);
    // The class's other border and where this one was before the drag.
    const int other = int(left ? classpos[s + 1] : classpos[s]);
    const int old = int(left ? classpos[s] : classpos[s + 1]);
    // The dragged border may be on either side of the other one, so the pair is sorted before the
    // parts outside it are covered.
    const int lo = std::min(X, other), hi = std::max(X, other);
    const int hx1 = left ? X - 7 : X, hx2 = left ? X + 1 : X + 8;
    setfillstyle(15, 0x0000FF);
    bar(hx1, 111, hx2, vframepos0 + 2);
    setcolor(0x0000FF);
    line(hx1, 111, hx2 - 1, 111);
    line(hx1, vframepos0 + 1, hx2 - 1, vframepos0 + 1);
    line(hx1, 111, hx1, vframepos0 + 1);
    line(hx2 - 1, 111, hx2 - 1, vframepos0 + 1);
    setcolor(0x00007F);
    setfillstyle(0, 0x00007F);
    circle(left ? X - 3 : X + 4, (vframepos0 + 113) / 2, 1);
    setfillstyle(15, 0x000000);
    if (lo > 0)
        bar(0, vframepos0 + 5, lo, vframepos1);
    // The last 16 pixels are left free for the scroll bar at the right.
    if (hi < framew - 16)
        bar(hi, vframepos0 + 5, framew - 16, vframepos1);
    setcolor(0x0000FF);
    line(X, 108, X, vframepos1);
    line(old, 108, X, 108);
    const int32_t ns = std::min(int32_t(nbrmeasures), MAXPAGESAMPLES);
    // Names the samples on both sides of the new border, i - 1 to the left and i to the right, so
    // the user sees where the cut falls. The letters go one under another, ten pixels apart, until
    // the name or the frame ends.
    for (int side = 0; side < 2; ++side) {
        const int32_t smp = side == 0 ? i - 1 : i;
        if (smp < 0 || smp >= ns || !tabattribname[smp])
            continue;
        const int tx = side == 0 ? X - 16 : X + 5;
        char ch[2] = {0, 0};
        for (int k = 0, ty = vframepos0 + 20; tabattribname[smp][k] && ty <= vframepos1 - 16; ++k, ty += 10) {
            ch[0] = tabattribname[smp][k];
            outtextxyshaded(tx, ty, ch, 0);
        }
    }
    // The drop uses this sample and not the mouse position, so it does what the last preview
    // showed.
    dropparam = i;
    return 1;
}

// Moves the border to the sample found by the last preview, if there was one and it is allowed,
// then clears the preview by redrawing the page.
void Display3::DropSeparator(bool left)
{
    const int32_t s = selclass;
    if (s >= 0 && s < nbrclass && dropparam != -1) {
        // One entry serves as the end of one class and the start of the next, so changing it alone
        // moves samples between the two.
        int32_t& border = left ? begclass[s] : begclass[s + 1];
        // The test on s comes first in each branch, because the neighbour's entry would lie
        // outside the array for the first or the last class.
        const bool allowed = left ? s > 0 && begclass[s - 1] < dropparam && dropparam < begclass[s + 1]
                                  : s < nbrclass - 1 && begclass[s] < dropparam && dropparam < begclass[s + 2];
        if (allowed && dropparam != border) {
            border = dropparam;
            markunsaved();
            CalcPosition();
        }
    }
    dropparam = -1;
    DisplayHeader();
    DisplayHeat1(0);
    DisplayHeat0(-1, -1);
    if (tablemode == PageTable::Experiments || tablemode == PageTable::Reorder) {
        // The reorder table lists the samples of the selected class, so its length follows the new
        // borders and must be set before it is drawn. Borders 10 and 25 give 15 lines.
        if (tablemode == PageTable::Reorder && s >= 0 && s < nbrclass)
            reordertable->SetNofLines(begclass[s + 1] - begclass[s]);
        DisplayHeatTable();
    }
    repaint();
}

// Handles the keys of the page. The letters and the left and right arrows are used up by the
// switch; other keys go to the table shown below. The master page, with ID 0, and the result pages
// answer different letters.
int Display3::ProcessKeyDown(char key, char modifiers, int x, int y)
{
    // This comes before the switch and the table, which would otherwise take the same arrow keys
    // for moving the selection.
    if ((modifiers & (MODCONTROL | MODMETA)) && !(modifiers & MODSHIFT) && (key == KEYUP || key == KEYDOWN)) {
        MaximiseArrow(key == KEYDOWN ? 1 : 2);
        if (dispmode == PageView::Space3D)
            DisplayHeat0(-1, -1);
        DisplayHeat1(0);
        DisplayHorzSeparator1();
        DisplayHeatTable();
        repaint();
        return 0;
    }
    const bool master = ID == 0;
    const bool valid = selclass >= 0 && selclass < nbrclass;
    auto refresh = [&] {
        UpdateCanTrainCanCompute(1);
        DisplayHeat0(-1, -1);
        DisplayHeat1(0);
        repaint();
    };
    switch (key) {
    case KEYLEFT:
    case KEYRIGHT:
        if (dispmode <= PageView::Votes && nbrclass > 0) {
            // Without a valid selection the step starts from class 0, so the left arrow leads to
            // the last class and the right arrow to class 1. Both wrap around at the ends.
            int32_t k = valid ? selclass : 0;
            k = key == KEYLEFT ? (k == 0 ? nbrclass - 1 : k - 1) : (k >= nbrclass - 1 ? 0 : k + 1);
            SetSelection(k);
            // The check box describes the selected class, so it has to follow the new selection
            // before the header is drawn.
            usedcb->state = isused[k];
            DisplayHeat0(-1, -1);
            DisplayHeat1(0);
            repaint();
        } else if (!master && dispmode == PageView::Space3D) {
            teta2 += key == KEYLEFT ? -kKeyTurn : kKeyTurn;
            ReaimRenderer();
            DisplayHeat13D(0);
            repaint();
        }
        return 0;
    case 'A':
    case 'a':
        // The key acts as a click at a fixed point, so it works just as long as the check box
        // covers that point. The header height is set again before the page is redrawn.
        if (!master && showassignedcb->ProcessClick(301, 90)) {
            SetHeadH();
            DisplayHeat0(-1, -1);
            DisplayHeat1(0);
            repaint();
        }
        return 0;
    case 'C':
    case 'c':
        if (master && cancompute) {
            // A second run would share the run tables with the one going.
            if (Busy()) {
                message(0, "%s", kCMBusyMessage);
                return 0;
            }
            bool training = false;
            for (int32_t k = 0; k < nbrclass; ++k)
                training = training || curstate[k] != 0;
            // The question is asked when at least one class is marked for training; without one
            // the run starts at once. Answering no just redraws the header.
            if (!training ||
                yesno(0, "Training class(es) are defined,\nsuggesting a Train-and-Test task.\nO.k. to cross-validate "
                         "anyway?")) {
                Compute();
            } else {
                DisplayHeader();
                repaint();
            }
        }
        return 0;
    case 'M':
    case 'm':
        if (!master && maincontrol) {
            maincontrol->ChangeTab(0);
            maincontrol->fullrepaint = 1;
            maincontrol->pending = 1;
            maincontrol->Paint(0);
            repaint();
        }
        return 0;
    case 'N':
    case 'n':
    case 'T':
    case 't': {
        const int8_t state = (key == 'T' || key == 't') ? 1 : 0;
        // T marks the selected class for training and N takes the mark away. Pressing the key for
        // the state it already has does not mark the page as changed.
        if (master && valid && curstate[selclass] != state) {
            curstate[selclass] = state;
            markunsaved();
            refresh();
        }
        return 0;
    }
    case 'R':
    case 'r':
        if (master && cantrain) {
            if (Busy()) {
                message(0, "%s", kCMBusyMessage);
                return 0;
            }
            Train();
        }
        return 0;
    case 'U':
    case 'u':
        if (master && valid) {
            // The check box is flipped first and its new state then written to the class, so the
            // two agree.
            usedcb->state = isused[selclass] ? 0 : 1;
            SetSelectionValue(selclass, 2, usedcb->state);
            UpdateCanTrainCanCompute(1);
            DisplayHeat0(-1, -1);
            DisplayHeat1(0);
            repaint();
        }
        return 0;
    default:
        break;
    }
    BHTable* t = showntable(*this);
    // A key the table does not use leaves the page as it is, without a repaint.
    if (!t->HandleKeyDown(key, modifiers, x, y))
        return 0;
    const bool paging = key == KEYPAGEUP || key == KEYPAGEDOWN;
    if (t == exptable) {
        if (paging)
            exptable->PaintBody();
        // A line of this table is the sample number itself, so it can be used directly to mark the
        // column.
        UpdateSelectedColumn(int(exptable->GetSimpleSelection()), 1);
    } else if (t == reordertable) {
        if (valid)
            UpdateSelectedColumn(begclass[selclass] + int(reordertable->GetSimpleSelection()), 1);
        DisplayHeatTable();
    } else if (paging) {
        t->PaintBody();
    } else if (t->selected != -1) {
        SetGeneSelection(t->selected, 1);
    }
    repaint();
    return 0;
}
