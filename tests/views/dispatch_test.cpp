// Mouse and wheel dispatch of the cluster window: separator drags, the 3-D
// drags with their status lines, the rotation buttons, the wheel below the
// tool bar, gene-point presses and the shown individual's prologue.
#include "engine/keys.h"
#include "windowfixture.h"

#include "graphics/grpixels.h"

#include <cmath>

namespace {

class Dispatch : public ClusterWindow {
protected:
    // The modifier byte set by drag() is put back to 0, so no test leaves a held Alt, Ctrl or
    // Shift behind.
    ~Dispatch() override { g.modificator = 0; }
    // Window 0 in the 3-D view, its points all far away.
    chipindi& in3d()
    {
        chipindi& x = prepared();
        ::grkeydn('3', 0, 600, 300, 0);
        // Parking all points off screen keeps presses in the view from hitting a gene by chance. A
        // test that wants a hit then moves single points back.
        for (uint32_t o = 0; o < x.nbrobj; ++o)
            ci().genescreenpos[o] = packscreenpos(-100, -100);
        return x;
    }
    // Accepts a drag at (x0, y0) with the modifier byte, then moves to (x, y).
    void drag(unsigned char modifiers, int x0, int y0, int x, int y)
    {
        // The modifier byte has to be set before the press, because the press, the drag check and
        // the move all run under it.
        g.modificator = modifiers;
        ::grmousedn(x0, y0, 0);
        // A failed ASSERT in this void helper leaves only the helper: the move is skipped, but the
        // calling test runs on.
        ASSERT_TRUE(::grmouseok4drag(x0, y0, 0));
        ::grmousedrag(x0, y0, x, y, 0);
    }
};

TEST_F(Dispatch, SeparatorDragsStayWithinTheirLimits)
{
    prepared();
    // Each row gives the press, the point dragged to and both separator positions expected
    // afterwards. The separator not being dragged must keep its 300 or 400.
    const struct {
        int pressx, pressy, x, y;
        int horz, vert;
    } cases[] = {
        {302, 300, 40, 300, 100, 400},   // vertical separator
        {302, 300, 900, 300, 500, 400},
        {700, 402, 700, 50, 300, 180},   // horizontal separator
        {700, 402, 700, 690, 300, 600},  // winsizeh - 100
    };
    for (const auto& c : cases) {
        // Every case starts from the same positions, since the presses at x 302 and y 402 rely on
        // separators at 300 and 400.
        horzframepos = 300, vertframepos = 400;
        // Starting from 1 makes the clearing visible. Only the horizontal separator's cases check
        // it; pressy 300 marks the vertical ones.
        ci().profilepanelmode = 1;
        EXPECT_STREQ(::grmousedn(c.pressx, c.pressy, 0), "Drag to move separator");
        ASSERT_TRUE(::grmouseok4drag(c.pressx, c.pressy, 0));
        ::grmousedrag(c.pressx, c.pressy, c.x, c.y, 0);
        EXPECT_EQ(horzframepos, c.horz) << c.x << "," << c.y;
        EXPECT_EQ(vertframepos, c.vert) << c.x << "," << c.y;
        if (c.pressy != 300) {
            EXPECT_EQ(ci().profilepanelmode, 0) << "the maximised state is cleared";
        }
        ::grmousedrop(c.pressx, c.pressy, c.x, c.y, 0);
        EXPECT_EQ(typeofdrag, 0);
        EXPECT_EQ(genetable->x, horzframepos + 5);
    }
}

TEST_F(Dispatch, PerspectiveAndCentreDragsSnapToNeutral)
{
    in3d();
    TextRecorder text;
    // Alt alone, and Ctrl alone where desktops keep Alt-drags: perspective.
    for (unsigned char m : {MODALT, MODCONTROL}) {
        // The pass before leaves 1.2 here, so the neutral value has to be set again for the second
        // modifier.
        ci().perspec = 1.0f;
        // Each pixel downwards adds 0.01: 3 pixels would give 1.03, which snaps to 1.0, while the
        // 20 pixels further down give 1.2.
        drag(m, 600, 400, 600, 403);
        EXPECT_EQ(ci().dragmode, 2);
        EXPECT_EQ(ci().perspec, 1.0f) << "1.03 snaps to exactly 1.0";
        const int t = text.find("Perspective ");
        ASSERT_GE(t, 0);
        EXPECT_EQ(text.colours[size_t(t)], grcolor(0x007F00u));
        ::grmousedrag(600, 400, 600, 420, 0);
        EXPECT_FLOAT_EQ(ci().perspec, 1.2f);
        EXPECT_EQ(text.colours[size_t(text.find("Perspective "))], grcolor(0x00007Fu));
        ::grmousedrop(600, 400, 600, 420, 0);
    }
    ci().perspec = 1.0f;
    // Moving 9 pixels right and 9 up still counts as centred, so both shifts stay exactly 0. The
    // following move of 30 pixels is taken over one to one.
    drag(MODSHIFT, 600, 400, 609, 391);
    EXPECT_EQ(ci().dragmode, 1);
    EXPECT_EQ(ci().deltax, 0.0f);
    EXPECT_EQ(ci().deltay, 0.0f);
    EXPECT_GE(text.find("Center x=0 y=0"), 0);
    ::grmousedrag(600, 400, 630, 400, 0);
    EXPECT_EQ(ci().deltax, 30.0f);
    EXPECT_EQ(text.colours[size_t(text.find("Center x=30"))], grcolor(0x0000FFu));
}

TEST_F(Dispatch, RotationShowsTheFrameRateFromItsEleventhStep)
{
    in3d();
    TextRecorder text;
    const float t1 = ci().teta1, t2 = ci().teta2;
    drag(0, 600, 400, 610, 400);
    EXPECT_EQ(ci().dragmode, 0);
    // A pixel turns the view by half a degree (0.008726646 radians). Sideways movement changes
    // teta2, vertical movement teta1.
    EXPECT_FLOAT_EQ(ci().teta2, t2 + 10 * 0.008726646f);
    // The move inside drag() was the first step, so this loop ends with the tenth, the last one
    // that shows no frame rate.
    for (int step = 2; step <= 10; ++step)
        ::grmousedrag(600, 400, 600 + step, 400, 0);
    EXPECT_LT(text.find("frames per second"), 0);
    EXPECT_GE(text.find("Shift + Alt: Full Repaint"), 0);
    ::grmousedrag(600, 400, 620, 410, 0);
    EXPECT_GE(text.find("(600.00 frames per second)"), 0) << "ten steps of 0 ticks";
    EXPECT_FLOAT_EQ(ci().teta1, t1 + 10 * 0.008726646f);
    // The count is taken after the last move, so the one extra redraw belongs to the drop alone.
    const int before = redraws;
    ::grmousedrop(600, 400, 620, 410, 0);
    EXPECT_EQ(redraws, before + 1);
    EXPECT_EQ(ci().rotatestart[0], ci().teta1) << "the drop keeps the new view";
}

TEST_F(Dispatch, RotationButtonTurnsAQuarterInEightSteps)
{
    in3d();
    ci().stripmovevisible = 1;
    const int H = gheader->GetHeight();
    // x is the press position within the pane; d1 and d2 are the signs of the turn expected in
    // teta1 and teta2.
    const struct {
        int x;
        float d1, d2;
    } buttons[] = {{20, -1, 0}, {60, 1, 0}, {100, 0, -1}, {140, 0, 1}};
    for (const auto& b : buttons) {
        // The angles carry over from one button to the next, so each press is measured from the
        // view it starts with.
        const float t1 = ci().teta1, t2 = ci().teta2;
        g.events = 0;
        EXPECT_EQ(::grmousedn(b.x, H + 30, 0), nullptr);
        // 0.7853982 radians are 45 degrees. The whole turn happens inside the press, with g.events
        // counting 8, and rotbutton is 0 again on return without a drop.
        EXPECT_NEAR(ci().teta1, t1 + b.d1 * 0.7853982f, 1e-5);
        EXPECT_NEAR(ci().teta2, t2 + b.d2 * 0.7853982f, 1e-5);
        EXPECT_EQ(g.events, 8);
        EXPECT_EQ(ci().rotbutton, 0);
    }
    // The pane toggle, and the hover over it.
    EXPECT_STREQ(::grmousehint(10, H + 10, 0), "Hide rotation pane");
    EXPECT_STREQ(::grmousehint(30, H + 30, 0), "Rotate the view");
    ::grmousedn(10, H + 10, 0);
    EXPECT_EQ(ci().stripmovevisible, 0);
    EXPECT_STREQ(::grmousehint(10, H + 10, 0), "Show rotation pane");
    ::grmousedn(10, H + 10, 0);
    EXPECT_EQ(ci().stripmovevisible, 1);
    EXPECT_TRUE(hooks.has("strip"));
}

TEST_F(Dispatch, WheelBelowTheToolBarZooms)
{
    in3d();
    ci().dscreen = 800.0f;
    ::grmousewheel(600, 400, 0, 2);
    // One wheel step is worth 60: two steps take 800 to 680, and one step back gives 740. The
    // slider's value has to follow the view's.
    EXPECT_FLOAT_EQ(ci().dscreen, 680.0f);
    EXPECT_FLOAT_EQ(gheader->zoom.value, 680.0f);
    ::grmousewheel(600, 400, 0, -1);
    EXPECT_FLOAT_EQ(ci().dscreen, 740.0f);
    // Over the tool bar the zoom slider takes it.
    gheader->zoom.value = 360.0f;
    ::grmousewheel(100, 30, 0, 1);
    EXPECT_FLOAT_EQ(ci().dscreen, gheader->zoom.value);
    EXPECT_LT(gheader->zoom.value, 360.0f);
}

TEST_F(Dispatch, GenePointsAreHitInIndexOrder)
{
    chipindi& x = in3d();
    // The press at (502, 302) is 2 pixels from both points on each axis, so distance cannot decide
    // and the lower index wins.
    ci().genescreenpos[5] = packscreenpos(500, 300);
    ci().genescreenpos[2] = packscreenpos(504, 304);
    const char* t = ::grmousedn(502, 302, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(std::string(t).find("ORF"), std::string::npos) << t;
    EXPECT_EQ(grgroupshown, &x.grouptab[x.objgroup[2]]) << "gene 2 comes first";
    EXPECT_EQ(profileline2draw, x.getdrawdata(2));
    // This is 5 pixels from gene 2 on both axes and already a miss, which also clears the profile
    // line set by the hit.
    EXPECT_EQ(::grmousedn(509, 309, 0), nullptr) << "5 pixels off";
    EXPECT_EQ(profileline2draw, nullptr);

    // Double presses: the raw-data window, except right of winsizew - 16.
    ci().genescreenpos[7] = packscreenpos(1290, 300);
    ::grmousedn(1290, 300, 0);
    ::grmousedn(1290, 300, 0);
    EXPECT_FALSE(shown("2 on"));
    ::grmousedn(500, 300, 0);
    ::grmousedn(500, 300, 0);
    EXPECT_TRUE(shown("2 on"));
}

TEST_F(Dispatch, NothingHappensWithoutAShownSolution)
{
    chipindi& x = prepared();
    grindishown = nullptr;
    // The same press starts a separator drag in the test above; with no solution shown it gives no
    // text and no drag.
    EXPECT_EQ(::grmousedn(302, 300, 0), nullptr);
    EXPECT_EQ(typeofdrag, 0);
    ::grkeydn('2', 0, 600, 300, 0);
    EXPECT_EQ(ci().mode2d, DISPLAYHEAT);
    // The solution has to be back before the next key press, which would otherwise be ignored like
    // the one above.
    grindishown = &x;
    // Outside every region of the 2-D view: no text.
    ::grkeydn('2', 0, 600, 300, 0);
    for (uint32_t o = 0; o < x.nbrobj; ++o)
        ci().genescreenpos[o] = packscreenpos(-100, -100);
    EXPECT_EQ(::grmousedn(700, 380, 0), nullptr);
}

}  // namespace
