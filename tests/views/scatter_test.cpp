// The scatter views of the cluster window: the 3-D view's zoom bounds,
// projection, walls, axes, fit colours, small clusters, opaque hulls and
// selection mark; the 2-D view's geometry, markers, zero lines and missing
// values; the best point of view; and the 3-D scene text with its quoting.
#include "classified.h"
#include "clusterfixture.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "graphics/grpixels.h"
#include "graphics/render3d.h"
#include "grtesthost.h"
#include "model/distance/distance.h"
#include "views/clusterframe.h"
#include "views/clusterpanes.h"
#include "views/clusterwindow.h"
#include "views/scatter.h"
#include "views/solutionview.h"
#include "support/marks.h"
#include "support/textfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kvtest::M;

class Scatter : public ClusterTest {
protected:
    Scatter() { memcpy(keptpalette, bgipalette, sizeof keptpalette); }
    ~Scatter() override
    {
        memcpy(bgipalette, keptpalette, sizeof keptpalette);
        grgroupshown = nullptr;
        grselgrpsize = 0;
        grindishown = nullptr;
        translucent3D = 0;
    }
    // 12 genes of 4 experiments: genes 0-3 in the first cluster, 4-8 in the
    // second, gene 9 alone in the third, genes 10 and 11 unassigned. Every
    // value lies in -2..6 (cube positions 10..590); window 0 is 1000 x 800.
    chipindi& clustered(DisplayMode mode2d)
    {
        load(clustereddata(12, 4, 4, 7), 4, "PARdisttype Euclidean distance\n");
        chipindi& y = classifiedmember(12, 4, true, [](uint32_t o) { return o < 4 ? 0u : o < 9 ? 1u : o < 10 ? 2u : 3u; });
        EXPECT_EQ(y.nbrgroups, 3u);
        for (uint32_t o = 0; o < 12; ++o)
            for (uint32_t j = 0; j < 4; ++j)
                objdata[o]->data[j] = float(int(o + 2 * j) % 8) - 2.0f + 0.05f * float(o);
        for (uint32_t p = 0; p < y.nbrgroups; ++p) {
            chipinfo& info = y.infoat(p);
            info.visible = 1;
            const group& g = y.groupat(p);
            for (uint32_t j = 0; j < 4; ++j) {
                float s = 0.0f;
                for (uint32_t k = 0; k < g.grpsize; ++k)
                    s += objdata[g.slice[k]]->data[j];
                info.mean.mean[j] = s / float(g.grpsize);
            }
        }
        nounknownvalues = 0;
        // The default cluster colours, whatever the preparation read.
        const uint32_t palette[16] = {0x000000, 0x7F0000, 0x007F00, 0x7F7F00, 0x00007F, 0x7F007F, 0x007F7F, 0xB0B0B0,
                                      0x555555, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
        memcpy(bgipalette, palette, sizeof palette);
        chipinstance& ci = inst();
        ci.showpca = 0;
        ci.datamin = -2.0f, ci.datamax = 6.0f;
        ci.datascalex = 580.0f / 8.0f, ci.dataoffsetx = 10.0f + 2.0f * ci.datascalex;
        ci.teta1 = float(M_PI), ci.teta2 = 0.0f, ci.teta3 = 0.0f;
        ci.dscreen = 600.0f, ci.perspec = 1.0f, ci.deltax = ci.deltay = 0.0f;
        ci.showpoints = 1, ci.showunass = 1, ci.showhulls = 0, ci.showlines = 0, ci.showcenters = 0;
        ci.showvariances = 0, ci.showvalactivities = 0, ci.showclustersize = 0;
        ci.simplepoints = 1, ci.selectedgene = -1, ci.mode2d = DisplayMode(mode2d);
        ci.selectx = 0, ci.selecty = 1, ci.selectz = 2;
        if (gheader)
            gheader->mode = DisplayMode(mode2d);
        winsizew = 1000, winsizeh = 800;
        grindishown = &y;
        g.SetMainTask();
        g.win(0).AllocateWH(1000, 800);
        selectgrdevice(0);
        return y;
    }
    chipinstance& inst() { return *static_cast<chipinstance*>(currentpopulation->inst); }
    uint16_t pixel(int x, int y)
    {
        g.win(0).FlushBuffer();
        auto lock = g.win(0).LockImage();
        return lock.image().pixel(x, y);
    }
    clickposstr at(uint32_t gene) { return views::pointpositions(inst())[gene]; }
    // Cube position of a value under the fixture's scale.
    float cube(float v) { return inst().datascalex * v + inst().dataoffsetx; }
    std::string scene(chipindi& x, char labels = 0)
    {
        BHString out;
        views::display3Dgroup(x, inst().selectx, inst().selecty, inst().selectz, 0, 1, &out, labels);
        return out.getText() ? out.getText() : "";
    }
    static int count(const std::vector<std::string>& ls, const std::string& prefix)
    {
        int n = 0;
        for (const auto& l : ls)
            n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    uint32_t keptpalette[16];
    GraphTestHost g;
};

TEST_F(Scatter, ZoomIsHeldWithinItsBoundsAndStored)
{
    chipindi& x = clustered(DISPLAY3D);
    const struct {
        float given, kept;
    } cases[] = {{100.0f, 120.0f}, {120.0f, 120.0f}, {600.0f, 600.0f}, {5000.0f, 3600.0f}};
    for (const auto& c : cases) {
        inst().dscreen = c.given;
        views::display3Dgroup(x, 0, 1, 2, 0, 0, nullptr, 0);
        EXPECT_EQ(inst().dscreen, c.kept) << c.given;
    }
}

TEST_F(Scatter, DefaultAnglesProjectGenesWallsAndAxes)
{
    chipindi& x = clustered(DISPLAY3D);
    inst().deltax = 7.0f;
    views::display3Dgroup(x, 0, 1, 2, 0, 0, nullptr, 0);
    const Render3D* r = views::scatterrenderer();
    ASSERT_NE(r, nullptr);
    for (float z : {500.0f, 800.0f, 1100.0f})
        EXPECT_NEAR(r->GetZValue(10.0f, -40.0f, z), 1600.0f - z, 1e-3f);

    // Stored screen positions: the projection with the view's centre and offset.
    const int H = frameheaderheight(), y0 = H + 5;
    const double cx = 7.0 + 300.0 + (1000 - 600) / 2, cy = 300.0, yoff = y0 + ((800 - y0) - 600) / 2;
    for (uint32_t o : {0u, 5u, 9u, 11u}) {
        const float* v = objdata[o]->data;
        const double X = cube(v[0]) - 300.0, Y = -(cube(v[1]) - 300.0), Z = 1600.0 - (cube(v[2]) + 500.0);
        EXPECT_NEAR(at(o).x, int(X * 600.0 / Z + cx), 1) << o;
        EXPECT_NEAR(at(o).y, int(Y * 600.0 / Z + cy + yoff), 1) << o;
    }

    // The far wall z = 500 is drawn, the near wall z = 1100 is not: a grid
    // line of each along y at x = 100, where no other wall's line passes.
    inst().showpoints = 0, inst().showunass = 0;
    views::display3Dgroup(x, 0, 1, 2, 0, 0, nullptr, 0);
    r = views::scatterrenderer();
    int sx, sy;
    views::scatterproject(*r, 100.0f, -120.0f, 500.0f, int(yoff), &sx, &sy);
    EXPECT_EQ(pixel(sx, sy), grpixel(0xD0B0B0u));
    views::scatterproject(*r, 100.0f, -200.0f, 1100.0f, int(yoff), &sx, &sy);
    EXPECT_EQ(pixel(sx, sy), grpixel(0xFFFFFFu));
    // The y and x axes end in their coloured arrowheads (the z axis points
    // out of the window at these angles).
    const struct {
        float p[3][3];
        uint32_t colour;
    } heads[] = {{{{-300, 300, 500}, {-310, 250, 500}, {-290, 250, 500}}, 0x7F0000},
                 {{{300, -300, 500}, {250, -310, 500}, {250, -290, 500}}, 0x007F00}};
    for (const auto& h : heads) {
        int xs[3], ys[3];
        for (int k = 0; k < 3; ++k)
            views::scatterproject(*r, h.p[k][0], h.p[k][1], h.p[k][2], int(yoff), &xs[k], &ys[k]);
        EXPECT_EQ(pixel((xs[0] + xs[1] + xs[2]) / 3, (ys[0] + ys[1] + ys[2]) / 3), grpixel(h.colour))
            << std::hex << h.colour;
    }
}

TEST_F(Scatter, FitColourRampStaysWithinItsSteps)
{
    const struct {
        double in, out;
        long colour;
        int ramp;
    } cases[] = {{0.0, 1.0, 0x00FF00, 16}, {1.0, 1.0, 0x0000FF, 47}, {0.0, 0.0, 0x0000FF, 47},
                 {3.0, 1.0, 0x0000FF, 47}, {1.0, 3.0, 127 * 256 + 128, 32}};
    for (const auto& c : cases) {
        long colour = 0;
        int ramp = 0;
        views::fitcolour(c.in, c.out, &colour, &ramp);
        EXPECT_EQ(colour, c.colour) << c.in << " " << c.out;
        EXPECT_EQ(ramp, c.ramp) << c.in << " " << c.out;
    }
    chipindi& x = clustered(DISPLAY3D);
    std::vector<long> colours(12, -1);
    std::vector<int> ramps(12, -1);
    views::setvalcolor(x, colours.data(), ramps.data());
    for (uint32_t o = 0; o < 12; ++o) {
        EXPECT_GE(ramps[o], 16) << o;
        EXPECT_LE(ramps[o], 47) << o;
    }
}

TEST_F(Scatter, LoneGeneOpaqueHullsAndSelection)
{
    chipindi& x = clustered(DISPLAY3D);
    inst().selectedgene = 5;
    views::display3Dgroup(x, 0, 1, 2, 0, 0, nullptr, 0);
    // The lone gene: a black cross.
    EXPECT_EQ(pixel(at(9).x, at(9).y), grpixel(0u));
    // The selected gene: the red ring and cross.
    EXPECT_EQ(pixel(at(5).x + 25, at(5).y), grpixel(0x0000FFu));
    // Centres and names for the clusters of two genes or more only.
    inst().showcenters = 1;
    const std::vector<std::string> text = kvtest::lines(scene(x));
    EXPECT_EQ(count(text, "L "), 2) << "no label for the lone gene";

    // Opaque hulls hide the genes of clusters of three or more.
    inst().showhulls = 1;
    translucent3D = 0;
    resethull3D();
    views::display3Dgroup(x, 0, 1, 2, 0, 0, nullptr, 0);
    for (uint32_t o = 0; o < 9; ++o)
        EXPECT_EQ(at(o).x | at(o).y, 0) << o;
}

TEST_F(Scatter, PointModeBeyondFiveDrawsAsFive)
{
    chipindi& x = clustered(DISPLAY3D);
    inst().simplepoints = 9;
    views::display3Dgroup(x, 0, 1, 2, 0, 0, nullptr, 0);
    views::display2Dgroup(x, 0, 1, 0);
    EXPECT_EQ(views::pointmode(9), 5);
    EXPECT_EQ(views::pointmode(3), 3);
}

TEST_F(Scatter, PlotGeometry)
{
    views::plot2d p = views::plotgeometry(800, 500, 132, -2.0f, 6.0f);
    EXPECT_EQ(p.side, 318);
    EXPECT_EQ(p.x0, 231);
    EXPECT_EQ(p.y0, 147);
    p = views::plotgeometry(450, 1000, 0, -2.0f, 6.0f);
    ASSERT_EQ(p.side, 400);
    EXPECT_FLOAT_EQ(p.k, 50.0f);
    EXPECT_EQ(p.zx, 100);
    EXPECT_EQ(p.zy, 300);
    EXPECT_FLOAT_EQ(p.s, -50.0f);
    for (float v : {-2.0f, 0.0f, 1.5f, 6.0f}) {
        EXPECT_EQ(p.sx(v), p.x0 + 100 + int(50.0f * v)) << v;
        EXPECT_EQ(p.sy(v), p.y0 + 300 - int(50.0f * v)) << v;
    }
    // A single value: a span of 1 around it, the point in the middle.
    p = views::plotgeometry(450, 1000, 0, 3.0f, 3.0f);
    EXPECT_TRUE(std::isfinite(p.k));
    EXPECT_EQ(p.sx(3.0f), p.x0 + p.side / 2);
    EXPECT_EQ(p.sy(3.0f), p.y0 + p.side / 2);
}

TEST_F(Scatter, TwoDMarkersZeroLinesAndMissingValues)
{
    chipindi& x = clustered(DISPLAY2D);
    inst().simplepoints = 1;
    objdata[11]->data[1] = M;  // an unassigned gene without its y value
    views::display2Dgroup(x, 0, 1, 0);
    for (uint32_t p = 0; p < 2; ++p) {
        const group& g = x.groupat(p);
        const uint32_t o = g.slice[0];
        const uint32_t colour = bgipalette[g.grpnumber % 15];
        const bool square = g.grpnumber % 2 == 1;
        EXPECT_EQ(pixel(at(o).x - 3, at(o).y - 3) == grpixel(colour), square) << "cluster " << g.grpnumber;
    }
    EXPECT_EQ(at(11).x | at(11).y, 0);
    EXPECT_NE(at(10).x | at(10).y, 0);
    // Zero lines only when 0 lies inside the range.
    const views::plot2d geo = views::plotgeometry(1000, 800, frameheaderheight(), -2.0f, 6.0f);
    EXPECT_EQ(pixel(geo.x0 + geo.side - 3, geo.y0 + geo.zy), grpixel(0x80C080u));
    inst().datamin = 1.0f;
    inst().datamax = 6.0f;
    inst().showpoints = inst().showunass = 0;
    views::display2Dgroup(x, 0, 1, 0);
    g.win(0).FlushBuffer();
    auto lock = g.win(0).LockImage();
    int zeroline = 0;
    for (int yy = 0; yy < 800; ++yy)
        for (int xx = 0; xx < 1000; ++xx)
            zeroline += lock.image().pixel(xx, yy) == grpixel(0x80C080u) ? 1 : 0;
    EXPECT_EQ(zeroline, 0);
}

TEST_F(Scatter, BestPointOfView)
{
    chipindi& x = clustered(DISPLAY3D);
    nbrmeasures = 8;  // the means below have eight experiments
    std::vector<std::vector<float>> means(3, std::vector<float>(8, 0.0f));
    std::vector<float*> kept(3);
    for (uint32_t p = 0; p < 3; ++p) {
        kept[p] = x.infoat(p).mean.mean;
        x.infoat(p).mean.mean = means[p].data();
    }
    auto set = [&](std::vector<float> a, std::vector<float> b) {
        means[0] = a, means[1] = b;
        x.infoat(0).mean.mean = means[0].data();
        x.infoat(1).mean.mean = means[1].data();
    };
    struct view {
        int x, y, z;
    };
    auto best = [&](bool fromone) {
        if (fromone)
            views::bestpointofviewfromagrp(x, 0);
        else
            views::bestpointofview(x, 0);
        return view{inst().selectx, inst().selecty, inst().selectz};
    };
    x.infoat(2).visible = 0;
    // Farthest apart at experiments 4, 1, 7.
    set({0, 0, 0, 0, 0, 0, 0, 0}, {0, 3, 0, 0, 5, 0, 0, 1});
    view v = best(false);
    EXPECT_EQ((std::vector<int>{v.x, v.y, v.z}), (std::vector<int>{4, 1, 7}));
    // Equal sums keep the lower index.
    set({0, 0, 0, 0, 0, 0, 0, 0}, {3, 3, 1, 0, 0, 0, 0, 0});
    v = best(false);
    EXPECT_EQ((std::vector<int>{v.x, v.y, v.z}), (std::vector<int>{0, 1, 2}));
    // A missing mean value does not count as a great distance.
    set({0, 0, 0, 0, 0, 0, 0, 0}, {3, 3, 1, M, 0, 0, 0, 0});
    v = best(false);
    EXPECT_EQ((std::vector<int>{v.x, v.y, v.z}), (std::vector<int>{0, 1, 2}));
    // One shown cluster.
    x.infoat(1).visible = 0;
    v = best(false);
    EXPECT_EQ((std::vector<int>{v.x, v.y, v.z}), (std::vector<int>{0, 1, 2}));
    v = best(true);
    EXPECT_EQ((std::vector<int>{v.x, v.y, v.z}), (std::vector<int>{0, 0, 0}));
    nbrmeasures = 2;
    v = best(false);
    EXPECT_EQ((std::vector<int>{v.x, v.y, v.z}), (std::vector<int>{0, 1, 1}));
    // PCA axes with two measures.
    inst().showpca = 1;
    v = best(false);
    EXPECT_EQ(v.z, 0);
    inst().showpca = 0;
    // Both mark the hulls stale.
    thehull3D->hullsok = 1;
    best(true);
    EXPECT_EQ(thehull3D->IsOk(), 0);
    nbrmeasures = 4;
    for (uint32_t p = 0; p < 3; ++p)
        x.infoat(p).mean.mean = kept[p];
}

TEST_F(Scatter, BestPointOfViewGoesToTheShownSolution)
{
    chipindi& x = clustered(DISPLAY3D);
    chipindi& other = *static_cast<chipindi*>(currentpopulation->indis[1]);
    inst().selectx = inst().selecty = inst().selectz = 3;
    grindishown = &x;
    views::bestpointofview(other, 0);
    // The shown solution's clusters decide (they differ), not the other's.
    EXPECT_FALSE(inst().selectx == 3 && inst().selecty == 3 && inst().selectz == 3);
}

TEST_F(Scatter, SceneTextColoursPointsAndLabels)
{
    chipindi& x = clustered(DISPLAY3D);
    // The second cluster (table position 1) hidden.
    x.infoat(1).visible = 0;
    inst().showcenters = 1;
    std::vector<std::string> text = kvtest::lines(scene(x));
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text[0], "NBRCOLORS 2");
    EXPECT_EQ(text[1], "COLOR 0 0 0 0");
    EXPECT_EQ(text[2], "COLOR 1 0 127 0");
    EXPECT_EQ(text[3], "NBRPOINTS " + std::to_string(4 + 1 + 2));
    EXPECT_EQ(count(text, "INCLUDEIDS") + count(text, "INCLUDEANNOT"), 0);
    // Points in gene order: the shown clusters' genes and the unassigned ones.
    std::vector<std::string> points;
    for (const auto& l : text)
        if (l.rfind("P ", 0) == 0)
            points.push_back(l);
    ASSERT_EQ(points.size(), 7u);
    EXPECT_EQ(points[4].substr(0, 4), "P 1 ") << "gene 9 of table position 2";
    EXPECT_EQ(points[5].substr(0, 5), "P -1 ");
    for (const auto& pl : points)
        EXPECT_EQ(pl.find('"'), std::string::npos) << pl;
    // Facets, then labels with the axes z, y, x and the minimum.
    size_t facets = 0, labels = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == "NBRFACETS 0")
            facets = i;
        if (text[i] == "NBRLABELS 2")
            labels = i;
    }
    ASSERT_GT(facets, 0u);
    ASSERT_EQ(labels, facets + 1);
    EXPECT_EQ(text[labels + 1], "A 0 6.00 \"" + std::string(attribname[2]) + "\"");
    EXPECT_EQ(text[labels + 2], "A 1 6.00 \"" + std::string(attribname[1]) + "\"");
    EXPECT_EQ(text[labels + 3], "A 2 6.00 \"" + std::string(attribname[0]) + "\"");
    EXPECT_EQ(text[labels + 4], "MIN -2.00");
    // One L line: the first cluster (the lone gene's cluster has no centre).
    EXPECT_EQ(count(text, "L "), 1);
    EXPECT_EQ(text.back().substr(0, 4), "L 0 ");
    EXPECT_NE(text.back().find("\"Size 4\""), std::string::npos) << text.back();

    // Centres off: the count stays, no L line; points off: only unassigned P lines.
    inst().showcenters = 0;
    inst().showpoints = 0;
    text = kvtest::lines(scene(x));
    EXPECT_EQ(count(text, "NBRLABELS 2"), 1);
    EXPECT_EQ(count(text, "L "), 0);
    EXPECT_EQ(count(text, "NBRPOINTS 7"), 1);
    EXPECT_EQ(count(text, "P -1 "), 2);
    EXPECT_EQ(count(text, "P "), 2);
}

