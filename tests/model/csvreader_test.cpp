/*
 * Checks how readcsvdata() turns a comma-separated text into gene records, and what it logs, asks
 * or refuses on the way. Most tests build the text in memory, let the fixture write it to data.csv
 * and call the reader. They then look at the return value, the shared data set (objdata,
 * nbrmeasures, the attribute tables) and the log and questions caught by host. That data set lives
 * in globals, so a test that loads one set after another calls freedataset() in between, and
 * clears host.log when the next check must see only the new messages. A table of single gene lines
 * covers the cell and rejection rules, and the other tests cover whole files, line ends, limits,
 * threads and the hand-over structure.
 */
#include "support/casename.h"
#include "engine/parallel.h"
#include "modelfixture.h"

#include "engine/runflags.h"
#include "model/data/datafilecheck.h"
#include "model/data/linereader.h"
#include "support/marks.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace {

using kvtest::M;

// Parameters are set with params() before read(), because the reader takes its distance type,
// logarithm and size limit from them.
class CsvReader : public ModelTest {
protected:
    // The records hang on globals and not on chip, so destroying chip alone would leave them to
    // the next test.
    ~CsvReader() override { freedataset(); }

    // Returns the reader's own result, 1 for a loaded data set and 0 for a refusal. Each call
    // overwrites the same data.csv, so a test can look only at the file of its latest call. The
    // text is a std::string so that it can hold NUL bytes. A non-null ext asks for the hand-over
    // structure instead of the shared data set, and mode 2 reads the raw data section of a
    // project.
    char read(const std::string& text, char mode = 0, brenchipdatatype** ext = nullptr)
    {
        const std::string path = writefile("data.csv", text);
        return chip.readcsvdata(path.c_str(), ext, mode);
    }
    // Finds the first record of that name among the first NBROBJ, so records left beyond the data
    // set by a reduction are not seen. Null means rejected or absent. The pointer is good only
    // until freedataset().
    const genexptype* gene(const std::string& name) const
    {
        for (uint32_t i = 0; i < chip.NBROBJ; ++i)
            if (objdata[i] && name == objdata[i]->name)
                return objdata[i];
        return nullptr;
    }
    testchip chip;
};

// The two leading columns are the gene name and its description, and the measures are named from
// 1: header(3) gives "ID,Description,e1,e2,e3". A message about experiment e2 therefore means
// index 1 of origdata.
std::string header(int measures)
{
    std::string h = "ID,Description";
    for (int j = 0; j < measures; ++j)
        h += std::string(",e") + std::to_string(j + 1);
    return h + "\n";
}

// One gene line and its expected fate. For a kept line, values must hold exactly one entry per
// measure, with M for a missing one; for a rejected line it stays empty. The name comes last with
// a default, so only a row whose name is read differently has to give it.
struct LineCase {
    const char* what;
    const char* params;       // parameter file
    int measures;
    const char* line;         // a gene named "g"
    const char* rejected;     // reason text, or null when kept
    std::vector<float> values;
    const char* name = "g";
};

class CsvLines : public CsvReader, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CsvLines, KeptOrRejected)
{
    const LineCase& c = GetParam();
    params(c.params);
    // A valid gene goes first, since a file whose only gene is rejected yields no data set and
    // read() would return 0. With it, the result is 1 in both outcomes and the count of rejections
    // belongs to the tested line alone.
    std::string good = "good,d";
    for (int j = 0; j < c.measures; ++j)
        good += std::string(",") + std::to_string(j + 1);
    ASSERT_EQ(read(header(c.measures) + good + "\n" + c.line + "\n"), 1) << host.log;
    const genexptype* g = gene(c.name);
    if (c.rejected) {
        EXPECT_EQ(g, nullptr);
        EXPECT_TRUE(logged(std::string("Rejected: ") + c.name + " " + c.rejected + "\n")) << host.log;
        EXPECT_EQ(chip.rejecttotal, 1u);
        return;
    }
    ASSERT_NE(g, nullptr) << host.log;
    // Checked before the loop, which would otherwise index past a values list that is too short.
    ASSERT_EQ(c.values.size(), size_t(c.measures));
    for (int j = 0; j < c.measures; ++j)
        EXPECT_EQ(g->origdata[j], c.values[size_t(j)]) << j;
    EXPECT_EQ(chip.rejecttotal, 0u);
}

// The distance type decides which profiles count as flat. With Euclidean distance a line of zeros
// is rejected.
const char euclid[] = "PARdisttype Euclidean distance\n";
// With this type a constant line such as 5,5,5 is kept, while the default set by empty parameters
// rejects it.
const char correlation[] = "PARdisttype Correlation (standard)\n";

