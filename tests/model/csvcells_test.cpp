// The one cell rule, the one writer rule and the one value rule.
#include "model/data/csvcells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Cells = std::vector<std::string>;

// One line's cells as text, with a single flag for the whole line: one unclosed cell turns closed
// false and later cells cannot turn it back.
struct Cut {
    Cells cells;
    bool closed = true;  // every quoted cell closed
};

// Follows each cell's next pointer until it is null. The start pointer is not null even for an
// empty line, so that line still yields one empty cell, and the separator at the end of "a,b,"
// leads to a third, empty cell. The end is passed as a pointer, so a NUL byte does not cut the
// line short.
Cut cut(const std::string& line, char sep = ',')
{
    Cut r;
    const char* const end = line.data() + line.size();
    for (const char* p = line.data(); p;) {
        const csvcell c = csvcellat(p, end, sep);
        r.cells.push_back(celltext(c));
        r.closed = r.closed && c.closed;
        p = c.next;
    }
    return r;
}

TEST(CsvCells, TrickyLinesCutByOneRule)
{
    // A quote opens a quoted cell only as the cell's first character: after a leading blank the
    // quotes stay in the text, while a blank after a closing quote is dropped. In "say ""hi""" the
    // last three quotes are a doubled one and the closing one. The NUL case gives its length of 5,
    // since a string built from the bare literal would stop at the NUL.
    const struct {
        const char* what;
        std::string line;
        char sep;
        Cells cells;
        bool closed;
    } cases[] = {
        {"plain", "a,b,1", ',', {"a", "b", "1"}, true},
        {"a separator between quotes", "\"a,b\",c", ',', {"a,b", "c"}, true},
        {"doubled quotes", "\"say \"\"hi\"\"\",1", ',', {"say \"hi\"", "1"}, true},
        {"a doubled quote right before the separator", "g1,\"say \"\"hi\"\", ok\",1,2", ',',
         {"g1", "say \"hi\", ok", "1", "2"}, true},
        {"a quote inside an unquoted cell", "q\"uote_0,d", ',', {"q\"uote_0", "d"}, true},
        {"unclosed quote runs to the end", "g,\"open,1,2", ',', {"g", "open,1,2"}, false},
        {"text after the closing quote is dropped", "\"a,b\"junk,1", ',', {"a,b", "1"}, true},
        {"a quoted line break", "\"two\nlines\",1", ',', {"two\nlines", "1"}, true},
        {"blanks around cells stay", " a , \"b\" ,1", ',', {" a ", " \"b\" ", "1"}, true},
        {"blanks after a closing quote", "\"b\" ,1", ',', {"b", "1"}, true},
        {"an empty quoted cell", "g,\"\",1", ',', {"g", "", "1"}, true},
        {"a cell of one quote", "\"\"\"\",1", ',', {"\"", "1"}, true},
        {"a trailing separator opens an empty cell", "a,b,", ',', {"a", "b", ""}, true},
        {"tab-separated", "a\t\"b\tc\"\t1,5", '\t', {"a", "b\tc", "1,5"}, true},
        {"a NUL byte is a character", std::string("a\0b,1", 5), ',', {std::string("a\0b", 3), "1"}, true},
        {"empty line", "", ',', {""}, true},
    };
    for (const auto& c : cases) {
        const Cut r = cut(c.line, c.sep);
        EXPECT_EQ(r.cells, c.cells) << c.what;
        EXPECT_EQ(r.closed, c.closed) << c.what;
    }
}

TEST(CsvCells, WrittenCellsReadBackWhole)
{
    // A quote anywhere in the text makes the writer quote the cell, even in the middle, where the
    // reader would accept it bare. A line break is written as a blank, yet its cell is still
    // quoted.
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"plain", "plain"},
        {"q\"uote_0", "\"q\"\"uote_0\""},
        {"a,b", "\"a,b\""},
        {"say \"hi\", ok", "\"say \"\"hi\"\", ok\""},
        {"x|y \xc3\xa9", "x|y \xc3\xa9"},
        {"two\nlines", "\"two lines\""},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string out;
        appendcsvcell(out, c.text);
        EXPECT_EQ(out, c.written) << c.text;
        // Cut back: the same text, a line break aside.
        std::string back = cut(out + ",z").cells.at(0);
        // Only the line break is lost in writing, so the expected text is the original with each
        // LF turned into a blank.
        std::string expected = c.text;
        for (char& ch : expected)
            if (ch == '\n')
                ch = ' ';
        EXPECT_EQ(back, expected) << c.text;
    }
}

