// Pixels of the graph-window images and the translucent painters that write
// them directly: each covered pixel moves 1/2, 1/4 or 1/8 of the way to a
// colour, with integer arithmetic only.
#pragma once

#include <cstdint>

// A colour as three 16-bit channels (the high byte carries the 8-bit value).
struct GrColor {
    uint16_t red = 0, green = 0, blue = 0;
    bool operator==(const GrColor&) const = default;
};

// 0x00BBGGRR, each byte widened to 16 bits by shifting it left 8.
inline GrColor grcolor(uint32_t c)
{
    return GrColor{uint16_t((c & 0xFF) << 8), uint16_t(c & 0xFF00), uint16_t((c >> 8) & 0xFF00)};
}

// x1-5-5-5: red in bits 10-14, green 5-9, blue 0-4; the top 5 bits of each channel.
inline uint16_t grpixel(GrColor c)
{
    return uint16_t(((c.red >> 11) << 10) | ((c.green >> 11) << 5) | (c.blue >> 11));
}

inline uint16_t grpixel(uint32_t colour) { return grpixel(grcolor(colour)); }

// Vertex count, packed colour, then the vertices as (x, y) pairs; a convex
// polygon in order (either direction).
struct Polygon3D {
    int32_t count;
    uint32_t colour;
    int16_t xy[2 * 32];
};

// Blend of one 16-bit pixel at level 1, 2 or 3 (below 2 reads as 1, above 2 as 3).
uint16_t blend16(uint16_t old, uint16_t colour, int level);
uint32_t blend32(uint32_t old, uint32_t colour, int level);

// Columns x1..x2-1 and rows y1..y2-1; the caller has clipped the rectangle.
void PaintTranspRect16(int x1, int y1, int x2, int y2, unsigned colour, char* pixels, unsigned long rowBytes, char level);
void PaintTranspRect32(int x1, int y1, int x2, int y2, unsigned colour, char* pixels, unsigned long rowBytes, char level);

// Blends the pixels of a convex polygon whose vertices lie inside the image.
void PolygonFillDrawPolygon16(const Polygon3D* poly, char* pixels, unsigned long rowBytes, char level);
void PolygonFillDrawPolygon32(const Polygon3D* poly, char* pixels, unsigned long rowBytes, char level);

// The same walk, skipping any pixel outside width x height: for callers whose
// vertices may touch the right or bottom edge.
void PolygonFillDrawPolygon16Bounded(const Polygon3D* poly, char* pixels, unsigned long rowBytes, char level,
                                     int width, int height);
