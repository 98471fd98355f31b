/*
 * Stores one value per curve for each generation in a flat array and paints them as meters, a
 * label and scrolling curves. The counters stored and firstshown count floats, not generations,
 * and move in steps of curves. AddOneValue appends, widens the scales and jumps to the newest
 * generation; the drag methods and SetBeginShow move firstshown back, and PaintAllCurves reads the
 * generation just before it. ResizeTo derives the layout from the position, size and curve count,
 * so these have to be set first.
 */
#include "graphics/taskcurves.h"

#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "graphics/grservices.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "graphics/render3d.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

TaskCurves::TaskCurves(int ncurves, int pw, int ph, int pdevice, int px, int py, int pcolour, const char* ptitle,
                       char fixedMaximum, char fixedMinimum, const char* punit, char perCurveScales)
    : x(px), y(py), colour(pcolour), curves(std::max(ncurves, 1)), fixedmax(fixedMaximum), fixedmin(fixedMinimum),
      percurve(perCurveScales), device(pdevice)
{
    grcopytext(title, sizeof title, ptitle);
    grcopytext(unit, sizeof unit, punit);
    label[0] = 0;
    // make_unique zeroes the array, so slots not yet filled read as 0.
    values = std::make_unique<float[]>(size_t(curves) * GENERATIONS);
    scalemax = std::make_unique<float[]>(size_t(curves));
    scalemin = std::make_unique<float[]>(size_t(curves));
    // Divides by curves to get the meter width, which is why the count is raised to at least 1
    // above.
    ResizeTo(pw, ph);
    static constexpr uint32_t families[4][3] = {
        {0x006000, 0x404000, 0x000060},
        {0x005000, 0x303000, 0x000050},
        {0x00F000, 0xD0A040, 0x0000F0},
        {0x00E000, 0xC09030, 0x0000D0},
    };
    for (int i = 0; i < 3; ++i) {
        background[i] = families[0][i];
        backstripe[i] = families[1][i];
        lit[i] = families[2][i];
        litstripe[i] = families[3][i];
    }
    // With separate scales the first value of a curve sets both its limits, as any ordinary value
    // lies between these extremes. A shared scale uses entry 0 only; its free maximum starts at 0
    // and so never falls below zero.
    for (int i = 0; i < curves; ++i) {
        if (percurve) {
            scalemax[size_t(i)] = -1e38f;
            scalemin[size_t(i)] = FLT_MAX;
        } else {
            scalemax[size_t(i)] = fixedmax ? 200.0f : 0.0f;
            scalemin[size_t(i)] = fixedmin ? 0.0f : FLT_MAX;
        }
    }
}

// With h = 200 and three curves, side is 140, the meters span 72 pixels at 24 each, and (171 - 39)
// / 3 gives 44 meter rows. The edges are absolute, so a moved panel needs this call again.
void TaskCurves::ResizeTo(int pw, int ph)
{
    w = pw;
    h = ph;
    side = std::min(h, 140);
    metersleft = x + 24;
    metersright = x + side - 44;
    metersbottom = y + h - 29;
    meterstop = y + 39;
    meterrows = (metersbottom - meterstop) / 3;
    colwidth = float(metersright - metersleft) / float(curves);
    gridstep = float(h - 48) / 7.0f;
    plotheight = float(h - 48);
}

void TaskCurves::AddOneValue(float* v)
{
    if (!v || stored >= curves * GENERATIONS)
        return;
    // Cuts the caller's own array before it is copied, so stored values never exceed the maximum.
    if (fixedmax)
        for (int i = 0; i < curves; ++i)
            v[i] = std::min(v[i], maxof(i));
    std::copy(v, v + curves, values.get() + stored);
    stored += curves;
    // Each new generation brings the view back to the newest data, even if the user had scrolled
    // back.
    firstshown = stored;
    scroll += 2;
    // The scale only ever widens, so older curves stay within it. With a shared scale, every curve
    // widens the same entry.
    for (int i = 0; i < curves; ++i) {
        if (!fixedmax && v[i] > maxof(i))
            maxof(i) = v[i];
        if (!fixedmin && v[i] < minof(i))
            minof(i) = v[i];
    }
}

