// The header strip of a result page's 3-D view (mode buttons, one row per
// axis with its arrows and label, the four check boxes, the split buttons
// of the separator bar) and the presses in the strip and in the view.
#include "views/classmarking/display3.h"

#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "graphics/buttons.h"
#include "graphics/hull3d.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/distance/sortkeys.h"
#include "views/viewhooks.h"

#include <cstdlib>
#include <string>

namespace {

// Paints the control strip above a 3-D result view and turns presses in the strip or the view into
// a new axis, check-box state, frame split or selected sample. One table holds each axis's row
// position, colour and a pointer to the member storing its choice, so painting and hit testing
// walk the same rows. Handlers change the stored state first, call ResetOk on hull3d where the
// axes are touched, then redraw. Presses in the strip's band go to the strip's handler before the
// point search, which returns the name of the sample hit.
struct axisrow {
    int top;
    unsigned colour;
    int32_t Display3::*select;
};
const axisrow kAxisRows[3] = {
    {95, 0x7F00, &Display3::selectx}, {113, 0x7F0000, &Display3::selecty}, {131, 0x7F, &Display3::selectz}};

constexpr unsigned kGrey = 0xB0B0B0;

}  // namespace

void Display3::DisplayHeat03D()
{
    // Preparation is put off until a paint finds the flag unset or the point array absent; later
    // paints reuse the result.
    if (!prepared3d || !points3d)
        Prepare3dDisplay();
    setgrclipping(0, 0, 0, 0);
    setcolor(kGrey);
    setfillstyle(1, kGrey);
    MyDrawPlacard(0, 84, framew, 148, 0);
    DrawViewButtons();

    // The separator bar and its split buttons.
    MyDrawPlacard(0, vframepos1, framew, vframepos1 + 16, 0);
    drawonebutton(16, vframepos1 + 5, 16, nullptr, optionstyle(maxminstate == 1), 16, 0, 0);
    drawonebutton(31, vframepos1 + 5, 16, nullptr, optionstyle(maxminstate == 2), 16, 0, 0);
    drawvertarrow(8, vframepos1 + 12, 8, vframepos1 + 4, 9, 0x202020);
    drawvertarrow(23, vframepos1 + 3, 23, vframepos1 + 11, 9, 0x202020);
    DisplayDragRect();

    const bool pca = showpcaaxiscb && showpcaaxiscb->state;
    for (const axisrow& a : kAxisRows) {
        // A negative row means there is no axis to name: the label stays empty and the disc is
        // skipped.
        const int row = Axis3D(this->*a.select);
        drawonebutton(400, a.top, 20, " ", ButtonStyle::normal, 16, 0, 0);
        drawhorzarrow(384, a.top + 2, 394, a.top + 2, 11, a.colour);
        // Room for the class disc before a marker's name.
        const std::string pad = pca ? "" : "   ";
        // The width of the leading blanks comes off the 92 pixels given to the caption, so blanks
        // and name together fit the 100-wide button.
        const std::string label =
            row < 0 ? std::string() : pad + fittedcaption(AxisName3D(row), 92 - macApp->SecGetStringWidth(getgrdevice(), pad.c_str()));
        drawonebutton(502, a.top, 100, label.c_str(), ButtonStyle::normal, 16, a.colour, 0);
        if (!pca && row >= 0) {
            setcolor(kGrey);
            // The cast keeps the index non-negative: a class of -1 becomes 4294967295, which
            // leaves 0 when divided by 15.
            setfillstyle(0, bgipalette[unsigned(marks[row].classes[0]) % 15]);
            circle(409, a.top + 3, 5);
        }
        drawonebutton(524, a.top, 20, " ", ButtonStyle::normal, 16, 0, 0);
        drawhorzarrow(519, a.top + 2, 509, a.top + 2, 11, a.colour);
    }
    for (BHCheckBox* b : {showpointscb, showhullscb, showlegendcb, showpcaaxiscb})
        if (b)
            b->Paint();
}

void Display3::Redraw3D()
{
    // The -1 pair says that no link is being dragged; both calls branch to the 3-D drawing by
    // dispmode.
    DisplayHeat0(-1, -1);
    DisplayHeat1(0);
    repaint();
}

