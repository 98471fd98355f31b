// The clustering instance's writers: its snapshot record of the data set and
// the "Save Data Menu" exports.
#include "clusterfixture.h"
#include "model/instance/chipinstance.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

class Snapshot : public ClusterTest {
protected:
    std::string saved(int choice)
    {
        const std::string path = (dir / ("export" + std::to_string(choice))).string();
        host.menuanswers = {choice};
        EXPECT_TRUE(inst().saveinstance(path.c_str(), pop()));
        return slurp(path);
    }
};

const char data[] = "ID,Description,e1,e2,e3\ng1,first,1,,3\ng2,second,4,5,6\ng3,third,7,8,2\n";
const char snapshotvalues[] = "PARdisttype Euclidean distance\n";

TEST_F(Snapshot, RecordRoundTrips)
{
    load(data, 2);
    ASSERT_NE(objdata[0]->control, nullptr);
    instavgdist = 0.5f, instmindist = 0.25f, instmaxdist = 0.75f;
    const std::string path = (dir / "snap").string();
    int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_TRUE(inst().savetodisk(fd));
    close(fd);
    std::vector<std::vector<float>> working, controls;
    for (uint32_t o = 0; o < 3; ++o) {
        working.emplace_back(objdata[o]->data, objdata[o]->data + 3);
        controls.emplace_back(objdata[o]->control, objdata[o]->control + 3);
    }
    const float orig = objdata[2]->origdata[2];

    // Read back by an instance of its own, the run's gone.
    ga_cleanup();
    deleteapplication();
    chipinstance back;
    instavgdist = 0.0f;
    fd = open(path.c_str(), O_RDONLY);
    ASSERT_TRUE(back.loadfmdisk(fd, nullptr));
    close(fd);
    ASSERT_EQ(back.NBROBJ, 3u);
    EXPECT_EQ(nbrmeasures, 3u);
    EXPECT_EQ(instavgdist, 0.5f);
    EXPECT_TRUE(logged("Average distance is 0.5. Extreme normalized distances are 0.25 and 0.75.\n"));
    EXPECT_STREQ(objdata[1]->name, "g2");
    EXPECT_STREQ(objdata[2]->description, "third");
    EXPECT_EQ(objdata[2]->origdata[2], orig);
    for (uint32_t o = 0; o < 3; ++o) {
        EXPECT_EQ(std::vector<float>(objdata[o]->data, objdata[o]->data + 3), working[o]);
        EXPECT_EQ(std::vector<float>(objdata[o]->control, objdata[o]->control + 3), controls[o]);
    }
    // Squares and counts come from the working values.
    EXPECT_EQ(objdata[0]->count[1], 0u);
    EXPECT_EQ(objdata[0]->squares[1], 0.0f);
    EXPECT_EQ(objdata[1]->squares[0], working[1][0] * working[1][0]);
    EXPECT_EQ(NORMALIZEDATA, mean1norm);

    // A damaged record is refused: the file ends inside a gene.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 5);
    fd = open(path.c_str(), O_RDONLY);
    EXPECT_FALSE(back.loadfmdisk(fd, nullptr));
    close(fd);
    EXPECT_TRUE(logged("*** Error : The snapshot ends in gene 2.\n"));
}

TEST_F(Snapshot, TwoMeasuresAreNeverNormalised)
{
    load("ID,D,a,b\ng1,x,1,2\ng2,y,3,5\n", 2);
    const std::string path = (dir / "snap").string();
    int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_TRUE(inst().savetodisk(fd));
    close(fd);
    mean1norm = 1;
    fd = open(path.c_str(), O_RDONLY);
    ASSERT_TRUE(inst().loadfmdisk(fd, nullptr));
    close(fd);
    EXPECT_EQ(NORMALIZEDATA, 0);
}

TEST_F(Snapshot, ExportsOfTheData)
{
    load(data, 2, snapshotvalues);
    const std::string all = saved(0);
    EXPECT_EQ(all, "ORF,Description,\"e1\",\"e2\",\"e3\"\n"
                        "\"g1\",\"first\",1.000000000,,3.000000000\n"
                        "\"g2\",\"second\",4.000000000,5.000000000,6.000000000\n"
                        "\"g3\",\"third\",7.000000000,8.000000000,2.000000000\n");
    EXPECT_EQ(saved(1), "g1\tfirst\t1.0000\t\t3.0000\ng2\tsecond\t4.0000\t5.0000\t6.0000\ng3\tthird\t7.0000\t8.0000\t2.0000\n");
    // The raw choices write the values as read (here edited in a copy of
    // their own: untransformed working values share the row as read).
    float* edited = static_cast<float*>(malloc(3 * sizeof(float)));
    ASSERT_NE(edited, nullptr);
    memcpy(edited, objdata[0]->origdata, 3 * sizeof(float));
    edited[0] = 11.0f;
    objdata[0]->origdata = edited;
    EXPECT_EQ(saved(3).rfind("g1\tfirst\t11.0000\t\t3.0000\n", 0), 0u);
    releasegenepart(objdata[0]->origdata);
    objdata[0]->origdata = nullptr;
    // Without values as read, the working values.
    EXPECT_EQ(saved(2), all);
    EXPECT_TRUE(logged("Data saved in "));
}

// Data of concentrations: each row below 0.1 keeps the digits its file
// promises (nine in the CSV, four in the TXT) of every value.
TEST_F(Snapshot, ExportsOfTinyValuesKeepTheirDigits)
{
    load("ID,Description,e1,e2,e3\ng1,first,1.234e-7,,-3e-7\ng2,second,3.2e-5,1e-23,0.05\n", 2, snapshotvalues);
    EXPECT_EQ(saved(0), "ORF,Description,\"e1\",\"e2\",\"e3\"\n"
                        "\"g1\",\"first\",0.0000001234,,-0.000000300000011\n"
                        "\"g2\",\"second\",0.0000319999999,0.00000000000000000000001,0.0500000007\n");
    EXPECT_EQ(saved(1), "g1\tfirst\t0.0000001234\t\t-0.0000003\ng2\tsecond\t0.000032\t0.00000000000000000000001\t0.0500\n");
}

TEST_F(Snapshot, GroupAveragesAndTheQuitChoice)
{
    load(data, 2, snapshotvalues);
    // An empty best solution: the header only.
    EXPECT_EQ(saved(4), "Kestrivale Cluster,Cluster size,\"e1\",\"e2\",\"e3\"\n");
    place(best(), {{2}, {0, 1}});
    EXPECT_EQ(saved(4), "Kestrivale Cluster,Cluster size,\"e1\",\"e2\",\"e3\"\n" +
                            kv_format("%u,2,2.5,5,4.5\n", best().groupat(1).grpnumber));
    // Quit writes nothing.
    const std::string path = (dir / "quit").string();
    host.menuanswers = {5};
    EXPECT_TRUE(inst().saveinstance(path.c_str(), pop()));
    EXPECT_FALSE(std::filesystem::exists(path));
    // A folder that does not exist.
    const std::string bad = (dir / "none" / "x.csv").string();
    host.menuanswers = {0};
    EXPECT_FALSE(inst().saveinstance(bad.c_str(), pop()));
    EXPECT_TRUE(asked("message", "Can't open " + bad + " for writing."));
}

} // namespace
