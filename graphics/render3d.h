// Projection of a 3-D scene onto the current graphic device and the small
// glyphs drawn there: point markers, lines and spread ellipsoids.
//
// View coordinates: x to the right, y down, z away from the viewer, who sits
// at the origin. The callers' view cube spans x and y from -300 to 300 and z
// from 500 to 1100 around the depth centre 800; data kept in cube
// coordinates (0 to 600 on each axis) are drawn at (x - 300, y - 300,
// z - 300 + 800).
//
// The creator sets the viewing fields and the cosines and sines of the
// angles before each frame; nothing is cached between calls apart from the
// colour tables, which CalculateColors rebuilds after bgipalette changes.
#pragma once

#include "engine/callbacks.h"

#include <cstdint>

// A float truncated toward zero, held within ±2^30 (NaN gives 0): screen
// arithmetic near the viewer must not overflow an int.
int truncclamped(float v);
// A screen coordinate as the 16-bit vertices of the polygon fillers take it.
short shortclamped(int v);
// Each channel of a colour 0x00BBGGRR raised by `add`, capped at 255.
uint32_t lightercolour(uint32_t colour, unsigned add);

class Render3D {
public:
    Render3D();

    // Shades of bgipalette and the green-to-red ramp; again whenever the palette changes.
    void CalculateColors();

    // Rotations about the X and Y axes through the depth centre.
    void RotateX(float x, float y, float z, float* rx, float* ry, float* rz) const;
    void RotateY(float x, float y, float z, float* rx, float* ry, float* rz) const;
    // RotateX then RotateY: the turned point, not projected.
    void Get3DRealProject(float x, float y, float z, float* rx, float* ry, float* rz) const;
    // The turned depth, without the depth scale.
    float GetZValue(float x, float y, float z) const;
    // (turned depth + centerz) squared.
    float Get3DZValue(float x, float y, float z) const;
    void ChangeDepth(float delta) { focal += delta; }

    // The colour of marker colour c: bgipalette below 16, the ramp from 16 on (47 at most).
    uint32_t BaseColour(unsigned long c) const { return c < 16 ? bgipalette[c] : ramp[c > 47 ? 31 : c - 16]; }

    // The screen point of a view point, before truncation (yoffset not added).
    void ProjectF(float x, float y, float z, float* sx, float* sy) const;
    // The integer screen point every drawing uses, yoffset added.
    void Project(float x, float y, float z, int yoffset, int* sx, int* sy) const;

    // Marker `shape` in colour `color` (0-15 bgipalette, 16-47 the ramp;
    // larger values are taken as 47). Shapes 1 to 6 write the screen
    // position to *sx and *sy before drawing and return true; shape 0 (wire
    // octahedron in the pen colour), 7 and above, and a point at or behind
    // the viewer report nothing and return false. `level` 0-2 is the
    // translucency of the squares (shapes 5 and 6).
    bool DrawOnePoint3D(float x, float y, float z, unsigned long color, short yoffset, char shape, short* sx,
                        short* sy, char level);
    // Mode 0: line in the pen colour; 1 or negative: anti-aliased, width 2,
    // in `color`; above 1: anti-aliased of width mode - 64 in `color`.
    void DrawOneLine3D(float x1, float y1, float z1, float x2, float y2, float z2, short yoffset, char mode,
                       unsigned color);
    // Wire ellipsoid (semi-axes v, or vx, vy, vz) in the pen colour.
    void DrawOneVariance(float x, float y, float z, float v, short yoffset);
    void DrawTripleVariance(float x, float y, float z, float vx, float vy, float vz, short yoffset);

    float centerx = 0.0f, centery = 0.0f;
    float centerz = 800.0f;  // depth about which the rotations turn
    float focal = 800.0f;    // a point at turned depth z is scaled by focal / z
    float anglex = 0.0f, angley = 0.0f, anglez = 0.0f;
    float cosx = 1.0f, cosy = 1.0f, cosz = 1.0f;
    float sinx = 0.0f, siny = 0.0f, sinz = 0.0f;
    float depthscale = 1.0f;  // depth exaggeration about the depth 800
    uint32_t shades[16][4];
    uint32_t rampshades[32][4];
    uint32_t ramp[32];

private:
    void segment(int x1, int y1, int x2, int y2) const;
};
