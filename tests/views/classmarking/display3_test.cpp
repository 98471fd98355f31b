// The pages of the class-marking window: geometry, the intake of classes
// and of a run, the cell colours and pixels, the header's prompts, wheel and
// busy refusals, closing tabs and the colouring scheme, presses on the band
// and the body, and the class-group operations.
#include "pagefixture.h"

namespace {

TEST_F(Page, GeometryOfTheHeaderAndColumns)
{
    openstandard();
    EXPECT_EQ(master().headh, 37);
    EXPECT_EQ(master().vframepos0, 129);
    Display3& r = page(1);
    EXPECT_EQ(r.headh, 31);
    EXPECT_EQ(r.vframepos0, 123);
    // The state is set directly, without a press, so SetHeadH() has to be called to take it in.
    // The row of assigned classes adds 8 pixels, and the frame follows at 92 below the header
    // height: 31 gives 123 and 39 gives 131.
    r.showassignedcb->state = 1;
    r.SetHeadH();
    EXPECT_EQ(r.headh, 39);
    EXPECT_EQ(r.vframepos0, 131);
    r.showassignedcb->state = 0;
    r.SetHeadH();
    // The frame height is changed directly too; CheckFrame() then works out the lower edge of the
    // body again.
    r.frameh = 400;
    r.CheckFrame();
    EXPECT_EQ(r.vframepos1, 258) << "the frame's bottom wins";

    // Columns start at 16 and are 12 wide, so sample 4 begins at 64.
    for (int s = 0; s < 12; ++s)
        EXPECT_EQ(master().samplepos[s], 16.0f + 12.0f * float(s));
    master().isused[1] = 0;
    master().showunusedcb->state = 0;
    master().CalcPosition();
    // With unused classes not shown, class 1 takes no width. Shown again, it gets its four samples
    // at 12 pixels each, 48. The positions are valid after CalcPosition() and not before.
    EXPECT_EQ(master().classpos[2] - master().classpos[1], 0.0f) << "an unused class collapses";
    master().showunusedcb->state = 1;
    master().CalcPosition();
    EXPECT_EQ(master().classpos[2] - master().classpos[1], 48.0f);
}

TEST_F(Page, ExtractClassInfoTakesRunsAndNames)
{
    // The data are loaded without a window, because names, use flags and row values must be in
    // place before the control is built below.
    load({{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}}, {0, 0, 1, 2, 2});
    free(attribname[4]);
    // A name without a bar is taken whole, where the others lose their class part.
    attribname[4] = strdup("plain");
    free(theclasses[2].name);
    theclasses[2].name = strdup("A");
    memset(maybeused, 1, 5);
    maybeused[1] = 0;
    for (uint32_t o = 0; o < genes; ++o) {
        objdata[o]->cmrowdata = static_cast<float*>(malloc(sizeof(float) * 5));
        memcpy(objdata[o]->cmrowdata, objdata[o]->cmcolumndata, sizeof(float) * 5);
    }
    // A gene the filter rejected and a sample without variance hold no values.
    objdata[1]->filterreason = 2;
    // Sample 1 is hidden, so 40 would show up as the maximum if hidden samples were counted; the
    // expected range stays 1 to 5.
    objdata[0]->cmrowdata[1] = 40.0f;
    inst.setobjcount(genes);
    maincontrol = new BHMainControl(0, 10, 0, 0, 800, 600, &inst, nullptr);
    // A class is a run of equal neighbouring values. The 7 after the 8 starts a third class even
    // though it equals the first, giving the bounds 0, 2, 3, 5.
    const uint32_t classes[5] = {7, 7, 8, 7, 7};  // A, B, A: three classes
    master().ExtractClassInfo(classes);
    EXPECT_EQ(master().nbrclass, 3);
    EXPECT_EQ(std::vector<int>(master().begclass, master().begclass + 4), (std::vector<int>{0, 2, 3, 5}));
    EXPECT_STREQ(master().classname[0], "C0");
    EXPECT_STREQ(master().classname[2], "A");
    EXPECT_STREQ(master().tabattribname[0], "S1");
    EXPECT_STREQ(master().tabattribname[4], "plain");
    EXPECT_EQ(maincontrol->grminval, 1.0f);
    EXPECT_EQ(maincontrol->grmaxval, 5.0f) << "neither the rejected gene nor the hidden sample counts";
    EXPECT_EQ(master().validgenes, 1);
}

TEST_F(Page, TooManyClassesLeaveTheLayout)
{
    // Each of the 200 samples is a class of its own, more than MAXPAGECLASSES. The intake must
    // give up before changing anything, so the single class from 0 to 200 remains.
    std::vector<uint32_t> classes(200);
    for (uint32_t s = 0; s < 200; ++s)
        classes[s] = s;
    load({std::vector<float>(200, 1.0f)}, std::vector<uint32_t>(200, 0));
    inst.setobjcount(genes);
    maincontrol = new BHMainControl(0, 10, 0, 0, 800, 600, &inst, nullptr);
    master().ExtractClassInfo(classes.data());
    EXPECT_EQ(master().nbrclass, 1);
    EXPECT_EQ(master().begclass[1], 200);
}

TEST_F(Page, PrepareDisplayStacksGroupsAndOwnsItsMarkers)
{
    openstandard();
    setmarkers({{0, {0, -1, -1, -1}, false},
                {1, {0, 2, -1, -1}, false},
                {2, {1, -1, -1, -1}, false},
                {3, {2, -1, -1, -1}, false}});
    Display3& r = result();
    // The source markers are released while the page lives on, so the checks that follow hold only
    // if the page has its own copy.
    freemarkers(markers, nbrmarkers);
    EXPECT_EQ(r.nbrclassifs, 3);
    // Class 0 has one marker for itself alone and one shared with class 2. These combinations form
    // two separate groups, and the same number is the largest over all classes.
    EXPECT_EQ(r.clagrp[0].nbrsubgroups, 2);
    EXPECT_EQ(r.maxnbrsubgroups, 2);
    EXPECT_EQ(r.nbrmarks, 4);
    EXPECT_EQ(r.marks[3].thegene, 3u);
    EXPECT_EQ(r.marksdata[2][5], objdata[2]->cmrowdata[5]);

    setmarkers({{0, {0, -1, -1, -1}, false}, {1, {0, -1, -1, -1}, false}, {2, {0, -1, -1, -1}, false}});
    Display3& one = result(2);
    EXPECT_EQ(one.SetViewHeight(), 100);
}

TEST_F(Page, ZeroMarkersGiveNoRowsAndAScaleOfOne)
{
    openstandard();
    // With no markers there is no largest value to scale by. The page logs this and uses 1, so
    // that painting can go on.
    setmarkers({});
    Display3& r = result();
    EXPECT_EQ(r.nbrclassifs, 0);
    EXPECT_EQ(r.marksabsmax, 1.0f);
    EXPECT_NE(g.log.find("*** Error : Can't find maximum for markers\n"), std::string::npos);
    r.PaintAll(0);  // draws nothing in the body, without fault
}

TEST_F(Page, CellColours)
{
    openstandard();
    // The colour scale is fixed here so that the expected palette entries do not depend on the
    // data.
    maxcolvalue = 3.0f;
    invmaxcolvalue = 7.0f / 3.0f;
    setmarkers({{0, {0, -1, -1, -1}, false}, {1, {0, -1, -1, -1}, true}});
    Display3& r = result();
    // Both marker rows are gene 0 and 1; set the values to test directly.
    struct Case {
        int marker;
        float v;
        bool hidden;
        uint32_t colour;
    } cases[] = {
        {0, 0.5f, false, genexpcolor[14]}, {0, 0.2f, false, genexpcolor[10]}, {1, 0.2f, false, genexpcolor[4]},
        {0, 0.0f, false, genexpcolor[7]},  {1, NA, false, NAcolor},           {0, 0.2f, true, genexpcolordown[10]},
    };
    // The row order of the two markers is not assumed: the row without the negative flag is looked
    // up, and the other one is 1 minus it.
    const int m0 = r.marks[0].negative ? 1 : 0;
    for (const Case& c : cases) {
        const int m = c.marker == 0 ? m0 : 1 - m0;
        r.marksdata[m][3] = c.v;
        r.ispersonvisible[3] = c.hidden ? 0 : 1;
        EXPECT_EQ(r.MarkerCellColour(m, 3), c.colour) << c.marker << " " << c.v;
    }
}

TEST_F(Page, ComputedResultPagePixelsAndLabels)
{
    openstandard();
    setmarkers({{0, {0, -1, -1, -1}, false}, {1, {1, -1, -1, -1}, false}});
    Display3& r = result();
    maincontrol->ChangeTab(1);
    TextPlaces rec;
    r.PaintAll(0);
    const uint32_t expect = r.MarkerCellColour(0, 0);
    // The first marker's cell for sample 0: 22 is the column start 16 plus 6, and 175 is the frame
    // top 123 plus 5, 26 and 16, then 5 into the cell.
    EXPECT_EQ(pixel(22, 175), grpixel(expect));
    EXPECT_TRUE(rec.drawn("1.00")) << "score label at heatsizey 12";

    // Score labels need rows of at least 10 pixels; one pixel less and they are left out.
    for (const auto& [size, labels] : {std::pair{10, true}, std::pair{9, false}}) {
        rec.texts.clear();
        r.heatsizey = size;
        r.DisplayHeat1(0);
        EXPECT_EQ(rec.drawn("1.00"), labels) << size;
    }
}

// The name column widens to the longest ID of the data: cut, "U22376_cds2_s_at"
// would read as another probe. The description moves right with it.
TEST_F(Page, HeatMapNamesAreNeverCut)
{
    openstandard();
    const char* longid = "AFFX-HUMGAPDH/M33197_5_at";
    free(objdata[0]->name);
    objdata[0]->name = kv_strdup(longid);
    free(objdata[0]->description);
    objdata[0]->description = kv_strdup("GAPDH");
    // The window measures the names of the data it opens on.
    delete maincontrol;
    maincontrol = new BHMainControl(0, 10, 0, 0, 800, 600, &inst, nullptr);
    master().ExtractClassInfo(att2class);
    Display3& m = master();
    m.heatsizey = 12;
    m.SetViewHeight();
    TextPlaces rec;
    m.DisplayHeat1(0);
    const TextPlaces::Record* name = nullptr;
    const TextPlaces::Record* description = nullptr;
    for (const auto& r : rec.texts) {
        if (r.text == longid)
            name = &r;
        if (r.text == "GAPDH")
            description = &r;
    }
    ASSERT_NE(name, nullptr);
    ASSERT_NE(description, nullptr);
    const int width = rec.StringWidth(longid, 1);
    ASSERT_GT(width, 80) << "longer than the preferred column";
    // The clip must reach the end of the text, otherwise the last characters would be cut although
    // the text itself was passed in full.
    EXPECT_GE(name->clip.x2, name->x + width);
    EXPECT_GE(description->x, name->x + width);
    // The scrolled width makes room for the wider column.
    EXPECT_GE(m.SetViewWidth(), int(float(nbrmeasures) * m.slidexvalue) + width + 160);
}

TEST_F(Page, LegendAndMasterButtons)
{
    openstandard();
    master().DisplayHeader();
    // Fifteen swatches 20 pixels apart, from x 180 to 460, with the missing-value colour set off
    // from them at 515.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(pixel(180 + 20 * i, 36), grpixel(genexpcolor[i])) << i;
    EXPECT_EQ(pixel(515, 36), grpixel(NAcolor));
    master().reordermode = 1;
    master().DisplayHeader();
    // The button styles are worked out while the header is drawn, so each change of mode needs a
    // DisplayHeader() before the style is read.
    EXPECT_EQ(master().filterbutton->style, ButtonStyle::disabled);
    master().reordermode = 0;
    master().dispmode = PageView::Curves;
    master().DisplayHeader();
    EXPECT_EQ(master().reorderbutton->style, ButtonStyle::disabled);
}

TEST_F(Page, MasterBodyColoursAndQuickDrawing)
{
    openstandard();
    objdata[0]->filterreason = 1;
    master().ispersonvisible[5] = 0;
    EXPECT_EQ(master().MasterCellColour(0, 0), 0xFFFF00u);
    // Sample 5 is hidden and gene 0 rejected; the hidden sample's grey wins over the colour of the
    // rejected gene.
    EXPECT_EQ(master().MasterCellColour(0, 5), 0xB0B0B0u);

    // Cells of 3 pixels have no grey frame.
    master().heatsizey = 3;
    master().DisplayHeat1(0);
    // Rows start 7 pixels below the frame top, and gene 2 lies two rows of 3 pixels further. The
    // first and last pixel of the row are both checked, because a frame would show at one of them.
    const int y = master().vframepos0 + 5 + 2 + 3 * 2;  // gene 2's row
    EXPECT_EQ(pixel(int(master().samplepos[1]) + 1, y), grpixel(master().MasterCellColour(2, 1)));
    EXPECT_EQ(pixel(int(master().samplepos[1]) + 1, y + 2), grpixel(master().MasterCellColour(2, 1)));

    // Quick drawing thins rows 6 to 9 to every fifth sample.
    std::vector<std::vector<float>> rows(30, std::vector<float>(12, 0.3f));
    // The pointer is cleared as well, so nothing refers to the old control while open() sets up
    // the new data and window.
    delete maincontrol;
    maincontrol = nullptr;
    open(rows, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2});
    Display3& m = master();
    m.heatsizey = 12;
    m.SetViewHeight();
    auto cell = [&](int gene, int s) {
        return pixel(int(m.samplepos[s]) + 5, m.vframepos0 + 5 + 2 + gene * 12 + 5);
    };
    m.DisplayHeat1(1);
    const uint16_t drawn = grpixel(m.MasterCellColour(0, 0));
    struct Case {
        int gene, sample;
        bool filled;
    } cases[] = {{0, 3, true}, {5, 3, true}, {7, 0, true}, {7, 5, true}, {7, 3, false}, {20, 3, true}};
    // Row 7 keeps samples 0 and 5 and drops 3, while rows 5 and 20 are drawn in full. A row that
    // would reach below the visible body is not checked, since nothing is painted there.
    for (const Case& c : cases)
        if (m.vframepos0 + 7 + c.gene * 12 + 12 < m.vframepos1) {
            EXPECT_EQ(cell(c.gene, c.sample) == drawn, c.filled) << c.gene << " " << c.sample;
        }
}

