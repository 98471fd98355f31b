// The heat-map publisher on the fixed solution of publishfixture.h.
#include "publishfixture.h"

#include "publish/heatmappublish.h"
#include "engine/keys.h"

namespace {

using HeatMapPublisher = PublishTest;

// The cases share one dialog and build on each other, so their order matters: a change stays in
// force for the rows after it. With the legends off, the height falls by 42 + 24 = 66, from 311 to
// 245.
TEST_F(HeatMapPublisher, PictureSizeFollowsTheControls)
{
    chipindi& y = solution();
    testprefs.shmusecolscheme = 1;
    KSSaveHeatMap d("Save Heat Map As Image", 750, 550, &y);
    // 6*12 + 2*5 + 80 + 200 + 15 + 21; 30*3 + 9*12 + 30 + 12 + 5 + one legend row of 3*14 + 24.
    EXPECT_EQ(summary(d), (std::vector<int>{4, 10, 398, 311}));
    EXPECT_EQ(d.view.legendsperrow, 1);
    EXPECT_TRUE(d.slidelegend.enabled);

    struct Case {
        const char* what;
        std::function<void()> change;
        int width, height;
        // Row by row: height 11 drops names and descriptions (398 - 80 - 200 = 118) and takes one
        // pixel from each of 10 rows. A legend of 900 exceeds the picture's 398 and sets the
        // width, 900 + 15 = 915. Hiding the outliers removes their header of 30 and one row of 12.
        // Without schemes the column of 21 and the legend's 66 go too, although the legend box is
        // still ticked.
        bool names;
    } cases[] = {
        {"row height 11, legends off: no names nor descriptions",
         [&] { d.slidey.value = 11, d.cblegends.state = 0; }, 118, 245 - 10, false},
        {"row height 12 brings them back", [&] { d.slidey.value = 12; }, 398, 245, true},
        {"legend 900 on a picture 400 wide",
         [&] { d.slidelegend.value = 900, d.cblegends.state = 1; }, 915, 311, true},
        {"outliers hidden", [&] { d.cboutliers.state = 0; }, 915, 311 - 42, true},
        {"schemes off", [&] { d.cbschemes.state = 0; }, 398 - 21, 311 - 42 - 66, true},
    };
    for (const Case& c : cases) {
        c.change();
        // The controls were changed directly rather than by input, so the size has to be
        // recalculated before it is read.
        d.view.CalcViewSize();
        EXPECT_EQ(d.view.totalwidth, c.width) << c.what;
        EXPECT_EQ(d.view.totalheight, c.height) << c.what;
        EXPECT_EQ(bool(d.cbname.enabled), c.names) << c.what;
        EXPECT_EQ(bool(d.cbdescr.enabled), c.names) << c.what;
        EXPECT_EQ(bool(d.slidename.enabled), c.names) << c.what;
    }
    EXPECT_FALSE(d.cblegends.enabled) << "legends follow the schemes box";
    EXPECT_FALSE(d.slidelegend.enabled);
}

// The entries run from 0 to 14 with 7 for zero, and values of opposite sign lie equally far from
// the middle. A missing value gives -1, which is no index into the palette, so the colour function
// has to return NAcolor for it.
TEST_F(HeatMapPublisher, CellColoursFollowTheContrast)
{
    const struct {
        float v;
        int entry;
    } cases[] = {{0.0f, 7}, {0.1f, 8}, {-0.1f, 6}, {1.0f, 14}, {-1.0f, 0}, {MISSINGVALUE, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(heatmapcellentry(c.v), c.entry) << c.v;
    EXPECT_EQ(heatmapcellcolour(MISSINGVALUE), NAcolor);
    EXPECT_EQ(heatmapcellcolour(0.0f), genexpcolor[7]);
}

// The preference asks for schemes but the solution has none, so the boxes must come up unticked as
// well as disabled. The size loses the column and the legend: 398 - 21 = 377 and 311 - 66 = 245.
TEST_F(HeatMapPublisher, WithoutSchemesTheirControlsAreGrey)
{
    chipindi& y = solution({4, 3, 2, 1}, 6, false);
    testprefs.shmusecolscheme = 1;
    KSSaveHeatMap d("Save Heat Map As Image", 750, 550, &y);
    EXPECT_FALSE(d.cbschemes.enabled);
    EXPECT_FALSE(d.cblegends.enabled);
    EXPECT_EQ(d.cbschemes.state, 0);
    EXPECT_EQ(d.cblegends.state, 0);
    EXPECT_EQ(d.editbutton.style, ButtonStyle::disabled);
    EXPECT_EQ(summary(d), (std::vector<int>{4, 10, 377, 245}));
}

// Reads single pixels from the picture that the fixture's save hook recorded. Preferences are set
// before the dialog is built, and with the legend off the height is 245.
TEST_F(HeatMapPublisher, SavedPictureDrawsHeadersCellsAndSchemeColumns)
{
    chipindi& y = solution();
    testprefs.shmusecolscheme = 1;
    testprefs.shmshowcolschemelegend = 0;
    KSSaveHeatMap d("Save Heat Map As Image", 750, 550, &y);
    ASSERT_EQ(d.ApplyChanges(), 1);
    ASSERT_EQ(pictures.size(), 1u);
    const savedpicture& p = pictures[0];
    EXPECT_EQ(p.w, 398);
    EXPECT_EQ(p.h, 245);
    EXPECT_TRUE(d.changed);
    // Header bars: cluster colours by number, white for a one-gene cluster... the outliers red.
    const group& c0 = y.groupat(0);
    EXPECT_EQ(p.at(50, 15), grpixel(bgipalette[c0.grpnumber % 15])) << "first header";
    // The outliers come after three headers of 30 and nine rows of 12, so their header starts at
    // 198. The probe 15 lower is halfway down it.
    const int outliertop = 3 * 30 + 9 * 12;
    EXPECT_EQ(p.at(50, outliertop + 15), grpixel(0x0000FFu)) << "outlier header";
    // The first gene's cells, between grid lines, and the white gap of the first separator.
    const float* v = y.getdrawdata(c0.slice[0]);
    // The heat map starts 5 from the left and below a header of 30. Adding 6 reaches the middle of
    // a 12-pixel cell, clear of its grid lines.
    EXPECT_EQ(p.at(5 + 6, 30 + 6), grpixel(heatmapcellcolour(v[0])));
    EXPECT_EQ(p.at(5 + 12 + 6, 30 + 6), grpixel(heatmapcellcolour(v[1])));
    // Two cells of 12 end at 24 and the gap is 5 wide, so +2 is its middle and the third cell
    // starts at 29.
    EXPECT_EQ(p.at(5 + 24 + 2, 30 + 6), grpixel(0xFFFFFFu)) << "separator before experiment 3";
    EXPECT_EQ(p.at(5 + 29 + 6, 30 + 6), grpixel(heatmapcellcolour(v[2])));
    EXPECT_EQ(p.at(5, 30 + 6), grpixel(0x000000u)) << "cell grid";
    // The scheme column right of the heat map: the gene's group colour.
    const int HW = 6 * 12 + 2 * 5;
    // The fixture puts gene o into scheme group o % 3, so the gene's index gives the expected
    // palette entry. The probe is at x = 5 + 82 + 5 + 8 = 100.
    EXPECT_EQ(p.at(5 + HW + 5 + 8, 30 + 6), grpixel(bgipalette[c0.slice[0] % 3]));
}

// At a cell width of 2 the left edge of the first cell, black in the test above, must show the
// cell's own colour. The map is then 6 * 2 + 2 * 5 = 22 wide, so the scheme column's edge is at x
// = 32.
TEST_F(HeatMapPublisher, SmallCellsHaveNoGrid)
{
    chipindi& y = solution();
    testprefs.shmusecolscheme = 1;
    testprefs.shmshowcolschemelegend = 0;
    testprefs.shmslidex = 2;
    KSSaveHeatMap d("Save Heat Map As Image", 750, 550, &y);
    ASSERT_EQ(d.ApplyChanges(), 1);
    const savedpicture& p = pictures[0];
    const float* v = y.getdrawdata(y.groupat(0).slice[0]);
    EXPECT_EQ(p.at(5, 30 + 6), grpixel(heatmapcellcolour(v[0]))) << "no cell grid at X 2";
    const int HW = 6 * 2 + 2 * 5;
    EXPECT_EQ(p.at(5 + HW + 5, 30 + 6), grpixel(0x000000u)) << "the scheme column keeps its grid";
}

// A stand-in for the system font: each text inks the row where that font draws
// its underscores (10 below the top) under its first six pixels, within the clip.
struct UnderscoreFont : GrServices {
    // The object installs itself as the drawing service and removes itself when destroyed, so it
    // must stay alive during every ApplyChanges() that is meant to use it.
    UnderscoreFont() { setgrservices(this); }
    ~UnderscoreFont() override { setgrservices(nullptr); }
    void DrawString(Image16& image, const GrRect& clip, const char* text, int x, int y, GrColor pen, char) override
    {
        // Other texts leave no ink, so a black pixel found in the name column can be put down to a
        // gene name.
        if (text && text[0] == 'g')  // the gene names
            image.fillRect(GrRect{x, y + 10, x + 6, y + 11}, clip, grpixel(pen));
    }
};

// Tries each row height from 12, the lowest at which names are shown, up to 50. The outliers and
// the schemes are off, which leaves no scheme column between the cells and the names.
TEST_F(HeatMapPublisher, NamesKeepTheirUnderscoresAtEveryRowHeight)
{
    chipindi& y = solution({4, 3, 2, 1}, 6, false);
    testprefs.shmshowoutliers = 0;
    UnderscoreFont font;
    KSSaveHeatMap d("Save Heat Map As Image", 750, 550, &y);
    const int namex = 5 + (6 * int(d.cellx()) + 2 * d.sepwidth()) + 5;  // no scheme columns
    for (int Y = 12; Y <= 50; ++Y) {
        d.slidey.value = float(Y);
        d.view.CalcViewSize();
        pictures.clear();
        ASSERT_EQ(d.ApplyChanges(), 1);
        const savedpicture& p = pictures.back();
        // Every row of the first cluster (rows from 30 down) shows one underscore inside it.
        for (int row = 0; row < 4; ++row) {
            int inked = 0;
            // Adds 1 for each black pixel in one column of the row's band. The column is 2 into
            // the 6-pixel underscore. A total of 0 would mean that the underscore was clipped
            // away, and 2 that a neighbouring row's had strayed in.
            for (int py = 30 + row * Y; py < 30 + (row + 1) * Y; ++py)
                inked += p.at(namex + 2, py) == grpixel(0x000000u);
            EXPECT_EQ(inked, 1) << "row height " << Y << ", row " << row;
        }
    }
}

// Calls PaintComponent directly with 1 as its last argument, which ApplyChanges() gives no way to
// choose. In the cluster of 25, rows 9 to 14 and row 16 are expected to be plain grey, and the
// other rows to show their cells.
TEST_F(HeatMapPublisher, FastModeDrawsFirstLastAndEveryTenthRow)
{
    chipindi& y = solution({25, 2, 1}, 4, false);
    testprefs.shmshowoutliers = 0;
    KSSaveHeatMap d("Save Heat Map As Image", 750, 550, &y);
    const int w = d.view.totalwidth, h = d.view.totalheight;
    GrOffScreenAlloc(0, unsigned(w), unsigned(h));
    selectgrdevice(0);
    {
        ClipScope clip(0, 0, w, h);
        views::fillbar(0, 0, w, h, 0xFFFFFF);
        d.view.PaintComponent(0, 0, w, h, 0, 0, 1);
    }
    // The picture has to be taken before the off-screen image is freed, because the save hook
    // reads the pixels from that window.
    savegrwinarea(0, 0, 0, w, h);
    GrOffScreenFree(0);
    const savedpicture& p = pictures.back();
    for (int row = 0; row < 25; ++row) {
        const bool drawn = row <= 8 || row == 15 || row >= 17;
        EXPECT_EQ(p.at(5 + 6, 30 + row * 12 + 6) == grpixel(0xB0B0B0u), !drawn) << "row " << row;
    }
}

// Brings the picture to exactly 2001 wide, one pixel over the 2000 that is saved at most, then
// tries both answers to the question. Refusing must leave no picture and no change mark, and
// agreeing cuts the width but not the height.
TEST_F(HeatMapPublisher, OversizedPicturesAreClippedOnlyWhenTheUserAgrees)
{
    chipindi& y = solution();
    KSSaveHeatMap d("Save Heat Map As Image", 750, 550, &y);
    d.slidex.value = 50, d.slidename.value = 300, d.slidedescr.value = 500;
    d.slidesep.value = 50;
    d.view.CalcViewSize();
    const int wide = d.view.totalwidth;
    ASSERT_GT(wide, 2000 - 1000);
    // Widen to 2001 with the name slider's range: exact sizes come from the cell width.
    d.slidex.value = float((2001 - 2 * 50 - 300 - 500 - 15) / 6);
    d.view.CalcViewSize();
    const int over = d.view.totalwidth - 2001;
    // There are two separators, so each gives up half of the excess. An odd excess leaves a
    // fraction, which the name slider then corrects in whole pixels.
    d.slidesep.value -= float(over) / 2.0f;
    d.view.CalcViewSize();
    if (d.view.totalwidth != 2001) {
        d.slidename.value -= float(d.view.totalwidth - 2001);
        d.view.CalcViewSize();
    }
    ASSERT_EQ(d.view.totalwidth, 2001);
    g.yesnoanswers = {0};
    EXPECT_EQ(d.ApplyChanges(), 0);
    EXPECT_TRUE(pictures.empty());
    EXPECT_FALSE(d.changed);
    g.yesnoanswers = {1};
    EXPECT_EQ(d.ApplyChanges(), 1);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].w, 2000);
    EXPECT_EQ(pictures[0].h, d.view.totalheight);
}

// Escape makes ShowDialog() return 0 and saves no picture, but SaveKSPrefs() still writes the
// controls' values to the preferences. The slider value 17.6 is stored as 17, cut off rather than
// rounded.
TEST_F(HeatMapPublisher, CancelStoresTheSettings)
{
    chipindi& y = solution();
    dialogs.click(750 - 220 + 5, 270 + 8).key(KEYESCAPE);  // untick "Draw Names"
    KSSaveHeatMap d("Save Heat Map As Image", 750, 550, &y);
    d.slidex.value = 17.6f;
    EXPECT_EQ(d.ShowDialog(), 0);
    d.SaveKSPrefs();
    EXPECT_TRUE(pictures.empty());
    EXPECT_EQ(testprefs.shmslidex, 17);
    EXPECT_EQ(testprefs.shmshowname, 0);
    EXPECT_EQ(testprefs.shmshowdescription, 1);
}

// The lowest contrast here is 0.3: a typed 0.1 is raised to it without a message. Each change must
// also keep invmaxcolvalue at 7 / contrast, 7 being the number of palette entries on either side
// of the middle.
TEST_F(HeatMapPublisher, ContrastByWheelAndTypedValue)
{
    chipindi& y = solution();
    KSSaveHeatMap d("Save Heat Map As Image", 750, 550, &y);
    d.SetContrast(0.32f);
    // Cleared after SetContrast(), so that the check below shows the mark was set by the wheel.
    d.changed = 0;
    d.MouseWheel(660, 20, -1);
    EXPECT_FLOAT_EQ(d.Contrast(), 0.3f);
    EXPECT_FLOAT_EQ(maxcolvalue, 0.3f);
    EXPECT_FLOAT_EQ(invmaxcolvalue, 7.0f / 0.3f);
    EXPECT_TRUE(d.changed);
    d.MouseWheel(660, 20, 1);
    EXPECT_FLOAT_EQ(d.Contrast(), 0.33f);

    // The rows build on each other: the two refused inputs must leave the 2.5 of the row before
    // them in place.
    const struct {
        const char* typed;
        float contrast;
        bool refused;
    } cases[] = {{"0.1", 0.3f, false}, {"2.5", 2.5f, false}, {"0", 2.5f, true}, {"abc", 2.5f, true}};
    for (const auto& c : cases) {
        g.textanswers = {c.typed};
        g.log.clear();
        d.TypeContrast();
        EXPECT_FLOAT_EQ(d.Contrast(), c.contrast) << c.typed;
        EXPECT_EQ(g.log.find("Invalid value for color.\n") != std::string::npos, c.refused) << c.typed;
    }
}

}  // namespace
