// The tool bar of the cluster window: its left block, the second row of the
// scatter modes, presses, drags, wheel turns and hints.
#include "views/graphheader.h"

#include "engine/callbacks.h"
#include "engine/report.h"
#include "engine/typednumber.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/distance/sortkeys.h"
#include "model/instance/chipinstance.h"
#include "model/instance/pca.h"
#include "model/project/ksgproject.h"
#include "views/clusterframe.h"
#include "views/clusterwindow.h"
#include "views/drawhelp.h"
#include "views/panehooks.h"
#include "views/solutionview.h"
#include "views/viewhooks.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Paints the tool bar and turns presses, drags and wheel turns into changes of the solution's
// chipinstance, followed by a redraw. The instance holds the settings; the buttons are only
// restyled from it by PaintHeaderFrame and PaintHeaderFrame2. HandleClick serves the parts common
// to the modes and passes the rest to heatclick or scatterclick. The mode member mirrors the
// instance's mode2d for calls that only look at layout, such as OkDrag and ProcessHint, and has to
// be set before Prepare3DButtons.
constexpr unsigned kRowColours[3] = {0x007F00, 0x7F0000, 0x00007F};
// The labels are indexed by simplepoints, 0 to 5, while the dialog's list below starts at
// simplepoints 1. Entry 0, "3D points", therefore belongs to the label "3D" at index 1.
const char* const kPointModeLabels[6] = {"Crt", "3D", "Flt", "Dn", "Dl", "Dv"};
const char* const kPointModes[5] = {"3D points", "Flat points", "Density points", "Light density points",
                                    "Very light density points"};
// Indexed by translucent3D directly, without an offset.
const char* const kHullModes[4] = {"Non-translucent", "Translucent", "Light Translucent",
                                   "Very Light Translucent"};

bool hasclusters(const chipindi* indi) { return indi && indi->nbrgroups > 0; }

// The axis name of entry i: a PCA axis with its share of the total eigenvalue,
// else the experiment's name.
std::string axisname(int i, bool pcaaxes)
{
    if (pcaaxes) {
        // Eigenvalues 6, 3 and 1 give axis 0 the text "PCA 0 [ 60.0 % ]". Without eigenvalues, or
        // with a total of 0, the share stays 0 and nothing is divided.
        double total = 0.0, share = 0.0;
        if (eigres) {
            for (uint32_t j = 0; j < nbrmeasures; ++j)
                total += eigres[j].value;
            if (i >= 0 && uint32_t(i) < nbrmeasures && total != 0.0)
                share = eigres[i].value / total;
        }
        return kv_format("PCA %d [ %.1f %% ]", i, 100.0 * share);
    }
    // An index out of range or a missing name yields an empty label.
    if (i >= 0 && uint32_t(i) < nbrmeasures && attribname[i])
        return attribname[i];
    return std::string();
}

// Returns a pointer into the instance, so that stepaxis can write through it. A row other than 0
// or 1 means the Z axis.
int16_t* axisfield(chipinstance& ci, int row)
{
    return row == 0 ? &ci.selectx : row == 1 ? &ci.selecty : &ci.selectz;
}

}  // namespace