// The NA rows mark the limit at half the cells: 2 missing of 4, 3 of 6 and 4 of 8 are kept, but 2
// of 3 and 3 of 5 are rejected. A number beyond the float range, such as -1e39, is missing and not
// clipped, and so is 1e30. Text after a closing quote is dropped, so "a,b"junk names the gene a,b.
// Logarithms of 1,1,1 are all 0, which leaves no length, so that line is flat even under the
// correlation type that keeps 5,5,5.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvLines,
    ::testing::Values(
        LineCase{"quoted name with a comma", "", 3, "\"a,b\"junk,desc,1,2,3", nullptr, {1, 2, 3}, "a,b"},
        LineCase{"empty cell", "", 3, "g,d,1.5,,2", nullptr, {1.5f, M, 2}},
        LineCase{"number forms", "", 4, "g,d,-.5,1e3,+2.,7 ", nullptr, {-0.5f, 1000, 2, 7}},
        LineCase{"not one whole number", "", 8, "g,d,1.2.3,12abc,1e,0x1A,1,2,3,4", nullptr, {M, M, M, M, 1, 2, 3, 4}},
        LineCase{"not finite", "", 6, "g,d,-inf,+nan,-1e39,1,2,3", nullptr, {M, M, M, 1, 2, 3}},
        LineCase{"quoted values", "", 3, "g,\"d,e\",\"4\",+2,\"-1\"", nullptr, {4, 2, -1}},
        LineCase{"no digit is missing, not 0", "", 6, "g,d,.,+,-,1,2,3", nullptr, {M, M, M, 1, 2, 3}},
        LineCase{"blank-padded, NA, n/a", "", 5, "g,d, 1 ,NA,N/A,\t4, 5", nullptr, {1, M, M, 4, 5}},
        LineCase{"NA, n/a, blank", "", 5, "g,d,1,NA,n/a, ,5", "Too many NAs.", {}},
        LineCase{"1e30 and overflow are missing", "", 4, "g,d,1e30,1e999,3,4", nullptr, {M, M, 3, 4}},
        LineCase{"a single cell", "", 3, "g", "Bad data format.", {}},
        LineCase{"name and description only", "", 3, "g,d", "Incomplete data.", {}},
        LineCase{"short line", "", 3, "g,d,1,2", "Incomplete data.", {}},
        LineCase{"too many NAs of three", "", 3, "g,d,NA,NA,1", "Too many NAs.", {}},
        LineCase{"two NAs of four", "", 4, "g,d,NA,NA,1,2", nullptr, {M, M, 1, 2}},
        LineCase{"zeros, Euclidean", euclid, 3, "g,d,0,0,0", "Flat profile.", {}},
        LineCase{"zeros, Pearson", "", 3, "g,d,0,0,0", "Flat profile.", {}},
        LineCase{"constant, Pearson", "", 3, "g,d,5,5,5", "Flat profile.", {}},
        LineCase{"constant, correlation", correlation, 3, "g,d,5,5,5", nullptr, {5, 5, 5}},
        LineCase{"log of zero", "PARlogfirst Yes\n", 3, "g,d,0,1,2", "Can't get log of value(s)<=0.", {}},
        LineCase{"log of a negative", "PARlogfirst Yes\n", 3, "g,d,2,-1,0", "Can't get log of value(s)<=0.", {}},
        LineCase{"log of ones has no length", "PARlogfirst Yes\nPARdisttype Correlation (standard)\n", 3,
                 "g,d,1,1,1", "Flat profile.", {}},
        LineCase{"log needs two present values", "PARlogfirst Yes\nPARdisttype Correlation (standard)\n", 2,
                 "g,d,2,NA", "Incomplete data.", {}},
        LineCase{"cells beyond the measures", "", 3, "g,d,1,2,3,4,5", nullptr, {1, 2, 3}}),
    kvtest::NamedByWhat());

// Cells that could not be read are missing values, counted in one line with
// the first one's place; rows longer than the header are counted in another.
TEST_F(CsvReader, UnreadableCellsAndLongRowsAreCounted)
{
    // The unreadable cells are 12abc in b and 1.2.3 in c. Gene c also has an NA, so 2 of its 3
    // cells are missing and it is rejected, yet its bad cell still counts. The long rows are b,
    // with one cell too many, and d, whose two trailing commas make two empty extra cells.
    ASSERT_EQ(read(header(3) + "a,d,1,2,3\nb,d,1,12abc,3,4\nc,d,NA,1.2.3,3\nd,d,1,2,3,,\n"), 1) << host.log;
    EXPECT_TRUE(logged("*** Warning : 2 cells could not be read as numbers and were taken as missing values (the "
                       "first: gene b, experiment e2).\n"))
        << host.log;
    EXPECT_TRUE(logged("*** Warning : 2 rows have more cells than the 3 experiments of the header; the extra cells "
                       "were ignored (the first: gene b).\n"))
        << host.log;
    EXPECT_EQ(gene("b")->origdata[1], M);
    EXPECT_EQ(gene("d")->origdata[2], 3.0f);

    freedataset();
    // Without clearing, the warnings of the first read would still be found and the two checks
    // below would fail.
    host.log.clear();
    ASSERT_EQ(read(header(3) + "a,d,1,NA,3\nb,d,,2,3\n"), 1);
    EXPECT_FALSE(logged("could not be read")) << "NA and empty cells are missing values, not unreadable ones";
    EXPECT_FALSE(logged("more cells"));
}

