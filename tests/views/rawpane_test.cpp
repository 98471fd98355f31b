// The raw-data pane: attribute separators, the curves' height limits, the
// controls' states with and without a gene, the table cells on the pixels
// and the clipboard text of a gene's values.
#include "classified.h"
#include "clusterfixture.h"
#include "dialogscope.h"
#include "engine/callbacks.h"
#include "grtesthost.h"
#include "model/instance/chipinstance.h"
#include "views/clusterwindow.h"
#include "views/rawpane.h"
#include "engine/keys.h"
#include "support/marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::M;

// Checks the raw-data pane by calling its methods directly, by scripted dialogs and by reading
// back drawn pixels. A test first calls loaded(), which builds a small data set, swaps its
// attribute tables for constant texts and allocates window 2; only then does it create a
// RawWindow. The tables are globals that the pane reads, so a test may change their texts between
// windows. The destructor puts the original pointers back while the data set still exists.
class RawPane : public ClusterTest {
protected:
    ~RawPane() override
    {
        // Nothing was swapped if the test never called loaded(). The experiment names come from
        // four kept rows, though only three attribute rows are restored, so all four must have
        // been saved.
        if (!kept.empty())
            for (int a = 0; a < 3; ++a) {
                attribtype[a] = kept[size_t(a)].type;
                gspheadershown[a] = kept[size_t(a)].shown;
                for (int e = 0; e < 4; ++e) {
                    orggspattrib[a][e] = kept[size_t(a)].values[e];
                    attribname[e] = kept[size_t(e)].name;
                }
            }
        // The clipboard test sets this global to 1, which would drop the Control line for later
        // tests.
        classmarker = 0;
    }
    // The data set's own tables, put back before it is released.
    struct keptrow {
        char* type;
        unsigned char shown;
        char* values[4];
        char* name;
    };
    std::vector<keptrow> kept;
    // 6 genes of 4 experiments; attribute rows as given (one text per experiment).
    void loaded(const std::vector<std::vector<const char*>>& rows)
    {
        load(clustereddata(6, 4, 2, 9), 2);
        for (int a = 0; a < 4; ++a) {
            // The fourth row exists only to keep the fourth experiment name; its other fields
            // repeat attribute 0 and are not used for restoring.
            keptrow k{attribtype[a < 3 ? a : 0], gspheadershown[a < 3 ? a : 0], {}, attribname[a]};
            for (int e = 0; e < 4; ++e)
                k.values[e] = orggspattrib[a < 3 ? a : 0][e];
            kept.push_back(k);
        }
        // All three attributes are hidden first, so those beyond the given rows stay without a
        // name and unshown.
        for (int a = 0; a < 3; ++a) {
            attribtype[a] = nullptr;
            gspheadershown[a] = 0;
        }
        for (size_t a = 0; a < rows.size(); ++a) {
            attribtype[a] = const_cast<char*>(kNames[a]);
            gspheadershown[a] = 1;
            for (size_t e = 0; e < 4; ++e)
                orggspattrib[a][e] = const_cast<char*>(rows[a][e]);
        }
        for (int e = 0; e < 4; ++e)
            attribname[e] = const_cast<char*>(kExps[e]);
        g.SetMainTask();
        g.win(2).AllocateWH(500, 400);
    }
    uint16_t pixel(int x, int y)
    {
        // Pending drawing must reach the image before a pixel is read, or the test would see the
        // earlier picture.
        g.win(2).FlushBuffer();
        auto lock = g.win(2).LockImage();
        return lock.image().pixel(x, y);
    }
    static constexpr const char* kNames[3] = {"Tissue", "Time", "Dose"};
    static constexpr const char* kExps[4] = {"e1", "e2", "e3", "e4"};
    GraphTestHost g;
};