GraphHeader::GraphHeader(int w)
    : width(w),
      listbar(235, 90, w - 4, 106, 0),
      modebuttons{{5, 5, 70, 16, ButtonStyle::normal, "Switch to heat mode\n(press '1')", "Heat Mode"},
                  {80, 5, 70, 16, ButtonStyle::normal, "Switch to 2D\n(press '2')", " 2D Mode"},
                  {155, 5, 70, 16, ButtonStyle::normal, "Switch to 3D\n(press '3')", " 3D Mode"}},
      scaling{{50, 68, 55, 16, ButtonStyle::normal, "Scale graph with maxima in dataset", "Norm"},
              {110, 68, 55, 16, ButtonStyle::normal, "Scale graph with maxima in cluster", "Full"},
              {170, 68, 55, 16, ButtonStyle::normal, "Scale graph with specified value", "Choose"}},
      options{{50, 90, 55, 16, ButtonStyle::normal, "Show a min max graph\ninstead of all curves", "Min/Max"},
              {110, 90, 55, 16, ButtonStyle::normal, "Color profiles by fit within cluster", "Fit Color"},
              {170, 90, 55, 16, ButtonStyle::normal, "Show all clusters in the activites window", "Clusters"}},
      rowheight(100, 45, 125, 16, 1.0f, 25.0f, 3.0f, nullptr),
      zoom(80, 24, 145, 16, 120.0f, 3600.0f, 360.0f, nullptr),
      previous{{50, 47, 20, 16, ButtonStyle::normal, "Select previous axis", 0, kRowColours[0]},
               {50, 69, 20, 16, ButtonStyle::normal, "Select previous axis", 0, kRowColours[1]},
               {50, 91, 20, 16, ButtonStyle::normal, "Select previous axis", 0, kRowColours[2]}},
      axis{{75, 47, 125, 16, ButtonStyle::normal, "Select axis", " "},
           {75, 69, 125, 16, ButtonStyle::normal, "Select axis", " "},
           {75, 91, 125, 16, ButtonStyle::normal, "Select axis", " "}},
      next{{205, 47, 20, 16, ButtonStyle::normal, "Select next axis", 1, kRowColours[0]},
           {205, 69, 20, 16, ButtonStyle::normal, "Select next axis", 1, kRowColours[1]},
           {205, 91, 20, 16, ButtonStyle::normal, "Select next axis", 1, kRowColours[2]}},
      pca(145, 112, 16, 16, 0, "Use PCA axes / experiment axes\n(press 'C')", "PCA axes"),
      bestview(5, 114, 60, 16, ButtonStyle::normal, "Best point of view", "Best View"),
      fitcolor2(75, 114, 60, 16, ButtonStyle::normal, "Color profiles by fit within cluster", "Fit Color"),
      unassigned(225, 112, 16, 16, 0, "Show/hide unassigned genes\n(press 'U')", "Unclass'd"),
      scatter{{0, 114, 10, 16, ButtonStyle::normal, "Show/hide points\n(press 'P')", "Points"},
              {0, 114, 25, 16, ButtonStyle::normal, "Select point display mode\n(press 'M')", "3D"},
              {0, 114, 10, 16, ButtonStyle::normal, "Show/hide hulls\n(press 'H')", "Hulls"},
              {0, 114, 20, 16, ButtonStyle::normal, "Use translucent hulls\n(press 'T')\nPress 'E' for edges", " T"},
              {0, 114, 10, 16, ButtonStyle::normal, "Show/hide centers and cluster names\n(press 'N')", "Names"},
              {0, 114, 10, 16, ButtonStyle::normal, "Show/hide variances\n(press 'V')", "Variances"},
              {0, 114, 10, 16, ButtonStyle::normal, "Show/hide lines\n(press 'L')", "Lines"}},
      showbox(5, 5, 16, 16, 0, "Show/hide clusters", nullptr)
{
    rowheight.step = 1.0f;
    rowheight.boxshown = 0;
    zoom.boxshown = 0;
    // The Z row and the lines exist in the 3-D view only.
    previous[2].visible = axis[2].visible = next[2].visible = 0;
    scatter[LINES].visible = 0;
    // The scatter buttons are built at x = 0 with provisional widths; this call gives them their
    // real places.
    Prepare3DButtons(nullptr);
}

// ---------------------------------------------------------------- redisplays

void GraphHeader::profileredisplay(chipindi* indi)
{
    views::displayprofilesinmain(*indi, 0, GetHeight(), 0);
    repaint();
}

// Does not call repaint itself, unlike the two other redisplays; HandWheelDelta, for one, does so
// afterwards.
void GraphHeader::heatredisplay(chipindi* indi, char fast)
{
    views::displayheatmap(*indi, 0, GetHeight(), fast);
}

void GraphHeader::sceneredisplay(chipindi* indi)
{
    PaintScene(indi, 0);
    repaint();
}

// Any mode but 2-D is drawn as 3-D here, so callers must not use it in heat mode. It leaves the
// repaint to sceneredisplay or to the caller.
void GraphHeader::PaintScene(chipindi* indi, char fast)
{
    chipinstance* ci = indi ? indi->chipinst() : nullptr;
    if (!ci)
        return;
    if (ci->mode2d == DISPLAY2D)
        viewhooks().Display2D(indi, ci->selectx, ci->selecty, fast);
    else
        viewhooks().Display3D(indi, ci->selectx, ci->selecty, ci->selectz, fast);
}

// The heat map's content: a 26-pixel band per cluster (and the unassigned
// genes when there are any) and one row per gene.
void GraphHeader::setheatcontent(chipindi* indi)
{
    chipinstance* ci = indi->chipinst();
    if (!scrollbarleft || !ci)
        return;
    const int blocks = int(indi->nbrgroups) + (indi->phantom().grpsize ? 1 : 0);
    // Four clusters plus unassigned genes, 200 genes and a row height of 3 give 5 * 26 + 200 * 3 +
    // 10 = 740 pixels.
    scrollbarleft->SetViewSize(blocks * 26 + int(indi->nbrobj) * ci->heatrowheight + 10);
}

