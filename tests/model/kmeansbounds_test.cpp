// The assignment passes settle most genes from bounds on kept cache lines
// instead of full lines: every choice, tie, pass and mean must stay the one
// the full lines give, whatever the distance and however awkward the data.
#include "clusterfixture.h"
#include "engine/callbacks.h"
#include "engine/report.h"
#include "model/distance/distance.h"
#include "model/distance/g2obuff.h"

#include <cstring>
#include <ostream>
#include <sstream>

namespace {

struct boundcase {
    const char* name;
    const char* parameters;
    std::string (*data)();
    uint32_t clusters;
    bool linear = false;  // the correlation distance taken as (1 - r) / 2
    bool fewer = false;   // the bounds must spare distances
};

void PrintTo(const boundcase& c, std::ostream* os)
{
    *os << c.name;
}

// Clusters that overlap, so that many genes lie near a boundary.
std::string overlapping()
{
    return clustereddata(900, 12, 7, 5, 2.5);
}

// Every gene three times over, and genes halfway between two others:
// equal distances everywhere, decided by the list order alone.
std::string ties()
{
    std::istringstream in(clustereddata(150, 6, 4, 9, 1.0));
    std::string line, text;
    std::getline(in, line);
    text = line + "\n";
    std::vector<std::vector<double>> rows;
    int n = 0;
    while (std::getline(in, line)) {
        const size_t cut = line.find(',', line.find(',') + 1);
        std::vector<double> v;
        std::istringstream cells(line.substr(cut + 1));
        for (std::string cell; std::getline(cells, cell, ',');)
            v.push_back(atof(cell.c_str()));
        rows.push_back(v);
        for (int copy = 0; copy < 3; ++copy)
            text += "t" + std::to_string(n++) + ",d" + line.substr(cut) + "\n";
    }
    for (size_t i = 0; i + 1 < rows.size(); i += 2) {
        text += "h" + std::to_string(n++) + ",d";
        char cell[32];
        for (size_t j = 0; j < rows[i].size(); ++j) {
            snprintf(cell, sizeof cell, ",%.5f", (rows[i][j] + rows[i + 1][j]) / 2.0);
            text += cell;
        }
        text += "\n";
    }
    return text;
}

// A few flat profiles (nothing to correlate) and a few far larger than the
// rest, among ordinary ones.
std::string awkward()
{
    std::istringstream in(clustereddata(400, 8, 5, 17, 0.8));
    std::string line, text;
    std::getline(in, line);
    text = line + "\n";
    for (int n = 0; std::getline(in, line); ++n) {
        if (n % 97 == 3)
            line = "f" + std::to_string(n) + ",d,2,2,2,2,2,2,2,2";
        else if (n % 131 == 5)
            line = "b" + std::to_string(n) + ",d,3e18,-2e18,1e18,4e18,0,1e18,-3e18,2e18";
        text += line + "\n";
    }
    return text;
}

std::string missing()
{
    return clustereddata(500, 9, 5, 23, 1.2, 0.05);
}

// Cells blanked in a tenth of the genes only; with `wholemeasure`, every
// gene of one centre also misses one measure, so that its cluster's mean
// misses it too.
std::string sparsegaps(bool wholemeasure)
{
    std::istringstream in(clustereddata(800, 10, 5, 41, 1.0));
    std::string line, text;
    std::getline(in, line);
    text = line + "\n";
    for (int n = 0; std::getline(in, line); ++n) {
        std::vector<std::string> cells;
        std::istringstream s(line);
        for (std::string cell; std::getline(s, cell, ',');)
            cells.push_back(cell);
        if (n % 10 == 7)
            cells[2 + n % 10] = cells[2 + (n / 10) % 10] = "";
        if (wholemeasure && n % 5 == 0)
            cells[4].clear();
        for (size_t i = 0; i < cells.size(); ++i)
            text += (i ? "," : "") + cells[i];
        text += "\n";
    }
    return text;
}
std::string sparse()
{
    return sparsegaps(false);
}
std::string gappymean()
{
    return sparsegaps(true);
}

// What a series of operations leaves: the partition, the means' bytes and
// the cost's bits after each, and the work monitor's lines (the k-means
// iteration counts among them).
struct trace {
    std::vector<std::vector<uint32_t>> partitions;
    std::vector<std::vector<uint8_t>> means;
    std::vector<uint64_t> costs;
    std::vector<std::string> work;
    uint32_t distances = 0;
};

std::vector<std::string>* worklog = nullptr;

class Bounds : public ClusterTest, public ::testing::WithParamInterface<boundcase> {
protected:
    Bounds()
    {
        saved = wrkwrites;
        wrkwrites = [](const char* t) {
            if (worklog)
                worklog->emplace_back(t);
        };
        setmonitoravailable(1);
    }
    ~Bounds() override
    {
        wrkwrites = saved;
        worklog = nullptr;
        setmonitoravailable(0);
        chipindi::boundedsearch = true;
    }

