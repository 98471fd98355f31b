// The one-line edit fields: limits, presses and drags, the editing keys,
// word moves, copy and paste, focus and the blinking caret.
#include "dialogtesthost.h"
#include "engine/keys.h"
#include "graphics/editfield.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fixture gives the edit field tests two helpers: type() feeds keys to a field, and said()
// reads back the questions the host recorded. The tests set caret, selend, limit and the focus
// flags directly, then check what the next call makes of them. A selend of -1 means no selection;
// otherwise the selection runs from caret up to, but not including, selend.
class EditFieldTest : public DialogDrawingTest<WidgetTestHost, 400, 100> {
protected:
    // Answers are dropped, so a refused key goes unnoticed here and shows up in the text or in
    // said(). The keys go in without modifiers, and a "\b" in the string works as Backspace.
    static void type(BHEditField& f, const char* keys)
    {
        for (const char* k = keys; *k; ++k)
            f.HandleKeyDown(*k, 0, 0, 0);
    }
    // How many messages said `told`; every question asked is one of them.
    int said(const std::string& told)
    {
        int n = 0;
        for (const auto& a : host.asked)
            n += a.kind == "message" && a.text == told;
        // A question of another kind or with another text makes the two numbers differ, so a wrong
        // message fails the test even when the expected count is right.
        EXPECT_EQ(int(host.asked.size()), n);
        return n;
    }
};

// Paint() counts instead of drawing, which lets a test see whether an idle call asked for a
// repaint.
struct CountingField : BHEditFieldJust {
    using BHEditFieldJust::BHEditFieldJust;
    void Paint() override { ++paints; }
    int paints = 0;
};

} // namespace

TEST_F(EditFieldTest, AFieldTakesAsManyCharactersAsItsWidthAllows)
{
    // The limit follows from the width: 40 pixels give 3 characters here, and 80 give 8 in the
    // next test.
    BHEditField f(10, 10, 40, 20, "hint");
    EXPECT_EQ(f.limit, 3);
    // The fourth key finds the field full and leaves the text alone.
    type(f, "abcd");
    EXPECT_STREQ(f.text, "abc");
    EXPECT_EQ(f.HandleKeyDown('x', 0, 0, 0), 0);
    EXPECT_EQ(f.HandleKeyDown(KEYDELETE, 0, 0, 0), 0);  // Delete at the end
    f.caret = 0;
    EXPECT_EQ(f.HandleKeyDown(KEYBACKSPACE, 0, 0, 0), 0);    // Backspace at the start
    // The same key that answered 0 at the end of the text now has a character after the caret to
    // remove, so it answers 1.
    EXPECT_EQ(f.HandleKeyDown(KEYDELETE, 0, 0, 0), 1);
    EXPECT_STREQ(f.text, "bc");
    EXPECT_STREQ(f.ProcessHint(20, 20), "hint");
    EXPECT_EQ(f.ProcessHint(60, 20), nullptr);
    // The wheel is answered over a wider area than the hint: x = 100 still counts, although the
    // hint is already gone at x = 60.
    EXPECT_EQ(f.HandWheelDelta(100, 20, 1), 1);
    EXPECT_EQ(f.HandWheelDelta(120, 20, 1), 0);
}

TEST_F(EditFieldTest, SetTextCutsAnOverlongTextAndSelectAllKeepsToTheLimit)
{
    BHEditFieldJust f(10, 10, 300, 20, nullptr);
    const std::string big(600, 'x');
    // SetText cuts at 511 characters, not at the typing limit, so a field can hold more text than
    // may be typed into it.
    f.SetText(big.c_str());
    EXPECT_EQ(strlen(f.text), 511u);
    f.SelectAll();
    EXPECT_EQ(f.caret, 0);
    // The selection stops at 255 although 511 characters are present.
    EXPECT_EQ(f.selend, 255);
    BHEditField small(10, 10, 80, 20, nullptr);
    small.SetText("0123456789");
    small.SelectAll();
    // Ten characters are held but 80 pixels allow 8, so the selection ends at 8 and leaves the
    // last two out.
    EXPECT_EQ(small.selend, 8);
}