TEST_F(RawPane, SeparatorsMarkGroupStartsOnlyWhenNeighboursShareValues)
{
    // A flag marks an experiment whose value differs from the one before it. So a, b, b, a gives
    // 0, 1, 0, 1: the last a starts a new group although a occurred earlier. When each neighbour
    // differs, no grouping is reported and the flags stay 0.
    struct Case {
        std::vector<const char*> values;
        bool grouped;
        std::vector<int> flags;
    } cases[] = {
        {{"a", "a", "b", "b"}, true, {0, 0, 1, 0}},
        {{"a", "b", "c", "d"}, false, {0, 0, 0, 0}},  // differs at every neighbour
        {{"a", "a", "a", "a"}, true, {0, 0, 0, 0}},   // never differs
        {{"a", "b", "b", "a"}, true, {0, 1, 0, 1}},
    };
    loaded({{"x", "x", "x", "x"}});
    for (const Case& c : cases) {
        for (int e = 0; e < 4; ++e)
            orggspattrib[0][e] = const_cast<char*>(c.values[size_t(e)]);
        RawWindow w(1);
        w.table.chosen = 0;
        EXPECT_EQ(w.table.CalcSeparator(0), c.grouped) << c.values[1];
        for (int e = 0; e < 4; ++e)
            EXPECT_EQ(w.table.separators[e], c.flags[size_t(e)]) << c.values[1] << " " << e;
        // The flags are handed out for any chosen attribute, even a, b, c, d, which forms no
        // groups; only "(None)" gives null.
        EXPECT_EQ(w.separatorflags() != nullptr, true);
        w.table.chosen = -1;  // "(None)"
        EXPECT_FALSE(w.table.CalcSeparator(0));
        EXPECT_EQ(w.separatorflags(), nullptr);
        for (int e = 0; e < 4; ++e)
            EXPECT_EQ(w.table.separators[e], 0);
    }
}

TEST_F(RawPane, AdvanceStartsAtTheFirstGroupingAttribute)
{
    loaded({{"a", "b", "c", "d"}, {"t0", "t0", "t1", "t1"}, {"d", "d", "e", "e"}});
    RawWindow w(3);
    // With the argument 1 the search moves past attribute 0, whose values all differ, to attribute
    // 1, where t0 turns into t1 at experiment 2. Attribute 2 would group as well, but the first
    // match wins.
    EXPECT_TRUE(w.table.CalcSeparator(1));
    EXPECT_EQ(w.table.chosen, 1);
    EXPECT_EQ(w.table.separators[2], 1);

    // None groups: attribute 0 with no separators.
    for (int a = 0; a < 3; ++a)
        for (int e = 0; e < 4; ++e)
            orggspattrib[a][e] = const_cast<char*>(kExps[e]);
    RawWindow none(3);
    EXPECT_FALSE(none.table.CalcSeparator(1));
    EXPECT_EQ(none.table.chosen, 0);
    for (int e = 0; e < 4; ++e)
        EXPECT_EQ(none.table.separators[e], 0);
}

TEST_F(RawPane, SelectAttributeChoosesInTheAxisChooserAndNoneRemovesTheSeparators)
{
    loaded({{"a", "a", "b", "b"}});
    RawWindow w(1);
    w.Resize(500, 400);
    EXPECT_TRUE(w.table.CalcSeparator(1));
    DialogScope dialogs(g);
    // The first list line starts at y 46 and the second at 60; adding 5 puts the click inside the
    // line. Apply is pressed at (240, 184) and Cancel at (180, 184).
    RecordingServices text;
    // One list of 300 x 200: "Tissue", then "(None)" (line y: 30 + 16 + 14 i).
    const int apply = 300 - 60, cancel = 300 - 120, buttons = 200 - 16;
    // The click opens the dialog, which plays the script at once, so each script must be queued
    // before this is called.
    auto select = [&] { w.ProcessClick(w.attribute.x + 5, w.attribute.y + 8); };
    dialogs.click(50, 30 + 16 + 14 + 5).press(apply, buttons);  // the press closes
    select();
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Choose the attribute to display 300 200"}));
    EXPECT_EQ(w.table.chosen, -1);
    EXPECT_EQ(w.separatorflags(), nullptr);
    bool caption = false, header = false;
    for (const auto& t : text.texts)
        caption |= t.text == "Choose the attribute to show", header |= t.text == "Attribute";
    EXPECT_TRUE(caption && header);
    // A double click on "Tissue" takes it.
    dialogs.click(50, 30 + 16 + 5).press(50, 30 + 16 + 5);
    select();
    EXPECT_EQ(w.table.chosen, 0);
    EXPECT_EQ(w.table.separators[2], 1);
    // Cancelled, or Escape: unchanged.
    dialogs.click(50, 30 + 16 + 14 + 5).press(cancel, buttons);
    select();
    // (Pressed a little aside: the same spot again so soon would be a double click.)
    dialogs.click(60, 30 + 16 + 14 + 5).key(KEYESCAPE);
    select();
    EXPECT_EQ(w.table.chosen, 0);
    // Four openings: "(None)", "Tissue", Cancel and Escape. The empty script shows that each
    // queued input was consumed.
    EXPECT_EQ(dialogs.shown.size(), 4u);
    EXPECT_TRUE(dialogs.script.empty());
}

