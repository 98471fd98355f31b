#include "datasets/datasetfile.h"
#include "datasets/importparser.h"
#include "model/data/csvcells.h"
#include "model/data/normaliser.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

const char* const kT1 = "Probe\tDesc\tA\tB\tC\np1\tfoo\t1.5\t2\t-3\r\np2\tbar\t4\t5.25\t6\n\np3\tbaz\t7\t8\t9\r"
                        "p4\tqux\tNA\t1\t2\n";
const char* const kT2 = "# exported\nID,Name,S1,S2,S3\n\"g1\",\"kinase, alpha\",1.234,2,3\ng2,beta,\"4\",5,6\n"
                        "g3,gamma,7,8,9\ng4,delta,10,11,12\n";

class Import : public ::testing::Test {
protected:
    void load(const std::string& t)
    {
        char* copy = static_cast<char*>(malloc(t.size() + 1));
        memcpy(copy, t.c_str(), t.size() + 1);
        p.TakeText(copy);
    }
    void cut() { p.ExtractCellsInfo(p.columndelimiter, p.textdelimiter); }
    Strings cells(int line)
    {
        Strings out;
        for (int k = 0; k < p.lineinfo[size_t(line)].cellcount; ++k) {
            BHString s;
            p.GetCellString(k, line, &s);
            out.emplace_back(s.getText() ? s.getText() : "");
        }
        return out;
    }
    Strings messages()
    {
        Strings out;
        for (const auto& a : host.asked)
            if (a.kind == "message")
                out.push_back(a.text);
        return out;
    }
    std::string output(char d = ',', bool pearsonify = false)
    {
        BHString s;
        p.GenerateResults(&s, d, pearsonify);
        return s.getText() ? s.getText() : "";
    }
    // Block, name 1, description 2, header row 0 as the steps leave them.
    void choose(int name, int desc, std::vector<int> headers)
    {
        p.namecol = name, p.desccol = desc;
        for (int h : headers)
            p.lineinfo[size_t(h)].header = 1;
        p.PrepareExperiments();
    }
    std::vector<int> bounds() const { return {p.firstcol, p.lastcol, p.firstline, p.lastline}; }

    ScopedTestHost host;
    ImportParser p;
};

TEST_F(Import, TabTableWithMixedLineEnds)
{
    load(kT1);
    EXPECT_EQ(p.nbrlines, 5);
    EXPECT_EQ(p.columndelimiter, '\t');
    cut();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p.lineinfo[size_t(i)].cellcount, 5);
    EXPECT_EQ(cells(4), (Strings{"p4", "qux", "NA", "1", "2"}));
    ASSERT_EQ(p.AutoGuess(), 1);
    EXPECT_EQ(bounds(), (std::vector<int>{3, 5, 1, 4}));
    choose(1, 2, {0});
    Strings valid;
    for (const auto& x : p.experiments)
        valid.push_back(std::to_string(x.validcount) + " / " + std::to_string(p.BlockLines()));
    EXPECT_EQ(valid, (Strings{"3 / 4", "4 / 4", "4 / 4"}));
    host.log.clear();
    EXPECT_EQ(output(), "\"Probe\",\"Description\",\"A\",\"B\",\"C\"\n\"p1\",\"foo\",1.5,2,-3\n"
                        "\"p2\",\"bar\",4,5.25,6\n\"p3\",\"baz\",7,8,9\n\"p4\",\"qux\",NA,1,2\n");
    EXPECT_EQ(host.log, "Decimal separator .\n");
    std::string tabs = output();
    for (char& c : tabs)
        c = c == ',' ? '\t' : c;
    EXPECT_EQ(output('\t'), tabs);
}

TEST_F(Import, CommaTableWithQuotesAndAComment)
{
    load(kT2);
    EXPECT_EQ(p.columndelimiter, ',');
    cut();
    std::vector<int> counts;
    for (const LineInfo& l : p.lineinfo)
        counts.push_back(l.cellcount);
    EXPECT_EQ(counts, (std::vector<int>{1, 5, 5, 5, 5, 5}));
    EXPECT_EQ(cells(2), (Strings{"g1", "kinase, alpha", "1.234", "2", "3"}));
    p.SelectTextBox(0);
    EXPECT_EQ(p.lineinfo[2].cellcount, 6);
    p.SelectTextBox(1);
    ASSERT_EQ(p.AutoGuess(), 1);
    EXPECT_EQ(bounds(), (std::vector<int>{3, 5, 2, 5}));
    // 1.234 alone does not tell the decimal mark: the user is asked, and the
    // first answer takes the cell's own mark.
    choose(1, 2, {1});
    ASSERT_FALSE(host.asked.empty());
    EXPECT_EQ(host.asked.back().kind, "menu");
    EXPECT_NE(host.asked.back().text.find("\"1.234\" is 1.234 with a decimal point and 1234 with a decimal comma"),
              std::string::npos)
        << host.asked.back().text;
    host.log.clear();
    const std::string text = output();
    EXPECT_EQ(host.log, "Decimal separator .\n");
    // A quoted number is written as its number, which every reader reads.
    EXPECT_NE(text.find("\"g2\",\"beta\",4,5,6\n"), std::string::npos) << text;

    const std::string path = std::string(getenv("HOME")) + "/t2.csv";
    std::ofstream(path) << text;
    ExtDatasetInterpreter r;
    ASSERT_EQ(r.FillFromPath(path.c_str(), 0), 0);
    ASSERT_EQ(r.PrepareAndFillValues(), 0);
    ASSERT_EQ(r.nbrgenes, 4);
    EXPECT_EQ(r.Experiments(), 3);
    EXPECT_STREQ(r.genes[0].line->firstcell, "g1");
    EXPECT_NE(std::string(static_cast<const char*>(r.genes[0].line->start), r.LineEnd(1)).find("\"kinase, alpha\""), std::string::npos);
    EXPECT_EQ(r.genes[1].readvalues[0], 4.0f);
    EXPECT_EQ(r.genes[1].readvalues[1], 5.0f);
    EXPECT_EQ(r.genes[1].readvalues[2], 6.0f);
}

TEST_F(Import, CellsAndQuotes)
{
    struct Case {
        const char* line;
        char q;
        Strings cells;
    } cases[] = {
        {"\"a,b\",1,2", '"', {"a,b", "1", "2"}},
        {"\"a,b\",1,2", 0, {"\"a", "b\"", "1", "2"}},
        {"\"a\"b,1", '"', {"a", "1"}},
        {"\"say \"\"hi\"\", ok\",1", '"', {"say \"hi\", ok", "1"}},
        {"\"open,1", '"', {"open,1"}},
        {"a,b,", '"', {"a", "b", ""}},
        {"x,y\"", '"', {"x", "y"}},
        {"\"", '"', {""}},
    };
    for (const Case& c : cases) {
        load(std::string(c.line) + "\n");
        p.ExtractCellsInfo(',', c.q);
        EXPECT_EQ(cells(0), c.cells) << c.line;
    }
}

TEST_F(Import, LineEndsAndTheDelimiterGuess)
{
    for (const char* t : {"a,b\nc,d\n", "a,b\r\nc,d\r\n", "a,b\rc,d\r", "\n\na,b\n\r\n\rc,d"}) {
        load(t);
        EXPECT_EQ(p.nbrlines, 2) << t;
        EXPECT_STREQ(p.linetable[1], "c,d");
    }
    struct Case {
        const char* text;
        char delimiter;
    } cases[] = {{"a\tb,c\n", '\t'}, {"a b\n", '\t'}, {"a,b\tc,d\n", ','}};
    for (const Case& c : cases) {
        load(c.text);
        EXPECT_EQ(p.columndelimiter, c.delimiter) << c.text;
    }
    load("");
    EXPECT_EQ(p.nbrlines, 0);
    EXPECT_EQ(p.nextenabled, 0);
}

