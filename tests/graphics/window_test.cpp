// Graph windows as windows: sizing, Windows menu, visibility, title, press,
// context menu, zoom and the hint boxes.
#include "graphics/hintbox.h"
#include "grtesthost.h"

#include <gtest/gtest.h>

namespace {

// Records what a graph window asks of its on-screen window; a resize comes
// back as the new content size, as a real window does.
struct RecordingFrame : GrFrame {
    // Stands in for the on-screen window. ResizeContent goes straight back into the SecWin's
    // DoSetBounds, so a size the window asks for has taken effect by the time the call returns and
    // tests can read it at once. The frame keeps a reference, so the SecWin has to outlive it.
    explicit RecordingFrame(SecWin& w) : win(w) {}
    void Invalidate(const GrRect&) override { ++invalidations; }
    void ShowFrame() override { shown = true; }
    void HideFrame() override { shown = false; }
    void SetFrameTitle(const std::string& t) override { title = t; }
    void SetSizeLimits(int minw, int minh, int maxw, int maxh, bool r) override
    {
        limits = {minw, minh, maxw, maxh};
        resizable = r;
    }
    void ResizeContent(int w, int h) override { win.DoSetBounds(w, h, false); }
    // Only the size is passed on; the position is dropped.
    void SetGlobalBounds(int l, int t, int r, int b) override { ResizeContent(r - l, b - t); }
    SecWin& win;
    int invalidations = 0;
    // resizable starts as true so that a false can only come from SetSizeLimits. In the same way
    // an empty limits list means that no limits were ever sent.
    bool shown = false, resizable = true;
    std::string title;
    std::vector<int> limits;
};

// The engine's side of the calls: each one is written down as a line of text, and the answers come
// from hint, items and help, which a test sets beforehand. Everything is static, so it outlives a
// test and has to be reset in SetUp.
struct EngineRecorder {
    static inline std::vector<std::string> calls;
    static inline const char* hint = nullptr;
    static inline const char* items[40] = {};
    static inline const char* help = nullptr;
    static const char* mousedn(int x, int y, int win)
    {
        calls.push_back(kv_format("grmousedn %d %d %d", x, y, win));
        return hint;
    }
    static int popup(int x, int y, int win, char** list)
    {
        calls.push_back(kv_format("grpopup %d %d %d", x, y, win));
        // Copies up to the first null and leaves the rest of the list untouched. With all 40 slots
        // filled, 40 pointers are written, so the caller's list needs that much room. The entries
        // may be string literals and must not be written to.
        for (int i = 0; i < 40 && items[i]; ++i)
            list[i] = const_cast<char*>(items[i]);
        return 1;
    }
    static void setwinsize(int w, int h, int win, char down)
    {
        calls.push_back(kv_format("grsetwinsize %d %d %d %d", w, h, win, down));
    }
    static const char* winhelp(int, int, int) { return help; }
    static void keydn(char key, char mods, int x, int y, int win)
    {
        calls.push_back(kv_format("grkeydn %c %d %d %d %d", key, mods, x, y, win));
    }
    static void wheel(int x, int y, int win, int delta)
    {
        calls.push_back(kv_format("grmousewheel %d %d %d %d", x, y, win, delta));
    }
};
// Hands the engine interface's virtual calls to the static recorder. Tests that need another
// reaction derive from it and override a single call.
struct RecordedCalls : GrEngineCalls {
    const char* mousedn(int x, int y, int win) override { return EngineRecorder::mousedn(x, y, win); }
    int popup(int x, int y, int win, char** list) override { return EngineRecorder::popup(x, y, win, list); }
    void setwinsize(int w, int h, int win, char down) override { EngineRecorder::setwinsize(w, h, win, down); }
    const char* winhelp(int win, int a, int b) override { return EngineRecorder::winhelp(win, a, b); }
    void keydn(char key, char mods, int x, int y, int win) override { EngineRecorder::keydn(key, mods, x, y, win); }
    void mousewheel(int x, int y, int win, int delta) override { EngineRecorder::wheel(x, y, win, delta); }
};

struct PressedControl : GrServices {
    // Code 59 alone reads as held down; any other key is up.
    bool KeyIsDown(unsigned short code) override { return code == 59; }
};

// Gives each test a fresh host and the recorder as engine. The windows come from host.win(n), and
// what they do is read from three places: EngineRecorder::calls, the host's own records and a
// RecordingFrame where one was attached with framed().
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder's statics still hold the previous test's calls and answers.
        EngineRecorder::calls.clear();
        EngineRecorder::hint = nullptr;
        EngineRecorder::help = nullptr;
        std::fill(std::begin(EngineRecorder::items), std::end(EngineRecorder::items), nullptr);
        setgrenginecalls(&recorded);
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the engine pointer is dropped while
        // recorded still exists. Services set by a test are taken out here as well.
        setgrenginecalls(nullptr);
        setgrservices(nullptr);
    }
    RecordedCalls recorded;
    RecordingFrame& framed(int n)
    {
        auto* f = new RecordingFrame(host.win(n));
        host.win(n).SetFrame(f);
        return *f;
    }
    std::vector<std::string> menu()
    {
        // One line per entry, command number and title, so a single comparison covers order,
        // numbers and names.
        std::vector<std::string> out;
        for (const auto& e : grwindowsmenu().Entries())
            out.push_back(kv_format("%d %s", e.command, e.title.c_str()));
        return out;
    }
    GraphTestHost host;
};

