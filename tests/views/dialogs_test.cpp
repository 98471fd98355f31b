// The dialogs of the cluster window on the scripted dialog host: the
// run-parameter dialog's buttons and its answer, the contrast dialog's range
// and what applying writes, and the axis chooser's lists and Apply.
#include "model/stubprefs.h"
#include "dialogtesthost.h"
#include "ticklink.h"

#include "model/data/dataset.h"
#include "model/instance/chipinstance.h"
#include "views/axisdialog.h"
#include "views/clusterframe.h"
#include "views/contrastdialog.h"
#include "views/runparams.h"
#include "engine/keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Plays scripted input to the run-parameter, contrast, axis and hull dialogs and checks what they
// accept and store. Presses, keys, events and then() steps are queued on the host, and ShowDialog
// works through them in order, so a script has to be complete before that call. A then() step
// reads or changes the dialog between two inputs. Other tests skip the loop and call
// ValidateInput, AskValue or CheckOk themselves. ShowDialog returns 1 when the choice is accepted
// and 0 when the dialog is cancelled; accepted values land in these preferences or in the
// chipinstance.
clusterprefs dialogprefs;

class DialogsTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so prefs already refers to dialogprefs when it
    // is reset. Without the reset a test would open with the cluster count that an earlier one
    // stored.
    DialogsTest()
    {
        dialogprefs = clusterprefs();
    }
    // A press and release at (x, y).
    void click(int x, int y) { host.press(x, y).release(x, y); }
    // The texts drawn so far.
    bool drawn(const std::string& s) const
    {
        for (const auto& t : text.texts)
            if (t.text == s)
                return true;
        return false;
    }

    // Members are destroyed in reverse order, so the host outlives the text recorder and the
    // preferences scope.
    WidgetTestHost host;
    TickLink ticks;
    RecordingServices text;
    PreferencesScope prefs{&dialogprefs};
};

// --- the run-parameter dialog ---

TEST_F(DialogsTest, RunParametersEnableTheButtonsThatApplyToTheNumber)
{
    constexpr ButtonStyle on = ButtonStyle::normal, off = ButtonStyle::disabled;
    struct Case {
        const char* field;
        ButtonStyle run, reduce, increase;
    };
    // Run needs 2 to 128, and each arrow needs room on its side. So 1 can only be increased, 2
    // cannot be reduced, 128 cannot be increased, and 129 can only be reduced. Text that is no
    // whole number disables all three.
    const Case cases[] = {{"", off, off, off},    {"0", off, off, off},    {"1", off, off, on},   {"2", on, off, on},
                          {"128", on, on, off}, {"129", off, on, off}, {"12abc", off, off, off},
                          {"2e1", on, on, on}};
    ChooseParameters d("Clustering parameters", 250, 120, nullptr, "Dialogs/ChooseNumberClust.htm", 1, 0);
    d.BeginDraw();
    for (const Case& c : cases) {
        d.numberfield.SetText(c.field);
        d.ValidateInput();
        EXPECT_EQ(d.runbutton.style, c.run) << '"' << c.field << '"';
        EXPECT_EQ(d.reduce.style, c.reduce) << '"' << c.field << '"';
        EXPECT_EQ(d.increase.style, c.increase) << '"' << c.field << '"';
    }
    d.EndDraw();
    // A pasted text that is no whole number is none: 2e1 is twenty, not two.
    d.numberfield.SetText("12abc");
    // The leading 12 is not taken: the whole text has to be a number, and 0 stands for none.
    EXPECT_EQ(d.Number(), 0);
    // A wide font widens the dialog to its texts, Run keeping its place at the right.
    EXPECT_GE(d.width, 10 + getstringwidth(d.device, "Use the buttons to edit number of clusters."));
    EXPECT_EQ(d.runbutton.x, d.width - 60);
}

TEST_F(DialogsTest, RunParametersArrowsStopAtTwoAndAtOneHundredTwentyEight)
{
    // The field opens with the stored count, so three presses on reduce go from 3 to 2 and then
    // stay there.
    dialogprefs.prclnbrofkmeans = 3;
    ChooseParameters d("Clustering parameters", 250, 120, nullptr, nullptr, 1, 0);
    EXPECT_STREQ(d.GetText(), "3");
    for (int i = 0; i < 3; ++i)
        click(80, 72);  // reduce
    host.then([&] { EXPECT_STREQ(d.GetText(), "2"); });
    // Starting at 127, the first press on increase reaches 128 and the other two change nothing.
    host.then([&] { d.numberfield.SetText("127"); });
    for (int i = 0; i < 3; ++i)
        click(160, 72);  // increase
    host.then([&] { EXPECT_STREQ(d.GetText(), "128"); });
    // The position is read from the button, because the dialog may be wider than the 250 asked for
    // and Run moves with its right edge.
    click(d.runbutton.x + 10, d.runbutton.y + 8);
    EXPECT_EQ(d.ShowDialog(), 1);
    EXPECT_EQ(dialogprefs.prclnbrofkmeans, 128);
}

