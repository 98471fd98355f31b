// The log text view and the log pane on graph window 6: rows and cells,
// colour marks, caret and selection by the mouse, editing keys, the busy
// and idle looks, RTF export and the pane's buttons.
#include "dialogtesthost.h"
#include "engine/keys.h"
#include "grtesthost.h"
#include "graphics/scrollbar.h"
#include "graphics/textview.h"

#include "engine/instance.h"
#include "engine/report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string mark(uint32_t word)
{
    std::string m(1, '\x0B');
    for (int shift = 24; shift >= 0; shift -= 8)
        m += char((word >> shift) & 0xFF);
    return m;
}

struct PaneHost : GraphTestHost {
    void InterDrawPicture(int device, int number, int x1, int y1, int x2, int y2) override
    {
        pictures.push_back({device, number, x1, y1, x2, y2});
    }
    std::vector<std::vector<int>> pictures;
};

// The store the views attach to, in place of the main log.
TextLineStore* shared = nullptr;
void attachtoshared(void* v) { static_cast<LogTextView*>(v)->AttachStore(shared); }
int detached = 0;
void countdetach() { ++detached; }

class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shared = &store;
        detached = 0;
        setattachvorstatxtfunc(attachtoshared);
        setdettachvorstatxtfunc(countdetach);
        host.win(6).AllocateWH(300, 200);
        selectgrdevice(6);
    }
    void TearDown() override
    {
        view.reset();
        setattachvorstatxtfunc(nullptr);
        setdettachvorstatxtfunc(nullptr);
        selectgrdevice(0);
    }
    // A view at (0, 0), 200 x 110 (ten rows), attached to the store's lines.
    BHTextEdit& make(std::vector<std::string> lines, char busy = 0)
    {
        store.lines = std::move(lines);
        view = std::make_unique<BHTextEdit>(6, 0, 0, 200, 110);
        view->Attach2Interface();
        view->SetNofLines(int(store.lines.size()));
        view->busy = busy;
        view->SetCanPaint(1);
        return *view;
    }
    void paint()
    {
        text.texts.clear();
        view->Paint(1);
        view->Repaint();
    }
    uint16_t px(int x, int y)
    {
        auto lock = host.win(6).LockImage();
        return lock.image().pixel(x, y);
    }
    // Press at column c, line l (no scrolling).
    char click(int c, int l) { return view->CheckClickOnTable(7 * c + 3, 11 * l + 5); }
    // The texts drawn on row r.
    std::string row(int r)
    {
        std::string s;
        for (const auto& t : text.texts)
            if (t.y == 11 * r + 1)
                s += t.text;
        return s;
    }

    PaneHost host;
    RecordingServices text;
    TextLineStore store;
    std::unique_ptr<BHTextEdit> view;
};

} // namespace

TEST_F(TextViewTest, RowsFollowTheScrollOffsetAndCellsAreSevenPixelsWide)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back(std::string(1, char('A' + i)) + "xx");
    lines[5] = std::string(100, 'x');
    BHTextEdit& v = make(lines);
    EXPECT_EQ(detached, 0);
    v.scrollbar->SetThValue(25);
    int start, offset, shown;
    v.scrollbar->GetViewProperties(&start, &offset, &shown);
    ASSERT_EQ(offset, 25);
    paint();
    EXPECT_EQ(row(0), "Cxx");  // line 2 on the top row
    EXPECT_EQ(row(9), "Lxx");
    EXPECT_EQ(row(10), "");    // no row passes the bottom
    // Character k in the cell from 2 + 7k (one pixel in when drawn fast; 'x' has no nudge).
    std::vector<int> xs;
    for (const auto& t : text.texts)
        if (t.y == 11 * 3 + 1)
            xs.push_back(t.x);
    // Line 5: cut where a cell starts beyond 200 - 16, never wrapped.
    ASSERT_EQ(xs.size(), 27u);
    for (size_t k = 0; k < xs.size(); ++k)
        EXPECT_EQ(xs[k], 2 + 7 * int(k) + 1);
    v.scrollbar->SetThValue(0);
    paint();
    EXPECT_EQ(row(0), "Axx");
}

