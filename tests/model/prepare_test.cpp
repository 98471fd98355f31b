// Instance preparation: unique gene names, the log of a preparation, scales
// and sizes.
#include "engine/callbacks.h"
#include "preparefixture.h"

namespace {

// Only the last gene of a name keeps it bare, and the suffixes count up from there towards the
// front: of the three As in the second case, the third stays A, the second becomes A_Dup1 and the
// first A_Dup2. Upper and lower case make different names, so a and A both stay.
TEST_F(Preparation, DuplicateNamesGetSuffixesEarlierGenesFirst)
{
    struct Case {
        std::vector<std::string> in, out;
    };
    const Case cases[] = {
        {{"A", "B", "A"}, {"A_Dup1", "B", "A"}},
        {{"A", "B", "A", "A"}, {"A_Dup2", "B", "A_Dup1", "A"}},
        {{"a", "A", "b"}, {"a", "A", "b"}},
        // A suffixed name that is taken already counts on.
        {{"A", "A_Dup1", "A"}, {"A_Dup2", "A_Dup1", "A"}},
    };
    for (const Case& c : cases) {
        // Set again for each case, with more yes answers than a case has genes to rename (two at
        // most).
        host.yesnoanswers = {1, 1, 1};
        load(named(c.in), 2);
        EXPECT_EQ(names(), c.out);
        ga_cleanup();
        deleteapplication();
    }
}

TEST_F(Preparation, DuplicateReportsStopAtTheFirstNo)
{
    host.yesnoanswers = {0};
    load(named({"A", "A", "A", "B", "B"}), 2);
    // The answer no ends only the questions; the three As are still renamed after it.
    EXPECT_EQ(names(), (std::vector<std::string>{"A_Dup2", "A_Dup1", "A", "B_Dup1", "B"}));
    size_t questions = 0;
    for (const auto& a : host.asked)
        questions += a.kind == "yesno" && a.text.find("Found occurrence") != std::string::npos;
    EXPECT_EQ(questions, 1u);
    EXPECT_TRUE(asked("yesno", "Found occurrence nr. 2 of\n'B',\nappending '_Dup1'.\n\nContinue reporting duplicates?"));
    // The count sits on the gene that kept the bare name and tells how many others were renamed:
    // one B, two As.
    EXPECT_EQ(objdata[4]->dupcount, 1u);
    EXPECT_EQ(objdata[2]->dupcount, 2u);
    EXPECT_TRUE(logged("Checking for duplicate ORF names...\n"));
    EXPECT_TRUE(logged("done.              \n"));
}

TEST_F(Preparation, TheLogOfAPreparationInOrder)
{
    load(clustereddata(30, 4, 3, 1), 3);
    EXPECT_TRUE(inorder(host.log, {"Run random seed 4242.\n", "Reading up to ", "Preparing the data...",
                                   "Checking for duplicate ORF names...\n", "Computing PCA\n", "Covar matrix [",
                                   "PCA computed [", "Number of Clusters", "30 items.\n",
                                   "No N/A value in the data.\n", "Extreme original data are ", "Data ready.\n"}));
    EXPECT_EQ(inst().runseed, 4242u);
    EXPECT_EQ(pop()->runseed, 4242);
    // The principal axes were computed during this load, as the log lines above show.
    EXPECT_EQ(inst().showpca, 1);
    // A reload does not log the extremes again.
    inst().prepareinstance(pop(), 2);
    EXPECT_EQ(count("Extreme original data are "), 1u);
    EXPECT_EQ(count("Data ready.\n"), 2u);
}

TEST_F(Preparation, MissingValuesAndTheirLine)
{
    // The empty cell of g1 is the missing value.
    load("ID,D,a,b,c\ng1,x,1,,3\ng2,y,4,5,6\ng3,z,7,8,2\n", 2);
    EXPECT_TRUE(logged("N/A value(s) present in the data.\n"));
    EXPECT_EQ(nounknownvalues, 0);
    // A single gene: no duplicate check and no extremes line.
    ga_cleanup();
    deleteapplication();
    // Without this the lines of the first load would still be found and the two checks for absent
    // lines would fail.
    host.log.clear();
    load("ID,D,a,b,c\ng1,x,1,2,3\n", 1);
    EXPECT_FALSE(logged("Checking for duplicate"));
    EXPECT_FALSE(logged("Extreme original data"));
    EXPECT_TRUE(logged("No N/A value in the data.\n"));
}

TEST_F(Preparation, ScalesOfTheViews)
{
    load("ID,D,a,b,c\ng1,x,-2,0,1\ng2,y,4,1,3\ng3,z,0,2,-1\n", 2, rawvalues);
    EXPECT_EQ(inst().datamin, -2.0f);
    EXPECT_EQ(inst().datamax, 4.0f);
    // The range from -2 to 4 is spread over 580 pixels. With the offset below, -2 lands on pixel
    // 10 and 4 on pixel 590.
    EXPECT_EQ(inst().datascalex, 580.0f / 6.0f);
    EXPECT_EQ(inst().dataoffsetx, 10.0f + 2.0f * (580.0f / 6.0f));
    EXPECT_EQ(inst().heatmaxvalue, 13.0f);
    // The largest value, 4, is raised by five percent before the inverse is taken: 1 / 4.2, about
    // 0.238.
    EXPECT_EQ(inst().maxvalue, 1.0f / (4.0f + 0.05f * 4.0f));
    EXPECT_EQ(inst().locmaxvalue, inst().maxvalue);
    EXPECT_TRUE(logged("Extreme original data are -2 and 4.\n"));
    // The principal-axis coordinates map onto the same pixels.
    EXPECT_EQ(inst().pcaoffsetx + inst().pcamin * inst().pcascalex, 10.0f);
    // The upper end gets a tolerance because the float product and sum may round.
    EXPECT_NEAR(inst().pcaoffsetx + inst().pcamax * inst().pcascalex, 590.0f, 1e-3);
}

TEST_F(Preparation, SizesFollowTheData)
{
    struct Case {
        uint32_t genes, measures;
        int32_t width, height;
        unsigned char drawall;
        int16_t selectz;
    };
    // The pairs 399/400 and 2999/3000 stand on both sides of a limit: the height drops from 3 to 2
    // at 400 genes, and drawing all genes ends at 3000. The width shrinks with the number of
    // measures instead, and selectz is 1 only for the case with two measures.
    const Case cases[] = {{399, 4, 10, 3, 1, 2}, {400, 2, 10, 2, 1, 1}, {1200, 12, 4, 1, 1, 2},
                          {2999, 5, 7, 1, 1, 2}, {3000, 3, 10, 1, 0, 2}};
    for (const Case& c : cases) {
        // Names the gene count in a failure message, since all cases share the same checks.
        SCOPED_TRACE(c.genes);
        load(clustereddata(c.genes, c.measures, 2, 3), 2);
        EXPECT_EQ(GENEGRWID, c.width);
        EXPECT_EQ(GENEGRHEI, c.height);
        EXPECT_EQ(inst().drawallgenes, c.drawall);
        EXPECT_EQ(inst().selectz, c.selectz);
        ga_cleanup();
        deleteapplication();
    }
}

} // namespace
