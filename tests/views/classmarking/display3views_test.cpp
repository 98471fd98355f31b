// The views of a class-marking page other than its heat map: the display
// modes with their widgets, the run information, the filter view of the
// Master with the export of its data, the profile curves of a result page
// and the reorder mode, drawn on window 0 at 800 x 600.
#include "pagefixture.h"

#include "classmarker/cmparams.h"
#include "graphics/grpixels.h"
#include "graphics/painting.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Texts and anti-aliased lines as the window hands them to the platform.
struct ViewRecorder : GrServices {
    // The recorder installs itself for as long as it lives. The destructor puts back nullptr and
    // not an earlier recorder, so two must not be alive at once; tests that need several give each
    // its own scope.
    ViewRecorder() { setgrservices(this); }
    ~ViewRecorder() override { setgrservices(nullptr); }
    void DrawString(Image16&, const GrRect&, const char* text, int x, int y, GrColor pen, char) override
    {
        // The text goes into a std::string, so the record stays valid after the caller reuses or
        // frees its buffer.
        texts.push_back({text, x, y, pen});
    }
    void AntiLine(Image16&, const GrRect&, int x1, int y1, int x2, int y2, int width, GrColor pen) override
    {
        lines.push_back({x1, y1, x2, y2, width, pen});
    }
    // Matches the whole text exactly and ignores position and pen, so a caption that changes by
    // one space counts as not drawn.
    bool drawn(const std::string& t) const
    {
        for (const auto& r : texts)
            if (r.text == t)
                return true;
        return false;
    }
    struct Text {
        std::string text;
        int x, y;
        GrColor pen;
    };
    struct Line {
        int x1, y1, x2, y2, width;
        GrColor pen;
    };
    std::vector<Text> texts;
    std::vector<Line> lines;
};

// Calls of the window-state callback.
struct WinStates {
    WinStates() : previous(setwinstate) { setwinstatefunc(&record); }
    ~WinStates() { setwinstatefunc(previous); }
    // Static, so that it can be passed as a plain function pointer. It therefore has no object to
    // write to and appends to the shared list, which the constructor of Views empties before each
    // test.
    static void record(char window, char show, char) { calls.push_back({window, show}); }
    static inline std::vector<std::pair<int, int>> calls;
    decltype(setwinstate) previous;
};

class Views : public Page {
protected:
    // Keeps the file-name callback found at the start. The destructor puts it back, so a test that
    // installs its own cannot affect the next one, even if it ends early on a failed ASSERT.
    Views() : keptfname2write(fname2write) { WinStates::calls.clear(); }
    ~Views() override { setfname2writefunc(keptfname2write); }
    decltype(fname2write) keptfname2write;

    // Gene g's values as read.
    void setraw(uint32_t g, const std::vector<float>& v)
    {
        // The row is a malloc block owned by the gene, so the old one is freed and the new one
        // comes from malloc too. Its length is that of v, so callers pass one value for every
        // sample.
        free(objdata[g]->origdata);
        objdata[g]->origdata = static_cast<float*>(malloc(sizeof(float) * v.size()));
        memcpy(objdata[g]->origdata, v.data(), sizeof(float) * v.size());
    }
    uint16_t flushedpixel(int x, int y) { return pixel(x, y); }
};

// --- display modes ---

TEST_F(Views, EachModeShowsItsWidgets)
{
    openstandard();
    Display3& m = master();
    struct Case {
        int mode;
        bool x, y, zoom, v, h;
    } cases[] = {{0, 1, 1, 0, 1, 1}, {1, 1, 0, 0, 0, 1}, {2, 1, 1, 0, 1, 1},
                 {3, 0, 0, 1, 0, 0}, {4, 0, 0, 0, 0, 0}, {7, 0, 0, 0, 0, 0}};
    // The order of the cases matters. Mode 7 leaves the widgets as they were, and its row expects
    // none only because mode 4, which hides them all, runs just before it.
    for (const Case& c : cases) {
        m.SetDispMode(PageView(c.mode), 0);
        EXPECT_EQ(m.dispmode, PageView(c.mode));
        EXPECT_EQ(m.slidex->visible != 0, c.x) << c.mode;
        EXPECT_EQ(m.slidey->visible != 0, c.y) << c.mode;
        EXPECT_EQ(m.slidezoom->visible != 0, c.zoom) << c.mode;
        EXPECT_EQ(m.vscroll->visible != 0, c.v) << c.mode;
        EXPECT_EQ(m.hscroll->visible != 0, c.h) << c.mode;
    }
    // Another version's mode keeps the widgets of the mode before.
    m.SetDispMode(PageView::Curves, 0);
    m.SetDispMode(PageView(7), 0);
    EXPECT_TRUE(m.slidex->visible && m.hscroll->visible);
    EXPECT_FALSE(m.slidey->visible || m.vscroll->visible);
}

