// The barycentre graph: the experiments on the circle, the genes at their
// weighted barycentres, the keys and the live resize, on the pixels.
#include "publishfixture.h"

#include "graphics/dialoghost.h"
#include "model/data/dataset.h"
#include "publish/barycentre.h"
#include "engine/keys.h"

#include <cmath>

namespace {

// Builds a small clustering solution, lays it out as a graph and compares both the computed points
// and the painted pixels. Pixels exist only while the dialog runs, so the tests queue keys, clicks
// and check steps first and then call ShowDialog, which plays them in that order. Graph points lie
// around the origin; centre turns them into window pixels with the current scale and size, and px
// and redmiddle read the window back.
class Barycentre : public PublishTest {
protected:
    uint16_t px(int x, int y)
    {
        DialogHost::ImageLock lock(dialogs.dialogs, 0);
        return lock.image()->pixel(x, y);
    }
    // The square's centre pixel of a point at the graph's scale.
    static std::pair<int, int> centre(const BaryGraph& b, const BaryGraph::point& p)
    {
        return {int(p.x * b.scale + float(b.width) / 2), int(p.y * b.scale + float(b.height) / 2)};
    }
    // The middle of the red experiment squares' extent on the window's pixels.
    std::pair<int, int> redmiddle(int w, int h)
    {
        // The bounds start inside out, so the first red pixel found sets both ends of each axis
        // and later ones can only widen them.
        int x1 = w, y1 = h, x2 = -1, y2 = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (px(x, y) == grpixel(0x0000FFu))
                    x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
        return {(x1 + x2) / 2, (y1 + y2) / 2};
    }
};

TEST_F(Barycentre, ExperimentsSitOnTheCircleAndGenesAtTheirBarycentres)
{
    chipindi& y = solution({4, 3, 2, 1}, 4, false);
    const uint32_t flat = y.groupat(0).slice[0], peaked = y.groupat(0).slice[1];
    for (int e = 0; e < 4; ++e) {
        // The flat gene gets NaN instead of the centre that four equal weights would give. The
        // peaked gene lands exactly on experiment 1, so neither its -1 values nor its missing one
        // pull on it.
        objdata[flat]->data[e] = 0.5f;
        objdata[peaked]->data[e] = e == 1 ? 5.0f : -1.0f;
    }
    objdata[peaked]->data[3] = MISSINGVALUE;
    y.infoat(1).visible = 0;
    BaryGraph b("Barycenter graph", 800, 800);
    b.CreateGraphFromIndi(&y);
    ASSERT_EQ(b.experiments.size(), 4u);
    // The circle has radius 1 and the starting scale is 300, so experiment 0 at (1, 0) is drawn at
    // 300 + 400 = 700 across and 400 down. The others follow in quarter turns.
    const int expected[4][2] = {{700, 400}, {400, 700}, {100, 400}, {400, 100}};
    for (int e = 0; e < 4; ++e) {
        EXPECT_NEAR(centre(b, b.experiments[size_t(e)]).first, expected[e][0], 1.0) << e;
        EXPECT_NEAR(centre(b, b.experiments[size_t(e)]).second, expected[e][1], 1.0) << e;
    }
    ASSERT_EQ(b.genes.size(), size_t(y.nbrobj));
    EXPECT_TRUE(std::isnan(b.genes[0].x)) << "a flat gene has no barycentre";
    EXPECT_NEAR(b.genes[1].x, b.experiments[1].x, 1e-6);
    EXPECT_NEAR(b.genes[1].y, b.experiments[1].y, 1e-6);
    // The hidden second cluster: white at the centre; the outlier last and flagged.
    for (size_t k = 4; k < 7; ++k)
        EXPECT_EQ(b.genes[k].colour, 0xFFFFFFu) << k;
    EXPECT_EQ(b.genes[4].x, 0.0f);
    EXPECT_EQ(b.genes.back().unassigned, 1);
    EXPECT_EQ(b.genes.back().colour, 0x0000FFu);
    EXPECT_EQ(b.genes[0].colour, bgipalette[y.groupat(0).grpnumber % 15]);

    // These positions hold for the starting scale alone, so the steps that use them must be queued
    // before the '-' and '+' keys.
    const auto [ex, ey] = centre(b, b.experiments[0]);
    const auto [gx, gy] = centre(b, b.genes[2]);
    const auto [ux, uy] = centre(b, b.genes.back());
    dialogs.then([&] {
        EXPECT_EQ(px(ex, ey), grpixel(0x0000FFu)) << "experiment 1";
        EXPECT_EQ(px(ex - 3, ey), grpixel(0x000000u)) << "its black frame";
        EXPECT_EQ(px(400, 400), grpixel(0xFFFFFFu)) << "the hidden cluster's genes";
        EXPECT_EQ(px(gx, gy), grpixel(b.genes[2].colour));
        EXPECT_EQ(px(ux, uy), grpixel(0x0000FFu)) << "the outlier gene";
    });
    dialogs.key('u').then([&] {
        EXPECT_FALSE(b.showunassigned);
        EXPECT_NE(px(ux, uy), grpixel(0x0000FFu)) << "outliers hidden";
    });
    dialogs.key('u').then([&] { EXPECT_EQ(px(ux, uy), grpixel(0x0000FFu)) << "and shown again"; });
    dialogs.key('t').then([&] {
        EXPECT_NE(px(ex, ey), grpixel(0x0000FFu)) << "translucent: an eighth of the way";
        // This host records the pen instead of setting it: the frame's colour is what was asked.
        const std::vector<std::string> calls = g.taken();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "color 0000FF"), calls.end()) << "framed in the colour";
    });
    // Three presses from 300 give 200, 100 and 100 again, the lower limit. Twelve steps of 100 up
    // then reach 1300.
    dialogs.key('-').key('-').key('-').then([&] { EXPECT_EQ(b.scale, 100.0f); });
    for (int i = 0; i < 12; ++i)
        dialogs.key('+');
    dialogs.then([&] { EXPECT_EQ(b.scale, 1300.0f); });
    dialogs.key(KEYRETURN);
    EXPECT_EQ(b.ShowDialog(), 1);
}

