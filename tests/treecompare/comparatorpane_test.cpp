// The comparator's pane in graph window 4 at 900 x 500: the header, the
// columns, cells and links on the pixels of the image, the texts of cells
// and links, the drag, the keys, the hints, the header's presses and the
// colour matching.
#include "engine/keys.h"
#include "graphics/grpixels.h"
#include "treecompare/comparator.h"
#include "views/clusterwindow.h"
#include "windowfixture.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

class ComparePane : public ClusterWindow {
protected:
    ~ComparePane() override { winsizewclcmp = winsizehclcmp = 800; }
    // genes genes in four clusters (o % 4), the pane at 900 x 500.
    chipindi& start(uint32_t genes = 24)
    {
        load(clustereddata(genes, 4, 4, 5), 5, "PARdisttype Euclidean distance\n");
        chipindi& x = classifiedmember(genes, 4, true, [](uint32_t o) { return o % 4; });
        g.SetMainTask();
        g.win(4).AllocateWH(900, 500);
        selectgrdevice(4);
        savedbest = currentbestindi;
        currentbestindi = &x;
        GUIenabled = 1;
        EXPECT_NE(thegraphcomperator, nullptr);
        pane().ResizeFrameTo(900, 500, 0);
        return x;
    }
    GraphComperator& pane() { return *thegraphcomperator; }
    int add(const std::vector<uint32_t>& groups, const char* name, uint32_t outlier = 1000, char disk = 0)
    {
        return pane().AddOneClassification(groups.data(), outlier, uint32_t(groups.size()), disk, name, 1, -1,
                                           nullptr, CLASSNOTEVALUATED, nullptr, nullptr);
    }
    static std::vector<uint32_t> modulo(uint32_t n, uint32_t k, uint32_t outlierfrom = 1000)
    {
        std::vector<uint32_t> g(n);
        for (uint32_t o = 0; o < n; ++o)
            g[o] = o >= outlierfrom ? 99 : o % k;
        return g;
    }
    // Three columns: two cells; three cells and an outlier cell; four cells read from a file.
    void three(uint32_t genes = 24)
    {
        add(modulo(genes, 2), "two");
        add(modulo(genes, 3, genes - 2), "three", 99);
        add(modulo(genes, 4), "four", 1000, 1);
        pane().Redraw(0);
    }
    uint16_t px(int x, int y)
    {
        g.win(4).FlushBuffer();
        auto lock = g.win(4).LockImage();
        return lock.image().pixel(x, y);
    }
    int top(int column, int cell) { return pane().VirtualY2LocalY(pane().Column(column).cells[cell].y); }
    int xof(int column) { return pane().Column(column).cells[0].x; }
};

TEST_F(ComparePane, HeaderPlacesAndFaces)
{
    start();
    GraphComperator& p = pane();
    // k = (900 - 655) / 3 = 81
    EXPECT_EQ(p.buttons[6].x, 253);
    EXPECT_EQ(p.buttons[7].x, 253);
    EXPECT_EQ(p.buttons[7].width, 96);
    for (int b : {8, 9, 10})
        EXPECT_EQ(p.buttons[b].x, 432);
    EXPECT_EQ(p.buttons[11].x, 750);
    EXPECT_EQ(p.buttons[12].x, 825);
    EXPECT_EQ(p.outliercheck.x, 610);
    EXPECT_EQ(p.outliercheck.y, 3);
    EXPECT_EQ(p.slider.x, 690);
    EXPECT_EQ(p.slider.w, 140);
    EXPECT_EQ(p.outliercheck.enabled, 0);
    EXPECT_EQ(p.buttons[1].style, ButtonStyle::disabled);  // no selection
    add(modulo(24, 2), "two");
    p.PaintHeader();
    EXPECT_EQ(p.outliercheck.enabled, 1);
    EXPECT_EQ(p.slider.enabled, 0);
    EXPECT_EQ(p.buttons[0].style, ButtonStyle::normal);
    for (int k = 0; k < 8; ++k)
        add(modulo(24, uint32_t(k + 3)), "more");
    p.PaintHeader();
    EXPECT_EQ(p.slider.enabled, 1);
    EXPECT_EQ(p.buttons[0].style, ButtonStyle::disabled);
    EXPECT_EQ(p.buttons[3].style, ButtonStyle::disabled);
}

TEST_F(ComparePane, GeometryAndMappings)
{
    start();
    three();
    GraphComperator& p = pane();
    EXPECT_EQ(p.CELLW, 140);
    EXPECT_EQ(xof(0), 20);
    EXPECT_EQ(xof(1), 380);
    EXPECT_EQ(xof(2), 740);
    EXPECT_EQ(p.LocalY2VirtualY(84), 9);
    EXPECT_EQ(p.VirtualY2LocalY(500), 290);
    EXPECT_EQ(p.LocalSize2VirtualSize(20), 40);
}