TEST_F(WindowTest, ImageGrowsAndShrinksWithMargins)
{
    SecWin& w = host.win(2);
    w.AllocateWH(500, 400);
    struct Step {
        int w, h, imagew, imageh;
    } steps[] = {{420, 350, 500, 400}, {600, 300, 700, 400}, {300, 250, 340, 290}, {340, 290, 340, 290},
                 {341, 200, 441, 300}};
    for (const Step& s : steps) {
        w.DoSetBounds(s.w, s.h, false);
        EXPECT_EQ(w.ImageWidth(), s.imagew) << s.w << " x " << s.h;
        EXPECT_EQ(w.ImageHeight(), s.imageh) << s.w << " x " << s.h;
        int cw, ch;
        w.GetWinWidHei(&cw, &ch);
        EXPECT_EQ(cw, s.w);
        EXPECT_EQ(ch, s.h);
    }
    // Steps that left the image alone were reported too.
    EXPECT_EQ(EngineRecorder::calls.size(), std::size(steps)) << "the engine hears every size";
    EXPECT_EQ(EngineRecorder::calls.back(), "grsetwinsize 341 200 2 0");
    host.live = 0;
    w.DoSetBounds(200, 200, true);
    EXPECT_EQ(EngineRecorder::calls.size(), std::size(steps)) << "not before the graphs are live";
}

TEST_F(WindowTest, SizeLimitsNeedBothMinimaAbove16)
{
    RecordingFrame& f = framed(5);
    SecWin& w = host.win(5);
    // With minima of 10 the limits are ignored and the defaults stay, and the frame is told
    // nothing. The help page from the same call is still taken.
    w.SetMinMaxWH(10, 10, 300, 300, 0, 0, "Help/page.htm");
    EXPECT_EQ(w.MinWidth(), 50);
    EXPECT_EQ(w.MaxWidth(), 1600);
    EXPECT_TRUE(f.limits.empty());
    EXPECT_EQ(w.MenuMode(), 0);
    EXPECT_EQ(w.HelpName(), "Help/page.htm");

    // A maximum that is not above the minimum makes the window fixed: it keeps 100 as its maxima,
    // cannot be resized, and its content goes to the minimum of 200 x 100.
    w.SetMinMaxWH(200, 100, 100, 100, 0, 0, nullptr);
    EXPECT_EQ(w.MaxWidth(), 100);
    EXPECT_EQ(w.MaxHeight(), 100);
    EXPECT_FALSE(f.resizable);
    int cw, ch;
    w.GetWinWidHei(&cw, &ch);
    EXPECT_EQ(cw, 200);
    EXPECT_EQ(ch, 100);
    EXPECT_EQ(w.HelpName(), "Help/page.htm") << "a null help name keeps the page";

    w.SetMinMaxWH(300, 200, 301, 900, 0, 0, nullptr);  // maxima above the minima become 1600 x 1200
    EXPECT_EQ(w.MaxWidth(), 1600);
    EXPECT_EQ(w.MaxHeight(), 1200);
    EXPECT_TRUE(f.resizable);
    EXPECT_EQ(f.limits, (std::vector<int>{300, 200, 1600, 1200}));
    w.GetWinWidHei(&cw, &ch);
    EXPECT_EQ(cw, 300) << "below the minimum: the minimum";
    EXPECT_EQ(ch, 200);
}

