// What a clustering says about itself: the fitness line, the solution file,
// the information text, the end-of-run report files and the gene solution
// records.
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/ks3main.h"
#include "engine/safefile.h"
#include "model/data/hostexport.h"
#include "model/distance/distance.h"
#include "model/instance/params.h"
#include "reportsfixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <ostream>
#include <sstream>

namespace {

// The pair in brackets is the number of clusters with at least two genes over the number of all
// clusters. The sizes follow in falling order, whatever the list order. Only ten are written out;
// beyond that, the ending gives how many clusters have the smallest size, and that size.
TEST_F(Reports, FitnessLine)
{
    load(clustereddata(160, 3, 4, 2), 12);
    chipindi& x = bound(member(0));
    struct Case {
        std::vector<uint32_t> sizes;
        char full;
        const char* text;
    };
    // In the fourth case ten of eleven sizes are listed, one of the two single-gene clusters among
    // them. The ending still says 2x1, as it counts all clusters of that size and not just the
    // unlisted ones.
    const Case cases[] = {
        {{40, 30, 20, 10, 8, 8, 7, 6, 5, 3, 2, 2}, 1, "12.500000 (12/12: 40 30 20 10 8 8 7 6 5 3...2x2)"},
        {{2, 40, 30, 3, 20, 2, 10, 8, 8, 7, 6, 5}, 1, "12.500000 (12/12: 40 30 20 10 8 8 7 6 5 3...2x2)"},
        {{9, 1, 8, 7, 6, 5, 4, 3, 2, 1}, 1, "12.500000 (8/10: 9 8 7 6 5 4 3 2 1 1)"},
        {{9, 8, 7, 6, 5, 4, 3, 2, 2, 1, 1}, 1, "12.500000 (9/11: 9 8 7 6 5 4 3 2 2 1...2x1)"},
        {{40, 30, 20, 10, 8, 8, 7, 6, 5, 3, 2, 2}, 0, "12.500000 (12/12)"},
    };
    for (const Case& c : cases) {
        place(x, sized(c.sizes));
        // Set after the placement, so that the line shows a fixed number whatever the clusters
        // would cost.
        static_cast<Dfitness*>(x.fitness)->value = 12.5;
        EXPECT_EQ(fitnessline(x, c.full), c.text);
    }
    x.fromclassif = 1;
    EXPECT_EQ(fitnessline(x, 0), "12.500000 (12/12) (Foreign)");
    // With this set, the second origin word takes the place of Foreign, although fromclassif is
    // still 1.
    gspcalling = 2;
    EXPECT_EQ(fitnessline(x, 0), "12.500000 (12/12) (GeneSpring)");
}

TEST_F(Reports, SolutionFileLinesAndAFailedSave)
{
    load(line({0, 1, 2, 10, 11}), 2, rawvalues);
    place(best(), {{3, 4}, {0, 1, 2}});
    best().infoat(1).name = kv_strdup("Low");
    best().valid = true;
    const std::string path = (dir / "sol.txt").string();
    ASSERT_EQ(savesolution(path.c_str()), 1);
    // One line for each gene, cluster by cluster in list order, which is why g3 and g4 come first.
    // A cluster without a name is written as KS and its two-digit position.
    EXPECT_EQ(slurp(path), "g3\tKS 00\ng4\tKS 00\ng0\tLow\ng1\tLow\ng2\tLow\n");
    // A fast abort writes nothing: no save, and the old file stays.
    Fastabortrequested = 1;
    EXPECT_EQ(savesolution(path.c_str()), 0);
    // The flag is global and would stop the next save as well, hiding the message about the empty
    // clustering.
    Fastabortrequested = 0;
    EXPECT_TRUE(asked("message", "Can't write"));
    EXPECT_EQ(slurp(path), "g3\tKS 00\ng4\tKS 00\ng0\tLow\ng1\tLow\ng2\tLow\n");
    // Every gene in the noise: nothing to write, told as such; the old file stays.
    place(best(), {});
    EXPECT_EQ(savesolution(path.c_str()), 0);
    EXPECT_TRUE(asked("message", "No cluster was found: every gene is in the noise."));
    EXPECT_EQ(slurp(path), "g3\tKS 00\ng4\tKS 00\ng0\tLow\ng1\tLow\ng2\tLow\n");
    // The same refusal for a path that does not exist yet: it must not leave an empty file there.
    EXPECT_FALSE(savesolution((dir / "none.txt").string().c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir / "none.txt"));
    // No temporary file is left behind.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(Reports, InformationText)
{
    load(clustereddata(12, 4, 3, 2), 3);
    chipindi& x = bound(member(0));
    // Gene 11 is left out on purpose. The classic model's text does not mention it; the Gaussian
    // one below reports it as one outlier.
    place(x, {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10}});
    BHString text;
    ASSERT_EQ(x.infotext2clip(&text), 1);
    // The release name is taken from the application, so the expected text holds for any release.
    EXPECT_EQ(std::string(text.getText()),
              std::string("The 12 expression profiles were clustered into 3 clusters in Kestrivale ") +
                  thisapplication->globalreleasename() +
                  " (the Kestrivale developers, https://kestrivale.org), using the Classic (distance-based) "
                  "clustering model. The distance metric used was the Pearson Coefficient.");

    logfirst = 1;
    x.gmixcost = 1;
    // Emptied before each call, so that the searches below see only the new text.
    text.reset();
    ASSERT_EQ(x.infotext2clip(&text), 1);
    EXPECT_NE(std::string(text.getText())
                  .find("using the Gaussian Clustering model. The distance metric used was the Pearson Coefficient "
                        "(all data were first replaced by their logarithm). One profile was identified as outlier "
                        "and left unclassified."),
              std::string::npos)
        << text.getText();
    // Four of the twelve genes are now outside the clusters, which calls for the plural wording.
    place(x, {{0, 1, 2, 3}, {4, 5, 6, 7}});
    text.reset();
    x.infotext2clip(&text);
    EXPECT_NE(std::string(text.getText()).find(" 4 profiles were identified as outliers"), std::string::npos);
    x.gmixcost = 0;
    logfirst = 0;

    const unsigned char kept = disttype;
    // A metric the text has no words for makes the call return 0 and show a message. The setting
    // is global, so the old value is put back afterwards.
    disttype = 3;
    text.reset();
    EXPECT_EQ(x.infotext2clip(&text), 0);
    EXPECT_TRUE(asked("message", "Unknown distance metric."));
    disttype = kept;
}

TEST_F(Reports, EndOfRunFiles)
{
    load(line({0, 1, 2, 10, 12}), 2, rawvalues);
    place(best(), {{3, 4}, {0, 1, 2}});
    best().eval(255);
    best().eval();
    const std::string weighted = (dir / "w.csv").string(), stats = (dir / "s.csv").string();
    // These two globals name the files that the status call below appends to.
    outputfilename = weighted;
    statoutfilename = stats;
    pop()->instfilename = "data.csv";
    best().printoptstatus(2, 0);
    EXPECT_TRUE(logged("Maximum age attained.\n"));
    // The label holds the run seed, the cluster's position and its size; then come the weight,
    // which is the size again, and the mean of each measure. Genes 3 and 4 have 10 and 12 in the
    // first measure, so their mean is 11; genes 0 to 2 give 1.
    const std::string row0 = "\"4242 0(2)\",2,11.000000,1.000000,1.000000\n";
    const std::string row1 = "\"4242 1(3)\",3,1.000000,1.000000,1.000000\n";
    EXPECT_EQ(slurp(weighted), "WEIGHTED_DATA,Weight,\"a\",\"b\",\"c\"\n" + row0 + row1);
    const std::string header = "Datafile,\"data.csv\"\nNbrGroups,2\nZeroMean,0\nUnitSize,0\nEuclidDist,1\n"
                               "\"Bestk-MeansValue\",Unknown\n"
                               "EndStatus,EndCode,EndValue,EndTime(s),h:m:s,EndGeneration,RunSeed\n";
    // The tail shared by all status rows. It starts with the comma after the end code, so a test
    // only puts the word and the code before it.
    const std::string end = kv_format(",%.6f,0.0,00:00:00.0,4294967295,4242\n", static_cast<Dfitness*>(best().fitness)->value);
    EXPECT_EQ(slurp(stats), header + "MAXAGE,2" + end);

    // A second run: rows only in the weighted file, a header block again in
    // the statistics; none during a reload; an unknown code has no word.
    best().printoptstatus(5, 0);
    // During a reload the statistics get their row without a new header block, while the weighted
    // file still gets its rows.
    reloadunderway = 1;
    best().printoptstatus(9, 0);
    EXPECT_EQ(slurp(weighted), "WEIGHTED_DATA,Weight,\"a\",\"b\",\"c\"\n" + row0 + row1 + row0 + row1 + row0 + row1);
    // Code 9 has no word, so its row starts with the comma.
    EXPECT_EQ(slurp(stats), header + "MAXAGE,2" + end + header + "SUCCESS,5" + end + ",9" + end);

    // A file that cannot be written: one log line each, nothing else.
    outputfilename = (dir / "none" / "w.csv").string();
    best().printoptstatus(2, 0);
    EXPECT_TRUE(logged("Can't open " + outputfilename + " for append.\n"));
}

TEST_F(Reports, GeneSolutionData)
{
    load(line({0, 4, 5, 7, 3}), 2, rawvalues);
    chipindi& x = bound(member(0));
    place(x, {{0, 1}, {2, 3}});
    // Called after each placement and before the first record is read, since the records depend on
    // the current clusters.
    x.preparegetgenesolutiondata();
    genesoldatatype r;
    // Gene 1 (4) is 2 from its mean (2) and 2 from the other (6): fit 0.
    x.getgenesolutiondata(&r, 1);
    EXPECT_STREQ(r.name, "g1");
    EXPECT_STREQ(r.description, "d1");
    EXPECT_FLOAT_EQ(float(r.indist), 2.0f);
    EXPECT_FLOAT_EQ(float(r.outdist), 2.0f);
    EXPECT_EQ(r.fit, 0.0);
    EXPECT_EQ(r.closest, x.groupat(1).grpnumber);
    // Gene 0: in 2, out 6.
    x.getgenesolutiondata(&r, 0);
    // The fit is the difference of the two distances over their sum: (6 - 2) / (6 + 2) = 0.5. It
    // is 0 for a gene halfway between two clusters.
    EXPECT_FLOAT_EQ(float(r.fit), (6.0f - 2.0f) / 8.0f);
    // An unassigned gene is measured against the phantom's zero mean.
    x.getgenesolutiondata(&r, 4);
    // Gene 4 is (3, 1, 1), so its distance from zero is the root of 9 + 1 + 1. The cluster means
    // are 2 and 6 in the first measure, 1 and 3 away, which makes the first cluster the closest.
    EXPECT_FLOAT_EQ(float(r.indist), std::sqrt(11.0f));
    EXPECT_FLOAT_EQ(float(r.outdist), 1.0f);
    EXPECT_EQ(r.closest, x.groupat(0).grpnumber);

    // A single cluster: nothing else to be close to.
    place(x, {{0, 1, 2, 3, 4}});
    x.preparegetgenesolutiondata();
    x.getgenesolutiondata(&r, 2);
    EXPECT_EQ(r.outdist, double(MISSINGVALUE));
    EXPECT_EQ(r.closest, NOCLUSTER);
    EXPECT_EQ(r.fit, 1.0);
}

// All genes at once give each gene's own record bit for bit, under both
// distances, with and without missing values; a gene in no cluster is skipped.
struct recordcase {
    const char* name;
    const char* parameters;
    double missing;
};

// GoogleTest finds this overload through the namespace of recordcase and prints the case's name in
// place of its raw bytes.
void PrintTo(const recordcase& c, std::ostream* os)
{
    *os << c.name;
}

// Reports already is a test fixture, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class AllGeneRecords : public Reports, public ::testing::WithParamInterface<recordcase> {};

TEST_P(AllGeneRecords, AreEachGenesRecord)
{
    load(clustereddata(300, 7, 4, 5, 0.6, GetParam().missing), 4, GetParam().parameters);
    chipindi& x = bound(member(0));
    std::vector<std::vector<uint32_t>> clusters(4);
    // Stops one short, so the last gene stays in no cluster. The factor 7 has no common divisor
    // with 4, so the genes go round all four clusters in turn: 0, 3, 2, 1.
    for (uint32_t o = 0; o + 1 < x.nbrobj; ++o)
        clusters[(o * 7) % 4].push_back(o);
    place(x, clusters);
    x.preparegetgenesolutiondata();
    // The records start zeroed, so a null name at the end shows that the last one was not touched.
    std::vector<genesoldatatype> all(x.nbrobj, genesoldatatype{});
    x.getallgenesolutiondata(all.data());
    int differ = 0;
    for (uint32_t o = 0; o + 1 < x.nbrobj; ++o) {
        genesoldatatype one{};
        x.getgenesolutiondata(&one, o);
        const genesoldatatype& r = all[o];
        // Comparing bytes is stricter than ==, which would take 0.0 and -0.0 as equal. The names
        // are compared as pointers: both ways must hand out the same string. Each differing gene
        // adds one, however many of its fields differ.
        differ += memcmp(&one.indist, &r.indist, sizeof(double)) || memcmp(&one.outdist, &r.outdist, sizeof(double)) ||
                  memcmp(&one.fit, &r.fit, sizeof(double)) || one.closest != r.closest || one.name != r.name;
    }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(all.back().name, nullptr);  // the gene in no cluster keeps the record it had
}

// The last argument turns each case's name into the test's suffix, so the names must be unique and
// free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Distances, AllGeneRecords,
                         ::testing::Values(recordcase{"Euclidean", rawvalues, 0.0},
                                           recordcase{"EuclideanMissing", rawvalues, 0.1},
                                           recordcase{"Pearson", "", 0.0}, recordcase{"PearsonMissing", "", 0.1}),
                         [](const ::testing::TestParamInfo<recordcase>& i) { return std::string(i.param.name); });

TEST_F(Reports, WebColoursRepeatAfterFifteen)
{
    load(line({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), 16, rawvalues);
    chipindi& x = bound(member(0));
    // Sixteen clusters, one more than the palette's run of fifteen, over seventeen genes: fifteen
    // single ones and a pair.
    place(x, sized({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}));
    x.gethtmlgroupcolors();
    EXPECT_EQ(x.infoat(0).htmlcolor, bgipalette[0]);
    EXPECT_EQ(x.infoat(14).htmlcolor, bgipalette[14]);
    EXPECT_EQ(x.infoat(15).htmlcolor, x.infoat(0).htmlcolor);
}

} // namespace
