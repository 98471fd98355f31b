// The gene-list and profile inspectors, the PCA axes window and the
// information panel, on a few genes set up by hand: fit colours and the
// copied list, the sizes kept between inspectors, the kept cluster, the
// picks of the curve panel, the PCA slider, stepping and table, and what
// the information panel shows before a run.
#include "model/stubprefs.h"
#include "dialogtesthost.h"
#include "grtesthost.h"
#include "ticklink.h"

#include "engine/callbacks.h"
#include "graphics/primitives.h"
#include "model/data/dataset.h"
#include "model/distance/distance.h"
#include "model/distance/sortkeys.h"
#include "model/instance/chipinstance.h"
#include "model/instance/pca.h"
#include "views/clusterwindow.h"
#include "views/curvesinspector.h"
#include "views/infopanel.h"
#include "views/listinspector.h"
#include "views/pcawindow.h"
#include "engine/keys.h"
#include "support/marks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using kvtest::M;
// Passed by pointer to PreferencesScope, so the dialogs' kept sizes and kept cluster can be read
// here after a dialog has closed. The fixture resets it before each test.
clusterprefs inspectorprefs;
// At namespace scope because the clipboard hook is a lambda without captures; the same holds for
// attached below.
std::string clipboard;
std::vector<std::pair<int, int>> attached;

// Genes made by hand: objdata, nbrmeasures and the experiment names point
// at them while the object lives.
struct Genes {
    // Every row must be as long as the first one, since nbrmeasures is taken from it. Genes
    // without an id are called g0, g1 and so on.
    Genes(const std::vector<std::vector<float>>& values, const std::vector<std::string>& ids = {})
        : keptobjdata(objdata), keptmeasures(nbrmeasures)
    {
        // An empty gene set gives nbrmeasures 0 instead of reading a first row that does not
        // exist.
        const size_t n = values.empty() ? 0 : values[0].size();
        nbrmeasures = uint32_t(n);
        data = values;
        recs.assign(values.size(), genexptype{});
        // The strings are finished in a loop of their own: a later push_back may move a short
        // string's characters and leave earlier name pointers dangling.
        for (size_t i = 0; i < values.size(); ++i) {
            names.push_back(i < ids.size() ? ids[i] : "g" + std::to_string(i));
            descs.push_back("d" + std::to_string(i));
        }
        // Pointers are taken now that names, descs, data and recs have their final size. Both
        // origdata and data point at the same row, so a change through one shows in the other.
        for (size_t i = 0; i < values.size(); ++i) {
            recs[i].name = names[i].data();
            recs[i].description = descs[i].data();
            recs[i].origdata = data[i].data();
            recs[i].data = data[i].data();
            ptrs.push_back(&recs[i]);
            list.push_back((unsigned long)i);
        }
        objdata = ptrs.data();
        for (size_t j = 0; j < n; ++j)
            experiments.push_back("e" + std::to_string(j));
        // Again a second pass, since attribname keeps raw pointers into experiments. The old
        // pointer is saved before it is replaced.
        for (size_t j = 0; j < n; ++j) {
            keptnames.push_back(attribname[j]);
            attribname[j] = experiments[j].data();
        }
    }
    // Puts the globals back before the members they point at are freed. Two Genes objects must
    // therefore be destroyed in reverse order of creation, or the older one's pointers would be
    // reinstated after its death.
    ~Genes()
    {
        // Counts the saved names, not nbrmeasures, so a test that changes nbrmeasures still gets
        // each replaced entry back.
        for (size_t j = 0; j < keptnames.size(); ++j)
            attribname[j] = keptnames[j];
        objdata = keptobjdata;
        nbrmeasures = keptmeasures;
    }
    std::vector<std::vector<float>> data;
    std::vector<std::string> names, descs, experiments;
    std::vector<genexptype> recs;
    std::vector<genexptype*> ptrs;
    std::vector<unsigned long> list;
    std::vector<char*> keptnames;
    genexptype** keptobjdata;
    uint32_t keptmeasures;
};

