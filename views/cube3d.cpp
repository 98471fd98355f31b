/*
 * Draws the reference frame of the 3-D views from two constant tables, one for the walls and one
 * for the axes. drawcubewalls picks walls by the depth of their centre, draws their grids and
 * arrowheads, and returns a mask of the axes that those walls border. A caller can test that mask
 * with cubeaxisenable, draw an axis with drawcubeaxis and use the returned tip position. Grid
 * lines go through the renderer, while arrowheads are projected here and filled as flat triangles.
 */
#include "views/cube3d.h"

#include "graphics/primitives.h"
#include "graphics/render3d.h"
#include "views/scatter.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t kAlongX = 0xB0D0B0, kAlongY = 0xD0B0B0, kAlongZ = 0xB0B0D0;
constexpr int kEnableZ = views::kCubeEnableZ, kEnableY = views::kCubeEnableY, kEnableX = views::kCubeEnableX;

struct arrowhead {
    uint32_t colour;
    float p[3][3];  // apex, two base points
};

// The six faces of the cube: the fixed axis and its value, two arrowheads
// (their fixed coordinate replaced by the face's), the axes the face enables.
struct wall {
    int axis;
    float value;
    arrowhead a1, a2;
    int enables;
};

// Only the walls x = -300, y = -300 and z = 500 enable axes: they meet in the corner where the
// axes start. An axis borders two of them, so either one enables it; the Z axis, for instance,
// lies in both x = -300 and y = -300.
const wall kWalls[6] = {
    {0, 300, {kAlongZ, {{300, 0, 900}, {300, 10, 850}, {300, -10, 850}}},
     {kAlongY, {{300, 100, 800}, {300, 50, 810}, {300, 50, 790}}}, 0},
    {0, -300, {kAlongZ, {{300, 0, 900}, {300, 10, 850}, {300, -10, 850}}},
     {kAlongY, {{300, 100, 800}, {300, 50, 810}, {300, 50, 790}}}, kEnableZ | kEnableY},
    {1, -300, {kAlongZ, {{0, -300, 900}, {-10, -300, 850}, {10, -300, 850}}},
     {kAlongX, {{100, -300, 800}, {50, -300, 810}, {50, -300, 790}}}, kEnableZ | kEnableX},
    {1, 300, {kAlongZ, {{0, -300, 900}, {-10, -300, 850}, {10, -300, 850}}},
     {kAlongX, {{100, -300, 800}, {50, -300, 810}, {50, -300, 790}}}, 0},
    {2, 500, {kAlongX, {{100, 0, 500}, {50, 10, 500}, {50, -10, 500}}},
     {kAlongY, {{0, 100, 500}, {10, 50, 500}, {-10, 50, 500}}}, kEnableY | kEnableX},
    {2, 1100, {kAlongX, {{100, 0, 500}, {50, 10, 500}, {50, -10, 500}}},
     {kAlongY, {{0, 100, 500}, {10, 50, 500}, {-10, 50, 500}}}, 0},
};

struct axisline {
    uint32_t colour;
    float apex[3];
    float base[4][3];
    int enable;
};

// z, y, x: their colours, edges from the corner (-300, -300, 500) and arrowheads.
const axisline kAxes[3] = {
    {0x00007F, {-300, -300, 1100}, {{-300, -310, 1050}, {-300, -290, 1050}, {-310, -300, 1050}, {-290, -300, 1050}},
     kEnableZ},
    {0x7F0000, {-300, 300, 500}, {{-310, 250, 500}, {-290, 250, 500}, {-300, 250, 510}, {-300, 250, 490}}, kEnableY},
    {0x007F00, {300, -300, 500}, {{250, -300, 510}, {250, -300, 490}, {250, -310, 500}, {250, -290, 500}}, kEnableX},
};