// A text cut into lines of whole cells: a line break inside a quoted cell
// is a blank (told by its offset); everything else stays as it stands.
TEST(CsvCells, QuotedLineBreaksJoinTheirLines)
{
    // Here the quote does close, but only after 17 line breaks, and the text must then come back
    // unchanged. The three-line cell in the table is still joined.
    std::string seventeen = "a,\"open";
    for (int i = 0; i < 17; ++i)
        seventeen += "\nx";
    seventeen += "\",1\n";
    // The blanks are offsets counted from 0. In the first quoted case, h and its line end take 0
    // and 1, the text from g to the end of two takes 2 to 7, and the break sits at 8.
    const struct {
        const char* what;
        std::string text, joined;
        std::vector<size_t> blanks;
    } cases[] = {
        {"no quotes", "a,b\nc,d\n", "a,b\nc,d\n", {}},
        {"a quoted LF", "h\ng,\"two\nlines\",1\nz,2\n", "h\ng,\"two lines\",1\nz,2\n", {8}},
        {"a quoted CR LF is one blank", "\"g\r\n2\",d,1\r\nz,2\r\n", "\"g 2\",d,1\r\nz,2\r\n", {2}},
        {"a quoted lone CR", "g,\"a\rb\",1\r", "g,\"a b\",1\r", {4}},
        {"a cell over three lines, then another", "g,\"a\nb\nc\",\"p\nq\",1\n", "g,\"a b c\",\"p q\",1\n", {4, 6, 12}},
        {"a doubled quote before the break", "g,\"say \"\"hi\"\"\nok\",1\n", "g,\"say \"\"hi\"\" ok\",1\n", {13}},
        {"a quote inside an unquoted cell opens nothing", "q\"uote,1\nnext,2\n", "q\"uote,1\nnext,2\n", {}},
        {"a quote never closed stays on its line", "a,\"open\nb,1\n", "a,\"open\nb,1\n", {}},
        {"a quote closed too far on stays on its line", seventeen, seventeen, {}},
        {"no line end at the end", "g,\"a\nb\"", "g,\"a b\"", {4}},
    };
    for (const auto& c : cases) {
        std::string t = c.text;
        // Joining works in place and returns the new end. A CR LF shrinks to one blank, so the
        // string must be cut there or stale characters would remain behind it.
        t.resize(size_t(joinquotedlines(t.data(), t.data() + t.size()) - t.data()));
        EXPECT_EQ(t, c.joined) << c.what;
        // The second pass needs a fresh copy, because the first has already replaced the breaks in
        // t.
        std::string again = c.text;
        std::vector<size_t> blanks;
        joinquotedlines(again.data(), again.data() + again.size(), ',', '"', nullptr, &blanks);
        EXPECT_EQ(blanks, c.blanks) << c.what;
    }
}

// One rule for every reader: a whole number, every zero 0; the usual marks
// of no value missing; a number at the missing-value mark or past it told
// apart; anything else unreadable, never a number read from its beginning.
TEST(CsvCells, ACellIsAWholeNumberMissingOrUnreadable)
{
    constexpr csvkind V = csvkind::value, N = csvkind::missing, U = csvkind::unreadable, P = csvkind::pastmark;
    // Whole cells count: 12abc is not 12, and hex, NaN and Inf are refused although strtod would
    // take them. A lone minus or point means missing, a lone plus does not. 1e-50 underflows to a
    // plain 0. 9.99999999e29 is below 1e30 but rounds to the same float, so it is past the mark,
    // while 9.9e29 remains a value.
    const struct {
        const char* cell;
        csvkind kind;
        float value;
    } cases[] = {
        {"0", V, 0},        {"-0", V, 0},       {"+0", V, 0},      {" 0", V, 0},         {"-0.000", V, 0},
        {"0.0", V, 0},      {"-.0", V, 0},      {"1.5", V, 1.5},   {"-2.5", V, -2.5},    {"1e2", V, 100},
        {" +3\t", V, 3},    {".5", V, 0.5},     {"5.", V, 5},      {"1e-50", V, 0},      {"", N, 0},
        {"NA", N, 0},       {"na", N, 0},       {"n/a", N, 0},     {" ", N, 0},          {"-", N, 0},
        {".", N, 0},        {"+", U, 0},        {"12abc", U, 0},   {"1.2.3", U, 0},      {"0x10", U, 0},
        {"2024-01-05", U, 0}, {"+-1", U, 0},    {"++1", U, 0},     {"1 2", U, 0},        {"abc", U, 0},
        {"NaN", U, 0},      {"Inf", U, 0},      {"-inf", U, 0},    {"1e30", P, 0},       {"1e999", P, 0},
        {"-1e39", P, 0},    {"3e37", P, 0},     {"9.99999999e29", P, 0}, {"9.9e29", V, 9.9e29f},
        {"#N/A", U, 0},     {"\"1\"", U, 0},
    };
    for (const auto& c : cases) {
        const std::string s = c.cell;
        // The 99 is a sentinel: the output must be written only for a value and left alone for the
        // other three kinds.
        float v = 99;
        ASSERT_EQ(csvvalue(s.data(), s.data() + s.size(), v), c.kind) << '"' << c.cell << '"';
        EXPECT_EQ(v, c.kind == V ? c.value : 99.0f) << '"' << c.cell << '"';
        // Minus zero compares equal to 0, so the check above cannot see it; the sign bit shows
        // that -0 and -0.000 came out as plain zero.
        if (c.kind == V && c.value == 0) {
            EXPECT_FALSE(std::signbit(v)) << '"' << c.cell << '"';
        }
    }
}

} // namespace
