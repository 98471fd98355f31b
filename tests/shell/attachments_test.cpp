// The magnifier, the image-size prompt and the main window's close box.
#include "platform/magnifier.h"
#include "shell/attachments.h"
#include "shellfixture.h"

namespace {

// The copied square has a quarter of the window's width as its side and the mouse in its middle:
// at 500, 400 with width 200 the side is 50 and the corner 475, 375. The window goes 180 up and
// left, to 320, 220.
TEST(Magnifier, FollowsTheMouseUpAndLeftAndCopiesASquareKeptOnTheScreen)
{
    // Near an edge the values are limited: at 5, 3 the square starts at 0, 0 and the window at 20,
    // 30; at 1023, 767 the square stops at 1024 - 50 = 974 and 768 - 50 = 718.
    struct Case {
        int x, y, width;
        MagnifierPlace want;
    } cases[] = {
        {50, 60, 200, {25, 35, 50, 20, 30}},
        {5, 3, 200, {0, 0, 50, 20, 30}},
        {500, 400, 200, {475, 375, 50, 320, 220}},
        {1023, 767, 200, {974, 718, 50, 843, 587}},
        {300, 300, 160, {280, 280, 40, 120, 120}},
    };
    for (const Case& c : cases) {
        const MagnifierPlace p = magnifierplace(c.x, c.y, c.width, 0, 0, 1024, 768);
        EXPECT_EQ(p.srcx, c.want.srcx) << c.x;
        EXPECT_EQ(p.srcy, c.want.srcy) << c.x;
        EXPECT_EQ(p.side, c.want.side) << c.x;
        EXPECT_EQ(p.left, c.want.left) << c.x;
        EXPECT_EQ(p.top, c.want.top) << c.x;
    }
}

// Registers itself as the magnifier while it lives, so it must be made before the command and
// outlive the mouse calls. Its width of 200 and screen of 1024 by 768 match the cases above.
struct FakeMagnifier : kvp::Magnifier {
    FakeMagnifier() { kvp::setMagnifier(this); }
    ~FakeMagnifier() override { kvp::setMagnifier(nullptr); }
    void setShown(bool on) override { visible = on; }
    bool shown() const override { return visible; }
    int contentWidth() const override { return 200; }
    void screenRect(int* l, int* t, int* r, int* b) const override { *l = 0, *t = 0, *r = 1024, *b = 768; }
    void showArea(int x, int y, int side) override { areas.push_back({x, y, side}); }
    void moveTo(int l, int t) override { left = l, top = t; }
    bool visible = false;
    std::vector<std::array<int, 3>> areas;
    int left = -1, top = -1;
};

TEST_F(GraphShellTest, TheMagnifierCommandTogglesItAndItFollowsTheMouse)
{
    FakeMagnifier m;
    shell->obeyCommand(1230);
    ASSERT_TRUE(m.visible);
    ASSERT_TRUE(m.onmouse);
    m.onmouse(500, 400);
    EXPECT_EQ(m.left, 320);
    EXPECT_EQ(m.top, 220);
    const size_t drawn = m.areas.size();
    m.onmouse(500, 400);  // the same position draws nothing again
    EXPECT_EQ(m.areas.size(), drawn);
    shell->obeyCommand(1230);
    EXPECT_FALSE(m.visible);
    // The mouse handler is still set after hiding, but must draw nothing.
    m.onmouse(10, 10);
    EXPECT_EQ(m.areas.size(), drawn);
}

TEST_F(GraphShellTest, TheImageSizePromptChecksTheTypedValues)
{
    // Width 400 outside 20..300: the message, and the prompt stays; then 150.
    std::vector<bool> answers;
    // The script plays the user: each accept is one press of OK, and its answer says whether the
    // prompt would close.
    dialogs.asksizescript = [&](kvp::AskSizeForm& form, const std::function<bool(const kvp::AskSizeForm&)>& accept) {
        EXPECT_TRUE(form.askwidth);
        EXPECT_FALSE(form.askheight);
        EXPECT_EQ(form.width, "280") << "nothing typed yet: the size proposed";
        form.width = "400";
        answers.push_back(accept(form));
        form.width = "150x";  // no number: refused, never read as 150
        answers.push_back(accept(form));
        form.width = "1.5e2";
        answers.push_back(accept(form));
        return true;
    };
    // A height of -1 means that no height is asked for.
    int w = 280, h = -1;
    EXPECT_EQ(shell->ShowAskXY(20, 300, 20, 300, &w, &h), 1);
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(w, 150);
    EXPECT_EQ(h, 150);  // no height asked: the width
    ASSERT_FALSE(dialogs.asked.empty());
    EXPECT_EQ(dialogs.asked.back().text, "The width should be between 20 and 300.");

    // Equal bounds accept anything, an empty text as 0; the last texts come back.
    std::string shownwidth;
    dialogs.asksizescript = [&](kvp::AskSizeForm& form, const std::function<bool(const kvp::AskSizeForm&)>& accept) {
        shownwidth = form.width;
        form.width = "";
        form.height = "77";
        return accept(form);
    };
    w = 0, h = 0;
    // The equal bounds 5, 5 switch the width check off; 77 lies within 50 to 500.
    EXPECT_EQ(shell->ShowAskXY(5, 5, 50, 500, &w, &h), 1);
    EXPECT_EQ(shownwidth, "1.5e2");
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 77);

    // Cancelled: 0 and both outputs 0.
    dialogs.asksizescript = nullptr;
    // Values other than 0 show that a cancelled prompt overwrites both.
    w = 10, h = 10;
    EXPECT_EQ(shell->ShowAskXY(20, 300, 20, 300, &w, &h), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

// One shown graph window is enough to stop the quit.
TEST_F(GraphShellTest, TheCloseBoxQuitsOnlyWhenNoGraphWindowIsShown)
{
    windows[3]->visible = true;
    shell->closeRequested();
    EXPECT_FALSE(loop.quitasked);
    for (FakeSecWin* w : windows)
        w->visible = false;
    shell->closeRequested();
    EXPECT_TRUE(loop.quitasked);
}

} // namespace
