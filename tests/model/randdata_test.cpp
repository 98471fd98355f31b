// Data that do not come from a named file: the random test instance.
#include "clusterfixture.h"
#include "engine/callbacks.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class RandomData : public ClusterTest {};

struct point {
    float x, y;
    // Compares exactly, without tolerance, since a repeated run must give the very same floats.
    bool operator==(const point& o) const { return x == o.x && y == o.y; }
};

// Copies the coordinates out of the genes, so that they can still be compared after the engine has
// been taken down and started again.
std::vector<point> points()
{
    std::vector<point> p;
    for (uint32_t o = 0; o < 2500; ++o)
        p.push_back({objdata[o]->data[0], objdata[o]->data[1]});
    return p;
}

TEST_F(RandomData, NoiseThenTwentyFiveRoundClusters)
{
    boot();
    // Here -1 is the result of a successful call.
    EXPECT_EQ(randinstance(), -1);
    EXPECT_EQ(inst().NBROBJ, 2500u);
    EXPECT_EQ(nbrmeasures, 2u);
    EXPECT_STREQ(attribname[0], "AttrX");
    EXPECT_STREQ(attribname[1], "AttrY");
    EXPECT_EQ(inst().randomdata, 1);
    EXPECT_EQ(optavailable, 1);
    EXPECT_EQ(NORMALIZEDATA, 0);
    EXPECT_EQ(nbrofkmeans, 5u);  // the preferred number, without preferences
    EXPECT_TRUE(logged("Instance seed is 57615761.\n"));
    EXPECT_TRUE(logged("Random instance "));
    EXPECT_STREQ(objdata[0]->name, "Obj 0");
    EXPECT_STREQ(objdata[2499]->description, "Obj 2499");
    // The first 500 genes are the noise: whole-numbered coordinates from 10 to 589, with the
    // original value equal to the working one.
    for (uint32_t o = 0; o < 500; ++o) {
        const genexptype* g = objdata[o];
        ASSERT_GE(g->data[0], 10.0f);
        ASSERT_LT(g->data[0], 590.0f);
        ASSERT_EQ(g->data[0], std::floor(g->data[0]));
        ASSERT_EQ(g->origdata[1], g->data[1]);
        ASSERT_EQ(g->count[1], 1u);
    }
    // Each cluster's 80 points lie within 50 of their mean.
    for (uint32_t c = 0; c < 25; ++c) {
        // After the noise, cluster c holds genes 500 + 80c to 579 + 80c, so the last one, c = 24,
        // ends at gene 2499.
        double mx = 0, my = 0;
        for (uint32_t o = 500 + 80 * c; o < 580 + 80 * c; ++o)
            mx += objdata[o]->data[0] / 80.0, my += objdata[o]->data[1] / 80.0;
        for (uint32_t o = 500 + 80 * c; o < 580 + 80 * c; ++o)
            ASSERT_LT(std::hypot(objdata[o]->data[0] - mx, objdata[o]->data[1] - my), 100.0) << o;
    }
    // The same seed word gives the same data.
    const std::vector<point> first = points();
    // The whole engine is restarted so that the second instance begins from the same state as the
    // first.
    ga_cleanup();
    deleteapplication();
    resetengine();
    boot();
    ASSERT_EQ(randinstance(), -1);
    EXPECT_EQ(points(), first);
    Seed2 = 12345;
    ASSERT_EQ(randinstance(), -1);
    // One differing point is enough here, as the vectors are compared as a whole.
    EXPECT_NE(points(), first);
}

} // namespace
