// Data exchanged in memory with an outside program: blocks of random points
// or of a data file, a block clustered through the engine's C interface,
// and the classification handed back in the block.
#include "clusterfixture.h"
#include "engine/callbacks.h"

#include <cfloat>
#include <cstring>
#include <set>

namespace {

// Lines written through wrkwrites. They are kept at namespace scope because the lambda that
// collects them captures nothing and could not reach a member.
std::vector<std::string> monitor;

class HandOver : public ClusterTest {
protected:
    // The list outlives each test, so it is emptied first; otherwise lines of an earlier test
    // would be counted. The former hook is kept for the destructor to put back.
    HandOver()
    {
        monitor.clear();
        savedwork = wrkwrites;
        wrkwrites = [](const char* t) { monitor.emplace_back(t); };
        setmonitoravailable(1);
    }
    ~HandOver() override
    {
        wrkwrites = savedwork;
        setmonitoravailable(0);
    }
    // A block built here as an outside program would, with malloc.
    static brenchipdatatype* block(const std::vector<std::vector<float>>& genes)
    {
        // Zero-filled, so whatever is not set below, the entries of names among it, stays null.
        auto* b = static_cast<brenchipdatatype*>(calloc(1, sizeof(brenchipdatatype)));
        b->nbrgenes = uint32_t(genes.size());
        // The width is taken from the first gene, so all the rows given must be equally long.
        b->nbrmeasures = genes.empty() ? 0 : uint32_t(genes[0].size());
        // One element more than there are genes leaves a null entry at the end and keeps the
        // request above zero bytes for an empty block.
        b->genedata = static_cast<float**>(calloc(genes.size() + 1, sizeof(float*)));
        b->groupnumbers = static_cast<uint32_t*>(calloc(genes.size() + 1, sizeof(uint32_t)));
        b->orfs = static_cast<char**>(calloc(genes.size() + 1, sizeof(char*)));
        b->names = static_cast<char**>(calloc(genes.size() + 1, sizeof(char*)));
        for (size_t i = 0; i < genes.size(); ++i) {
            b->genedata[i] = static_cast<float*>(malloc(genes[i].size() * sizeof(float)));
            memcpy(b->genedata[i], genes[i].data(), genes[i].size() * sizeof(float));
            b->orfs[i] = strdup(("o" + std::to_string(i)).c_str());
        }
        return b;
    }
    chipinstance& instance() { return inst(); }
    decltype(::wrkwrites) savedwork;
};

TEST_F(HandOver, RandomPointsAreTheSameForTheSameSeed)
{
    boot();
    std::vector<float> first;
    for (int pass = 0; pass < 2; ++pass) {
        // The seed is set again in each pass; the second pass would otherwise go on from where the
        // first left the generator.
        Seed2 = 4711;
        monitor.clear();
        auto* b = static_cast<brenchipdatatype*>(randinstance4ext());
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->nbrgenes, 2500u);
        ASSERT_EQ(b->nbrmeasures, 2u);
        EXPECT_STREQ(b->orfs[7], "ExtObj 7");
        EXPECT_STREQ(b->names[2499], "ExtObj 2499");
        std::vector<float> values;
        for (uint32_t i = 0; i < 2500; ++i)
            values.insert(values.end(), b->genedata[i], b->genedata[i] + 2);
        // The block starts with 500 scattered points, and 25 clusters of 80 follow: 500 + 25 * 80
        // = 2500.
        for (uint32_t i = 0; i < 500; ++i)
            for (int j = 0; j < 2; ++j) {
                EXPECT_GE(b->genedata[i][j], 10.0f);
                EXPECT_LE(b->genedata[i][j], 589.0f);
            }
        // Each cluster's genes lie within its radius of its centre.
        ASSERT_EQ(monitor.size(), 25u);
        for (uint32_t c = 0; c < 25; ++c) {
            unsigned k, r;
            double x0, y0;
            // Each monitor line gives a cluster's number, centre and radius. Four conversions must
            // succeed before the values are used.
            ASSERT_EQ(sscanf(monitor[c].c_str(), "%u: %lg %lg, %u", &k, &x0, &y0, &r), 4);
            // Cluster 24 covers the points 2420 to 2499. The small allowance takes up the rounding
            // of the printed centre and of the float coordinates.
            for (uint32_t i = 500 + 80 * c; i < 580 + 80 * c; ++i)
                EXPECT_LE(std::hypot(b->genedata[i][0] - x0, b->genedata[i][1] - y0), r + 1e-3) << i;
        }
        EXPECT_TRUE(optavailable);
        if (pass == 0)
            first = values;
        else
            EXPECT_EQ(values, first);
        EXPECT_EQ(freedata4ext(b), 1);
    }
    // Null is accepted and reported as a success too.
    EXPECT_EQ(freedata4ext(nullptr), 1);
}

