// Painting helpers, push buttons and check boxes on a dialog device: pixels
// of the helpers, the stock pictures and captions of the widgets, and the
// press tracking with a scripted mouse.
#include "dialogtesthost.h"
#include "graphics/buttons.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "support/marks.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Picture = WidgetTestHost::Picture;
using kvtest::kWhite;

// Draws on a 240 by 120 image that starts white and watches the widgets from three sides: pixels
// through changed(), stock pictures through host.pictures, captions through services.texts. A test
// paints or clicks, checks the records and calls clear() before its next case; without that the
// lists go on growing and an index such as texts[0] still means the earlier drawing.
class WidgetTest : public DialogDrawingTest<WidgetTestHost, 240, 120> {
protected:
    // The pixels that are no longer white.
    std::set<std::pair<int, int>> changed()
    {
        std::set<std::pair<int, int>> out;
        // The lock gives access to the image and lasts until the return. The loop bounds below
        // repeat the size in the fixture's template arguments, so the two have to change together.
        DialogHost::ImageLock lock(host.dialogs, 0);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 240; ++x)
                if (lock.image()->pixel(x, y) != kWhite)
                    out.insert({x, y});
        return out;
    }
    void clear()
    {
        // Fill and pen are both white afterwards, so whatever is drawn with the current pen stays
        // invisible until another colour is set. The scripted mouse, services.held and
        // services.calls are not reset here.
        setfillstyle(0, 0xFFFFFF);
        setcolor(0xFFFFFF);
        bar(0, 0, 240, 120);
        host.pictures.clear();
        services.texts.clear();
    }

    RecordingServices services;
};

} // namespace

TEST_F(WidgetTest, Bar3dBevelsOnePixelInsideFromFourRowsUp)
{
    // Three rows high, one short of the minimum, so nothing is drawn.
    bar3d(5, 5, 25, 8);
    EXPECT_TRUE(changed().empty());
    const uint16_t dark = grpixel(0x808080u), light = grpixel(0xE0E0E0u);
    // Right and bottom are exclusive: the last pixel of 5..25 is 24, so one pixel inside means 6
    // on the left and top but 23 on the right and bottom. The white checks at 5 and 24 keep the
    // outermost ring bare.
    bar3d(5, 5, 25, 25);
    EXPECT_EQ(px(6, 15), dark);    // left
    EXPECT_EQ(px(15, 23), dark);   // bottom
    EXPECT_EQ(px(15, 6), light);   // top
    EXPECT_EQ(px(23, 15), light);  // right
    EXPECT_EQ(px(5, 15), kWhite);
    EXPECT_EQ(px(15, 15), kWhite);
    EXPECT_EQ(px(24, 15), kWhite);
    clear();
    bar3dinv(5, 5, 25, 25);
    EXPECT_EQ(px(6, 15), light);
    EXPECT_EQ(px(23, 15), dark);
    clear();
    // Four rows is the smallest height that draws: rows 30 to 33, with the bevel on the inner rows
    // 31 and 32.
    bar3d(30, 30, 60, 34);
    EXPECT_EQ(px(31, 32), dark);
    EXPECT_EQ(px(40, 31), light);
}

