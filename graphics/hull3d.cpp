// Filling the hull store and growing each group's hull.
#include "graphics/hull3d.h"

#include "engine/callbacks.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "graphics/hull3dmath.h"

#include <algorithm>

ConvexHull3D::ConvexHull3D(int maxpoints, int maxgroups, Render3D* render, int yoffset)
    : maxpoints(std::max(maxpoints, 0)), maxgroups(std::max(maxgroups, 0)), render(render), yoffset(yoffset)
{
    // The members are used here because the parameters of the same name are not clamped, and a
    // negative one would turn into a huge size. The buffer keeps this size, so nextpoint stays
    // valid.
    points.resize(size_t(this->maxpoints));
    groups.resize(size_t(this->maxgroups));
    // Allocated in full once: CalcOneFace holds references to faces while it adds new ones, and a
    // growing vector would break them.
    faces.resize(MAXFACES);
    ResetOk();
}

void ConvexHull3D::ResetOk()
{
    nbrpoints = 0;
    nextpoint = points.data();
    curgroup = -1;
    nbrgroups = 0;
    nbrfaces = 0;
    hullsok = 0;
}

void ConvexHull3D::PushOnePoint(float x, float y, float z, int group, int id)
{
    if (nbrpoints >= maxpoints)
        return;
    // The nbrgroups test lets the first point open a record even if its group number is -1, the
    // value of curgroup after a reset. A group's points must be pushed together, since coming back
    // to an earlier number opens a second record.
    if (nbrgroups == 0 || group != curgroup) {
        if (nbrgroups >= maxgroups)
            return;
        groups[size_t(nbrgroups++)] = hullgroupstr{nbrpoints, 0, 0};
        curgroup = group;
    }
    // Counted before the point is stored, which relies on the maxpoints test above:
    // SimplePushOnePoint cannot refuse it any more.
    ++groups[size_t(nbrgroups - 1)].nbrpoints;
    SimplePushOnePoint(x, y, z, group, id);
}

void ConvexHull3D::PushOneCenter(float, float, float, int colorindex)
{
    // Colours the record opened last, so it has to follow at least one point of that group; with
    // no group it does nothing.
    if (nbrgroups > 0)
        groups[size_t(nbrgroups - 1)].colorindex = colorindex;
}

void ConvexHull3D::SimplePushOnePoint(float x, float y, float z, int group, int id)
{
    if (nbrpoints >= maxpoints)
        return;
    *nextpoint++ = cv3Dptsstr{x, y, z, group, id, 0};
    ++nbrpoints;
}

void ConvexHull3D::ResetUsed(int g)
{
    const hullgroupstr& gr = groups[size_t(g)];
    for (int i = 0; i < gr.nbrpoints; ++i)
        points[size_t(gr.firstpoint + i)].used = 0;
}

bool ConvexHull3D::IsOnGoodSide(int a, int, int, int q, double nx, double ny, double nz, int, double* dist) const
{
    const cv3Dptsstr &A = points[size_t(a)], &Q = points[size_t(q)];
    // The normal points inward, so a negative product means outside. With normal (0, 0, 1) and A
    // at z = 0, a Q at z = -5 gives *dist = 5 and true; a point on the plane gives false.
    const double dot = (double(Q.x) - A.x) * nx + (double(Q.y) - A.y) * ny + (double(Q.z) - A.z) * nz;
    *dist = -dot;
    return dot < 0.0;
}

void ConvexHull3D::AddOnePtList(int* list, int* count, int p)
{
    for (int k = 0; k < *count; ++k)
        if (list[k] == p)
            return;
    // A corner dropped here is missing from the region test in CalcOneFace, which then has fewer
    // points to reject a new face with.
    if (*count >= MAXREGION) {
        cwritef(loglevel::note, "points overflow");
        return;
    }
    list[(*count)++] = p;
}

bool ConvexHull3D::AddOneFace(int p1, int p2, int p3, uint32_t fill, int edge, float depth, int g, float facing)
{
    if (nbrfaces >= MAXFACES)
        return false;
    facestr& f = faces[size_t(nbrfaces++)];
    // Clears what an earlier computation left in this slot.
    f = facestr{};
    f.p1 = p1, f.p2 = p2, f.p3 = p3;
    f.fillcolor = fill;
    f.edgecolor = edge;
    f.valid = 1;
    f.depth = depth;
    f.facing = facing;
    f.group = g;
    return true;
}

bool ConvexHull3D::DrawOneFace(int p1, int p2, int p3, int g)
{
    float facing = 0.0f;
    uint32_t shade = 0;
    // After an abort request the face is still stored, with shade and facing 0.
    if (!Fastabortrequested)
        hull3dmath::shade(render, points[size_t(p1)], points[size_t(p2)], points[size_t(p3)], &facing, &shade);
    const int edge = int(bgipalette[groups[size_t(g)].colorindex & 15]);
    return AddOneFace(p1, p2, p3, shade, edge, 0.0f, g, facing);
}

