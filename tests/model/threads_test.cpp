// The work inside a job is shared over threads, and a seeded run must not
// depend on it: one thread, and all of them with every loop cut into tiny
// parts, give the same clusterings bit for bit, under both criteria.
#include "clusterfixture.h"
#include "engine/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct runcase {
    const char* name;
    bool sample;            // the bundled sample, else generated data with missing values
    const char* parameters; // parameter file lines
    uint32_t clusters;
};

void PrintTo(const runcase& c, std::ostream* os)
{
    *os << c.name;
}

// What a run leaves: the best solution's file, its cost bits and every
// member's cost bits.
struct runresult {
    std::string solution;
    std::vector<uint64_t> costs;
};

class SharedWork : public ClusterTest, public ::testing::WithParamInterface<runcase> {
protected:
    ~SharedWork() override
    {
        setworkthreads(0);
        workgrainlimit = 0;
    }

    runresult run(const char* threads, size_t grainlimit)
    {
        const runcase& c = GetParam();
        const std::string data = c.sample
                                     ? (std::filesystem::path(KV_SOURCE_DIR) / "data" / "golub-leukemia.csv").string()
                                     : writefile("data.csv", clustereddata(700, 9, 6, 11, 0.8, 0.05));
        resetengine();
        Seed2 = 57615761u;
        loadpath(data, c.clusters, c.parameters, {"-p4", "-a2", "-r4242", threads});
        workgrainlimit = grainlimit;
        runresult r;
        if (HasFatalFailure())
            return r;
        pop()->initpopulation();
        for (int g = 0; g < 2; ++g)
            pop()->onegeneration(1);
        workgrainlimit = 0;
        const std::string path = (dir / (std::string("sol") + threads + ".txt")).string();
        FILE* f = fopen(path.c_str(), "w");
        EXPECT_NE(f, nullptr);
        if (f) {
            pop()->bestcopy->savesolution(f);
            fclose(f);
        }
        r.solution = slurp(path);
        for (uint32_t i = 0; i < pop()->popsize; ++i) {
            uint64_t bits;
            const double v = static_cast<Dfitness*>(pop()->indis[i]->fitness)->value;
            memcpy(&bits, &v, sizeof bits);
            r.costs.push_back(bits);
        }
        ga_cleanup();
        deleteapplication();
        freedataset();
        return r;
    }
};

TEST_P(SharedWork, OneThreadAndAllThreadsAgree)
{
    const runresult one = run("-t10", 0);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(workthreads(), 1u);
    const runresult all = run("-t80", 7);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(workthreads(), 8u);
    ASSERT_FALSE(one.solution.empty());
    EXPECT_EQ(all.solution, one.solution);
    EXPECT_EQ(all.costs, one.costs);
}

// Helpers that are told to stop before they first run (the count changed
// again at once, or the program ends) stop all the same: joining them must
// not hang.
TEST(WorkThreads, ChangingTheCountAtOnceNeverHangs)
{
    for (unsigned i = 0; i < 300; ++i) {
        setworkthreads(2 + i % 3);
        std::atomic<size_t> sum{0};
        parallelparts(6, 1, [&](size_t begin, size_t end, size_t) {
            for (size_t k = begin; k < end; ++k)
                sum += k;
        });
        ASSERT_EQ(sum.load(), 15u) << i;
    }
    setworkthreads(0);
}

INSTANTIATE_TEST_SUITE_P(
    Criteria, SharedWork,
    ::testing::Values(runcase{"SampleClosest", true, "", 6},
                      runcase{"SampleFastMixture", true,
                              "PARdisttype Euclidean distance\nPARgrptype Gaussian mixture\nPARgmixfast Yes\n", 5},
                      runcase{"GeneratedClosestEuclidean", false, "PARdisttype Euclidean distance\n", 6},
                      runcase{"GeneratedMixture", false, "PARgrptype Gaussian mixture\n", 4}),
    [](const ::testing::TestParamInfo<runcase>& info) { return std::string(info.param.name); });

} // namespace
