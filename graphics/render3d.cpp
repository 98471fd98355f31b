/*
 * Turns view points about the depth centre, divides by depth to get screen points, and draws
 * markers, lines and wire ellipsoids from them through the drawing primitives. A point passes
 * through RotateX, RotateY, the optional depth scale and the focal / depth factor, and is
 * truncated to integers last. The cosines, sines, centre and focal fields are read afresh on every
 * call, so they must be set before drawing. The colour tables are the exception: they hold copies
 * of bgipalette shades until CalculateColors runs again.
 */
#include "graphics/render3d.h"

#include "engine/callbacks.h"
#include "graphics/primitives.h"

#include <cmath>

int truncclamped(float v)
{
    // 2^30 is exact in a float, whereas INT_MAX would round up to 2^31 and let an out-of-range
    // value through to the int conversion, which is undefined.
    constexpr float limit = 1073741824.0f;
    // Only NaN differs from itself; it would also fail both limit tests below.
    if (!(v == v))
        return 0;
    if (v >= limit)
        return 1 << 30;
    if (v <= -limit)
        return -(1 << 30);
    return int(v);
}

short shortclamped(int v)
{
    return short(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

uint32_t lightercolour(uint32_t colour, unsigned add)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        // Each channel is capped separately so that no carry spills into the next one. 0x0000F0
        // raised by 45 gives 285, held at 255, in the low channel and 45 in the others: 0x2D2DFF.
        const unsigned c = ((colour >> shift) & 0xFF) + add;
        out |= uint32_t(c > 255 ? 255 : c) << shift;
    }
    return out;
}

namespace {

// From the largest inner disc of a shape 1 marker to the smallest, so the marker brightens towards
// its highlight.
constexpr unsigned kShadeSteps[4] = {15, 45, 60, 90};

// Cosines and sines of the rings of the spread glyph, the angle accumulated
// in single precision as the glyph has always been drawn.
template <int N>
struct Ring {
    // N steps of the given angle make almost a full turn: 40 x 0.157 and 20 x 0.314 are both 6.28.
    // The last stored point lies one step short of that, so the drawing code must close the ring
    // itself.
    float c[N], s[N];
    explicit Ring(float step)
    {
        float t = 0.0f;
        for (int k = 0; k < N; ++k, t += step) {
            c[k] = std::cos(t);
            s[k] = std::sin(t);
        }
    }
};

const Ring<40>& bigring()
{
    // Built on first use and shared by every later ellipsoid.
    static const Ring<40> r(0.157f);
    return r;
}

const Ring<20>& smallring()
{
    static const Ring<20> r(0.314f);
    return r;
}

} // namespace

Render3D::Render3D()
{
    // Takes bgipalette as it stands at construction; a palette filled in later needs another
    // CalculateColors.
    CalculateColors();
}

void Render3D::CalculateColors()
{
    for (int c = 0; c < 16; ++c)
        for (int k = 0; k < 4; ++k)
            shades[c][k] = lightercolour(bgipalette[c], kShadeSteps[k]);
    for (int j = 0; j < 32; ++j) {
        // j = 0 gives v = 0 and pure green 0x00FF00; j = 31 gives v = 247 and 0x0008F7, nearly
        // pure red.
        const uint32_t v = uint32_t(j * 255) / 32;
        ramp[j] = ((255 - v) << 8) + v;
        for (int k = 0; k < 4; ++k)
            rampshades[j][k] = lightercolour(ramp[j], kShadeSteps[k]);
    }
}

void Render3D::RotateX(float x, float y, float z, float* rx, float* ry, float* rz) const
{
    // Depth is measured from centerz for the turn and put back afterwards. With sinx = 1 and cosx
    // = 0, the point (0, 100, 800) goes to y = 0, z = 900. Only the stored sine and cosine count;
    // changing anglex alone turns nothing.
    const float d = z - centerz;
    *rx = x;
    *ry = y * cosx - d * sinx;
    *rz = y * sinx + d * cosx + centerz;
}

void Render3D::RotateY(float x, float y, float z, float* rx, float* ry, float* rz) const
{
    const float d = z - centerz;
    *ry = y;
    *rx = x * cosy - d * siny;
    *rz = x * siny + d * cosy + centerz;
}

void Render3D::Get3DRealProject(float x, float y, float z, float* rx, float* ry, float* rz) const
{
    float ax, ay, az;
    // The order matters: the turn about Y acts on the depth the turn about X produced, and
    // swapping them gives another view.
    RotateX(x, y, z, &ax, &ay, &az);
    RotateY(ax, ay, az, rx, ry, rz);
}

float Render3D::GetZValue(float x, float y, float z) const
{
    float rx, ry, rz;
    Get3DRealProject(x, y, z, &rx, &ry, &rz);
    return rz;
}

float Render3D::Get3DZValue(float x, float y, float z) const
{
    const float d = GetZValue(x, y, z) + centerz;
    return d * d;
}