class InspectorsTest : public ::testing::Test {
protected:
    // keptclipboard has its default initialiser run before this body, so it holds the previous
    // hook and not the lambda set here.
    InspectorsTest()
    {
        inspectorprefs = clusterprefs();
        clipboard.clear();
        txt2clipboard = [](const char* t) { clipboard = t; };
    }
    ~InspectorsTest() override
    {
        txt2clipboard = keptclipboard;
    }
    decltype(txt2clipboard) keptclipboard = txt2clipboard;
    // Reads from the dialog opened last (Depth() - 1), so with two dialogs alive the older one
    // cannot be sampled.
    uint16_t px(int x, int y)
    {
        DialogHost::ImageLock lock(host.dialogs, host.dialogs.Depth() - 1);
        return lock.image()->pixel(x, y);
    }
    // Scripts a press and a release at one spot. Tests queue these before ShowDialog, which then
    // works through them.
    void click(int x, int y) { host.press(x, y).release(x, y); }
    // Gives the first recorded text equal to s, or null. The pointer refers into text.texts, so
    // use it before drawing more.
    const RecordingServices::Text* drawn(const std::string& s) const
    {
        for (const auto& t : text.texts)
            if (t.text == s)
                return &t;
        return nullptr;
    }

    WidgetTestHost host;
    TickLink ticks;
    RecordingServices text;
    PreferencesScope prefs{&inspectorprefs};
};

// --- the gene-list inspector ---

TEST_F(InspectorsTest, FitCellsRunFromRedToGreenAndNegativeFitsArePlain)
{
    EXPECT_EQ(fitcolour(0.5f), 0x7F80u);  // R 128, G 127
    // Colours hold red in the low byte and green in the next, so fit 0 is pure red and fit 1 pure
    // green.
    EXPECT_EQ(fitcolour(0.0f), 0x0000FFu);
    EXPECT_EQ(fitcolour(1.0f), 0x00FF00u);
    EXPECT_EQ(fitcolour(1.5f), 0x00FF00u) << "a fit above 1 must not spill into blue";

    Genes g({{1, 2}, {3, 4}, {5, 6}});
    float fits[3] = {0.5f, 1.0f, -0.2f};
    ListInspector d("Inspect Gene List", 500, 260, g.list.data(), 3, "A cluster", 0x0000FF, fits);
    ASSERT_EQ(d.list->columns, 4);
    d.BeginDraw();
    // Lines are 14 pixels high from y 50: their tops are 50, 64 and 78, and the pixels read below
    // lie two rows under each top.
    for (int line = 0; line < 3; ++line)
        d.list->DrawOneLine(line, 10, 50 + 14 * line, 474, 64 + 14 * line);
    d.EndDraw();
    // Start of the fit column plus 5 pixels: the line spans 10 to 474, so 0.795 * 463 = 368 and
    // fitx = 10 + 368 + 5 = 383.
    const int fitx = 10 + int(0.795f * 463) + 5;
    EXPECT_EQ(px(fitx, 52), grpixel(0x7F80u));
    EXPECT_EQ(px(fitx, 66), grpixel(0x00FF00u));
    ASSERT_NE(drawn("50.00 %"), nullptr);
    ASSERT_NE(drawn("-20.00 %"), nullptr);
    // A negative fit keeps its text, in black, and loses just the coloured cell.
    EXPECT_EQ(drawn("-20.00 %")->pen, grcolor(0));
    EXPECT_NE(px(fitx, 80), grpixel(0x0000FFu)) << "no red fill under a negative fit";
}

TEST_F(InspectorsTest, ListInspectorOpensAtTheKeptSizeAndKeepsTheUsersSize)
{
    Genes g(std::vector<std::vector<float>>{{1.0f, 2.0f}});
    {
        ListInspector d("Inspect Gene List", 500, 260, g.list.data(), 1, nullptr, 0xFF, nullptr);
        EXPECT_EQ(d.width, 500);
        // 260 is asked for, yet the dialog opens 300 high; the Copy test below relies on 300 for
        // its click position.
        EXPECT_EQ(d.height, 300);
        DialogEvent sized;
        sized.kind = DialogEvent::ResizeCompleted, sized.x = 640, sized.y = 420;
        // The resize is scripted ahead of Escape, so it must be handled before the dialog closes
        // with 0.
        host.event(sized).key(KEYESCAPE);
        EXPECT_EQ(d.ShowDialog(), 0);
        // The list takes the new height less 64 pixels: 420 - 64 = 356.
        EXPECT_EQ(d.list->h, 420 - 64);
    }
    // The first dialog is destroyed by now, so 640 x 420 must come from storage that outlives it,
    // despite the 500 x 260 asked for here.
    ListInspector next("Inspect Gene List", 500, 260, g.list.data(), 1, nullptr, 0xFF, nullptr);
    EXPECT_EQ(next.width, 640);
    EXPECT_EQ(next.height, 420);
}