// An unchanged height returns early, which spares a redraw for drag steps within the same whole
// number. The new height is stored first because both the scroll content and the map are computed
// from it.
void GraphHeader::setrowheight(chipindi* indi, int h, char fast)
{
    chipinstance* ci = indi->chipinst();
    if (!ci || h == ci->heatrowheight)
        return;
    // Stored in one byte, so heights must stay within 0 to 255.
    ci->heatrowheight = static_cast<unsigned char>(h);
    setheatcontent(indi);
    heatredisplay(indi, fast);
}

// ---------------------------------------------------------------- painting

void GraphHeader::PaintAll(chipindi* indi)
{
    PaintHeaderFrame(indi);
    PaintTable(indi, 0);
}

void GraphHeader::PaintHeaderFrame(chipindi* indi)
{
    chipinstance* ci = indi ? indi->chipinst() : nullptr;
    if (!ci)
        return;
    rowheight.value = float(ci->heatrowheight);
    MyDrawPlacard(0, 0, 230, 110, 0);
    // Styles are reset before the current choice is marked, or the previous choice would stay
    // highlighted as well.
    for (int i = 0; i < 3; ++i)
        scaling[i].style = modebuttons[i].style = ButtonStyle::normal;
    // The mode is used as an index into the buttons, hence the range test.
    if (ci->mode2d >= DISPLAYHEAT && ci->mode2d <= DISPLAY3D)
        modebuttons[int(ci->mode2d)].style = ButtonStyle::chosen;
    mode = ci->mode2d;
    const bool clusters = hasclusters(indi);
    setcolor(0);
    if (ci->mode2d == DISPLAYHEAT) {
        if (ci->biggraphmode >= SCALENORM && ci->biggraphmode <= SCALEUSER)
            scaling[ci->biggraphmode - SCALENORM].style = ButtonStyle::chosen;
        // While all clusters are listed, the two options for a single cluster's profile graph do
        // not apply.
        if (ci->listisup) {
            options[0].style = options[1].style = ButtonStyle::disabled;
        } else {
            // Min/Max is the opposite of drawing all curves, so the button lights up when
            // drawallgenes is off. Colouring by fit needs the single curves and at least one
            // cluster.
            options[0].style = optionstyle(!ci->drawallgenes);
            options[1].style =
                ci->drawallgenes && clusters ? optionstyle(ci->showvalactivities) : ButtonStyle::disabled;
        }
        options[2].style = !clusters ? ButtonStyle::disabled : optionstyle(ci->listisup);
        for (BHButton* b : {&modebuttons[0], &modebuttons[1], &modebuttons[2], &scaling[0], &scaling[1], &scaling[2],
                            &options[0], &options[1], &options[2]})
            b->Paint();
        const double c = ci->heatmaxvalue;
        setcolor(0);
        const std::string low = kv_format("Contrast %7.1g", -c), high = kv_format("%.1g", c);
        views::drawbold(5, 28, low.c_str());
        // Drawn twice, one pixel apart, for a bold look.
        views::drawtext(191, 28, high.c_str());
        views::drawtext(190, 28, high.c_str());
        DrawHeatMapColors();
        setcolor(0);
        views::drawbold(5, 49, "Heat Map size y");
        rowheight.PaintBody();
        setcolor(0);
        views::drawbold(5, 71, "Y axis");
        views::drawbold(5, 93, "Others");
        return;
    }
    const int rows = ci->mode2d == DISPLAY3D ? 3 : 2;
    // Labels are refreshed for all three rows, though in 2-D only the first two are painted.
    for (int r = 0; r < 3; ++r)
        axis[r].label = axisname(*axisfield(*ci, r), ci->showpca != 0);
    for (BHButton& b : modebuttons)
        b.Paint();
    PaintHeaderFrame2(indi);
    setcolor(0);
    if (ci->mode2d == DISPLAY3D) {
        zoom.PaintBody();
        setcolor(0);
        views::drawbold(5, 28, "Zoom Value");
    }
    // An array rather than a pointer to a literal, because the loop steps the first letter from X
    // to Y to Z in place.
    char caption[] = "X Axis";
    for (int r = 0; r < rows; ++r) {
        setcolor(0);
        // Rows lie 22 pixels apart, which puts the captions at 50, 72 and 94.
        views::drawbold(5, 50 + 22 * r, caption);
        ++caption[0];
    }
    for (int r = 0; r < rows; ++r) {
        previous[r].Paint();
        axis[r].Paint();
        next[r].Paint();
    }
}

