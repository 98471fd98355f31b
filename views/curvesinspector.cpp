/*
 * Shows the expression profiles of a list of genes as curves, with optional average, min-max band
 * and a kept cluster to compare against. The constructor computes the statistics once, for both
 * original and normalised values, and the check boxes then only choose what is painted.
 * PrepareXPosition must run before painting or picking, since both read the x positions it stores.
 * A click goes first to the controls and then to PickAt, which uses the same vertical scale as
 * PaintCurves. Check-box states and window size go back to the cluster preferences, from which the
 * next dialog starts.
 */
#include "views/curvesinspector.h"

#include "engine/callbacks.h"
#include "engine/keys.h"
#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/data/dataset.h"
#include "model/instance/chipinstance.h"
#include "views/drawhelp.h"
#include "views/profilegrid.h"
#include "views/viewhooks.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

// Values at or above the marker count as missing. So does NaN, because the comparison is false for
// it.
bool present(float v) { return v < MISSINGVALUE; }

// The member pointer lets one function read whichever setting is named. The fallback applies when
// there is no preference record.
char pref(int8_t clusterprefs::*field, char fallback)
{
    const clusterprefs* p = clusterpreferences();
    return p ? char(p->*field) : fallback;
}

} // namespace

// Twelve greys repeat: i = 5 gives 0x707070, i = 11 the darkest 0x101010, and i = 12 starts again
// at 0xC0C0C0.
unsigned profilegrey(int i) { return 0xC0C0C0u - unsigned(i % 12) * 0x101010u; }

CurvesInspector::CurvesInspector(const char* title, int w, int h, unsigned long* genes, int count,
                                 const char* caption)
    : GADialogWindow(title, w, h), xpos(MAXMEASURES, 0.0f),
      keepbutton(145, h - 22, 70, 16, ButtonStyle::normal, "Keep current cluster average and spread", "Keep"),
      closebutton(w - 70, h - 22, 50, 16, ButtonStyle::normal, "Close the dialog (ESC)", "Close"),
      helpbutton(10, h - 22, 60, 16, ButtonStyle::normal, "Help", "Help"),
      publishbutton(78, h - 22, 60, 16, ButtonStyle::normal, nullptr, "Publish"),
      originalbox(10, h - 48, 16, 16, pref(&clusterprefs::profinuseorgdatacb, 0), "Show original data",
                  "Show original data"),
      averagebox(275, h - 48, 16, 16, pref(&clusterprefs::profinshowaveragecb, 1), "Show average", "Show average"),
      keptbox(275, h - 24, 16, 16, pref(&clusterprefs::profinshowkeepcb, 0), "Show kept cluster", "Show kept"),
      minmaxbox(405, h - 48, 16, 16, pref(&clusterprefs::profinshowminmaxcb, 1), "Show min max profiles only",
                "Show min max"),
      profilesbox(145, h - 48, 16, 16, pref(&clusterprefs::profinshowprofilescb, 1), "Show gene profiles",
                  "Show profiles"),
      count(count < 0 ? 0 : count), genes(genes), caption(caption)
{
    // Series and the painting code read this copy of the check box, so the two must be kept equal
    // whenever the box changes.
    originalshown = originalbox.state;
    const size_t n = nbrmeasures;
    // CalcMinMax writes these by index without resizing them, so they need their full length
    // first.
    for (auto* v : {&normavg, &orgavg, &normmins, &normmaxs, &orgmins, &orgmaxs})
        v->assign(n, 0.0f);
    CalcMinMax();
    SetCanResize(1);
    SetMinSize(500, 200);
}

CurvesInspector::~CurvesInspector()
{
    // keptprofilesize reads this size back when the next inspector is opened.
    if (clusterprefs* p = clusterpreferences())
        p->profinsizex = width, p->profinsizey = height;
}

const float* CurvesInspector::Series(int i) const
{
    if (!objdata || !genes || i < 0 || i >= count)
        return nullptr;
    const genexptype* g = objdata[genes[i]];
    if (!g)
        return nullptr;
    // A gene without normalised values falls back to its original ones. The result can still be
    // null, which the drawing and hit-testing methods accept.
    return originalshown || !g->data ? g->origdata : g->data;
}