TEST_F(Views, TheMasterShowsItsHeatMapInModesThreeAndFour)
{
    openstandard();
    Display3& m = master();
    const int y = m.vframepos0 + 5 + 2 + 12 * 2 + 5;  // gene 2's row
    const int x = int(m.samplepos[1]) + 5;
    for (PageView mode : {PageView::Space3D, PageView::Info}) {
        m.SetDispMode(mode, 0);
        m.PaintAll(0);
        EXPECT_EQ(pixel(x, y), grpixel(m.MasterCellColour(2, 1))) << int(mode);
        // A press in the body selects the gene as in the heat mode.
        m.ProcessMouseDown(x, y);
        EXPECT_EQ(inst.selectedgene, 2) << int(mode);
        // Cleared so that the second mode has to select the gene itself and cannot pass on the
        // selection left by the first.
        inst.selectedgene = -1;
    }
}

TEST_F(Views, RunInformationOfAResultPage)
{
    openstandard();
    setmarkers({{0, {0, -1, -1, -1}, false}, {1, {1, -1, -1, -1}, false}});
    Display3& r = result();
    maincontrol->ChangeTab(1);
    r.SetDispMode(PageView::Info, 0);
    // Forgets the button faces drawn so far, so that the lookups below see only what this paint
    // produced.
    g.pictures.clear();
    r.PaintAll(0);
    const int v = r.vframepos1;
    EXPECT_EQ(r.infotable->x, 0);
    EXPECT_EQ(r.infotable->y, 110);
    EXPECT_EQ(r.infotable->w, 800);
    // The table runs from y = 110 down to v - 11, which makes its height (v - 11) - 110 = v - 121.
    EXPECT_EQ(r.infotable->h, v - 121);
    // The mode buttons, the current one chosen, and the update button.
    EXPECT_EQ(g.face(155, 90, 200), buttonfacepicture(ButtonStyle::chosen));
    for (int right : {50, 100, 150})
        EXPECT_EQ(g.face(right - 45, 90, right), buttonfacepicture(ButtonStyle::normal)) << right;
    EXPECT_EQ(g.face(50, v - 4, 230), buttonfacepicture(ButtonStyle::normal));
    // The grip at the separator's right end.
    const int w = r.framew;
    EXPECT_EQ(pixel(w - 16, v + 8), grpixel(0xA0A0A0u));
    EXPECT_EQ(pixel(w - 15, v + 8), grpixel(0xC0C0C0u));
    EXPECT_EQ(pixel(w - 14, v + 6), grpixel(0xE0E0E0u));
    for (int y : {v + 3, v + 7, v + 11})
        EXPECT_EQ(pixel(w - 8, y), grpixel(0xB0B0B0u)) << y;
    // In mode 2 no mode button is current.
    r.SetDispMode(PageView::Votes, 0);
    // Without this the chosen face painted in the Info mode would still be on record for the
    // button ending at 200.
    g.pictures.clear();
    r.DisplayHeat0(-1, -1);
    for (int right : {50, 100, 150, 200})
        EXPECT_EQ(g.face(right - 45, 90, right), buttonfacepicture(ButtonStyle::normal)) << right;
}

// --- filter view ---

