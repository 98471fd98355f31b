// The 3-D view of a result page: the experiments as shaded balls in the
// turned cube, on three marker rows or three PCA axes, with the far walls,
// the labelled axes, the flags of the assigned classes, the selection's
// target, the hulls of the class groups and the legend. Given a text, the
// same pass writes the scene text of the 3-D viewer page.
#include "engine/keys.h"
#include "views/classmarking/display3.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "graphics/buttons.h"
#include "graphics/hull3d.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "graphics/render3d.h"
#include "model/distance/sortkeys.h"
#include "views/classmarking/maincontrol.h"
#include "views/cube3d.h"
#include "views/drawhelp.h"
#include "views/scatter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kGrey = 0xB0B0B0;

// Hull faces half-way to the background while the view is still.
struct TranslucentHulls : Hull3DView {
    // Handed back unchanged through Translucency() while this view is installed.
    unsigned char level;
    explicit TranslucentHulls(unsigned char l) : level(l) {}
    unsigned char Translucency() override { return level; }
};

// Appends to the scene text when there is one.
struct scene {
    // May be null. Both writers then do nothing, so the drawing code calls them without asking
    // whether a text is wanted.
    BHString* out;
    template <typename... A>
    void f(const char* format, A... args)
    {
        if (out)
            out->appendf(format, args...);
    }
    void q(const std::string& text)
    {
        if (out)
            views::appendquoted(*out, text.c_str());
    }
};

}  // namespace

// Turns a chosen row into a valid one for the current axes, markers or PCA. With two rows a choice
// of 2 becomes 1, and without rows the result is -1, which the callers test before using it as an
// index.
int Display3::Axis3D(int select) const
{
    const int n = showpcaaxiscb && showpcaaxiscb->state ? pcanbrmarks : nbrmarks;
    return n <= 0 ? -1 : std::clamp(select, 0, n - 1);
}

// Expects a row from Axis3D; -1 gives an empty name. The PCA value is a fraction shown as a
// percentage, so 0.273 reads as 27.3 %. A marker row is named after its gene, or left blank when
// the gene or its name is missing.
std::string Display3::AxisName3D(int row)
{
    if (row < 0)
        return "";
    if (showpcaaxiscb && showpcaaxiscb->state) {
        char buf[64];
        snprintf(buf, sizeof buf, "PCA %d [ %.1f %% ]", row, pcaaxes ? pcaaxes[row].value * 100.0 : 0.0);
        return buf;
    }
    const genexptype* g = objdata && marks ? objdata[marks[row].thegene] : nullptr;
    return g && g->name ? g->name : "";
}

std::string Display3::SampleName3D(int u) const
{
    // The page's own names and classes: an applied reorder of the Master moves
    // the data set's names, not the samples this result computed.
    std::string name;
    // Finds the class whose range holds the sample. A sample in no range gets an empty class part,
    // and the bar is still written.
    for (int32_t c = 0; c < nbrclass; ++c)
        if (u >= begclass[c] && u < begclass[c + 1]) {
            name = classname[c] ? classname[c] : "";
            break;
        }
    name += '|';
    name += tabattribname[u] ? tabattribname[u] : "";
    return name;
}

// A tag of 0 is enough for the flag. For another tag the flag appears only in a Train / Test run
// (tcTask 3), and then only if the sample's class has curstate 0.
bool Display3::FlagDrawn3D(int u) const
{
    if (validationtag[u] == 0)
        return true;
    if (tcTask != 3)
        return false;
    for (int32_t c = 0; c < nbrclass; ++c)
        if (u >= begclass[c] && u < begclass[c + 1])
            return curstate[c] == 0;
    return false;
}

// Reads the three axis values of one experiment; an axis without a row counts as 0. Missing values
// come through as MISSINGVALUE, so the callers must handle them before placing the point.
void Display3::Axes3D::Coords(const exp3dstr& e, float* c) const
{
    const float* v = pca ? e.pcavals : e.vals;
    for (int k = 0; k < 3; ++k)
        c[k] = ax[k] >= 0 ? v[ax[k]] : 0.0f;
}

// Scales the values and moves the depth so that the cube's centre lies at 800. With a scale of 250
// the values 1, 0, -1 land at 250, 0, 550. The corner used in DrawAxes3D, at -290, -290, 510, is
// that centre less 290 on each axis.
void Display3::Axes3D::Place(const float* c, float* p) const
{
    p[0] = scale * c[0];
    p[1] = scale * c[1];
    p[2] = scale * c[2] + 800.0f;
}

