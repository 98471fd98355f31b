// The tool bar of the cluster window: modes and height, the contrast wheel,
// the Choose prompt, the axis arrows and the scatter option row, disabled
// controls, and the row-height slider.
#include "windowfixture.h"

namespace {

using ToolBar = ClusterWindow;

TEST_F(ToolBar, ModeKeysAndButtonsSetTheModeAndHeight)
{
    chipindi& x = prepared();
    // The heat map key comes last on purpose: the window then stands in DISPLAYHEAT, so the first
    // button pressed below, the 2-D one, is a real change of mode and has to count as a redraw.
    const struct {
        char key;
        DisplayMode mode;
        int height;
    } keys[] = {{'2', DISPLAY2D, 132}, {'3', DISPLAY3D, 132}, {'1', DISPLAYHEAT, 110}};
    for (const auto& k : keys) {
        ::grkeydn(k.key, 0, 600, 300, 0);
        EXPECT_EQ(ci().mode2d, k.mode) << k.key;
        EXPECT_EQ(gheader->GetHeight(), k.height) << k.key;
    }
    // Each press here must differ from the mode before it, since the loop expects exactly one
    // redraw per press. The list ends with the heat map, which the press after the loop repeats as
    // the current mode.
    const struct {
        int x;
        DisplayMode mode;
    } buttons[] = {{115, DISPLAY2D}, {190, DISPLAY3D}, {40, DISPLAYHEAT}};
    for (const auto& b : buttons) {
        const int before = redraws;
        EXPECT_EQ(::grmousedn(b.x, 12, 0), nullptr);
        EXPECT_EQ(ci().mode2d, b.mode);
        EXPECT_EQ(redraws, before + 1) << "a new mode lays the window out again";
    }
    // The current mode's button redraws the left block only.
    const int before = redraws;
    ::grmousedn(40, 12, 0);
    EXPECT_EQ(redraws, before);
    EXPECT_EQ(ci().mode2d, DISPLAYHEAT);
    (void)x;
}

TEST_F(ToolBar, ContrastWheelNeverGoesBelowPointThree)
{
    prepared();
    // The expected values fit a step of ten percent: 1.0 goes up to 1.1 and 2.0 down to 1.8. From
    // 0.33 a step down would give 0.297, so the floor of 0.3 takes over, and a value already at
    // the floor stays there.
    const struct {
        float c;
        int delta;
        float expected;
    } cases[] = {{0.33f, -1, 0.3f}, {0.3f, -1, 0.3f}, {1.0f, 1, 1.1f}, {2.0f, -1, 1.8f}};
    for (const auto& t : cases) {
        ci().heatmaxvalue = t.c;
        ::grmousewheel(140, 33, 0, t.delta);
        EXPECT_FLOAT_EQ(ci().heatmaxvalue, t.expected) << t.c;
        // The two globals must follow the instance's value on each turn of the wheel; at 1.8 the
        // inverse is 7 / 1.8, about 3.89.
        EXPECT_FLOAT_EQ(maxcolvalue, t.expected);
        EXPECT_FLOAT_EQ(invmaxcolvalue, 7.0f / t.expected);
    }
    // A press on the contrast box opens the contrast dialog.
    ::grmousedn(140, 33, 0);
    EXPECT_TRUE(hooks.has("contrast Change contrast value"));
}

TEST_F(ToolBar, ChooseTakesAVerticalMaximumAboveZero)
{
    prepared();
    // The value kept is the reciprocal of the number typed, so 4 gives 0.25. A refused number sets
    // mode 1 and an empty answer sets mode 3, both leaving 0.5 as it was; a cancelled prompt
    // changes neither value.
    const struct {
        const char* answer;  // null: cancelled
        int scaling;
        float chomax;
        bool refused;
    } cases[] = {
        {"0", 1, 0.5f, true}, {"-3", 1, 0.5f, true}, {"4", 3, 0.25f, false}, {"", 3, 0.5f, false},
        {nullptr, 2, 0.5f, false},
    };
    for (const auto& c : cases) {
        // Starting from 2 keeps the outcomes apart: 1 means refused, 3 accepted, and 2 that the
        // prompt was cancelled.
        ci().biggraphmode = 2;
        ci().chomaxvalue = 0.5f;
        // Both lists are emptied for each case, or a refusal recorded for "-3" would still be
        // found when "4" is checked. With no answer queued the prompt counts as cancelled.
        g.asked.clear();
        g.textanswers.clear();
        if (c.answer)
            g.textanswers.push_back(c.answer);
        ::grmousedn(197, 76, 0);
        const std::string what = c.answer ? c.answer : "cancel";
        EXPECT_EQ(ci().biggraphmode, c.scaling) << what;
        EXPECT_FLOAT_EQ(ci().chomaxvalue, c.chomax) << what;
        bool message = false;
        // The prompt and a refusal land in the same list, so the whole list is searched and each
        // entry is told apart by its kind.
        for (const auto& a : g.asked) {
            if (a.kind == "text") {
                EXPECT_EQ(a.text, "Vertical Max value:");
            }
            message |= a.kind == "message" && a.text == "Sorry, must be above 0.";
        }
        EXPECT_EQ(message, c.refused) << what;
    }
}

TEST_F(ToolBar, AxisArrowsWrapAndTheOptionRowFollowsTheWidth)
{
    chipindi& x = prepared();
    ::grkeydn('2', 0, 600, 300, 0);
    ci().selectx = 0;
    ::grmousedn(60, 55, 0);  // previous, row X
    EXPECT_EQ(ci().selectx, 3) << "0 wraps to the last experiment";
    ::grmousedn(215, 55, 0);  // next, row X
    EXPECT_EQ(ci().selectx, 0);
    // The second row wraps at the other end: the fixture loads four experiments, so the one after
    // 3 is 0.
    ci().selecty = 3;
    ::grmousedn(215, 77, 0);
    EXPECT_EQ(ci().selecty, 0);
    EXPECT_TRUE(hooks.has("2d"));

    // The axis dialog: two tables in 2-D, the choice taken on OK.
    hooks.choiceok = true;
    // The scripted chooser copies these into the dialog's selection and returns 1, which stands
    // for OK.
    hooks.chosen[0] = 2, hooks.chosen[1] = 1;
    ::grmousedn(130, 55, 0);
    EXPECT_EQ(hooks.last.tables, 2);
    EXPECT_EQ(hooks.last.entries.size(), 4u);
    EXPECT_EQ(ci().selectx, 2);
    EXPECT_EQ(ci().selecty, 1);

    // References rather than copies, so the checks after the switch to 3-D read the new layout
    // from the same buttons.
    const auto& points = gheader->scatter[GraphHeader::POINTS];
    const auto& lines = gheader->scatter[GraphHeader::LINES];
    EXPECT_EQ(points.x, 300);
    EXPECT_EQ(points.width, 250 - 32) << "slot 250 in 2-D";
    EXPECT_FALSE(lines.visible);
    ::grkeydn('3', 0, 600, 300, 0);
    EXPECT_EQ(points.width, 200 - 32) << "slot 200 in 3-D";
    // One slot of 200 to the right of the points button at 300.
    EXPECT_EQ(gheader->scatter[GraphHeader::HULLS].x, 500);
    EXPECT_TRUE(lines.visible);
    EXPECT_TRUE(gheader->axis[2].visible);
    (void)x;
}

TEST_F(ToolBar, ControlsThatDoNotApplyIgnorePresses)
{
    // One group that is also the outlier group leaves no cluster at all, the state in which the
    // cluster controls have nothing to act on.
    chipindi& empty = prepared(1);
    ASSERT_EQ(empty.nbrgroups, 0u);
    GraphHeader& h = *gheader;
    ci().drawallgenes = 1;
    h.PaintHeaderFrame(&empty);
    EXPECT_EQ(h.options[2].style, ButtonStyle::disabled) << "Clusters";
    EXPECT_EQ(h.options[1].style, ButtonStyle::disabled) << "Fit Color";
    ::grkeydn('2', 0, 600, 300, 0);
    // Painted again after the key, so that the style read next belongs to the 2-D bar and not to
    // the heat map's.
    h.PaintHeaderFrame(&empty);
    EXPECT_EQ(h.fitcolor2.style, ButtonStyle::disabled);
    // The flags are copied before the presses and compared as a block afterwards, so a change to
    // one of the five is enough to fail.
    const unsigned char before[5] = {ci().showpoints, ci().showhulls, ci().showcenters, ci().showvariances,
                                     ci().showlines};
    // Presses land 5 to the right of and 8 below each button's corner, which keeps them on the
    // button wherever the layout has put it.
    for (const BHButton& b : h.scatter)
        ::grmousedn(b.x + 5, b.y + 8, 0);
    const unsigned char after[5] = {ci().showpoints, ci().showhulls, ci().showcenters, ci().showvariances,
                                    ci().showlines};
    EXPECT_TRUE(std::equal(before, before + 5, after));
    // The point mode's dialog is opened through the axis chooser, which the script cancels because
    // choiceok is false. That is why showpoints can stay unchanged although the press was taken.
    EXPECT_TRUE(hooks.has("axis Display mode")) << "the point mode still reacts";
    EXPECT_FALSE(hooks.has("hull Hull opacity"));
}

TEST_F(ToolBar, ListedClustersAndPcaDisableTheirOptions)
{
    chipindi& x = prepared();
    GraphHeader& h = *gheader;
    // While the cluster list is up, the presses on Min/Max and Fit Color must leave their flags
    // alone. Once the Clusters press has taken the list down, the same Fit Color press works.
    ci().listisup = 1;
    ci().drawallgenes = 1;
    ci().showvalactivities = 0;
    h.PaintHeaderFrame(&x);
    ::grmousedn(77, 98, 0);   // Min/Max
    ::grmousedn(137, 98, 0);  // Fit Color
    EXPECT_EQ(ci().drawallgenes, 1);
    EXPECT_EQ(ci().showvalactivities, 0);
    ::grmousedn(197, 98, 0);  // Clusters still toggles
    EXPECT_EQ(ci().listisup, 0);
    ::grmousedn(137, 98, 0);
    EXPECT_EQ(ci().showvalactivities, 1);
    EXPECT_EQ(ci().colorbyvalue, 1) << "the scatter views' copy follows";

    ::grkeydn('2', 0, 600, 300, 0);
    ci().showpca = 0;
    h.PaintHeaderFrame(&x);
    // Switched on by hand just before the PCA press, so the test can see that turning PCA on also
    // turns the variances off.
    ci().showvariances = 1;
    ::grmousedn(150, 120, 0);
    EXPECT_EQ(ci().showpca, 1);
    EXPECT_EQ(ci().showvariances, 0);
    EXPECT_TRUE(hooks.has("best 0"));
    h.PaintHeaderFrame(&x);
    EXPECT_EQ(h.scatter[GraphHeader::VARIANCES].style, ButtonStyle::disabled);
    // Searching backwards from position 0 can match only at the start, so this tests the label's
    // prefix and leaves the text after the bracket open.
    EXPECT_EQ(h.axis[0].label.rfind("PCA 0 [", 0), 0u) << h.axis[0].label;
}

TEST_F(ToolBar, RowHeightSliderResizesTheHeatMapContent)
{
    chipindi& x = prepared();
    GraphHeader& h = *gheader;
    h.PaintHeaderFrame(&x);
    const int tx = h.rowheight.ThumbCentre(), ty = 53;
    // The drag calls depend on this one accepting the thumb; the assertion stops the test if the
    // point misses the slider.
    ASSERT_TRUE(::grmouseok4drag(tx, ty, 0));
    const int extent = scrollbarleft->extent;
    // Less than one unit: the height and the heat map's content stay.
    ::grmousedrag(tx, ty, tx + 1, ty, 0);
    EXPECT_EQ(ci().heatrowheight, 3);
    EXPECT_EQ(scrollbarleft->extent, extent);
    ::grmousedrag(tx, ty, tx + 40, ty, 0);
    // The new height is read back instead of being fixed here, because the exact step per pixel is
    // not what the test is about.
    const int hgt = ci().heatrowheight;
    EXPECT_GT(hgt, 3);
    // Four blocks of 26, 24 gene rows and a margin of 10; a row height of 5, for example, gives
    // 104 + 120 + 10 = 234.
    EXPECT_EQ(scrollbarleft->extent, (3 + 1) * 26 + 24 * hgt + 10) << "three clusters and the unassigned genes";
    ::grmousedrop(tx, ty, tx + 40, ty, 0);
    EXPECT_FALSE(h.rowheight.dragging);
}

}  // namespace