TEST_F(InspectorsTest, CopyPutsOneLinePerGeneAndClosesReturnCopiesNothing)
{
    Genes g({{1}, {2}}, {"a\tb", "c"});
    // The second fit is M, to show what the copied line holds when a gene has no fit.
    float fits[2] = {0.5f, M};
    {
        ListInspector d("l", 500, 260, g.list.data(), 2, nullptr, 0xFF, fits);
        // At the opening size of 500 x 300 this is the point (350, 284).
        click(500 - 220 + 70, 300 - 16);  // Copy, laid out when the dialog opens
        EXPECT_EQ(d.ShowDialog(), 1);
    }
    // The tab inside the first name becomes a space, as it would otherwise split the column. The M
    // fit leaves its field empty but keeps the tab before it, so both lines have three fields.
    EXPECT_EQ(clipboard, "a b\td0\t50.00\nc\td1\t\n");
    EXPECT_EQ(host.lastmessage, "Clipboard filled.");
    // Emptied so that the last check shows Return copied nothing, rather than seeing the earlier
    // text.
    clipboard.clear();
    ListInspector d("l", 500, 260, g.list.data(), 2, nullptr, 0xFF, nullptr);
    host.key(KEYRETURN);
    EXPECT_EQ(d.ShowDialog(), 0);
    EXPECT_EQ(clipboard, "");
}

// --- the profile inspector ---

TEST_F(InspectorsTest, OneGeneHasItsProfileAsAverageMinimumAndMaximum)
{
    Genes g({{1, M, 3, -2}});
    CurvesInspector d("Profiles Inspector", 600, 400, g.list.data(), 1, "c");
    // With a single gene the average, the minimum and the maximum equal its own values, and the M
    // entry stays M in each of them.
    for (size_t j = 0; j < 4; ++j) {
        EXPECT_EQ(d.normavg[j], g.data[0][j]) << j;
        EXPECT_EQ(d.normmins[j], g.data[0][j]) << j;
        EXPECT_EQ(d.orgmaxs[j], g.data[0][j]) << j;
    }
    // The overall range leaves the M entry out: 1, 3 and -2 give -2 to 3.
    EXPECT_EQ(d.orgmin, -2.0f);
    EXPECT_EQ(d.orgmax, 3.0f);
    // The greys repeat after twelve: index 0 is 0xC0, index 11 is 0x10 and index 12 starts again
    // at 0xC0.
    EXPECT_EQ(profilegrey(0), 0xC0C0C0u);
    EXPECT_EQ(profilegrey(11), 0x101010u);
    EXPECT_EQ(profilegrey(12), 0xC0C0C0u);
}

TEST_F(InspectorsTest, AnIsolatedValueIsDrawnAsACross)
{
    // Value 1 at experiment 1 has M on both sides, so no segment can reach it and it would be
    // invisible without a mark of its own. The last two values do form a segment.
    Genes g({{M, 1, M, 0, 1}});
    CurvesInspector d("p", 600, 400, g.list.data(), 1, nullptr);
    d.BeginDraw();
    // Fills xpos, which the check below reads, so it has to run first.
    d.PrepareXPosition();
    setcolor(0x0000FF);
    d.DrawOneProfile(10, 30, 590, 330, g.data[0].data(), 0.0f, 1.0f, 30.0f, 300.0f, 0);
    d.EndDraw();
    // The range is 0 to 1 and the plot starts at y 30, so the largest value lies on row 30.
    const int x = int(d.xpos[1]), y = 30;  // value 1 at the top
    // The cross is diagonal: its arms are sampled 3 pixels away in both directions.
    for (auto [dx, dy] : {std::pair{3, 3}, {-3, 3}, {3, -3}, {-3, -3}})
        EXPECT_EQ(px(x + dx, y + dy), grpixel(0x0000FFu)) << dx << "," << dy;
}