TEST_F(Views, FilterViewCaptionsAndReasons)
{
    openstandard();
    Display3& m = master();
    m.SetDispMode(PageView::Curves, 0);
    // A null caption means the case does not check it. The absolute change is maximum minus
    // minimum: 10 - 0 = 10 in the first row and 2 - (-4) = 6 in the second. A minimum of 0 leaves
    // nothing to divide by, so the fold change reads Inf.
    struct Case {
        std::vector<float> raw;
        int reason;
        const char* before;
        const char* shown;
    } cases[] = {
        {{0, 5, 10, 2, 3, 4, 5, 6, 7, 8, 9, 1}, 0, "Before Filter: Fold Change = Inf Absolute Change = 10.000", nullptr},
        {{-4, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, "Before Filter: Fold Change = 2.0 Absolute Change = 6.000",
         "Failed to pass threshold"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 2, nullptr, "Failed to pass Fold Change"},
        {{1, NA, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 3, nullptr, "Failed : Missing value(s)"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 4, nullptr, "Failed to pass Absolute Change"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 5, nullptr, "Failed: can't log nonpositive values"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 9, nullptr, "Failed (reason 9)"},
    };
    for (const Case& c : cases) {
        setraw(3, c.raw);
        // The reason is set by hand instead of running the filter, so the values need not deserve
        // it: the row 1 to 12 serves reasons 2, 4, 5 and 9 alike. Reason 9 has no text of its own
        // and falls back to its number.
        objdata[3]->filterreason = uint8_t(c.reason);
        m.SetGeneSelection(3, 0);
        ViewRecorder rec;
        m.DisplayFilter(0);
        // Flushed before the recorder is read, so that drawing the window still holds back is
        // counted too.
        g.win(0).FlushBuffer();
        if (c.before) {
            EXPECT_TRUE(rec.drawn(c.before)) << c.before;
        }
        if (c.shown) {
            EXPECT_TRUE(rec.drawn(c.shown)) << c.reason;
        }
        // This line accompanies every nonzero reason, the unknown 9 included, and must be absent
        // for reason 0.
        EXPECT_EQ(rec.drawn("Data invalid after filtering"), c.reason != 0) << c.reason;
        EXPECT_EQ(rec.drawn("G3"), true);
    }
}

TEST_F(Views, FilterViewShadesWhatTheThresholdsCut)
{
    openstandard();
    Display3& m = master();
    m.SetDispMode(PageView::Curves, 0);
    m.SetSelection(2);  // classes 0 and 1 unselected: band colour 0xE0E0E0
    const int t = m.vframepos0, v = m.vframepos1, mid = (t + v - 39) / 2;
    const int x = int(m.samplepos[1]) + 2;
    const uint16_t band = grpixel(0xE0E0E0u);
    const uint16_t shaded = blend16(band, grpixel(0x0000FFu), 1);
    // Both thresholds are globals shared with the other tests, so they are set back by hand at the
    // end. The checks between are EXPECTs, which carry on after a failure; an ASSERT would return
    // early and leave these values behind.
    valceiling = 10.0f, valfloor = -10.0f;
    // Above the ceiling all through: the whole upper band.
    setraw(0, std::vector<float>(12, 20.0f));
    // One different value keeps the gene from being constant. Its values now span 20 to 30, so the
    // ceiling of 10 lies below the whole range and the upper band is shaded from top to middle.
    objdata[0]->origdata[5] = 30.0f;
    m.SetGeneSelection(0, 0);
    m.DisplayFilter(0);
    // One point near the top of the band and one just above its middle: both must be shaded to
    // show that the shading covers the full height.
    EXPECT_EQ(pixel(x, t + 31), shaded);
    EXPECT_EQ(pixel(x, mid - 4), shaded);
    // Inside the thresholds: nothing shaded.
    setraw(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3});
    m.DisplayFilter(0);
    EXPECT_EQ(pixel(x, t + 31), band);
    valceiling = 16000.0f, valfloor = 20.0f;
}

TEST_F(Views, FilterProfileMarksLonePointsAndLiesFlatWhenConstant)
{
    openstandard();
    Display3& m = master();
    // The gaps leave each kind of piece once: a lone first value, a lone value inside, two pairs
    // of neighbours and a lone last value.
    const float v[12] = {1, NA, 3, NA, NA, 4, 5, NA, 2, 2, NA, 6};
    ViewRecorder rec;
    m.DrawOneProfileFilter(v, 1, 6, 200, 300, 0x7F00, 0);
    g.win(0).FlushBuffer();
    const int half = 6;
    auto xof = [&](int j) { return int(m.samplepos[j]) + half; };
    std::vector<std::array<int, 4>> got;
    for (const auto& l : rec.lines) {
        EXPECT_EQ(l.width, 3);
        got.push_back({l.x1, l.y1, l.x2, l.y2});
    }
    // The range 1 to 6 is spread over y = 300 up to 200, which is 100 / 5 = 20 pixels a unit. So 1
    // lies at 300, 3 at 260 and 6 at 200. The cast to int truncates, as pixel positions must match
    // exactly.
    auto y = [](float value) { return int(300.0f - 20.0f * (value - 1.0f)); };
    // Lines are compared in drawing order, left to right. A lone point becomes a dash from 2
    // pixels left to 2 pixels right of its centre, while neighbours are joined centre to centre.
    const std::vector<std::array<int, 4>> want = {
        {xof(2) - 2, y(3), xof(2) + 2, y(3)},  // 3 between two missing values
        {xof(5), y(4), xof(6), y(5)},
        {xof(8), y(2), xof(9), y(2)},
        {xof(11) - 2, y(6), xof(11) + 2, y(6)},  // the last column after a missing one
    };
    EXPECT_EQ(got, want) << "column 0 alone is never marked";

    // A constant gene lies in the middle of its band.
    rec.lines.clear();
    // Minimum and maximum are both 4, so there is no range to scale by. The expected height is the
    // middle of 200 and 300, and the 12 points give 11 segments.
    const float flat[12] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    m.DrawOneProfileFilter(flat, 4, 4, 200, 300, 0x7F00, 1);
    g.win(0).FlushBuffer();
    ASSERT_EQ(rec.lines.size(), 11u);
    for (const auto& l : rec.lines)
        EXPECT_TRUE(l.y1 == 250 && l.y2 == 250);
}

TEST_F(Views, CorrectMayBeUsedSampleRejectsWithAWarning)
{
    openstandard();
    // Index 4 is the fifth sample, which the log names S5 because sample names count from 1.
    maybeused[4] = 0;
    g.logged.clear();
    master().CorrectMayBeUsedSample();
    EXPECT_EQ(master().ispersonvisible[4], 0);
    ASSERT_EQ(g.logged.size(), 1u);
    EXPECT_EQ(g.logged[0].first, levelattribute(loglevel::warning));
    EXPECT_EQ(g.logged[0].second, "Rejecting C1|S5 -> No variance toward genes\n");
}

// --- export ---

std::string exportpath;
// Stands in for the question to the user: it fills in the path and returns 1, as if a name had
// been chosen.
char answerpath(std::string& path, const char*)
{
    path = exportpath;
    return 1;
}

TEST_F(Views, ExportWritesTheUsedColumnsOfTheKeptGenes)
{
    open({{2.5f, 3.0f, NA, 1.0f, 1.0f, 1.0f}, {1, 2, 3, 4, 5, 6}, {-0.000001f, 0.123456f, 7, 8, 9, 10}},
         {0, 0, 0, 1, 1, 1});
    Display3& m = master();
    // The names are heap strings owned by the page's tables, so each is freed and replaced by a
    // strdup copy; a literal would break when the tables are freed.
    free(attribname[0]);
    attribname[0] = strdup("a|b");
    free(attribname[1]);
    attribname[1] = strdup("a");
    free(m.classname[0]);
    m.classname[0] = strdup("C");
    // Three filters act together. Class 1 loses samples 3 to 5, the hidden sample 2 drops out of
    // class 0, and the nonzero reason drops gene 1. Samples 0 and 1 of genes 0 and 2 are left.
    m.ispersonvisible[2] = 0;  // hidden sample
    m.isused[1] = 0;           // unused class
    objdata[1]->filterreason = 4;
    exportpath = std::string(getenv("HOME")) + "/export.csv";
    setfname2writefunc(&answerpath);
    m.GenerateData4Clustering();
    std::ifstream in(exportpath);
    std::stringstream text;
    text << in.rdbuf();
    // A heading is the class name, a bar and the part of the sample name after its own bar: "a|b"
    // gives "C|b", while "a" has no bar and is used whole. Numbers are rounded to five decimals
    // without trailing zeros, so 0.123456 becomes 0.12346 and -0.000001 becomes 0 without a minus
    // sign.
    EXPECT_EQ(text.str(), "Orf,Description,\"C|b\",\"C|a\"\n"
                          "\"G0\",\"\",2.5,3\n"
                          "\"G2\",\"\",0,0.12346\n");

    // A folder that does not exist: the message, nothing written.
    exportpath = std::string(getenv("HOME")) + "/missing/export.csv";
    m.GenerateData4Clustering();
    EXPECT_EQ(g.messages.back(), "Can't open " + exportpath + " for writing.");
    EXPECT_FALSE(std::ifstream(exportpath).good());
    // A missing value is an empty cell.
    objdata[0]->cmcolumndata[1] = NA;
    std::string body;
    // Builds the text in a string, so the cell can be checked without asking for a path or reading
    // a file.
    EXPECT_EQ(m.Data4ClusteringText(body), 2u);
    EXPECT_NE(body.find("\"G0\",\"\",2.5,\n"), std::string::npos);
}

// --- profile curves ---

class Curves : public Views {
protected:
    // A result page whose group 0 holds rows of genes 0 to n - 1 in one
    // sub-group, shown in curves.
    Display3& curves(int rows)
    {
        // There are at least 12 genes however few rows are marked, and as many genes as rows once
        // more are asked for, since row i marks gene i.
        std::vector<std::vector<float>> data(size_t(std::max(rows, 12)), std::vector<float>(12, 0.0f));
        // The values are sevenths shifted down by 0.4, so each curve has both signs and stays
        // between -0.4 and about 0.457. Gene 1, sample 2 gives (3 + 10) % 7 = 6, hence 6/7 - 0.4 =
        // 0.457.
        for (size_t gi = 0; gi < data.size(); ++gi)
            for (int s = 0; s < 12; ++s)
                data[gi][size_t(s)] = float((gi * 3 + size_t(s) * 5) % 7) / 7.0f - 0.4f;
        open(data, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2});
        // The old array is released with its old count, so this must come before nbrmarkers
        // changes.
        freemarkers(markers, nbrmarkers);
        nbrmarkers = uint32_t(rows);
        markers = new markertype[nbrmarkers];
        for (int i = 0; i < rows; ++i) {
            markers[i].thegene = uint32_t(i);
            markers[i].classes[0] = 0;
            // Falls by 0.01 a row, so a sort by descending signoise would leave row i on gene i.
            markers[i].signoise = 10.0 - 0.01 * i;
        }
        // Asked for only after the markers are in place, since the page takes its rows from them.
        Display3& r = result();
        maincontrol->ChangeTab(1);
        r.SetDispMode(PageView::Curves, 0);
        return r;
    }
};

