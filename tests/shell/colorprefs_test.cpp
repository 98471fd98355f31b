// The colour preferences dialog, drawn into its image and pressed directly.
#include "engine/callbacks.h"
#include "engine/keys.h"
#include "graphics/dialogtesthost.h"
#include "model/instance/chipcore.h"
#include "model/instance/chipinstance.h"
#include "shell/colorprefs.h"

#include <algorithm>

namespace {

// Builds the colour dialog on a test host, sends it clicks and keys at fixed coordinates, and
// reads back pixels, widgets and the global palettes. Confirming writes to bgipalette and
// genexpcolor, so the fixture saves both before a test and restores them afterwards. Tests that
// use tabs, sliders or pixels call FormCreate first; the palette and hit arithmetic work without
// it. Pixels hold five bits per channel: 0x7C00 is full red alone, 0x7FFF all three.
constexpr uint16_t kRed = 0x7C00, kWhite = 0x7FFF;

struct ColourPrefsTest : ::testing::Test {
    void SetUp() override
    {
        std::copy(bgipalette, bgipalette + 16, savedclusters);
        std::copy(genexpcolor, genexpcolor + 15, savedpalette);
    }
    void TearDown() override
    {
        std::copy(savedclusters, savedclusters + 16, bgipalette);
        std::copy(savedpalette, savedpalette + 15, genexpcolor);
    }
    uint16_t px(int x, int y)
    {
        // Held for one read and released on return, so the dialog can draw again between two
        // calls.
        DialogHost::ImageLock lock(host.dialogs, 0);
        return lock.image()->pixel(x, y);
    }
    DialogTestHost host;
    uint32_t savedclusters[16], savedpalette[15];
};

TEST_F(ColourPrefsTest, ThePaletteRunsThroughTheThreeColours)
{
    KSClPreferenceWindow d("Kestrivale Preferences", 240, 350, -1, nullptr);
    d.threecolors[0] = 0x00E000, d.threecolors[1] = 0, d.threecolors[2] = 0x0000FF;
    d.RecalcPalette();
    EXPECT_EQ(d.newpalette[0], 0x00E000u);
    // The first half runs from place 0 to place 7 in sevenths: 0xE0 is 224, and 224 * 6 / 7 = 192,
    // which is 0xC0.
    EXPECT_EQ(d.newpalette[1], 0x00C000u);
    EXPECT_EQ(d.newpalette[7], 0u);
    // The second half climbs from place 7 to place 14: 255 / 7 is 36.4, cut to 36, which is 0x24.
    EXPECT_EQ(d.newpalette[8], 0x000024u);
    EXPECT_EQ(d.newpalette[14], 0x0000FFu);
}

TEST_F(ColourPrefsTest, CellsAndSwatchesAreHitInsideTheirBordersOnly)
{
    // Expected indexes, -1 for a miss. x 141 and 159 lie in column 0, while 140 and 160 are its
    // borders. Rows hold four cells, so (161, 95), column 1 of row 1, is 1 * 4 + 1 = 5.
    struct Case {
        int x, y, cell, swatch;
    } cases[] = {
        {140, 84, -1, -1}, {141, 84, 0, -1}, {160, 84, -1, -1}, {159, 93, 0, -1}, {161, 85, 1, -1}, {161, 95, 5, -1},
        {210, 144, -1, -1},  // the sixteenth cell
        {148, 260, -1, -1}, {149, 260, -1, 0}, {166, 260, -1, -1}, {173, 255, -1, 1}, {200, 271, -1, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KSClPreferenceWindow::CheckClickOnColor(c.x, c.y), c.cell) << c.x << "," << c.y;
        EXPECT_EQ(KSClPreferenceWindow::CheckClickOnThreeColors(c.x, c.y), c.swatch) << c.x << "," << c.y;
    }
}

TEST_F(ColourPrefsTest, TheSelectedColourIsFramedRedInBothGridsAndTheSixteenthCellStaysEmpty)
{
    KSClPreferenceWindow d("Kestrivale Preferences", 240, 350, 4, nullptr);
    d.FormCreate();
    // Colour 4 opens the second row, so its frame crosses y 95 in both grids; (21, 75) belongs to
    // cell 0.
    EXPECT_EQ(px(21, 95), kRed);
    EXPECT_EQ(px(141, 95), kRed);
    EXPECT_NE(px(21, 75), kRed);
    EXPECT_EQ(px(90, 144), kWhite);
    EXPECT_EQ(px(210, 144), kWhite);
    // Without an instance: only "Colors", and Tab stays there.
    EXPECT_EQ(d.tabs->count, 1);
    d.KeyDown(KEYTAB, 0, 0, 0);
    EXPECT_EQ(d.tabs->current, 0);
}

TEST_F(ColourPrefsTest, ConfirmingKeepsAnUntouchedPaletteAndTakesAReset)
{
    // A palette no three colours give.
    for (int i = 0; i < 15; ++i)
        genexpcolor[i] = 0x010101u * uint32_t(i * 17);
    // Places 0, 7 and 14 are where the three colours go. With 0 at places 0 and 7, a recalculated
    // palette would have 0 at place 1 instead of the stored 0x111111, so an unwanted recalculation
    // shows.
    genexpcolor[7] = 0, genexpcolor[14] = 0x0000FF;
    const std::vector<uint32_t> loaded(genexpcolor, genexpcolor + 15);
    {
        KSClPreferenceWindow d("Kestrivale Preferences", 240, 350, -1, nullptr);
        d.FormCreate();
        // Changes a cluster colour alone: it must be taken over while the other palette stays as
        // loaded.
        d.newclustercolors[2] = 0x123456;
        d.ApplyChanges();
        EXPECT_EQ(std::vector<uint32_t>(genexpcolor, genexpcolor + 15), loaded);
        EXPECT_EQ(bgipalette[2], 0x123456u);
    }
    {
        // The low colour's swatch, given a colour in the picker.
        const auto savedpicker = Ask4Color;
        setAsk4Colorfunc([](uint32_t, uint32_t* chosen) {
            *chosen = 0x00E000;
            return 1;
        });
        KSClPreferenceWindow d("Kestrivale Preferences", 240, 350, -1, nullptr);
        d.FormCreate();
        d.MouseDown(157, 263, 0, 0);
        // The picker is a global function, so it is put back as soon as the click has used it.
        setAsk4Colorfunc(savedpicker);
        d.KeyDown(KEYRETURN, 0, 0, 0);
        // The same ramp as in the first test: the picked low colour, 0 in the middle and 0x0000FF
        // at the top.
        EXPECT_EQ(genexpcolor[1], 0x00C000u);
        EXPECT_EQ(genexpcolor[8], 0x000024u);
    }
}

TEST_F(ColourPrefsTest, OthersTabTicksDisableSlidersAndTypedWidthsAreChecked)
{
    chipinstance inst;
    KSClPreferenceWindow d("Kestrivale Preferences", 240, 350, -1, &inst);
    d.FormCreate();
    ASSERT_EQ(d.tabs->count, 2);
    d.KeyDown(KEYTAB, 0, 0, 0);
    ASSERT_EQ(d.tabs->current, 1);
    // The click below toggles, so the box has to be ticked beforehand.
    d.names->state = 1;
    d.MouseDown(20, 120, 0, 0);  // untick the names
    EXPECT_EQ(d.names->state, 0);
    EXPECT_EQ(d.namewidth->enabled, 0);
    EXPECT_EQ(d.descriptionwidth->enabled, 1);
    // The description width's value box: 600 is refused, 321 taken.
    host.textanswers = {"600", "321"};
    // Each click asks for one number and uses one scripted answer. The box lies to the right of
    // the slider, so x is counted from the slider's end.
    d.MouseDown(d.descriptionwidth->x + d.descriptionwidth->w + 30, 187, 0, 0);
    d.MouseDown(d.descriptionwidth->x + d.descriptionwidth->w + 30, 187, 0, 0);
    EXPECT_EQ(int(d.descriptionwidth->value), 321);
    std::vector<std::string> asked;
    for (const auto& a : host.asked)
        asked.push_back(a.text);
    EXPECT_NE(std::find(asked.begin(), asked.end(), "Choose a value between 20 and 500 pixels."), asked.end());
    EXPECT_NE(std::find(asked.begin(), asked.end(), "Value must be between 20 and 500 pixels."), asked.end());
    // The name width: re-tick, then 400 is refused in 20..300.
    d.MouseDown(20, 120, 0, 0);
    host.textanswers = {"400"};
    d.MouseDown(d.namewidth->x + d.namewidth->w + 30, 142, 0, 0);
    // Clears the local list only; host.asked still holds the earlier questions, and the bound 300
    // tells the new texts from those.
    asked.clear();
    for (const auto& a : host.asked)
        asked.push_back(a.text);
    EXPECT_NE(std::find(asked.begin(), asked.end(), "Choose a value between 20 and 300 pixels."), asked.end());
    EXPECT_NE(std::find(asked.begin(), asked.end(), "Value must be between 20 and 300 pixels."), asked.end());
    EXPECT_NE(int(d.namewidth->value), 400);
}

} // namespace