TEST_F(InspectorsTest, KeptClusterIsShownByTheNextInspectorAndReleasedForOtherData)
{
    {
        // This scope ends before the other genes are made, so the globals are restored in the
        // right order.
        Genes g({{1, 2, 3}, {2, 3, 4}});
        CurvesInspector d("p", 600, 400, g.list.data(), 2, "Cluster 1");
        EXPECT_EQ(d.keepbutton.style, ButtonStyle::normal);
        click(180, 400 - 14);  // Keep
        host.key(KEYESCAPE);
        EXPECT_EQ(d.ShowDialog(), 0);
        // Once the cluster is kept, the button that keeps it is disabled.
        EXPECT_EQ(d.keepbutton.style, ButtonStyle::disabled);
        // Counts experiments, not genes: there are two genes but three values to keep.
        EXPECT_EQ(inspectorprefs.keptcount, 3);
        EXPECT_EQ(inspectorprefs.keptname, "Cluster 1");
        // The maximum of each experiment over both genes: max(1, 2) = 2, then 3 and 4.
        EXPECT_EQ(inspectorprefs.keptmax, (std::vector<float>{2, 3, 4}));

        CurvesInspector next("p", 600, 400, g.list.data(), 1, "Cluster 2");
        next.BeginDraw();
        next.PrepareXPosition();
        // The kept cluster's box is looked at after painting, here and in the second half.
        next.PaintCurves(25, 345, 0);
        next.EndDraw();
        EXPECT_EQ(next.keptbox.enabled, 1);
    }
    // Two experiments against three kept values: the kept profile cannot be drawn over these data,
    // and painting lets it go.
    Genes other(std::vector<std::vector<float>>{{1.0f, 2.0f}});
    CurvesInspector d("p", 600, 400, other.list.data(), 1, nullptr);
    d.BeginDraw();
    d.PrepareXPosition();
    d.PaintCurves(25, 345, 0);
    d.EndDraw();
    EXPECT_EQ(d.keptbox.enabled, 0);
    EXPECT_EQ(inspectorprefs.keptcount, 0);
}

TEST_F(InspectorsTest, PressesStepThroughOverlappingProfilesOrPickTheExperiment)
{
    // Two identical profiles, so one point lies on both and repeated presses have something to
    // step through.
    Genes g({{0, 1, 2, 3}, {0, 1, 2, 3}});
    CurvesInspector d("p", 600, 400, g.list.data(), 2, nullptr);
    // No drawing is needed for picking, but the experiment positions are. Below, value 1 of the
    // range 0 to 3 lies two thirds down a plot of 310 rows: 30 + 206 = 236.
    d.PrepareXPosition();
    // (x[1], value 1) on the plot from 30 to 340 for the range 0..3.
    const int x = int(d.xpos[1]), y = 30 + (340 - 30) * 2 / 3;
    EXPECT_TRUE(d.PickAt(x, y));
    EXPECT_EQ(d.pickedgene, 0);
    EXPECT_TRUE(d.PickAt(x, y));
    EXPECT_EQ(d.pickedgene, 1);
    // After the last gene under the point the picks start over at gene 0.
    EXPECT_TRUE(d.PickAt(x, y));
    EXPECT_EQ(d.pickedgene, 0);
    EXPECT_EQ(d.pickedexp, -1);

    // Gene 0 is still picked from the presses above, so the next press counts as the second one on
    // it.
    d.originalshown = 1;  // original values: the second press picks the experiment
    EXPECT_TRUE(d.PickAt(x, y));
    EXPECT_EQ(d.pickedgene, 0);
    EXPECT_EQ(d.pickedexp, 1);

    // Presses outside the plot undo one level at a time: first the experiment, then the gene. With
    // nothing left to undo, PickAt returns false.
    EXPECT_TRUE(d.PickAt(300, 27));  // in the panel, outside the plot
    EXPECT_EQ(d.pickedexp, -1);
    EXPECT_EQ(d.pickedgene, 0);
    EXPECT_TRUE(d.PickAt(300, 27));
    EXPECT_EQ(d.pickedgene, -1);
    EXPECT_FALSE(d.PickAt(300, 27));
}

TEST_F(InspectorsTest, OneExperimentIsPlacedWithoutDividingByZero)
{
    Genes g(std::vector<std::vector<float>>{{2.0f}, {3.0f}});
    CurvesInspector d("p", 600, 400, g.list.data(), 2, nullptr);
    d.PrepareXPosition();
    // With one experiment there are no gaps to share the width among, so it sits at x 10.
    EXPECT_EQ(d.xpos[0], 10.0f);
    d.BeginDraw();
    d.PaintCurves(25, 345, 0);
    d.EndDraw();
}

// --- the PCA axes window ---

