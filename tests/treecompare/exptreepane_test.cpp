// The tree pane in a 900 x 700 graph window: its layout at the preference
// defaults, the separators' limits, what the sliders and boxes switch, the
// heat map's colours, the node text of a click, typed slider values and the
// preferences it keeps.
#include "treepanefixture.h"

#include "views/clusterwindow.h"
#include "views/viewhooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using PaneLayout = TreePaneTest;

TEST_F(PaneLayout, AtThePreferenceDefaults)
{
    ExpTreeWindow& t = make();
    EXPECT_EQ(t.width, 900);
    EXPECT_EQ(t.height, 700);
    EXPECT_EQ(t.columnx[0], 100);
    EXPECT_EQ(t.columnx[1], 366);
    EXPECT_EQ(t.columnx[2], 633);
    for (const BHSlider* s : t.sliders) {
        EXPECT_EQ(s->w, 136);
        EXPECT_EQ(s->h, 16);
    }
    EXPECT_EQ(std::make_pair(t.heatx.x, t.heatx.y), std::make_pair(150, 4));
    EXPECT_EQ(std::make_pair(t.genenameslider.x, t.genenameslider.y), std::make_pair(683, 28));
    // The first separator is held to Tree H.
    EXPECT_EQ(t.firstsep, 100);
    // The label band shows the class and experiment names whole (230 pixels of content).
    EXPECT_EQ(t.secondsep, 266);
    const auto frame = [](const BHView& v) { return std::vector<int>{v.x, v.y, v.width, v.height}; };
    EXPECT_EQ(frame(t.headerview), (std::vector<int>{0, 100, 884, 100}));
    EXPECT_EQ(frame(t.heatview), (std::vector<int>{0, 207, 884, 220}));
    EXPECT_EQ(frame(t.nameview), (std::vector<int>{0, 434, 884, 230}));
    EXPECT_EQ(std::make_pair(t.publishtree.x, t.publishtree.y), std::make_pair(5, 683));

    t.PaintAll(0);
    for (int y : {201, 428}) {
        EXPECT_EQ(pixel(450, y), grpixel(0x7C4200u)) << y;
        EXPECT_EQ(pixel(450, y + 2), grpixel(0xFFD694u)) << y;
        EXPECT_EQ(pixel(450, y + 4), grpixel(0x7C4200u)) << y;
    }
}

TEST_F(PaneLayout, WithoutATreeEverythingButLoadingIsOff)
{
    ExpTreeWindow& t = make();
    t.PaintAll(0);
    for (const BHSlider* s : t.sliders)
        EXPECT_EQ(s->enabled, 0);
    for (const BHCheckBox* b : t.boxes)
        EXPECT_EQ(b->enabled, 0);
    EXPECT_EQ(t.savetree.style, ButtonStyle::disabled);
    EXPECT_EQ(t.fisheye.style, ButtonStyle::disabled);
    EXPECT_EQ(t.publishtree.style, ButtonStyle::disabled);
    EXPECT_EQ(t.getalldata.style, ButtonStyle::normal);
    EXPECT_EQ(t.loadtree.style, ButtonStyle::normal);
    const auto* footer = drawn("Measures 0 Nodes 0 Genes 0 (Pearson)");
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(std::make_pair(footer->x, footer->y), std::make_pair(95, 686));
    t.distancemeasure = 3;
    t.PaintAll(0);
    EXPECT_NE(drawn("Measures 0 Nodes 0 Genes 0 (Unknown)"), nullptr);

    // A tree turns them on.
    tree({{0, 1}, {1, 0}, {2, 2}});
    EXPECT_EQ(t.savetree.style, ButtonStyle::normal);
    EXPECT_EQ(t.fisheye.style, ButtonStyle::normal);
    EXPECT_EQ(t.publishtree.style, ButtonStyle::normal);
    EXPECT_EQ(t.heatx.enabled, 1);
    EXPECT_NE(drawn("Measures 3 Nodes 5 Genes 2 (Pearson)"), nullptr);
}

