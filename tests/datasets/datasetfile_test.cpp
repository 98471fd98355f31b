// The dataset reader: lines and their ends, header cells, values and the
// missing-value rule, the cell extractor, the sample and the real data set
// read as the analysis reader reads them.
#include "datasets/datasetfile.h"
#include "dbfixture.h"
#include "modelfixture.h"
#include "support/casename.h"

#include "engine/kvsort.h"
#include "engine/parallel.h"
#include "support/marks.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <unordered_map>

namespace {

using kvtest::M;
using Values = std::vector<float>;

// Fixture for the reader tests. A test calls read() first, which loads a text into a new reader;
// firstcells() can be asked straight after that, while values() needs PrepareAndFillValues() to
// have run on the same reader.
class Dataset : public DbTest {
protected:
    // Writes the text to d.csv and loads it with tag 7, which must come back in the reader. Each
    // call replaces the reader, so a reference kept from an earlier call dangles after the next
    // one.
    ExtDatasetInterpreter& read(const std::string& text)
    {
        reader = std::make_unique<ExtDatasetInterpreter>();
        EXPECT_EQ(reader->FillFromPath(put("d.csv", text).c_str(), 7), 0);
        EXPECT_EQ(reader->loaded, 1);
        EXPECT_EQ(reader->tag, 7);
        return *reader;
    }
    // A line without a first cell has a null pointer there; it is shown as "(none)", since a
    // std::string must not be built from null.
    std::vector<std::string> firstcells() const
    {
        std::vector<std::string> ids;
        for (int i = 0; i < reader->nbrlines; ++i)
            ids.push_back(reader->lines[size_t(i)].firstcell ? reader->lines[size_t(i)].firstcell : "(none)");
        return ids;
    }
    // Copies one gene's row, as long as the header has experiments. The index counts genes, not
    // lines, so the header and blank lines do not shift it.
    Values values(int gene) const
    {
        const DatasetGene& g = reader->genes[size_t(gene)];
        return Values(g.readvalues, g.readvalues + reader->Experiments());
    }
    std::unique_ptr<ExtDatasetInterpreter> reader;
};

struct LineCase {
    const char* what;
    const char* text;
    // The two counts do not overlap: a CR directly before an LF belongs to that LF, so CRLF text
    // has 0 lone CRs. The number of lines is lf + lonecr + 1, as the text after the last line end
    // is a line too, even when empty.
    int lines, lf, lonecr;
    std::vector<std::string> ids;
    int genes;  // -1: no gene line
};

class DatasetLines : public Dataset, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DatasetLines, LineEndsCellsAndGenes)
{
    const LineCase& c = GetParam();
    ExtDatasetInterpreter& r = read(c.text);
    EXPECT_EQ(r.nbrlines, c.lines);
    EXPECT_EQ(r.nbrlf, c.lf);
    EXPECT_EQ(r.nbrlonecr, c.lonecr);
    // The line table holds one entry more than there are lines; its null start marks the end for
    // code that walks the table.
    ASSERT_EQ(r.lines.size(), size_t(c.lines) + 1);
    EXPECT_EQ(r.lines.back().start, nullptr);
    EXPECT_EQ(firstcells(), c.ids);
    // A text without a gene line loads without error; it is this second step that reports it, by
    // returning 1.
    EXPECT_EQ(r.PrepareAndFillValues(), c.genes < 0 ? 1 : 0);
    if (c.genes < 0)
        return;
    ASSERT_EQ(r.nbrgenes, c.genes);
    // The cases with genes hold two, both with values, so this expects 0: blank lines must not
    // turn up as empty genes.
    EXPECT_EQ(r.nbremptygenes, c.genes - 2);
    for (int g = 0; g < r.nbrgenes; ++g) {
        const char* id = r.genes[size_t(g)].line->firstcell;
        const bool first = id && !strcmp(id, "g1");
        EXPECT_EQ(values(g), !id ? (Values{M, M}) : first ? (Values{1, 2}) : (Values{3, 4})) << g;
    }
}

