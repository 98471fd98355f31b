/*
 * Blends a colour into 16-bit or 32-bit pixels in place, over a rectangle or a convex polygon. The
 * painters clamp the level to a shift k, turn the row bytes into a stride in pixels and run a
 * blend helper on the pixels they reach. The polygon painters share one edge walk, walkpolygon,
 * and hand it a small function that blends the pixel at (x, y). Only the Bounded painter checks
 * coordinates; the others write wherever the rectangle or the vertices lead.
 */
#include "graphics/grpixels.h"

#include <cstdlib>
#include <initializer_list>

namespace {

inline int clamplevel(int level) { return level < 2 ? 1 : (level > 2 ? 3 : 2); }

// (c + (2^k - 1) o) >> k per channel, saturated into the channel's field.
inline uint16_t blend16k(uint32_t o, uint32_t c, int k)
{
    // The weights add up to 2^k: at k = 3 a blue of 8 over 24 gives (8 + 7 * 24) >> 3 = 22. The
    // shift rounds down, so a channel fewer than 2^k steps below a brighter colour no longer
    // moves, while repeated blends do reach a darker one.
    const uint32_t m = (1u << k) - 1;
    uint32_t b = ((c & 0x001F) + m * (o & 0x001F)) >> k;
    uint32_t g = ((c & 0x03E0) + m * (o & 0x03E0)) >> k;
    uint32_t r = ((c & 0xFC00) + m * (o & 0xFC00)) >> k;
    b = (b & ~0x001Fu) ? 0x001F : b;
    // The mask drops fraction bits that the shift pushed below the green field. Left in, they
    // would add to blue: 0x0020 over 0 at k = 1 gives 0x0010, a blue of 16.
    g = (g & ~0x03FFu) ? 0x03E0 : (g & 0x03E0);
    r = (r & ~0x7FFFu) ? 0xFC00 : (r & 0xFC00);
    return uint16_t(r + g + b);
}

inline uint32_t blend32k(uint32_t o, uint32_t c, int k, bool saturate)
{
    const uint32_t m = (1u << k) - 1;
    uint32_t b = ((c & 0xFF) + m * (o & 0xFF)) >> k;
    uint32_t g = ((c & 0xFF00) + m * (o & 0xFF00)) >> k;
    uint32_t r = ((c & 0xFF0000) + m * (o & 0xFF0000)) >> k;
    if (saturate) {
        b = b > 0xFF ? 0xFF : b;
        g = (g & ~0xFFFFu) ? 0xFF00 : (g & 0xFF00);
        r = (r & ~0xFFFFFFu) ? 0xFF0000 : (r & 0xFF0000);
    } else {
        b &= 0xFF, g &= 0xFF00, r &= 0xFF0000;
    }
    // The top byte of both inputs is ignored and comes out as zero.
    return r + g + b;
}

// The two edge walkers share the row; each moves from its current x towards
// its target vertex, A backwards through the vertices and B forwards.
struct Walker {
    int x = 0, target = 0, tx = 0, ty = 0;
    // steps counts the moves left along the longer axis, and zero means the target vertex is
    // reached; err carries the slope's remainder from row to row.
    int dx = 0, dy = 0, sx = 1, steps = 0, err = 0;
    bool xmajor = false;
};

template <class Plot>
void walkpolygon(const Polygon3D* poly, Plot plot)
{
    // xy holds 32 pairs, so a larger count is cut to 32 and a negative one is taken as 0.
    const int n = poly->count < 0 ? 0 : (poly->count > 32 ? 32 : poly->count);
    if (n == 0)
        return;
    const int16_t* v = poly->xy;
    int top = 0;
    for (int i = 1; i < n; ++i)
        if (v[2 * i + 1] < v[2 * top + 1])
            top = i;
    int y = v[2 * top + 1];
    Walker a, b;
    a.x = b.x = v[2 * top];
    a.target = (top + n - 1) % n;
    b.target = (top + 1) % n;
    int edges = n;
    // Both walkers can finish an edge in the same pass and take the count from 1 to -1, hence the
    // test for > 0 rather than != 0.
    while (edges > 0) {
        // Both are set up afresh whenever either reaches a vertex. The one still under way starts
        // a new line from its current x and row, which still ends on its target.
        for (Walker* w : {&a, &b}) {
            w->tx = v[2 * w->target];
            w->ty = v[2 * w->target + 1];
            w->dx = std::abs(w->tx - w->x);
            w->sx = w->tx < w->x ? -1 : 1;
            w->dy = w->ty - y;
            w->xmajor = w->dx > w->dy;
            w->steps = w->xmajor ? w->dx : w->dy;
            w->err = 0;
        }
        while (a.steps != 0 && b.steps != 0) {
            for (Walker* w : {&a, &b}) {
                if (w->xmajor) {
                    // B plots its last pixel too when A runs steeply.
                    const bool inclusive = (w == &b) && !a.xmajor;
                    // An edge with dx = 5, dy = 2 takes three x steps in its first row (err 2, 4,
                    // 6, leaving 1) and two in the second (3, 5), so it lands on the vertex after
                    // dy rows.
                    while (w->err < w->dx && w->steps > 0) {
                        --w->steps;
                        w->x += w->sx;
                        w->err += w->dy;
                        if (inclusive ? w->err <= w->dx : w->err < w->dx)
                            plot(w->x, y);
                    }
                    w->err -= w->dx;
                } else {
                    w->err += w->dx;
                    if (w->err >= w->dy) {
                        w->err -= w->dy;
                        w->x += w->sx;
                    }
                    --w->steps;
                }
            }
            const int lo = a.x < b.x ? a.x : b.x;
            const int hi = a.x < b.x ? b.x : a.x;
            // The span leaves out its right end, so it is empty where the walkers meet.
            for (int x = lo; x < hi; ++x)
                plot(x, y);
            ++y;
        }
        if (a.steps == 0) {
            --edges;
            a.target = (a.target + n - 1) % n;
        }
        if (b.steps == 0) {
            --edges;
            b.target = (b.target + 1) % n;
        }
    }
}

} // namespace

