// The tree of the class-marking window: the Master's used experiments over
// the genes the filter passed, and a result tab's marker rows.
#include "dialogscope.h"
#include "exptreefixture.h"
#include "pagefixture.h"
#include "views/clusterwindow.h"
#include "engine/keys.h"

#include <algorithm>
#include <stdexcept>

namespace {

class TreeOfClassMarking : public Page {
protected:
    bool logged(const std::string& t) const { return g.log.find(t) != std::string::npos; }
    const ExpTreeNode& leaf(int32_t k) const
    {
        for (int32_t p = 0; p < pane.L; ++p)
            if (pane.nodes[size_t(p)]->identity == k)
                return *pane.nodes[size_t(p)];
        throw std::runtime_error("no leaf");
    }
    ExpTreeWindow pane{5};
};

TEST_F(TreeOfClassMarking, MasterTakesTheUsedExperimentsOfEnabledClasses)
{
    openstandard();
    ASSERT_EQ(pane.GetAllData(0), 1);
    EXPECT_TRUE(logged("Real nbr of measures 12\n"));
    ASSERT_EQ(pane.L, 12);
    ASSERT_EQ(pane.G, 12);
    for (int32_t k = 0; k < 12; ++k) {
        EXPECT_EQ(leaf(k).name, "S" + std::to_string(k + 1));
        EXPECT_EQ(leaf(k).cls, "C" + std::to_string(k / 4));
        EXPECT_EQ(leaf(k).colour, bgipalette[k / 4]);
        EXPECT_EQ(leaf(k).classgroup, 0);
        EXPECT_EQ(leaf(k).profile[3], objdata[3]->cmrowdata[k]);
    }

    // Class 1 off, experiment 1 not used, classes 0 and 2 linked, gene 3 rejected by the filter.
    master().isused[1] = 0;
    master().ispersonvisible[0] = 0;
    master().islinked[0] = master().islinked[2] = 1;
    master().noflinklines = 1;
    objdata[3]->filterreason = 2;
    pane.GetAllData(0);
    EXPECT_TRUE(logged("Real nbr of measures 7\n"));
    ASSERT_EQ(pane.L, 7);
    ASSERT_EQ(pane.G, 11);
    EXPECT_EQ(pane.genenames[3], objdata[4]->name);
    const int experiments[] = {1, 2, 3, 8, 9, 10, 11};
    for (int32_t k = 0; k < 7; ++k) {
        EXPECT_EQ(leaf(k).name, "S" + std::to_string(experiments[k] + 1));
        EXPECT_EQ(leaf(k).cls, k < 3 ? "C0" : "C2");
        EXPECT_EQ(leaf(k).classgroup, 1);
        EXPECT_EQ(leaf(k).colour, bgipalette[9]);
    }
    // Linked classes pass their class on to the nodes above them.
    EXPECT_EQ(pane.nodes[size_t(pane.N - 1)]->classgroup, 1);

    // No leaf at all: an empty pane.
    master().isused[0] = master().isused[2] = 0;
    EXPECT_EQ(pane.GetAllData(0), 1);
    EXPECT_EQ(pane.L, 0);
    EXPECT_EQ(pane.N, 0);
    EXPECT_EQ(pane.ProcessSaveTree2File(nullptr), 3);
}

TEST_F(TreeOfClassMarking, ResultTabTakesItsMarkerRows)
{
    openstandard();
    setmarkers({{0, {0, -1, -1, -1}, false}, {4, {1, -1, -1, -1}, false}, {7, {0, 2, -1, -1}, false}});
    markers[2].separator = 1;
    Display3& r = result(1);
    maincontrol->curdisplay = &r;
    ASSERT_EQ(pane.GetAllData(0), 1);
    for (const char* line : {"Getting data from ", "Real nbr of measures 12\n", "realnbrmeasures 12\n",
                             "realnbrgenes 3\n"})
        EXPECT_TRUE(logged(line)) << line;
    EXPECT_TRUE(logged("Nbrclassifs " + std::to_string(r.nbrclassifs) + "\n"));
    ASSERT_EQ(pane.L, 12);
    ASSERT_EQ(pane.G, 3);
    for (int32_t s = 0; s < 3; ++s) {
        const markertype& m = r.marks[s];
        EXPECT_EQ(pane.genenames[size_t(s)], objdata[m.thegene]->name);
        for (int32_t k = 0; k < 12; ++k) {
            // The pair marker of classes 0 and 2 holds nothing for class 1.
            const bool none = m.separator && k / 4 == 1;
            EXPECT_EQ(leaf(k).profile[size_t(s)], none ? MISS : r.marksdata[s][k]) << s << " " << k;
        }
    }
    for (int32_t k = 0; k < 12; ++k) {
        EXPECT_EQ(leaf(k).cls, "C" + std::to_string(k / 4));
        EXPECT_EQ(leaf(k).colour, bgipalette[k / 4]);
    }
}

TEST_F(TreeOfClassMarking, FooterButtonBuildsTheTreeOfTheTab)
{
    openstandard();
    CMGraphFooter& footer = *master().footer;
    footer.Resize(800, 600);
    footer.PaintAll();  // the buttons take their places when painted
    treewin = &pane;
    DialogScope dialogs(g);
    // "Experiment Tree": the measure asked, the Master's tree built.
    // The footer always lets the page go on with the press.
    dialogs.key(KEYRETURN).idle(6);
    EXPECT_EQ(footer.HandleClick(210, 590), 0);
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Choose distance measure 250 120", "Computing tree 200 100"}));
    EXPECT_EQ(pane.L, 12);
    // "Preferences" is a button of its own: no tree asked for.
    footer.HandleClick(100, 590);
    EXPECT_EQ(std::count(dialogs.shown.begin(), dialogs.shown.end(), "Choose distance measure 250 120"), 1);
    // Without a tree window nothing more is asked.
    treewin = nullptr;
    EXPECT_EQ(footer.HandleClick(210, 590), 0);
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

} // namespace