TEST_F(EditFieldTest, PressesAtOnePointSelectAllAndDragsSelectFromTheAnchor)
{
    BHEditField f(10, 10, 200, 20, nullptr);
    f.SetText("hello world");
    EXPECT_EQ(f.ProcessClick(40, 20), 1);  // (40 - 13) / 8 = 3
    EXPECT_EQ(f.caret, 3);
    EXPECT_EQ(f.selend, -1);
    // The second press at the same point selects all 11 characters, and a third keeps that
    // selection instead of going back to a plain caret.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(f.ProcessClick(40, 20), 1);
        EXPECT_EQ(f.caret, 0);
        EXPECT_EQ(f.selend, 11);
    }
    // The field ends at x = 210. Pressing twice at one outside point shows that the repeat rule
    // does not apply there either.
    EXPECT_EQ(f.ProcessClick(300, 20), 0);
    EXPECT_EQ(f.ProcessClick(300, 20), 0);
    // Anchor 5, drag left to 2, then right to 8.
    ASSERT_EQ(f.ProcessClick(56, 20), 1);
    // The press put the caret at (56 - 13) / 8 = 5, and the drag takes that as its anchor.
    ASSERT_EQ(f.OkDrag(56, 20), 1);
    // x = 32 gives (32 - 13) / 8 = 2. The anchor becomes the end of the selection, so caret stays
    // the smaller of the two.
    EXPECT_EQ(f.ProcessDrag(56, 20, 32, 20), 1);
    EXPECT_EQ(f.caret, 2);
    EXPECT_EQ(f.selend, 5);
    // x = 80 gives 67 / 8 = 8, on the other side of the anchor, so now the anchor is the start.
    EXPECT_EQ(f.ProcessDrag(56, 20, 80, 20), 1);
    EXPECT_EQ(f.caret, 5);
    EXPECT_EQ(f.selend, 8);
    EXPECT_EQ(f.ProcessDrag(56, 20, 80, 50), 1);  // outside: still dragging
    EXPECT_EQ(f.ProcessDrop(56, 20, 80, 50), 1);
    // The first drop ended the drag, so a second one has nothing to finish.
    EXPECT_EQ(f.ProcessDrop(56, 20, 80, 50), 0);
}

TEST_F(EditFieldTest, ArrowsHomeAndEndWithAndWithoutShift)
{
    BHEditField f(10, 10, 200, 20, nullptr);
    f.SetText("ab cd ef");
    f.caret = 4;
    for (char key : {KEYUP, KEYHOME, KEYDOWN, KEYEND}) {
        // Each key leaves the selection at 0 to 8, so the start position has to be put back before
        // the next one.
        f.caret = 4, f.selend = -1;
        EXPECT_EQ(f.HandleKeyDown(key, MODSHIFT, 0, 0), 1);
        // With Shift these four keys select the whole text whatever the caret position; they do
        // not extend from 4 in one direction.
        EXPECT_EQ(f.caret, 0) << int(key);
        EXPECT_EQ(f.selend, 8) << int(key);
    }
    f.caret = 4, f.selend = -1;
    // Shift with Right moves the end of the selection and leaves the caret as its start: 4 to 5,
    // then 4 to 6.
    EXPECT_EQ(f.HandleKeyDown(KEYRIGHT, MODSHIFT, 0, 0), 1);
    EXPECT_EQ(f.selend, 5);
    EXPECT_EQ(f.HandleKeyDown(KEYRIGHT, MODSHIFT, 0, 0), 1);
    EXPECT_EQ(f.selend, 6);
    // A plain arrow drops the selection and steps from its start, so the caret goes from 4 to 3,
    // not from the end at 6.
    EXPECT_EQ(f.HandleKeyDown(KEYLEFT, 0, 0, 0), 1);
    EXPECT_EQ(f.caret, 3);
    EXPECT_EQ(f.selend, -1);
    EXPECT_EQ(f.HandleKeyDown(KEYEND, 0, 0, 0), 1);
    EXPECT_EQ(f.caret, 8);
    // Word moves stop at blanks.
    f.caret = 0;
    // The blanks are at 2 and 5. A move that starts on a blank goes on to the next one, so the
    // second press reaches 5 instead of staying at 2.
    EXPECT_EQ(f.HandleKeyDown(KEYRIGHT, MODALT, 0, 0), 1);
    EXPECT_EQ(f.caret, 2);
    EXPECT_EQ(f.HandleKeyDown(KEYRIGHT, MODALT, 0, 0), 1);
    EXPECT_EQ(f.caret, 5);
    EXPECT_EQ(f.HandleKeyDown(KEYLEFT, MODALT, 0, 0), 1);
    EXPECT_EQ(f.caret, 2);
    // No blank lies before position 2, so the move runs to the start of the text. Control works
    // like Alt here.
    EXPECT_EQ(f.HandleKeyDown(KEYLEFT, MODCONTROL, 0, 0), 1);
    EXPECT_EQ(f.caret, 0);
}

