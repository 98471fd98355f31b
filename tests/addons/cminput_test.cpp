// The class-marking sections of the input file, on a class-marking window
// of twelve genes over three classes of four samples.
#include "addons/inputfile.h"
#include "engine/bhstring.h"
#include "engine/individual.h"
#include "model/distance/chipindi.h"
#include "modelfixture.h"
#include "pagefixture.h"

namespace {

// Checks the text FillInputStream makes for the class-marking keywords with the master tab or a
// result tab selected. SetUp puts two markers in the window and points the global currentbestindi
// at the fixture's own chipindi. Each test then picks a tab with ChangeTab, which must come before
// fill(), and compares whole text, ordered fragments or line counts. TearDown restores the global.
class CMInput : public Page {
protected:
    void SetUp() override
    {
        openstandard();
        // The -1 entries are unused class slots. Gene 5 marks classes 1 and 2 and is the row later
        // expected to read Yes under Negative.
        setmarkers({{0, {0, -1, -1, -1}, false}, {5, {1, 2, -1, -1}, true}});
        saved = currentbestindi;
        best.nbrobj = genes;
        currentbestindi = &best;
    }
    void TearDown() override { currentbestindi = saved; }
    std::string fill(const char* keywords)
    {
        BHString text;
        EXPECT_EQ(FillInputStream(keywords, &text), 0);
        // getText() can be null, and a std::string must not be built from a null pointer.
        return text.getText() ? text.getText() : "";
    }
    static constexpr const char* kTabs = "CMSELECTEDTAB+CMSELECTATTRIBUTES+CMSELTABMARKERS+CMSELTABPARAMETERS+CMSELTABVALUES+";
    chipindi best;
    individual* saved = nullptr;
};

TEST_F(CMInput, TheMasterSelected)
{
    maincontrol->ChangeTab(0);
    const std::string none = "No Result Tab selected...\n";
    EXPECT_EQ(fill(kTabs), "<SELECTED TAB NAME>\nMaster\n</SELECTED TAB NAME>\n<SELECTED TAB ATTRIBUTES>\n" + none +
                               "</SELECTED TAB ATTRIBUTES>\n<SELECTED TAB MARKERS>\n" + none +
                               "</SELECTED TAB MARKERS>\n<SELECTED TAB PARAMETERS>\n" + none +
                               "</SELECTED TAB PARAMETERS>\n<SELECTED TAB MARKERS ORIGINAL VALUES>\n" + none +
                               "</SELECTED TAB MARKERS ORIGINAL VALUES>\n");
    const std::string master = fill("CMMASTERATTRIBUTES+");
    // Two tag lines, one heading and twelve samples give 15 line breaks.
    EXPECT_EQ(std::count(master.begin(), master.end(), '\n'), 2 + 1 + 12) << master;
    EXPECT_TRUE(inorder(master, {"<MASTER ATTRIBUTES>\nExperiment\tUsed\tLink\tTrain\tClass\n", "S1\t", "\tC0\n",
                                 "S12\t", "\tC2\n</MASTER ATTRIBUTES>\n"}));
}

TEST_F(CMInput, AResultTabSelected)
{
    result(1);
    maincontrol->names[1] = "Result 1";
    maincontrol->ChangeTab(1);
    const std::string text = fill(kTabs);
    EXPECT_TRUE(inorder(text, {"<SELECTED TAB NAME>\nResult 1\n</SELECTED TAB NAME>\n",
                               "<SELECTED TAB ATTRIBUTES>\nExperiment\tUsed\tLink\tTrain\tClass\tAssigned Class\t"
                               "Confidence\tCrossVal\n",
                               "<SELECTED TAB MARKERS>\nMarker\tClass\tAdditional CLass\tSignal Noise\tNegative\t"
                               "Multi-Class\n",
                               "G0\t", "\t\t1.000\tNo\tNo\n", "G5\t", "\t2.000\tYes\tNo\n</SELECTED TAB MARKERS>\n",
                               "<SELECTED TAB PARAMETERS>\nAnalysis\tCross-val\nFitness\t1.000\nMarkers\t2\n"}))
        << text;
    const size_t from = text.find("<SELECTED TAB PARAMETERS>\n"), to = text.find("</SELECTED TAB PARAMETERS>");
    ASSERT_NE(to, std::string::npos);
    const std::string parameters = text.substr(from, to - from);
    // The cut stops before the closing tag, so one tag line and 15 parameters are counted.
    EXPECT_EQ(std::count(parameters.begin(), parameters.end(), '\n'), 1 + 15) << parameters;
    EXPECT_TRUE(inorder(parameters, {"Log Used\tYes\n", "Reject NAs\tNo\n", "Version\t", "Valid Genes\t",
                                     "Total Genes\t12\n"}))
        << parameters;
    // One row of values as read per marker.
    const size_t values = text.find("<SELECTED TAB MARKERS ORIGINAL VALUES>\n");
    // Stops here because substr would throw if the tag were not found.
    ASSERT_NE(values, std::string::npos);
    const std::string rows = text.substr(values);
    // Two tags and two markers; the cut runs to the end of the text, so this section has to be the
    // last one.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 2 + 2) << rows;
}

} // namespace
