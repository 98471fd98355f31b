// The toy grouping problem run by the engine's bootstrap and generation loop,
// as "kestrivale-engine --random" runs it.
#include "engine/application.h"
#include "engine/ks3main.h"
#include "engine/kvalloc.h"
#include "engine/population.h"
#include "engine/prototypes.h"
#include "engine/runflags.h"
#include "engine/rvrandom.h"
#include "engine/toygrouping.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

class ToyGrouping : public ::testing::Test {
protected:
    ~ToyGrouping() override { teardown(); }

    // One run from a fresh start; answers the log without the lines that
    // carry times.
    std::string run(const char* seed, unsigned maxage)
    {
        teardown();
        Seed2 = 57615761u;
        populationsizetouse = 0;
        threadconfiggiven = 0;
        threadconfigtouse = 0;
        doinitthepop = 1;
        abortrequested = faststoprequested = Fastabortrequested = 0;
        kv_failalloc_countdown = 0;
        host.log.clear();
        std::string age = "-a" + std::to_string(maxage);
        char* argv[] = {const_cast<char*>("kestrivale"), const_cast<char*>("-p16"), age.data(), const_cast<char*>(seed)};
        EXPECT_EQ(macrvga_main(4, argv), 0);
        EXPECT_NE(currentpopulation->poprandinstance(), 0);
        currentpopulation->optimize(currentpopulation->maxage, 1000000, 0);
        std::istringstream lines(host.log);
        std::string kept, line;
        while (std::getline(lines, line))
            if (line.find("initialized in") == std::string::npos && line.find("Time elapsed") == std::string::npos &&
                line.find("Prg running") == std::string::npos)
                kept += line + "\n";
        return kept;
    }

    void teardown()
    {
        delete currentpopulation;
        currentpopulation = nullptr;
        if (currentinstance)
            currentinstance->cleanit();
        currentinstance = nullptr;
        if (currentbestindi)
            currentbestindi->cleanit();
        currentbestindi = nullptr;
        if (fitproto)
            fitproto->cleanit();
        fitproto = nullptr;
        deletethisapplication();
    }

    ScopedTestHost host;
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
    // The best is at least as good as the grouping the numbers came from,
    // or the run went to its maximum age.
    const double best = static_cast<toygroupindi*>(pop.bestcopy)->cost();
    EXPECT_TRUE(best <= inst->hiddencost + 1e-6 || pop.age >= 25) << best << " " << inst->hiddencost;
}

} // namespace