// Copies the instance's flags into the controls of the second row and paints them. It is called
// alone after toggles that leave the left block unchanged.
void GraphHeader::PaintHeaderFrame2(chipindi* indi)
{
    chipinstance* ci = indi ? indi->chipinst() : nullptr;
    if (!ci)
        return;
    MyDrawPlacard(0, 110, width, 132, 0);
    pca.state = char(ci->showpca ? 1 : 0);
    pca.Paint();
    bestview.Paint();
    unassigned.state = char(ci->showunass ? 1 : 0);
    unassigned.Paint();
    const bool schemeon = schemehooks().IsOn();
    // A colouring scheme takes the place of colouring by fit, so the button is disabled while one
    // is on.
    fitcolor2.style = !hasclusters(indi) || schemeon ? ButtonStyle::disabled : optionstyle(ci->showvalactivities);
    fitcolor2.Paint();
    if (hasclusters(indi)) {
        scatter[POINTS].style = optionstyle(ci->showpoints);
        scatter[HULLS].style = optionstyle(ci->showhulls);
        scatter[NAMES].style = optionstyle(ci->showcenters);
        scatter[LINES].style = optionstyle(ci->showlines);
        // Opacity matters only while hulls are shown, and variances are not offered on PCA axes.
        scatter[TRANSLUCENCY].style = !ci->showhulls ? ButtonStyle::disabled : optionstyle(translucent3D);
        scatter[VARIANCES].style = ci->showpca ? ButtonStyle::disabled : optionstyle(ci->showvariances);
    } else {
        for (BHButton& b : scatter)
            b.style = ButtonStyle::disabled;
        // The point display mode still applies without clusters, so it is the one button enabled
        // again after the loop.
        scatter[POINTMODE].style = ButtonStyle::normal;
    }
    for (BHButton& b : scatter)
        b.Paint();
}

// Draws fifteen boxes between x = 100 and x = 185 and shifts the colours by idletick. At tick 2
// the first box shows colour 2 and the last one colour 1, as 16 % 15 wraps round.
void GraphHeader::DrawHeatMapColors()
{
    for (int i = 0; i < 15; ++i) {
        const unsigned c = genexpcolor[(i + idletick) % 15];
        views::framedbar(int(100 + 5.6666665f * float(i)), 26, int(100 + 5.6666665f * float(i + 1)), 40, c, c);
    }
    setcolor(0);
    setfillstyle(1, 0);
    bar(99, 25, 186, 41);
    bar3d(100, 26, 185, 40);
}

// Moves the colour strip on by one step. It does not look at the mode, and in 3-D the zoom slider
// occupies the same place, so it is meant for heat mode.
void GraphHeader::HeaderSpendTime()
{
    ++idletick;
    DrawHeatMapColors();
}

// ---------------------------------------------------------------- layout

void GraphHeader::ChangeMode(chipindi* indi, DisplayMode newmode)
{
    chipinstance* ci = indi ? indi->chipinst() : nullptr;
    if (!ci)
        return;
    mode = ci->mode2d;
    // Choosing the current mode again only repaints the header; the graph below is left alone.
    if (newmode == ci->mode2d) {
        PaintHeaderFrame(indi);
        repaint();
        return;
    }
    ci->mode2d = newmode;
    mode = newmode;
    // The scroll bar spans the space between header and footer along the right edge of the heat
    // map.
    if (newmode == DISPLAYHEAT && scrollbarleft)
        scrollbarleft->SetPosition(horzframepos - 16, GetHeight(), horzframepos, winsizeh - framefooterheight());
    // Depends on the mode member set above, since 2-D and 3-D divide the row differently.
    Prepare3DButtons(indi);
    const char z = newmode == DISPLAY3D ? 1 : 0;
    // The Z row and the lines button follow the two scatter modes. Heat mode leaves their
    // visibility as it is, as it does not paint them.
    if (newmode == DISPLAY2D || newmode == DISPLAY3D)
        previous[2].visible = axis[2].visible = next[2].visible = scatter[LINES].visible = z;
    graphdisplayrequest(indi, 0, 0);
}

