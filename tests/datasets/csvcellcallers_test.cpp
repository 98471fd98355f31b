// Every reader of comma-separated text cuts the same line into the same
// cells and reads the same values: the clustering reader, the dataset tools'
// reader (the filter's), the merger, the explorer's file summary, the import
// wizard and the clipboard import; and every one refuses the same files.
#include "datasets/chipdb.h"
#include "datasets/datasetfile.h"
#include "datasets/datasetmerge.h"
#include "datasets/filterpipeline.h"
#include "datasets/importparser.h"
#include "model/data/csvcells.h"
#include "model/data/datafilecheck.h"
#include "model/data/normaliser.h"
#include "modelfixture.h"
#include "support/marks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kvtest::M;

struct Row {
    std::string id, description;
    std::vector<float> values;  // three experiments
};

struct CellCase {
    const char* what;
    std::string line;
    Row row;
};

const CellCase kCases[] = {
    {"doubled quotes, one right before the separator", "\"q\"\"uote_0\",\"say \"\"hi\"\", ok\",1,2,3",
     {"q\"uote_0", "say \"hi\", ok", {1, 2, 3}}},
    {"a separator in a quoted ID, signed zeros", "\"a,b\",d,-0.000,+0,5", {"a,b", "d", {0, 0, 5}}},
    {"blanks around cells", "g , d ,1, 2,3", {"g ", " d ", {1, 2, 3}}},
    {"an empty quoted cell", "g,\"\",1,2,3", {"g", "", {1, 2, 3}}},
    {"text after a closing quote", "\"g\"x,d,1,2,3", {"g", "d", {1, 2, 3}}},
    {"bars and non-ASCII", "g\xc3\xa9|1,\"d|\xc3\xa9\",NA,2,3", {"g\xc3\xa9|1", "d|\xc3\xa9", {M, 2, 3}}},
    {"a quoted line break", "g,\"two\nlines\",1,2,3", {"g", "two lines", {1, 2, 3}}},
    {"a quoted line break in the ID", "\"g\r\n2\",d,1,2,3", {"g 2", "d", {1, 2, 3}}},
    {"tabs inside cells", "g\t1,\"d\tx\",1,2,3", {"g\t1", "d\tx", {1, 2, 3}}},
    {"a NUL inside a cell", std::string("g,d\0x,1,2,3", 11), {"g", "d x", {1, 2, 3}}},
};

std::vector<std::string> cutline(const std::string& line)
{
    std::vector<std::string> cells;
    const char* const end = line.data() + line.size();
    for (const char* p = line.data(); p;) {
        const csvcell c = csvcellat(p, end);
        cells.push_back(celltext(c));
        p = c.next;
    }
    return cells;
}

std::string blanktabs(std::string s)
{
    std::replace(s.begin(), s.end(), '\t', ' ');
    return s;
}

class CellCallers : public ModelTest {
protected:
    ~CellCallers() override { freedataset(); }
    std::string file(const CellCase& c, const std::string& more = "")
    {
        return writefile("data.csv", "ID,Description,e1,e2,e3\n" + c.line + "\n" + more);
    }
    testchip chip;
};

TEST_F(CellCallers, TheClusteringReader)
{
    params("");
    for (const CellCase& c : kCases) {
        ASSERT_EQ(chip.readcsvdata(file(c).c_str(), nullptr, 0), 1) << c.what << host.log;
        ASSERT_EQ(chip.NBROBJ, 1u) << c.what;
        // Its outputs are tab-separated: a tab in a text is a blank.
        EXPECT_EQ(objdata[0]->name, blanktabs(c.row.id)) << c.what;
        EXPECT_EQ(objdata[0]->description, blanktabs(c.row.description)) << c.what;
        EXPECT_EQ(std::vector<float>(objdata[0]->origdata, objdata[0]->origdata + 3), c.row.values) << c.what;
        freedataset();
    }
}

TEST_F(CellCallers, TheDatasetReaderOfTheFilter)
{
    for (const CellCase& c : kCases) {
        ExtDatasetInterpreter r;
        ASSERT_EQ(r.FillFromPath(file(c).c_str(), 0), 0);
        ASSERT_EQ(r.PrepareAndFillValues(), 0) << c.what;
        ASSERT_EQ(r.nbrgenes, 1) << c.what;
        EXPECT_STREQ(r.genes[0].line->firstcell, c.row.id.c_str()) << c.what;
        EXPECT_EQ(std::vector<float>(r.genes[0].readvalues, r.genes[0].readvalues + 3), c.row.values) << c.what;
        BHString d;
        d.append("");
        ExtractColumns(r.genes[0].line->start, 1, 2, &d, nullptr);
        EXPECT_EQ(cutline(d.getText()).at(0), c.row.description) << c.what;
    }
}

// A written line cut back: the row, then `extra` empty cells.
void expectrow(const std::string& line, const Row& row, size_t extra, const char* what)
{
    const std::vector<std::string> cells = cutline(line);
    ASSERT_EQ(cells.size(), 5u + extra) << what << ": " << line;
    EXPECT_EQ(cells[0], row.id) << what;
    EXPECT_EQ(cells[1], row.description) << what;
    for (size_t j = 0; j < 3; ++j) {
        EXPECT_EQ(DatasetCellValue(cells[2 + j].data(), cells[2 + j].data() + cells[2 + j].size()), row.values[j])
            << what << " " << j;
    }
    for (size_t k = 5; k < cells.size(); ++k)
        EXPECT_EQ(cells[k], "") << what;
}

// The second line of a text.
std::string secondline(const std::string& text)
{
    const size_t from = text.find('\n') + 1;
    return text.substr(from, text.find('\n', from) - from);
}

TEST_F(CellCallers, TheMerger)
{
    for (const CellCase& c : kCases) {
        const std::string path = file(c);
        const std::string other = writefile("other.csv", "ID,Description,f1\nzz,z,9\n");
        BHString out, log;
        ASSERT_EQ(MergeDatasetFiles({path, other}, &out, &log), 0) << c.what;
        expectrow(secondline(out.getText()), c.row, 1, c.what);
    }
}

TEST_F(CellCallers, TheFileSummary)
{
    for (const CellCase& c : kCases) {
        // The summary reads the first line: the case line as a header.
        const std::string path = writefile("head.csv", c.line + "\n");
        ChipDB db;
        BHString out;
        db.ExtractInfoFromCSV(path.c_str(), &out);
        const std::string s = out.getText();
        EXPECT_NE(s.find("Experiments #!##127#3\n"), std::string::npos) << c.what << s;
        EXPECT_NE(s.find("Attributes #!#" + c.row.id + "\n"), std::string::npos) << c.what << s;
        if (!c.row.description.empty()) {
            EXPECT_NE(s.find("Description #!#" + c.row.description + "\n"), std::string::npos) << c.what << s;
        }
    }
}

TEST_F(CellCallers, TheImportWizard)
{
    for (const CellCase& c : kCases) {
        ImportParser p;
        // A second gene, so that no experiment is without data (the wizard leaves those out).
        ASSERT_EQ(p.ExtractDataFromFile(file(c, "z,z,1,1,1\n").c_str()), 0);
        p.ExtractCellsInfo(',', '"');
        ASSERT_EQ(p.lineinfo.at(1).cellcount, 5) << c.what;
        BHString id, description;
        id.append("");
        description.append("");
        p.GetCellString(0, 1, &id);
        p.GetCellString(1, 1, &description);
        EXPECT_STREQ(id.getText(), c.row.id.c_str()) << c.what;
        EXPECT_STREQ(description.getText(), c.row.description.c_str()) << c.what;
        // Written: ID, description and the three values, header line 0.
        p.namecol = 1, p.desccol = 2;
        p.firstcol = 3, p.lastcol = 5, p.firstline = 1, p.lastline = 2;
        p.lineinfo[0].header = 1;
        p.PrepareExperiments();
        BHString out;
        p.GenerateResults(&out, ',', false);
        expectrow(secondline(out.getText() ? out.getText() : ""), c.row, 0, c.what);
    }
}

// The wizard over a file cut at `sep`: name column 1, description column 2,
// the values from column 3 to `lastcol` (-1: the last), line 0 the header and
// the genes to `lastline` (-1: the last); its experiments prepared. False
// when the file was not taken.
bool preparewizard(ImportParser& p, const std::string& path, char sep, int lastcol = -1, int lastline = -1)
{
    if (p.ExtractDataFromFile(path.c_str()) != 0)
        return false;
    p.ExtractCellsInfo(sep, '"');
    p.namecol = 1, p.desccol = 2;
    p.firstcol = 3, p.lastcol = lastcol < 0 ? p.widest : lastcol;
    p.firstline = 1, p.lastline = lastline < 0 ? p.nbrlines - 1 : lastline;
    p.lineinfo[0].header = 1;
    p.PrepareExperiments();
    return true;
}

// Every reader turns a cell into a value by one rule and tells what it could
// not read in the same words: the clustering reader, the filter (what it
// reads and what it writes), the merger and the import wizard's value test.
enum class Length { whole, shortrow, longrow };

struct ValueCase {
    const char* what;
    std::string line;             // gene g of three experiments
    std::vector<float> values;    // as every reader takes them; a short row's lacking cells missing
    const char* unreadable;       // the experiment of the one cell that cannot be read, or null
    Length row = Length::whole;
    const char* pastmark = nullptr;  // the experiment of the one cell of 1e30 or more, or null
};

const ValueCase kValueCases[] = {
    {"text after a number", "g,d,1,12abc,3", {1, M, 3}, "e2"},
    {"two decimal points", "g,d,1.2.3,2,3", {M, 2, 3}, "e1"},
    {"hexadecimal", "g,d,1,2,0x10", {1, 2, M}, "e3"},
    {"a date", "g,d,1,2024-01-05,3", {1, M, 3}, "e2"},
    {"words", "g,d,NaN,2,3", {M, 2, 3}, "e1"},
    {"the missing mark", "g,d,1,2,1e30", {1, 2, M}, nullptr, Length::whole, "e3"},
    {"a number past the missing mark", "g,d,1,3e37,3", {1, M, 3}, nullptr, Length::whole, "e2"},
    {"a number past single precision", "g,d,-1e39,2,3", {M, 2, 3}, nullptr, Length::whole, "e1"},
    {"quoted numbers are numbers", "g,d,\"1.5\",\"2.5\",\"3.5\"", {1.5f, 2.5f, 3.5f}, nullptr},
    {"blanks, a plus sign, zeros", "g,d, 2 ,+7,-0.000", {2, 7, 0}, nullptr},
    {"NA", "g,d,NA,2,5", {M, 2, 5}, nullptr},
    {"a lone point", "g,d,1,.,5", {1, M, 5}, nullptr},
    {"a lone minus", "g,d,-,4,5", {M, 4, 5}, nullptr},
    {"an empty last cell", "g,d,1,4,", {1, 4, M}, nullptr},
    {"a row one cell short", "g,d,1,2", {1, 2, M}, nullptr, Length::shortrow},
    {"a row one cell long", "g,d,1,2,3,4", {1, 2, 3}, nullptr, Length::longrow},
    {"a row one empty cell long", "g,d,1,2,3,", {1, 2, 3}, nullptr, Length::longrow},
};

// The values of a written gene line, read by the one rule.
std::vector<float> valuesof(const std::string& line)
{
    const std::vector<std::string> c = cutline(line);
    std::vector<float> v;
    for (size_t k = 2; k < c.size(); ++k)
        v.push_back(DatasetCellValue(c[k].data(), c[k].data() + c[k].size()));
    return v;
}

std::string unreadableline(const char* experiment)
{
    return std::string("*** Warning : 1 cell could not be read as a number and was taken as a missing value (the first: "
                       "gene g, experiment ") + experiment + ").\n";
}

std::string pastmarkline(const char* experiment)
{
    return std::string("*** Warning : 1 cell holds a number of 1e30 or more in size, which marks a missing value, and "
                       "was taken as one (the first: gene g, experiment ") + experiment + ").\n";
}

const char kShort[] = "*** Warning : 1 row has fewer cells than the 3 experiments of the header; ";
const char kLong[] = "*** Warning : 1 row has more cells than the 3 experiments of the header; the extra cells were "
                     "ignored (the first: gene g).\n";

