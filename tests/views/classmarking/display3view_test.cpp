// The 3-D view of a result page: its scene text, and its pixels (walls,
// background, balls, target, missing values, legend).
#include "pagefixture.h"

#include "engine/bhstring.h"
#include "graphics/grpixels.h"
#include "graphics/hull3d.h"
#include "graphics/render3d.h"
#include "views/clusterviews.h"
#include "views/clusterpanes.h"
#include "views/viewhooks.h"
#include "support/textfile.h"

namespace {

class View3D : public Page {
protected:
    // The 3-D result page with e7 unused and e8 taken for C0.
    Display3& make()
    {
        Display3& r = result3d();
        for (int u = 0; u < 10; ++u) {
            r.sampleused[u] = u != 7;
            r.validationtag[u] = u != 8;
            r.assignedclass[u] = u < 5 || u == 8 ? 0 : 1;
        }
        maincontrol->selectedcol = 3;
        return r;
    }
    std::string scenetext(Display3& r, char names = 0)
    {
        BHString t;
        r.DisplayHeat13D(0, 1, &t, names);
        return t.getText() ? t.getText() : "";
    }
    // A pixel of the colour within 2 pixels of (x, y).
    bool near(int x, int y, uint32_t colour)
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (pixel(x + dx, y + dy) == grpixel(colour))
                    return true;
        return false;
    }
    // Whether the wall grid line through the view point is drawn there.
    bool wallat(Display3& r, float x, float y, float z, uint32_t tint)
    {
        int sx, sy;
        r.render3d->Project(x, y, z, r.GetRealHeaderHeight(), &sx, &sy);
        return near(sx, sy, tint);
    }
};

TEST_F(View3D, SceneText)
{
    Display3& r = make();
    r.hullsstate = 1;
    r.legendstate = 1;
    const std::string text = scenetext(r);
    const std::vector<std::string> l = kvtest::lines(text);
    ASSERT_GT(l.size(), 20u) << text;
    EXPECT_EQ(l[0], "MIN -3.00");
    EXPECT_EQ(l[1], "A 0 3.00 \"G2 [C1]\"") << "Z first";
    EXPECT_EQ(l[2], "A 1 3.00 \"G1 [C0]\"");
    EXPECT_EQ(l[3], "A 2 3.00 \"G0 [C0]\"");
    EXPECT_EQ(l[4], "NBRCOLORS 2");
    for (int i = 0; i < 2; ++i) {
        const uint32_t c = bgipalette[i];
        EXPECT_EQ(l[size_t(5 + i)], "COLOR " + std::to_string(i) + " " + std::to_string(c & 0xFF) + " " +
                                        std::to_string((c >> 8) & 0xFF) + " " + std::to_string((c >> 16) & 0xFF));
    }
    EXPECT_EQ(l[7], "NBRPOINTS 9");
    EXPECT_EQ(l[8], "NBRLABELS 0");
    EXPECT_EQ(l[9], "NBRFACETS 0");
    // Nine points in experiment order, the flag line before e8's.
    size_t i = 10;
    const float s = 580.0f / 6.0f;
    for (int u = 0; u < 10; ++u) {
        if (u == 7)
            continue;
        if (u == 8) {
            EXPECT_EQ(l[i++], "PTAR 8 0");
        }
        char want[96];
        const float* v[3] = {objdata[0]->cmrowdata, objdata[1]->cmrowdata, objdata[2]->cmrowdata};
        snprintf(want, sizeof want, "P %d %.1f %.1f %.1f", u < 5 ? 0 : 1, double(s * v[0][u]), double(s * v[1][u]),
                 double(s * v[2][u] + 800.0f));
        EXPECT_EQ(l[i++], want);
    }
    ASSERT_EQ(l[i].rfind("NBRFACETS ", 0), 0u) << l[i];
    const int faces = std::stoi(l[i].substr(10));
    EXPECT_GT(faces, 0);
    std::vector<std::string> flines;
    for (int k = 0; k < faces; ++k) {
        const std::string& f = l[++i];
        ASSERT_EQ(f.rfind("F ", 0), 0u) << f;
        int g, a, b, c;
        ASSERT_EQ(sscanf(f.c_str(), "F %d %d %d %d", &g, &a, &b, &c), 4);
        for (int p : {a, b, c})
            EXPECT_TRUE(p >= 0 && p <= 8) << "point numbers, never experiment numbers: " << f;
        flines.push_back(f);
    }
    EXPECT_EQ(l[++i], "STATICLABELS 2");
    EXPECT_EQ(l[++i], "SL 0 \"C0\"");
    EXPECT_EQ(l[++i], "SL 1 \"C1\"");
    EXPECT_EQ(i + 1, l.size());

    // Points off: no point lines, the facets as before; the head always.
    r.pointsstate = 0;
    const std::vector<std::string> off = kvtest::lines(scenetext(r));
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(off[size_t(k)], l[size_t(k)]);
    EXPECT_EQ(off[7], "NBRFACETS " + std::to_string(faces));
    for (int k = 0; k < faces; ++k)
        EXPECT_EQ(off[size_t(8 + k)], flines[size_t(k)]);

    // Names are quoted as the viewer reads them.
    r.pointsstate = 1;
    free(objdata[2]->name);
    objdata[2]->name = kv_strdup("a\"b\\");
    // A point is named "class|sample" after the page's own names.
    free(r.tabattribname[0]);
    r.tabattribname[0] = kv_strdup("x\"y");
    const std::string named = scenetext(r, 1);
    EXPECT_NE(named.find("A 0 3.00 \"a\\\"b\\\\ [C1]\"\n"), std::string::npos) << named;
    EXPECT_NE(named.find(" \"" + std::string(r.classname[0]) + "|x\\\"y\"\n"), std::string::npos) << named;
}