// Three lines each closed by a line end leave an empty fourth one, hence the last "(none)".
const std::vector<std::string> kIds = {"ID", "g1", "g2", "(none)"};
// LFCR shows the counting: 3 LFs and 3 lone CRs give 3 + 3 + 1 = 7 lines, of which only two are
// genes. LoneCR has no line end after its last gene, so 2 CRs give 3 lines and no "(none)".
INSTANTIATE_TEST_SUITE_P(
    Reader, DatasetLines,
    ::testing::Values(
        LineCase{"LF", "ID,Description,a,b\ng1,x,1,2\ng2,y,3,4\n", 4, 3, 0, kIds, 2},
        LineCase{"CRLF", "ID,Description,a,b\r\ng1,x,1,2\r\ng2,y,3,4\r\n", 4, 3, 0, kIds, 2},
        // LF CR is two line ends: an empty line after each, which is no gene.
        LineCase{"LFCR", "ID,Description,a,b\n\rg1,x,1,2\n\rg2,y,3,4\n\r", 7, 3, 3,
                 {"ID", "(none)", "g1", "(none)", "g2", "(none)", "(none)"}, 2},
        LineCase{"LoneCR", "ID,Description,a,b\rg1,x,1,2\rg2,y,3,4", 3, 0, 2, {"ID", "g1", "g2"}, 2},
        LineCase{"BlankLinesAfterTheGenes", "ID,Description,a,b\ng1,x,1,2\ng2,y,3,4\n\n\n", 6, 5, 0,
                 {"ID", "g1", "g2", "(none)", "(none)", "(none)"}, 2},
        LineCase{"HeaderThenBlankLines", "ID,Description,a,b\n\n\n", 4, 3, 0, {"ID", "(none)", "(none)", "(none)"}, -1},
        LineCase{"Empty", "", 1, 0, 0, {"(none)"}, -1}),
    kvtest::NamedByWhat());

// A comma at the line's end opens an empty last cell, as the clustering
// reader has it: an experiment without a name.
TEST_F(Dataset, HeaderCellsEndAtTheLineAndATrailingCommaOpensAnEmptyOne)
{
    // A quote that is not closed takes in the commas after it, so "x,d is 1 cell. The case with a
    // CRLF inside must stay at 2 cells: the four cells of the line after it are not added to the
    // header. With an empty header, the 6 cells of the gene line are counted instead.
    const struct {
        const char* header;
        int cells;
    } cases[] = {
        {"a,b,", 3}, {"a,,b", 3}, {"\"a,b\",c", 2}, {"\"x,d", 1}, {"\"a\"b\",c\r\nz,y,x,w", 2},
        // An empty first line is passed over, as every reader passes it: the next line is the header.
        {"", 6},
    };
    // A line of more cells than any header here is one short of.
    for (const auto& c : cases)
        EXPECT_EQ(read(std::string(c.header) + "\ng,d,1,2,3,4\n").nbrheadercells, c.cells) << c.header;
}

TEST_F(Dataset, AValueIsOneWholeNumberAndEveryZeroIsZero)
{
    const struct {
        const char* cell;
        float value;
    } cases[] = {
        {"0", 0}, {"0.0", 0}, {".5", 0.5f}, {"1e2", 100}, {"12abc", M}, {"-2.5", -2.5f}, {" 5", 5}, {"+5", 5},
        {"-0", 0}, {"+0", 0}, {" 0", 0}, {"-0.000", 0}, {"", M}, {"NA", M}, {"-", M}, {".", M}, {"\"3\"", 3},
        {"abc", M}, {"0x10", M}, {"1.2.3", M},
        // Not finite, or beyond the missing value: missing too, never a NaN in the data.
        {"nan", M}, {"inf", M}, {"-1e40", M}, {"2e30", M},
    };
    // Every cell gets a file of its own with one gene and one experiment, so the gene counts as
    // empty exactly when that one value is missing. A NaN would fail the comparison, as it equals
    // nothing, not even M.
    for (const auto& c : cases) {
        read(std::string("ID,Description,e\ng,d,") + c.cell + "\n");
        ASSERT_EQ(reader->PrepareAndFillValues(), 0) << c.cell;
        EXPECT_EQ(values(0), Values{c.value}) << '"' << c.cell << '"';
        EXPECT_EQ(reader->nbremptygenes, c.value == M ? 1 : 0) << c.cell;
    }
}