TEST_F(ComparePane, SelectionBandFileMarkAndOutlierCell)
{
    start();
    three();
    GraphComperator& p = pane();
    EXPECT_EQ(px(377, 66), grpixel(0xF0F0F0u));
    const int x1 = xof(1);
    const int y = top(1, 0);
    ASSERT_NE(p.CheckClickOnClassification(x1 + 20, y + 10, nullptr), nullptr);
    EXPECT_EQ(p.selslot, p.order[1]);
    EXPECT_EQ(px(377, 66), grpixel(0xA08080u));
    // the file mark of the last column
    EXPECT_EQ(px(xof(2) - 9, 75), grpixel(0x0000FFu));
    // the outlier cell of the middle column: red, hatched in black
    const classstr& mid = p.Column(1);
    const int o = mid.nbrgroups - 1;
    ASSERT_TRUE(mid.cells[o].outlier);
    EXPECT_EQ(px(x1 + 1, top(1, o) + 1), grpixel(0x000000u));
    EXPECT_EQ(px(x1 + 30, top(1, o) + 12), grpixel(0x0000FFu));
}

TEST_F(ComparePane, CellTextAndHint)
{
    start();
    three();
    GraphComperator& p = pane();
    const int o = p.Column(1).nbrgroups - 1;
    const char* t = p.CheckClickOnClassification(xof(1) + 20, top(1, o) + 10, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "Classification : three\nNumber of clusters : 3 +1 outliers cluster\nCluster size : 2");
    char hint[600];
    p.HandleHintinComperator(xof(2) - 9, 75, hint, sizeof hint);
    EXPECT_STREQ(hint, "Classification loaded from disk");
    p.HandleHintinComperator(p.buttons[0].x + 5, p.buttons[0].y + 5, hint, sizeof hint);
    EXPECT_STREQ(hint, "Add current best classification");
    // a miss clears the selection
    EXPECT_EQ(p.CheckClickOnClassification(xof(1) + 20, 495, nullptr), nullptr);
    EXPECT_EQ(p.selcell, -1);
}

class CompareLinkText : public ComparePane, public ::testing::WithParamInterface<uint32_t> {};

// Two equal columns of two cells: each link holds half the genes.
TEST_P(CompareLinkText, ListsAtMost32Genes)
{
    const uint32_t genes = GetParam();
    start(genes);
    GraphComperator& p = pane();
    add(modulo(genes, 2), "two");
    add(modulo(genes, 2), "again");
    p.Redraw(0);
    const classcell& a = p.Column(0).cells[0];
    const classcell& b = p.Column(1).cells[a.linkcells[0]];
    const int h = p.LocalSize2VirtualSize(20);
    const int mx = (a.x + p.CELLW + b.x) / 2;
    const int my = p.VirtualY2LocalY((a.y + h / 2 + b.y + h / 2) / 2);
    const char* t = p.CheckClickOnLinks(mx, my);
    ASSERT_NE(t, nullptr);
    const std::string text = t;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), genes == 64 ? 31 : 32);
    EXPECT_EQ(text.substr(0, 3), " 1 ");
    EXPECT_EQ(text.size() > 4 && text.substr(text.size() - 4) == "\n...", genes == 66);
    EXPECT_EQ(p.selectedlink.sourcecell, 0);
}
INSTANTIATE_TEST_SUITE_P(Genes, CompareLinkText, ::testing::Values(64u, 66u));

TEST_F(ComparePane, LinkLabels)
{
    start();
    GraphComperator& p = pane();
    // two columns with one link of 3 genes, one of 2, one of 1
    std::vector<uint32_t> a(24, 1), b(24, 3);
    for (uint32_t o : {0u, 1u, 2u, 3u, 4u, 5u})
        a[o] = 0;
    for (uint32_t o : {0u, 1u, 2u})
        b[o] = 0;
    for (uint32_t o : {3u, 4u})
        b[o] = 1;
    b[5] = 2;
    add(a, "a");
    add(b, "b");
    p.Redraw(0);
    const classcell& c = p.Column(0).cells[0];
    ASSERT_EQ(c.nbrlinks, 3);
    EXPECT_EQ(c.linkcounts[0], 3u);
    // the major link is 3 pixels wide, the minor 1
    const classcell& t0 = p.Column(1).cells[c.linkcells[0]];
    const int y1 = p.VirtualY2LocalY(c.y) + 10, y2 = p.VirtualY2LocalY(t0.y) + 10;
    const int mx = (c.x + p.CELLW + t0.x) / 2, my = (y1 + y2) / 2;
    EXPECT_EQ(px(mx, my), grpixel(c.colour));  // the box of the link colour
    EXPECT_EQ(px(mx + 12, my + 5), grpixel(c.colour));
}

