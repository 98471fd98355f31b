// The filter threshold dialog on the scripted dialog host: what it opens
// with, its validity rules and keys, the reading of its texts, and the
// filter view's boxes that open it and take its values.
#include "../dialogscope.h"
#include "pagefixture.h"

#include "classmarker/cmparams.h"
#include "graphics/editfield.h"
#include "views/classmarking/cmfilterdialog.h"
#include "engine/keys.h"

#include <cfloat>
#include <string>

namespace {

class FilterDialog : public ::testing::Test {
protected:
    // Types a key into the dialog as the host hands it over.
    void type(ChooseFilterParam& d, char key, int modifiers = 0)
    {
        d.BeginDraw();
        d.KeyDown(key, modifiers, 0, 0);
        d.EndDraw();
    }
    WidgetTestHost host;
};

TEST_F(FilterDialog, OpensOnTheValuesWithThePressedFieldSelected)
{
    ChooseFilterParam d("Filtering parameters", 260, 140, nullptr, 16000, 20, 2, 100, 2);
    const char* shown[] = {"16000.00", "20.00", "2.00", "100.00"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(d.valuefields[i]->text, shown[i]);
        EXPECT_EQ(d.valuefields[i]->focused, i == 2);
    }
    EXPECT_EQ(d.valuefields[2]->caret, 0);
    EXPECT_EQ(d.valuefields[2]->selend, int(strlen("2.00")));
    EXPECT_EQ(d.applybutton->style, ButtonStyle::disabled);
    // The first box passes -1: field 0.
    ChooseFilterParam first("Filtering parameters", 260, 140, nullptr, 16000, 20, 2, 100, -1);
    EXPECT_EQ(first.valuefields[0]->focused, 1);
    // Shift-Tab on field 0 goes to field 3; Tab wraps back.
    type(first, KEYTAB, MODSHIFT);
    EXPECT_EQ(first.valuefields[3]->focused, 1);
    type(first, KEYTAB);
    EXPECT_EQ(first.valuefields[0]->focused, 1);
}

TEST_F(FilterDialog, ErrorsTurnTheirFieldRedAndKeepApplyDisabled)
{
    struct Case {
        int field;
        const char* text;
        int red;  // the field shown red, -1 none
        ButtonStyle apply;
    };
    const Case cases[] = {
        {0, "20", 1, ButtonStyle::disabled},      // a maximum equal to the minimum: the minimum is wrong
        {2, "-1", 2, ButtonStyle::disabled},      // a negative fold
        {3, "-5", 3, ButtonStyle::disabled},      // a negative absolute change
        {2, "1.2.3", 2, ButtonStyle::disabled},   // not one number
        {2, "2,5", -1, ButtonStyle::normal},    // ',' is a decimal point
        {3, "", -1, ButtonStyle::normal},       // empty reads 0
        {0, "16000", -1, ButtonStyle::disabled},  // the same value again: nothing changed
    };
    for (const Case& c : cases) {
        ChooseFilterParam d("Filtering parameters", 260, 140, nullptr, 16000, 20, 2, 100, c.field);
        d.valuefields[c.field]->SetText(c.text);
        d.CheckValidity();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(d.valuefields[i]->textcolour, i == c.red ? 0xFFu : 0u) << c.text << " field " << i;
        EXPECT_EQ(d.applybutton->style, c.apply) << c.text;
    }
    float v = -1;
    EXPECT_TRUE(ChooseFilterParam::ReadValue("2,5", &v));
    EXPECT_FLOAT_EQ(v, 2.5f);
    EXPECT_FALSE(ChooseFilterParam::ReadValue("1.2.3", &v));
    EXPECT_FALSE(ChooseFilterParam::ReadValue("-", &v));
    EXPECT_TRUE(ChooseFilterParam::ReadValue("", &v));
    EXPECT_EQ(v, 0.0f);
}

// What a scientist types, key by key into the focused field: taken as
// meant, or refused where the user sees it (a red field, a message).
TEST_F(FilterDialog, TypedNumbersAreTakenAsMeantOrRefusedVisibly)
{
    const std::string told =
        "This field takes a number: digits, a point or a comma, a sign and an exponent, as in 2,5 or 4.5e-7.";
    const struct {
        int field;
        const char* keys;
        const char* text;  // the field's text after the keys
        float value;       // read from it, when it is valid
        bool red;
        int messages;
    } cases[] = {
        {0, "1e39", "1e39", FLT_MAX, false, 0},    // past single precision: no limit
        {1, "-1e39", "-1e39", -FLT_MAX, false, 0},
        {0, "2e4", "2e4", 2e4f, false, 0},
        {3, "4.5e-7", "4.5e-7", 4.5e-7f, false, 0},
        {2, "2,5", "2,5", 2.5f, false, 0},
        {0, "1E3", "1E3", 1e3f, false, 0},
        {2, "1.2.3", "1.2.3", 0, true, 0},
        {3, "4.5e-", "4.5e-", 0, true, 0},          // not yet a number
        {2, "3x", "3", 3.0f, false, 1},             // a letter refused, said
        {2, "a b7", "7", 7.0f, false, 1},           // said once until a key is taken
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        host.asked.clear();
        ChooseFilterParam d("Filtering parameters", 260, 140, nullptr, 16000, 20, 2, 100, c.field);
        for (const char* k = c.keys; *k; ++k)
            type(d, *k);
        EXPECT_STREQ(d.valuefields[c.field]->text, c.text);
        EXPECT_EQ(d.valuefields[c.field]->textcolour, c.red ? 0xFFu : 0u);
        EXPECT_EQ(d.applybutton->style, c.red ? ButtonStyle::disabled : ButtonStyle::normal);
        if (!c.red) {
            EXPECT_EQ(d.values[c.field], c.value);
        }
        int said = 0;
        for (const auto& a : host.asked)
            said += a.kind == "message" && a.text == told;
        EXPECT_EQ(said, c.messages);
    }
}

TEST_F(FilterDialog, ReturnAppliesOnlyWhenEnabled)
{
    {
        // Maximum typed equal to the minimum: Return does nothing, Escape cancels.
        ChooseFilterParam d("Filtering parameters", 260, 140, nullptr, 16000, 20, 2, 100, 0);
        host.then([&] { d.valuefields[0]->SetText(""); });
        host.key('2').key('0').key(KEYRETURN).idle().key(KEYESCAPE);
        EXPECT_EQ(d.ShowDialog(), 0);
        EXPECT_EQ(d.valuefields[1]->textcolour, 0xFFu);
    }
    {
        // Values that two decimals would round open with the decimals they
        // need: an arrow changes nothing, so Return does nothing.
        ChooseFilterParam d("Filtering parameters", 260, 140, nullptr, 13.456f, 4.5e-7f, 2.345f, 100, 2);
        const char* shown[] = {"13.456", "4.5e-7", "2.345", "100.00"};
        for (int i = 0; i < 4; ++i)
            EXPECT_STREQ(d.valuefields[i]->text, shown[i]);
        host.key(KEYRIGHT).key(KEYRETURN).idle().key(KEYESCAPE);
        EXPECT_EQ(d.ShowDialog(), 0);
    }
    {
        // A new fold: the fields left alone apply the values they opened with.
        ChooseFilterParam d("Filtering parameters", 260, 140, nullptr, 13.456f, 4.5e-7f, 2.345f, 1e-30f, 2);
        host.key('3').key(KEYRETURN);
        EXPECT_EQ(d.ShowDialog(), 1);
        EXPECT_EQ(d.values[0], 13.456f);
        EXPECT_EQ(d.values[1], 4.5e-7f);
        EXPECT_EQ(d.values[2], 3.0f);
        EXPECT_EQ(d.values[3], 1e-30f);
    }
    {
        // Past single precision: the largest float, as the parameter file takes it, and it opens so.
        float v = 0;
        EXPECT_TRUE(ChooseFilterParam::ReadValue(("1" + std::string(40, '0')).c_str(), &v));
        EXPECT_EQ(v, FLT_MAX);
        ChooseFilterParam d("Filtering parameters", 260, 140, nullptr, FLT_MAX, -FLT_MAX, 2, 100, 2);
        EXPECT_STREQ(d.valuefields[0]->text, "3.4028235e38");
        EXPECT_STREQ(d.valuefields[1]->text, "-3.4028235e38");
        host.key('3').key(KEYRETURN);
        EXPECT_EQ(d.ShowDialog(), 1);
        EXPECT_EQ(d.values[0], FLT_MAX);
        EXPECT_EQ(d.values[1], -FLT_MAX);
    }
}

// --- the filter view's boxes ---

class FilterBoxes : public Page {
protected:
    // The standard page in its filter view, its values as read the working
    // values plus 50, the thresholds 16000, 20, 2 and 100.
    Display3& openfilterview()
    {
        openstandard();
        for (uint32_t o = 0; o < genes; ++o) {
            genexptype* x = objdata[o];
            x->origdata = static_cast<float*>(malloc(sizeof(float) * nbrmeasures));
            for (uint32_t s = 0; s < nbrmeasures; ++s)
                x->origdata[s] = x->cmcolumndata[s] + 50.0f;
        }
        Display3& m = master();
        m.SetDispMode(PageView::Curves, 0);
        m.PaintAll(0);
        valceiling = 16000, valfloor = 20, valminratio = 2, valmindiff = 100;
        return m;
    }
};

TEST_F(FilterBoxes, ApplyStoresTheValuesInFieldOrderAndFiltersAgain)
{
    Display3& m = openfilterview();
    DialogScope dialogs(g);
    const int v = m.vframepos1;
    // The minimum box (210, v - 21): field 1 focused; a new fold typed after Tab.
    dialogs.then([&] { EXPECT_EQ(dialogs.host->Depth(), 1); })
        .key(KEYTAB)
        .key('3')
        .key(KEYRETURN);
    m.ProcessMouseDown(240, v - 21 + 8);
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Filtering parameters 260 140"}));
    EXPECT_EQ(valceiling, 16000.0f);
    EXPECT_EQ(valfloor, 20.0f);
    EXPECT_EQ(valminratio, 3.0f) << "the fold field's selected text replaced";
    EXPECT_EQ(valmindiff, 100.0f);
    // Filtered again: no gene of the small set changes threefold.
    for (uint32_t o = 0; o < genes; ++o)
        EXPECT_NE(objdata[o]->filterreason, 0) << o;
    EXPECT_EQ(m.validgenes, 0);
    // Cancel keeps the values.
    dialogs.shown.clear();
    dialogs.key(KEYTAB).key('5').key(KEYESCAPE);
    m.ProcessMouseDown(490, v - 41 + 8);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(valminratio, 3.0f);
    EXPECT_EQ(dialogs.script.size(), 0u);
}

// The boxes say each value as the dialog's fields do: significant digits,
// an exponent where it is very large or small, fewer digits only where the
// box is too narrow for them.
TEST_F(FilterBoxes, TheBoxesSayTheirValues)
{
    openstandard();
    Display3& m = master();
    m.SetDispMode(PageView::Curves, 0);
    const struct {
        float values[4];  // ceiling, floor, fold, absolute change
        const char* shown[4];
    } cases[] = {
        {{3e38f, 4.5e-7f, 13.456f, 1e-10f}, {"3e38", "4.5e-7", "13.456", "1e-10"}},
        {{16000, 0, 2, 100}, {"16000.0", "0.0", "2.0", "100.0"}},
        {{FLT_MAX, -FLT_MAX, 2.345f, 0.25f}, {"3.4028e38", "-3.403e38", "2.345", "0.25"}},
    };
    for (const auto& c : cases) {
        valceiling = c.values[0], valfloor = c.values[1], valminratio = c.values[2], valmindiff = c.values[3];
        TextPlaces rec;
        m.DisplayFilter(0);
        const int v = m.vframepos1;
        const int at[4][2] = {{210, 41}, {210, 21}, {460, 41}, {460, 21}};
        for (int i = 0; i < 4; ++i) {
            std::string got = "(none)";
            for (const auto& r : rec.texts)
                if (r.x == at[i][0] + 5 && r.y == v - at[i][1] + 5)
                    got = r.text;
            EXPECT_EQ(got, c.shown[i]) << i;
            EXPECT_LE(rec.StringWidth(got.c_str(), 0), 55) << got;
        }
    }
    valceiling = 16000, valfloor = 20, valminratio = 2, valmindiff = 100;
}

// A minimum absolute change typed as 0 is kept as the parameter file keeps
// it, so that the box, the dialog and a restart say the same value.
TEST_F(FilterBoxes, AnAbsoluteChangeOfZeroIsKeptAsTheParameterFileKeepsIt)
{
    Display3& m = openfilterview();
    DialogScope dialogs(g);
    dialogs.key('0').key(KEYRETURN);
    m.ProcessMouseDown(490, m.vframepos1 - 21 + 8);
    EXPECT_EQ(valmindiff, 1e-10f);
    ASSERT_TRUE(cmsetparamvalue(27, "0"));
    EXPECT_EQ(valmindiff, 1e-10f);
    valmindiff = 100;
}

} // namespace
