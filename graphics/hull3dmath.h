// Vector arithmetic of the 3-D hulls, in double precision: the side tests
// decide which faces are kept, and single precision would misjudge points
// close to a face's plane.
#pragma once

#include "graphics/hull3d.h"

#include <cmath>

namespace hull3dmath {

struct vec {
    double x, y, z;
};

inline vec pos(const cv3Dptsstr& p) { return vec{p.x, p.y, p.z}; }
inline vec operator-(const vec& a, const vec& b) { return vec{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline vec operator+(const vec& a, const vec& b) { return vec{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline vec operator*(const vec& a, double s) { return vec{a.x * s, a.y * s, a.z * s}; }
inline double dot(const vec& a, const vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vec cross(const vec& a, const vec& b)
{
    return vec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double norm2(const vec& a) { return dot(a, a); }
// The unit vector; a zero vector stays zero.
inline vec unit(const vec& a)
{
    const double l = std::sqrt(norm2(a));
    return l > 0.0 ? a * (1.0 / l) : vec{0.0, 0.0, 0.0};
}
inline bool same(const cv3Dptsstr& a, const cv3Dptsstr& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Unit outward normal of the face (P1, P2, P3): -((P2 - P1) x (P3 - P1)).
inline vec outwardnormal(const cv3Dptsstr& p1, const cv3Dptsstr& p2, const cv3Dptsstr& p3)
{
    return unit(cross(pos(p3) - pos(p1), pos(p2) - pos(p1)));
}
// Unit inward normal of the face (A, B, C): (B - A) x (C - A).
inline vec inwardnormal(const cv3Dptsstr& a, const cv3Dptsstr& b, const cv3Dptsstr& c)
{
    return unit(cross(pos(b) - pos(a), pos(c) - pos(a)));
}

// How squarely the face looks at the viewer: the depth of its first corner
// less the depth of that corner moved one unit outward, both turned (without
// a renderer, unturned); the shade is 255 * facing squared. A face without
// area has 0 for both.
inline void shade(const Render3D* render, const cv3Dptsstr& p1, const cv3Dptsstr& p2, const cv3Dptsstr& p3,
                  float* facing, uint32_t* shadeout)
{
    const vec n = outwardnormal(p1, p2, p3);
    *facing = 0.0f;
    *shadeout = 0;
    if (norm2(n) == 0.0)
        return;
    if (render) {
        float x1, y1, z1, x2, y2, z2;
        render->Get3DRealProject(p1.x, p1.y, p1.z, &x1, &y1, &z1);
        render->Get3DRealProject(float(p1.x + n.x), float(p1.y + n.y), float(p1.z + n.z), &x2, &y2, &z2);
        *facing = z1 - z2;
    } else {
        *facing = float(-n.z);
    }
    *shadeout = uint32_t(255.0f * *facing * *facing);
}

} // namespace hull3dmath
