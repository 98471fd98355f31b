// The slider (its events on numbers, its painting on recorded calls) and the
// run-curve panel (layout, scales, scrolling and painting).
#include "drawrecorder.h"
#include "engine/keys.h"
#include "graphics/slider.h"
#include "graphics/taskcurves.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Track 100..300 (length 170 from 115), value box 311..365, rows 50..70.
BHSlider slider(float value = 50.0f)
{
    // The text passed last serves as the slider's hint. Bounds are the floats 0 to 100, so with
    // the default value of 50 the thumb stands halfway: 115 + 170 / 2 = 200.
    return BHSlider(100, 50, 200, 20, 0.0f, 100.0f, value, "Opacity");
}

// One slider runs through the whole sequence, so each expectation starts from the state left by
// the lines before it. The return values tell whether the control took the event, not whether its
// value changed.
TEST(SliderTest, DraggingPressingAndTheWheel)
{
    BHSlider s = slider();
    const int cx = s.ThumbCentre();
    EXPECT_EQ(cx, 115 + 85);
    EXPECT_EQ(s.OkDrag(cx - 20, 60), 0) << "beside the thumb";
    ASSERT_EQ(s.OkDrag(cx + 3, 60), 1);
    // The distance between pointer and thumb is kept at the press: the press is at 203 and the
    // result is 201 - 203 = -2. Later movements can then shift the thumb without a jump to the
    // pointer.
    EXPECT_EQ(s.grab, cx + 1 - (cx + 3));
    EXPECT_EQ(s.ProcessDrag(cx + 3, 60, cx + 1003, 60), 1);
    EXPECT_FLOAT_EQ(s.value, 100.0f) << "past the end: the maximum";
    // The start coordinates are zero here and the drag still works, as the running drag is
    // remembered in the slider from OkDrag until ProcessDrop.
    EXPECT_EQ(s.ProcessDrag(0, 0, -500, 0), 1);
    EXPECT_FLOAT_EQ(s.value, 0.0f);
    EXPECT_EQ(s.ProcessDrop(0, 0, 0, 0), 1);
    EXPECT_EQ(s.ProcessDrag(0, 0, 200, 0), 0) << "the drag has ended";

    s.value = 50.0f;
    // A click in the box is taken but leaves the value as it was. Both 311 and, for the wheel
    // below, 366 lie outside, so the left edge is exclusive.
    EXPECT_EQ(s.ProcessClick(330, 60), 1) << "the value box";
    EXPECT_FLOAT_EQ(s.value, 50.0f);
    EXPECT_EQ(s.ProcessClick(311, 60), 0) << "its edge";
    // A positive wheel delta lowers the value: 50 - 2 = 48. The delta of -100 would add 200 and is
    // held at the maximum of 100.
    EXPECT_EQ(s.HandWheelDelta(350, 60, 1), 1);
    EXPECT_FLOAT_EQ(s.value, 48.0f) << "one step, 2 % of the range";
    EXPECT_EQ(s.HandWheelDelta(350, 60, -100), 1);
    EXPECT_FLOAT_EQ(s.value, 100.0f);
    EXPECT_EQ(s.HandWheelDelta(366, 60, 1), 0);
}