// Every cell of one column linked to every cell of the next (and again to a
// third): the counts at the links' middles would cover one another.
TEST_F(ComparePane, LinkCountsDoNotOverlap)
{
    start(420);
    GraphComperator& p = pane();
    add(modulo(420, 6), "six");
    add(modulo(420, 7), "seven");
    add(modulo(420, 5), "five");
    p.Redraw(0);
    const std::vector<GraphComperator::linklabel> labels = p.LinkLabels();
    ASSERT_EQ(labels.size(), 5u * 6 + 6 * 7);  // the columns ordered by their cell counts
    auto overlap = [](int l1, int t1, int r1, int b1, int l2, int t2, int r2, int b2) {
        return l1 <= r2 && l2 <= r1 && t1 <= b2 && t2 <= b1;
    };
    int atmiddle = 0;
    for (size_t i = 0; i < labels.size(); ++i)
        for (size_t j = i + 1; j < labels.size(); ++j) {
            const auto &a = labels[i], &b = labels[j];
            EXPECT_FALSE(overlap(a.left, a.top, a.right, a.bottom, b.left, b.top, b.right, b.bottom)) << i << " " << j;
            // where they would have been
            auto middle = [&p](const GraphComperator::linklabel& l, int& mx, int& my) {
                const classcell& c = p.Column(l.column).cells[l.cell];
                const classcell& t = p.Column(l.column + 1).cells[c.linkcells[l.link]];
                mx = (c.x + p.CELLW + t.x) / 2;
                my = (p.VirtualY2LocalY(c.y) + p.VirtualY2LocalY(t.y)) / 2 + 10;
            };
            int ax, ay, bx, by;
            middle(a, ax, ay);
            middle(b, bx, by);
            atmiddle += overlap(ax - 15, ay - 7, ax + 15, ay + 7, bx - 15, by - 7, bx + 15, by + 7);
        }
    EXPECT_GT(atmiddle, 0) << "the fixture must crowd the middles";
    // Each box is drawn whole where it was placed, and a press on it names its own link.
    for (const auto& l : labels) {
        ASSERT_EQ(l.count, 420 / int(p.Column(l.column).nbrgroups * p.Column(l.column + 1).nbrgroups));
        EXPECT_EQ(px(l.cx - 12, l.cy - 5), grpixel(l.colour));
        EXPECT_EQ(px(l.cx + 12, l.cy + 5), grpixel(l.colour));
        ASSERT_NE(p.CheckClickOnLinks(l.cx, l.cy), nullptr);
        EXPECT_EQ(p.selectedlink.source, &p.Column(l.column));
        EXPECT_EQ(p.selectedlink.sourcecell, int(l.cell));
        EXPECT_EQ(p.selectedlink.link, int(l.link));
    }
}

// With Show Outliers on, the counts of the links to and from the outlier
// cells (more than 5 genes each) join the layout: no box overlaps another,
// each count drawn in dark red in its own box; with it off they take no room.
TEST_F(ComparePane, OutlierLinkCountsDoNotOverlapTheOthers)
{
    start(420);
    GraphComperator& p = pane();
    std::vector<uint32_t> early(420);
    for (uint32_t o = 0; o < 420; ++o)
        early[o] = o < 60 ? 99 : o % 7;
    add(modulo(420, 6, 360), "six", 99);
    add(early, "seven", 99);
    add(modulo(420, 5), "five");
    auto overlap = [](const GraphComperator::linklabel& a, const GraphComperator::linklabel& b) {
        return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
    };
    p.showoutliers = 0;
    p.Redraw(0);
    const std::vector<GraphComperator::linklabel> plain = p.LinkLabels();
    EXPECT_TRUE(std::none_of(plain.begin(), plain.end(), [](const auto& l) { return l.outlier; }));
    int outlierlinks = 0;
    for (int c = 0; c + 1 < p.nbrclass; ++c)
        for (uint32_t g = 0; g < p.Column(c).nbrgroups; ++g) {
            const classcell& cell = p.Column(c).cells[g];
            for (uint32_t k = 0; k < cell.nbrlinks; ++k)
                outlierlinks += (cell.outlier || p.Column(c + 1).cells[cell.linkcells[k]].outlier) && cell.linkcounts[k] > 5;
        }
    ASSERT_GT(outlierlinks, 10);
    p.showoutliers = 1;
    TextRecorder drawn;
    p.Redraw(0);
    const std::vector<GraphComperator::linklabel> labels = p.LinkLabels();
    ASSERT_EQ(int(labels.size()), int(plain.size()) + outlierlinks);
    int crowded = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
        for (size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(overlap(labels[i], labels[j])) << i << " " << j;
        if (!labels[i].outlier)
            continue;
        // Where it was drawn before: right of the link's first quarter point.
        const GraphComperator::linklabel& l = labels[i];
        const classcell& c = p.Column(l.column).cells[l.cell];
        const classcell& t = p.Column(l.column + 1).cells[c.linkcells[l.link]];
        const int y1 = p.VirtualY2LocalY(c.y) + 10, y2 = p.VirtualY2LocalY(t.y) + 10;
        GraphComperator::linklabel home = l;
        home.left = (t.x + 3 * (c.x + p.CELLW)) / 4 + 3, home.right = home.left + 20;
        home.top = (y2 + 3 * y1) / 4 - 6, home.bottom = home.top + 12;
        for (const auto& o : labels)
            crowded += &o != &l && overlap(home, o);
        bool shown = false;
        for (size_t k = 0; k < drawn.texts.size(); ++k)
            shown |= drawn.texts[k] == std::to_string(l.count) &&
                     drawn.where[k] == std::to_string(l.textx) + "," + std::to_string(l.cy - 4) &&
                     drawn.colours[k] == grcolor(0x00007Fu);
        EXPECT_TRUE(shown) << "the count " << l.count << " in its box";
    }
    EXPECT_GT(crowded, 0) << "the fixture must crowd the outlier counts' first places";
}

