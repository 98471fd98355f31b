// The 2-D convex hull: drawn outline and fan, collected vertices, and a
// property test against a plain monotone-chain hull.
#include "drawrecorder.h"
#include "graphics/hull2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

// The list 0 to n - 1 makes the collected indices equal to positions in the point list.
std::vector<uint32_t> everyone(size_t n)
{
    std::vector<uint32_t> idx(n);
    for (size_t i = 0; i < n; ++i)
        idx[i] = uint32_t(i);
    return idx;
}

// Runs the hull in collecting mode, without an outline check. A prefilled count makes it append
// behind that many entries, and the result leaves those out, so they need no values.
std::vector<uint32_t> collect(const std::vector<pointstr>& pts, uint32_t prefilled = 0)
{
    auto hull = std::make_unique<ConvexHull>();
    hull->collect = 1;
    hull->nbrindices = prefilled;
    const auto idx = everyone(pts.size());
    hull->QuickHull(idx.data(), uint32_t(idx.size()), pts.data(), 0);
    return std::vector<uint32_t>(hull->indices + prefilled, hull->indices + hull->nbrindices);
}

// The four points are the top, right, bottom and left extremes, since y grows downwards.
const std::vector<pointstr> diamond = {{50, 10}, {90, 50}, {50, 90}, {10, 50}};

TEST(ConvexHullTest, DiamondOutlineOnePixelAbove)
{
    DrawRecorder rec;
    ConvexHull hull;
    const auto idx = everyone(4);
    hull.QuickHull(idx.data(), 4, diamond.data(), 0);
    // Four corners give five segments: the first has length 0 at the starting point and the last
    // closes the outline. The y values are one less than the points', so 10 is drawn at 9.
    const std::vector<DrawCall> outline = {
        {"antiline", {50, 9, 50, 9, 2}},   {"antiline", {50, 9, 90, 49, 2}},  {"antiline", {90, 49, 50, 89, 2}},
        {"antiline", {50, 89, 10, 49, 2}}, {"antiline", {10, 49, 50, 9, 2}},
    };
    EXPECT_EQ(rec.calls, outline);
    EXPECT_EQ(hull.lastpt.x, 50);
    // The last point is kept without that shift.
    EXPECT_EQ(hull.lastpt.y, 10);
}

TEST(ConvexHullTest, FanTrianglesShareTheBottomPoint)
{
    DrawRecorder rec;
    ConvexHull hull;
    const auto idx = everyone(4);
    // A last argument other than 0 adds the fan triangles and is also their level, the leading 2
    // in the lists below.
    hull.QuickHull(idx.data(), 4, diamond.data(), 2);
    const auto fans = rec.only("polytrans");
    // Each triangle is the bottom point (50, 90), the new corner and the one before it. The first
    // has the starting point twice and is therefore flat.
    const std::vector<std::vector<long>> expected = {
        {2, 50, 90, 50, 10, 50, 10}, {2, 50, 90, 90, 50, 50, 10}, {2, 50, 90, 50, 90, 90, 50},
        {2, 50, 90, 10, 50, 50, 90}, {2, 50, 90, 50, 10, 10, 50},
    };
    ASSERT_EQ(fans.size(), expected.size());
    for (size_t k = 0; k < fans.size(); ++k)
        EXPECT_EQ(fans[k].args, expected[k]) << k;
    // Each fan triangle comes just before its outline segment.
    ASSERT_EQ(rec.calls.size(), 10u);
    // Five triangles and five segments alternate, so the triangles sit at the even places.
    for (size_t k = 0; k < 10; k += 2)
        EXPECT_EQ(rec.calls[k].op, "polytrans");
}

