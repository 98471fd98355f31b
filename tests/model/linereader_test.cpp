// The line reader hands out every line whole, whatever its length and line
// end, across the reads that fill its buffer.
#include "model/data/linereader.h"
#include "support/textfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> readall(const std::string& text)
{
    std::unique_ptr<FILE, int (*)(FILE*)> f(kvtest::scratchstream(), fclose);
    fwrite(text.data(), 1, text.size(), f.get());
    rewind(f.get());
    linereader lines(f.get());
    std::vector<std::string> out;
    for (std::string_view line; lines.next(line);)
        out.emplace_back(line);
    return out;
}

TEST(LineReader, LinesLongerThanItsReadsComeWhole)
{
    // Short lines, then lines far longer than the first read and a file
    // several times the largest one; the line ends vary.
    std::vector<std::string> expected;
    std::string text = "\xEF\xBB\xBF";
    const char* ends[] = {"\n", "\r\n", "\r", "\n\r"};
    for (int i = 0; i < 4000; ++i) {
        const size_t length = i % 997 == 5 ? 500000 + size_t(i) * 131 : size_t(i % 53);
        std::string line(length, char('a' + i % 26));
        if (!line.empty())
            line[0] = char('A' + i % 26);  // no comment, no empty line
        else
            line = "x";
        expected.push_back(line);
        text += line + ends[i % 4];
    }
    ASSERT_GT(text.size(), size_t(3) << 20);
    EXPECT_EQ(readall(text), expected);
    // The last line needs no line end.
    ASSERT_EQ(text.substr(text.size() - 2), "\n\r");
    text.resize(text.size() - 2);
    EXPECT_EQ(readall(text), expected);
}

TEST(LineReader, ShortFilesAndPipesAroundItsFirstRead)
{
    // The first read is sized by the file: lines that end just before, at
    // and after it, and a pipe, whose size is not known in advance.
    for (const size_t length : {size_t(0), size_t(1), size_t(254), size_t(255), size_t(256), size_t(257), size_t(70000)}) {
        const std::string line(length, 'g');
        // A line end at the very start is left over, not an empty line.
        const std::vector<std::string> expected =
            length ? std::vector<std::string>{line, "tail"} : std::vector<std::string>{"tail"};
        EXPECT_EQ(readall(line + "\ntail"), expected) << length;
        EXPECT_EQ(readall(line + "\ntail\n"), expected) << length;

        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("head -c " + std::to_string(length) +
                                                           " /dev/zero | tr '\\0' g; printf '\\ntail'").c_str(), "r"),
                                                   pclose);
        ASSERT_TRUE(pipe);
        linereader lines(pipe.get());
        std::vector<std::string> got;
        for (std::string_view l; lines.next(l);)
            got.emplace_back(l);
        EXPECT_EQ(got, expected) << "pipe " << length;
    }
    EXPECT_TRUE(readall("").empty());
}

// The header begins past a byte-order mark and the comment and empty lines
// above it, by one rule, in a text and in the line reader alike.
TEST(LineReader, TheHeaderBeginsPastTheMarkAndTheCommentsByOneRule)
{
    const struct {
        const char* what;
        std::string text;
        const char* header;  // the text from where the header begins, to its line end
        size_t comments;
    } cases[] = {
        {"comment lines", "; a\n; b\nID,x\ng\n", "ID,x", 2},
        {"a byte-order mark, CR LF", "\xEF\xBB\xBF; a\r\nID,x\r\n", "ID,x", 1},
        {"a byte-order mark alone", "\xEF\xBB\xBFID,x\n", "ID,x", 0},
        {"LF CR line ends", "; a\n\r;b\n\rID,x", "ID,x", 2},
        {"a lone CR", "; a\rID,x", "ID,x", 1},
        {"an empty line first", "\n; a\nID,x", "ID,x", 1},
        {"empty lines and blanks beside the comments", "; a\n\n \t\r\n; b\r\n\r\nID,x\n\ng\n", "ID,x", 2},
        {"empty lines alone above", "\n\r\n\nID,x", "ID,x", 0},
        {"comments alone keep the last", "; a\n; b", "; b", 1},
        {"comments and an empty line are no header", "; a\n\n", "", 1},
    };
    for (const auto& c : cases) {
        size_t comments = 0;
        const char* const end = c.text.data() + c.text.size();
        const char* at = csvheaderstart(c.text.data(), end, &comments);
        EXPECT_EQ(std::string(at, std::find_if(at, end, [](char x) { return x == '\r' || x == '\n'; })), c.header)
            << c.what;
        EXPECT_EQ(comments, c.comments) << c.what;
        const std::vector<std::string> lines = readall(c.text);
        if (*c.header && *c.header != ';') {
            EXPECT_EQ(lines.at(0), c.header) << c.what;
        }
    }
}

