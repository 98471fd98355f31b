// The 3-D hull store and the hull computation, checked against a brute-force
// facet enumeration and against the properties of a closed convex hull.
#include "engine/runflags.h"
#include "graphics/hull3d.h"
#include "graphics/hull3dmath.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <random>
#include <set>

namespace {

using hull3dmath::vec;

// Held in double and narrowed to float only when computed() pushes the points, so a test that
// needs exact agreement with the store has to round its own copies first, as
// AgreesWithBruteForceFacets does.
struct P3 {
    double x, y, z;
};

// A store holding the groups given, computed as the first drawing does.
std::unique_ptr<ConvexHull3D> computed(const std::vector<std::vector<P3>>& groups, Render3D* render = nullptr)
{
    // The store gets room for exactly these points and groups, since pushes beyond its capacity
    // are refused.
    int total = 0;
    for (const auto& g : groups)
        total += int(g.size());
    auto hull = std::make_unique<ConvexHull3D>(total, int(groups.size()), render, 0);
    int id = 0;
    // Each group is pushed under its own number (10, 11, ...), because a change of number is what
    // opens a new group. The ids run on across the groups, so a point's id equals its index in the
    // store.
    for (size_t g = 0; g < groups.size(); ++g) {
        for (const P3& p : groups[g])
            hull->PushOnePoint(float(p.x), float(p.y), float(p.z), int(g) + 10, id++);
        // Has to follow the group's points: the colour index goes to the group opened last.
        hull->PushOneCenter(0, 0, 0, int(g) % 15);
    }
    // The groups put their faces into one shared buffer, so each is computed and purged before the
    // next adds its own.
    for (int g = 0; g < hull->nbrgroups; ++g) {
        hull->CalcIt(g);
        hull->PurgeFaceBuffer();
    }
    return hull;
}

std::vector<std::array<int, 3>> faceslist(const ConvexHull3D& h)
{
    std::vector<std::array<int, 3>> out;
    for (int f = 0; f < h.nbrfaces; ++f)
        out.push_back({h.faces[size_t(f)].p1, h.faces[size_t(f)].p2, h.faces[size_t(f)].p3});
    return out;
}

vec at(const ConvexHull3D& h, int p) { return hull3dmath::pos(h.points[size_t(p)]); }

// Distance of point q outside face f (negative inside).
double outside(const ConvexHull3D& h, const facestr& f, const vec& q)
{
    // The normal has unit length, so the dot product is a distance in the units of the points. The
    // corners go in as stored, since their order decides which side counts as outside.
    const vec n = hull3dmath::outwardnormal(h.points[size_t(f.p1)], h.points[size_t(f.p2)], h.points[size_t(f.p3)]);
    return hull3dmath::dot(q - at(h, f.p1), n);
}

// Sums the signed tetrahedra from the origin to each face. The parts outside the hull cancel only
// if the surface is closed and turned one way throughout, so a missing or reversed face shows up
// as a wrong volume. For example, a face (1,0,0), (0,1,0), (0,0,1) seen counter-clockwise from
// outside adds 1/6, and a face whose plane holds the origin adds 0.
double volume(const ConvexHull3D& h)
{
    double v = 0.0;
    for (int f = 0; f < h.nbrfaces; ++f) {
        const facestr& face = h.faces[size_t(f)];
        // (P1, P3, P2) runs counter-clockwise seen from outside.
        v += hull3dmath::dot(at(h, face.p1), hull3dmath::cross(at(h, face.p3), at(h, face.p2))) / 6.0;
    }
    return v;
}

TEST(ConvexHull3DTest, SmallGroups)
{
    ScopedTestHost host;
    // 1 or 2 points: no faces; 3: the seed both ways round.
    EXPECT_EQ(computed({{{0, 0, 0}}})->nbrfaces, 0);
    EXPECT_EQ(computed({{{0, 0, 0}, {10, 0, 0}}})->nbrfaces, 0);
    EXPECT_EQ(faceslist(*computed({{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}})),
              (std::vector<std::array<int, 3>>{{0, 1, 2}, {0, 2, 1}}));
    // Collinear: the degenerate seed (A, B, B) twice.
    EXPECT_EQ(faceslist(*computed({{{0, 0, 0}, {10, 10, 10}, {20, 20, 20}, {5, 5, 5}}})),
              (std::vector<std::array<int, 3>>{{0, 1, 1}, {0, 1, 1}}));
    // Coplanar: nothing is ever outside the seed.
    std::vector<P3> plane;
    // All points satisfy z = x / 2, and halves of such small integers are exact in float, so
    // rounding cannot lift one off the plane. For example, i = 3 gives (11, 69, 5.5).
    for (int i = 0; i < 30; ++i)
        plane.push_back({double(i * 37 % 100), double(i * 53 % 90), 0.5 * (i * 37 % 100)});
    EXPECT_EQ(computed({plane})->nbrfaces, 2);
}

TEST(ConvexHull3DTest, TetrahedronNormalsPointAway)
{
    ScopedTestHost host;
    const std::vector<P3> tetra = {{100, 100, 100}, {300, 120, 90}, {180, 320, 110}, {190, 180, 330}};
    auto h = computed({tetra});
    ASSERT_EQ(h->nbrfaces, 4);
    std::set<int> corners;
    for (int f = 0; f < 4; ++f) {
        const facestr& face = h->faces[size_t(f)];
        EXPECT_EQ(face.valid, 1);
        // The indices 0 to 3 add up to 6, so taking away the three corners leaves the point not on
        // the face: corners 0, 1 and 3 leave 2.
        int fourth = 0 + 1 + 2 + 3 - face.p1 - face.p2 - face.p3;
        // A margin of a whole unit, so that a normal of the wrong sign cannot pass through
        // rounding.
        EXPECT_LT(outside(*h, face, at(*h, fourth)), -1.0) << "face " << f;
        corners.insert({face.p1, face.p2, face.p3});
    }
    // The braces insert three separate indices, not a triple, so a size of 4 means that each of
    // the four points is a corner of some face.
    EXPECT_EQ(corners.size(), 4u);

    // A fifth point 0.5 outside a face, and one exactly on a face's plane, never become vertices.
    std::vector<P3> more = tetra;
    const facestr& face = h->faces[0];
    const vec n = hull3dmath::outwardnormal(h->points[size_t(face.p1)], h->points[size_t(face.p2)],
                                            h->points[size_t(face.p3)]);
    const vec centre = (at(*h, face.p1) + at(*h, face.p2) + at(*h, face.p3)) * (1.0 / 3.0);
    // Lifted from the middle of face 0 along its unit normal, so the point is truly outside the
    // hull, yet within the 1.0 that the other tests also allow a left-out point.
    const vec near = centre + n * 0.5;
    more.push_back({near.x, near.y, near.z});
    auto h2 = computed({more});
    EXPECT_EQ(h2->nbrfaces, 4);
    for (const auto& f : faceslist(*h2))
        for (int p : f)
            EXPECT_NE(p, 4);
}

TEST(ConvexHull3DTest, GroupsOpenOnEveryChangeAndTheStoreKeepsItsSettings)
{
    ScopedTestHost host;
    Render3D r;
    ConvexHull3D h(100, 5, &r, 132);
    // The return to 3 opens a third group instead of joining the first, as only the previous
    // point's number counts. The groups therefore start at points 0, 2 and 3.
    const int groupsof[] = {3, 3, 5, 3};
    for (int k = 0; k < 4; ++k)
        h.PushOnePoint(float(k), 0, 0, groupsof[k], 100 + k);
    h.PushOneCenter(1000, 1000, 1000, 7);
    ASSERT_EQ(h.nbrgroups, 3);
    EXPECT_EQ(h.groups[0].nbrpoints, 2);
    EXPECT_EQ(h.groups[1].firstpoint, 2);
    EXPECT_EQ(h.groups[2].firstpoint, 3);
    EXPECT_EQ(h.groups[2].colorindex, 7);
    EXPECT_EQ(h.groups[0].colorindex, 0);
    EXPECT_EQ(h.points[3].group, 3);
    EXPECT_EQ(h.points[3].id, 103);
    EXPECT_EQ(h.curgroup, 3);

    // Two settings with opposite fates: drawedges has to survive ResetOk, while hullsok has to be
    // cleared, so that IsOk gives 0.
    h.drawedges = 0;
    h.hullsok = 1;
    h.ResetOk();
    EXPECT_EQ(h.nbrpoints, 0);
    EXPECT_EQ(h.nbrgroups, 0);
    EXPECT_EQ(h.curgroup, -1);
    EXPECT_EQ(h.IsOk(), 0);
    EXPECT_EQ(h.drawedges, 0);
    EXPECT_EQ(h.render, &r);
    EXPECT_EQ(h.yoffset, 132);
}

TEST(ConvexHull3DTest, PushesBeyondTheCapacityAreRefused)
{
    ConvexHull3D h(3, 2, nullptr, 0);
    h.PushOneCenter(0, 0, 0, 4);  // no group open: nothing
    h.PushOnePoint(0, 0, 0, 0, 0);
    h.PushOnePoint(0, 0, 0, 1, 1);
    h.PushOnePoint(0, 0, 0, 2, 2);  // a third group
    h.PushOnePoint(0, 0, 0, 1, 3);
    h.PushOnePoint(0, 0, 0, 1, 4);  // a fourth point
    EXPECT_EQ(h.nbrgroups, 2);
    EXPECT_EQ(h.nbrpoints, 3);
    EXPECT_EQ(h.groups[1].nbrpoints, 2);
    // The refused group 2 leaves group 1 open, so id 3 still joins it and takes slot 2, directly
    // behind ids 0 and 1. Id 4 then finds the store full.
    EXPECT_EQ(h.points[2].id, 3);
}

TEST(ConvexHull3DTest, GroupsShareThePurgedBuffer)
{
    ScopedTestHost host;
    std::mt19937 rng(4);
    std::normal_distribution<double> g(0.0, 40.0);
    std::vector<std::vector<P3>> groups(2);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 60; ++i)
            groups[size_t(k)].push_back({150 + 300 * k + g(rng), 300 + g(rng), 300 + g(rng)});
    auto h = computed(groups);
    int last = 0;
    for (int f = 0; f < h->nbrfaces; ++f) {
        const facestr& face = h->faces[size_t(f)];
        EXPECT_EQ(face.valid, 1);
        EXPECT_GE(face.group, last) << "the first group's faces come first";
        last = face.group;
        // computed() gives group g the colour index g % 15, so for these two groups the index and
        // the face's group are the same number.
        EXPECT_EQ(face.edgecolor, int(bgipalette[face.group]));
    }
    EXPECT_EQ(last, 1);
}