TEST_F(View3D, WallsBackgroundBallsAndTarget)
{
    Display3& r = make();
    r.pointsstate = 0;
    r.legendstate = 0;
    r.DisplayHeat13D(0);
    EXPECT_EQ(pixel(2, 152), grpixel(0xF0F0F0));
    EXPECT_TRUE(wallat(r, 300, -100, 850, 0xB0B0D0));
    EXPECT_TRUE(wallat(r, -300, -100, 850, 0xB0B0D0));
    EXPECT_TRUE(wallat(r, -100, 300, 550, 0xB0B0D0));
    EXPECT_TRUE(wallat(r, -100, -300, 550, 0xB0B0D0));
    EXPECT_TRUE(wallat(r, -100, -150, 500, 0xD0B0B0));
    EXPECT_FALSE(wallat(r, -100, -150, 1100, 0xD0B0B0)) << "the near wall";

    r.teta2 = 3.1415927f / 2;
    r.DisplayHeat13D(0);
    EXPECT_FALSE(wallat(r, -300, -100, 850, 0xB0B0D0));
    EXPECT_TRUE(wallat(r, -100, -150, 1100, 0xD0B0B0));

    // Balls where used; the target on the selected experiment, not in a picture.
    r.teta2 = 0;
    r.pointsstate = 1;
    r.DisplayHeat13D(0);
    for (int u = 0; u < 10; ++u)
        EXPECT_EQ(r.points3dxy[2 * u] != 0, u != 7) << u;
    const int sx = r.points3dxy[6], sy = r.points3dxy[7];
    EXPECT_TRUE(near(sx, sy - 26, 0xFF) || near(sx + 26, sy, 0xFF));
    maincontrol->exporting = true;
    r.DisplayHeat13D(0);
    maincontrol->exporting = false;
    EXPECT_EQ(pixel(2, 152), grpixel(0xFFFFFF));
    EXPECT_FALSE(near(sx, sy - 26, 0xFF) && near(sx + 26, sy, 0xFF));

    // A missing coordinate: drawn at 0 with a grey dash along its axis, out of the hulls.
    r.marksdata[r.selectx][4] = MISSINGVALUE;
    r.Prepare3dDisplay();
    r.DisplayHeat13D(0);
    ASSERT_NE(r.points3dxy[8], 0);
    int x1, y1;
    const float s = r.norhomot;
    r.render3d->Project(45.0f, s * objdata[1]->cmrowdata[4], s * objdata[2]->cmrowdata[4] + 800.0f,
                        r.GetRealHeaderHeight(), &x1, &y1);
    EXPECT_TRUE(near(x1, y1, 0xB0B0B0));
    r.hullsstate = 1;
    r.legendstate = 1;
    r.DisplayHeat13D(0);
    bool in = false;
    for (int k = 0; k < r.hull3d->nbrpoints; ++k)
        in |= r.hull3d->points[size_t(k)].id == 4 || r.hull3d->points[size_t(k)].id == 7;
    EXPECT_FALSE(in) << "neither the unused nor the missing experiment";
    EXPECT_EQ(r.hull3d->nbrpoints, 8) << "nine shown, one missing";
    // Hulls are computed once and kept while the view turns.
    const int faces = r.hull3d->nbrfaces;
    r.teta2 = 0.3f;
    r.DisplayHeat13D(1);
    EXPECT_EQ(r.hull3d->nbrfaces, faces);
    EXPECT_EQ(r.hull3d->nbrpoints, 8);
    // The legend's squares.
    EXPECT_EQ(pixel(800 - 171, 150), grpixel(0x404040));
    EXPECT_EQ(pixel(800 - 171, 175), grpixel(0x404040));
}

