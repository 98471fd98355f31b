// Graph windows as windows: sizing, Windows menu, visibility, title, press,
// context menu, zoom and the hint boxes.
#include "graphics/hintbox.h"
#include "grtesthost.h"

#include <gtest/gtest.h>

namespace {

// Records what a graph window asks of its on-screen window; a resize comes
// back as the new content size, as a real window does.
struct RecordingFrame : GrFrame {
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
    SecWin& win;
    int invalidations = 0;
    bool shown = false, resizable = true;
    std::string title;
    std::vector<int> limits;
};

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
        for (int i = 0; i < 40 && items[i]; ++i)
            list[i] = const_cast<char*>(items[i]);
        return 1;
    }
    static void setwinsize(int w, int h, int win, char down)
    {
        calls.push_back(kv_format("grsetwinsize %d %d %d %d", w, h, win, down));
    }
    static const char* winhelp(int, int, int) { return help; }
};

struct PressedControl : GrServices {
    bool KeyIsDown(unsigned short code) override { return code == 59; }
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineRecorder::calls.clear();
        EngineRecorder::hint = nullptr;
        EngineRecorder::help = nullptr;
        std::fill(std::begin(EngineRecorder::items), std::end(EngineRecorder::items), nullptr);
        grentries = GrEngineEntries{&EngineRecorder::mousedn, &EngineRecorder::popup, &EngineRecorder::setwinsize,
                                    &EngineRecorder::winhelp};
    }
    void TearDown() override
    {
        grentries = GrEngineEntries{};
        setgrservices(nullptr);
    }
    RecordingFrame& framed(int n)
    {
        auto* f = new RecordingFrame(host.win(n));
        host.win(n).SetFrame(f);
        return *f;
    }
    std::vector<std::string> menu()
    {
        std::vector<std::string> out;
        for (const auto& e : host.windows.menu.Entries())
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
    EXPECT_EQ(EngineRecorder::calls.size(), std::size(steps)) << "the engine hears every size";
    EXPECT_EQ(EngineRecorder::calls.back(), "grsetwinsize 341 200 2 0");
    host.link.live = false;
    w.DoSetBounds(200, 200, true);
    EXPECT_EQ(EngineRecorder::calls.size(), std::size(steps)) << "not before the graphs are live";
}

TEST_F(WindowTest, SizeLimitsNeedBothMinimaAbove16)
{
    RecordingFrame& f = framed(5);
    SecWin& w = host.win(5);
    w.SetMinMaxWH(10, 10, 300, 300, 0, 0, "Help/page.htm");
    EXPECT_EQ(w.MinWidth(), 50);
    EXPECT_EQ(w.MaxWidth(), 1600);
    EXPECT_TRUE(f.limits.empty());
    EXPECT_EQ(w.MenuMode(), 0);
    EXPECT_EQ(w.HelpName(), "Help/page.htm");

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
    w.SetWinTitle("Profiles");  // mode -1: a title change still lists the window
    EXPECT_EQ(menu(), std::vector<std::string>{"1114 Profiles"});
    w.WSetVisible(1);
    EXPECT_FALSE(w.Visible()) << "mode -1 never shows";
    w.UpdateWindowMenu(5);
    EXPECT_TRUE(menu().empty());
    w.WSetVisible(1);
    EXPECT_FALSE(w.Visible());

    host.win(1).SetWinTitle("First");
    host.win(1).UpdateWindowMenu(0);
    w.UpdateWindowMenu(8);
    w.WSetVisible(1);
    EXPECT_TRUE(w.Visible());
    EXPECT_TRUE(f.shown);
    EXPECT_EQ(menu(), (std::vector<std::string>{"1112 First", "1114 Profiles"}));
    w.SetWinTitle("Heat map");  // retitled in place
    host.win(1).SetWinTitle("One");
    EXPECT_EQ(menu(), (std::vector<std::string>{"1112 One", "1114 Heat map"}));
    EXPECT_EQ(f.title, "Heat map");

    const int changes = host.link.menuchanges;
    w.UpdateWindowMenu(1);
    EXPECT_FALSE(f.shown);
    w.WSetVisible(1);
    f.shown = true;
    w.UpdateWindowMenu(1);
    EXPECT_FALSE(f.shown) << "mode 1 hides every time";
    EXPECT_EQ(host.link.menuchanges, changes + 1) << "but changes the menu once";
    EXPECT_EQ(menu(), std::vector<std::string>{"1112 One"});
    w.SetWinTitle("Ignored");
    EXPECT_EQ(w.Title(), "Heat map") << "mode 1 keeps its title";
    w.UpdateWindowMenu(5);
    w.SetWinTitle("Retitled");
    EXPECT_EQ(menu(), (std::vector<std::string>{"1112 One", "1114 Retitled"})) << "mode 5 lands at the end";
}

