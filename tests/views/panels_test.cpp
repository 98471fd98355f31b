// The heat map and the profile panel of the cluster window: cell colours,
// caption bands and the selected gene's marks on the pixels, the rows
// skipped above the view and the hit test, the profile-line primitives, the
// maximise buttons, the presses on the panel and the scatter axes marked
// while the colouring-scheme strip is open.
#include "classified.h"
#include "clusterfixture.h"
#include "engine/callbacks.h"
#include "grtesthost.h"
#include "model/distance/distance.h"
#include "views/clusterframe.h"
#include "views/clusterwindow.h"
#include "views/solutionview.h"
#include "support/marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using kvtest::M;
const float kValues[5] = {2.0f, 0.5f, -1.0f, 0.0f, M};

class Panels : public ClusterTest {
protected:
    ~Panels() override
    {
        grgroupshown = nullptr;
        grselgrpsize = 0;
        grindishown = nullptr;
    }
    // 15 genes of 4 experiments in clusters 0 and 1 (genes o % 3 = 0, 1) and
    // the unassigned genes (o % 3 = 2); gene o draws value (o + j) % 5 of
    // kValues at experiment j. Window 0 of 800 x 600, separators at 136 and 300.
    chipindi& clustered(uint32_t measures = 4)
    {
        load(clustereddata(15, measures, 3, 5), 3, "PARdisttype Euclidean distance\n");
        chipindi& y = classifiedmember(15, 3, true, [](uint32_t o) { return o % 3; });
        EXPECT_EQ(y.nbrgroups, 2u);
        for (uint32_t o = 0; o < 15; ++o)
            for (uint32_t j = 0; j < measures; ++j)
                objdata[o]->data[j] = kValues[(o + j) % 5];
        nounknownvalues = 0;  // the values above have gaps
        for (uint32_t p = 0; p < y.nbrgroups; ++p)
            y.infoat(p).visible = 1;
        horzframepos = 136, vertframepos = 300;
        inst().heatrowheight = 3;
        inst().heatmaxvalue = 6.5f;
        inst().selectedgene = -1;
        maxcolvalue = 6.5f;
        invmaxcolvalue = float(7.0 / 6.5);
        views::resizeframeto(y, 800, 600);
        grgroupshown = &y.groupat(0);
        grindishown = &y;
        g.SetMainTask();
        g.win(0).AllocateWH(800, 600);
        selectgrdevice(0);
        return y;
    }
    uint16_t pixel(int x, int y)
    {
        g.win(0).FlushBuffer();
        auto lock = g.win(0).LockImage();
        return lock.image().pixel(x, y);
    }
    GraphTestHost g;
};

TEST_F(Panels, HeatMapCellsCaptionsAndSelectedRow)
{
    chipindi& x = clustered();
    const group& first = x.groupat(0);
    x.infoat(1).visible = 0;  // the second cluster is hidden: dimmed palette
    inst().selectedgene = int32_t(first.slice[2]);
    views::displayheatmap(x, 0, 110, 0);
    for (uint32_t i = 0; i < first.grpsize; ++i)
        for (int j = 0; j < 4; ++j) {
            const float v = kValues[(first.slice[i] + uint32_t(j)) % 5];
            EXPECT_EQ(pixel(22 + 25 * j, 137 + 3 * int(i)), grpixel(heatcolor(v, false))) << i << "," << j;
        }
    EXPECT_EQ(pixel(100, 110 + 13), grpixel(bgipalette[first.grpnumber % 15])) << "first caption band";
    // The second block: caption at content 26 + 3 s0, rows 26 further down, dimmed.
    const group& second = x.groupat(1);
    const int band2 = 110 + 26 + 3 * int(first.grpsize);
    EXPECT_EQ(pixel(100, band2 + 13), grpixel(bgipalette[second.grpnumber % 15]));
    const float v = kValues[(second.slice[0] + 1) % 5];
    EXPECT_EQ(pixel(47, band2 + 27), grpixel(heatcolor(v, true))) << "hidden cluster";
    const int band3 = band2 + 26 + 3 * int(second.grpsize);
    EXPECT_EQ(pixel(100, band3 + 13), grpixel(0x0000FFu)) << "the unassigned genes' caption is red";
    // The selected gene's row (centre 137 + 6 = 143): arrowheads at both ends.
    EXPECT_EQ(pixel(5, 143), grpixel(0x0000FFu));
    EXPECT_EQ(pixel(115, 143), grpixel(0x0000FFu));
    EXPECT_NE(pixel(5, 140), grpixel(0x0000FFu)) << "only on the selected row";
    // The shown cluster's rows have the selection background beside the cells.
    EXPECT_EQ(pixel(115, 137), grpixel(0xA06060u));
    EXPECT_EQ(pixel(115, band2 + 27), grpixel(0xF0F0F0u));
}

