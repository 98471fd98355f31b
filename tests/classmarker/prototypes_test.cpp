// The class-marking classes as every run's objects, and the order of their
// fitness values under each criterion.
#include "classmarker/ks3indi.h"
#include "classmarker/ks3instance.h"
#include "engine/ks3main.h"
#include "engine/population.h"
#include "mixturefixture.h"

#include <string>
#include <vector>

namespace {

TEST_F(Mixture, TheClassMarkingClassesMakeEveryRunsObjects)
{
    installclassmarkerprototypes();
    std::vector<std::string> words{"/opt/kestrivale/", "-p4", "-a4", "-r5"};
    std::vector<char*> args;
    for (std::string& w : words)
        args.push_back(w.data());
    macrvga_main(int(words.size()), args.data());
    ASSERT_NE(readinstance(writefile("data.csv", clustereddata(30, 4, 3, 1)).c_str()), 0) << host.log;
    EXPECT_NE(dynamic_cast<ks3instance*>(currentinstance), nullptr);
    EXPECT_NE(dynamic_cast<ks3indi*>(pop()->bestcopy), nullptr);
    EXPECT_NE(dynamic_cast<ks3fitness*>(pop()->bestcopy->fitness), nullptr);
    EXPECT_NE(dynamic_cast<ks3info*>(ginfoproto), nullptr);
}

struct OrderCase {
    unsigned char gaussian, marker;
    double a, b;
    bool less, greater;
};

TEST(MixtureFitness, OrderFollowsTheCriterion)
{
    const OrderCase cases[] = {
        {1, 0, 10.0, 5.0, false, true},  // larger log-likelihood is better
        {0, 0, 10.0, 5.0, true, false},  // smaller cost is better
        {0, 1, 10.0, 5.0, false, true},  // class-marker values: larger is better
        {1, 0, 5.0, 5.0, false, false},
        {0, 1, 1.0, 0.0, false, true},   // class markers rank 1 above 0
        {1, 1, 1.0, 0.0, false, true},   // whatever the clustering criterion
        {0, 0, 2.5, 3.0, false, true},   // the distance criterion ranks 2.5 above 3.0
        {0, 0, 3.0, 3.0, false, false},  // equal values rank neither way in any mode
        {0, 1, 3.0, 3.0, false, false},
        {1, 1, 3.0, 3.0, false, false},
    };
    const unsigned char keptgauss = instgmixcost, keptmarker = classmarker;
    for (const OrderCase& c : cases) {
        instgmixcost = c.gaussian;
        classmarker = c.marker;
        ks3fitness a, b;
        a.value = c.a;
        b.value = c.b;
        EXPECT_EQ(a < b, c.less) << int(c.gaussian) << int(c.marker);
        EXPECT_EQ(a > b, c.greater) << int(c.gaussian) << int(c.marker);
        if (!c.marker) {
            ks2fitness x(c.a), y(c.b);
            EXPECT_EQ(x > y, c.greater);
        }
    }
    instgmixcost = keptgauss;
    classmarker = keptmarker;
}

// Each factory's object records its own size; releasing none does nothing.
TEST(ClassMarkingFactories, RecordTheirSizes)
{
    ks3fitness proto;
    FITTYPE* f = proto.newone();
    EXPECT_NE(dynamic_cast<ks3fitness*>(f), nullptr);
    EXPECT_EQ(f->size, sizeof(ks3fitness));
    f->cleanit();
    f = newks3fitness();
    EXPECT_EQ(f->size, sizeof(ks3fitness));
    f->cleanit();
    individual* x = newks3indi();
    individual* y = x->newone();
    EXPECT_EQ(y->size, sizeof(ks3indi));
    EXPECT_NE(dynamic_cast<ks3fitness*>(y->fitness), nullptr);
    EXPECT_EQ(static_cast<ks3indi*>(y)->markerflag, 0);
    y->cleanit();
    x->cleanit();
    groupinfo* i = newks3info();
    groupinfo* j = i->newone();
    EXPECT_EQ(j->infosize, sizeof(ks3info));
    freeks3info(j);
    freeks3info(i);
    freeks3info(nullptr);
    instance* n = newks3instance();
    instance* m = n->newone();
    EXPECT_EQ(m->size, sizeof(ks3instance));
    m->cleanit();
    n->cleanit();
}

} // namespace