TEST_F(WindowTest, WindowsMenuModes)
{
    RecordingFrame& f = framed(3);
    SecWin& w = host.win(3);
    // The command is 1111 plus the window's number, so window 3 is 1114 and window 1 is 1112.
    w.SetWinTitle("Profiles");  // mode -1: a title change still lists the window
    EXPECT_EQ(menu(), std::vector<std::string>{"1114 Profiles"});
    w.WSetVisible(1);
    EXPECT_FALSE(w.IsWinVisible()) << "mode -1 never shows";
    // Mode 5 takes the entry out, and showing the window is still refused.
    w.UpdateWindowMenu(5);
    EXPECT_TRUE(menu().empty());
    w.WSetVisible(1);
    EXPECT_FALSE(w.IsWinVisible());

    host.win(1).SetWinTitle("First");
    host.win(1).UpdateWindowMenu(0);
    w.UpdateWindowMenu(8);
    w.WSetVisible(1);
    EXPECT_TRUE(w.IsWinVisible());
    EXPECT_TRUE(f.shown);
    EXPECT_EQ(menu(), (std::vector<std::string>{"1112 First", "1114 Profiles"}));
    w.SetWinTitle("Heat map");  // retitled in place
    host.win(1).SetWinTitle("One");
    EXPECT_EQ(menu(), (std::vector<std::string>{"1112 One", "1114 Heat map"}));
    EXPECT_EQ(f.title, "Heat map");

    // The menu change counter runs on through the test, so it is compared with its value from
    // here.
    const int changes = host.link.menuchanges;
    w.UpdateWindowMenu(1);
    EXPECT_FALSE(f.shown);
    w.WSetVisible(1);
    // Set by hand so that the second call in mode 1 has a shown window to hide; otherwise the next
    // check could not tell hiding from doing nothing.
    f.shown = true;
    w.UpdateWindowMenu(1);
    EXPECT_FALSE(f.shown) << "mode 1 hides every time";
    EXPECT_EQ(host.link.menuchanges, changes + 1) << "but changes the menu once";
    EXPECT_EQ(menu(), std::vector<std::string>{"1112 One"});
    w.SetWinTitle("Ignored");
    EXPECT_EQ(w.Title(), "Heat map") << "mode 1 keeps its title";
    // The change to mode 5 ends the title lock of mode 1, and the title set next puts the window
    // back into the menu.
    w.UpdateWindowMenu(5);
    w.SetWinTitle("Retitled");
    EXPECT_EQ(menu(), (std::vector<std::string>{"1112 One", "1114 Retitled"})) << "mode 5 lands at the end";
}

TEST_F(WindowTest, WindowZeroIsNeverHiddenByState)
{
    RecordingFrame& f = framed(0);
    host.win(0).UpdateWindowMenu(0);
    // The same two states are given to windows 0 and 4; state 0 hides window 4 and leaves window 0
    // shown.
    host.win(0).SetWinState(1, 0);
    host.win(0).SetWinState(0, 0);
    EXPECT_TRUE(host.win(0).IsWinVisible());
    EXPECT_TRUE(f.shown);
    host.win(4).UpdateWindowMenu(0);
    host.win(4).SetWinState(1, 0);
    host.win(4).SetWinState(0, 0);
    EXPECT_FALSE(host.win(4).IsWinVisible());
}