class PcaTest : public InspectorsTest {
protected:
    // Three axes over three experiments, with shares of 30, 20 and 10 percent. One weight is M, to
    // exercise gaps.
    PcaTest() : genes(std::vector<std::vector<float>>{{1.0f, 2.0f, 3.0f}}), axes(3)
    {
        const float weights[3][3] = {{0.5f, -0.5f, M}, {0.2f, 0.3f, 0.4f}, {0.1f, 0.1f, 0.1f}};
        const double shares[3] = {0.3, 0.2, 0.1};
        for (int k = 0; k < 3; ++k) {
            for (int j = 0; j < 3; ++j)
                axes[size_t(k)].axis[j] = weights[k][j];
            axes[size_t(k)].value = shares[k];
        }
        // eigres points straight into axes, so the vector must not be resized during a test.
        eigres = axes.data();
        inst.maxvalue = 1.0f;
    }
    // Runs before axes is freed, so eigres does not outlive what it points at.
    ~PcaTest() override { eigres = nullptr; }
    // Pixels of the axis colours inside the plot.
    int curvepixels()
    {
        int found = 0;
        for (int y = 16; y < 320; ++y)
            for (int x = 22; x < 578; ++x) {
                const uint16_t p = px(x, y);
                for (int k = 0; k < 3; ++k)
                    found += p == grpixel(bgipalette[k]);
            }
        return found;
    }
    chipinstance inst;  // frees the data set when it goes: after the genes
    Genes genes;
    std::vector<eigrestype> axes;
};

TEST_F(PcaTest, SliderFollowsTheFirstShareAndTheAxesWrapAround)
{
    ShowPCAWindow d("PCA Axis", 600, 400, &inst, nullptr);
    EXPECT_FLOAT_EQ(d.slider.minimum, 0.0f);
    // One above the first share of 30 percent, so the threshold can be set beyond every axis. The
    // slider starts at 15.
    EXPECT_FLOAT_EQ(d.slider.maximum, 31.0f);
    EXPECT_FLOAT_EQ(d.slider.value, 15.0f);
    EXPECT_EQ(d.slider.enabled, 0);
    // Going back from axis 0 lands on axis 2, and going on from there returns to 0. host.then puts
    // each check between the scripted clicks.
    click(40, 400 - 60);  // Previous on the first axis
    host.then([&] { EXPECT_EQ(d.current, 2); });
    click(100, 400 - 60);  // Next on the last
    host.then([&] { EXPECT_EQ(d.current, 0); });
    click(570, 400 - 14);  // Close
    EXPECT_EQ(d.ShowDialog(), 1);
}

TEST_F(PcaTest, CopiedTableHasARowPerAxisAndNAForMissingWeights)
{
    genes.experiments[1] = "two\tparts";
    // Assigning the longer name may move its characters, so attribname is pointed at them again.
    attribname[1] = genes.experiments[1].data();
    ShowPCAWindow d("PCA Axis", 600, 400, &inst, nullptr);
    // Shares are written as percentages with two decimals and weights with six. The tab in the
    // experiment's name turns into a space and the M weight into NA.
    EXPECT_EQ(d.CopyText(), "PCA\tValue\te0\ttwo parts\te2\n"
                            "PCA 0\t30.00\t0.500000\t-0.500000\tNA\n"
                            "PCA 1\t20.00\t0.200000\t0.300000\t0.400000\n"
                            "PCA 2\t10.00\t0.100000\t0.100000\t0.100000\n");
}

TEST_F(PcaTest, AThresholdAboveEveryShareDrawsNoCurve)
{
    ShowPCAWindow d("PCA Axis", 600, 400, &inst, nullptr);
    d.BeginDraw();
    d.PaintPCAAxis(10, 10, 580, 340, 1);
    const int one = curvepixels();
    d.showallbox.state = 1;
    // 31 is above the largest share of 30, so showing all axes leaves none to draw.
    d.slider.value = 31.0f;
    d.PaintPCAAxis(10, 10, 580, 340, 1);
    const int none = curvepixels();
    // Gives the baseline count. CopyText at the end also runs without a result and returns just
    // the heading line.
    eigres = nullptr;  // no result: frame and title only
    d.PaintPCAAxis(10, 10, 580, 340, 1);
    const int frame = curvepixels();
    d.EndDraw();
    EXPECT_GT(one, frame + 20);
    EXPECT_EQ(none, frame);
    // The box's state was set directly, without a click, so the preference was stored in the
    // course of painting.
    EXPECT_EQ(inspectorprefs.pcashowallweight, 1);
    EXPECT_EQ(d.CopyText(), "PCA\tValue\te0\te1\te2\n");
}