class ValueRule : public ModelTest {
protected:
    ~ValueRule() override { freedataset(); }
    std::string file(const std::string& body)
    {
        return writefile("data.csv", "ID,Description,e1,e2,e3\n" + body);
    }
    // What a reader logged is told in the same words as the others.
    void expectcounts(const ValueCase& c, const std::string& log, const char* shortfate)
    {
        EXPECT_EQ(log.find("could not be read") != std::string::npos, c.unreadable != nullptr) << c.what << log;
        if (c.unreadable) {
            EXPECT_NE(log.find(unreadableline(c.unreadable)), std::string::npos) << c.what << log;
        }
        // A number is named as one, past the mark that makes it missing.
        EXPECT_EQ(log.find(pastmarkline(c.pastmark ? c.pastmark : "")) != std::string::npos, c.pastmark != nullptr)
            << c.what << log;
        EXPECT_EQ(log.find(std::string(kShort) + shortfate + " (the first: gene g).\n") != std::string::npos,
                  c.row == Length::shortrow)
            << c.what << log;
        EXPECT_EQ(log.find(kLong) != std::string::npos, c.row == Length::longrow) << c.what << log;
    }
    testchip chip;
};

TEST_F(ValueRule, TheClusteringReader)
{
    params("");
    for (const ValueCase& c : kValueCases) {
        host.log.clear();
        ASSERT_EQ(chip.readcsvdata(file(c.line + "\nz,z,1,2,3\n").c_str(), nullptr, 0), 1) << c.what << host.log;
        expectcounts(c, host.log, "it was rejected as incomplete");
        if (c.row == Length::shortrow) {
            EXPECT_EQ(chip.NBROBJ, 1u) << c.what;
            EXPECT_TRUE(logged("Rejected: g Incomplete data.\n")) << c.what << host.log;
            EXPECT_TRUE(logged("*** Warning : 1 gene was rejected.\n")) << c.what << host.log;
        } else {
            ASSERT_EQ(chip.NBROBJ, 2u) << c.what << host.log;
            EXPECT_EQ(std::vector<float>(objdata[0]->origdata, objdata[0]->origdata + 3), c.values) << c.what;
        }
        freedataset();
    }
}

// The filter reads by the same rule and writes what it read: a no-op pass
// never bakes a value in that the clustering reader would not have read.
TEST_F(ValueRule, TheFilterReadsAndWrites)
{
    for (const ValueCase& c : kValueCases) {
        host.log.clear();
        FilterPipeline p;
        p.datasetpath = file(c.line + "\nz,z,1,2,3\n");
        ASSERT_EQ(p.ReadDataset(), 0) << c.what;
        ASSERT_EQ(p.Preview(), 0) << c.what;
        EXPECT_EQ(std::vector<float>(p.view->genes[0].readvalues, p.view->genes[0].readvalues + 3), c.values)
            << c.what;
        expectcounts(c, host.log, "the cells it lacks were taken as missing values");
        BHString out;
        p.FilteredText(out);
        const std::string g = secondline(out.getText());
        EXPECT_EQ(valuesof(g), c.values) << c.what << ": " << g;
        if (c.unreadable || c.pastmark) {
            EXPECT_NE(g.find(",NA"), std::string::npos) << c.what << ": " << g;
        }
    }
}

TEST_F(ValueRule, TheMerger)
{
    for (const ValueCase& c : kValueCases) {
        const std::string path = file(c.line + "\nz,z,1,2,3\n");
        BHString out, log;
        host.asked.clear();
        const std::string other = writefile("other.csv", "ID,Description,f1\ng,x,9\n");
        const int status = MergeDatasetFiles({path, other}, &out, &log);
        if (c.row == Length::shortrow || c.line == "g,d,1,2,3,4") {
            // A row of another length than its header's is no data set to merge; empty cells past it are commas.
            EXPECT_EQ(status, 1) << c.what;
            EXPECT_TRUE(asked("message", c.row == Length::shortrow ? "data.csv: line 2 has 4 cells where its header has 5"
                                                                : "data.csv: line 2 has 6 cells where its header has 5"))
                << c.what;
            continue;
        }
        ASSERT_EQ(status, 0) << c.what;
        expectcounts(c, WithoutColourMarks(log.getText()), "it was refused");
        // Values are copied as they stand: read back, they are what the readers read.
        std::vector<float> merged = valuesof(secondline(out.getText()));
        ASSERT_EQ(merged.size(), 4u) << c.what;
        EXPECT_EQ(std::vector<float>(merged.begin(), merged.begin() + 3), c.values) << c.what;
    }
}

// The wizard counts an experiment's values to decide which experiments hold
// data; it and the clipboard import tell the cells they cannot read, and the
// numbers past the missing mark, in the readers' words.
TEST_F(ValueRule, TheImportWizardsValueTest)
{
    for (const ValueCase& c : kValueCases) {
        ImportParser p;
        const std::string table = "ID,Description,e1,e2,e3\n" + c.line + "\nz,z,1,2,3\n";
        ASSERT_TRUE(preparewizard(p, writefile("data.csv", table), ',', 5));
        ASSERT_EQ(p.experiments.size(), 3u) << c.what;
        for (size_t j = 0; j < 3; ++j)
            EXPECT_EQ(p.experiments[j].validcount, 1 + (c.values[j] != M)) << c.what << " e" << j + 1;
        if (c.row != Length::whole)
            continue;
        host.log.clear();
        BHOpenFile clipboard(table.c_str(), nullptr);
        ASSERT_EQ(clipboard.failed, 0) << c.what;
        for (const std::string& said : {p.ValueWarnings(), host.log}) {
            EXPECT_EQ(said.find(pastmarkline(c.pastmark ? c.pastmark : "")) != std::string::npos, c.pastmark != nullptr)
                << c.what << said;
            EXPECT_EQ(said.find(unreadableline(c.unreadable ? c.unreadable : "")) != std::string::npos,
                      c.unreadable != nullptr)
                << c.what << said;
        }
    }
}

// The wizard's values as the comma-decimal countries write them are values too.
TEST_F(ValueRule, TheImportWizardTakesACommaForTheDecimalPoint)
{
    ImportParser p;
    ASSERT_TRUE(preparewizard(p, writefile("semi.csv", "ID;D;e1;e2\ng;d;1,5;2\nh;d;abc;3\n"), ';'));
    ASSERT_EQ(p.experiments.size(), 2u);
    EXPECT_EQ(p.experiments[0].validcount, 1);
    EXPECT_EQ(p.experiments[1].validcount, 2);
}

