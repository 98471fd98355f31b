// Pictures of the cluster window's graphs: the rectangle handed to the save
// calls has the chosen size and lies inside the temporary image, the view is
// drawn for the picture's size (3-D zoom and shifts scaled, no colouring
// strip), everything is back afterwards, a cancelled size prompt saves
// nothing and changes nothing, the web-site JPEG gets its file and quality,
// and the menus reach the exports.
#include "exportscene.h"
#include "grtesthost.h"
#include "views/imageexport.h"
#include "views/clusterframe.h"
#include "views/graphfooter.h"
#include "views/popups.h"
#include "views/solutionview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One entry per save call. Calls without a file or quality are logged with an empty name and -1.
struct saved {
    int window, x1, y1, x2, y2;
    std::string file;
    int quality;
    int imagewidth, imageheight;  // of the window when it was saved
    exportlayout layout;          // when it was saved
};
std::vector<saved> saves;
// The scripted answer of the size prompt. These are not reset between tests, so a test that
// reaches the prompt sets them first.
int askw = 0, askh = 0;
bool confirm = true;
std::vector<std::pair<int, int>> prompts;  // the entry sizes given to the prompt
// The replacement save functions capture nothing, so they reach the running fixture's host and
// solution through these two pointers.
GraphTestHost* graphs = nullptr;
chipindi* shown = nullptr;

class ExportTest : public ExportScene {
protected:
    ExportTest()
    {
        // The logs are globals that outlive a fixture, so each test has to start by emptying them.
        saves.clear();
        prompts.clear();
        confirm = true;
        graphs = &g;
        savegrwinarea = [](char w, int x1, int y1, int x2, int y2) { return record(w, x1, y1, x2, y2, "", -1); };
        savegrwinarea2jpeg = [](char w, int x1, int y1, int x2, int y2, const char* f, int q) {
            return record(w, x1, y1, x2, y2, f, q);
        };
        // Logs the sizes passed in before overwriting them. An incoming height of -1 means a
        // square, so the width answers for both. The sizes are written even when the answer is no,
        // so a cancelled export must not use them.
        getsavegrwinareadata = [](int, int, int, int, int* w, int* h, const char*) -> char {
            prompts.emplace_back(*w, *h);
            *w = askw, *h = *h == -1 ? askw : askh;
            return confirm;
        };
    }
    ~ExportTest() override
    {
        // The kept values come from the member initialisers, which run before the constructor body
        // installs the replacements.
        savegrwinarea = keptsave;
        savegrwinarea2jpeg = keptjpeg;
        getsavegrwinareadata = keptask;
        graphs = nullptr;
        shown = nullptr;
    }
    // Image size and layout must be read during the save, because the export puts both back before
    // it returns. This dereferences shown, so clustered() has to run before any export.
    static int record(char w, int x1, int y1, int x2, int y2, const char* f, int q)
    {
        SecWin& win = graphs->win(w);
        saves.push_back({w, x1, y1, x2, y2, f, q, win.ImageWidth(), win.ImageHeight(), current(*shown)});
        return 1;
    }
    chipindi& clustered(DisplayMode mode2d = DISPLAYHEAT)
    {
        chipindi& x = scene(mode2d);
        layout();
        shown = &x;
        // The reference for expectback() is taken only after layout(), so that it describes the
        // settled window.
        before = current(x);
        return x;
    }
    // The widths 800 and 400 are those of the windows' own images; a larger one would mean that
    // the temporary image is still in place.
    void expectback()
    {
        EXPECT_EQ(current(*shown), before);
        EXPECT_EQ(g.win(0).ImageWidth(), 800) << "the temporary image is freed";
        EXPECT_EQ(g.win(1).ImageWidth(), 400) << "the temporary image is freed";
    }
    decltype(savegrwinarea) keptsave = savegrwinarea;
    decltype(savegrwinarea2jpeg) keptjpeg = savegrwinarea2jpeg;
    decltype(getsavegrwinareadata) keptask = getsavegrwinareadata;
    exportlayout before{};
    GraphTestHost g;
};

TEST_F(ExportTest, ProfilePicturesHaveTheChosenSizeInsideTheTemporaryImage)
{
    chipindi& x = clustered();
    // Both ends of the range, an odd and very flat size, and an ordinary one. The temporary image
    // is 2050 by 2200 for all of them, so even 2000 by 2000 fits.
    const std::pair<int, int> sizes[] = {{100, 100}, {2000, 2000}, {1999, 300}, {640, 480}};
    for (auto [w, h] : sizes) {
        saves.clear();
        askw = w, askh = h;
        views::publishcurves(x);
        ASSERT_EQ(saves.size(), 1u) << w << " x " << h;
        const saved& s = saves[0];
        EXPECT_EQ(s.x2 - s.x1, w);
        EXPECT_EQ(s.y2 - s.y1, h);
        EXPECT_GE(s.x1, 0) << w << " x " << h;
        EXPECT_GE(s.y1, 0);
        EXPECT_LE(s.x2, s.imagewidth);
        EXPECT_LE(s.y2, s.imageheight);
        EXPECT_EQ(s.imagewidth, 2050);
        EXPECT_EQ(s.imageheight, 2200);
        EXPECT_EQ(s.layout.strip, 0) << "drawn without the colouring strip";
        expectback();
    }
}