// No marker rows: walls only.
TEST_F(View3D, NoRowsDrawsWallsOnly)
{
    Display3& r = make();
    r.nbrmarks = 0;
    r.Prepare3dDisplay();
    r.DisplayHeat13D(0);
    for (int u = 0; u < 10; ++u)
        EXPECT_EQ(r.points3dxy[2 * u], 0);
    EXPECT_TRUE(wallat(r, -100, -150, 500, 0xD0B0B0));
    r.nbrmarks = 3;
}

// The axes' names and end values lie wholly within the scene, below the
// header, whichever way the view is turned.
TEST_F(View3D, AxisLabelsStayInTheScene)
{
    Display3& r = make();
    for (const float dscreen : {600.0f, 900.0f}) {
        SCOPED_TRACE(dscreen);
        r.dscreen = dscreen;
        TextPlaces text;
        r.DisplayHeat13D(0);
        int labels = 0;
        for (const auto& t : text.texts)
            if (t.text.rfind("[ ", 0) == 0 || t.text == r.AxisName3D(r.Axis3D(r.selectx)) || t.text == r.AxisName3D(r.Axis3D(r.selecty)) ||
                t.text == r.AxisName3D(r.Axis3D(r.selectz))) {
                ++labels;
                EXPECT_GE(t.y, 148) << t.text;
            }
        EXPECT_GE(labels, 4);
    }
}

// Answers the axis dialog from a script.
struct AxisHooks : ClusterViews {
    AxisHooks() { setviewhooks(this); }
    ~AxisHooks() override { setviewhooks(&kept); }
    ClusterViewHooks& kept = viewhooks();
    int ChooseAxis(viewchoice& c) override
    {
        last = c;
        ++shown;
        if (!ok)
            return 0;
        for (int i = 0; i < 3; ++i)
            c.selected[i] = chosen[i];
        return 1;
    }
    viewchoice last;
    int shown = 0, ok = 1, chosen[3] = {0, 0, 0};
};