// Which columns a header names, by the one rule: short (R's write.table),
// a matrix without descriptions, a separator ending the lines, and the
// readings told.
TEST(LineReader, AHeaderIsWeighedOverItsGeneLines)
{
    enum : unsigned { kShort = 1, kMatrix = 2, kSeparator = 4, kUntold = 8, kNumericDescriptions = 16 };
    const struct {
        const char* what;
        std::vector<std::string> header;
        std::string lines;
        unsigned fit;
    } cases[] = {
        {"every line one cell more", {"a", "b", "c"}, "g,d,1,2\nh,d,3,4\n", kShort},
        {"a line short among them, blank lines, nameless lines", {"a", "b", "c"},
         "g,d,1,2\n\n,x,y,z\nh,d,3\ni,d,5,6\n", kShort},
        {"a quoted cell over a line break", {"a", "b", "c"}, "g,\"d\nd\",1,2\nh,d,3,4\n", kShort},
        {"the first line not one more", {"a", "b", "c"}, "g,d,1\nh,d,3,4\ni,d,5,6\n", 0},
        {"half the lines one more", {"a", "b", "c"}, "g,d,1,2\nh,d,3\n", 0},
        {"two more", {"a", "b", "c"}, "g,d,1,2,3\nh,d,3,4,5\n", 0},
        {"missing marks in the last column", {"a", "b", "c"}, "g,d,1,NA\nh,d,3,NA\n", kShort},
        {"a notes column, text in most lines", {"ID", "Description", "e1", "e2"},
         "g,d,1,2,note\nh,d,3,4,see g\ni,d,5,6,\n", 0},
        {"a last column of text under a header that names the descriptions first", {"Description", "e1", "symbol"},
         "g,d,1,sym\nh,d,3,syn\n", kShort},
        {"a matrix: the first named column holds numbers", {"e1", "e2"}, "g,1,2\nh,NA,4\ni,3.5,5\n", kShort | kMatrix},
        {"one experiment", {"e1"}, "g,1.5\nh,2\n", kShort | kMatrix},
        {"a matrix with a separator ending every line", {"e1", "e2", ""}, "g,1,2,\nh,3,4,\n",
         kShort | kMatrix | kSeparator},
        {"one cell over a name and a description", {"e1"}, "g,desc\nh,more\n", 0},
        {"short, its descriptions named so though numbers", {"Description", "e1"}, "g,7157,1\nh,672,2\n", kShort},
        {"a separator ending every line, the header's too", {"Description", "e1", "e2", ""},
         "g,d,1,2,\nh,d,3,4,\n", kShort | kSeparator},
        {"a separator ending the gene lines only", {"Description", "e1", "e2"}, "g,d,1,2,\nh,d,3,4,\n",
         kShort | kSeparator},
        {"one more but blank in every line, the descriptions named first", {"Description", "e1", "e2"},
         "g,d,1,\nh,d,3,\n", kShort},
        {"one more but blank in every line, the descriptions named second", {"ID", "Description", "e1"},
         "g,d,1,\nh,d,3, \n", kSeparator},
        {"one more but blank in every line, named otherwise", {"ID", "Desc", "e1"}, "g,d,1,\nh,d,3,\n",
         kSeparator | kUntold},
        {"one more but blank in every line over numbers: R's matrix, na = \"\"", {"e1", "e2", "e3"},
         "g,1,2,\nh,3,4,\n", kShort | kMatrix},
        {"one more but blank in every line over numbers, the descriptions named second", {"ID", "Description", "e1"},
         "g,5,1,\nh,6,3,\n", kSeparator},
        {"a short matrix, its first sample without values", {"e1", "e2"}, "g,,2\nh,NA,4\n", kShort | kMatrix},
        {"a short header, its blank first column named the descriptions", {"Description", "e1"}, "g,,2\nh,,4\n",
         kShort},
        {"pandas' matrix, its first sample without values", {"", "e1", "e2"}, "g,,2\nh,,4\ni,NA,1\n", kMatrix},
        {"pandas' matrix, its first sample with one value late", {"", "e1", "e2"}, "g,,2\nh,,4\ni,7,1\n",
         kNumericDescriptions},
        {"a blank second column under a named IDs column", {"ID", "e1", "e2"}, "g,,2\nh,,4\n", 0},
        {"a comma ending every line, the header's too", {"ID", "Description", "e1", ""}, "g,d,1,\nh,d,3,\n", 0},
        {"a second column of numbers under a full header", {"", "e1", "e2"}, "g,1,2\nh,3,4\n", kNumericDescriptions},
        {"numeric descriptions named so", {"ID", "Description", "e1"}, "g,12,2\nh,13,4\n", 0},
        {"a second column of text in a quarter of the lines", {"", "e1", "e2"}, "g,1,2\nh,x,4\ni,3,1\nj,4,1\n",
         kNumericDescriptions},
        {"a second column of text in half the lines", {"", "e1", "e2"}, "g,1,2\nh,x,4\ni,y,1\nj,4,1\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<FILE, int (*)(FILE*)> f(kvtest::scratchstream(), fclose);
        fwrite(c.lines.data(), 1, c.lines.size(), f.get());
        rewind(f.get());
        linereader lines(f.get());
        const csvheaderfit fit = weighheader(lines, c.header, true);
        EXPECT_EQ(fit.shortheader(), (c.fit & kShort) != 0);
        EXPECT_EQ(fit.nodescriptions(), (c.fit & kMatrix) != 0);
        EXPECT_EQ(fit.separatorends(), (c.fit & kSeparator) != 0);
        EXPECT_EQ(fit.blanklastuntold(), (c.fit & kUntold) != 0);
        EXPECT_EQ(fit.numericdescriptions(), (c.fit & kNumericDescriptions) != 0);
        EXPECT_EQ(fit.warnings().empty(), (c.fit & (kUntold | kNumericDescriptions)) == 0) << fit.warnings();
    }
}

// A file that can no longer have a short header is weighed no further than
// its first line; the second column is weighed to the end when asked.
TEST(LineReader, TheWeighingStopsWhereNothingIsLeftToTell)
{
    std::string text = "g,d,1,2\n";
    for (int i = 0; i < 100; ++i)
        text += "h,7,3,4\n";
    for (const bool wholecolumn : {false, true}) {
        std::unique_ptr<FILE, int (*)(FILE*)> f(kvtest::scratchstream(), fclose);
        fwrite(text.data(), 1, text.size(), f.get());
        rewind(f.get());
        linereader lines(f.get());
        const csvheaderfit fit = weighheader(lines, {"ID", "Description", "e1", "e2"}, wholecolumn);
        EXPECT_EQ(fit.lines, wholecolumn ? 101u : 1u);
        EXPECT_FALSE(fit.shortheader());
    }
}

// The columns at the lines' end that are no experiment, weighed in the pass
// that weighs the header before its reading is known, come out as a pass of
// their own over the file weighs them, whichever reading the header took:
// quoted cells before and in the tail, lines shorter and longer than the
// header, a spreadsheet's blank used range, notes, the sample data.
TEST(LineReader, TheTailIsWeighedInThePassThatWeighsTheHeader)
{
    std::string wide = "ID,Description,e1,e2" + std::string(12, ',') + "\n";
    for (int i = 0; i < 6; ++i)
        wide += "g" + std::to_string(i) + ",d,1,2" + std::string(size_t(i % 3 + 11), ',') + (i % 2 ? "note" : "") + "\n";
    const struct {
        const char* what;
        std::string text;
        size_t leftout;
    } cases[] = {
        {"a plain table", "ID,Description,e1,e2\ng,d,1,2\nh,d,3,4\n", 0},
        {"a separator ending the gene lines", "ID,Description,e1,e2\ng,d,1,2,\nh,d,3,4,\n", 0},
        {"a separator ending every line", "ID,Description,e1,e2,\ng,d,1,2,\nh,d,3,4,\n", 1},
        {"a spreadsheet's used range", "ID,Description,e1,e2,,,\ng,d,1,2,,,\nh,d,3,4,,,\n", 3},
        {"a notes column", "ID,Description,e1,e2,notes\ng,d,1,2,see h\nh,d,3,4,x\ni,d,5,6,\n", 1},
        {"quoted notes over line breaks", "ID,Description,e1,e2,notes\ng,d,1,2,\"see h, i\"\nh,d,3,4,\"two\nlines\"\n", 1},
        {"quotes before a plain tail", "ID,Description,e1,e2,e3\n\"g\",\"a, b\",1,2,x\n\"h\",\"c\",3,4,y\n", 1},
        {"lines shorter and longer than the header", "ID,Description,e1,e2,e3\ng,d,1\nh,d,1,2,3,4,5\ni,d,1,2,3\n", 0},
        {"a last column of text: no short header, its only experiment", "e1,e2,notes\ng,1,2,x\nh,3,4,y\n", 0},
        {"R's matrix, its last sample without values", "e1,e2,e3\ng,1,2,\nh,3,4,\n", 0},
        {"pandas' matrix with notes", ",e1,e2,e3,notes\ng,,1,2,a\nh,,3,4,b\n", 1},
        {"a wide blank range, notes in some lines", wide, 12},
        {"the sample data", kvtest::readtext(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv"), 0},
    };
    const std::string path = (std::filesystem::temp_directory_path() / "tail.csv").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.text.empty());
        {
            std::unique_ptr<FILE, int (*)(FILE*)> out(fopen(path.c_str(), "wb"), fclose);
            ASSERT_TRUE(out);
            fwrite(c.text.data(), 1, c.text.size(), out.get());
        }
        std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(path.c_str(), "rb"), fclose);
        linereader lines(f.get());
        std::string_view line;
        ASSERT_TRUE(lines.next(line));
        std::string joined;
        ASSERT_TRUE(joinquotedrun(lines, line, joined));
        std::vector<std::string> header;
        for (const char* p = joined.data(); p;) {
            const csvcell cell = csvcellat(p, joined.data() + joined.size());
            header.emplace_back(cell.begin, cell.end);
            p = cell.next;
        }
        csvtailcells cells(header);
        const csvheaderfit fit = weighheader(lines, header, true, &cells);
        const csvtailcolumns once(fit.columns(), fit.nodescriptions(), cells);
        const csvtailcolumns apart = weightail(path, fit.columns(), fit.nodescriptions());
        EXPECT_EQ(once.leftout(), c.leftout);
        EXPECT_EQ(once.leftout(), apart.leftout());
        EXPECT_EQ(once.warning(), apart.warning());
        EXPECT_EQ(once.lines, apart.lines);
        ASSERT_EQ(once.weights.size(), apart.weights.size());
        for (size_t k = 0; k < once.weights.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(once.weights[k].numbers, apart.weights[k].numbers);
            EXPECT_EQ(once.weights[k].missing, apart.weights[k].missing);
            EXPECT_EQ(once.weights[k].text, apart.weights[k].text);
        }
    }
    std::filesystem::remove(path);
}

} // namespace