TEST(ConvexHullTest, CollectedLists)
{
    // A list begins with the starting point twice, goes round the hull and ends at the start
    // again. In the edge case, point 2 lies between 0 and 1 and is dropped, and point 4 repeats
    // point 1, so the earlier index is the one listed.
    struct Case {
        const char* what;
        std::vector<pointstr> pts;
        std::vector<uint32_t> list;
    } cases[] = {
        {"diamond: T first, second and last", diamond, {0, 0, 1, 2, 3, 0}},
        {"collinear: the extremes only", {{0, 0}, {5, 5}, {10, 10}}, {0, 0, 2, 0}},
        {"a point on an edge and a duplicate vertex",
         {{50, 10}, {90, 50}, {70, 30}, {50, 90}, {90, 50}, {10, 50}},
         {0, 0, 1, 3, 5, 0}},
        {"all equal: that point twice", {{7, 7}, {7, 7}, {7, 7}}, {0, 0}},
        {"ties go to the earlier point", {{20, 0}, {0, 40}, {40, 40}, {20, 0}, {40, 40}}, {0, 0, 2, 1, 0}},
        {"two points: nothing", {{1, 1}, {5, 9}}, {}},
        {"no points: nothing", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(collect(c.pts), c.list) << c.what;
}

TEST(ConvexHullTest, TooFewPointsDrawNothingAndAFullListStops)
{
    DrawRecorder rec;
    ConvexHull hull;
    const auto idx = everyone(2);
    // Two points are too few even with a fan level given.
    hull.QuickHull(idx.data(), 2, diamond.data(), 2);
    EXPECT_TRUE(rec.calls.empty());
    // All equal: one segment of length 0 and one flat fan.
    const std::vector<pointstr> same = {{7, 7}, {7, 7}, {7, 7}};
    // The temporary index list lives until the end of this statement, which is long enough for the
    // call.
    hull.QuickHull(everyone(3).data(), 3, same.data(), 1);
    EXPECT_EQ(rec.calls, (std::vector<DrawCall>{{"polytrans", {1, 7, 7, 7, 7, 7, 7}}, {"antiline", {7, 6, 7, 6, 2}}}));

    // Three places are free, so the diamond's list 0, 0, 1, 2, 3, 0 is cut after its third entry.
    EXPECT_EQ(collect(diamond, ConvexHull::MAXINDICES - 3), (std::vector<uint32_t>{0, 0, 1}));
}

// Andrew's monotone chain, collinear points dropped; counter-clockwise in
// (x, y) numbers, which is the collected order.
std::vector<pointstr> monotone(std::vector<pointstr> p)
{
    std::sort(p.begin(), p.end(), [](pointstr a, pointstr b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    // unique() drops neighbours alone, so it relies on the sort having put equal points side by
    // side.
    p.erase(std::unique(p.begin(), p.end(), [](pointstr a, pointstr b) { return a.x == b.x && a.y == b.y; }),
            p.end());
    if (p.size() < 3)
        return p;
    auto cross = [](pointstr o, pointstr a, pointstr b) {
        // The factor is widened before the multiplication, so the products are formed in 64 bits.
        // Zero means that the three points lie on one line.
        return int64_t(a.x - o.x) * (b.y - o.y) - int64_t(a.y - o.y) * (b.x - o.x);
    };
    // The two chains together pass through the points at most twice, so this is room enough.
    std::vector<pointstr> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // A last point that makes no strict left turn is taken back; the "equal" in the test is
        // what drops collinear points.
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The way back starts at the point before the last, which is already on the chain. The bound t
    // keeps it from taking back points of the first chain.
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The way back ends on the first point again, so that repeat is cut off.
    h.resize(k - 1);
    return h;
}

TEST(ConvexHullTest, AgreesWithAMonotoneChainHull)
{
    // A fixed seed repeats the same sets from run to run, so a set number in a failure can be
    // found again.
    std::mt19937 rng(25);
    int tested = 0;
    while (tested < 300) {
        const size_t n = 3 + rng() % 200;
        const int range = rng() % 2 ? 1000 : 30;  // small ranges: many duplicates and collinear points
        std::uniform_int_distribution<int> coord(-range, range);
        std::vector<pointstr> pts(n);
        for (pointstr& p : pts)
            p = pointstr{int16_t(coord(rng)), int16_t(coord(rng))};
        // A tie among the extremes may make a point inside an edge the
        // starting vertex; such sets are covered by the table above.
        auto ties = [&](auto key) {
            const int best = key(*std::max_element(pts.begin(), pts.end(), [&](pointstr a, pointstr b) {
                return key(a) < key(b);
            }));
            return std::count_if(pts.begin(), pts.end(), [&](pointstr p) { return key(p) == best; }) > 1;
        };
        if (ties([](pointstr p) { return int(p.x); }) || ties([](pointstr p) { return -int(p.x); }) ||
            ties([](pointstr p) { return int(p.y); }) || ties([](pointstr p) { return -int(p.y); }))
            continue;
        // Sets skipped for a tie do not count, so 300 sets are really compared.
        ++tested;
        const auto list = collect(pts);
        const auto ref = monotone(pts);
        // The collected list has the starting point two times more than the reference. Stopping
        // here on a mismatch also keeps the index into the rotated list below within range.
        ASSERT_EQ(list.size(), ref.size() + 2) << "set " << tested;
        EXPECT_EQ(list.front(), list[1]);
        EXPECT_EQ(list.front(), list.back());
        std::vector<pointstr> got;
        // Leaves out the first and the last entry, which repeat the start.
        for (size_t k = 1; k + 1 < list.size(); ++k)
            got.push_back(pts[list[k]]);
        // The start is matched by coordinates, because the reference carries no indices and the
        // set may hold duplicates.
        const auto start = std::find_if(ref.begin(), ref.end(),
                                        [&](pointstr p) { return p.x == got[0].x && p.y == got[0].y; });
        ASSERT_NE(start, ref.end());
        // Both hulls run in the same direction but may begin at different corners, so the
        // reference is turned to begin where the collected one does.
        std::vector<pointstr> rotated(start, ref.end());
        rotated.insert(rotated.end(), ref.begin(), start);
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].x, rotated[k].x) << "set " << tested << " vertex " << k;
            EXPECT_EQ(got[k].y, rotated[k].y) << "set " << tested << " vertex " << k;
        }
    }
}

} // namespace