TEST_F(Curves, ScalesOfFullAndNormal)
{
    Display3& r = curves(2);
    const int top = r.CurvesTop(), bottom = r.CurvesBottom(), mid = bottom - (bottom - top) / 2;
    r.clagrpmax[0] = 2.0f;
    r.marksabsmax = 4.0f;
    for (int s = 0; s < 12; ++s)
        r.marksdata[0][s] = 1.0f;
    // Mode 0 scales by the group's maximum and mode 1 by that of all marks. The value 1 is 1/2 of
    // the group's 2 and 1/4 of the overall 4. Half the plot height H is available above the mid
    // line, so the curve rises H/4 or H/8, that is 1 or 0.5 quarters.
    struct Case {
        int mode;
        float quarters;  // of (bottom - top) above the mid line
    } cases[] = {{0, 1.0f}, {1, 0.5f}};
    for (const Case& c : cases) {
        // Set before CurvesScale is called, because the scale depends on the mode.
        r.curvemode = int8_t(c.mode);
        ViewRecorder rec;
        r.DrawOneProfile(0, r.CurvesScale(), top, bottom, 0x7F0000, 0, 0, 0);
        g.win(0).FlushBuffer();
        ASSERT_FALSE(rec.lines.empty());
        EXPECT_EQ(rec.lines[0].y1, int(float(mid) - c.quarters * float(bottom - top) / 4.0f)) << c.mode;
    }
    // A group of zeros takes a scale of 1, not an endless one.
    for (int m = 0; m < 2; ++m)
        for (int s = 0; s < 12; ++s)
            r.marksdata[m][s] = 0.0f;
    // Works out both maxima afresh from marksdata, replacing the 2 and 4 set by hand above.
    r.CalcClassGrpMax();
    EXPECT_EQ(r.clagrpmax[0], 1.0f);
    EXPECT_EQ(r.marksabsmax, 1.0f);
}

