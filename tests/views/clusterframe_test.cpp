// The cluster window's frame: layout after a resize, the separators' hit
// tests and pixels, the shown cluster following the marked genes, the run
// curves fed after a generation and the resize of the side windows.
#include "classified.h"
#include "clusterfixture.h"
#include "engine/callbacks.h"
#include "grtesthost.h"
#include "views/clusterframe.h"
#include "views/clusterwindow.h"
#include "views/solutionview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <memory>

namespace {

class ClusterFrame : public ClusterTest {
protected:
    ClusterFrame()
    {
        savedrequest = graphdisplayrequest;
    }
    ~ClusterFrame() override
    {
        graphdisplayrequest = savedrequest;
        GUIenabled = 0;
        grgroupshown = nullptr;
        grselgrpsize = 0;
        grindishown = nullptr;
    }
    // 24 genes in clusters 0, 1 and 2 (genes o with o % 4 = 0, 1, 2) and the
    // unassigned genes (o % 4 = 3), six each.
    chipindi& clustered()
    {
        load(clustereddata(24, 4, 4, 5), 5, "PARdisttype Euclidean distance\n");
        chipindi& y = classifiedmember(24, 4, true, [](uint32_t o) { return o % 4; });
        EXPECT_EQ(y.nbrgroups, 3u);
        horzframepos = 136, vertframepos = 300;
        winsizew = 800, winsizeh = 600;
        return y;
    }
    // Marks the given genes only.
    static void mark(std::initializer_list<uint32_t> genes)
    {
        memset(grselgrpobjs, 0, 24);
        for (uint32_t o : genes)
            grselgrpobjs[o] = 1;
        grselgrpsize = int32_t(genes.size());
    }
    decltype(graphdisplayrequest) savedrequest;
};

const group& frameclusterof(const chipindi& x, uint32_t gene) { return x.grouptab[x.objgroup[gene]]; }

TEST_F(ClusterFrame, LayoutKeepsTheTableBelowAMovableSeparator)
{
    chipindi& x = clustered();
    ASSERT_NE(genetable, nullptr);
    ASSERT_NE(scrollbarleft, nullptr);
    struct Case {
        int32_t before;
        int height;
        int32_t after;
    } cases[] = {
        {300, 600, 300},  // within the limits
        {100, 600, 160},  // raised to 160
        {550, 600, 495},  // lowered to height - 105
        {300, 250, 145},  // a low window: the upper limit wins
    };
    for (const Case& c : cases) {
        vertframepos = c.before;
        inst().profilepanelmode = 2;
        views::resizeframeto(x, 800, c.height);
        EXPECT_EQ(vertframepos, c.after) << c.before << " " << c.height;
        EXPECT_EQ(inst().profilepanelmode, 0);
        EXPECT_EQ(winsizeh, c.height);
        EXPECT_EQ(genetable->x, 141);
        EXPECT_EQ(genetable->y, c.after + 5);
        EXPECT_EQ(genetable->w, 800 - 141);
        EXPECT_EQ(genetable->h, c.height - (c.after + 5) - 20);
        EXPECT_EQ(scrollbarleft->x1, 120);
        EXPECT_EQ(scrollbarleft->y1, 110);
        EXPECT_EQ(scrollbarleft->x2, 136);
        EXPECT_EQ(scrollbarleft->y2, c.height - 20);
    }
}

// The user's new size keeps the separators' share of the window, within the limits.
TEST_F(ClusterFrame, SeparatorsKeepTheirShareOfAResizedWindow)
{
    chipindi& x = clustered();
    views::resizeframeto(x, 800, 600);
    horzframepos = 200, vertframepos = 300;
    views::grsetwinsize(x, 1600, 1200, 0, 0);
    EXPECT_EQ(horzframepos, 400);
    EXPECT_EQ(vertframepos, 600);
    EXPECT_EQ(scrollbarleft->x2, 400);
    views::grsetwinsize(x, 800, 600, 0, 0);
    EXPECT_EQ(horzframepos, 200);
    EXPECT_EQ(vertframepos, 300);
    // Made small: the gene table keeps its rows, the heat map its minimum.
    views::grsetwinsize(x, 300, 330, 0, 0);
    EXPECT_EQ(horzframepos, 100);
    EXPECT_EQ(vertframepos, 165);
    EXPECT_EQ(genetable->h, 330 - 170 - 20);
    views::grsetwinsize(x, 300, 270, 0, 0);
    EXPECT_EQ(vertframepos, 160);  // 135 raised to the minimum
    EXPECT_EQ(genetable->h, 270 - 165 - 20);
}

TEST_F(ClusterFrame, SeparatorHitTestsAreStrict)
{
    chipindi& x = clustered();
    struct Case {
        int x, y;
        bool vert, horz;
    } cases[] = {
        {136, 200, false, false},  // on horzframepos
        {141, 200, false, false},  // on horzframepos + 5
        {138, 200, true, false},
        {141, 302, false, true},   // horzframepos + 5 is inside the horizontal bar's x range
        {136, 302, false, false},
        {138, 60, false, false},   // y 60 or less is never on the vertical bar
        {138, 61, true, false},
        {138, 600, false, false},  // the window's lower edge
        {400, 300, false, false},  // on vertframepos
        {400, 302, false, true},
        {400, 305, false, false},
        {800, 302, false, false},  // the window's right edge
    };
    for (const Case& c : cases) {
        EXPECT_EQ(views::checkvertseparator(x, c.x, c.y), c.vert) << c.x << "," << c.y;
        EXPECT_EQ(views::checkhorzseparator(x, c.x, c.y), c.horz) << c.x << "," << c.y;
    }
}

TEST_F(ClusterFrame, SeparatorsAndTableRectangleArePainted)
{
    chipindi& x = clustered();
    GraphTestHost g;
    g.SetMainTask();
    g.win(0).AllocateWH(800, 600);
    selectgrdevice(0);
    views::displaytableinmain(x);
    views::displayvertseparator(x);
    views::displayhorzseparator(x);
    g.win(0).FlushBuffer();
    auto lock = g.win(0).LockImage();
    const auto& img = lock.image();
    EXPECT_EQ(img.pixel(136, 200), grpixel(0xC0C0C0u)) << "outline of the vertical bar";
    EXPECT_EQ(img.pixel(138, 200), grpixel(0xE0E0E0u)) << "inner bar";
    EXPECT_EQ(img.pixel(400, 300), grpixel(0xC0C0C0u)) << "outline of the horizontal bar";
    EXPECT_EQ(img.pixel(400, 302), grpixel(0xE0E0E0u));
    EXPECT_EQ(img.pixel(400, 400), grpixel(0xF0F0F0u)) << "the empty gene table";
    EXPECT_NE(img.pixel(790, 400), grpixel(0xF0F0F0u)) << "the table's rectangle stops 16 pixels short";
}

TEST_F(ClusterFrame, ShownClusterFollowsTheMarkedGenes)
{
    chipindi& x = clustered();
    inst().heatmaxvalue = 6.5f;
    ASSERT_NE(genetable, nullptr);
    // Nothing marked: the first cluster, its members marked.
    grselgrpsize = 0;
    x.graphdisplay(0, 0);
    EXPECT_EQ(grindishown, &x);
    EXPECT_FLOAT_EQ(invmaxcolvalue, float(7.0 / 6.5));
    ASSERT_EQ(grgroupshown, &x.groupat(0));
    EXPECT_EQ(grselgrpsize, int32_t(x.groupat(0).grpsize));
    EXPECT_EQ(genetable->indi, &x);
    for (uint32_t o = 0; o < 24; ++o)
        EXPECT_EQ(grselgrpobjs[o] != 0, &frameclusterof(x, o) == grgroupshown) << o;

    struct Case {
        std::initializer_list<uint32_t> marked;
        uint32_t winnergene;  // a member of the cluster that must be shown
        const char* why;
    } cases[] = {
        {{1, 5, 9, 2}, 1, "most marked genes"},
        {{1, 5, 2, 6}, 1, "a tie keeps the earlier cluster"},
        {{1, 5, 3, 7}, 1, "the unassigned genes need a strictly higher count"},
        {{1, 3, 7, 11}, 3, "the unassigned genes with more"},
    };
    for (const Case& c : cases) {
        grgroupshown = nullptr;
        mark(c.marked);
        x.graphdisplay(0, 0);
        const group* want = &frameclusterof(x, c.winnergene);
        EXPECT_EQ(grgroupshown, want) << c.why;
        EXPECT_EQ(grselgrpsize, int32_t(want->grpsize)) << c.why;
        for (uint32_t o = 0; o < 24; ++o)
            EXPECT_EQ(grselgrpobjs[o] != 0, &frameclusterof(x, o) == want) << c.why << " gene " << o;
    }
    // The whole of a cluster marked: only the shown cluster changes.
    grgroupshown = nullptr;
    mark({2, 6, 10, 14, 18, 22, 0});
    grselgrpsize = 6;
    x.graphdisplay(0, 0);
    EXPECT_EQ(grgroupshown, &frameclusterof(x, 2));
    EXPECT_EQ(grselgrpobjs[0], 1) << "the marks are kept";
}

TEST_F(ClusterFrame, GenerationFeedsTheThreeRunCurves)
{
    chipindi& x = clustered();
    // The curves the preparation made: cost (one curve), population (three), age (two).
    ASSERT_NE(thetaskgraph[0], nullptr);
    ASSERT_EQ(thetaskgraph[1]->curves, 3);
    ASSERT_EQ(thetaskgraph[2]->curves, 2);
    static int requests = 0, curvesonly = 0;
    requests = curvesonly = 0;
    graphdisplayrequest = [](individual*, int, char) {
        ++requests;
        curvesonly += drawtaskcurves;
        return 0;
    };
    pop()->generation = 7;
    pop()->age = 5;
    x.chipindi::graphstatusdisplay(0);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(curvesonly, 1) << "the request only draws the curves";
    EXPECT_EQ(drawtaskcurves, 0);
    ASSERT_EQ(thetaskgraph[0]->stored, 1);
    EXPECT_FLOAT_EQ(thetaskgraph[0]->values[0], float(x.fitvalue()));
    ASSERT_EQ(thetaskgraph[1]->stored, 3);
    const float* c1 = thetaskgraph[1]->values.get();
    EXPECT_LE(c1[0], c1[1]) << "lowest, mean, highest";
    EXPECT_LE(c1[1], c1[2]);
    ASSERT_EQ(thetaskgraph[2]->stored, 2);
    EXPECT_FLOAT_EQ(thetaskgraph[2]->values[0], 5.0f);
    EXPECT_FLOAT_EQ(thetaskgraph[2]->values[1], float(getmaxage()));
    // A new best resets the closest-clusters viewer.
    inst().resetclosest = 0;
    pop()->age = 1;
    x.chipindi::graphstatusdisplay(0);
    EXPECT_EQ(inst().resetclosest, 1);
    EXPECT_EQ(thetaskgraph[2]->stored, 4);
}

TEST_F(ClusterFrame, ResizeLaysOutOnlyTheWindowThatChanged)
{
    chipindi& x = clustered();
    ASSERT_NE(thetaskgraph[2], nullptr);
    // The interface not enabled: nothing.
    GUIenabled = 0;
    x.grsetwinsize(400, 301, 3, 0);
    EXPECT_EQ(thetaskgraph[1]->y, 140);
    GUIenabled = 1;
    x.grsetwinsize(400, 301, 3, 0);
    EXPECT_EQ(thetaskgraph[0]->y, 0);
    EXPECT_EQ(thetaskgraph[1]->y, 100);
    EXPECT_EQ(thetaskgraph[2]->y, 200);
    for (TaskCurves* c : thetaskgraph) {
        EXPECT_EQ(c->w, 400);
        EXPECT_EQ(c->h, 100);
    }
    // The side panes take their window's size.
    ASSERT_NE(treewin, nullptr);
    ASSERT_NE(noteswin, nullptr);
    // The search panel may not be made yet: one of our own here.
    BHKSTabControlSearch search(9, 3, 0, 0, 600, 600);
    BHKSTabControlSearch* kept = searchwin;
    searchwin = &search;
    struct Pane {
        int device;
        std::function<std::pair<int, int>()> size;
    } panes[] = {
        {5, [] { return std::make_pair(treewin->width, treewin->height); }},
        {7, [] { return std::make_pair(noteswin->width, noteswin->height); }},
        {9, [] { return std::make_pair(searchwin->w, searchwin->h); }},
    };
    for (const Pane& p : panes) {
        x.grsetwinsize(300 + p.device, 200 + p.device, p.device, 0);
        EXPECT_EQ(p.size(), std::make_pair(300 + p.device, 200 + p.device)) << p.device;
    }
    searchwin = kept;
    // Window 8 is not laid out; window 0 is.
    x.grsetwinsize(900, 700, 8, 0);
    EXPECT_EQ(winsizew, 800);
    x.grsetwinsize(900, 700, 0, 0);
    EXPECT_EQ(winsizew, 900);
    EXPECT_EQ(winsizeh, 700);
}

}  // namespace

namespace {

TEST(HeatColour, EntryOfAValueUnderTheContrast)
{
    maxcolvalue = 6.5f;
    invmaxcolvalue = float(7.0 / 6.5);
    const float step = float(0.5 / (7.0 / 6.5) / 6.0);  // half a colour step, as a value
    struct Case {
        float x;
        int entry;
    } cases[] = {
        {2.0f, 14}, {0.5f, 10}, {-1.0f, 1}, {0.0f, 7},
        {0.99f * step, 7}, {-0.99f * step, 7},
        {6.5f / 6.0f, 14}, {-6.5f / 6.0f, 0}, {-2.0f, 0},
        {1e30f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(heatcolorentry(c.x), c.entry) << c.x;
    EXPECT_EQ(heatcolor(1e30f, false), NAcolor);
    EXPECT_EQ(heatcolor(0.5f, false), genexpcolor[10]);
    EXPECT_EQ(heatcolor(0.5f, true), genexpcolordown[10]);
    // The steps are symmetric about 0.
    for (float x = 0.01f; x < 1.2f; x += 0.037f)
        EXPECT_EQ(heatcolorentry(x) - 7, 7 - heatcolorentry(-x)) << x;
}

}  // namespace
