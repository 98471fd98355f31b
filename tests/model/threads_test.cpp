// The work inside a job is shared over threads, and a seeded run must not
// depend on it: one thread, two, and all of them with every loop cut into
// tiny parts, give the same clusterings bit for bit, under both criteria.
#include "clusterfixture.h"
#include "engine/parallel.h"
#include "engine/sidejobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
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

// What a run leaves, and how many jobs run side by side were run again.
struct runoutcome : runresult {
    uint32_t evaluations = 0;
    uint32_t generation = 0;
    uint32_t runagain = 0;
    uint32_t foreignrecords = 0;
    // The copies for jobs side by side sized once the data were loaded
    // (counted and seen), and at the end.
    uint32_t copiesatload = 0, unsizedatload = 0, copiesmade = 0, batchcopies = 0;
    // The individuals left unsized with the population, those unsized after
    // the load (and the rebuild) and at the end, the slots whose scratch
    // individuals were sized and the slots' records.
    uint32_t spare = 0, spareatload = 0, spareatend = 0, slotsmade = 0, records = 0;
    uint32_t extraperslot = 0;
};

// The individuals from the first left unsized with the population on that are not sized.
uint32_t unsizedspares(const population& p)
{
    uint32_t n = 0;
    for (uint32_t i = p.sizedwithpop(); i < p.popsize + p.nbrextraindis; ++i)
        n += static_cast<const groupoide*>(p.indis[i])->nbrobj == 0;
    return n;
}

class SeededRuns : public ClusterTest {
protected:
    ~SeededRuns() override
    {
        setworkthreads(0);
        workgrainlimit = 0;
        setsidejobstart(nullptr);
        sidejobobjects = 8192;
    }

    runoutcome runon(const std::string& data, uint32_t clusters, const char* parameters,
                     const std::vector<std::string>& args, int generations, size_t grainlimit,
                     bool rebuild = false)
    {
        resetengine();
        Seed2 = 57615761u;
        loadpath(data, clusters, parameters, args);
        workgrainlimit = grainlimit;
        runoutcome r;
        if (HasFatalFailure())
            return r;
        // As a run for another number of clusters does.
        if (rebuild) {
            EXPECT_TRUE(pop()->createnewpop(&clusters, 1, 0));
        }
        r.spare = pop()->popsize + pop()->nbrextraindis - pop()->sizedwithpop();
        r.spareatload = unsizedspares(*pop());
        r.copiesatload = pop()->copiesmade;
        for (uint32_t i = 0; i < pop()->batchcopies; ++i)
            r.unsizedatload += static_cast<groupoide*>(pop()->indis[pop()->copybase + i])->nbrobj == 0;
        pop()->initpopulation();
        for (int g = 0; g < generations; ++g)
            pop()->onegeneration(1);
        workgrainlimit = 0;
        const std::string path = (dir / (std::string("sol") + args.back() + ".txt")).string();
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
        r.evaluations = pop()->nbrevals;
        r.generation = pop()->generation;
        r.runagain = pop()->jobsrunagain;
        r.foreignrecords = pop()->foreignrecords;
        r.copiesmade = pop()->copiesmade;
        r.batchcopies = pop()->batchcopies;
        r.spareatend = unsizedspares(*pop());
        r.slotsmade = pop()->slotsmade;
        r.records = pop()->nbrslavethreaddata;
        r.extraperslot = pop()->extraperthread;
        ga_cleanup();
        deleteapplication();
        freedataset();
        return r;
    }
};