// Divides the space right of x = 300 into four slots in 2-D, or five otherwise. With a width of
// 1100 in 3-D, s is 800 / 5 = 160: Points starts at 300 and is 128 wide, its mode button at 430,
// Hulls at 460, the opacity button at 595, then Names at 620, Variances at 780 and Lines at 940.
void GraphHeader::Prepare3DButtons(chipindi*)
{
    const int s = (width - 300) / (mode == DISPLAY2D ? 4 : 5);
    const struct {
        int x, w;
    } place[7] = {{300, s - 32}, {s + 270, 25}, {s + 300, s - 27}, {2 * s + 275, 20},
                  {2 * s + 300, s - 5}, {3 * s + 300, s - 5}, {4 * s + 300, s - 5}};
    for (int i = 0; i < 7; ++i)
        scatter[i].SetPositionAndSize(place[i].x, 114, place[i].w, 16);
    if (mode == DISPLAY3D)
        scatter[POINTMODE].visible = 1;
    scatter[LINES].visible = mode == DISPLAY3D ? 1 : 0;
}

// Takes a simplepoints value. Numbers outside 0 to 5 leave the label unchanged.
void GraphHeader::SetButtonMode(int pointmode)
{
    if (pointmode >= 0 && pointmode <= 5) {
        scatter[POINTMODE].label = kPointModeLabels[pointmode];
        scatter[POINTMODE].measured = 0;
    }
}

void GraphHeader::Resize(chipindi* indi, int w, int)
{
    width = w;
    listbar.SetPosition(235, 90, w - 4, 106);
    // Heat mode skips the scatter buttons; ChangeMode places them with the new width at the next
    // switch.
    if (mode == DISPLAY2D || mode == DISPLAY3D)
        Prepare3DButtons(indi);
}

// ---------------------------------------------------------------- presses

int GraphHeader::HandleClick(chipindi* indi, int x, int y)
{
    chipinstance* ci = indi ? indi->chipinst() : nullptr;
    if (!ci)
        return 0;
    if (listbar.ProcessMouseDown(x, y)) {
        PaintTable(indi, 0);
        HeaderRepaint(0);
        return 0;
    }
    if (CheckTable(indi, x, y))
        return 0;
    for (int i = 0; i < 3; ++i)
        if (modebuttons[i].ProcessClick(x, y)) {
            // The buttons stand in the order of the DisplayMode values, so the index is the mode.
            ChangeMode(indi, DisplayMode(i));
            return 0;
        }
    if (ci->mode2d == DISPLAYHEAT)
        heatclick(indi, x, y);
    else
        scatterclick(indi, x, y);
    return 0;
}

// Expects a solution with an instance, which HandleClick has checked.
void GraphHeader::heatclick(chipindi* indi, int x, int y)
{
    chipinstance* ci = indi->chipinst();
    if (incontrastbox(x, y)) {
        viewhooks().ChooseContrast("Change contrast value", 300, 150, indi, ci);
        return;
    }
    for (int i = 0; i < 2; ++i)
        if (scaling[i].ProcessClick(x, y)) {
            // The first two scaling buttons follow SCALENORM in order, the same offset that
            // PaintHeaderFrame uses to highlight them.
            ci->biggraphmode = static_cast<unsigned char>(SCALENORM + i);
            PaintHeaderFrame(indi);
            profileredisplay(indi);
            return;
        }
    if (scaling[2].ProcessClick(x, y)) {
        if (!indi->nbrobj)
            return;
        char answer[256];
        // chomaxvalue holds the reciprocal of the maximum. A stored 0.25 is offered as 4, and a
        // typed 5 is stored as 0.2.
        snprintf(answer, sizeof answer, "%s", shownfloat(1.0f / ci->chomaxvalue, 2).c_str());
        // Cancelling keeps the previous scaling mode; the button is painted again to undo its
        // pressed look.
        if (!gettextcb("Vertical Max value:", answer, sizeof answer)) {
            scaling[2].Paint();
            repaint();
            return;
        }
        ci->biggraphmode = SCALEUSER;
        selectgrdevice(0);
        // An empty answer switches to the user scale with the value already stored.
        if (!answer[0]) {
            PaintHeaderFrame(indi);
            profileredisplay(indi);
            return;
        }
        double typed = 0;
        const float v = readtypednumber(answer, &typed) ? floatlimit(typed) : 0.0f;
        // Written as a negation so that NaN is refused too. Unreadable text counts as 0 and ends
        // here, with the scale falling back to SCALENORM.
        if (!(v > 0.0f)) {
            message(0, "Sorry, must be above 0.");
            ci->biggraphmode = SCALENORM;
        } else {
            ci->chomaxvalue = 1.0f / v;
        }
        views::displayprofilesinmain(*indi, 0, GetHeight(), 0);
        PaintHeaderFrame(indi);
        repaint();
        return;
    }
    if (options[0].ProcessClick(x, y)) {
        ci->drawallgenes = ci->drawallgenes ? 0 : 1;
    } else if (options[1].ProcessClick(x, y)) {
        ci->showvalactivities = ci->showvalactivities ? 0 : 1;
        // The two flags are kept equal, here and in scatterclick.
        ci->colorbyvalue = ci->showvalactivities;
    } else if (options[2].ProcessClick(x, y)) {
        ci->listisup = ci->listisup ? 0 : 1;
    } else {
        // Nothing was hit, so the repaint below is skipped.
        return;
    }
    PaintHeaderFrame(indi);
    profileredisplay(indi);
}

