// Drawing the 3-D hulls with points and labels (recorded calls and a graph
// window's pixels), picking by a click, and the scene lines.
#include "drawrecorder.h"
#include "engine/bhstring.h"
#include "engine/runflags.h"
#include "graphics/hull3d.h"
#include "grtesthost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The view around the hulls, as a test sets it; labels drawn are recorded
// among the primitives.
struct TestView : Hull3DView {
    TestView() { sethull3dview(this); }
    ~TestView() override { sethull3dview(nullptr); }
    unsigned char Translucency() override { return translucency; }
    const int32_t* SchemeGroups() override { return scheme; }
    const char* PointName(int id) override { return id == 5 ? "GENE5" : nullptr; }
    void DrawLabel(zbufferlabels* l) override
    {
        if (rec)
            rec->calls.push_back(DrawCall("label", {long(l->count)}));
    }
    unsigned char translucency = 0;
    const int32_t* scheme = nullptr;
    DrawRecorder* rec = nullptr;
};

Render3D view()
{
    Render3D r;
    r.centerx = 400.0f, r.centery = 300.0f, r.centerz = 800.0f, r.focal = 800.0f;
    r.anglex = 0.3f, r.angley = -0.5f;
    r.cosx = std::cos(r.anglex), r.sinx = std::sin(r.anglex);
    r.cosy = std::cos(r.angley), r.siny = std::sin(r.angley);
    return r;
}

// A tetrahedron of group number 42, colour index 1, point ids 100 to 103.
std::unique_ptr<ConvexHull3D> tetra(Render3D* r, float shift = 0.0f, int groups = 1)
{
    auto h = std::make_unique<ConvexHull3D>(8 * groups, groups, r, 0);
    for (int g = 0; g < groups; ++g) {
        const float s = shift * float(g), scale = 1.0f - 0.5f * float(g);
        const float pts[4][3] = {{200, 220, 230}, {400, 240, 210}, {300, 420, 250}, {290, 280, 420}};
        for (int k = 0; k < 4; ++k)
            h->PushOnePoint(300 + (pts[k][0] - 300) * scale, 300 + (pts[k][1] - 300) * scale,
                            300 + (pts[k][2] - 300) * scale - s, 42 + g, 100 + 4 * g + k);
        h->PushOneCenter(0, 0, 0, 1 + 8 * g);
    }
    return h;
}

// A point at the cube centre coloured by its id (1 to 4 give four palette colours).
zbufferpts point(int id, float depth)
{
    return zbufferpts{id, depth, 300.0f, 300.0f, 300.0f, int16_t(id < 0 ? 0 : id), 1};
}

// What was drawn, in order: P and the point's id (its red pen, then its
// colour as the fill), F a face, L a label.
std::string tokens(const DrawRecorder& rec)
{
    std::string out;
    const auto& calls = rec.calls;
    for (size_t k = 0; k < calls.size(); ++k) {
        if (calls[k].op == "pen" && calls[k].args[0] == 0x0000FF && k + 1 < calls.size()) {
            out += 'P';
            for (int c = 0; c < 16; ++c)
                if (calls[k + 1].args.back() == long(bgipalette[c]))
                    out += char('0' + c);
        } else if (calls[k].op == "polygon" || calls[k].op == "polytrans") {
            out += 'F';
        } else if (calls[k].op == "label") {
            out += 'L';
        }
    }
    return out;
}