// Converts another plot's position into whole generations: a = 30 with b = 3 is generation 10,
// which is 20 here with two curves. A b of 0 is treated as 1 to avoid dividing by zero.
void TaskCurves::SetBeginShow(int a, int b)
{
    // Never past what this panel holds: the label and the meters read the last shown generation.
    firstshown = std::clamp(curves * (a / std::max(b, 1)), 0, stored);
}

int TaskCurves::OkDrag(int px, int py)
{
    // The same rectangle as the plot's black field in PaintAllCurves, without its edges.
    if (!(x + side - 11 < px && px < x + w - 9 && y + 29 < py && py < y + h - 9))
        return 0;
    dragorigin = firstshown;
    dragging = 1;
    return 1;
}

int TaskCurves::ProcessDrag(int x0, int px)
{
    if (!dragging)
        return 0;
    // Counts from the position at the press, not from the last move, so rounding does not add up.
    // With three curves and an origin of 300, 20 pixels to the right go back 10 generations, to
    // 270.
    firstshown = dragorigin - curves * ((px - x0) / 2);
    firstshown = std::max(std::min(firstshown, stored), 0);
    // Keeps at least one generation shown once there is data; at 0, PaintAllCurves would draw only
    // the frame.
    if (stored > 0 && firstshown == 0)
        firstshown = curves;
    return 1;
}

// The view stays where the drag left it until the next generation arrives.
int TaskCurves::ProcessDrop(int, int)
{
    dragging = 0;
    return 0;
}

void TaskCurves::DrawHeader()
{
    setfillstyle(0, uint32_t(colour));
    setcolor(0);
    bar(x, y, x + w, y + 20);
    bar3d(x, y, x + w, y + 20);
    MyDrawPlacard(x, y + 20, x + w, y + h, 0);
    setcolor(0);
    outtextxyshaded(x + 5, y + 6, title, 0);
}

// Rows are counted from the bottom, 3 pixels apart. A wedge row widens with j: at 24 pixels per
// meter and 44 rows, row 22 is 23 * 22 / 44 = 11.5 pixels wide before truncation. The pixel taken
// off keeps neighbouring meters apart.
void TaskCurves::meterrow(int i, int j, bool full)
{
    const float left = float(metersleft) + colwidth * float(i);
    const int x1 = truncclamped(left);
    const int x2 = full ? truncclamped(float(metersleft) + colwidth * float(i + 1) - 1.0f)
                        : truncclamped(left + (colwidth - 1.0f) * float(j) / float(meterrows));
    bar(x1, metersbottom - 3 * j, x2, metersbottom - 3 * j + 2);
}

