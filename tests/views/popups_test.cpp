// The context menus of the cluster window: the entries each region offers,
// the refusals, the isolation of an unassigned gene in 3-D, the raw-data
// copy and the 3-D position text.
#include "classified.h"
#include "clusterfixture.h"
#include "engine/callbacks.h"
#include "grtesthost.h"
#include "model/instance/chipinstance.h"
#include "views/clusterframe.h"
#include "views/clusterwindow.h"
#include "views/popups.h"
#include "views/solutionview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The array carries no length, so the walk stops at the first null pointer: the menu under test
// has to end its list with one.
std::vector<std::string> entries(char** items)
{
    std::vector<std::string> v;
    for (int i = 0; items[i]; ++i)
        v.push_back(items[i]);
    return v;
}

// Fixture for tests that press in a window, read the menu's entries and then run one by its index.
// The cluster window has to be set up with clustered() first, since the menus depend on the shared
// view state it fills in.
class Popups : public ClusterTest {
protected:
    // These globals outlive the test. clustered() points two of them into the instance of this
    // test, so they are cleared before a later test could follow them to groups that are gone.
    ~Popups() override
    {
        grgroupshown = nullptr;
        grselgrpsize = 0;
        grindishown = nullptr;
    }
    // 15 genes of 4 experiments, clusters of genes o % 3 = 0, 1 and the
    // unassigned genes (o % 3 = 2); window 0 of 800 x 600 in its heat map.
    chipindi& clustered()
    {
        load(clustereddata(15, 4, 3, 5), 3);
        // Genes 0, 3, 6, 9, 12 go to cluster 0 and genes 1, 4, 7, 10, 13 to cluster 1; the
        // remaining five have the value 2 and stay unassigned.
        chipindi& y = classifiedmember(15, 3, true, [](uint32_t o) { return o % 3; });
        horzframepos = 136, vertframepos = 300;
        inst().heatrowheight = 3;
        inst().mode2d = DISPLAYHEAT;
        inst().selectedgene = -1;
        views::resizeframeto(y, 800, 600);
        grgroupshown = &y.groupat(0);
        grindishown = &y;
        g.SetMainTask();
        for (int w : {0, 1, 2})
            g.win(w).AllocateWH(800, 600);
        winsizewclo = 800, winsizehclo = 600;
        selectgrdevice(0);
        return y;
    }
    // A point of the heat map whose row shows a gene of the unassigned genes (or of a cluster).
    bool heatpoint(chipindi& y, bool unassigned, int& px, int& py)
    {
        // Tries one pixel row after another at the fixed column 40, which lies left of the divider
        // at 136, and leaves py at the first match. If nothing matches, py ends at 600 and px is
        // untouched, so callers assert the result before pressing there.
        for (py = 110; py < 600; ++py) {
            group* c = nullptr;
            // Reset for each row, so that a hit from the row above cannot pass for one here; -1
            // cast to unsigned long stands for no gene.
            unsigned long gene = (unsigned long)-1L;
            views::checkcurvesgroup2(y, 40, py, &c, &gene);
            if (gene != (unsigned long)-1L && c && c->isphantom() == unassigned) {
                px = 40;
                return true;
            }
        }
        return false;
    }
    // Refilled by each grpopup call, so the entries have to be read before the next press.
    char* items[64] = {};
    GraphTestHost g;
};

TEST_F(Popups, EmptyScatterSpaceAndOtherWindows)
{
    chipindi& y = clustered();
    inst().mode2d = DISPLAY2D;
    // The count includes the separator "-": three commands and one separator give 4.
    EXPECT_EQ(y.grpopup(400, 300, 0, items), 4);
    EXPECT_EQ(entries(items), (std::vector<std::string>{"Show All (A)", "Invert Selection (I)", "-", "Save Image Area"}));
    inst().mode2d = DISPLAY3D;
    EXPECT_EQ(y.grpopup(400, 300, 0, items), 8);
    EXPECT_EQ(entries(items).back(), "Save Image Area");
    EXPECT_EQ(y.grpopup(400, 300, 4, items), 0);  // the comparator in its table mode
    EXPECT_EQ(y.grpopup(10, 10, 1, items), 1);
    EXPECT_EQ(entries(items), (std::vector<std::string>{"Save Image Area"}));
    EXPECT_EQ(y.grpopup(10, 10, 2, items), 0);  // no gene in the raw-data pane
}