// Three edges and a filled triangle in the colour.
void arrow(Render3D& r, int yoff, const float (*p)[3], const float* apex, uint32_t colour)
{
    int xs[3], ys[3];
    views::scatterproject(r, apex[0], apex[1], apex[2], yoff, &xs[0], &ys[0]);
    for (int k = 0; k < 2; ++k)
        views::scatterproject(r, p[k][0], p[k][1], p[k][2], yoff, &xs[k + 1], &ys[k + 1]);
    setcolor(colour);
    setfillstyle(0, colour);
    // The polygon takes short coordinates and the lines take ints, so only the polygon's corners
    // are clamped.
    const short sx[3] = {shortclamped(xs[0]), shortclamped(xs[1]), shortclamped(xs[2])};
    const short sy[3] = {shortclamped(ys[0]), shortclamped(ys[1]), shortclamped(ys[2])};
    polygon(sx, sy, 3);
    line(xs[0], ys[0], xs[1], ys[1]);
    line(xs[1], ys[1], xs[2], ys[2]);
    line(xs[2], ys[2], xs[0], ys[0]);
}

void drawwall(Render3D& r, int yoff, const wall& w)
{
    // a and b are the two axes lying in the wall: 1 and 2 for an x wall, 0 and 2 for a y wall, 0
    // and 1 for a z wall.
    const int a = w.axis == 0 ? 1 : 0, b = w.axis == 2 ? 1 : 2;
    auto range = [](int axis, int k) { return axis == 2 ? 500.0f + 100.0f * float(k) : -300.0f + 100.0f * float(k); };
    auto colourof = [](int axis) { return axis == 0 ? kAlongX : axis == 1 ? kAlongY : kAlongZ; };
    for (int fam = 0; fam < 2; ++fam) {
        const int along = fam == 0 ? a : b, across = fam == 0 ? b : a;
        setcolor(colourof(along));
        for (int k = 0; k < 7; ++k) {
            float p1[3], p2[3];
            p1[w.axis] = p2[w.axis] = w.value;
            p1[across] = p2[across] = range(across, k);
            p1[along] = range(along, 0);
            p2[along] = range(along, 6);
            r.DrawOneLine3D(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], short(yoff), 0, 0);
        }
    }
    for (const arrowhead* h : {&w.a1, &w.a2}) {
        // The table is constant and may list another value for the fixed coordinate, so a copy is
        // moved onto this wall.
        float p[3][3];
        memcpy(p, h->p, sizeof p);
        for (auto& q : p)
            q[w.axis] = w.value;
        arrow(r, yoff, &p[1], p[0], h->colour);
    }
}

}  // namespace

int views::drawcubewalls(Render3D& r, int yoff)
{
    int enabled = 0;
    for (const wall& w : kWalls) {
        float c[3] = {0.0f, 0.0f, 800.0f};
        c[w.axis] = w.value;
        // The limit is 50 short of the centre depth 800, so a wall whose centre comes out at 800
        // is still drawn. Two opposite walls near that depth can therefore both appear.
        if (r.GetZValue(c[0], c[1], c[2]) > 750.0f) {
            drawwall(r, yoff, w);
            enabled |= w.enables;
        }
    }
    return enabled;
}

void views::drawcubeaxis(Render3D& r, int yoff, int k, int* tx, int* ty)
{
    const axisline& a = kAxes[k];
    r.DrawOneLine3D(-300.0f, -300.0f, 500.0f, a.apex[0], a.apex[1], a.apex[2], short(yoff), 1, a.colour);
    // The two triangles share the apex but lie in perpendicular planes, so one stays visible when
    // the other is seen edge-on.
    arrow(r, yoff, &a.base[0], a.apex, a.colour);
    arrow(r, yoff, &a.base[2], a.apex, a.colour);
    views::scatterproject(r, a.apex[0], a.apex[1], a.apex[2], yoff, tx, ty);
}

// k must be 0 to 2; it indexes the table unchecked.
int views::cubeaxisenable(int k) { return kAxes[k].enable; }
unsigned views::cubeaxiscolour(int k) { return kAxes[k].colour; }