TEST(HullDrawingTest, PointsAndLabelsMergeByDepth)
{
    DrawRecorder rec;
    TestView tv;
    tv.rec = &rec;
    Render3D r = view();
    auto h = tetra(&r);
    h->drawedges = 0;
    h->DrawHulls(0, nullptr, 0, nullptr, 0, nullptr, 0, -1);
    ASSERT_EQ(h->nbrfaces, 4);
    EXPECT_EQ(h->IsOk(), 1);
    std::vector<float> front, back;
    for (int f = 0; f < 4; ++f) {
        const facestr& face = h->faces[size_t(f)];
        (face.visibility < 0.0f ? back : front).push_back(face.depth);
        if (f) {
            EXPECT_GE(h->faces[size_t(f - 1)].depth, face.depth) << "farthest first";
        }
    }
    ASSERT_FALSE(front.empty());
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(rec.count("polygon"), front.size()) << "turned-away faces are not drawn";

    // Behind everything, behind a turned-away face only, exactly at the
    // first drawn face, and in front of everything.
    rec.calls.clear();
    std::vector<zbufferpts> pts = {point(1, 5000.0f), point(2, back[0] + 0.001f), point(3, front[0]),
                                   point(4, -5000.0f), point(-1, 0.0f)};
    std::sort(pts.begin(), pts.end() - 1, [](const zbufferpts& a, const zbufferpts& b) { return a.depth > b.depth; });
    zbufferlabels labels[2] = {{6000.0f, 0, 0, 0, "far", 1}, {-6000.0f, 0, 0, 0, "near", 2}};
    h->DrawHulls(0, pts.data(), int(pts.size()), labels, 2, nullptr, 0, -1);
    const std::string order = tokens(rec);
    EXPECT_EQ(std::count(order.begin(), order.end(), 'P'), 4) << order;
    EXPECT_EQ(std::count(order.begin(), order.end(), 'F'), long(front.size())) << order;
    // Per face, the points behind it and then the labels behind it.
    EXPECT_EQ(order.substr(0, 2), "P1") << order;
    EXPECT_LT(order.find('L'), order.find('F')) << order;
    // The point at the first face's depth follows that face.
    EXPECT_EQ(order.substr(order.find('F'), 3), "FP3") << order;
    EXPECT_EQ(order.substr(order.size() - 3), "P4L") << order;
    EXPECT_EQ(h->labels, labels);
    EXPECT_EQ(h->nbrlabels, 2);

    // No faces: every point, then every label.
    rec.calls.clear();
    ConvexHull3D empty(4, 1, &r, 0);
    empty.DrawHulls(0, pts.data(), int(pts.size()), labels, 2, nullptr, 0, -1);
    EXPECT_EQ(tokens(rec).size(), 10u);
    EXPECT_EQ(tokens(rec).substr(8), "LL");
}

TEST(HullDrawingTest, TranslucencyOpacityAndEdges)
{
    struct Case {
        unsigned char translucency;
        char opaque, edges;
        const char* fill;  // "polygon" or "polytrans"
        bool halfway;
    } cases[] = {
        {0, 0, 1, "polygon", false},   {1, 0, 1, "polytrans", false}, {2, 0, 1, "polytrans", true},
        {3, 0, 1, "polytrans", true},  {3, 1, 1, "polygon", false},   {2, 0, 0, "polytrans", false},
    };
    const uint32_t edge = bgipalette[1];  // 0x7F0000
    for (const Case& c : cases) {
        DrawRecorder rec;
        TestView tv;
        tv.translucency = c.translucency;
        Render3D r = view();
        auto h = tetra(&r);
        h->drawedges = c.edges;
        h->DrawHulls(c.opaque, nullptr, 0, nullptr, 0, nullptr, 0, -1);
        const auto& calls = rec.calls;
        size_t faces = 0;
        for (size_t k = 0; k < calls.size(); ++k) {
            if (calls[k].op != "polygon" && calls[k].op != "polytrans")
                continue;
            ++faces;
            EXPECT_EQ(calls[k].op, c.fill);
            if (calls[k].op == "polytrans") {
                EXPECT_EQ(calls[k].args[0], c.translucency);
            }
            // Before it: pen and fill in the shaded colour, lighter than the palette's.
            ASSERT_GE(k, 2u);
            const long shaded = calls[k - 2].args[0];
            EXPECT_EQ(calls[k - 1], DrawCall("fill", {0, shaded}));
            const long add = shaded & 0xFF;  // half the shade, on every channel of 0x7F0000
            EXPECT_EQ((shaded >> 8) & 0xFF, add);
            EXPECT_EQ(shaded >> 16, std::min(0x7F + add, 255L));
            if (!c.edges)
                continue;
            ASSERT_LT(k + 4, calls.size());
            EXPECT_EQ(calls[k + 1], DrawCall("pen", {long(c.halfway ? 0xBF7F7F : edge)}));
            for (size_t e = 2; e <= 4; ++e)
                EXPECT_EQ(calls[k + e].op, "line");
        }
        EXPECT_GT(faces, 0u);
        EXPECT_EQ(rec.count("line"), c.edges ? 3 * faces : 0u) << int(c.translucency);
    }
}