// The menu of the 2-D view finds the gene drawn under the press.
TEST_F(Popups, AGeneDrawnInTheScatterViewHasItsMenu)
{
    chipindi& y = clustered();
    inst().mode2d = DISPLAY2D;
    // Drawing fills genescreenpos, so it has to come before the press; the point pressed below is
    // taken from that table.
    views::display2Dgroup(y, short(inst().selectx), short(inst().selecty), 0);
    ASSERT_NE(inst().genescreenpos, nullptr);
    const int32_t p = inst().genescreenpos[0];
    // Both coordinates are packed in one 32-bit value, x in the low half and y in the high half:
    // 0x00640032 gives x = 50 and y = 100. The int16_t casts keep negative coordinates negative,
    // so 0xFFFF reads as -1.
    const int px = int16_t(uint32_t(p) & 0xFFFFu), py = int16_t(uint32_t(p) >> 16);
    ASSERT_GT(px, 0);
    ASSERT_EQ(y.grpopup(px, py, 0, items), 7);
    EXPECT_EQ(entries(items)[1], "Hide group (X)");
    // Opening the menu has also stored which gene was pressed, here gene 0.
    EXPECT_EQ(inst().popup3dgene, 0);
    // "Best point of view from this cluster": the axes where it stands farthest from the others.
    inst().selectx = inst().selecty = inst().selectz = 3;
    y.grpopupoptcall(px, py, 0, 2);
    const int chosen[3] = {inst().selectx, inst().selecty, inst().selectz};
    // Back to the same starting axes, so that the direct call below begins exactly where the menu
    // command did and the two results can be compared.
    inst().selectx = inst().selecty = inst().selectz = 3;
    views::bestpointofviewfromagrp(y, y.objgroup[0]);
    EXPECT_EQ(chosen[0], inst().selectx);
    EXPECT_EQ(chosen[1], inst().selecty);
    EXPECT_EQ(chosen[2], inst().selectz);
    // All axes started at 3, so two different axes prove that the command really made a choice.
    EXPECT_NE(chosen[0], chosen[1]);
}

TEST_F(Popups, HeatMapGeneMenuAndItsRefusals)
{
    chipindi& y = clustered();
    int px = 0, py = 0;
    ASSERT_TRUE(heatpoint(y, true, px, py));
    ASSERT_EQ(y.grpopup(px, py, 0, items), 6);
    // rfind with position 0 can match only at the start, which makes it a prefix test; what stands
    // inside the parentheses is left open.
    EXPECT_EQ(std::string(items[0]).rfind("Select Item (", 0), 0u);
    EXPECT_EQ(entries(items)[1], "Show this Cluster in Closest Clusters");
    // Kept to show that the refused command changes nothing besides giving its message.
    const int before = inst().index1clo;
    y.grpopupoptcall(px, py, 0, 1);
    EXPECT_EQ(g.asked.back().text, "Not applicable to unclassified genes.");
    EXPECT_EQ(inst().index1clo, before);

    g.SetState(RunState::Initialising);  // running
    y.grpopup(px, py, 0, items);
    // Entry 5 is the last of the six. With the host in the Initialising state, the command answers
    // with a message to stop the run first.
    y.grpopupoptcall(px, py, 0, 5);
    EXPECT_EQ(g.asked.back().text, "The algorithm is currently running,\nit must be stopped before activating\nthis command.");
    g.SetState(RunState::Waiting);
}

TEST_F(Popups, IsolatingAnUnassignedGeneShowsOnlyTheUnassignedGenes)
{
    chipindi& y = clustered();
    // Replaces the cluster 0 chosen by clustered(), so that the gene table lists unassigned genes
    // and the press lands on one of them.
    grgroupshown = &y.phantom();
    ASSERT_NE(genetable, nullptr);
    genetable->PushOneGroup(&y, 0);
    ASSERT_GT(genetable->lines, 0);
    // A point 5 pixels below the table's header, hence in its first row; the check above makes
    // sure that there is a row to hit.
    const int px = genetable->x + 40, py = genetable->y + BHTable::kHeader + 5;
    ASSERT_EQ(y.grpopup(px, py, 0, items), 6);
    EXPECT_EQ(std::string(items[0]).rfind("Isolate Item in 3D (", 0), 0u);
    // The starting state is the opposite of the expected one, with unassigned genes hidden and
    // each cluster visible, so the values checked afterwards can come only from the command.
    inst().showunass = 0;
    for (uint32_t p = 0; p < y.nbrgroups; ++p)
        y.infoat(p).visible = 1;
    y.grpopupoptcall(px, py, 0, 0);
    EXPECT_EQ(inst().mode2d, DISPLAY3D);
    EXPECT_EQ(inst().showunass, 1);
    EXPECT_EQ(inst().showhulls, 0);
    for (uint32_t p = 0; p < y.nbrgroups; ++p)
        EXPECT_EQ(y.infoat(p).visible, 0) << p;
}