// Two columns of 64 cells, every cell linked to every cell of the next
// (4,096 links of three genes) and four links of 103: far more counts than the
// pane has room for. The layout tries a bounded number of places per link
// (no search across the window for each), draws no two counts over one
// another, gives the biggest count its link's middle, draws none of the
// counts it found no room for, and a press at the middle of such a link
// still lists its genes.
TEST_F(ComparePane, ThousandsOfLinksAreLaidOutInABoundedNumberOfTries)
{
    const uint32_t genes = 3 * 64 * 64 + 400;
    start(genes);
    GraphComperator& p = pane();
    std::vector<uint32_t> a(genes), b(genes);
    for (uint32_t o = 0; o < genes; ++o) {
        a[o] = o < 3 * 4096 ? o % 64 : o % 4;
        b[o] = o < 3 * 4096 ? o / 64 % 64 : o % 4;
    }
    add(a, "a");
    add(b, "b");
    TextRecorder drawn;
    p.Redraw(0);
    const std::vector<GraphComperator::linklabel> labels = p.LinkLabels();
    const size_t links = 4096;
    EXPECT_LE(p.labeltests, 40 * links);
    ASSERT_GT(labels.size(), 50u);
    ASSERT_LT(labels.size(), links);
    auto middle = [&p](const GraphComperator::linklabel& l, int& mx, int& my) {
        const classcell& c = p.Column(l.column).cells[l.cell];
        const classcell& t = p.Column(l.column + 1).cells[c.linkcells[l.link]];
        mx = (c.x + p.CELLW + t.x) / 2;
        my = (p.VirtualY2LocalY(c.y) + p.VirtualY2LocalY(t.y)) / 2 + 10;
    };
    int mx, my;
    middle(labels[0], mx, my);
    EXPECT_EQ(labels[0].count, 103);
    EXPECT_EQ(labels[0].cx, mx);
    EXPECT_EQ(labels[0].cy, my);
    std::set<std::pair<uint32_t, uint32_t>> shown;
    size_t threes = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
        const auto& l = labels[i];
        shown.insert({l.cell, l.link});
        threes += l.count == 3;
        EXPECT_GE(l.top, GraphComperator::HEADERHEIGHT);
        EXPECT_LE(l.bottom, int(winsizehclcmp));
        for (size_t j = i + 1; j < labels.size(); ++j) {
            const auto& o = labels[j];
            EXPECT_FALSE(l.left <= o.right && o.left <= l.right && l.top <= o.bottom && o.top <= l.bottom) << i << " " << j;
        }
    }
    EXPECT_EQ(labels.size() - threes, 4u);
    // Only the counts laid out are drawn (each text as often as a big count's).
    const auto times = [&drawn](const char* text) { return size_t(std::count(drawn.texts.begin(), drawn.texts.end(), text)); };
    ASSERT_EQ(times("103") % 4, 0u);
    EXPECT_EQ(times("3"), threes * (times("103") / 4));

    // A point of the box a link without its count would have at its middle
    // (31 x 15 about it) that no drawn count covers: in a body too low for
    // the boxes to cover every point.
    p.ResizeFrameTo(900, 100, 0);
    const std::vector<GraphComperator::linklabel> low = p.LinkLabels();
    shown.clear();
    for (const auto& l : low)
        shown.insert({l.cell, l.link});
    const classstr& s = p.Column(0);
    const auto covered = [&low](int x, int y) {
        return std::any_of(low.begin(), low.end(), [&](const auto& o) {
            return x >= o.left - 1 && x <= o.right + 1 && y >= o.top - 1 && y <= o.bottom + 1;
        });
    };
    bool pressed = false;
    for (uint32_t g = 0; g < s.nbrgroups && !pressed; ++g)
        for (uint32_t k = 0; k < s.cells[g].nbrlinks && !pressed; ++k) {
            if (shown.count({g, k}) || s.cells[g].linkcounts[k] != 3)
                continue;
            GraphComperator::linklabel l{0, g, k, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0};
            middle(l, mx, my);
            int x = 0, y = 0;
            for (int dy = -7; dy <= 7 && !pressed; ++dy)
                for (int dx = -15; dx <= 15 && !pressed; ++dx)
                    if (!covered(mx + dx, my + dy))
                        x = mx + dx, y = my + dy, pressed = true;
            if (!pressed)
                continue;
            const char* text = p.CheckClickOnLinks(x, y);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(std::string(text).substr(0, 3), " 1 ");
            // The link named is one whose middle box lies under the press.
            GraphComperator::linklabel named{0, uint32_t(p.selectedlink.sourcecell),
                                             uint32_t(p.selectedlink.link), 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
            int nx, ny;
            middle(named, nx, ny);
            EXPECT_TRUE(x >= nx - 16 && x <= nx + 16 && y >= ny - 8 && y <= ny + 8) << x << "," << y << " " << nx << "," << ny;
        }
    EXPECT_TRUE(pressed) << "the fixture must leave a link without its count";

    // Once a cell moves, a press finds the counts where they now are, painted or not.
    p.ResizeFrameTo(900, 500, 0);
    p.Column(0).cells[0].y = int16_t(p.Column(0).cells[0].y + 200);
    const std::vector<GraphComperator::linklabel> moved = p.LinkLabels();
    const auto& l = moved[0];
    ASSERT_NE(p.CheckClickOnLinks(l.cx, l.cy), nullptr);
    EXPECT_EQ(p.selectedlink.sourcecell, int(l.cell));
    EXPECT_EQ(p.selectedlink.link, int(l.link));
}