TEST_F(ExportTest, WebSitePanelsAreJpegFilesOfTheGivenSize)
{
    chipindi& x = clustered();
    // Size, file name and quality come from the arguments, so the prompt must stay unused.
    views::publishcurveshtml(x, "cluster1.jpg", 300, 200, 1);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].file, "cluster1.jpg");
    EXPECT_EQ(saves[0].quality, 1);
    EXPECT_EQ(saves[0].x2 - saves[0].x1, 300);
    EXPECT_EQ(saves[0].y2 - saves[0].y1, 200);
    EXPECT_TRUE(prompts.empty());
    expectback();
}

TEST_F(ExportTest, ScatterPicturesAreSquaresOfTheChosenSideBelowTheToolBar)
{
    struct one {
        DisplayMode mode;
        int side;
    };
    chipindi& x = clustered(DISPLAY2D);
    for (one c : {one{DISPLAY2D, 100}, one{DISPLAY2D, 500}, one{DISPLAY2D, 2000}, one{DISPLAY3D, 100},
                  one{DISPLAY3D, 1000}, one{DISPLAY3D, 2000}}) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " side " << c.side);
        viewmode(x, c.mode);
        const int H = frameheaderheight();
        // The sums below depend on this height: a side of 2000 ends at y 2133, which leaves 67
        // rows of the 2200 for the bottom bar.
        ASSERT_EQ(H, 132);
        saves.clear();
        prompts.clear();
        askw = c.side;
        if (c.mode == DISPLAY2D)
            views::publish2D(x);
        else
            views::publish3DorHtml(x);
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].second, -1) << "the height field is disabled";
        // The suggested width leaves out a pixel on each side: a window 800 wide offers 798.
        EXPECT_EQ(prompts[0].first, std::clamp(int(winsizew) - 2, 100, 2000)) << "the width field holds the window's";
        ASSERT_EQ(saves.size(), 1u);
        const saved& s = saves[0];
        EXPECT_EQ(s.window, 0);
        EXPECT_EQ(s.x1, 1);
        EXPECT_EQ(s.y1, H + 1);
        EXPECT_EQ(s.x2, c.side + 1);
        EXPECT_EQ(s.y2, H + 1 + c.side);
        EXPECT_EQ(s.imagewidth, 2050);
        EXPECT_EQ(s.imageheight, 2200);
        EXPECT_LE(s.y2 + framefooterheight(), 2200);
        // The view is laid out one pixel wider on each side than the saved square, which therefore
        // starts at x 1. For side 500 the layout is 502 by 653.
        EXPECT_EQ(s.layout.w, c.side + 2);
        EXPECT_EQ(s.layout.h, c.side + 21 + H);
        EXPECT_EQ(s.layout.strip, 0) << "drawn without the colouring strip";
        expectback();
        if (c.mode == DISPLAY2D && gfooter) {
            // The window is 600 high, so the button returns to y 583 and does not stay where the
            // taller or shorter picture put it.
            EXPECT_EQ(gfooter->publish.y, 600 - 17) << "the bottom bar's buttons are back in the window";
        }
    }
}

TEST_F(ExportTest, ThreeDPicturesScaleZoomAndShiftsWithThePicture)
{
    chipindi& x = clustered(DISPLAY3D);
    const int H = frameheaderheight();
    askw = 1000;
    views::publish3D(x);
    ASSERT_EQ(saves.size(), 1u);
    const exportlayout& drawn = saves[0].layout;
    // Zoom and x shift grow with the width, 600 to 750 and 40 to 50. The y shift follows the
    // plot's height instead, 600 - 20 - 132 = 448, so 30 becomes about 67. Angles and perspective
    // do not depend on the size.
    EXPECT_FLOAT_EQ(drawn.dscreen, 600.0f * 1000 / 800);
    EXPECT_FLOAT_EQ(drawn.deltax, 40.0f * 1000 / 800);
    EXPECT_FLOAT_EQ(drawn.deltay, 30.0f * 1000 / float(600 - 20 - H));
    EXPECT_EQ(drawn.teta1, before.teta1);
    EXPECT_EQ(drawn.perspec, before.perspec);
    expectback();
}

TEST_F(ExportTest, TheThreeDDialogMakesAPictureOnlyWhenAskedForOne)
{
    chipindi& x = clustered(DISPLAY3D);
    askw = 300;
    // The dialog's counter is static and other tests raise it too, so only the difference counts.
    const int shownbefore = PublishHTML3D::shown;
    PublishHTML3D::scriptedanswer = 0;  // a web page made, or cancelled
    views::publish3DorHtml(x);
    EXPECT_EQ(PublishHTML3D::shown, shownbefore + 1);
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(saves.empty());
    PublishHTML3D::scriptedanswer = 1;
    views::publish3DorHtml(x);
    // The first call saved nothing and the log was not cleared, so this single entry comes from
    // the second call.
    EXPECT_EQ(saves.size(), 1u);
    expectback();
}