TEST_F(Panels, BlocksAboveTheViewAreSkippedAndTheFirstRowAnswers)
{
    chipindi& x = clustered();
    const group& first = x.groupat(0);
    const group& second = x.groupat(1);
    // Scrolled to the second block's third row: its top is the first visible pixel.
    const int target = 26 + 3 * int(first.grpsize) + 26 + 6;
    scrollbarleft->SetViewSize(2000);
    scrollbarleft->SetThValue(float(target));
    int top, offset, height;
    scrollbarleft->GetViewProperties(&top, &offset, &height);
    ASSERT_EQ(offset, target) << "the bar places the thumb exactly here";
    views::displayheatmap(x, 0, 110, 0);
    const uint32_t gene = second.slice[2];
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(pixel(22 + 25 * j, 111), grpixel(heatcolor(kValues[(gene + uint32_t(j)) % 5], false))) << j;
    group* hit = nullptr;
    unsigned long hitgene = 0;
    views::checkcurvesgroup2(x, 50, 110, &hit, &hitgene);
    EXPECT_EQ(hit, &second);
    EXPECT_EQ(hitgene, gene);
    views::checkcurvesgroup2(x, 50, 113, &hit, &hitgene);
    EXPECT_EQ(hitgene, second.slice[3]);
    // Outside the heat map nothing is found.
    views::checkcurvesgroup2(x, 121, 113, &hit, &hitgene);
    EXPECT_EQ(hit, nullptr);
    EXPECT_EQ(hitgene, (unsigned long)-1L);
}

TEST_F(Panels, PreviewDrawsTheEdgesOfABlockAndEveryTenthRow)
{
    load(clustereddata(25, 4, 1, 5), 2, "PARdisttype Euclidean distance\n");
    chipindi& x = classifiedmember(25, 1, false, [](uint32_t) { return 0u; });
    ASSERT_EQ(x.groupat(0).grpsize, 25u);
    for (uint32_t o = 0; o < 25; ++o)
        for (uint32_t j = 0; j < 4; ++j)
            objdata[o]->data[j] = 2.0f;
    horzframepos = 136;
    inst().heatrowheight = 3;
    inst().selectedgene = -1;
    maxcolvalue = 6.5f, invmaxcolvalue = float(7.0 / 6.5);
    views::resizeframeto(x, 800, 600);
    grgroupshown = nullptr;
    g.SetMainTask();
    g.win(0).AllocateWH(800, 600);
    selectgrdevice(0);
    views::displayheatmap(x, 0, 110, 1);
    for (int row = 1; row <= 25; ++row) {
        const bool full = row <= 9 || row == 16 || row >= 18;
        EXPECT_EQ(pixel(22, 137 + 3 * (row - 1)), grpixel(full ? genexpcolor[14] : 0xB0B0B0u)) << "row " << row;
    }
}