void CurvesInspector::CalcMinMax()
{
    const int n = int(nbrmeasures);
    // The extremes start reversed so that the first value replaces both. If no value is present
    // they stay that way, and PaintCurves and CheckOneProfile recognise this as nothing to scale.
    orgmin = normmin = FLT_MAX;
    orgmax = normmax = -FLT_MAX;
    std::vector<double> orgsum(size_t(n), 0.0), normsum(size_t(n), 0.0);
    std::vector<int> orgcount(size_t(n), 0), normcount(size_t(n), 0);
    for (int j = 0; j < n; ++j) {
        orgmins[size_t(j)] = normmins[size_t(j)] = FLT_MAX;
        orgmaxs[size_t(j)] = normmaxs[size_t(j)] = -FLT_MAX;
    }
    // Adds one value to the sum, count and extremes of its experiment and to the overall range.
    // Missing values are left out entirely: 1, missing and 3 give a count of 2 and an average of
    // 2.
    auto take = [](float v, int j, std::vector<double>& sum, std::vector<int>& cnt, std::vector<float>& mins,
                   std::vector<float>& maxs, float& lo, float& hi) {
        if (!present(v))
            return;
        sum[size_t(j)] += v;
        ++cnt[size_t(j)];
        mins[size_t(j)] = std::fmin(mins[size_t(j)], v);
        maxs[size_t(j)] = std::fmax(maxs[size_t(j)], v);
        lo = std::fmin(lo, v);
        hi = std::fmax(hi, v);
    };
    for (int i = 0; objdata && genes && i < count; ++i) {
        const genexptype* g = objdata[genes[i]];
        if (!g)
            continue;
        // The same fallback as in Series, so the normalised range also covers the curves drawn
        // from original values.
        const float* norm = g->data ? g->data : g->origdata;
        for (int j = 0; j < n; ++j) {
            if (g->origdata)
                take(g->origdata[j], j, orgsum, orgcount, orgmins, orgmaxs, orgmin, orgmax);
            if (norm)
                take(norm[j], j, normsum, normcount, normmins, normmaxs, normmin, normmax);
        }
    }
    for (int j = 0; j < n; ++j) {
        const size_t k = size_t(j);
        // An experiment without values gets the missing marker in its average and extremes, so
        // those curves break there instead of running to a false point.
        orgavg[k] = orgcount[k] ? float(orgsum[k] / orgcount[k]) : MISSINGVALUE;
        normavg[k] = normcount[k] ? float(normsum[k] / normcount[k]) : MISSINGVALUE;
        if (!orgcount[k])
            orgmins[k] = orgmaxs[k] = MISSINGVALUE;
        if (!normcount[k])
            normmins[k] = normmaxs[k] = MISSINGVALUE;
    }
}

// Takes the member width, not an argument, so width must be up to date before the call. The array
// holds MAXMEASURES entries, which nbrmeasures must not exceed.
void CurvesInspector::PrepareXPosition()
{
    const int n = int(nbrmeasures);
    for (int i = 0; i < n; ++i)
        xpos[size_t(i)] = experimentx(i, n, 10.0f, float(width - 10));
}

// Draws in the current colour, which the caller sets. y0 is the top of the plot and scale its
// height; m and M are the values at the bottom and top.
void CurvesInspector::DrawOneProfile(int, int, int, int, const float* v, float m, float M, float y0, float scale,
                                     char thick)
{
    if (!v)
        return;
    const int n = int(nbrmeasures);
    auto y = [&](int j) { return int(valuey(v[j], y0, scale, m, M)); };
    for (int j = 0; j < n; ++j) {
        if (!present(v[j]))
            continue;
        const bool before = j > 0 && present(v[j - 1]);
        const bool after = j + 1 < n && present(v[j + 1]);
        const int x = int(xpos[size_t(j)]);
        // A segment is drawn from its right end, and only if both ends are present. With values at
        // experiments 0, 1 and 3 alone, 0 and 1 are joined and 3, having no neighbour, becomes a
        // small cross.
        if (before) {
            const int xb = int(xpos[size_t(j - 1)]);
            if (thick)
                antiline(xb, y(j - 1), x, y(j), 3);
            else
                line(xb, y(j - 1), x, y(j));
        } else if (!after) {
            line(x - 5, y(j) - 5, x + 5, y(j) + 5);
            line(x - 5, y(j) + 5, x + 5, y(j) - 5);
        }
    }
}