TEST_F(Barycentre, TheGraphStaysCentredWhenScaledAndResized)
{
    chipindi& y = solution({4, 3, 2, 1}, 4, false);
    y.phantom().grpsize = 0;
    BaryGraph b("Barycenter graph", 800, 800);
    b.CreateGraphFromIndi(&y);
    // Outlier genes are painted in the same red as the experiments, so a remaining one could
    // stretch the extent that redmiddle measures.
    b.genes.clear();  // the experiments alone: red squares on the circle
    auto centred = [&](int w, int h, const char* what) {
        const auto [mx, my] = redmiddle(w, h);
        EXPECT_NEAR(mx, w / 2, 2) << what;
        EXPECT_NEAR(my, h / 2, 2) << what;
    };
    dialogs.then([&] { centred(800, 800, "as opened"); });
    dialogs.key('-').key('-').then([&] { centred(800, 800, "scale 100"); });
    dialogs.key('+').then([&] { centred(800, 800, "scale 200"); });
    dialogs.then([&] {
        b.InternalResize(600, 500, 0);
        centred(600, 500, "resized to 600 x 500");
    });
    dialogs.key(KEYRETURN);
    EXPECT_EQ(b.ShowDialog(), 1);
}

TEST_F(Barycentre, ALiveResizeDrawsTheExperimentsOnly)
{
    chipindi& y = solution({4, 3, 2, 1}, 4, false);
    BaryGraph b("Barycenter graph", 800, 800);
    b.CreateGraphFromIndi(&y);
    const auto [gx, gy] = centre(b, b.genes[2]);
    const auto [ex, ey] = centre(b, b.experiments[0]);
    dialogs.then([&] {
        // The window keeps its size, so the pixels worked out beforehand stay valid and the last
        // argument alone decides whether the genes are drawn.
        b.Resize(800, 800, 1);
        EXPECT_NE(px(gx, gy), grpixel(b.genes[2].colour));
        EXPECT_EQ(px(ex, ey), grpixel(0x0000FFu));
        b.Resize(800, 800, 0);
        EXPECT_EQ(px(gx, gy), grpixel(b.genes[2].colour));
    });
    dialogs.click(800 - 60 + 20, 800 - 24 + 8);
    EXPECT_EQ(b.ShowDialog(), 0);
}

}  // namespace