TEST(ConvexHull3DTest, EqualFirstPointsStillGetAHull)
{
    ScopedTestHost host;
    // The first two points coincide and cannot span an edge, so the seed has to find a different
    // second point. The four distinct points then give the four faces of a tetrahedron.
    auto h = computed({{{100, 100, 100}, {100, 100, 100}, {300, 120, 90}, {180, 320, 110}, {190, 180, 330}}});
    EXPECT_EQ(h->nbrfaces, 4);
}

TEST(ConvexHull3DTest, StopsAtOnceOnAFastAbort)
{
    ScopedTestHost host;
    Fastabortrequested = 1;
    auto h = computed({{{100, 100, 100}, {300, 120, 90}, {180, 320, 110}, {190, 180, 330}}});
    // The flag is global, so it is cleared here lest later tests in the same process compute
    // nothing.
    Fastabortrequested = 0;
    EXPECT_EQ(h->nbrfaces, 0);
}

TEST(ConvexHull3DTest, AFullBufferDropsFacesAndLeavesOlderOnesAlone)
{
    ScopedTestHost host;
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(0.0, 600.0);
    ConvexHull3D h(200, 2, nullptr, 0);
    // Built by hand instead of with computed(), because group 0 is to hold made-up faces and the
    // buffer must not be purged.
    for (int i = 0; i < 4; ++i)
        h.PushOnePoint(float(u(rng)), float(u(rng)), float(u(rng)), 0, i);
    for (int i = 0; i < 150; ++i)
        h.PushOnePoint(float(u(rng)), float(u(rng)), float(u(rng)), 1, 100 + i);
    // Group 0's faces nearly fill the buffer.
    for (int f = 0; f < ConvexHull3D::MAXFACES - 20; ++f)
        h.AddOneFace(0, 1, 2, 7, 0, 0.0f, 0, 0.0f);
    // Only 20 slots are free, fewer than the hull of 150 scattered points needs, so the
    // computation runs into the end of the buffer.
    h.CalcIt(1);
    EXPECT_EQ(h.nbrfaces, ConvexHull3D::MAXFACES);
    // The fill colour 7 marks the made-up faces: none may be overwritten or marked invalid while
    // group 1 looks for room.
    for (int f = 0; f < ConvexHull3D::MAXFACES - 20; ++f) {
        ASSERT_EQ(h.faces[size_t(f)].valid, 1) << f;
        ASSERT_EQ(h.faces[size_t(f)].fillcolor, 7u) << f;
    }
    EXPECT_FALSE(h.AddOneFace(0, 1, 2, 7, 0, 0.0f, 0, 0.0f));
}

