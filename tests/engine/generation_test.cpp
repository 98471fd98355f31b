#include "gasupport.h"

#include "engine/callbacks.h"
#include "engine/cinterface.h"

#include <set>

namespace {

// A member's place in the noisy order when a crossover runs.
uint32_t noisypos(population* p, individual* x)
{
    for (uint32_t i = 0; i < p->popsize; ++i)
        if (p->indis[p->noisyorder[i]] == x)
            return i;
    return ~0u;
}

struct Cross {
    uint32_t p1, p2, c1, c2;
};

// Records crossovers and mutations; a constant cost when flat is set.
struct genindi : testindi {
    individual* newone() override { return new genindi; }
    FITTYPE* costf() override
    {
        FITTYPE* f = toyindi::costf();
        if (flat)
            static_cast<Dfitness*>(f)->value = 10.0;
        // Each evaluation a hair below the last, as sums taken in another
        // order come out: gains far below the cost's rounding error.
        if (drift)
            static_cast<Dfitness*>(f)->value *= 1.0 - 1e-9 * double(++evaluations);
        // Every evaluation a hair above the one exact cost, by a varying amount.
        if (noisy)
            static_cast<Dfitness*>(f)->value *= 1.0 + 1e-7 * double(1 + ++evaluations % 3);
        return f;
    }
    void exactfitness() override
    {
        if (noisy)
            static_cast<Dfitness*>(fitness)->value = 10.0;
    }
    void crossover(individual& p2, individual& c1, individual& c2) override
    {
        crosses.push_back({noisypos(pop, this), noisypos(pop, &p2), noisypos(pop, &c1), noisypos(pop, &c2)});
        toyindi::crossover(p2, c1, c2);
        if (breakaftercross && crosses.size() == 1)
            abortrequested = 1;
    }
    void mutate() override
    {
        mutated.insert(ID);
        testindi::mutate();
    }
    static inline bool flat = false;
    static inline bool drift = false;
    static inline bool noisy = false;
    static inline uint64_t evaluations = 0;
    static inline bool breakaftercross = false;
    static inline std::vector<Cross> crosses;
    static inline std::set<uint32_t> mutated;
};

std::vector<std::string> worklines;
void recordwork(const char* text)
{
    worklines.push_back(text);
}

class Generation : public GaFixture {
protected:
    Generation()
    {
        genindi::flat = false;
        genindi::drift = genindi::noisy = false;
        genindi::evaluations = 0;
        genindi::breakaftercross = false;
        genindi::crosses.clear();
        genindi::mutated.clear();
        worklines.clear();
        previouswork = wrkwrites;
        setworkwritefunc(recordwork);
    }
    ~Generation() override { setworkwritefunc(previouswork); }
    decltype(wrkwrites) previouswork = nullptr;

    void buildgen(unsigned n)
    {
        proto = new genindi;
        pop = new population(*proto, n, 0, 1);
        inst = new testinstance;
        inst->ready = true;
        pop->attachinstance(inst);
    }