TEST_F(Scatter, SceneTextCoordinatesNamesAndQuoting)
{
    chipindi& x = clustered(DISPLAY3D);
    // Gene 0 at cube position (10, 300, 590): values -2, 2, 6.
    objdata[0]->data[0] = -2.0f, objdata[0]->data[1] = 2.0f, objdata[0]->data[2] = 6.0f;
    std::vector<std::string> text = kvtest::lines(scene(x));
    bool found = false;
    for (const auto& l : text)
        found = found || l.find(" -290.0 0.0 1090.0") != std::string::npos;
    EXPECT_TRUE(found);

    // Names: with descriptions when present, else the one-name form;
    // quotes, backslashes and line breaks cannot break the lines.
    char* kept[2] = {objdata[0]->name, objdata[0]->description};
    char name[] = "a\"b\\c\nd";
    char description[] = "";
    objdata[0]->name = name;
    objdata[0]->description = description;
    const std::string withnames = scene(x, 2);
    objdata[0]->name = kept[0], objdata[0]->description = kept[1];
    text = kvtest::lines(withnames);
    std::string first;
    for (const auto& l : text)
        if (l.rfind("P ", 0) == 0) {
            first = l;
            break;
        }
    EXPECT_EQ(first, "P 0 -290.0 0.0 1090.0 \"a\\\"b\\\\c d\"");
    // A gene with a description carries it.
    bool described = false;
    for (const auto& l : text)
        described = described || (l.rfind("P ", 0) == 0 && l.find("\" \"") != std::string::npos);
    EXPECT_TRUE(described);

    BHString quoted;
    views::appendquoted(quoted, "x\ty\r\"");
    EXPECT_STREQ(quoted.getText(), " \"x y \\\"\"");
}

}  // namespace