TEST_F(Panels, ProfileLineDashAndHitTest)
{
    clustered();
    const float xs[4] = {0.0f, 10.0f, 20.0f, 30.0f};
    // h 100, scale 1: k = 50, centre row 50.
    const float dash[4] = {M, 0.5f, M, M};  // (10, 25) alone
    views::drawprofileline2(dash, xs, 0x0000FF, 0, 0, 0, 0, 100, 1.0f, 0, 0);
    EXPECT_EQ(pixel(8, 25), grpixel(0x0000FFu));
    EXPECT_EQ(pixel(12, 25), grpixel(0x0000FFu));
    EXPECT_NE(pixel(13, 25), grpixel(0x0000FFu)) << "a 5-pixel dash";
    const float segment[4] = {0.0f, 1.0f, M, M};  // (0, 50) to (10, 0)
    struct Case {
        const float* values;
        int mx, my, result;
    } cases[] = {
        {dash, 12, 27, 1}, {dash, 8, 23, 1}, {dash, 13, 25, -1}, {dash, 10, 28, -1},
        {segment, 5, 25, 1}, {segment, 5, 28, 1}, {segment, 5, 29, -1}, {segment, 0, 50, -1},
        {segment, 15, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(views::checkprofileline2(c.values, xs, 0, 0, 0, 100, 1.0f, c.mx, c.my), c.result)
            << c.mx << "," << c.my;
}

TEST_F(Panels, MaximiseButtonsRestoreTheSeparator)
{
    chipindi& x = clustered();
    // The right button: face from x 781 to 797, rows vertframepos - 18 to - 2.
    const auto right = [&x] { return views::checkprofilesinmain(x, 136, 110, 790, vertframepos - 10); };
    const auto left = [&x] { return views::checkprofilesinmain(x, 136, 110, 770, vertframepos - 10); };
    vertframepos = 300;
    const char* r = right();
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r, "");
    EXPECT_EQ(vertframepos, 495);
    EXPECT_EQ(inst().profilepanelmode, 1);
    EXPECT_EQ(genetable->y, 500);
    right();
    EXPECT_EQ(vertframepos, 300) << "pressed twice: back where it was";
    EXPECT_EQ(inst().profilepanelmode, 0);
    right();
    left();
    EXPECT_EQ(vertframepos, 160);
    EXPECT_EQ(inst().profilepanelmode, 2);
    left();
    EXPECT_EQ(vertframepos, 300) << "right then left keeps the position saved first";
}

TEST_F(Panels, PressOnAProfileSelectsAndBetweenCurvesClears)
{
    chipindi& x = clustered();
    const group& shown = x.groupat(0);
    inst().drawallgenes = 1;
    // The press geometry: plot from x 151 to 790, rows 115 to 275 (height 160).
    const float xs1 = 151.0f + 639.0f / 3.0f;
    const int top = 115, ph = 160;
    // A gene with values at experiments 0 and 1: press on the segment's middle.
    uint32_t gene = 0;
    for (uint32_t k = 0; k < shown.grpsize; ++k) {
        const uint32_t o = shown.slice[k];
        if (kValues[o % 5] != M && kValues[(o + 1) % 5] != M && kValues[o % 5] != kValues[(o + 1) % 5]) {
            gene = o;
            break;
        }
    }
    struct Case {
        unsigned char mode;
        float maxvalue, locmaxvalue, scale;  // the scale the press must use
    } cases[] = {
        {1, 0.4f, 0.1f, 0.4f},
        {2, 0.1f, 0.0f, 0.5f},  // drawing stores 1 / 2, the cluster's extreme
        {7, 0.3f, 0.1f, 0.3f},  // out of range: Norm
    };
    for (const Case& c : cases) {
        inst().biggraphmode = c.mode;
        inst().maxvalue = c.maxvalue;
        inst().locmaxvalue = c.locmaxvalue;
        inst().chomaxvalue = 0.05f;
        inst().selectedgene = -1;
        views::displayprofilesinmain(x, 136, 110, 0);
        if (c.mode == 2) {
            EXPECT_FLOAT_EQ(inst().locmaxvalue, 0.5f);
        }
        inst().maxvalue = c.mode == 2 ? 0.05f : c.maxvalue;  // the press reads the stored scale
        const float k = c.scale * float(ph / 2), yc = float(top + ph / 2);
        const float mx = (151.0f + xs1) / 2.0f;
        const float my = yc - (kValues[gene % 5] + kValues[(gene + 1) % 5]) / 2.0f * k;
        const char* text = views::checkprofilesinmain(x, 136, 110, int(mx), int(my + 0.5f));
        ASSERT_NE(text, nullptr) << int(c.mode);
        EXPECT_EQ(inst().selectedgene, int32_t(gene)) << int(c.mode);
        EXPECT_EQ(genetable->GetSimpleSelection(), gene);
        EXPECT_NE(strstr(text, objdata[gene]->name), nullptr) << text;
    }
    // Between the curves, on experiment 2's column: its name, and the selection is gone.
    inst().biggraphmode = 1;
    inst().maxvalue = 0.05f;
    const char* text = views::checkprofilesinmain(x, 136, 110, int(xs1), top + 10);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, attribname[1]);
    EXPECT_EQ(inst().selectedgene, -1);
    EXPECT_EQ(genetable->GetSimpleSelection(), (unsigned long)-1L);
    // Outside the plot: not handled.
    EXPECT_EQ(views::checkprofilesinmain(x, 136, 110, 148, 200), nullptr);
}

