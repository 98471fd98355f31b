// The log store: lines, progress lines and the log file form.
#include "shell/logstore.h"

#include <gtest/gtest.h>

namespace {

// Checks how LogStore splits appended text into lines, lets a carriage return rewrite the open
// line, and turns its lines into bytes and back. The helper here joins the runs of each line into
// plain text, so a test can compare a whole log with a list of strings. The line still open for
// appending is part of that list, which is why many of them end in an empty string. Colours are
// checked apart, through the attribute of single runs.
std::vector<std::string> texts(const LogStore& log)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < log.count(); ++i) {
        std::string s;
        for (const auto& st : log.line(i))
            s += st.text;
        out.push_back(s);
    }
    return out;
}

using Lines = std::vector<std::string>;

TEST(LogStore, LineFeedsCloseLines)
{
    LogStore log;
    log.append(0, "a\nb");
    EXPECT_EQ(texts(log), (Lines{"a", "b"}));
    log.append(0xFF, "c\n");
    EXPECT_EQ(texts(log), (Lines{"a", "bc", ""}));
    EXPECT_EQ(log.line(1).size(), 2u);  // two colour marks
    // The colour 0xFF comes back with its zero bytes as 01 and 80 in the top byte.
    EXPECT_EQ(log.line(1)[1].attribute, 0x800101FFu);
    log.append(0, "");
    EXPECT_EQ(log.count(), 3u);
    EXPECT_TRUE(log.line(2).empty());
}

TEST(LogStore, ProgressLinesReplaceThemselves)
{
    LogStore log;
    log.append(0, "start\n");
    log.append(0, "\r10%");
    log.append(0, "\r20%");
    EXPECT_EQ(texts(log), (Lines{"start", "20%"}));
    log.append(0, "\rdone\n");
    EXPECT_EQ(texts(log), (Lines{"start", "done", ""}));
    log.append(0, "\r30%");
    // A lone carriage return empties the open line, so the 30% goes without a new line being
    // added.
    log.append(0, "\r");
    EXPECT_EQ(texts(log), (Lines{"start", "done", ""}));
}

TEST(LogStore, FileFormKeepsColoursAcrossSaveAndReload)
{
    LogStore log;
    log.append(0x0000FF, "red\n");
    log.append(0x01008000, "bold green ");
    log.append(0x00FF0000, "then blue\n");
    log.closeline("plain");
    const std::string file = log.serialise();
    // A colour mark is the byte 0b and the attribute, high byte first. The length 5 is given so
    // that the comparison covers the whole mark.
    EXPECT_EQ(file.substr(0, 5), std::string("\x0b\x80\x01\x01\xff", 5));

    LogStore back;
    back.deserialise(file);
    EXPECT_EQ(texts(back), (Lines{"red", "bold green then blue", "plain", ""}));
    ASSERT_EQ(back.line(1).size(), 2u);
    EXPECT_EQ(back.line(0)[0].attribute & 0xFFFFFF, 0x0101FFu);
    EXPECT_EQ(back.line(1)[0].attribute & 0x0F000000, 0x01000000u);
    EXPECT_EQ(back.line(1)[1].attribute & 0xFF0000, 0xFF0000u);
    // Saving again gives the same lines.
    LogStore again;
    again.deserialise(back.serialise());
    EXPECT_EQ(texts(again), texts(back));
}

TEST(LogStore, ReloadSurvivesDamagedFiles)
{
    LogStore log;
    // The text has no line end and its mark breaks off after one byte; what loads is a single
    // empty line.
    log.deserialise(std::string("abc\x0b\x01", 5));
    EXPECT_EQ(texts(log), (Lines{""}));
    log.deserialise(std::string(3000, 'x') + "\r");
    EXPECT_EQ(texts(log)[0].size(), 1020u);
}

} // namespace

TEST(LogStore, ViewEditsKeepTheFileFormAndTheOpenLine)
{
    LogStore log;
    log.append(0xFF, "ab\ncd\n");
    const std::string red = std::string("\x0b\x80\x01\x01\xff", 5);
    // A line set in the file form comes back byte for byte, text before any mark included.
    log.setline(0, "x" + red + "y");
    EXPECT_EQ(log.linebytes(0), "x" + red + "y");
    EXPECT_EQ(log.line(0)[0].marked, false);
    log.insertline(1, red);
    EXPECT_EQ(texts(log), (Lines{"xy", "", "cd", ""}));
    // "xy" with its mark takes 7 bytes, the inserted mark 5 and "cd" with its own mark 7, so 19.
    // Line ends and the empty open line add nothing.
    EXPECT_EQ(log.bytes(), 1 + 5 + 1 + 5 + 5 + 2);
    EXPECT_TRUE(log.cleared);
    log.eraseline(1);
    log.eraseline(9);
    EXPECT_EQ(texts(log), (Lines{"xy", "cd", ""}));
    // The serialised form reloads to the same lines.
    LogStore again;
    again.deserialise(log.serialise());
    EXPECT_EQ(texts(again), (Lines{"xy", "cd", ""}));
    // The last line never goes: appends always have an open line.
    log.clear();
    log.eraseline(0);
    EXPECT_EQ(log.count(), 1u);
    log.append(0, "z");
    EXPECT_EQ(texts(log), (Lines{"z"}));
}