// Lines are cut and read in batches on every core, then kept in file order:
// a file of several batches, with rejected lines, unreadable cells, long rows
// and a name with doubled quotes late in a batch, reads the same on one
// thread as on all of them.
TEST_F(CsvReader, ManyLinesReadTheSameOnAnyNumberOfThreads)
{
    params("PARdisttype Correlation (standard)\n");
    std::string text = header(4);
    for (int i = 0; i < 900; ++i) {
        if (i % 97 == 5)
            text += "bad" + std::to_string(i) + "\n";
        else if (i == 611)
            text += "\"q\"\"611\"\"\",\"say \"\"x\"\"\"," + std::to_string(i) + ",2x,3,9\n";
        else
            text += "g" + std::to_string(i) + ",d," + std::to_string(i % 13) + "," + (i % 31 == 0 ? "NA" : "1.5") +
                    ",-" + std::to_string(i % 7) + "," + std::to_string(i + 1) + (i % 101 == 0 ? ",7\n" : "\n");
    }
    // Holds copies, because the records are freed before the two runs are compared.
    struct result {
        std::string log;
        std::vector<std::string> names;
        std::vector<float> values;
    };
    const auto readwith = [&](unsigned threads) {
        // A count of 0 stands for all cores; the same call after the read puts that setting back
        // for later tests.
        setworkthreads(threads);
        host.log.clear();
        result r;
        // A failed read leaves the lists empty, and the size check after both runs then reports it
        // together with the log.
        if (read(text) == 1)
            for (uint32_t i = 0; i < chip.NBROBJ; ++i) {
                const genexptype* g = objdata[i];
                r.names.push_back(std::string(g->name) + "|" + g->description);
                // The 4 is the number of measures given to header(). The values as read and the
                // working values are both compared, so a difference in the normalising would show
                // as well.
                r.values.insert(r.values.end(), g->origdata, g->origdata + 4);
                r.values.insert(r.values.end(), g->data, g->data + 4);
            }
        r.log = host.log;
        freedataset();
        setworkthreads(0);
        return r;
    };
    const result one = readwith(1), all = readwith(0);
    ASSERT_EQ(one.names.size(), 900u - 10u) << one.log;
    EXPECT_EQ(one.names.front(), "g0|d");
    EXPECT_EQ(one.names[604], "q\"611\"|say \"x\"") << "an unescaped name outlives its line's cutting";
    EXPECT_TRUE(inorder(one.log, {"Rejected: bad5 ", "Rejected: bad102 ", "Rejected: bad878 "})) << one.log;
    EXPECT_NE(one.log.find("*** Warning : 1 cell could not be read as a number and was taken as a missing value (the "
                           "first: gene q\"611\", experiment e2)"),
              std::string::npos)
        << one.log;
    EXPECT_NE(one.log.find("*** Warning : 9 rows have more cells"), std::string::npos) << one.log;
    EXPECT_EQ(one.names, all.names);
    EXPECT_EQ(one.log, all.log);
    // The sizes must agree first, or memcmp would read past the shorter list.
    ASSERT_EQ(one.values.size(), all.values.size());
    // Compares bits and not values, so even 0 and -0 would be told apart; the third cell is
    // written as -0 on lines where i is a multiple of 7.
    EXPECT_EQ(memcmp(one.values.data(), all.values.data(), one.values.size() * sizeof(float)), 0);
}

TEST_F(CsvReader, AByteOrderMarkIsSkipped)
{
    ASSERT_EQ(read("\xEF\xBB\xBFID,Desc,x,y,z\ng,d,1,2,3\n"), 1);
    EXPECT_STREQ(attribtype[0], "ID");
    EXPECT_STREQ(attribname[0], "x");
    EXPECT_EQ(nbrmeasures, 3u);
}

TEST_F(CsvReader, MissingValuesNotAllowedRejectEmptyCellsOnly)
{
    // With this set the reader turns allowNAs off. Gene a has an empty cell in the middle and c
    // one after its last comma, and both are rejected, while the written NA of b passes and is
    // stored as M.
    instgmixcorr = 1;
    ASSERT_EQ(read(header(3) + "a,d,1.5,,2\nb,,1,NA,2\nc,d,1,2,\n"), 1);
    EXPECT_TRUE(logged("Rejected: a Missing value(s).\n"));
    EXPECT_TRUE(logged("Rejected: c Missing value(s).\n"));
    ASSERT_NE(gene("b"), nullptr) << "an empty description and an NA cell are allowed";
    EXPECT_EQ(gene("b")->origdata[1], M);
    EXPECT_EQ(allowNAs, 0);
}

TEST_F(CsvReader, WorkingValues)
{
    // For h the mean is taken over the two present values: 1 and 3 are centred on 2 to -1 and 1,
    // then divided by sqrt(2). The missing cell keeps M in data but gives a square and a count of
    // 0, so it adds nothing to sums.
    ASSERT_EQ(read(header(3) + "g,d,1,2,6\nh,d,1,M,3\n"), 1);
    const genexptype* g = gene("g");
    // Pearson: centred on 3, then unit length: (-2, -1, 3) / sqrt(14).
    const double n = std::sqrt(14.0);
    EXPECT_FLOAT_EQ(g->data[0], float(-2 / n));
    EXPECT_FLOAT_EQ(g->data[2], float(3 / n));
    EXPECT_FLOAT_EQ(genesquare(g, 2), float(3 / n) * float(3 / n));
    EXPECT_EQ(g->count[1], 1u);
    EXPECT_EQ(g->control[0], 1.0f);
    EXPECT_NE(g->pcadata, nullptr);
    EXPECT_EQ(g->weight, 1.0f);
    const genexptype* h = gene("h");
    EXPECT_FLOAT_EQ(h->data[0], float(-1 / std::sqrt(2.0)));
    EXPECT_EQ(h->data[1], M);
    EXPECT_EQ(genesquare(h, 1), 0.0f);
    EXPECT_EQ(h->count[1], 0u);
    EXPECT_EQ(NORMALIZEDATA, 1);

    freedataset();
    params("PARdisttype Euclidean distance\nPARlogfirst Yes\n");
    // The logarithm is the natural one, as 2.718281828 becomes 1. Only data holds it; origdata
    // keeps the value from the file.
    ASSERT_EQ(read(header(3) + "g,d,1,2.718281828,4\n"), 1);
    EXPECT_FLOAT_EQ(gene("g")->data[1], 1.0f);
    EXPECT_FLOAT_EQ(gene("g")->origdata[1], 2.718281828f);
    EXPECT_EQ(NORMALIZEDATA, 0);
}

