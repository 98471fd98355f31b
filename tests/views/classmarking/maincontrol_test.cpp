// The class-marking window's tab container: its start, the tab hints, the
// renaming of result tabs, result pages handed out and committed by runs,
// the colouring by a result's markers and what follows a preference change.
#include "pagefixture.h"

#include "classmarker/cmwindow.h"
#include "graphics/hull3d.h"
#include "graphics/render3d.h"

namespace {

// Covers the state right after opening: only the Master counts as a tab, yet all the page objects
// and their default names already exist, so later tests can touch page(n) before any run.
TEST_F(Page, TheContainerStarts)
{
    openstandard();
    BHMainControl& mc = *maincontrol;
    EXPECT_EQ(mc.computecounter, 0);
    EXPECT_EQ(mc.curnbroftab, 1);
    EXPECT_EQ(mc.count, 1);
    EXPECT_EQ(mc.curdisplay, &master());
    EXPECT_EQ(mc.cminstance, &inst);
    EXPECT_EQ(mc.coloringtab, 0);
    // One entry for each of the twelve genes of openstandard; -1 is the value of a gene without a
    // class colour.
    EXPECT_EQ(mc.genecoloring, std::vector<int8_t>(12, -1));
    EXPECT_EQ(mc.selectedcol, 0);
    EXPECT_EQ(mc.personalversion, 1.0f);
    EXPECT_EQ(mc.OSused, 0u);
    EXPECT_FALSE(mc.exporting);
    EXPECT_EQ(mc.tabwidth, 75);
    EXPECT_EQ(mc.cliptitles, 1);
    EXPECT_EQ(mc.renaming, 1);
    ASSERT_EQ(mc.names.size(), 10u);
    EXPECT_EQ(mc.names[0], "Master");
    EXPECT_EQ(mc.names[9], "Result 9");
    for (int i = 0; i < CMPAGES; ++i)
        EXPECT_EQ(mc.displays[i]->ID, i);

    // Before any class extraction the range is the default one.
    BHMainControl fresh(0, 10, 0, 0, 800, 600, &inst, nullptr);
    // A second container is needed because openstandard has already run ExtractClassInfo on the
    // Master of the first.
    EXPECT_EQ(fresh.grminval, -1.0f);
    EXPECT_EQ(fresh.grmaxval, 1.0f);
}

TEST_F(Page, TabHints)
{
    openstandard();
    // The page is handed out but not yet committed, and TitleHint(1) already describes it from its
    // own fields.
    Display3* p = maincontrol->GetNextFreeTab();
    ASSERT_EQ(p, &page(1));
    p->tcTask = 3;
    // The two limits print as [maxmarks/minmarks], here [20/1], and the quality of 0.5 prints with
    // four decimals.
    p->maxmarks = 20;
    p->minmarks = 1;
    p->allowmultis = 1;
    p->quality = 0.5;
    EXPECT_EQ(maincontrol->TitleHint(-1), nullptr);
    EXPECT_STREQ(maincontrol->TitleHint(0), "This is the master pane\nUse it to manipulate your data");
    EXPECT_STREQ(maincontrol->TitleHint(1),
                 "Result : Result 1\nAnalysis : Train/Test\nMarkers : [20/1]\nMultiClass : Yes\nFitness : 0.5000");
    p->tcTask = 2;
    p->allowmultis = 0;
    EXPECT_STREQ(maincontrol->TitleHint(1),
                 "Result : Result 1\nAnalysis : Cross-Validation\nMarkers : [20/1]\nMultiClass : No\nFitness : 0.5000");
    // The strip asks it for a press on a tab.
    maincontrol->CommitTab(p);
    // Two tabs of 75 pixels sit centred in the width: with w at 800 the strip starts near 325, so
    // adding 75 and 30 lands 30 pixels into the second tab.
    const int x = maincontrol->x + 1 + (maincontrol->w - 75 * 2) / 2 + 75 + 30;
    ASSERT_EQ(maincontrol->FindTabAtPos(x, 10), 1);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(maincontrol->ProcessHint(x, 10)).rfind("Result : Result 1\n", 0), 0u);
}