TEST_F(WidgetTest, HatchingFollowsTheDiagonalsEightPixelsApart)
{
    setcolor(0);
    drawPatternRect(0, 0, 0, 21, 21, 0);
    // Within 0..20 the differences x - y that divide by 8 are -16, -8, 0, 8 and 16, so five
    // diagonals are expected and no other pixel.
    std::set<std::pair<int, int>> expect;
    for (int y = 0; y <= 20; ++y)
        for (int x = 0; x <= 20; ++x)
            if ((x - y) % 8 == 0 && std::abs(x - y) <= 16)
                expect.insert({x, y});
    EXPECT_EQ(changed(), expect);

    // Mode 0 starts at the corner; mode 1 keeps to the image, bottom row bare.
    clear();
    setcolor(0);
    // A corner away from the origin tells the two modes apart: 103 - 10 = 93 leaves 5 when divided
    // by 8, so lines counted from the corner and lines counted from the image origin cannot
    // coincide.
    drawPatternRect(0, 103, 10, 130, 40, 0);
    for (const auto& [x, y] : changed())
        EXPECT_EQ(((x - 103) - (y - 10)) % 8, 0) << x << "," << y;
    clear();
    setcolor(0);
    drawPatternRect(1, 103, 10, 130, 40, 0);
    expect.clear();
    // The right column 129 is hatched while the rows stop at 38, leaving row 39, the last one
    // inside the rectangle, white.
    for (int y = 10; y <= 38; ++y)
        for (int x = 103; x <= 129; ++x)
            if ((x - y) % 8 == 0)
                expect.insert({x, y});
    EXPECT_EQ(changed(), expect);

    // Too small for mode 1: hatched from its corner; too thin at all, or another mode: nothing.
    clear();
    setcolor(0);
    // Only 6 pixels wide. 101 - 10 = 91 is no multiple of 8, so a mark at the corner can only come
    // from lines counted from that corner, not from the image's own diagonals.
    drawPatternRect(1, 101, 10, 107, 30, 0);
    EXPECT_TRUE(changed().count({101, 10}));
    clear();
    drawPatternRect(0, 10, 10, 12, 40, 0);
    drawPatternRect(2, 10, 10, 40, 40, 0);
    EXPECT_TRUE(changed().empty());
}

TEST_F(WidgetTest, PlacardsAreStripedAndFramed)
{
    // The last argument 1 gives the darker stripes: row 12 is C1 here against E1 with 0, and row
    // 14 is CF against white. The samples at x = 30 are far from the sides, so only the row
    // decides their colour.
    MyDrawPlacard(10, 10, 60, 30, 1);
    EXPECT_EQ(px(10, 20), grpixel(0xB0B0B0u));
    EXPECT_EQ(px(30, 12), grpixel(0xC1C1C1u));
    EXPECT_EQ(px(30, 13), grpixel(0xD3D3D3u));
    EXPECT_EQ(px(30, 14), grpixel(0xCFCFCFu));
    clear();
    MyDrawPlacard(10, 10, 60, 30, 0);
    EXPECT_EQ(px(30, 12), grpixel(0xE1E1E1u));
    EXPECT_EQ(px(30, 13), grpixel(0xF3F3F3u));
    EXPECT_EQ(px(30, 14), kWhite);
    clear();
    // This variant has its stripes one row higher and in the opposite order: F3 on row 11, then E1
    // on row 12.
    MyDrawPlacard2(10, 10, 60, 30);
    EXPECT_EQ(px(10, 14), grpixel(0xE0E0E0u));
    EXPECT_EQ(px(30, 11), grpixel(0xF3F3F3u));
    EXPECT_EQ(px(30, 12), grpixel(0xE1E1E1u));
}

