/*
 * Checks that fitness objects compare, average and copy correctly when used through FITTYPE
 * references. One table of cases runs against both the minimising and the plain kind, where the
 * operators must rank by quality, not size: 1.0 against 2.0 is greater for DMINfitness and less
 * for Dfitness. The last test uses the base's own operations in child processes, as each ends the
 * program.
 */
#include "engine/fitness.h"
#include "engine/headless.h"
#include "freshdeath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct OrderCase {
    bool minimise;
    double a, b;
    bool greater, less, equal;
};

class FitnessOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(FitnessOrder, GreaterMeansBetter)
{
    const OrderCase c = GetParam();
    std::unique_ptr<Dfitness> a(c.minimise ? new DMINfitness(c.a) : new Dfitness(c.a));
    std::unique_ptr<Dfitness> b(c.minimise ? new DMINfitness(c.b) : new Dfitness(c.b));
    const FITTYPE& fa = *a;
    const FITTYPE& fb = *b;
    EXPECT_EQ(fa > fb, c.greater);
    EXPECT_EQ(fa < fb, c.less);
    EXPECT_EQ(fa == fb, c.equal);
}

// With NAN all three answers are false, so "neither greater nor less" does not imply equal.
INSTANTIATE_TEST_SUITE_P(Cases, FitnessOrder,
                         ::testing::Values(OrderCase{true, 1.0, 2.0, true, false, false},
                                           OrderCase{false, 1.0, 2.0, false, true, false},
                                           OrderCase{true, 2.0, 2.0, false, false, true},
                                           OrderCase{false, 2.0, 2.0, false, false, true},
                                           OrderCase{true, NAN, 1.0, false, false, false},
                                           OrderCase{false, 1.0, NAN, false, false, false}));

TEST(Fitness, AverageWeighsTheOldValueByN)
{
    Dfitness a(4.0), b(1.0);
    // The old value counts three times and the new one once: (3 * 4.0 + 1.0) / 4 = 3.25.
    a.setaverage(&b, 3);
    EXPECT_DOUBLE_EQ(a.value, 3.25);
}

TEST(Fitness, AssignmentThroughTheBaseCopiesTheValue)
{
    DMINfitness a(1.0), b(7.5);
    FITTYPE& fa = a;
    fa = static_cast<FITTYPE&>(b);
    EXPECT_EQ(a.value, 7.5);
    std::unique_ptr<FITTYPE> clone(b.newone());
    EXPECT_NE(dynamic_cast<DMINfitness*>(clone.get()), nullptr);
}

// The abstract fitness ends the program with its message.
void abstractuse(int what)
{
    HeadlessHost h;
    // EXPECT_EXIT matches its pattern against the child's stderr, so the log has to go there.
    h.SetLogStream(stderr, false);
    macApp.set(&h);
    FITTYPE a, b;
    if (what == 0)
        a = b;
    else if (what == 1)
        (void)(a < b);
    else
        a.setaverage(&b, 1);
}

TEST(FitnessDeathTest, AbstractOperationsEndTheProgram)
{
    // Must outlive the three checks, as its destructor restores the former death test style.
    FreshProcessDeaths fresh;
    EXPECT_EXIT(abstractuse(0), ::testing::ExitedWithCode(255), "\\*\\*\\* FITTYPE assign\\. \\*\\*\\*\\.");
    EXPECT_EXIT(abstractuse(1), ::testing::ExitedWithCode(255), "\\*\\*\\* FITTYPE compare\\. \\*\\*\\*\\.");
    EXPECT_EXIT(abstractuse(2), ::testing::ExitedWithCode(255), "\\*\\*\\* FITTYPE setaverage\\. \\*\\*\\*\\.");
}

} // namespace