// Moves one axis on and wraps at both ends: with 8 measures, 7 plus 1 becomes 0 and 0 minus 1
// becomes 7. Without measures the axis settles on 0. The hulls are reset because they were made
// for the old axes.
void GraphHeader::stepaxis(chipindi* indi, int row, int by)
{
    chipinstance* ci = indi->chipinst();
    resethull3D();
    int16_t* a = axisfield(*ci, row);
    const int last = nbrmeasures ? int(nbrmeasures) - 1 : 0;
    int v = *a + by;
    if (v < 0)
        v = last;
    else if (v > last)
        v = 0;
    *a = int16_t(v);
    PaintHeaderFrame(indi);
    sceneredisplay(indi);
}

void GraphHeader::axisdialog(chipindi* indi)
{
    chipinstance* ci = indi->chipinst();
    const bool pcaaxes = ci->showpca != 0;
    viewchoice c;
    c.title = "Choose graph axes";
    c.width = 600, c.height = 200;
    // The Z choice is filled in regardless of the mode, but its table is offered, and its result
    // taken, in 3-D only.
    c.tables = ci->mode2d == DISPLAY3D ? 3 : 2;
    for (uint32_t i = 0; i < nbrmeasures; ++i)
        c.entries.push_back(axisname(int(i), pcaaxes));
    c.selected[0] = ci->selectx, c.selected[1] = ci->selecty, c.selected[2] = ci->selectz;
    if (viewhooks().ChooseAxis(c)) {
        // A choice outside the measures, such as -1 for none, keeps the axis as it was.
        auto take = [](int16_t& field, int s) {
            if (s >= 0 && uint32_t(s) < nbrmeasures)
                field = int16_t(s);
        };
        take(ci->selectx, c.selected[0]);
        take(ci->selecty, c.selected[1]);
        if (ci->mode2d == DISPLAY3D)
            take(ci->selectz, c.selected[2]);
    }
    // Runs after a cancelled dialog as well, so the header and the scene are drawn afresh in
    // either case.
    resethull3D();
    selectgrdevice(0);
    PaintHeaderFrame(indi);
    sceneredisplay(indi);
}

