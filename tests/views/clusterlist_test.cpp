// The cluster list of the tool bar: box presses and double presses, the
// flash, naming, the menu and its colouring-scheme refusals, the cells.
#include "engine/keys.h"
#include "windowfixture.h"

#include "graphics/grpixels.h"

namespace {

// Presses, paints and names the clusters of the tool bar's list and checks the state that follows.
// A press goes to a box, which toggles a cluster's visible flag, or to the cell around it, which
// makes the cluster the shown one in grgroupshown. Naming then works on the shown cluster, so
// those tests press a cell first. Popup entries are run after the menu has been filled for a cell.
// Outcomes are read from the flags, from the hooks and messages recorded by the hosts, and from
// the recorded drawing.
class ClusterList : public ClusterWindow {
protected:
    // The flash test ends with shift still held in g.modificator. Clearing it here also covers a
    // test that a failed ASSERT leaves early.
    ~ClusterList() override { g.modificator = 0; }
    // The centre of row i's cell and of its show/hide box (no scrolling).
    static int cellx(int i) { return 240 + 85 * i + 30; }
    // Row 1 gives 333, between the ends 331 and 339 of the cross that the painting test expects in
    // the second cell, while cellx(1) is 355 and clear of the box.
    static int boxx(int i) { return 248 + 85 * i; }
    // Searches every recorded question, not just the last. The text must match in full, and an
    // older message still counts until g.asked is cleared.
    bool message(const std::string& text) const
    {
        for (const auto& a : g.asked)
            if (a.kind == "message" && a.text == text)
                return true;
        return false;
    }
};

TEST_F(ClusterList, BoxTogglesAndDoublePressOpensTheViewer)
{
    chipindi& x = prepared();
    chipinfo& first = x.infoat(0);
    ASSERT_EQ(first.visible, 1);
    ::grmousedn(boxx(0), 77, 0);
    EXPECT_EQ(first.visible, 0);
    EXPECT_EQ(grgroupshown, &x.groupat(0)) << "the pressed cluster is shown too";
    ::grmousedn(boxx(0), 77, 0);  // a quick second press on the box
    // Two quick presses on a box are two toggles, 1 to 0 and back to 1, and never a double press
    // that opens the viewer.
    EXPECT_EQ(first.visible, 1);
    EXPECT_FALSE(hooks.has("closest " + std::to_string(x.groupat(0).grpnumber)));

    ::grmousedn(cellx(1), 30, 0);
    EXPECT_EQ(grgroupshown, &x.groupat(1));
    ::grmousedn(cellx(1) + 1, 31, 0);  // within 30 ticks and 2 pixels
    EXPECT_TRUE(hooks.has("closest " + std::to_string(x.groupat(1).grpnumber)));

    // Too late: no double press.
    hooks.calls.clear();
    ::grmousedn(cellx(2), 30, 0);
    // A gap of 30 ticks is already too long, so the second press counts as a new first one.
    g.link.ticks += 30;
    ::grmousedn(cellx(2), 30, 0);
    EXPECT_TRUE(hooks.calls.empty());

    // The outliers row is the fourth.
    ::grmousedn(cellx(3), 30, 0);
    ::grmousedn(cellx(3), 30, 0);
    EXPECT_EQ(grgroupshown, &x.phantom());
    EXPECT_TRUE(message("Not applicable to unclassified genes."));
    EXPECT_TRUE(hooks.calls.empty());
}

TEST_F(ClusterList, ShiftPressFlashesOneClusterInTheScatterViews)
{
    chipindi& x = prepared();
    // One cluster is hidden beforehand, so that restoring the saved flags can be told from simply
    // making every cluster visible.
    x.infoat(2).visible = 0;
    ::grmousedn(cellx(0), 30, 0);
    ASSERT_EQ(grgroupshown, &x.groupat(0));
    ::grkeydn('2', 0, 600, 300, 0);
    g.modificator = MODSHIFT;  // shift alone
    scenedrawticks = 20;
    const int before = redraws;
    ::grmousedn(cellx(1), 30, 0);
    EXPECT_EQ(redraws, before + 2) << "flashed, then restored";
    EXPECT_EQ(g.events, 30) << "waits 50 - 20 ticks (each event here takes one), three events a pass";
    EXPECT_EQ(x.infoat(0).visible, 1);
    EXPECT_EQ(x.infoat(1).visible, 1);
    EXPECT_EQ(x.infoat(2).visible, 0) << "every flag restored";
    EXPECT_EQ(grgroupshown, &x.groupat(0)) << "the shown cluster stays";

    // Shift with another modifier, or in the heat map, is a plain press.
    g.modificator = MODSHIFT | MODCONTROL;
    // The flash above left 30 events counted. From zero, any event seen after the next press would
    // mean that it had waited for a flash.
    g.events = 0;
    ::grmousedn(cellx(1), 30, 0);
    EXPECT_EQ(g.events, 0);
    EXPECT_EQ(grgroupshown, &x.groupat(1));
    ::grkeydn('1', 0, 600, 300, 0);
    g.modificator = MODSHIFT;
    ::grmousedn(cellx(0), 30, 0);
    EXPECT_EQ(g.events, 0);
    EXPECT_EQ(x.infoat(2).visible, 0);
    scenedrawticks = 0;
}

TEST_F(ClusterList, NamingRefusesATakenNameAndEmptyRemovesIt)
{
    chipindi& x = prepared();
    ::grmousedn(cellx(0), 30, 0);
    ci().showcenters = 0;
    firsttime = 0;
    // The scripted answers serve the name prompt and then the question about the centres, where 1
    // is yes and turns showcenters from 0 to 1.
    g.textanswers = {"alpha"};
    g.yesnoanswers = {1};
    gheader->SetTheClusterName(&x);
    ASSERT_NE(x.infoat(0).name, nullptr);
    EXPECT_STREQ(x.infoat(0).name, "alpha");
    EXPECT_EQ(ci().showcenters, 1) << "the first naming offers the centres";
    ASSERT_FALSE(g.asked.empty());
    bool asked = false;
    // The question's beginning is compared, and it may stand anywhere in the list, since the name
    // prompt can be recorded too.
    for (const auto& a : g.asked)
        asked |= a.kind == "yesno" && a.text.rfind("In order to view cluster names in the\n2D and 3D views", 0) == 0 &&
                 a.help == "HowTo/HowToNameClusters.htm";
    EXPECT_TRUE(asked);

    ::grmousedn(cellx(1), 30, 0);
    // Emptied so that the last entry can only come from the second naming, which has to be refused
    // because cluster 0 holds the name.
    g.asked.clear();
    g.textanswers = {"alpha"};
    gheader->SetTheClusterName(&x);
    EXPECT_EQ(x.infoat(1).name, nullptr);
    ASSERT_FALSE(g.asked.empty());
    EXPECT_EQ(g.asked.back().text, "Sorry, this name is already used for an other cluster.");
    EXPECT_EQ(g.asked.back().help, "HowTo/HowToNameClusters.htm");

    // A long name is kept whole; an empty answer removes the name.
    const std::string longname(2000, 'n');
    g.textanswers = {longname.substr(0, 400)};
    gheader->SetTheClusterName(&x);
    EXPECT_EQ(std::string(x.infoat(1).name), longname.substr(0, 400));
    g.textanswers = {""};
    gheader->SetTheClusterName(&x);
    // Removal leaves a null pointer, not an empty string, so code that shows a name has to test
    // for null.
    EXPECT_EQ(x.infoat(1).name, nullptr);
    EXPECT_STREQ(x.infoat(0).name, "alpha");
}

TEST_F(ClusterList, MenuEntriesAndColouringSchemeRefusals)
{
    chipindi& x = prepared();
    // The list ends with a null pointer, so 33 slots hold at most 32 entries.
    const char* items[33];
    auto count = [&items] {
        int n = 0;
        while (items[n])
            ++n;
        return n;
    };
    EXPECT_EQ(gheader->grpopupfill(&x, cellx(0), 30, 0, items), 1);
    EXPECT_EQ(count(), 15);
    EXPECT_STREQ(items[14], "Set cluster name");
    EXPECT_EQ(gheader->grpopupfill(&x, cellx(3), 30, 0, items), 1);
    EXPECT_EQ(count(), 8) << "the outliers row";
    EXPECT_STREQ(items[7], "Show experiment tree");
    EXPECT_EQ(gheader->grpopupfill(&x, 100, 30, 0, items), 0);
    EXPECT_EQ(items[0], nullptr);

    // The entry calls below pass position 0, 0, which lies in no cell. The menu is therefore
    // filled for the first cell again, after the last fill fell outside the cells and gave no
    // entries.
    gheader->grpopupfill(&x, cellx(0), 30, 0, items);
    ggastate = [] { return 1; };
    gheader->grpopupoptcall(&x, 0, 0, 0, 7);
    EXPECT_TRUE(message("Algorithm is running\nStop before performing this operation."));
    ggastate = [] { return 0; };
    ScriptedSchemes schemes;
    // With six schemes present a further one is refused; with none the same entry goes through and
    // hands over the cluster's genes as text.
    schemes.count = 6;
    gheader->grpopupoptcall(&x, 0, 0, 0, 7);
    EXPECT_TRUE(message("There are no coloring schemes left.\nRemove some before performing this command."));
    schemes.count = 0;
    gheader->grpopupoptcall(&x, 0, 0, 0, 7);
    EXPECT_EQ(hooks.schemetext.rfind(">>Grp " + std::to_string(x.groupat(0).grpnumber) + " Size 6\n", 0), 0u)
        << hooks.schemetext;
}

TEST_F(ClusterList, ShortMenuWithoutClusters)
{
    chipindi& empty = prepared(1);
    const char* items[33];
    EXPECT_EQ(gheader->grpopupfill(&empty, cellx(0), 30, 0, items), 1);
    int n = 0;
    while (items[n])
        ++n;
    EXPECT_EQ(n, 3) << "the menu ends after the inspectors";
    winstates.clear();
    // Entry 7 lies beyond the three listed here, but it has the index of "Show experiment tree" in
    // the outliers menu.
    gheader->grpopupoptcall(&empty, 0, 0, 0, 7);
    EXPECT_TRUE(shown("5 on")) << "the unassigned genes' entry 7 builds the experiment tree";
}

TEST_F(ClusterList, VisibleClustersCarryACross)
{
    chipindi& x = prepared();
    TextRecorder drawn;
    gheader->PaintTable(&x, 0);
    g.win(0).FlushBuffer();
    EXPECT_TRUE(drawn.drewline("246,72 254,80 w2"));
    EXPECT_TRUE(drawn.drewline("254,72 246,80 w2"));
    drawn.clear();
    x.infoat(0).visible = 0;
    gheader->PaintTable(&x, 0);
    g.win(0).FlushBuffer();
    EXPECT_FALSE(drawn.drewline("246,72 254,80 w2"));
    // Cells are 85 pixels apart, so the cross at 246 to 254 recurs at 331 to 339.
    EXPECT_TRUE(drawn.drewline("331,72 339,80 w2")) << "the second cell";
}

TEST_F(ClusterList, CellShowsSizeMarkedGenesAndName)
{
    chipindi& x = prepared();
    TextRecorder text;
    // One mark per gene, indexed by gene number. Three of the six genes in cluster 0 are marked,
    // which gives the text "6  (3)".
    int32_t marks[24] = {};
    for (uint32_t k = 0; k < 3; ++k)
        marks[x.groupat(0).slice[k]] = 1;
    ScriptedSchemes schemes;
    schemes.groups = marks;
    schemes.count = 1, schemes.on = true;
    hooks.inout = true;
    gheader->PaintTable(&x, 0);
    EXPECT_GE(text.find("6  (3)"), 0);
    EXPECT_GE(text.find("ID "), 0);
    EXPECT_GE(text.find("Outliers"), 0);
    // The marks and the scheme stay as they are; only this switch removes the bracketed count.
    hooks.inout = false;
    text.clear();
    gheader->PaintTable(&x, 0);
    EXPECT_LT(text.find("  ("), 0);

    // A name wider than the cell goes on over a second line instead of being cut.
    x.infoat(0).name = kv_strdup("RMS-high \"k6\"");
    text.clear();
    gheader->PaintTable(&x, 0);
    EXPECT_GE(text.find("RMS-high"), 0);
    EXPECT_GE(text.find("\"k6\""), 0);
    EXPECT_LT(text.find("RMS-high \"k6\""), 0);
}

}  // namespace