TEST_F(Page, ASecondPressRenamesResultTabsOnly)
{
    openstandard();
    maincontrol->CommitTab(maincontrol->GetNextFreeTab());
    // Going back to the Master first makes the first press on the result tab a plain switch, which
    // must not prompt.
    maincontrol->ChangeTab(0);
    const int left = (maincontrol->w - 75 * 2) / 2;
    const int master = left + 30, result = left + 75 + 30;
    // Each prompt takes the next answer, so a prompt too many would show up as the name "Ignored".
    g.answers = {"Renamed", "Ignored"};
    maincontrol->MouseDown(master, 10);
    maincontrol->MouseDown(master, 10);
    EXPECT_TRUE(g.prompts.empty()) << "the Master is never renamed";
    maincontrol->MouseDown(result, 10);
    EXPECT_EQ(maincontrol->curdisplay, &page(1));
    maincontrol->MouseDown(result + 1, 10);
    EXPECT_TRUE(g.prompts.empty()) << "not the same point";
    // The press one pixel off did not complete a pair but began a new one; this press at the same
    // point completes it.
    maincontrol->MouseDown(result + 1, 10);
    EXPECT_EQ(g.prompts, std::vector<std::string>{"New tab name:"});
    EXPECT_EQ(maincontrol->names[1], "Renamed");
    // A press on the page in between breaks the pair.
    maincontrol->MouseDown(result + 1, 300);
    maincontrol->MouseDown(result + 1, 10);
    EXPECT_EQ(g.prompts.size(), 1u);
    // An empty answer keeps the name.
    g.answers = {""};
    // Completes the pair begun by the press just before the answers were replaced, so exactly one
    // more prompt appears.
    maincontrol->MouseDown(result + 1, 10);
    EXPECT_EQ(g.prompts.size(), 2u);
    EXPECT_EQ(maincontrol->names[1], "Renamed");
}

TEST_F(Page, RunsReserveAndCommitResultTabs)
{
    openstandard();
    setmarkers({{0, {0, -1, -1, -1}, false}});
    // A cancelled first run leaves its page free; the next run takes it
    // under the next number.
    Display3* first = maincontrol->GetNextFreeTab();
    ASSERT_EQ(first, &page(1));
    EXPECT_EQ(maincontrol->names[1], "Result 1");
    // The tab counts stay at 1, which is why the same page is handed out again, but the number
    // already used is not given back.
    cmwindow().runfailed();
    EXPECT_EQ(maincontrol->curnbroftab, 1);
    EXPECT_EQ(maincontrol->count, 1);
    Display3* second = maincontrol->GetNextFreeTab();
    ASSERT_EQ(second, first);
    EXPECT_EQ(second->selclass, master().selclass) << "the Master's header is copied";
    cmwindow().runsucceeded(*second, 2);
    EXPECT_EQ(maincontrol->curnbroftab, 2);
    EXPECT_EQ(maincontrol->count, 2);
    EXPECT_EQ(maincontrol->current, 1);
    EXPECT_EQ(maincontrol->curdisplay, second);
    // The number follows computecounter and not the tab's index: two pages were handed out and one
    // committed, so tab 1 is "Result 2".
    EXPECT_EQ(maincontrol->names[1], "Result 2");
    EXPECT_EQ(maincontrol->computecounter, 2);

    // Nine results in use: a run is refused and the counter stays.
    for (int t = 2; t < CMPAGES; ++t)
        maincontrol->CommitTab(maincontrol->GetNextFreeTab());
    // The successful run left two tabs and the loop commits eight more, t from 2 to 9. Each page
    // has to be committed before the next request, or the same one would be handed out again.
    ASSERT_EQ(maincontrol->curnbroftab, 10);
    const int counted = maincontrol->computecounter;
    g.messages.clear();
    EXPECT_EQ(maincontrol->GetNextFreeTab(), nullptr);
    master().Compute();
    // The list is compared whole, so the direct request and the Master's Compute may give only one
    // message between them.
    EXPECT_EQ(g.messages, std::vector<std::string>{"Can't create a new result tab."});
    EXPECT_EQ(maincontrol->computecounter, counted);
}

