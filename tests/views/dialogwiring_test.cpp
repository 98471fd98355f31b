// The cluster window's presses that open a chooser or an inspector, with
// the real dialogs on a scripted dialog host: the tool bar's axis, point
// mode and hull opacity choosers (Apply takes the choice, Cancel keeps the
// old one), the cluster popup's two inspectors and the search panel's
// "View profiles".
#include "model/stubprefs.h"
#include "dialogscope.h"
#include "windowfixture.h"

#include "views/genesearch.h"
#include "engine/keys.h"

#include <memory>

namespace {

clusterprefs wiringprefs;

class DialogWiring : public ClusterWindow {
protected:
    DialogWiring()
    {
        wiringprefs = clusterprefs();
        hooks.realdialogs = true;
    }
    // Presses the middle of a tool-bar button.
    static void press(const BHButton& b) { ::grmousedn(b.x + 5, b.y + 8, 0); }
    // The y of line i of a chooser's list (header 16, lines 14 high).
    static int line(int i) { return 30 + 16 + i * 14 + 5; }

    DialogScope dialogs{g};
    TextRecorder text;
    PreferencesScope prefs{&wiringprefs};
};

TEST_F(DialogWiring, AxisButtonTakesTheChosenAxesOnApplyOnly)
{
    prepared();
    ::grkeydn('2', 0, 600, 300, 0);
    ci().selectx = 0, ci().selecty = 1;
    // Apply: X line 2, Y line 3 (lists 290 wide at x 5 and 305 of 600).
    dialogs.click(50, line(2)).click(350, line(3)).press(600 - 60, 200 - 16);
    press(gheader->axis[0]);
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Choose graph axes 600 200"}));
    EXPECT_EQ(ci().selectx, 2);
    EXPECT_EQ(ci().selecty, 3);
    EXPECT_GE(text.find(hooks.last.entries[3]), 0) << "the lists show the experiment names";
    // Cancel after the same kind of change keeps the axes.
    dialogs.click(50, line(0)).press(600 - 120, 200 - 16);
    press(gheader->axis[0]);
    EXPECT_EQ(ci().selectx, 2);
    EXPECT_EQ(ci().selecty, 3);
    // In 3-D a third list sets Z.
    ::grkeydn('3', 0, 600, 300, 0);
    ci().selectz = 0;
    dialogs.click(405 + 50, line(1)).key(KEYRETURN);
    press(gheader->axis[0]);
    EXPECT_EQ(ci().selectz, 1);
    EXPECT_EQ(ci().selectx, 2);
    EXPECT_EQ(dialogs.script.size(), 0u);
}

TEST_F(DialogWiring, PointModeAndHullOpacityChoosersSetTheirModes)
{
    prepared();
    ::grkeydn('3', 0, 600, 300, 0);
    ci().showhulls = 1;
    ci().simplepoints = 1;
    translucent3D = 0, drawhulledges = 0;
    const BHButton& mode = gheader->scatter[GraphHeader::POINTMODE];
    const BHButton& hull = gheader->scatter[GraphHeader::TRANSLUCENCY];
    struct Case {
        const char* what;
        bool apply;
        int simplepoints, translucent, edges;
    };
    // Each case changes the line (and the edges box); only Apply keeps it.
    const Case cases[] = {{"cancel", false, 1, 0, 0}, {"apply", true, 4, 2, 1}};
    for (const Case& c : cases) {
        dialogs.shown.clear();
        const int button = c.apply ? 300 - 60 : 300 - 120;
        dialogs.click(50, line(3)).press(button, 150 - 16);
        press(mode);
        dialogs.click(15, 150 - 18).click(50, line(2)).press(button, 150 - 16);
        press(hull);
        EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Display mode 300 150", "Hull opacity 300 150"}))
            << c.what;
        EXPECT_EQ(ci().simplepoints, c.simplepoints) << c.what;
        EXPECT_EQ(translucent3D, c.translucent) << c.what;
        EXPECT_EQ(drawhulledges, c.edges) << c.what;
    }
    EXPECT_EQ(mode.label, "Dl") << "the button names the new mode";
    EXPECT_GE(text.find("Choose the gene display mode"), 0);
    EXPECT_GE(text.find("Show / hide hull edges"), 0);
    EXPECT_GE(text.find("Very light density points"), 0);
    EXPECT_EQ(dialogs.script.size(), 0u);
}

TEST_F(DialogWiring, ClusterPopupOpensTheInspectorsOnTheShownCluster)
{
    chipindi& x = prepared();
    wiringprefs.profinsizex = 640, wiringprefs.profinsizey = 420;
    auto filled = [&] {
        for (const auto& a : g.asked)
            if (a.kind == "message" && a.text == "Clipboard filled.")
                return true;
        return false;
    };
    // A cluster: Copy goes to the cluster's own copy (its format question,
    // cancelled here) and the inspector stays open until Escape.
    grgroupshown = &x.groupat(0);
    dialogs.click(500 - 210, 300 - 16).key(KEYESCAPE).key(KEYESCAPE);
    gheader->grpopupoptcall(&x, 0, 0, 0, 1);
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Inspect Gene List 500 300", "Specify format 300 175"}))
        << "the kept size, not the opener's 260";
    EXPECT_GE(text.find("Size 6"), 0);
    EXPECT_FALSE(filled());
    EXPECT_TRUE(dialogs.script.empty());

    dialogs.shown.clear();
    dialogs.key(KEYESCAPE);
    gheader->grpopupoptcall(&x, 0, 0, 0, 2);
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Profiles Inspector 640 420"}));
    EXPECT_TRUE(dialogs.script.empty());

    // The unassigned genes have no copy of their own: Copy fills the
    // clipboard with the list and closes.
    grgroupshown = &x.phantom();
    text.clear();
    dialogs.shown.clear();
    dialogs.press(500 - 210, 300 - 16);
    gheader->grpopupoptcall(&x, 0, 0, 0, 1);
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Inspect Gene List 500 300"}));
    EXPECT_GE(text.find("Unclassified"), 0);
    EXPECT_TRUE(filled());
    EXPECT_TRUE(dialogs.script.empty());
}

TEST_F(DialogWiring, ContextMenuOnTheClusterListReachesTheInspectors)
{
    chipindi& x = prepared();
    char* items[40] = {};
    // A press in the first cell of the tool bar's cluster list.
    ASSERT_GT(x.grpopup(300, 40, 0, items), 2);
    EXPECT_STREQ(items[1], "Inspect gene list");
    EXPECT_STREQ(items[2], "Inspect profiles");
    EXPECT_EQ(grgroupshown, &x.groupat(0)) << "the pressed cluster is shown";
    dialogs.key(KEYESCAPE);
    x.grpopupoptcall(300, 40, 0, 2);
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Profiles Inspector 600 400"}));
    EXPECT_TRUE(dialogs.script.empty());
}

TEST_F(DialogWiring, ViewProfilesShowsTheSimilarGenesInTheProfileInspector)
{
    chipindi& x = prepared();
    wiringprefs.profinsizex = 700, wiringprefs.profinsizey = 450;
    g.win(9).AllocateWH(600, 600);
    selectgrdevice(9);
    auto panel = std::make_unique<BHKSTabControlSearch>(9, 3, 0, 0, 600, 600);
    panel->AttachInstance(&ci(), x.pop);
    panel->ResizeFrameTo(600, 600);
    panel->current = 2;
    const BHKSSearchTableTab1& table = *panel->simtable;
    const int px = table.x + 20, py = table.y + 30;
    // No lines yet: nothing opens.
    panel->HandleOpts(px, py, 9, 1);
    EXPECT_TRUE(dialogs.shown.empty());
    panel->refgene = 5;
    panel->nbsimilar = 10;
    panel->searchsimilar();
    ASSERT_EQ(panel->simtable->lines, 10);
    dialogs.key(KEYESCAPE);
    panel->HandleOpts(px, py, 9, 1);
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"View similar profiles 700 450"}));
    EXPECT_GE(text.find(std::string("Gene similar to ") + objdata[5]->name + "."), 0);
    EXPECT_EQ(dialogs.script.size(), 0u);
    selectgrdevice(0);
}

}  // namespace
