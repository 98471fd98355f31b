/*
 * Feeds table text to BHOpenFile, which converts it to comma-separated lines while it is being
 * constructed, and checks what comes out. The results are read from the object, from the log and
 * questions of a scripted host, and in one test from the file written. Many cases go through
 * convert(), which builds the object, copies its results out and destroys it; tests that need the
 * object itself build it directly.
 */
#include "model/data/normaliser.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {
// Runs one conversion under its own host, so the messages do not reach the caller's host by
// themselves; the log is copied over when host is given. Returns the converted text, or "" when
// there is none.
std::string convert(const std::string& in, ScopedTestHost* host = nullptr, unsigned char* failed = nullptr)
{
    ScopedTestHost local;
    BHOpenFile f(in.c_str(), nullptr);
    if (failed)
        *failed = f.failed;
    if (host)
        host->log = local.log;
    return f.output && f.output->getText() ? f.output->getText() : "";
}
} // namespace

TEST(PastedTable, Conversions)
{
    const struct {
        const char* what;
        // Numbers lose their grouping and get a decimal point, so 1 234,5 becomes 1234.5; the
        // short row g1,x,1 gets an empty last cell, and the last line ends without a line break.
        std::string in, out;
    } cases[] = {
        {"CR LF line ends, blank lines vanish", "id,desc,a,b\r\n\r\ng1,one,1.5,2\r\ng2,two,3,4\r\n",
         "\"id\",\"desc\",\"a\",\"b\"\n\"g1\",\"one\",1.5,2\n\"g2\",\"two\",3,4"},
        {"tabs with a decimal comma and blank thousands", "id\tdesc\tx\ty\ng1\td\t1 234,5\t2\ng2\te\t0,5\t1\n",
         "\"id\",\"desc\",\"x\",\"y\"\n\"g1\",\"d\",1234.5,2\n\"g2\",\"e\",0.5,1"},
        {"numeric second column gets descriptions", "id,a,b\ng1,1,2\ng2,3,4\n",
         "\"id\",Description,\"a\",\"b\"\n\"g1\",Description1,1,2\n\"g2\",Description2,3,4"},
        {"apostrophe thousands with a decimal point", "id,d,v\ng1,x,2'000.5\n", "\"id\",\"d\",\"v\"\n\"g1\",\"x\",2000.5"},
        {"annotation column dropped", "id,d,sym,a\ng1,x,ABC,1\ng2,y,DEF,2\ng3,z,GHI,3\ng4,w,JKL,4\n",
         "\"id\",\"d\",\"a\"\n\"g1\",\"x\",1\n\"g2\",\"y\",2\n\"g3\",\"z\",3\n\"g4\",\"w\",4"},
        {"quoted names keep their quotes; inner quotes doubled", "\"a,b\",d,v\n\"g,1\",say \"hi\",3\n",
         "\"a,b\",\"d\",\"v\"\n\"g,1\",\"say \"\"hi\"\"\",3"},
        {"missing cells", "id,d,a,b\ng1,x,1\ng2,y,,2\n", "\"id\",\"d\",\"a\",\"b\"\n\"g1\",\"x\",1,\n\"g2\",\"y\",,2"},
        {"a quoted line break is a blank", "id,d,a,b\n\"g\r\n1\",\"two\nlines\",1,2\ng2,y,3,4\n",
         "\"id\",\"d\",\"a\",\"b\"\n\"g 1\",\"two lines\",1,2\n\"g2\",\"y\",3,4"},
        {"a tab and a doubled quote inside quoted cells", "id,d,a,b\n\"g\t1\",\"say \"\"hi\"\", ok\",1,2\ng2,y,3,4\n",
         "\"id\",\"d\",\"a\",\"b\"\n\"g\t1\",\"say \"\"hi\"\", ok\",1,2\n\"g2\",\"y\",3,4"},
        {"a column of quoted numbers is kept", "id,d,a,b\ng1,x,\"1,234.5\",\"2\"\ng2,y,\"3\",\"4\"\n",
         "\"id\",\"d\",\"a\",\"b\"\n\"g1\",\"x\",\"1234.5\",\"2\"\n\"g2\",\"y\",\"3\",\"4\""},
        {"a line whose quote is never closed is left out", "id,d,a,b\ng1,\"open,1,2\ng2,y,3,4\n",
         "\"id\",\"d\",\"a\",\"b\"\n\"g2\",\"y\",3,4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convert(c.in), c.out) << c.what;
}

TEST(PastedTable, DecimalSeparatorGuess)
{
    // A 0 means the cell does not settle the mark. In 1.234,5 the later mark is the decimal one,
    // 1,2345 has too many digits after the comma for a group, 1,234,567 repeats the comma and so
    // leaves the point, and 1,234 reads both ways.
    const struct {
        const char* cell;
        char decided;
    } cases[] = {
        {"1.234,5", ','}, {"1,5", ','}, {"0.25", '.'}, {"1,234", 0},  {"1.234", 0},
        {"1,2345", ','},  {"1,234,567", '.'}, {"1.234.567", ','}, {"12", 0}, {"\"1,5\"", 0},
        // Three decimals where no grouping can stand: a leading zero, a long first group.
        {"0,125", ','}, {"-0,500", ','}, {"00,123", ','}, {"1234,567", ','}, {"0.125", '.'}, {" 1,250 ", 0},
    };
    BHOpenFile f(nullptr, nullptr);
    for (const auto& c : cases)
        EXPECT_EQ(f.IsDecimalSeparatorGuessPossible(c.cell), c.decided) << c.cell;
    ScopedTestHost host;
    convert("id\td\ta\tb\ng1\tx\t1.234,5\t2,5\n", &host);
    EXPECT_NE(host.log.find("Decimal separator ,\n"), std::string::npos) << host.log;
    convert("id,d,a\ng1,x,1\n", &host);
    EXPECT_NE(host.log.find("Unable to guess decimal separator assuming '.'\n"), std::string::npos);
}

TEST(PastedTable, SeparatorAndColumnFlags)
{
    ScopedTestHost host;
    // 4 of 5 lines with tabs is not enough for tab separation.
    unsigned char failed = 9;
    // failed starts at 9, so reading 0 shows that convert() stored a result and that the mixed
    // separators do not count as a failure.
    convert("a\tb\tc\td\na\tb\tc\td\na\tb\tc\td\na\tb\tc\td\nx,y,1,2\n", &host, &failed);
    EXPECT_EQ(failed, 0);
    const char* table = "id,d,a,sym,b,c\ng1,x,1,A,2,3\ng2,y,2,B,3,4\ng3,z,3,C,4,5\ng4,w,4,D,5,6\ng5,v,5,E,6,7\n";
    convert(table, &host);
    EXPECT_EQ(host.log.find("1011"), std::string::npos) << "the flags are not logged: " << host.log;
    // The column left out is named with why.
    EXPECT_NE(host.log.find("*** Warning : 1 column was left out, fewer than a quarter of its cells being numbers: "
                            "sym.\n"),
              std::string::npos)
        << host.log;
    ScopedTestHost quiet;
    // Built directly because convert() destroys its object before columnok could be read.
    BHOpenFile f(table, nullptr);
    ASSERT_NE(f.columnok, nullptr);
    // Columns 2 to 5 are a, sym, b and c; sym has no number in its five cells, so its flag is 0
    // and the digits read 1011.
    EXPECT_EQ(std::string({char('0' + f.columnok[2]), char('0' + f.columnok[3]), char('0' + f.columnok[4]),
                           char('0' + f.columnok[5])}),
              "1011")
        << "numeric columns only";
}

TEST(PastedTable, Failures)
{
    unsigned char failed = 0;
    EXPECT_EQ(convert("", nullptr, &failed), "");
    EXPECT_EQ(failed, 0);  // nothing to do is not a failure
    convert("no line end at all", nullptr, &failed);
    EXPECT_NE(failed, 0);
    convert("header only\n", nullptr, &failed);
    EXPECT_NE(failed, 0);
    // Blank lines are dropped, so line ends alone leave no table.
    convert("\n\r\n", nullptr, &failed);
    EXPECT_NE(failed, 0);
}

TEST(PastedTable, WritesTheFileOrLeavesTheOldOne)
{
    ScopedTestHost host;
    // mkdtemp writes the chosen name over the Xs, so it needs this writable string; dir points
    // into it.
    std::string made = (std::filesystem::temp_directory_path() / "kvnormXXXXXX").string();
    ASSERT_TRUE(mkdtemp(made.data()));
    const char* dir = made.c_str();
    const std::string path = std::string(dir) + "/TmpClipb.csv";
    {
        BHOpenFile f("id,d,a\ng1,x,1\n", path.c_str());
        EXPECT_EQ(f.failed, 0);
    }
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "\"id\",\"d\",\"a\"\n\"g1\",\"x\",1");
    {
        // The fresh folder has no subfolder of this name, so the file can't be opened for writing.
        const std::string bad = std::string(dir) + "/missing/x.csv";
        BHOpenFile f("id,d,a\ng1,x,1\n", bad.c_str());
        EXPECT_NE(f.failed, 0);
        EXPECT_EQ(host.asked.back().text, "Can't open " + bad + " for writing.");
    }
    // rmdir removes an empty folder and fails otherwise, so the file goes first.
    unlink(path.c_str());
    rmdir(dir);
}

// Grouping shown by one cell never decides the mark for cells that read
// both ways: the table is asked about, and the answer holds.
TEST(PastedTable, AGroupedCellAmongCellsThatReadBothWaysIsAsked)
{
    // With answer 1 the mark in the cells is decimal: 2,800 becomes 2.800, and 1,250,000 with its
    // two marks is no number and becomes NA. With answer 0 the mark groups digits, giving 2800 and
    // 1250000.
    const struct {
        const char* what;
        std::string in;
        int answer;  // 0 the first cell's own mark, 1 the other
        std::string out;
    } cases[] = {
        {"one cell grouped with points, a point", "id\td\ta\tb\ng1\tx\t2.800\t13.942\ng2\ty\t1.250.000\t3.500\n", 1,
         "\"id\",\"d\",\"a\",\"b\"\n\"g1\",\"x\",2.800,13.942\n\"g2\",\"y\",NA,3.500"},
        {"one cell grouped with commas, a comma", "id\td\ta\tb\ng1\tx\t2,800\t13,942\ng2\ty\t1,250,000\t3,500\n", 1,
         "\"id\",\"d\",\"a\",\"b\"\n\"g1\",\"x\",2.800,13.942\n\"g2\",\"y\",NA,3.500"},
        {"one cell grouped with commas, grouping as shown", "id\td\ta\tb\ng1\tx\t2,800\t13,942\ng2\ty\t1,250,000\t3,500\n",
         0, "\"id\",\"d\",\"a\",\"b\"\n\"g1\",\"x\",2800,13942\n\"g2\",\"y\",1250000,3500"},
    };
    for (const auto& c : cases) {
        ScopedTestHost host;
        // The question comes up while BHOpenFile is constructed, so the answer must be waiting; an
        // emptied list then shows that it was asked.
        host.menuanswers = {c.answer};
        BHOpenFile f(c.in.c_str(), nullptr);
        EXPECT_TRUE(host.menuanswers.empty()) << c.what << ": not asked";
        EXPECT_EQ(f.output && f.output->getText() ? f.output->getText() : "", c.out) << c.what;
    }
}