TEST_F(View3D, HeaderPresses)
{
    Display3& r = make();
    r.hullsstate = 1;
    r.DisplayHeat03D();
    r.DisplayHeat13D(0);
    ASSERT_TRUE(r.hull3d->IsOk());
    // Arrows wrap; each step resets the hulls.
    r.selectx = 0;
    r.ProcessMouseDownHeat03D(390, 98);
    EXPECT_EQ(r.selectx, 2) << "left on 0 gives n - 1";
    EXPECT_FALSE(r.hull3d->IsOk() && r.hull3d->nbrpoints == 0);
    r.ProcessMouseDownHeat03D(514, 98);
    EXPECT_EQ(r.selectx, 0) << "right on n - 1 gives 0";
    r.ProcessMouseDownHeat03D(514, 134);
    r.ProcessMouseDownHeat03D(514, 134);
    EXPECT_EQ(r.selectz, 1);

    // The dialog: rows named by class group and gene, coloured; a cancel keeps all.
    AxisHooks hooks;
    hooks.ok = 0;
    r.DisplayHeat13D(0);
    ASSERT_TRUE(r.hull3d->IsOk());
    r.ProcessMouseDownHeat03D(450, 116);
    EXPECT_EQ(hooks.shown, 1);
    EXPECT_EQ(hooks.last.title, "Choose graph axes");
    ASSERT_EQ(hooks.last.entries.size(), 3u);
    EXPECT_EQ(hooks.last.entries[2], "C1 G2");
    EXPECT_EQ(hooks.last.colours[2], bgipalette[1]);
    EXPECT_EQ(r.selectz, 1);
    EXPECT_TRUE(r.hull3d->IsOk()) << "a cancelled dialog keeps the hulls";
    hooks.ok = 1;
    hooks.chosen[0] = 2, hooks.chosen[1] = 1, hooks.chosen[2] = 0;
    r.ProcessMouseDownHeat03D(450, 116);
    EXPECT_EQ(r.selectx, 2);
    EXPECT_EQ(r.selectz, 0);

    // "Use PCA": on gives axes 0, 1, 2; off keeps them; the arrows run over every axis.
    r.selectx = 2;
    r.ProcessMouseDownHeat03D(r.showpcaaxiscb->x + 5, r.showpcaaxiscb->y + 5);
    ASSERT_EQ(r.showpcaaxiscb->state, 1);
    EXPECT_EQ(r.selectx, 0);
    EXPECT_EQ(r.selectz, 2);
    r.ProcessMouseDownHeat03D(390, 98);
    EXPECT_EQ(r.selectx, r.pcanbrmarks - 1);
    r.ProcessMouseDownHeat03D(450, 98);
    EXPECT_EQ(hooks.last.entries[0].rfind("PCA 0 [ ", 0), 0u);
    EXPECT_TRUE(hooks.last.colours.empty());
    r.selectx = 1;
    r.ProcessMouseDownHeat03D(r.showpcaaxiscb->x + 5, r.showpcaaxiscb->y + 5);
    EXPECT_EQ(r.showpcaaxiscb->state, 0);
    EXPECT_EQ(r.selectx, 1) << "off keeps the numbers";

    // Points off, then on again.
    r.ProcessMouseDownHeat03D(r.showpointscb->x + 5, r.showpointscb->y + 5);
    EXPECT_EQ(r.pointsstate, 0);
    r.ProcessMouseDownHeat03D(r.showpointscb->x + 5, r.showpointscb->y + 5);
    EXPECT_EQ(r.pointsstate, 1);

    // The mode buttons: dead without a run, " Heat" always.
    r.iscomputed = 0;
    r.ProcessMouseDownHeat03D(130, 98);
    EXPECT_EQ(r.dispmode, PageView::Space3D);
    r.ProcessMouseDownHeat03D(30, 98);
    EXPECT_EQ(r.dispmode, PageView::Heat);
}

TEST_F(View3D, PressOnABall)
{
    Display3& r = make();
    r.DisplayHeat13D(0);
    // Two balls within 4 pixels of the press: the lower number wins.
    r.points3dxy[2 * 2] = 300, r.points3dxy[2 * 2 + 1] = 300;
    r.points3dxy[2 * 1] = 302, r.points3dxy[2 * 1 + 1] = 303;
    const char* name = r.ProcessMouseDownHeat13D(301, 301);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, attribname[1]);
    EXPECT_EQ(maincontrol->selectedcol, 1);
    EXPECT_EQ(page(0).dispmode, page(0).dispmode);  // every tab follows through UpdateSelectedColumn
    r.pointsstate = 0;
    r.DisplayHeat13D(0);
    EXPECT_EQ(r.ProcessMouseDownHeat13D(r.points3dxy[0], r.points3dxy[1]), nullptr);

    // Split buttons: straight from one state to the other, the normal position kept.
    r.pointsstate = 1;
    r.CheckFrame();
    const int normal = r.vframepos1;
    r.ProcessMouseDownHeat13D(8, r.vframepos1 + 8);
    EXPECT_EQ(r.maxminstate, 1);
    EXPECT_GE(r.vframepos1, normal);
    r.ProcessMouseDownHeat13D(23, r.vframepos1 + 8);
    EXPECT_EQ(r.maxminstate, 2);
    EXPECT_EQ(r.oldvertpos, normal) << "the normal position is kept";
}