uint16_t blend16(uint16_t old, uint16_t colour, int level) { return blend16k(old, colour, clamplevel(level)); }

uint32_t blend32(uint32_t old, uint32_t colour, int level) { return blend32k(old, colour, clamplevel(level), true); }

void PaintTranspRect16(int x1, int y1, int x2, int y2, unsigned colour, char* pixels, unsigned long rowBytes, char level)
{
    const int k = clamplevel(level);
    const uint32_t c = colour & 0xFFFF;
    const size_t stride = rowBytes / 2;
    for (int y = y1; y < y2; ++y) {
        uint16_t* row = reinterpret_cast<uint16_t*>(pixels) + size_t(y) * stride;
        for (int x = x1; x < x2; ++x)
            row[x] = blend16k(row[x], c, k);
    }
}

void PaintTranspRect32(int x1, int y1, int x2, int y2, unsigned colour, char* pixels, unsigned long rowBytes, char level)
{
    const int k = clamplevel(level);
    const size_t stride = rowBytes / 4;
    for (int y = y1; y < y2; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(pixels) + size_t(y) * stride;
        for (int x = x1; x < x2; ++x)
            row[x] = blend32k(row[x], colour, k, k > 1);
    }
}

void PolygonFillDrawPolygon16(const Polygon3D* poly, char* pixels, unsigned long rowBytes, char level)
{
    const int k = clamplevel(level);
    // Only the low 16 bits count, already packed as a pixel; an 0x00BBGGRR colour has to go
    // through grpixel first.
    const uint32_t c = poly->colour & 0xFFFF;
    const size_t stride = rowBytes / 2;
    uint16_t* base = reinterpret_cast<uint16_t*>(pixels);
    walkpolygon(poly, [&](int x, int y) {
        uint16_t& p = base[size_t(y) * stride + size_t(x)];
        p = blend16k(p, c, k);
    });
}

void PolygonFillDrawPolygon32(const Polygon3D* poly, char* pixels, unsigned long rowBytes, char level)
{
    const int k = clamplevel(level);
    const size_t stride = rowBytes / 4;
    uint32_t* base = reinterpret_cast<uint32_t*>(pixels);
    walkpolygon(poly, [&](int x, int y) {
        uint32_t& p = base[size_t(y) * stride + size_t(x)];
        p = blend32k(p, poly->colour, k, true);
    });
}

void PolygonFillDrawPolygon16Bounded(const Polygon3D* poly, char* pixels, unsigned long rowBytes, char level,
                                     int width, int height)
{
    const int k = clamplevel(level);
    const uint32_t c = poly->colour & 0xFFFF;
    const size_t stride = rowBytes / 2;
    uint16_t* base = reinterpret_cast<uint16_t*>(pixels);
    walkpolygon(poly, [&](int x, int y) {
        // This test has to precede the index: a negative coordinate cast to size_t becomes a huge
        // offset.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint16_t& p = base[size_t(y) * stride + size_t(x)];
        p = blend16k(p, c, k);
    });
}
