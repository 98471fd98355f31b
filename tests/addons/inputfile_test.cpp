// The input file of an add-on: golden texts of its sections on a small
// clustering (3 genes x 2 experiments, two clusters, one unassigned gene,
// cluster 0 shown, gene 1 selected).
#include "addons/inputfile.h"
#include "classmarker/cmparams.h"
#include "model/hooks/windowhooks.h"
#include "clusterfixture.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/individual.h"
#include "engine/parallel.h"
#include "views/clusterwindow.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

namespace {

// Compares add-on input text with exact expected strings, and its number formatting with printf.
// SetUp loads three genes, places two of them in clusters and sets the globals that
// FillInputStream reads: the current best individual, the group shown and the selected gene.
// fill() returns the text in memory, while WriteInputFile must put the same text in a file. The
// formatting tests call inputvaluetext and inputfiguretext directly and use the returned length. A
// second fixture repeats the comparison on a large data file with different thread counts.
class InputFile : public ClusterTest {
protected:
    void SetUp() override
    {
        // The rows carry the awkward cases: a doubled quote that stands for one, a comma inside
        // quotes, an empty description, and values at both ends of printf's fixed notation.
        load("ID,Description,e1,e2\ng0,first,2,0.25\n\"g\"\"1\",\"a, b\",-3.5,7\ng2,,1000000,0.0001\n", 2);
        // Replaces the 7 just loaded, so this cell reads NaN in the sections below.
        objdata[1]->origdata[1] = MISSINGVALUE;  // a missing value as read
        x = &member(0);
        x->acquirethreaddata();
        // Gene 2 is in neither list and so counts as unassigned.
        place(*x, {{0}, {1}});
        savedbest = currentbestindi;
        currentbestindi = x;
        grgroupshown = &x->groupat(0);
        x->chipinst()->selectedgene = 1;
    }
    void TearDown() override
    {
        grgroupshown = nullptr;
        currentbestindi = savedbest;  // the engine's cleanup releases what it points to
    }
    std::string fill(const char* keywords, int* result = nullptr)
    {
        BHString text;
        const int r = FillInputStream(keywords, &text);
        if (result)
            *result = r;
        return text.getText() ? text.getText() : "";
    }
    chipindi* x = nullptr;
    individual* savedbest = nullptr;
};

TEST_F(InputFile, ValueFormats)
{
    char cell[16];
    // Values are padded on the left to five characters, so 2 gets four spaces. The value 1e30f
    // prints as NaN, the text used for a missing value. Exponents start below 0.0001 and at a
    // million, because %g keeps six significant digits.
    const struct {
        float v;
        const char* text;
    } table[] = {{2.0f, "    2"}, {0.25f, " 0.25"}, {1e30f, "NaN"}, {-3.5f, " -3.5"}, {1e6f, "1e+06"},
                 {123456.0f, "123456"}, {0.0001f, "0.0001"}, {0.00001f, "1e-05"}, {0.0f, "    0"}};
    for (const auto& row : table)
        EXPECT_EQ(std::string(cell, inputvaluetext(row.v, cell)), row.text) << row.text;
}

// "%5g" through to_chars is printf's, value for value.
TEST_F(InputFile, ValueTextIsPrintfsOnAMillionFloats)
{
    // The fixed seed gives the same values on every run with a given library, so a failure can be
    // repeated.
    std::mt19937 rng(7);
    std::uniform_int_distribution<uint32_t> bits;
    char mine[32], theirs[32];
    int differ = 0;
    for (int i = 0; i < 1000000; ++i) {
        uint32_t b = bits(rng);
        float v;
        if (i % 2) {
            memcpy(&v, &b, sizeof v);  // any bit pattern
            // 1e30f is skipped because it prints as NaN here, where printf would give 1e+30.
            if (std::isnan(v) || v == 1e30f)
                continue;
        } else {
            // The numerator lies between -1000000 and 1000000 and the divisor is a power of two up
            // to 2^23, so the division is exact. For b = 25 it is (25 - 1000000) / 2 = -499987.5,
            // a tie at the sixth digit.
            v = float(int32_t(b % 2000001) - 1000000) / float(1 << (b % 24));  // data-like values
        }
        const size_t n = inputvaluetext(v, mine);
        snprintf(theirs, sizeof theirs, "%5g", double(v));
        // Differences are counted, not asserted one by one, so a broken formatter gives one
        // failure instead of up to a million.
        differ += std::string(mine, n) != theirs;
    }
    EXPECT_EQ(differ, 0);
}

// Where a fast path could slip: ties at the sixth digit, products next to a
// power of ten, the switches between fixed and exponent forms, zeros,
// subnormals, the ends of the range.
TEST_F(InputFile, ValueTextIsPrintfsOnTrickyValues)
{
    // Ties go to the even digit: 123456.5 gives 123456 and 123457.5 gives 123458. 999999.5 rounds
    // up to 1e+06 and changes form, while 999999.4 stays 999999.
    const float table[] = {123456.5f, 123457.5f, 1234565.0f, 1234575.0f, 999999.5f, 999999.4f, 9999995.0f,
                           0.5f, 2.5f, 1e5f, 99999.95f, 999999.0f, 1e6f, 100000.5f, 9.999995f, 9.9999949f,
                           0.00009999995f, 0.0001f, 0.000099999f, 1e-5f, 1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f,
                           0.0f, 1e-40f, FLT_MIN, FLT_MAX, 1e17f, 1e-17f, 1e22f, 1e27f, 1e28f, 3e-18f,
                           INFINITY, 16777215.0f, 16777216.0f, 0.1f, 0.3f, 2.675f, 1.0000005f, 0.00012345f,
                           5e-5f, 123.4565f, 3.14159265f};
    char mine[32], theirs[32];
    for (const float t : table)
        for (const float v : {t, -t}) {
            // Negating the table also covers minus zero, whose sign printf keeps, and minus
            // infinity.
            const size_t n = inputvaluetext(v, mine);
            snprintf(theirs, sizeof theirs, "%5g", double(v));
            EXPECT_EQ(std::string(mine, n), theirs) << theirs;
        }
    // Every exact tie of six digits in [1e5, 1e7): the halves and the odd fives.
    int differ = 0;
    // Each pair is exact as a float: i + 0.5 stays below 2^20, where steps are at most 1/16, and
    // 10 * i + 5 stays below 2^24. For i = 100000 the ties are 100000.5, printed 100000, and
    // 1000005, printed 1e+06.
    for (int i = 100000; i < 1000000; ++i)
        for (const float v : {float(i) + 0.5f, float(10 * i + 5)}) {
            const size_t n = inputvaluetext(v, mine);
            snprintf(theirs, sizeof theirs, "%5g", double(v));
            differ += std::string(mine, n) != theirs;
        }
    EXPECT_EQ(differ, 0);
}

// The per-gene figures: printf's "%.4f" on ties (odd multiples of 1/32),
// signs, zeros, the switch to printf at 1e5, and a sweep of floats.
TEST_F(InputFile, FigureTextIsPrintfs)
{
    // 100 * FLT_MAX has 41 digits before the point; with sign, four decimals and terminator that
    // is 48 characters, so 32 would be too few.
    char mine[64], theirs[64];
    int differ = 0;
    const auto check = [&](double v) {
        const size_t n = inputfiguretext(v, mine);
        snprintf(theirs, sizeof theirs, "%.4f", v);
        differ += std::string(mine, n) != theirs;
    };
    // -0.00004 rounds to zero but keeps its sign as -0.0000, and 0.03125 is an exact tie that
    // gives 0.0312.
    for (const double v : {0.0, -0.0, -0.00004, 0.00005, 0.03125, -0.03125, 1e5, -99999.99995, 99999.99994, 1e30,
                           100.0 * double(FLT_MAX), double(NAN), double(INFINITY), 12.34565, 0.1 + 0.2})
        check(v);
    for (int i = -100000; i < 100000; ++i) {
        // Odd i gives a tie at the fifth decimal, such as 3 / 32 = 0.09375. The quotients reach
        // 3125 either way and are exact in binary.
        check(i / 32.0);
        check(i / 4096.0);
    }
    std::mt19937 rng(11);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 300000; ++i) {
        const uint32_t b = bits(rng);
        float f;
        memcpy(&f, &b, sizeof f);
        check(double(f));
        // Multiplying in double gives values that no float holds, including some beyond the float
        // range.
        check(100.0 * double(f));
    }
    EXPECT_EQ(differ, 0);
}

