// The clipboard copy of a cluster, as the gene table lists it.
#include "dialogscope.h"
#include "engine/callbacks.h"
#include "statisticsfixture.h"
#include "views/clusterwindow.h"
#include "views/solutionview.h"
#include "engine/keys.h"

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
    DialogScope dialogs(host);
    // Header, cluster and used data: untick six of the defaults, tick the used data, Copy.
    for (auto [bx, by] : {std::pair{15, 65}, {15, 85}, {15, 105}, {15, 125}, {150, 25}, {150, 45}, {150, 85}})
        dialogs.click(bx + 5, by + 8);
    dialogs.click(300 - 60 + 20, 175 - 24 + 8);
    views::copy2clipboard(info(0));
    EXPECT_EQ(host.clipboard, "ClusterID\tA(Used)\tB(Used)\n0\t11.000000\t0.000000\n0\t12.000000\tNA\n");
    EXPECT_TRUE(asked("message", "Genes in cluster 0 copied to Clipboard."));
    EXPECT_TRUE(logged("Clipboard size 62 bytes.\n")) << host.log;

    // A table that no longer matches the cluster is refused.
    table.lines = 1;
    host.clipboard.clear();
    dialogs.key(KEYRETURN);
    views::copy2clipboard(info(0));
    EXPECT_TRUE(asked("message", "Solution changed during operation.\nPlease retry."));
    EXPECT_EQ(host.clipboard, "");
    // Cancelled: nothing.
    table.lines = 2;
    dialogs.key(KEYESCAPE);
    views::copy2clipboard(info(0));
    EXPECT_EQ(host.clipboard, "");
    genetable = prepared;
}

} // namespace
