// The work inside a job is shared over threads, and a seeded run must not
// depend on it: one thread, two, and all of them with every loop cut into
// tiny parts, give the same clusterings bit for bit, under both criteria.
#include "clusterfixture.h"
#include "engine/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

enum class source { sample, bladder, generated };

struct runcase {
    const char* name;
    source data;            // generated: data with missing values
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
        const std::string data =
            c.data == source::sample    ? (std::filesystem::path(KV_SOURCE_DIR) / "data" / "golub-leukemia.csv").string()
            : c.data == source::bladder ? bladder()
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

    static std::string bladder()
    {
        return (std::filesystem::path(KV_SOURCE_DIR) / ".." / "shared" / "data" / "bladder-batch.csv").string();
    }
};

TEST_P(SharedWork, OneTwoAndAllThreadsAgree)
{
    if (GetParam().data == source::bladder && !std::filesystem::exists(bladder()))
        GTEST_SKIP() << "no " << bladder();
    const runresult one = run("-t10", 0);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(workthreads(), 1u);
    ASSERT_FALSE(one.solution.empty());
    // Eight threads whatever the machine has, then every usable core.
    for (const auto& [threads, count, grain] : {std::tuple{"-t20", 2u, size_t(0)}, std::tuple{"-t80", 8u, size_t(7)},
                                                 std::tuple{"-t1", 0u, size_t(0)}}) {
        const runresult other = run(threads, grain);
        ASSERT_FALSE(HasFatalFailure());
        if (count) {
            EXPECT_EQ(workthreads(), count);
        }
        EXPECT_EQ(other.solution, one.solution) << threads;
        EXPECT_EQ(other.costs, one.costs) << threads;
    }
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
    ::testing::Values(runcase{"SampleClosest", source::sample, "", 6},
                      runcase{"BladderClosest", source::bladder, "", 10},
                      runcase{"SampleFastMixture", source::sample,
                              "PARdisttype Euclidean distance\nPARgrptype Gaussian mixture\nPARgmixfast Yes\n", 5},
                      runcase{"GeneratedClosestEuclidean", source::generated, "PARdisttype Euclidean distance\n", 6},
                      runcase{"GeneratedMixture", source::generated, "PARgrptype Gaussian mixture\n", 4}),
    [](const ::testing::TestParamInfo<runcase>& info) { return std::string(info.param.name); });

} // namespace