TEST_F(Popups, RawDataCopyFromWindowTwo)
{
    chipindi& y = clustered();
    ASSERT_NE(rawwin, nullptr);
    rawwin->Resize(500, 400);
    // Puts gene 4 in the pane. Without a gene the same press offers no entry, as the first test of
    // this fixture shows.
    rawwin->UpdateRawList(4, 1);
    ASSERT_EQ(y.grpopup(10, 10, 2, items), 1);
    EXPECT_STREQ(items[0], "Copy data to clipboard");
    y.grpopupoptcall(10, 10, 2, 0);
    const std::string text = g.ClipboardText();
    EXPECT_EQ(text.rfind("Name\t" + std::string(objdata[4]->name) + "\n", 0), 0u);
    // The line end before and the tab after the label make sure that it is the whole first field
    // of a row, not part of another text.
    EXPECT_NE(text.find("\nUsed\t"), std::string::npos);
    EXPECT_NE(text.find("\nControl\t"), std::string::npos);
}

TEST_F(Popups, PositionTextReadsAllTenFieldsOrNothing)
{
    clustered();
    chipcore& v = inst();
    // These values differ from those in the refused texts below, so a reader that stored fields
    // before finding the text incomplete would be noticed: teta1 would become 0.5.
    v.teta1 = 1.0f, v.teta2 = 2.0f, v.teta3 = 3.0f, v.dscreen = 600.0f;
    v.selectx = 0, v.selecty = 1, v.selectz = 2, v.deltax = 5.0f, v.deltay = 6.0f, v.perspec = 1.0f;
    // Cut after field 9: nothing changes.
    EXPECT_FALSE(readposition3d("KS3DPOSITION 0.5 0.5 0.5 100 1 2 3 7 8", v, 4));
    EXPECT_FALSE(readposition3d("KS3DPOSITION", v, 4));
    // All ten fields are there, but the keyword has one letter more: it must match as a whole
    // word, not as a prefix.
    EXPECT_FALSE(readposition3d("KS3DPOSITIONX 0.5 0.5 0.5 100 1 2 3 7 8 2", v, 4));
    EXPECT_EQ(v.teta1, 1.0f);
    EXPECT_EQ(v.selectz, 2);
    // Field 7 out of range becomes 0; the other nine are taken.
    EXPECT_TRUE(readposition3d("KS3DPOSITION 0.5 0.25 0.125 100 1 3 99 -7 8 2.5", v, 4));
    EXPECT_EQ(v.teta1, 0.5f);
    EXPECT_EQ(v.teta2, 0.25f);
    EXPECT_EQ(v.teta3, 0.125f);
    EXPECT_EQ(v.dscreen, 100.0f);
    // With 4 passed as the limit, axes 0 to 3 are valid: 3 is kept as the last one, while 99 falls
    // back to 0.
    EXPECT_EQ(v.selectx, 1);
    EXPECT_EQ(v.selecty, 3);
    EXPECT_EQ(v.selectz, 0);
    EXPECT_EQ(v.deltax, -7.0f);
    EXPECT_EQ(v.deltay, 8.0f);
    EXPECT_EQ(v.perspec, 2.5f);

    // Copy then paste: angles, zoom and axes kept, shifts truncated, perspective to 3 decimals.
    v.teta1 = 3.1415927f, v.teta2 = -0.3333333f, v.teta3 = 1e-3f, v.dscreen = 612.75f;
    // Shifts are cut toward zero, so -12.9 returns as -12 and not -13, and 4.6 as 4. The
    // perspective is rounded: 1.23456 becomes 1.235.
    v.selectx = 2, v.selecty = 0, v.selectz = 1, v.deltax = -12.9f, v.deltay = 4.6f, v.perspec = 1.23456f;
    const std::string text = position3dtext(v);
    EXPECT_EQ(text.rfind("KS3DPOSITION ", 0), 0u);
    // The 5 is the last digit of the perspective, 1.235, which is the tenth and last field.
    EXPECT_EQ(text.back(), '5');  // no line end
    chipcore& w = v;
    ASSERT_TRUE(readposition3d(text.c_str(), w, 4));
    EXPECT_EQ(w.teta1, 3.1415927f);
    EXPECT_EQ(w.teta2, -0.3333333f);
    EXPECT_EQ(w.teta3, 1e-3f);
    EXPECT_EQ(w.dscreen, 612.75f);
    EXPECT_EQ(w.selectx, 2);
    EXPECT_EQ(w.selecty, 0);
    EXPECT_EQ(w.selectz, 1);
    EXPECT_EQ(w.deltax, -12.0f);
    EXPECT_EQ(w.deltay, 4.0f);
    EXPECT_EQ(w.perspec, 1.235f);
}

}  // namespace