TEST_F(TextViewTest, AColourMarkIsFiveBytesWhateverItsColourBytesHold)
{
    BHTextEdit& v = make({std::string("\x0B\x80\x0B\x01\x01", 5) + "ab", mark(0x81FF0000) + "c d"});
    EXPECT_EQ(v.CalcLineLength(0), 2);
    EXPECT_EQ(v.CalcRealPos(1, 0), 6);
    EXPECT_EQ(v.GetCharAt(2, 0), -1);
    paint();
    ASSERT_EQ(row(0), "ab");
    EXPECT_EQ(text.texts[0].pen, grcolor(0x0B0101));
    // Bold draws each character twice, one pixel apart; a blank takes a cell and draws nothing.
    std::vector<int> xs;
    for (const auto& t : text.texts)
        if (t.y == 12) {
            xs.push_back(t.x);
            EXPECT_EQ(t.pen, grcolor(0xFF0000));
        }
    EXPECT_EQ(xs, (std::vector<int>{3, 4, 17, 18}));
}

TEST_F(TextViewTest, ClicksPlaceTheCaretThenGrowToWordLineAndParagraph)
{
    BHTextEdit& v = make({"", "hello big world", "second line", "", "other"});
    ASSERT_EQ(click(7, 1), 1);
    EXPECT_EQ(std::vector<int>({v.startcol, v.startline, v.endline}), (std::vector<int>{7, 1, -1}));
    char hint[BHTextEdit::kHintSize];
    EXPECT_EQ(v.FillHint(7 * 7 + 3, 16, hint), 1);
    EXPECT_STREQ(hint, "Click on selection\nTo Expand it");
    ASSERT_EQ(click(7, 1), 1);  // on the caret: the word
    EXPECT_EQ(std::vector<int>({v.startcol, v.startline, v.endcol, v.endline}), (std::vector<int>{6, 1, 9, 1}));
    ASSERT_EQ(click(7, 1), 1);  // on the word: the line
    EXPECT_EQ(std::vector<int>({v.startcol, v.startline, v.endcol, v.endline}), (std::vector<int>{0, 1, 15, 1}));
    ASSERT_EQ(click(7, 1), 1);  // on the line: the paragraph up to the empty line
    EXPECT_EQ(std::vector<int>({v.startcol, v.startline, v.endcol, v.endline}), (std::vector<int>{0, 1, 0, 3}));
    // Off the selection: a new caret; outside the view nothing.
    ASSERT_EQ(click(2, 4), 1);
    EXPECT_EQ(std::vector<int>({v.startcol, v.startline, v.endline}), (std::vector<int>{2, 4, -1}));
    EXPECT_EQ(v.FillHint(100, 40, hint), 0);
    EXPECT_STREQ(hint, "");
    EXPECT_EQ(v.CheckClickOnTable(250, 20), 0);
    EXPECT_EQ(v.CheckClickOnTable(5, 100), 0);  // below the last line
    EXPECT_EQ(v.startline, 4);
}

TEST_F(TextViewTest, DraggingBackBeforeTheAnchorLeavesOnlyTheCaret)
{
    BHTextEdit& v = make({"aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc", "dddddddddd", "eeeeeeeeee"});
    ASSERT_EQ(click(5, 3), 1);
    ASSERT_EQ(v.OkDrag(38, 38), 1);
    EXPECT_EQ(v.ProcessDrag(38, 38, 60, 50), 1);  // forwards onto line 4
    EXPECT_EQ(std::vector<int>({v.endcol, v.endline}), (std::vector<int>{8, 4}));
    EXPECT_EQ(v.ProcessDrag(38, 38, 38, 27), 1);  // back to line 2
    EXPECT_EQ(std::vector<int>({v.startcol, v.startline, v.endline}), (std::vector<int>{5, 3, -1}));
    EXPECT_EQ(v.ProcessDrop(38, 38, 38, 27), 0);
    EXPECT_EQ(v.dragging, 0);
}

