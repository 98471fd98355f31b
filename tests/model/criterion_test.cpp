// What the views, reports and files learn of the clustering criterion, for
// each choice the run parameters can make.
#include "model/distance/distance.h"
#include "model/instance/criterion.h"
#include "model/instance/params.h"
#include "modelfixture.h"

#include <tuple>

namespace {

// The run parameters are globals, so the fixture copies six of them before each test and writes
// them back afterwards. The constructor, the tuple and the destructor must list them in the same
// order: they share one type, so a swapped pair would compile and restore the wrong values.
class CriterionAnswers : public ModelTest {
protected:
    CriterionAnswers() : kept(logfirst, NORMALIZEDATA, mean0norm, mean1norm, arccospearson, disttype) {}
    ~CriterionAnswers() override { std::tie(logfirst, NORMALIZEDATA, mean0norm, mean1norm, arccospearson, disttype) = kept; }

    std::tuple<unsigned char, unsigned char, unsigned char, unsigned char, unsigned char, unsigned char> kept;
    testchip chip;
};

TEST_F(CriterionAnswers, FollowTheRunParameters)
{
    // The mixture column gives the expected answer to five of the questions below, while scores
    // stands apart because standard fitting is a mixture that does not score classifications.
    struct row {
        const char* what;
        uint8_t type;
        unsigned dist;
        bool standardfit;  // the fast fitting switched off afterwards
        bool mixture, scores;
        const char* cost;
        const char* prefix;
    };
    const char* gauss = "Maximum Gaussian probability with outlier detection";
    const row rows[] = {
        {"distances", 0, 2, false, false, true, "Minimum variance", ""},
        {"fast mixture", 1, 2, false, true, true, gauss, "FastGauss "},
        {"correlated", 2, 1, false, true, true, "Max corelated Gaussian probability with outlier detection",
         "FastGauss "},
        {"standard fitting", 1, 0, true, true, false, gauss, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // The type is set before the distance parameters, and fast fitting is switched off only
        // after both. The criterion is read last, once the row's globals are all in place.
        clusteringtype = r.type;
        ks2setdisttypeparams(chip, r.dist);
        if (r.standardfit)
            instgmixfast = 0;
        const clusteringcriterion c = clusteringcriterion::current();
        EXPECT_EQ(c.mixture(), r.mixture);
        EXPECT_EQ(c.higherisbetter(), r.mixture);
        EXPECT_EQ(c.noisecluster(), r.mixture);
        EXPECT_EQ(c.offersnoise(), r.mixture);
        EXPECT_EQ(c.storesnoise(), r.mixture);
        // Being correlated hangs on type 2 alone here; types 0 and 1 must both answer no.
        EXPECT_EQ(c.correlated(), r.type == 2);
        EXPECT_EQ(c.scoresclassifications(), r.scores);
        EXPECT_STREQ(c.costname(), r.cost);
        EXPECT_STREQ(c.distanceprefix(), r.prefix);
    }
}

// The analysis that fits the fast mixture to each profile's shares of its
// total, read as they are.
TEST_F(CriterionAnswers, TheMixtureOfSharesTakesTheProfilesAsRead)
{
    // Everything starts at 1, so a zero afterwards shows that the call cleared it and did not
    // merely find it so.
    logfirst = NORMALIZEDATA = mean0norm = mean1norm = arccospearson = instgmixasin = instgmixcorr = 1;
    choosemixtureofshares();
    EXPECT_EQ(clusteringtype, 1);
    // The OR is 0 only if all six settings are 0, though a failure does not tell which one was
    // left on.
    EXPECT_EQ(logfirst | NORMALIZEDATA | mean0norm | mean1norm | arccospearson | instgmixasin, 0);
    EXPECT_EQ(sum1norm, 1);
    const clusteringcriterion c = clusteringcriterion::current();
    EXPECT_TRUE(c.mixture() && c.noisecluster() && c.scoresclassifications());
    // instgmixcorr was also set to 1 above and is not part of the OR, so this is the check that no
    // correlated mixture results.
    EXPECT_FALSE(c.correlated());
    EXPECT_STREQ(c.distanceprefix(), "FastGauss ");
}

} // namespace