void CurvesInspector::DrawBetweenProfiles(int, int, int, int, const float* first, const float* second, float m,
                                          float M, float y0, float scale, unsigned colour, char translucent)
{
    if (!first || !second)
        return;
    const int n = int(nbrmeasures);
    setcolor(colour);
    setfillstyle(0, colour);
    auto y = [&](const float* v, int j) { return short(valuey(v[j], y0, scale, m, M)); };
    auto fill = [&](const short* xs, const short* ys) {
        if (translucent)
            polygontrans(xs, ys, 3, 1);
        else
            polygon(xs, ys, 3);
    };
    // The strip between two experiments is split into two triangles along the diagonal from
    // first[i - 1] to second[i]. They test their own three corners, so if only first[i] is
    // missing, the second triangle is still filled.
    for (int i = 1; i < n; ++i) {
        const short xa = short(xpos[size_t(i - 1)]), xb = short(xpos[size_t(i)]);
        if (present(first[i - 1]) && present(first[i]) && present(second[i])) {
            const short xs[3] = {xa, xb, xb}, ys[3] = {y(first, i - 1), y(first, i), y(second, i)};
            fill(xs, ys);
        }
        if (present(second[i - 1]) && present(second[i]) && present(first[i - 1])) {
            const short xs[3] = {xa, xb, xa}, ys[3] = {y(second, i - 1), y(second, i), y(first, i - 1)};
            fill(xs, ys);
        }
    }
}

bool CurvesInspector::CheckOneProfile(int, int, int, int, const float* v, float m, float M, float y0, float scale,
                                      int mx, int my)
{
    // Without a real range there is no scale to test against, so nothing can be hit.
    if (!v || !(M > m) || M == -FLT_MAX || m == FLT_MAX)
        return false;
    const int n = int(nbrmeasures);
    for (int j = 0; j < n; ++j) {
        if (!present(v[j]))
            continue;
        const float yj = valuey(v[j], y0, scale, m, M);
        const bool before = j > 0 && present(v[j - 1]);
        const bool after = j + 1 < n && present(v[j + 1]);
        // An isolated value is hit within 3 pixels in both directions, matching the cross drawn
        // for it.
        if (!before && !after) {
            if (std::fabs(float(mx) - xpos[size_t(j)]) <= 3.0f && std::fabs(float(my) - yj) <= 3.0f)
                return true;
            continue;
        }
        if (!before)
            continue;
        const float xa = xpos[size_t(j - 1)], xb = xpos[size_t(j)];
        // Segments outside the pointer's column are skipped, as are nearly vertical ones, which
        // would divide by almost zero.
        if (float(mx) < xa || float(mx) > xb || xb - xa <= 0.1f)
            continue;
        const float ya = valuey(v[j - 1], y0, scale, m, M);
        // The curve's height at the pointer is interpolated. Between (100, 50) and (120, 70), x =
        // 105 gives 55, so a press at y from 51 to 59 hits.
        const float at = ya + (yj - ya) * (float(mx) - xa) / (xb - xa);
        if (std::fabs(float(my) - at) <= 4.0f)
            return true;
    }
    return false;
}