TEST_F(WindowTest, LongTitlesAreCut)
{
    host.win(2).UpdateWindowMenu(0);
    // 400 characters become 255. A null title empties it instead of keeping the old one, unlike a
    // null help name.
    host.win(2).SetWinTitle(std::string(400, 't').c_str());
    EXPECT_EQ(host.win(2).Title().size(), 255u);
    host.win(2).SetWinTitle(nullptr);
    EXPECT_EQ(host.win(2).Title(), "");
}

TEST_F(WindowTest, PressAsksTheEngineAndStartsFollowing)
{
    EngineRecorder::hint = "Gene A\nCluster 3\n";
    // The repeat flag is set first so that the check at the end shows the press clearing it.
    host.win(6).SetMouseCanRepeat();
    host.win(6).ReceiveClick(30, 40);
    EXPECT_EQ(EngineRecorder::calls, std::vector<std::string>{"grmousedn 30 40 6"});
    // The press is noted before its hint. taken() also empties the host's record, so the next
    // comparison holds only the second press.
    EXPECT_EQ(host.taken(), (std::vector<std::string>{"press 6 30 40", "hint 6 Gene A\nCluster 3\n"}));
    EXPECT_EQ(host.grcrit, 0) << "the graphics region is left again";
    EXPECT_FALSE(host.win(6).MouseCanRepeat());

    EngineRecorder::hint = nullptr;
    host.win(6).ReceiveClick(1, 2);
    EXPECT_EQ(host.taken(), std::vector<std::string>{"press 6 1 2"}) << "no hint, no click box";
}

TEST_F(WindowTest, PressFollowedWhileTheOptimisationRuns)
{
    // The button never comes up here, so the wait can end only through the clock, and the clock
    // moves only in IdleOnce, one tick a pass. Three passes therefore mean a limit of 3 ticks.
    struct Held : GrServices {
        bool ButtonIsDown() override { return true; }
    } held;
    setgrservices(&held);
    struct Idle : RecordingLink {
        void IdleOnce() override { ++idles, ticks += 1; }
        int idles = 0;
    } idle;
    idle.running = true;
    host.win(2).ReceiveClick(5, 5);
    EXPECT_EQ(idle.idles, 3) << "the idle pass runs while the button is down, for 3 ticks";
}

TEST_F(WindowTest, PressesThatReachNothing)
{
    PressedControl control;
    setgrservices(&control);
    host.win(4).ReceiveClick(5, 5);  // control-click: the context menu's
    // Control is released again before the second press, so that the missing graphs are the only
    // reason left for ignoring it.
    setgrservices(nullptr);
    host.live = 0;
    host.win(4).ReceiveClick(5, 5);  // no live graphs
    host.live = 1;
    EXPECT_TRUE(EngineRecorder::calls.empty());
    EXPECT_TRUE(host.taken().empty());
}

TEST_F(WindowTest, PressInsideAPressIsIgnored)
{
    // A local struct cannot use the test's local variables, so the host is reached through a
    // static pointer that is set anew on each run.
    static GraphTestHost* h;
    h = &host;
    struct Nested : RecordedCalls {
        const char* mousedn(int x, int y, int win) override
        {
            EngineRecorder::calls.push_back(kv_format("grmousedn %d %d %d", x, y, win));
            // If this inner press were not ignored, it would call mousedn again and recurse
            // without end. Only the press on window 4 may show up in the calls.
            h->win(5).ReceiveClick(9, 9);  // arrives through the event handling
            return nullptr;
        }
    } nested;
    setgrenginecalls(&nested);
    host.win(4).ReceiveClick(1, 1);
    EXPECT_EQ(EngineRecorder::calls, std::vector<std::string>{"grmousedn 1 1 4"});
}

