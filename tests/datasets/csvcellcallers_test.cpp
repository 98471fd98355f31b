// Every reader of comma-separated text cuts the same line into the same
// cells: the clustering reader, the dataset tools' reader (the filter's),
// the merger, the explorer's file summary and the import wizard.
#include "datasets/chipdb.h"
#include "datasets/datasetfile.h"
#include "datasets/datasetmerge.h"
#include "datasets/importparser.h"
#include "model/data/csvcells.h"
#include "modelfixture.h"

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

class CellCallers : public ModelTest {
protected:
    ~CellCallers() override { freedataset(); }
    std::string file(const CellCase& c) { return writefile("data.csv", "ID,Description,e1,e2,e3\n" + c.line + "\n"); }
    testchip chip;
};

TEST_F(CellCallers, TheClusteringReader)
{
    params("");
    for (const CellCase& c : kCases) {
        ASSERT_EQ(chip.readcsvdata(file(c).c_str(), nullptr, 0), 1) << c.what << host.log;
        ASSERT_EQ(chip.NBROBJ, 1u) << c.what;
        EXPECT_EQ(objdata[0]->name, c.row.id) << c.what;
        EXPECT_EQ(objdata[0]->description, c.row.description) << c.what;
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

TEST_F(CellCallers, TheMerger)
{
    for (const CellCase& c : kCases) {
        const std::string path = file(c);
        const std::string other = writefile("other.csv", "ID,Description,f1\nzz,z,9\n");
        BHString out, log;
        ASSERT_EQ(MergeDatasetFiles({path, other}, &out, &log), 0) << c.what;
        const std::string text = out.getText();
        const std::string line = text.substr(text.find('\n') + 1, text.find('\n', text.find('\n') + 1) - text.find('\n') - 1);
        const std::vector<std::string> cells = cutline(line);
        ASSERT_EQ(cells.size(), 6u) << c.what << ": " << line;
        EXPECT_EQ(cells[0], c.row.id) << c.what;
        EXPECT_EQ(cells[1], c.row.description) << c.what;
        for (size_t j = 0; j < 3; ++j) {
            double v = M;
            EXPECT_EQ(csvnumber(cells[2 + j].data(), cells[2 + j].data() + cells[2 + j].size(), v) ? float(v) : M,
                      c.row.values[j])
                << c.what << " " << j;
        }
        EXPECT_EQ(cells[5], "") << c.what;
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
        const std::string t = "ID,Description,e1,e2,e3\n" + c.line + "\n";
        char* copy = static_cast<char*>(malloc(t.size() + 1));
        memcpy(copy, t.c_str(), t.size() + 1);
        p.TakeText(copy);
        p.ExtractCellsInfo(',', '"');
        ASSERT_EQ(p.lineinfo.at(1).cellcount, 5) << c.what;
        BHString id, description;
        id.append("");
        description.append("");
        p.GetCellString(0, 1, &id);
        p.GetCellString(1, 1, &description);
        EXPECT_STREQ(id.getText(), c.row.id.c_str()) << c.what;
        EXPECT_STREQ(description.getText(), c.row.description.c_str()) << c.what;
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
}

} // namespace