// A line longer than the reader takes ends the input: nothing more is read,
// and the reader says why.
TEST(LineReader, ALineWithoutAnEndStopsTheReading)
{
    const size_t saved = linereader::longestline;
    linereader::longestline = 4096;
    std::unique_ptr<FILE, int (*)(FILE*)> f(kvtest::scratchstream(), fclose);
    const std::string text = "a\n;skipped\n" + std::string(100000, 'x') + "\nb\n";
    fwrite(text.data(), 1, text.size(), f.get());
    rewind(f.get());
    linereader lines(f.get());
    std::string_view line;
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line, "a");
    EXPECT_FALSE(lines.next(line));
    EXPECT_TRUE(lines.toolong());
    EXPECT_EQ(lines.comments(), 1u);
    linereader::longestline = saved;
}

// The fast cut of a line (cell by cell to its last quote, the rest by its
// separators counted eight bytes at a time) gives the cells the cell-by-cell
// cut gives: lines of separators, quotes (doubled, never closed, inside a
// cell), blanks and bytes past 127, of every length around a word's.
TEST(LineCut, GivesTheCellsOfTheCellByCellCut)
{
    const char alphabet[] = {',', ',', ',', '"', 'a', '1', ' ', '\xC3', '\xAC', ';'};
    unsigned state = 2024;
    for (int n = 0; n < 20000; ++n) {
        std::string line;
        state = state * 1103515245u + 12345u;
        const size_t length = (state >> 16) % 41;
        for (size_t i = 0; i < length; ++i) {
            state = state * 1103515245u + 12345u;
            line += alphabet[(state >> 16) % sizeof alphabet];
        }
        const char* const b = line.data();
        const char* const e = b + line.size();
        std::vector<csvcell> cells;
        for (const char* at = b; at;) {
            cells.push_back(csvcellat(at, e));
            at = cells.back().next;
        }
        const csvlinecut cut(b, e);
        const auto text = [](const csvcell& c) { return std::string(c.begin, c.end); };
        ASSERT_EQ(cut.cells, cells.size()) << line;
        EXPECT_EQ(text(cut.second), cells.size() >= 2 ? text(cells[1]) : std::string()) << line;
        EXPECT_EQ(text(cut.last), text(cells.back())) << line;
        EXPECT_EQ(text(cut.beforelast), cells.size() >= 2 ? text(cells[cells.size() - 2]) : std::string()) << line;
    }
}