// A count of four digits widens its box around it instead of running out of it.
TEST_F(ComparePane, WideCountsStayInsideTheirBoxes)
{
    start(1200);
    GraphComperator& p = pane();
    add(std::vector<uint32_t>(1200, 0), "one");
    std::vector<uint32_t> two(1200, 0);
    std::fill(two.begin() + 1100, two.end(), 1u);
    add(two, "two");
    p.Redraw(0);
    const std::vector<GraphComperator::linklabel> labels = p.LinkLabels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].count, 1100);
    EXPECT_GT(labels[0].right - labels[0].left, 30);
    for (const auto& l : labels) {
        const int width = getstringwidth(4, std::to_string(l.count).c_str());
        EXPECT_GT(l.textx, l.left);
        EXPECT_LT(l.textx + width, l.right);
    }
    p.Column(1).cells[0].y = p.Column(1).cells[1].y;  // both links end at one height: their boxes side by side
    const std::vector<GraphComperator::linklabel> moved = p.LinkLabels();
    EXPECT_TRUE(moved[0].right < moved[1].left || moved[1].right < moved[0].left || moved[0].bottom < moved[1].top ||
                moved[1].bottom < moved[0].top);
}

TEST_F(ComparePane, LowFitFilterLabel)
{
    start();
    GraphComperator& p = pane();
    // genes 0-3 in cell 1 of both columns; the filter hides gene 0
    std::vector<uint32_t> a(24, 0);
    std::fill(a.begin(), a.begin() + 4, 1u);
    add(a, "a");
    add(a, "b");
    classstr& s = p.Column(0);
    for (uint32_t i = 0; i < s.nbritems; ++i)
        s.items[i].fit = s.items[i].gene == 0 ? 0.1f : 0.9f;
    ++s.fitstamp;
    p.lowfit = 50.0f;
    p.Redraw(0);
    const classcell& c = s.cells[1];
    ASSERT_EQ(c.nbrlinks, 1);
    ASSERT_EQ(c.linkcounts[0], 4u);
    EXPECT_EQ(p.FilteredCounts(0)[1], 3u);  // cell 0 has one link before it
    const classcell& t = p.Column(1).cells[c.linkcells[0]];
    const int y1 = p.VirtualY2LocalY(c.y) + 10, y2 = p.VirtualY2LocalY(t.y) + 10;
    const int mx = (c.x + p.CELLW + t.x) / 2, my = (y1 + y2) / 2;
    // the tall box of "3" over "-1", half way to the link colour
    const uint16_t half = blend16(grpixel(0xF0F0F0u), grpixel(c.colour), 1);
    EXPECT_EQ(px(mx + 12, my + 11), half);
    EXPECT_EQ(px(mx + 12, my - 11), half);
    EXPECT_EQ(px(mx + 12, my + 16), grpixel(0xF0F0F0u));
}

// The filtered counts are those CountCommon gives, made once per change of
// the filter, the classifications or their fits, not at every paint.
TEST_F(ComparePane, FilteredCountsMadeOncePerChange)
{
    chipindi& x = start();
    three();
    GraphComperator& p = pane();
    for (int col : {0, 1}) {
        classstr& s = p.Column(col);
        for (uint32_t i = 0; i < s.nbritems; ++i)
            s.items[i].fit = float(s.items[i].gene % 5) * 0.2f;
        ++s.fitstamp;
    }
    auto same = [&](const char* when) {
        SCOPED_TRACE(when);
        bool filtered = false;
        for (int col = 0; col + 1 < p.nbrclass; ++col) {
            const classstr& s = p.Column(col);
            const uint32_t* counts = p.FilteredCounts(col);
            ASSERT_NE(counts, nullptr);
            for (uint32_t g = 0, at = 0; g < s.nbrgroups; ++g)
                for (uint32_t k = 0; k < s.cells[g].nbrlinks; ++k, ++at) {
                    const uint32_t t = s.cells[g].linkcells[k];
                    EXPECT_EQ(counts[at], p.CountCommon(&s, short(g), &p.Column(col + 1), short(t), 1));
                    filtered |= counts[at] != s.cells[g].linkcounts[k];
                }
        }
        EXPECT_TRUE(filtered);
    };
    uint64_t made = p.filteredrecounts;
    p.Redraw(0);
    EXPECT_EQ(p.filteredrecounts, made);  // no filter, nothing made
    p.lowfit = 50.0f;
    p.Redraw(0);
    EXPECT_EQ(p.filteredrecounts, made += 2);
    same("filter at 50");
    // paints and drag steps reuse them
    ASSERT_NE(p.CheckClickOnClassification(xof(1) + 10, top(1, 0) + 10, nullptr), nullptr);
    p.Redraw(0);
    p.SetSelectedGrpPos(top(1, 0) + 40, 1);
    p.SetSelectedGrpPos(top(1, 0) + 80, 1);
    EXPECT_EQ(p.filteredrecounts, made);
    p.lowfit = 30.0f;
    p.Redraw(1);
    EXPECT_EQ(p.filteredrecounts, made += 2);
    same("filter at 30");
    // evaluating the first column changes its fits: only its links again
    p.Column(0).evaluate(&x, 0);
    p.Redraw(0);
    EXPECT_EQ(p.filteredrecounts, made += 1);
    // a classification replaced in place: the links to it and from it
    const int slot = p.order[1];
    p.AddOneClassification(modulo(24, 5).data(), 1000, 24, 0, "five", 0, slot, nullptr, CLASSNOTEVALUATED, nullptr,
                           nullptr);
    p.Redraw(0);
    EXPECT_EQ(p.filteredrecounts, made += 2);
    p.Redraw(0);
    EXPECT_EQ(p.filteredrecounts, made);
}