TEST_F(Dataset, ShortLinesGetMissingValuesLongOnesLoseTheirSurplusBothCounted)
{
    // Three experiments and one line for each rule: short has 1 value of 3, long has 5, quoted has
    // a cell that is no number, and open has a quote without an end.
    read("ID,Description,a,b,c\nshort,d,1\nlong,d,1,2,3,4,5\nquoted,d,\"1,5\",2,3\nopen,d,1,\"2,3\n");
    ASSERT_EQ(reader->PrepareAndFillValues(), 0);
    EXPECT_EQ(values(0), (Values{1, M, M}));
    EXPECT_EQ(values(1), (Values{1, 2, 3}));
    // A quoted cell is one cell, commas inside it included: "1,5" is no number.
    EXPECT_EQ(values(2), (Values{M, 2, 3}));
    // Only "1,5" counts as unreadable. The two values that were filled in for the short line are
    // counted under shortrows instead.
    EXPECT_EQ(reader->counts.unreadable, 1u);
    EXPECT_EQ(reader->counts.firstunreadable, "gene quoted, experiment a");
    EXPECT_EQ(reader->counts.shortrows, 1u);
    EXPECT_EQ(reader->counts.firstshort, "short");
    EXPECT_EQ(reader->counts.longrows, 1u);
    EXPECT_EQ(reader->counts.firstlong, "long");
    // A line whose quote is never closed is no gene, as to every reader.
    EXPECT_EQ(reader->nbrgenes, 3);
    EXPECT_NE(reader->ReadWarnings().find("*** Warning : 1 line has a quote that is not closed; it was left out (the "
                                          "first: gene open)."),
              std::string::npos)
        << reader->ReadWarnings();
    // Without experiment cells, every gene is empty.
    read("ID,Description\ng1,d,1,2\ng2,d\n");
    ASSERT_EQ(reader->PrepareAndFillValues(), 0);
    // A header of two cells leaves no experiments, so the 1 and 2 on the first gene line are
    // surplus. Preparing still succeeds, with both genes kept and counted as empty.
    EXPECT_EQ(reader->Experiments(), 0);
    EXPECT_EQ(reader->nbremptygenes, 2);
}

TEST_F(Dataset, TissueFixture)
{
    read("\"Tissue\",\"Description\",\"liver\",\"brain\",\"heart\",\"lung\"\n"
         "G3,phosphatase,NA,NA,NA,NA\n"
         "G6,desc6,1,,3,\n"
         "G8,desc8,-0,+0, 0,7\n");
    EXPECT_EQ(reader->nbrheadercells, 6);
    EXPECT_EQ(firstcells(), (std::vector<std::string>{"Tissue", "G3", "G6", "G8", "(none)"}));
    ASSERT_EQ(reader->PrepareAndFillValues(), 0);
    EXPECT_EQ(reader->nbrgenes, 3);
    EXPECT_EQ(reader->nbremptygenes, 1);
    EXPECT_EQ(reader->nbrrejected, -1);
    // A gene without a single value stays in the table, marked by valid 0; nbrgenes includes it,
    // so gene indexes keep following the lines.
    EXPECT_EQ(reader->genes[0].valid, 0);
    // The comma that ends the G6 line opens a fourth, empty cell, which reads as missing just like
    // the empty one in the middle.
    EXPECT_EQ(values(1), (Values{1, M, 3, M}));
    EXPECT_EQ(values(2), (Values{0, 0, 0, 7}));
    EXPECT_EQ(reader->genes[2].line->start, reader->lines[3].start);
}

TEST_F(Dataset, AQuotedIdKeepsItsCommas)
{
    read("ID,Description,a\n\"AFFX-1,2\",d,1\n\"plain\",d,2\n\"open,d,3\n");
    // First cells are given without their quotes. The line with the unclosed quote still gets one,
    // open, cut at the first comma.
    EXPECT_EQ(firstcells(), (std::vector<std::string>{"ID", "AFFX-1,2", "plain", "open", "(none)"}));
    ASSERT_EQ(reader->PrepareAndFillValues(), 0);
    EXPECT_EQ(values(0), Values{1});
}

TEST(ExtractColumns, CellsQuotesAndSuffixes)
{
    // Columns run from first up to but not including end, and each one copied is followed by a
    // comma. An end beyond the line stops at the line, so 1 to 9 of a,b,c gives b,c, and a cell
    // whose quote is not closed is left out. A suffix goes inside the quotes, which are added
    // where the cell has none.
    const struct {
        const char* line;
        int first, end;
        const char* suffix;
        const char* out;
    } cases[] = {
        {"G1,\"kinase alpha\",1", 1, 2, nullptr, "\"kinase alpha\","},
        {"liver", 0, 1, "|A.csv", "\"liver|A.csv\","},
        {"\"liver\",x", 0, 1, "|A.csv", "\"liver|A.csv\","},
        {"a,b,c", 0, 3, nullptr, "a,b,c,"},
        {"a,b,c", 1, 9, nullptr, "b,c,"},
        {"a,,c", 0, 3, nullptr, "a,,c,"},
        {"a,b\nc,d", 0, 5, nullptr, "a,b,"},
        {"a,b\r\nc,d", 0, 5, nullptr, "a,b,"},
        {"a,\"b,c", 0, 3, nullptr, "a,"},
        {"\"AFFX-1,2\",d", 0, 1, nullptr, "\"AFFX-1,2\","},
        {"", 0, 3, nullptr, ""},
    };
    for (const auto& c : cases) {
        BHString out;
        // Gives the string a text to start from, so the case that extracts nothing compares an
        // empty string; EXPECT_STREQ does not take a null pointer as equal to one.
        out.append("");
        ExtractColumns(c.line, c.first, c.end, &out, c.suffix);
        EXPECT_STREQ(out.getText(), c.out) << c.line;
    }
}

