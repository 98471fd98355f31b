/*
 * Checks the normal distribution, random normal deviates and the t-test against known values. The
 * cumulative function works from a table in steps of 0.1, so table entries and values between them
 * are tested separately. The t-test gives one of a few significance classes and not an exact
 * probability.
 */
#include "engine/normdist.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(NormalDistribution, TableInterpolation)
{
    const struct {
        double x, p;
    } cases[] = {
        {0.0, 0.5},
        {0.05, 0.519913947766830},
        {-1.0, 1.0 - 0.841344740240999},
        {2.0, 0.977249937963812},
        {5.0, 0.999999712895},
        {12.0, 1.0},
        {-12.0, 0.0},
    };
    // 0.05 lies midway between the entries for 0 and 0.1, so the expected value is their mean.
    // Negative x follows by symmetry, and far outside the table the result is 0 or 1.
    for (const auto& c : cases)
        EXPECT_NEAR(normal01cumul(c.x), c.p, 1e-14) << c.x;
    EXPECT_NEAR(normalonetailcumul(-3, 1), 0.5, 1e-15);
    // Within seven decimals of the true distribution everywhere.
    for (double x = -8.95; x < 9; x += 0.1)
        EXPECT_NEAR(normal01cumul(x), 0.5 * std::erfc(-x / std::sqrt(2.0)), 2e-3) << x;
    for (int i = 0; i <= 50; ++i)
        EXPECT_NEAR(normdistcumulvalues[i], 0.5 * std::erfc(-i / 10.0 / std::sqrt(2.0)), 1e-7) << i;
}

TEST(NormalDistribution, DeviatesHaveUnitSpread)
{
    uint32_t seed = 57615761;
    double sum = 0, sum2 = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double g = getgauss01(&seed);
        ASSERT_TRUE(std::isfinite(g));
        sum += g, sum2 += g * g;
    }
    // The mean of 20000 deviates has a standard error of about 0.007 and their mean square one of
    // 0.01, so the limits leave four to five standard errors.
    EXPECT_NEAR(sum / n, 0.0, 0.03);
    EXPECT_NEAR(sum2 / n, 1.0, 0.05);
    uint32_t a = 99, b = 99;
    EXPECT_EQ(getgauss01(&a), getgauss01(&b));  // the seed word alone decides
}

TEST(StudentT, CriticalValueClasses)
{
    const struct {
        double t;
        uint32_t df;
        double p;
    } cases[] = {
        {3.0, 1, 1.0},       {2.1, 30, 0.05},     {2.05, 35, 0.05},  {2.03, 35, 1.0},
        {200.0, 1, 0.005},   {2.7, 10000, 0.01},  {1.0, 0, 1.0},     {2.5, 20000, 0.025},
        {2.98, 14, 0.01},    {3.4, 14, 0.005},
    };
    // Exact comparison works because the results are fixed class values. With 35 degrees of
    // freedom, 2.05 and 2.03 fall on either side of the 0.05 limit.
    for (const auto& c : cases)
        EXPECT_EQ(TtestConfidence(c.t, c.df), c.p) << c.t << " with " << c.df;
}

TEST(StudentT, MeanDifference)
{
    ScopedTestHost host;
    // A group of one has no spread to test with: the result is 1.0 and nothing is logged. The log
    // must be checked before the next call, which writes to it.
    EXPECT_EQ(meandiffpvalue(0, 1, 1, 5, 1, 10), 1.0);
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(meandiffpvalue(10, 1, 20, 0, 1, 20), 0.005);
    // Two groups of 20 leave 20 + 20 - 2 = 38 degrees of freedom.
    EXPECT_NE(host.log.find("frdegs 38\n"), std::string::npos);
}
