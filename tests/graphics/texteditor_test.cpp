// The scrollable view and the notes editor: bars, wheel and thumb drags;
// text normalisation, display rows, keys, the clipboard, mouse selection and
// row labels.
#include "dialogtesthost.h"
#include "graphics/texteditor.h"
#include "graphics/view.h"
#include "engine/keys.h"
#include "engine/shellhost.h"

#include <gtest/gtest.h>

namespace {

class ViewTest : public DialogDrawingTest<WidgetTestHost, 600, 600> {
protected:
    static int offset(const BHScrollBar& bar)
    {
        int start, off, shown;
        bar.GetViewProperties(&start, &off, &shown);
        return off;
    }
};

} // namespace

TEST_F(ViewTest, WheelOnTheVerticalBarScrollsAndThumbPressesStartDrags)
{
    BHView v(10, 10, 200, 200);
    v.SetViewSize(1000, 800);
    // Within 16 pixels right of the view: scrolls; over the horizontal bar: nothing.
    EXPECT_EQ(v.MouseWheel(220, 100, -3), 1);
    EXPECT_GT(offset(*v.vbar), 0);
    const int scrolled = offset(*v.vbar);
    EXPECT_EQ(v.MouseWheel(100, 220, -3), 0);
    EXPECT_EQ(v.MouseWheel(230, 100, -3), 0);
    EXPECT_EQ(offset(*v.vbar), scrolled);
    // A press on the vertical thumb is no click; it starts a drag that moves the content.
    const int thumb = v.vbar->y1 + 16 + int(v.vbar->thumbpos) + 5;
    EXPECT_EQ(v.ProcessClick(218, thumb), 0);
    EXPECT_EQ(v.MouseOkDrag(218, thumb), 1);
    EXPECT_EQ(v.ProcessDrag(218, thumb, 218, thumb + 40), 1);
    EXPECT_EQ(v.bardragging, 1);
    EXPECT_GT(offset(*v.vbar), scrolled);
    EXPECT_EQ(v.ProcessDrop(218, thumb, 218, thumb + 40), 1);
    EXPECT_EQ(v.bardragging, 0);
    // Hiding the horizontal bar leaves the content height.
    v.SetHorzScrollBarVisible(0);
    EXPECT_EQ(v.vbar->extent, 800);
    EXPECT_EQ(v.hbar->visible, 0);
    v.vbar->SetThValue(0);
    v.Paint(1);
    EXPECT_EQ(px(100, 100), grpixel(0xB0B0B0u));  // the test picture's square, drawn full
}

namespace {

class EditorTest : public DialogDrawingTest<WidgetTestHost, 600, 600> {
protected:
    BHTextEditComponent& make(const char* text)
    {
        e = std::make_unique<BHTextEditComponent>(10, 10, 500, 400);
        if (text)
            e->SetText(text);
        return *e;
    }
    char key(int k, int mods = 0) { return e->KeyDown(char(k), mods, 0, 0); }
    std::unique_ptr<BHTextEditComponent> e;
};

} // namespace

TEST_F(EditorTest, TextIsNormalisedToLineFeedsAndEndsWithOne)
{
    EXPECT_EQ(make("a\r\nb\rc").Text(), "a\nb\nc\n");
    EXPECT_EQ(make("").Text(), "\n");
    EXPECT_EQ(e->linecount, 1);
    e->ReplaceText("x\n");
    EXPECT_EQ(e->Text(), "x\n");
    // Never given a text: one empty line.
    make(nullptr);
    EXPECT_EQ(key('q'), 1);
    EXPECT_EQ(e->Text(), "q\n");
}

