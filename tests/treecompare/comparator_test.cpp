// The comparator's model: column order and slots, names, positions and
// colours of cells, links and common genes, the effect and the layout.
#include "modelfixture.h"
#include "treecompare/comparator.h"
#include "twocolumns.h"
#include "views/clusterwindow.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Drives GraphComperator as a pure model, without painting. Each classification goes in as an
// array giving the group number of every gene, and the tests read back slots, columns, cells,
// links and vertical positions. A slot is where a classification is stored and stays fixed; order
// maps a column, counted from the left, to its slot, and Column(c) looks through that map. Links
// run from a cell to cells of the next column, and the effect summed over them is what the layout
// tests compare. The window size and movedlinksonly outlive a pane, so the destructor restores
// them for the next test.
class Comparator : public ModelTest {
protected:
    Comparator() : pane(genes) {}
    ~Comparator() override
    {
        // The positions expected below are worked out for 800 x 800. Restoring movedlinksonly here
        // also covers a test that a failed ASSERT leaves early while the flag is false.
        winsizewclcmp = winsizehclcmp = 800;
        GraphComperator::movedlinksonly = true;
    }
    // Gene g in group g % k; groups at or above `outlier` are the outlier cell's.
    static std::vector<uint32_t> modulo(uint32_t n, uint32_t k)
    {
        std::vector<uint32_t> g(n);
        for (uint32_t o = 0; o < n; ++o)
            g[o] = o % k;
        return g;
    }
    // Returns the slot taken, or -1 when refused. The default outlier of 1000 lies above the group
    // numbers used here, so no outlier cell arises unless a test asks for one.
    int add(const std::vector<uint32_t>& groups, const char* name = "c", uint32_t outlier = 1000)
    {
        return pane.AddOneClassification(groups.data(), outlier, uint32_t(groups.size()), 0, name, 1, -1, nullptr,
                                         CLASSNOTEVALUATED, nullptr, nullptr);
    }
    // The clusters (outlier cell left out) of each column, left to right.
    std::vector<int> keys() const
    {
        std::vector<int> k;
        for (int c = 0; c < pane.nbrclass; ++c)
            k.push_back(int(pane.Column(c).nbrgroups) - int(pane.Column(c).hasoutliergroup));
        return k;
    }
    std::vector<int> columnslots() const
    {
        // Only the first nbrclass entries of order are columns in use.
        return std::vector<int>(pane.order.begin(), pane.order.begin() + pane.nbrclass);
    }
    std::vector<int> ys(int column) const
    {
        std::vector<int> y;
        for (uint32_t g = 0; g < pane.Column(column).nbrgroups; ++g)
            y.push_back(pane.Column(column).cells[g].y);
        return y;
    }
    static constexpr uint32_t genes = 60;
    GraphComperator pane;
};

