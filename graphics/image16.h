// A 16-bit x1-5-5-5 offscreen image and the opaque drawing the graph windows
// do on it: rectangles, frames, one-pixel lines, ovals and polygons, each
// bounded by a clip rectangle that is itself inside the image.
#pragma once

#include "graphics/grpixels.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// x1, y1, x2, y2 with the right and bottom edges excluded.
struct GrRect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool empty() const { return x2 <= x1 || y2 <= y1; }
    bool operator==(const GrRect&) const = default;
};

GrRect intersect(const GrRect& a, const GrRect& b);

// The largest side an image may have (vertices are 16-bit).
constexpr int kMaxImageSide = 32767;

class Image16 {
public:
    // Sizes below 1 become 1 and above kMaxImageSide become that; the image starts white.
    Image16(int w, int h);

    int width() const { return w; }
    int height() const { return h; }
    // Bytes from one row to the next (a multiple of 16).
    size_t rowBytes() const { return stride * 2; }
    uint16_t* data() { return px.data(); }
    const uint16_t* data() const { return px.data(); }
    uint16_t* row(int y) { return px.data() + size_t(y) * stride; }
    const uint16_t* row(int y) const { return px.data() + size_t(y) * stride; }
    uint16_t pixel(int x, int y) const { return row(y)[x]; }
    GrRect bounds() const { return GrRect{0, 0, w, h}; }

    // Opaque drawing; `clip` must lie inside bounds().
    void fillRect(GrRect r, const GrRect& clip, uint16_t p);
    void frameRect(GrRect r, const GrRect& clip, uint16_t p);
    // One-pixel pen from (x1, y1) to (x2, y2), both ends drawn.
    void drawLine(int x1, int y1, int x2, int y2, const GrRect& clip, uint16_t p);
    // The oval inscribed in r.
    void fillOval(GrRect r, const GrRect& clip, uint16_t p);
    void frameOval(GrRect r, const GrRect& clip, uint16_t p);
    // Fills the polygon (even-odd, pixel centres).
    void fillPolygon(const short* xs, const short* ys, int n, const GrRect& clip, uint16_t p);

private:
    void span(int y, int x1, int x2, const GrRect& clip, uint16_t p);
    // Half-open column span [left, right) of the oval inscribed in r on row y.
    static bool ovalSpan(const GrRect& r, int y, int& left, int& right);

    int w, h;
    size_t stride;
    std::vector<uint16_t> px;
};