    void record(trace& t, chipindi& x)
    {
        t.partitions.push_back(labels(x));
        std::vector<uint8_t> bytes;
        for (uint32_t p = 0; p < x.nbrgroups; ++p) {
            const auto* m = reinterpret_cast<const uint8_t*>(x.infoat(p).mean.mean);
            bytes.insert(bytes.end(), m, m + nbrmeasures * sizeof(float));
        }
        t.means.push_back(bytes);
        const double c = cost(x);
        uint64_t bits;
        memcpy(&bits, &c, sizeof bits);
        t.costs.push_back(bits);
    }

    trace run(bool bounded)
    {
        const boundcase& c = GetParam();
        resetengine();
        chipindi::boundedsearch = bounded;
        trace t;
        worklog = &t.work;
        load(c.data(), c.clusters, c.parameters);
        if (HasFatalFailure())
            return t;
        if (c.linear)
            arccospearson = 0;
        chipindi& x = initialised();
        record(t, x);
        for (uint32_t seed = 7; seed < 13; ++seed) {
            ThreadSeedArray[0] = seed;
            x.mutate();
            record(t, x);
        }
        x.mildmutate();
        record(t, x);
        x.fluctmutate(20, 4, 1, 0);
        record(t, x);
        chipindi& donor = initialised(1);
        pop()->bindtomaster(&x);
        x.acquirethreaddata();
        x.postcross(&donor, nullptr);
        record(t, x);
        t.distances = nbrgetdist.load();
        worklog = nullptr;
        arccospearson = 1;
        ga_cleanup();
        deleteapplication();
        freedataset();
        return t;
    }