void ConvexHull3D::CalcIt(int g)
{
    if (g < 0 || g >= nbrgroups || Fastabortrequested)
        return;
    const hullgroupstr& gr = groups[size_t(g)];
    if (nbrfaces >= MAXFACES || gr.nbrpoints < 3)
        return;
    ResetUsed(g);
    const int first = gr.firstpoint, end = gr.firstpoint + gr.nbrpoints;
    const int a = first;
    // The second seed is the first point apart from the first: two equal
    // points first would leave the group without a hull.
    int b = first + 1;
    for (int i = first + 1; i < end; ++i)
        if (!hull3dmath::same(points[size_t(i)], points[size_t(a)])) {
            b = i;
            break;
        }
    // The third: the first point whose triangle with them has an area.
    int c = b;
    // Starting at 0, only a positive value moves c away from b; if no point gives one, c stays
    // equal to b. The search ends at the first value above 0.9.
    double best = 0.0;
    for (int i = first + 1; i < end; ++i) {
        if (i == b)
            continue;
        const double l2 = hull3dmath::norm2(hull3dmath::outwardnormal(points[size_t(a)], points[size_t(b)],
                                                                         points[size_t(i)]));
        if (l2 > best) {
            best = l2;
            c = i;
            if (l2 > 0.9)
                break;
        }
    }
    // Marked as used so that the growth does not pick the seed corners again as outside points.
    points[size_t(a)].used = points[size_t(b)].used = points[size_t(c)].used = 1;
    // The seed triangle, both ways round.
    DrawOneFace(a, b, c, g);
    const int back = nbrfaces;
    // If 4999 faces are stored, the first seed face takes the last slot and this one is refused.
    // back is then 5000, past the end of faces, so stored has to be tested before faces[back].
    const bool stored = DrawOneFace(a, c, b, g);
    CalcOneFace(a, b, c, g, 0, nbrfaces);
    if (stored && faces[size_t(back)].valid)
        CalcOneFace(a, c, b, g, 0, nbrfaces);
}

void ConvexHull3D::CalcOneFace(int a, int b, int c, int g, int level, int)
{
    if (Fastabortrequested || level >= MAXLEVEL)
        return;
    using namespace hull3dmath;
    const hullgroupstr& gr = groups[size_t(g)];
    const vec m = inwardnormal(points[size_t(a)], points[size_t(b)], points[size_t(c)]);

    // The farthest unused point more than 1.0 outside.
    int far = -1;
    // The margin stops the growth at nearly flat spots: a point 0.8 outside leaves the face as it
    // is.
    double best = 1.0;
    for (int i = gr.firstpoint, end = gr.firstpoint + gr.nbrpoints; i < end; ++i) {
        if (points[size_t(i)].used)
            continue;
        double d;
        if (IsOnGoodSide(a, b, c, i, m.x, m.y, m.z, g, &d) && d > best) {
            best = d;
            far = i;
        }
    }
    if (far < 0 || far == a || far == b || far == c)
        return;
    points[size_t(far)].used = 1;

    // The faces of the group that the point sees.
    int visible[MAXVISIBLE];
    int nvisible = 0;
    // The buffer is shared by the groups, hence the group test. Being strictly outside is enough
    // here; the 1.0 margin applies only to choosing the point.
    for (int f = 0; f < nbrfaces; ++f) {
        const facestr& face = faces[size_t(f)];
        if (face.group != g || !face.valid)
            continue;
        const vec n = inwardnormal(points[size_t(face.p1)], points[size_t(face.p2)], points[size_t(face.p3)]);
        double d;
        if (!IsOnGoodSide(face.p1, face.p2, face.p3, far, n.x, n.y, n.z, g, &d))
            continue;
        if (nvisible == MAXVISIBLE) {
            cwritef(loglevel::error, "Buffer overflow grp %d face %d\n", g, f);
            break;
        }
        visible[nvisible++] = f;
    }
    int region[MAXREGION];
    int nregion = 0;
    for (int k = 0; k < nvisible; ++k) {
        const facestr& face = faces[size_t(visible[k])];
        AddOnePtList(region, &nregion, face.p1);
        AddOnePtList(region, &nregion, face.p2);
        AddOnePtList(region, &nregion, face.p3);
    }

    // Each edge of a seen face becomes a face through the point, unless a
    // corner of the seen region lies outside it (an inner edge) or it exists.
    int made[3 * MAXVISIBLE][2];
    int nmade = 0;
    for (int k = 0; k < nvisible; ++k) {
        facestr& face = faces[size_t(visible[k])];
        face.fillcolor = 255;
        // The removed face keeps its slot until PurgeFaceBuffer runs, so it still counts towards
        // MAXFACES.
        face.valid = 0;
        const int corner[3] = {face.p1, face.p2, face.p3};
        for (int e = 0; e < 3; ++e) {
            // Taking the edge in the face's own direction gives the new face (far, e1, e2) the
            // same orientation, so its normal also points the right way.
            const int e1 = corner[e], e2 = corner[(e + 1) % 3];
            const vec m2 = inwardnormal(points[size_t(far)], points[size_t(e1)], points[size_t(e2)]);
            bool rejected = false;
            for (int r = 0; r < nregion && !rejected; ++r) {
                const int q = region[r];
                double d;
                rejected = q != e1 && q != e2 && q != far &&
                           IsOnGoodSide(far, e1, e2, q, m2.x, m2.y, m2.z, g, &d);
            }
            for (int j = 0; j < nmade && !rejected; ++j)
                rejected = made[j][0] == e1 && made[j][1] == e2;
            // Only the faces actually stored are this step's: a full buffer drops the rest.
            if (!rejected && DrawOneFace(far, e1, e2, g)) {
                made[nmade][0] = e1;
                made[nmade][1] = e2;
                ++nmade;
            }
        }
    }

    // Grow the new faces, newest first.
    const int end = nbrfaces;
    for (int f = end - 1; f >= end - nmade; --f) {
        const facestr& face = faces[size_t(f)];
        // Growing a newer face may already have removed this one.
        if (face.valid)
            CalcOneFace(face.p1, face.p2, face.p3, g, level + 1, nbrfaces);
    }
}

void ConvexHull3D::PurgeFaceBuffer()
{
    int kept = 0;
    for (int f = 0; f < nbrfaces; ++f)
        if (faces[size_t(f)].valid)
            faces[size_t(kept++)] = faces[size_t(f)];
    nbrfaces = int16_t(kept);
}