TEST_F(Page, PromptsAndWheel)
{
    openstandard();
    Display3& m = master();
    struct Case {
        const char* answer;
        bool zoom;
        // An out-of-range number and trailing letters are refused with a message, and an empty
        // answer is a silent cancel. Exponent form and a decimal comma are accepted; both of these
        // mean 12, the value already set, so the same check on the slider serves all six cases.
        bool refused;
    } cases[] = {{"51", false, true}, {"100", true, true}, {"", false, false}, {"12abc", false, true},
                 {"1.2e1", false, false}, {"12,0", false, false}};
    for (const Case& c : cases) {
        g.messages.clear();
        g.answers = {c.answer};
        if (c.zoom) {
            m.slidezoom->visible = 1;
            m.DisplayHeader();
            // A press to the right of a slider, on its value, opens the prompt. The header is
            // drawn first so that the slider has its place.
            m.ProcessMouseDownHeader(m.slidezoom->x + m.slidezoom->w + 20, 66);
        } else {
            m.DisplayHeader();
            m.ProcessMouseDownHeader(m.slidex->x + m.slidex->w + 20, 66);
        }
        EXPECT_EQ(g.messages, c.refused ? std::vector<std::string>{"Not a valid value"} : std::vector<std::string>{})
            << c.answer;
        EXPECT_EQ(m.slidexvalue, 12.0f);
        EXPECT_EQ(m.dscreen, 600.0f);
    }
    inst.heatmaxvalue = 0.33f;
    m.ProcessWheel(300, 36, -1);
    // The wheel over the legend goes to the next round step: 0.33 becomes 0.3, not 0.33 less a
    // full step.
    EXPECT_FLOAT_EQ(inst.heatmaxvalue, 0.3f);

    Display3& r = page(1);
    r.dispmode = PageView::Space3D;
    // In the 3D view a positive wheel step brings the distance down, 150 to 120, and a negative
    // one raises it, 3580 to 3600.
    for (const auto& [from, delta, to] : {std::tuple{150.0f, 1, 120.0f}, std::tuple{3580.0f, -1, 3600.0f}}) {
        r.dscreen = from;
        EXPECT_EQ(r.ProcessWheelHeat(300, 200, delta), 1);
        EXPECT_EQ(r.dscreen, to);
    }
}