TEST_F(Panels, NoShownClusterDrawsTheInvitation)
{
    chipindi& x = clustered();
    grgroupshown = nullptr;
    views::displayprofilesinmain(x, 136, 110, 0);
    EXPECT_EQ(pixel(400, 290), grpixel(0x00007Fu)) << "the caption bar";
    EXPECT_EQ(pixel(151, 200), grpixel(0x000000u)) << "the vertical axis";
    EXPECT_EQ(views::checkprofilesinmain(x, 136, 110, 400, 200), nullptr);
    // One experiment: the profile sits at the plot's left edge, nothing read past it.
    grgroupshown = &x.groupat(0);
    nbrmeasures = 1;
    inst().drawallgenes = 1;
    views::displayprofilesinmain(x, 136, 110, 0);
    char text[views::MOUSEBANNERSIZE];
    views::fillmousebanner(x, text, 0, &x, sizeof text);
    EXPECT_EQ(strstr(text, "Cy="), nullptr) << text;
    EXPECT_NE(strstr(text, "Cx="), nullptr) << text;
    nbrmeasures = 4;
}

// Text as a one-pixel column of six rows in the pen's colour from its top-left corner.
struct StampedText : GrServices {
    StampedText() { setgrservices(this); }
    ~StampedText() override { setgrservices(nullptr); }
    void DrawString(Image16& image, const GrRect& clip, const char*, int x, int y, GrColor pen, char) override
    {
        image.fillRect(GrRect{x, y, x + 1, y + 6}, clip, grpixel(pen));
    }
};

