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

} // namespace
