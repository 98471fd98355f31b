// The closest-clusters viewer: positions held inside the clusters there
// are, paging by the wheel and keys, the add button at its limit, the cell
// that fills the window with one cluster, and the messages without a
// clustering.
#include "classified.h"
#include "clusterfixture.h"
#include "engine/callbacks.h"
#include "grtesthost.h"
#include "model/instance/chipinstance.h"
#include "views/clusterwindow.h"
#include "views/solutionview.h"

#include <gtest/gtest.h>

namespace {

class Closest : public ClusterTest {
protected:
    ~Closest() override
    {
        grindishown = nullptr;
        grgroupshown = nullptr;
    }
    chipindi& clustered(uint16_t clusters)
    {
        load(clustereddata(36, 4, clusters, 3), clusters);
        chipindi& y = classifiedmember(36, clusters, false, [clusters](uint32_t o) { return o % clusters; });
        EXPECT_EQ(y.nbrgroups, clusters);
        winsizewclo = 600, winsizehclo = 400;
        g.SetMainTask();
        g.win(1).AllocateWH(600, 400);
        inst().index1clo = -1, inst().index2clo = 1, inst().nofshownclo = 1, inst().selobjclo = -1;
        inst().resetclosest = 1;
        grindishown = &y;
        views::displayclosestgroup(y, 0);
        return y;
    }
    uint16_t pixel(int x, int y)
    {
        g.win(1).FlushBuffer();
        auto lock = g.win(1).LockImage();
        return lock.image().pixel(x, y);
    }
    GraphTestHost g;
};

TEST_F(Closest, OneClusterFillsTheWindow)
{
    chipindi& y = clustered(1);
    EXPECT_EQ(inst().index1clo, 0);
    EXPECT_EQ(inst().nofshownclo, 0u);
    // No separator where a closest cell would start; the plot frame reaches the right edge.
    EXPECT_NE(pixel(300, 200), grpixel(0xA0A0A0));
    EXPECT_NE(pixel(300, 300), grpixel(0xE0E0E0));
    (void)y;
}

TEST_F(Closest, PagingWrapsAndTheAddButtonStopsAtTheLastCluster)
{
    chipindi& y = clustered(6);
    inst().nofshownclo = 2;
    std::vector<int> pages;
    for (int i = 0; i < 5; ++i) {
        pages.push_back(inst().index2clo);
        views::handlewheelinclosest(y, 500, 200, -1);
    }
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 4, 1}));
    EXPECT_EQ(inst().index2clo, 2);
    inst().index2clo = 1;
    views::handlewheelinclosest(y, 500, 200, 1);
    EXPECT_EQ(inst().index2clo, 4);

    // Previous on the first cluster selects the last; next wraps to the first.
    inst().index1clo = 0;
    EXPECT_EQ(views::handlekeyinclosest(y, 0x1E, 0, 0, 0), 1);
    EXPECT_EQ(inst().index1clo, 5);
    EXPECT_EQ(inst().index2clo, 1);
    EXPECT_EQ(views::handlekeyinclosest(y, 0x1F, 0, 0, 0), 1);
    EXPECT_EQ(inst().index1clo, 0);

    // Right arrow adds closest clusters up to n - 1, then nothing more.
    for (int i = 0; i < 6; ++i)
        views::handlekeyinclosest(y, 0x1D, 0, 0, 0);
    EXPECT_EQ(inst().nofshownclo, 5u);
    char hint[512];
    views::handlehintinclosest(y, 10, 400 - 5, hint);
    EXPECT_STRNE(hint, "Add one closest cluster\n(press '->')");  // the add button is disabled
    views::handlehintinclosest(y, 30, 400 - 5, hint);
    EXPECT_STREQ(hint, "Remove one closest cluster\n(press '<-')");
    views::handlekeyinclosest(y, 0x1C, 0, 0, 0);
    EXPECT_EQ(inst().nofshownclo, 4u);
}

TEST_F(Closest, StoredPositionsBeyondTheClustersStartOver)
{
    chipindi& y = clustered(5);
    inst().index1clo = 130;  // more clusters than a signed byte holds were possible
    inst().index2clo = 200;
    inst().nofshownclo = 9;
    inst().resetclosest = 1;
    views::displayclosestgroup(y, 0);
    EXPECT_EQ(inst().index1clo, 0);
    EXPECT_EQ(inst().index2clo, 1);
    EXPECT_EQ(inst().nofshownclo, 4u);
    EXPECT_EQ(inst().resetclosest, 0);
}

TEST_F(Closest, MarkedGeneAndSendingAClusterToTheViewer)
{
    chipindi& y = clustered(3);
    const group& second = y.groupat(1);
    views::sendonegroup2closest(y, second.grpnumber, second.slice[0]);
    EXPECT_EQ(inst().index1clo, 1);
    EXPECT_EQ(inst().selobjclo, int32_t(second.slice[0]));
    EXPECT_TRUE(g.win(1).IsWinVisible());
    views::sendonegroup2closest(y, 999, 0);  // not there: logged, the viewer unchanged
    EXPECT_EQ(inst().index1clo, 1);
    EXPECT_NE(g.log.find("Unable to send group 999 to closest"), std::string::npos);
}

TEST_F(Closest, WithoutAClusteringPressesAndKeysOnlyAnswer)
{
    load(clustereddata(12, 4, 2, 3), 2);
    auto& y = *static_cast<chipindi*>(currentpopulation->bestcopy);
    ASSERT_EQ(y.nbrgroups, 0u);
    g.SetMainTask();
    EXPECT_EQ(views::checkclosestgroupheader(y, 10, 10), nullptr);
    EXPECT_EQ(g.asked.back().text, "Unable to show closest clusters\nwhile no clustering has been done");
    EXPECT_EQ(views::handlekeyinclosest(y, 0x1F, 0, 0, 0), 0);
    EXPECT_EQ(g.asked.back().text, "Unable to show closest cluster\nwhile no clustering has been done");
    const int before = inst().index2clo;
    views::handlewheelinclosest(y, 500, 100, -1);
    EXPECT_EQ(inst().index2clo, before);
}

}  // namespace