TEST_F(Page, BusyRefusalsAndTraining)
{
    openstandard();
    const std::string busy =
        "Sorry, this action cannot be performed\nwhile a process is underway.\n\nPlease wait for the end of the process.";
    // While a run is being set up, presses on the Master's and a result page's header are refused
    // with the same message, and the view does not change.
    g.SetState(RunState::Initialising);
    master().ProcessMouseDownHeader(20, 50);
    EXPECT_EQ(g.messages, std::vector<std::string>{busy});
    EXPECT_EQ(master().dispmode, PageView::Heat);
    g.messages.clear();
    page(1).ProcessMouseDownHeader(20, 35);
    EXPECT_EQ(g.messages, std::vector<std::string>{busy});
    // Re-filtering while a run reads the data is refused too.
    g.messages.clear();
    page(1).dispmode = PageView::Info;
    page(1).ProcessMouseDown(100, page(1).vframepos1 + 2);
    EXPECT_EQ(g.messages, std::vector<std::string>{busy});
    g.SetState(RunState::Waiting);
    g.messages.clear();

    // A run needs valid genes, and class 1 is made a training class so that the question about the
    // kind of task comes up. The flag is recomputed by the call below, not by setting the fields.
    master().validgenes = 12;
    master().curstate[1] = 1;
    master().UpdateCanTrainCanCompute(0);
    ASSERT_TRUE(master().cancompute);
    g.yes = 0;
    master().ProcessMouseDownHeader(30, 72);
    EXPECT_EQ(g.questions, std::vector<std::string>{"Training class(es) are defined,\nsuggesting a Train-and-Test "
                                                    "task.\nO.k. to cross-validate anyway?"});
    EXPECT_EQ(maincontrol->computecounter, 0) << "no run on no";

    // All tabs are taken, so Compute() has no page to put a result on and must say so instead of
    // starting.
    maincontrol->curnbroftab = 10;
    master().Compute();
    EXPECT_EQ(g.messages, std::vector<std::string>{"Can't create a new result tab."});
}