// Lines are named by their number in the file: empty lines, lines of
// blanks and the line breaks inside a quoted cell counted, a CR LF once.
TEST_F(Import, LinesKeepTheirNumbersInTheFile)
{
    const struct {
        const char* text;
        std::vector<int> lines;
    } cases[] = {
        {"a,b\r\n\r\nc,d\r\n  \r\ne,f", {1, 3, 5}},
        {"\n\na,b\rc,d\r\re,f\n", {3, 4, 6}},
        {"ID,D\n\"g1\",\"two\r\nlines\"\n\ng2,\"three\nmore\nlines\"\ng3,x\n", {1, 2, 5, 8}},
    };
    for (const auto& c : cases) {
        load(c.text);
        cut();
        std::vector<int> lines;
        for (int i = 0; i < p.nbrlines; ++i)
            lines.push_back(p.FileLine(i));
        EXPECT_EQ(lines, c.lines) << c.text;
    }
    // Cut again without a text delimiter, a quoted break ends its line.
    p.SelectTextBox(0);
    std::vector<int> lines;
    for (int i = 0; i < p.nbrlines; ++i)
        lines.push_back(p.FileLine(i));
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 5, 6, 7, 8}));
}

TEST_F(Import, AutoGuessFailures)
{
    for (const char* t : {"a,b,c\n1,2,3\nd,e,f\n", "a,b,c\nd,\"1-5\",\"2 5\"\ne,\"3-5x\",\"4 5\"\n", "x,y,z\n1,2,3\n"}) {
        host.asked.clear();
        load(t);
        cut();
        EXPECT_EQ(p.AutoGuess(), 0) << t;
        EXPECT_EQ(bounds(), (std::vector<int>{-1, -1, -1, -1}));
        EXPECT_EQ(messages(), (Strings{"Unable to locate numerical part"})) << t;
    }
}

// Auto guess takes numbers with the table's decimal mark: a comma where the
// cells give a decimal comma, or read both ways with one.
TEST_F(Import, AutoGuessTakesTheDecimalComma)
{
    for (const char* t : {"a;b;c\nd;1,5;2,5\ne;3,5;4,5\nf;1;2\n", "a;b;c\nd;1,250;2\ne;3;4,500\nf;1;2\n"}) {
        load(t);
        p.ExtractCellsInfo(';', '"');
        EXPECT_EQ(p.AutoGuess(), 1) << t;
        EXPECT_EQ(bounds(), (std::vector<int>{2, 3, 1, 3})) << t;
    }
    // A table of decimal points keeps its commas out of the numbers.
    load("a;b;c;d\nd;1,2,3;2.5;3.5\ne;4,5,6;4.5;1.5\nf;7,8,9;2.25;3\n");
    p.ExtractCellsInfo(';', '"');
    EXPECT_EQ(p.AutoGuess(), 1);
    EXPECT_EQ(bounds(), (std::vector<int>{3, 4, 1, 3}));
}

// Tables as spreadsheets and other programs write them: every gene and
// experiment kept, or what is left out told before Save.
struct KeptCase {
    const char* what;
    std::string text;
    char column;              // the delimiter chosen at step 2
    bool autoguess;           // else the whole block: line 2 to the last, column 3 to the widest
    std::deque<int> answers;  // to the decimal mark's question
    std::string output;
    std::string warnings;     // shown before Save
};

const char kHeaderAB[] = "\"ID\",\"Description\",\"A\",\"B\"\n";
const char kHeaderABC[] = "\"ID\",\"Description\",\"A\",\"B\",\"C\"\n";
const char kCommaSemicolons[] = "ID;Desc;A;B\ng1;\"mRNA,\";1,5;2,5\ng2;\"x\";4,5;5,5\ng3;y;7,5;8,5\n";
const char kPointColumn[] = "ID;D;A;B;C\ng1;x;1,5;-1.21719;2,5\ng2;y;2,5;0.5;3,5\ng3;z;3,5;1.25;4,5\n";
const char kOneGroupedCell[] = "ID\tD\tA\tB\tC\ng1\tx\t2.800\t13.942\t4.125\ng2\ty\t1.250.000\t3.500\t5.750\n"
                               "g3\tz\t7.125\t8.250\t9.375\n";
const char kGroupedFirstGene[] = "\"g1\",\"x\",-1457.690,-1394.200,1427.790\n\"g2\",\"y\",-751.610,-1262.780,-90.520\n"
                                 "\"g3\",\"z\",-995.960,-1242.450,-692.420\n";
const char kOneCellUnreadable[] = "*** Warning : 1 cell could not be read as a number and was taken as a missing value "
                                  "(the first: gene g2, experiment A).\n";

const KeptCase kKeptCases[] = {
    {"a ';' table whose description ends in ','", kCommaSemicolons, ';', true, {},
     std::string(kHeaderAB) + "\"g1\",\"mRNA,\",1.5,2.5\n\"g2\",\"x\",4.5,5.5\n\"g3\",\"y\",7.5,8.5\n", ""},
    {"the same, the whole block", kCommaSemicolons, ';', false, {},
     std::string(kHeaderAB) + "\"g1\",\"mRNA,\",1.5,2.5\n\"g2\",\"x\",4.5,5.5\n\"g3\",\"y\",7.5,8.5\n", ""},
    {"a tab table whose descriptions hold more commas than the tabs",
     "ID\tDesc\tA\tB\ng1\t\"a, b, c, d, e, f,\"\t1.5\t2.5\ng2\t\"x, y, z, w, v, u\"\t4.5\t5.5\n"
     "g3\t\"p, q, r, s, t, o\"\t7.5\t8.5\n",
     '\t', true, {},
     std::string(kHeaderAB) + "\"g1\",\"a, b, c, d, e, f,\",1.5,2.5\n\"g2\",\"x, y, z, w, v, u\",4.5,5.5\n"
                              "\"g3\",\"p, q, r, s, t, o\",7.5,8.5\n",
     ""},
    {"a point column in a table of decimal commas, answered a comma", kPointColumn, ';', true, {0},
     std::string(kHeaderABC) + "\"g1\",\"x\",1.5,NA,2.5\n\"g2\",\"y\",2.5,NA,3.5\n\"g3\",\"z\",3.5,NA,4.5\n",
     "*** Warning : 3 cells could not be read as numbers and were taken as missing values (the first: gene g1, "
     "experiment B).\n"},
    {"the same answered a point", kPointColumn, ';', true, {1},
     std::string(kHeaderABC) + "\"g1\",\"x\",\"1,5\",-1.21719,\"2,5\"\n\"g2\",\"y\",\"2,5\",0.5,\"3,5\"\n"
                               "\"g3\",\"z\",\"3,5\",1.25,\"4,5\"\n",
     "*** Warning : 6 cells could not be read as numbers and were taken as missing values (the first: gene g1, "
     "experiment A).\n"},
    {"three decimals and one cell grouped with points: asked, a point", kOneGroupedCell, '\t', true, {1},
     std::string(kHeaderABC) + "\"g1\",\"x\",2.800,13.942,4.125\n\"g2\",\"y\",1.250.000,3.500,5.750\n"
                               "\"g3\",\"z\",7.125,8.250,9.375\n",
     kOneCellUnreadable},
    {"three decimals and one cell grouped with commas: asked, a comma",
     "ID;D;A;B;C\ng1;x;2,800;13,942;4,125\ng2;y;1,250,000;3,500;5,750\ng3;z;7,125;8,250;9,375\n", ';', false, {1},
     std::string(kHeaderABC) + "\"g1\",\"x\",2.800,13.942,4.125\n\"g2\",\"y\",\"1,250,000\",3.500,5.750\n"
                               "\"g3\",\"z\",7.125,8.250,9.375\n",
     kOneCellUnreadable},
    {"a first gene written with thousands commas, tabs",
     "ID\tD\tA\tB\tC\ng1\tx\t-1,457.690\t-1,394.200\t1,427.790\ng2\ty\t-751.610\t-1,262.780\t-90.520\n"
     "g3\tz\t-995.960\t-1,242.450\t-692.420\n",
     '\t', true, {}, std::string(kHeaderABC) + kGroupedFirstGene, ""},
    {"a first gene written with thousands commas, quoted values",
     "ID,D,A,B,C\ng1,x,\"-1,457.690\",\"-1,394.200\",\"1,427.790\"\ng2,y,-751.610,\"-1,262.780\",-90.520\n"
     "g3,z,-995.960,\"-1,242.450\",-692.420\n",
     ',', true, {}, std::string(kHeaderABC) + kGroupedFirstGene, ""},
    {"a line short of its last cell",
     "ID\tD\tA\tB\tC\ng1\tx\t1\t2\t3\ng2\tx\t4\t5\t6\ng3\ty\t7\t8\ng4\tz\t1\t2\t3\ng5\tw\t4\t5\t6\n", '\t', true, {},
     std::string(kHeaderABC) + "\"g1\",\"x\",1,2,3\n\"g2\",\"x\",4,5,6\n\"g3\",\"y\",7,8,\n\"g4\",\"z\",1,2,3\n"
                               "\"g5\",\"w\",4,5,6\n",
     ""},
    {"the last line short: the lines Auto guess leaves are told",
     "ID\tD\tA\tB\tC\ng1\tx\t1\t2\t3\ng2\tx\t4\t5\t6\ng3\ty\t7\t8\t9\ng4\tz\t1\t2\n", '\t', true, {},
     std::string(kHeaderABC) + "\"g1\",\"x\",1,2,3\n\"g2\",\"x\",4,5,6\n\"g3\",\"y\",7,8,9\n",
     "*** Warning : 1 line below the header is not in the block of numbers and was left out (line 5).\n"},
    {"a line between the header and the block is told",
     "ID\tD\tA\tB\tC\nlog2 values\ng1\tx\t1\t2\t3\ng2\tx\t4\t5\t6\ng3\ty\t7\t8\t9\n", '\t', true, {},
     std::string(kHeaderABC) + "\"g1\",\"x\",1,2,3\n\"g2\",\"x\",4,5,6\n\"g3\",\"y\",7,8,9\n",
     "*** Warning : 1 line below the header is not in the block of numbers and was left out (line 2).\n"},
    {"a note and a second table below",
     "ID\tD\tA\tB\tC\ng1\tx\t1\t2\t3\ng2\tx\t4\t5\t6\ng3\ty\t7\t8\t9\nNotes: a second table follows\n"
     "ID\tD\tA\tB\tC\nh1\tp\t1\t2\t3\n",
     '\t', true, {}, std::string(kHeaderABC) + "\"g1\",\"x\",1,2,3\n\"g2\",\"x\",4,5,6\n\"g3\",\"y\",7,8,9\n",
     "*** Warning : 3 lines below the header are not in the block of numbers and were left out (lines 5-7).\n"},
    {"a note and a totals line below",
     "ID,D,A,B,C\ng1,x,1,2,3\ng2,x,4,5,6\ng3,y,7,8,9\nsum of the three\ntotal,,12,15,18\n", ',', true, {},
     std::string(kHeaderABC) + "\"g1\",\"x\",1,2,3\n\"g2\",\"x\",4,5,6\n\"g3\",\"y\",7,8,9\n",
     "*** Warning : 2 lines below the header are not in the block of numbers and were left out (lines 5-6).\n"},
    {"columns and a line mostly missing at the edges are named",
     "ID\tD\tA\tB\tC\tE\ng1\tx\tNA\tNA\tNA\tNA\ng2\ty\tNA\t1\t2\tNA\ng3\tz\t5\t3\t4\tNA\n"
     "g4\tw\tNA\t5\t6\t7\ng5\tv\tNA\t7\t8\tNA\n",
     '\t', true, {},
     "\"ID\",\"Description\",\"B\",\"C\"\n\"g2\",\"y\",1,2\n\"g3\",\"z\",3,4\n\"g4\",\"w\",5,6\n\"g5\",\"v\",7,8\n",
     "*** Warning : 2 columns at the edges of the block were left out, a quarter or fewer of their cells being "
     "numbers: A, E.\n*** Warning : 1 line at the edge of the block was left out, a quarter or fewer of its cells "
     "being numbers (line 2).\n"},
};

