// A page's results written as text with no window about: the markers, the
// samples' votes and the classification file the command line saves.
#include "classmarker/cmresults.h"
#include "cmfixture.h"
#include "engine/bhstring.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Builds a small computed page by hand: two genes over four samples, the first two in class C0 and
// the last two in C1, with one marker per class. Each test then changes only the fields its case
// needs, and SetUp restores them for the next.
class Results : public CMTest {
protected:
    void SetUp() override
    {
        load({{1, 2, 3, 4}, {4, 3, 2, 1}}, {0, 0, 1, 1});
        r.ID = 1;
        r.iscomputed = 1;
        r.nbrclass = 2;
        r.classname[0] = names[0];
        r.classname[1] = names[1];
        // Class k holds the positions from begin[k] up to, but not including, begin[k + 1]: C0 has
        // 0 and 1, C1 has 2 and 3. The third entry only closes C1.
        const int32_t begin[] = {0, 2, 4};
        std::copy(std::begin(begin), std::end(begin), r.begclass);
        for (int k = 0; k < 2; ++k)
            r.isused[k] = 1, r.classes2c[k] = k;
        const double votes[] = {0.5, 1, 0.25, 0};
        // -1 stands for no assigned class; the fourth sample's cell is then left empty in the
        // text.
        const int32_t assigned[] = {0, 0, 1, -1};
        for (int s = 0; s < 4; ++s) {
            r.ispersonvisible[s] = 1;
            r.tabattribname[s] = samples[s];
            r.validationval[s] = votes[s];
            r.assignedclass[s] = assigned[s];
        }
        // Sized before r.marks takes the vector's address below; a later resize could leave that
        // pointer dangling.
        marks.resize(2);
        marks[0].thegene = 0, marks[0].classes[0] = 0, marks[0].signoise = 1.5;
        marks[1].thegene = 1, marks[1].classes[0] = 1, marks[1].classes[1] = 0, marks[1].signoise = 0.25;
        marks[1].negative = 1, marks[1].separator = 1;
        subs[0] = {0, 0, -1, 0};
        subs[1] = {1, 1, 1, 1};  // the separator opens its subgroup
        groups[0] = {0, 0, &subs[0], 1, 0};
        groups[1] = {1, 1, &subs[1], 1, 1};
        r.marks = marks.data(), r.nbrmarks = 2;
        r.clagrp = groups, r.nbrclassifs = 2;
    }
    // A std::string cannot be built from a null pointer, so a null text becomes an empty one.
    static std::string text(BHString& t) { return t.getText() ? t.getText() : ""; }
    static std::string slurp(const std::string& path)
    {
        std::ostringstream s;
        // A file that does not open also gives an empty string, so the tests check for absence
        // with exists().
        s << std::ifstream(path).rdbuf();
        return s.str();
    }

    char names[2][3] = {"C0", "C1"};
    char samples[4][3] = {"S1", "S2", "S3", "S4"};
    std::vector<markertype> marks;
    cmsubgroup subs[2];
    cmclassgroup groups[2];
    CMResults r;
};

TEST_F(Results, MarkersAndSamplesAsTheTablesCopyThem)
{
    BHString m;
    ASSERT_TRUE(r.MarkersText(m, r.nbrmarks));
    EXPECT_EQ(text(m), "Nr.\tMarker gene\tDescription\tClass\tAdditional class\tSignal/Noise\tNegative\t"
                       "Multi-class Separator\n0\tG0\t\tC0\t\t1.500\t\tNo\n1\tG1\t\tC1\tC0\t0.250\tYes\tYes\n");
    BHString one;
    // The second argument limits the rows: 1 gives the header and G0 only.
    r.MarkersText(one, 1);
    const std::string first = text(one);
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 2) << "the header and the first row";

    // Hiding the third sample drops its row but does not renumber the rest, so 4 follows 2. The
    // confidence is the vote times 100: 0.5 gives 50.000.
    r.ispersonvisible[2] = 0;
    BHString s;
    ASSERT_TRUE(r.SamplesText(s));
    EXPECT_EQ(text(s), "Nr.\tExperiment name\tLink\tTrain\tClass\tAssigned Class\tConfidence\n"
                       "1\tS1\t\tNo\tC0\tC0\t50.000\n2\tS2\t\tNo\tC0\tC0\t100.000\n4\tS4\t\tNo\tC1\t\t0.000\n");
    // The Master, or a page not computed, has no votes to show.
    r.ID = 0;
    BHString master;
    r.SamplesText(master);
    EXPECT_NE(text(master).find("1\tS1\t\tNo\tC0\t\t\n"), std::string::npos) << text(master);
    // A position in no class stops the copy.
    r.begclass[2] = 3;
    // C1 now ends before position 3, so the visible S4 belongs to no class.
    BHString broken;
    EXPECT_FALSE(r.SamplesText(broken));
}

TEST_F(Results, JoinedClassesNameTheirGroup)
{
    // Both classes now map to group 0: it takes the first one's name with the count of two, and
    // group 1, left without a class, has an empty name.
    r.classes2c[1] = 0;
    EXPECT_EQ(r.GetCName(0), "[*2] C0");
    EXPECT_EQ(r.GetCName(1), "");
    // In a train-and-test run a linked group is named after its training class.
    r.tcTask = 3;
    r.islinked[0] = r.islinked[1] = 1;
    // Marks C1 as the training class, so its name replaces C0 although C0 comes first.
    r.curstate[1] = 1;
    EXPECT_EQ(r.GetCName(0), "[*2] C1");
}

TEST_F(Results, ClassificationFileWithAndWithoutTheSeparators)
{
    // The process id keeps test processes running at the same time out of each other's directory.
    const std::string dir = std::filesystem::temp_directory_path() / ("cmresults-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/r.ksc";
    ASSERT_EQ(r.WriteKSC(path.c_str(), 0), 1);
    // With 0, G1 is left out because its marker is a separator; with 1 it gets its own line.
    EXPECT_EQ(slurp(path), "G0\t0\t1.0\t0\tC0\n");
    ASSERT_EQ(r.WriteKSC(path.c_str(), 1), 1);
    EXPECT_EQ(slurp(path), "G0\t0\t1.0\t0\tC0\nG1\t1\t1.0\t0\tC1\n");
    // A file that cannot be written says so and leaves nothing behind.
    EXPECT_EQ(r.WriteKSC((dir + "/missing/r.ksc").c_str(), 0), 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
    EXPECT_EQ(slurp(path), "G0\t0\t1.0\t0\tC0\nG1\t1\t1.0\t0\tC1\n");
    std::filesystem::remove_all(dir);
}

TEST_F(Results, RunInformationRows)
{
    r.tcTask = 3, r.quality = 0.5, r.maxmarks = 20, r.minmarks = 1, r.uppervalthres = 16000;
    r.validgenes = 2;
    const std::pair<int, const char*> rows[] = {{0, "Analysis Train / Test"}, {1, "0.500"}, {2, "20"},
                                                {4, "1"},  {6, "N/A"},   {8, "16000.000"},
                                                {9, "N/A"}, {12, "2 / 7"}, {14, ""}};
    // The 7 is the total number of genes, used by row 12: 2 valid genes give "2 / 7".
    for (const auto& [line, value] : rows)
        EXPECT_EQ(r.InfoValue(line, 7), value) << line;
    EXPECT_STREQ(CMResults::InfoLabel(12), "Genes Used / Genes Total");
    EXPECT_STREQ(CMResults::InfoLabel(14), "");
}

} // namespace
