// A class-marking page: its fields, construction, the intake of the loaded
// classes and of a finished run, and the horizontal geometry.
#include "views/classmarking/display3.h"

#include "classmarker/cmrun.h"
#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/kvalloc.h"
#include "engine/report.h"
#include "graphics/buttons.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "graphics/render3d.h"
#include "graphics/scrollbar.h"
#include "graphics/slider.h"
#include "views/classmarking/cmtables.h"
#include "views/classmarking/maincontrol.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Builds and destroys one page, takes in its classes and finished runs, and keeps its widgets,
// column positions and 3-D camera in step with the frame. Geometry flows one way: placeheader and
// the frame size come first, ResetComponents places the widgets from them, and CalcPosition turns
// the scroll offset and cell width into sample and class positions. ExtractClassInfo and
// PrepareDisplay refresh table sizes and positions but do not paint; PaintAll draws the stored
// state. The selected column is shared by the whole window through maincontrol, while the other
// display state belongs to the page.
const char* const kCMBusyMessage =
    "Sorry, this action cannot be performed\nwhile a process is underway.\n\nPlease wait for the end of the process.";

// Orders depth records by experiment number. The local struct mirrors zbufferexp: its second
// pointer leads to an exp3dstr, whose first member is exp, so that member must stay first.
int zexpascend(const void* pa, const void* pb)
{
    struct rec {
        void* first;
        const uint32_t* key;
    };
    const uint32_t a = *static_cast<const rec*>(pa)->key, b = *static_cast<const rec*>(pb)->key;
    return a < b ? -1 : a > b ? 1 : 1;
}

// Puts the larger depth first, despite the name: depths 2, 9, 5 come out as 9, 5, 2. It reads the
// float at the start of the record, so z must remain the first member of zbufferexp.
int zexpbufferascend(const void* pa, const void* pb)
{
    const float a = *static_cast<const float*>(pa), b = *static_cast<const float*>(pb);
    return a > b ? -1 : a < b ? 1 : -1;
}

Display3::Display3(ks3instance* instance, population* population, char id) : CMPage(instance, population)
{
    footer = new CMGraphFooter(400, this);
    const char* release = releasename();
    releasecopy = kv_strdup(release ? release : "");
    ID = int8_t(id);
    placeheader(false);
    // The members' default size stays in force unless the window reports a positive width and
    // height.
    int w = framew, h = frameh;
    getwinhw(0, &w, &h);
    if (w > 0 && h > 0)
        framew = w, frameh = h;
    CheckFrame();

    filterbutton = new BHButton(2, 46, 55, 16, ButtonStyle::normal, "Edit Filter parameters", "Filter");
    reorderbutton = new BHButton(62, 46, 65, 16, ButtonStyle::normal, "Switch to Reordering mode", "Reorder");
    crossvalbutton = new BHButton(2, 66, 55, 16, ButtonStyle::normal, "Run cross-validation\n(press 'C')", "Cross-val");
    trainbutton = new BHButton(62, 66, 65, 16, ButtonStyle::normal, "Run Train-and-Test\n(press 'R')", "Train/Test");
    filterbutton->captioncolour = reorderbutton->captioncolour = 0x007F00;
    crossvalbutton->captioncolour = trainbutton->captioncolour = 0x00007F;

    vscroll = new BHHScrollBar(framew - 16, vframepos0 + 5, framew, vframepos1, 50);
    hscroll = new BHWScrollBar(42, vframepos1, framew - 16, vframepos1 + 16, 1000);

    slidex = new BHSlider(200, 62, 100, 16, 1, 50, 12, nullptr);
    slidey = new BHSlider(400, 62, 100, 16, 1, 50, 12, nullptr);
    // Shares its place with slidex; SetDispMode shows the zoom slider only in the 3-D view, where
    // slidex is hidden.
    slidezoom = new BHSlider(200, 62, 100, 16, 120, 3600, 600, nullptr);
    slidezoom->visible = 0;
    slidex->SpecifyUnit("pxl");
    slidey->SpecifyUnit("pxl");
    slidezoom->SpecifyUnit("");
    // CalcPosition reads this copy, not the slider, so it has to match the 12 that slidex starts
    // with.
    slidexvalue = 12.0f;
    heatsizey = 12;
    nbrclass = 1;


    uselogcb = new BHCheckBox(5, 107, 16, 16, pointsstate, "Use / Don't Use Log", "Use Log");
    rejectnacb = new BHCheckBox(5, 107, 16, 16, pointsstate, "Reject / Don't Reject NA", "Reject NA Data");
    showpointscb = new BHCheckBox(5, 107, 16, 16, pointsstate, "Show Hide Points", "Show Points");
    showhullscb = new BHCheckBox(5, 125, 16, 16, hullsstate, "Show Hide Hulls", "Show Hulls");
    showlegendcb = new BHCheckBox(105, 107, 16, 16, legendstate, "Show Hide Legend", "Show Legend");
    showpcaaxiscb = new BHCheckBox(105, 125, 16, 16, pcastate, "Show experiments points\nin PCA axes", "Use PCA");
    showaddmarkerscb =
        new BHCheckBox(510, vframepos1 - 119, 16, 16, 0, "Show additional markers", "Show add. markers");
    usedcb = new BHCheckBox(7, 89, 16, 16, 0, "Use / Don't use this class\n(press 'U')", "Used");
    showassignedcb = new BHCheckBox(300, 89, 16, 16, 0, "Show Assigned Class\n(press 'A')", "Show assigned");
    showunusedcb = new BHCheckBox(210, 89, 16, 16, 1, "Show Unused Classes", "Show unused");

    // These sizes are provisional: SetHeadH below ends in ResetComponents, which takes the footer
    // height off and moves the run-information table into the view area.
    const int ty = vframepos1 + 41, th = frameh - (vframepos1 + 41);
    markertable = new BHKSClassMarkerTable(7, 0, ty, framew, th, this);
    genestable = new BHKSGeneTable(4, 0, ty, framew, th, this);
    exptable = new BHKSExpTable(7, 0, ty, framew, th, this);
    exptable->SetNofLines(int(nbrmeasures));
    exptable->SetSimpleSelection(0);
    infotable = new BHKSTabInfoParamTable(3, 0, ty, framew, th, this);
    infotable->SetNofLines(14);
    reordertable = new BHKSReorderTable(4, 0, ty, framew, th, this);

    SetHeadH();
    // Starts with a single class running from sample 0 up to nbrmeasures; the bounds are set
    // before the column positions are worked out.
    begclass[0] = 0;
    begclass[1] = int32_t(nbrmeasures);
    CalcPosition();
    SetSelection(0);

    dscreen = 600.0f;
    teta1 = 3.1415927f;
    teta2 = teta3 = 0.0f;
    center3d[0] = center3d[1] = 0.0f;
    center3d[2] = 1.0f;
    memcpy(center3dstart, center3d, sizeof center3d);
    rotmode = 0;
    // Two 16-bit values per sample, zeroed by the trailing parentheses; the destructor must
    // release them with delete[].
    points3dxy = new int16_t[2 * MAXPAGESAMPLES]();
    render3d = new Render3D;
    // Needs both the renderer and the angles set above, since ReaimRenderer returns at once
    // without a renderer.
    ReaimRenderer();
    InitReorder();
    SetDispMode(PageView::Heat, 0);
}