TEST_F(EditFieldTest, ReturnWithASelectionDeletesItAndAsksForARepaint)
{
    BHEditField f(10, 10, 200, 20, nullptr);
    f.SetText("hello");
    f.caret = 1, f.selend = 3;
    // Characters 1 and 2, "el", go and no line break is put in. The answer 1 tells the caller that
    // the text changed.
    EXPECT_EQ(f.HandleKeyDown(KEYRETURN, 0, 0, 0), 1);
    EXPECT_STREQ(f.text, "hlo");
    // With the selection gone, Return has nothing to delete, so it answers 0, as Tab does.
    EXPECT_EQ(f.HandleKeyDown(KEYRETURN, 0, 0, 0), 0);
    EXPECT_EQ(f.HandleKeyDown(KEYTAB, 0, 0, 0), 0);
    f.caret = 0, f.selend = 2;
    // A typed character replaces the selection: "hl" goes and "X" takes its place before the "o".
    EXPECT_EQ(f.HandleKeyDown('X', 0, 0, 0), 1);
    EXPECT_STREQ(f.text, "Xo");
}

TEST_F(EditFieldTest, CopyAndPasteOfTheWholeText)
{
    BHEditField f(10, 10, 200, 20, nullptr);
    f.SetText("abc");
    // Without a selection the whole text is copied. The answer is 0 because the field itself does
    // not change.
    EXPECT_EQ(f.HandleKeyDown('c', MODCONTROL, 0, 0), 0);
    EXPECT_EQ(host.clipboard, "abc");
    host.clipboard = "pasted";
    for (char mods : {MODCONTROL, MODMETA}) {
        // A paste into the plain field replaces its whole text, so the old text is put back for
        // the second modifier. The caret ends behind the pasted text, at 6.
        f.SetText("old");
        EXPECT_EQ(f.HandleKeyDown('v', mods, 0, 0), 1);
        EXPECT_STREQ(f.text, "pasted");
        EXPECT_EQ(f.caret, 6);
    }
}

TEST_F(EditFieldTest, ControlOrCommandASelectsTheWholeTextInEitherKind)
{
    BHEditField plain(10, 10, 200, 20, nullptr);
    BHEditFieldJust measured(10, 40, 200, 20, nullptr);
    // The cast gives both list entries the same pointer type; without it the element type of the
    // list could not be deduced.
    for (BHEditField* f : {&plain, static_cast<BHEditField*>(&measured)})
        for (char mods : {MODCONTROL, MODMETA}) {
            f->SetText("Y00339_s_at");
            // Starting in the middle with no selection shows that the caret is moved to 0 and not
            // kept as an anchor.
            f->caret = 4, f->selend = -1;
            EXPECT_EQ(f->HandleKeyDown('a', mods, 0, 0), 1);
            EXPECT_EQ(f->caret, 0);
            EXPECT_EQ(f->selend, 11);
            EXPECT_STREQ(f->text, "Y00339_s_at") << "selecting types nothing";
        }
}

TEST_F(EditFieldTest, MeasuredFieldPastesAtTheCaretAndCopiesTheSelection)
{
    BHEditFieldJust f(10, 10, 200, 20, nullptr);
    f.SetText("abcd");
    f.caret = 2;
    host.clipboard = "XY";
    // The measured field inserts where the plain one replaces: "XY" goes in at 2 and the caret
    // moves behind it, to 4.
    EXPECT_EQ(f.HandleKeyDown('v', MODMETA, 0, 0), 1);
    EXPECT_STREQ(f.text, "abXYcd");
    EXPECT_EQ(f.caret, 4);
    // With no selection the copy key answers 0 here; with one it answers 1 and copies that part
    // alone, characters 1 and 2 of "abXYcd".
    EXPECT_EQ(f.HandleKeyDown('c', MODCONTROL, 0, 0), 0);
    f.caret = 1, f.selend = 3;
    EXPECT_EQ(f.HandleKeyDown('c', MODCONTROL, 0, 0), 1);
    EXPECT_EQ(host.clipboard, "bX");
}