    // Loads and initialises the population as a run's start does.
    void start(unsigned n)
    {
        buildgen(n);
        load(false);
        ASSERT_EQ(pop->initpopulation(), initresult::initialised);
    }
};

struct PairCase {
    unsigned size;
    size_t pairs;
};

class CrossoverPairs : public Generation, public ::testing::WithParamInterface<PairCase> {};

TEST_P(CrossoverPairs, TheWorseHalfIsReplacedByChildrenOfTheBetter)
{
    const PairCase c = GetParam();
    start(c.size);
    genindi::crosses.clear();
    pop->onegeneration(0);
    ASSERT_EQ(genindi::crosses.size(), c.pairs);
    const uint32_t budget = c.size / 2;
    for (size_t i = 0; i < c.pairs; ++i) {
        const Cross& x = genindi::crosses[i];
        EXPECT_EQ(x.p1, i);
        EXPECT_LT(x.p2, budget);
        EXPECT_NE(x.p2, i);
        EXPECT_EQ(x.c1, c.size - 1 - 2 * i);
        EXPECT_EQ(x.c2, c.size - 2 - 2 * i);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CrossoverPairs,
                         ::testing::Values(PairCase{3, 0}, PairCase{4, 1}, PairCase{5, 1}, PairCase{16, 4},
                                           PairCase{17, 4}));

TEST_F(Generation, BigJumpsComeAfterTwentyThenFortyStaleGenerations)
{
    genindi::flat = true;
    start(8);
    std::vector<int> jumps;
    for (int g = 1; g <= 100; ++g) {
        worklines.clear();
        pop->onegeneration(0);
        for (const std::string& w : worklines)
            if (w == "** BigJump")
                jumps.push_back(g);
    }
    EXPECT_EQ(jumps, (std::vector<int>{20, 59, 98}));
}

TEST_F(Generation, AnImprovementResetsTheJumpCounter)
{
    start(8);
    pop->jumpcounter = 17;
    pop->jumped = true;
    pop->age = 9;
    // The elite becomes the hidden word: a genuinely new best.
    static_cast<testindi*>(pop->memberat(0))->setword(toyword("a").c_str());
    EXPECT_EQ(pop->onegeneration(0), 1);
    EXPECT_EQ(pop->age, 1u);
    EXPECT_EQ(pop->jumpcounter, 1u);
    EXPECT_FALSE(pop->jumped);
    EXPECT_EQ(best()->cost(), 0u);
    EXPECT_NE(host.log.find(" --> "), std::string::npos);
}

TEST_F(Generation, OverusedParentsAreMutatedExceptTheProtectedElite)
{
    genindi::flat = true;
    CROSS_RATE = 0.0f;
    start(6);
    for (unsigned i = 0; i < 6; ++i)
        member(i)->offspring = 6.0f;
    individual* elite = pop->memberat(0);
    elite->genstamp = pop->generation;
    genindi::mutated.clear();
    pop->onegeneration(0);
    EXPECT_EQ(genindi::mutated.size(), 5u);
    EXPECT_EQ(genindi::mutated.count(elite->ID), 0u);

    // An elite unchanged for more than 20 generations is no longer protected.
    for (unsigned i = 0; i < 6; ++i)
        member(i)->offspring = 6.0f;
    elite = pop->memberat(0);
    elite->genstamp = pop->generation - 21;
    genindi::mutated.clear();
    pop->onegeneration(0);
    EXPECT_EQ(genindi::mutated.size(), 6u);
}

TEST_F(Generation, ABreakDuringCrossoverIsResumedFirst)
{
    genindi::flat = true;
    start(16);
    genindi::breakaftercross = true;
    genindi::crosses.clear();
    const uint32_t gen = pop->generation;
    EXPECT_EQ(pop->optimize(100, 1000000, 0), runend::userbreak);
    EXPECT_NE(host.log.find("User break detected.\n"), std::string::npos);
    EXPECT_EQ(genindi::crosses.size(), 1u);
    EXPECT_EQ(pop->resumephase, jobphase::crossover);
    EXPECT_EQ(pop->generation, gen);
    genindi::breakaftercross = false;
    pop->genstep = 1000000;
    // The next run finishes the three pending crossovers before anything else.
    worklines.clear();
    EXPECT_EQ(pop->optimize(100, pop->stepcounter + 1, 0), runend::maxsteps);
    EXPECT_EQ(genindi::crosses.size(), 4u);
    EXPECT_EQ(pop->generation, gen + 1);
    ASSERT_FALSE(worklines.empty());
    EXPECT_NE(worklines.front(), "** Inv");
}

struct StopCase {
    const char* name;
    unsigned maxage, genstep;
    bool stopnow;
    unsigned char code;
    const char* text;
};

class StopConditions : public Generation, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopConditions, EndTheRunWithTheirCode)
{
    const StopCase c = GetParam();
    genindi::flat = true;
    buildgen(8);
    load(false);
    testindi::stopanswer = c.stopnow;
    host.log.clear();
    EXPECT_EQ(endcode(pop->optimize(c.maxage, c.genstep, 0)), c.code);
    EXPECT_NE(host.log.find(c.text), std::string::npos) << host.log;
    EXPECT_NE(host.log.find("Time elapsed was  "), std::string::npos);
    EXPECT_NE(host.log.find("Prg running since "), std::string::npos);
    if (c.code == 2) {
        EXPECT_EQ(pop->age, c.maxage ? c.maxage : 100u);
    }
    if (c.code == 5) {
        EXPECT_EQ(pop->generation, 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, StopConditions,
    ::testing::Values(StopCase{"age", 30, 1000000, false, 2, "\nMaximum age attained.\n"},
                      StopCase{"agezero", 0, 1000000, false, 2, "Maximum age attained.\n"},
                      StopCase{"step", 100, 5, false, 3, "Generational step attained.\n"},
                      StopCase{"stopfirst", 100, 1, true, 5, "Stop condition attained.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Gains within the cost's rounding error are kept, but only a real gain
// makes the run younger: a drifting cost no longer keeps it going for ever.
TEST_F(Generation, GainsWithinTheRoundingErrorLeaveTheAgeRunning)
{
    genindi::flat = genindi::drift = true;
    buildgen(8);
    load(false);
    host.log.clear();
    EXPECT_EQ(pop->optimize(30, 400, 1), runend::maxage) << "not the maximum age";
    EXPECT_LE(pop->generation, 31u);
    EXPECT_NE(host.log.find("(Gains below 1e-06 of the cost did not count as progress.)\n"), std::string::npos);
}

// Displays and copies evaluate the best (and its copy among the members)
// along their own paths; members are still measured against its one exact
// cost. Here every solution costs the same, so none may take the best's
// place however its sums come out.
TEST_F(Generation, MembersAreMeasuredAgainstTheBestsExactCost)
{
    genindi::flat = genindi::noisy = true;
    start(8);
    const uint32_t first = pop->bestgeneration;
    for (int g = 0; g < 10; ++g) {
        for (individual* m : {pop->bestcopy, pop->memberat(0)}) {
            m->eval(255);
            m->eval();
        }
        pop->onegeneration(1);
        EXPECT_FALSE(pop->bestchanged) << "generation " << pop->generation;
    }
    EXPECT_EQ(pop->bestgeneration, first);
}

TEST_F(Generation, AStopConditionAfterInitialisationIsReportedAtOnce)
{
    buildgen(8);
    load(false);
    testindi::stopanswer = true;
    host.log.clear();
    EXPECT_EQ(pop->optimize(100, 1000000, 0), runend::success);
    const size_t init = host.log.find("Population initialized in ");
    const size_t stop = host.log.find("Stop condition attained.\n");
    ASSERT_NE(init, std::string::npos);
    ASSERT_NE(stop, std::string::npos);
    EXPECT_LT(init, stop);
    EXPECT_EQ(countof(host.log, "Stop condition attained.\n"), 2);
}

// A stop asked for before the members were made ends the run as a user
// break: no generation runs on members never made, and no end is reported
// (the statistics file gets no record).
TEST_F(Generation, AStopBeforeInitialisationRunsNoGeneration)
{
    buildgen(8);
    load(false);
    faststoprequested = 1;
    host.log.clear();
    EXPECT_EQ(pop->optimize(100, 1000000, 0), runend::userbreak);
    faststoprequested = 0;
    EXPECT_EQ(host.log.find("User break detected."), std::string::npos) << host.log;
    EXPECT_EQ(host.log.find("Time elapsed was"), std::string::npos) << host.log;
    EXPECT_FALSE(pop->indis[0]->valid);
}

// A finished run brought back (its best far older than the maximum age) goes
// on with its age counted from the resume, so it ends by itself; the shell is
// told that age so it does not raise the limit past the old one.
TEST_F(Generation, AResumedFinishedRunCountsItsAgeFromTheResume)
{
    start(8);
    pop->age = 2363;
    pop->ignoremaxage = true;
    population* const shown = currentpopulation;
    currentpopulation = pop;
    struct restore {
        population* p;
        ~restore() { currentpopulation = p; }
    } back{shown};
    uint32_t generation = 0, age = 1;
    ASSERT_EQ(getgenandage(&generation, &age), 1);
    EXPECT_EQ(age, 0u);
    const uint32_t before = pop->generation;
    EXPECT_EQ(pop->optimize(30, 5000, 0), runend::maxage) << "not the generation step";
    EXPECT_FALSE(pop->ignoremaxage);
    EXPECT_EQ(pop->age, 30u);
    EXPECT_GE(pop->generation - before, 30u);
    ASSERT_EQ(getgenandage(&generation, &age), 1);
    EXPECT_EQ(age, 30u);
}

TEST_F(Generation, WithoutAnInstanceThereIsNothingToRun)
{
    buildgen(4);
    EXPECT_EQ(pop->optimize(100, 1000000, 0), runend::none);
    EXPECT_EQ(host.log, "Must load an instance.\n");
}

TEST_F(Generation, TheSameSeedGivesTheSameRun)
{
    std::vector<std::string> runs[2];
    for (auto& r : runs) {
        Seed2 = 4242;
        buildgen(12);
        load(false);
        pop->optimize(15, 1000000, 0);
        r = words();
        r.push_back(best()->getword());
        delete pop;
        pop = nullptr;
        inst->cleanit();
        inst = nullptr;
        proto->cleanit();
        proto = nullptr;
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(Generation, ARunFindsTheHiddenWord)
{
    buildgen(32);
    load(false);
    const runend code = pop->optimize(300, 1000000, 0);
    EXPECT_TRUE(code == runend::success || code == runend::maxage);
    EXPECT_LE(best()->cost(), 4u);
    EXPECT_NE(host.log.find(" --> "), std::string::npos);
}

} // namespace