TEST_F(Curves, LargeSubGroupsDrawPlainLines)
{
    // The two sizes sit on either side of the limit: 21 rows are still anti-aliased, 22 are not.
    // Plain lines do not pass through AntiLine, so the recorder sees no line of width 1 for them.
    for (const auto& [rows, anti] : {std::pair{22, false}, std::pair{21, true}}) {
        Display3& r = curves(rows);
        // No gene is selected, so no curve is singled out for the wider pen.
        inst.selectedgene = -1;
        ViewRecorder rec;
        r.DisplayCurves(0);
        g.win(0).FlushBuffer();
        size_t thin = 0;
        for (const auto& l : rec.lines)
            thin += l.width == 1;
        EXPECT_EQ(thin > 0, anti) << rows;
        // Each pass of curves() opens a new page, so the old one is deleted here. The pointer is
        // cleared so that nothing later uses or deletes it again.
        delete maincontrol;
        maincontrol = nullptr;
    }
}

TEST_F(Curves, AShallowPlotShowsOnlyItsAxesAndLabels)
{
    Display3& r = curves(3);
    inst.selectedgene = -1;
    // 21 pixels draw the profiles; 20 draw the axes and labels only.
    for (const auto& [height, profiles] : {std::pair{21, true}, std::pair{20, false}}) {
        // The plot ends 130 pixels above vframepos1, so this choice gives exactly the wanted
        // height. The ASSERT after it guards the sum should the layout change.
        r.vframepos1 = r.CurvesTop() + 130 + height;
        ASSERT_EQ(r.CurvesBottom() - r.CurvesTop(), height);
        ViewRecorder rec;
        r.DisplayCurves(0);
        g.win(0).FlushBuffer();
        EXPECT_EQ(!rec.lines.empty(), profiles) << height;
        EXPECT_TRUE(rec.drawn("0.0")) << height;
    }
}

TEST_F(Curves, TheSelectedGeneIsDrawnOnceOnItsLaterRow)
{
    Display3& r = curves(3);
    // Rows 0 and 2 both mark gene 1.
    r.marks[0].thegene = 1;
    r.marks[2].thegene = 1;
    // Different values in the two rows let the height of the drawn curve tell which row was used.
    for (int s = 0; s < 12; ++s)
        r.marksdata[0][s] = 0.1f, r.marksdata[2][s] = -0.2f;
    inst.selectedgene = 1;
    ViewRecorder rec;
    r.DisplayCurves(0);
    g.win(0).FlushBuffer();
    const GrColor yellow = grcolor(0xFFFF00);
    std::vector<int> ys;
    for (const auto& l : rec.lines)
        if (l.pen == yellow) {
            EXPECT_EQ(l.width, 3);
            ys.push_back(l.y1);
        }
    // One row of 12 points gives 11 segments; 22 would mean that both rows of the gene were drawn.
    ASSERT_EQ(ys.size(), 11u) << "one row of 12 points";
    const int top = r.CurvesTop(), bottom = r.CurvesBottom(), mid = bottom - (bottom - top) / 2;
    // A value lies at mid + value * scale. The scale is negative because y grows downwards, so
    // -0.2 lands below the mid line and row 0's 0.1 would land above it.
    EXPECT_EQ(ys[0], int(float(mid) - 0.2f * r.CurvesScale())) << "the later row's values";
}

TEST_F(Curves, EachGroupsCurvesTakeItsClasssColour)
{
    // Rows 0 and 4 (every fourth row takes the colour unshaded) open the groups of classes 1 and 2.
    open({{1, 2, 3, 4, 5, 6}, {2, 3, 4, 5, 6, 7}, {3, 1, 4, 1, 5, 9}, {2, 7, 1, 8, 2, 8}, {1, 4, 1, 4, 2, 1}},
         {0, 0, 1, 1, 2, 2});
    setmarkers({{0, {1, -1, -1, -1}, false},
                {1, {1, 2, -1, -1}, false},
                {2, {1, 0, -1, -1}, false},
                {3, {1, 0, -1, -1}, false},
                {4, {2, -1, -1, -1}, false}});
    Display3& r = result();
    maincontrol->ChangeTab(1);
    r.SetDispMode(PageView::Curves, 0);
    inst.selectedgene = -1;
    // Group and class numbers differ here: no gene has class 0 as its first class, so group 0
    // holds class 1 and group 1 holds class 2. A colour taken from the group number would fail.
    for (int group = 0; group < r.nbrclassifs; ++group) {
        r.curshownclagrp = group, r.curshownsubgroup = -1;
        const int cls = r.marks[r.clagrp[group].first].classes[0];
        ViewRecorder rec;
        r.DisplayCurves(0);
        g.win(0).FlushBuffer();
        // Only the unshaded rows match the palette colour exactly, so the test asks for at least
        // one such line and not for all of them.
        size_t own = 0;
        for (const auto& l : rec.lines)
            own += l.pen == grcolor(bgipalette[unsigned(cls) % 15]);
        EXPECT_GT(own, 0u) << "class " << cls << ": its first row in the class's colour";
    }
}

