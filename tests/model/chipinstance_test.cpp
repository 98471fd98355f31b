// The clustering instance: reading through the engine, its small
// operations, the file-name tests and the per-thread buffers.
#include "model/stubprefs.h"
#include "clusterfixture.h"
#include "model/distance/g2obuff.h"

#include <cstring>
#include <filesystem>
#include <utility>

namespace {

class Instance : public ClusterTest {};

TEST_F(Instance, EngineReadsADataFileWithItsSwitches)
{
    const std::string prm = writefile("mine.prm", "PARnbrgroups 7\n");
    load(clustereddata(30, 4, 3, 1), 0, "", {"-f" + prm, "-sstats.csv", "-p8"});
    EXPECT_TRUE(logged("Parameters in " + prm)) << host.log;
    EXPECT_TRUE(logged("30 gene expression data read in.\n"));
    EXPECT_EQ(inst().NBROBJ, 30u);
    EXPECT_EQ(inst().objcount(), 30u);
    EXPECT_EQ(inst().stampsize, 4u * 30 + 8);
    // "-f" named the parameter file and "-s" kept the editor away.
    EXPECT_FALSE(asked("params"));
    EXPECT_EQ(instwrkdata[5], objdata[5]->data);
    ASSERT_NE(globalmean, nullptr);
    // Prepared and reset: every gene unassigned, every record empty.
    chipindi& x = member(0);
    EXPECT_EQ(x.wrkdata, instwrkdata);
    EXPECT_EQ(x.nbrgroups, 0u);
    EXPECT_EQ(x.phantom().grpsize, 30u);
    EXPECT_EQ(x.outgid[3].grp, NOCLUSTER);
    EXPECT_EQ(x.outgid[3].dist, double(MISSINGVALUE));
}

TEST_F(Instance, ReadFailureIsReported)
{
    load(clustereddata(10, 3, 2, 1), 2);
    const std::string bad = writefile("bad.csv", "only one cell\n");
    EXPECT_EQ(readinstance(bad.c_str()), 0);
    EXPECT_TRUE(asked("message", "Invalid data format."));

    // A reason already given is not followed by a vaguer one.
    host.asked.clear();
    EXPECT_EQ(readinstance((dir / "none.csv").string().c_str()), 0);
    EXPECT_TRUE(asked("message", "Can't open "));
    EXPECT_FALSE(asked("message", "Invalid data format."));
}

// A data file with the copy an in-place rewrite stopped midway left beside
// it may be cut short: it is not read, and the message names the copy.
TEST_F(Instance, AFileWhoseRewriteWasStoppedIsNotRead)
{
    load(clustereddata(10, 3, 2, 1), 2);
    const std::string text = clustereddata(12, 3, 2, 2);
    const std::string data = writefile("cut.csv", text);
    const std::string side = writefile("cut.csv.kv-rewrite-Ab12Cd", text + text);
    host.asked.clear();
    EXPECT_EQ(readinstance(data.c_str()), 0);
    EXPECT_TRUE(asked("message", data + " may be cut short: a rewrite of it was stopped, and " + side +
                                     " holds its former text.")) << host.log;
    EXPECT_EQ(inst().NBROBJ, 10u);  // the loaded data stay
    // Once the copy is dealt with, the file reads again.
    std::filesystem::remove(side);
    EXPECT_NE(readinstance(data.c_str()), 0);
}

// Cancel or Back in the run parameters ends the opening without a word.
TEST_F(Instance, ACancelledRunParameterEditorOpensNothingAndSaysNothing)
{
    for (const char answer : {0, 2}) {
        boot("", {"-p8", "-a20"});
        host.asked.clear();
        host.editparamsresult = answer;
        const std::string data = writefile("good.csv", clustereddata(10, 3, 2, 1));
        EXPECT_EQ(readinstance(data.c_str()), 0) << int(answer);
        EXPECT_TRUE(asked("params")) << int(answer);
        EXPECT_FALSE(asked("message")) << int(answer);
        EXPECT_EQ(objdata[0], nullptr) << int(answer);
    }
}

TEST_F(Instance, GroupLimits)
{
    load(clustereddata(3, 3, 1, 1), 0);
    EXPECT_EQ(inst().fixednbrgroups(), 3u);
    EXPECT_EQ(inst().maxnbrgroups(), 0u);
    inst().NBROBJ = 100000;
    EXPECT_EQ(inst().fixednbrgroups(), 255u);
    inst().NBROBJ = 3;
    inst().pendingnbrgroups = 9;
    EXPECT_EQ(inst().maxnbrgroups(), 9u);
    inst().pendingnbrgroups = -1;
    EXPECT_EQ(std::string(inst().runtitle()), inst().runtitlebuf);
}

TEST_F(Instance, SmallOperations)
{
    chipinstance c;
    EXPECT_EQ(c.runtool(1), 0);
    EXPECT_TRUE(host.asked.empty());
    host.yesnoanswers = {0};
    EXPECT_EQ(c.runtool(0), 0);
    EXPECT_TRUE(asked("yesno", "Paste GeneSpring columns from Clipboard?"));
    EXPECT_TRUE(c.onattachinstance(nullptr));
    EXPECT_FALSE(c.servermustreoptimize(0, nullptr));
    instance* clone = c.newone();
    EXPECT_EQ(clone->size, sizeof(chipinstance));
    clone->cleanit();
}

TEST_F(Instance, PreferencesAreSavedOnlyWhenGenesWereRead)
{
    PreferencesScope prefs(nullptr);
    const int& saves = prefs.stub.saves;
    BHapplication app;
    thisapplication = &app;
    {
        chipinstance empty;
    }
    EXPECT_EQ(saves, 0);
    {
        chipinstance full;
        full.NBROBJ = 4;
    }
    EXPECT_EQ(saves, 1);
    thisapplication = nullptr;
}

struct NameCase {
    const char* name;
    unsigned char ksg, ksp, kss;
};

class FileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNames, Extension)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(isksgname(c.name), c.ksg) << c.name;
    EXPECT_EQ(iskspname(c.name), c.ksp) << c.name;
    EXPECT_EQ(iskssname(c.name), c.kss) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Instance, FileNames,
                         ::testing::Values(NameCase{"run.ksg", 1, 0, 0}, NameCase{"RUN.KSG", 1, 0, 0},
                                           NameCase{"a.KsP", 0, 1, 0}, NameCase{"x.kss", 0, 0, 1},
                                           NameCase{".ksg", 0, 0, 0}, NameCase{"a_ksg", 0, 0, 0},
                                           NameCase{"data.csv", 0, 0, 0}, NameCase{nullptr, 0, 0, 0}));