TEST_F(InputFile, SectionsInOrder)
{
    EXPECT_EQ(fill("CLSELECTEDCLUSTERGENEID+"),
              "<SELECTED CLUSTER>\nCluster 0\n</SELECTED CLUSTER>\n<SELECTED CLUSTER IDS>\n0\n</SELECTED CLUSTER IDS>\n");
    const std::string original = "<ORIGINAL DATA>\n    2\t 0.25\n -3.5\tNaN\n1e+06\t0.0001\n</ORIGINAL DATA>\n";
    // Original data is asked for under both its CM and its CL keyword and appears twice, on either
    // side of the CSV section.
    EXPECT_EQ(fill("CMORGDATA+CLCSVFILE+CLORGDATA+"),
              original +
                  "<CSV DATA>\nID,Description,\"e1\",\"e2\"\n\"g0\",\"first\",    2, 0.25\n"
                  "\"g\"\"1\",\"a, b\", -3.5,NaN\n\"g2\",\"\",1e+06,0.0001\n</CSV DATA>\n" +
                  original);
    // Here the two spellings together give a single section, unlike original data. The name has
    // its plain quote, which only the CSV section doubles.
    EXPECT_EQ(fill("CLORF+CMORF+"), "<ORFS>\ng0\ng\"1\ng2\n</ORFS>\n");
    // Starts at -1, so the 0 below can only have come from the call.
    int result = -1;
    EXPECT_EQ(fill("", &result), "");
    EXPECT_EQ(result, 0);
}