void CurvesInspector::PaintCurves(int top, int bottom, char quick)
{
    const int w = width, n = int(nbrmeasures);
    const int t = top + 5, b = bottom - 5;
    const float H = float(b - t);
    views::framedbar(0, top, w, bottom, 0xB0B0B0, 0xFFFFFF);

    clusterprefs* p = clusterpreferences();
    // The kept curves are read with the current number of experiments, so a kept cluster of
    // another length is released and its box disabled. Without preferences the box is disabled
    // too, which is why p is not tested again where the kept curves are drawn.
    if (p && p->keptcount == n && n > 0) {
        keptbox.enabled = 1;
    } else {
        if (p)
            p->ReleaseKeptCluster();
        keptbox.enabled = 0;
    }
    const bool showkept = keptbox.enabled && keptbox.state;

    const chosenattribute attribute = rawpaneattribute();
    drawattributebands(attribute, xpos.data(), n, t, b, t, b);
    setcolor(0xB0B0B0);
    setfillstyle(1, 0xB0B0B0);
    bar(10, t, w - 10, b);
    const int hh = b - t;
    const int offs[7] = {hh / 8, hh / 4, 3 * hh / 8, hh / 2, 5 * hh / 8, 3 * hh / 4, 7 * hh / 8};
    for (int off : offs)
        line(10, t + off, w - 10, t + off);
    drawexperimentgrid(xpos.data(), n, t, b);
    drawattributelabels(attribute, xpos.data(), n, top + 22);

    const float m = originalshown ? orgmin : normmin, M = originalshown ? orgmax : normmax;
    // The range must contain values and not be flat, because the scale divides by M - m.
    const bool drawable = M != -FLT_MAX && m != FLT_MAX && M != m;
    // Height of the value 0, with M at the top. For M = 3, m = -1, t = 30 and H = 200 it is 30 +
    // 200 * 3 / 4 = 180. The line is drawn only when 0 lies strictly inside the range.
    const float y0 = drawable ? t + H * M / (M - m) : 0.0f;
    if (drawable && M > 0 && m < 0) {
        setcolor(0xFF0000);
        line(10, int(y0), w - 10, int(y0));
        line(10, int(y0) + 1, w - 10, int(y0) + 1);
    }

    if (pickedexp >= 0 && pickedexp < n) {
        const int x = int(xpos[size_t(pickedexp)]);
        setcolor(0xA08080);
        for (int dx = -1; dx <= 1; ++dx)
            line(x + dx, t, x + dx, b);
        ClipScope clip(0, top, w, b - 5);
        // The chosen attribute's text replaces the experiment's name, except in class marking or
        // when there is no text for this experiment.
        const std::string label = attribute.chosen() && !classmarker && size_t(pickedexp) < attribute.texts.size()
                                      ? attribute.texts[size_t(pickedexp)]
                                      : std::string(attribname[pickedexp] ? attribname[pickedexp] : "");
        setcolor(0);
        // In the right half the label goes to the left of the line, to stay inside the frame. It
        // starts lower when a gene is picked, leaving room for that gene's name and description.
        if (outtextxyvert)
            outtextxyvert(pickedexp > n / 2 ? x - 14 : x + 4, pickedgene >= 0 ? t + 45 : t + 5, label.c_str());
    }

    const float* avg = originalshown ? orgavg.data() : normavg.data();
    // A quick paint leaves out the bands and gene curves, but the average at the end is still
    // drawn.
    if (drawable && !quick) {
        {
            // The scale comes from this dialog's genes alone, so a kept cluster can reach beyond
            // the plot and has to be clipped.
            ClipScope clip(10, t, w - 10, b);
            if (showkept) {
                const float* kmin = originalshown ? p->keptorgmin.data() : p->keptmin.data();
                const float* kmax = originalshown ? p->keptorgmax.data() : p->keptmax.data();
                const float* kavg = originalshown ? p->keptorgmean.data() : p->keptmean.data();
                DrawBetweenProfiles(10, t, w - 10, b, kmin, kmax, m, M, float(t), H, 0xC0FFC0, 1);
                setcolor(0x00FF00);
                DrawOneProfile(10, t, w - 10, b, kmin, m, M, float(t), H, 0);
                DrawOneProfile(10, t, w - 10, b, kmax, m, M, float(t), H, 0);
                if (averagebox.state) {
                    setcolor(0x007F00);
                    DrawOneProfile(10, t, w - 10, b, kavg, m, M, float(t), H, 1);
                }
            }
            if (minmaxbox.state) {
                const float* mins = originalshown ? orgmins.data() : normmins.data();
                const float* maxs = originalshown ? orgmaxs.data() : normmaxs.data();
                DrawBetweenProfiles(10, t, w - 10, b, mins, maxs, m, M, float(t), H, 0xFFC0C0, 1);
                setcolor(0xFF0000);
                DrawOneProfile(10, t, w - 10, b, mins, m, M, float(t), H, 0);
                DrawOneProfile(10, t, w - 10, b, maxs, m, M, float(t), H, 0);
            }
        }
        if (profilesbox.state)
            for (int i = 0; i < count; ++i) {
                // The picked gene is left for last so that its thick curve lies over the others.
                // It is drawn even when the profiles are switched off.
                if (i == pickedgene)
                    continue;
                setcolor(profilegrey(i));
                DrawOneProfile(10, t, w - 10, b, Series(i), m, M, float(t), H, 0);
            }
        if (pickedgene >= 0) {
            setcolor(0x0000FF);
            DrawOneProfile(10, t, w - 10, b, Series(pickedgene), m, M, float(t), H, 1);
        }
    }

    setcolor(0xFF0000);
    line(10, t, 10, b);
    line(11, t, 11, b);
    drawvertarrow(10, t, 10, t + 10, 11, 0xFF0000);
    if (drawable) {
        char text[32];
        setcolor(0x7F0000);
        snprintf(text, sizeof text, "%.2f", double(m));
        views::drawtext(20, b - 12, text);
        snprintf(text, sizeof text, "%.2f", double(M));
        views::drawtext(20, t + 6, text);
    }
    if (pickedgene >= 0 && objdata && genes) {
        const genexptype* g = objdata[genes[pickedgene]];
        setcolor(0x0000FF);
        if (g && g->name)
            views::drawbold(20, t + 20, g->name);
        if (g && g->description)
            views::drawtext(20, t + 34, g->description);
    }
    // The average comes last, on top of curves and labels.
    if (drawable && averagebox.state) {
        setcolor(0xFFFF00);
        DrawOneProfile(10, t, w - 10, b, avg, m, M, float(t), H, 1);
    }
}