TEST(NextCsvField, SplitsInPlace)
{
    // The splitter writes string ends into the buffer, so it needs a writable array, not a
    // literal. A quoted cell is cut at its closing quote but keeps the opening one.
    char line[] = "\"AFFX-1,2\",desc,3";
    char* next = NextCsvField(line);
    EXPECT_STREQ(line, "\"AFFX-1,2");
    ASSERT_NE(next, nullptr);
    char* last = NextCsvField(next);
    EXPECT_STREQ(next, "desc");
    EXPECT_STREQ(last, "3");
    // Null means there is no further field: after the last one, and also when a quote is not
    // closed.
    EXPECT_EQ(NextCsvField(last), nullptr);
    char open[] = "\"never closed,x";
    EXPECT_EQ(NextCsvField(open), nullptr);
}

TEST(DatasetComparators, ByFirstTextMissingOnesEqual)
{
    struct rec {
        // The name has to be the first member: the comparators get untyped record pointers and
        // read a text pointer at the start.
        const char* name;
        int order;
    };
    // Sorted as the gene-list steps sort: equal names keep their order.
    rec r[] = {{"b", 0}, {"a", 1}, {"c", 2}, {"a", 3}};
    rec tmp[4];
    kv_mergesort(r, tmp, 4, [](const rec& x, const rec& y) { return geneclipascending(&x, &y) < 0; });
    std::vector<int> order;
    for (const rec& x : r)
        order.push_back(x.order);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 0, 2}));
    const char* key = "c";
    // The key is the address of a char pointer, which looks to the comparator like a record that
    // begins with its name. After the sort, c is in the last place, r[3].
    EXPECT_EQ(static_cast<rec*>(bsearch(&key, r, 4, sizeof(rec), findnameascending)), &r[3]);
    rec none{nullptr, 9};
    EXPECT_EQ(findnameascending(&none, &r[0]), 0);
    EXPECT_EQ(findnameascending(nullptr, &r[0]), 0);

    // Here a missing text is not equal to a present one, as it is for findnameascending: it sorts
    // after it, and only two missing ones are equal.
    DatasetLine a{nullptr, const_cast<char*>("x")}, b{nullptr, nullptr}, c{nullptr, const_cast<char*>("w")};
    EXPECT_LT(csvlinestrup(&a, &b), 0);
    EXPECT_GT(csvlinestrup(&b, &a), 0);
    EXPECT_EQ(csvlinestrup(&b, &b), 0);
    EXPECT_GT(csvlinestrup(&a, &c), 0);
}

TEST_F(Dataset, BadInput)
{
    DatasetInterpreter r;
    EXPECT_EQ(r.FillFromPath((dir + "none.csv").c_str(), 0), 1);
    EXPECT_EQ(r.loaded, 0);
    EXPECT_EQ(host.lastmessage, "Could not open " + dir + "none.csv for reading");
    DatasetInterpreter folder;
    EXPECT_EQ(folder.FillFromPath(dir.c_str(), 0), 1);
    EXPECT_EQ(folder.loaded, 0);
    // A byte 0 inside the text is a blank: nothing after it is lost.
    read(std::string("ID,Description,a\ng\0x,d,5\n", 24));
    // The text was given with its length, since a plain literal would end at the byte 0. Its 24
    // bytes stop at the 5, so the last line also has no line end.
    EXPECT_EQ(firstcells()[1], "g x");
    ASSERT_EQ(reader->PrepareAndFillValues(), 0);
    EXPECT_EQ(values(0), Values{5});
}

// --- the sample and the real data set, against the analysis reader ---