TEST_F(WidgetTest, AButtonCentresItsCaptionOnItsFace)
{
    BHButton b(10, 10, 100, 20, ButtonStyle::chosen, "Starts it", "  Hello");
    b.Paint();
    // The face lies 1 pixel above the button: drawn at y + 4, 5 pixels up.
    EXPECT_EQ(host.pictures, (std::vector<Picture>{{10, 3, 10, 9, 110, 29}}));
    // Five letters of 6 pixels make 30, so the leading blanks of the caption are not counted: (100
    // - 30) / 2 - 5 = 30. The caption is drawn twice, one pixel apart, at 44 and 45.
    EXPECT_EQ(b.captionoffset, (100 - 30) / 2 - 5);
    ASSERT_EQ(services.texts.size(), 2u);
    EXPECT_EQ(services.texts[0].text, "Hello");
    EXPECT_EQ(services.texts[0].x, 10 + 30 + 4);
    EXPECT_EQ(services.texts[1].x, 10 + 30 + 5);
    EXPECT_EQ(services.texts[0].y, 14 + 10 - 9);
    EXPECT_EQ(services.texts[0].clip, (GrRect{0, 0, 240, 120}));

    clear();
    // The offset has to follow the new width: (200 - 30) / 2 - 5 = 80, which puts the first text
    // at 104. An offset kept from the first Paint would give 54.
    b.SetPositionAndSize(20, 30, 200, 24);
    b.Paint();
    EXPECT_EQ(services.texts[0].x, 20 + 80 + 4);
    EXPECT_EQ(host.pictures[0], (Picture{10, 3, 20, 29, 220, 53}));

    // Wider than the face: no offset, cut to the face's inside.
    clear();
    BHButton wide(10, 10, 60, 20, ButtonStyle::normal, nullptr, "A caption far too long for it");
    wide.captioncolour = 0x0000FF;
    wide.Paint();
    EXPECT_EQ(wide.captionoffset, 0);
    EXPECT_EQ(host.numbers(), std::vector<int>{2});
    EXPECT_EQ(services.texts[0].x, 14);
    // The face covers 10..70 by 9..29; the clip takes 3 pixels off each side, 2 off the top and 1
    // off the bottom.
    EXPECT_EQ(services.texts[0].clip, (GrRect{13, 11, 67, 28})) << "the underscore row inside";
    EXPECT_EQ(services.texts[0].pen, grcolor(0x0000FFu));
    // Starting from ones shows that getgrclipping really writes all four values; the OR is 0 only
    // if each of them came back as 0.
    int c[4] = {1, 1, 1, 1};
    getgrclipping(&c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0] | c[1] | c[2] | c[3], 0) << "the caller's clip comes back";

    // Nearly as wide: from the face's inner edge, so the first letter is whole.
    clear();
    // 54 pixels: centred it would start 3 too far left.
    BHButton close(10, 10, 60, 20, ButtonStyle::normal, nullptr, "123456789");
    close.Paint();
    // The usual sum gives (60 - 54) / 2 - 5 = -2 and a start at 12, outside the clip. An offset of
    // -1 starts the text at 10 - 1 + 4 = 13, exactly the clip's left edge.
    EXPECT_EQ(close.captionoffset, -1);
    EXPECT_EQ(services.texts[0].x, 13);
    EXPECT_EQ(services.texts[0].clip.x1, 13);

    // The point lies in the button's moved rectangle. A point outside gives null, and so does a
    // button without a hint even when the point is on it.
    EXPECT_STREQ(b.ProcessHint(30, 40), "Starts it");
    EXPECT_EQ(b.ProcessHint(5, 5), nullptr);
    EXPECT_EQ(wide.ProcessHint(20, 20), nullptr);
}

TEST_F(WidgetTest, AButtonTracksItsPress)
{
    BHButton b(10, 10, 100, 20, ButtonStyle::chosen, nullptr, "Go");
    // Each row scripts one press. The faces are the picture numbers in drawing order: 5 is the
    // pressed face, 3 the chosen and 2 the normal one. A new face is drawn only when the mouse
    // crosses the edge, so two positions on the button give a single 5.
    struct Row {
        const char* what;
        ButtonStyle style;
        std::vector<std::pair<int, int>> path;  // mouse while the button is held
        char result;
        std::vector<int> faces;
    };
    const Row rows[] = {
        {"released on it", ButtonStyle::chosen, {{50, 15}, {60, 20}}, 1, {5}},
        {"dragged off and released", ButtonStyle::chosen, {{50, 15}, {150, 15}, {150, 40}}, 0, {5, 3}},
        {"off and back", ButtonStyle::normal, {{150, 15}, {50, 27}}, 1, {5, 2, 5}},
        {"off by the face's bottom edge", ButtonStyle::chosen, {{50, 29}}, 0, {5, 3}},
        {"disabled", ButtonStyle::disabled, {{50, 15}}, 0, {}},
    };
    // One button serves all rows, so a press that left something behind would spoil the next row.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        clear();
        b.style = r.style;
        host.mousepath.assign(r.path.begin(), r.path.end());
        services.held = int(r.path.size());
        // The pump counter runs on through the test, hence the difference. Tracking takes one pump
        // for each scripted position, and a disabled button does not enter the loop at all.
        const int pumps = host.pumps;
        EXPECT_EQ(b.ProcessClick(40, 15), r.result);
        EXPECT_EQ(host.numbers(), r.faces);
        EXPECT_EQ(host.pumps - pumps, r.style == ButtonStyle::disabled ? 0 : int(r.path.size()));
    }
    b.style = ButtonStyle::chosen;
    EXPECT_EQ(b.ProcessClick(5, 15), 0);
    // A press on the row below the face: no pressed face left behind, nothing done.
    clear();
    // The button covers rows 10 to 29, but its face, drawn one row higher, ends at 28. Row 29
    // belongs to the button and still does not count as a press.
    host.mousepath = {{40, 29}};
    services.held = 1;
    EXPECT_EQ(b.ProcessClick(40, 29), 0);
    EXPECT_TRUE(host.numbers().empty()) << "the face stays as it was";
    b.visible = 0;
    EXPECT_EQ(b.ProcessClick(40, 15), 0);
    const size_t drawn = host.pictures.size();
    b.Paint();
    EXPECT_EQ(host.pictures.size(), drawn);
}