// Enabled, visible and boxshown are three separate switches, and each kind of event obeys a
// different set of them. The test changes one at a time to pin down which event looks at which
// switch.
TEST(SliderTest, DisabledHiddenAndKeys)
{
    BHSlider s = slider();
    s.enabled = 0;
    const int cx = s.ThumbCentre();
    EXPECT_EQ(s.OkDrag(cx, 60), 0);
    EXPECT_EQ(s.ProcessClick(330, 60), 0);
    EXPECT_EQ(s.HandWheelDelta(200, 60, 1), 0);
    EXPECT_EQ(s.HandleKeyDown(KEYRIGHT, 0, 200, 60), 1) << "the arrows still act";
    EXPECT_FLOAT_EQ(s.value, 52.0f);
    // The value box counts as part of the slider for keys too, and a held modifier doesn't stop
    // the arrow. One step back takes 52 to 50.
    EXPECT_EQ(s.HandleKeyDown(KEYLEFT, MODMETA, 330, 60), 1);
    EXPECT_FLOAT_EQ(s.value, 50.0f);
    EXPECT_EQ(s.HandleKeyDown('a', 0, 200, 60), 0);

    s.enabled = 1;
    // Hiding the box shrinks the area for keys to the track, whose last tested pixel is 299. The
    // wheel keeps the full width, so a position at 330 is refused by one and taken by the other.
    s.boxshown = 0;
    EXPECT_EQ(s.HandleKeyDown(KEYRIGHT, 0, 330, 60), 0) << "over the hidden box";
    EXPECT_EQ(s.HandleKeyDown(KEYRIGHT, 0, 299, 60), 1);
    EXPECT_EQ(s.HandWheelDelta(330, 60, 1), 1) << "the wheel still reaches x + w + 65";

    s.visible = 0;
    EXPECT_EQ(s.HandleKeyDown(KEYRIGHT, 0, 200, 60), 0);
    EXPECT_EQ(s.ProcessHintOk(200, 60), 0);
    // ProcessHintOk and ProcessHint differ for a hidden slider: the first says no, while the
    // second goes by position alone. A caller that wants no hint from a hidden slider has to ask
    // the first one.
    EXPECT_STREQ(s.ProcessHint(360, 60), "Opacity") << "hints ignore visibility";
    EXPECT_EQ(s.ProcessHint(370, 60), nullptr);
    // A slider made without a hint text gives a null pointer, even for a position in its middle.
    EXPECT_EQ(BHSlider(0, 0, 10, 10, 0, 1, 0, nullptr).ProcessHint(5, 5), nullptr);
}

// With minimum and maximum both 5, the share (value - minimum) / (maximum - minimum) would divide
// zero by zero. The thumb has to stay at the track's start and a drag must leave the value at 5.
TEST(SliderTest, AnEmptyRangeKeepsTheThumbAtTheStart)
{
    BHSlider s(100, 50, 200, 20, 5.0f, 5.0f, 5.0f, nullptr);
    EXPECT_EQ(s.ThumbCentre(), 115);
    ASSERT_EQ(s.OkDrag(115, 60), 1);
    EXPECT_EQ(s.ProcessDrag(115, 60, 250, 60), 1);
    EXPECT_FLOAT_EQ(s.value, 5.0f);
    s.x = 10, s.w = 100;
    // Changing x and w alone doesn't move the track; ResetSlide derives it again. It leaves 15
    // pixels free at each end: 10 + 15 = 25 for the start and 100 - 30 = 70 for the length.
    s.ResetSlide();
    EXPECT_EQ(s.trackstart, 25);
    EXPECT_EQ(s.tracklength, 70);
}

TEST(SliderTest, Painting)
{
    DrawRecorder rec;
    BHSlider s = slider(25.0f);
    s.PaintBody();
    const auto texts = rec.only("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "25.00 %");
    // "25.00 %" has seven characters, one short of eight, so the text moves right by 3 pixels: 300
    // + 3 + 17 = 320.
    EXPECT_EQ(texts[0].args, (std::vector<long>{100 + 200 + 3 * (8 - 7) + 17, 55}));
    const auto pictures = rec.only("picture");
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].args, (std::vector<long>{25, 100, 51, 300, 67}));
    // The integer division gives 42, so the thumb's centre is 157 and its picture spans 143 to
    // 172. The first picture covers the full width of the track, the second is the thumb over it.
    const long cx = 115 + 170 / 4;
    EXPECT_EQ(pictures[1].args, (std::vector<long>{23, cx - 14, 51, cx + 15, 67}));

    rec.calls.clear();
    s.enabled = 0;
    s.integerdisplay = 1;
    // A unit of 100 characters is cut to 63, which keeps the copy within the slider's own buffer.
    // The short unit set next replaces it completely.
    s.SpecifyUnit(std::string(100, 'u').c_str());
    EXPECT_EQ(std::string(s.unit).size(), 63u);
    s.SpecifyUnit("px");
    s.PaintBody();
    EXPECT_EQ(rec.only("text")[0].text, "25 px");
    // The thumb has a picture of its own for the disabled state, 26 in place of 23.
    EXPECT_EQ(rec.only("picture")[1].args[0], 26);
    bool grey = false;
    // The recorder keeps calls in order, so the text's colour is the pen set directly before it.
    // Looking for the pair proves that the grey belongs to the text and not to some other part.
    for (size_t k = 0; k + 1 < rec.calls.size(); ++k)
        grey |= rec.calls[k] == DrawCall("pen", {0xB0B0B0}) && rec.calls[k + 1].op == "text";
    EXPECT_TRUE(grey);

    rec.calls.clear();
    s.boxshown = 0;
    s.PaintBody();
    EXPECT_EQ(rec.count("text"), 0u);
    EXPECT_EQ(rec.count("picture"), 2u);
    s.visible = 0;
    rec.calls.clear();
    s.PaintBody();
    EXPECT_TRUE(rec.calls.empty());
}