// Returns true as soon as one control has taken the press, so at most one setting changes per
// press. Each branch stores its change in the instance or the globals before repainting, because
// the paint methods read it from there.
bool GraphHeader::scatterclick(chipindi* indi, int x, int y)
{
    chipinstance* ci = indi->chipinst();
    for (int r = 0; r < 3; ++r) {
        if (previous[r].ProcessClick(x, y)) {
            stepaxis(indi, r, -1);
            return true;
        }
        if (next[r].ProcessClick(x, y)) {
            stepaxis(indi, r, 1);
            return true;
        }
    }
    for (int r = 0; r < 3; ++r)
        if (axis[r].ProcessClick(x, y)) {
            axisdialog(indi);
            return true;
        }
    if (pca.ProcessClick(x, y)) {
        // The check box has already changed its own state in ProcessClick; the instance only
        // copies it.
        ci->showpca = static_cast<unsigned char>(pca.state);
        // Variances are switched off together with the move to PCA axes, in line with
        // PaintHeaderFrame2 disabling their button.
        if (ci->showpca)
            ci->showvariances = 0;
        viewhooks().BestPointOfView(indi, 0);
        PaintHeaderFrame(indi);
        sceneredisplay(indi);
        return true;
    }
    if (unassigned.ProcessClick(x, y)) {
        ci->showunass = static_cast<unsigned char>(unassigned.state);
        PaintHeaderFrame2(indi);
        sceneredisplay(indi);
        return true;
    }
    if (bestview.ProcessClick(x, y)) {
        viewhooks().BestPointOfView(indi, 1);
        PaintHeaderFrame(indi);
        sceneredisplay(indi);
        return true;
    }
    if (fitcolor2.ProcessClick(x, y)) {
        ci->showvalactivities = ci->showvalactivities ? 0 : 1;
        ci->colorbyvalue = ci->showvalactivities;
        PaintHeaderFrame2(indi);
        sceneredisplay(indi);
        return true;
    }
    auto toggle = [](unsigned char& v) { v = v ? 0 : 1; };
    int hit = -1;
    // Stops at the first button hit; hit stays -1 when there is none, and the switch then returns
    // false without a repaint.
    for (int i = 0; i < 7 && hit < 0; ++i)
        if (scatter[i].ProcessClick(x, y))
            hit = i;
    switch (hit) {
    case POINTS: toggle(ci->showpoints); break;
    case HULLS: toggle(ci->showhulls); break;
    case NAMES: toggle(ci->showcenters); break;
    case VARIANCES: toggle(ci->showvariances); break;
    case LINES: toggle(ci->showlines); break;
    case POINTMODE: {
        viewchoice c;
        c.title = "Display mode";
        c.width = c.minwidth = 300, c.height = c.minheight = 150;
        c.entries.assign(kPointModes, kPointModes + 5);
        // The list counts from 0 and simplepoints from 1: a stored 3 selects entry 2, "Density
        // points", and choosing entry 4 stores 5. A stored 0 gives -1, which is no entry of the
        // list.
        c.selected[0] = ci->simplepoints - 1;
        c.header = "Mode";
        c.text = "Choose the gene display mode";
        if (viewhooks().ChooseAxis(c) && c.selected[0] >= 0 && c.selected[0] <= 4) {
            ci->simplepoints = static_cast<unsigned char>(c.selected[0] + 1);
            SetButtonMode(c.selected[0] + 1);
        }
        break;
    }
    case TRANSLUCENCY: {
        viewchoice c;
        c.title = "Hull opacity";
        c.width = c.minwidth = 300, c.height = c.minheight = 150;
        c.entries.assign(kHullModes, kHullModes + 4);
        c.selected[0] = translucent3D;
        c.edges = char(drawhulledges);
        c.header = "Mode";
        c.text = "Select Hull Opacity";
        if (viewhooks().ChooseHullMode(c)) {
            // The edge setting is taken on confirmation even if no valid opacity entry was
            // selected.
            drawhulledges = static_cast<unsigned char>(c.edges ? 1 : 0);
            if (c.selected[0] >= 0 && c.selected[0] <= 3)
                translucent3D = static_cast<unsigned char>(c.selected[0]);
        }
        break;
    }
    default: return false;
    }
    PaintHeaderFrame2(indi);
    sceneredisplay(indi);
    return true;
}

// ---------------------------------------------------------------- drags and wheel

int GraphHeader::OkDrag(chipindi*, int x, int y)
{
    if (mode == DISPLAYHEAT && rowheight.OkDrag(x, y))
        return 1;
    if (mode == DISPLAY3D && zoom.OkDrag(x, y))
        return 1;
    return listbar.OkDrag(x, y) ? 1 : 0;
}

// Returns 1 for a slider, 2 for the list and 0 when no drag was handled. Redraws during the drag
// pass the fast flag; ProcessDrop repeats them without it.
int GraphHeader::ProcessDrag(chipindi* indi, int x0, int y0, int x, int y)
{
    chipinstance* ci = indi ? indi->chipinst() : nullptr;
    if (!ci)
        return 0;
    if (ci->mode2d == DISPLAYHEAT && rowheight.dragging) {
        // The header is repainted and 1 returned even if the value did not change, so the drag
        // stays with the slider.
        if (rowheight.ProcessDrag(x0, y0, x, y))
            setrowheight(indi, int(rowheight.value), 1);
        PaintHeaderFrame(indi);
        return 1;
    }
    if (ci->mode2d == DISPLAY3D && zoom.dragging) {
        if (zoom.ProcessDrag(x0, y0, x, y)) {
            zoom.PaintBody();
            ci->dscreen = zoom.value;
            PaintScene(indi, 1);
        }
        return 1;
    }
    if (listbar.dragging && listbar.ProcessDrag(x0, x)) {
        PaintTable(indi, 1);
        return 2;
    }
    return 0;
}

