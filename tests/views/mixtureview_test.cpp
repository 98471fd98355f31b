// The mixture's gene table, gene colours and hover text.
#include "mixturefixture.h"
#include "views/clusterwindow.h"
#include "views/solutionview.h"

namespace {

class MixtureOps : public Mixture {
protected:
    // grgroupshown points into a solution's group table and graphcomparewiththis at a solution, so
    // neither may stay set after the test.
    ~MixtureOps() override
    {
        grgroupshown = nullptr;
        graphcomparewiththis = nullptr;
    }
};

TEST_F(MixtureOps, GeneTableMarksTheNoiseAlternative)
{
    gauss(clustereddata(40, 4, 2, 40, 2.0), 2);
    ks2indi& x = bound();
    place(x, dealt(38, 2));  // genes 38 and 39 in the noise
    // So small a weight leaves some genes with the other cluster as their best alternative, which
    // the check on clusteralt needs.
    x.noiseweight = 1e-9;
    fitness(x);
    x.valid = true;
    BHKSTable table(6, 0, 0, 400, 200);
    grgroupshown = &x.grouptab[x.objgroup[0]];
    views::filltable(x, &table);
    ASSERT_EQ(table.lines, int(x.grouptab[x.objgroup[0]].grpsize));
    EXPECT_EQ(table.selected, -1);
    // Every line: the noise as alternative gives -1 and the last colour;
    // another cluster gives its number and its colour.
    bool clusteralt = false;
    for (int i = 0; i < table.lines; ++i) {
        const genetableline& l = table.records[size_t(i)];
        const uint32_t alt = x.bestalt[l.gene].grp;
        EXPECT_EQ(l.in, x.objownp[l.gene]);
        // groupslots, one past the last cluster slot, stands for the noise. Its colour 15 cannot
        // clash with a cluster's, as those are taken modulo 15.
        if (alt == x.groupslots) {
            EXPECT_EQ(l.closest, -1);
            EXPECT_EQ(l.colour, bgipalette[15]);
        } else {
            clusteralt = true;
            EXPECT_EQ(l.closest, int32_t(alt));
            EXPECT_EQ(l.colour, bgipalette[alt % 15]);
        }
    }
    // Makes sure the branch for another cluster was really tested and the loop did not see noise
    // alone.
    EXPECT_TRUE(clusteralt);
    // With one cluster left, the noise is every gene's alternative.
    std::vector<uint32_t> all(38);
    for (uint32_t o = 0; o < 38; ++o)
        all[o] = o;
    place(x, {all});
    x.noiseweight = 0.1;
    fitness(x);
    x.valid = true;
    grgroupshown = &x.grouptab[x.objgroup[0]];
    // The same table is filled again, so lines from the earlier solution must be replaced.
    views::filltable(x, &table);
    ASSERT_EQ(table.lines, 38);
    for (int i = 0; i < table.lines; ++i) {
        EXPECT_EQ(table.records[size_t(i)].closest, -1);
        EXPECT_EQ(table.records[size_t(i)].colour, bgipalette[15]);
    }
    // An invalid solution shows blank lines; no shown cluster, no lines.
    x.valid = false;
    views::filltable(x, &table);
    EXPECT_EQ(table.records[size_t(0)].colour, 0xFFFFFFu);
    EXPECT_EQ(table.records[size_t(0)].in, 0.0);
    grgroupshown = nullptr;
    views::filltable(x, &table);
    EXPECT_EQ(table.lines, 0);
}

TEST_F(MixtureOps, GeneColoursFollowTheConfidence)
{
    gauss(clustereddata(30, 4, 2, 41, 0.3), 2);
    ks2indi& x = bound();
    place(x, dealt(30, 2));
    x.noiseweight = 0.1;
    fitness(x);
    std::vector<long> colours(30);
    std::vector<int> sizes(30);
    views::setvalcolor(x, colours.data(), sizes.data());
    for (uint32_t o = 0; o < 30; ++o) {
        const double own = x.objownp[o], alt = x.bestalt[o].dist;
        // Own 0.75 and alternative 0.25 give t = int(0.5 * 255) = 127, colour 0x7F80 and size (128
        // >> 3) + 16 = 32. Surer genes are greener and smaller. If both are 0, t is 0, which
        // avoids dividing by zero.
        const int t = own + alt > 0.0 ? int((own - alt) * 255.0 / (own + alt)) : 0;
        EXPECT_EQ(colours[o], long(t) * 256 + (255 - t)) << o;
        EXPECT_EQ(sizes[o], ((255 - t) >> 3) + 16) << o;
    }
    // With a solution to compare with, here itself, gene 7 gets an even mix of red and green at
    // size 32.
    graphcomparewiththis = &x;
    views::setvalcolor(x, colours.data(), sizes.data());
    EXPECT_EQ(colours[7], 0x807F);
    EXPECT_EQ(sizes[7], 32);
}

TEST_F(MixtureOps, HoverTextNamesTheNoise)
{
    gauss(clustereddata(30, 4, 2, 42, 0.3), 2);
    ks2indi& x = bound();
    // Seven of the 30 genes are placed, which leaves 30 - 7 = 23 in the noise, gene 10 among them.
    place(x, {{0, 1, 2, 3}, {4, 5, 6}});
    char text[views::MOUSEBANNERSIZE];
    views::fillmousebanner(x, text, 10, nullptr);
    EXPECT_EQ(std::string(text), std::string(" ORF g10 \n UNCLASSIFIED \n (23 in all) "));
    views::fillmousebanner(x, text, 5, nullptr);
    // The cluster number is read from objgroup, so the test does not depend on how place numbers
    // the clusters.
    EXPECT_EQ(std::string(text), " ORF g5 \n Grp " + std::to_string(x.objgroup[5]) + " (size 3) ");
}

} // namespace
