// The pane's computation: the merge loop over its leaves, the order of the
// leaves, the positions of the nodes, the classes internal nodes take, and a
// computation cancelled from its progress dialog.
#include "engine/callbacks.h"
#include "exptreefixture.h"
#include "model/instance/pca.h"

#include <stdexcept>

namespace {

class TreeLayout : public ::testing::Test {
protected:
    // The pane's tree of these leaves, computed without the progress dialog.
    void compute(const profiles& p, uint8_t measure = TREEEUCLIDEAN)
    {
        setleaves(pane, p);
        pane.distancemeasure = measure;
        pane.ComputeTree(0);
    }
    const ExpTreeNode& node(int k) const { return *pane.nodes[size_t(k)]; }
    ScopedTestHost host;
    ExpTreeWindow pane{5};
};

struct ordercase {
    const char* what;
    profiles leaves;
    std::vector<int32_t> order;  // identities in display order
};

class LeafOrder : public TreeLayout, public ::testing::WithParamInterface<ordercase> {};

TEST_P(LeafOrder, SmallerMeanInputPositionFirst)
{
    const ordercase& c = GetParam();
    compute(c.leaves);
    const int32_t n = int32_t(c.leaves.size());
    ASSERT_EQ(pane.N, 2 * n - 1);
    EXPECT_EQ(leaforder(pane), c.order) << c.what;
    for (int32_t k = 0; k < pane.N; ++k) {
        EXPECT_EQ(node(k).displayindex, k);
        // Leaf columns in display order, parents centred over their children.
        if (node(k).leaf) {
            EXPECT_EQ(node(k).x, k * 24 + 12 + 10);
        } else {
            EXPECT_EQ(node(k).x, (node(k).children[0]->x + node(k).children[1]->x) >> 1);
        }
    }
    // The first child is always the left part.
    for (int32_t k = n; k < pane.N; ++k)
        EXPECT_LT(node(k).children[0]->x, node(k).children[1]->x);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, LeafOrder,
    ::testing::Values(
        // (1, 2) merged first, then (0, 3): equal means keep the first child first.
        ordercase{"pair (1, 2) first", {{0}, {10}, {10.05f}, {0.1f}}, {1, 2, 0, 3}},
        ordercase{"pair (0, 3) first", {{0}, {10}, {10.1f}, {0.05f}}, {0, 3, 1, 2}},
        // The root's first child (leaf 2) has the greater mean: its children swap.
        ordercase{"swapped", {{0}, {0.05f}, {10}}, {0, 1, 2}},
        ordercase{"chain", {{0}, {1}, {3}, {7}, {15}}, {0, 1, 2, 3, 4}}));

TEST_F(TreeLayout, HeightsAndVerticalPositions)
{
    compute({{0, 0}, {0, 1}, {3, 1}});
    // Merge distance plus the larger child height; the top at y 20, leaves at T - 3.
    ASSERT_EQ(pane.N, 5);
    EXPECT_EQ(node(3).height, 0.70710677f);
    EXPECT_EQ(node(4).height, treedistance(node(3).profile.data(), node(2).profile.data(), 2, 0) + node(3).height);
    EXPECT_EQ(node(4).y, 20);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(node(k).y, 197);
    EXPECT_EQ(node(3).y, int(20.0f + 177.0f * (node(4).height - node(3).height) / node(4).height));
}

TEST_F(TreeLayout, MergedProfilesAreTheMeansOfTheirChildren)
{
    compute(randomprofiles(30, 11, 9, 3, 0.3), TREEPEARSON);
    ASSERT_EQ(pane.N, 59);
    ExpTreeNode expected;
    expected.profile.resize(11);
    for (int32_t k = pane.L; k < pane.N; ++k) {
        pane.FillNodeValues(node(k).children[0], node(k).children[1], &expected);
        EXPECT_EQ(node(k).profile, expected.profile) << k;
    }
}

TEST_F(TreeLayout, OneLeafAndIdenticalProfiles)
{
    compute({{1, 2}});
    ASSERT_EQ(pane.N, 1);
    EXPECT_EQ(node(0).height, 1.0f);
    EXPECT_EQ(node(0).y, 20);
    EXPECT_EQ(node(0).x, 22);

    pane.heatcellwidth = 7;
    compute({{1, 2}, {1, 2}, {1, 2}, {1, 2}});
    ASSERT_EQ(pane.N, 7);
    EXPECT_EQ(node(0).height, 1.0f);
    EXPECT_EQ(node(0).y, 20);
    for (int k = 1; k < 7; ++k) {
        EXPECT_EQ(node(k).height, 0.0f);
        EXPECT_EQ(node(k).y, 197);
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(node(k).x, k * 7 + 3 + 10);
}

TEST_F(TreeLayout, InternalNodesInheritSharedClasses)
{
    setleaves(pane, {{0}, {0.1f}, {5}, {5.3f}, {20}});
    const char* cls[] = {"ALL", "ALL", "ALL", "AML", "AML"};
    for (int k = 0; k < 5; ++k) {
        pane.nodes[size_t(k)]->cls = cls[k];
        pane.nodes[size_t(k)]->colour = cls[k][2] == 'L' ? 0x0000FF : 0xFF0000;
    }
    // Leaves 3 and 4 are linked classes of group 2 though their texts differ.
    pane.nodes[3]->classgroup = pane.nodes[4]->classgroup = 2;
    pane.nodes[4]->cls = "AML2";
    pane.ComputeTree(0);
    // (0, 1) then (2, 3) then (5, 6) then (7, 4).
    ASSERT_EQ(pane.N, 9);
    const auto internal = [&](int32_t identity) -> const ExpTreeNode& {
        for (int32_t k = pane.L; k < pane.N; ++k)
            if (node(k).identity == identity)
                return node(k);
        throw std::runtime_error("no node");
    };
    EXPECT_EQ(internal(5).cls, "ALL");
    EXPECT_EQ(internal(5).colour, 0x0000FFu);
    EXPECT_EQ(internal(6).cls, "");  // ALL with AML
    EXPECT_EQ(internal(6).colour, 0xB0B0B0u);
    EXPECT_EQ(internal(7).cls, "");  // one child without a class
    EXPECT_EQ(internal(8).cls, "");
}

TEST_F(TreeLayout, LinkedClassesPassOnTheirGroup)
{
    setleaves(pane, {{0}, {0.1f}, {9}});
    pane.nodes[0]->cls = "A";
    pane.nodes[1]->cls = "B";
    pane.nodes[0]->classgroup = pane.nodes[1]->classgroup = 3;
    pane.nodes[0]->colour = 0x123456;
    pane.ComputeTree(0);
    ASSERT_EQ(pane.N, 5);
    EXPECT_EQ(node(3).cls, "A");
    EXPECT_EQ(node(3).colour, 0x123456u);
    EXPECT_EQ(node(3).classgroup, 3);
}

TEST_F(TreeLayout, UnknownMeasureFailsAndLeavesNoTree)
{
    compute({{0}, {1}, {2}}, 3);
    EXPECT_NE(host.log.find("Unable to find new node\n"), std::string::npos);
    EXPECT_EQ(host.lastmessage.rfind("Error while computing tree", 0), 0u);
    EXPECT_NE(host.log.find("Tree reset\n"), std::string::npos);
    EXPECT_EQ(pane.N, 0);
    EXPECT_EQ(pane.L, 0);
}

// A clock that runs a second per reading, and Cancel pressed at the
// progress dialog's nth repaint.
uint32_t fakeclock = 0;
uint32_t fastclock() { return fakeclock += 60; }
int cancelat = 0;
ExpTreeWindow* cancelled = nullptr;
void pressescancel()
{
    if (--cancelat == 0 && cancelled && cancelled->underway)
        cancelled->underway->ApplyChanges(0);
}

TEST_F(TreeLayout, CancelDuringTheMergeLoopResetsTheTree)
{
    const auto events = processwinmsgs;
    struct Clock : TickClock {
        uint32_t ticks() override { return fastclock(); }
    } clock;
    settickclock(&clock);
    setprocesswinmsgsfunc(pressescancel);
    cancelled = &pane;
    // 20 leaves: 5 repaints while the pairs are measured, then one a merge.
    setleaves(pane, randomprofiles(20, 6, 3, 0, 0.0));
    pane.distancemeasure = TREEPEARSON;
    cancelat = 9;
    pane.ComputeTree(1);
    settickclock(nullptr);
    setprocesswinmsgsfunc(events);
    EXPECT_NE(host.log.find("Experiment tree aborted\n"), std::string::npos);
    EXPECT_NE(host.log.find("Tree reset\n"), std::string::npos);
    EXPECT_EQ(pane.N, 0);
    EXPECT_EQ(pane.L, 0);
    EXPECT_EQ(pane.underway, nullptr);
    EXPECT_EQ(pane.computing, 0);

    // Uncancelled, the same tree computes in full with its dialog.
    setleaves(pane, randomprofiles(20, 6, 3, 0, 0.0));
    host.log.clear();
    pane.ComputeTree(1);
    EXPECT_EQ(pane.N, 39);
    EXPECT_EQ(host.log.find("Tree reset"), std::string::npos);
    EXPECT_NE(host.log.find("Tree computed ["), std::string::npos);
    EXPECT_NE(host.log.find("Tree ordered  ["), std::string::npos);
}

} // namespace