TEST_F(RawPane, WithoutShownAttributesNothingIsReadAndNoGroupsExist)
{
    loaded({});
    RawWindow w(0);
    EXPECT_EQ(w.table.columns, 5);
    // The column index and the attribute it names are separate: callers must go through
    // chosenattribute() to learn that index 0 has nothing behind it.
    EXPECT_EQ(w.table.chosenattribute(), -1);  // chosen is 0, which names no column
    EXPECT_FALSE(w.table.CalcSeparator(1));
    EXPECT_EQ(w.separatorflags(), nullptr);
    EXPECT_STREQ(w.table.attribvalue(0, 0), "");
    w.Resize(500, 400);
    w.UpdateRawList(0, 1);  // draws every column without an attribute
}

TEST_F(RawPane, CurvesHeightStaysWithinItsLimits)
{
    loaded({});
    RawWindow w(0);
    w.Resize(400, 600);
    EXPECT_EQ(w.curvesheight, 200);
    // The curves get the window height less y, at least 100 and at most the height less 150. For
    // 600 and y 550 the 50 rises to 100; for 600 and y 100 the 500 falls to 450. At height 240 the
    // upper limit is 90, and it wins over the minimum of 100.
    struct Case {
        int height, y, curves;
    } cases[] = {{600, 100, 450}, {600, 550, 100}, {600, 300, 300}, {240, 100, 90}, {240, 200, 90}};
    for (const Case& c : cases) {
        w.Resize(400, c.height);
        w.SetBarPosition(c.y, 0);
        EXPECT_EQ(w.curvesheight, c.curves) << c.height << " " << c.y;
        EXPECT_EQ(w.table.h, c.height - 52 - c.curves - 5);
    }
    // A drag of the separator ends with the height in the preferences (none headless: no crash).
    w.Resize(400, 600);
    // The separator is grabbed just above the curves, so the point is worked out from the current
    // height, which the cases above have changed.
    ASSERT_TRUE(w.OkDrag(10, 600 - w.curvesheight - 3));
    w.ProcessDrag(10, 0, 10, 350);
    w.ProcessDrop(10, 0, 10, 340);
    // The drop position decides, not the last drag: 600 - 340 = 260, where the drag at 350 would
    // have left 250.
    EXPECT_EQ(w.curvesheight, 260);
    EXPECT_EQ(w.dragging, 0);
}

TEST_F(RawPane, ControlsFollowTheShownGene)
{
    loaded({});
    RawWindow w(0);
    w.Resize(500, 400);
    // The largest unsigned value stands for no gene and shows up as -1 in the table.
    w.UpdateRawList((unsigned long)-1L, 0);
    EXPECT_EQ(w.table.currentgene, -1);
    EXPECT_EQ(w.normalized.enabled, 0);
    EXPECT_EQ(w.used.enabled, 0);
    EXPECT_EQ(w.publish.style, ButtonStyle::disabled);
    w.UpdateRawList(3, 0);
    EXPECT_EQ(w.table.currentgene, 3);
    EXPECT_EQ(w.normalized.enabled, 1);
    EXPECT_EQ(w.used.enabled, 1);
    EXPECT_EQ(w.publish.style, ButtonStyle::normal);
    // With a gene shown but both kinds of values switched off there is nothing to publish, so the
    // button greys.
    w.normalized.state = w.used.state = 0;
    w.SetPublishButton();
    EXPECT_EQ(w.publish.style, ButtonStyle::disabled);
    // A gene index beyond the data set shows no gene.
    w.UpdateRawList(999, 0);
    EXPECT_EQ(w.gene, -1);
}