TEST_F(EditorTest, LinesWrapIntoDisplayRows)
{
    const std::string sixty(60, 'a');
    make((sixty + "\n" + sixty + "b\n\n").c_str());
    ASSERT_EQ(e->linecount, 3);
    EXPECT_EQ(e->lines[0].rows, 1);
    EXPECT_EQ(e->lines[1].rows, 2);
    EXPECT_EQ(e->lines[2].rows, 1);
    EXPECT_EQ(e->displayrows, 4);
    EXPECT_EQ(e->RealSizeXOfLine(0), 60);
    EXPECT_EQ(e->RealSizeXOfLine(1), 60);
    EXPECT_EQ(e->RealSizeXOfLine(2), 1);
    EXPECT_EQ(e->RealSizeXOfLine(3), 0);
    EXPECT_EQ(e->RealSizeXOfLine(9), 0);
    // Positions and display coordinates convert both ways.
    EXPECT_EQ(e->CursorPos2StringPos(1, 2), 61 + 60 + 1);
    int c = -1, r = -1;
    e->StringPos2CursorPos(61 + 60, c, r);
    EXPECT_EQ(std::make_pair(c, r), std::make_pair(0, 2));
    e->StringPos2CursorPos(60, c, r);  // the first line's LF
    EXPECT_EQ(std::make_pair(c, r), std::make_pair(60, 0));
    EXPECT_EQ(e->vbar->extent, 12 * (4 + 2));
}

TEST_F(EditorTest, DeletionsStopAtTheTextsEnds)
{
    make("ab");
    EXPECT_EQ(key(KEYBACKSPACE), 1);  // at position 0
    EXPECT_EQ(e->Text(), "ab\n");
    EXPECT_EQ(key(KEYEND), 1);  // End, then Delete on the final LF
    EXPECT_EQ(key(KEYDELETE), 1);
    EXPECT_EQ(e->Text(), "ab\n");
    EXPECT_EQ(key(KEYBACKSPACE), 1);
    EXPECT_EQ(e->Text(), "a\n");
    EXPECT_EQ(key(KEYRETURN), 1);
    EXPECT_EQ(key('z'), 1);
    EXPECT_EQ(e->Text(), "a\nz\n");
    EXPECT_EQ(std::make_pair(e->caretcol, e->caretrow), std::make_pair(1, 1));
}

TEST_F(EditorTest, ShiftArrowsGrowAndShrinkTheSelection)
{
    make("hello world");
    EXPECT_EQ(key(KEYRIGHT, MODSHIFT), 1);
    EXPECT_EQ(key(KEYRIGHT, MODSHIFT), 1);
    ASSERT_EQ(e->selactive, 1);
    EXPECT_EQ(std::make_pair(e->selstart, e->selend), std::make_pair(0, 2));
    EXPECT_EQ(key(KEYLEFT, MODSHIFT), 1);
    EXPECT_EQ(std::make_pair(e->selstart, e->selend), std::make_pair(0, 1));
    EXPECT_EQ(key(KEYLEFT, MODSHIFT), 1);
    EXPECT_EQ(e->selactive, 0);
    // Word moves with option.
    EXPECT_EQ(key(KEYRIGHT, MODALT), 1);
    EXPECT_EQ(e->caretcol, 6);
    // End with a selection: without shift the caret goes to its row's end,
    // with shift alone the selection's end does.
    EXPECT_EQ(key(KEYRIGHT, MODSHIFT), 1);
    EXPECT_EQ(key(KEYEND, MODSHIFT), 1);
    EXPECT_EQ(std::make_pair(e->selstart, e->selend), std::make_pair(6, 11));
    EXPECT_EQ(key(KEYEND), 1);
    EXPECT_EQ(e->selactive, 0);
    EXPECT_EQ(e->caretcol, 11);
}

TEST_F(EditorTest, ClipboardKeysAndAFailedPasteThatKeepsTheSelection)
{
    make("one two\nthree");
    EXPECT_EQ(key('a', MODMETA), 1);
    EXPECT_EQ(std::make_pair(e->selstart, e->selend), std::make_pair(0, 13));
    EXPECT_EQ(key('c', MODCONTROL), 1);
    EXPECT_EQ(host.clipboard, "one two\nthree");
    EXPECT_EQ(key(KEYLEFT), 1);  // drop the selection
    EXPECT_EQ(key(KEYRIGHT, MODSHIFT), 1);
    EXPECT_EQ(key(KEYRIGHT, MODSHIFT), 1);
    EXPECT_EQ(key('x', MODMETA), 1);
    EXPECT_EQ(host.clipboard, "on");
    EXPECT_EQ(e->Text(), "e two\nthree\n");
    host.clipboard = "A\r\nB\rC";
    EXPECT_EQ(key('v', MODMETA), 1);
    EXPECT_EQ(e->Text(), "A\nB\nCe two\nthree\n");
    // Nothing or too much on the clipboard: the message, 0, and the selection kept.
    EXPECT_EQ(key(KEYRIGHT, MODSHIFT), 1);
    const std::string before = e->Text();
    for (const std::string& clip : {std::string(), std::string(999999, 'x')}) {
        host.clipboard = clip;
        host.lastmessage.clear();
        EXPECT_EQ(key('v', MODMETA), 0);
        EXPECT_EQ(host.lastmessage, "Too many or no data in clipboard");
        EXPECT_EQ(e->Text(), before);
        EXPECT_EQ(e->selactive, 1);
    }
}

