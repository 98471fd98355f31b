// What the 2-D and 3-D scatter views of the cluster window share: the depth
// comparators, the cluster label, the fit colour of a gene, the point mode,
// the view geometry, the table of screen positions the hit tests read, and
// the quoting of names in the 3-D scene text.
#pragma once

#include "graphics/hull3d.h"

#include <cstdint>

class BHString;
class Render3D;
class chipinstance;

// Three-way comparators for qsort. Cluster depth records (zbuffertype) and
// gene records (zbufferpts): farthest first, equal depths keep the first
// argument first. Gene records by gene number: ascending.
int zbufferascend(const void* a, const void* b);
int zbufferptsascend(const void* a, const void* b);
int zbufferptsjavaascend(const void* a, const void* b);

// A cluster label: a translucent box with the name and/or the item count;
// nothing when it has neither.
void DrawOneLabel(zbufferlabels* label);

namespace views {

// Point modes 0-5; a project file may hold more, which draw as mode 5.
inline int pointmode(unsigned mode) { return mode > 5 ? 5 : int(mode); }

// A gene's fit colour from its distance to its own cluster and to the
// closest other one: t = 255 (out - in) / (in + out), held to 0..255; green
// t, red 255 - t, and the renderer's ramp index 16 (green) to 47 (red).
void fitcolour(double in, double out, long* colour, int* ramp);

// The screen position of every gene drawn by the last scatter drawing (two
// 16-bit coordinates per gene, (0, 0) for a gene not drawn), or null.
clickposstr* pointpositions(const chipinstance& ci);

// The 3-D view: y offset of the projection below the tool bar, and the
// renderer of the last drawing (null before the first), which stays valid
// for the hit tests until the next drawing.
int scatteryoffset(int headerheight, int height);
// Sets the renderer's camera as the window left it (turn, shift, distance,
// perspective), its centre across at centerx.
void aimcamera(Render3D& r, const chipinstance& ci, float centerx);
Render3D* scatterrenderer();
// The screen point of a view point as the 3-D view draws it: (0, 0) for a
// point whose turned depth is 0.
void scatterproject(const Render3D& r, float x, float y, float z, int yoffset, int* sx, int* sy);

// The square plot of the 2-D view and the map of a value pair onto it.
struct plot2d {
    int side = 0, x0 = 0, y0 = 0;
    float min = 0.0f, max = 0.0f;  // the range drawn (a span of 1 around a single value)
    float k = 0.0f, s = 0.0f;      // pixels per unit; signed scale (negative)
    int zx = 0, zy = 0;            // value 0 from the left and top edges
    int sx(float v) const;
    int sy(float v) const;
};
plot2d plotgeometry(int width, int height, int headerheight, float min, float max);

// Appends a blank and the text in double quotes as the 3-D viewer page reads
// it: `"` and `\` escaped with a backslash, control characters as blanks.
// 1 when appended, 0 when the text could not grow.
int32_t appendquoted(BHString& out, const char* text);

}  // namespace views
