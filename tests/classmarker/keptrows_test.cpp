// A run filter's thresholds as a project writes them and as it reads them
// back: the same value, and from a file of six decimals every value those
// decimals may stand for.
#include "classmarker/keptrows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string sixdecimals(float v)
{
    char t[64];
    snprintf(t, sizeof t, "%f", double(v));
    return t;
}

// As the project reader takes a number: a double rounded to single precision.
float readback(const std::string& text) { return float(strtod(text.c_str(), nullptr)); }

TEST(ThresholdText, SixDecimalsWhereTheyReadBackElseEnoughDigits)
{
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {1000000.0f, "1000000.000000"}, {-1000000.0f, "-1000000.000000"}, {16000.0f, "16000.000000"},
        {20.0f, "20.000000"},           {0.0f, "0.000000"},               {2.5f, "2.500000"},
        {0.1f, "0.100000"},             {1e-5f, "0.000010"},              {1e30f, "1000000015047466219876688855040.000000"},
        {1.5e-6f, "1.50000005e-06"},    {1e-10f, "1.00000001e-10"},       {0.1234567f, "0.123456702"},
        {-4.5e-7f, "-4.49999987e-07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cmthresholdtext(c.value), c.text);
        EXPECT_EQ(readback(c.text), c.value);
    }
    // Floats of every size read back as themselves, in six decimals whenever those do.
    uint32_t bits = 12345;
    for (int i = 0; i < 200000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float v;
        memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v))
            continue;
        const std::string text = cmthresholdtext(v);
        ASSERT_EQ(readback(text), v) << text;
        if (readback(sixdecimals(v)) == v) {
            ASSERT_EQ(text, sixdecimals(v));
        }
    }
}

TEST(ThresholdText, ASixDecimalTextStandsForEveryValueWrittenSo)
{
    const auto below = [](float v) { return std::nextafter(v, -INFINITY); };
    const auto above = [](float v) { return std::nextafter(v, INFINITY); };
    const struct {
        const char* text;
        float lo, hi;  // not a number: only that the ends are those of the text
    } cases[] = {
        {"0.000002", 1.5e-6f, 2.5e-6f},
        {"0.000000", 0.0f, 5e-7f},
        {"-0.000000", -5e-7f, -0.0f},
        {"0.500000", NAN, NAN},
        {"0.000002\r", 1.5e-6f, 2.5e-6f},
        // Only one value is written so, or the text is not of six decimals.
        {"100.000000", 100.0f, 100.0f},
        {"1.50000005e-06", 1.5e-6f, 1.5e-6f},
        {"0.0000020", 2e-6f, 2e-6f},
        {"2", 2.0f, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const float value = readback(c.text);
        const cmkeptthreshold t = cmthresholdspan(c.text, value);
        EXPECT_EQ(t.value, value);
        if (!std::isnan(c.lo)) {
            EXPECT_EQ(t.lo, c.lo);
            EXPECT_EQ(t.hi, c.hi);
        }
        if (t.lo != t.hi) {
            const std::string six = sixdecimals(value);
            EXPECT_EQ(sixdecimals(t.lo), six);
            EXPECT_EQ(sixdecimals(t.hi), six);
            EXPECT_NE(sixdecimals(below(t.lo)), six);
            EXPECT_NE(sixdecimals(above(t.hi)), six);
        }
    }
}

} // namespace
