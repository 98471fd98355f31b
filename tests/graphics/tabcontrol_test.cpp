// The drawn tab strip: layout and scrolling, switching by mouse and keys,
// renaming, routing to the current tab and painting only on request.
#include "dialogtesthost.h"
#include "engine/keys.h"
#include "graphics/grpixels.h"
#include "graphics/tabcontrol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// ChangeTab records and then calls the base class, so the current tab really changes. The page
// functions are replaced by records. Their answers, 0 and 7, differ from the strip's own 1, which
// shows whose answer reaches the caller.
struct RecordingTabs : BHTabControl {
    using BHTabControl::BHTabControl;
    void ChangeTab(int tab) override
    {
        changes.push_back(tab);
        BHTabControl::ChangeTab(tab);
    }
    void PaintOneTab(int, int, int, int, int, char) override { ++pages; }
    char CheckOneTab(int tab, int, int, int, int, int, int) override
    {
        checked.push_back(tab);
        return 0;
    }
    char HandleKeyDownOneTab(int tab, char key, char, int, int) override
    {
        keys.push_back(std::to_string(tab) + ":" + std::to_string(int(key)));
        return 7;
    }
    std::vector<int> changes, checked;
    std::vector<std::string> keys;
    int pages = 0;
};

// Must be set before anything can open the prompt, since fakeprompt formats it as a string.
char* answer = nullptr;
std::vector<std::string> prompts;
char fakeprompt(const char* prompt, char* buffer, size_t size)
{
    // The buffer holds the suggested text on entry, so it has to be recorded before the answer
    // overwrites it. snprintf then cuts the answer to the buffer's size.
    prompts.push_back(std::string(prompt) + "|" + buffer);
    snprintf(buffer, size, "%s", answer);
    return 1;
}

class TabControlTest : public DialogDrawingTest<WidgetTestHost, 600, 200> {
protected:
    void SetUp() override
    {
        DialogDrawingTest::SetUp();
        prompts.clear();
        // The prompt function is global, so the previous one is kept here and put back in
        // TearDown. Otherwise later tests would get the fake one.
        saved = gettextcb;
        setgettextfunc(fakeprompt);
    }
    void TearDown() override
    {
        setgettextfunc(saved);
        DialogDrawingTest::TearDown();
    }
    // The x of each tab picture drawn, relative to the strip.
    std::vector<int> tabsdrawn(RecordingTabs& t)
    {
        host.pictures.clear();
        // Paint does nothing without a request, so one is set before each look at the pictures.
        t.pending = 1;
        t.Paint(0);
        std::vector<int> xs;
        for (const auto& p : host.pictures)
            if (p.number == 6 || p.number == 7)
                xs.push_back(p.x1 - t.x);
        return xs;
    }
    decltype(gettextcb) saved = nullptr;
};

} // namespace

TEST_F(TabControlTest, TabsThatFitAreCentredAndTooManyScroll)
{
    RecordingTabs fits(char(dialog->device), 3, 10, 10, 500, 150);
    fits.selectdevice = 0;
    // Three tabs of 100 in a strip of 500 leave 200, half of it on each side: the tabs start at
    // 100, 200 and 300. Position 250 falls into the second and 50 into the free margin.
    EXPECT_EQ(tabsdrawn(fits), (std::vector<int>{100, 200, 300}));
    EXPECT_EQ(fits.FindTabAtPos(10 + 250, 20), 1);
    EXPECT_EQ(fits.FindTabAtPos(10 + 50, 20), -1);

    RecordingTabs many(char(dialog->device), 8, 10, 10, 300, 150);
    many.selectdevice = 0;
    // Eight tabs don't fit into 300. Two are shown, at 20 and 140, and the gaps beside them hold
    // the arrows.
    EXPECT_EQ(tabsdrawn(many), (std::vector<int>{20, 140}));
    const uint16_t arrow = px(10 + 250, 20);  // the right arrow after tab 1
    EXPECT_NE(arrow, px(10 + 280, 20));
    // Stepping back from tab 0 wraps to tab 7, which must also scroll into view. It takes the
    // second place, and picture 6 marks it as the current tab.
    EXPECT_EQ(many.HandleKeyDown(KEYTAB, MODCONTROL | MODSHIFT, 0, 0), 1);
    EXPECT_EQ(many.current, 7);
    EXPECT_EQ(tabsdrawn(many), (std::vector<int>{20, 140}));
    EXPECT_EQ(host.pictures[1].number, 6);
    EXPECT_EQ(px(10 + 130, 20), arrow);       // the left arrow in the gap
    EXPECT_EQ(many.FindTabAtPos(10 + 150, 20), 7);
}

TEST_F(TabControlTest, ControlTabStepsAndWrapsOtherKeysGoToTheTab)
{
    RecordingTabs t(char(dialog->device), 3, 10, 10, 500, 150);
    // Either modifier works alone. Each round goes from 2 forward to 0 and back to 2, so both
    // wraps are covered.
    for (char mods : {MODCONTROL, MODMETA}) {
        t.current = 2;
        t.changes.clear();
        EXPECT_EQ(t.HandleKeyDown(KEYTAB, mods, 0, 0), 1);
        EXPECT_EQ(t.current, 0);
        EXPECT_EQ(t.changes, std::vector<int>{0});
        EXPECT_EQ(t.HandleKeyDown(KEYTAB, char(mods | MODSHIFT), 0, 0), 1);
        EXPECT_EQ(t.current, 2);
    }
    EXPECT_EQ(t.HandleKeyDown(KEYTAB, 0, 0, 0), 7);
    EXPECT_EQ(t.HandleKeyDown('a', MODSHIFT, 0, 0), 7);
    // The keys are recorded as tab and key code: 9 for Tab without a modifier and 97 for 'a'. The
    // 7 above is the page's own answer passed on.
    EXPECT_EQ(t.keys, (std::vector<std::string>{"2:9", "2:97"}));
}

