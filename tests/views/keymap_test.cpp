// Keys, hover texts and idle work of the cluster windows.
#include "engine/keys.h"
#include "windowfixture.h"

#include "engine/runflags.h"
#include "views/genesearch.h"

namespace {

using KeyMap = ClusterWindow;

TEST_F(KeyMap, ScatterKeysCycleAndToggle)
{
    // Creates the windows and the solution; the key '3' that follows switches to 3-D, where the
    // keys up to the 2-D part below are meant to work.
    prepared();
    ::grkeydn('3', 0, 600, 300, 0);
    // A known start: the first press must then give Flt, and the fifth must return to 1.
    ci().simplepoints = 1;
    const char* labels[] = {"Flt", "Dn", "Dl", "Dv", "3D"};
    for (int i = 0; i < 5; ++i) {
        ::grkeydn('M', 0, 600, 300, 0);
        EXPECT_EQ(gheader->scatter[GraphHeader::POINTMODE].label, labels[i]);
    }
    EXPECT_EQ(ci().simplepoints, 1) << "five presses come back";
    translucent3D = 0;
    // Four levels in a cycle: from 0 through 1, 2 and 3 back to 0.
    for (int level : {1, 2, 3, 0}) {
        ::grkeydn('t', 0, 600, 300, 0);
        EXPECT_EQ(translucent3D, level);
    }
    ci().showpca = 0;
    // Both flags start in the opposite state, so the key has to switch PCA on and variances off in
    // one go.
    ci().showvariances = 1;
    ::grkeydn('c', 0, 600, 300, 0);
    EXPECT_EQ(ci().showpca, 1);
    EXPECT_EQ(ci().showvariances, 0);
    EXPECT_TRUE(hooks.has("best 1"));
    ::grkeydn('V', 0, 600, 300, 0);
    // V is ignored while PCA axes are shown. The C that follows switches them off, and the next V
    // then works.
    EXPECT_EQ(ci().showvariances, 0) << "no variances on PCA axes";
    ::grkeydn('C', 0, 600, 300, 0);
    ::grkeydn('V', 0, 600, 300, 0);
    EXPECT_EQ(ci().showvariances, 1);

    const float t2 = ci().teta2;
    ::grkeydn(KEYRIGHT, 0, 600, 300, 0);
    // One press turns the view by pi / 16.
    EXPECT_FLOAT_EQ(ci().teta2, t2 + 0.19634955f);
    const float d = ci().dscreen;
    ::grkeydn('+', 0, 600, 300, 0);
    EXPECT_FLOAT_EQ(ci().dscreen, d + 60.0f);
    // The 3-D only keys do nothing in 2-D.
    ::grkeydn('2', 0, 600, 300, 0);
    ::grkeydn(KEYRIGHT, 0, 600, 300, 0);
    // Unchanged from the earlier check: the arrow pressed in 2-D added nothing.
    EXPECT_FLOAT_EQ(ci().teta2, t2 + 0.19634955f);
    // Cleared so that an empty list proves f opened no window in 2-D.
    winstates.clear();
    ::grkeydn('f', 0, 600, 300, 0);
    EXPECT_TRUE(winstates.empty());
    ::grkeydn('3', 0, 600, 300, 0);
    ::grkeydn('f', 0, 600, 300, 0);
    EXPECT_TRUE(shown("9 on")) << "f in 3-D asks for a gene";
}

TEST_F(KeyMap, XHidesTheFirstVisibleClusterUnderTheMouse)
{
    chipindi& x = prepared();
    ::grkeydn('2', 0, 600, 300, 0);
    // Moves every gene far from the mouse, so that just the two placed next can be hit.
    for (uint32_t o = 0; o < x.nbrobj; ++o)
        ci().genescreenpos[o] = packscreenpos(-100, -100);
    // Genes 0 (cluster of 0) and 1 (cluster of 1) near the mouse, 0 first.
    ci().genescreenpos[0] = packscreenpos(600, 300);
    // With the mouse at (601, 301) this point is 2 and 4 pixels away and gene 0 one pixel each
    // way; both are near enough to be found.
    ci().genescreenpos[1] = packscreenpos(603, 297);
    chipinfo& c0 = *static_cast<chipinfo*>(x.grouptab[x.objgroup[0]].contents->info);
    chipinfo& c1 = *static_cast<chipinfo*>(x.grouptab[x.objgroup[1]].contents->info);
    ::grkeydn('X', 0, 601, 301, 0);
    EXPECT_EQ(c0.visible, 0);
    EXPECT_EQ(c1.visible, 1);
    ::grkeydn('x', 0, 601, 301, 0);
    EXPECT_EQ(c1.visible, 0) << "a hidden cluster passes on to the next point";
    // A press that finds no visible cluster must not cause a redraw either, so the counter is
    // compared.
    const int before = redraws;
    ::grkeydn('x', 0, 601, 301, 0);
    EXPECT_EQ(redraws, before) << "no visible cluster there: nothing";
    ::grkeydn('a', 0, 601, 301, 0);
    EXPECT_EQ(c0.visible, 1);
    EXPECT_EQ(c1.visible, 1);
    ::grkeydn('i', 0, 601, 301, 0);
    EXPECT_EQ(c0.visible, 0);
}

TEST_F(KeyMap, WindowCommandsAndEscape)
{
    prepared();
    const struct {
        char key;
        const char* window;
    } commands[] = {{'F', "9 on"}, {'i', "8 on"}, {'L', "6 on"}};
    // Each key is sent with modifier 8 and again with 16, and both must be accepted with 1.
    for (const auto& c : commands) {
        winstates.clear();
        EXPECT_EQ(::cmdgrkeydn(c.key, 8, 0, 0), 1);
        EXPECT_TRUE(shown(c.window)) << c.key;
        EXPECT_EQ(::cmdgrkeydn(c.key, 16, 0, 0), 1) << "command as control";
    }
    // Without a modifier, or with a key that has no command, the result is 0: not handled.
    EXPECT_EQ(::cmdgrkeydn('f', 0, 0, 0), 0);
    EXPECT_EQ(::cmdgrkeydn('x', MODCONTROL, 0, 0), 0);
    // From here the last argument of grkeydn names the window that gets the key; Escape hides
    // windows 3 and 8.
    winstates.clear();
    ::grkeydn(KEYESCAPE, 0, 10, 10, 3);
    ::grkeydn(KEYESCAPE, 0, 10, 10, 8);
    EXPECT_TRUE(shown("3 off"));
    EXPECT_TRUE(shown("8 off"));
    // Window 7 holds the notes: Escape hides it, other keys write the notes.
    ASSERT_NE(noteswin, nullptr);
    ::grkeydn(KEYESCAPE, 0, 10, 50, 7);
    EXPECT_TRUE(shown("7 off"));
    ::grkeydn('!', 0, 10, 50, 7);
    EXPECT_EQ(noteswin->text(), "!\n");
    ::grkeydn('3', 0, 600, 300, 0);
    // Escape over the main window, 0, must leave every window as it is.
    winstates.clear();
    ::grkeydn(KEYESCAPE, 0, 600, 300, 0);
    EXPECT_TRUE(winstates.empty());
}

TEST_F(KeyMap, HoverTextsByRegion)
{
    chipindi& x = prepared();
    gfooter->PaintAll(&x);
    const int W = winsizew, V = vertframepos;
    // The first two points follow the window width and the separator; the others are fixed
    // positions. The third number is the window asked about.
    const struct {
        int x, y, win;
        const char* text;
    } cases[] = {
        {W - 10, V - 10, 0, "Maximize profile graph"},
        {W - 30, V - 10, 0, "Maximize gene list"},
        {150, 52, 0, "Drag to change heat map size"},
        {140, 33, 0, "Heat map contrast\n(mouse wheel to adjust)"},
        {40, 12, 0, "Switch to heat mode\n(press '1')"},
        {70, 690, 0, "Open the progress monitor"},
        {50, 100, 3, "Progress of all-time best"},
        {50, 200, 3, "Quality of population:\n - Green: best in population\n - Blue:  average\n - Red:   worst"},
        {50, 300, 3, "Generations since last best solution"},
    };
    for (const auto& c : cases) {
        const char* h = ::grmousehint(c.x, c.y, c.win);
        ASSERT_NE(h, nullptr) << c.text;
        EXPECT_STREQ(h, c.text);
    }
    EXPECT_EQ(::grmousehint(260, 60, 0), nullptr) << "the cluster list gives none";
}

TEST_F(KeyMap, IdleRepaintsTheLampsOnlyWhenTheyChange)
{
    chipindi& x = prepared();
    gfooter->PaintAll(&x);
    RectFrame& f = g.frame(0);
    // Drops what painting the footer recorded, so only the idle pass counts.
    f.rects.clear();
    ::spendtime();
    EXPECT_TRUE(f.rects.empty()) << "waiting: the lamps stay";
    ggastate = [] { return 1; };
    ::spendtime();
    ASSERT_EQ(f.rects.size(), 1u);
    // Just the lamps' part is repainted: 300 x 20 pixels in the lower right corner of a 1300 x 700
    // window.
    EXPECT_EQ(f.rects[0], (GrRect{1300 - 300, 700 - 20, 1300, 700}));
}

TEST_F(KeyMap, IdleBlinksTheSearchFieldsCaretEveryHalfSecondOnTheFindTab)
{
    prepared();
    g.win(9).AllocateWH(600, 600);
    selectgrdevice(9);
    // spendtime reaches the panel through this global, so the test deletes it and sets it to null
    // at the end.
    searchwin = new BHKSTabControlSearch(9, 3, 0, 0, 600, 600);
    searchwin->AttachInstance(&inst(), pop());
    searchwin->ResizeFrameTo(600, 600);
    RectFrame& f = g.frame(9);
    const GrRect field{100, 30, 100 + 492 + 1, 30 + 20 + 1};  // right of the whole "Search String" caption
    // The caret's ink at the start of the empty field.
    auto caret = [&] {
        g.win(9).FlushBuffer();
        auto lock = g.win(9).LockImage();
        return lock.image().pixel(103, 40);
    };
    // The caret turns every 30 ticks: 10 + 19 = 29 is too early and one more tick is due. On tabs
    // 2 and 1 nothing is painted however long the wait, and back on tab 0 the overdue turn comes
    // at once.
    struct Step {
        uint32_t ticks;  // after the previous idle pass
        int tab;
        bool repainted;
    } steps[] = {{0, 0, true}, {10, 0, false}, {19, 0, false}, {1, 0, true},
                 {30, 0, true}, {45, 2, false}, {45, 1, false}, {5, 0, true}};
    uint16_t seen[2] = {0, 0};
    int phase = 0;
    for (const Step& s : steps) {
        g.link.ticks += s.ticks;
        searchwin->current = s.tab;
        f.rects.clear();
        ::spendtime();
        if (!s.repainted) {
            EXPECT_TRUE(f.rects.empty()) << g.link.ticks;
            continue;
        }
        ASSERT_EQ(f.rects.size(), 1u) << g.link.ticks;
        EXPECT_EQ(f.rects[0], field);
        // Four repaints alternate between the two slots, so each ends up with its later sample:
        // first the empty field, then the caret in black.
        seen[phase++ % 2] = caret();
    }
    EXPECT_EQ(seen[0], grpixel(0xB0B0B0));
    EXPECT_EQ(seen[1], grpixel(0x000000));
    // With a selection the phase turns but the field is left as it is.
    searchwin->field.SetText("abc");
    searchwin->field.SelectAll();
    // A full period, so a turn is due; with text selected it must not repaint the field.
    g.link.ticks += 30;
    f.rects.clear();
    ::spendtime();
    EXPECT_TRUE(f.rects.empty());
    delete searchwin;
    searchwin = nullptr;
}

}  // namespace