void TaskCurves::PaintAllCurves(char frameOnly)
{
    selectgrdevice(char(device));
    setfontstyle(0);
    DrawHeader();
    const int m = side;

    // The meter panel and the plot panel.
    setcolor(0x303030);
    setfillstyle(0, 0xF0F0F0);
    bar(x + 3, y + 23, x + m - 23, y + h - 3);
    bar(x + m - 17, y + 23, x + w - 3, y + h - 3);
    bar3d(x + 3, y + 23, x + m - 23, y + h - 3);
    bar3d(x + m - 17, y + 23, x + w - 3, y + h - 3);
    setcolor(0xC0C0C0);
    setfillstyle(0, 0);
    bar(x + 9, y + 29, x + m - 29, y + h - 9);
    bar(x + m - 11, y + 29, x + w - 9, y + h - 9);

    for (int i = 0; i < curves; ++i) {
        const int f = i % 3;
        setfillstyle(0, background[f]);
        for (int j = 0; j < meterrows; ++j) {
            setcolor(backstripe[f]);
            meterrow(i, j, true);
            setcolor(background[f]);
            meterrow(i, j, false);
        }
    }
    // Also guards the read below, which goes back one generation from firstshown.
    if (frameOnly || firstshown < curves)
        return;
    const float* last = values.get() + (firstshown - curves);

    // The value of the middle curve, centred under the meters.
    const int shown = (curves - 1) / 2;
    setcolor(lit[shown % 3]);
    const int left = metersleft - 15;
    const float right = float(metersleft) + colwidth * float(curves) + 15.0f;
    setgrclipping(left, y, truncclamped(right), y + h);
    snprintf(label, sizeof label, "%.2f%s", double(last[shown]), unit);
    const int width = getstringwidth(device, label);
    // Becomes negative when the label is wider than its box; it then sticks out evenly on both
    // sides and the clip cuts it.
    const double room = double(truncclamped(right - float(left)) - width);
    macApp->SecDrawString(label, left + int(std::floor(room / 2.0)), metersbottom + 7);
    setgrclipping(0, 0, 0, 0);

    for (int i = 0; i < curves; ++i) {
        const float maximum = maxof(i);
        // A maximum of zero would be a divisor below, so this meter stays unlit.
        if (maximum == 0.0f)
            continue;
        const int f = i % 3;
        setcolor(lit[f]);
        setfillstyle(0, lit[f]);
        // A value of 50 on a maximum of 200 with 44 rows lights 11 of them. Values above the
        // maximum stop at the top row, and negative ones light none.
        const float level = std::min(last[i] * float(meterrows) / maximum, float(meterrows));
        for (int j = 0; float(j) < level; ++j) {
            setcolor(litstripe[f]);
            meterrow(i, j, true);
            setcolor(lit[f]);
            meterrow(i, j, false);
        }
    }

    // The grid; its vertical lines move with the generations.
    setcolor(0x606060);
    setfillstyle(1, 0x008000);
    bar(x + m - 6, y + 34, x + w - 14, y + h - 14);
    float gy = float(y + h - 14);
    for (int k = 0; k < 7; ++k, gy -= gridstep)
        line(x + m - 6, truncclamped(gy), x + w - 14, truncclamped(gy));
    // Below 55 pixels the step is under one pixel: no vertical lines.
    const int step = truncclamped(gridstep);
    if (step > 0)
        for (float gx = float(x + m - 6) + gridstep + 2.0f - float(scroll % step); gx < float(x + w - 16);
             gx += gridstep)
            line(truncclamped(gx), y + 34, truncclamped(gx), y + h - 14);

    // The curves, 2 pixels a generation, the last shown one at the right.
    const int span = (w - m - 9) / 2;
    const float bottom = float(y + 34) + plotheight;
    for (int i = 0; i < curves; ++i) {
        const float maximum = maxof(i), minimum = minof(i);
        // A flat scale would divide by zero in height. With separate scales only this curve is
        // skipped; a shared scale is flat for all of them, so drawing ends.
        if (maximum - minimum == 0.0f) {
            if (percurve)
                continue;
            return;
        }
        auto height = [&](float v) { return bottom - plotheight * (v - minimum) / (maximum - minimum); };
        setcolor(lit[i % 3]);
        // Negative while fewer generations are shown than fit. The loop then advances gx without
        // drawing, which leaves the left part blank and keeps the newest data at the right.
        int s = firstshown - span * curves;
        // Starts from the first visible value itself, so the curve begins with a level piece
        // rather than a jump.
        float previous = height(values[size_t((s > 0 ? s : 0) + i)]);
        for (int gx = x + m - 5; gx < x + w - 14 && s < stored; gx += 2, s += curves) {
            if (s < 0)
                continue;
            const float now = height(values[size_t(s + i)]);
            antiline(gx, truncclamped(previous), gx + 2, truncclamped(now), 2);
            previous = now;
        }
    }
}
