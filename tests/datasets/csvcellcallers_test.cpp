// Every reader of comma-separated text cuts the same line into the same
// cells and reads the same values: the clustering reader, the dataset tools'
// reader (the filter's), the merger, the explorer's file summary and the
// import wizard.
#include "datasets/chipdb.h"
#include "datasets/datasetfile.h"
#include "datasets/datasetmerge.h"
#include "datasets/filterpipeline.h"
#include "datasets/importparser.h"
#include "model/data/csvcells.h"
#include "modelfixture.h"
#include "support/marks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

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

// An unclosed quote: the line is one cell to its end, and the clustering
// reader says so once, with the count of such lines.
TEST_F(CellCallers, AnUnclosedQuoteIsTold)
{
    params("");
    const std::string path =
        writefile("open.csv", "ID,Description,e1,e2,e3\nok,d,1,2,3\nx,\"never,1,2,3\n");
    ASSERT_EQ(chip.readcsvdata(path.c_str(), nullptr, 0), 1) << host.log;
    EXPECT_EQ(chip.NBROBJ, 1u);
    EXPECT_TRUE(logged("1 lines have a quote that is not closed (the first: gene x)\n")) << host.log;
    ExtDatasetInterpreter r;
    ASSERT_EQ(r.FillFromPath(path.c_str(), 0), 0);
    ASSERT_EQ(r.PrepareAndFillValues(), 0);
    EXPECT_EQ(std::vector<float>(r.genes[1].readvalues, r.genes[1].readvalues + 3), (std::vector<float>{M, M, M}));
    // The merger refuses the file and says which line is short.
    BHString merged, log;
    host.asked.clear();
    EXPECT_EQ(MergeDatasetFiles({path, writefile("other.csv", "ID,Description,f1\nzz,z,9\n")}, &merged, &log), 1);
    EXPECT_TRUE(asked("message", "open.csv: line 3 has ")) << host.log;
    // The import wizard: the same two cells.
    ImportParser p;
    ASSERT_EQ(p.ExtractDataFromFile(path.c_str()), 0);
    p.ExtractCellsInfo(',', '"');
    ASSERT_EQ(p.lineinfo.at(2).cellcount, 2);
    BHString description;
    description.append("");
    p.GetCellString(1, 2, &description);
    EXPECT_STREQ(description.getText(), "never,1,2,3");
    // The file summary: a header of two cells.
    ChipDB db;
    BHString summary;
    db.ExtractInfoFromCSV(writefile("head.csv", "ID,\"Desc,e1,e2\n").c_str(), &summary);
    EXPECT_NE(std::string(summary.getText()).find("Experiments #!##127#0\nAttributes #!#ID\nDescription #!#Desc,e1,e2\n"),
              std::string::npos)
        << summary.getText();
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
};

const ValueCase kValueCases[] = {
    {"text after a number", "g,d,1,12abc,3", {1, M, 3}, "e2"},
    {"two decimal points", "g,d,1.2.3,2,3", {M, 2, 3}, "e1"},
    {"hexadecimal", "g,d,1,2,0x10", {1, 2, M}, "e3"},
    {"a date", "g,d,1,2024-01-05,3", {1, M, 3}, "e2"},
    {"words", "g,d,NaN,2,3", {M, 2, 3}, "e1"},
    {"the missing mark and beyond", "g,d,1,2,1e30", {1, 2, M}, "e3"},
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
    return std::string("Warning: 1 cells could not be read as numbers and were taken as missing values (the first: "
                       "gene g, experiment ") + experiment + ").\n";
}

const char kShort[] = "Warning: 1 rows have fewer cells than the 3 experiments of the header; ";
const char kLong[] = "Warning: 1 rows have more cells than the 3 experiments of the header; the extra cells were "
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
        expectcounts(c, host.log, "they were rejected as incomplete");
        if (c.row == Length::shortrow) {
            EXPECT_EQ(chip.NBROBJ, 1u) << c.what;
            EXPECT_TRUE(logged("Rejected: g Incomplete data.\n")) << c.what << host.log;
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
        expectcounts(c, host.log, "the cells they lack were taken as missing values");
        BHString out;
        p.FilteredText(out);
        const std::string g = secondline(out.getText());
        EXPECT_EQ(valuesof(g), c.values) << c.what << ": " << g;
        if (c.unreadable) {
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
        expectcounts(c, WithoutColourMarks(log.getText()), "they were refused");
        // Values are copied as they stand: read back, they are what the readers read.
        std::vector<float> merged = valuesof(secondline(out.getText()));
        ASSERT_EQ(merged.size(), 4u) << c.what;
        EXPECT_EQ(std::vector<float>(merged.begin(), merged.begin() + 3), c.values) << c.what;
    }
}