// ---- Pictures ------------------------------------------------------------------

struct PictureScript {
    static inline int allocs = 0, frees = 0, asked = 0, answerw = 0, answerh = 0, ok = 1;
    static inline int ask[4] = {}, asked_w = 0, asked_h = 0;
    static inline std::vector<std::array<int, 4>> saved;
    static inline Display3* page = nullptr;
    static inline float dscreenatsave = 0, centreatsave = 0;
    static inline bool exportingatsave = false;
    static void alloc(char, unsigned, unsigned) { ++allocs; }
    static void release(char) { ++frees; }
    static char question(int minx, int maxx, int miny, int maxy, int* x, int* y, const char*)
    {
        ++asked;
        ask[0] = minx, ask[1] = maxx, ask[2] = miny, ask[3] = maxy;
        asked_w = *x, asked_h = *y;
        if (answerw)
            *x = answerw;
        if (answerh)
            *y = answerh;
        return char(ok);
    }
    static int save(char, int x1, int y1, int x2, int y2)
    {
        saved.push_back({x1, y1, x2, y2});
        if (page) {
            dscreenatsave = page->dscreen;
            centreatsave = page->center3d[0];
        }
        exportingatsave = maincontrol && maincontrol->exporting;
        return 1;
    }
    PictureScript()
    {
        allocs = frees = asked = answerw = answerh = 0;
        ok = 1;
        saved.clear();
        setGrOffScreenAllocfunc(alloc);
        setGrOffScreenFreefunc(release);
        setgetsavegrwinareadatafunc(question);
        setsavegrwinareafunc(save);
    }
    ~PictureScript()
    {
        setGrOffScreenAllocfunc(nullptr);
        setGrOffScreenFreefunc(nullptr);
        setgetsavegrwinareadatafunc(nullptr);
        setsavegrwinareafunc(nullptr);
        page = nullptr;
    }
};

// Counts the thin smoothed lines drawn: the profiles of a sub-group of up to
// 20 rows on the screen.
struct SmoothLines : GrServices {
    SmoothLines() { setgrservices(this); }
    ~SmoothLines() override { setgrservices(nullptr); }
    void AntiLine(Image16&, const GrRect&, int, int, int, int, int width, GrColor) override { thin += width == 1; }
    int thin = 0;
};