TEST_F(ComparePane, DragClampsAndStillStepsDrawNothing)
{
    start();
    three();
    GraphComperator& p = pane();
    ASSERT_NE(p.CheckClickOnClassification(xof(0) + 10, top(0, 0) + 10, nullptr), nullptr);
    p.SetSelectedGrpPos(10, 1);
    EXPECT_EQ(p.Column(0).cells[0].y, -1);
    px(0, 0);
    g.win(4).FlushBuffer();
    const int before = redraws;
    p.SetSelectedGrpPos(20, 1);
    EXPECT_EQ(redraws, before);
    EXPECT_EQ(p.Column(0).cells[0].y, -1);
}

TEST_F(ComparePane, Keys)
{
    start();
    three();
    GraphComperator& p = pane();
    p.selslot = -1;
    EXPECT_EQ(p.HandleKeyDown(KEYBACKSPACE, 0, 100, 200), 1);
    EXPECT_EQ(p.nbrclass, 3);
    p.Column(0).cells[0].y = 700;
    EXPECT_EQ(p.HandleKeyDown('A', 0, 100, 200), 1);
    EXPECT_NE(p.Column(0).cells[0].y, 700);
    ASSERT_NE(p.CheckClickOnClassification(xof(1) + 10, top(1, 0) + 10, nullptr), nullptr);
    const int gone = p.selslot;
    EXPECT_EQ(p.HandleKeyDown(KEYBACKSPACE, 0, 100, 200), 0);
    EXPECT_EQ(p.nbrclass, 2);
    EXPECT_EQ(p.selslot, -1);
    EXPECT_EQ(p.ColumnOf(gone), -1);
}

TEST_F(ComparePane, HeaderPresses)
{
    chipindi& x = start();
    three();
    GraphComperator& p = pane();
    // a press missing every widget
    EXPECT_EQ(p.CheckClickOnClassification(600, 50, nullptr), nullptr);
    EXPECT_EQ(p.nbrclass, 3);
    // Remove All answered no
    g.yesnoanswers = {0};
    p.CheckClickOnClassification(p.buttons[6].x + 5, p.buttons[6].y + 5, nullptr);
    EXPECT_EQ(p.nbrclass, 3);
    // Copy without selection
    p.selslot = -1;
    p.CheckClickOnClassification(p.buttons[5].x + 5, p.buttons[5].y + 5, nullptr);
    EXPECT_EQ(g.lastmessage, "Select a classification first.");
    // the low-fit entry
    g.textanswers = {"100.01"};
    p.CheckClickOnClassification(p.slider.x + p.slider.w + 20, p.slider.y + 8, nullptr);
    EXPECT_EQ(g.lastmessage, "Not a valid value");
    // Read as a number field reads it: never its leading digits.
    for (const char* typed : {"50x", "5,0.1"}) {
        g.lastmessage.clear();
        g.textanswers = {typed};
        p.CheckClickOnClassification(p.slider.x + p.slider.w + 20, p.slider.y + 8, nullptr);
        EXPECT_EQ(g.lastmessage, "Not a valid value") << typed;
    }
    g.textanswers = {"2,5e1"};
    p.CheckClickOnClassification(p.slider.x + p.slider.w + 20, p.slider.y + 8, nullptr);
    EXPECT_EQ(p.lowfit, 25.0f);
    g.textanswers = {"100"};
    p.CheckClickOnClassification(p.slider.x + p.slider.w + 20, p.slider.y + 8, nullptr);
    EXPECT_EQ(p.lowfit, 100.0f);
    // spreadsheet and back
    p.CheckClickOnClassification(p.buttons[12].x + 5, p.buttons[12].y + 5, nullptr);
    EXPECT_EQ(p.spreadsheet, 1);
    p.CheckClickOnClassification(p.buttons[11].x + 5, p.buttons[11].y + 5, nullptr);
    EXPECT_EQ(p.spreadsheet, 0);
    // Add current
    p.CheckClickOnClassification(p.buttons[0].x + 5, p.buttons[0].y + 5, &x);
    EXPECT_EQ(p.nbrclass, 4);
    // Remove Selected, in either mode
    p.spreadsheet = 1;
    p.selslot = static_cast<signed char>(p.order[0]);
    p.CheckClickOnClassification(p.buttons[7].x + 5, p.buttons[7].y + 5, &x);
    EXPECT_EQ(p.nbrclass, 3);
    EXPECT_EQ(p.selslot, -1);
}

