// Where windows open: kept where they asked when that hides nothing, else
// tiled beside what is shown, the main and cluster windows left clear, and
// cascaded with their title bars readable once the screen is full.
#include "graphics/windowplace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

GrRect box(int x, int y, int w, int h) { return GrRect{x, y, x + w, y + h}; }

bool meets(const GrRect& a, const GrRect& b) { return !intersect(a, b).empty(); }

std::string text(const GrRect& r)
{
    return std::to_string(r.x1) + "," + std::to_string(r.y1) + " " + std::to_string(r.x2 - r.x1) + "x" +
           std::to_string(r.y2 - r.y1);
}

// The first start's layout on a 1600 x 1200 screen, frames with their title bars.
const GrRect kScreen = box(0, 0, 1600, 1200);
const GrRect kMain = box(6, 5, 520, 227), kCluster = box(6, 238, 800, 956);
std::vector<ShownWindow> layout()
{
    return {{kMain, ShownWindow::Keep},
            {kCluster, ShownWindow::Keep},
            {box(812, 0, 388, 594), ShownWindow::Layout},
            {box(1206, 0, 388, 594), ShownWindow::Layout},
            {box(812, 600, 388, 594), ShownWindow::Layout},
            {box(1206, 600, 388, 594), ShownWindow::Layout}};
}

} // namespace

TEST(WindowPlace, SingleWindows)
{
    struct Case {
        const char* what;
        std::vector<ShownWindow> shown;
        GrRect want, expected;
    };
    const std::vector<ShownWindow> keep = {{kMain, ShownWindow::Keep}, {kCluster, ShownWindow::Keep}};
    const Case cases[] = {
        {"nothing under it: where it asked", keep, box(900, 100, 400, 300), box(900, 100, 400, 300)},
        {"off the screen's edge: moved inside", keep, box(1400, 1100, 400, 300), box(1200, 900, 400, 300)},
        {"bigger than the screen: at its top left", {}, box(50, 50, 1800, 1300), box(0, 0, 1800, 1300)},
        {"over the main window: beside it, where nothing is, against an edge", keep, box(100, 50, 400, 300), box(812, 0, 400, 300)},
        {"over the cluster window: beside it", keep, box(500, 600, 400, 300), box(812, 900, 400, 300)},
        // Nothing free: over one start-up window, not two, nor the cluster window.
        {"a full layout: over the fewest", layout(), box(902, 90, 399, 307), box(812, 0, 399, 307)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(placewindow(kScreen, c.want, c.shown)), text(c.expected)) << c.what;
}

// The windows opened one after another over the first start's layout, each
// where it asks (as the first start's settings give them): none hides the
// main or the cluster window, the first ones hide nothing opened before
// them, and once the screen is full they cascade with every title readable.
TEST(WindowPlace, WindowsOpenedLaterAreTiledThenCascaded)
{
    std::vector<ShownWindow> shown = layout();
    const GrRect wants[] = {box(902, 90, 399, 307), box(812, 0, 722, 594), box(812, 0, 782, 594),
                            box(812, 0, 752, 594), box(812, 0, 599, 594), box(812, 0, 782, 594)};
    const size_t first = shown.size();
    for (const GrRect& want : wants) {
        const GrRect r = placewindow(kScreen, want, shown);
        const std::string at = text(r);
        EXPECT_EQ(r.x2 - r.x1, want.x2 - want.x1) << at;
        EXPECT_TRUE(r.x1 >= 0 && r.y1 >= 0 && r.x2 <= 1600 && r.y2 <= 1200) << at;
        EXPECT_FALSE(meets(r, kMain)) << at;
        EXPECT_FALSE(meets(r, kCluster)) << at;
        for (size_t i = first; i < shown.size(); ++i) {
            const GrRect& o = shown[i].r;
            EXPECT_FALSE(std::abs(o.x1 - r.x1) < 8 && std::abs(o.y1 - r.y1) < 8) << at << " stacked on " << text(o);
            // Room for the two first: the second hides nothing of the first.
            if (shown.size() < first + 2) {
                EXPECT_FALSE(meets(r, o)) << at << " hides " << text(o);
            }
        }
        shown.push_back({r, ShownWindow::Opened});
    }
    // The two first tile the right half; the stairs start below the first.
    EXPECT_EQ(text(shown[first].r), "812,0 399x307");
    EXPECT_EQ(text(shown[first + 1].r), "812,600 722x594");
    EXPECT_EQ(text(shown[first + 2].r), "818,30 782x594");
    EXPECT_EQ(text(shown[first + 3].r), "848,60 752x594");
    // Every title bar stays in sight but the bottom row's, under the stairs.
    for (size_t i = first; i < shown.size(); ++i) {
        const GrRect& o = shown[i].r;
        int hiding = 0;
        for (size_t j = i + 1; j < shown.size(); ++j)
            hiding += meets(shown[j].r, GrRect{o.x1, o.y1, o.x2, o.y1 + 30});
        EXPECT_EQ(hiding > 0, i == first + 1) << text(o);
    }
}

// Dialogs of one size opened one over another: side by side while the screen
// has room, then cascaded, never two at one corner. A question over its
// dialog (inside it) is left out by the caller and stays where it asked.
TEST(WindowPlace, DialogsOfOneSizeSideBySide)
{
    const GrRect area = box(0, 40, 1600, 1160);
    const GrRect centred = box(550, 490, 500, 260);
    EXPECT_EQ(text(placewindow(area, centred, {})), text(centred));
    const GrRect second = placewindow(area, centred, {{centred, ShownWindow::Opened}});
    EXPECT_FALSE(meets(second, centred)) << text(second);
    EXPECT_LE(std::abs(second.y1 - centred.y1), 300) << "beside the first, not in a corner of the screen";
    std::vector<ShownWindow> open;
    int tiled = 0;
    for (int k = 0; k < 30; ++k) {
        const GrRect r = placewindow(area, centred, open);
        bool free = true;
        for (const ShownWindow& o : open) {
            EXPECT_FALSE(std::abs(o.r.x1 - r.x1) < 8 && std::abs(o.r.y1 - r.y1) < 8) << k;
            free = free && !meets(r, o.r);
        }
        tiled += free;
        EXPECT_TRUE(r.x1 >= 0 && r.y1 >= 40 && r.x2 <= 1600 && r.y2 <= 1200) << k << " " << text(r);
        open.push_back({r, ShownWindow::Opened});
    }
    EXPECT_EQ(tiled, 9) << "three across and three down about the first";
}