TEST_F(WidgetTest, CheckOneButtonTracksAFaceWithAnArrow)
{
    // The record is one byte followed directly by the colour. The colour therefore sits at an
    // unaligned address and is copied in with memcpy instead of being stored through a pointer.
    char record[1 + sizeof(unsigned)] = {1};
    const unsigned red = 0x0000FF;
    memcpy(record + 1, &red, sizeof red);
    host.mousepath = {{70, 15}};
    services.held = 1;
    EXPECT_EQ(checkonebutton(100, 14, 40, 70, 15, record, 20, 0), 1);
    EXPECT_EQ(host.numbers(), std::vector<int>{5});
    EXPECT_TRUE(services.texts.empty());
    EXPECT_EQ(px(84, 16), grpixel(red)) << "the left arrow's tip";
    // x = 50 is more than 40 pixels left of 100, whereas the press at 70 was within that reach:
    // the button extends leftwards from its first argument.
    EXPECT_EQ(checkonebutton(100, 14, 40, 50, 15, record, 20, 0), 0);
}

TEST_F(WidgetTest, AnArrowButtonDrawsItsArrowAndTracks)
{
    BHButtonArrow right(10, 10, 40, 20, ButtonStyle::normal, nullptr, 1, 0x00FF00);
    right.Paint();
    EXPECT_EQ(host.numbers(), std::vector<int>{2});
    EXPECT_TRUE(services.texts.empty() || services.texts[0].text.empty());
    // 10 + 20 + 5 = 35 and 10 + 10 - 2 = 18.
    EXPECT_EQ(px(35, 18), grpixel(0x00FF00u)) << "tip at (x + w/2 + 5, y + h/2 - 2)";
    clear();
    BHButtonArrow none(10, 50, 40, 20, ButtonStyle::chosen, nullptr, 7, 0x00FF00);
    none.Paint();
    EXPECT_TRUE(changed().empty());
    clear();
    // The only scripted position is off the button, so the pressed face is followed by the normal
    // one and the arrow has to be drawn again on top of it.
    host.mousepath = {{200, 100}};
    services.held = 1;
    EXPECT_EQ(right.ProcessClick(20, 15), 0);
    EXPECT_EQ(host.numbers(), (std::vector<int>{5, 2}));
    EXPECT_EQ(px(35, 18), grpixel(0x00FF00u)) << "in its own colour once the mouse left";
}