TEST_F(ComparePane, AddingAColumnKeepsTheOthersColoursMatchColorsChangesThem)
{
    chipindi& x = start();
    three();
    GraphComperator& p = pane();
    // Colours the user's earlier matching left, unlike those the links would give.
    std::vector<std::vector<unsigned>> before;
    for (int c = 0; c < p.nbrclass; ++c) {
        before.emplace_back();
        for (uint32_t g = 0; g < p.Column(c).nbrgroups; ++g)
            before.back().push_back(p.Column(c).cells[g].colour = 0x102030u + 0x10u * unsigned(c * 16 + int(g)));
    }
    std::vector<int> slots(p.order.begin(), p.order.begin() + p.nbrclass);
    auto colours = [&](int slot) {
        std::vector<unsigned> v;
        for (uint32_t g = 0; g < p.slots[slot].nbrgroups; ++g)
            v.push_back(p.slots[slot].cells[g].colour);
        return v;
    };
    p.CheckClickOnClassification(p.buttons[0].x + 5, p.buttons[0].y + 5, &x);  // Add current
    ASSERT_EQ(p.nbrclass, 4);
    for (size_t k = 0; k < slots.size(); ++k)
        EXPECT_EQ(colours(slots[k]), before[k]) << "column of slot " << slots[k];
    std::multiset<unsigned> clusters, cells;
    for (uint32_t k = 0; k < x.nbrgroups; ++k)
        clusters.insert(bgipalette[x.groupat(k).grpnumber % 15]);
    const classstr& added = p.slots[p.selslot];
    for (uint32_t g = 0; g < added.nbrgroups; ++g)
        if (!added.cells[g].outlier)
            cells.insert(added.cells[g].colour);
    EXPECT_EQ(cells, clusters) << "the new column in the clusters' colours";
    p.CheckClickOnClassification(p.buttons[10].x + 5, p.buttons[10].y + 5, &x);
    bool changed = false;
    for (size_t k = 0; k < slots.size(); ++k)
        changed |= colours(slots[k]) != before[k];
    EXPECT_TRUE(changed) << "Match Colors recolours the shown columns";
}

TEST_F(ComparePane, MatchColors)
{
    chipindi& x = start();
    GraphComperator& p = pane();
    const int same = add(modulo(24, 4), "same");
    add(modulo(24, 2), "two");
    p.MatchColors(&x);
    const classstr& s = p.slots[same];
    for (uint32_t c = 0; c < x.nbrgroups; ++c) {
        const group& gr = x.groupat(c);
        const uint32_t cell = s.items[s.itemindex[gr.slice[0]]].cluster;
        EXPECT_EQ(s.cells[cell].colour, bgipalette[gr.grpnumber % 15]) << c;
    }
    for (int c = 0; c < 2; ++c)
        for (uint32_t k = 0; k < p.Column(c).nbrgroups; ++k)
            EXPECT_EQ(p.Column(c).cells[k].colour >> 24, 0u);
}

}  // namespace