TEST_F(HandOver, BlockBecomesTheDataSet)
{
    boot();
    // The outside program marks a missing value with FLT_MAX; it has to arrive as the engine's own
    // MISSINGVALUE.
    const float M = FLT_MAX;
    // With two measures the values are taken as they are, without normalising; the block of three
    // below is scaled to unit length.
    brenchipdatatype* two = block({{3, 4}, {M, 2}});
    ASSERT_TRUE(instance().extdata2instance(two));
    EXPECT_EQ(NORMALIZEDATA, 0);
    EXPECT_EQ(instance().NBROBJ, 2u);
    EXPECT_STREQ(objdata[0]->name, "o0");
    EXPECT_EQ(objdata[0]->data[0], 3.0f);
    EXPECT_EQ(objdata[0]->squares[1], 16.0f);
    EXPECT_EQ(objdata[1]->origdata[0], MISSINGVALUE);
    EXPECT_EQ(objdata[1]->control[1], 1.0f);
    freebrenchipdata(two);

    // This block is handed over while the first data set is still loaded.
    brenchipdatatype* three = block({{1, 2, 2}, {M, 3, 4}, {0, 0, 0}});
    ASSERT_TRUE(instance().extdata2instance(three));
    EXPECT_EQ(NORMALIZEDATA, 1);
    EXPECT_EQ(nbrmeasures, 3u);
    // The length of (1, 2, 2) is 3, so the last value becomes 2/3.
    EXPECT_FLOAT_EQ(objdata[0]->data[2], 2.0f / 3.0f);
    // The missing value is left out of the length.
    EXPECT_EQ(objdata[1]->data[0], MISSINGVALUE);
    // Only 3 and 4 count: the length is 5, and 3 / 5 = 0.6.
    EXPECT_FLOAT_EQ(objdata[1]->data[1], 0.6f);
    EXPECT_EQ(objdata[1]->count[0], 0u);
    // A profile of length 0 stays as it is rather than dividing by zero.
    EXPECT_EQ(objdata[2]->data[1], 0.0f);
    freebrenchipdata(three);
    freedataset();
}

TEST_F(HandOver, BlocksBeyondTheCapacitiesAreRefused)
{
    boot();
    brenchipdatatype* wide = block({std::vector<float>(512, 1.0f)});
    EXPECT_FALSE(instance().extdata2instance(wide));
    EXPECT_TRUE(asked("message", "512 values per gene"));
    freebrenchipdata(wide);
    brenchipdatatype* many = block({{1, 2}});
    many->nbrgenes = 200001;  // no more is read than the count
    EXPECT_FALSE(instance().extdata2instance(many));
    EXPECT_TRUE(asked("message", "200001 genes"));
    // The true count is put back before the block is freed, so that the release sees the one gene
    // it holds.
    many->nbrgenes = 1;
    freebrenchipdata(many);
    EXPECT_FALSE(instance().extdata2instance(nullptr));
}

TEST_F(HandOver, OutsideProgramGetsItsClassificationBack)
{
    boot("", {"-p6", "-a3", "-r77"});
    // Seed2 fixes the points, while -r77 seeds the run itself.
    Seed2 = 99;
    auto* b = static_cast<brenchipdatatype*>(randinstance4ext());
    ASSERT_NE(b, nullptr);
    host.textanswers = {"25"};  // the number of clusters asked before the run
    EXPECT_NE(Optimize(b, 0), 0) << host.log;
    chipindi& x = best();
    ASSERT_EQ(x.nbrobj, 2500u);
    ASSERT_GT(x.nbrgroups, 1u);
    std::set<uint32_t> numbers;
    for (uint32_t o = 0; o < 2500; ++o) {
        const uint32_t g = x.objgroup[o];
        // An object whose group equals groupslots belongs to no cluster and is handed back as 0.
        // The others get their contiguous index plus 1, so index 0 becomes 1 and cannot be
        // confused with it.
        EXPECT_EQ(b->groupnumbers[o], g == x.groupslots ? 0u : x.grouptab[g].contsidx() + 1) << o;
        numbers.insert(b->groupnumbers[o]);
    }
    // As many distinct numbers as clusters, plus one for the 0 if the phantom holds anything: no
    // two clusters share a number and none is empty.
    EXPECT_EQ(numbers.size(), x.nbrgroups + (x.phantom().grpsize ? 1u : 0u));
    EXPECT_EQ(freedata4ext(b), 1);
}

TEST_F(HandOver, DataFileReadIntoABlock)
{
    boot();
    // The comma inside quotes must stay in the name, and the empty cell must become a missing
    // value.
    const std::string path = writefile("data.csv", "ID,Desc,e1,e2,e3\na,\"first, one\",1,2,3\nb,second,4,,6\n");
    auto* b = static_cast<brenchipdatatype*>(readinstance4ext(path.c_str()));
    ASSERT_NE(b, nullptr) << host.log;
    EXPECT_EQ(b->nbrgenes, 2u);
    EXPECT_STREQ(b->names[0], "first, one");
    EXPECT_EQ(b->genedata[1][1], MISSINGVALUE);
    EXPECT_EQ(freedata4ext(b), 1);
    // A file that cannot be read gives null, so there is no block to free.
    EXPECT_EQ(readinstance4ext((dir / "none.csv").string().c_str()), nullptr);
}

} // namespace