TEST_F(DialogsTest, RunParametersCancelAndReturnWithRunDisabledKeepTheNumber)
{
    dialogprefs.prclnbrofkmeans = 7;
    {
        ChooseParameters d("Clustering parameters", 250, 120, nullptr, nullptr, 1, 0);
        host.then([&] { d.numberfield.SetText("9"); });
        click(d.cancelbutton.x + 10, d.cancelbutton.y + 8);
        EXPECT_EQ(d.ShowDialog(), 0);
        // The 9 was only in the field; the preference is written when Run is accepted, not while
        // editing.
        EXPECT_EQ(dialogprefs.prclnbrofkmeans, 7);
    }
    {
        ChooseParameters d("Clustering parameters", 250, 120, nullptr, nullptr, 1, 0);
        host.then([&] {
            d.numberfield.SetText("1");
            d.BeginDraw();
            // The text is set by the script and not typed, so the check is called here to disable
            // Run before Return arrives.
            d.ValidateInput();
            d.EndDraw();
        });
        host.key(KEYRETURN).idle().key(KEYESCAPE);  // Return does nothing; Escape cancels
        EXPECT_EQ(d.ShowDialog(), 0);
        EXPECT_EQ(dialogprefs.prclnbrofkmeans, 7);
    }
    {
        ChooseParameters d("Clustering parameters", 250, 120, nullptr, nullptr, 1, 0);
        // The stored 7 is a valid count, so Run is enabled from the start and Return acts as Run.
        host.key(KEYRETURN);
        EXPECT_EQ(d.ShowDialog(), 1);
        EXPECT_STREQ(d.GetText(), "7");
    }
}