TEST_F(Import, EveryGeneAndExperimentIsKeptOrTold)
{
    for (const KeptCase& c : kKeptCases) {
        SCOPED_TRACE(c.what);
        host.menuanswers = c.answers;
        load(c.text);
        p.ExtractCellsInfo(c.column, '"');
        if (c.autoguess) {
            if (p.AutoGuess() != 1) {
                ADD_FAILURE() << "no block";
                continue;
            }
        } else {
            p.firstcol = 3, p.lastcol = p.widest;
            p.firstline = 1, p.lastline = p.nbrlines - 1;
        }
        choose(1, 2, {0});
        EXPECT_EQ(p.ValueWarnings(), c.warnings);
        EXPECT_EQ(output(), c.output);
        EXPECT_TRUE(host.menuanswers.empty()) << "asked as often as answered";
    }
}

// A quoted line end joins two lines only under the text delimiter in force:
// changing that delimiter alone cuts the lines again.
TEST_F(Import, ANewTextDelimiterAloneCutsTheLinesAgain)
{
    load("ID,D,A,B\n\"g1\",\"two\nlines\",1,2\ng2,x,3,4\ng3,y,5,6\n");
    cut();
    ASSERT_EQ(p.nbrlines, 4);
    EXPECT_EQ(cells(1), (Strings{"g1", "two lines", "1", "2"}));
    const struct {
        int box;
        int lines;
    } steps[] = {{0, 5}, {1, 4}, {2, 5}, {1, 4}};
    for (const auto& s : steps) {
        EXPECT_EQ(p.SelectTextBox(s.box), 1);
        EXPECT_EQ(p.nbrlines, s.lines) << "text box " << s.box;
    }
}

// A separator ending every line makes an empty last column, which is no
// column to any reader: neither Auto guess nor the clipboard names it.
TEST_F(Import, AnEmptyTrailingColumnIsNotNamedAsLeftOut)
{
    const char table[] = "ID,D,A,B,C,\ng1,x,1,2,3,\ng2,y,4,5,6,\ng3,z,7,8,9,\n";
    load(table);
    cut();
    ASSERT_EQ(p.AutoGuess(), 1);
    EXPECT_EQ(bounds(), (std::vector<int>{3, 5, 1, 3}));
    choose(1, 2, {0});
    EXPECT_EQ(p.ValueWarnings(), "");
    host.log.clear();
    output();
    EXPECT_EQ(host.log.find("left out"), std::string::npos) << host.log;
    BHOpenFile clipboard(table, nullptr);
    ASSERT_EQ(clipboard.failed, 0);
    EXPECT_EQ(host.log.find("left out"), std::string::npos) << host.log;
}

TEST_F(Import, DecimalSeparatorCells)
{
    struct Case {
        const char* cell;
        int decides;
        char separator;
    } cases[] = {
        {"1,234.5", 1, '.'}, {"1.234,5", 1, ','}, {"1.234", 0, 0},      {"1,234", 0, 0},     {"1,25", 1, ','},
        {"12.3456", 1, '.'}, {"1,234,567", 1, '.'}, {"1.234.567", 1, ','}, {"abc", 0, 0},
    };
    for (const Case& c : cases) {
        p.decimalseparator = 0;
        EXPECT_EQ(p.IsDecimalSeparatorGuessPossible(c.cell), c.decides) << c.cell;
        EXPECT_EQ(p.decimalseparator, c.separator) << c.cell;
    }
}

TEST_F(Import, ValuesWithDecimalCommas)
{
    load("ID;D;X;Y\ng1;d;1,5;1.234,5\ng2;e;1 234;-0,00\ng3;f;2;3\n");
    p.ExtractCellsInfo(';', '"');
    p.firstcol = 3, p.lastcol = 4, p.firstline = 1, p.lastline = 3;
    choose(1, 2, {0});
    EXPECT_EQ(output(), "\"ID\",\"Description\",\"X\",\"Y\"\n\"g1\",\"d\",1.5,1234.5\n\"g2\",\"e\",1234,0.00\n"
                        "\"g3\",\"f\",2,3\n");
}

TEST_F(Import, Pearsonify)
{
    load("a,1,2,3\nb,5,5,5\nc,-1,x,0.0000001\nd,-0.0001,1000,-1000\n");
    cut();
    p.firstcol = 2, p.lastcol = 4, p.firstline = 0, p.lastline = 3;
    choose(-2, -2, {});
    const std::string text = output(',', true);
    EXPECT_NE(text.find("\"Gene 1\",\"Description 1\",-0.707,0.000,0.707\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Gene 2\",\"Description 2\",,,\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Gene 3\",\"Description 3\",-0.707,,0.707\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Gene 4\",\"Description 4\",0.000,0.707,-0.707\n"), std::string::npos) << text;
}

