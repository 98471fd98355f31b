// Cutting a translucent triangle to the drawing bounds, shared by the graph
// windows and the dialogs: a triangle with a vertex beyond an edge is cut
// along a line two pixels inside that edge into one or two triangles, which
// are cut again until none has a vertex outside; those are filled.
#pragma once

#include "graphics/image16.h"

#include <algorithm>

// fill(vx, vy) receives each triangle left with no vertex outside bounds.
template <class Fill>
void cliptranstriangle(const int (&vx)[3], const int (&vy)[3], const GrRect& bounds, Fill& fill, int depth = 0)
{
    // Each cut leaves no vertex beyond that edge, so four levels are all a
    // triangle can need; the limit only guards against surprises.
    if (depth > 8)
        return;
    bool outside = false;
    for (int i = 0; i < 3; ++i)
        outside = outside || vx[i] < bounds.x1 || vx[i] > bounds.x2 || vy[i] < bounds.y1 || vy[i] > bounds.y2;
    if (!outside) {
        fill(vx, vy);
        return;
    }
    // The first edge with one or two vertices beyond it.
    struct Edge {
        bool vertical;  // cut along a vertical line (left, right)
        int line;
        bool (*beyond)(int v, int limit);
        int limit;
        bool ascending;  // sort order that puts the vertices beyond first
    };
    const Edge edges[4] = {
        {true, bounds.x1 + 2, [](int v, int l) { return v < l; }, bounds.x1, true},
        {true, bounds.x2 - 2, [](int v, int l) { return v >= l; }, bounds.x2, false},
        {false, bounds.y1 + 2, [](int v, int l) { return v < l; }, bounds.y1 + 2, true},
        {false, bounds.y2 - 2, [](int v, int l) { return v > l; }, bounds.y2 - 2, false},
    };
    for (const Edge& e : edges) {
        const int* along = e.vertical ? vx : vy;
        int c = 0;
        for (int i = 0; i < 3; ++i)
            c += e.beyond(along[i], e.limit) ? 1 : 0;
        if (c == 0 || c == 3)
            continue;
        int order[3] = {0, 1, 2};
        std::stable_sort(order, order + 3, [&](int a, int b) {
            return e.ascending ? along[a] < along[b] : along[a] > along[b];
        });
        struct P {
            int along, across;
        };
        auto pt = [&](int i) { return P{e.vertical ? vx[i] : vy[i], e.vertical ? vy[i] : vx[i]}; };
        const P A = pt(order[0]), B = pt(order[1]), C = pt(order[2]);
        const int L = e.line;
        auto cut = [&](const P& p, const P& q) {
            const float across = float(p.across) - float(p.across - q.across) * float(p.along - L) /
                                                       float(p.along - q.along);
            return P{L, int(across)};
        };
        auto draw = [&](const P& p, const P& q, const P& r) {
            const P ps[3] = {p, q, r};
            int nx[3], ny[3];
            for (int i = 0; i < 3; ++i) {
                nx[i] = e.vertical ? ps[i].along : ps[i].across;
                ny[i] = e.vertical ? ps[i].across : ps[i].along;
            }
            cliptranstriangle(nx, ny, bounds, fill, depth + 1);
        };
        if (c == 2) {
            if (A.along == C.along || B.along == C.along)
                return;
            draw(cut(A, C), cut(B, C), C);
        } else {
            if (A.along == C.along || A.along == B.along)
                return;
            const P AC = cut(A, C), AB = cut(A, B);
            draw(AC, B, C);
            draw(AC, B, AB);
        }
        return;
    }
}
