// The rule every writer of data values follows, and the one by which a number
// is shown: each reads back as the value, to the digits promised.
#include "engine/numbertext.h"
#include "engine/typednumber.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string written(float v, float largest, int digits)
{
    char text[DATAVALUECHARS];
    const int length = datavaluetext(v, largest, digits, text);
    EXPECT_EQ(length, int(strlen(text))) << text;
    return text;
}

double readback(const std::string& text)
{
    double d = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), d);
    EXPECT_EQ(r.ptr, text.data() + text.size()) << text;
    return d;
}

float frombits(uint32_t b)
{
    float v;
    memcpy(&v, &b, sizeof v);
    return v;
}

// The value rounded to n significant digits, as the exact value rounds.
double significant(float v, int n)
{
    char e[64];
    snprintf(e, sizeof e, "%.*e", n - 1, double(v));
    return readback(e);
}

// Each value its own row: a file at any scale gives back every value to the
// digits it promises, and each at ordinary scale as "%f" writes it.
TEST(DataValueText, EveryScaleReadsBackToThePromisedDigits)
{
    const float values[] = {1.234e-7f, -3e-7f, 3.2e-5f, 0.0000499f, 1e-23f, 3e38f, -3e38f, 0.12345678f,
                            0.1f,      -0.5f,  1000000, 16000.25f, std::numeric_limits<float>::denorm_min()};
    for (const int digits : {3, 4, 6, 9})
        for (const float v : values) {
            SCOPED_TRACE(std::to_string(digits) + " digits, " + std::to_string(v));
            const std::string text = written(v, std::fabs(v), digits);
            const std::string decimals = text.substr(text.find('.') + 1);
            EXPECT_GE(int(decimals.size()), digits) << text;
            if (std::fabs(v) >= 0.1f) {
                char fixed[64];
                snprintf(fixed, sizeof fixed, "%.*f", digits, double(v));
                EXPECT_EQ(text, fixed);
            } else {
                EXPECT_EQ(readback(text), significant(v, digits)) << text;
                // No decimal more than those digits need.
                if (int(decimals.size()) > digits && decimals.back() == '0')
                    ADD_FAILURE() << text;
            }
        }
    struct Case {
        float v;
        int digits;
        const char* text;
    } const cases[] = {
        {1.234e-7f, 6, "0.0000001234"}, {-3e-7f, 6, "-0.0000003"}, {3.2e-5f, 6, "0.000032"},
        {0.0000499f, 6, "0.0000499"},   {1.234e-7f, 4, "0.0000001234"}, {0.12345678f, 6, "0.123457"},
        {0.12345678f, 9, "0.123456784"}, {0.015625f, 4, "0.01562"},  // a tie, rounded to even
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c.v, std::fabs(c.v), c.digits), c.text);
}

// A row whose largest value is 0.1 or more is written as printf's "%.*f",
// whatever its small values: ordinary files stay byte for byte what they
// were. Only a zero loses its sign.
TEST(DataValueText, OrdinaryRowsAreWrittenAsPrintfWritesThem)
{
    std::mt19937 random(58);
    std::uniform_int_distribution<uint32_t> bits;
    std::vector<float> values = {0.0f, -0.0f, -3e-7f, 2.5e-7f, 0.0078125f, 1.0000005f, 123456.789f, 3e12f, 3.4e38f};
    while (values.size() < 30000) {
        const uint32_t b = bits(random);
        const float v = frombits(b);
        if (std::isfinite(v))
            values.push_back(values.size() % 2 ? v : std::ldexp(float(b % 1000000), -int(b % 30)) * (b & 1 ? -1 : 1));
    }
    for (const int digits : {3, 4, 5, 6, 9})
        for (const float v : values) {
            char theirs[96];
            snprintf(theirs, sizeof theirs, "%.*f", digits, double(v));
            std::string expect = theirs;
            if (expect[0] == '-' && expect.find_first_not_of("-0.") == std::string::npos)
                expect.erase(0, 1);
            ASSERT_EQ(written(v, 0.1f, digits), expect) << v << " at " << digits;
        }
}

// Rows below 0.1: over every size a float takes, each value keeps its own
// digits with the fewest decimals that do.
TEST(DataValueText, SmallRowsKeepEachValuesOwnDigits)
{
    // Every float below 0.1 in size is as likely as any other (denormals
    // too), and binary fractions whose next digit is a tie.
    std::mt19937 random(11);
    std::uniform_int_distribution<uint32_t> below(1, 0x3DCCCCCC);  // the bits of the float just below 0.1
    std::vector<float> values;
    for (int i = 0; i < 30000; ++i)
        values.push_back(frombits(below(random) | (i % 2 ? 0x80000000u : 0)));
    for (int odd = 1; odd < 64; odd += 2)
        for (int k = 7; k < 40; ++k)
            values.push_back(-std::ldexp(float(odd), -k));
    for (const int digits : {4, 6, 9})
        for (const float v : values) {
            if (v == 0 || std::fabs(v) >= 0.1f)
                continue;
            const std::string text = written(v, std::fabs(v), digits);
            ASSERT_EQ(readback(text), significant(v, digits)) << text;
            const int decimals = int(text.size() - text.find('.') - 1);
            ASSERT_GE(decimals, digits) << text;
            char printed[96];
            snprintf(printed, sizeof printed, "%.*f", decimals, double(v));
            ASSERT_EQ(text, printed);
            if (decimals > digits) {
                snprintf(printed, sizeof printed, "%.*f", decimals - 1, double(v));
                ASSERT_NE(readback(printed), significant(v, digits)) << text << " could be " << printed;
            }
        }
}

TEST(ShowNumber, SaysTheValueAndKeepsOrdinaryOnesAsTheyWere)
{
    struct Case {
        float v;
        int decimals;
        const char* text;
    } const cases[] = {
        {0.0f, 3, "0.000"},      {-0.0f, 3, "0.000"},        {13.456f, 3, "13.456"},   {1000000, 3, "1000000.000"},
        {0.1f, 3, "0.100"},      {1.7e-6f, 3, "1.7e-6"},    {1e-5f, 3, "1e-5"},      {3e38f, 3, "3e38"},
        {-3e38f, 3, "-3e38"},   {std::numeric_limits<float>::max(), 3, "3.4028235e38"},
        {2e9f, 3, "2e9"},      {0.12345678f, 3, "0.12345678"}, {13.456f, 1, "13.456"}, {2.5f, 1, "2.5"},
        {1, 0, "1"},             {1e-10f, 0, "1e-10"},        {0.000125f, 3, "0.000125"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shownfloat(c.v, c.decimals), c.text) << c.v;
    // Whatever the float, what is shown reads back as it.
    std::mt19937 random(3);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 20000; ++i) {
        const float v = frombits(bits(random));
        if (!std::isfinite(v))
            continue;
        const std::string text = shownfloat(v, i % 4);
        float back = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size()) << text;
        ASSERT_EQ(back, v) << text;
        ASSERT_LE(text.size(), 16u) << text;
    }
}

} // namespace