// Every hull facet by brute force: triples with every other point on one side.
struct Truth {
    // Indices into the point list. With a single group they are also the store's indices, so the
    // two sets can be compared directly.
    std::set<int> vertices;
    double volume = 0.0;
};

// Expects points in general position: four corners on one facet plane would yield overlapping
// triangles and count their volume more than once. The cost grows with the fourth power of n,
// which is bearable for the 40 points at most used here.
Truth bruteforce(const std::vector<P3>& p)
{
    Truth t;
    const int n = int(p.size());
    auto v = [&](int i) { return vec{p[size_t(i)].x, p[size_t(i)].y, p[size_t(i)].z}; };
    // The centroid lies inside the hull, so it can tell the inner side of any facet.
    vec centre{0, 0, 0};
    for (int i = 0; i < n; ++i)
        centre = centre + v(i) * (1.0 / n);
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            for (int c = b + 1; c < n; ++c) {
                vec nrm = hull3dmath::cross(v(b) - v(a), v(c) - v(a));
                int above = 0, below = 0;
                for (int q = 0; q < n; ++q) {
                    if (q == a || q == b || q == c)
                        continue;
                    const double d = hull3dmath::dot(v(q) - v(a), nrm);
                    above += d > 0;
                    below += d < 0;
                }
                // Points on both sides mean that the plane cuts through the cloud, so the triple
                // is no facet.
                if (above && below)
                    continue;
                t.vertices.insert({a, b, c});
                // Oriented outward, away from the centroid.
                if (hull3dmath::dot(centre - v(a), nrm) > 0)
                    nrm = nrm * -1.0;
                // The sign follows the order a, b, c. The normal was negated if that order runs
                // clockwise seen from outside, and its product with the fresh cross product is
                // then negative, which turns the volume's sign as well.
                const double signedvol = hull3dmath::dot(v(a), hull3dmath::cross(v(b), v(c))) / 6.0;
                t.volume += hull3dmath::dot(nrm, hull3dmath::cross(v(b) - v(a), v(c) - v(a))) > 0 ? signedvol
                                                                                                  : -signedvol;
            }
    return t;
}