// The cluster count reads as every number field does: what is no whole
// number disables Run, a key no number holds is refused with a message.
TEST_F(DialogsTest, RunParametersReadTheCountAsANumberFieldDoes)
{
    const struct {
        const char* keys;
        const char* text;
        int number;
        int messages;
    } cases[] = {{"2e1", "2e1", 20, 0}, {"12", "12", 12, 0}, {"1x2", "12", 12, 1},
                 {"2,5", "2,5", 0, 0}, {"1.2", "1.2", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        host.asked.clear();
        ChooseParameters d("Clustering parameters", 250, 120, nullptr, nullptr, 1, 0);
        d.BeginDraw();
        // Keys are sent one at a time because the refusal happens per key; SetText would put the
        // whole text in at once.
        for (const char* k = c.keys; *k; ++k)
            d.KeyDown(*k, 0, 0, 0);
        d.EndDraw();
        EXPECT_STREQ(d.numberfield.text, c.text);
        EXPECT_EQ(d.Number(), c.number);
        EXPECT_EQ(d.runbutton.style, c.number >= 2 ? ButtonStyle::normal : ButtonStyle::disabled);
        EXPECT_EQ(int(host.asked.size()), c.messages);
    }
}

TEST_F(DialogsTest, RunParametersNoiseBoxIsShownWhenAllowedAndGreyWithoutTheGaussianCriterion)
{
    // The box takes its initial state from this global. The constructor's last two arguments
    // decide the rest: 1, 0 hides the box, 0, 1 shows it grey, and 1, 1 makes it usable.
    usenoise = 1;
    ChooseParameters hidden("p", 250, 120, nullptr, nullptr, 1, 0);
    EXPECT_FALSE(hidden.NoiseChoiceOffered());
    ChooseParameters grey("p", 250, 136, nullptr, nullptr, 0, 1);
    EXPECT_EQ(grey.noisebox.visible, 1);
    EXPECT_EQ(grey.noisebox.enabled, 0);
    EXPECT_FALSE(grey.NoiseChoiceOffered());
    ChooseParameters open("p", 250, 136, nullptr, nullptr, 1, 1);
    EXPECT_EQ(open.noisebox.state, 1);
    click(20, 92);  // the box: cleared
    click(open.runbutton.x + 10, open.runbutton.y + 8);
    EXPECT_EQ(open.ShowDialog(), 1);
    // Being offered says that the user could choose, not what was chosen: it stays true although
    // the box is now cleared.
    EXPECT_TRUE(open.NoiseChoiceOffered());
    EXPECT_EQ(open.noisebox.state, 0);
}

TEST_F(DialogsTest, RunParametersWithoutADialogWindowAskThroughTheTextPrompt)
{
    // While this host is in place ShowDialog asks by text prompt. The answer 1 is refused with the
    // message checked below and the prompt comes again; 12 is then accepted.
    ScopedTestHost plain;  // no dialog host
    plain.textanswers = {"1", "12"};
    ChooseParameters d("Clustering parameters", 250, 120, nullptr, nullptr, 1, 0);
    EXPECT_EQ(d.ShowDialog(), 1);
    EXPECT_STREQ(d.GetText(), "12");
    EXPECT_EQ(plain.lastmessage, "The number of clusters must be between 2 and 128.");
}

// --- the contrast dialog ---

class ContrastTest : public DialogsTest {
protected:
    ContrastTest()
    {
        // With this largest value the slider ends at 32, twice a base of 16. The number is 13/32,
        // exact in binary, so the input adds no rounding to the bounds.
        inst.maxvalue = 0.40625f;
        inst.heatmaxvalue = 8.0f;
    }
    chipinstance inst;
};

TEST_F(ContrastTest, StandardValueAndRangeFollowTheLargestValue)
{
    ChooseContrast d("Change contrast value", 300, 150, nullptr, &inst);
    EXPECT_FLOAT_EQ(d.slider.minimum, 0.1f);
    EXPECT_FLOAT_EQ(d.slider.maximum, 32.0f);
    EXPECT_FLOAT_EQ(d.slider.value, 8.0f);
    host.key(KEYESCAPE);
    EXPECT_EQ(d.ShowDialog(), 0);
    EXPECT_TRUE(drawn("Standard contrast value 8.00."));

    inst.heatmaxvalue = 40.0f;  // above twice the base: opens at the maximum
    ChooseContrast high("c", 300, 150, nullptr, &inst);
    EXPECT_FLOAT_EQ(high.slider.value, 32.0f);

    // The range is derived from the largest value, so zero is the edge case. The checks rule out
    // an infinite or undefined maximum and an empty range.
    inst.maxvalue = 0.0f;  // no largest value: still a finite range
    ChooseContrast none("c", 300, 150, nullptr, &inst);
    EXPECT_TRUE(std::isfinite(none.slider.maximum));
    EXPECT_GT(none.slider.maximum, none.slider.minimum);
}

TEST_F(ContrastTest, TypedValuesWithinTheRangeAreTakenOthersRefused)
{
    ChooseContrast d("c", 300, 150, nullptr, &inst);
    struct Case {
        const char* typed;
        float expect;
        bool refused;
    };
    // The dialog is shared by all rows, so a refused row expects the value of the row before it:
    // 32.01 and abc leave 32, 3x and 1.2.3 leave 12.5. Both ends of the range are accepted, and a
    // comma is read as a decimal point.
    const Case cases[] = {{"0.1", 0.1f, false}, {"32", 32.0f, false}, {"32.01", 32.0f, true},
                          {"abc", 32.0f, true}, {"12.5", 12.5f, false}, {"2,5", 2.5f, false},
                          {"1.25e1", 12.5f, false}, {"3x", 12.5f, true}, {"1.2.3", 12.5f, true}};
    for (const Case& c : cases) {
        host.textanswers = {c.typed};
        // Cleared for each row, since an accepted value shows no message and the old one would
        // remain.
        host.lastmessage.clear();
        d.AskValue();
        EXPECT_FLOAT_EQ(d.slider.value, c.expect) << c.typed;
        EXPECT_EQ(host.lastmessage, c.refused ? "Contrast value must be between 0.10 and 32.00." : "") << c.typed;
    }
}

TEST_F(ContrastTest, ReturnAppliesAndStaysOpenALaterCancelKeepsIt)
{
    ChooseContrast d("c", 300, 150, nullptr, &inst);
    host.then([&] { d.slider.value = 4.0f; });
    host.key(KEYRETURN);
    // This step runs only because Return leaves the dialog open. Applying 4 has written the
    // instance and both colour globals, the inverse being 7 / 4 = 1.75.
    host.then([&] {
        EXPECT_FLOAT_EQ(inst.heatmaxvalue, 4.0f);
        EXPECT_FLOAT_EQ(maxcolvalue, 4.0f);
        EXPECT_FLOAT_EQ(invmaxcolvalue, 7.0f / 4.0f);
        d.slider.value = 20.0f;
    });
    click(205, 134);  // Cancel
    // The result 0 does not mean that nothing changed: Cancel drops the pending 20 but does not
    // take back the applied 4.
    EXPECT_EQ(d.ShowDialog(), 0);
    EXPECT_FLOAT_EQ(inst.heatmaxvalue, 4.0f);
    EXPECT_FLOAT_EQ(maxcolvalue, 4.0f);
}

// --- the axis chooser ---

TEST_F(DialogsTest, AxisListsShareTheWidthAndTakeTheirHeightOnSizing)
{
    ChooseAxis d("Choose graph axes", 600, 200, 3, 4, 0, 1, 2);
    for (int i = 0; i < 4; ++i)
        d.SetAxisName(i, ("e" + std::to_string(i)).c_str());
    // Three lists share 600 pixels, 200 each. Every list starts 5 pixels into its share and is 10
    // narrower, hence 190.
    const int xs[3] = {5, 205, 405};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.Table(i)->x, xs[i]);
        EXPECT_EQ(d.Table(i)->w, 190);
        EXPECT_EQ(int(d.Table(i)->GetSimpleSelection()), i);
    }
    DialogEvent sized;  // the window takes its size
    sized.kind = DialogEvent::ResizeCompleted, sized.x = 600, sized.y = 200;
    host.event(sized);
    host.key(KEYRETURN).idle().key(KEYESCAPE);  // nothing changed: Return does nothing
    EXPECT_EQ(d.ShowDialog(), 0);
    // The lists get their height from the resize event, not from the constructor: 200 less 60 is
    // 140.
    EXPECT_EQ(d.Table(0)->h, 200 - 60);
    EXPECT_EQ(d.Table(2)->y, 30);
}

