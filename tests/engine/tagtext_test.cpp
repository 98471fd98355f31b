/*
 * Tagged text is written through the section and array writers or taken from literals, then read
 * back to pin the format and the answers to bad input. Opening a section copies its lines into a
 * BHString, and the value, array, index and cache lookups then work on that string instead of the
 * file. A test host collects the messages and the log of a run, so a silent failure can be told
 * from a reported one. The line reader is reset before a new stream is read.
 */
#include "engine/lineio.h"
#include "support/textfile.h"
#include "engine/tagtext.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

FILE* filewith(const std::string& text)
{
    FILE* f = kvtest::scratchstream();
    fwrite(text.data(), 1, text.size(), f);
    // The C library needs a positioning call between writing and reading the same stream, so the
    // rewind is more than a return to the first line.
    rewind(f);
    macfgets_reset();
    return f;
}

std::string filetext(FILE* f)
{
    rewind(f);
    std::string s;
    int c;
    while ((c = getc(f)) != EOF)
        s.push_back(char(c));
    return s;
}

} // namespace

TEST(TaggedText, WrittenSectionReadsBackEqual)
{
    ScopedTestHost host;
    FILE* f = kvtest::scratchstream();
    OpenTag(f, "Prefs");
    // With fontsize written first, a plain search for size= would stop inside that line and answer
    // 3 instead of 5.
    PutOneValue(f, "fontsize", "%d", 3);
    PutOneValue(f, "size", "%d", 5);
    PutOneValue(f, "name", "%s", "a=b c");
    BHOpenArray(f, "A", 3);
    for (int i = 0; i < 3; ++i)
        PutOneArrayValue(f, i, "v%d %.2f", i, i * 1.5);
    CloseArray(f, "A");
    BHOpenArray(f, "B", 1);
    PutOneArrayValueString(f, 0, "x=1");
    CloseArray(f, "B");
    CloseTag(f, "Prefs");
    EXPECT_EQ(filetext(f), "<Prefs>\nfontsize=3\nsize=5\nname=a=b c\n  <array A size=3>\n0=v0 0.00\n1=v1 1.50\n"
                           "2=v2 3.00\n  </array A>\n  <array B size=1>\n0=x=1\n  </array B>\n</Prefs>\n");
    macfgets_reset();
    BHString s;
    // filetext left the stream at its end, so the section can be found just because opening goes
    // back to the start by itself.
    ASSERT_EQ(OpenSectionTag(f, "Prefs", s, 1, 0), 0);
    EXPECT_EQ(atoi(GetSectionValue("size", s)), 5);  // not the value of fontsize
    EXPECT_EQ(atoi(GetSectionValue("fontsize", s)), 3);
    // The name holds an equals sign itself, so the value has to start after the first one. Five
    // characters are compared, as the text may run on into the next lines.
    EXPECT_EQ(std::string(GetSectionValue("name", s)).substr(0, 5), "a=b c");
    EXPECT_EQ(GetSectionValue("missing", s), nullptr);
    EXPECT_EQ(GetArraySize("A", s), 3);
    EXPECT_EQ(GetArraySize("C", s), -1);
    EXPECT_EQ(std::string(GetArrayStart("A", s)).substr(0, 4), "0=v0");
    const char* members[3] = {"v0 0.00", "v1 1.50", "v2 3.00"};
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(GetArrayMember("A", i, s, nullptr, nullptr, 0), members[i]);
    EXPECT_EQ(GetArrayMember("A", 3, s, nullptr, nullptr, 0), nullptr);
    EXPECT_STREQ(GetArrayMember("B", 0, s, nullptr, nullptr, 0), "x=1");
    fclose(f);
    EXPECT_TRUE(host.asked.empty());
}

TEST(TaggedText, MemberCacheAndIndex)
{
    ScopedTestHost host;
    FILE* f = filewith("<S>\n  <array A size=3>\n0=a\n1=b\n2=c\n  </array A>\n  <array B size=2>\n0=x\n1=y\n  </array B>\n</S>\n");
    BHString s;
    ASSERT_EQ(OpenSectionTag(f, "S", s, 1, 0), 0);
    tagindextype index;
    ASSERT_EQ(GetArrayIndex(index, s), 1);
    ASSERT_EQ(index.count, 2);
    EXPECT_STREQ(index.table[1].name, "B");
    for (char sequential : {0, 1}) {
        arraymenberentrystr cache;
        EXPECT_STREQ(GetArrayMember("A", 2, s, &index, &cache, sequential), "c");
        // Asking for 2 and then 0 steps backwards, which the sequential mode must serve as well.
        EXPECT_STREQ(GetArrayMember("A", 0, s, &index, &cache, sequential), "a");
        EXPECT_EQ(GetArrayMember("A", 3, s, &index, &cache, sequential), nullptr);
        cache.name[0] = 0;
        EXPECT_STREQ(GetArrayMember("B", 1, s, nullptr, &cache, sequential), "y");
        freearraycache(cache);
    }
    EXPECT_NE(host.log.find("*** Error : Load Ksp Overflow (2)\n"), std::string::npos);
    freetagindex(index);
    fclose(f);
}