TEST(ConvexHull3DTest, AgreesWithBruteForceFacets)
{
    ScopedTestHost host;
    std::mt19937 rng(2025);
    std::uniform_real_distribution<double> u(0.0, 600.0);
    for (int set = 0; set < 40; ++set) {
        // Between 5 and 40 points.
        const int n = 5 + int(rng() % 36);
        std::vector<P3> pts(static_cast<size_t>(n));
        for (P3& p : pts)
            p = {u(rng), u(rng), u(rng)};
        // Stored as floats, as the store keeps them.
        for (P3& p : pts)
            p = {double(float(p.x)), double(float(p.y)), double(float(p.z))};
        const Truth truth = bruteforce(pts);
        auto h = computed({pts});
        std::set<int> vertices;
        for (const auto& f : faceslist(*h))
            vertices.insert(f.begin(), f.end());
        for (int v : vertices)
            EXPECT_TRUE(truth.vertices.count(v)) << "set " << set << ": " << v << " is no vertex";
        // The check is looser in this direction: the hull may leave out a true vertex, provided
        // that it lies less than 1.0 outside even the face it exceeds most.
        for (int v : truth.vertices) {
            if (vertices.count(v))
                continue;
            double worst = -1e30;
            for (int f = 0; f < h->nbrfaces; ++f)
                worst = std::max(worst, outside(*h, h->faces[size_t(f)], at(*h, v)));
            EXPECT_LT(worst, 1.0) << "set " << set << ": vertex " << v << " missing";
        }
        // The tolerance leaves room for the thin slivers lost with such left-out vertices.
        EXPECT_NEAR(volume(*h), truth.volume, 1e-3 * truth.volume) << "set " << set;
    }
}