TEST_F(Page, ClosingTabsAndTheColouringScheme)
{
    openstandard();
    setmarkers({{0, {0, -1, -1, -1}, false}});
    for (int t = 1; t <= 3; ++t) {
        Display3* p = maincontrol->GetNextFreeTab();
        ASSERT_EQ(p, &page(t));
        result(t);
        // The task number serves as a tag that shows later which page has moved where. The tab
        // count is raised by hand because no real run adds the tabs.
        p->tcTask = t;
        maincontrol->count = ++maincontrol->curnbroftab;
    }
    ASSERT_EQ(maincontrol->curnbroftab, 4);
    maincontrol->coloringtab = 3;
    // Closing tab 2 moves tab 3 down with its contents and its name "Result 3". The colouring tab,
    // which pointed at 3, must follow to 2, and the page left over at the end is emptied.
    page(2).ProcessMouseDownHeader(30, 35);
    EXPECT_EQ(maincontrol->curnbroftab, 3);
    EXPECT_EQ(page(2).tcTask, 3);
    EXPECT_EQ(maincontrol->names[2], "Result 3");
    EXPECT_EQ(maincontrol->coloringtab, 2);
    EXPECT_FALSE(page(3).iscomputed);

    maincontrol->ChangeTab(1);
    // The same button switches: the first press makes this tab the source of the gene colours, the
    // second turns the colouring off, which is tab 0.
    page(1).ProcessMouseDownHeader(60, 70);
    EXPECT_EQ(maincontrol->coloringtab, 1);
    EXPECT_EQ(maincontrol->genecoloring[0], 0);
    page(1).ProcessMouseDownHeader(60, 70);
    EXPECT_EQ(maincontrol->coloringtab, 0);

    // Gene 4 is a marker of two classes, so no single class colour fits it, and the message counts
    // it.
    setmarkers({{4, {0, -1, -1, -1}, false}, {4, {1, -1, -1, -1}, false}});
    result(1);
    maincontrol->SetColorScheme(&page(1));
    EXPECT_EQ(g.messages.back(), "Found 1 gene in at least two classes");
}

