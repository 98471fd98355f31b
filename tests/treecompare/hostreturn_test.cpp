// A clustering's entries into the comparator, and the classification handed
// back to the host program.
#include "reportsfixture.h"
#include "treecompare/comparator.h"
#include "views/clusterwindow.h"

#include <filesystem>

namespace {

TEST_F(Reports, EntryIntoTheClassificationComparison)
{
    load(clustereddata(12, 4, 3, 2), 3);
    chipindi& x = bound(member(0));
    GraphComperator pane(12);
    x.resetindi();
    EXPECT_EQ(add2classcompare(x, &pane), 0);
    EXPECT_TRUE(asked("message", "Can't show an empty solution."));
    EXPECT_EQ(pane.nbrclass, 0);
    place(x, {{0, 1, 2, 3}, {4, 5, 6, 7}});
    add2classcompare(x, &pane);
    add2classcompare(x, &pane);
    ASSERT_EQ(pane.nbrclass, 2);
    EXPECT_STREQ(pane.slots[0].name, "3 clusters (srv)");
    // Two clusters and the unassigned genes, which are the outlier cell.
    EXPECT_EQ(pane.slots[0].nbrgroups, 3);
    EXPECT_EQ(pane.slots[0].cells[2].outlier, 1);
    EXPECT_EQ(pane.slots[0].items[pane.slots[0].itemindex[9]].cluster, 2u);
    // Scored under the current criterion: the solution's own cost.
    x.eval();
    EXPECT_NEAR(pane.slots[0].quality, x.fitvalue(), 1e-6 * x.fitvalue());
}

TEST_F(Reports, TheHostProgramGetsItsClassificationBack)
{
    load(line({0, 1, 2, 10, 12}), 2, rawvalues);
    place(best(), {{3, 4}, {0, 1, 2}});
    best().valid = true;
    const std::string back = (dir / "back.txt").string();
    gspinoutfname = back;
    gspcalling = 2;
    best().beforeshutdown();
    EXPECT_FALSE(std::filesystem::exists(back));  // not started by the host program
    macApp->hoststartflag = 1;
    best().beforeshutdown();
    EXPECT_EQ(slurp(back), "g3\tKS 00\ng4\tKS 00\ng0\tKS 01\ng1\tKS 01\ng2\tKS 01\n");

    // The classification chosen at quitting, from the comparator: its genes
    // cell by cell, the outlier cell's left out.
    ASSERT_NE(thegraphcomperator, nullptr);
    const uint32_t groups[] = {1, 1, 0, 0, 7};
    ASSERT_EQ(thegraphcomperator->AddOneClassification(groups, 7, 5, 0, "Mine", 1, -1, nullptr, 0.0, nullptr, nullptr),
              0);
    classif2return = 0;
    best().beforeshutdown();
    EXPECT_EQ(slurp(back), "g2\tMine 00\ng3\tMine 00\ng0\tMine 01\ng1\tMine 01\n");

    // Cannot be written: a message box.
    gspinoutfname = (dir / "none" / "back.txt").string();
    best().beforeshutdown();
    EXPECT_TRUE(asked("message", "Can't write data to\n" + gspinoutfname + "."));
}

} // namespace