class SharedWork : public SeededRuns, public ::testing::WithParamInterface<runcase> {
protected:
    runresult run(const char* threads, size_t grainlimit)
    {
        const runcase& c = GetParam();
        const std::string data =
            c.data == source::sample    ? (std::filesystem::path(KV_SOURCE_DIR) / "data" / "golub-leukemia.csv").string()
            : c.data == source::bladder ? bladder()
                                        : writefile("data.csv", clustereddata(700, 9, 6, 11, 0.8, 0.05));
        return runon(data, c.clusters, c.parameters, {"-p4", "-a2", "-r4242", threads}, 2, grainlimit);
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

// A generation's jobs run side by side, and a duplicate test in one of them
// sees the population as one job after another would: the jobs before it
// done, the later ones not begun. Few genes in tight clusters give many
// duplicates, so some jobs call new a solution that an earlier job's result
// turns out to equal, and run again; the run stays the one-thread run.
TEST_F(SeededRuns, JobsSideBySideGiveTheOneByOneRun)
{
    const std::string data = writefile("tight.csv", clustereddata(48, 4, 3, 5, 0.15));
    // The first job of each phase starts late, so the others meet it
    // unfinished however the machine schedules them.
    struct FirstLate : SideJobStart {
        void starting(uint32_t job) override
        {
            if (job == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } late;
    setsidejobstart(&late);
    const struct {
        const char* name;
        const char* parameters;
    } criteria[] = {
        {"closest", "PARdisttype Euclidean distance\n"},
        {"mixture", "PARdisttype Euclidean distance\nPARgrptype Gaussian mixture\nPARgmixfast Yes\n"},
        // Its starting k-means takes the arc cosine while other jobs do not.
        {"mixture (1 - r) / 2",
         "PARdisttype Correlation (standard)\nPARarccos No\nPARgrptype Gaussian mixture\nPARgmixfast Yes\n"}};
    uint32_t runagain = 0;
    for (const auto& c : criteria) {
        const runoutcome one = runon(data, 3, c.parameters, {"-p16", "-a100", "-r4242", "-t10"}, 25, 0);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_FALSE(one.solution.empty());
        EXPECT_EQ(one.runagain, 0u) << c.name;
        for (const char* threads : {"-t20", "-t80"}) {
            const runoutcome many = runon(data, 3, c.parameters, {"-p16", "-a100", "-r4242", threads}, 25, 0);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(many.solution, one.solution) << c.name << threads;
            EXPECT_EQ(many.costs, one.costs) << c.name << threads;
            EXPECT_EQ(many.evaluations, one.evaluations) << c.name << threads;
            EXPECT_EQ(many.generation, one.generation) << c.name << threads;
            // A duplicate test that evaluates the best copy or a member
            // does so on its own job's record, never on one another job
            // may hold, whatever the timing.
            EXPECT_EQ(many.foreignrecords, 0u) << c.name << threads;
            // The copies are sized when a phase first takes them, not with
            // the population.
            EXPECT_EQ(many.copiesatload, 0u) << c.name << threads;
            EXPECT_EQ(many.unsizedatload, many.batchcopies) << c.name << threads;
            EXPECT_GT(many.copiesmade, 0u) << c.name << threads;
            EXPECT_LE(many.copiesmade, many.batchcopies) << c.name << threads;
            runagain += many.runagain;
        }
    }
    // The fixture must reach the case it is made for.
    EXPECT_GT(runagain, 0u);
}

// Only the members and the master's scratch individuals are sized with the
// population, after the load and after a rebuild for another number of
// clusters alike; a slot's scratch individuals and the copies are sized by
// the first phase that takes them. Above the bound on objects the jobs run
// one by one and nothing of the kind is made. The run is the same.
TEST_F(SeededRuns, OnlyWhatAPhaseTakesIsSized)
{
    const std::string data = writefile("tight.csv", clustereddata(48, 4, 3, 5, 0.15));
    const struct {
        const char* threads;
        uint32_t objects;
        bool rebuild, side;
    } cases[] = {{"-t10", 8192, true, false},
                 {"-t80", 8192, false, true},
                 {"-t80", 8192, true, true},
                 {"-t80", 47, true, false}};
    // Each run against the first of its kind (rebuilt or not).
    runoutcome first[2];
    for (const auto& c : cases) {
        sidejobobjects = c.objects;
        const std::string name = std::string(c.threads) + (c.rebuild ? " rebuilt" : "") + " bound " +
                                 std::to_string(c.objects);
        const runoutcome r = runon(data, 3, "PARdisttype Euclidean distance\n", {"-p16", "-a100", "-r4242", c.threads},
                                   6, 0, c.rebuild);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_GT(r.spare, 0u) << name;
        EXPECT_EQ(r.spareatload, r.spare) << name;
        if (c.side) {
            EXPECT_GT(r.copiesmade, 0u) << name;
            EXPECT_GT(r.slotsmade, 1u) << name;
            EXPECT_EQ(r.slotsmade, r.records) << name;
            // Exactly the copies and the used slots' scratch individuals.
            EXPECT_EQ(r.spare - r.spareatend, r.copiesmade + r.slotsmade * r.extraperslot) << name;
        } else {
            EXPECT_EQ(r.spareatend, r.spare) << name;
            EXPECT_EQ(r.records, 0u) << name;
        }
        runoutcome& one = first[c.rebuild];
        if (one.solution.empty())
            one = r;
        EXPECT_EQ(r.solution, one.solution) << name;
        EXPECT_EQ(r.costs, one.costs) << name;
        EXPECT_EQ(r.evaluations, one.evaluations) << name;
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