TEST_F(Panels, TheOpenStripMarksTheScatterAxesOnTheirExperiments)
{
    // Ten experiments 71 pixels apart from x 151; the panel's top at 110.
    chipindi& x = clustered(10);
    StampedText font;
    inst().selectx = 2, inst().selecty = 10 - 3, inst().selectz = 5;
    const int top = 110;
    auto at = [](int a) { return 151 + 71 * a; };
    x.colourstrip = 1;
    views::displayprofilesinmain(x, 136, top, 0);
    EXPECT_EQ(pixel(143, top + 50), grpixel(0xF0F0F0u)) << "the background while the strip is open";
    struct Case {
        int experiment;
        unsigned colour;
        int side;  // 1: the box right of its experiment
    } cases[] = {{2, 0x007F00, 1}, {7, 0x7F0000, -1}, {5, 0x00007F, -1}};  // 5 = n / 2 takes the left side
    for (const Case& c : cases) {
        SCOPED_TRACE(c.experiment);
        const int a = at(c.experiment);
        const int near = a + 5 * c.side, far = a + 17 * c.side;
        const int left = std::min(near, far), right = std::max(near, far);
        EXPECT_EQ(pixel(a + 2 * c.side, top + 26), grpixel(c.colour)) << "the tick";
        // A bar holds its top-left corner, not its bottom-right one: 12 x 12.
        EXPECT_EQ(pixel(left, top + 20), grpixel(c.colour)) << "box corner";
        EXPECT_EQ(pixel(right - 1, top + 31), grpixel(c.colour)) << "box corner";
        EXPECT_NE(pixel(right, top + 32), grpixel(c.colour)) << "outside the box";
        EXPECT_EQ(pixel(left + 1, top + 21), grpixel(0xC0C0C0u)) << "box fill";
        EXPECT_EQ(pixel(right - 2, top + 30), grpixel(0xC0C0C0u)) << "box fill";
        const int letter = c.side > 0 ? a + 8 : a - 14;
        EXPECT_EQ(pixel(letter, top + 24), grpixel(c.colour)) << "the letter";
        EXPECT_EQ(pixel(letter + 1, top + 24), grpixel(c.colour)) << "drawn twice";
        EXPECT_EQ(pixel(letter + 2, top + 24), grpixel(0xC0C0C0u));
    }
    x.colourstrip = 0;
    views::displayprofilesinmain(x, 136, top, 0);
    EXPECT_EQ(pixel(143, top + 50), grpixel(0xFFFFFFu));
    for (int a : {2, 7, 5})
        EXPECT_NE(pixel(at(a) + (a < 5 ? 6 : -6), top + 21), grpixel(0xC0C0C0u)) << "no box at " << a;
}

TEST_F(Panels, HoverTextIsBounded)
{
    chipindi& x = clustered();
    char text[24];
    views::fillmousebanner(x, text, 0, nullptr, sizeof text);
    EXPECT_EQ(strlen(text), sizeof text - 1);
    EXPECT_EQ(strncmp(text, " ORF g0 \n Grp ", 14), 0) << text;
}

}  // namespace

