// Every reader of comma-separated text cuts the same line into the same
// cells: the clustering reader, the dataset tools' reader (the filter's),
// the merger, the explorer's file summary and the import wizard.
#include "datasets/chipdb.h"
#include "datasets/datasetfile.h"
#include "datasets/datasetmerge.h"
#include "datasets/importparser.h"
#include "model/data/csvcells.h"
#include "modelfixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr float M = 1e30f;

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
        double v = M;
        EXPECT_EQ(csvnumber(cells[2 + j].data(), cells[2 + j].data() + cells[2 + j].size(), v) ? float(v) : M,
                  row.values[j])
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

} // namespace