TEST_F(Instance, PlainFileForgetsTheReferenceOptimum)
{
    load(clustereddata(10, 3, 2, 1), 2);
    optavailable = 1;
    const std::string path = writefile("again.csv", clustereddata(12, 3, 2, 2));
    ASSERT_NE(readinstance(path.c_str()), 0);
    EXPECT_EQ(optavailable, 0);
    EXPECT_EQ(inst().NBROBJ, 12u);
}

// The table of genes cannot be made: that is short memory, said as such
// and noted, not a data file of the wrong format.
TEST_F(Instance, AGeneTableThatCannotBeMadeIsShortMemoryNotABadFile)
{
    boot();
    const std::string path = writefile("data.csv", clustereddata(10, 3, 2, 1));
    genexptype** kept = std::exchange(objdata, nullptr);
    kv_memoryranout = false;
    kv_failalloc_countdown = 1;
    const auto read = readinstance(path.c_str());
    kv_failalloc_countdown = 0;
    freedataset();
    kv_free(objdata);
    objdata = kept;
    EXPECT_EQ(read, 0);
    EXPECT_TRUE(asked("message", "Can't allocate objdata.")) << host.log;
    EXPECT_FALSE(asked("message", "Invalid data format."));
    EXPECT_TRUE(kv_memoryranout);
    kv_memoryranout = false;
}

class ThreadBuffers : public ClusterTest {};

// Short memory while the population is rebuilt for another number of
// clusters: whichever member's tables fail, the rebuild says so and is
// refused, and the failure is noted as memory running out.
TEST_F(ThreadBuffers, ARebuildShortOfMemoryIsRefused)
{
    load(clustereddata(30, 3, 3, 1), 3);
    bool refused = false;
    for (long step = 1; step < 200; ++step) {
        SCOPED_TRACE(step);
        kv_memoryranout = false;
        uint32_t n = 4;
        kv_failalloc_countdown = step;
        const bool rebuilt = pop()->createnewpop(&n, 1, 0);
        const bool failedhere = kv_failalloc_countdown == 0;
        kv_failalloc_countdown = 0;
        if (!failedhere)
            break;
        EXPECT_FALSE(rebuilt);
        EXPECT_TRUE(kv_memoryranout);
        refused = true;
    }
    EXPECT_TRUE(refused);
    kv_memoryranout = false;
}

TEST_F(ThreadBuffers, AFailedAllocationNamesTheBufferAndReleasesLater)
{
    load(clustereddata(50, 3, 2, 1), 2);
    threaddatatype* base = nullptr;
    ASSERT_TRUE(inst().newthreaddata(&base));
    // The grouping arrays take 9 blocks; the 11th is objbuff2.
    kv_failalloc_countdown = 11;
    EXPECT_FALSE(inst().allocthreaddata(base));
    EXPECT_TRUE(asked("message", "Cannot allocate objbuff2.")) << host.log;
    inst().freethreaddata(base);
    inst().deletethreaddata(base);
}

} // namespace