TEST_F(TabControlTest, ClicksBetweenTabsOnTabsAndOnThePage)
{
    RecordingTabs t(char(dialog->device), 3, 10, 10, 500, 150);
    // A click in the strip beside the tabs is taken, but changes nothing.
    EXPECT_EQ(t.ProcessClick(10 + 50, 20), 1);
    EXPECT_TRUE(t.changes.empty());
    // Below the strip the click goes to the current page. ProcessClick answers 1 although the page
    // said 0.
    EXPECT_EQ(t.ProcessClick(10 + 100, 100), 1);
    EXPECT_EQ(t.checked, std::vector<int>{0});
    EXPECT_EQ(t.ProcessClick(10 + 350, 20), 2);
    EXPECT_EQ(t.current, 2);
    EXPECT_EQ(t.changes, std::vector<int>{2});
    EXPECT_STREQ(t.ProcessHint(10 + 350, 20), "Tab 2");
    EXPECT_EQ(t.ProcessHint(10 + 50, 20), nullptr);
    // Leading blanks are dropped from a name. Index 3 is one past the last tab, and the call
    // neither adds a name nor changes one.
    t.SetTabName(1, "  Genes");
    t.SetTabName(3, "ignored");
    EXPECT_EQ(t.names[1], "Genes");
    EXPECT_EQ(t.names.size(), 3u);
}

TEST_F(TabControlTest, TwoPressesOnTheCurrentTabRenameIt)
{
    RecordingTabs t(char(dialog->device), 3, 10, 10, 500, 150);
    const int px0 = 10 + 150, py0 = 20;
    // Static, because the global answer pointer still points to it after the test has ended.
    static char newname[] = "Markers";
    answer = newname;
    // Renaming off: no prompt.
    t.ProcessMouseDown(px0, py0);
    t.ProcessMouseDown(px0, py0);
    EXPECT_TRUE(prompts.empty());
    t.renaming = 1;
    // One press is enough here: the presses made while renaming was off were remembered, so this
    // one at the same place completes a pair.
    t.ProcessMouseDown(px0, py0);
    EXPECT_EQ(prompts, std::vector<std::string>{"New tab name:|Tab 0"});
    EXPECT_EQ(t.names[0], "Markers");
    // A press elsewhere in between.
    t.ProcessMouseDown(px0 + 5, py0);
    // The press on the page replaces the remembered position, so the next one on the tab counts as
    // a first press again and no prompt opens.
    t.ProcessMouseDown(px0 + 5, 100);
    t.ProcessMouseDown(px0 + 5, py0);
    EXPECT_EQ(prompts.size(), 1u);
    // An empty answer keeps the name; a long one is cut to a name's length.
    static char empty[] = "";
    answer = empty;
    // This pairs with the last press above. A press that opened the prompt is itself remembered,
    // so the one after it opens the prompt once more.
    t.ProcessMouseDown(px0 + 5, py0);
    EXPECT_EQ(t.names[0], "Markers");
    static std::string big(400, 'n');
    answer = big.data();
    t.ProcessMouseDown(px0 + 5, py0);
    EXPECT_EQ(t.names[0].size(), 254u);
}

TEST_F(TabControlTest, PaintsOnlyOnRequestAndCentresTitlesAgain)
{
    RecordingTabs t(char(dialog->device), 3, 10, 10, 500, 150);
    t.Paint(1);
    // A new strip starts with a request pending, so the first Paint draws. That uses up the
    // request, and the second call leaves the count at 1.
    EXPECT_EQ(t.pages, 1);
    const int before = t.offsets[0];
    t.Paint(1);
    EXPECT_EQ(t.pages, 1);
    EXPECT_EQ(t.offsetsvalid, 1);
    t.SetTabName(0, "A much longer tab title");
    // Title positions are kept between paints, so a new name has to mark them as outdated. They
    // are computed again at the next paint, and a longer title can't start further right than
    // before.
    EXPECT_EQ(t.offsetsvalid, 0);
    t.pending = 1;
    t.Paint(1);
    EXPECT_LE(t.offsets[0], before);
    // Strip rows; the line at y + 20 stays light under the current tab (100 to 200).
    EXPECT_EQ(px(50, 10 + 21), grpixel(0xFFC684));
    EXPECT_EQ(px(50, 10 + 22), grpixel(0xFFC684));
    EXPECT_EQ(px(50, 10 + 23), grpixel(0x9C4200));
    EXPECT_EQ(px(50, 10 + 20), grpixel(0x9C4200));
    EXPECT_EQ(px(10 + 250, 10 + 20), grpixel(0x9C4200));
    EXPECT_EQ(px(10 + 150, 10 + 20), grpixel(0xFFD694));
}
