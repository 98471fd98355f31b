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
        const char* shown[] = {"13.456", "0.00000045", "2.345", "100.00"};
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
        EXPECT_STREQ(d.valuefields[0]->text, "340282346638528859811704183484516925440.00");
        host.key('3').key(KEYRETURN);
        EXPECT_EQ(d.ShowDialog(), 1);
        EXPECT_EQ(d.values[0], FLT_MAX);
        EXPECT_EQ(d.values[1], -FLT_MAX);
    }
}

// --- the filter view's boxes ---

class FilterBoxes : public Page {};

TEST_F(FilterBoxes, ApplyStoresTheValuesInFieldOrderAndFiltersAgain)
{
    openstandard();
    // The values as read: the working values plus 50.
    for (uint32_t o = 0; o < genes; ++o) {
        genexptype* x = objdata[o];
        x->origdata = static_cast<float*>(malloc(sizeof(float) * nbrmeasures));
        for (uint32_t s = 0; s < nbrmeasures; ++s)
            x->origdata[s] = x->cmcolumndata[s] + 50.0f;
    }
    DialogScope dialogs(g);
    Display3& m = master();
    m.SetDispMode(PageView::Curves, 0);
    m.PaintAll(0);
    valceiling = 16000, valfloor = 20, valminratio = 2, valmindiff = 100;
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

} // namespace