TEST_F(TextViewTest, EditingKeysChangeTheStoreOnlyWhenNoTaskIsBusy)
{
    BHTextEdit& v = make({"l0", "line one", "two", "three", "four", ""});
    // Backspace at column 0 of line 4 joins it to line 3.
    ASSERT_EQ(click(0, 4), 1);
    EXPECT_EQ(v.HandleKeyDown(KEYBACKSPACE, 0, 10, 10), 1);
    EXPECT_EQ(store.lines[3], "threefour");
    EXPECT_EQ(std::vector<int>({v.startcol, v.startline}), (std::vector<int>{5, 3}));
    // Return in the middle of a line: the rest becomes a line starting black.
    ASSERT_EQ(click(4, 1), 1);
    EXPECT_EQ(v.HandleKeyDown(KEYRETURN, 0, 10, 10), 1);
    EXPECT_EQ(store.lines[1], "line");
    EXPECT_EQ(store.lines[2], std::string("\x0B\x80\x01\x01\x01", 5) + " one");
    EXPECT_EQ(std::vector<int>({v.startcol, v.startline}), (std::vector<int>{0, 2}));
    // Tab: four blanks; a character typed with shift.
    EXPECT_EQ(v.HandleKeyDown(KEYTAB, 0, 10, 10), 1);
    EXPECT_EQ(v.HandleKeyDown('X', MODSHIFT, 10, 10), 1);
    EXPECT_EQ(store.lines[2], std::string("\x0B\x80\x01\x01\x01", 5) + "    X one");
    EXPECT_EQ(v.startcol, 5);
    // A selection is deleted before the character goes in.
    ASSERT_EQ(click(0, 1), 1);
    ASSERT_EQ(v.OkDrag(3, 16), 1);
    ASSERT_EQ(v.ProcessDrag(3, 16, 7 * 2 + 3, 27), 1);
    EXPECT_EQ(v.HandleKeyDown('Z', 0, 10, 10), 1);
    EXPECT_EQ(store.lines[1], std::string("\x0B\x80\x01\x01\x01", 5) + "Z  X one");
    EXPECT_EQ(store.lines.size(), 5u);

    const std::vector<std::string> before = store.lines;
    // Not handled: other modifiers, the mouse elsewhere, Delete.
    EXPECT_EQ(v.HandleKeyDown('a', MODCONTROL, 10, 10), 0);
    EXPECT_EQ(v.HandleKeyDown('a', 0, 250, 10), 0);
    EXPECT_EQ(v.HandleKeyDown(KEYDELETE, 0, 10, 10), 0);
    // Busy: typing does nothing, moves and pages still work.
    v.busy = 1;
    for (char key : {char(8), char(9), char(13), 'q'})
        EXPECT_EQ(v.HandleKeyDown(key, 0, 10, 10), 0);
    EXPECT_EQ(store.lines, before);
    EXPECT_EQ(v.HandleKeyDown(KEYDOWN, 0, 10, 10), 1);
    EXPECT_EQ(v.startline, 2);
    EXPECT_EQ(v.HandleKeyDown(KEYRIGHT, 0, 10, 10), 1);
    EXPECT_EQ(v.startcol, 2);
    EXPECT_EQ(v.HandleKeyDown(KEYPAGEDOWN, 0, 10, 10), 1);
    // Backspace at the start of line 0 does nothing.
    v.busy = 0;
    ASSERT_EQ(click(0, 0), 1);
    EXPECT_EQ(v.HandleKeyDown(KEYBACKSPACE, 0, 10, 10), 0);
    EXPECT_EQ(v.HandleKeyDown(KEYLEFT, 0, 10, 10), 1);
    EXPECT_EQ(std::vector<int>({v.startcol, v.startline}), (std::vector<int>{0, 0}));
}

TEST_F(TextViewTest, BusyAndIdleLooksAndTheSelectionColour)
{
    BHTextEdit& v = make({"abc", "def"}, 1);
    paint();
    EXPECT_EQ(px(50, 60), grpixel(0xE6E6FFu));
    EXPECT_EQ(px(6, 60), grpixel(0xD6D6EFu));  // the widest stripe
    v.busy = 0;
    ASSERT_EQ(click(1, 0), 1);
    paint();
    EXPECT_EQ(px(50, 60), grpixel(0xD5FFE5u));
    // The caret's cell: 7 + 2 .. 14 + 3 on rows 1 .. 11.
    EXPECT_EQ(px(10, 11), grpixel(0xFFA0A0u));
    EXPECT_EQ(px(10, 12), grpixel(0xD5FFE5u));
}