TEST_F(Import, NamesWithoutAndWithHeaders)
{
    load("n,d,1,2,3\nm,e,4,x,6\n");
    cut();
    p.firstcol = 3, p.lastcol = 5, p.firstline = 0, p.lastline = 1;
    choose(-2, -2, {});
    p.experiments[1].enabled = 0;
    EXPECT_EQ(output().substr(0, output().find('\n')),
              "\"Attribute 1\",\"Description\",\"Untitled experiment 1\",\"Untitled experiment 3\"");
    EXPECT_NE(output().find("\n\"Gene 1\",\"Description 1\",1,3\n"), std::string::npos);

    load("ID,x,Tissue,,Liver\nType,y,Donor,,\ng1,d,1,2,3\ng2,e,4,5,6\n");
    cut();
    p.firstcol = 3, p.lastcol = 5, p.firstline = 2, p.lastline = 3;
    choose(-2, -2, {0, 1});
    EXPECT_EQ(p.experiments[0].name, "Tissue|Donor");
    EXPECT_EQ(p.experiments[1].name, "|");
    EXPECT_EQ(output().substr(0, output().find('\n')),
              "\"Attribute 1|Attribute 2\",\"Description\",\"Tissue|Donor\",\"|\",\"Liver|\"");
    p.namecol = 1;
    EXPECT_EQ(output().substr(0, output().find('\n')),
              "\"ID|Type\",\"Description\",\"Tissue|Donor\",\"|\",\"Liver|\"");

    // Empty header cells over an enabled experiment: named by rank.
    load("a,b,X,,Z\ng1,d,1,2,3\ng2,e,4,5,6\n");
    cut();
    p.firstcol = 3, p.lastcol = 5, p.firstline = 1, p.lastline = 2;
    choose(1, 2, {0});
    p.experiments[0].enabled = 0;
    EXPECT_EQ(output().substr(0, output().find('\n')), "\"a\",\"Description\",\"Untitled experiment 1\",\"Z\"");
}

TEST_F(Import, AQuoteInACellIsWrittenDoubled)
{
    load("ID\tDesc\tA\tB\ng1\tsays \"hi\", ok\t1\t2\ng2\t\"q\"\t3\t4\n");
    p.ExtractCellsInfo('\t', 0);
    p.firstcol = 3, p.lastcol = 4, p.firstline = 1, p.lastline = 2;
    choose(1, 2, {0});
    const std::string text = output();
    EXPECT_NE(text.find("\"g1\",\"says \"\"hi\"\", ok\",1,2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"g2\",\"\"\"q\"\"\",3,4\n"), std::string::npos) << text;
    // A quoted source cell's doubled quotes are one quote, written doubled again.
    load("ID,Desc,A,B\n\"g\"\"1\",\"say \"\"hi\"\", ok\",1,2\ng2,x,3,4\n");
    p.ExtractCellsInfo(',', '"');
    p.firstcol = 3, p.lastcol = 4, p.firstline = 1, p.lastline = 2;
    choose(1, 2, {0});
    EXPECT_NE(output().find("\n\"g\"\"1\",\"say \"\"hi\"\", ok\",1,2\n"), std::string::npos) << output();
}

TEST_F(Import, ExperimentsWithoutDataAndHeaderChecks)
{
    load("n,a,b,c\ng1,x,1,2\ng2,y,3,4\n");
    cut();
    p.firstcol = 2, p.lastcol = 4, p.firstline = 1, p.lastline = 2;
    p.lineinfo[1].header = 1;
    p.CheckHeaders(1);
    EXPECT_EQ(p.lineinfo[1].header, 0);
    EXPECT_EQ(messages(), (Strings{"The experiment header row should not overlap the numerical part of your data."}));
    choose(1, -2, {0});
    EXPECT_EQ(p.experiments[0].hasdata, 0);
    EXPECT_EQ(p.experiments[0].enabled, 0);
    EXPECT_EQ(p.CountValidExperiments(), 2);
    EXPECT_EQ(p.nextenabled, 1);
    // Every column left out is named in the log with why.
    p.experiments[2].enabled = 0;
    host.log.clear();
    output();
    EXPECT_NE(host.log.find("*** Warning : 2 experiments of the block were left out: a (no cell holds a number), c "
                            "(unticked).\n"),
              std::string::npos)
        << host.log;
}

TEST_F(Import, ClipboardSizesAndFiles)
{
    constexpr long kLongest = 9437182;
    struct Case {
        std::string clip;
        int result;
        const char* message;
    } cases[] = {
        {std::string(kLongest - 4, 'x') + "\n1,2", 0, nullptr},
        {std::string(kLongest - 3, 'x') + "\n1,2", 1, "Data exceeds max size of 10MB."},
        {"", 1, "The clipboard holds no text.\nCopy a table of genes first."},
    };
    for (const Case& c : cases) {
        host.asked.clear();
        host.clipboard = c.clip;
        EXPECT_EQ(p.ExtractDataFromClipboard(), c.result);
        EXPECT_EQ(p.nbrlines, c.result ? 0 : 2);
        EXPECT_EQ(messages(), c.message ? Strings{c.message} : Strings{});
        cut();  // nothing left to cut after a refused text
        EXPECT_EQ(p.widest, c.result ? 0 : 2);
    }
    load("a,b\n");
    host.asked.clear();
    EXPECT_EQ(p.ExtractDataFromFile("/nonexistent/x.csv"), 2);
    EXPECT_EQ(messages(), (Strings{"Could not open /nonexistent/x.csv for reading"}));
    EXPECT_EQ(p.nbrlines, 1);
    EXPECT_EQ(p.ExtractDataFromFile(nullptr), 1);  // the chooser cancelled
    EXPECT_EQ(p.nbrlines, 1);
    const std::string path = std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv";
    host.fileanswers.push_back(path);
    ASSERT_EQ(p.ExtractDataFromFile(nullptr), 0);
    EXPECT_EQ(p.nbrlines, 3052);
    // The same table pasted.
    std::ifstream in(path, std::ios::binary);
    host.clipboard.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_EQ(p.ExtractDataFromClipboard(), 0);
    cut();
    ASSERT_EQ(p.AutoGuess(), 1);
    EXPECT_EQ(p.nbrlines, 3052);
    EXPECT_EQ(bounds(), (std::vector<int>{3, 40, 1, 3051}));
}

// The large real table: loaded from its file, written and read back whole.
TEST_F(Import, BladderRoundTrip)
{
    const std::string path = std::string(KV_SOURCE_DIR) + "/../shared/data/bladder-batch.csv";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        GTEST_SKIP() << "no " << path;
    host.clipboard.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    EXPECT_EQ(p.ExtractDataFromClipboard(), 1);
    EXPECT_EQ(messages(), (Strings{"Data exceeds max size of 10MB."}));
    ASSERT_EQ(p.ExtractDataFromFile(path.c_str()), 0);
    cut();
    ASSERT_EQ(p.AutoGuess(), 1);
    EXPECT_EQ(bounds(), (std::vector<int>{3, 59, 1, 22283}));
    choose(1, 2, {0});
    ASSERT_EQ(p.nbrexperiments, 57);
    for (const ExperimentInfo& x : p.experiments)
        EXPECT_EQ(x.validcount, 22283);
    const std::string out = std::string(getenv("HOME")) + "/bladder.csv";
    std::ofstream(out, std::ios::binary) << output();
    ExtDatasetInterpreter r;
    ASSERT_EQ(r.FillFromPath(out.c_str(), 0), 0);
    ASSERT_EQ(r.PrepareAndFillValues(), 0);
    ASSERT_EQ(r.nbrgenes, 22283);
    int differ = 0;
    for (int g = 0; g < r.nbrgenes; ++g) {
        const LineInfo& l = p.lineinfo[size_t(g + 1)];
        differ += std::string(r.genes[size_t(g)].line->firstcell) != std::string(l.starts[0], l.ends[0]);
        for (int k = 0; k < 57; ++k)
            differ += r.genes[size_t(g)].readvalues[k] != strtof(std::string(l.starts[2 * (k + 2)], l.ends[2 * (k + 2)]).c_str(), nullptr);
    }
    EXPECT_EQ(differ, 0);
}

// --- the real tables as spreadsheets and other programs write them ---

// A data file's lines as their cells' texts (inside the quotes), at a look:
// the full-size tables are read and written without a string per cell.
using Spans = std::vector<std::vector<std::string_view>>;

Spans spansof(const std::string& text)
{
    Spans lines;
    const char* const end = text.data() + text.size();
    for (const char* p = text.data(); p < end;) {
        const char* le = std::find(p, end, '\n');
        if (le > p) {
            lines.emplace_back();
            for (const char* c = p; c;) {
                const csvcell cell = csvcellat(c, le);
                lines.back().emplace_back(cell.begin, size_t(cell.end - cell.begin));
                c = cell.next;
            }
        }
        p = le + (le < end);
    }
    return lines;
}

