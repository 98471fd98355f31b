// The site's description of a real clustering: In, Out and closest cluster
// under the distance criterion, the unclassified group last, names and
// colours as the index shows them.
#include "publish/websitedata.h"

#include "classified.h"
#include "clusterfixture.h"
#include "engine/callbacks.h"
#include "model/distance/chipinfo.h"
#include "model/distance/distance.h"

#include <gtest/gtest.h>

using namespace publish;

namespace {

class WebsiteData : public ClusterTest {};

} // namespace

// Works out In, Out and the closest cluster again from the cluster means and compares them with
// the site's cells.
TEST_F(WebsiteData, DistancesClosestAndTheUnclassifiedGroup)
{
    load(clustereddata(40, 4, 4, 7), 4);
    // Cluster 3 holds the unassigned genes.
    chipindi& y = classifiedmember(40, 4, true, [](uint32_t o) { return o % 4; });
    ASSERT_EQ(y.nbrgroups, 3u);
    ASSERT_GT(y.phantom().grpsize, 0u);
    // A literal is lent as the name; it must be neither written to nor freed, so it is taken back
    // right after the call.
    y.infoat(1).name = const_cast<char*>("A<B");
    const SiteData site = websitedata(y, 2, false);
    y.infoat(1).name = nullptr;
    // Three clusters and the unclassified group, which counts as the last one.
    ASSERT_EQ(site.count(), 4);
    EXPECT_TRUE(site.hasunclassified);
    EXPECT_EQ(site.clusters[0].name, "Cluster 0");
    EXPECT_EQ(site.clusters[1].name, "A<B");
    EXPECT_EQ(site.clusters[3].name, "Unclassified");
    EXPECT_EQ(site.clusters[3].colour, 255u);
    EXPECT_EQ(site.clusters[0].colour, bgipalette[y.groupat(0).grpnumber % 15]);
    EXPECT_EQ(site.profiles, 40);
    EXPECT_EQ(site.sortcolumn, 2);

    for (int c = 0; c < 3; ++c)
        for (const TableCell& cell : site.clusters[size_t(c)].cells) {
            // The position is the gene's place in the group's slice and not its row, so this stays
            // right whatever the row order.
            const uint32_t o = y.groupat(uint32_t(c)).slice[cell.position];
            float in, best = 1e30f;
            uint32_t closest = 0;
            getdistbody(in, objdata[o]->data, y.infoat(uint32_t(c)).mean.mean);
            for (uint32_t k = 0; k < 3; ++k) {
                float d;
                getdistbody(d, objdata[o]->data, y.infoat(k).mean.mean);
                // The gene's own cluster is left out, so best is the distance to the nearest other
                // mean.
                if (k != uint32_t(c) && d < best)
                    best = d, closest = y.groupat(k).grpnumber;
            }
            EXPECT_FLOAT_EQ(cell.in, in);
            EXPECT_FLOAT_EQ(cell.out, best);
            EXPECT_EQ(cell.closestnumber, closest);
            // With In 1 and Out 3 the fit is (3 - 1) / (3 + 1) = 0.5; a gene nearer to another
            // mean gets a negative one.
            EXPECT_NEAR(cell.fit, (best - in) / (best + in), 1e-6);
            EXPECT_FALSE(cell.noin);
        }
    // An unclassified gene: no In, its nearest cluster's Out and name.
    const TableCell& un = site.clusters[3].cells[0];
    EXPECT_TRUE(un.noin);
    EXPECT_FALSE(un.noout);
    EXPECT_TRUE(un.hasclosest);
    std::string row;
    setrowparity(0);
    AddOneGeneLine(row, un, site.unclassifiednumber);
    // Parity 0 makes this row odd; the blank cell is In, and Out follows it.
    EXPECT_NE(row.find("</td><td id=\"odd\">&nbsp;</td><td id=\"odd\">"), std::string::npos) << row;
    EXPECT_NE(row.find("<td id=\"C"), std::string::npos) << row;
}

TEST_F(WebsiteData, OneClusterHasNoOutFitOrClosest)
{
    load(clustereddata(12, 3, 1, 2), 1);
    // All twelve genes go to one cluster, so there is no other mean to measure Out from.
    chipindi& y = classifiedmember(12, 1, false, [](uint32_t) { return 0u; });
    const SiteData site = websitedata(y, -1, false);
    ASSERT_EQ(site.count(), 1);
    const TableCell& cell = site.clusters[0].cells[0];
    EXPECT_TRUE(cell.noout);
    std::string row;
    setrowparity(1);
    AddOneGeneLine(row, cell, site.unclassifiednumber);
    EXPECT_EQ(row.find("e+30"), std::string::npos) << row;
    // The last three cells are Out, fit and closest cluster, each blank.
    EXPECT_NE(row.find("<td id=\"eve\">&nbsp;</td><td id=\"eve\">&nbsp;</td><td id=\"eve\">&nbsp;</td></tr>"),
              std::string::npos)
        << row;
}
