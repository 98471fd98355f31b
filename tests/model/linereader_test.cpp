// The line reader hands out every line whole, whatever its length and line
// end, across the reads that fill its buffer.
#include "model/data/linereader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> readall(const std::string& text)
{
    std::unique_ptr<FILE, int (*)(FILE*)> f(tmpfile(), fclose);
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

// Whether a header is one cell short of its lines, by the one rule.
TEST(LineReader, AHeaderOneCellShortIsWeighedOverItsGeneLines)
{
    const struct {
        const char* what;
        std::string lines;  // after a header of three cells
        bool shortheader;
    } cases[] = {
        {"every line one cell more", "g,d,1,2\nh,d,3,4\n", true},
        {"a line short among them, blank lines, nameless lines", "g,d,1,2\n\n,x,y,z\nh,d,3\ni,d,5,6\n", true},
        {"a quoted cell over a line break", "g,\"d\nd\",1,2\nh,d,3,4\n", true},
        {"the first line not one more", "g,d,1\nh,d,3,4\ni,d,5,6\n", false},
        {"half the lines one more", "g,d,1,2\nh,d,3\n", false},
        {"one more but blank in every line", "g,d,1, \nh,d,3,\n", false},
        {"two more", "g,d,1,2,3\nh,d,3,4,5\n", false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<FILE, int (*)(FILE*)> f(tmpfile(), fclose);
        fwrite(c.lines.data(), 1, c.lines.size(), f.get());
        rewind(f.get());
        linereader lines(f.get());
        EXPECT_EQ(weighheader(lines, 3).shortheader(), c.shortheader) << c.what;
    }
    // A header of one cell names no column of two.
    csvheaderfit one(1);
    one.add(2, false);
    EXPECT_FALSE(one.shortheader());
}

} // namespace

// A line longer than the reader takes ends the input: nothing more is read,
// and the reader says why.
TEST(LineReader, ALineWithoutAnEndStopsTheReading)
{
    const size_t saved = linereader::longestline;
    linereader::longestline = 4096;
    std::unique_ptr<FILE, int (*)(FILE*)> f(tmpfile(), fclose);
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