namespace {

// The gene table: its lines against direct distances, the crossed cell of a
// solution without other clusters, sorting and selection.
class GeneTable : public Panels {
protected:
    static float dist(const float* a, const float* b)
    {
        float d;
        getdistbody(d, a, b);
        return d;
    }
};

TEST_F(GeneTable, LinesHoldDirectDistances)
{
    chipindi& x = clustered();
    x.valid = true;
    for (uint32_t k = 0; k < 2; ++k)
        x.infoat(k).meanfrommembers(1);
    group& shown = x.groupat(0);
    grgroupshown = &shown;
    genetable->PushOneGroup(&x, 0);
    ASSERT_EQ(genetable->lines, int(shown.grpsize));
    for (const genetableline& l : genetable->records) {
        const float* p = objdata[l.gene]->data;
        const float in = dist(p, x.infoat(0).mean.mean), out = dist(p, x.infoat(1).mean.mean);
        EXPECT_EQ(l.in, double(in));
        EXPECT_EQ(l.out, double(out));
        EXPECT_EQ(l.fit, (out - in) / (in + out));
        EXPECT_EQ(l.closest, int32_t(x.groupat(1).grpnumber));
        EXPECT_EQ(l.colour, bgipalette[x.groupat(1).grpnumber % 15]);
    }
    // The unassigned genes: two equally distant clusters, the first is kept;
    // a gene on both means has fit 0, not 0/0.
    const uint32_t gene = x.phantom().slice[0];
    const float* p = objdata[gene]->data;
    for (uint32_t k = 0; k < 2; ++k)
        for (uint32_t j = 0; j < nbrmeasures; ++j)
            x.infoat(k).mean.mean[j] = p[j] == M ? 0.0f : p[j];
    grgroupshown = &x.phantom();
    genetable->PushOneGroup(&x, 0);
    genetable->SetSimpleSelection(gene);
    EXPECT_EQ(genetable->GetSimpleSelectionClosest(), int32_t(x.groupat(0).grpnumber));
    const genetableline& l = genetable->records[size_t(genetable->selected)];
    EXPECT_EQ(l.out, 0.0);
    EXPECT_EQ(l.fit, 0.0f);
}

TEST_F(GeneTable, OneClusterAndSingletonNeighbours)
{
    load(clustereddata(10, 4, 2, 5), 2, "PARdisttype Euclidean distance\n");
    chipindi& x = classifiedmember(10, 2, false, [](uint32_t o) { return o == 9 ? 1u : 0u; });
    x.valid = true;
    ASSERT_EQ(x.nbrgroups, 2u);
    const uint32_t big = x.groupat(0).grpsize == 9 ? 0 : 1;
    grgroupshown = &x.groupat(big);
    BHKSTable table(6, 0, 0, 416, 200);
    table.PushOneGroup(&x, 0);
    ASSERT_EQ(table.lines, 9);
    for (const genetableline& l : table.records) {
        EXPECT_EQ(l.closest, int32_t(x.groupat(1 - big).grpnumber)) << "the number is shown";
        EXPECT_EQ(l.colour, bgipalette[15]) << "a neighbour of one gene";
    }
    // Alone: no nearest cluster, the red crossed cell.
    x.groupat(1 - big).emptyit();
    ASSERT_EQ(x.nbrgroups, 1u);
    grgroupshown = &x.groupat(0);
    table.PushOneGroup(&x, 0);
    ASSERT_GT(table.lines, 0);
    EXPECT_EQ(table.records[0].out, 1e30);
    EXPECT_EQ(table.records[0].closest, -1);
    EXPECT_EQ(table.records[0].colour, bgipalette[15]);
    g.SetMainTask();
    g.win(0).AllocateWH(800, 600);
    selectgrdevice(0);
    table.DrawOneLine(0, 0, 100, 400, 114);
    const int left = int(0.9f * 399.0f);
    EXPECT_EQ(pixel(left + 20, 102), grpixel(0x0000FFu)) << "red cell";
    EXPECT_EQ(pixel(left + 1, 101), grpixel(0x000000u)) << "the cross";
}

TEST_F(GeneTable, SortingKeepsTheSelectedGene)
{
    clustered();
    BHKSTable t(6, 0, 0, 416, 200);
    const genetableline lines[] = {
        {"b", "", 1.0, 2.0, 0.5f, 7, 3, 0},
        {"a", "", 3.0, 2.0, -0.2f, 4, -1, 0},
        {"c", "", 2.0, 2.0, 0.5f, 2, 1, 0},
        {"a", "", 0.5, 1e30, 1.0f, 9, -1, 0},
    };
    struct Case {
        int column;
        uint32_t order[4];
    } cases[] = {
        {0, {4, 9, 7, 2}},  // equal names in gene order
        {2, {9, 7, 2, 4}},
        {3, {2, 4, 7, 9}},
        {4, {4, 2, 7, 9}},  // the worst fit first
        {5, {2, 7, 4, 9}},  // no nearest cluster last
    };
    for (const Case& c : cases) {
        t.records.assign(std::begin(lines), std::end(lines));
        t.SetNofLines(4);
        t.SetSimpleSelection(2);
        t.range = 1;
        t.lineflags.assign(4, 1);
        t.HandleClickOnHeader(c.column, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(t.records[size_t(i)].gene, c.order[i]) << "column " << c.column << " line " << i;
        EXPECT_EQ(t.GetSimpleSelection(), 2u);
        EXPECT_FALSE(t.multiselection());
        EXPECT_FALSE(t.lineinselection(0));
    }
    t.SetSimpleSelection(5);
    EXPECT_EQ(t.selected, -1) << "a gene not in the table";
    char hint[BHTable::kHintSize];
    t.FillHintHead(4, hint);
    EXPECT_STREQ(hint, "Sort by fit within cluster");
}

}  // namespace
