// A clustering's entries in the cluster window: the classification
// comparison, and the classification handed back to the host program.
#include "reportsfixture.h"
#include "views/clusterwindow.h"
#include "views/solutionview.h"

#include <filesystem>

namespace {

TEST_F(Reports, EntryIntoTheClassificationComparison)
{
    load(clustereddata(12, 4, 3, 2), 3);
    chipindi& x = bound(member(0));
    GraphComperator pane(12);
    x.resetindi();
    EXPECT_EQ(views::add2classcompare(x, &pane), 0);
    EXPECT_TRUE(asked("message", "Can't show an empty solution."));
    EXPECT_EQ(pane.ColumnCount(), 0);
    place(x, {{0, 1, 2, 3}, {4, 5, 6, 7}});
    views::add2classcompare(x, &pane);
    views::add2classcompare(x, &pane);
    ASSERT_EQ(pane.ColumnCount(), 2);
    EXPECT_EQ(pane.classes[0].name, "3 clusters (srv)");
    EXPECT_EQ(pane.classes[0].cells[9].excluded, 1);  // unassigned
    EXPECT_EQ(pane.evenspacings, 1 + 2);
    EXPECT_EQ(pane.tidied, 2);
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

    // The classification chosen at quitting, from the comparison pane.
    ASSERT_NE(thegraphcomperator, nullptr);
    const uint32_t groups[] = {1, 1, 0, 0, 7};
    thegraphcomperator->AddOneClassification(groups, 7, 5, 0, "Mine", 1, -1, nullptr, 0.0, nullptr, nullptr);
    classif2return = 0;
    best().beforeshutdown();
    EXPECT_EQ(slurp(back), "g0\tMine 01\ng1\tMine 01\ng2\tMine 00\ng3\tMine 00\n");

    // Cannot be written: a message box.
    gspinoutfname = (dir / "none" / "back.txt").string();
    best().beforeshutdown();
    EXPECT_TRUE(asked("message", "Can't write data to\n" + gspinoutfname + "."));
}

} // namespace