TEST_F(CsvReader, TwentyRejectionsAreListedThenOneWarning)
{
    // The good gene keeps the data set from being empty. Each bad line has a single cell and is
    // rejected for its format.
    std::string text = header(3) + "ok,d,1,2,3\n";
    for (int i = 1; i <= 20; ++i)
        text += std::string("bad") + std::to_string(i) + "\n";
    ASSERT_EQ(read(text), 1);
    EXPECT_EQ(count("Bad data format.\n"), 20u);
    EXPECT_FALSE(logged("more than 20"));

    freedataset();
    host.log.clear();
    // Two more bad lines make 22. The log still lists 20 of them, followed by one warning that the
    // limit was passed, while the total and the message box count all: 22 of 23 received, the good
    // gene included.
    ASSERT_EQ(read(text + "bad21\nbad22\n"), 1);
    EXPECT_EQ(count("Bad data format.\n"), 20u);
    EXPECT_FALSE(logged("bad21"));
    EXPECT_EQ(count("*** Warning : more than 20 genes were rejected.\n"), 1u);
    EXPECT_TRUE(logged("*** Warning : 22 genes were rejected.\n"));
    EXPECT_TRUE(asked("message", "Warning: of the 23 ORFs received,\n22 were rejected because of"));
    EXPECT_EQ(chip.rejecttotal, 22u);
}

TEST_F(CsvReader, TooManyMeasures)
{
    // 512 measures and the two leading columns make 514. That is one measure over the limit of
    // 511, so the read is refused on its header.
    EXPECT_EQ(read(header(512) + "g,d,1\n"), 0);
    EXPECT_TRUE(logged("514 columns in file, assuming 512 expression data per item.\n"));
    EXPECT_TRUE(logged("There are more measures than the maximum of 511.\n"));
    EXPECT_LE(nbrmeasures, 511u);

    host.log.clear();
    std::string line = "g,d";
    for (int j = 0; j < 511; ++j)
        line += std::string(",") + std::to_string(j % 7 + 1) + ".000000000000000000000";
    ASSERT_GT(line.size(), 10240u) << "longer than the old line buffer";
    // The line is given twice under the same name and both records are kept: equal names are not
    // merged. The last cell is 510 % 7 + 1 = 7.
    ASSERT_EQ(read(header(511) + line + "\n" + line + "\n"), 1);
    EXPECT_EQ(chip.NBROBJ, 2u) << "a long line is one gene";
    EXPECT_EQ(objdata[1]->origdata[510], 7.0f);
}