TEST_F(Curves, PagingThroughGroupsAndSubGroups)
{
    open({{1, 2, 3, 4, 5, 6}, {2, 3, 4, 5, 6, 7}, {3, 4, 5, 6, 7, 8}, {1, 0, 1, 0, 1, 0}}, {0, 0, 1, 1, 2, 2});
    // The second class splits group 0: none, 1 and 2 make three sub-groups. The last marker has
    // class 1 first and forms group 1.
    setmarkers({{0, {0, -1, -1, -1}, false},
                {1, {0, 1, -1, -1}, false},
                {2, {0, 2, -1, -1}, false},
                {3, {1, -1, -1, -1}, false}});
    Display3& r = result();
    maincontrol->ChangeTab(1);
    r.SetDispMode(PageView::Curves, 0);
    ASSERT_EQ(r.nbrclassifs, 2);
    ASSERT_EQ(r.clagrp[0].nbrsubgroups, 3);
    const int y = r.vframepos1 - 110;
    // Takes a button's right edge and presses 10 pixels inside it.
    auto press = [&](int right) { r.ProcessMouseDown(right - 10, y); };
    // The value -1 stands for all sub-groups and is one stop in the cycle: left from -1 wraps to
    // 2, right from 2 returns to -1, and right again gives 0.
    press(370);  // left on "All": the last
    EXPECT_EQ(r.curshownsubgroup, 2);
    press(494);  // right on the last: "All"
    EXPECT_EQ(r.curshownsubgroup, -1);
    press(494);
    EXPECT_EQ(r.curshownsubgroup, 0);
    // Changing the group resets the sub-group to -1, as the index of one group need not exist in
    // another. With two groups both arrows wrap: right goes 0, 1, 0 and then left goes from 0 to
    // 1.
    press(274);  // another group: all its sub-groups
    EXPECT_EQ(r.curshownclagrp, 1);
    EXPECT_EQ(r.curshownsubgroup, -1);
    press(274);
    EXPECT_EQ(r.curshownclagrp, 0);
    press(150);
    EXPECT_EQ(r.curshownclagrp, 1);
    press(99);
    EXPECT_EQ(r.curvemode, 1);
    press(49);
    EXPECT_EQ(r.curvemode, 0);
    // Selecting a marker in the table shows its group.
    r.curshownclagrp = 0;
    r.SetGeneSelection(3, 1);
    EXPECT_EQ(r.curshownclagrp, 1);
}

TEST_F(Curves, ValidationStrip)
{
    Display3& r = curves(2);
    for (int s = 0; s < 12; ++s) {
        r.validationval[s] = 0.5;
        // All samples but 3 are tagged. Samples 2 and 3 have bars of equal height, so only the tag
        // can account for their different colours.
        r.validationtag[s] = s != 3;
    }
    r.maxvalidation = 0.9f;
    ViewRecorder rec;
    r.DisplayCurves2(0);
    const int v = r.vframepos1;
    for (const auto& [s, fill, frame] : {std::tuple{2, 0x00B000u, 0x007F00u}, std::tuple{3, 0x0000FFu, 0x00007Fu}}) {
        const int x = int(r.samplepos[s]) + 5;
        EXPECT_EQ(pixel(x, v - 20), grpixel(fill)) << s;
        EXPECT_EQ(pixel(x, v - 50), grpixel(frame)) << s << ": 80 x 0.5 high";
        EXPECT_NE(pixel(x, v - 52), grpixel(fill)) << s;
    }
    EXPECT_TRUE(rec.drawn("Max 90.00 %"));
}

TEST_F(Curves, PressesPickACurveOrAColumn)
{
    Display3& r = curves(2);
    // Two level curves far apart on either side of the mid line, so a press near the middle meets
    // neither and goes to the column.
    for (int s = 0; s < 12; ++s)
        r.marksdata[0][s] = 0.5f, r.marksdata[1][s] = -0.5f;
    free(objdata[1]->description);
    objdata[1]->description = strdup("second");
    r.validationval[7] = 0.25;
    inst.selectedgene = -1;
    const int top = r.CurvesTop(), bottom = r.CurvesBottom(), mid = bottom - (bottom - top) / 2;
    const int x = int(r.samplepos[7]);
    // The scale is negative, so -0.5 times it points below the mid line, where the curve of gene 1
    // runs.
    const char* hint = r.ProcessMouseDown(x, int(float(mid) - 0.5f * r.CurvesScale()));
    ASSERT_NE(hint, nullptr);
    EXPECT_STREQ(hint, "G1\nsecond");
    EXPECT_EQ(inst.selectedgene, 1);
    hint = r.ProcessMouseDown(x + 1, mid + 2);  // inside column 7, not on its edge
    ASSERT_NE(hint, nullptr);
    // Column 7 is shown as sample 8, counted from 1, and its validation value 0.25 as 25.00%.
    // Choosing a column also clears the selected gene, as the last check shows.
    EXPECT_STREQ(hint, "Sample (8) S8\n  Confidence 25.00%");
    EXPECT_EQ(maincontrol->selectedcol, 7);
    EXPECT_EQ(inst.selectedgene, -1);
}