TEST_F(RawPane, TheChosenAttributeColumnIsGreenExceptOnTheSelectedLine)
{
    loaded({{"a", "a", "b", "b"}});
    objdata[2]->data[1] = M;
    RawWindow w(1);
    w.table.chosen = 0;
    w.table.CalcSeparator(0);
    w.Resize(500, 400);
    w.UpdateRawList(2, 1);
    // Line 1 (odd, second row of the body): the attribute column's cell is 0x006F00.
    const float span = float(500 - 16 - 1);
    const int attrleft = int(0.055f * span);
    const int row = 52 + BHTable::kHeader + BHTable::kLine + 2;
    EXPECT_EQ(pixel(attrleft + 30, row), grpixel(0x006F00));
    // Line 0 (even) takes the lighter green; the selected line keeps its own colour.
    EXPECT_EQ(pixel(attrleft + 30, row - BHTable::kLine), grpixel(0x007F00));
    w.table.selected = 1;
    // Setting the field alone draws nothing; the table must be painted again before the pixel is
    // read.
    w.PaintTable();
    EXPECT_EQ(pixel(attrleft + 30, row), grpixel(0xA06060));
}

TEST_F(RawPane, AllMissingValuesDrawAxesAndLegendOnly)
{
    loaded({});
    for (int e = 0; e < 4; ++e)
        objdata[1]->origdata[e] = objdata[1]->data[e] = M;
    RawWindow w(0);
    w.Resize(500, 400);
    w.UpdateRawList(1, 1);
    const int top = 400 - 200, bottom = 380;
    EXPECT_EQ(pixel(10, top + 100), grpixel(0x007F00)) << "left axis";
    EXPECT_EQ(pixel(490, top + 100), grpixel(0x0000FF)) << "right axis";
    // Axes and profiles share their two colours, so the count covers only an inner area, x 200 to
    // 479 and y 240 to 369, clear of both axes.
    int coloured = 0;
    for (int x = 200; x < 480; ++x)
        for (int y = top + 40; y < bottom - 10; ++y) {
            const uint16_t p = pixel(x, y);
            coloured += p == grpixel(0x007F00) || p == grpixel(0x0000FF);
        }
    EXPECT_EQ(coloured, 0) << "no profile";
}

TEST_F(RawPane, ClipboardTextOfAGene)
{
    loaded({});
    genexptype* gene = objdata[0];
    // The names cross over in the output: origdata supplies the "Normalized" line and data the
    // "Used" line. Values get four decimals, so -2.5 becomes -2.5000, and a missing one becomes
    // NA.
    const float orig[4] = {1.0f, M, -2.5f, 0.125f};
    const float used[4] = {0.5f, M, 3.0f, -1.0f};
    for (int e = 0; e < 4; ++e)
        gene->origdata[e] = orig[e], gene->data[e] = used[e];
    const std::string name = gene->name;
    std::string text = rawdatatext(0);
    const std::string start = "Name\t" + name + "\nDescription\t" + gene->description + "\nAttributes\te1\te2\te3\te4\n";
    EXPECT_EQ(text, start + "Used\t0.5000\tNA\t3.0000\t-1.0000\n"
                            "Normalized\t1.0000\tNA\t-2.5000\t0.1250\n"
                            "Control\t1.0000\t1.0000\t1.0000\t1.0000\n");
    classmarker = 1;
    text = rawdatatext(0);
    EXPECT_EQ(text.find("Control"), std::string::npos);
    // An index beyond the six genes yields an empty text rather than a heading without values.
    EXPECT_TRUE(rawdatatext(9999).empty());
}

}  // namespace