TEST(ConvexHull3DTest, GaussianGroupsGiveClosedHulls)
{
    ScopedTestHost host;
    std::mt19937 rng(77);
    std::vector<std::vector<P3>> groups(20);
    for (auto& g : groups) {
        std::uniform_real_distribution<double> centre(150.0, 450.0);
        std::uniform_real_distribution<double> spread(15.0, 60.0);
        const P3 c{centre(rng), centre(rng), centre(rng)};
        std::normal_distribution<double> dx(0.0, spread(rng)), dy(0.0, spread(rng)), dz(0.0, spread(rng));
        for (int i = 0; i < 500; ++i)
            g.push_back({c.x + dx(rng), c.y + dy(rng), c.z + dz(rng)});
    }
    auto h = computed(groups);
    // A face's group is the position in the store, 0 to 19, not the number 10 to 29 under which
    // the points were pushed.
    std::vector<std::vector<int>> facesof(20);
    for (int f = 0; f < h->nbrfaces; ++f)
        facesof[size_t(h->faces[size_t(f)].group)].push_back(f);

    std::uniform_real_distribution<double> dir(-1.0, 1.0);
    for (int g = 0; g < 20; ++g) {
        const hullgroupstr& gr = h->groups[size_t(g)];
        ASSERT_GE(facesof[size_t(g)].size(), 4u) << g;
        // Counts directed edges. A face (4, 7, 9) enters 4-7, 7-9 and 9-4, and its neighbour
        // across the first edge has to enter 7-4.
        std::map<std::pair<int, int>, int> edges;
        std::set<int> vertices;
        double worst = -1e30;
        for (int f : facesof[size_t(g)]) {
            const facestr& face = h->faces[size_t(f)];
            const int c[3] = {face.p1, face.p2, face.p3};
            for (int k = 0; k < 3; ++k) {
                // The corners are indices into the whole store, so a hull that picked up another
                // group's point would show here.
                EXPECT_GE(c[k], gr.firstpoint);
                EXPECT_LT(c[k], gr.firstpoint + gr.nbrpoints);
                ++edges[{c[k], c[(k + 1) % 3]}];
                vertices.insert(c[k]);
            }
            for (int i = gr.firstpoint; i < gr.firstpoint + gr.nbrpoints; ++i)
                worst = std::max(worst, outside(*h, face, at(*h, i)));
        }
        EXPECT_LE(worst, 1.0) << "group " << g;
        // A directed edge met twice means overlapping or wrongly turned faces, and one without its
        // reverse means a hole.
        for (const auto& [e, count] : edges) {
            EXPECT_EQ(count, 1) << "group " << g;
            EXPECT_EQ(edges.count({e.second, e.first}), 1u) << "group " << g << ": open edge";
        }
        // The farthest point in a direction is a vertex of the true hull, so random directions
        // sample the vertices without enumerating facets, which would take far too long for 500
        // points.
        for (int k = 0; k < 1000; ++k) {
            // Not normalised, as the length scales all the products alike and leaves the farthest
            // point the same.
            const vec d{dir(rng), dir(rng), dir(rng)};
            int far = gr.firstpoint;
            for (int i = gr.firstpoint; i < gr.firstpoint + gr.nbrpoints; ++i)
                if (hull3dmath::dot(at(*h, i), d) > hull3dmath::dot(at(*h, far), d))
                    far = i;
            if (vertices.count(far))
                continue;
            double out = -1e30;
            for (int f : facesof[size_t(g)])
                out = std::max(out, outside(*h, h->faces[size_t(f)], at(*h, far)));
            EXPECT_LT(out, 1.0) << "group " << g << " direction " << k;
        }
    }
    // A full buffer drops faces, so the log must show no overflow for all 20 groups together.
    EXPECT_EQ(host.log.find("overflow"), std::string::npos);
}

} // namespace
