// A population rebuilt from a classification brings the 3-D view's hulls
// to the new number of clusters.
#include "clusteringfixture.h"
#include "views/clusterwindow.h"

namespace {

// Takes a rebuild through its two steps: prepare4createnewpop on the best solution leaves the
// coming number of clusters in pendingnbrgroups, then finishcreatenewpop on a member applies it to
// nbrofkmeans and sets the pending number back to -1.
TEST_F(Clustering, PopulationRebuiltFromAClassification)
{
    load(clustereddata(24, 4, 4, 5), 5);
    std::vector<classitem> items;
    // Gene o goes to cell o % 4 and cell 3 is the outlier cell, so the 24 genes give three
    // clusters and six outliers.
    for (uint32_t o = 0; o < 24; ++o)
        items.push_back({o, o % 4, 1.0f, uint8_t(o % 4 == 3)});
    classstr c;
    c.items = items.data();
    c.nbritems = 24;
    c.nbrgroups = 4;
    c.hasoutliergroup = 1;
    c.setname(0, "zero");
    ASSERT_TRUE(best().prepare4createnewpop(&c, 0));
    EXPECT_EQ(inst().pendingnbrgroups, 3);
    EXPECT_EQ(inst().maxnbrgroups(), 3u);
    chipindi& y = member(0);
    y.acquirethreaddata();
    ASSERT_TRUE(y.finishcreatenewpop(&c, 0));
    EXPECT_EQ(nbrofkmeans, 3u);
    EXPECT_EQ(inst().pendingnbrgroups, -1);
    EXPECT_EQ(y.nbrgroups, 3u);
    EXPECT_EQ(y.phantom().grpsize, 6u);
    EXPECT_EQ(clusterof(y, 0), std::set<uint32_t>({0, 4, 8, 12, 16, 20}));
    ASSERT_NE(y.infoof(y.objgroup[0]).name, nullptr);
    EXPECT_STREQ(y.infoof(y.objgroup[0]).name, "zero");
    EXPECT_EQ(y.infoof(y.objgroup[1]).name, nullptr);
    ASSERT_NE(thehull3D, nullptr);
    EXPECT_EQ(thehull3D->maxgroups, 3);
    EXPECT_NEAR(cost(y), plaincost(y), 1e-5);
    // Mode 1 takes a number of clusters.
    uint32_t five = 5;
    ASSERT_TRUE(best().prepare4createnewpop(&five, 1));
    ASSERT_TRUE(y.finishcreatenewpop(&five, 1));
    EXPECT_EQ(nbrofkmeans, 5u);
    // A bare number assigns no genes, so the member is left invalid.
    EXPECT_FALSE(y.valid);
    EXPECT_FALSE(best().prepare4createnewpop(nullptr, 1));
}

} // namespace