TEST_F(Views, RunsNeedGenesAndTwoClasses)
{
    openstandard();
    Display3& m = master();
    // Ten valid genes are the least that will do, and linked classes count as one. In the fourth
    // case the two used classes are linked, which leaves one. In the last, class 2 makes a second
    // one for computing, but the training classes 0 and 1 are still a single class.
    struct Case {
        int validgenes;
        std::vector<int> used, links, train;
        bool compute, trainok;
    } cases[] = {
        {9, {1, 1, 1}, {0, 0, 0}, {1, 1, 0}, false, false},
        {10, {1, 1, 1}, {0, 0, 0}, {1, 1, 0}, true, true},
        {10, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, false, false},
        {10, {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, false, false},
        {10, {1, 1, 1}, {1, 1, 0}, {1, 1, 0}, true, false},
    };
    for (const Case& c : cases) {
        m.validgenes = c.validgenes;
        for (int k = 0; k < 3; ++k) {
            m.isused[k] = int8_t(c.used[size_t(k)]);
            m.islinked[k] = c.links[size_t(k)];
            m.curstate[k] = int8_t(c.train[size_t(k)]);
        }
        m.UpdateCanTrainCanCompute(0);
        EXPECT_EQ(m.cancompute != 0, c.compute) << c.validgenes;
        EXPECT_EQ(m.cantrain != 0, c.trainok) << c.validgenes;
    }
}

// --- reorder ---

TEST_F(Views, ApplyReorderRewritesTheDataSetInTheNewOrder)
{
    open({{1, 2, 3, 4, 5, 6}, {10, 20, 30, 40, 50, 60}}, {0, 0, 1, 1, 2, 2});
    for (uint32_t gi = 0; gi < 2; ++gi) {
        genexptype* x = objdata[gi];
        x->origdata = static_cast<float*>(malloc(sizeof(float) * 6));
        x->count = static_cast<uint32_t*>(malloc(sizeof(uint32_t) * 6));
        // Each array gets its own recognisable content: raw values are the working values plus
        // 100, and each count is its sample's old index. A row left out of the reordering, or
        // mixed up with another, shows at once.
        for (int s = 0; s < 6; ++s)
            x->origdata[s] = x->cmcolumndata[s] + 100, x->count[s] = uint32_t(s);
        x->data = x->origdata;  // the gene store shares the rows
    }
    // Shared rows are freed once, as the gene store's are.
    struct Unshare {
        // Runs when the test body is left, also through a failed ASSERT, and so before the fixture
        // cleans up. Otherwise data and origdata would both lead to a free of the same block.
        ~Unshare()
        {
            for (uint32_t gi = 0; gi < 2; ++gi)
                objdata[gi]->data = nullptr;
        }
    } unshare;
    inst.applydatafilter();
    Display3& m = master();
    m.CorrectMayBeUsedSample();
    // Every sample usable but the fourth, whatever the filter left.
    std::fill(maybeused, maybeused + 6, uint8_t(1));
    maybeused[3] = 0;
    // Each flag gets a different pattern over the classes, so the checks can tell whether every
    // one of them moved along with its class.
    m.islinked[0] = m.islinked[2] = 1;
    m.curstate[1] = 1;
    m.isused[2] = 0;
    m.reordermode = 1;
    // Classes C0 C1 C2 become C2 C0 C1; C1's two samples change places.
    m.classorder[0] = 2, m.classorder[1] = 0, m.classorder[2] = 1;
    m.sampleorder[2] = 3, m.sampleorder[3] = 2;
    m.SetCanApplyReorder();
    ASSERT_TRUE(m.canapplyreorder);
    // Copies, because ApplyReorder rewrites the rows themselves.
    const std::vector<float> raw0(objdata[0]->origdata, objdata[0]->origdata + 6);
    const std::vector<float> work0(objdata[0]->cmcolumndata, objdata[0]->cmcolumndata + 6);
    m.ApplyReorder();
    m.SetCanApplyReorder();
    // Old sample for each new column: C2's 4 and 5, then C0's 0 and 1, then C1's pair swapped to 3
    // and 2. The unusable sample 3 thus arrives at column 4.
    const int list[6] = {4, 5, 0, 1, 3, 2};
    for (int q = 0; q < 6; ++q) {
        EXPECT_EQ(objdata[0]->origdata[q], raw0[size_t(list[q])]) << q;
        EXPECT_EQ(objdata[0]->cmcolumndata[q], work0[size_t(list[q])]) << q;
        EXPECT_EQ(objdata[1]->count[q], uint32_t(list[q])) << q;
        EXPECT_EQ(std::string(attribname[q]), "C" + std::to_string(q < 2 ? 2 : q < 4 ? 0 : 1) + "|S" +
                                                  std::to_string(list[q] + 1));
        EXPECT_STREQ(m.tabattribname[q], ("S" + std::to_string(list[q] + 1)).c_str());
        EXPECT_EQ(maybeused[q], list[q] == 3 ? 0 : 1) << q;
        // workvals is indexed by sample and then gene, the other way round from cmcolumndata, and
        // has to follow the new order as well.
        EXPECT_EQ(instcmdta->workvals[q][0], work0[size_t(list[q])]) << q;
    }
    // All classes have two samples, so the boundaries stay the same although the classes behind
    // them changed.
    EXPECT_EQ(std::vector<int>(m.begclass, m.begclass + 4), (std::vector<int>{0, 2, 4, 6}));
    EXPECT_STREQ(m.classname[0], "C2");
    EXPECT_STREQ(m.classname[1], "C0");
    EXPECT_EQ(std::vector<int>(m.isused, m.isused + 3), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(std::vector<int>(m.curstate, m.curstate + 3), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(std::vector<int>(m.islinked, m.islinked + 3), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(std::vector<uint32_t>(att2class, att2class + 6), (std::vector<uint32_t>{0, 0, 1, 1, 2, 2}))
        << "the class tables are read again in the new order";
    EXPECT_STREQ(theclasses[0].name, "C2");
    EXPECT_FALSE(m.canapplyreorder) << "both orders are identity again";
}

TEST_F(Views, ReorderViewMarksMovedClassesAndNamesWideBoxes)
{
    // The classes have 2, 3 and 2 samples at 12 pixels each, so only the box of C1 reaches 36
    // pixels and has room for its name.
    open({std::vector<float>(7, 1.0f)}, {0, 0, 1, 1, 1, 2, 2});
    Display3& m = master();
    m.reordermode = 1;
    m.SetSelection(1);
    m.reordertable->SetSimpleSelection(0);
    ASSERT_EQ(m.SwapExperiment(0), 1);  // down
    m.SetCanApplyReorder();
    {
        ViewRecorder rec;
        m.DisplayReorder(0, -1, -1);
        EXPECT_TRUE(rec.drawn("R"));
        EXPECT_TRUE(rec.drawn("C1")) << "36 pixels: named";
        EXPECT_FALSE(rec.drawn("C0")) << "24 pixels: no name";
    }
    // Works without selecting again because the selection moved along with the sample; from the
    // top row an upward move would not be possible.
    ASSERT_EQ(m.SwapExperiment(1), 1);  // and up again
    m.SetCanApplyReorder();
    EXPECT_FALSE(m.canapplyreorder);
    ViewRecorder rec;
    m.DisplayReorder(0, -1, -1);
    EXPECT_FALSE(rec.drawn("R"));

    // Without a selected row nothing moves.
    m.reordertable->selected = -1;
    g.logged.clear();
    EXPECT_EQ(m.SwapExperiment(1), 0);
    ASSERT_EQ(g.logged.size(), 1u);
    EXPECT_EQ(g.logged[0], (std::pair<uint32_t, std::string>{levelattribute(loglevel::error), "Internal Error : Exp. Reordering\n"}));
}

TEST_F(Views, DraggingAClassRightOfTheLastPutsItLast)
{
    open({std::vector<float>(6, 1.0f)}, {0, 0, 1, 1, 2, 2});
    Display3& m = master();
    m.reordermode = 1;
    const int y = m.vframepos1 - 42;
    // The middle of the box of class 0, which reaches from sample 0 to the start of class 1 at
    // sample 2.
    const int x = int((m.samplepos[0] + m.samplepos[2]) / 2);
    ASSERT_EQ(m.ProcessMouseOkDrag(x, y), 1);
    EXPECT_EQ(m.reordergrab, 0);
    // Entry 6 of samplepos is the right end of the six columns, so 20 pixels more is beyond the
    // last class. Slot 3 equals the number of classes and means after all of them.
    m.ProcessMouseDrag(x, y, int(m.samplepos[6]) + 20, y);
    EXPECT_EQ(m.reorderslot, 3);
    m.ProcessMouseDrop(x, y, int(m.samplepos[6]) + 20, y);
    EXPECT_EQ(std::vector<int>(m.classorder, m.classorder + 3), (std::vector<int>{1, 2, 0}));
    EXPECT_TRUE(m.canapplyreorder);
    // Over the class right after it (the dragged class leaves the row, so
    // C1 starts at the row's left): nothing changes.
    m.InitReorder();
    ASSERT_EQ(m.ProcessMouseOkDrag(x, y), 1);
    m.ProcessMouseDrag(x, y, int(m.samplepos[1]), y);
    // Slots are counted with the dragged class still in the row: slot 1 is the gap between class 0
    // and class 1, so dropping class 0 there leaves it where it was.
    EXPECT_EQ(m.reorderslot, 1);
    m.ProcessMouseDrop(x, y, int(m.samplepos[1]), y);
    EXPECT_EQ(std::vector<int>(m.classorder, m.classorder + 3), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(m.canapplyreorder);
}

} // namespace