// Draws the whole view from back to front: background, walls and axes, balls, hulls, legend. With
// writetext set the same calls also fill the scene text, so the order of the drawing is the order
// of its records too.
void Display3::DisplayHeat13D(char opaque, char writetext, BHString* text, char withnames)
{
    if (!prepared3d || !points3d)
        Prepare3dDisplay();
    setgrclipping(0, 0, 0, 0);
    // Holding exactly Shift and Alt turns the opaque drawing off for this pass.
    if (opaque && macApp->GetModificator(0) == (MODSHIFT | MODALT))
        opaque = 0;
    scene st{writetext ? text : nullptr};
    const int32_t ns = points3dcount;
    // Samples that are not drawn below keep the position 0, 0 instead of one from an earlier pass.
    memset(points3dxy, 0, sizeof(int16_t) * 2 * MAXPAGESAMPLES);
    const bool pca = showpcaaxiscb && showpcaaxiscb->state;
    const Axes3D a{pca, pca ? pcahomot : norhomot, {Axis3D(selectx), Axis3D(selecty), Axis3D(selectz)}};
    const bool exporting = maincontrol && maincontrol->exporting;

    const int bottom = vframepos1;
    setgrclipping(0, 148, framew, bottom);
    const uint32_t background = exporting ? 0xFFFFFF : 0xF0F0F0;
    setcolor(background);
    setfillstyle(0, background);
    bar(0, 148, framew, bottom);

    // The renderer must be aimed before anything is projected, including the depths.
    ReaimRenderer();
    Render3D& r = *render3d;
    const int yoff = GetRealHeaderHeight();
    DrawAxes3D(r, yoff, a, st.out, writetext);

    // Depths, farthest first; the scene text follows the experiment order.
    for (int32_t i = 0; i < ns; ++i) {
        float c[3], p[3];
        a.Coords(*zbuffer3d[i].rec, c);
        a.Place(c, p);
        zbuffer3d[i].z = r.GetZValue(p[0], p[1], p[2]);
    }
    qsort(zbuffer3d, size_t(ns), sizeof(zbufferexp), writetext ? zexpascend : zexpbufferascend);

    std::vector<int> pointnumber;
    if (writetext) {
        // Numbers the used samples from 0 and leaves -1 for the rest: with samples 0, 2 and 3 used
        // out of four the list is 0, -1, 1, 2. This matches the order of the point records, which
        // DrawBalls3D writes by experiment while skipping the same samples. The hull text refers
        // to points through this list.
        pointnumber.assign(size_t(std::max(ns, 1)), -1);
        int next = 0, groups = 1;
        for (int32_t u = 0; u < ns; ++u)
            if (SampleIsUsed3D(u)) {
                pointnumber[size_t(u)] = next++;
                groups = std::max(groups, points3d[u].grp + 1);
            }
        st.f("NBRCOLORS %d\n", groups);
        for (int i = 0; i < groups; ++i) {
            const uint32_t c = bgipalette[i % 15];
            // The colour holds its first component in the low byte, so the shifts go upwards.
            st.f("COLOR %d %d %d %d\n", i, int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        }
    }
    // Testing one axis covers all three, because Axis3D returns -1 only when there are no rows at
    // all.
    if (pointsstate && a.ax[0] >= 0)
        DrawBalls3D(r, yoff, a, st.out, withnames);
    if (hullsstate && hull3d && a.ax[0] >= 0) {
        // Must come before the hull text is generated, since this call is what pushes the points
        // when the hulls were reset.
        DrawHulls3D(yoff, a, opaque);
        if (writetext && text)
            hull3d->GenerateJavaCodeCM(text, 0, pointnumber.data(), nullptr);
    }
    if (legendstate)
        DrawLegend3D(st.out);
    setgrclipping(0, 0, 0, 0);
}

// The far walls and the axes they show, each with its row's name, class and
// range; every axis goes to the scene text.
void Display3::DrawAxes3D(Render3D& r, int yoff, const Axes3D& a, BHString* out, bool writetext)
{
    scene st{out};
    const float m = a.pca ? pcaabsmaxintensity : norabsmaxintensity;
    // A bit set telling which axes belong to the walls now in sight; the others are skipped unless
    // a text is written.
    const int enabled = views::drawcubewalls(r, yoff);
    char buf[64];
    static const char* const kAxisLine[3] = {"A 0 %.2f", "A 1 %.2f", "A 2 %.2f"};
    for (int k = 0; k < 3; ++k) {
        if (!(enabled & views::cubeaxisenable(k)) && !writetext)
            continue;
        // The cube's axes run in the reverse order of the selection: k = 0 shows ax[2], k = 2
        // shows ax[0].
        const int row = a.ax[2 - k];
        int tx, ty;
        views::drawcubeaxis(r, yoff, k, &tx, &ty);
        const std::string name = AxisName3D(row);
        std::string cname;
        int g = 0;
        // Only a marker row has a class; its first one gives the name and the colour of the label.
        // A PCA axis goes without.
        if (!a.pca && row >= 0) {
            g = marks[row].classes[0];
            cname = GetCName(g);
        }
        // The range is symmetric and shared by the three axes, so the minimum is written once.
        if (k == 0)
            st.f("MIN -%.2f\n", double(m));
        st.f(kAxisLine[k], double(m));
        st.q(a.pca || row < 0 ? name : name + " [" + cname + "]");
        st.f("\n");
        // Labels over an axis end near the top would be cut by the header:
        // they go down beside the axis instead.
        const int ly = std::max(ty, 148 + 37), lx = ly == ty ? tx - 10 : tx + 16;
        outtextxyshaded(lx, ly - 20, name.c_str(), 0);
        snprintf(buf, sizeof buf, "[ %.2f ]", double(m));
        setcolor(0);
        views::drawbold(lx, ly - 36, buf);
        if (!a.pca && row >= 0) {
            setcolor(bgipalette[unsigned(g) % 15]);
            views::drawbold(lx + 40, ly - 36, cname.c_str());
        }
        setcolor(kGrey);
    }
    // The common lower end of the axes is labelled once, at the cube's corner, and only when an
    // axis is in sight.
    if (enabled) {
        int tx, ty;
        views::scatterproject(r, -290.0f, -290.0f, 510.0f, yoff, &tx, &ty);
        snprintf(buf, sizeof buf, "[ %.2f ]", double(-m));
        setcolor(0);
        views::drawbold(tx - 10, ty - 16, buf);
        setcolor(kGrey);
    }
}

// The experiments farthest first: a ball each, a bar across for a missing
// value, the flag of its assigned class and the selection's mark.
void Display3::DrawBalls3D(Render3D& r, int yoff, const Axes3D& a, BHString* out, char withnames)
{
    scene st{out};
    const int32_t ns = points3dcount;
    if (out) {
        int shown = 0;
        // The count goes ahead of the records, so it must use the same test as the loop that
        // writes them.
        for (int32_t u = 0; u < ns; ++u)
            shown += SampleIsUsed3D(u);
        st.f("NBRPOINTS %d\nNBRLABELS 0\nNBRFACETS 0\n", shown);
    }
    const bool exporting = maincontrol && maincontrol->exporting;
    // Without a main control the value -1 matches no sample, and no mark is drawn.
    const int selected = maincontrol ? maincontrol->selectedcol : -1;
    for (int32_t i = 0; i < ns; ++i) {
        const exp3dstr& e = *zbuffer3d[i].rec;
        const int u = e.exp;
        if (!SampleIsUsed3D(u))
            continue;
        float c[3], p[3];
        a.Coords(e, c);
        bool missing[3];
        for (int k = 0; k < 3; ++k) {
            // A missing value is placed at 0, the middle of its axis. The bar drawn below runs 50
            // units to either side along that axis, showing that the position there is not a
            // measured one.
            missing[k] = c[k] == MISSINGVALUE;
            if (missing[k])
                c[k] = 0.0f;
        }
        a.Place(c, p);
        for (int k = 0; k < 3; ++k)
            if (missing[k]) {
                float from[3] = {p[0], p[1], p[2]}, to[3] = {p[0], p[1], p[2]};
                from[k] -= 50.0f;
                to[k] += 50.0f;
                int x1, y1, x2, y2;
                views::scatterproject(r, from[0], from[1], from[2], yoff, &x1, &y1);
                views::scatterproject(r, to[0], to[1], to[2], yoff, &x2, &y2);
                setcolor(kGrey);
                line(x1, y1, x2, y2);
            }
        if (FlagDrawn3D(u)) {
            int px, py;
            views::scatterproject(r, p[0], p[1], p[2], yoff, &px, &py);
            // The flagpole grows with the zoom: dscreen 400 gives 5 pixels, 800 gives 10.
            const int d = int(dscreen / 80.0f);
            setcolor(0);
            line(px, py, px + d, py - d);
            setfillstyle(0, bgipalette[unsigned(assignedclass[u]) % 15]);
            bar(px + d, py - d - 10, px + d + 10, py - d);
            st.f("PTAR %d %d\n", u, int(assignedclass[u]));
        }
        short sx = 0, sy = 0;
        // Besides drawing the ball, the call fills sx and sy with its place on the screen, which
        // the selection mark and points3dxy need.
        r.DrawOnePoint3D(p[0], p[1], p[2], unsigned(e.grp) % 15, short(yoff), 1, &sx, &sy, 0);
        if (u == selected && !exporting)
            drawselectionmark(sx, sy, tabattribname[u] ? tabattribname[u] : "");
        // Stored by sample number, not by drawing order, so a lookup does not depend on the depth
        // sort.
        points3dxy[2 * u] = sx;
        points3dxy[2 * u + 1] = sy;
        st.f("P %d %.1f %.1f %.1f", e.grp, double(p[0]), double(p[1]), double(p[2]));
        if (withnames)
            st.q(SampleName3D(u).c_str());
        st.f("\n");
    }
}

// The hulls of the class groups, translucent: pushed once per reset,
// computed by the first drawing after it.
void Display3::DrawHulls3D(int yoff, const Axes3D& a, char opaque)
{
    const int32_t ns = points3dcount;
    // Points are pushed only into an empty hull set that has not been computed; otherwise each
    // redraw would add them again. After a change of axes or of visible samples the set must be
    // reset, or the old hulls stay.
    if (!hull3d->IsOk() && hull3d->nbrpoints == 0) {
        for (int32_t g = 0; clagrp && g < nbrclassifs; ++g) {
            const int k = marks[clagrp[g].first].classes[0];
            bool pushed = false;
            for (int32_t c = 0; c < nbrclass; ++c) {
                // Several data classes can map to one group class; the used ones among them share
                // a hull.
                if (!isused[c] || classes2c[c] != k)
                    continue;
                for (int32_t u = begclass[c]; u < begclass[c + 1] && u < ns; ++u) {
                    if (!ispersonvisible[u] || !SampleIsUsed3D(u))
                        continue;
                    float cc[3], p[3];
                    a.Coords(points3d[u], cc);
                    // The ball of such a sample is drawn at a substitute place, which would
                    // stretch the hull, so it is left out here.
                    if (cc[0] == MISSINGVALUE || cc[1] == MISSINGVALUE || cc[2] == MISSINGVALUE)
                        continue;
                    a.Place(cc, p);
                    // Shifts the cube into positive coordinates: -290 to 290 becomes 10 to 590
                    // across, and the depth of 510 to 1090 becomes 10 to 590 as well.
                    hull3d->PushOnePoint(p[0] + 300.0f, p[1] + 300.0f, p[2] - 500.0f, k, u);
                    pushed = true;
                }
            }
            // A group without a single usable point gets no centre.
            if (pushed)
                hull3d->PushOneCenter(0, 0, 0, k % 15);
        }
    }
    hull3d->SetRenderAndHeader(render3d, yoff);
    Hull3DView& before = hull3dview();
    TranslucentHulls view(1);
    sethull3dview(&view);
    hull3d->DrawHulls(opaque, nullptr, 0, nullptr, 0, nullptr, 0, -1);
    // The view lives on this function's stack, so the former one must be put back before
    // returning, or the hull drawer would keep a reference to a dead object.
    sethull3dview(&before);
}

// The class groups' colours and names at the right.
void Display3::DrawLegend3D(BHString* out)
{
    scene st{out};
    // The number of groups goes first, followed by one SL record for each group in the loop.
    st.f("STATICLABELS %d\n", int(nbrclassifs));
    for (int32_t i = 0; clagrp && i < nbrclassifs; ++i) {
        const int k = marks[clagrp[i].first].classes[0];
        const uint32_t colour = bgipalette[unsigned(k) % 15];
        // One line every 25 pixels from 150 down, so the third group stands at 200; lines beyond
        // the view are cut by the clipping set in DisplayHeat13D.
        const int y = 150 + 25 * i;
        setcolor(colour);
        setfillstyle(15, colour);
        bar(framew - 171, y, framew - 155, y + 16);
        bar(framew - 168, y + 3, framew - 158, y + 13);
        setcolor(0x404040);
        setfillstyle(1, 0x404040);
        bar(framew - 171, y, framew - 155, y + 16);
        const std::string name = GetCName(k);
        setcolor(0);
        views::drawbold(framew - 150, y + 3, name.c_str());
        st.f("SL %d", int(i));
        st.q(name);
        st.f("\n");
    }
}