TEST_F(Page, PressesOnTheBandAndBody)
{
    openstandard();
    Display3& m = master();
    const int band = m.vframepos0;
    m.ProcessMouseDownHeat0(int(m.classpos[1]), band);
    EXPECT_EQ(m.selclass, 0) << "a class boundary selects nothing";
    // Three pixels right of a boundary still belongs to the separator and offers a drag; at 20
    // pixels the press selects the class.
    EXPECT_STREQ(m.ProcessMouseDownHeat0(int(m.classpos[1]) + 3, band), "Drag to move class separator");
    m.ProcessMouseDownHeat0(int(m.classpos[1]) + 20, band);
    EXPECT_EQ(m.selclass, 1);

    // Beside the columns the gene's name; on a cell the gene and sample.
    const int rowy = m.vframepos0 + 5 + 2 + 12 * 3 + 4;
    EXPECT_STREQ(m.ProcessMouseDownHeat1(int(m.samplepos[12]) + 40, rowy), "G3");
    // Texts count samples from 1, while selectedcol keeps the index from 0: sample 5 is column 4.
    EXPECT_STREQ(m.ProcessMouseDownHeat1(int(m.samplepos[4]) + 3, rowy), "Gene G3\n  Descr \nSample (5) S5");
    EXPECT_EQ(inst.selectedgene, 3);
    EXPECT_EQ(maincontrol->selectedcol, 4);

    // An empty result page reacts to " Heat" only.
    Display3& r = page(1);
    r.CopyHeader(&m);
    r.dispmode = PageView::Heat;
    r.ProcessMouseDownHeat0(30, 95);
    EXPECT_EQ(r.dispmode, PageView::Heat);
    r.ProcessMouseDownHeat0(80, 95);
    EXPECT_EQ(r.dispmode, PageView::Heat) << "Curves needs a run";

    setmarkers({{2, {0, -1, -1, -1}, true}});
    result(1);
    // On a result page the first marker row starts lower than on the Master, 47 pixels below the
    // frame top instead of 7; 4 more lands inside it.
    const int markery = r.vframepos0 + 5 + 26 + 16 + 4;
    const char* t = r.ProcessMouseDownHeat1(int(r.samplepos[1]) + 3, markery);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t),
              "Gene G2\n  Descr \n  Signal/noise 1.000 (Neg)\nSample (2) S2\n  Confidence 0.00%");
}