// --- run curves ---------------------------------------------------------------

std::unique_ptr<TaskCurves> panel(int curves, int h = 140, char fixedmax = 0, char percurve = 0)
{
    // The panel lies at the origin, so expected coordinates need no offset. With fixedmax and
    // percurve left at 0, all curves share one scale that follows the data.
    return std::make_unique<TaskCurves>(curves, 300, h, 10, 0, 0, 0xC00000, "Cost Function", fixedmax, 0, "%",
                                        percurve);
}

// The grid's lines in a panel at (0, 0) 300 wide with a meter side of m:
// horizontal ones from x m - 6 to 286, vertical ones from y 34 down.
size_t gridlines(const DrawRecorder& rec, bool vertical, int m = 140)
{
    // Lines are told apart by exact coordinates. The strict bounds leave out a vertical line on
    // the plot's left edge at m - 6. In panels no higher than 140 the tests pass the height as m.
    size_t n = 0;
    for (const DrawCall& c : rec.only("line"))
        n += vertical ? c.args[0] == c.args[2] && c.args[1] == 34 && c.args[0] > m - 6 && c.args[0] < 284
                      : c.args[0] == m - 6 && c.args[2] == 286;
    return n;
}

std::vector<std::string> texts(const DrawRecorder& rec)
{
    std::vector<std::string> out;
    for (const DrawCall& c : rec.only("text"))
        out.push_back(c.text);
    return out;
}

TEST(TaskCurvesTest, Layout)
{
    // At height 140 the meters have (140 - 68) / 3 = 24 rows. Resizing to 300 gives 232 / 3 = 77
    // while the side stays at 140, so the extra height goes into rows.
    auto p = panel(1);
    EXPECT_EQ(p->meterrows, 24);
    EXPECT_EQ(p->metersright, 96);
    EXPECT_EQ(p->metersbottom, 111);
    p->SetPosition(10, 140);
    EXPECT_EQ(p->metersleft, 24) << "the layout follows at the next resize";
    p->ResizeTo(400, 300);
    EXPECT_EQ(p->side, 140);
    EXPECT_EQ(p->metersleft, 34);
    EXPECT_EQ(p->metersright, 10 + 96);
    EXPECT_EQ(p->meterrows, (300 - 68) / 3);
    EXPECT_FLOAT_EQ(p->gridstep, 252.0f / 7.0f);
    auto three = panel(3, 100);
    EXPECT_EQ(three->metersright, 56);
    // The meters' 32 pixels are divided among three curves without rounding, hence a float.
    EXPECT_FLOAT_EQ(three->colwidth, 32.0f / 3.0f);
    auto longer = std::make_unique<TaskCurves>(1, 300, 140, 3, 0, 0, 0, std::string(400, 't').c_str(), 0, 0,
                                                "centimetres", 0);
    EXPECT_EQ(std::string(longer->title).size(), 255u);
    EXPECT_STREQ(longer->unit, "centimetr");
}