class RealData : public ModelTest {
protected:
    // A destructor runs even when an ASSERT has left the test early, so the data set loaded by the
    // analysis reader does not stay for the next test.
    ~RealData() override { freedataset(); }
    // Reads one file with both readers and matches the genes by ID, so the two may hold them in
    // different orders. The sizes are asserted first because the loop relies on them.
    void compare(const std::string& path, int genes, int experiments)
    {
        ExtDatasetInterpreter r;
        ASSERT_EQ(r.FillFromPath(path.c_str(), 0), 0);
        ASSERT_EQ(r.PrepareAndFillValues(), 0);
        EXPECT_EQ(r.nbrgenes, genes);
        EXPECT_EQ(r.Experiments(), experiments);
        EXPECT_EQ(r.nbremptygenes, 0);
        testchip chip;
        ASSERT_EQ(chip.readcsvdata(path.c_str(), nullptr, 0), 1) << host.log;
        ASSERT_EQ(chip.NBROBJ, uint32_t(genes));
        ASSERT_EQ(nbrmeasures, uint32_t(experiments));
        // The map points into r.genes, so r must outlive it and its genes must not be reallocated
        // meanwhile.
        std::unordered_map<std::string, const DatasetGene*> byid;
        for (const DatasetGene& g : r.genes)
            byid[g.line->firstcell] = &g;
        int differing = 0;
        for (uint32_t i = 0; i < chip.NBROBJ; ++i) {
            auto it = byid.find(objdata[i]->name);
            ASSERT_NE(it, byid.end()) << objdata[i]->name;
            // Compares the bytes, not the numbers, so even 0 against -0 would count. Differing
            // genes are counted to give one failure instead of thousands.
            differing += memcmp(it->second->readvalues, objdata[i]->origdata, sizeof(float) * size_t(experiments)) != 0;
        }
        EXPECT_EQ(differing, 0);
    }
};

TEST_F(RealData, TheSampleReadsAsTheAnalysisReadsIt)
{
    const std::string path = std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv";
    compare(path, 3051, 38);

    // Every description comes out as written, quotes and all.
    ExtDatasetInterpreter r;
    ASSERT_EQ(r.FillFromPath(path.c_str(), 0), 0);
    std::ifstream in(path);
    std::string line;
    // Drops the header, so that i, starting at 1, is the same line in the stream and in r.lines.
    std::getline(in, line);
    int withcomma = 0;
    for (int i = 1; std::getline(in, line); ++i) {
        const size_t start = line.find(',') + 1;
        // A quoted description ends at the first quote followed by a comma. For X1,"a, b",5 the
        // start is 3, the quote is found at 8 and the end is 9, which gives "a, b" with its
        // quotes.
        const size_t end = line[start] == '"' ? line.find("\",", start + 1) + 1 : line.find(',', start);
        const std::string written = line.substr(start, end - start);
        withcomma += written.find(',') != std::string::npos;
        BHString out;
        ExtractColumns(r.lines[size_t(i)].start, 1, 2, &out, nullptr);
        ASSERT_EQ(std::string(out.getText()), written + ",") << i;
    }
    // Shows that the quoted branch above was really used; the number belongs to this sample and
    // changes with it.
    EXPECT_EQ(withcomma, 829);
}

TEST_F(RealData, TheValuesDoNotDependOnTheThreads)
{
    const std::string path = std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv";
    ExtDatasetInterpreter all, one;
    ASSERT_EQ(all.FillFromPath(path.c_str(), 0), 0);
    ASSERT_EQ(all.PrepareAndFillValues(), 0);
    setworkthreads(1);
    // A small grain limit together with a single thread makes the second read divide its work
    // differently from the first.
    workgrainlimit = 7;
    ASSERT_EQ(one.FillFromPath(path.c_str(), 0), 0);
    ASSERT_EQ(one.PrepareAndFillValues(), 0);
    // Both settings go back to 0 before the comparisons, since a failing ASSERT would leave the
    // test at once.
    setworkthreads(0);
    workgrainlimit = 0;
    ASSERT_EQ(one.nbrgenes, all.nbrgenes);
    const size_t n = size_t(all.nbrgenes) * size_t(all.Experiments());
    // One memcmp covers the whole table, which relies on the rows lying one after another from
    // gene 0 on. The work values must start out as a copy of the values read.
    EXPECT_EQ(memcmp(one.genes[0].readvalues, all.genes[0].readvalues, n * sizeof(float)), 0);
    EXPECT_EQ(memcmp(one.genes[0].workvalues, all.genes[0].readvalues, n * sizeof(float)), 0);
}

TEST_F(RealData, TheBladderDataSet)
{
    const std::string path = std::string(KV_SOURCE_DIR) + "/../shared/data/bladder-batch.csv";
    // This data set lies outside the source tree, so its absence skips the test instead of failing
    // it.
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not here";
    compare(path, 22283, 57);
}

} // namespace