TEST_F(Page, SplitAndJoin)
{
    std::vector<uint32_t> classes;
    // Three classes of five samples and five of two, 25 in all, so class 2 starts at 10 and class
    // 3 at 15.
    for (uint32_t k = 0; k < 8; ++k)
        for (int n = 0; n < (k < 3 ? 5 : 2); ++n)
            classes.push_back(k);
    open({std::vector<float>(classes.size(), 0.1f)}, classes);
    Display3& m = master();
    ASSERT_EQ(m.begclass[2], 10);  // class 2: samples 10 to 14
    m.islinked[2] = 1, m.noflinklines = 1, m.islinked[6] = 1;
    m.isused[2] = 0, m.curstate[2] = 1;
    // The cut is the whole-number middle, (10 + 15) / 2 = 12, so the left half gets samples 10 and
    // 11 and the right half 12 to 14. The new class takes over link, use and state, and the
    // classes behind it move up by one.
    EXPECT_EQ(m.SplitClass(2), 1);
    EXPECT_EQ(m.begclass[3], 12);
    EXPECT_EQ(m.begclass[4], 15);
    EXPECT_STREQ(m.classname[3], "Split class");
    EXPECT_EQ(m.islinked[3], 1);
    EXPECT_EQ(m.isused[3], 0);
    EXPECT_EQ(m.curstate[3], 1);
    EXPECT_NE(g.log.find("Split [10,15] ,center 12\n"), std::string::npos);

    // Link 1 now holds classes 2, 3 and 7: not adjacent.
    EXPECT_EQ(m.JoinClass(2), 0);
    EXPECT_EQ(g.messages, std::vector<std::string>{"Can't join non-adjacent classes."});
    // The class that was 6 before the split is now 7. Taking it out of the link and putting 4 in
    // leaves 2, 3 and 4, which are neighbours.
    m.islinked[7] = 0;
    m.islinked[4] = 1;
    const int start5 = m.begclass[5], before = m.nbrclass;
    // Joining may start from any member, here the middle one. Three classes become one, so the
    // count falls by two, and the first member's name and start are kept.
    EXPECT_EQ(m.JoinClass(3), 1);
    EXPECT_EQ(g.log.find("Join "), std::string::npos) << "the join's indexes are not the user's business";
    EXPECT_EQ(m.nbrclass, before - 2);
    EXPECT_EQ(m.begclass[2], 10);
    EXPECT_EQ(m.begclass[3], start5) << "the joined class reaches the old class 5, now class 3";
    EXPECT_STREQ(m.classname[2], "C2");
    EXPECT_EQ(m.islinked[2], 0) << "the link is gone";
    EXPECT_EQ(m.noflinklines, 0);

    // At 128 classes a split is refused and nothing changes.
    m.nbrclass = MAXPAGECLASSES;
    g.messages.clear();
    EXPECT_EQ(m.SplitClass(0), 0);
    EXPECT_EQ(m.nbrclass, MAXPAGECLASSES);
    EXPECT_EQ(g.messages.size(), 1u);
}