void Display3::ChooseAxes3D()
{
    const bool pca = showpcaaxiscb && showpcaaxiscb->state;
    viewchoice c;
    c.title = "Choose graph axes";
    c.width = 600, c.height = 400;
    c.tables = 3;
    // The dialog lists at most 20 PCA axes, while the arrows step through pcanbrmarks: with 35 of
    // them, index 30 is reached by arrow alone.
    const int n = pca ? std::min(pcanbrmarks, 20) : nbrmarks;
    for (int i = 0; i < n; ++i) {
        if (pca) {
            c.entries.push_back(AxisName3D(i));
        } else {
            const int g = marks[i].classes[0];
            c.entries.push_back(GetCName(g) + " " + AxisName3D(i));
            c.colours.push_back(bgipalette[unsigned(g) % 15]);
        }
    }
    c.selected[0] = selectx, c.selected[1] = selecty, c.selected[2] = selectz;
    if (n > 0 && viewhooks().ChooseAxis(c) == 1) {
        int32_t* fields[3] = {&selectx, &selecty, &selectz};
        // A choice outside the list leaves that axis as it was.
        for (int k = 0; k < 3; ++k)
            if (c.selected[k] >= 0 && c.selected[k] < n)
                *fields[k] = c.selected[k];
        if (hull3d)
            hull3d->ResetOk();
    }
    selectgrdevice(0);
    Redraw3D();
}

const char* Display3::ProcessMouseDownHeat03D(int x, int y)
{
    // The strip runs to the view's top at 148 whatever the class band's height.
    if (!(67 < y && (y <= vframepos0 + 5 || y < 148)))
        return nullptr;
    if (PressViewButton(x, y))
        return nullptr;
    const bool pca = showpcaaxiscb && showpcaaxiscb->state;
    const int n = pca ? pcanbrmarks : nbrmarks;
    for (const axisrow& a : kAxisRows) {
        if (checkonebutton(502, a.top, 100, x, y, nullptr, 16, 0)) {
            ChooseAxes3D();
            return nullptr;
        }
        const bool left = checkonebutton(400, a.top, 20, x, y, " ", 16, 0) != 0;
        const bool right = !left && checkonebutton(524, a.top, 20, x, y, " ", 16, 0) != 0;
        if (!left && !right)
            continue;
        if (n > 0) {
            int32_t& s = this->*a.select;
            const int cur = Axis3D(s);
            // Steps wrap at both ends. With n = 5, left from 0 gives 4 and right from 4 gives 0;
            // from a negative row, left also gives 4 and right gives 0.
            s = left ? (cur <= 0 ? n - 1 : cur - 1) : (cur >= n - 1 ? 0 : cur + 1);
            if (hull3d)
                hull3d->ResetOk();
            Redraw3D();
        }
        return nullptr;
    }
    struct toggle {
        BHCheckBox* box;
        int8_t* state;
    } toggles[] = {{showpointscb, &pointsstate}, {showhullscb, &hullsstate}, {showlegendcb, &legendstate}};
    for (const toggle& t : toggles)
        if (t.box && t.box->ProcessClick(x, y)) {
            *t.state = t.box->state;
            Redraw3D();
            return nullptr;
        }
    if (showpcaaxiscb && showpcaaxiscb->ProcessClick(x, y)) {
        if (hull3d)
            hull3d->ResetOk();
        pcastate = showpcaaxiscb->state;
        // Switching PCA on starts from the first three axes; switching it off keeps the stored
        // numbers for Axis3D to map.
        if (pcastate)
            selectx = 0, selecty = 1, selectz = 2;
        Redraw3D();
    }
    return nullptr;
}

// Returns 1 or 2, the number MaximiseArrow expects, or 0 when the press missed both buttons.
int Display3::SplitButtonAt(int x, int y)
{
    if (!(x < 40 && vframepos1 < y && y < vframepos1 + 16))
        return 0;
    return checkonebutton(17, vframepos1 + 5, 16, x, y, nullptr, 16, 0)   ? 1
           : checkonebutton(32, vframepos1 + 5, 16, x, y, nullptr, 16, 0) ? 2
                                                                          : 0;
}

const char* Display3::ProcessMouseDownHeat13D(int x, int y)
{
    if (y < 148 && y > 67)
        return ProcessMouseDownHeat03D(x, y);
    if (!(vframepos0 + 5 <= y && y <= vframepos1 + 16))
        return nullptr;
    if (const int which = SplitButtonAt(x, y)) {
        MaximiseArrow(which);
        DisplayHeat0(-1, -1);
        DisplayHeat1(0);
        DisplayHorzSeparator1();
        DisplayHeatTable();
        repaint();
        return nullptr;
    }
    if (!pointsstate || !points3dxy)
        return nullptr;
    for (int32_t u = 0; u < points3dcount && u < MAXPAGESAMPLES; ++u) {
        const int px = points3dxy[2 * u], py = points3dxy[2 * u + 1];
        // A (0, 0) pair is passed over as having no position. The reach is 4 pixels each way: a
        // point at (200, 300) is hit from (204, 296) but not from (205, 300), and the lowest index
        // wins where points overlap.
        if ((px || py) && std::abs(px - x) <= 4 && std::abs(py - y) <= 4) {
            UpdateSelectedColumn(u, 1);
            return attribname[u];
        }
    }
    return nullptr;
}