TEST_F(Comparator, ColumnsOrderByTheirNumberOfClusters)
{
    // The result is the slot, given in order of arrival, while the column depends on the cluster
    // count: "three" takes slot 1 but column 0.
    EXPECT_EQ(add(modulo(genes, 5), "five"), 0);
    EXPECT_EQ(add(modulo(genes, 3), "three"), 1);
    EXPECT_EQ(add(modulo(genes, 5), "five again"), 2);
    EXPECT_EQ(keys(), (std::vector<int>{3, 5, 5}));
    EXPECT_EQ(columnslots(), (std::vector<int>{1, 0, 2})) << "the second five-cluster classification last";
    EXPECT_EQ(pane.selslot, 2);
    // Four clusters and the outlier cell rank as four.
    EXPECT_EQ(pane.AddOneClassification(modulo(genes, 5).data(), 4, genes, 0, "four", 1, -1, nullptr,
                                        CLASSNOTEVALUATED, nullptr, nullptr),
              3);
    // nbrgroups counts the outlier cell too: groups 0-3 plus the outlier make 5, and the rank is 5
    // - 1 = 4, between the three- and five-cluster columns.
    EXPECT_EQ(pane.slots[3].nbrgroups, 5);
    EXPECT_EQ(pane.slots[3].hasoutliergroup, 1);
    EXPECT_EQ(pane.slots[3].cells[4].outlier, 1);
    const classstr& four = pane.slots[3];
    EXPECT_TRUE(std::is_sorted(four.items, four.items + genes, clcmpgroupascend)) << "by cell, then gene";
    // itemindex undoes the sort: it leads from a gene to its place in items, so it must be kept in
    // step with the order of items.
    for (uint32_t g = 0; g < genes; ++g)
        ASSERT_EQ(four.items[four.itemindex[g]].gene, g);
    EXPECT_EQ(columnslots(), (std::vector<int>{1, 3, 0, 2}));

    // A column removed keeps its data until its slot is reused: the next addition takes it.
    pane.order[1] = pane.order[2], pane.order[2] = pane.order[3];
    // The removal done by hand: order goes from 1, 3, 0, 2 to 1, 0, 2, which leaves slot 3 in no
    // column and so free. Closing the gap and lowering nbrclass belong together.
    pane.nbrclass = 3;
    EXPECT_NE(pane.slots[3].items, nullptr);
    EXPECT_EQ(add(modulo(genes, 2), "two"), 3);
    EXPECT_EQ(columnslots(), (std::vector<int>{3, 1, 0, 2}));
}

TEST_F(Comparator, NamesKeepTheirLastPart)
{
    // The name starts after the last separator of either kind, slash or colon, so "a:b/c" gives
    // "c" and not "b/c".
    add(modulo(genes, 2), "folder/second:last");
    add(modulo(genes, 2), "whole");
    add(modulo(genes, 2), "a:b/c");
    EXPECT_STREQ(pane.slots[0].name, "last");
    EXPECT_STREQ(pane.slots[1].name, "whole");
    EXPECT_STREQ(pane.slots[2].name, "c");
    pane.SetCellName(0, 1, "named");
    EXPECT_STREQ(pane.slots[0].names[1], "named");
    pane.SetCellName(0, 1, "");
    EXPECT_EQ(pane.slots[0].names[1], nullptr);
    // A negative slot or cell must be ignored. There is nothing to compare, the calls only have to
    // return.
    pane.SetCellName(-1, 1, "nothing");
    pane.SetCellName(0, -1, "nothing");
}

TEST_F(Comparator, RefusedAdditionsChangeNothing)
{
    std::vector<uint32_t> many(300);
    for (uint32_t o = 0; o < 300; ++o)
        many[o] = o;
    GraphComperator big(300);
    EXPECT_EQ(big.AddOneClassification(many.data(), 1000, 300, 0, "many", 1, -1, nullptr, 0.0, nullptr, nullptr), -1);
    EXPECT_TRUE(asked("message", "Too many groups in classification (300, at most 255)."));
    EXPECT_EQ(big.nbrclass, 0);
    // The group limit is checked before anything is touched: the layout stays valid and slot 0
    // gets no items.
    EXPECT_EQ(big.layoutvalid, 1);
    EXPECT_EQ(big.slots[0].items, nullptr);

    for (int k = 0; k < 9; ++k)
        ASSERT_EQ(add(modulo(genes, 2 + k % 3)), k);
    EXPECT_EQ(add(modulo(genes, 2)), -1);
    EXPECT_TRUE(asked("message", "Too many classifications. Please remove one first."));
    EXPECT_EQ(pane.nbrclass, 9);
    // The nine accepted additions made the layout stale, not the refused tenth.
    EXPECT_EQ(pane.layoutvalid, 0) << "the next paint lays everything out again";
}