// The issue's no-op filter by the command line: nothing read differently is written.
TEST_F(ValueRule, TheCommandLineFilterWritesWhatTheClusteringReaderReads)
{
    const std::string data = file("a,d,12abc,1.2.3,0x10\nb,d,2024-01-05,2,3\nc,d,1,2\ne,d,1,2,3,4\n"
                                  "q,d,\"1.5\",\"2.5\",\"3.5\"\n");
    const std::string scenario = writefile("noop.fil", "<FilterParameter>\nName=Noop\nDescription=d\nColor=127\n"
                                                       "Steps=1\n</FilterParameter>\n<FilterStep0>\nfilterID="
                                                       "1380272709\nParam0=1000.000\nParam1=0.000\n</FilterStep0>\n");
    const std::string out = (dir / "out.csv").string();
    const std::string command = std::string(KV_ENGINE_BIN) + " --filter '" + scenario + "' --data '" + data +
                                "' --save-filtered '" + out + "' 2>&1";
    std::string printed;
    FILE* f = popen(command.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char b[4096];
    for (size_t n; (n = fread(b, 1, sizeof b, f)) > 0;)
        printed.append(b, n);
    ASSERT_EQ(pclose(f), 0) << printed;
    EXPECT_NE(printed.find("*** Warning : 4 cells could not be read as numbers and were taken as missing values (the "
                           "first: gene a, experiment e1).\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("*** Warning : 1 row has fewer cells than the 3 experiments of the header; the cells it "
                           "lacks were taken as missing values (the first: gene c).\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("*** Warning : 1 row has more cells than the 3 experiments of the header; the extra cells "
                           "were ignored (the first: gene e).\n"),
              std::string::npos)
        << printed;
    std::ifstream in(out, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Gene a has no value left: it is not written.
    EXPECT_EQ(written, "ID,Description,e1,e2,e3\nb,d,NA,2.0000,3.0000\nc,d,1.0000,2.0000,NA\n"
                       "e,d,1.0000,2.0000,3.0000\nq,d,1.5000,2.5000,3.5000\n");
}

// Quoted line breaks: the header is joined as the data lines are, and the
// rest of a quote that closes too late makes no gene.
TEST_F(ValueRule, AQuotedLineBreakInTheHeaderIsABlank)
{
    params("");
    const std::string path = writefile("head.csv", "ID,Description,\"e\n1\",e2,e3\ng,d,1,2,3\nh,d,3,2,1\n");
    ASSERT_EQ(chip.readcsvdata(path.c_str(), nullptr, 0), 1) << host.log;
    EXPECT_TRUE(logged("5 columns in file, assuming 3 expression data per item.\n")) << host.log;
    EXPECT_EQ(chip.NBROBJ, 2u);
    EXPECT_STREQ(attribname[0], "e 1");
    EXPECT_TRUE(logged("*** Warning : 1 line holds a quoted cell that runs on over line breaks; the lines that close it "
                       "were joined to it (the first: the header line, joined with the lines of 1\").\n"))
        << host.log;
    FilterPipeline p;
    p.datasetpath = path;
    ASSERT_EQ(p.Preview(), 0);
    BHString out;
    p.FilteredText(out);
    EXPECT_EQ(std::string(out.getText()), "ID,Description,\"e 1\",e2,e3\ng,d,1.0000,2.0000,3.0000\n"
                                          "h,d,3.0000,2.0000,1.0000\n");
}

TEST_F(ValueRule, TheRestOfAQuoteClosedTooLateIsNoGene)
{
    params("");
    // A description over 18 lines: its quote closes one line later than a quoted cell may run on.
    std::string text = "g,\"p1";
    for (int i = 2; i <= 18; ++i)
        text += "\np" + std::to_string(i);
    text += "\",1,2,3\nz,d,4,5,6\n";
    const std::string path = file(text);
    ASSERT_EQ(chip.readcsvdata(path.c_str(), nullptr, 0), 1) << host.log;
    for (uint32_t i = 0; i < chip.NBROBJ; ++i)
        EXPECT_STRNE(objdata[i]->name, "p18\"");
    EXPECT_TRUE(logged("1 line has a quote that is not closed; it was left out (the first: gene g).\n")) << host.log;
    EXPECT_TRUE(logged("*** Warning : 1 line that closes a quote left open on an earlier line was left out (the first "
                       "begins with p18\").\n"))
        << host.log;

    host.log.clear();
    FilterPipeline p;
    p.datasetpath = path;
    ASSERT_EQ(p.Preview(), 0);
    BHString out;
    p.FilteredText(out);
    EXPECT_EQ(std::string(out.getText()), "ID,Description,e1,e2,e3\nz,d,4.0000,5.0000,6.0000\n");
    EXPECT_TRUE(logged("1 line has a quote that is not closed; it was left out (the first: gene g).\n")) << host.log;
    EXPECT_TRUE(logged("left out (the first begins with p18\").\n")) << host.log;
}

// A quote left open on one gene and closed a few lines later takes the genes
// between into its cell: the warning names them.
TEST_F(ValueRule, TheGenesAJoinTookInAreNamed)
{
    params("");
    const std::string path = file("a,\"open,1,2,3\nb,d,1,2,3\nc,d,3,2,1\nclose\",4,5,6\nz,d,1,2,4\n");
    const char told[] = "*** Warning : 1 line holds a quoted cell that runs on over line breaks; the lines that close it "
                        "were joined to it (the first: gene a, joined with the lines of b, c, close\").\n";
    ASSERT_EQ(chip.readcsvdata(path.c_str(), nullptr, 0), 1) << host.log;
    EXPECT_EQ(chip.NBROBJ, 2u);
    EXPECT_TRUE(logged(told)) << host.log;
    host.log.clear();
    FilterPipeline p;
    p.datasetpath = path;
    ASSERT_EQ(p.ReadDataset(), 0);
    EXPECT_EQ(p.view->nbrgenes, 2);
    EXPECT_TRUE(logged(told)) << host.log;
}

// --- every reader and both importers, on whole tables ---

std::string tabbed(const std::string& csv);

// What one reader made of a table: the genes it kept, their values and what it said.
struct Reading {
    bool read = false;
    std::vector<std::string> ids;
    std::vector<std::vector<float>> values;
    std::string said;  // the log and the messages
    std::vector<std::string> names;  // the experiments'
};

class EveryReader : public ModelTest {
protected:
    EveryReader() { params(""); }
    ~EveryReader() override { freedataset(); }

    std::string said() const
    {
        std::string text = host.log;
        for (const auto& a : host.asked)
            text += a.text + "\n";
        return text;
    }
    void start()
    {
        host.log.clear();
        host.asked.clear();
    }
    Reading clustering(const std::string& path, bool fresh = true)
    {
        if (fresh)
            start();
        Reading r;
        r.read = chip.readcsvdata(path.c_str(), nullptr, 0) == 1;
        for (uint32_t i = 0; r.read && i < chip.NBROBJ; ++i) {
            r.ids.push_back(objdata[i]->name);
            r.values.emplace_back(objdata[i]->origdata, objdata[i]->origdata + nbrmeasures);
        }
        for (uint32_t j = 0; r.read && j < nbrmeasures; ++j)
            r.names.emplace_back(attribname[j]);
        r.said = said();
        freedataset();
        return r;
    }
    Reading filter(const std::string& path)
    {
        start();
        Reading r;
        FilterPipeline p;
        p.datasetpath = path;
        r.read = p.ReadDataset() == 0;
        for (int g = 0; r.read && g < p.view->nbrgenes; ++g) {
            const DatasetGene& gene = p.view->genes[size_t(g)];
            r.ids.push_back(gene.line->firstcell ? gene.line->firstcell : "");
            r.values.emplace_back(gene.readvalues, gene.readvalues + p.view->Experiments());
        }
        if (r.read) {
            BHString header;
            header.append("");
            ExtractColumns(p.view->lines[0].start, 2, p.view->nbrheadercells, &header, nullptr);
            r.names = cutline(header.getText());
            r.names.pop_back();  // after the last comma
        }
        r.said = said();
        return r;
    }
    // Merged with a file of another gene; its rows read back without that file's cell.
    Reading merger(const std::string& path)
    {
        start();
        Reading r;
        BHString out, log;
        const std::string other = writefile("other.csv", "ID,Description,f1\nzz,z,9\n");
        r.read = MergeDatasetFiles({path, other}, &out, &log) == 0;
        r.said = WithoutColourMarks(log.getText()) + said();
        const std::string text = r.read ? out.getText() : "";
        // The merged names end in "|" and the file's name.
        r.names = cutline(text.substr(0, text.find('\n')));
        r.names.erase(r.names.begin(), r.names.begin() + std::min<size_t>(r.names.size(), 2));
        if (!r.names.empty())
            r.names.pop_back();
        for (std::string& n : r.names)
            n.erase(std::min(n.rfind('|'), n.size()));
        for (size_t at = text.find('\n') + 1; r.read && at < text.size();) {
            const size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            at = end + 1;
            if (line.rfind("zz,", 0) == 0)
                continue;
            r.ids.push_back(cutline(line)[0]);
            std::vector<float> v = valuesof(line);
            v.pop_back();
            r.values.push_back(v);
        }
        return r;
    }
    // Every column after the name and the description an experiment, line 0
    // the header; what the wizard writes is read as the clustering reader reads it.
    Reading wizard(const std::string& path)
    {
        start();
        ImportParser p;
        if (!preparewizard(p, path, ','))
            return Reading{false, {}, {}, said(), {}};
        BHString out;
        p.GenerateResults(&out, ',', false);
        const std::string told = said();
        Reading r = clustering(writefile("wizard.csv", out.getText() ? out.getText() : ""), false);
        r.said = told + r.said;
        return r;
    }
    // A table as a spreadsheet copies it (tabs), turned into a data file and read.
    Reading clipboard(const std::string& table)
    {
        start();
        const std::string path = (dir / "TmpClipb.csv").string();
        BHOpenFile converted(table.c_str(), path.c_str());
        if (converted.failed)
            return Reading{false, {}, {}, said(), {}};
        const std::string told = said();
        Reading r = clustering(path, false);
        r.said = told + r.said;
        return r;
    }
    // Every reader of the table `text` written at `path`, the clipboard
    // given it as a spreadsheet copies it.
    std::vector<std::pair<const char*, Reading>> everyreader(const std::string& path, const std::string& text)
    {
        return {{"clustering", clustering(path)}, {"filter", filter(path)}, {"merger", merger(path)},
                {"wizard", wizard(path)}, {"clipboard", clipboard(tabbed(text))}};
    }
    // The command line's filter of `path` (a scenario that keeps every
    // gene) and its merge with `other`, each writing to `out`.
    std::vector<std::string> toolcommands(const std::string& path, const std::string& other, const std::string& out)
    {
        const std::string scenario = writefile("noop.fil", "<FilterParameter>\nName=Noop\nDescription=d\nColor=127\n"
                                                           "Steps=1\n</FilterParameter>\n<FilterStep0>\nfilterID="
                                                           "1380272709\nParam0=1000.000\nParam1=0.000\n</FilterStep0>\n");
        return {"--filter '" + scenario + "' --data '" + path + "' --save-filtered '" + out + "'",
                "--merge '" + path + "' --merge '" + other + "' --save-merged '" + out + "'"};
    }
    // The command line run with `args`: its exit status, and what it printed.
    static std::pair<int, std::string> commandline(const std::string& args)
    {
        std::string printed;
        FILE* f = popen((std::string(KV_ENGINE_BIN) + " " + args + " 2>&1").c_str(), "r");
        if (!f)
            return {-1, "could not start"};
        char b[4096];
        for (size_t n; (n = fread(b, 1, sizeof b, f)) > 0;)
            printed.append(b, n);
        return {WEXITSTATUS(pclose(f)), printed};
    }
    // The command line's filter of `path`, and its merge with `other`, end
    // with a failure that says `said`, and write nothing.
    void commandlinerefuses(const std::string& path, const std::string& other, const std::string& said)
    {
        const std::string out = (dir / "out.csv").string();
        for (const std::string& args : toolcommands(path, other, out)) {
            const auto [status, printed] = commandline(args);
            EXPECT_EQ(status, 1) << args << printed;
            EXPECT_NE(printed.find(said), std::string::npos) << printed;
            EXPECT_FALSE(std::filesystem::exists(out)) << args;
        }
    }
    testchip chip;
};

// A comma-separated table as a spreadsheet copies it: tabs, no quotes.
std::string tabbed(const std::string& csv)
{
    std::string out;
    const char* const end = csv.data() + csv.size();
    for (const char* p = csv.data(); p < end;) {
        const char* le = std::find(p, end, '\n');
        for (const char* c = p; c;) {
            const csvcell cell = csvcellat(c, le);
            out += celltext(cell);
            if ((c = cell.next))
                out += '\t';
        }
        if (le < end)
            out += '\n';
        p = le + (le < end);
    }
    return out;
}

// Grouping marks and NULs: the data readers take a point and one whole
// number; the importers also drop a mark that groups the digits before the
// decimal mark in threes, as the help says. Nothing else is read, anywhere:
// the cell is counted and missing. The importers weigh every value cell for
// the decimal mark; a table whose cells do not tell it is never read one way
// in silence: both ask the same question, what each answer makes of its
// cells shown, and the answer holds.
struct MarkCase {
    const char* what;
    std::string cell;     // of gene g, experiment e1, as the table holds it
    const char* before;   // the values of gene a, the line before
    float file;           // as the clustering reader, the filter and the merger read it
    float imported;       // as the wizard and the clipboard import write it
    std::string question{};  // what both importers ask, or empty
    int answer = 0;       // to the question: 0 the first cell's own mark, 1 the other
};

const char kPoints[] = "0.5,2,3";
const char kWhole[] = "1,2,3";
const char kSlip[] = "\"1,5\",1.250,2.375";
const char kSlipAsked[] = "The numbers do not tell the decimal mark: 1 cell reads only with a decimal comma (\"1,5\" is "
                          "1.5); 3 cells read both ways (\"1.250\" is 1.250 with a decimal point and 1250 with a "
                          "decimal comma).";
const char kMixedAsked[] = "The numbers do not tell the decimal mark: 1 cell reads only with a decimal comma (\"0,125\" "
                           "is 0.125); 1 cell reads only with a decimal point (\"0.75\" is 0.75).";

// The question for a comma cell among the decimal points of kPoints.
std::string amongpoints(const char* cell, const char* reading)
{
    return std::string("The numbers do not tell the decimal mark: 1 cell reads only with a decimal comma (\"") + cell +
           "\" is " + reading + "); 1 cell reads only with a decimal point (\"0.5\" is 0.5).";
}

const char kThreeDecimals[] = "2.800,13.942,4.125";

// The question for one cell that reads one way only among cells that read both.
std::string groupedamong(const char* cell, const char* mark, const char* reading, const char* both, const char* first,
                         const char* readings)
{
    return std::string("The numbers do not tell the decimal mark: 1 cell reads only with ") + mark + " (\"" + cell +
           "\" is " + reading + "); " + both + " read both ways (\"" + first + "\" is " + readings + ").";
}

const MarkCase kMarkCases[] = {
    {"grouped thousands before a decimal point", "1,234.5", kPoints, M, 1234.5f},
    {"a comma in a table of decimal points", "1,5", kPoints, M, M, amongpoints("1,5", "1.5"), 1},
    {"a blank between two digits", "1 2", kPoints, M, M},
    {"a blank grouping thousands", "1 234", kPoints, M, 1234},
    {"two points among whole numbers", "1.2.3", kWhole, M, M},
    {"an apostrophe grouping thousands", "1'234", kPoints, M, 1234},
    {"a NUL after a digit", std::string("5\0", 2), kPoints, M, M},
    {"a NUL between digits", std::string("1\0" "5", 3), kPoints, M, M},
    {"a leading zero groups nothing", "0,123", kPoints, M, M, amongpoints("0,123", "0.123"), 1},
    {"a signed leading zero groups nothing", "-0,500", kPoints, M, M, amongpoints("-0,500", "-0.500"), 1},
    {"two leading zeros group nothing", "00,123", kPoints, M, M, amongpoints("00,123", "00.123"), 1},
    {"three decimals after a zero in a table of points", "0,125", kPoints, M, M, amongpoints("0,125", "0.125"), 1},
    {"three decimals after a zero make the comma the decimal mark", "0,125", kWhole, M, 0.125f},
    {"a table of d,ddd alone cannot tell its decimal mark", "1,250", kWhole, M, 1.25f,
     "The numbers do not tell the decimal mark: 1 cell reads both ways (\"1,250\" is 1.250 with a decimal comma and "
     "1250 with a decimal point)."},
    {"a log2 table of three decimals is asked, never refused", "4.500", "1.250,2.375,3.125", 4.5f, 4.5f,
     "The numbers do not tell the decimal mark: 4 cells read both ways (\"1.250\" is 1.250 with a decimal point and "
     "1250 with a decimal comma)."},
    {"one slip 1,5 among three decimals is asked: a point", "4.125", kSlip, 4.125f, 4.125f, kSlipAsked, 1},
    {"one slip 1,5 among three decimals is asked: a comma, as shown", "4.125", kSlip, 4.125f, 4125, kSlipAsked, 0},
    {"a point cell in a table of decimal commas", "0.75", "\"0,125\",2,3", 0.75f, M, kMixedAsked},
    {"a point cell of three decimals in a table of decimal commas", "1.250", "\"0,125\",0.75,3", 1.25f, M, kMixedAsked},
    {"a table that shows its point grouping", "2.500", "\"1.250,5\",2,3", 2.5f, 2500},
    // Three digits before three decimals read both ways: never read with a point in silence.
    {"a table of ddd.ddd alone cannot tell its decimal mark", "100.250", kWhole, 100.25f, 100250,
     "The numbers do not tell the decimal mark: 1 cell reads both ways (\"100.250\" is 100.250 with a decimal point "
     "and 100250 with a decimal comma).", 1},
    // One grouped cell never decides for cells that read both ways.
    {"one cell grouped with points among three decimals", "1.250.000", kThreeDecimals, M, M,
     groupedamong("1.250.000", "a decimal comma", "1250000", "3 cells", "2.800", "2.800 with a decimal point and 2800 "
                  "with a decimal comma"), 1},
    {"one note 1.234,5 among three decimals", "1.234,5", kThreeDecimals, M, M,
     groupedamong("1.234,5", "a decimal comma", "1234.5", "3 cells", "2.800", "2.800 with a decimal point and 2800 "
                  "with a decimal comma"), 1},
};

TEST_F(EveryReader, GroupingMarksAndNulsReadTheSameEverywhere)
{
    for (const MarkCase& c : kMarkCases) {
        SCOPED_TRACE(c.what);
        const std::string cell = c.cell.find(',') != std::string::npos ? "\"" + c.cell + "\"" : c.cell;
        const std::string table = std::string("ID,Description,e1,e2,e3\na,a,") + c.before + "\ng,d," + cell + ",2,3\n";
        const std::string path = writefile("marks.csv", table);
        const bool nul = c.cell.find('\0') != std::string::npos;
        host.menuanswers = {c.answer};
        std::vector<std::pair<const char*, Reading>> readings = {
            {"clustering", clustering(path)}, {"filter", filter(path)}, {"merger", merger(path)}};
        host.menuanswers = {c.answer};
        readings.emplace_back("wizard", wizard(path));
        // A clipboard holds no NUL.
        if (!nul) {
            host.menuanswers = {c.answer};
            readings.emplace_back("clipboard", clipboard(tabbed(table)));
        }
        for (const auto& [who, r] : readings) {
            const bool imported = !strcmp(who, "wizard") || !strcmp(who, "clipboard");
            const float want = imported ? c.imported : c.file;
            // Asked once, by both importers alike, before a value was read.
            EXPECT_EQ(r.said.find("Decimal mark - The numbers do not tell") != std::string::npos,
                      imported && !c.question.empty())
                << who << r.said;
            if (imported && !c.question.empty()) {
                EXPECT_NE(r.said.find("Decimal mark - " + c.question), std::string::npos) << who << r.said;
            }
            // A row that fails says so and the others still run.
            EXPECT_EQ(r.ids, (std::vector<std::string>{"a", "g"})) << who << r.said;
            if (r.ids.size() != 2)
                continue;
            EXPECT_EQ(r.values[1], (std::vector<float>{want, 2, 3})) << who;
            // Counted and told; named first where gene a reads whole.
            if (c.before == kPoints || c.before == kWhole) {
                EXPECT_EQ(r.said.find(unreadableline("e1")) != std::string::npos, want == M) << who << r.said;
            } else if (want == M) {
                EXPECT_NE(r.said.find("could not be read as"), std::string::npos) << who << r.said;
            }
        }
    }
}

// A column the clipboard import leaves out (under a quarter of its cells
// numbers) tells nothing of the decimal mark, nor makes it ask; the wizard
// reads its block alone.
TEST_F(EveryReader, AColumnLeftOutTellsNothingOfTheDecimalMark)
{
    const struct {
        const char* what;
        const char* note;     // in gene a's notes; the other genes' are empty
        const char* values;   // gene a's values
        const char* others;   // the other genes' values
        std::vector<float> read;
    } cases[] = {
        {"a decimal comma in the notes", "2,5", "1.250,2,3", "0.5,1,2", {1.25f, 2, 3}},
        {"a cell that reads both ways in the notes of whole numbers", "1,250", "1,2,3", "1,1,2", {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string table = std::string("ID,Description,e1,e2,e3,notes\na,a,") + c.values + ",\"" + c.note + "\"\n";
        for (const char* g : {"b", "d", "e", "f"})
            table += std::string(g) + ",x," + c.others + ",\n";
        const std::string path = writefile("notes.csv", table);
        start();
        ImportParser p;
        ASSERT_TRUE(preparewizard(p, path, ',', 5));
        BHString out;
        p.GenerateResults(&out, ',', false);
        Reading wizard = clustering(writefile("wizard.csv", out.getText()), false);
        wizard.said = said();
        for (const auto& [who, r] : {std::pair<const char*, Reading>{"wizard", wizard}, {"clipboard", clipboard(tabbed(table))}}) {
            ASSERT_TRUE(r.read) << who << r.said;
            EXPECT_EQ(r.said.find("Decimal mark"), std::string::npos) << who << r.said;
            ASSERT_EQ(r.ids.size(), 5u) << who;
            EXPECT_EQ(r.values[0], c.read) << who << r.said;
        }
    }
}

// A value cell that held a NUL is written missing by the merger and the
// wizard, never as a control character.
TEST_F(EveryReader, ANulCellIsWrittenMissing)
{
    for (const std::string& cell : {std::string("5\0", 2), std::string("\0", 1), std::string("1\0" "5", 3)}) {
        const std::string path =
            writefile("nul.csv", "ID,Description,e1,e2\na,a,1,2\ng,d," + cell + ",3\n");
        BHString merged, log;
        ASSERT_EQ(MergeDatasetFiles({path, writefile("other.csv", "ID,Description,f1\nzz,z,9\n")}, &merged, &log), 0);
        ImportParser p;
        ASSERT_TRUE(preparewizard(p, path, ','));
        BHString imported;
        p.GenerateResults(&imported, ',', false);
        for (const std::string& written : {std::string(merged.getText()), std::string(imported.getText())}) {
            EXPECT_EQ(written.find('\x1a'), std::string::npos) << written;
            EXPECT_NE(written.find(",NA,3"), std::string::npos) << written;
        }
    }
}

// The wizard shows what will not read before anything is saved: the
// experiment's count, and the words the readers will log.
// ("1,234" groups nothing where the table shows no grouping and the question did not show it so.)
TEST_F(EveryReader, TheWizardCountsWhatWillNotReadBeforeSaving)
{
    ImportParser p;
    host.menuanswers = {1};  // a decimal point
    ASSERT_TRUE(preparewizard(p, writefile("t.csv", "ID,D,e1,e2\nz,z,0.25,1\ng,d,\"1,5\",1 2\nh,d,3,\"1,234\"\n"), ','));
    EXPECT_EQ(p.decimalseparator, '.');
    std::vector<std::pair<int, int>> counts;  // values, cells that are no number
    for (const ExperimentInfo& x : p.experiments)
        counts.emplace_back(x.validcount, x.unreadable);
    EXPECT_EQ(counts, (std::vector<std::pair<int, int>>{{2, 1}, {1, 2}}));
    EXPECT_EQ(p.ValueWarnings(), "*** Warning : 3 cells could not be read as numbers and were taken as missing values "
                                 "(the first: gene g, experiment e1).\n");
    p.experiments[0].enabled = 0;
    EXPECT_EQ(p.ValueWarnings(), "*** Warning : 2 cells could not be read as numbers and were taken as missing values "
                                 "(the first: gene g, experiment e2).\n");
}

// The edges of a table: every reader keeps the same genes and experiments
// and says the same, but for the importers' experiments where the help
// names why (a column without any number is left out).
struct EdgeCase {
    const char* what;
    std::string text;
    size_t experiments;           // in the data readers
    size_t imported;              // in what the importers write
    const char* told;             // what every reader says, or null
    bool importers = true;        // the importers take such a table too
};

const char kThreeExperiments[] = "ID,Description,e1,e2,e3\n";
const EdgeCase kEdgeCases[] = {
    {"a comma at the end of every line", "ID,Description,e1,e2,e3,\ng1,d,1,2,3,\ng2,d,4,5,6,\n", 3, 3, nullptr},
    {"a comma at the end of every line, a blank quoted header cell", "ID,Description,e1,e2,e3,\" \"\ng1,d,1,2,3,\ng2,d,4,5,6,\n",
     3, 3, nullptr},
    {"a comma at the end of every line under a named column", "ID,Description,e1,e2,e3,e4\ng1,d,1,2,3,\ng2,d,4,5,6,\n", 4,
     3, nullptr},
    {"a comma at the end of every line but one that holds a value", "ID,Description,e1,e2,e3,\ng1,d,1,2,3,7\ng2,d,4,5,6,\n",
     4, 4, nullptr},
    {"lines without a gene name", std::string(kThreeExperiments) + "g1,d,1,2,3\n,d,4,5,6\n\"\",d,7,8,9\n  ,d,1,1,1\ng2,d,4,5,6\n", 3,
     3, "*** Warning : 3 lines without a gene name (beginning with ';' or ',', or an empty name) were skipped.\n"},
    {"a comment line", std::string(kThreeExperiments) + "g1,d,1,2,3\n;note,d,4,5,6\ng2,d,4,5,6\n", 3, 3,
     "*** Warning : 1 line without a gene name (beginning with ';' or ',', or an empty name) was skipped.\n", false},
    {"a comment first line", "; exported from the lab sheet\n" + std::string(kThreeExperiments) +
     "g1,d,1,2,3\ng2,d,4,5,6\n", 3, 3, nullptr, false},
    {"comment lines above the header, after a byte-order mark, CR LF",
     "\xEF\xBB\xBF; exported\r\n;, from the lab sheet\r\nID,Description,e1,e2,e3\r\ng1,d,1,2,3\r\ng2,d,4,5,6\r\n", 3,
     3, nullptr, false},
    {"empty lines, of blanks and of NULs", std::string(kThreeExperiments) + "\ng1,d,1,2,3\n   \n" + std::string(4, '\0') + "\ng2,d,4,5,6\n\t\n\n",
     3, 3, nullptr},
    {"a Ctrl-Z on the last line", std::string(kThreeExperiments) + "g1,d,1,2,3\ng2,d,4,5,6\n\x1a", 3, 3, nullptr},
    {"a Ctrl-Z after the last value", std::string(kThreeExperiments) + "g1,d,1,2,3\ng2,d,4,5,6\x1a", 3, 3, nullptr},
};

std::vector<std::string> summarynames(const std::string& path, std::string& said);

TEST_F(EveryReader, TheEdgesOfATableReadTheSameEverywhere)
{
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.what);
        const std::string path = writefile("edges.csv", c.text);
        std::vector<std::pair<const char*, Reading>> readings = {
            {"clustering", clustering(path)}, {"filter", filter(path)}, {"merger", merger(path)}};
        if (c.importers) {
            readings.emplace_back("wizard", wizard(path));
            std::string table = c.text;
            table.erase(std::remove(table.begin(), table.end(), '\0'), table.end());
            readings.emplace_back("clipboard", clipboard(tabbed(table)));
        }
        for (const auto& [who, r] : readings) {
            const bool imported = !strcmp(who, "wizard") || !strcmp(who, "clipboard");
            // A row that fails says so and the others still run.
            EXPECT_EQ(r.ids, (std::vector<std::string>{"g1", "g2"})) << who << r.said;
            EXPECT_EQ(r.ids.size() == 2 ? r.values[1].size() : 0, imported ? c.imported : c.experiments) << who;
            if (r.ids.size() != 2 || r.values[1].size() < 3)
                continue;
            EXPECT_EQ(std::vector<float>(r.values[1].begin(), r.values[1].begin() + 3), (std::vector<float>{4, 5, 6}))
                << who;
            if (r.values[1].size() == 4) {
                EXPECT_EQ(r.values[1][3], M) << who;
            }
            EXPECT_EQ(r.said.find("more cells than"), std::string::npos) << who << r.said;
            EXPECT_EQ(r.said.find("*** Warning : 1 line") == std::string::npos &&
                          r.said.find("*** Warning : 3 lines") == std::string::npos,
                      c.told == nullptr)
                << who << r.said;
            if (c.told) {
                EXPECT_NE(r.said.find(c.told), std::string::npos) << who << r.said;
            }
            EXPECT_EQ(r.said.find("rows have"), std::string::npos) << who << r.said;
            EXPECT_EQ(r.said.find("Rejected"), std::string::npos) << who << r.said;
        }
        // The file summary counts the experiments the data readers take.
        std::string said;
        EXPECT_EQ(summarynames(path, said).size(), c.experiments) << said;
    }
}

// The file summary's experiments, in its rows "Exp Name (k)".
std::vector<std::string> summarynames(const std::string& path, std::string& said)
{
    ChipDB db;
    BHString summary;
    db.ExtractInfoFromCSV(path.c_str(), &summary);
    said = summary.getText();
    std::vector<std::string> names;
    for (size_t at = said.find("Exp Name ("); at != std::string::npos; at = said.find("Exp Name (", at + 1)) {
        const size_t from = said.find("#!#", at) + 3;
        names.push_back(said.substr(from, said.find('\n', from) - from));
    }
    return names;
}

// A header one cell short of its lines, as R's write.table writes a table
// with row names, names the last columns in every reader, both importers and
// the summary, which say so; lines merely long or short in a few places do
// not make a header short.
TEST_F(EveryReader, AHeaderOneCellShortNamesTheLastColumns)
{
    const char kR[] = "\"Description\",\"e1\",\"e2\",\"e3\"\n\"g1\",\"d\",1,2,3\n";
    const struct {
        const char* what;
        std::string text;
        bool shortheader;
        const char* mergerrefusal = nullptr;  // the merger takes no row of another length, as in any file
    } cases[] = {
        {"R's write.table", std::string(kR) + "\"g2\",\"d\",4,5,6\n\"g3\",\"d\",7,8,9\n", true},
        {"R's write.table, a line short of its last cell", std::string(kR) + "\"g2\",\"d\",4,5\n\"g3\",\"d\",7,8,9\n",
         true, "line 3 has 4 cells where its header has 5"},
        {"the first line one cell long", std::string(kThreeExperiments) + "g1,d,1,2,3,9\ng2,d,4,5,6\ng3,d,7,8,9\n", false,
         "line 2 has 6 cells where its header has 5"},
        {"a comma ending every line but the header", std::string(kThreeExperiments) + "g1,d,1,2,3,\ng2,d,4,5,6,\n"
                                                                                      "g3,d,7,8,9,\n",
         false},
    };
    const std::vector<std::string> names{"e1", "e2", "e3"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writefile("short.csv", c.text);
        for (const auto& [who, r] : everyreader(path, c.text)) {
            if (!strcmp(who, "merger") && c.mergerrefusal) {
                EXPECT_FALSE(r.read);
                EXPECT_NE(r.said.find(c.mergerrefusal), std::string::npos) << r.said;
                continue;
            }
            ASSERT_TRUE(r.read) << who << r.said;
            // The importers keep a column that holds a number in one line in three.
            ASSERT_GE(r.names.size(), 3u) << who;
            EXPECT_EQ(std::vector<std::string>(r.names.begin(), r.names.begin() + 3), names) << who << r.said;
            EXPECT_EQ(r.said.find(csvshortheadernote()) != std::string::npos, c.shortheader) << who << r.said;
            ASSERT_FALSE(r.ids.empty()) << who;
            EXPECT_EQ(r.ids[0], "g1") << who;
            EXPECT_EQ(std::vector<float>(r.values[0].begin(), r.values[0].begin() + 3), (std::vector<float>{1, 2, 3}))
                << who;
        }
        std::string said;
        EXPECT_EQ(summarynames(path, said), names) << said;
        EXPECT_NE(said.find("Experiments #!##127#3\n"), std::string::npos) << said;
    }
    EXPECT_EQ(csvshortheadernote(), "The header holds one cell fewer than the lines below it (as R's write.table "
                                    "writes it): its names were given to the last columns, the first column holding "
                                    "the gene IDs.\n");
}

// Lines one blank cell longer than the header: the format's name of the
// description column tells whether the header is short (R's na = "", a last
// experiment without values) or full (a separator ending the lines); where
// it does not, every reader keeps the header's names over their own columns
// and says so with the names it gave. R's one-experiment table keeps its
// experiment's name. Every reader, both importers and the summary alike.
TEST_F(EveryReader, AHeaderOverLinesOneBlankCellLongerIsReadOrToldAlike)
{
    const std::string untold = "*** Warning : the lines below the header hold one cell more than it, blank in every "
                               "line; it was taken for a separator ending the line, each name of the header staying "
                               "over its own column (\"ID\" over the first column, \"e2\" over the one before the "
                               "blank cell). Were the header one cell short (as R's write.table writes a table whose "
                               "last column holds no value), each name would belong to the column after it: add a "
                               "name for the first column at the header's start.\n";
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> names;
        std::vector<float> first;  // gene g1's values
        bool shortheader;
        bool told;
    } cases[] = {
        {"R's na = \"\": the descriptions named first", "\"Description\",\"e1\",\"e2\",\"e3\"\n\"g1\",\"d\",1,2,\n"
                                                        "\"g2\",\"d\",3,4,\n\"g3\",\"d\",5,6,\n",
         {"e1", "e2", "e3"}, {1, 2, M}, true, false},
        {"a separator ending the lines: the descriptions named second", "ID,Description,e1,e2\ng1,d,1,2,\ng2,d,3,4,\n"
                                                                        "g3,d,5,6,\n",
         {"e1", "e2"}, {1, 2}, false, false},
        {"neither told by the names", "ID,Desc,e1,e2\ng1,d,1,2,\ng2,d,3,4,\ng3,d,5,6,\n", {"e1", "e2"}, {1, 2}, false,
         true},
    };
    // (Without centring, so that a gene of one value is no flat profile.)
    params("PARdisttype Euclidean distance\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writefile("blank.csv", c.text);
        for (const auto& [who, r] : everyreader(path, c.text)) {
            SCOPED_TRACE(who);
            ASSERT_TRUE(r.read) << r.said;
            const bool imported = !strcmp(who, "wizard") || !strcmp(who, "clipboard");
            // The importers leave out an experiment without any value, and name it.
            std::vector<std::string> names = c.names;
            if (imported && c.first.back() == M)
                names.pop_back();
            EXPECT_EQ(r.names, names) << r.said;
            ASSERT_EQ(r.ids.size(), 3u);
            EXPECT_EQ(r.values[0], std::vector<float>(c.first.begin(), c.first.begin() + std::ptrdiff_t(names.size())));
            EXPECT_EQ(r.said.find(csvshortheadernote()) != std::string::npos, c.shortheader) << r.said;
            EXPECT_EQ(r.said.find(untold) != std::string::npos, c.told) << r.said;
            EXPECT_EQ(r.said.find("more cells than"), std::string::npos) << r.said;
        }
        std::string said;
        EXPECT_EQ(summarynames(path, said), c.names) << said;
        // The merger's window shows it among the merge's warnings.
        BHString merged, log;
        ASSERT_EQ(MergeDatasetFiles({path, writefile("other.csv", "ID,Description,f1\nzz,z,9\n")}, &merged, &log), 0);
        EXPECT_EQ(WithoutColourMarks(log.getText()).find(untold) != std::string::npos, c.told) << log.getText();
    }

    // R's one-experiment table, a header of one cell over lines of two (which
    // the clipboard cuts at tabs only where a line holds three).
    const std::string one = "\"e1\"\n\"g1\",1.5\n\"g2\",2.5\n\"g3\",-1\n";
    const std::string path = writefile("one.csv", one);
    start();
    ImportParser p;
    ASSERT_EQ(p.ExtractDataFromFile(path.c_str()), 0);
    p.ExtractCellsInfo(',', '"');
    p.namecol = 1, p.desccol = -2, p.firstcol = p.lastcol = 2, p.firstline = 1, p.lastline = 3;
    p.lineinfo[0].header = 1;
    p.PrepareExperiments();
    BHString out;
    p.GenerateResults(&out, ',', false);
    const std::string told = said();
    Reading wizard = clustering(writefile("wizard.csv", out.getText() ? out.getText() : ""), false);
    wizard.said = told + wizard.said;
    for (const auto& [who, r] : {std::pair<const char*, Reading>{"clustering", clustering(path)}, {"filter", filter(path)},
                                 {"merger", merger(path)}, {"wizard", wizard}, {"clipboard", clipboard(one)}}) {
        SCOPED_TRACE(who);
        ASSERT_TRUE(r.read) << r.said;
        EXPECT_EQ(r.names, std::vector<std::string>{"e1"}) << r.said;
        EXPECT_EQ(r.ids, (std::vector<std::string>{"g1", "g2", "g3"})) << r.said;
        ASSERT_EQ(r.values.size(), 3u);
        EXPECT_EQ(r.values[2], std::vector<float>{-1}) << r.said;
        EXPECT_NE(r.said.find(csvshortheadernote()), std::string::npos) << r.said;
    }
    std::string said;
    EXPECT_EQ(summarynames(path, said), std::vector<std::string>{"e1"}) << said;
}

// The sample as R and pandas write a table and a matrix: R's write.table
// (no name above the row names, every text quoted), with a separator ending
// every line or the gene lines only, or the last experiment all missing and
// written empty (na = ""); the matrix without descriptions as R's
// write.table and pandas' to_csv (an empty name above the IDs) write it; a
// notes column after a full header.
struct SampleShape {
    const char* what;
    bool noidname = false;
    bool nodescription = false;
    bool emptyidname = false;
    enum { none, everyline, genelines } trailing = none;
    bool lastmissing = false;
    bool notes = false;
    bool firstmissing = false;
};

const SampleShape kSampleShapes[] = {
    {.what = "R's write.table", .noidname = true},
    {.what = "R's write.table of the matrix", .noidname = true, .nodescription = true},
    {.what = "pandas' to_csv of the matrix", .nodescription = true, .emptyidname = true},
    {.what = "R's write.table, a separator ending every line", .noidname = true, .trailing = SampleShape::everyline},
    {.what = "R's write.table, a separator ending the gene lines", .noidname = true,
     .trailing = SampleShape::genelines},
    {.what = "R's write.table, the last experiment all missing", .noidname = true, .lastmissing = true},
    {.what = "a notes column", .notes = true},
    {.what = "R's write.table of the matrix, na = \"\", the last experiment all missing", .noidname = true,
     .nodescription = true, .lastmissing = true},
    {.what = "R's write.table of the matrix, na = \"\", the first experiment all missing", .noidname = true,
     .nodescription = true, .firstmissing = true},
    {.what = "pandas' to_csv of the matrix, the first experiment all missing", .nodescription = true,
     .emptyidname = true, .firstmissing = true},
};

std::string reshaped(const std::string& sample, const SampleShape& shape)
{
    std::string out;
    size_t i = 0;
    for (size_t at = 0; at < sample.size(); ++i) {
        const size_t end = sample.find('\n', at);
        const std::vector<std::string> cells = cutline(sample.substr(at, end - at));
        at = end + 1;
        std::string line;
        bool first = true;
        for (size_t k = i == 0 && shape.noidname ? 1 : 0; k < cells.size(); ++k) {
            if (k == 1 && shape.nodescription)
                continue;
            if (!first)
                line += ',';
            first = false;
            if (i == 0 && k == 0 && shape.emptyidname)
                continue;
            if (i == 0 || k < 2)
                appendquotedcell(line, cells[k]);
            else if (!(k + 1 == cells.size() && shape.lastmissing) && !(k == 2 && shape.firstmissing))
                line += cells[k];
        }
        if (shape.trailing == SampleShape::everyline || (shape.trailing == SampleShape::genelines && i > 0))
            line += ',';
        if (shape.notes && i % 4 != 0)
            line += ",\"seen twice\"";
        out += line + '\n';
    }
    return out;
}

// Each shape of the sample reads as the sample in every reader and the
// summary: every experiment's values under its own name, the genes without
// descriptions of a matrix told; but the second column of pandas' matrix
// under its full header, which is the descriptions as the format has it,
// told with its name.
TEST_F(EveryReader, TheSampleAsRAndPandasWriteItReadsAsTheSample)
{
    const std::string sample = std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv";
    const std::string text = slurp(sample);
    ASSERT_FALSE(text.empty());
    const Reading expected[] = {clustering(sample), filter(sample), merger(sample)};
    std::string said;
    const std::vector<std::string> names = summarynames(sample, said);
    ASSERT_EQ(names.size(), 38u);
    const std::string numericdescriptions = "*** Warning : the second column, \"ALL|S01\", holds numbers; it was read as "
                                            "the genes' descriptions, as a data file's second column is, and is no "
                                            "experiment.\n";
    const std::string matrix = "Every column the header names holds numbers, the first too: each is an experiment, and "
                               "the genes have no description.\n";
    const std::string blanklast = "The lines below the header end with a cell blank in every line, one cell more "
                                  "than the header: as R and pandas read such a table, the header was taken as one "
                                  "cell short, and its last name, \"AML|S38\", was given to that blank column, which "
                                  "holds no value. Were the blank cell a separator ending each line, end the header "
                                  "with a separator too.\n";
    const std::string firstempty = "The first column the header names after the gene IDs, \"ALL|S01\", holds no "
                                   "value: it is an experiment without values, no description, and the genes have no "
                                   "description.\n";
    for (const SampleShape& shape : kSampleShapes) {
        SCOPED_TRACE(shape.what);
        // pandas' first sample is the descriptions, as the format has it, but one without any value.
        const bool pandas = shape.emptyidname && !shape.firstmissing;
        const std::string written = writefile("golub-shaped.csv", reshaped(text, shape));
        const Reading readings[] = {clustering(written), filter(written), merger(written)};
        for (size_t r = 0; r < 3; ++r) {
            const Reading& a = expected[r];
            const Reading& b = readings[r];
            SCOPED_TRACE(r == 0 ? "clustering" : r == 1 ? "filter" : "merger");
            if (shape.notes && r == 2) {
                // The merger takes no row of another length, and names the first.
                EXPECT_FALSE(b.read);
                EXPECT_NE(b.said.find("golub-shaped.csv: line 2 has 41 cells where its header has 40"),
                          std::string::npos)
                    << b.said;
                continue;
            }
            ASSERT_TRUE(a.read && b.read) << a.said << b.said;
            EXPECT_EQ(a.ids, b.ids);
            // pandas' ALL|S01 is the descriptions: every other experiment under its own name.
            std::vector<std::string> wantnames(a.names.begin() + pandas, a.names.end());
            EXPECT_EQ(b.names, wantnames);
            int differ = 0;
            for (size_t g = 0; g < a.values.size() && g < b.values.size(); ++g) {
                std::vector<float> want(a.values[g].begin() + pandas, a.values[g].end());
                if (shape.lastmissing)
                    want.back() = M;
                if (shape.firstmissing)
                    want.front() = M;
                differ += want != b.values[g];
            }
            EXPECT_EQ(differ, 0);
            EXPECT_EQ(b.said.find(csvshortheadernote()) != std::string::npos, shape.noidname) << b.said;
            EXPECT_EQ(b.said.find(matrix) != std::string::npos,
                      shape.nodescription && !shape.emptyidname && !shape.firstmissing)
                << b.said;
            EXPECT_EQ(b.said.find(firstempty) != std::string::npos, shape.firstmissing) << b.said;
            EXPECT_EQ(b.said.find(blanklast) != std::string::npos, shape.nodescription && shape.lastmissing)
                << b.said;
            EXPECT_EQ(b.said.find("one cell more than it"), std::string::npos) << b.said;
            EXPECT_EQ(b.said.find(numericdescriptions) != std::string::npos, pandas) << b.said;
            EXPECT_EQ(b.said.find("fewer cells than"), std::string::npos) << b.said;
            EXPECT_EQ(b.said.find("more cells than") != std::string::npos, shape.notes) << b.said;
        }
        std::string shapesaid;
        std::vector<std::string> wantnames(names.begin() + pandas, names.end());
        EXPECT_EQ(summarynames(written, shapesaid), wantnames) << shapesaid;
        EXPECT_EQ(shapesaid.find("#255#The second column, ALL|S01, holds numbers") != std::string::npos, pandas)
            << shapesaid;
    }
}

// The command line reads the matrices as the readers do: R's with every
// experiment, pandas' with its second column named as the descriptions.
TEST_F(EveryReader, TheCommandLineTellsWhatBecameOfAMatrixsFirstColumn)
{
    const std::string text = slurp(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv");
    ASSERT_FALSE(text.empty());
    const std::string out = (dir / "out.csv").string();
    for (const SampleShape& shape : {kSampleShapes[1], kSampleShapes[2], kSampleShapes[7], kSampleShapes[8],
                                     kSampleShapes[9]}) {
        SCOPED_TRACE(shape.what);
        const std::string path = writefile("matrix.csv", reshaped(text, shape));
        const auto [status, printed] = commandline(toolcommands(path, path, out)[0]);
        EXPECT_EQ(status, 0) << printed;
        // pandas' first sample is the descriptions where it holds values.
        const bool described = shape.emptyidname && !shape.firstmissing;
        EXPECT_NE(printed.find(described ? "matrix.csv: 3051 genes, 37 experiments"
                                         : "matrix.csv: 3051 genes, 38 experiments"),
                  std::string::npos)
            << printed;
        EXPECT_EQ(printed.find("the second column, \"ALL|S01\", holds numbers") != std::string::npos, described)
            << printed;
        EXPECT_EQ(printed.find("\"ALL|S01\", holds no value") != std::string::npos, shape.firstmissing) << printed;
        EXPECT_EQ(printed.find("\"AML|S38\", was given to that blank column") != std::string::npos,
                  shape.lastmissing)
            << printed;
        std::filesystem::remove(out);
    }
}

// The sample with a column every reader must take alike, written as R's
// write.csv and pandas' to_csv write it: numbers under "Description" are the
// descriptions; a notes column of text and the blank cells of a
// spreadsheet's used range are no experiment, the notes named. Every reader,
// both importers and the summary: the sample's 38 experiments, every value.
TEST_F(EveryReader, TheSameColumnsAreExperimentsInEveryReader)
{
    const std::string sample = std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv";
    const std::string text = slurp(sample);
    ASSERT_FALSE(text.empty());
    const Reading whole = clustering(sample), merged = merger(sample);
    ASSERT_EQ(whole.names.size(), 38u);
    const std::string notes = "1 column was left out, fewer than a quarter of its cells being numbers: Notes.";
    const struct {
        const char* what;
        // Line i's cells (the sample's: ID, description, values) as written.
        std::string (*line)(size_t i, const std::vector<std::string>& cells);
        const char* told;  // by the data readers and the summary
    } cases[] = {
        {"pandas' to_csv, Entrez IDs under \"Description\"",
         [](size_t i, const std::vector<std::string>& c) {
             std::string l;
             appendcsvcell(l, c[0]);
             l += "," + (i ? std::to_string(7000 + i) : c[1]);
             for (size_t k = 2; k < c.size(); ++k)
                 l += "," + c[k];
             return l;
         },
         nullptr},
        {"R's write.csv, values like 12.5 under \"Description\"",
         [](size_t i, const std::vector<std::string>& c) {
             std::string l;
             appendquotedcell(l, i ? c[0] : "");
             l += ",";
             if (i)
                 l += std::to_string(i % 40) + ".5";
             else
                 appendquotedcell(l, c[1]);
             for (size_t k = 2; k < c.size(); ++k) {
                 l += ",";
                 if (i)
                     l += c[k];
                 else
                     appendquotedcell(l, c[k]);
             }
             return l;
         },
         nullptr},
        {"a notes column of text, named",
         [](size_t i, const std::vector<std::string>& c) {
             std::string l;
             appendcsvcell(l, c[0]);
             for (size_t k = 1; k < c.size(); ++k)
                 appendcsvcell(l += ",", c[k]);
             return l + (i == 0 ? ",Notes" : i % 3 ? ",seen twice" : ",");
         },
         "notes"},
        {"two blank cells ending every line, the header's too",
         [](size_t, const std::vector<std::string>& c) {
             std::string l;
             appendcsvcell(l, c[0]);
             for (size_t k = 1; k < c.size(); ++k)
                 appendcsvcell(l += ",", c[k]);
             return l + ",,";
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string table;
        size_t i = 0;
        for (size_t at = 0; at < text.size(); ++i) {
            const size_t end = text.find('\n', at);
            table += c.line(i, cutline(text.substr(at, end - at))) + "\n";
            at = end + 1;
        }
        const std::string path = writefile("columns.csv", table);
        for (const auto& [who, r] : everyreader(path, table)) {
            SCOPED_TRACE(who);
            ASSERT_TRUE(r.read) << r.said;
            const bool imported = !strcmp(who, "wizard") || !strcmp(who, "clipboard");
            // The merger's genes in its own order, and its names cut at their '|'.
            const Reading& want = strcmp(who, "merger") ? whole : merged;
            EXPECT_EQ(r.names, want.names) << r.said;
            EXPECT_EQ(r.ids, want.ids);
            EXPECT_TRUE(r.values == want.values);
            EXPECT_EQ(r.said.find("more cells than"), std::string::npos) << r.said;
            EXPECT_EQ(r.said.find("Description1"), std::string::npos) << r.said;
            if (!imported) {
                EXPECT_EQ(r.said.find(notes) != std::string::npos, c.told != nullptr) << r.said;
            } else if (c.told) {
                EXPECT_NE(r.said.find("Notes"), std::string::npos) << r.said;
            }
        }
        std::string said;
        EXPECT_EQ(summarynames(path, said), whole.names) << said;
        EXPECT_EQ(said.find("#255#" + notes) != std::string::npos, c.told != nullptr) << said;
    }
}

// The header rule at its edges, through every reader and the summary: a
// header is short where the first gene line holds exactly one cell more and
// so do more than half of the lines, the last column a quarter text at
// most, or where a separator ends more than half of them; one cell short
// names e1 to e3, a full one only e2 and e3 (over lines that may be long).
TEST_F(EveryReader, TheHeaderRuleAtItsEdgesReadsAlikeEverywhere)
{
    const std::vector<std::string> shortnames{"e1", "e2", "e3"}, fullnames{"e2", "e3"};
    const struct {
        const char* what;
        std::string text;
        bool shortheader;
        std::vector<std::string> names{};  // where not e1 to e3, or e2 and e3
        // A reader left out: the clipboard takes a second column of numbers for an experiment, and
        // the wizard here reads a block after a description column.
        const char* skip = "";
    } cases[] = {
        {"every line one cell more", "Desc,e1,e2,e3\ng1,d,0,1,2\ng2,d,0,3,4\ng3,d,0,5,6\ng4,d,0,7,8\n", true},
        {"half the lines one cell more", "Desc,e1,e2,e3\ng1,d,0,1,2\ng2,d,0,3\ng3,d,0,5,6\ng4,d,0,7\n", false},
        {"three lines of four one cell more", "Desc,e1,e2,e3\ng1,d,0,1,2\ng2,d,0,3\ng3,d,0,5,6\ng4,d,0,7,8\n", true},
        {"the others two cells more", "Desc,e1,e2,e3\ng1,d,0,1,2\ng2,d,0,3,4,5\ng3,d,0,6,7,8\n", false},
        {"the first line two cells more", "Desc,e1,e2,e3\ng1,d,0,1,2,9\ng2,d,0,3,4\ng3,d,0,5,6\ng4,d,0,7,8\n", false},
        {"a quarter of the last column text", "Desc,e1,e2,e3\ng1,d,0,1,2\ng2,d,0,3,4\ng3,d,0,5,6\ng4,d,0,7,x\n", true},
        {"half the last column text", "Desc,e1,e2,e3\ng1,d,0,1,2\ng2,d,0,3,x\ng3,d,0,5,6\ng4,d,0,7,y\n", false},
        {"a separator ending half the lines, one cell more", "Desc,e1,e2,e3\ng1,d,0,1,2,\ng2,d,0,3,\ng3,d,0,5,6,\ng4,d,0,7,\n",
         false},
        {"a separator ending three of four lines, one cell more",
         "Desc,e1,e2,e3\ng1,d,0,1,2,\ng2,d,0,3,\ng3,d,0,5,6,\ng4,d,0,7,8,\n", true},
        {"a separator ending every line, the others two cells more",
         "Desc,e1,e2,e3\ng1,d,0,1,2,\ng2,d,0,3,4,5,\ng3,d,0,6,7,8,\n", false},
        // A second column of numbers would make a blank cell ending every line a last sample's.
        {"a blank cell ending every line, half of them one cell more", "ID,e1,e2,e3\ng1,1,2,3,\ng2,4,5,\ng3,7,8,9,\n"
                                                                       "g4,1,2,\n",
         false, {"e2", "e3"}, "clipboard"},
        // R's matrix whose last column has no name: a sample all the same, holding values.
        {"a short matrix whose last name is empty", "\"e1\",\"e2\",\"e3\",\"\"\n\"g1\",1,2,3,4\n\"g2\",5,6,7,8\n"
                                                    "\"g3\",9,1,2,3\n",
         true, {"e1", "e2", "e3", ""}, "wizard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writefile("edge.csv", c.text);
        for (const auto& [who, r] : everyreader(path, c.text)) {
            SCOPED_TRACE(who);
            // The merger takes no row of another length.
            if ((!strcmp(who, "merger") && !r.read) || !strcmp(who, c.skip))
                continue;
            ASSERT_TRUE(r.read) << r.said;
            // The importers keep the long rows' extra cells as experiments of their own, after these.
            const std::vector<std::string>& names = !c.names.empty() ? c.names : c.shortheader ? shortnames : fullnames;
            const bool imported = !strcmp(who, "wizard") || !strcmp(who, "clipboard");
            ASSERT_GE(r.names.size(), names.size()) << r.said;
            EXPECT_EQ(std::vector<std::string>(r.names.begin(), r.names.begin() + std::ptrdiff_t(names.size())), names)
                << r.said;
            EXPECT_TRUE(imported || r.names.size() == names.size()) << r.said;
            EXPECT_EQ(r.said.find(csvshortheadernote()) != std::string::npos, c.shortheader) << r.said;
        }
        std::string said;
        // The summary marks a column without a name in red.
        std::vector<std::string> names = !c.names.empty() ? c.names : c.shortheader ? shortnames : fullnames;
        std::replace(names.begin(), names.end(), std::string(), std::string("#255#N/A"));
        EXPECT_EQ(summarynames(path, said), names) << said;
    }
}

// The sample with gene 1,500 written as its ID and description alone, no
// separator after them: the clustering reader (the command line's) rejects
// that gene and names it, the filter's reader keeps it without values; every
// other gene whole.
TEST_F(EveryReader, AGeneLineWithoutValuesIsKeptOrNamed)
{
    const std::string sample = std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv";
    std::string text = slurp(sample);
    ASSERT_FALSE(text.empty());
    size_t at = 0;
    for (int i = 0; i < 1500; ++i)
        at = text.find('\n', at) + 1;
    const size_t description = text.find(',', text.find(',', at) + 1);
    text.erase(description, text.find('\n', at) - description);
    const std::string path = writefile("g1500.csv", text);
    const Reading whole = clustering(sample);
    const size_t gene = 1499;
    ASSERT_EQ(whole.ids.at(gene), "U58048_at");
    const Reading c = clustering(path);
    EXPECT_NE(c.said.find("Rejected: U58048_at"), std::string::npos) << c.said;
    std::vector<std::string> ids = whole.ids;
    std::vector<std::vector<float>> values = whole.values;
    ids.erase(ids.begin() + gene);
    values.erase(values.begin() + gene);
    EXPECT_EQ(c.ids, ids);
    EXPECT_TRUE(c.values == values);
    const Reading f = filter(path);
    values = whole.values;
    values[gene].assign(values[gene].size(), M);
    EXPECT_EQ(f.ids, whole.ids);
    EXPECT_TRUE(f.values == values);
}

// Comment lines above a comma-separated table, after a byte-order mark or
// not, empty lines beside them: the command line's filter and merger read
// the table, and the file summary names its header.
TEST_F(EveryReader, ACommentFirstLineIsPassedOverByTheCommandLineAndTheSummary)
{
    for (const char* head : {"; exported from the lab sheet\n", "\xEF\xBB\xBF; exported from the lab sheet\n",
                             "\xEF\xBB\xBF; exported\r\n;, from the lab sheet\r\n", "\xEF\xBB\xBF",
                             "; exported from the lab sheet\n\n", "\r\n; exported\r\n  \r\n; from the lab sheet\r\n"}) {
        SCOPED_TRACE(head);
        const std::string path =
            writefile("com.csv", head + std::string(kThreeExperiments) + "g1,d,1,2,3\ng2,d,4,5,6\n");
        const std::string out = (dir / "out.csv").string();
        for (const std::string& args : toolcommands(path, writefile("b.csv", "ID,D,f\ng1,d,1\n"), out)) {
            const auto [status, printed] = commandline(args);
            EXPECT_EQ(status, 0) << args << printed;
            const std::string written = slurp(out);
            EXPECT_EQ(written.find("exported"), std::string::npos) << written;
            EXPECT_EQ(written.find('\xEF'), std::string::npos) << written;
            EXPECT_NE(written.find("\ng1,d,1"), std::string::npos) << written;
            EXPECT_NE(written.find("\ng2,d,4"), std::string::npos) << written;
            std::filesystem::remove(out);
        }
        std::string said;
        EXPECT_EQ(summarynames(path, said), (std::vector<std::string>{"e1", "e2", "e3"}));
        EXPECT_NE(said.find("Experiments #!##127#3\nAttributes #!#ID\nDescription #!#Description\n"),
                  std::string::npos)
            << said;
    }
}

// A file the readers refuse or find no header in: its summary says why, in
// red and in the readers' words, and counts no experiments.
TEST_F(EveryReader, TheSummaryOfAFileWithoutAHeaderSaysWhy)
{
    const char kFirstLine[] = "The first line must name the gene column, the description column and the experiments.";
    const struct {
        const char* what;
        const char* text;
        char separator;       // refused as a table of this separator
        const char* red;      // else the red line
    } cases[] = {
        {"tabs", "ID\tD\te1\te2\ng1\td\t1\t2\n", '\t', nullptr},
        {"a GEO series matrix", "!Series_title\t\"Leukaemia\"\n\n!Sample_title\t\"a\"\t\"b\"\n"
                                "!series_matrix_table_begin\n\"ID_REF\"\t\"a\"\t\"b\"\n\"g1\"\t1\t2\n", '\t', nullptr},
        {"spaces", "ID D e1 e2\ng1 d 1 2\n", ' ', nullptr},
        {"a first line of one cell", "ID\ng1\n", 0, kFirstLine},
        {"a note line holding a comma above a ',' table", "Exported by the lab, 2024\nID,Description,e1,e2\n"
                                                          "g1,d,1,2\n", 0, kFirstLine},
        {"comments alone", "; exported\n; nothing more\n", 0, "holds no data."},
        {"nothing", "", 0, "holds no data."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writefile("head.csv", c.text);
        std::string said;
        EXPECT_TRUE(summarynames(path, said).empty());
        EXPECT_EQ(said.find("Experiments"), std::string::npos) << said;
        EXPECT_EQ(said.find("#-"), std::string::npos) << said;
        std::string red;
        if (c.separator) {
            const std::string why = notcommaseparated(path, c.separator);
            red = "#255#" + why.substr(0, why.find('\n')) + "\n#255#" + why.substr(why.find('\n') + 1) + "\n";
        } else {
            red = "#255#" + (c.red == kFirstLine ? std::string() : path + " ") + c.red + "\n";
        }
        EXPECT_NE(said.find(red), std::string::npos) << said;
    }
}

// More experiments than a run reads: the clustering reader refuses them; the
// dataset tools take them, so that some can be left out, and say so.
TEST_F(EveryReader, MoreExperimentsThanARunReadsAreToldByTheTools)
{
    std::string text = "ID,Description";
    for (int j = 0; j < 512; ++j)
        text += ",e" + std::to_string(j);
    for (const char* g : {"\ng1,d", "\ng2,d"})
        for (int j = 0; j <= 512; ++j)
            text += j ? "," + std::to_string(j % 7) : std::string(g);
    const std::string path = writefile("wide.csv", text + "\n");
    const Reading c = clustering(path);
    EXPECT_FALSE(c.read);
    EXPECT_NE(c.said.find("There are more measures than the maximum of 511.\n"), std::string::npos) << c.said;
    const char told[] = "the analyses read at most 511, so leave some out (Exclude experiments in the project "
                        "explorer) before a run.\n";
    for (const auto& [who, r] : {std::pair<const char*, Reading>{"filter", filter(path)}, {"merger", merger(path)},
                                 {"wizard", wizard(path)}}) {
        EXPECT_NE(r.said.find(told), std::string::npos) << who << r.said;
        EXPECT_NE(r.said.find("holds 51"), std::string::npos) << who << r.said;
    }
    EXPECT_EQ(filter(path).values.at(1).size(), 512u);
}

// UTF-16 text is refused whole by every reader in one message that names
// it and says what to do; nothing is read from it as blanks between letters.
TEST_F(EveryReader, UtfSixteenIsRefusedByEveryReaderInOneMessage)
{
    const std::string text = "ID,Description,e1,e2\ng1,d,1,2\ng2,d,3,4\n";
    std::string wide;
    for (char ch : text)
        wide += std::string{ch, '\0'};
    for (const auto& [what, bytes] : {std::pair<const char*, std::string>{"with its byte-order mark", "\xff\xfe" + wide},
                                      {"without", wide}}) {
        SCOPED_TRACE(what);
        const std::string path = writefile("wide16.csv", bytes);
        const std::string said = path + " is UTF-16 (little-endian) text, which Kestrivale does not read.\nSave it "
                                        "as UTF-8 text (in a spreadsheet: CSV UTF-8), then open it again.\n";
        for (const auto& [who, r] : {std::pair<const char*, Reading>{"clustering", clustering(path)},
                                     {"filter", filter(path)}, {"merger", merger(path)}, {"wizard", wizard(path)}}) {
            EXPECT_FALSE(r.read) << who;
            EXPECT_NE(r.said.find(said), std::string::npos) << who << r.said;
        }
    }
    // A stray NUL or a binary file is no UTF-16.
    EXPECT_EQ(wideencoding("ID,D,e\ng,d,5\0\n", 14), "");
    EXPECT_EQ(wideencoding("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0,\x01\0\0\0\x10", 25), "");
    EXPECT_EQ(wideencoding("\0\0\xfe\xff", 4), "UTF-32 (big-endian)");
}

// A table of semicolons and decimal commas is refused by every reader, the
// command line's filter and merger included, in the clustering reader's one
// sentence; the wizard, whose help that sentence names, reads it.
TEST_F(EveryReader, ATableOfSemicolonsIsRefusedByEveryReaderInOneSentence)
{
    const std::string path = writefile("semi.csv", "ID;Description;e1;e2\ng1;d;1,5;2\ng2;d;3;4,25\n");
    const std::string said = "The data file must be comma-separated.\n" + path +
                             " sets its cells apart with semicolons, not commas.\n";
    for (const auto& [who, r] : {std::pair<const char*, Reading>{"clustering", clustering(path)},
                                 {"filter", filter(path)}, {"merger", merger(path)}}) {
        EXPECT_FALSE(r.read) << who;
        EXPECT_NE(r.said.find(said), std::string::npos) << who << r.said;
    }
    commandlinerefuses(path, writefile("b.csv", "ID,D,f\ng1,d,1\n"), said);
    ImportParser p;
    ASSERT_TRUE(preparewizard(p, path, ';'));
    EXPECT_EQ(p.decimalseparator, ',');
    EXPECT_EQ(p.experiments.at(0).validcount, 2);
}

// The sample as R writes its matrix with write.table: the header one cell
// short, names and row names quoted, the first `samples` experiments, cells
// set apart by `sep`.
std::string rmatrix(const std::string& sample, char sep, size_t samples)
{
    std::string out;
    for (size_t at = 0, i = 0; at < sample.size(); ++i) {
        const size_t end = sample.find('\n', at);
        const std::vector<std::string> cells = cutline(sample.substr(at, end - at));
        at = end + 1;
        std::string line;
        for (size_t k = i == 0 ? 2 : 0; k < cells.size() && k < 2 + samples; ++k) {
            if (k == 1)
                continue;
            if (!line.empty())
                line += sep;
            line += i == 0 || k == 0 ? '"' + cells[k] + '"' : cells[k];
        }
        out += line + '\n';
    }
    return out;
}

// A refusal names its cause from the whole file, in every reader and on the
// command line: the separator of R's default write.table (blanks) and of a
// tab table of one experiment, whose first lines hold neither; a matrix of
// one sample under a full header, the rule that took its sample for the
// descriptions. R's comma matrix of one sample, its first line one cell too,
// is no table of another separator.
TEST_F(EveryReader, ARefusalNamesItsCauseFromTheWholeFile)
{
    const std::string sample = slurp(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv");
    ASSERT_FALSE(sample.empty());
    const std::string tookthesample = "*** Warning : the second column, \"ALL|S01\", holds numbers; it was read as the "
                                      "genes' descriptions, as a data file's second column is, and is no experiment.\n";
    // pandas' to_csv of it: an empty name above the IDs.
    const std::string onesample = "\"\"," + rmatrix(sample, ',', 1);
    const struct {
        const char* what;
        std::string text;
        char separator;   // refused for it; 0: read, or refused for `said`
        std::string said;
    } cases[] = {
        {"R's write.table", rmatrix(sample, ' ', 38), ' ', ""},
        {"one experiment, tabs", rmatrix(sample, '\t', 1), '\t', ""},
        {"a matrix of one sample", onesample, 0, tookthesample},
        {"R's comma matrix of one sample", rmatrix(sample, ',', 1), 0, ""},
    };
    const std::string other = writefile("b.csv", "ID,D,f\ng1,d,1\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writefile("refused.txt", c.text);
        const std::string said = c.separator ? notcommaseparated(path, c.separator) + "\n" : c.said;
        const auto [status, printed] = commandline("-p4 -a2 --data '" + path + "' --no-run");
        const Reading readers[] = {clustering(path), filter(path), merger(path)};
        if (said.empty()) {
            // Read whole: the sample's first experiment under its own name.
            EXPECT_EQ(readers[1].ids.size(), 3051u) << readers[1].said;
            EXPECT_EQ(readers[1].names, std::vector<std::string>{"ALL|S01"}) << readers[1].said;
            EXPECT_EQ(printed.find("comma-separated"), std::string::npos) << printed;
            continue;
        }
        EXPECT_EQ(status, 1) << printed;
        EXPECT_NE(printed.find(said), std::string::npos) << printed;
        EXPECT_FALSE(readers[0].read);
        for (size_t r = 0; r < (c.separator ? 3u : 2u); ++r)
            EXPECT_NE(readers[r].said.find(said), std::string::npos) << r << readers[r].said;
        if (c.separator)
            commandlinerefuses(path, other, said);
    }
}

// A data file that a stopped rewrite in place left cut, its former text
// beside it, is refused by every reader, which names the copy.
TEST_F(EveryReader, AFileCutByAStoppedRewriteIsRefusedByEveryReader)
{
    const std::string path = writefile("cut.csv", "ID,Description,e1,e2\ng1,d,1,2\ng2,d,3");
    const std::string side = writefile("cut.csv.kv-rewrite-Q1w2E3", "ID,Description,e1,e2\ng1,d,1,2\ng2,d,3,4\n");
    const std::string said = path + " may be cut short: a rewrite of it was stopped, and " + side +
                             " holds its former text.\n";
    for (const auto& [who, r] : {std::pair<const char*, Reading>{"clustering", clustering(path)},
                                 {"filter", filter(path)}, {"merger", merger(path)}, {"wizard", wizard(path)}}) {
        EXPECT_FALSE(r.read) << who;
        EXPECT_NE(r.said.find(said), std::string::npos) << who << r.said;
    }
    // The command line's filter and merger end with a failure and write nothing.
    commandlinerefuses(path, side, said);
}

// Only the copy a stopped rewrite left makes a file refused: a person's
// backup beside it, whatever its name and mode, does not. Where the name
// cannot tell an earlier version's copy from a backup (the file ends within
// a line, the copy is private and begins as it does) the file is read and
// the other file named in a warning.
TEST_F(EveryReader, ACopyBesideTheFileIsTakenForARewritesOnlyWhereOneLeftIt)
{
    // Two files whose names share their first 237 bytes: a copy's name cut to
    // fit is no longer the file's own.
    const std::string longname = std::string(237, 'n');
    const struct {
        const char* what;
        std::string file;  // the data file's name, "data.csv" when empty
        std::string copy;  // its name, after the data file's
        mode_t mode;
        bool linked;       // the data file has another hard link (only such a file is rewritten in place)
        bool cut;          // the data file ends in the middle of a line
        bool refused;
        bool warned;       // read, the copy named in a warning
    } cases[] = {
        {"a dated backup", "", ".old241217", 0644, false, false, false, false},
        {"a copy", "", ".old-copy", 0644, false, false, false, false},
        {"the rewrite's own copy", "", ".kv-rewrite-Q1w2E3", 0600, true, false, true, false},
        {"the rewrite's own copy of a file no longer linked", "", ".kv-rewrite-Q1w2E3", 0600, false, false, true,
         false},
        {"the rewrite's own copy beside the file it cut", "", ".kv-rewrite-Q1w2E3", 0600, true, true, true, false},
        {"an earlier version's copy beside the file it cut", "", ".oldQ1w2E3", 0600, true, true, false, true},
        {"an earlier version's copy beside the file it cut, no longer linked", "", ".oldQ1w2E3", 0600, false, true,
         false, true},
        {"the earlier form beside a whole file that was never linked", "", ".oldQ1w2E3", 0600, false, false, false,
         false},
        {"the earlier form beside a whole linked file", "", ".oldQ1w2E3", 0600, true, false, false, false},
        {"the earlier form made by hand", "", ".oldbackup", 0644, true, false, false, false},
        {"a backup made private (umask 077) beside a linked file", "", ".oldbackup", 0600, true, false, false, false},
        {"a backup made private beside a file without its last line end", "", ".oldbackup", 0600, false, true, false,
         true},
        {"a backup beside a file without its last line end", "", ".old-copy", 0600, false, true, false, false},
        {"a dated backup made private beside a linked file", "", ".oldSept17", 0600, true, false, false, false},
        {"a dated backup of a linked file, private", "", ".old241217", 0600, true, false, false, false},
        {"a dated private backup beside a file without its last line end", "", ".old241217", 0600, false, true,
         false, false},
        {"the cut name of another file whose name begins alike", longname + "a.csv",
         ".kv-rewrite-Q1w2E3", 0600, true, false, false, false},
    };
    const std::string text = "ID,Description,e1,e2\ng1,d,1,2\ng2,d,3,4\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir / "beside");
        const std::string file = "beside/" + (c.file.empty() ? std::string("data.csv") : c.file);
        // Cut: the sample without its last line end.
        const std::string path = writefile(file, c.cut ? text.substr(0, text.size() - 1) : text);
        // A cut name keeps the first bytes that fit beside the suffix.
        const std::string copy =
            writefile(c.file.empty() ? file + c.copy : "beside/" + longname + c.copy, text);
        ASSERT_EQ(chmod(copy.c_str(), c.mode), 0);
        if (c.linked) {
            ASSERT_EQ(link(path.c_str(), (dir / "beside/other.csv").c_str()), 0);
        }
        const std::string said = path + " may be cut short: a rewrite of it was stopped, and " + copy +
                                 " holds its former text.\n";
        const std::string warned = "*** Warning : " + path + " does not end with a line end, and " + copy +
                                   " beside it begins as it does: if a rewrite of it by an earlier version of "
                                   "Kestrivale was stopped, " + copy + " holds its former text. " + path +
                                   " was read as it stands.\n";
        for (const auto& [who, r] : {std::pair<const char*, Reading>{"clustering", clustering(path)},
                                     {"filter", filter(path)}, {"merger", merger(path)}, {"wizard", wizard(path)}}) {
            EXPECT_EQ(r.read, !c.refused) << who << r.said;
            EXPECT_EQ(r.said.find(said) != std::string::npos, c.refused) << who << r.said;
            EXPECT_EQ(r.said.find(warned) != std::string::npos, c.warned) << who << r.said;
            if (r.read) {
                EXPECT_EQ(r.ids, (std::vector<std::string>{"g1", "g2"})) << who;
            }
        }
        // The command line's filter and merger too, where the file ends within a line.
        if (c.cut) {
            const std::string out = (dir / "out.csv").string();
            for (const std::string& args : toolcommands(path, writefile("b.csv", "ID,D,f\ng1,d,1\n"), out)) {
                const auto [status, printed] = commandline(args);
                EXPECT_EQ(status, c.refused ? 1 : 0) << args << printed;
                EXPECT_EQ(printed.find(said) != std::string::npos, c.refused) << printed;
                EXPECT_EQ(std::filesystem::exists(out), !c.refused) << args;
                std::filesystem::remove(out);
            }
            const auto [status, printed] = commandline("--data '" + path + "' --no-run");
            EXPECT_EQ(status, c.refused ? 1 : 0) << printed;
        }
    }
    // The data file itself under the copy's name (a hard link) holds no former text.
    std::filesystem::remove_all(dir / "beside");
    const std::string path = writefile("beside/data.csv", text);
    ASSERT_EQ(link(path.c_str(), (dir / "beside/data.csv.kv-rewrite-Q1w2E3").c_str()), 0);
    EXPECT_EQ(datafilerefusal(path), "");
}

// A line whose quote never closes is no gene to any reader: each leaves it
// out, says so in the same words, and reads the genes around it; the
// wizard's Auto guess keeps the genes above it in the block.
TEST_F(EveryReader, ALineWhoseQuoteNeverClosesIsLeftOutByEveryReader)
{
    const std::string text = std::string(kThreeExperiments) + "a,d,1,2,3\nb,d,4,5,6\nx,\"never,1,2,3\nc,d,7,8,9\nd,d,1,1,2\n";
    const std::string path = writefile("open.csv", text);
    const char told[] = "*** Warning : 1 line has a quote that is not closed; it was left out (the first: gene x).\n";
    // As a spreadsheet copies it, the quote kept.
    std::string tabbedquote = tabbed(text);
    tabbedquote.replace(tabbedquote.find("never"), 0, "\"");
    for (const auto& [who, r] : {std::pair<const char*, Reading>{"clustering", clustering(path)},
                                 {"filter", filter(path)}, {"merger", merger(path)}, {"wizard", wizard(path)},
                                 {"clipboard", clipboard(tabbedquote)}}) {
        EXPECT_TRUE(r.read) << who << r.said;
        EXPECT_EQ(r.ids, (std::vector<std::string>{"a", "b", "c", "d"})) << who << r.said;
        EXPECT_NE(r.said.find(told), std::string::npos) << who << r.said;
        EXPECT_EQ(r.said.find("Rejected"), std::string::npos) << who << r.said;
        EXPECT_EQ(r.said.find("rows have"), std::string::npos) << who << r.said;
    }
    ImportParser p;
    ASSERT_EQ(p.ExtractDataFromFile(path.c_str()), 0);
    p.ExtractCellsInfo(',', '"');
    ASSERT_EQ(p.AutoGuess(), 1);
    EXPECT_EQ((std::vector<int>{p.firstcol, p.lastcol, p.firstline, p.lastline}), (std::vector<int>{3, 5, 1, 5}));
    // The file summary: a header of two cells, which the readers refuse as it says.
    ChipDB db;
    BHString summary;
    db.ExtractInfoFromCSV(writefile("head.csv", "ID,\"Desc,e1,e2\n").c_str(), &summary);
    EXPECT_NE(std::string(summary.getText()).find("#255#The first line must name the gene column, the description "
                                                  "column and the experiments.\nAttributes #!#ID\nDescription #!#"
                                                  "Desc,e1,e2\n"),
              std::string::npos)
        << summary.getText();
}

// After a quote that never closes, only a line within a few lines of it can
// be its tail: a well-formed gene far later, a quote inside its
// description, is read and counted like any other.
TEST_F(EveryReader, AQuotesTailIsLookedForOnlyNearIt)
{
    std::string text = std::string(kThreeExperiments) + "g0,\"never closed,1,2,3\n";
    for (int i = 1; i < 600; ++i)
        text += "g" + std::to_string(i) + ",d,1,2," + std::to_string(i) + "\n";
    text += "g600,probe 12\" long,7,8,9\n";
    const std::string path = writefile("tail.csv", text);
    // (The merger refuses the file whole: the open quote's line is short.)
    for (const auto& [who, r] : {std::pair<const char*, Reading>{"clustering", clustering(path)},
                                 {"filter", filter(path)}}) {
        ASSERT_TRUE(r.read) << who << r.said;
        ASSERT_FALSE(r.ids.empty()) << who;
        EXPECT_EQ(r.ids.back(), "g600") << who;
        EXPECT_EQ(r.values.back(), (std::vector<float>{7, 8, 9})) << who;
        EXPECT_EQ(r.said.find("that close a quote"), std::string::npos) << who << r.said;
        EXPECT_NE(r.said.find("1 line has a quote that is not closed; it was left out (the first: gene g0)"),
                  std::string::npos)
            << who << r.said;
    }
}

} // namespace