TEST(TaskCurvesTest, AnEmptyPanelPaintsItsFrameOnly)
{
    DrawRecorder rec;
    auto p = panel(2);
    p->PaintAllCurves(0);
    EXPECT_EQ(gridlines(rec, false) + gridlines(rec, true), 0u);
    EXPECT_EQ(rec.count("antiline"), 0u);
    for (const std::string& t : texts(rec))
        EXPECT_EQ(t, "Cost Function") << "only the title";
    // Every meter row of both curves, full and partial, in the unlit colours.
    size_t unlit = 0;
    // A bar takes the pen set just before it, so neighbouring calls are compared. Two curves with
    // 24 rows and two bars per row make 96.
    for (size_t k = 0; k + 1 < rec.calls.size(); ++k)
        if (rec.calls[k].op == "pen" && rec.calls[k + 1].op == "bar" &&
            (rec.calls[k].args[0] == 0x005000 || rec.calls[k].args[0] == 0x006000 ||
             rec.calls[k].args[0] == 0x303000 || rec.calls[k].args[0] == 0x404000))
            ++unlit;
    EXPECT_EQ(unlit, 2u * 2u * 24u);
}

TEST(TaskCurvesTest, OneValueLightsTheMeterAndDrawsNoCurve)
{
    DrawRecorder rec;
    auto p = panel(1);
    float v = 7.25f;
    p->AddOneValue(&v);
    // The first value sets both ends of the scale, which leaves a range of zero. The meter must
    // cope with that and lights all 24 rows. A curve needs a second value, but the grid appears
    // already.
    EXPECT_FLOAT_EQ(p->scalemax[0], 7.25f);
    EXPECT_FLOAT_EQ(p->scalemin[0], 7.25f);
    p->PaintAllCurves(0);
    size_t litrows = 0;
    for (size_t k = 0; k + 1 < rec.calls.size(); ++k)
        litrows += rec.calls[k] == DrawCall("pen", {0x00E000}) && rec.calls[k + 1].op == "bar";
    EXPECT_EQ(litrows, 24u);
    const auto t = texts(rec);
    EXPECT_NE(std::find(t.begin(), t.end(), "7.25%"), t.end());
    EXPECT_EQ(rec.count("antiline"), 0u);
    EXPECT_EQ(gridlines(rec, false), 7u);
    EXPECT_GT(gridlines(rec, true), 5u);
}

TEST(TaskCurvesTest, TheLabelShowsTheMiddleCurve)
{
    for (int curves = 1; curves <= 3; ++curves) {
        DrawRecorder rec;
        auto p = panel(curves);
        float v[3] = {1.0f, 2.0f, 3.0f};
        p->AddOneValue(v);
        p->PaintAllCurves(0);
        const auto t = texts(rec);
        // For an even count the lower middle is shown: index (curves - 1) / 2 gives 0, 0 and 1 for
        // one, two and three curves.
        const std::string expected = curves == 3 ? "2.00%" : "1.00%";
        EXPECT_NE(std::find(t.begin(), t.end(), expected), t.end()) << curves;
    }
}

