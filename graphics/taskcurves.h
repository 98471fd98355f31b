// A strip-chart panel of the genetic algorithm's run: one value per curve is
// appended each generation (at most 1,024 generations), and the panel shows
// the newest ones as curves over a scrolling grid, a column of level meters
// for the last shown generation, a value label and a title bar. A horizontal
// drag scrolls back through the stored generations.
#pragma once

#include <cstdint>
#include <memory>

class TaskCurves {
public:
    static constexpr int32_t GENERATIONS = 1024;

    // curves 1 to 3; a fixed maximum starts the shared scale at 200 and cuts
    // values above it; perCurveScales gives every curve its own scale.
    TaskCurves(int curves, int w, int h, int device, int x, int y, int colour, const char* title, char fixedMaximum,
               char fixedMinimum, const char* unit, char perCurveScales);
    TaskCurves(const TaskCurves&) = delete;
    TaskCurves& operator=(const TaskCurves&) = delete;

    // One generation: one value per curve, in curve order (a fixed maximum
    // lowers them in place). Ignored once 1,024 are stored.
    void AddOneValue(float* values);
    // The whole panel; frameOnly: the title bar, the panels and the unlit meters only.
    void PaintAllCurves(char frameOnly);
    void DrawHeader();
    int OkDrag(int px, int py);
    // Scrolls by the drag from x0 to px (2 pixels a generation); does not paint.
    int ProcessDrag(int x0, int px);
    int ProcessDrop(int px, int py);
    // Shows generation a / b (another plot's first shown and curve count), at
    // most the newest stored.
    void SetBeginShow(int a, int b);
    void ResizeTo(int w, int h);
    // The layout follows at the next ResizeTo.
    void SetPosition(int px, int py)
    {
        x = px;
        y = py;
    }

    int32_t w, h, x, y;
    char label[256];
    char title[256];
    int32_t colour;
    float colwidth;
    int32_t metersleft, metersright, metersbottom, meterstop;
    int32_t curves;
    int32_t meterrows;
    // Per curve: meter background, its stripe, lit meter (curve and label), its stripe.
    uint32_t background[3], backstripe[3], lit[3], litstripe[3];
    float gridstep;
    int32_t scroll = 0;  // grows by 2 a generation: the grid's vertical lines move with the data
    std::unique_ptr<float[]> values;  // generation g, curve i at g * curves + i
    float plotheight;
    std::unique_ptr<float[]> scalemax, scalemin;  // entry 0 only with a shared scale
    char fixedmax, fixedmin;
    char unit[10];
    char percurve;
    int32_t side;  // min(h, 140)
    int32_t stored = 0;
    int32_t dragorigin = 0;
    char dragging = 0;
    int32_t device;
    int32_t firstshown = 0;  // just past the last shown generation

private:
    float& maxof(int i) { return scalemax[percurve ? i : 0]; }
    float& minof(int i) { return scalemin[percurve ? i : 0]; }
    // Row j of curve i's meter, full or as wide as its place in the wedge.
    void meterrow(int i, int j, bool full);
};