TEST_F(TextViewTest, RtfListsTheMarkColoursAndEscapesWhatRtfReserves)
{
    BHTextEdit& v = make({mark(0x810101FF) + "red {x} \\ " + "\xC2\xB5" + "m", "plain", ""});
    const std::string rtf = v.RtfText();
    const std::string expected = "{\\rtf1\\mac\\ansicpg10000\\cocoartf100\n"
                                 "{\\fonttbl\\f0\\fmodern\\fcharset77 Courier;\\f1\\fmodern\\fcharset77 Courier-Bold;}\n"
                                 "{\\colortbl;\\red255\\green255\\blue255;\\red255\\green1\\blue1;}\n"
                                 "\\margl1440\\margr1440\\vieww9000\\viewh9000\\viewkind0\n"
                                 "\\pard\\tx1440\\tx2880\\tx4320\\tx5760\\tx7200\\ql\\qnatural\n"
                                 "\n"
                                 "\\f0\\fs24 \\cf0 "
                                 "\\f1\\b \\cf2 red \\{x\\} \\\\ \\u181?m\\\n"
                                 "plain\\\n"
                                 "\\\n"
                                 "\\\n"
                                 "}\n";
    EXPECT_EQ(rtf, expected);

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kv-textview-rtf";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string good = (dir / "log.rtf").string();
    EXPECT_EQ(v.SaveAsRtf(good.c_str()), 1);
    std::ifstream in(good, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), expected);
    // A path that cannot be written: the message, result 0, no file.
    const std::string bad = (dir / "missing" / "log.rtf").string();
    EXPECT_EQ(v.SaveAsRtf(bad.c_str()), 0);
    EXPECT_NE(host.lastmessage.find("Can't open " + bad + " for writing."), std::string::npos) << host.lastmessage;
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    std::filesystem::remove_all(dir);
}

namespace {

struct ParamsInstance : instance {
    void paramdescription() override { cwritef(0, "PARAMS"); }
};

char savechosen(std::string& path, const char*)
{
    static std::string asked;
    asked = path;
    path = asked == "*.rtf" ? (std::filesystem::temp_directory_path() / "kv-textlog-save.rtf").string() : "";
    return 1;
}

int hidden = -1;
void recordwinstate(char window, char show, char) { hidden = show ? -1 : window; }

class TextLogTest : public TextViewTest {
protected:
    void SetUp() override
    {
        TextViewTest::SetUp();
        store.lines = {"first", ""};
        pane = std::make_unique<BHTextLog>(6, 0, 0, 280, 200);
        pane->view->Attach2Interface();
        pane->view->busy = 0;
        pane->markermode = &markermode;
        pane->SetCanPaint(1);
    }
    void TearDown() override
    {
        pane.reset();
        setfname2writefunc(nullptr);
        setwinstatefunc(nullptr);
        TextViewTest::TearDown();
    }
    // The faces drawn: picture number of each button face at its place.
    std::vector<int> faces()
    {
        std::vector<int> out;
        for (const auto& p : host.pictures)
            if (p[3] == 4 && p[5] == 20)
                out.push_back(p[1]);
        return out;
    }
    std::unique_ptr<BHTextLog> pane;
    unsigned char markermode = 0;
};

} // namespace