TEST(TaggedText, SectionStartMatching)
{
    const struct {
        std::string file;
        const char* name;
        int result;
    } cases[] = {
        {"  <Pref>\nk=v\n</Pref>\n", "Pref", 0},       // indented with blanks
        {"\t<Pref>\nk=v\n</Pref>\n", "Pref", 1},       // a tab is not skipped
        {"<Prefs>\nk=v\n</Prefs>\n", "Pref", 1},       // a longer name is another section
        {"<Prefs> extra\nk=v\n</Prefs>\n", "Prefs", 0}, // text after the '>'
        {"<Pref>\nk=v\n", "Pref", 1},                  // no end
        {"", "Pref", 1},
    };
    for (const auto& c : cases) {
        ScopedTestHost host;
        FILE* f = filewith(c.file);
        BHString s;
        // The fourth argument is 0 here, so a missing section shows in the result alone; with 1,
        // as in the next test, it is also reported.
        EXPECT_EQ(OpenSectionTag(f, c.name, s, 0, 0), c.result) << c.file;
        EXPECT_TRUE(host.asked.empty());
        fclose(f);
    }
}

TEST(TaggedText, MissingSectionsAreReported)
{
    ScopedTestHost host;
    FILE* f = filewith("<A>\nk=1\nk2=2\n");
    BHString s;
    EXPECT_EQ(OpenSectionTag(f, "B", s, 1, 0), 1);
    // The search for B ran through the whole file, yet A on the first line is still found, so an
    // open starts over from the top.
    EXPECT_EQ(OpenSectionTag(f, "A", s, 1, 0), 1);
    ASSERT_EQ(host.asked.size(), 2u);
    EXPECT_EQ(host.asked[0].text, "Can't find start of section B");
    EXPECT_EQ(host.asked[1].text, "Can't find end of section A");
    EXPECT_STREQ(s.getText(), "k=1\nk2=2\n");  // what was collected stays
    fclose(f);
}

TEST(TaggedText, SectionsInARowAndDirectOpen)
{
    ScopedTestHost host;
    FILE* f = filewith("<A>\na=1\n</A>\n<B>\nb=2\n</B>\n\n<C>\n</C>\n");
    BHString s;
    ASSERT_EQ(OpenSectionTag(f, "A", s, 1, 0), 0);
    // The first open stops just behind A's end line, and the direct form expects its start line
    // right there.
    ASSERT_EQ(OpenSectionTagDirect(f, "B", s, 1, 1), 0);
    EXPECT_STREQ(s.getText(), "b=2\n</B>\n");  // the direct form keeps the end line
    EXPECT_EQ(OpenSectionTagDirect(f, "C", s, 1, 1), 1);  // the blank line is consumed
    EXPECT_EQ(OpenSectionTagDirect(f, "C", s, 1, 1), 0);
    EXPECT_TRUE(host.asked.empty());
    fclose(f);
}

TEST(TaggedText, LoadXFloatAndInt)
{
    const struct {
        const char* text;
        int n;
        // 1 when the text ends right after the last number without a blank, even though that value
        // is stored.
        int result;
        float values[3];
    } cases[] = {
        {"1.5 NA 2 ", 3, 0, {1.5f, 1e30f, 2.0f}},
        {"1.5 NA 2", 3, 1, {1.5f, 1e30f, 2.0f}},
        {"1.5  NaN   2 ", 3, 0, {1.5f, 1e30f, 2.0f}},  // runs of blanks separate once
        {"-.5 1e3 0.25", 3, 1, {-0.5f, 1000.0f, 0.25f}},
    };
    for (const auto& c : cases) {
        float v[3] = {-7, -7, -7};
        EXPECT_EQ(LoadXFloat(c.text, v, c.n), c.result) << c.text;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(v[i], c.values[i]) << c.text << " #" << i;
    }
    float v[3] = {-7, -7, -7};
    EXPECT_EQ(LoadXFloat("4 5", v, 3), 1);
    EXPECT_EQ(v[2], -7.0f);  // nothing invented for a missing value
    int32_t iv[3];
    EXPECT_EQ(LoadXInt("3  -4 12 ", iv, 3), 0);
    EXPECT_EQ(iv[0], 3);
    EXPECT_EQ(iv[1], -4);
    EXPECT_EQ(iv[2], 12);
}

TEST(TaggedText, DamagedArraysStayInBounds)
{
    ScopedTestHost host;
    // A claims two thousand million members but holds one. Index 1999999999 lies inside the
    // claimed size, so the null below shows that the text itself bounds the lookup.
    FILE* f = filewith("<S>\n  <array A size=2000000000>\n0=a\n  </array A>\n  <array B size=3>\n0=x\n</S>\n");
    BHString s;
    ASSERT_EQ(OpenSectionTag(f, "S", s, 1, 0), 0);
    arraymenberentrystr cache;
    EXPECT_STREQ(GetArrayMember("A", 0, s, nullptr, &cache, 1), "a");
    EXPECT_EQ(GetArrayMember("A", 1999999999, s, nullptr, &cache, 1), nullptr);
    freearraycache(cache);
    EXPECT_EQ(GetArrayMember("B", 0, s, nullptr, nullptr, 0), nullptr);  // no end line
    fclose(f);
}
