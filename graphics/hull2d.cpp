/*
 * Finds the convex hull of chosen points and draws or collects its vertices in order. QuickHull
 * splits the outline at the four extreme points, RecursHull refines each side, and Vertex handles
 * each corner as it is reached, using lastpt and apex to draw. CalcValues decides which side of an
 * edge a point is on.
 */
#include "graphics/hull2d.h"

#include "graphics/primitives.h"

void ConvexHull::CalcValues(const pointstr* a, const pointstr* b, const pointstr* p, float* u, float* w)
{
    // 64-bit: the products of 16-bit differences overflow an int.
    const int64_t dx = int64_t(b->x) - a->x, dy = int64_t(b->y) - a->y;
    const int64_t l2 = dx * dx + dy * dy;
    if (l2 == 0) {
        *u = *w = 0.0f;
        return;
    }
    // With y running down, the edge (0,0) to (10,10) and p = (10,0) give cross = 100, u = 0.5 and
    // w = 100. For one edge the cross product grows with the distance, so w can rank points.
    const int64_t cross = dx * (int64_t(a->y) - p->y) - dy * (int64_t(a->x) - p->x);
    *u = float(cross) / float(l2);
    *w = *u * float(l2);
}

void ConvexHull::AddOnePoint(uint32_t i)
{
    if (nbrindices < MAXINDICES)
        indices[nbrindices++] = i;
}

void ConvexHull::Vertex(uint32_t a, const pointstr* pts, char level)
{
    if (collect) {
        AddOnePoint(a);
        return;
    }
    const pointstr& p = pts[a];
    if (level) {
        const short xs[3] = {apex.x, p.x, lastpt.x}, ys[3] = {apex.y, p.y, lastpt.y};
        polygontrans(xs, ys, 3, level);
    }
    antiline(lastpt.x, lastpt.y - 1, p.x, p.y - 1, 2);
    lastpt = p;
}

void ConvexHull::RecursHull(const uint32_t* idx, uint32_t n, uint32_t a, uint32_t b, const pointstr* pts, char level)
{
    if (a == b)
        return;
    bool found = false;
    uint32_t c = 0;
    float best = 0.0f;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t i = idx[k];
        if (i == a || i == b)
            continue;
        float u, w;
        CalcValues(&pts[a], &pts[b], &pts[i], &u, &w);
        // Points on the edge itself have u = 0 and are left out; among equally distant ones the
        // first wins.
        if (u > 0.0f && w > best) {
            best = w;
            c = i;
            found = true;
        }
    }
    if (found) {
        // The a-c half must come first, and only a final edge emits its start point, so the
        // vertices arrive in outline order.
        RecursHull(idx, n, a, c, pts, level);
        RecursHull(idx, n, c, b, pts, level);
    } else {
        Vertex(a, pts, level);
    }
}

void ConvexHull::QuickHull(const uint32_t* idx, uint32_t n, const pointstr* pts, char level)
{
    if (n < 3 || !idx || !pts)
        return;
    uint32_t top = idx[0], right = idx[0], bottom = idx[0], left = idx[0];
    for (uint32_t k = 1; k < n; ++k) {
        const uint32_t i = idx[k];
        if (pts[i].y > pts[bottom].y)
            bottom = i;
        if (pts[i].y < pts[top].y)
            top = i;
        if (pts[i].x > pts[right].x)
            right = i;
        if (pts[i].x < pts[left].x)
            left = i;
    }
    apex = pts[bottom];
    if (collect)
        AddOnePoint(top);
    else
        lastpt = pts[top];
    RecursHull(idx, n, top, right, pts, level);
    RecursHull(idx, n, right, bottom, pts, level);
    RecursHull(idx, n, bottom, left, pts, level);
    RecursHull(idx, n, left, top, pts, level);
    // The sides emit only their start points, so this closes the outline back to top.
    Vertex(top, pts, level);
}