TEST_F(TextLogTest, ButtonsHintsAndTheirDisabledLook)
{
    host.pictures.clear();
    pane->Paint();
    EXPECT_EQ(faces(), (std::vector<int>{2, 2, 2}));
    for (int i = 0; i < 3; ++i) {
        const int right = 55 + 60 * i;
        EXPECT_EQ(host.pictures[size_t(i)], (std::vector<int>{6, 2, right - 50, 4, right, 20}));
    }
    char hint[BHTextEdit::kHintSize];
    const std::pair<int, const char*> hints[] = {
        {30, "Clear the log"}, {90, "Save the log as rich text file"}, {150, "Print run parameters"}};
    for (const auto& [x, want] : hints) {
        EXPECT_EQ(pane->FillHint(x, 12, hint), 1);
        EXPECT_STREQ(hint, want);
    }
    EXPECT_EQ(pane->FillHint(60, 12, hint), 0);
    EXPECT_EQ(pane->FillHint(400, 12, hint), 0);

    // Class-marker mode greys "Params" alone; busy greys all three.
    markermode = 1;
    host.pictures.clear();
    pane->Paint();
    EXPECT_EQ(faces(), (std::vector<int>{2, 2, 4}));
    pane->view->busy = 1;
    host.pictures.clear();
    EXPECT_EQ(pane->IsUpToDate(), 1);
    EXPECT_EQ(faces(), (std::vector<int>{4, 4, 4}));
    host.pictures.clear();
    EXPECT_EQ(pane->IsUpToDate(), 1);  // nothing changed: no paint
    EXPECT_TRUE(host.pictures.empty());
}

TEST_F(TextLogTest, ClearSaveAndParamsActOnTheLog)
{
    ParamsInstance run;
    host.log.clear();
    EXPECT_EQ(pane->ProcessClick(150, 12, &run), 1);
    EXPECT_EQ(host.log, "\nPARAMS\n");
    markermode = 1;
    host.log.clear();
    EXPECT_EQ(pane->ProcessClick(150, 12, &run), 0);
    EXPECT_EQ(host.log, "");

    setfname2writefunc(savechosen);
    const std::filesystem::path saved = std::filesystem::temp_directory_path() / "kv-textlog-save.rtf";
    std::filesystem::remove(saved);
    EXPECT_EQ(pane->ProcessClick(90, 12, &run), 1);
    EXPECT_TRUE(std::filesystem::exists(saved));
    std::filesystem::remove(saved);

    // Busy: the buttons do nothing.
    pane->view->busy = 1;
    EXPECT_EQ(pane->ProcessClick(30, 12, &run), 0);
    EXPECT_EQ(store.lines.size(), 2u);
    pane->view->busy = 0;
    EXPECT_EQ(pane->ProcessClick(30, 12, &run), 1);
    EXPECT_EQ(store.lines, (std::vector<std::string>{""}));
    EXPECT_EQ(pane->ProcessClick(500, 12, &run), 0);
}

TEST_F(TextLogTest, EscapeHidesTheWindowAndKeysReachTheView)
{
    setwinstatefunc(recordwinstate);
    hidden = -1;
    EXPECT_EQ(pane->HandleKeyDown(KEYESCAPE, 0, 50, 50), 0);
    EXPECT_EQ(hidden, 6);
    // The view sits at (1, 24): a press on its first line, then typing.
    ASSERT_EQ(pane->ProcessClick(1 + 7 * 5 + 3, 24 + 5, nullptr), 1);
    EXPECT_EQ(pane->HandleKeyDown('!', 0, 50, 50), 1);
    EXPECT_EQ(store.lines[0], "first!");
    EXPECT_EQ(pane->HandleKeyDown('!', 0, 500, 50), 0);
}

TEST_F(TextViewTest, AViewThatGrowsToHoldEveryLineShowsTheFirst)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 30; ++i)
        lines.push_back(std::string(1, char('A' + i)));
    BHTextEdit& v = make(lines);
    v.SetNofLines(30);
    v.ScrollToEnd();
    paint();
    EXPECT_NE(row(0), "A");
    v.Resize(0, 0, 200, 400);
    v.SetNofLines(30);
    v.ScrollToEnd();
    paint();
    EXPECT_EQ(row(0), "A");
    // The log grows and the pane is resized before the next paint.
    v.Resize(0, 0, 200, 110);
    paint();
    for (int n = 20; n <= 30; ++n) {
        v.SetNofLines(n);
        v.ScrollToEnd();
    }
    v.Resize(0, 0, 200, 300);
    v.Resize(0, 0, 200, 400);
    paint();
    int start, offset, shown;
    v.scrollbar->GetViewProperties(&start, &offset, &shown);
    EXPECT_EQ(offset, 0) << int(v.scrollbar->inactive) << " " << v.scrollbar->thumbpos;
    EXPECT_EQ(row(0), "A");
}