Display3::~Display3()
{
    delete filterbutton;
    delete reorderbutton;
    delete crossvalbutton;
    delete trainbutton;
    delete[] points3dxy;
    delete vscroll;
    delete hscroll;
    for (BHCheckBox* b : {uselogcb, rejectnacb, showpointscb, showhullscb, showlegendcb, showpcaaxiscb,
                          showaddmarkerscb, usedcb, showassignedcb, showunusedcb})
        delete b;
    delete slidex;
    delete slidey;
    delete slidezoom;
    delete markertable;
    delete genestable;
    delete exptable;
    delete infotable;
    delete reordertable;
    free3d();
    delete render3d;
    delete footer;
}

// Copies the page's camera into the renderer, including the sines and cosines. Call it again after
// changing an angle, center3d, dscreen or the frame width, or the renderer keeps the old values.
void Display3::ReaimRenderer()
{
    if (!render3d)
        return;
    Render3D& r = *render3d;
    // center3d: the shift of the view's centre and the perspective factor.
    r.depthscale = center3d[2];
    r.focal = dscreen;
    // Keeps the scene in the middle of the frame: at width 800 the extra 200 is halved and added
    // to 300, giving 400 before the user's shift.
    r.centerx = center3d[0] + 300.0f + float((framew - 600) >> 1);
    r.centery = center3d[1] + 300.0f;
    r.centerz = 800.0f;
    r.anglex = teta1, r.angley = teta2, r.anglez = teta3;
    r.cosx = cosf(teta1), r.sinx = sinf(teta1);
    r.cosy = cosf(teta2), r.siny = sinf(teta2);
    r.cosz = cosf(teta3), r.sinz = sinf(teta3);
}

void Display3::ExtractClassInfo(const uint32_t* classofsample)
{
    if (!takeclasses(classofsample))
        return;
    CalcPosition();
    const uint32_t genes = cminstance ? cminstance->objcount() : 0;
    // The scrolled height is one row per gene plus 20 pixels: 1000 genes at 12 pixels give 12020.
    // Without an instance only the 20 remain.
    vscroll->SetViewSize(int(genes) * heatsizey + 20);
    genestable->SetNofLines(int(genes));
    exptable->SetNofLines(int32_t(nbrmeasures));
    UpdateCanTrainCanCompute(1);
}

// ResetComponents has to come last, because it places the widgets from the header positions and
// frame size settled before it.
void Display3::SetHeadH()
{
    placeheader(showassignedcb && showassignedcb->state);
    CheckFrame();
    ResetComponents();
}

