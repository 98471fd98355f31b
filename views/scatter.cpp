// Pieces the scatter views share: comparators, the cluster label, the fit
// colours, the geometry of both views, the rotation pane and the empty-state
// pattern of the graph windows.
#include "views/scatter.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "graphics/render3d.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipinstance.h"
#include "views/clusterframe.h"
#include "views/clusterwindow.h"
#include "views/mixtureview.h"
#include "views/panehooks.h"
#include "views/solutionview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The item with the larger depth sorts first: depths 900 and 700 give -1, so 900 comes before 700.
// R can be any record with a depth that converts to float.
template <typename R>
int fartherfirst(const void* a, const void* b)
{
    const float da = static_cast<const R*>(a)->depth, db = static_cast<const R*>(b)->depth;
    if (da > db || da == db)
        return -1;
    if (da < db)
        return 1;
    return 0;  // unordered (NaN)
}

// Floor of half, for the centring of views narrower than the cube.
int halfdown(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

}  // namespace

int zbufferascend(const void* a, const void* b) { return fartherfirst<zbuffertype>(a, b); }
int zbufferptsascend(const void* a, const void* b) { return fartherfirst<zbufferpts>(a, b); }

// Orders by ascending id instead of depth. The ids are compared, not subtracted, so two far apart
// cannot overflow.
int zbufferptsjavaascend(const void* a, const void* b)
{
    const int32_t ia = static_cast<const zbufferpts*>(a)->id, ib = static_cast<const zbufferpts*>(b)->id;
    return ia < ib ? -1 : 1;
}

void DrawOneLabel(zbufferlabels* l)
{
    // A negative count means that there is no count to show, so a label with neither name nor
    // count draws nothing.
    if (!l || (!l->name && l->count < 0))
        return;
    const bool both = l->name && l->count >= 0;
    const int x = int(l->x), y = int(l->y);
    const int top = both ? y - 17 : y - 9, bottom = both ? y + 15 : y + 7;
    setcolor(l->colour);
    setfillstyle(15, l->colour);
    bar(x, top, x + 80, bottom);
    setfillstyle(1, l->colour);
    bar(x, top, x + 80, bottom);
    int kept[4] = {0, 0, 0, 0};
    getgrclipping(&kept[0], &kept[1], &kept[2], &kept[3]);
    // A rectangle with no horizontal or no vertical extent set counts as no clipping, and the
    // label is then left open above and below. Otherwise the view's top and bottom limits stay in
    // force while the sides narrow to the 80-pixel box, which cuts long names.
    const bool clipped = (kept[0] != 0 || kept[2] != 0) && (kept[1] != 0 || kept[3] != 0);
    {
        ClipScope box(x, clipped ? kept[1] : -32768, x + 80, clipped ? kept[3] : 32767);
        char count[32];
        snprintf(count, sizeof count, "%d items", int(l->count));
        if (both) {
            outtextxyshaded(x + 3, y - 13, l->name, 0);
            outtextxyshaded(x + 3, y + 3, count, 0);
        } else {
            outtextxyshaded(x + 3, y - 5, l->name ? l->name : count, 0);
        }
    }
}