    decltype(::wrkwrites) saved;
};

TEST_P(Bounds, SameClusteringsAsFullLines)
{
    const trace plain = run(false);
    ASSERT_FALSE(HasFatalFailure());
    const trace bounded = run(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(plain.partitions.empty());
    ASSERT_EQ(bounded.partitions.size(), plain.partitions.size());
    for (size_t i = 0; i < plain.partitions.size(); ++i) {
        EXPECT_EQ(bounded.partitions[i], plain.partitions[i]) << "after operation " << i;
        EXPECT_EQ(bounded.means[i], plain.means[i]) << "after operation " << i;
        EXPECT_EQ(bounded.costs[i], plain.costs[i]) << "after operation " << i;
    }
    EXPECT_EQ(bounded.work, plain.work);
    if (GetParam().fewer) {
        EXPECT_LT(bounded.distances, plain.distances);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Data, Bounds,
    ::testing::Values(boundcase{"EuclideanOverlapping", "PARdisttype Euclidean distance\n", overlapping, 9},
                      boundcase{"PearsonOverlapping", "", overlapping, 9},
                      boundcase{"StandardCorrelation", "PARdisttype Correlation (standard)\n", overlapping, 6},
                      boundcase{"PearsonWithoutArcCos", "", overlapping, 6, true},
                      boundcase{"EuclideanTies", "PARdisttype Euclidean distance\n", ties, 5},
                      boundcase{"PearsonTies", "", ties, 5},
                      boundcase{"EuclideanAwkward", "PARdisttype Euclidean distance\n", awkward, 6},
                      boundcase{"PearsonAwkward", "", awkward, 6},
                      boundcase{"EuclideanMissing", "PARdisttype Euclidean distance\n", missing, 5},
                      boundcase{"EuclideanSparseGaps", "PARdisttype Euclidean distance\n", sparse, 5, false, true},
                      boundcase{"PearsonSparseGaps", "", sparse, 5, false, true},
                      boundcase{"StandardCorrelationSparseGaps", "PARdisttype Correlation (standard)\n", sparse, 5,
                                false, true},
                      boundcase{"EuclideanGappyMean", "PARdisttype Euclidean distance\n", gappymean, 5}),
    [](const ::testing::TestParamInfo<boundcase>& info) { return std::string(info.param.name); });

// ---- The kept lines -------------------------------------------------------------------

class KeptLines : public ClusterTest {
protected:
    void SetUp() override
    {
        load(clustereddata(300, 6, 4, 31, 0.5), 4, "PARdisttype Euclidean distance\n");
        x = &initialised();
        x->acquirethreaddata();
        g2o = x->g2obuff;
        ASSERT_NE(g2o, nullptr);
        ASSERT_GT(g2o->refslots, 0u);
    }
    uint32_t number(uint32_t pos) const { return x->groupat(pos).grpnumber; }
    chipindi* x = nullptr;
    G2Obuff* g2o = nullptr;
};

// A line given back and asked for again for the same mean comes from the
// kept copy: the same values, none computed.
TEST_F(KeptLines, SameMeanNeedsNoDistances)
{
    const uint32_t g = number(0);
    const float* line = g2o->CG2Oniceline(g, x, 0);
    ASSERT_NE(line, nullptr);
    const std::vector<float> before(line, line + x->nbrobj);
    g2o->CG2Oinvalidall();
    const uint32_t counted = nbrgetdist.load();
    const float* again = g2o->CG2Oniceline(g, x, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(nbrgetdist.load(), counted);
    EXPECT_EQ(std::vector<float>(again, again + x->nbrobj), before);
}

// Copies made under other profiles or another distance are never used.
TEST_F(KeptLines, DroppedWhenWhatTheyDependOnChanges)
{
    const uint32_t g = number(0);
    g2o->CG2Oniceline(g, x, 0);
    const float* mean = x->infoof(g).mean.mean;
    const uint64_t key = G2Obuff::keyof(x);
    ASSERT_TRUE(g2o->refsusable(key));
    EXPECT_GE(g2o->reffind(mean), 0);
    ++workdataversion;
    EXPECT_NE(G2Obuff::keyof(x), key);
    ASSERT_TRUE(g2o->refsusable(G2Obuff::keyof(x)));
    EXPECT_LT(g2o->reffind(mean), 0);

    g2o->CG2Oinvalidall();
    g2o->CG2Oniceline(g, x, 0);
    const uint32_t genes[] = {3};
    g2o->CG2Oinvalidobjs(genes, 1);
    ASSERT_TRUE(g2o->refsusable(G2Obuff::keyof(x)));
    EXPECT_LT(g2o->reffind(mean), 0);
}

// Within a round, the slots in use are never taken for another mean.
TEST_F(KeptLines, SlotsInUseAreKept)
{
    ASSERT_TRUE(g2o->refsusable(G2Obuff::keyof(x)));
    std::vector<std::vector<float>> means(g2o->refactive + 1, std::vector<float>(nbrmeasures));
    for (size_t i = 0; i < means.size(); ++i)
        means[i][0] = float(i);
    g2o->refround();
    for (uint32_t i = 0; i < g2o->refactive; ++i)
        EXPECT_GE(g2o->refclaim(means[i].data()), 0) << i;
    EXPECT_LT(g2o->refclaim(means.back().data()), 0);
    g2o->refendround();
    const int32_t slot = g2o->refclaim(means.back().data());
    ASSERT_GE(slot, 0);
    // The least recently used mean gave way.
    EXPECT_LT(g2o->reffind(means[0].data()), 0);
    EXPECT_EQ(g2o->reffind(means.back().data()), slot);
}

} // namespace