void CurvesInspector::PaintAll(char quick)
{
    MyDrawPlacard(0, 0, width, height, 0);
    const clusterprefs* p = clusterpreferences();
    char text[600];
    if (caption && p && p->keptcount > 0 && !p->keptname.empty())
        snprintf(text, sizeof text, "%s (Kept %s)", caption, p->keptname.c_str());
    else
        snprintf(text, sizeof text, "%s", caption ? caption : "Curves viewer.");
    outtextxyshaded(20, 10, text, 1);
    snprintf(text, sizeof text, "Size %d", count);
    setcolor(0);
    views::drawbold(width - 60, 10, text);
    PaintCurves(25, height - 55, quick);
    for (BHButton* b : {&keepbutton, &closebutton, &helpbutton, &publishbutton})
        b->Paint();
    for (BHCheckBox* c : {&originalbox, &averagebox, &keptbox, &minmaxbox, &profilesbox})
        c->Paint();
}

void CurvesInspector::FormCreate()
{
    // The window may take its size without a resize event: the layout is made here too.
    Resize(width, height, 0);
}

// The constructor places the controls at the same coordinates, so a change here belongs there as
// well. Rows hang from the bottom edge, and only the close button follows the right edge.
void CurvesInspector::layout(int w, int h)
{
    originalbox.x = 10, originalbox.y = h - 48;
    profilesbox.x = 145, profilesbox.y = h - 48;
    averagebox.x = 275, averagebox.y = h - 48;
    minmaxbox.x = 405, minmaxbox.y = h - 48;
    helpbutton.SetPositionAndSize(10, h - 22, 60, 16);
    publishbutton.SetPositionAndSize(78, h - 22, 60, 16);
    keepbutton.SetPositionAndSize(145, h - 22, 70, 16);
    keptbox.x = 275, keptbox.y = h - 24;
    closebutton.SetPositionAndSize(w - 70, h - 22, 50, 16);
}

void CurvesInspector::Resize(int w, int h, char quick)
{
    // The positions come from the member width, while w and h only place the controls. Painting
    // before this step would use the old columns.
    PrepareXPosition();
    layout(w, h);
    BeginDraw();
    PaintAll(quick);
    EndDraw();
    Repaint();
}

// Closing this way also stores the check boxes, then lets the window go.
char CurvesInspector::CanAutoClose()
{
    ApplyChanges(0);
    return 1;
}

void CurvesInspector::ApplyChanges(int)
{
    clusterprefs* p = clusterpreferences();
    if (!p)
        return;
    p->profinuseorgdatacb = originalbox.state;
    p->profinshowaveragecb = averagebox.state;
    p->profinshowkeepcb = keptbox.state;
    p->profinshowminmaxcb = minmaxbox.state;
    p->profinshowprofilescb = profilesbox.state;
}

void CurvesInspector::Publish()
{
    // The off-screen area is a little larger than the 2000 by 2000 pixels that can be requested.
    GrOffScreenAlloc(0, 2050, 2050);
    selectgrdevice(0);
    int w = 600, h = 600;
    if (getsavegrwinareadata(200, 2000, 200, 2000, &w, &h, nullptr)) {
        // PaintCurves and PrepareXPosition read the member width, so it is borrowed for the
        // picture. Width and x positions must both be restored, or the window would paint and pick
        // with the picture's columns.
        const int keptwidth = width;
        width = w;
        PrepareXPosition();
        selectgrdevice(0);
        PaintCurves(0, h, 0);
        savegrwinarea(0, 0, 0, w, h);
        width = keptwidth;
        PrepareXPosition();
    }
    GrOffScreenFree(0);
    SelectGrDevice();
}