TEST(HullDrawingTest, PointColoursClicksAndTheSelection)
{
    DrawRecorder rec;
    TestView tv;
    Render3D r = view();
    ConvexHull3D h(4, 1, &r, 20);
    std::vector<zbufferpts> pts = {point(5, 900.0f), point(1, 800.0f), point(-1, 0.0f)};
    pts[0].color = 3;
    pts[1].x = 350.0f;
    std::vector<clickposstr> clicks(8, clickposstr{-1, -1});

    h.DrawHulls(0, pts.data(), 3, nullptr, 0, clicks.data(), 2, 5);
    // Scheme off, crosses: red pen, the point's palette colour as fill.
    EXPECT_EQ(rec.calls[0], DrawCall("pen", {0x0000FF}));
    EXPECT_EQ(rec.calls[1], DrawCall("fill", {0, long(bgipalette[3])}));
    int x, y;
    r.Project(0.0f, 0.0f, 800.0f, 20, &x, &y);
    EXPECT_EQ(clicks[5].x, x);
    EXPECT_EQ(clicks[5].y, y);
    r.Project(50.0f, 0.0f, 800.0f, 20, &x, &y);
    EXPECT_EQ(clicks[1].x, x);
    EXPECT_EQ(clicks[0].x, -1);
    // The selected point gets the grey shadow, then the red ring and cross.
    const long sx = clicks[5].x, sy = clicks[5].y;
    const std::vector<DrawCall> mark = {
        {"pen", {0xB0B0B0}}, {"fill", {1, 0xB0B0B0}},
        {"oval", {sx + 1 - 10, sy + 1 - 10, sx + 1 + 10, sy + 1 + 10}},
        {"line", {sx - 29, sy + 1, sx + 31, sy + 1}}, {"line", {sx + 1, sy - 29, sx + 1, sy + 31}},
        {"pen", {0x0000FF}}, {"fill", {1, 0x0000FF}}, {"oval", {sx - 10, sy - 10, sx + 10, sy + 10}},
        {"line", {sx - 30, sy, sx + 30, sy}}, {"line", {sx, sy - 30, sx, sy + 30}},
    };
    ASSERT_GE(rec.calls.size(), 5 + mark.size());
    EXPECT_EQ(std::vector<DrawCall>(rec.calls.begin() + 5, rec.calls.begin() + 5 + long(mark.size())), mark);
    // Then the gene's name, haloed, at (x + 20, y - 20).
    const auto names = rec.only("text");
    ASSERT_FALSE(names.empty());
    for (const DrawCall& t : names)
        EXPECT_EQ(t.text, "GENE5");
    EXPECT_EQ(names.back().args, (std::vector<long>{sx + 20, sy - 20}));

    // Scheme on: crosses in the scheme colour (low four bits of the gene's group).
    const int32_t scheme[8] = {0, 0x13, 0, 0, 0, 0x2A, 0, 0};
    tv.scheme = scheme;
    rec.calls.clear();
    h.DrawHulls(0, pts.data(), 3, nullptr, 0, nullptr, 1, -1);
    EXPECT_EQ(rec.calls[0], DrawCall("pen", {long(bgipalette[10])}));
    EXPECT_EQ(rec.calls[1], DrawCall("fill", {0, long(bgipalette[10])}));
    EXPECT_EQ(rec.count("line"), 6u);
    // Squares: translucent in the scheme colour; without a scheme black density squares.
    rec.calls.clear();
    h.DrawHulls(0, pts.data(), 3, nullptr, 0, nullptr, 4, -1);
    EXPECT_EQ(rec.calls[2], DrawCall("fill", {16, long(bgipalette[10])}));
    tv.scheme = nullptr;
    rec.calls.clear();
    h.DrawHulls(0, pts.data(), 3, nullptr, 0, nullptr, 5, -1);
    EXPECT_EQ(rec.calls[0], DrawCall("fill", {17, 0}));
    EXPECT_EQ(rec.count("bar"), 2u);
}

