// The convex outline of a set of screen points (the clusters of the 2-D
// scatter view): QuickHull seeded with the topmost, rightmost, bottommost and
// leftmost points. It draws the hull as an anti-aliased outline of width 2
// in the pen colour, one pixel above the points, with a translucent fan in
// the fill colour when a level is given; or it collects the hull's point
// numbers.
#pragma once

#include <cstdint>

struct pointstr {
    int16_t x, y;
};

class ConvexHull {
public:
    static constexpr uint32_t MAXINDICES = 1000;

    // The hull of the points of `pts` named by the first n entries of idx;
    // fewer than three draw and collect nothing. level 1-3: translucent fan, 0 none.
    void QuickHull(const uint32_t* idx, uint32_t n, const pointstr* pts, char level);
    // Side value u (> 0 outside the edge from a to b) and distance rank w of p.
    static void CalcValues(const pointstr* a, const pointstr* b, const pointstr* p, float* u, float* w);
    // Appends a point number to the collected list while it has room.
    void AddOnePoint(uint32_t i);

    pointstr lastpt{0, 0};  // drawing: where the next outline segment starts
    pointstr apex{0, 0};    // the fan's common corner: the bottommost point
    char collect = 0;       // 0 draw, else collect the hull vertices
    uint32_t indices[MAXINDICES];
    uint32_t nbrindices = 0;  // never reset here: a collecting caller empties the list

private:
    void RecursHull(const uint32_t* idx, uint32_t n, uint32_t a, uint32_t b, const pointstr* pts, char level);
    // Hull vertex `a` reached: collected, or the outline drawn up to it.
    void Vertex(uint32_t a, const pointstr* pts, char level);
};
