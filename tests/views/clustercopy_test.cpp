// The clipboard copy of a cluster, as the gene table lists it.
#include "engine/callbacks.h"
#include "statisticsfixture.h"
#include "views/clusterwindow.h"
#include "views/solutionview.h"

namespace {

TEST_F(Statistics, CopyToTheClipboard)
{
    loadeuclid("ID,D,A,B\ng0,first,11,0\ng1,second,12,\n");
    place(*x, {{0, 1}});
    genetableline lines[2] = {{"g0", "first", 0.5, 1.25, 0.4f, 0, -1, 0}, {"g1", "second", 0.25, 2.0, 0.8f, 1, -1, 0}};
    BHKSTable table(6, 0, 0, 400, 200);
    table.records.assign(lines, lines + 2);
    table.lines = 2;
    BHKSTable* prepared = genetable;
    genetable = &table;
    unsigned char choice[Copy2Clipboard::NBROPTIONS] = {};
    choice[Copy2Clipboard::HEADER] = choice[Copy2Clipboard::CLUSTERID] = choice[Copy2Clipboard::USEDDATA] = 1;
    Copy2Clipboard::scriptedchoice = choice;
    Copy2Clipboard::scriptedanswer = 1;
    views::copy2clipboard(info(0));
    EXPECT_EQ(host.clipboard, "ClusterID\tA(Used)\tB(Used)\n0\t11.000000\t0.000000\n0\t12.000000\tNA\n");
    EXPECT_TRUE(asked("message", "Genes in cluster 0 copied to Clipboard."));
    EXPECT_TRUE(logged("Clipboard size 62 bytes.\n")) << host.log;

    // A table that no longer matches the cluster is refused.
    table.lines = 1;
    host.clipboard.clear();
    views::copy2clipboard(info(0));
    EXPECT_TRUE(asked("message", "Solution changed during operation.\nPlease retry."));
    EXPECT_EQ(host.clipboard, "");
    // Cancelled: nothing.
    Copy2Clipboard::scriptedanswer = 0;
    table.lines = 2;
    views::copy2clipboard(info(0));
    EXPECT_EQ(host.clipboard, "");
    Copy2Clipboard::scriptedchoice = nullptr;
    Copy2Clipboard::scriptedanswer = 1;
    genetable = prepared;
}

} // namespace
