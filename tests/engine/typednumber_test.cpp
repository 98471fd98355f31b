// Numbers as a user types them and as fields and boxes show them.
#include "engine/typednumber.h"

#include "engine/clocale.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

TEST(TypedNumber, ATextIsTakenAsMeantOrNotAtAll)
{
    struct Case {
        const char* text;
        bool taken;
        double value;
    };
    // The comma counts as a decimal point and blanks around the number are dropped. inf, nan and
    // 0x10 are refused although strtod reads them, and 4.5-7 because text is left over.
    const Case cases[] = {
        {"1e39", true, 1e39},     {"-1e39", true, -1e39},  {"2e4", true, 2e4},   {"4.5e-7", true, 4.5e-7},
        {"4.5E-7", true, 4.5e-7}, {"2,5", true, 2.5},      {" 13.456 ", true, 13.456}, {"+3", true, 3},
        {"-0", true, 0},          {"1.2.3", false, 0},     {"4.5-7", false, 0},  {"1e", false, 0},
        {"-", false, 0},          {"", false, 0},          {"   ", false, 0},     {"12abc", false, 0},
        {"inf", false, 0},        {"nan", false, 0},       {"0x10", false, 0},   {"1 2", false, 0},
        {"1,2,3", false, 0},
    };
    for (const Case& c : cases) {
        // -99 stays in v when the text is refused, so bad input leaves the caller's variable as it
        // was.
        double v = -99;
        EXPECT_EQ(readtypednumber(c.text, &v), c.taken) << c.text;
        EXPECT_EQ(v, c.taken ? c.value : -99) << c.text;
    }
    EXPECT_FALSE(readtypednumber(nullptr, nullptr));
}

TEST(TypedNumber, AWholeNumberRefusesAFractionAndWhatLongLongCannotHold)
{
    // The value decides, not the spelling: 2e4 and 1.0 are whole, 2,5 is not. The largest long
    // long is 9,223,372,036,854,775,807, so 9e18 fits and 9.3e18 does not.
    const struct {
        const char* text;
        bool taken;
        long long value;
    } cases[] = {{"2e4", true, 20000}, {"-12", true, -12}, {"1.0", true, 1}, {"2,5", false, 0},
                 {"1e39", false, 0},   {"9.3e18", false, 0}, {"9e18", true, 9000000000000000000LL}, {"x", false, 0}};
    for (const auto& c : cases) {
        long long v = -99;
        EXPECT_EQ(readtypedwhole(c.text, &v), c.taken) << c.text;
        EXPECT_EQ(v, c.taken ? c.value : -99) << c.text;
    }
}

TEST(TypedNumber, KeysOfANumberAndTheFloatLimit)
{
    for (char k : std::string("0123456789.,-+eE"))
        EXPECT_TRUE(numberkey(k)) << k;
    // Of these keys E alone is accepted. A blank is refused as a key, although readtypednumber
    // allows blanks around a number.
    for (char k : std::string("aExX /\t"))
        EXPECT_EQ(numberkey(k), k == 'E') << k;
    EXPECT_FALSE(numberkey('\0'));
    EXPECT_EQ(floatlimit(1e39), FLT_MAX);
    EXPECT_EQ(floatlimit(-1e39), -FLT_MAX);
    EXPECT_EQ(floatlimit(2e4), 2e4f);
}

// Every shown text says its value: it reads back as the same float.
TEST(TypedNumber, AShownFloatSaysItsValue)
{
    // In plain notation decimals is a minimum, or -1 for none: 0.1 with 2 gives 0.10, while 13.456
    // with 1 keeps all its digits. digits limits the significant digits, so 13.456 with 4 gives
    // 13.46.
    const struct {
        float value;
        int decimals, digits;
        const char* shown;
    } cases[] = {
        {13.456f, -1, 9, "13.456"},     {13.456f, 1, 9, "13.456"},     {13.456f, 2, 4, "13.46"},
        {4.5e-7f, 1, 9, "4.5e-7"},      {FLT_MAX, 2, 9, "3.4028235e38"}, {-FLT_MAX, -1, 9, "-3.4028235e38"},
        {3e38f, -1, 9, "3e38"},         {0.0f, 2, 9, "0.00"},          {0.0f, -1, 9, "0"},
        {1e-10f, 2, 9, "1e-10"},        {16000.0f, 2, 9, "16000.00"},  {16000.0f, -1, 9, "16000"},
        {0.0001f, -1, 9, "0.0001"},     {2e7f, 1, 9, "2e7"},           {1234567.0f, -1, 9, "1234567"},
        {0.1f, 2, 9, "0.10"},           {1.0f / 3, -1, 9, "0.33333334"}, {FLT_MAX, -1, 5, "3.4028e38"},
        {2.9999998f, -1, 4, "3"},       {-1234.5678f, 2, 6, "-1234.57"},
    };
    for (const auto& c : cases) {
        const std::string s = shownfloat(c.value, c.decimals, c.digits);
        EXPECT_EQ(s, c.shown) << c.value;
        // Nine significant digits are enough to tell any two floats apart; the shorter forms are
        // rounded and need not read back.
        if (c.digits == 9) {
            EXPECT_EQ(float(c_strtod(s.c_str(), nullptr)), c.value) << s;
        }
    }
}