TEST(HullDrawingTest, OpaqueFacesOnTheDeviceAndPicking)
{
    GraphTestHost host;
    TestView tv;
    host.win(0).AllocateWH(800, 600);
    selectgrdevice(0);
    Render3D r = view();
    // Two tetrahedra, the second half as large and nearer the viewer.
    auto h = tetra(&r, 200.0f, 2);
    h->drawedges = 0;
    EXPECT_EQ(h->CheckAllFaces(400, 300), -1) << "no faces yet";
    h->DrawHulls(0, nullptr, 0, nullptr, 0, nullptr, 0, -1);
    host.win(0).FlushBuffer();

    // The centre of the small one, drawn last, shows its colour (index 9).
    float fx = 0, fy = 0;
    for (int k = 4; k < 8; ++k) {
        float sx, sy;
        const cv3Dptsstr& p = h->points[size_t(k)];
        r.ProjectF(p.x - 300.0f, p.y - 300.0f, p.z + 500.0f, &sx, &sy);
        fx += sx / 4, fy += sy / 4;
    }
    const int cx = int(fx), cy = int(fy);
    uint16_t pixel;
    {
        auto lock = host.win(0).LockImage();
        pixel = lock.image().pixel(cx, cy);
    }
    bool smallface = false;
    for (int f = 0; f < h->nbrfaces; ++f)
        if (h->faces[size_t(f)].group == 1 && grpixel(h->faces[size_t(f)].fillcolor) == pixel)
            smallface = true;
    EXPECT_TRUE(smallface);
    EXPECT_EQ(h->CheckAllFaces(cx, cy), 43) << "the nearer of two overlapping faces, by the owner's number";
    for (int f = 1; f < h->nbrfaces; ++f)
        EXPECT_LE(h->faces[size_t(f - 1)].depth, h->faces[size_t(f)].depth) << "nearest first";
    EXPECT_EQ(h->CheckAllFaces(5, 5), -1);
    EXPECT_EQ(h->CheckAllFaces(799, 599), -1);
}

TEST(HullDrawingTest, ClickInTriangle)
{
    struct Case {
        int px, py;
        int t[6];
        char inside;
    } cases[] = {
        {2, 2, {0, 0, 10, 0, 0, 10}, 1},   // inner points positive
        {2, 2, {0, 0, 0, 10, 10, 0}, 1},   // inner points negative
        {20, 20, {0, 0, 10, 0, 0, 10}, 0},
        {5, 0, {0, 0, 10, 0, 0, 10}, 0},   // on an edge, positive orientation
        {5, 0, {0, 0, 0, 10, 10, 0}, 1},   // on an edge, negative orientation
        {0, 0, {5, 5, 5, 5, 5, 5}, 0},     // one pixel: no area, no click
        {5, 5, {5, 5, 5, 5, 5, 5}, 0},
        {3, 3, {0, 0, 5, 5, 10, 10}, 0},   // flat
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClickInTriangle(c.px, c.py, c.t[0], c.t[1], c.t[2], c.t[3], c.t[4], c.t[5]), c.inside)
            << c.px << "," << c.py;
}

TEST(HullDrawingTest, SceneLines)
{
    ScopedTestHost host;
    Render3D r = view();
    auto h = tetra(&r);
    h->DrawHulls(1, nullptr, 0, nullptr, 0, nullptr, 0, -1);
    int ptmap[104] = {}, grpmap[43] = {};
    for (int k = 0; k < 4; ++k)
        ptmap[100 + k] = 10 * (k + 1);
    grpmap[42] = 3;
    BHString text, cm, arrays;
    h->GenerateJavaCode(&text, 0, ptmap, grpmap);
    h->GenerateJavaCodeCM(&cm, 0, ptmap, nullptr);
    h->GenerateJavaCode(&arrays, 1, nullptr, nullptr);
    std::string lines = "NBRFACETS 4\n", cmlines = lines;
    std::string init = "    nbrfaces=4;\n    p0=new int[nbrfaces];\n    p1=new int[nbrfaces];\n"
                       "    p2=new int[nbrfaces];\n    fcoli=new int[nbrfaces];\n\n";
    for (int f = 0; f < 4; ++f) {
        const facestr& face = h->faces[size_t(f)];
        const int a = face.p1, b = face.p2, c = face.p3;
        lines += kv_format("F 3 %d %d %d\n", 10 * (a + 1), 10 * (b + 1), 10 * (c + 1));
        cmlines += kv_format("F 42 %d %d %d\n", 10 * (a + 1), 10 * (b + 1), 10 * (c + 1));
        init += kv_format("p0[%d]=%d;\np1[%d]=%d;\np2[%d]=%d;\nfcoli[%d]=42;\n", f, 100 + a, f, 100 + b, f, 100 + c, f);
    }
    EXPECT_EQ(text.getText(), lines);
    EXPECT_EQ(cm.getText(), cmlines);
    EXPECT_EQ(arrays.getText(), init);
}

TEST(HullDrawingTest, NothingWhileAFastAbortIsRequested)
{
    DrawRecorder rec;
    Render3D r = view();
    auto h = tetra(&r);
    std::vector<zbufferpts> pts = {point(1, 900.0f), point(-1, 0.0f)};
    Fastabortrequested = 1;
    h->DrawHulls(0, pts.data(), 2, nullptr, 0, nullptr, 0, -1);
    Fastabortrequested = 0;
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(h->IsOk(), 0);
}

} // namespace
