/*
 * Checks that text is split into the same lines whether it comes from a stream or from memory, and
 * that formatted output and run times come out as expected. Two helpers collect all lines of a
 * text, one through a scratch stream and one through a cursor into a string, so that one table of
 * cases serves each reader. The stream readers remember the last line end between calls, so
 * macfgets_reset is called before each new stream is read.
 */
#include "engine/lineio.h"
#include "support/textfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> linesfromfile(const std::string& text, bool comments)
{
    FILE* f = kvtest::scratchstream();
    fwrite(text.data(), 1, text.size(), f);
    // A stream that was just written must be repositioned before it is read, and reading has to
    // start at the first byte.
    rewind(f);
    macfgets_reset();
    std::vector<std::string> out;
    char buf[256];
    // Both readers cut a line at the buffer size, so the texts passed here must have lines shorter
    // than 255 characters.
    while (comments ? rvgets(buf, sizeof buf, f) : macfgets(buf, sizeof buf, f))
        out.push_back(buf);
    fclose(f);
    return out;
}

std::vector<std::string> linesfrommemory(const std::string& text)
{
    std::vector<std::string> out;
    // The cursor points into text and is moved on by each rvgets call, until no line is left.
    const char* cursor = text.c_str();
    std::string line;
    while (rvgets(line, &cursor))
        out.push_back(line);
    return out;
}

using Lines = std::vector<std::string>;

} // namespace

// A carriage return and a line feed next to each other, in either order, are one line end. The
// same character twice is two ends with an empty line between them, and an end after the last line
// adds no further line.
TEST(LineInput, EveryLineEndGivesTheSameLines)
{
    const struct {
        std::string text;
        Lines lines;
    } cases[] = {
        {"a\rb", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\n", {"a"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(linesfromfile(c.text, false), c.lines) << "file";
        EXPECT_EQ(linesfromfile(c.text, true), c.lines) << "file, comments";
        EXPECT_EQ(linesfrommemory(c.text), c.lines) << "memory";
    }
}

TEST(LineInput, CommentLinesAreSkippedByTheCommentReaders)
{
    EXPECT_EQ(linesfromfile(";note\nx\n", true), Lines{"x"});
    EXPECT_EQ(linesfromfile(";note\nx\n", false), (Lines{";note", "x"}));
    EXPECT_EQ(linesfrommemory(";note\nx"), Lines{"x"});
    // A text of comments alone gives no line at all, not one empty line.
    EXPECT_EQ(linesfrommemory(";only a comment"), Lines{});
    EXPECT_EQ(linesfrommemory("abc"), Lines{"abc"});
}

TEST(LineInput, LeadingEmptyLineIsSkippedWithNoRememberedEnd)
{
    // After a reset, a line end at the very start gives no empty line, whereas one between two
    // lines does.
    EXPECT_EQ(linesfromfile("\nsecond\n", false), Lines{"second"});
}

TEST(LineInput, LinesOfAnyLength)
{
    // Far longer than a fixed buffer would be; the string version of rvgets has to return it whole
    // and without its line end.
    const std::string longline(300000, 'g');
    FILE* f = kvtest::scratchstream();
    fputs((longline + "\r\nshort\r\n").c_str(), f);
    rewind(f);
    macfgets_reset();
    std::string line;
    ASSERT_TRUE(rvgets(line, f));
    EXPECT_EQ(line, longline);
    ASSERT_TRUE(rvgets(line, f));
    EXPECT_EQ(line, "short");
    EXPECT_FALSE(rvgets(line, f));
    fclose(f);
}

TEST(LineInput, SmallBufferCutsTheLineAndStaysInBounds)
{
    FILE* f = kvtest::scratchstream();
    fputs("abcdef\n", f);
    rewind(f);
    macfgets_reset();
    char buf[4];
    ASSERT_NE(macfgets(buf, sizeof buf, f), nullptr);
    // Four bytes hold three characters and the terminator.
    EXPECT_STREQ(buf, "abc");
    char tiny[1];
    // One byte has room for the terminator alone, and the reader answers with null.
    EXPECT_EQ(macfgets(tiny, 1, f), nullptr);
    fclose(f);
}

TEST(LineOutput, MemoryWriterMovesTheCursorByItsCount)
{
    char area[64];
    char* cursor = area;
    const int n = rvprintf(&cursor, "%d-%s", 42, "x");
    EXPECT_EQ(n, 4);
    // The cursor stops on the terminator, not after it, so a following write would continue the
    // same string.
    EXPECT_EQ(cursor, area + 4);
    EXPECT_STREQ(area, "42-x");
}

TEST(RunTimeText, TenthsOfASecond)
{
    const struct {
        uint32_t tenths;
        const char* text;
    } cases[] = {
        {0, "00:00:00.0"},
        {36005, "01:00:00.5"},
        {360000, "10:00:00.0"},
        {25, "00:00:02.5"},
        {1000000, "27:46:40.0"},  // hours are not wrapped at 24
    };
    // For example, 1000000 tenths are 100000 seconds: 27 hours take 97200, 46 minutes take 2760
    // and 40 seconds remain.
    for (const auto& c : cases)
        EXPECT_STREQ(sec10th2str(c.tenths), c.text);
}
