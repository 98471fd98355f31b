// A stop at any moment while the population is made or in the first
// generation: the run ends with a whole population (every member and the
// best copy a clustering of every gene, with the cost it holds, and the end
// of the run reported with its records) or before the population is whole,
// having reported nothing. The stop is requested at each poll in turn.
// Likewise short memory at each allocation in turn.
#include "engine/cinterface.h"
#include "engine/kvalloc.h"
#include "engine/runflags.h"
#include "mixturefixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Each case's moments are shared among processes of their own, so that
// none runs long on a loaded machine: part p (from 1) of kParts takes the
// moments p, p + kParts, p + 2 kParts and so on.
constexpr int kParts = 4;

template <class Case>
std::vector<Case> inparts(const std::vector<Case>& cases)
{
    std::vector<Case> parts;
    for (const Case& c : cases)
        for (int p = 1; p <= kParts; ++p) {
            Case part = c;
            part.name = c.name + "_" + std::to_string(p) + "of" + std::to_string(kParts);
            part.part = p;
            parts.push_back(part);
        }
    return parts;
}

struct StopCase {
    std::string name;
    bool mixture;
    const char* threads;  // "-t10": one after another; "-t0": side by side on every core
    int part = 1;
};

class StopAnywhere : public Mixture, public ::testing::WithParamInterface<StopCase> {
protected:
    StopAnywhere() { setstoppolls(&polls); }
    ~StopAnywhere() override { setstoppolls(nullptr); }

    // Requests a stop at the poll that brings the count to 0, as an interrupt
    // does: once, whichever job polls, as the count stops at 0.
    struct Countdown : StopPolls {
        std::atomic<long> left{0};
        void polled() override
        {
            long n = left.load(std::memory_order_relaxed);
            while (n > 0)
                if (left.compare_exchange_weak(n, n - 1)) {
                    if (n == 1)
                        abortrequest();
                    return;
                }
        }
    } polls;

    uintmax_t sizeof_(const std::string& path) const
    {
        std::error_code ec;
        const uintmax_t n = std::filesystem::file_size(path, ec);
        return ec ? 0 : n;
    }

    // Every gene is in one of the clusters, and the cost is that of the clustering.
    void expectwhole(chipindi& x, const char* what) const
    {
        SCOPED_TRACE(what);
        uint32_t genes = 0;
        for (uint32_t p = 0; p < x.nbrgroups; ++p)
            genes += x.groupat(p).grpsize;
        if (!GetParam().mixture) {
            EXPECT_EQ(genes, x.nbrobj);
            EXPECT_EQ(x.nbrgroups, 3u);
        }
        const double held = static_cast<Dfitness*>(x.fitness)->value;
        x.eval(255);
        const double cost = static_cast<Dfitness*>(x.eval())->value;
        EXPECT_NEAR(held, cost, 1e-6 * (1.0 + std::abs(cost)));
    }
};

TEST_P(StopAnywhere, LeavesAWholeAnswerOrNone)
{
    const std::string data = writefile("data.csv", clustereddata(12, 4, 3, 5));
    const std::string stats = (dir / "stats.csv").string(), weighted = (dir / "weighted.csv").string();
    const std::string parameters = GetParam().mixture ? gaussparams(EUCLID) : "";
    uint32_t whole = 0, none = 0;
    long k = GetParam().part;
    for (; k < 200000; k += kParts) {
        SCOPED_TRACE(k);
        resetengine();
        host.log.clear();
        loadpath(data, 3, parameters, {"-p4", "-a5", "-r4242", GetParam().threads, "-s" + stats, "-w" + weighted});
        // The making of the population and one generation.
        pop()->genstep = 1;
        const uintmax_t statsbefore = sizeof_(stats), weightedbefore = sizeof_(weighted);
        host.textanswers = {"3"};
        polls.left = k;
        ga_optimize();
        const bool stopped = polls.left == 0;
        polls.left = 0;
        if (!stopped)
            break;
        population& p = *pop();
        bool made = p.state >= 2 && p.bestcopy->valid;
        for (uint32_t i = 0; i < p.popsize; ++i)
            made = made && p.indis[i]->valid;
        // The records are written with a whole population, and only then.
        EXPECT_EQ(sizeof_(stats) > statsbefore, made) << host.log;
        EXPECT_EQ(sizeof_(weighted) > weightedbefore, made);
        if (made) {
            ++whole;
            expectwhole(best(), "the best copy");
            for (uint32_t i = 0; i < p.popsize; ++i)
                expectwhole(member(i), ("member " + std::to_string(i)).c_str());
        } else {
            ++none;
        }
        if (HasFailure())
            break;
        abortrequested = faststoprequested = 0;
        ga_cleanup();
        deleteapplication();
        freedataset();
    }
    EXPECT_LT(k, 200000);
    EXPECT_GT(whole, 0u);
    EXPECT_GT(none, 0u);
}

INSTANTIATE_TEST_SUITE_P(Criteria, StopAnywhere,
                         ::testing::ValuesIn(inparts<StopCase>({{"distance", false, "-t10"}, {"mixture", true, "-t10"},
                                                                {"distance_every_core", false, "-t0"}})),
                         [](const auto& info) { return info.param.name; });

// Short memory at any one allocation from the read to the end of a short
// run, under each criterion: the step that met it fails or the run goes on,
// the failure is noted as memory running out (the command line then says
// "out of memory"), and no table half made is ever used.
struct ShortMemoryCase {
    std::string name;
    bool mixture;
    long allocations;  // at least: every table of the read and the run, per gene ones included
    int part = 1;
};

class ShortMemory : public Mixture, public ::testing::WithParamInterface<ShortMemoryCase> {};

TEST_P(ShortMemory, AtAnyAllocationOfAReadAndARunUsesNothingHalfMade)
{
    const std::string data = clustereddata(30, 3, 3, 1);
    long step = GetParam().part;
    for (; step < 5000; step += kParts) {
        SCOPED_TRACE(step);
        resetengine();
        boot(GetParam().mixture ? gaussparams(EUCLID) : "", {"-p2", "-a1", "-r4242"});
        const std::string path = writefile("data.csv", data);
        kv_memoryranout = false;
        kv_failalloc_countdown = step;
        if (readinstance(path.c_str()) != 0) {
            host.textanswers = {"3"};
            ga_optimize();
        }
        const bool failedhere = kv_failalloc_countdown == 0;
        kv_failalloc_countdown = 0;
        ga_cleanup();
        deleteapplication();
        freedataset();
        if (!failedhere)
            break;
        EXPECT_TRUE(kv_memoryranout);
    }
    // Every allocation was met once, the master's thread buffers among them.
    EXPECT_GT(step, GetParam().allocations);
    EXPECT_LT(step, 5000);
    kv_memoryranout = false;
}

INSTANTIATE_TEST_SUITE_P(Criteria, ShortMemory,
                         ::testing::ValuesIn(inparts<ShortMemoryCase>({{"distance", false, 30}, {"mixture", true, 30}})),
                         [](const auto& info) { return info.param.name; });

} // namespace