void Render3D::ProjectF(float x, float y, float z, float* sx, float* sy) const
{
    float rx, ry, rz;
    Get3DRealProject(x, y, z, &rx, &ry, &rz);
    // The stretch is about the fixed depth 800, not centerz: with depthscale 2, depth 900 becomes
    // 1000 while 800 stays put.
    if (depthscale != 1.0f)
        rz = (rz - 800.0f) * depthscale + 800.0f;
    // A point exactly at the viewer has no projection; (0, 0) stands in for it and avoids the
    // division. Negative depths do go on, and come out mirrored through the centre.
    if (rz == 0.0f) {
        *sx = *sy = 0.0f;
        return;
    }
    const float s = focal / rz;
    *sx = rx * s + centerx;
    *sy = ry * s + centery;
}

void Render3D::Project(float x, float y, float z, int yoffset, int* sx, int* sy) const
{
    // yoffset is added before truncation, which matters for negative values: -0.5 with offset 20
    // gives 19, whereas truncating first would give 20. Both results then fit 16 bits.
    float fx, fy;
    ProjectF(x, y, z, &fx, &fy);
    *sx = shortclamped(truncclamped(fx));
    *sy = shortclamped(truncclamped(fy + float(yoffset)));
}

void Render3D::segment(int x1, int y1, int x2, int y2) const
{
    line(x1, y1, x2, y2);
}

bool Render3D::DrawOnePoint3D(float x, float y, float z, unsigned long color, short yoffset, char shape, short* sx,
                              short* sy, char level)
{
    if (shape < 0 || shape > 6)
        return false;
    // No finite marker size at or behind the viewer.
    const float depth = GetZValue(x, y, z);
    // Written as a negated test so that a NaN depth is rejected too.
    if (!(depth > 0.0f))
        return false;
    const unsigned c = color > 47 ? 47u : unsigned(color);
    const bool palette = c < 16;
    const uint32_t base = BaseColour(c);

    if (shape == 0) {
        int px[6], py[6];
        // Entries 0 and 1 are the two x tips; 2 to 5 run round the other four in ring order.
        // Joining each x tip to all four and then closing the ring gives the octahedron's 12
        // edges.
        const float o[6][3] = {{-10, 0, 0}, {10, 0, 0}, {0, -10, 0}, {0, 0, -10}, {0, 10, 0}, {0, 0, 10}};
        for (int k = 0; k < 6; ++k)
            Project(x + o[k][0], y + o[k][1], z + o[k][2], yoffset, &px[k], &py[k]);
        for (int xp = 0; xp < 2; ++xp)
            for (int k = 2; k < 6; ++k)
                segment(px[xp], py[xp], px[k], py[k]);
        // The ring y-, z-, y+, z+ and back.
        for (int k = 2; k < 6; ++k) {
            const int n = k == 5 ? 2 : k + 1;
            segment(px[k], py[k], px[n], py[n]);
        }
        return false;
    }

    float fx, fy;
    ProjectF(x, y, z, &fx, &fy);
    // Drawing uses these wider values; the caller receives them held to 16 bits, and may pass null
    // for either one.
    const int X = truncclamped(fx), Y = truncclamped(fy + float(yoffset));
    if (sx)
        *sx = shortclamped(X);
    if (sy)
        *sy = shortclamped(Y);
    // Pixels per scene unit at this depth: focal 800 and depth 1600 give 0.5. The depth scale
    // moves a marker but does not alter this size.
    const float s = focal / depth;

    switch (shape) {
    case 1: {
        const uint32_t* row = palette ? shades[c] : rampshades[c - 16];
        const float threshold = palette ? 3.0f : 2.0f;
        setcolor(base);
        setfillstyle(0, base);
        circle(X, Y, truncclamped(7.0f * s));
        // Each offset below is a quarter of the difference from the base diameter, (7 - 5.5) / 4 =
        // 0.375 for instance. The discs therefore drift towards one side yet stay inside the base
        // disc.
        static constexpr float diameter[4] = {6.5f, 5.5f, 4.5f, 2.5f};
        static constexpr float offset[4] = {0.125f, 0.375f, 0.625f, 1.125f};
        for (int k = 0; k < 4; ++k) {
            const float d = diameter[k] * s;
            // Diameters only shrink, so the first one too small ends the loop. At s = 0.6 they are
            // 3.9, 3.3, 2.7 and 1.5: a palette colour gets two inner discs, a ramp colour three.
            if (d < threshold)
                break;
            const uint32_t col = k == 3 && c == 15 ? 0u : row[k];
            setcolor(col);
            setfillstyle(0, col);
            const float off = offset[k] * s;
            circle(truncclamped(fx + off), truncclamped(fy + off + float(yoffset)), truncclamped(d));
        }
        break;
    }
    case 2:
        setfillstyle(0, base);
        // The pen differs from the fill here, so the disc gets a grey outline.
        setcolor(0x555555);
        circle(X, Y, truncclamped(5.0f * s));
        break;
    case 3:
    case 4: {
        int ax, ay, bx, by;
        // Three arms of 5 units each way, projected end by end so that they turn with the view.
        // They use the pen colour already set; `color` has no effect.
        Project(x - 5, y, z, yoffset, &ax, &ay);
        Project(x + 5, y, z, yoffset, &bx, &by);
        segment(ax, ay, bx, by);
        Project(x, y - 5, z, yoffset, &ax, &ay);
        Project(x, y + 5, z, yoffset, &bx, &by);
        segment(ax, ay, bx, by);
        Project(x, y, z - 5, yoffset, &ax, &ay);
        Project(x, y, z + 5, yoffset, &bx, &by);
        segment(ax, ay, bx, by);
        break;
    }
    default: {  // 5 black density square, 6 translucent square in the colour
        const uint32_t col = shape == 5 ? 0u : base;
        // Levels 0 to 2 select the translucent fill styles 15 to 17.
        setfillstyle(unsigned(level) + 15, col);
        setcolor(col);
        const int h = truncclamped(5.0f * s);
        bar(X - h, Y - h, X + h, Y + h);
        break;
    }
    }
    return true;
}

