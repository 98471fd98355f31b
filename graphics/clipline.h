// Cutting a long line to a rectangle before it is drawn, so the drawing
// stays proportional to what can be seen.
#pragma once

#include <algorithm>

// The part of the segment from (ax, ay) along (dx, dy) that lies inside
// [xmin, xmax] x [ymin, ymax], as the fractions t0 <= t1 of the segment
// (Liang-Barsky); false when none of it does.
inline bool clipfractions(double ax, double ay, double dx, double dy, double xmin, double ymin, double xmax,
                          double ymax, double& t0, double& t1)
{
    t0 = 0.0, t1 = 1.0;
    const double pq[4][2] = {{-dx, ax - xmin}, {dx, xmax - ax}, {-dy, ay - ymin}, {dy, ymax - ay}};
    for (const auto& e : pq) {
        if (e[0] == 0.0) {
            if (e[1] < 0.0)
                return false;
            continue;
        }
        const double t = e[1] / e[0];
        if (e[0] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    return t0 <= t1;
}