float floatof(std::string_view v)
{
    char b[64] = {};
    memcpy(b, v.data(), std::min(v.size(), sizeof b - 1));
    return strtof(b, nullptr);
}

// How a table is written: its separator, decimal mark, values x1000 with
// thousands groups ("-1,457.69"), quoted values, a gene short of its last
// cell, no name above the IDs (R's write.table); and the shapes R and pandas
// give a matrix: no description column, an empty name above the IDs
// (pandas' to_csv), a separator ending every line or the gene lines only,
// the last experiment all missing and written empty (R's na = ""), and a
// notes column after a full header (on the first gene line or not).
struct Writing {
    const char* what;
    char sep;
    bool decimalcomma = false;
    bool thousands = false;
    bool quotedvalues = false;
    int shortgene = -1;
    bool noidname = false;
    bool nodescription = false;
    bool emptyidname = false;
    enum { none, everyline, genelines } trailing = none;
    bool lastmissing = false;
    bool firstmissing = false;  // the first experiment all missing (R's na = "", pandas' NaN)
    enum { nonotes, firstnoted, firstbare } notes = nonotes;
    bool large = true;  // read at the bladder set's size too
    // Entrez-like gene IDs (distinct whole numbers), written bare but where
    // R quotes its row names; the header's name above them; descriptions of
    // numbers (Entrez IDs or decimals) under "Description".
    bool entrez = false;
    const char* idname = nullptr;
    enum { textdescriptions, entrezdescriptions, decimaldescriptions } descriptions = textdescriptions;
};

// The source's lines as w has them: its IDs, their header name and its
// descriptions; the new texts kept in `texts`.
Spans renamed(Spans lines, const Writing& w, std::deque<std::string>& texts)
{
    if (w.idname)
        lines[0][0] = w.idname;
    if (w.descriptions != Writing::textdescriptions)
        lines[0][1] = "Description";
    for (size_t i = 1; i < lines.size(); ++i) {
        // Distinct, in no order, as Entrez IDs are: 7919 and 1000003 are prime.
        const std::string entrez = std::to_string((i * 7919) % 1000003 + 1);
        if (w.entrez)
            lines[i][0] = texts.emplace_back(entrez);
        if (w.descriptions == Writing::entrezdescriptions)
            lines[i][1] = texts.emplace_back(entrez);
        else if (w.descriptions == Writing::decimaldescriptions)
            lines[i][1] = texts.emplace_back(std::to_string(i % 40) + ".5");
    }
    return lines;
}

// v as written: "-1.45769" x1000 is "-1457.69", the point moved three
// places, then "-1,457.69" with groups; the plain number into plain.
size_t writtenvalue(std::string_view v, const Writing& w, char* out, float& plain)
{
    char number[64];
    size_t n = 0;
    if (!w.thousands) {
        n = std::min(v.size(), sizeof number - 1);
        memcpy(number, v.data(), n);
    } else {
        const bool minus = !v.empty() && v[0] == '-';
        std::string_view digits = v.substr(minus);
        const size_t point = std::min(digits.find('.'), digits.size());
        char all[64];
        size_t d = 0;
        for (char c : digits)
            if (c != '.' && d < 40)
                all[d++] = c;
        while (d < point + 3)
            all[d++] = '0';
        size_t from = 0;
        while (from + 1 < point + 3 && all[from] == '0')
            ++from;
        if (minus)
            number[n++] = '-';
        for (size_t k = from; k < d; ++k) {
            if (k == point + 3)
                number[n++] = '.';
            number[n++] = all[k];
        }
    }
    number[n] = 0;
    plain = strtof(number, nullptr);
    size_t o = 0;
    if (w.quotedvalues)
        out[o++] = '"';
    const size_t whole = std::min(std::string_view(number, n).find('.'), n);
    for (size_t k = 0; k < n; ++k) {
        // A group mark before every third digit left of the point.
        if (w.thousands && k > size_t(number[0] == '-') && k < whole && (whole - k) % 3 == 0)
            out[o++] = ',';
        out[o++] = number[k] == '.' && w.decimalcomma ? ',' : number[k];
    }
    if (w.quotedvalues)
        out[o++] = '"';
    return o;
}

// The table as written, and the values it holds (NaN: missing), gene after gene.
std::string written(const Spans& lines, const Writing& w, std::vector<float>& values)
{
    std::string text;
    text.reserve(size_t(lines.size()) * lines[0].size() * 16);
    values.clear();
    char cell[160];
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t from = i == 0 && w.noidname ? 1 : 0;
        for (size_t k = from; k < lines[i].size(); ++k) {
            if (k == 1 && w.nodescription)
                continue;
            if (k > from && !(k == 2 && from == 1 && w.nodescription))
                text += w.sep;
            if (i == 0 && k == 0 && w.emptyidname)
                continue;
            if (i == 0 || k < 2) {
                if (k == 0 && w.entrez && !w.noidname) {
                    text.append(lines[i][k]);
                    continue;
                }
                text.append("\"").append(lines[i][k]).append("\"");
                continue;
            }
            if (int(i) - 1 == w.shortgene && k + 1 == lines[i].size()) {
                text.pop_back();
                values.push_back(NAN);
                break;
            }
            if ((w.lastmissing && k + 1 == lines[i].size()) || (w.firstmissing && k == 2)) {
                values.push_back(NAN);
                continue;
            }
            float plain = 0;
            text.append(cell, writtenvalue(lines[i][k], w, cell, plain));
            values.push_back(plain);
        }
        if (w.trailing == Writing::everyline || (w.trailing == Writing::genelines && i > 0))
            text += w.sep;
        if (i > 0 && w.notes != Writing::nonotes && (w.notes == Writing::firstnoted ? i % 4 : (i - 1) % 4) != 0)
            text.append(1, w.sep).append("\"seen twice, gene ").append(std::to_string(i)).append("\"");
        text += '\n';
    }
    return text;
}

// Every gene and experiment of the source in what an importer wrote, each
// value the text's; read line by line, cell by cell. Without a name above
// the IDs in the table, the output has none.
void expectwhole(const Spans& source, const std::vector<float>& values, const std::string& out, const char* who,
                 bool noidname = false)
{
    SCOPED_TRACE(who);
    int differ = 0;
    size_t i = 0, at = 0;
    const char* const end = out.data() + out.size();
    for (const char* p = out.data(); p < end; ++i) {
        const char* le = std::find(p, end, '\n');
        if (i >= source.size()) {
            ++differ;
            break;
        }
        size_t k = 0;
        for (const char* c = p; c; ++k) {
            const csvcell cell = csvcellat(c, le);
            const std::string_view text(cell.begin, size_t(cell.end - cell.begin));
            c = cell.next;
            // (The clipboard takes the bladder set's empty descriptions for a
            // column of numbers, which it leaves out, and writes its own.)
            if (k == 1)
                continue;
            if (k >= source[i].size() || i == 0 || k == 0) {
                differ += k >= source[i].size() || text != (i == 0 && k == 0 && noidname ? "" : source[i][k]);
                continue;
            }
            const float want = values[at++];
            differ += std::isnan(want) ? !text.empty() : text.empty() || floatof(text) != want;
        }
        differ += k != source[i].size();
        p = le + (le < end);
    }
    EXPECT_EQ(i, source.size());
    EXPECT_EQ(differ, 0);
}