void Render3D::DrawOneLine3D(float x1, float y1, float z1, float x2, float y2, float z2, short yoffset, char mode,
                             unsigned color)
{
    int ax, ay, bx, by;
    Project(x1, y1, z1, yoffset, &ax, &ay);
    Project(x2, y2, z2, yoffset, &bx, &by);
    if (mode == 0) {
        line(ax, ay, bx, by);
        return;
    }
    setcolor(color);
    // Mode 67, for example, draws a line of width 3.
    antiline(ax, ay, bx, by, char(mode == 1 || mode < 0 ? 2 : mode - 64));
}

void Render3D::DrawOneVariance(float x, float y, float z, float v, short yoffset)
{
    DrawTripleVariance(x, y, z, v, v, v, yoffset);
}

void Render3D::DrawTripleVariance(float x, float y, float z, float a, float b, float c, short yoffset)
{
    // The three axes, three rings of 40 segments and six of 20 add up to 243 lines per ellipsoid.
    int ax, ay, bx, by;
    Project(x - a, y, z, yoffset, &ax, &ay);
    Project(x + a, y, z, yoffset, &bx, &by);
    segment(ax, ay, bx, by);
    Project(x, y - b, z, yoffset, &ax, &ay);
    Project(x, y + b, z, yoffset, &bx, &by);
    segment(ax, ay, bx, by);
    Project(x, y, z - c, yoffset, &ax, &ay);
    Project(x, y, z + c, yoffset, &bx, &by);
    segment(ax, ay, bx, by);

    // Draws rings side by side, one segment of each per step, each closed
    // back on its first point. point(r, k, &px, &py, &pz) gives ring r's k-th point.
    auto rings = [&](int count, int steps, auto point) {
        // Room for three rings, so count must not exceed 3; steps must be at least 1 or the
        // closing segments would read unset points.
        int first[3][2], prev[3][2];
        for (int k = 0; k < steps; ++k)
            for (int r = 0; r < count; ++r) {
                float px, py, pz;
                point(r, k, &px, &py, &pz);
                int sx, sy;
                Project(px, py, pz, yoffset, &sx, &sy);
                if (k == 0) {
                    first[r][0] = sx, first[r][1] = sy;
                } else {
                    segment(prev[r][0], prev[r][1], sx, sy);
                }
                prev[r][0] = sx, prev[r][1] = sy;
            }
        for (int r = 0; r < count; ++r)
            segment(prev[r][0], prev[r][1], first[r][0], first[r][1]);
    };

    const Ring<40>& big = bigring();
    rings(3, 40, [&](int r, int k, float* px, float* py, float* pz) {
        const float ct = big.c[k], st = big.s[k];
        if (r == 0)
            *px = x + a * ct, *py = y - b * st, *pz = z;
        else if (r == 1)
            *px = x, *py = y + b * ct, *pz = z - c * st;
        else
            *px = x + a * ct, *py = y, *pz = z - c * st;
    });

    // About the square root of 1/2. A ring shifted by q times one semi-axis and shrunk by q along
    // the other two lies on the surface, because q² + q² = 1.
    constexpr float q = 0.7071f;
    const float qa = q * a, qb = q * b, qc = q * c;
    const Ring<20>& small = smallring();
    for (int half = 0; half < 2; ++half)
        rings(3, 20, [&](int r, int k, float* px, float* py, float* pz) {
            const float ct = small.c[k], st = small.s[k];
            const float sign = half == 0 ? 1.0f : -1.0f;
            if (r == 0)  // parallel to the x-y plane, in front and behind
                *px = x + qa * ct, *py = y - qb * st, *pz = z + sign * qc;
            else if (r == 1)  // parallel to the y-z plane, right and left
                *px = x + sign * qa, *py = y + qb * ct, *pz = z - qc * st;
            else  // parallel to the x-z plane, below and above
                *px = x + qa * ct, *py = y + sign * qb, *pz = z - qc * st;
        });
}