namespace views {

void fitcolour(double in, double out, long* colour, int* ramp)
{
    int t = 0;
    // With in 1 and out 3, t is int(255 * 2 / 4) = 127, giving 127 in the green byte, 128 in the
    // red one and ramp 32. When both are zero t stays 0, which is full red. Over the whole range
    // the ramp runs from 16 for the best fit to 47 for the worst.
    if (in + out > 0.0)
        t = int(255.0 * (out - in) / (in + out));
    // A gene nearer another cluster has a negative t: it is as red as they come.
    t = std::clamp(t, 0, 255);
    *colour = long(t) * 256 + (255 - t);
    *ramp = ((255 - t) >> 3) + 16;
}

clickposstr* pointpositions(const chipinstance& ci)
{
    static_assert(sizeof(clickposstr) == sizeof(*ci.genescreenpos), "one position per table entry");
    // The instance's own table is reinterpreted in place, not copied, so writes through the
    // pointer change that table. The assertion stops the build if the two entry sizes ever differ.
    return reinterpret_cast<clickposstr*>(ci.genescreenpos);
}

int scatteryoffset(int headerheight, int height)
{
    const int y0 = headerheight + 5;
    // Centres a 600-pixel cube in the space below the header, and goes negative when the space is
    // smaller. A header of 20 and a height of 825 give 25 + 100 = 125, while a height of 524 gives
    // 25 - 51 = -26.
    return int16_t(y0 + halfdown((height - y0) - 600));
}

void aimcamera(Render3D& r, const chipinstance& ci, float centerx)
{
    r.centerx = centerx;
    r.centery = ci.deltay + 300.0f;
    r.centerz = 800.0f;
    r.focal = ci.dscreen;
    r.anglex = ci.teta1, r.angley = ci.teta2, r.anglez = ci.teta3;
    // Sines and cosines are kept beside the angles, so they must be refreshed together whenever an
    // angle changes.
    r.cosx = std::cos(ci.teta1), r.sinx = std::sin(ci.teta1);
    r.cosy = std::cos(ci.teta2), r.siny = std::sin(ci.teta2);
    r.cosz = std::cos(ci.teta3), r.sinz = std::sin(ci.teta3);
    r.depthscale = ci.perspec;
}

void scatterproject(const Render3D& r, float x, float y, float z, int yoffset, int* sx, int* sy)
{
    float rx, ry, rz;
    // The point is rotated here only to learn its depth, scaled about 800, the camera's centerz.
    // With a scale of 2 a depth of 400 becomes exactly 0, which cannot be projected, so the point
    // goes to 0, 0 and Project is not called.
    r.Get3DRealProject(x, y, z, &rx, &ry, &rz);
    if (r.depthscale != 1.0f)
        rz = (rz - 800.0f) * r.depthscale + 800.0f;
    if (rz == 0.0f) {
        *sx = *sy = 0;
        return;
    }
    r.Project(x, y, z, yoffset, sx, sy);
}

// The scale s is negative, so x grows to the right with v while y shrinks as v grows, putting
// large values at the top.
int plot2d::sx(float v) const { return x0 + zx + truncclamped(v * -s); }
int plot2d::sy(float v) const { return y0 + zy + truncclamped(v * s); }

plot2d plotgeometry(int w, int h, int header, float min, float max)
{
    plot2d p;
    p.side = w - 50;
    p.x0 = 15;
    // The plot is square, so the tighter dimension sets the side. For w 450, h 350 and header 20
    // the height allows 280 against 400, and x0 becomes 15 + 60 = 75 to centre it.
    if (h - 50 - header < p.side) {
        p.side = h - 50 - header;
        p.x0 = 15 + halfdown((w - 30) - (h - 30 - header));
    }
    p.y0 = header + 15;
    // A single value would make the scale infinite: centre it in a span of 1.
    if (!(max > min)) {
        // The comparison of min with itself fails only for NaN, which is replaced by 0. A lone
        // value of 3 gives the span 2.5 to 3.5.
        const float v = min == min ? min : 0.0f;
        min = v - 0.5f, max = v + 0.5f;
    }
    p.min = min, p.max = max;
    p.k = float(p.side) / (max - min);
    p.zx = truncclamped(-min * p.k);
    p.zy = truncclamped(max * p.k);
    // The scale is taken back from the truncated zero position, using the end farther from zero,
    // so that this end lands on the plot's edge. For min -2, max 1 and side 300, zx is 200 and s
    // is -100, so -2 falls on x0 and 1 on x0 + 300.
    p.s = std::fabs(min) > std::fabs(max) ? float(p.zx) / min : float(p.side - p.zx) / -max;
    return p;
}

// Appends a space and the text in quotes, with quotes and backslashes escaped and control
// characters turned into spaces, so the result stays on one line. Null is written as an empty pair
// of quotes. A failed append returns 0 and can leave part of the text in out.
int32_t appendquoted(BHString& out, const char* text)
{
    if (!out.append(" \""))
        return 0;
    char buf[256];
    size_t n = 0;
    for (const char* c = text ? text : ""; *c; ++c) {
        // One character can take two bytes, so the buffer is flushed while there is still room for
        // an escaped pair.
        if (n + 2 >= sizeof buf) {
            if (!out.append(buf, n))
                return 0;
            n = 0;
        }
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u == '"' || u == '\\') {
            buf[n++] = '\\';
            buf[n++] = char(u);
        } else {
            buf[n++] = u < 32 || u == 127 ? ' ' : char(u);
        }
    }
    return n && !out.append(buf, n) ? 0 : out.append("\"");
}

}  // namespace views