TEST_F(PaneLayout, SeparatorsAreHeldByTheirLimits)
{
    ExpTreeWindow& t = make();
    // The second separator dropped at y 250: 451 would leave the heat map too little.
    ASSERT_EQ(t.OkDrag(400, 700 - 266 - 6), 1);
    EXPECT_EQ(t.dragmode, 2);
    EXPECT_EQ(t.ProcessDrop(400, 428, 400, 250), 1);
    EXPECT_EQ(t.secondsep, 436);
    t.secondsep = 451;
    EXPECT_EQ(t.CheckOverHang(), 2);
    EXPECT_EQ(t.secondsep, 436);
    EXPECT_EQ(t.heatview.height, 700 - 7 - 436 - 207);

    // The first separator: never beyond Tree H., never under 50.
    ASSERT_EQ(t.OkDrag(400, 202), 1);
    EXPECT_EQ(t.dragmode, 1);
    t.ProcessDrag(400, 202, 400, 400);
    EXPECT_EQ(t.firstsep, 100);
    t.ProcessDrop(400, 202, 400, 120);
    EXPECT_EQ(t.firstsep, 50);
    EXPECT_EQ(t.headerview.height, 50);
    EXPECT_EQ(t.OkDrag(400, 300), 0);
}

TEST_F(PaneLayout, CellSizesSwitchTheLabelsTheGridAndTheGeneColumns)
{
    ExpTreeWindow& t = tree({{0, 1}, {1, 0}, {2, 2}, {3, 1}});
    // 4 leaves at Heat X 16, both gene columns 100 wide.
    EXPECT_EQ(t.ContentWidth(), 304);
    EXPECT_EQ(t.headerview.hbar->extent, 304);
    EXPECT_EQ(t.headerview.vbar->extent, 100);
    EXPECT_EQ(t.nameview.hbar->extent, 304);
    EXPECT_EQ(t.nameview.vbar->extent, 230);
    EXPECT_EQ(t.heatview.vbar->extent, 2 * 16 + 10);

    struct Case {
        float heatx, heaty;
        uint8_t names, grid, genes;  // experiment and class names, grid, gene columns shown
    };
    const Case cases[] = {{11, 16, 0, 1, 1}, {12, 16, 1, 1, 1}, {2, 16, 0, 0, 1}, {16, 10, 1, 1, 0}, {16, 2, 1, 0, 0}};
    for (const Case& c : cases) {
        t.heatx.value = c.heatx;
        t.heaty.value = c.heaty;
        t.CalcAllViewSize();
        const std::string at = std::to_string(int(c.heatx)) + " x " + std::to_string(int(c.heaty));
        EXPECT_EQ(t.showexpnames, c.names) << at;
        EXPECT_EQ(t.showclassnames, c.names) << at;
        EXPECT_EQ(t.experimentsbox.enabled, c.names) << at;
        EXPECT_EQ(t.classnamesbox.enabled, c.names) << at;
        EXPECT_EQ(t.expheight.enabled, c.names) << at;
        EXPECT_EQ(t.classheightslider.enabled, c.names) << at;
        EXPECT_EQ(t.showgrid, c.grid) << at;
        EXPECT_EQ(t.gridbox.enabled, c.grid) << at;
        EXPECT_EQ(t.showgenenames, c.genes) << at;
        EXPECT_EQ(t.genedescsbox.enabled, c.genes) << at;
        EXPECT_EQ(t.genenameslider.enabled, c.genes) << at;
        // The boxes keep the user's choice.
        EXPECT_EQ(t.experimentsbox.state, 1) << at;
    }
}

// At the default cell width of 16 a two-digit leaf number does not fit in
// bold: it is drawn in the plain font, so that every leaf has its number.
TEST_F(PaneLayout, EveryLeafNumberShowsAtTheDefaultCellWidth)
{
    struct Texts : GrServices {
        Texts() { setgrservices(this); }
        ~Texts() override { setgrservices(nullptr); }
        // The widths of the window font: bold digits 7 pixels, plain ones 6.
        int StringWidth(const char* text, char style) override { return (style ? 7 : 6) * int(strlen(text)); }
        void DrawString(Image16&, const GrRect&, const char* text, int, int, GrColor pen, char) override
        {
            if (pen == grcolor(0xFFFFFF))
                white.insert(text);
        }
        std::set<std::string> white;
    } texts;
    profiles p;
    for (int k = 0; k < 38; ++k)
        p.push_back({float(k % 5), float(k % 7), float(k % 3)});
    ExpTreeWindow& t = tree(p);
    ASSERT_EQ(t.L, 38);
    texts.white.clear();
    t.PaintAll(0);
    for (int k = 0; k < 38; ++k)
        EXPECT_TRUE(texts.white.count(std::to_string(k))) << k;
    // At 12 pixels two digits fit neither way: one digit only, as before.
    t.heatx.value = 12;
    t.CalcAllViewSize();
    texts.white.clear();
    t.PaintAll(0);
    EXPECT_TRUE(texts.white.count("7"));
    EXPECT_FALSE(texts.white.count("17"));
}