// The data section's first cell holds the header's attribute names as read.
TEST_F(InputFile, DataSectionKeepsTheAttributeNames)
{
    char* kept[3] = {attribtype[0], attribtype[1], attribtype[2]};
    char cls[] = "Class", sample[] = "Sample", batch[] = "Batch";
    // These globals now point at local arrays, so the old pointers go back right after the call
    // and before the check.
    attribtype[0] = cls, attribtype[1] = sample, attribtype[2] = batch;
    const std::string text = fill("CLCSVFILE+");
    for (int i = 0; i < 3; ++i)
        attribtype[i] = kept[i];
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("<CSV DATA>\nClass|Sample|Batch,Description,", 0), 0u) << text;
}

TEST_F(InputFile, ClusterSections)
{
    // One line per gene with its cluster, counted from 0, and -1 for the unassigned gene.
    EXPECT_EQ(fill("CLRESULTID+"), "<CLUSTER TABLE>\n0\n1\n-1\n</CLUSTER TABLE>\n");
    // Names here count from 1, while the selected cluster's heading counts from 0: the same
    // cluster is "Cluster 1" here and "Cluster 0" below.
    EXPECT_EQ(fill("CLNAME+"), "<CLUSTER NAME>\nCluster 1\nCluster 2\nNoise\n</CLUSTER NAME>\n");
    EXPECT_EQ(fill("CLSELECTEDCLUSTERID+"), "<SELECTED CLUSTER>\nCluster 0\n</SELECTED CLUSTER>\n"
                                             "<SELECTED CLUSTER ID>\n0\n</SELECTED CLUSTER ID>\n");
    EXPECT_EQ(fill("CLSELECTEDCLUSTERGENEORF+"), "<SELECTED CLUSTER>\nCluster 0\n</SELECTED CLUSTER>\n"
                                                  "<SELECTED CLUSTER ORFS>\ng0\n</SELECTED CLUSTER ORFS>\n");
    EXPECT_EQ(fill("CLSELECTEDGENENAME+CLSELECTEDGENEID+"),
              "<SELECTED GENE>\ng\"1\n</SELECTED GENE>\n<SELECTED GENE ID>\n1\n</SELECTED GENE ID>\n");
    // The outlier cluster shown; then nothing shown.
    grgroupshown = &x->phantom();
    EXPECT_EQ(fill("CLSELECTEDCLUSTERID+"), "<SELECTED CLUSTER>\nNoise\n</SELECTED CLUSTER>\n"
                                             "<SELECTED CLUSTER ID>\nNoise\n</SELECTED CLUSTER ID>\n");
    grgroupshown = nullptr;
    x->chipinst()->selectedgene = -1;
    // With nothing shown, both cluster sections say so in words, but the gene section prints the
    // raw -1.
    EXPECT_EQ(fill("CLSELECTEDCLUSTERGENEID+CLSELECTEDGENEID+"),
              "<SELECTED CLUSTER>\nNONE SELECTED\n</SELECTED CLUSTER>\n<SELECTED CLUSTER IDS>\nNONE "
              "SELECTED\n</SELECTED CLUSTER IDS>\n<SELECTED GENE ID>\n-1\n</SELECTED GENE ID>\n");
    // Without unassigned genes there is no noise line.
    place(*x, {{0, 2}, {1}});
    // Gene 2 has joined the first cluster, so all three genes are placed.
    EXPECT_EQ(fill("CLNAME+"), "<CLUSTER NAME>\nCluster 1\nCluster 2\n</CLUSTER NAME>\n");
}

