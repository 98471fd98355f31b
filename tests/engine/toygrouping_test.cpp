// The toy grouping problem run by the engine's bootstrap and generation loop,
// as "kestrivale-engine --random" runs it.
#include "runsupport.h"

#include "engine/callbacks.h"
#include "engine/toygrouping.h"

#include <sstream>
#include <string>

namespace {

class ToyGrouping : public RunFixture {
protected:
    // One run through the bootstrap and the C interface, as the command
    // line makes it; answers the log without the lines that carry times.
    std::string run(const char* seed, unsigned maxage)
    {
        ga_cleanup();
        reset();
        host.log.clear();
        boot({"-p16", "-a" + std::to_string(maxage), seed});
        EXPECT_NE(randinstance(), 0);
        EXPECT_NE(ga_optimize(), 0);
        std::istringstream lines(host.log);
        std::string kept, line;
        while (std::getline(lines, line))
            if (line.find("initialized in") == std::string::npos && line.find("Time elapsed") == std::string::npos &&
                line.find("Prg running") == std::string::npos)
                kept += line + "\n";
        return kept;
    }
};

TEST_F(ToyGrouping, TheEngineRunsItReproducibly)
{
    const std::string first = run("-r4242", 40);
    EXPECT_NE(first.find("All 60 objects are unique.\n"), std::string::npos);
    EXPECT_TRUE(first.find("Stop condition attained.\n") != std::string::npos ||
                first.find("Maximum age attained.\n") != std::string::npos)
        << first;
    EXPECT_EQ(run("-r4242", 40), first);
    EXPECT_NE(run("-r77", 40), first);
}

TEST_F(ToyGrouping, EveryMemberKeepsItsStatisticsThroughARun)
{
    run("-r5", 25);
    ASSERT_NE(dynamic_cast<toygroupindi*>(currentbestindi), nullptr);
    population& pop = *currentpopulation;
    const auto* inst = static_cast<toygroupinstance*>(pop.inst);
    for (uint32_t i = 0; i < pop.popsize; ++i) {
        auto* m = static_cast<toygroupindi*>(pop.indis[i]);
        const char* why = nullptr;
        ASSERT_TRUE(m->checkgroups(&why)) << why;
        EXPECT_EQ(m->phantom().grpsize, 0u);
        EXPECT_LE(m->nbrgroups, TOYGROUPS);
        for (uint32_t p = 0; p < m->nbrgroups; ++p) {
            auto* info = static_cast<toygroupinfo*>(m->conttab[p].info);
            const uint32_t count = info->count;
            const int64_t sum = info->sum, sumsq = info->sumsq;
            info->recompute();
            EXPECT_EQ(info->count, count);
            EXPECT_EQ(info->sum, sum);
            EXPECT_EQ(info->sumsq, sumsq);
        }
        EXPECT_GE(m->cost(), 0.0);
    }
    // The status line of a graph window.
    static std::string status;
    const auto previous = grwinstatus;
    setgrstatusfunc([](const char* text) { status = text; });
    pop.bestcopy->graphstatusdisplay(0);
    char expected[96];
    snprintf(expected, sizeof expected, "Gen %ld. Age %u. %7lu evals. %u groups.", long(pop.generation), pop.age,
             (unsigned long)pop.nbrevals, static_cast<groupoide*>(pop.bestcopy)->nbrgroups);
    EXPECT_EQ(status, expected);
    pop.bestcopy->graphstatusdisplay(3);
    EXPECT_EQ(status, "Gen " + std::to_string(pop.generation) + ". Individual 3. " +
                          std::to_string(static_cast<groupoide*>(pop.bestcopy)->nbrgroups) + " groups.");
    setgrstatusfunc(previous);
    // The best is at least as good as the grouping the numbers came from,
    // or the run went to its maximum age.
    const double best = static_cast<toygroupindi*>(pop.bestcopy)->cost();
    EXPECT_TRUE(best <= inst->hiddencost + 1e-6 || pop.age >= 25) << best << " " << inst->hiddencost;
}

} // namespace

namespace {

class ToyPrototypes : public RunFixture {};

TEST_F(ToyPrototypes, TheToySolutionsComeWithTheToyStatistics)
{
    setengineprototypes(engineprototypes());
    boot({"-p4"});
    EXPECT_NE(dynamic_cast<toygroupindi*>(currentbestindi), nullptr);
    EXPECT_NE(dynamic_cast<toygroupinstance*>(currentinstance), nullptr);
    EXPECT_NE(dynamic_cast<toygroupinfo*>(ginfoproto), nullptr);
    // A problem's own solutions get only the statistics it names.
    ga_cleanup();
    engineprototypes own;
    own.newindividual = [] { return static_cast<individual*>(new groupoide); };
    setengineprototypes(own);
    boot({"-p4"});
    EXPECT_EQ(ginfoproto, nullptr);
}

} // namespace