TEST_F(ExportTest, ClosestViewerPicturesLeaveOutItsHeaderAndMargins)
{
    chipindi& x = clustered();
    x.chipinst()->resetclosest = 1;
    views::displayclosestgroup(x, 0);
    askw = 3000, askh = 2000;
    views::publishclosest(x);
    ASSERT_EQ(saves.size(), 1u);
    const saved& s = saves[0];
    EXPECT_EQ(s.window, 1);
    // The chosen size covers the whole viewer. The saved part loses a pixel on each side, 23 rows
    // at the top and 21 at the bottom: 2000 - 44 = 1956.
    EXPECT_EQ(s.x2 - s.x1, 2998);
    EXPECT_EQ(s.y2 - s.y1, 1956);
    EXPECT_EQ(s.x1, 1);
    EXPECT_EQ(s.y1, 23);
    // Here the temporary image is 50 larger than the request each way, as 3000 would not fit the
    // 2050 used for the other pictures.
    EXPECT_EQ(s.imagewidth, 3050);
    EXPECT_EQ(s.imageheight, 2050);
    EXPECT_EQ(s.layout.wclo, 3000);
    EXPECT_EQ(s.layout.hclo, 2000);
    expectback();
    EXPECT_EQ(x.chipinst()->resetclosest, 0) << "the viewer was drawn again at its own size";
}

TEST_F(ExportTest, ACancelledSizePromptSavesNothingAndChangesNothing)
{
    struct one {
        const char* name;
        DisplayMode mode;
        void (*publish)(chipindi&);
    };
    const one cases[] = {{"2-D", DISPLAY2D, &views::publish2D},
                         {"3-D", DISPLAY3D, &views::publish3DorHtml},
                         {"profiles", DISPLAYHEAT, &views::publishcurves},
                         {"closest", DISPLAYHEAT, &views::publishclosest}};
    chipindi& x = clustered(DISPLAYHEAT);
    for (const one& c : cases) {
        SCOPED_TRACE(c.name);
        viewmode(x, c.mode);
        confirm = false;
        askw = askh = 500;
        prompts.clear();
        c.publish(x);
        EXPECT_EQ(prompts.size(), 1u);
        // The log is not cleared within the loop, so a save made by any earlier case would show
        // here as well.
        EXPECT_TRUE(saves.empty());
        expectback();
    }
}

TEST_F(ExportTest, SaveImageAreaOfTheMenusReachesTheExports)
{
    chipindi& x = clustered();
    askw = 400, askh = 300;
    // Window 1: the closest-clusters viewer.
    x.grpopupoptcall(10, 10, 1, 0);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].window, 1);
    // The viewer's picture leaves out its side pixels, 400 - 2, while the profile panel below is
    // saved at the full 400 by 300.
    EXPECT_EQ(saves[0].x2 - saves[0].x1, 398);
    // The profile panel right of the vertical separator.
    char* items[16];
    const int H = frameheaderheight();
    ASSERT_EQ(x.grpopup(horzframepos + 50, H + 50, 0, items), 1);
    x.grpopupoptcall(horzframepos + 50, H + 50, 0, 0);
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[1].x2 - saves[1].x1, 400);
    EXPECT_EQ(saves[1].y2 - saves[1].y1, 300);
    // A row of the heat map: its image dialog, whose settings are kept.
    views::displaycurvesgroup(x, 0);
    group* cluster = nullptr;
    unsigned long gene = (unsigned long)-1L;
    int row = -1;
    // Searches downwards from the tool bar for the first y that lies on a gene's row. The starting
    // value of gene is out of range, so only a real hit ends the search.
    for (int y = H; y < H + 400 && row < 0; ++y) {
        views::checkcurvesgroup2(x, 100, y, &cluster, &gene);
        if (gene < x.nbrobj)
            row = y;
    }
    ASSERT_GE(row, 0);
    ASSERT_EQ(x.grpopup(100, row, 0, items), 6);
    EXPECT_STREQ(items[5], "Save Image Area");
    // Static because a member function of a local class cannot use the enclosing function's
    // automatic variables.
    static chipindi* published = nullptr;
    PublishHooks& kept = publishhooks();
    struct Publisher : PublishHooks {
        void heatmap(chipindi& s) override { published = &s; }
    } publisher;
    setpublishhooks(&publisher);
    x.grpopupoptcall(100, row, 0, 5);
    // The publisher is a local object, so the former hooks have to return before it goes out of
    // scope. No ASSERT stands between the two calls that could skip this.
    setpublishhooks(&kept);
    EXPECT_EQ(published, &x);
    expectback();
}

} // namespace