TEST_F(InputFile, ColourTableAndFixedSections)
{
    const std::string colours = fill("CLCOLOR+");
    // Two tag lines and 15 colours.
    EXPECT_EQ(std::count(colours.begin(), colours.end(), '\n'), 17);
    char first[64];
    // The columns are the bytes of a packed colour, lowest first: 0x010203 would give 3, 2, 1.
    snprintf(first, sizeof first, "<COLOR TABLE>\n%d\t%d\t%d\n", int(bgipalette[0] & 0xFF),
             int((bgipalette[0] >> 8) & 0xFF), int((bgipalette[0] >> 16) & 0xFF));
    EXPECT_EQ(colours.rfind(first, 0), 0u) << colours;
    // The whole text is matched, so this string has to change along with any version number, and
    // it expects Linux.
    EXPECT_EQ(fill("CLALGVERS+"), "<VERSION>\nGLOBALVERSION\t5.3.2\nBUILD\t150\nSUBVERSIONS\t4.1\t2.13\t1.9\nOS\tLinux\n"
                                  "</VERSION>\n");
}

TEST_F(InputFile, NoBestSolution)
{
    currentbestindi = nullptr;
    int result = -1;
    EXPECT_EQ(fill("CLORF+", &result), "");
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(asked("message", "NO INDI"));
    // The file is still made, empty.
    const std::string path = (dir / "input.txt").string();
    // The result is 1, as from FillInputStream, and differs from the 2 given when the file cannot
    // be written.
    EXPECT_EQ(WriteInputFile("CLORF+", path.c_str()), 1);
    EXPECT_EQ(slurp(path), "");
}

// The pieces join into one list. Each ends in a plus sign, without which the last keyword of one
// would run into the first of the next.
const char* const kEverySection =
    "CLALGVERS+CLORF+CMREJECTORF+CLDESCR+CLORGDATA+CLCSVFILE+CMORGDATA+CLNORMDATA+CMVIEWDATA+CMUSEDDATA+"
    "CLATTRIBUTES+CLCOLOR+CLSELECTEDCLUSTERGENEORF+CLSELECTEDCLUSTERGENEID+CLNAME+CLRESULTID+"
    "CLSELECTEDGENENAME+CLSELECTEDGENEID+CMSELECTEDTAB+CLALLCLUSTERAVERAGES+CLALLGENESINFO+CMMASTERFILTER+"
    "CMMASTERATTRIBUTES+CLRUNPARAMETERS+CLPROJECTNOTES+";

// The file holds the text FillInputStream makes, also when every section
// is cut into parts of one gene.
TEST_F(InputFile, WrittenFileIsTheText)
{
    const std::string path = (dir / "input.txt").string();
    // Old content must be replaced: if it were appended to, the comparison below would fail.
    writefile("input.txt", "the old input\n");
    const std::string text = fill(kEverySection);
    for (const size_t grain : {size_t(0), size_t(1)}) {
        workgrainlimit = grain;
        EXPECT_EQ(WriteInputFile(kEverySection, path.c_str()), 0);
        // The limit is a global, so it is put back before the check and does not reach later
        // tests.
        workgrainlimit = 0;
        EXPECT_EQ(slurp(path), text) << grain;
    }
}

TEST_F(InputFile, UnwritableFileIsReportedAndLeavesNothing)
{
    const std::string missing = (dir / "no" / "such" / "input.txt").string();
    EXPECT_EQ(WriteInputFile("CLORGDATA+", missing.c_str()), 2);
    EXPECT_FALSE(std::filesystem::exists(missing));
    // A device that takes nothing: the failed writes are not a success.
    if (std::filesystem::exists("/dev/full")) {
        // The device opens normally and fails on writing. Buffered text may fail only when
        // flushed, so success cannot be judged from opening alone.
        EXPECT_EQ(WriteInputFile(kEverySection, "/dev/full"), 2);
    }
}

// The real data: every value as read and as normalised is printf's, and the
// file is the same on one thread as on all of them.
class InputFileBladder : public ClusterTest {
protected:
    // The run's own best individual is back for its cleanup to free.
    void TearDown() override
    {
        // Null when the test was skipped or stopped before the swap; the global is then still the
        // run's own.
        if (own)
            currentbestindi = own;
        setworkthreads(0);
    }
    individual* own = nullptr;
};