TEST_F(Page, RunClassNames)
{
    openstandard();
    Display3& r = page(1);
    r.CopyHeader(&master());
    // All three classes are linked and carry run class 0, so they share one name: the number of
    // classes in brackets, then the leading class.
    for (int k = 0; k < 3; ++k)
        r.classes2c[k] = 0, r.islinked[k] = 1;
    EXPECT_EQ(r.GetCName(0), "[*3] C0");
    r.tcTask = 3;
    r.curstate[1] = 1;
    EXPECT_EQ(r.GetCName(0), "[*3] C1") << "a training class leads on train-and-test";
    EXPECT_EQ(r.GetCName(5), "") << "no class carries run class 5";
}

// In the reorder mode the table's last, half-shown line stays above the
// bottom bar: a cell clips within the table, never beyond it.
TEST_F(Page, ReorderTableLinesStayAboveTheBottomBar)
{
    std::vector<std::vector<float>> rows(4, std::vector<float>(45));
    for (int g = 0; g < 4; ++g)
        for (int s = 0; s < 45; ++s)
            rows[size_t(g)][size_t(s)] = float((g * 5 + s * 3) % 7) / 10.0f;
    // Forty samples in the first class give the reorder table more lines than fit, so its last
    // visible line is cut by the table's end.
    std::vector<uint32_t> classes(45, 0);
    for (int s = 40; s < 45; ++s)
        classes[size_t(s)] = 1;
    open(rows, classes);
    struct Clips : GrServices {
        Clips() { setgrservices(this); }
        ~Clips() override { setgrservices(nullptr); }
        // Keeps the lower clip edge of the class name, which the reorder lines of this class write
        // in their first column.
        void DrawString(Image16&, const GrRect& clip, const char* text, int, int, GrColor, char) override
        {
            if (std::string(text) == "C0")
                bottoms.push_back(clip.y2);
        }
        std::vector<int> bottoms;
    } clips;
    Display3& m = master();
    // Heights that differ by 7 and 4 pixels move the bottom bar against the lines, so the last
    // line is cut at different points.
    for (int height : {600, 607, 611}) {
        maincontrol->ResizeFrameTo(800, height, 0);
        if (m.reordermode)
            m.ProcessMouseDown(90, 52);  // out of the reorder mode
        // Cleared after leaving the mode and before entering it again, so the edges come from the
        // table painted at the new height.
        clips.bottoms.clear();
        m.ProcessMouseDown(90, 52);  // "Reorder"
        ASSERT_TRUE(m.reordermode);
        ASSERT_FALSE(clips.bottoms.empty());
        for (int bottom : clips.bottoms)
            EXPECT_LE(bottom, height - m.footerh) << height;
    }
}

TEST_F(Page, ClipboardTextsLoseLineBreaks)
{
    openstandard();
    free(objdata[0]->name);
    objdata[0]->name = strdup("a\tb\nc");
    setmarkers({{0, {0, -1, -1, -1}, false}});
    Display3& r = result();
    r.markertable->FillClipBoard();
    // The name has to arrive as one field between two tabs, with its own tab and line feed turned
    // into spaces.
    EXPECT_NE(g.clipboard.find("\ta b c\t"), std::string::npos);
    EXPECT_EQ(g.messages.back(), "Clipboard filled.");
}

} // namespace