TEST_F(DialogsTest, AxisApplyFollowsTheSelectionAndADoubleClickClosesAOneListDialog)
{
    {
        ChooseAxis d("Display mode", 300, 150, 1, 5, 2, 0, 0);
        for (int i = 0; i < 5; ++i)
            d.SetAxisName(i, "mode");
        d.SetAxisColor(1, 0x00FF00);
        // The colours have one entry for each of the five lines, and a line without a colour of
        // its own keeps 0.
        EXPECT_EQ(d.colors, (std::vector<unsigned>{0, 0x00FF00, 0, 0, 0}));
        // The initial line (2) is at y 30 + 16 + 2 x 14; two quick presses.
        click(50, 30 + 16 + 2 * 14 + 5);
        click(50, 30 + 16 + 2 * 14 + 5);
        EXPECT_EQ(d.ShowDialog(), 1);
        EXPECT_EQ(int(d.Table(0)->GetSimpleSelection()), 2);
    }
    {
        ChooseAxis d("axes", 600, 200, 2, 4, 0, 1, 0);
        host.then([&] {
            d.xtable->SetSimpleSelection(3);
            // CheckOk returns 1 when the selection equals the initial one and 0 when it differs,
            // and it sets Apply to match. Going from 0 to 3 enables Apply, and going back to 0
            // disables it.
            EXPECT_EQ(d.CheckOk(), 0);
            EXPECT_EQ(d.applybutton.style, ButtonStyle::normal);
            d.xtable->SetSimpleSelection(0);
            EXPECT_EQ(d.CheckOk(), 1);
            EXPECT_EQ(d.applybutton.style, ButtonStyle::disabled);
            d.ytable->SetSimpleSelection(2);
            // The selection was set by the script, so Apply has to be refreshed here; otherwise it
            // would still be disabled when Return comes.
            d.CheckOk();
        });
        host.key(KEYRETURN);
        EXPECT_EQ(d.ShowDialog(), 1);
        EXPECT_EQ(int(d.ytable->GetSimpleSelection()), 2);
    }
}

TEST_F(DialogsTest, HullModeEdgesBoxAloneEnablesApply)
{
    ChooseHullMode d("Hull opacity", 300, 150, 1, 4, 1, 0, 0, 0);
    // The mode in the list is left alone, so the box, going from off to on, is the only change
    // that can enable Apply.
    click(15, 150 - 18);  // the edges box
    host.then([&] { EXPECT_EQ(d.applybutton.style, ButtonStyle::normal); });
    host.key(KEYRETURN);
    EXPECT_EQ(d.ShowDialog(), 1);
    EXPECT_EQ(d.edgesbox->state, 1);
}

} // namespace