TEST_F(WindowTest, KeysAndWheelReachTheEngineOnceGraphsAreLive)
{
    // The link takes the window first, while the engine takes it after the coordinates, so the
    // differing numbers show that each argument lands in its place.
    grapplink().KeyDown(2, 'a', 2, 10, 20);
    grapplink().MouseWheel(2, 10, 20, -1);
    host.live = 0;
    grapplink().KeyDown(2, 'b', 0, 0, 0);
    grapplink().MouseWheel(2, 0, 0, 1);
    EXPECT_EQ(EngineRecorder::calls, (std::vector<std::string>{"grkeydn a 2 10 20 2", "grmousewheel 10 20 2 -1"}));
    EXPECT_EQ(host.grcrit, 0);
}

TEST_F(WindowTest, ContextMenuAsksTheEngine)
{
    EngineRecorder::items[0] = "Show genes";
    EngineRecorder::items[1] = "-";
    EngineRecorder::items[2] = "Export";
    // Three engine items become five entries: the items, a divider and the help line.
    const auto items = GraphContextMenu(4, 120, 80);
    EXPECT_EQ(EngineRecorder::calls, std::vector<std::string>{"grpopup 120 80 4"});
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].text, "Show genes");
    EXPECT_EQ(items[1].command, 0) << "the engine's \"-\" is a divider";
    EXPECT_TRUE(items[1].text.empty());
    // Commands are 1500 plus the position in the engine's list, so "Export" at position 2 gives
    // 1502. Skipping dividers in the count would send the engine the wrong choice.
    EXPECT_EQ(items[2].command, 1502) << "the divider counts in the positions";
    EXPECT_EQ(items[3].command, 0) << "a divider";
    EXPECT_EQ(items.back().text, "Help on this window");
    EXPECT_TRUE(items.back().help);
    EXPECT_EQ(grpopupstate().poplastpane, 4);
    EXPECT_EQ(grpopupstate().lastpopx, 120);
    EXPECT_EQ(grpopupstate().lastpopy, 80);
    GraphContextMenuChosen(items[2]);
    EXPECT_EQ(host.link.commands, std::vector<int>{1502});

    host.live = 0;
    const auto before = GraphContextMenu(4, 1, 1);
    // Without engine items the divider goes as well, and the help line stands alone.
    ASSERT_EQ(before.size(), 1u) << "no engine items before an instance is prepared";
    EXPECT_EQ(before[0].text, "Help on this window");
}

TEST_F(WindowTest, ContextMenuTakesAtMost32Items)
{
    static const char* many[40];
    for (auto& m : many)
        m = "item";
    // All 40 slots are filled, so no null ends the list early. Of these 32 are taken, and with the
    // divider and the help line that makes 34.
    std::copy(std::begin(many), std::end(many), EngineRecorder::items);
    EXPECT_EQ(GraphContextMenu(2, 0, 0).size(), 34u);
}

TEST_F(WindowTest, ContextMenuHelp)
{
    EngineRecorder::help = "Engine/page.htm";
    GraphContextMenu(3, 0, 0);
    // The help call takes no window: it uses the one from the last GraphContextMenu. Window 3 has
    // no page of its own yet, and then even the engine's page is not shown.
    GraphContextHelp();
    EXPECT_TRUE(host.taken().empty()) << "a window without a help page shows none";
    // Zero minima leave the sizes alone, so this call only sets the page. From here the engine's
    // page goes first and the window's own is used when the engine gives null.
    host.win(3).SetMinMaxWH(0, 0, 0, 0, 0, 0, "Own/page.htm");
    GraphContextHelp();
    EngineRecorder::help = nullptr;
    GraphContextHelp();
    EXPECT_EQ(host.taken(), (std::vector<std::string>{"help Engine/page.htm", "help Own/page.htm"}));
    // Number 12 is met with an error in the log, and the help call after it must not fall back to
    // window 3's pages.
    GraphContextMenu(12, 0, 0);
    EXPECT_NE(host.log.find("Error"), std::string::npos);
    GraphContextHelp();
    EXPECT_TRUE(host.taken().empty());
}