// A field full to its limit refuses more and says so, once until it has room
// again; a paste too long for it loses its own end, never the field's text.
TEST_F(EditFieldTest, AFullFieldSaysSo)
{
    // The number in the message is the field's limit, so every case below has to run with a limit
    // of 3.
    const std::string told = "This field holds at most 3 characters.";
    struct Case {
        const char* name;
        bool measured;
        const char* before;
        int caret;
        const char* keys;
        const char* clipboard;  // pasted after the keys when not null
        const char* after;
        // Refusals in a row count as one message; a key that makes room or is taken allows the
        // next one. In "z\bxy" the z is refused, Backspace frees a place, x fills it and y is
        // refused again, which makes 2.
        int messages;
    };
    // In the measured paste "ab" has room for one more character, so X goes in at 1 and "YZ" is
    // lost while the b stays. The plain paste replaces the text and keeps "012". The last row has
    // neither keys nor a clipboard, which stands for the 600 characters made in the loop.
    const Case cases[] = {
        {"typed at the end", false, "ab", 2, "cde", nullptr, "abc", 1},
        {"typed in the middle", false, "abc", 1, "x", nullptr, "abc", 1},
        {"full, room again, full again", false, "abc", 3, "z\bxy", nullptr, "abx", 2},
        {"fits", false, "a", 1, "bc", nullptr, "abc", 0},
        {"plain paste", false, "", 0, "", "0123456789", "012", 1},
        {"measured typing", true, "ab", 2, "cd", nullptr, "abc", 1},
        {"measured paste", true, "ab", 1, "", "XYZ", "aXb", 1},
        {"a 600-character clipboard", true, "", 0, "", nullptr, "yyy", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // said() looks at the whole list, so messages of the previous case must not remain.
        host.asked.clear();
        BHEditField plain(10, 10, 40, 20, nullptr);
        BHEditFieldJust measured(10, 10, 200, 20, nullptr);
        // The plain field gets its limit of 3 from the width of 40; the measured one is wide, so
        // its limit is set by hand.
        measured.limit = 3;
        // Both arms are lvalues and one derives from the other, so this binds to the chosen field
        // itself and makes no copy.
        BHEditField& f = c.measured ? measured : plain;
        ASSERT_EQ(f.limit, 3);
        f.SetText(c.before);
        f.caret = c.caret, f.selend = -1;
        type(f, c.keys);
        // A row with keys but no clipboard skips the paste; a row with no keys at all does paste.
        if (c.clipboard || !c.keys[0]) {
            host.clipboard = c.clipboard ? c.clipboard : std::string(600, 'y');
            f.HandleKeyDown('v', MODCONTROL, 0, 0);
        }
        EXPECT_STREQ(f.text, c.after);
        EXPECT_EQ(said(told), c.messages);
    }
}

TEST_F(EditFieldTest, AnUnfocusedFieldIgnoresKeysAndDragsButTakesClicks)
{
    BHEditFieldJust f(10, 10, 200, 20, nullptr);
    f.focusable = 1;
    f.SetText("abc");
    // The answer 1 says that a press here should give the field the focus. The call does not set
    // it, as the refused key on the next line shows.
    EXPECT_EQ(f.ProcessFocus(20, 20), 1);
    EXPECT_EQ(f.HandleKeyDown('x', 0, 0, 0), 0);
    EXPECT_STREQ(f.text, "abc");
    EXPECT_EQ(f.OkDrag(20, 20), 0);
    EXPECT_EQ(f.SpendTime(), 0);
    EXPECT_EQ(f.ProcessClick(27, 20), 1);  // widths of 8: the first edge reaching 17
    EXPECT_EQ(f.caret, 2);
    f.focused = 1;
    EXPECT_EQ(f.ProcessFocus(20, 20), 0);
    // The click made without focus had already put the caret at 2, so the x lands between b and c.
    EXPECT_EQ(f.HandleKeyDown('x', 0, 0, 0), 1);
    EXPECT_STREQ(f.text, "abxc");
    // A disabled field refuses clicks too, even while it has the focus.
    f.enabled = 0;
    EXPECT_EQ(f.ProcessClick(40, 20), 0);
    EXPECT_EQ(f.HandleKeyDown('x', 0, 0, 0), 0);
}

TEST_F(EditFieldTest, IdleBlinksTheCaretOnlyWithoutASelection)
{
    CountingField f(10, 10, 200, 20, nullptr);
    f.SetText("abc");
    // An idle call flips blink and repaints the field once.
    EXPECT_EQ(f.SpendTime(), 1);
    EXPECT_EQ(f.paints, 1);
    EXPECT_EQ(f.blink, 1);
    f.SelectAll();
    // A selection hides the caret, so there is nothing to blink. SelectAll leaves the painting to
    // its caller, so the count is still 1.
    EXPECT_EQ(f.SpendTime(), 0);
    EXPECT_EQ(f.paints, 1);
}

TEST_F(EditFieldTest, PaintsFrameSelectionAndCaret)
{
    BHEditField f(10, 10, 200, 20, nullptr);
    f.SetText("abc");
    f.caret = 1;
    f.Paint();
    // Pixels hold 15 bits, five for each channel, with the low byte of the colour on top. For the
    // selection colour, B7, E8 and 68 shifted right by 3 give 22, 29 and 13, which pack to 0x5BAD.
    EXPECT_EQ(px(20, 15), 0x0000);        // caret at x + 8 + 2
    EXPECT_EQ(px(100, 15), 0x7BDE);       // face 0xF0F0F0
    f.caret = 0, f.selend = 2;
    f.Paint();
    EXPECT_EQ(px(15, 15), 0x5BAD);        // selection 0x68E8B7
    BHEditFieldJust j(10, 40, 200, 20, nullptr);
    j.focusable = j.focused = 1;
    j.Paint();
    // Painting is what sets the flag in this kind of field.
    EXPECT_EQ(j.measured, 1);
    // Two neighbouring pixels are checked because the focus frame is at least two wide.
    EXPECT_EQ(px(10, 50), 0x01E0);        // the green focus frame
    EXPECT_EQ(px(11, 50), 0x01E0);
}

// A number field takes what a number holds and refuses any other key
// visibly, leaving its text and selection as they were.
TEST_F(EditFieldTest, ANumberFieldRefusesOtherKeysAndSaysSo)
{
    const std::string told =
        "This field takes a number: digits, a point or a comma, a sign and an exponent, as in 2,5 or 4.5e-7.";
    // Two refusals in a row, as in "ab", give one message. In "a1b" the digit between them is
    // taken, so the b is reported anew.
    const struct {
        const char* keys;
        const char* after;
        int messages;
    } cases[] = {
        {"1e39", "1e39", 0},         {"-4.5E-7", "-4.5E-7", 0}, {"2,5", "2,5", 0},
        {"1x2", "12", 1},            {"ab", "", 1},             {"a1b", "1", 2},  // told again once a key was taken
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        host.asked.clear();
        BHEditFieldJust f(10, 10, 200, 20, nullptr);
        f.numeric = 1;
        type(f, c.keys);
        EXPECT_STREQ(f.text, c.after);
        EXPECT_EQ(said(told), c.messages);
    }
    // A refused key keeps a selection the next digit replaces.
    BHEditFieldJust f(10, 10, 200, 20, nullptr);
    // The number check is off unless this is set, as the plain field at the end shows.
    f.numeric = 1;
    f.SetText("139");
    f.SelectAll();
    EXPECT_EQ(f.HandleKeyDown('q', 0, 0, 0), 0);
    EXPECT_STREQ(f.text, "139");
    EXPECT_EQ(f.selend, 3);
    // Backspace empties the field in one stroke, which shows that the refused q left all three
    // digits selected.
    EXPECT_EQ(f.HandleKeyDown(KEYBACKSPACE, 0, 0, 0), 1);  // editing keys are no characters
    EXPECT_STREQ(f.text, "");
    // A plain field takes the same keys without a word.
    host.asked.clear();
    BHEditFieldJust plain(10, 10, 200, 20, nullptr);
    type(plain, "ab");
    EXPECT_STREQ(plain.text, "ab");
    EXPECT_TRUE(host.asked.empty());
}