TEST_F(PaneLayout, HeatColoursFollowTheContrast)
{
    const std::pair<float, int> cases[] = {{0.0f, 7}, {0.1f, 8}, {-0.1f, 6}, {1.0f, 14}, {-1.0f, 0}, {0.3f, 11}};
    for (auto [v, e] : cases)
        EXPECT_EQ(treeheatentry(v), e) << v;
    EXPECT_EQ(treeheatentry(MISS), -1);
    EXPECT_EQ(treeheatcolour(MISS), NAcolor);

    // Leaf 0 of gene 0 missing, of gene 1 at 1; the cells (0, 0) and (0, 1).
    ExpTreeWindow& t = tree({{MISS, 1}, {0, -1}});
    ASSERT_EQ(t.nodes[0]->identity, 0);
    const int x = t.heatview.x + 10 + 5, y = t.heatview.y + 5;
    EXPECT_EQ(pixel(x, y), grpixel(NAcolor));
    EXPECT_EQ(pixel(x, y + 16), grpixel(genexpcolor[14]));
    EXPECT_EQ(pixel(x + 16, y + 16), grpixel(genexpcolor[0]));
    // The grid frames each cell in black.
    EXPECT_EQ(pixel(t.heatview.x + 10 + 16, y + 3), grpixel(0x000000u));
    t.gridbox.state = 0;
    t.CalcAllViewSize();
    t.PaintAll(0);
    EXPECT_NE(pixel(t.heatview.x + 10 + 16, y + 3), grpixel(0x000000u));
}

TEST_F(PaneLayout, AClickNearANodeTellsItsNameAndDistance)
{
    ExpTreeWindow& t = tree({{0, 1, 2}, {0, 1, 2.2f}, {2, 1, 0}}, TREEPEARSON);
    ASSERT_EQ(t.N, 5);
    t.nodes[0]->name = "S01";
    t.nodes[0]->cls = "ALL";
    auto [x, y] = nodeat(0);
    const char* text = t.ProcessClick(x + 3, y - 3);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Node 1 / 5\nName S01\nClass ALL");
    EXPECT_EQ(t.ProcessClick(x + 4, y), nullptr);
    EXPECT_EQ(t.ProcessClick(x, y + 4), nullptr);

    // An internal node: one minus its merge distance under Pearson.
    std::tie(x, y) = nodeat(3);
    const ExpTreeNode& n = *t.nodes[3];
    const float d = n.height - std::max(n.children[0]->height, n.children[1]->height);
    char expected[64];
    snprintf(expected, sizeof expected, "Distance %.2f (PEA)", double(1.0f - d));
    treewin = &t;
    text = viewhooks().TreeClick(x, y);
    treewin = nullptr;
    ASSERT_NE(text, nullptr) << "through the cluster window's hook";
    EXPECT_NE(std::string(text).find(expected), std::string::npos) << text;
    EXPECT_EQ(std::string(text).back(), ')');
}

TEST_F(PaneLayout, TypedSliderValuesOutsideTheRangeChangeNothing)
{
    ExpTreeWindow& t = tree({{0}, {1}, {3}});
    const int box = t.heatx.x + t.heatx.w + 30, row = t.heatx.y + 8;
    host.textanswers = {"0"};
    t.ProcessClick(box, row);
    EXPECT_TRUE(asked("text", "Choose a value between 1 and 100 pixels."));
    EXPECT_EQ(host.lastmessage, "Value must be between 1 and 100 pixels.");
    EXPECT_EQ(t.heatx.value, 16.0f);
    EXPECT_EQ(t.heatcellwidth, 16);

    host.textanswers = {"50"};
    t.ProcessClick(box, row);
    EXPECT_EQ(t.heatx.value, 50.0f);
    EXPECT_EQ(t.heatcellwidth, 50);
    EXPECT_EQ(t.nodes[1]->x, 50 + 25 + 10) << "the leaves move with the cells";

    // A cancelled prompt changes nothing either.
    host.textanswers.clear();
    t.ProcessClick(box, row);
    EXPECT_EQ(t.heatx.value, 50.0f);
}

