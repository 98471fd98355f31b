// The new-version notice: when it is due, and what it stores.
#include "graphics/dialogtesthost.h"
#include "shell/engineapps.h"
#include "shell/kspreferences.h"
#include "shell/updateversion.h"
#include "support/guiapp.h"
#include "engine/keys.h"

#include <filesystem>

namespace {

// Runs the check for a new version against fixed dates and a dialog host that plays back keys.
// Each test has a preferences folder of its own and an application object set up as if the server
// had answered with build 160. A test stores the last check with last(), passes the present day to
// checknewnetversionon(), and then looks at the date left in the preferences, so the real clock
// takes no part.
struct NoticeTest : ::testing::Test {
    void SetUp() override
    {
        folder = maketempdir("kvnotice");
        prefs = std::make_unique<KSPreferences>(folder);
        app.preferences = prefs.get();
        app.netstatus = 1;
        app.netbuild = 160;
        app.netversiontext = "5.4";
    }
    void TearDown() override
    {
        // The application object only borrows the preferences, so its pointer is cleared before
        // they are deleted.
        app.preferences = nullptr;
        prefs.reset();
        std::filesystem::remove_all(folder);
    }
    void last(int y, int m, int d, int period)
    {
        prefs->lastcheckyea = y, prefs->lastcheckmon = m, prefs->lastcheckday = d;
        // Period 0 means monthly and 1 weekly.
        prefs->vercheckperiod = int8_t(period);
    }
    datstr day(int y, int m, int d)
    {
        datstr t;
        t.year = y, t.month = m, t.day = d;
        return t;
    }
    DialogTestHost host;
    std::string folder;
    std::unique_ptr<KSPreferences> prefs;
    chipapplication app;
};

// All cases look back from 31 January 2005. The pairs sit on both sides of each limit: 30 days are
// too few for monthly and 31 enough, 6 too few for weekly and 7 enough.
TEST_F(NoticeTest, ShownAtMostMonthlyOrWeeklyAndOnlyForANewerBuild)
{
    struct Case {
        const char* what;
        int y, m, d, period, build;
        bool shown;
    } cases[] = {
        {"monthly, 30 days", 2005, 1, 1, 0, 160, false},
        {"monthly, 31 days", 2004, 12, 31, 0, 160, true},
        {"weekly, 6 days", 2005, 1, 25, 1, 160, false},
        {"weekly, 7 days", 2005, 1, 24, 1, 160, true},
        {"never shown", 0, 0, 0, 0, 160, true},
        {"the same build", 0, 0, 0, 0, 150, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        last(c.y, c.m, c.d, c.period);
        app.netbuild = c.build;
        if (c.shown)
            host.key(KEYESCAPE);  // cancelled: the date is stored all the same
        app.checknewnetversionon(day(2005, 1, 31));
        // A key left in the script would mean that no dialog opened to take the Escape.
        EXPECT_TRUE(host.script.empty());
        if (c.shown) {
            EXPECT_EQ(prefs->lastcheckyea, 2005);
            EXPECT_EQ(prefs->lastcheckmon, 1);
            EXPECT_EQ(prefs->lastcheckday, 31);
            EXPECT_EQ(prefs->vercheckperiod, c.period);
        } else {
            EXPECT_EQ(prefs->lastcheckyea, c.y);
            EXPECT_EQ(prefs->lastcheckday, c.d);
        }
    }
    // No answer from the server: nothing.
    last(0, 0, 0, 0);
    app.netstatus = 0;
    app.checknewnetversionon(day(2005, 1, 31));
    EXPECT_EQ(prefs->lastcheckyea, 0);
}

TEST_F(NoticeTest, TheDialogsBoxesAreAPairAndReturnGoesToTheUpdate)
{
    last(0, 0, 0, 0);
    UpdateVersion* shown = nullptr;
    host.then([] {}).key(KEYTAB).key(KEYRETURN);
    {
        UpdateVersion d("New version available", 300, 120, &app, "5.3.2 (Build 150)", "5.4 (Build 160)", 0);
        shown = &d;
        EXPECT_EQ(d.monthly.state, 1);
        EXPECT_EQ(d.weekly.state, 0);
        EXPECT_EQ(d.ShowDialog(), 1);
        // The keys turned weekly on, and that alone took monthly off.
        EXPECT_EQ(d.weekly.state, 1);
        EXPECT_EQ(d.monthly.state, 0);
        EXPECT_STREQ(d.MouseHint(250, 104), "Go to update page");
        EXPECT_STREQ(d.MouseHint(160, 104), "Close the dialog (ESC)");
    }
    EXPECT_NE(shown, nullptr);
}

} // namespace