namespace {

// The inspectors recorded instead of shown.
struct InspectorHooks : ScriptedHooks {
    void ListInspector(const char* title, int w, int h, const uint32_t* genes, uint32_t n, const char* name,
                       uint32_t colour, chipinfo*, const float* fits) override
    {
        calls.push_back(std::string(title) + " " + std::to_string(w) + "x" + std::to_string(h) + " " +
                        (name ? name : "-"));
        listed.assign(genes, genes + n);
        listedfits = fits ? std::vector<float>(fits, fits + n) : std::vector<float>{};
        listcolour = colour;
    }
    std::vector<uint32_t> listed;
    std::vector<float> listedfits;
    uint32_t listcolour = 0;
};

class CompareMenu : public ComparePane {
protected:
    CompareMenu() { setviewhooks(&inspect); }
    ~CompareMenu() override { setviewhooks(&inspect.kept); }
    int items(int x, int y)
    {
        char* list[40];
        const int offered = pane().grpopupgraph(x, y, list, nullptr);
        int n = 0;
        while (list[n])
            ++n;
        return offered ? n : -1;
    }
    InspectorHooks inspect;
};

TEST_F(CompareMenu, MenusByWhatIsUnderTheMouse)
{
    start();
    three();
    GraphComperator& p = pane();
    EXPECT_EQ(items(300, 30), -1) << "none on the header";
    EXPECT_EQ(items(300, 490), 1) << "empty space";
    EXPECT_EQ(p.popuptarget, 3);
    EXPECT_EQ(items(xof(1) + 10, 490), 11) << "a classification";
    EXPECT_EQ(items(xof(1) + 10, top(1, 0) + 10), 16) << "a cell";
    // Nothing lies right of the last column: no tidying offered there, and the items keep their commands.
    EXPECT_EQ(items(xof(2) + 10, 490), 10) << "the last classification";
    EXPECT_EQ(items(xof(2) + 10, top(2, 0) + 10), 15) << "a cell of the last one";
    char* list[40];
    p.grpopupgraph(xof(2) + 10, top(2, 0) + 10, list, nullptr);
    EXPECT_STREQ(list[6], "Evaluate by current Clustering Criterion");
    const classcell& a = p.Column(0).cells[0];
    const classcell& b = p.Column(1).cells[a.linkcells[0]];
    const int h = p.LocalSize2VirtualSize(20);
    const int my = p.VirtualY2LocalY((a.y + h / 2 + b.y + h / 2) / 2);
    EXPECT_EQ(items((a.x + p.CELLW + b.x) / 2, my), 4) << "a link label";
}

TEST_F(CompareMenu, InspectGeneListsAndRename)
{
    chipindi& x = start();
    three();
    GraphComperator& p = pane();
    // a file classification, never evaluated: no fits, the cell's colour
    items(xof(2) + 10, top(2, 1) + 10);
    p.grpopupgraphcall(9, &x);  // the last column offers no tidying: one item fewer above
    ASSERT_TRUE(inspect.has("Inspect Gene List 500x260 -"));
    EXPECT_EQ(inspect.listed.size(), 6u);
    EXPECT_TRUE(inspect.listedfits.empty());
    EXPECT_EQ(inspect.listcolour, p.Column(2).cells[1].colour);
    // the outlier cell lists in red
    const int o = p.Column(1).nbrgroups - 1;
    items(xof(1) + 10, top(1, o) + 10);
    p.grpopupgraphcall(10, &x);
    EXPECT_EQ(inspect.listcolour, 0x0000FFu);
    // a link's list
    const classcell& a = p.Column(0).cells[0];
    const classcell& b = p.Column(1).cells[a.linkcells[0]];
    const int h = p.LocalSize2VirtualSize(20);
    ASSERT_EQ(items((a.x + p.CELLW + b.x) / 2, p.VirtualY2LocalY((a.y + h / 2 + b.y + h / 2) / 2)), 4);
    p.grpopupgraphcall(0, &x);
    EXPECT_TRUE(inspect.has("Inspect Gene List 500x260 List created from a classification link"));
    EXPECT_EQ(inspect.listed.size(), a.linkcounts[0]);
    // renaming: an empty cell name removes it, an empty classification name keeps the old one
    items(xof(0) + 10, top(0, 0) + 10);
    g.textanswers = {"named"};
    p.grpopupgraphcall(0, &x);
    EXPECT_STREQ(p.Column(0).names[0], "named");
    items(xof(0) + 10, top(0, 0) + 10);
    g.textanswers = {""};
    p.grpopupgraphcall(0, &x);
    EXPECT_EQ(p.Column(0).names[0], nullptr);
    items(xof(0) + 10, top(0, 0) + 10);
    g.textanswers = {""};
    p.grpopupgraphcall(1, &x);
    EXPECT_STREQ(p.Column(0).name, "two");
}

TEST_F(CompareMenu, EvaluateRefusedUnderStandardGaussians)
{
    chipindi& x = start();
    three();
    GraphComperator& p = pane();
    instgmixcost = 1;
    instgmixfast = 0;
    items(xof(0) + 10, top(0, 0) + 10);
    p.grpopupgraphcall(7, &x);
    EXPECT_EQ(g.lastmessage, "Sorry, cannot evaluate in standard Gaussians.");
    instgmixcost = 0;
}

struct SavedArea {
    int x1, y1, x2, y2, w, h;
    uint16_t body;
};
std::vector<SavedArea> savedareas;
GraphTestHost* areahost = nullptr;

TEST_F(CompareMenu, PictureOfTheAskedSize)
{
    start();
    three();
    GraphComperator& p = pane();
    const auto keptask = getsavegrwinareadata;
    const auto keptsave = savegrwinarea;
    static bool accept;
    static std::string help;
    areahost = &g;
    savedareas.clear();
    getsavegrwinareadata = [](int minx, int maxx, int miny, int maxy, int* w, int* h, const char* text) -> char {
        help = text ? text : "";
        EXPECT_EQ(minx, 800);
        EXPECT_EQ(maxx, 2000);
        EXPECT_EQ(miny, 400);
        EXPECT_EQ(maxy, 2000);
        EXPECT_EQ(*w, 900);
        EXPECT_EQ(*h, 500);
        return accept;
    };
    savegrwinarea = [](char w, int x1, int y1, int x2, int y2) {
        SecWin& win = areahost->win(w);
        win.FlushBuffer();
        auto lock = win.LockImage();
        savedareas.push_back({x1, y1, x2, y2, x2 - x1, y2 - y1, lock.image().pixel(x1 + 3, y2 - 3)});
        return 1;
    };
    accept = false;
    p.grpopupgraph(300, 490, nullptr, nullptr);
    p.popuptarget = 3;
    p.grpopupgraphcall(0, nullptr);
    EXPECT_TRUE(savedareas.empty());
    EXPECT_EQ(help, "HowTo/HowToSaveImagesMac.htm");
    accept = true;
    p.grpopupgraphcall(0, nullptr);
    ASSERT_EQ(savedareas.size(), 1u);
    EXPECT_EQ(savedareas[0].w, 900);
    EXPECT_EQ(savedareas[0].h, 500);
    EXPECT_EQ(savedareas[0].body, grpixel(0xFFFFFFu));
    EXPECT_EQ(winsizewclcmp, 900);
    EXPECT_EQ(winsizehclcmp, 500);
    EXPECT_EQ(p.imagemode, 0);
    getsavegrwinareadata = keptask;
    savegrwinarea = keptsave;
}

}  // namespace