// The wizard counts an experiment's values to decide which experiments hold data.
TEST_F(ValueRule, TheImportWizardsValueTest)
{
    for (const ValueCase& c : kValueCases) {
        ImportParser p;
        ASSERT_EQ(p.ExtractDataFromFile(file(c.line + "\nz,z,1,2,3\n").c_str()), 0);
        p.ExtractCellsInfo(',', '"');
        p.namecol = 1, p.desccol = 2;
        p.firstcol = 3, p.lastcol = 5, p.firstline = 1, p.lastline = 2;
        p.lineinfo[0].header = 1;
        p.PrepareExperiments();
        ASSERT_EQ(p.experiments.size(), 3u) << c.what;
        for (size_t j = 0; j < 3; ++j)
            EXPECT_EQ(p.experiments[j].validcount, 1 + (c.values[j] != M)) << c.what << " e" << j + 1;
    }
}

// The wizard's values as the comma-decimal countries write them are values too.
TEST_F(ValueRule, TheImportWizardTakesACommaForTheDecimalPoint)
{
    ImportParser p;
    ASSERT_EQ(p.ExtractDataFromFile(writefile("semi.csv", "ID;D;e1;e2\ng;d;1,5;2\nh;d;abc;3\n").c_str()), 0);
    p.ExtractCellsInfo(';', '"');
    p.namecol = 1, p.desccol = 2;
    p.firstcol = 3, p.lastcol = 4, p.firstline = 1, p.lastline = 2;
    p.lineinfo[0].header = 1;
    p.PrepareExperiments();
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
    EXPECT_NE(printed.find("Warning: 4 cells could not be read as numbers and were taken as missing values (the "
                           "first: gene a, experiment e1).\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("Warning: 1 rows have fewer cells than the 3 experiments of the header; the cells they "
                           "lack were taken as missing values (the first: gene c).\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("Warning: 1 rows have more cells than the 3 experiments of the header; the extra cells "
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
    EXPECT_TRUE(logged("Warning: 1 lines hold a quoted cell that runs on over line breaks; the lines that close it "
                       "were joined to them (the first: the header line, joined with the lines of 1\").\n"))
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
    EXPECT_TRUE(logged("1 lines have a quote that is not closed (the first: gene g)\n")) << host.log;
    EXPECT_TRUE(logged("Warning: 1 lines that close a quote left open on an earlier line were left out (the first "
                       "begins with p18\").\n"))
        << host.log;

    host.log.clear();
    FilterPipeline p;
    p.datasetpath = path;
    ASSERT_EQ(p.Preview(), 0);
    BHString out;
    p.FilteredText(out);
    EXPECT_EQ(std::string(out.getText()), "ID,Description,e1,e2,e3\nz,d,4.0000,5.0000,6.0000\n");
    EXPECT_TRUE(logged("1 lines have a quote that is not closed (the first: gene g)\n")) << host.log;
    EXPECT_TRUE(logged("left out (the first begins with p18\").\n")) << host.log;
}

// A quote left open on one gene and closed a few lines later takes the genes
// between into its cell: the warning names them.
TEST_F(ValueRule, TheGenesAJoinTookInAreNamed)
{
    params("");
    const std::string path = file("a,\"open,1,2,3\nb,d,1,2,3\nc,d,3,2,1\nclose\",4,5,6\nz,d,1,2,4\n");
    const char told[] = "Warning: 1 lines hold a quoted cell that runs on over line breaks; the lines that close it "
                        "were joined to them (the first: gene a, joined with the lines of b, c, close\").\n";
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

} // namespace
