// Texts and numbers written as comma-separated cells come back unchanged
// through the program's own reader.
#include "engine/clocale.h"
#include "model/data/csvtext.h"
#include "modelfixture.h"

#include <cmath>
#include <cstring>

namespace {

TEST(CsvText, QuotesAreDoubledAndLineBreaksBlanked)
{
    const struct {
        const char* text;
        const char* cell;
    } cases[] = {
        {"plain", "\"plain\""},
        {"a, b", "\"a, b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"", "\"\""},
        {nullptr, "\"\""},
        {"two\nlines\r", "\"two lines \""},
    };
    for (const auto& c : cases) {
        std::string out;
        appendcsvtext(out, c.text);
        EXPECT_EQ(out, c.cell) << (c.text ? c.text : "(null)");
    }
}

TEST(CsvText, NumbersAreShortAndExact)
{
    const struct {
        float v;
        const char* text;
    } cases[] = {{1.5f, "1.5"}, {2.0f, "2"}, {0.0f, "0"}, {-0.25f, "-0.25"}, {0.000001f, "1e-06"},
                 {3.14f, "3.14"}, {-2.0f, "-2"}, {123456.0f, "123456"}};
    for (const auto& c : cases) {
        std::string out;
        appendcsvnumber(out, c.v);
        EXPECT_EQ(out, c.text);
    }
    // Every float of a wide sweep reads back (through double, as the reader
    // reads) to the same bits.
    uint32_t bits = 0x00800000u;
    for (int i = 0; i < 200000; ++i, bits += 0x3F7Fu) {
        float v;
        memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v))
            continue;
        std::string out;
        appendcsvnumber(out, v);
        const float back = float(c_strtod(out.c_str(), nullptr));
        ASSERT_EQ(memcmp(&back, &v, sizeof v), 0) << out;
    }
}

// Export values: "%.5f" with trailing zeros and point dropped, never "-0".
TEST(CsvText, RawDataHasFiveDecimalsAtMost)
{
    const struct {
        float v;
        const char* text;
    } cases[] = {{2.5f, "2.5"},      {3.0f, "3"},         {0.0f, "0"},          {-0.0f, "0"},
                 {-0.000004f, "0"},  {-0.000006f, "-0.00001"}, {0.000004f, "0"}, {1.234567f, "1.23457"},
                 {-12.5f, "-12.5"},  {100.0f, "100"},     {16000.0f, "16000"},  {0.1f, "0.1"}};
    for (const auto& c : cases)
        EXPECT_EQ(TransformRawData2String(c.v), c.text) << c.v;
    // The same digits as printf over a sweep of magnitudes.
    char want[64];
    for (float v = -3000.0f; v < 3000.0f; v += 0.37731f) {
        int n = snprintf(want, sizeof want, "%.5f", double(v));
        while (n > 0 && want[n - 1] == '0')
            --n;
        if (n > 0 && want[n - 1] == '.')
            --n;
        std::string w(want, size_t(n));
        if (w == "-0")
            w = "0";
        ASSERT_EQ(TransformRawData2String(v), w);
    }
}

class CsvQuotes : public ModelTest {
protected:
    ~CsvQuotes() override { freedataset(); }
    testchip chip;
};

// What the writers write, the reader reads: doubled quotes inside quoted
// cells, commas inside quotes, the header's experiment names.
TEST_F(CsvQuotes, WrittenCellsReadBack)
{
    const char* names[] = {"plain", "with, comma", "say \"hi\"", "\"quoted\"", "end\"", "a\"\"b"};
    std::string text = "ID,Description";
    for (const char* e : {"e1", "e \"2\"", "e,3"}) {
        text += ',';
        appendcsvtext(text, e);
    }
    text += '\n';
    for (const char* n : names) {
        appendcsvtext(text, n);
        text += ',';
        appendcsvtext(text, n);
        text += ",1,2,3.5\n";
    }
    const std::string path = writefile("data.csv", text);
    ASSERT_EQ(chip.readcsvdata(path.c_str(), nullptr, 0), 1) << host.log;
    ASSERT_EQ(chip.NBROBJ, 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_STREQ(objdata[i]->name, names[i]);
        EXPECT_STREQ(objdata[i]->description, names[i]);
        EXPECT_EQ(objdata[i]->origdata[2], 3.5f);
    }
    EXPECT_STREQ(attribname[1], "e \"2\"");
    EXPECT_STREQ(attribname[2], "e,3");
}

// Cells of older files keep their reading: a quote that does not begin a
// cell is text, and what follows a closing quote up to the comma is dropped.
TEST_F(CsvQuotes, OlderCellsReadAsBefore)
{
    const std::string path =
        writefile("data.csv", "ID,Description,e1,e2,e3\na\"b,\"c\"d,1,2,3\n\"\",\"unclosed,1,2,3\n");
    ASSERT_EQ(chip.readcsvdata(path.c_str(), nullptr, 0), 1) << host.log;
    ASSERT_EQ(chip.NBROBJ, 1u);
    EXPECT_STREQ(objdata[0]->name, "a\"b");
    EXPECT_STREQ(objdata[0]->description, "c");
}

} // namespace