TEST_F(PaneLayout, SlidersAndTheWheelMoveTheTree)
{
    ExpTreeWindow& t = tree({{0}, {1}, {3}, {7}, {8}, {12}, {13}, {20}, {21}, {30}});
    const int before = t.nodes[3]->x;
    // One notch down on Heat X: 2 % of its range more.
    ASSERT_EQ(t.HandWheelDelta(t.heatx.x + 20, t.heatx.y + 8, -1), 1);
    EXPECT_GT(t.heatcellwidth, 16);
    EXPECT_GT(t.nodes[3]->x, before);

    // Dragging Tree H. below the dendrogram's view pulls the first separator up.
    t.treeh.value = 300;
    t.CalcAllViewSize();
    t.firstsep = 250;
    t.ResizeFrameTo(900, 700, 0, 0);
    ASSERT_EQ(t.OkDrag(t.treeh.ThumbCentre(), t.treeh.y + 8), 1);
    t.ProcessDrag(t.treeh.ThumbCentre(), 60, t.treeh.trackstart - 10, 60);
    EXPECT_EQ(t.treeh.value, 50.0f);
    t.ProcessDrop(t.treeh.trackstart - 10, 60, t.treeh.trackstart - 10, 60);
    EXPECT_EQ(t.firstsep, 50);
    EXPECT_EQ(t.nodes[size_t(t.N - 1)]->y, 20);

    // The label view's bar moves the other two along.
    t.heatx.value = 100;
    t.CalcAllViewSize();
    t.ResizeFrameTo(900, 700, 0, 1);
    t.nameview.hbar->SetThValue(200);
    int start = 0, offset = 0, shown = 0;
    const int barx = t.nameview.x + t.nameview.width - 2, bary = t.nameview.y + t.nameview.height + 8;
    t.ProcessClick(barx, bary);  // the right arrow
    t.nameview.hbar->GetViewProperties(&start, &offset, &shown);
    int follow = 0;
    t.heatview.hbar->GetViewProperties(&start, &follow, &shown);
    EXPECT_GT(offset, 200);
    EXPECT_EQ(follow, offset);
    t.headerview.hbar->GetViewProperties(&start, &follow, &shown);
    EXPECT_EQ(follow, offset);
}

TEST_F(PaneLayout, TheDestructorKeepsTheSettings)
{
    treetestprefs.treedistancemeasure = 2;
    treetestprefs.TreeSliderArray[1] = 30;
    ExpTreeWindow& t = make();
    EXPECT_EQ(t.distancemeasure, TREECORRELATION);
    EXPECT_EQ(t.heaty.value, 30.0f);
    t.distancemeasure = TREEEUCLIDEAN;
    t.heatx.value = 33.7f;
    t.gridbox.state = 0;
    t.genedescsbox.state = 0;
    t.secondsep = 350;
    pane.reset();
    EXPECT_EQ(treetestprefs.treedistancemeasure, 0);
    EXPECT_EQ(treetestprefs.TreeSliderArray[0], 33);
    EXPECT_EQ(treetestprefs.TreeSliderArray[1], 30);
    EXPECT_EQ(treetestprefs.treeshowgrid, 0);
    EXPECT_EQ(treetestprefs.treeshoworfdesc, 0);
    EXPECT_EQ(treetestprefs.treeshowname, 1);
    EXPECT_FLOAT_EQ(treetestprefs.treehorzbar2, 0.5f);
    EXPECT_FLOAT_EQ(treetestprefs.treehorzbar1, 100.0f / 700.0f);

    // Remembered values outside a slider's range are brought into it.
    treetestprefs.TreeSliderArray[0] = 5000;
    EXPECT_EQ(make().heatx.value, 100.0f);
}

} // namespace