std::string filetext(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sample and the bladder set written as spreadsheets and R write them, through
// the wizard's text side (Auto guess and the whole block) and the clipboard
// import: every gene, experiment and value kept.
TEST_F(Import, RealTablesKeepEveryGeneExperimentAndValue)
{
    const Writing writings[] = {
        {"';' and decimal commas, every text quoted", ';', true},
        {"tabs and decimal commas", '\t', true},
        {"tabs, thousands groups", '\t', false, true},
        {"commas, thousands groups in quoted values", ',', false, true, true},
        {"tabs, gene 2000 short of its last cell", '\t', false, false, false, 1999},
        {"R's write.table, tabs", '\t', false, false, false, -1, true},
        {"R's write.table, commas", ',', false, false, false, -1, true},
        {.what = "R's write.table of the matrix", .sep = ',', .noidname = true, .nodescription = true, .large = false},
        {.what = "pandas' to_csv of the matrix", .sep = ',', .nodescription = true, .emptyidname = true,
         .large = false},
        {.what = "R's write.table, a separator ending every line", .sep = ',', .noidname = true,
         .trailing = Writing::everyline, .large = false},
        {.what = "R's write.table, a separator ending the gene lines", .sep = ',', .noidname = true,
         .trailing = Writing::genelines},
        {.what = "R's write.table, the last experiment all missing", .sep = ',', .noidname = true,
         .lastmissing = true, .large = false},
        {.what = "R's write.table of the matrix, na = \"\", the last experiment all missing", .sep = ',',
         .noidname = true, .nodescription = true, .lastmissing = true, .large = false},
        {.what = "R's write.table of the matrix, na = \"\", the first experiment all missing", .sep = ',',
         .noidname = true, .nodescription = true, .firstmissing = true, .large = false},
        {.what = "pandas' to_csv of the matrix, the first experiment all missing", .sep = ',', .nodescription = true,
         .emptyidname = true, .firstmissing = true, .large = false},
        {.what = "a notes column, the first gene noted", .sep = ',', .notes = Writing::firstnoted, .large = false},
        {.what = "a notes column, the first gene without", .sep = '\t', .notes = Writing::firstbare, .large = false},
        {.what = "Entrez IDs under the header's own name", .sep = ',', .entrez = true},
        {.what = "pandas' to_csv of the matrix, an integer index named EntrezID", .sep = ',', .nodescription = true,
         .large = false, .entrez = true, .idname = "EntrezID"},
        {.what = "pandas' to_csv of the matrix, an unnamed integer index", .sep = ',', .nodescription = true,
         .emptyidname = true, .large = false, .entrez = true},
        {.what = "R's write.table of the matrix, Entrez IDs as row names", .sep = '\t', .noidname = true,
         .nodescription = true, .large = false, .entrez = true},
        {.what = "R's write.table, Entrez IDs as row names", .sep = ',', .noidname = true, .large = false,
         .entrez = true},
        {.what = "Entrez IDs under \"Description\"", .sep = ',', .large = false,
         .descriptions = Writing::entrezdescriptions},
        {.what = "numbers under \"Description\", Entrez IDs as R's row names", .sep = '\t', .noidname = true,
         .large = false, .entrez = true, .descriptions = Writing::decimaldescriptions},
    };
    const std::string bladder = std::string(KV_SOURCE_DIR) + "/../shared/data/bladder-batch.csv";
    for (const std::string& source : {std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv", bladder}) {
        const std::string text = filetext(source);
        // The bladder set lies outside the source tree; the sample is ours.
        if (text.empty() && source == bladder)
            GTEST_SKIP() << source << " is not here";
        if (text.empty()) {
            ADD_FAILURE() << "no " << source;
            continue;
        }
        const Spans sourcelines = spansof(text);
        const bool large = source == bladder;
        for (const Writing& w : writings) {
            if (large && !w.large)
                continue;
            std::deque<std::string> texts;
            const Spans lines = renamed(sourcelines, w, texts);
            // Both block choices where the block's edges or the header's cells are at stake.
            std::vector<bool> choices{true};
            if (w.sep == ';' || w.shortgene >= 0 || w.noidname || w.nodescription || w.notes)
                choices.push_back(false);
            SCOPED_TRACE(source + ": " + w.what);
            std::vector<float> values;
            const std::string table = written(lines, w, values);
            // An experiment without any value is no experiment to the importers, which name it.
            Spans expected = lines;
            std::vector<float> kept = values;
            if (w.lastmissing || w.firstmissing) {
                for (auto& l : expected)
                    l.erase(w.firstmissing ? l.begin() + 2 : l.end() - 1);
                kept.erase(std::remove_if(kept.begin(), kept.end(), [](float v) { return std::isnan(v); }), kept.end());
            }
            const bool noname = w.noidname || w.emptyidname;
            for (const bool autoguess : choices) {
                load(table);
                p.ExtractCellsInfo(w.sep, '"');
                if (autoguess) {
                    ASSERT_EQ(p.AutoGuess(), 1);
                } else {
                    p.firstcol = w.nodescription ? 2 : 3, p.lastcol = p.widest;
                    p.firstline = 1, p.lastline = p.nbrlines - 1;
                }
                choose(1, w.nodescription ? -2 : 2, {0});
                // Auto guess names the columns it leaves out at the block's edges.
                std::string told;
                const std::string edge = "*** Warning : 1 column at the edge of the block was left out, a quarter or "
                                         "fewer of its cells being numbers: ";
                // R's matrix with na = "": which reading of the header was taken, before anything is written.
                if (w.lastmissing && w.nodescription)
                    told = "The lines below the header end with a cell blank in every line, one cell more than the "
                           "header: as R and pandas read such a table, the header was taken as one cell short, and "
                           "its last name, \"" + std::string(lines[0].back()) + "\", was given to that blank column, "
                           "which holds no value. Were the blank cell a separator ending each line, end the header "
                           "with a separator too.\n";
                if (autoguess && (w.lastmissing || w.firstmissing))
                    told += edge + std::string(w.firstmissing ? lines[0][2] : lines[0].back()) + ".\n";
                // (Auto guess's run starts at the first noted line: a bare first gene is left out, and told.)
                Spans block = expected;
                std::vector<float> blockvalues = kept;
                if (autoguess && w.notes == Writing::firstbare) {
                    told = "*** Warning : 1 line below the header is not in the block of numbers and was left out "
                           "(line 2).\n";
                    block.erase(block.begin() + 1);
                    blockvalues.erase(blockvalues.begin(), blockvalues.begin() + std::ptrdiff_t(lines[0].size() - 2));
                }
                if (autoguess && w.notes)
                    told += edge + "column " + std::to_string(lines[0].size() + 1) + ".\n";
                EXPECT_EQ(p.ValueWarnings(), told);
                host.log.clear();
                expectwhole(block, blockvalues, output(), autoguess ? "Auto guess" : "the whole block", noname);
                EXPECT_EQ(host.log.find(csvshortheadernote()) != std::string::npos, w.noidname) << host.log;
                EXPECT_EQ(host.log.find("one cell more than it"), std::string::npos) << host.log;
            }
            // The clipboard takes at most 9 MB: not the bladder set. (Its
            // reading of a column of numbers named "Description" is its own.)
            if (w.sep != ';' && !large && w.descriptions == Writing::textdescriptions) {
                host.log.clear();
                BHOpenFile clipboard(table.c_str(), nullptr);
                ASSERT_EQ(clipboard.failed, 0);
                expectwhole(expected, kept, clipboard.output->getText(), "the clipboard", noname);
                EXPECT_EQ(host.log.find(csvshortheadernote()) != std::string::npos, w.noidname) << host.log;
                EXPECT_EQ(host.log.find("one cell more than it"), std::string::npos) << host.log;
            }
            EXPECT_TRUE(messages().empty()) << messages()[0];
        }
    }
}

// The sample, tab-separated, with gene 1,500 written as its ID and
// description alone (no values, no trailing separators): a gene without
// values inside the block, kept with its values missing by Auto guess, the
// whole block and the clipboard; the other genes and values whole.
TEST_F(Import, AGeneLineWithoutValuesStaysInTheBlock)
{
    const std::string text = filetext(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv");
    ASSERT_FALSE(text.empty());
    const Spans lines = spansof(text);
    constexpr size_t kEmpty = 1500;
    std::string table;
    std::vector<float> values;
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t cells = i == kEmpty ? 2 : lines[i].size();
        for (size_t k = 0; k < cells; ++k)
            table.append(k ? "\t" : "").append(lines[i][k]);
        for (size_t k = 2; i > 0 && k < lines[i].size(); ++k)
            values.push_back(i == kEmpty ? NAN : floatof(lines[i][k]));
        table += '\n';
    }
    for (const bool autoguess : {true, false}) {
        load(table);
        cut();
        if (autoguess) {
            ASSERT_EQ(p.AutoGuess(), 1);
            EXPECT_EQ(bounds(), (std::vector<int>{3, 40, 1, 3051}));
        } else {
            p.firstcol = 3, p.lastcol = p.widest, p.firstline = 1, p.lastline = p.nbrlines - 1;
        }
        choose(1, 2, {0});
        EXPECT_EQ(p.ValueWarnings(), "");
        expectwhole(lines, values, output(), autoguess ? "Auto guess" : "the whole block");
    }
    BHOpenFile clipboard(table.c_str(), nullptr);
    ASSERT_EQ(clipboard.failed, 0);
    expectwhole(lines, values, clipboard.output->getText(), "the clipboard");
}

// A first column of numbers is the gene column where it holds distinct whole
// numbers (or texts) named as IDs are, or none, or beside values that are
// not whole; an experiment where a cell is a decimal, a missing mark or a
// number seen twice; asked where the values are whole numbers too. A second
// column of numbers the header calls "Description" is the descriptions.
TEST_F(Import, AutoGuessTellsNumericIDsFromValues)
{
    const struct {
        const char* what;
        const char* text;
        int firstcol;
        int answer = -1;  // to the question, -1: none asked
    } cases[] = {
        {"Entrez IDs under ID", "ID,A,B\n7157,3,4\n672,5,6\n1956,7,8\n", 2},
        {"IDs under an empty cell", ",A,B\n7157,3,4\n672,5,6\n1956,7,8\n", 2},
        {"IDs under a short header", "A,B\n7157,3,4\n672,5,6\n1956,7,8\n", 2},
        {"IDs and texts under ID_REF", "ID_REF\tA\tB\n7157\t3\t4\nAFFX-1\t5\t6\n1956\t7\t8\n", 2},
        {"IDs without a header beside decimals", "7157,3.5,4.1\n672,5.2,6.7\n1956,7.0,8.3\n", 2},
        {"IDs under a sample's name beside decimals", "S0,A,B\n7157,3.5,4.1\n672,5.2,6.7\n1956,7.0,8.3\n", 2},
        {"counts: the user says IDs", "S0,A,B\n7157,3,4\n672,5,6\n1956,7,8\n", 2, 0},
        {"counts: the user says an experiment", "S0,A,B\n7157,3,4\n672,5,6\n1956,7,8\n", 1, 1},
        {"a number seen twice", "ID,A,B\n7157,3.5,4.1\n672,5.2,6.7\n7157,7.0,8.3\n", 1},
        {"a decimal", "ID,A,B\n7157,3.5,4.1\n672.5,5.2,6.7\n1956,7.0,8.3\n", 1},
        {"a missing mark", "ID,A,B\n7157,3.5,4.1\nNA,5.2,6.7\n1956,7.0,8.3\n", 1},
        {"Entrez IDs under description", "ID,description,A,B\ng1,7157,3,4\ng2,672,5,6\ng3,1956,7,8\n", 3},
        {"decimals under Description, short", "Description,A,B\n7157,12.5,3,4\n672,1.5,5,6\n1956,2.5,7,8\n",
         3},
        {"a second column of numbers named otherwise", "ID,Count,A,B\ng1,7157,3,4\ng2,672,5,6\ng3,1956,7,8\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.text);
        cut();
        host.asked.clear();
        host.menuanswers.clear();
        if (c.answer >= 0)
            host.menuanswers.push_back(c.answer);
        ASSERT_EQ(p.AutoGuess(), 1);
        EXPECT_EQ(p.firstcol, c.firstcol);
        EXPECT_EQ(p.lastcol, p.widest);
        const auto menu = [](const auto& a) { return a.kind == "menu"; };
        EXPECT_EQ(std::any_of(host.asked.begin(), host.asked.end(), menu), c.answer >= 0);
    }
    // IDs and descriptions chosen as neither are named as what Auto guess took them for.
    load("ID,Description,A,B\n7157,12.5,3,4\n672,1.5,5,6\n1956,2.5,7,8\n");
    cut();
    ASSERT_EQ(p.AutoGuess(), 1);
    choose(-2, -2, {0});
    EXPECT_EQ(p.ValueWarnings(), "*** Warning : 2 columns that Auto guess took for the gene IDs and the descriptions "
                                 "were left out: ID, Description.\n");
}

// Lines short of the run's cells that are no gene end the block: a note of
// one cell, a line of texts where the block holds numbers, a line of texts
// over a second table's header; a gene's ID and a missing value do not.
TEST_F(Import, AShortLineOfTextsEndsTheBlock)
{
    const struct {
        const char* text;
        std::vector<int> block;
    } cases[] = {
        {"ID\tD\tA\tB\tC\ng1\tx\t1\t2\t3\ng2\ty\t4\t5\t6\ng3\nnote\ng4\tz\t7\t8\t9\n", {3, 5, 1, 2}},
        {"ID\tD\tA\tB\tC\ng1\tx\t1\t2\t3\ng2\ty\t4\t5\t6\ng3\tz\t7\t8\t9\nsee\tbelow\tthe\n"
         "h1\tz\t7\t8\t9\n",
         {3, 5, 1, 3}},
        {"ID\tD\tA\tB\tC\ng1\tx\t1\t2\t3\ng2\tNA\ng3\tz\t7\t8\t9\ng4\tw\t1\t2\t3\n", {3, 5, 1, 4}},
        {"ID\tD\tA\tB\tC\ng1\tx\t1\t2\t3\ng2\ty\t4\t5\t6\ng3\tz\t7\t8\t9\nTable 2\tcontrols\nID\tD\tA\tB\tC\n"
         "h1\tp\t1\t2\t3\n",
         {3, 5, 1, 3}},
    };
    for (const auto& c : cases) {
        load(c.text);
        cut();
        ASSERT_EQ(p.AutoGuess(), 1) << c.text;
        EXPECT_EQ(bounds(), c.block) << c.text;
    }
}

// The clipboard passes over the lines above a table's header as Auto guess
// does: comment lines, notes, a GEO series matrix's lines; and tells them,
// but comments. Where no note or comment parts the table from the lines
// above, nothing is passed over.
TEST_F(Import, TheClipboardPassesOverTheLinesAboveTheHeader)
{
    const char kTable[] = "ID,D,A,B\ng1,x,1,2\ng2,y,3,4\ng3,z,5,6\n";
    const std::string kOut = "\"ID\",\"D\",\"A\",\"B\"\n\"g1\",\"x\",1,2\n\"g2\",\"y\",3,4\n\"g3\",\"z\",5,6";
    const struct {
        const char* what;
        std::string text;
        std::string output;
        std::string told;
    } cases[] = {
        {"comment lines", std::string("; exported\n;, from, the lab, sheet\n") + kTable, kOut, ""},
        {"notes", std::string("Leukaemia data\nlog2 values, RMA\n\n") + kTable, kOut,
         "*** Warning : 2 lines above the header of the table were left out (the first begins \"Leukaemia "
         "data\").\n"},
        {"a note over R's short header", "values\nA,B\ng1,1,2\ng2,3,4\ng3,5,6\n",
         "\"\",Description,\"A\",\"B\"\n\"g1\",Description1,1,2\n\"g2\",Description2,3,4\n\"g3\",Description3,5,6",
         "*** Warning : 1 line above the header of the table was left out (the first begins \"values\").\n"},
        {"a byte-order mark before a comment and a note", "\xEF\xBB\xBF; c\nvalues\n" + std::string(kTable), kOut,
         "*** Warning : 1 line above the header of the table was left out (the first begins \"values\").\n"},
        {"a byte-order mark before a note", "\xEF\xBB\xBFvalues\n" + std::string(kTable), kOut,
         "*** Warning : 1 line above the header of the table was left out (the first begins \"values\").\n"},
        {"a long gene line splits the table", "ID,D,A,B\ng1,x,1,2\ng2,y,3,4,5\ng3,z,5,6\ng4,w,7,8\ng5,v,9,9\n",
         "\"ID\",\"D\",\"A\",\"B\"\n\"g1\",\"x\",1,2\n\"g2\",\"y\",3,4\n\"g3\",\"z\",5,6\n\"g4\",\"w\",7,8\n"
         "\"g5\",\"v\",9,9",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.log.clear();
        BHOpenFile clipboard(c.text.c_str(), nullptr);
        ASSERT_EQ(clipboard.failed, 0);
        EXPECT_EQ(clipboard.output->getText(), c.output);
        EXPECT_NE(host.log.find(c.told.empty() ? "" : c.told), std::string::npos) << host.log;
        EXPECT_EQ(host.log.find(" above the header") == std::string::npos, c.told.empty()) << host.log;
    }
    // The sample, tab-separated as a spreadsheet copies it, under a comment and two notes.
    const std::string text = filetext(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv");
    ASSERT_FALSE(text.empty());
    const Spans lines = spansof(text);
    const Writing tabs{"tabs", '\t'};
    std::vector<float> values;
    const std::string table = "; from the lab sheet\nGolub et al. 1999\tleukaemia\n\nlog2 values\n" +
                              written(lines, tabs, values);
    host.log.clear();
    BHOpenFile clipboard(table.c_str(), nullptr);
    ASSERT_EQ(clipboard.failed, 0);
    expectwhole(lines, values, clipboard.output->getText(), "the clipboard");
    EXPECT_NE(host.log.find("*** Warning : 2 lines above the header of the table were left out (the first begins "
                            "\"Golub et al. 1999\").\n"),
              std::string::npos)
        << host.log;
}

// The sample with two failed arrays at its edges, ALL|S01 and AML|S38 80 %
// missing, and its first gene 30 of 38 missing: Auto guess trims them as the
// block's edges, and names each at step 8 and in the log.
TEST_F(Import, TheSampleWithFailedEdgeArraysNamesWhatAutoGuessLeavesOut)
{
    const std::string text = filetext(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv");
    ASSERT_FALSE(text.empty());
    const Spans lines = spansof(text);
    const size_t last = lines[0].size() - 1;
    std::string table;
    for (size_t i = 0; i < lines.size(); ++i) {
        for (size_t k = 0; k < lines[i].size(); ++k) {
            if (k)
                table += ',';
            if (i == 0 || k < 2) {
                table.append("\"").append(lines[i][k]).append("\"");
                continue;
            }
            const size_t gene = i - 1;
            const bool missing = (gene == 0 && k < 32) || ((k == 2 || k == last) && gene % 5 != 0);
            table.append(missing ? std::string_view("NA") : lines[i][k]);
        }
        table += '\n';
    }
    load(table);
    cut();
    ASSERT_EQ(p.AutoGuess(), 1);
    EXPECT_EQ(bounds(), (std::vector<int>{4, 39, 2, 3051}));
    choose(1, 2, {0});
    const std::string told = "*** Warning : 2 columns at the edges of the block were left out, a quarter or fewer of "
                             "their cells being numbers: ALL|S01, AML|S38.\n*** Warning : 1 line at the edge of the "
                             "block was left out, a quarter or fewer of its cells being numbers (line 2).\n";
    EXPECT_EQ(p.ValueWarnings(), told);  // step 8
    host.log.clear();
    const std::string out = output();
    EXPECT_NE(host.log.find(told), std::string::npos) << host.log;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3051);
}

// A GEO series matrix made from the sample: metadata lines with a cell per
// sample, the one-cell line that opens the table, its ID_REF header, the
// data lines and the line that ends it. Auto guess takes the data lines
// alone, and ID_REF can be the header; numeric IDs (a platform of Entrez
// IDs) stay the gene column.
TEST_F(Import, AGeoSeriesMatrixGivesItsDataLinesAndItsHeader)
{
    const std::string text = filetext(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv");
    ASSERT_FALSE(text.empty());
    const Spans sourcelines = spansof(text);
    for (const bool entrez : {false, true}) {
        SCOPED_TRACE(entrez ? "numeric ID_REF" : "probe set IDs");
        std::deque<std::string> texts;
        const Spans lines = renamed(sourcelines, Writing{.what = "GEO", .sep = '\t', .entrez = entrez}, texts);
        const size_t samples = lines[0].size() - 2;
        std::vector<std::string> accessions;
        for (size_t k = 0; k < samples; ++k)
            accessions.push_back("GSM" + std::to_string(100001 + k));
        std::string matrix = "!Series_title\t\"Leukaemia: ALL and AML\"\n!Series_geo_accession\t\"GSE99999\"\n"
                             "!Series_status\t\"Public on Jan 01 2000\"\n\n";
        const auto sampleline = [&](const char* key, const auto& cell) {
            matrix += key;
            for (size_t k = 0; k < samples; ++k)
                matrix.append("\t\"").append(cell(k)).append("\"");
            matrix += '\n';
        };
        sampleline("!Sample_title", [&](size_t k) { return std::string(lines[0][k + 2]); });
        sampleline("!Sample_geo_accession", [&](size_t k) { return accessions[k]; });
        sampleline("!Sample_status", [](size_t) { return std::string("Public on Jan 01 2000"); });
        sampleline("!Sample_channel_count", [](size_t) { return std::string("1"); });
        sampleline("!Sample_source_name_ch1", [](size_t) { return std::string("bone marrow"); });
        sampleline("!Sample_taxid_ch1", [](size_t) { return std::string("9606"); });
        sampleline("!Sample_characteristics_ch1", [&](size_t k) {
            return "class: " + std::string(lines[0][k + 2].substr(0, 3));
        });
        sampleline("!Sample_data_row_count", [&](size_t) { return std::to_string(lines.size() - 1); });
        matrix += "!series_matrix_table_begin\n";
        sampleline("\"ID_REF\"", [&](size_t k) { return accessions[k]; });
        std::vector<float> values;
        for (size_t i = 1; i < lines.size(); ++i) {
            // A platform of numeric IDs writes them bare.
            if (entrez)
                matrix.append(lines[i][0]);
            else
                matrix.append("\"").append(lines[i][0]).append("\"");
            for (size_t k = 2; k < lines[i].size(); ++k) {
                matrix.append("\t").append(lines[i][k]);
                values.push_back(floatof(lines[i][k]));
            }
            matrix += '\n';
        }
        matrix += "!series_matrix_table_end\n";

        load(matrix);
        ASSERT_EQ(p.columndelimiter, '\t');
        cut();
        ASSERT_EQ(p.AutoGuess(), 1);
        const int header = 12, lastgene = header + int(lines.size()) - 1;
        EXPECT_EQ(bounds(), (std::vector<int>{2, int(samples) + 1, header + 1, lastgene}));
        p.lineinfo[size_t(header)].header = 1;
        p.CheckHeaders(1);
        EXPECT_TRUE(messages().empty()) << messages()[0];
        choose(1, -2, {header});
        EXPECT_EQ(p.CountValidExperiments(), int(samples));
        // Every line named by its number in the file, the empty line after the
        // !Series_ lines counted.
        const auto fileline = [&matrix](const char* begins) {
            const size_t at = matrix.find(std::string("\n") + begins);
            return std::to_string(std::count(matrix.begin(), matrix.begin() + std::ptrdiff_t(at) + 1, '\n') + 1);
        };
        EXPECT_EQ(p.ValueWarnings(), "*** Warning : 1 line below the header is not in the block of numbers and was "
                                     "left out (line " + fileline("!series_matrix_table_end") + ").\n");
        // Every value under its sample's accession, the IDs the sample's.
        std::vector<std::string_view> head{"ID_REF", "Description"};
        head.insert(head.end(), accessions.begin(), accessions.end());
        Spans expected = lines;
        expected[0] = head;
        expectwhole(expected, values, output(), "a GEO series matrix");
        EXPECT_EQ(values.size(), size_t(3051 * 38));
        // The clipboard takes the same header and lines; the line that ends the
        // table ends it, no gene.
        host.log.clear();
        BHOpenFile clipboard(matrix.c_str(), nullptr);
        ASSERT_EQ(clipboard.failed, 0);
        const std::string pasted = clipboard.output->getText();
        EXPECT_EQ(pasted.find("!series_matrix_table_end"), std::string::npos);
        expectwhole(expected, values, pasted, "the clipboard");
        EXPECT_NE(host.log.find("*** Warning : 12 lines above the header of the table were left out (the first begins "
                                "\"!Series_title\").\n"),
                  std::string::npos)
            << host.log;

        // A header row higher up: the lines below it and the ID_REF line that
        // Auto guess trimmed, each by its line in the file, at step 8 and in the log.
        p.ResetHeaders();
        choose(1, -2, {header - 3});
        const std::string told = "*** Warning : 3 lines below the header are not in the block of numbers and were "
                                 "left out (lines " + fileline("!Sample_data_row_count") + "-" +
                                 fileline("!series_matrix_table_begin") + ", " + fileline("!series_matrix_table_end") +
                                 ").\n*** Warning : 1 line at the edge of the block was left out, a quarter or fewer "
                                 "of its cells being numbers (line " + fileline("\"ID_REF\"") + ").\n";
        EXPECT_EQ(p.ValueWarnings(), told);
        host.log.clear();
        output();
        EXPECT_NE(host.log.find(told), std::string::npos) << host.log;
        EXPECT_EQ(p.FileLine(header), std::stoi(fileline("\"ID_REF\"")));
    }
}

} // namespace