TEST_F(WindowTest, ZoomGrowsTowardsTheScreenCorner)
{
    SecWin& w = host.win(7);
    w.SetMinMaxWH(100, 80, 2000, 2000, 0, 0, nullptr);
    w.ClickInZoom(100, 50, 1280, 800);
    int cw, ch;
    w.GetWinWidHei(&cw, &ch);
    // From the window's corner to the screen's there are 1280 - 100 = 1180 and 800 - 50 = 750
    // pixels, and one is taken off each.
    EXPECT_EQ(cw, 1180 - 1);
    EXPECT_EQ(ch, 750 - 1);
    EXPECT_FALSE(w.ZoomFlag());
    EXPECT_EQ(EngineRecorder::calls.back(), "grsetwinsize 1179 749 7 0");

    SecWin& fixed = host.win(8);
    // Minimum and maximum are equal, so a zoom has nowhere to grow and the size stays.
    fixed.SetMinMaxWH(200, 150, 200, 150, 0, 0, nullptr);
    fixed.GetWinWidHei(&cw, &ch);
    fixed.ClickInZoom(0, 0, 1280, 800);
    int zw, zh;
    fixed.GetWinWidHei(&zw, &zh);
    EXPECT_EQ(zw, cw);
    EXPECT_EQ(zh, ch);
}

TEST(HintBox, HoverHintStaysInsideTheWindow)
{
    // Would leave the window on the right: ends 10 pixels inside the edge.
    HintBoxLayout l = LayoutHoverHint(390, 50, 2, 100, 400, 300);
    // The box is 10 wider than its 100 pixels of text, so it runs from 280 to 390. It starts 10
    // below the mouse, and two lines of 12 plus 6 make it 30 high.
    EXPECT_EQ(l.box.x2, 400 - 10);
    EXPECT_EQ(l.box.x1, 400 - 10 - 110);
    EXPECT_EQ(l.box.y1, 60);
    EXPECT_EQ(l.box.y2 - l.box.y1, 12 * 2 + 6);
    EXPECT_EQ(l.shadow.x1, l.box.x1 + 4);
    EXPECT_EQ(l.text[1], (GrPoint{l.box.x1 + 5, 50 + 23 + 12}));
    // Left would be negative: starts at 10.
    l = LayoutHoverHint(20, 50, 1, 100, 400, 300);
    EXPECT_EQ(l.box.x1, 10);
    // Near the bottom: moved up.
    l = LayoutHoverHint(200, 290, 3, 50, 400, 300);
    // Three lines give 300 - 72 + 10 = 238 as the top; with a height of 36 + 6 = 42 the box ends
    // at 280, inside the window.
    EXPECT_EQ(l.box.y1, 300 - (36 + 36) + 10);
}

TEST(HintBox, ClickBoxColumnsOfTen)
{
    std::vector<int> widths(25, 40);
    // Entry 12 is in the second column, so only that column gets wider.
    widths[12] = 70;
    const HintBoxLayout l = LayoutClickBox(10, 10, widths, 1000, 800);
    // Ten rows of 12 plus 4 make 124, set by the full columns and not by the five entries in the
    // last. The width is 40 + 72 + 42 + 2 = 156, where the later columns have 2 pixels added to
    // their widest entry.
    EXPECT_EQ(l.box.y2 - l.box.y1, 120 + 4);
    EXPECT_EQ(l.box.x2 - l.box.x1, 40 + 72 + 42 + 2);
    EXPECT_EQ(l.text[0], (GrPoint{21, 32}));
    EXPECT_EQ(l.text[10], (GrPoint{21 + 40, 32}));
    // Entry 24 is row 4 of the third column: 21 + 40 + 72 = 133 across and 32 + 4 * 12 = 80 down.
    EXPECT_EQ(l.text[24], (GrPoint{21 + 40 + 72, 32 + 48}));
    // Near the bottom-right corner it moves inside.
    const HintBoxLayout c = LayoutClickBox(990, 790, {30, 30}, 1000, 800);
    // One column of 30 makes a box 32 wide and 28 high, so the corner at 958, 762 leaves 10 pixels
    // free on the right and at the bottom.
    EXPECT_EQ(c.box.x1, 1000 - 42);
    EXPECT_EQ(c.box.y1, 800 - 38);
}

} // namespace
