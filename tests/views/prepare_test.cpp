// The cluster window's objects a preparation makes, lays out and resets.
#include "engine/callbacks.h"
#include "preparefixture.h"
#include "views/clusterwindow.h"
#include "views/panehooks.h"

#include <string>
#include <vector>

namespace {

// The colouring schemes and the comparator, built above the views: what the
// preparation asks of them.
struct RecordedPanes : SchemeHooks, ComparatorHooks {
    // Registers itself on construction, so a test has to declare it before load() if the calls
    // made during loading are to be recorded.
    RecordedPanes()
    {
        setschemehooks(this);
        setcomparatorhooks(this);
    }
    // The object is local to a test, so both hooks are taken back before it goes out of scope;
    // otherwise the views would keep a pointer to a dead object.
    ~RecordedPanes() override
    {
        setschemehooks(nullptr);
        setcomparatorhooks(nullptr);
    }
    // The two Make functions override different bases and are told apart by their arguments. Each
    // writes its own label, so the log shows which one ran.
    void Make(chipinstance& inst, population*) override { calls.push_back("schemes " + std::to_string(inst.NBROBJ)); }
    void Make(uint32_t genes) override { calls.push_back("comparator " + std::to_string(genes)); }
    void ResetDisplay(int w, int h) override { calls.push_back("reset " + std::to_string(w) + "x" + std::to_string(h)); }
    bool IsOn() override { return on; }
    const int32_t* Groups() override { return groups; }
    // One list for both hooks, so the order between scheme and comparator calls can be checked
    // too.
    std::vector<std::string> calls;
    bool on = false;
    // Not owned: a test lends its own table, which has to live as long as it is being asked for.
    const int32_t* groups = nullptr;
};

TEST_F(Preparation, WindowObjectsAndTheirLayout)
{
    RecordedPanes panes;
    load(clustereddata(20, 4, 2, 1), 3);
    // Without windows: the default sizes and dividers.
    EXPECT_EQ(winsizew, 600);
    EXPECT_EQ(winsizeh, 730);
    EXPECT_EQ(horzframepos, 136);
    EXPECT_EQ(vertframepos, 425);
    ASSERT_NE(gheader, nullptr);
    ASSERT_NE(gfooter, nullptr);
    ASSERT_NE(scrollbarleft, nullptr);
    EXPECT_EQ(scrollbarleft->x1, 120);
    EXPECT_EQ(scrollbarleft->y1, 110);
    EXPECT_EQ(scrollbarleft->y2, 710);
    // 26 for each cluster, 3 for each gene and 10 more: 0 + 60 + 10 = 70.
    EXPECT_EQ(scrollbarleft->extent, 0 * 26 + 20 * 3 + 10);  // no clusters asked yet
    nbrofkmeans = 3;
    // The noise cluster counts as one more beside the three asked for, hence the 4 in the extent
    // below: 104 + 60 + 10 = 174.
    noisetype = true;
    inst().prepareinstance(pop(), 2);
    noisetype = false;
    EXPECT_EQ(scrollbarleft->extent, 4 * 26 + 20 * 3 + 10);
    EXPECT_EQ(scrollbarleft->increment, 50);
    ASSERT_NE(genetable, nullptr);
    // The table starts 5 pixels past both dividers, 136 + 5 and 425 + 5. It reaches the right
    // edge, 600 - 141 = 459, and ends 20 above the bottom, 710 - 430 = 280.
    EXPECT_EQ(genetable->x, 141);
    EXPECT_EQ(genetable->y, 430);
    EXPECT_EQ(genetable->w, 459);
    EXPECT_EQ(genetable->h, 280);
    ASSERT_NE(rawwin, nullptr);
    EXPECT_EQ(rawwin->table.lines, 4);
    EXPECT_EQ(rawwin->table.chosen, 0);  // no attribute groups the experiments
    for (TaskCurves* t : thetaskgraph)
        ASSERT_NE(t, nullptr);
    EXPECT_EQ(thetaskgraph[1]->y, 140);
    EXPECT_EQ(thetaskgraph[2]->curves, 2);
    EXPECT_STREQ(thetaskgraph[2]->title, "Current Age / Max");
    EXPECT_EQ(thetaskgraph[2]->fixedmin, 1);
    ASSERT_NE(thehull3D, nullptr);
    EXPECT_EQ(thehull3D->maxgroups, 3);
    // Both preparations ask for the schemes and the comparator.
    EXPECT_EQ(panes.calls, (std::vector<std::string>{"schemes 20", "comparator 20", "schemes 20", "comparator 20"}));
    EXPECT_NE(dbptr, nullptr);
    EXPECT_NE(treewin, nullptr);
    ASSERT_NE(noteswin, nullptr);
    EXPECT_EQ(noteswin->text(), "");
    EXPECT_STREQ(noteswin->editor->placeholder.c_str(), "Notes");
    EXPECT_EQ(noteswin->editor->wrap, 120);
    EXPECT_EQ(noteswin->editor->cornerplacard, 1);
    EXPECT_NE(grselgrpobjs, nullptr);
    EXPECT_NE(globalmean, nullptr);
    EXPECT_EQ(bgipalette[0], 0x0080FFu);
    EXPECT_EQ(bgipalette[4], 0x00007Fu);
    EXPECT_EQ(logtext->canpaint, 1);
}

TEST_F(Preparation, DividersFromThePreferences)
{
    // The sizes and the preferences have to be in place before load(), because the preparation it
    // runs already reads them.
    windowsizes = {{0, {800, 600}}, {1, {500, 200}}};
    setgetwinhwfunc(sizedwindows);
    testprefs.prclhorzsep = 0.25f;
    testprefs.prclvertsep = 0.5f;
    prefs.emplace(&testprefs);
    load(clustereddata(20, 4, 2, 1), 3);
    EXPECT_EQ(winsizew, 800);
    EXPECT_EQ(winsizeh, 600);
    EXPECT_EQ(winsizewclo, 500);
    EXPECT_EQ(winsizewclcmp, 800);  // window 4 reports no size: the default
    // 0.25 of the width 800. The vertical fraction would give 0.5 * 600 = 300, which is below the
    // minimum of 360 and is therefore raised to it.
    EXPECT_EQ(horzframepos, 200);
    EXPECT_EQ(vertframepos, 360);   // at least (600 - 120) / 2 + 120
    // Too small a fraction gives 136 pixels.
    testprefs.prclhorzsep = 0.1f;
    inst().prepareinstance(pop(), 2);
    // 0.1 * 800 would be only 80 pixels.
    EXPECT_EQ(horzframepos, 136);
    // Emptying the instance keeps the dividers as fractions.
    horzframepos = 400;
    inst().freeinstance();
    // The fractions are computed from the current positions: 400 / 800 = 0.5 and 360 / 600 = 0.6.
    // The raised vertical divider thus replaces the 0.5 that was set at the start.
    EXPECT_EQ(testprefs.prclhorzsep, 0.5f);
    EXPECT_EQ(testprefs.prclvertsep, 0.6f);
}

TEST_F(Preparation, WithoutItsDisplayTablesThePreparationIsRefused)
{
    load(clustereddata(20, 4, 2, 1), 3);
    inst().preparationrefused = false;
    // Armed only after load() has succeeded, so that the failure hits the second preparation, and
    // cleared right after it so that later allocations work again.
    kv_failalloc_countdown = 3;
    inst().prepareinstance(pop(), 2);
    kv_failalloc_countdown = 0;
    EXPECT_TRUE(inst().preparationrefused);
    EXPECT_TRUE(asked("message", "Can't allocate the display tables of 20 genes."));
    // After the refusal no table pointer is left behind from the earlier, successful preparation.
    EXPECT_EQ(graphgidsizeclo, nullptr);
}

TEST_F(Preparation, HullsColourByTheSchemeWhileItIsOn)
{
    RecordedPanes panes;
    load(clustereddata(6, 3, 2, 1), 2);
    const int32_t table[6] = {1, 0, 0, 2, 2, 1};
    panes.groups = table;
    // The 3-D hulls colour points by the scheme while it is on, and name them by their genes.
    panes.on = true;
    // Compares the pointers: the view hands on the scheme's own table instead of a copy.
    EXPECT_EQ(hull3dview().SchemeGroups(), table);
    EXPECT_STREQ(hull3dview().PointName(2), objdata[2]->name);
    EXPECT_EQ(hull3dview().PointName(-1), nullptr);
    panes.on = false;
    // The hook still has its table here; being switched off is enough for the view to report none.
    EXPECT_EQ(hull3dview().SchemeGroups(), nullptr);
    translucent3D = 3;
    EXPECT_EQ(hull3dview().Translucency(), 3);
    translucent3D = 1;
}

TEST_F(Preparation, DisplayReset)
{
    RecordedPanes panes;
    load(clustereddata(20, 4, 2, 1), 3);
    // With 0 as first argument the reset succeeds without making the info window; the call with 1
    // further down makes it.
    EXPECT_EQ(inst().MMIreset(0, pop()), true);
    EXPECT_EQ(infowin, nullptr);

    windowsizes = {{3, {300, 100}}, {2, {640, 480}}};
    setgetwinhwfunc(sizedwindows);
    // A value other than zero, so that the 0 expected below must come from the reset.
    inst().nbrinit = 5;
    // Only the first panel is moved. The reset keeps its y of 9 and places the other two by the
    // window's height: 100 / 3 gives 33 for each panel, so they start at 33 and 66.
    thetaskgraph[0]->SetPosition(7, 9);
    EXPECT_EQ(inst().MMIreset(1, pop()), true);
    EXPECT_EQ(thetaskgraph[0]->y, 9);
    EXPECT_EQ(thetaskgraph[1]->y, 33);
    EXPECT_EQ(thetaskgraph[2]->y, 66);
    for (TaskCurves* t : thetaskgraph) {
        EXPECT_EQ(t->h, 33);
        EXPECT_EQ(t->w, 300);
        // The inner layout has to follow the new position and height: the first panel, at 9, gets
        // 9 + 33 - 29 = 13.
        EXPECT_EQ(t->metersbottom, t->y + 33 - 29) << "laid out at the new place";
    }
    EXPECT_EQ(rawwin->width, 640);
    // The comparator's reset is the last call recorded, and its size is none of those listed for
    // windows 2 and 3 above.
    EXPECT_EQ(panes.calls.back(), "reset 800x800");
    EXPECT_EQ(inst().nbrinit, 0u);
    ASSERT_NE(infowin, nullptr);
    EXPECT_EQ(infowin->device, 8);
    EXPECT_EQ(infowin->count, 2);
    EXPECT_EQ(infowin->pop, pop());
    ASSERT_NE(searchwin, nullptr);
    EXPECT_EQ(searchwin->w, 600);

    // Without the plots the panels are still made.
    inst().freealltemps();
    EXPECT_EQ(inst().MMIreset(1, pop()), true);
    EXPECT_NE(infowin, nullptr);
}

} // namespace