TEST(TaskCurvesTest, CurvesScrollingAndCapacity)
{
    DrawRecorder rec;
    auto p = panel(2);
    for (int g = 0; g < 1030; ++g) {
        // The offset of 6 makes the last stored generation, g = 1023, carry 1029 % 10 = 9. If
        // later values pushed out older ones, the last would be g = 1029 with 5, and the check at
        // the plot's top would fail.
        float v[2] = {float((g + 6) % 10), 1.0f};
        p->AddOneValue(v);
    }
    // Positions count single values, not generations, so each is a multiple of the number of
    // curves.
    EXPECT_EQ(p->stored, 2 * 1024) << "the 1,025th value is ignored";
    EXPECT_EQ(p->firstshown, 2 * 1024);
    EXPECT_EQ(p->scroll, 2 * 1024);

    ASSERT_EQ(p->OkDrag(200, 70), 1);
    EXPECT_EQ(p->ProcessDrag(200, 5000), 1);
    EXPECT_EQ(p->firstshown, 2) << "far right: one generation";
    EXPECT_EQ(p->ProcessDrag(200, -5000), 1);
    EXPECT_EQ(p->firstshown, 2 * 1024) << "far left: the newest";
    EXPECT_EQ(p->ProcessDrag(200, 210), 1);
    // Ten pixels to the right go back five generations at 2 pixels each, times two curves: 2048 -
    // 10 = 2038.
    EXPECT_EQ(p->firstshown, 2 * 1024 - 2 * 5);
    // The drop answers 0 but still ends the drag, as the refused movement after it shows.
    EXPECT_EQ(p->ProcessDrop(0, 0), 0);
    EXPECT_EQ(p->ProcessDrag(200, 250), 0);
    EXPECT_EQ(p->OkDrag(100, 70), 0) << "over the meters";
    // The second argument is the number of curves the position was counted in: 600 / 3 = 200
    // generations, which is 400 values in this panel of two.
    p->SetBeginShow(600, 3);
    EXPECT_EQ(p->firstshown, 400);
    p->SetBeginShow(900000, 1);
    EXPECT_EQ(p->firstshown, 2 * 1024) << "never past the stored generations";
    p->SetBeginShow(2048, 2);

    // The newest 75 generations, 2 pixels each, on the shared scale 0 to 9.
    p->PaintAllCurves(0);
    const auto curves = rec.only("antiline");
    // Integer division: 151 / 2 = 75 segments for each curve. The curves are drawn one after the
    // other, so curve 1 starts at index 75.
    const int span = (300 - 140 - 9) / 2;
    ASSERT_EQ(curves.size(), size_t(2 * span));
    EXPECT_EQ(curves[0].args[0], 140 - 5);
    for (const DrawCall& c : curves) {
        EXPECT_GE(c.args[3], 34);
        EXPECT_LE(c.args[3], 34 + 92);
        EXPECT_EQ(c.args[2], c.args[0] + 2);
        EXPECT_LT(c.args[0], 300 - 14);
    }
    // The last generation (value 9, the maximum) ends at the top of the plot;
    // curve 1 (value 1) runs level.
    EXPECT_EQ(curves[size_t(span - 1)].args[3], 34);
    EXPECT_EQ(curves[size_t(span)].args[1], 115);  // 126 - 92 / 9
    EXPECT_EQ(curves.back().args[3], 115);
}

TEST(TaskCurvesTest, FixedMaximumAndOwnScales)
{
    auto p = panel(1, 140, 1);
    float v = 350.0f;
    p->AddOneValue(&v);
    // AddOneValue writes the limited number back through its pointer, so a caller that still needs
    // the raw value must copy it first.
    EXPECT_FLOAT_EQ(v, 200.0f) << "lowered in the caller's array";
    EXPECT_FLOAT_EQ(p->scalemax[0], 200.0f);

    auto own = panel(2, 140, 0, 1);
    // The ranges 5 to 6 and -4 to -3 don't overlap, so a shared scale would show up in all four
    // limits.
    float a[2] = {5.0f, -3.0f}, b[2] = {6.0f, -4.0f};
    own->AddOneValue(a);
    own->AddOneValue(b);
    EXPECT_FLOAT_EQ(own->scalemax[0], 6.0f);
    EXPECT_FLOAT_EQ(own->scalemin[0], 5.0f);
    EXPECT_FLOAT_EQ(own->scalemax[1], -3.0f);
    EXPECT_FLOAT_EQ(own->scalemin[1], -4.0f);
    DrawRecorder rec;
    own->PaintAllCurves(0);
    EXPECT_EQ(rec.count("antiline"), 4u) << "each curve on its own scale";
}

TEST(TaskCurvesTest, LowPanelsDrawNoVerticalGridLines)
{
    // The lowest panel, 20 high, ends above y 34, where vertical grid lines begin. The seven
    // horizontal ones are drawn regardless.
    for (int h : {54, 40, 20}) {
        DrawRecorder rec;
        auto p = panel(1, h);
        float a = 1.0f, b = 2.0f;
        p->AddOneValue(&a);
        p->AddOneValue(&b);
        p->PaintAllCurves(0);
        EXPECT_EQ(gridlines(rec, true, h), 0u) << "height " << h;
        EXPECT_EQ(gridlines(rec, false, h), 7u) << "height " << h;
    }
}

} // namespace