// Ends a drag with a full redraw of what was shown in fast form on the way.
int GraphHeader::ProcessDrop(chipindi* indi, int x0, int y0, int x, int y)
{
    chipinstance* ci = indi ? indi->chipinst() : nullptr;
    if (!ci)
        return 0;
    if (ci->mode2d == DISPLAYHEAT && rowheight.dragging && rowheight.ProcessDrop(x0, y0, x, y)) {
        // The height itself was stored during the drag; here the scroll content is brought into
        // line with it before the final drawing.
        setheatcontent(indi);
        heatredisplay(indi, 0);
        PaintHeaderFrame(indi);
        return 1;
    }
    if (ci->mode2d == DISPLAY3D && zoom.dragging && zoom.ProcessDrop(x0, y0, x, y)) {
        zoom.PaintBody();
        ci->dscreen = zoom.value;
        PaintScene(indi, 0);
        return 1;
    }
    if (listbar.dragging && listbar.ProcessDrop(x0, x)) {
        PaintTable(indi, 0);
        return 1;
    }
    return 0;
}

// Zooms in 3-D, and in heat mode changes the contrast or the row height depending on where the
// mouse is. The 2-D mode has nothing that reacts to the wheel.
void GraphHeader::HandWheelDelta(chipindi* indi, int x, int y, int delta)
{
    chipinstance* ci = indi ? indi->chipinst() : nullptr;
    if (!ci || ci->mode2d == DISPLAY2D)
        return;
    if (ci->mode2d == DISPLAY3D) {
        if (zoom.HandWheelDelta(x, y, delta)) {
            zoom.PaintBody();
            ci->dscreen = zoom.value;
            sceneredisplay(indi);
        }
        return;
    }
    if (incontrastbox(x, y)) {
        const double c = double(ci->heatmaxvalue);
        // One turn changes the contrast by a tenth: 2.0 becomes 1.8 for a delta below 1 and 2.2
        // otherwise. The floor of 0.3 below keeps the division by v away from zero.
        float v = float(delta < 1 ? 0.9 * c : 1.1 * c);
        if (v <= 0.3f)
            v = 0.3f;
        ci->heatmaxvalue = v;
        maxcolvalue = v;
        // Must change together with the contrast: a value of 2 gives 3.5.
        invmaxcolvalue = 7.0f / v;
        PaintHeaderFrame(indi);
        heatredisplay(indi, 0);
        if (treewin) {
            // The tree window shows the same colours and is repainted on its own device. Device 0
            // is selected again afterwards, or later drawing would go to the tree window.
            selectgrdevice(5);
            viewhooks().TreePaintHeat();
            repaint();
            selectgrdevice(0);
        }
        repaint();
    }
    if (rowheight.HandWheelDelta(x, y, delta)) {
        setrowheight(indi, int(rowheight.value), 0);
        PaintHeaderFrame(indi);
        repaint();
    }
}

// Looks only at controls of the current mode after the mode buttons. Heat mode returns early
// because the hidden axis buttons lie under its scaling and option buttons and would answer with
// their own hints.
const char* GraphHeader::ProcessHint(int x, int y)
{
    for (BHButton& b : modebuttons)
        if (const char* h = b.ProcessHint(x, y))
            return h;
    if (mode == DISPLAYHEAT) {
        if (const char* h = ButtonHint({&scaling[0], &scaling[1], &scaling[2], &options[0], &options[1], &options[2]}, x, y))
            return h;
        if (rowheight.ProcessHintOk(x, y))
            return "Drag to change heat map size";
        if (incontrastbox(x, y))
            return "Heat map contrast\n(mouse wheel to adjust)";
        return nullptr;
    }
    for (int r = 0; r < 3; ++r)
        if (const char* h = previous[r].ProcessHint(x, y))
            return h;
    for (int r = 0; r < 3; ++r)
        if (const char* h = axis[r].ProcessHint(x, y))
            return h;
    for (int r = 0; r < 3; ++r)
        if (const char* h = next[r].ProcessHint(x, y))
            return h;
    if (const char* h = ButtonHint({&bestview, &fitcolor2}, x, y))
        return h;
    if (const char* h = unassigned.ProcessHint(x, y))
        return h;
    if (const char* h = pca.ProcessHint(x, y))
        return h;
    for (BHButton& b : scatter)
        if (const char* h = b.ProcessHint(x, y))
            return h;
    return nullptr;
}

// Brings the tool bar into line with a loaded project: the visibility of the Z row and the button
// layout follow the header's mode, and the point mode label follows the instance. An instance of
// another type leaves the label as it was.
void afterprojectload()
{
    if (!gheader)
        return;
    const DisplayMode m = gheader->mode;
    gheader->previous[2].visible = gheader->axis[2].visible = gheader->next[2].visible = m == DISPLAY3D ? 1 : 0;
    gheader->Prepare3DButtons(nullptr);
    if (currentinstance)
        if (auto* ci = dynamic_cast<chipinstance*>(currentinstance))
            gheader->SetButtonMode(ci->simplepoints);
}