TEST_F(WindowTest, WindowZeroIsNeverHiddenByState)
{
    RecordingFrame& f = framed(0);
    host.win(0).UpdateWindowMenu(0);
    host.win(0).SetWinState(1, 0);
    host.win(0).SetWinState(0, 0);
    EXPECT_TRUE(host.win(0).Visible());
    EXPECT_TRUE(f.shown);
    host.win(4).UpdateWindowMenu(0);
    host.win(4).SetWinState(1, 0);
    host.win(4).SetWinState(0, 0);
    EXPECT_FALSE(host.win(4).Visible());
}

TEST_F(WindowTest, LongTitlesAreCut)
{
    host.win(2).UpdateWindowMenu(0);
    host.win(2).SetWinTitle(std::string(400, 't').c_str());
    EXPECT_EQ(host.win(2).Title().size(), 255u);
    host.win(2).SetWinTitle(nullptr);
    EXPECT_EQ(host.win(2).Title(), "");
}

TEST_F(WindowTest, PressAsksTheEngineAndKeepsTheClickBox)
{
    RecordingFrame& f = framed(6);
    EngineRecorder::hint = "Gene A\nCluster 3\n";
    host.win(6).SetMouseCanRepeat();
    host.win(6).ReceiveClick(30, 40);
    EXPECT_EQ(EngineRecorder::calls, std::vector<std::string>{"grmousedn 30 40 6"});
    const GrPointerState& st = host.windows.state;
    EXPECT_EQ(st.lastpoptxt, (std::vector<std::string>{"Gene A", "Cluster 3"}));
    EXPECT_EQ(st.lastpopnum, 2);
    EXPECT_EQ(st.lastdev, 6);
    EXPECT_EQ(st.idletype, 1);
    EXPECT_EQ(st.lastdragID, 6);
    EXPECT_EQ(st.locmousex, 30);
    EXPECT_EQ(st.locmousey, 40);
    EXPECT_EQ(st.dragLastClickTime, host.link.ticks);
    EXPECT_EQ(host.link.sleep, 2);
    EXPECT_FALSE(host.win(6).MouseCanRepeat());
    EXPECT_GT(f.invalidations, 0);
}

TEST_F(WindowTest, HintOfSixtyLinesKeepsFortyEight)
{
    std::string hint;
    for (int i = 0; i < 60; ++i)
        hint += kv_format("line %d\n", i);
    hint += std::string(300, 'x');
    EngineRecorder::hint = hint.c_str();
    host.win(1).ReceiveClick(1, 1);
    EXPECT_EQ(host.windows.state.lastpopnum, 48);
    EXPECT_EQ(host.windows.state.lastpoptxt.back(), "line 47");
    const auto lines = SplitHintLines((std::string(300, 'y') + "\nz").c_str());
    EXPECT_EQ(lines[0].size(), 254u);
    EXPECT_EQ(lines[1], "z");
}

TEST_F(WindowTest, PressesThatReachNothing)
{
    PressedControl control;
    setgrservices(&control);
    host.win(4).ReceiveClick(5, 5);  // control-click: the context menu's
    setgrservices(nullptr);
    host.link.live = false;
    host.win(4).ReceiveClick(5, 5);  // no live graphs
    host.link.live = true;
    host.windows.pressdepth = 1;
    host.win(4).ReceiveClick(5, 5);  // another press is being handled
    host.windows.pressdepth = 0;
    EXPECT_TRUE(EngineRecorder::calls.empty());
    EXPECT_EQ(host.windows.state.lastdev, -1);
    EXPECT_EQ(host.windows.state.idletype, 0);
}

