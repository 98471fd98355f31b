// The comma-separated reader keeps its genes in the gene store: a few large
// blocks instead of a heap block per gene and array, released with the data
// set; a data set the machine cannot hold is refused at opening, saying how
// much memory it would need.
#include "modelfixture.h"
#include "support/marks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kvtest::M;

class GeneStore : public ModelTest {
protected:
    ~GeneStore() override
    {
        genestorememorylimit = 0;
        freedataset();
    }
    char read(const std::string& text)
    {
        return chip.readcsvdata(writefile("data.csv", text).c_str(), nullptr, 0);
    }
    testchip chip;
};

TEST_F(GeneStore, GenesLieInTheStoreAndShareTheirConstantRows)
{
    ASSERT_EQ(read("ID,Desc,a,b,c,d\ng1,one,1,2,3,4\ng2,two,4,,2,1\ng3,three,5,6,7,9\n"), 1) << host.log;
    ASSERT_EQ(chip.NBROBJ, 3u);
    const genexptype* g1 = objdata[0];
    const genexptype* g2 = objdata[1];
    for (const genexptype* g : {g1, g2, static_cast<const genexptype*>(objdata[2])}) {
        EXPECT_TRUE(ingenestore(g));
        for (const void* part : {static_cast<const void*>(g->name), static_cast<const void*>(g->description),
                                 static_cast<const void*>(g->origdata), static_cast<const void*>(g->data),
                                 static_cast<const void*>(g->pcadata),
                                 static_cast<const void*>(g->count), static_cast<const void*>(g->control)})
            EXPECT_TRUE(ingenestore(part));
        // No row of squares is kept: they are computed when asked for.
        EXPECT_EQ(g->squares, nullptr);
        // Rows start on whole 64-byte lines.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(g->data) % 64, 0u);
    }
    EXPECT_STREQ(g2->name, "g2");
    EXPECT_STREQ(g2->description, "two");
    EXPECT_EQ(g2->origdata[1], M);
    EXPECT_EQ(g2->data[1], M);
    // A complete gene shares the row of ones; a gene with a missing value has its own.
    EXPECT_EQ(g1->count, genestoreallones());
    EXPECT_NE(g2->count, genestoreallones());
    EXPECT_EQ(g2->count[0], 1u);
    EXPECT_EQ(g2->count[1], 0u);
    EXPECT_EQ(g1->control, g2->control);
    EXPECT_EQ(g1->control[3], 1.0f);

    // The next data set replaces the store; nothing of the old one is left.
    ASSERT_EQ(read("ID,Desc,a,b,c\nh1,x,1,2,3\nh2,y,3,1,2\n"), 1) << host.log;
    EXPECT_STREQ(objdata[0]->name, "h1");
    EXPECT_EQ(objdata[2], nullptr);
    freedataset();
    EXPECT_FALSE(ingenestore(objdata ? objdata[0] : nullptr));
}

// Without any transformation (the Euclidean distance's defaults) the working
// values are the values as read and share their row; any transformation gives
// them a row of their own.
TEST_F(GeneStore, UntransformedWorkingValuesShareTheRowAsRead)
{
    const struct {
        const char* params;
        bool shared;
    } cases[] = {{"PARdisttype Euclidean distance\n", true},
                 {"PARdisttype Euclidean distance\nPARlogfirst Yes\n", false},
                 {"PARdisttype Correlation (standard)\n", false}};
    for (const auto& c : cases) {
        params(c.params);
        ASSERT_EQ(read("ID,Desc,a,b,c\ng1,one,1,2,4\ng2,two,3,,5\n"), 1) << host.log;
        for (uint32_t o = 0; o < 2; ++o) {
            const genexptype* g = objdata[o];
            EXPECT_EQ(g->data == g->origdata, c.shared) << c.params;
            EXPECT_NE(g->pcadata, g->data);
            EXPECT_NE(g->pcadata, g->origdata);
            EXPECT_TRUE(ingenestore(g->pcadata));
        }
        EXPECT_EQ(objdata[1]->origdata[1], M);
        EXPECT_EQ(objdata[1]->data[1], M);
        EXPECT_EQ(genesquare(objdata[1], 1), 0.0f);
        if (c.shared) {
            EXPECT_EQ(objdata[0]->data[2], 4.0f);
            EXPECT_EQ(genesquare(objdata[0], 2), 16.0f);
            EXPECT_EQ(genesquare(objdata[1], 2), 25.0f);
        } else {
            EXPECT_NE(objdata[0]->data[2], 4.0f);
            EXPECT_EQ(objdata[0]->origdata[2], 4.0f) << "the values as read stay";
        }
        freedataset();
    }
}

TEST_F(GeneStore, ASetTheMachineCannotHoldIsRefusedWithTheMemoryItNeeds)
{
    genestorememorylimit = 4096;
    EXPECT_EQ(read("ID,Desc,a,b,c\ng1,x,1,2,3\ng2,y,3,1,2\n"), 0);
    EXPECT_NE(host.lastmessage.find("Not enough memory for this data set"), std::string::npos) << host.lastmessage;
    EXPECT_NE(host.lastmessage.find(" MB"), std::string::npos);
    EXPECT_EQ(objdata[0], nullptr);
    EXPECT_TRUE(chip.readfailureshown) << "the memory message is not followed by \"Invalid data format.\"";
}

TEST_F(GeneStore, TheLargestDataSetIsRead)
{
    std::string text = "ID,Desc,a,b,c\n";
    text.reserve(size_t(MAXOBJDATA) * 24);
    for (uint32_t i = 0; i <= MAXOBJDATA; ++i)
        text += "g" + std::to_string(i) + ",," + std::to_string(i % 7 + 1) + "," + std::to_string(i % 5 + 10) + ",3\n";
    ASSERT_EQ(read(text), 1);
    EXPECT_EQ(chip.NBROBJ, MAXOBJDATA);
    EXPECT_NE(host.log.find("Data beyond 200000-th item ignored.\n"), std::string::npos);
    EXPECT_STREQ(objdata[MAXOBJDATA - 1]->name, "g199999");
}

} // namespace
