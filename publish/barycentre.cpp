/*
 * Places the experiments on a unit circle and each gene at a weighted mean of those points, then
 * draws them as small squares in a dialog. CreateGraphFromIndi has to run before the dialog is
 * shown, since painting only reads the two point lists it fills. The points stay in circle units;
 * scale and window size are applied while drawing, so a key press or a resize repaints without
 * computing the points again.
 */
#include "publish/barycentre.h"

#include "engine/callbacks.h"
#include "engine/keys.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/distance/chipinfo.h"

#include <cmath>

BaryGraph::BaryGraph(const char* title, int w, int h)
    : GADialogWindow(title, w, h),
      closebutton(w - 60, h - 24, 50, 16, ButtonStyle::normal, "Close the dialog (ESC)", "Close")
{
    SetCanResize(1);
    SetMinSize(200, 200);
}

int BaryGraph::CreateGraphFromIndi(chipindi* solution)
{
    const uint32_t n = nbrmeasures;
    experiments.assign(n, point{});
    // The angle accumulates in single precision, step by step.
    const float step = float(2.0 * M_PI) / float(n ? n : 1);
    float angle = 0.0f;
    // With 4 experiments the step is a quarter turn, and the points fall close to (1, 0), (0, 1),
    // (-1, 0) and (0, -1).
    for (uint32_t i = 0; i < n; ++i, angle += step)
        experiments[i] = {std::cos(angle), std::sin(angle), 0x0000FFu, 0};
    genes.clear();
    if (!solution)
        return 0;
    genes.reserve(solution->nbrobj);
    auto add = [&](const group& g, const chipinfo* info) {
        if (info && !info->visible) {
            for (uint32_t k = 0; k < g.grpsize; ++k)
                genes.push_back({0.0f, 0.0f, 0xFFFFFFu, 0});
            return;
        }
        // Clusters of several genes cycle through the first 15 palette entries, so group numbers 1
        // and 16 share a colour. Single-gene clusters all take entry 15.
        const uint32_t colour = !info ? 0x0000FFu : g.grpsize > 1 ? bgipalette[g.grpnumber % 15] : bgipalette[15];
        for (uint32_t k = 0; k < g.grpsize; ++k) {
            // Without draw data both loops below are skipped, sw stays 0 and the gene gets no
            // position.
            const float* v = solution->getdrawdata(g.slice[k]);
            float low = MISSINGVALUE;
            for (uint32_t e = 0; v && e < n; ++e)
                if (v[e] != MISSINGVALUE && v[e] < low)
                    low = v[e];
            // Values 1, 3, 1, 2 weigh 0, 2, 0, 1; on the four points above the sums are sx 0, sy 1
            // and sw 3, which puts the gene at about (0, 0.33). Missing values add to none of the
            // sums.
            double sx = 0, sy = 0, sw = 0;
            for (uint32_t e = 0; v && e < n; ++e)
                if (v[e] != MISSINGVALUE) {
                    const double wgt = double(v[e]) - double(low);
                    sx += wgt * experiments[e].x, sy += wgt * experiments[e].y, sw += wgt;
                }
            // A flat gene has no barycentre: its point stays not a number and is not drawn.
            const float nan = std::nanf("");
            genes.push_back({sw > 0 ? float(sx / sw) : nan, sw > 0 ? float(sy / sw) : nan, colour, uint8_t(!info)});
        }
    };
    for (uint32_t p = 0; p < solution->nbrgroups; ++p)
        add(solution->groupat(p), &solution->infoat(p));
    // The null info is what marks these genes as unassigned, which lets the u key hide them.
    if (solution->phantom().grpsize)
        add(solution->phantom(), nullptr);
    return 0;
}

void BaryGraph::DrawOnePoint(float x, float y, unsigned colour)
{
    // Centred in the window, so that + and - grow and shrink the graph about its middle.
    const float cx = x * scale + float(width) / 2.0f, cy = y * scale + float(height) / 2.0f;
    // Not a number, or beyond any window: no square (and no undefined conversion).
    if (!(std::fabs(cx) < 1e8f && std::fabs(cy) < 1e8f))
        return;
    // In a window 800 wide at scale 300, x = 1 gives cx 700 and a square from 697 to 703.
    const int x1 = int(cx - 3), y1 = int(cy - 3), x2 = int(cx + 3), y2 = int(cy + 3);
    if (translucent) {
        // The translucent fill leaves the frame to be drawn in the colour.
        setfillstyle(17, colour);
        bar(x1, y1, x2, y2);
        setcolor(colour);
        setfillstyle(0, colour);
        bar(x1, y1, x2, y1 + 1);
        bar(x1, y2 - 1, x2, y2);
        bar(x1, y1, x1 + 1, y2);
        bar(x2 - 1, y1, x2, y2);
    } else {
        setcolor(0x000000);
        setfillstyle(0, colour);
        bar(x1, y1, x2, y2);
    }
}

void BaryGraph::PaintGraph(char experimentsonly)
{
    MyDrawPlacard(0, 0, width, height, 0);
    outtextxyshaded(10, 10, "+,-,(u)nassigned,(t)ranslucent", 1);
    for (const point& p : experiments)
        DrawOnePoint(p.x, p.y, p.colour);
    if (!experimentsonly)
        for (const point& p : genes)
            if (showunassigned || !p.unassigned)
                DrawOnePoint(p.x, p.y, p.colour);
    // Painted last, so that no point covers the button.
    closebutton.Paint();
}

void BaryGraph::FormCreate()
{
    BeginDraw();
    PaintGraph(0);
    EndDraw();
}

void BaryGraph::Resize(int w, int h, char live)
{
    closebutton.SetPositionAndSize(w - 60, h - 24, 50, 16);
    BeginDraw();
    PaintGraph(live);
    EndDraw();
    Repaint();
}

void BaryGraph::KeyDown(char key, int, int, int)
{
    if (key == KEYRETURN) {
        CloseDialog(1);
        return;
    }
    if (key == '+')
        scale += 100.0f;
    else if (key == '-') {
        // From 300 in steps of 100 the scale stops at 100; it can't reach zero, where all points
        // would coincide, or turn negative and mirror the graph.
        if (scale > 100.0f)
            scale -= 100.0f;
    } else if (key == 'u')
        showunassigned = !showunassigned;
    else if (key == 't')
        translucent = !translucent;
    else
        return;
    BeginDraw();
    PaintGraph(0);
    EndDraw();
    Repaint();
}

const char* BaryGraph::MouseHint(int x, int y) { return closebutton.ProcessHint(x, y); }

void BaryGraph::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (ButtonPressed(closebutton, x, y)) {
        CloseDialog(0);
        return;
    }
    EndDraw();
}

void openbarycentregraph(chipindi* solution)
{
    if (!solution)
        return;
    BaryGraph graph("Barycenter graph", 800, 800);
    graph.CreateGraphFromIndi(solution);
    graph.ShowDialog();
}