TEST_F(Comparator, CellsArePlacedAndColoured)
{
    std::vector<uint32_t> one(genes, 0);
    add(one);
    EXPECT_EQ(ys(0), (std::vector<int>{94}));
    EXPECT_EQ(pane.Column(0).cells[0].x, 20);
    EXPECT_EQ(pane.CELLW, 140);
    add(modulo(genes, 3));
    // (800 - 124) / 2 = 338 apart.
    EXPECT_EQ(ys(1), (std::vector<int>{94, 432, 770}));
    EXPECT_EQ(pane.CELLW, 140);
    // 20 + 620 = 640, so the last column ends at 780 and leaves the same margin of 20 on the right
    // as on the left.
    EXPECT_EQ(pane.Column(1).cells[2].x, 20 + (800 - (140 + 40)));

    GraphComperator p(10);
    twocolumns(p);
    ASSERT_EQ(p.nbrclass, 2);
    const classcell* ca = p.slots[0].cells;
    const classcell* cb = p.slots[1].cells;
    EXPECT_EQ(ca[0].colour, bgipalette[0]);
    EXPECT_EQ(ca[1].colour, bgipalette[1]);
    ASSERT_EQ(ca[0].nbrlinks, 2);
    // linkcells holds cell indexes in the next column, and linkcounts runs parallel to it: A0
    // shares 2 genes with B0 and 3 with B1.
    EXPECT_EQ(std::vector<uint32_t>(ca[0].linkcells, ca[0].linkcells + 2), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(std::vector<uint32_t>(ca[0].linkcounts, ca[0].linkcounts + 2), (std::vector<uint32_t>{2, 3}));
    ASSERT_EQ(ca[1].nbrlinks, 2);
    EXPECT_EQ(std::vector<uint32_t>(ca[1].linkcells, ca[1].linkcells + 2), (std::vector<uint32_t>{0, 2}));
    // Cell 1 of B took A0's colour (3 of its 5 genes), B0 A1's; the outlier cell none.
    EXPECT_EQ(cb[1].colour, bgipalette[0]);
    EXPECT_EQ(cb[0].colour, bgipalette[1]);
    EXPECT_EQ(cb[2].colour, bgipalette[2]) << "the unassigned cells count on from A's cells";
}

TEST_F(Comparator, AnEvenSplitGivesTheColourToTheLowerCell)
{
    GraphComperator p(8);
    const uint32_t a[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    const uint32_t b[8] = {0, 0, 1, 1, 2, 2, 2, 2};
    p.AddOneClassification(a, 99, 8, 0, "A", 1, -1, nullptr, 0.0, nullptr, nullptr);
    p.AddOneClassification(b, 99, 8, 0, "B", 1, -1, nullptr, 0.0, nullptr, nullptr);
    // A0's four genes split 2 and 2 over B0 and B1. B0 gets its colour, and B1 takes the next one
    // after A's two, bgipalette[2].
    EXPECT_EQ(p.slots[1].cells[0].colour, bgipalette[0]);
    EXPECT_EQ(p.slots[1].cells[1].colour, bgipalette[2]);
    EXPECT_EQ(p.slots[1].cells[2].colour, bgipalette[1]);
}

TEST_F(Comparator, EffectWeighsHeavyLinksAndSkipsOutliers)
{
    GraphComperator p(10);
    twocolumns(p);
    classcell* ca = p.slots[0].cells;
    classcell* cb = p.slots[1].cells;
    const int d = 37;
    // One target below and one above, so distances must be taken without sign: 37 + 5 * 37 = 222,
    // where signed ones would partly cancel.
    ca[0].y = 400, cb[0].y = 400 + d, cb[1].y = 400 - d;
    EXPECT_EQ(p.CalcEffect(0, 0), d + 5 * d) << "2 genes count once, 3 five times";
    // The outlier cell is put 800 away so that counting its link would show. Only the link to B0
    // remains: 5 * (437 - 100) = 1685.
    ca[1].y = 100, cb[2].y = 900;
    EXPECT_EQ(p.CalcEffect(0, 1), 5 * (400 + d - 100)) << "nothing for the link to the outlier cell";
    EXPECT_EQ(p.CalcEffect(1, 0), 0) << "the last column";
    EXPECT_EQ(p.CalcCompEffect(-1), p.CalcEffect(0, 0) + p.CalcEffect(0, 1));

    // Even spacing keeps the vertical order.
    const uint32_t four[10] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1};
    GraphComperator q(10);
    q.AddOneClassification(four, 99, 10, 0, "four", 1, -1, nullptr, 0.0, nullptr, nullptr);
    classcell* c = q.slots[0].cells;
    // From the top the cells are 1, 3, 0, 2. They keep that order and end 250 apart, from 105 to
    // 855.
    c[0].y = 500, c[1].y = 10, c[2].y = 900, c[3].y = 300;
    q.EvenVertSpacing(0);
    EXPECT_EQ(c[1].y, 105);
    EXPECT_EQ(c[3].y, 355);
    EXPECT_EQ(c[0].y, 605);
    EXPECT_EQ(c[2].y, 855);
}

TEST_F(Comparator, CommonGenesUnderTheLowFitFilter)
{
    GraphComperator p(10);
    twocolumns(p);
    classstr& x = p.slots[0];
    x.items[x.itemindex[0]].fit = 0.6f;
    x.items[x.itemindex[1]].fit = 0.4f;
    // lowfit is a percentage while fits run as fractions, so 50 means 0.5. The last argument of
    // CountCommon switches the filter on.
    p.lowfit = 50.0f;
    EXPECT_EQ(p.CountCommon(&x, 0, &p.slots[1], 0, 0), 2u);
    EXPECT_EQ(p.CountCommon(&x, 0, &p.slots[1], 0, 1), 1u) << "0.6 counts, 0.4 does not";
    EXPECT_EQ(p.CountCommon(&x, 1, &p.slots[1], 0, 1), 4u) << "never evaluated: always counts";
    // The k-th common gene and its place in the second classification.
    int at = -1;
    // k counts from zero: 2 asks for the third of the four common genes, and 4 below is one past
    // the end.
    EXPECT_EQ(p.FindXCommon(&x, 1, &p.slots[1], 0, 2, &at), 7);
    EXPECT_EQ(p.slots[1].items[at].gene, 7u);
    host.log.clear();
    EXPECT_EQ(p.FindXCommon(&x, 1, &p.slots[1], 0, 4, &at), -1);
    EXPECT_TRUE(logged("Error, common not found\n"));
}

// Nine classifications of the same genes, drawn at random.
void ninerandom(GraphComperator& p, uint32_t n, unsigned seed)
{
    // The seed fixes the whole sequence, so two panes filled with the same seed hold identical
    // classifications.
    std::mt19937 rng(seed);
    for (int k = 0; k < 9; ++k) {
        const uint32_t clusters = 3 + rng() % 10;
        std::vector<uint32_t> g(n);
        // Outliers get the number clusters itself, the threshold passed to AddOneClassification
        // below; ordinary genes stay under it.
        for (uint32_t o = 0; o < n; ++o)
            g[o] = rng() % 7 == 0 ? clusters : (o * 7 + rng() % 3) % clusters;  // some outliers
        // A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_GE(p.AddOneClassification(g.data(), clusters, n, 0, "r", 1, -1, nullptr, 0.0, nullptr, nullptr), 0);
    }
}

TEST_F(Comparator, TheLayoutNeverRaisesTheEffectAndEnds)
{
    GraphComperator p(300);
    ninerandom(p, 300, 11);
    p.RecalcLinks(1);
    int64_t effect = p.CalcCompEffect(-1);
    // This ends because each accepted change strictly lowers a whole number that cannot fall below
    // zero. It stops after a full pass over the columns without a move.
    for (bool changed = true; changed;) {
        changed = false;
        for (int c = 0; c < p.nbrclass; ++c) {
            const bool moved = p.SwapEffect(char(c), 0);
            const int64_t now = p.CalcCompEffect(-1);
            if (moved)
                EXPECT_LT(now, effect);
            else
                EXPECT_EQ(now, effect);
            effect = now;
            changed |= moved;
        }
    }
    // The whole layout ends where no swap or move lowers the effect any more.
    p.layoutvalid = 0;
    p.InitClassif();
    EXPECT_EQ(p.layoutvalid, 1);
    const int64_t laid = p.CalcCompEffect(-1);
    // A further pass must find nothing to improve, and must leave the effect as it was.
    for (int c = 0; c < p.nbrclass; ++c)
        EXPECT_FALSE(p.SwapEffect(char(c), 0));
    EXPECT_EQ(p.CalcCompEffect(-1), laid);
}

// The layout computed from the moved cells' links ends where the whole
// recomputation of every trial ends.
TEST_F(Comparator, MovedLinksGiveTheSameLayoutAsWholeRecomputation)
{
    GraphComperator fast(120), whole(120);
    ninerandom(fast, 120, 5);
    ninerandom(whole, 120, 5);
    fast.RecalcLinks(1);
    const int64_t start = fast.CalcCompEffect(-1);
    fast.InitClassif();
    // Guards against a comparison that proves nothing: the layout must really have moved cells.
    EXPECT_LT(fast.CalcCompEffect(-1), start);
    // The flag is static and so applies to both panes. It has to be switched between the runs, not
    // set per pane.
    GraphComperator::movedlinksonly = false;
    whole.InitClassif();
    for (int c = 0; c < 9; ++c)
        for (uint32_t g = 0; g < fast.Column(c).nbrgroups; ++g)
            ASSERT_EQ(fast.Column(c).cells[g].y, whole.Column(c).cells[g].y) << "column " << c << " cell " << g;
    // The local tidying too.
    for (GraphComperator* p : {&fast, &whole})
        for (int c = 0; c < 9; ++c)
            p->EvenVertSpacing(p->order[size_t(c)]);
    GraphComperator::movedlinksonly = true;
    // TidyOnRight takes a slot, hence order[0] for the leftmost column.
    fast.TidyOnRight(fast.order[0], 1);
    GraphComperator::movedlinksonly = false;
    whole.TidyOnRight(whole.order[0], 1);
    for (int c = 0; c < 9; ++c)
        for (uint32_t g = 0; g < fast.Column(c).nbrgroups; ++g)
            ASSERT_EQ(fast.Column(c).cells[g].y, whole.Column(c).cells[g].y) << "column " << c << " cell " << g;
}

TEST_F(Comparator, StraightPathsGoToTheTop)
{
    // Cell 2 of each column holds genes 0-3 only: one link all the way.
    GraphComperator p(12);
    // Genes 0-3 form cell 0 in A and cell 2 in B. The other genes alternate between B's cells 0
    // and 1, so A's cell 1 has two links and only genes 0-3 follow a single path.
    const uint32_t a[12] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    const uint32_t b[12] = {2, 2, 2, 2, 0, 1, 0, 1, 0, 1, 0, 1};
    p.AddOneClassification(b, 99, 12, 0, "B", 1, -1, nullptr, 0.0, nullptr, nullptr);
    p.AddOneClassification(b, 99, 12, 0, "B2", 1, -1, nullptr, 0.0, nullptr, nullptr);
    p.AddOneClassification(a, 99, 12, 0, "A", 1, -1, nullptr, 0.0, nullptr, nullptr);
    // A was added last but has the fewest clusters, so it must stand first for the path to start
    // there.
    ASSERT_EQ(p.Column(0).nbrgroups, 2);
    p.InitClassif();
    // The path's cells stand highest in every column.
    for (int c = 0; c < 3; ++c) {
        const classstr& s = p.Column(c);
        // The path's cell has a different index in A than in B, so it is looked up through gene 0.
        // A smaller y is higher.
        const uint32_t cell = s.items[s.itemindex[0]].cluster;
        for (uint32_t g = 0; g < s.nbrgroups; ++g)
            EXPECT_TRUE(g == cell || s.cells[cell].y < s.cells[g].y) << "column " << c << " cell " << g;
    }
}

}  // namespace