TEST_F(InputFileBladder, ValuesAndFileAgreeOnEveryThreadCount)
{
    const std::string data = std::string(KV_SOURCE_DIR) + "/../shared/data/bladder-batch.csv";
    if (!std::filesystem::exists(data))
        GTEST_SKIP() << data << " is not here";
    loadpath(data, 10, "", {"-p2", "-a2", "-r4242"});
    // A fatal failure inside a helper only leaves that helper, so the test has to ask before it
    // goes on.
    ASSERT_FALSE(HasFatalFailure());
    char mine[32], theirs[32];
    long differ = 0;
    const uint32_t genes = best().nbrobj;
    for (uint32_t i = 0; i < genes; ++i)
        for (const float* row : {objdata[i]->origdata, objdata[i]->data})
            for (uint32_t j = 0; j < nbrmeasures; ++j) {
                // A missing value would print as NaN and count as a difference, so this comparison
                // needs complete data.
                const size_t n = inputvaluetext(row[j], mine);
                snprintf(theirs, sizeof theirs, "%5g", double(row[j]));
                differ += std::string(mine, n) != theirs;
            }
    EXPECT_EQ(differ, 0);

    // Must be saved before the next line replaces the global, or TearDown could not give it back.
    own = currentbestindi;
    currentbestindi = &initialised(0);
    const char* keywords = "CLORGDATA+CLNORMDATA+CLCSVFILE+CLALLGENESINFO+CLALLCLUSTERAVERAGES+";
    std::string first;
    // The single-threaded file comes first and is the reference; 0 stands for all threads.
    for (const unsigned threads : {1u, 0u}) {
        setworkthreads(threads);
        const std::string path = (dir / ("input" + std::to_string(threads) + ".txt")).string();
        ASSERT_EQ(WriteInputFile(keywords, path.c_str()), 0);
        const std::string text = slurp(path);
        if (first.empty())
            first = text;
        else
            EXPECT_TRUE(text == first) << "differs on every thread";
    }
    // Also catches two empty files, which the loop would let through without comparing them.
    EXPECT_GT(first.size(), 30000000u);
}

} // namespace

namespace {

TEST_F(InputFile, RejectionsNotesAndPerGeneFigures)
{
    // Reason 3 has its own wording, while 9 falls back to the bare number. Gene 0 keeps its line,
    // with nothing after the tab.
    objdata[1]->filterreason = 9;
    objdata[2]->filterreason = 3;
    EXPECT_EQ(fill("CMREJECTORF+"),
              "<ORFS REJECT>\ng0\t\ng\"1\tFailed (reason 9)\ng2\tFailed : Missing value(s)\n</ORFS REJECT>\n");
    EXPECT_EQ(fill("CLDESCR+"), "<DESCRIPTIONS>\nfirst\na, b\n\n</DESCRIPTIONS>\n");

    windowhooks().setprojectnotes("abc");
    EXPECT_EQ(fill("CLPROJECTNOTES+"), "<PROJECT NOTES>\nabc\n</PROJECT NOTES>\n");
    windowhooks().setprojectnotes("");
    const std::string empty = fill("CMPROJECTNOTES+");
    EXPECT_TRUE(empty == "<PROJECT NOTES>\n</PROJECT NOTES>\n" || empty == "<PROJECT NOTES>\n\n</PROJECT NOTES>\n")
        << empty;

    // One row per cluster (none for the unassigned genes), one line per gene.
    const std::string averages = fill("CLALLCLUSTERAVERAGES+");
    // Two tags and two clusters.
    EXPECT_EQ(std::count(averages.begin(), averages.end(), '\n'), 4) << averages;
    const std::string info = fill("CLALLGENESINFO+");
    // Two tags and three genes.
    EXPECT_EQ(std::count(info.begin(), info.end(), '\n'), 5) << info;
    EXPECT_EQ(info.rfind("<ALL GENES INFO>\n0.0000\t", 0), 0u) << info;  // a lone gene is its cluster's mean
    // The last gene is unassigned, and all its figures are zero.
    EXPECT_NE(info.find("\n0.0000\t0.0000\t0.0000\n</ALL GENES INFO>\n"), std::string::npos) << info;

    const std::string run = fill("CLRUNPARAMETERS+");
    EXPECT_TRUE(inorder(run, {"<RUN PARAMETERS>\nNumber of Clusters\t2\nLog-transform data first\tNo\n",
                              "Distance Measure\tPearson Coefficient\n", "Zero Mean Normalization\tYes\n",
                              "Length 1  Normalization\tYes\n</RUN PARAMETERS>\n"}));
    // The flag is the opposite of the printed setting: allowing missing values reads "Reject
    // NAs=No". It is global, so the test ends with it at 1 again.
    cmallownas = 1;
    EXPECT_TRUE(inorder(fill("CMMASTERFILTER+"), {"<MASTER FILTER PARAMETERS>\nUse Log=", "\nReject NAs=No\n",
                                                   "Threshold Max=", "Min Absolute Change="}));
    cmallownas = 0;
    EXPECT_NE(fill("CMMASTERFILTER+").find("\nReject NAs=Yes\n"), std::string::npos);
    cmallownas = 1;
}

} // namespace