TEST_F(CsvReader, ReductionMenu)
{
    params("PARmaxprof 3\n");
    // Spread around the mean: a 0, b 8, c 2, d 50, e 0.5; max-min: a 0.1 ...
    const std::string text = header(3) + "a,d,1,1,1.1\nb,d,0,2,4\nc,d,1,2,3\nd,d,0,5,10\ne,d,0,0.5,1\n";
    struct {
        int answer;
        const char* line;
        std::vector<std::string> first;
    } table[] = {{0, "3 highest spread around mean data selected among 5 items.\n", {"d", "b", "c"}},
                 {1, "3 largest max-min data selected among 5 items.\n", {"d", "b", "c"}},
                 {2, "First 3 data in the file selected among 5 items.\n", {"a", "b", "c"}}};
    // Each answer to the menu picks another way to keep 3 of 5. For the first, b has mean 2 and
    // squared distances 4 + 0 + 4 = 8, and d has 25 + 0 + 25 = 50. The ranges are d 10, b 4, c 2,
    // e 1 and a 0.1. Both orders put the largest first, so d, b, c lead; the third answer keeps
    // the file order.
    for (const auto& r : table) {
        freedataset();
        params("PARmaxprof 3\n");  // the editor rewrites the file with its listed rows only
        host.menuanswers = {r.answer};
        ASSERT_EQ(read(text), 1);
        EXPECT_TRUE(asked("menu", "Kestrivale - Too many data reduction"));
        EXPECT_TRUE(logged(r.line)) << host.log;
        EXPECT_EQ(chip.NBROBJ, 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_STREQ(objdata[i]->name, r.first[i].c_str()) << r.answer << " " << i;
        EXPECT_NE(objdata[4], nullptr) << "records beyond the data set stay until the clean-up";
    }

    freedataset();
    params("PARmaxprof 3\n");
    host.menuanswers = {3};
    Seed2 = 57615761;
    ASSERT_EQ(read(text), 1);
    EXPECT_TRUE(logged("Random sample of 3 selected among 5 items.\n"));
    std::vector<std::string> sample;
    // Reads all five records and not just the three selected, because those left out stay in
    // objdata behind them.
    for (int i = 0; i < 5; ++i)
        sample.push_back(objdata[i]->name);
    freedataset();
    params("PARmaxprof 3\n");
    // The seed is set again so that both reads draw from the same starting point.
    Seed2 = 57615761;
    host.menuanswers = {3};
    ASSERT_EQ(read(text), 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sample[size_t(i)], objdata[i]->name) << "the same seed gives the same sample";
    std::sort(sample.begin(), sample.end());
    // The sorted names show that sampling only reorders the records: none is lost or doubled.
    EXPECT_EQ(sample, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(CsvReader, TheBundledSample)
{
    const std::string path = std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv";
    // Calls the reader directly, since the file is read where it lies and its folder and name are
    // checked too.
    ASSERT_EQ(chip.readcsvdata(path.c_str(), nullptr, 0), 1);
    EXPECT_EQ(chip.NBROBJ, 3051u);
    EXPECT_EQ(nbrmeasures, 38u);
    EXPECT_TRUE(logged("Reading up to 200000 items from " + path + "...\n"));
    EXPECT_TRUE(logged("3051 gene expression data read in.\n"));
    EXPECT_EQ(chip.datafilename, "golub-leukemia.csv");
    EXPECT_EQ(chip.datafolder, std::string(KV_SOURCE_DIR) + "/data");
    // The gene header holds two attribute names separated by a bar, and the null after them ends
    // the list. Each sample header is cut the same way, so AML|S38 gives S38 as its second
    // attribute, while attribname keeps the whole text.
    EXPECT_STREQ(attribtype[0], "Class");
    EXPECT_STREQ(attribtype[1], "Sample");
    EXPECT_EQ(attribtype[2], nullptr);
    EXPECT_STREQ(orggspattrib[0][0], "ALL");
    EXPECT_STREQ(orggspattrib[1][37], "S38");
    EXPECT_STREQ(attribname[37], "AML|S38");
    EXPECT_EQ(gspheadershown[1], 1);
    EXPECT_EQ(gspheadershown[2], 0);
    EXPECT_STREQ(objdata[0]->name, "AFFX-HUMISGF3A/M97935_MA_at");
    EXPECT_STREQ(objdata[0]->description, "AFFX-HUMISGF3A/M97935_MA_at (endogenous control)");
    EXPECT_FLOAT_EQ(objdata[0]->origdata[0], -1.45769f);
}

TEST_F(CsvReader, BadInputGetsAMessage)
{
    EXPECT_EQ(chip.readcsvdata((dir / "none.csv").string().c_str(), nullptr, 0), 0);
    EXPECT_TRUE(asked("message", "Can't open " + (dir / "none.csv").string() + " on reading."));
    EXPECT_TRUE(chip.readfailureshown);

    // In the second text the first line is a comment, so the separator has to be judged from the
    // line after it. A semicolon serves both as comment sign and as wrong separator here.
    for (const auto& [text, sep] : {std::pair<const char*, char>{"ID\tDesc\tx\ty\ng\td\t1\t2\n", '\t'},
                                    {";comment\nID;Desc;x;y\ng;d;1;2\n", ';'}}) {
        host.asked.clear();
        EXPECT_EQ(read(text), 0);
        EXPECT_TRUE(asked("message", "The data file must be comma-separated.\n")) << text;
        EXPECT_TRUE(chip.readfailureshown);
        // Told before an open lets the open data go; a project's first line is no header.
        const std::string path = (dir / "data.csv").string();
        EXPECT_EQ(datafileopenrefusal(path, true), notcommaseparated(path, sep)) << text;
        EXPECT_EQ(datafileopenrefusal(path, false), "") << text;
    }
    // A quoted first cell is cut as the reader cuts it: one cell still.
    writefile("data.csv", "\"ID;x\";D\ng,d\n");
    EXPECT_EQ(datafileopenrefusal((dir / "data.csv").string(), true),
              notcommaseparated((dir / "data.csv").string(), ';'));
    writefile("data.csv", "\"ID;x\",D\ng,d,1\n");
    EXPECT_EQ(datafileopenrefusal((dir / "data.csv").string(), true), "");
    EXPECT_EQ(datafileopenrefusal((dir / "none.csv").string(), true),
              "Can't open " + (dir / "none.csv").string() + " on reading.");
    EXPECT_EQ(datafileopenrefusal(dir.string(), true), dir.string() + " is a folder, not a data file.");

    EXPECT_EQ(read(""), 0);
    EXPECT_TRUE(logged("holds no data"));

    // As 131 is odd, any 256 bytes in a row hold each byte value once, so the text has NULs,
    // quotes, commas and line ends in a fixed, repeatable order.
    std::string binary(4096, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 131 + 7) % 256);
    EXPECT_EQ(read(binary), 0);

    // Cleared so that the message found below can only come from this read. A header without genes
    // must fail even when no clusters are asked for.
    host.asked.clear();
    nbrofkmeans = 0;
    EXPECT_EQ(read(header(3)), 0) << "no gene is no data set, whatever the number of clusters";
    EXPECT_TRUE(asked("message", "No valid data found in the file."));

    EXPECT_EQ(read("ID,Description\ng,d\n"), 0);
    EXPECT_TRUE(logged("must name the gene column"));
}

TEST_F(CsvReader, LinesSkippedAndLineEnds)
{
    nbrofkmeans = 10;
    // Mixes all the line ends, and the last line has none. The leading blank line, the comment and
    // the line without a name are skipped and not counted as rejected, which leaves a, b and c.
    ASSERT_EQ(read("\nID,Desc,\"x\",y,z\r\n;comment,1,2,3\r\n\r\n,d,1,2,3\r\na,d,1,2,3\rb,d,3,2,1\n\rc,d,1,3,2"), 1);
    EXPECT_EQ(chip.NBROBJ, 3u);
    EXPECT_EQ(chip.rejecttotal, 0u);
    EXPECT_STREQ(objdata[2]->name, "c");
    EXPECT_STREQ(attribname[0], "x");
    EXPECT_EQ(nbrofkmeans, 3u) << "lowered to the genes read";
}

// Every line end and every mixture of them reads every gene: the gene store
// is sized from the lines as the reader takes them.
TEST_F(CsvReader, EveryLineEndAndMixtureReadsEveryGene)
{
    const struct {
        const char* what;
        std::vector<const char*> ends;  // taken in turn, line after line
    } cases[] = {{"LF", {"\n"}},           {"CR LF", {"\r\n"}},        {"CR", {"\r"}},
                 {"LF CR", {"\n\r"}},       {"LF and CR", {"\n", "\r"}}, {"CR LF and LF", {"\r\n", "\n"}},
                 {"CR and CR LF", {"\r", "\r\n"}}, {"all four", {"\n", "\r", "\r\n", "\n\r"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = "ID,Desc,x,y,z" + std::string(c.ends[0]);
        // The header uses the first end and gene i uses the end i + 1 places on, so two kinds
        // alternate without a break.
        for (int i = 0; i < 200; ++i)
            text += "g" + std::to_string(i) + ",d," + std::to_string(i % 7) + ",2," + std::to_string(i % 5) +
                    c.ends[size_t(i + 1) % c.ends.size()];
        freedataset();
        host.log.clear();
        // Set again for each case, because a read may lower it to the number of genes.
        nbrofkmeans = 5;
        ASSERT_EQ(read(text), 1) << host.log;
        // Kept and rejected genes are added, since some lines are constant: i % 7 and i % 5 are
        // both 2 for i = 2, 37, 72, 107, 142 and 177, and the default distance rejects 2,2,2 as
        // flat.
        EXPECT_EQ(chip.NBROBJ + chip.rejecttotal, 200u) << host.log;
        EXPECT_FALSE(logged("Can't allocate")) << host.log;
    }
}

// Words that are no numbers are counted as "1.2.3" is; NA and empty cells are
// missing values without a word.
TEST_F(CsvReader, WordsThatAreNoNumbersAreCounted)
{
    // Thirteen measures keep the line alive: 6 missing cells are fewer than half. With only a few
    // numbers after the words the gene would be rejected for too many NAs.
    ASSERT_EQ(read(header(13) + "g,d,NaN,Inf,Infinity,#N/A,null,TRUE,1,2,3,4,5,6,7\n"), 1) << host.log;
    EXPECT_TRUE(logged("*** Warning : 6 cells could not be read as numbers and were taken as missing values (the "
                       "first: gene g, experiment e1).\n"))
        << host.log;
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(gene("g")->origdata[j], M) << j;
    EXPECT_EQ(gene("g")->origdata[6], 1.0f);
}

// Lines without a gene name are told in one line; a tab or NUL in a name or
// description becomes a blank (the tab-separated outputs keep their columns);
// a line break inside quotes is a blank, but an unmatched quote takes no
// more than its own line.
TEST_F(CsvReader, NamesStayOneCellOfOneLine)
{
    // The NUL is added as a std::string of length 1, because inside a plain literal it would end
    // the text there. The three lines without a name are the two comments and the one beginning
    // with a comma. The CR LF inside quotes becomes one blank, not two.
    const std::string text = header(3) + ";a comment\n,no name,1,2,3\n\"a\tb\",\"d" + std::string(1, '\0') +
                             "e\",1,2,3\n\"two\nlines\",\"x\r\ny\",3,1,2\n;another\n\"open,d,1,2,3\nafter,d,2,3,1\n";
    ASSERT_EQ(read(text), 1) << host.log;
    EXPECT_TRUE(logged("*** Warning : 3 lines without a gene name (beginning with ';' or ',', or an empty name) were skipped.\n")) << host.log;
    ASSERT_NE(gene("a b"), nullptr) << host.log;
    EXPECT_STREQ(gene("a b")->description, "d e");
    ASSERT_NE(gene("two lines"), nullptr) << host.log;
    EXPECT_STREQ(gene("two lines")->description, "x y");
    EXPECT_EQ(gene("two lines")->origdata[0], 3.0f);
    EXPECT_NE(gene("after"), nullptr) << host.log;
    EXPECT_EQ(chip.NBROBJ, 3u);
    EXPECT_EQ(chip.rejecttotal, 0u) << "the unmatched quote's line is no gene: left out, not rejected";
    EXPECT_TRUE(logged("*** Warning : 1 line has a quote that is not closed; it was left out (the first: gene open,d,1,2,3).\n"))
        << host.log;
}

// Only a plain file is read: its lines are counted before they are read, and
// a pipe would lose them. A folder says it is one; a pipe never blocks.
TEST_F(CsvReader, OnlyAPlainFileIsRead)
{
    std::filesystem::create_directories(dir / "folder");
    EXPECT_EQ(chip.readcsvdata((dir / "folder").string().c_str(), nullptr, 0), 0);
    EXPECT_TRUE(asked("message", (dir / "folder").string() + " is a folder, not a data file."));
    EXPECT_TRUE(chip.readfailureshown);
    const std::string fifo = (dir / "pipe.csv").string();
    // Opening a pipe for reading normally waits for a writer, and this one has none. The test
    // would hang if the reader opened it that way before looking at the kind of file.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    host.asked.clear();
    EXPECT_EQ(chip.readcsvdata(fifo.c_str(), nullptr, 0), 0);
    EXPECT_TRUE(asked("message", fifo + " is not a plain file (a pipe or a device)."));
    EXPECT_TRUE(chip.readfailureshown);
}

// Text without line ends is no data file (/dev/zero, a binary file): the
// reader stops at its longest line instead of growing without end.
TEST_F(CsvReader, ALineWithoutAnEndIsRefused)
{
    // The limit is static and shared by every reader, so it must be put back. The checks in
    // between are EXPECT and not ASSERT, as an ASSERT would leave the test before the last line.
    const size_t saved = linereader::longestline;
    linereader::longestline = 4096;
    EXPECT_EQ(read(std::string(20000, 'x')), 0);
    EXPECT_TRUE(asked("message", "has no line end in its first"));
    // Here the header and gene a are good, yet the whole read fails: an endless line is not
    // treated as one rejected gene.
    EXPECT_EQ(read(header(3) + "a,d,1,2,3\nb,d," + std::string(20000, '1') + "\nc,d,1,2,3\n"), 0);
    EXPECT_TRUE(asked("message", "has a line without an end"));
    EXPECT_TRUE(chip.readfailureshown);
    linereader::longestline = saved;
}

// The first interrupt stops a read: no data set, and the reason is told.
TEST_F(CsvReader, AnInterruptStopsTheRead)
{
    // The flag is global, so it is reset right after the read, before the checks.
    faststoprequested = 1;
    EXPECT_EQ(read(header(3) + "a,d,1,2,3\n"), 0);
    faststoprequested = 0;
    EXPECT_TRUE(logged("Reading interrupted.\n"));
    EXPECT_TRUE(chip.readfailureshown);
}

TEST_F(CsvReader, TwoMeasuresAreNeverNormalised)
{
    // No distance is set, and with three measures the same default normalises (NORMALIZEDATA is 1
    // in WorkingValues). Two measures switch it off.
    ASSERT_EQ(read("ID,D,x,y\ng,d,1,2\n"), 1);
    EXPECT_EQ(NORMALIZEDATA, 0);
    EXPECT_EQ(mean1norm, 1);
}

TEST_F(CsvReader, ExperimentAttributes)
{
    // The gene header names three attributes, and samples with fewer parts are filled up with a
    // text made of the attribute and sample numbers, both counted from 1. B is sample 2 and lacks
    // the second and third part, so it gets Att2_Val2 and Att3_Val2.
    ASSERT_EQ(read("Gene|Time|Dose,D,A|1|x,B,C|3\ng,d,1,2,3\n"), 1);
    EXPECT_STREQ(attribtype[0], "Gene");
    EXPECT_STREQ(attribtype[2], "Dose");
    EXPECT_STREQ(attribname[1], "B|Att2_Val2|Att3_Val2");
    EXPECT_STREQ(orggspattrib[1][2], "3");
    EXPECT_STREQ(orggspattrib[2][2], "Att3_Val3");
    EXPECT_STREQ(orggspattrib[2][0], "x");
    EXPECT_EQ(noclassnames, 0u);

    // For the class markers a name without '|' among names with one has no
    // class part: it goes into NoClass, its own name the sample's; names
    // that all lack one are left as read (the preparation takes them).
    classmarker = 1;
    freedataset();
    ASSERT_EQ(read("Gene|Time|Dose,D,A|1|x,B,C|3\ng,d,1,2,3\n"), 1);
    // B moves one place to become the second attribute, so only its third part has to be filled.
    // C|3 has a class already and stays as it is.
    EXPECT_STREQ(attribname[1], "NoClass|B|Att3_Val2");
    EXPECT_STREQ(attribname[2], "C|3|Att3_Val3");
    EXPECT_STREQ(orggspattrib[0][1], "NoClass");
    EXPECT_STREQ(orggspattrib[1][1], "B");
    EXPECT_EQ(noclassnames, 1u);
    // Messages name each sample as its header wrote it, less its class.
    freedataset();
    ASSERT_EQ(read("Gene,D,A|1|x,B,C|3,D|,E\ng,d,1,2,3,4,5\n"), 1);
    std::vector<std::string> written;
    for (uint32_t s = 0; s < nbrmeasures; ++s)
        written.push_back(writtensamplename(s));
    // Only the first part is taken off as the class: A|1|x leaves 1|x, and D| leaves an empty
    // name. B and E have no bar and are given whole, without the NoClass put before them.
    EXPECT_EQ(written, (std::vector<std::string>{"1|x", "B", "3", "", "E"}));
    freedataset();
    ASSERT_EQ(read("Gene,D,A,B\ng,d,1,2\n"), 1);
    EXPECT_STREQ(attribname[1], "B");
    EXPECT_EQ(noclassnames, 0u);
    classmarker = 0;

    freedataset();
    ASSERT_EQ(read("Gene,D,A|1,B|2\ng,d,1,2\n"), 1);
    EXPECT_STREQ(attribtype[0], "Attrib1") << "a gene header without the attribute names";
    EXPECT_STREQ(attribtype[1], "Attrib2");

    freedataset();
    // Builds A|0|1 up to 39, which is 41 parts. Part 30 is therefore the text 29, and the last of
    // the 32 places takes everything from 30 on, bars included, so no text is lost. The name of B
    // is still filled up to attribute 41.
    std::string many = "A";
    for (int i = 0; i < 40; ++i)
        many += std::string("|") + std::to_string(i);
    ASSERT_EQ(read("G,D," + many + ",B\ng,d,1,2\n"), 1);
    EXPECT_TRUE(logged("only 32 are kept"));
    EXPECT_STREQ(orggspattrib[30][0], "29");
    EXPECT_STREQ(orggspattrib[31][0], "30|31|32|33|34|35|36|37|38|39");
    EXPECT_NE(strstr(attribname[1], "Att41_Val2"), nullptr);
}

TEST_F(CsvReader, ProjectRawDataSection)
{
    const std::string body = header(3) + "g,d,1,2,3\n";
    // Mode 2 skips ahead to the RawData mark and reads an ordinary table from there. The same
    // table without the mark is refused.
    ASSERT_EQ(read("<FileParam>\nNBROBJ=1\n</FileParam>\n<RawData>\n" + body, 2), 1);
    EXPECT_EQ(chip.NBROBJ, 1u);
    EXPECT_EQ(read(body, 2), 0);
    EXPECT_TRUE(asked("message", "Can't find data in the project."));
}

TEST_F(CsvReader, ImportedClassificationFiltersTheGenes)
{
    // Three genes are classified, in another order than in the data file, and zz is not in the
    // data at all. The import comes before the read, which then rejects q for having no class.
    const std::string cls = writefile("c.txt", "t\nx\n\nb B\na A\nzz A\n");
    ASSERT_EQ(chip.readgspringclassif(cls.c_str()), 3u);
    ASSERT_EQ(read(header(3) + "a,d,1,2,3\nq,d,1,2,3\nb,d,3,2,1\n"), 1);
    EXPECT_TRUE(logged("Rejected: q Unclassified item.\n"));
    EXPECT_EQ(chip.NBROBJ, 2u);
    // Entries are looked up by name, so the test does not rest on their order in the table. The
    // index of b is 1 and not 2, since the rejected q takes no place among the records.
    for (uint32_t i = 0; i < nbrgsp; ++i) {
        if (!strcmp(gspclassif[i].genename, "a")) {
            EXPECT_EQ(gspclassif[i].geneindex, 0);
        } else if (!strcmp(gspclassif[i].genename, "b")) {
            EXPECT_EQ(gspclassif[i].geneindex, 1);
        }
    }
}

TEST_F(CsvReader, HandOverStructure)
{
    params("PARlogfirst Yes\nPARmaxprof 2\n");
    brenchipdatatype* ext = nullptr;
    // With ext given, the genes go into a structure the caller must free, and the shared data set
    // stays empty. The limit of 2 then cuts the file after b without asking, where an ordinary
    // read would show the reduction menu. The values handed over are the logarithms.
    ASSERT_EQ(read(header(3) + "a,da,1,2.718281828,3\nb,db,1,1,2\nc,dc,4,5,6\n", 0, &ext), 1);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->nbrmeasures, 3u);
    EXPECT_EQ(ext->nbrgenes, 2u);
    EXPECT_STREQ(ext->orfs[1], "b");
    EXPECT_STREQ(ext->names[0], "da");
    EXPECT_FLOAT_EQ(ext->genedata[0][1], 1.0f);
    EXPECT_EQ(ext->groupnumbers[1], 0u);
    EXPECT_TRUE(logged("Data beyond 2-th item ignored.\n"));
    EXPECT_EQ(chip.NBROBJ, 0u);
    EXPECT_FALSE(asked("menu"));
    freebrenchipdata(ext);

    ext = nullptr;
    // The three words are no numbers, so the only gene is rejected and the read fails; ext must
    // stay null, as the caller would have nothing to free.
    EXPECT_EQ(read(header(3) + "a,d,x,y,z\n", 0, &ext), 0);
    EXPECT_EQ(ext, nullptr) << "nothing is handed over from a failed read";
}

TEST_F(CsvReader, HandOverOfManyGenesKeepsEveryOneInOrder)
{
    // The hand-over arrays grow while reading: every gene is kept, up to the limit.
    const struct {
        const char* limit;
        uint32_t genes, kept;
    } cases[] = {{"0", 1500, 1500}, {"700", 1500, 700}, {"256", 256, 256}, {"257", 300, 257}};
    for (const auto& c : cases) {
        params(std::string("PARlogfirst No\nPARmaxprof ") + c.limit + "\n");
        std::string text = header(2);
        for (uint32_t i = 0; i < c.genes; ++i)
            text += "g" + std::to_string(i) + ",d" + std::to_string(i) + "," + std::to_string(i + 2) + ",1\n";
        brenchipdatatype* ext = nullptr;
        ASSERT_EQ(read(text, 0, &ext), 1) << c.limit;
        ASSERT_NE(ext, nullptr);
        ASSERT_EQ(ext->nbrgenes, c.kept) << c.limit;
        for (uint32_t i = 0; i < c.kept; ++i) {
            ASSERT_EQ(ext->orfs[i], "g" + std::to_string(i)) << c.limit;
            ASSERT_EQ(ext->names[i], "d" + std::to_string(i)) << c.limit;
            ASSERT_EQ(ext->genedata[i][0], float(i + 2)) << c.limit;
            ASSERT_EQ(ext->groupnumbers[i], 0u) << c.limit;
        }
        freebrenchipdata(ext);
    }
}

TEST_F(CsvReader, ClassMarkerModeKeepsTheValuesAsReadOnly)
{
    classmarker = 1;
    // Both parameters would change an ordinary read: the logarithm would reject gene a for its -1,
    // and the limit of 1 would call for a reduction. In this mode neither applies, and the working
    // arrays are not allocated.
    params("PARlogfirst Yes\nPARmaxprof 1\n");
    ASSERT_EQ(read(header(3) + "a,d,-1,2,3\nb,d,1,2,3\n"), 1);
    EXPECT_EQ(chip.NBROBJ, 2u) << "every gene is kept in class-marker mode";
    EXPECT_FLOAT_EQ(gene("a")->origdata[0], -1.0f) << "no logarithms";
    EXPECT_EQ(gene("a")->data, nullptr);
    EXPECT_EQ(gene("a")->control, nullptr);
    EXPECT_EQ(gene("a")->pcadata, nullptr);
    EXPECT_EQ(gene("a")->count, nullptr);
}

TEST_F(CsvReader, CapacityOfTheDataSet)
{
    params("PARdisttype Euclidean distance\n");
    std::string text = header(1);
    // Room for the whole text at once; a line such as g199999,,1 takes 11 bytes, so about 200000
    // of them need some 2.2 million.
    text.reserve(3000000);
    // The loop includes MAXOBJDATA itself, which gives one gene more than the data set can hold.
    // The read still succeeds, and the surplus is dropped with a line in the log.
    for (uint32_t i = 0; i <= MAXOBJDATA; ++i)
        text += std::string("g") + std::to_string(i) + ",,1\n";
    ASSERT_EQ(read(text), 1);
    EXPECT_EQ(chip.NBROBJ, MAXOBJDATA);
    EXPECT_TRUE(logged("Data beyond 200000-th item ignored.\n"));
}

} // namespace