// Returns true when the selection changed and the curves need painting. A gene curve is tried
// first, then an experiment line; a press that picks nothing new clears the experiment, and the
// next such press clears the gene.
bool CurvesInspector::PickAt(int x, int y)
{
    const int w = width, h = height;
    if (!(0 < x && x < w && 25 < y && y < h - 55))
        return false;
    if (8 < x && x < w - 8 && 30 < y && y < h - 60) {
        // These margins repeat those of PaintCurves(25, height - 55), which insets by 5 on both
        // sides. If they differed, presses would miss the visible curves.
        const float t = 30.0f, H = float(h - 60 - 30);
        const float m = originalshown ? orgmin : normmin, M = originalshown ? orgmax : normmax;
        for (int i = 0; i < count; ++i) {
            if (!CheckOneProfile(10, 30, w - 10, h - 60, Series(i), m, M, t, H, x, y))
                continue;
            // With normalised values, a hit on the gene already picked continues the search. Where
            // curves 2 and 5 cross, repeated presses therefore alternate between them.
            if (i != pickedgene) {
                pickedgene = i;
                return true;
            }
            if (originalshown)
                break;
        }
        const int n = int(nbrmeasures);
        for (int j = 0; j < n; ++j)
            if (std::fabs(xpos[size_t(j)] - float(x)) <= 3.0f && j != pickedexp) {
                pickedexp = j;
                return true;
            }
    }
    if (pickedexp >= 0) {
        pickedexp = -1;
        return true;
    }
    if (pickedgene >= 0) {
        pickedgene = -1;
        return true;
    }
    return false;
}

void CurvesInspector::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (helpbutton.ProcessClick(x, y)) {
        helpbutton.Paint();
        if (showhelp)
            showhelp("Interface/InterProfileInsp.htm");
    } else if (publishbutton.ProcessClick(x, y)) {
        publishbutton.Paint();
        // Publish switches to another drawing device, so the window's drawing bracket is closed
        // around it.
        EndDraw();
        Publish();
        BeginDraw();
    } else if (profilesbox.ProcessClick(x, y) || minmaxbox.ProcessClick(x, y) || averagebox.ProcessClick(x, y) ||
               keptbox.ProcessClick(x, y)) {
        // The curves fill only their own panel, so the title and the buttons need no repaint.
        PaintCurves(25, height - 55, 0);
        for (BHCheckBox* c : {&averagebox, &keptbox, &minmaxbox, &profilesbox})
            c->Paint();
    } else if (originalbox.ProcessClick(x, y)) {
        // The copy must change before painting, since it selects both the values and their scale.
        originalshown = originalbox.state;
        originalbox.Paint();
        PaintCurves(25, height - 55, 0);
    } else if (keepbutton.ProcessClick(x, y)) {
        keepbutton.style = ButtonStyle::disabled;
        keptbox.enabled = 1;
        // Both value sets are stored, so the kept cluster can follow the original-data box later.
        // The full repaint is needed because the title can show the kept name.
        if (clusterprefs* p = clusterpreferences())
            p->SetKeptCluster(orgmins.data(), orgavg.data(), orgmaxs.data(), normmins.data(), normavg.data(),
                              normmaxs.data(), int(nbrmeasures), caption);
        PaintAll(0);
    } else if (ButtonPressed(closebutton, x, y)) {
        ApplyChanges(0);
        CloseDialog(0);
        return;
    } else if (PickAt(x, y)) {
        PaintCurves(25, height - 55, 0);
    }
    EndDraw();
    Repaint();
}

void CurvesInspector::KeyDown(char key, int, int, int)
{
    if (key == KEYRETURN) {
        ApplyChanges(0);
        CloseDialog(0);
    }
}

const char* CurvesInspector::MouseHint(int x, int y)
{
    // The publish button is left out; it was built with a null hint.
    if (const char* h = ButtonHint({&keepbutton, &closebutton, &helpbutton}, x, y))
        return h;
    for (BHCheckBox* c : {&originalbox, &averagebox, &keptbox, &minmaxbox, &profilesbox})
        if (const char* h = c->ProcessHint(x, y))
            return h;
    return nullptr;
}

void keptprofilesize(int& w, int& h)
{
    const clusterprefs* p = clusterpreferences();
    // Without preferences the window opens at 600 by 400.
    w = p ? p->profinsizex : 600;
    h = p ? p->profinsizey : 400;
}

void inspectprofiles(const char* title, const uint32_t* genes, uint32_t n, const char* name)
{
    int w, h;
    keptprofilesize(w, h);
    // The dialog is opened through the view hook, so callers do not depend on the class.
    viewhooks().CurvesInspector(title, w, h, genes, n, name);
}

void viewsimilarcurves(const std::vector<uint32_t>& genes, const char* text)
{
    // An empty list passes a count of 0, with a pointer that may be null.
    inspectprofiles("View similar profiles", genes.data(), uint32_t(genes.size()), text);
}