// --- the information panel ---

class InfoPanelTest : public ::testing::Test {
protected:
    // Sets the globals the panel reads to known values and opens window 8, the size of the panels
    // made below.
    InfoPanelTest()
    {
        g.SetMainTask();
        g.win(8).AllocateWH(400, 280);
        selectgrdevice(8);
        attached.clear();
        attachinfo = [](char present, char window) { attached.push_back({present, window}); };
        classmarker = 0;
        nounknownvalues = 1;
        logfirst = 1;
        mean0norm = mean1norm = 0;
    }
    // The flags go back to 0, not to saved values; the attach hook returns to its previous one.
    ~InfoPanelTest() override
    {
        attachinfo = keptattach;
        classmarker = 0;
        logfirst = 0;
        nounknownvalues = 0;
    }
    uint16_t pixel(int x, int y)
    {
        // Flushed first, so that drawing still buffered is in the image that is read.
        g.win(8).FlushBuffer();
        auto lock = g.win(8).LockImage();
        return lock.image().pixel(x, y);
    }
    bool drawn(const std::string& s) const
    {
        for (const auto& t : text.texts)
            if (t.text == s)
                return true;
        return false;
    }
    decltype(attachinfo) keptattach = attachinfo;
    GraphTestHost g;
    RecordingServices text;
    chipinstance inst;
};

TEST_F(InfoPanelTest, GeneralTabShowsBadgesAndTheFirstPaintAnnouncesThePanel)
{
    BHKSTabControl panel(8, 2, 0, 0, 400, 280);
    panel.AttachInstance(&inst, nullptr);
    panel.Paint(1);
    // One call with present 1 and window 8. The size check further down shows that a second paint
    // does not announce the panel again.
    EXPECT_EQ(attached, (std::vector<std::pair<int, int>>{{1, 8}}));
    // The page starts below a 24-pixel tab strip, hence the 24 added to each row.
    EXPECT_EQ(pixel(131, 24 + 86), grpixel(0x0000FFu)) << "N/A values: red NO";
    EXPECT_TRUE(drawn("NO"));
    EXPECT_EQ(pixel(161, 24 + 206), grpixel(0x007F00u)) << "logarithm: green YES";
    EXPECT_TRUE(drawn("Distance"));
    panel.pending = 1;
    panel.Paint(1);
    EXPECT_EQ(attached.size(), 1u);

    // Copy Info before any run.
    EXPECT_EQ(panel.CheckOneTab(0, 0, 24, 400, 256, 350, 260), 1);
    // The press counts as handled (1) although there is nothing to copy; the user gets this
    // message instead.
    EXPECT_EQ(g.lastmessage, "There is no clustering solution available yet.\nPlease run the clustering process.");
}

TEST_F(InfoPanelTest, AdvancedTabBeforeTheFirstGenerationAndTheStackedBar)
{
    BHKSTabControl panel(8, 2, 0, 0, 400, 280);
    panel.AttachInstance(&inst, nullptr);
    // Chosen before the first paint, so the general tab is not drawn and its texts cannot satisfy
    // the checks.
    panel.current = 1;
    panel.Paint(1);
    EXPECT_TRUE(drawn("Initializing"));
    EXPECT_TRUE(drawn("0 / 100"));
    EXPECT_EQ(pixel(115, 24 + 220), grpixel(0x007F00u)) << "no counts: the green column alone";
    // This is the one count the test sets, so its share takes the whole bar and the pixel that was
    // green turns blue.
    inst.nbrcross = 10;
    panel.pending = 1;
    panel.Paint(1);
    EXPECT_EQ(pixel(115, 24 + 220), grpixel(0xFF0000u)) << "crossovers fill the bar";
}

TEST_F(InfoPanelTest, ClassMarkerAnalysisHasOneTabEndingAfterTheFileVersion)
{
    // Set before the panel is built, and the panel is given one tab instead of two.
    classmarker = 1;
    BHKSTabControl panel(8, 1, 0, 0, 400, 280);
    panel.AttachInstance(&inst, nullptr);
    panel.Paint(1);
    EXPECT_EQ(panel.count, 1);
    EXPECT_TRUE(drawn("File Vers."));
    EXPECT_TRUE(drawn("Class Marker"));
    // The general tab of a clustering run does show this caption, as the first panel test checks.
    EXPECT_FALSE(drawn("Distance"));
}

} // namespace