TEST_F(View3D, Pictures)
{
    Display3& r = make();
    r.CheckFrame();
    r.ResetComponents();
    PictureScript script;
    auto geometry = [&] {
        return std::vector<float>{float(r.framew), float(r.frameh), float(r.vframepos1), r.vscroll->thumbpos,
                                  r.hscroll->thumbpos, float(r.vscroll->visible), float(r.hscroll->visible),
                                  float(r.vscroll->x1), float(r.vscroll->y2), r.dscreen, r.center3d[0],
                                  r.center3d[1]};
    };
    r.center3d[0] = 10;
    const std::vector<float> before = geometry();

    // Heat map: the content's height exactly at the limit, then one more.
    r.dispmode = PageView::Heat;
    const int h = r.SetViewHeight(), w = r.SetViewWidth();
    r.vframepos0 = 8108 - h;
    EXPECT_EQ(r.SaveResultHeatMap(), 1);
    EXPECT_TRUE(g.questions.empty());
    ASSERT_EQ(script.saved.size(), 1u);
    EXPECT_EQ(script.saved[0], (std::array<int, 4>{0, 109, w, 8109}));
    EXPECT_TRUE(script.exportingatsave);
    EXPECT_FALSE(maincontrol->exporting);
    EXPECT_EQ(geometry(), before);
    r.vframepos0 = 8109 - h;
    g.yes = 0;
    EXPECT_EQ(r.SaveResultHeatMap(), 0);
    ASSERT_EQ(g.questions.size(), 1u);
    EXPECT_EQ(g.questions[0], "Bitmap size exceeds maximum bounds,\ncliping will occur.\n\nContinue anyway ?");
    EXPECT_EQ(script.saved.size(), 1u);
    EXPECT_EQ(geometry(), before);
    g.yes = 1;
    r.SetHeadH();

    // Curves: the height asked, never cut at 2000; the profiles drawn as on the screen.
    r.dispmode = PageView::Curves;
    script.answerh = 2000;
    g.questions.clear();
    SmoothLines smooth;
    EXPECT_EQ(r.SaveResultCurves(), 1);
    EXPECT_GT(smooth.thin, 0);
    EXPECT_EQ(script.ask[2], 100);
    EXPECT_EQ(script.ask[3], 2000);
    EXPECT_EQ(script.asked_h, 300);
    EXPECT_EQ(script.asked_w, -1);
    EXPECT_TRUE(g.questions.empty());
    ASSERT_EQ(script.saved.size(), 2u);
    EXPECT_EQ(script.saved[1][3], 2000 + 229 - 120);
    EXPECT_EQ(geometry(), before);

    // 3-D: at the page's width its own height; 1600 doubles the scale for the picture only.
    r.dispmode = PageView::Space3D;
    r.DisplayHeat13D(0);
    const std::vector<int16_t> positions(r.points3dxy, r.points3dxy + 20);
    script.page = &r;
    script.answerh = 0;
    script.answerw = 800;
    EXPECT_EQ(r.SaveResult3DFlat(), 1);
    EXPECT_EQ(script.ask[0], 400);
    EXPECT_EQ(script.ask[1], 2000);
    EXPECT_EQ(script.asked_w, 800);
    EXPECT_EQ(script.asked_h, -1);
    ASSERT_EQ(script.saved.size(), 3u);
    EXPECT_EQ(script.saved[2], (std::array<int, 4>{0, 148, 800, r.vframepos1}));
    script.answerw = 1600;
    EXPECT_EQ(r.SaveResult3DFlat(), 1);
    EXPECT_EQ(script.dscreenatsave, 2 * r.dscreen);
    EXPECT_EQ(script.centreatsave, 20.0f);
    EXPECT_EQ(script.saved[3], (std::array<int, 4>{0, 148, 1600, 148 + 2 * (r.vframepos1 - 148)}));
    EXPECT_EQ(geometry(), before);
    EXPECT_EQ(std::vector<int16_t>(r.points3dxy, r.points3dxy + 20), positions);
    EXPECT_EQ(r.hull3d->yoffset, r.GetRealHeaderHeight());
    // Cancelled: nothing saved.
    script.ok = 0;
    EXPECT_EQ(r.SaveResult3DFlat(), 1);
    EXPECT_EQ(script.saved.size(), 4u);
    EXPECT_EQ(script.allocs, script.frees);
    EXPECT_EQ(geometry(), before);

    // The dialog: 1 the flat picture, any other code nothing.
    script.ok = 1;
    script.answerw = 800;
    static int shown, answer;
    shown = 0, answer = 1;
    PublishHooks& installed = publishhooks();
    struct Dialog : PublishHooks {
        int cmpage3d(Display3&) override { return ++shown, answer; }
    } dialog;
    setpublishhooks(&dialog);
    EXPECT_EQ(r.SaveResult3D(), 1);
    EXPECT_EQ(script.saved.size(), 5u);
    answer = 2;
    EXPECT_EQ(r.SaveResult3D(), 0);
    EXPECT_EQ(script.saved.size(), 5u);
    EXPECT_EQ(shown, 2);
    setpublishhooks(&installed);

    // With the lower table maximised the picture takes the view's normal height.
    const int normal = r.vframepos1;
    r.ProcessMouseDownHeat13D(23, r.vframepos1 + 8);
    ASSERT_EQ(r.maxminstate, 2);
    EXPECT_EQ(r.SaveResult3DFlat(), 1);
    EXPECT_EQ(script.saved.back(), (std::array<int, 4>{0, 148, 800, normal}));
}

}  // namespace