TEST_F(WidgetTest, ACheckBoxTogglesAndItsLabelCountsOnceMeasured)
{
    BHCheckBox box(10, 10, 14, 16, 0, "Keeps it", "Label");
    // The label's width is known only after Paint has measured it, so until then a click on the
    // text misses.
    EXPECT_EQ(box.ProcessClick(30, 15), 0) << "the label is not measured yet";
    box.Paint();
    EXPECT_EQ(box.labelwidth, 30);
    EXPECT_EQ(host.pictures, (std::vector<Picture>{{10, 0, 10, 11, 24, 27}}));
    ASSERT_EQ(services.texts.size(), 2u);
    EXPECT_EQ(services.texts[0].x, 30);
    EXPECT_EQ(services.texts[1].x, 31);
    EXPECT_EQ(services.texts[0].y, 15);
    // The result says that the click was taken, not the new state: the second click also returns 1
    // while state goes back to 0. The label spans 30..60, so x = 60 is already past it.
    EXPECT_EQ(box.ProcessClick(30, 15), 1);
    EXPECT_EQ(box.state, 1);
    EXPECT_EQ(box.ProcessClick(15, 15), 1);
    EXPECT_EQ(box.state, 0);
    EXPECT_EQ(box.ProcessClick(60, 15), 0);
    EXPECT_STREQ(box.ProcessHint(30, 15), "Keeps it");
    // Disabling stops the clicks but keeps the hint.
    box.enabled = 0;
    EXPECT_EQ(box.ProcessClick(15, 15), 0);
    EXPECT_STREQ(box.ProcessHint(30, 15), "Keeps it");

    // Together with the enabled, empty box painted above, the rows cover all eight mixes of look,
    // state and enabled. The choice look uses pictures 29 to 32 and is one pixel wider on either
    // side.
    struct Row {
        char choice, state, enabled;
        Picture picture;
    };
    const Row rows[] = {
        {0, 1, 1, {10, 1, 10, 11, 24, 27}},  {0, 0, 0, {10, 27, 10, 11, 24, 27}},
        {0, 1, 0, {10, 28, 10, 11, 24, 27}}, {1, 0, 1, {10, 29, 9, 11, 25, 27}},
        {1, 1, 1, {10, 30, 9, 11, 25, 27}},  {1, 0, 0, {10, 31, 9, 11, 25, 27}},
        {1, 1, 0, {10, 32, 9, 11, 25, 27}},
    };
    for (const Row& r : rows) {
        clear();
        box.choicelook = r.choice, box.state = r.state, box.enabled = r.enabled;
        box.Paint();
        EXPECT_EQ(host.pictures.back(), r.picture);
        EXPECT_EQ(services.texts[0].pen, grcolor(r.enabled ? 0x000000u : 0xB0B0B0u));
    }
    clear();
    box.visible = 0;
    box.Paint();
    EXPECT_TRUE(host.pictures.empty());
    EXPECT_EQ(box.ProcessClick(15, 15), 0);
}

TEST_F(WidgetTest, ShadedTextHasAHaloAndLeavesThePlainStyle)
{
    outtextxyshaded(20, 30, "Hi", 1);
    // Four grey copies around the place come first and the black text last, so that the halo
    // cannot cover it.
    ASSERT_EQ(services.texts.size(), 5u);
    EXPECT_EQ(services.texts[0].x, 19);
    EXPECT_EQ(services.texts[3].y, 29);
    EXPECT_EQ(services.texts[0].pen, grcolor(0xC0C0C0u));
    EXPECT_EQ(services.texts[4].pen, grcolor(0x000000u));
    EXPECT_NE(services.calls[0].find("style 1"), std::string::npos);
    EXPECT_EQ(macApp->dialogtextstyle, 0);
}

// Six pixels a character here: a name too wide for its box goes on over more lines.
TEST_F(WidgetTest, TextsAreBrokenIntoTheLinesThatFit)
{
    struct Case {
        const char* text;
        int width, lines;
        std::vector<std::string> expected;
    };
    // A width of 48 holds 8 characters. "RMS-high" just fits; the 21 letters without a blank are
    // cut after 8, and the last allowed line keeps 6 letters to leave room for the two dots. Empty
    // text gives no line, and a width below one character still gives the dots.
    const Case cases[] = {
        {"RMS-high \"k6\"", 48, 2, {"RMS-high", "\"k6\""}},
        {"ID 12", 48, 2, {"ID 12"}},
        {"abcdefghijklmnopqrstu", 48, 2, {"abcdefgh", "ijklmn.."}},
        {"High in AML and more", 48, 3, {"High in", "AML and", "more"}},
        {"", 48, 2, {}},
        {"xy", 3, 1, {".."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fittedlines(c.text, c.width, c.lines), c.expected) << c.text;
}