TEST_F(Page, ColouringByTheMarkersOfAResult)
{
    openstandard();
    struct Case {
        std::vector<std::tuple<uint32_t, int32_t, int16_t>> marks;  // gene, class, separator
        // The last mark with separator 0 decides the colour, so classes 1 and 2 give 2, while
        // class 3 with separator 1 is passed over. Class 17 gives 2, as 17 modulo 15 does.
        std::vector<std::pair<uint32_t, int8_t>> expect;
        // The count goes up for each repeat of a gene, not for each distinct gene: gene 6 in three
        // classes counts as 2. Null means that no message may appear.
        const char* message;
    } cases[] = {
        {{{4, 1, 0}, {4, 2, 0}}, {{4, 2}}, "Found 1 gene in at least two classes"},
        {{{4, 1, 0}, {4, 3, 1}}, {{4, 1}}, nullptr},
        {{{5, 17, 0}}, {{5, 2}, {4, -1}}, nullptr},
        {{{6, 0, 0}, {6, 1, 0}, {6, 2, 0}}, {{6, 2}}, "Found 2 genes in at least two classes"},
    };
    for (const Case& c : cases) {
        Display3& r = page(1);
        // The page holds its marks as a new[] array with the length in nbrmarks, so the previous
        // case's array is freed and both are replaced together.
        delete[] r.marks;
        r.nbrmarks = int32_t(c.marks.size());
        r.marks = new markertype[c.marks.size()];
        for (size_t i = 0; i < c.marks.size(); ++i) {
            r.marks[i].thegene = std::get<0>(c.marks[i]);
            r.marks[i].classes[0] = std::get<1>(c.marks[i]);
            r.marks[i].separator = std::get<2>(c.marks[i]);
        }
        g.messages.clear();
        maincontrol->SelectTab(1);
        // From the second case on this page is already the colouring one, yet the colours must be
        // rebuilt from nothing: gene 4, coloured by the second case, has to be back at -1 in the
        // third.
        maincontrol->SetColorScheme(&r);
        EXPECT_EQ(maincontrol->coloringtab, 1);
        for (const auto& [gene, cls] : c.expect)
            EXPECT_EQ(maincontrol->genecoloring[gene], cls) << gene;
        EXPECT_EQ(g.messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

TEST_F(Page, HullsColoursAndWidthsFollowThePreferences)
{
    openstandard();
    maincontrol->CommitTab(maincontrol->GetNextFreeTab());
    ASSERT_EQ(maincontrol->curnbroftab, 2);
    // Pages 0 and 1 are tabs in use; page 2 gets the same setup but lies beyond curnbroftab, so it
    // shows what an untouched page keeps.
    for (int i = 0; i < 3; ++i) {
        Display3& p = page(i);
        p.hull3d = new ConvexHull3D(16, 4, p.render3d, 0);
        p.hull3d->hullsok = 1;
        p.slidexvalue = 20.0f;
    }
    // The palette is global and outlives the fixture, so the entry is saved here and put back at
    // the end for later tests.
    const uint32_t kept = bgipalette[3];
    bgipalette[3] = 0x123456;
    maincontrol->ResetAllHulls();
    for (int i = 0; i < 3; ++i) {
        Display3& p = page(i);
        const bool inuse = i < 2;
        EXPECT_EQ(p.hull3d->hullsok, inuse ? 0 : 1) << i;
        // Page 2 still has the shades made from the old palette entry and serves as the reference
        // for the other two.
        EXPECT_EQ(p.render3d->shades[3][0] != page(2).render3d->shades[3][0], inuse) << i;
        // Sample positions are laid out again from slidexvalue only on pages in use; page 2 keeps
        // its earlier spacing of 12 although its slider value is also 20.
        EXPECT_EQ(p.samplepos[1] - p.samplepos[0], inuse ? 20.0f : 12.0f) << i;
        delete p.hull3d;
        // Cleared so that the page is not left pointing at a deleted hull when the fixture later
        // deletes the container.
        p.hull3d = nullptr;
    }
    bgipalette[3] = kept;
}

TEST_F(Page, ResizingReachesEveryPage)
{
    openstandard();
    // Only the Master is in use here, but unlike ResetAllHulls a resize must also reach pages not
    // yet handed out.
    maincontrol->ResizeFrameTo(900, 700, 0);
    EXPECT_EQ(maincontrol->w, 900);
    EXPECT_EQ(maincontrol->h, 700);
    for (int i = 0; i < CMPAGES; ++i) {
        EXPECT_EQ(page(i).framew, 900) << i;
        EXPECT_EQ(page(i).frameh, 700) << i;
    }
}

} // namespace