void Display3::PrepareDisplay(cmdtatype*)
{
    // Marks the 3-D records as stale, as they were built from the previous markers.
    prepared3d = 0;
    takemarkers();
    ReaimRenderer();
    markertable->SetNofLines(int(nbrmarkers));
    CalcPosition();
    SetSelection(0);
    SetViewHeight();
    SetViewWidth();
    UpdateCanTrainCanCompute(0);
}

void Display3::PaintAll(char full)
{
    selectgrdevice(0);
    DisplayHeader();
    DisplayHeat0(-1, -1);
    DisplayHeat1(full);
    DisplayHorzSeparator1();
    DisplayHeatTable();
    if (cminstance)
        cmfollowgene(static_cast<unsigned long>(cminstance->selectedgene));
    footer->PaintAll();
}

void Display3::CalcPosition()
{
    int start = 0, offset = 0, visible = 0;
    hscroll->GetViewProperties(&start, &offset, &visible);
    // Column positions start at 16 minus the scroll offset, so an offset of 40 starts them at -24.
    // Call this after a change of scroll, cell width, classes or the show-unused box; it does not
    // redraw.
    cellwidth = slidexvalue;
    columnpositions(16.0f - float(offset), cellwidth, showunusedcb && showunusedcb->state, samplepos, classpos);
}

void Display3::PrepareData4Computation(char code)
{
    // The run tables are not re-entrant: one job at a time.
    if (ggastate())
        return;
    // Comes after the busy test, so a refused request leaves the classes untouched.
    PrepareRunClasses();
    // The run reads the page through its run interface.
    runthreadcall(2, code, static_cast<CMRunPage*>(this));
}

// --- operations shared with the other views ---

void Display3::SetDispMode(PageView mode, char redraw)
{
    dispmode = mode;
    SetViewWidth();
    // A mode of another version keeps the widgets as they are.
    if (mode >= PageView::Heat && mode <= PageView::Info) {
        // Heat and Votes use both sliders and both scroll bars, Curves only the horizontal pair,
        // the 3-D view only the zoom slider, and the remaining modes none.
        const bool heat = mode == PageView::Heat || mode == PageView::Votes;
        slidex->visible = heat || mode == PageView::Curves;
        slidey->visible = heat;
        vscroll->visible = heat;
        hscroll->visible = heat || mode == PageView::Curves;
        slidezoom->visible = mode == PageView::Space3D;
    }
    if (redraw) {
        DisplayHeat0(-1, -1);
        DisplayHeat1(0);
        DisplayHeader();
    }
}

void Display3::UpdateSelectedColumn(int column, char redraw)
{
    // Choosing the current column again ends here, without a redraw.
    if (!maincontrol || column == maincontrol->selectedcol)
        return;
    // Every open page's experiment table follows the selection, but only this page is repainted;
    // empty slots are skipped.
    for (Display3* p : maincontrol->displays)
        if (p) {
            p->exptable->SetSimpleSelection(static_cast<unsigned long>(column));
            p->exptable->CenterSelection();
        }
    maincontrol->selectedcol = column;
    if (!redraw)
        return;
    if (tablemode == PageTable::Experiments)
        exptable->Paint();
    DisplayHeat0(-1, -1);
    if (dispmode == PageView::Space3D)
        DisplayHeat13D(0);
    else
        repaint();
}

// The shift that moves a centre at 300 to half of vframepos1 + 148: with vframepos1 at 600 that is
// 374 - 300 = 74.
int Display3::GetRealHeaderHeight() const { return (vframepos1 + 148) / 2 - 300; }

void Display3::ResetComponents()
{
    // The scroll bars do not exist early in construction, so there is nothing to place yet.
    if (!vscroll)
        return;
    vscroll->SetPosition(framew - 16, vframepos0 + 5, framew, vframepos1);
    hscroll->SetPosition(42, vframepos1, framew - 16, vframepos1 + 16);
    // With a frame height of 899, vframepos1 at 500 and a footer of 20, the tables start at 541
    // and are 338 high, ending at 879.
    const int ty = vframepos1 + 41, th = frameh - (vframepos1 + 41) - footerh;
    for (BHTable* t : std::initializer_list<BHTable*>{markertable, genestable, exptable, reordertable})
        if (t)
            t->Resize(0, ty, framew, th);
    // The run-information table fills the view area of its mode.
    if (infotable)
        infotable->Resize(0, 110, framew, vframepos1 - 121);
    if (footer)
        footer->Resize(framew, frameh);
}

bool Display3::FocusRectedString(int x1, int y1, int w, int x, int y)
{
    // The edges do not count: a box at x1 = 10 with w = 50 answers to x from 11 to 59, and to the
    // 15 rows below y1.
    return x1 < x && x < x1 + w && y1 < y && y < y1 + 16;
}