TEST_F(WindowTest, ContextMenuAsksTheEngine)
{
    EngineRecorder::items[0] = "Show genes";
    EngineRecorder::items[1] = "Hide";
    EngineRecorder::items[2] = "Export";
    const auto items = host.windows.ContextMenu(4, 120, 80);
    EXPECT_EQ(EngineRecorder::calls, std::vector<std::string>{"grpopup 120 80 4"});
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].text, "Show genes");
    EXPECT_EQ(items[2].command, 1502);
    EXPECT_EQ(items[3].command, 0) << "a divider";
    EXPECT_EQ(items.back().text, "Help on this window");
    EXPECT_TRUE(items.back().help);
    EXPECT_EQ(host.windows.state.poplastpane, 4);
    EXPECT_EQ(host.windows.state.lastpopx, 120);
    EXPECT_EQ(host.windows.state.lastpopy, 80);
    host.windows.ContextMenuChosen(items[2]);
    EXPECT_EQ(host.link.commands, std::vector<int>{1502});

    host.link.live = false;
    const auto before = host.windows.ContextMenu(4, 1, 1);
    ASSERT_EQ(before.size(), 1u) << "no engine items before an instance is prepared";
    EXPECT_EQ(before[0].text, "Help on this window");
}

TEST_F(WindowTest, ContextMenuTakesAtMost32Items)
{
    static const char* many[40];
    for (auto& m : many)
        m = "item";
    std::copy(std::begin(many), std::end(many), EngineRecorder::items);
    EXPECT_EQ(host.windows.ContextMenu(2, 0, 0).size(), 34u);
}

TEST_F(WindowTest, ContextMenuHelp)
{
    EngineRecorder::help = "Engine/page.htm";
    host.windows.ContextMenu(3, 0, 0);
    host.windows.ShowHelp();
    EXPECT_TRUE(host.taken().empty()) << "a window without a help page shows none";
    host.win(3).SetMinMaxWH(0, 0, 0, 0, 0, 0, "Own/page.htm");
    host.windows.ShowHelp();
    EngineRecorder::help = nullptr;
    host.windows.ShowHelp();
    EXPECT_EQ(host.taken(), (std::vector<std::string>{"help Engine/page.htm", "help Own/page.htm"}));
    host.windows.ContextMenu(12, 0, 0);
    EXPECT_NE(host.log.find("Error"), std::string::npos);
    host.windows.ShowHelp();
    EXPECT_TRUE(host.taken().empty());
}

TEST_F(WindowTest, ZoomGrowsTowardsTheScreenCorner)
{
    SecWin& w = host.win(7);
    w.SetMinMaxWH(100, 80, 2000, 2000, 0, 0, nullptr);
    w.ClickInZoom(100, 50, 1280, 800);
    int cw, ch;
    w.GetWinWidHei(&cw, &ch);
    EXPECT_EQ(cw, 1180 - 1);
    EXPECT_EQ(ch, 750 - 1);
    EXPECT_FALSE(w.ZoomFlag());
    EXPECT_EQ(EngineRecorder::calls.back(), "grsetwinsize 1179 749 7 0");

    SecWin& fixed = host.win(8);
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
    EXPECT_EQ(l.box.y1, 300 - (36 + 36) + 10);
}

TEST(HintBox, ClickBoxColumnsOfTen)
{
    std::vector<int> widths(25, 40);
    widths[12] = 70;
    const HintBoxLayout l = LayoutClickBox(10, 10, widths, 1000, 800);
    EXPECT_EQ(l.box.y2 - l.box.y1, 120 + 4);
    EXPECT_EQ(l.box.x2 - l.box.x1, 40 + 72 + 42 + 2);
    EXPECT_EQ(l.text[0], (GrPoint{21, 32}));
    EXPECT_EQ(l.text[10], (GrPoint{21 + 40, 32}));
    EXPECT_EQ(l.text[24], (GrPoint{21 + 40 + 72, 32 + 48}));
    // Near the bottom-right corner it moves inside.
    const HintBoxLayout c = LayoutClickBox(990, 790, {30, 30}, 1000, 800);
    EXPECT_EQ(c.box.x1, 1000 - 42);
    EXPECT_EQ(c.box.y1, 800 - 38);
}

} // namespace