void views::setvalcolor(chipindi& self, long* colours, int* ramp)
{
    if (ks2indi* mixture = gaussianmixture(self)) {
        mixturevalcolor(*mixture, colours, ramp);
        return;
    }
    if (!colours || !ramp || !self.objgroup)
        return;
    // Brings the closest-cluster data up to date before outgid is read in the loop.
    self.updateclosestdata();
    for (uint32_t o = 0; o < self.nbrobj; ++o) {
        const uint32_t g = self.objgroup[o];
        double in = 0.0, out = 0.0;
        // Genes without a cluster of two or more have no second cluster to compare with.
        if (g < self.groupslots && self.grouptab[g].grpsize >= 2 && self.outgid && self.outgid[o].grp != NOCLUSTER) {
            in = self.clustervalue(g, o);
            out = self.outgid[o].dist;
        }
        views::fitcolour(in, out, &colours[o], &ramp[o]);
    }
}

int views::CoolClear(chipindi& /*self*/, int w, int h, int window)
{
    selectgrdevice(static_cast<signed char>(window));
    setcolor(0xFFFFFF);
    setfillstyle(0, 0xFFFFFF);
    bar(0, 0, w, h);
    setcolor(0xF0F0F0);
    setfillstyle(1, 0xE0E0E0);
    // Distances double from 2, so a height of 100 gives 2, 4, 8, 16, 32 and 64. Starting at 0
    // would never end, since doubling it gives 0 again.
    for (int r = 2; r < h; r *= 2)
        circle(1, 1, r);
    for (int r = 2; r < w; r *= 2)
        circle(1, 1, r);
    for (int y = 2; y < h; y *= 2)
        line(1, y, w - 1, y);
    for (int x = 2; x < w; x *= 2)
        line(x, 1, x, h - 1);
    repaint();
    return 1;
}

void views::displaystripmove(chipindi& self)
{
    const chipinstance* ci = self.chipinst();
    if (!ci || !(self.colourstrip || schemehooks().StripOpen()))
        return;
    const int H = frameheaderheight();
    // Folded, the pane is a single small button under the header. Its arrow is drawn the opposite
    // way to the one on the open pane's title bar.
    if (!ci->stripmovevisible) {
        setcolor(0x555555);
        setfillstyle(0, 0xFFFFFF);
        bar(0, H, 20, H + 20);
        bar(2, H + 2, 18, H + 18);
        bar3d(1, H + 1, 19, H + 19);
        MyFillButton(3, H + 1, 15, H + 19, 1);
        drawvertarrow(10, H + 15, 10, H + 5, 11, 0);
        return;
    }
    setcolor(0xFFFFFF);
    setfillstyle(0, 0xFFFFFF);
    bar(0, H, 160, H + 54);
    MyDrawPlacard(1, H + 1, 158, H + 53, 0);
    setfillstyle(15, 0xFFFFFF);
    bar(1, H + 1, 159, H + 17);
    bar3d(1, H + 1, 159, H + 19);
    MyFillButton(3, H + 2, 155, H + 15, 1);
    drawvertarrow(80, H + 5, 80, H + 15, 11, 0);
    for (int b = 0; b < 4; ++b) {
        // The buttons start at 6, 46, 86 and 126 and are 28 wide, which puts their centres at 20,
        // 60, 100 and 140, the fixed coordinates used by the arrows below.
        const int x = 6 + 40 * b;
        setcolor(0xFFFFFF);
        setfillstyle(0, 0xFFFFFF);
        bar(x, H + 21, x + 28, H + 49);
        bar3d(x, H + 21, x + 28, H + 49);
        MyFillButton(x + 3, H + 21, x + 25, H + 49, 1);
        // The rotbutton value counts from 1, so 0 leaves the four unpressed. The pressed arrow
        // turns green and its width follows rotstep: a step of 5 gives 8.
        const bool pressed = ci->rotbutton == b + 1;
        const unsigned colour = pressed ? 0x007F00 : 0;
        const int width = pressed ? ci->rotstep + 3 : 11;
        switch (b) {
        case 0:
            drawvertarrow(20, H + 25, 20, H + 35, width, colour);
            // The arrow covers only half of the shaft, and this line adds the other half; the
            // other three cases do the same in their own directions.
            line(20, H + 35, 20, H + 45);
            break;
        case 1:
            drawvertarrow(60, H + 45, 60, H + 35, width, colour);
            line(60, H + 25, 60, H + 35);
            break;
        case 2:
            drawhorzarrow(90, H + 35, 100, H + 35, width, colour);
            line(100, H + 35, 110, H + 35);
            break;
        default:
            drawhorzarrow(150, H + 35, 140, H + 35, width, colour);
            line(130, H + 35, 140, H + 35);
            break;
        }
    }
}