TEST_F(EditorTest, ClicksAndDragsSelectForwardsOnly)
{
    make("first line\nsecond line\nthird");
    // Cell under (x, y): (x - 9 + scroll) / 8, (y - 9 + scroll) / 12.
    EXPECT_EQ(e->ProcessClickWithMod(9 + 8 * 3 + 2, 9 + 12 * 1 + 2, 0), 2);
    EXPECT_EQ(std::make_pair(e->caretcol, e->caretrow), std::make_pair(3, 1));
    EXPECT_EQ(e->MouseOkDrag(40, 30), 1);
    EXPECT_EQ(e->ProcessDrag(40, 30, 9 + 8 * 2 + 2, 9 + 2), 1);  // upwards
    EXPECT_EQ(e->selactive, 0);
    EXPECT_EQ(e->ProcessDrag(40, 30, 9 + 8 * 2 + 2, 9 + 12 * 2 + 2), 1);
    EXPECT_EQ(e->selactive, 1);
    EXPECT_EQ(std::make_pair(e->selstart, e->selend), std::make_pair(14, 25));
    e->ProcessDrop(40, 30, 0, 0);
    EXPECT_EQ(e->dragselecting, 0);
    // A modifier grows the selection to the click.
    EXPECT_EQ(e->ProcessClickWithMod(9 + 8 * 1 + 2, 9 + 2, 1), 2);
    EXPECT_EQ(std::make_pair(e->selstart, e->selend), std::make_pair(1, 25));
    // Outside the text: the bars' answer.
    EXPECT_EQ(e->ProcessClickWithMod(590, 590, 0), 0);
}

TEST_F(EditorTest, RowLabelsEveryTenRowsAndTheOffsetEveryHundred)
{
    RecordingServices text;
    std::string s;
    for (int i = 0; i < 120; ++i)
        s += std::string(20, 'x') + "\n";
    make(s.c_str());
    ASSERT_GE(e->lines[99].start, 2000u);
    ASSERT_LT(e->lines[99].start, 3000u);
    e->SetPositionAndSize(10, 10, 500, 1500);
    e->Paint(1);
    std::vector<std::string> labels;
    for (const auto& t : text.texts)
        if (t.text[0] == '#')
            labels.push_back(t.text);
    ASSERT_GE(labels.size(), 10u);
    EXPECT_EQ(labels[0], "# 10");
    EXPECT_EQ(labels[8], "# 90");
    EXPECT_EQ(labels[9], "# 100 (2 K)");
}

// The cells are fixed: a proportional font in them reads letter-spaced, so
// the glyphs are drawn in the fixed-pitch style, and the style is put back.
TEST_F(EditorTest, GlyphsAreDrawnInTheFixedPitchFont)
{
    RecordingServices text;
    make("Notes\n");
    e->Paint(1);
    int glyphs = 0;
    for (const std::string& c : text.calls)
        if (c.rfind("text 1 ", 0) == 0) {
            EXPECT_NE(c.find(" style 4 "), std::string::npos) << c;
            ++glyphs;
        }
    EXPECT_EQ(glyphs, 5) << "one call per letter";
    text.calls.clear();
    macApp->SecDrawString("after", 0, 0);
    ASSERT_FALSE(text.calls.empty());
    EXPECT_NE(text.calls.back().find(" style 0 "), std::string::npos) << text.calls.back();
}
