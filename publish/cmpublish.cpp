/*
 * Runs the publish menu of a class-marking page and produces that page's 3-D scene for a web page.
 * The menu takes its labels and the state of its picture button from the page once, when it is
 * built; a click is then passed on to the page's own picture routine or to the clipboard copy of
 * one of its tables. The 3-D command hands publish3dview two callbacks, one that makes the scene
 * text and one that reads the current view, and the scene export borrows the page's display
 * switches and puts them back.
 */
#include "publish/cmpublish.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/keys.h"
#include "graphics/painting.h"
#include "views/classmarking/cmtables.h"
#include "views/classmarking/display3.h"
#include "views/classmarking/maincontrol.h"
#include "views/clusterpanes.h"
#include "publish/websitepublisher.h"

namespace {

// The picture button's label for the page's view (none: no page).
const char* picturelabel(const Display3* page)
{
    // A missing page is turned into -1, a value meant to match no view, so that it reaches the
    // default label without the page being dereferenced.
    switch (page ? page->dispmode : PageView(-1)) {
    case PageView::Heat: return "Save heat map picture";
    case PageView::Curves: return "Save profiles picture";
    case PageView::Space3D: return "Save 3D picture";
    default: return "Save graphic";
    }
}

// A missing page counts as the Master tab. Hence a false result also proves that page is not null,
// which the click handler relies on when it uses page without a further test.
bool ismaster(const Display3* page) { return !page || page->ID == 0; }

const char* genelabel(const Display3* page) { return ismaster(page) ? "Copy gene list table" : "Copy markers table"; }

} // namespace

ChooseCMPublish::ChooseCMPublish(const char* title, int w, int h, Display3* page_)
    : GADialogWindow(title, w, h),
      closebutton(w - 60, h - 24, 50, 16, ButtonStyle::normal, "Close the dialog (ESC)", "Close"),
      picturebutton(10, 10, 200, 16, ButtonStyle::normal, "Save as picture",
                    picturelabel(page_)),
      expbutton(10, 35, 200, 16, ButtonStyle::normal, "Copy experiment table", "Copy experiment table"),
      genebutton(10, 60, 200, 16, ButtonStyle::normal, genelabel(page_), genelabel(page_)),
      page(page_)
{
    const PageView mode = page ? page->dispmode : PageView(-1);
    // Enables the button for just the three views that have a save routine in MouseDown; a new
    // view must be added in both places and in picturelabel.
    if (ismaster(page) || (mode != PageView::Heat && mode != PageView::Curves && mode != PageView::Space3D))
        picturebutton.style = ButtonStyle::disabled;
}

void ChooseCMPublish::FormCreate()
{
    BeginDraw();
    MyDrawPlacard(0, 0, width, height, 0);
    for (BHButton* b : {&closebutton, &picturebutton, &expbutton, &genebutton})
        b->Paint();
    EndDraw();
    Repaint();
}

void ChooseCMPublish::KeyDown(char key, int, int, int)
{
    if (key == KEYRETURN)
        CloseDialog(1);
}

const char* ChooseCMPublish::MouseHint(int x, int y)
{
    return ButtonHint({&closebutton, &picturebutton, &expbutton, &genebutton}, x, y);
}

void ChooseCMPublish::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (ButtonPressed(closebutton, x, y)) {
        CloseDialog(1);
        return;
    }
    if (ButtonPressed(picturebutton, x, y)) {
        // The button is grey in the Master tab and in the other modes.
        if (!ismaster(page)) {
            switch (page->dispmode) {
            case PageView::Heat: page->SaveResultHeatMap(); break;
            case PageView::Curves: page->SaveResultCurves(); break;
            case PageView::Space3D: page->SaveResult3D(); break;
            default: break;
            }
        }
        return;
    }
    if (ButtonPressed(expbutton, x, y)) {
        // Without a page or a table the click does nothing and the clipboard keeps its content.
        if (page && page->exptable)
            page->exptable->FillClipBoard();
        return;
    }
    if (ButtonPressed(genebutton, x, y)) {
        // The Master tab copies its gene list, another tab its markers. A tab without a markers
        // table falls through to the second test, which fails there, so nothing is copied.
        if (!ismaster(page) && page->markertable)
            page->markertable->FillClipBoard();
        else if (page && ismaster(page) && page->genestable)
            page->genestable->FillClipBoard();
        return;
    }
    EndDraw();
}

namespace publish {

Page3DView cmpage3dview(const Display3& page)
{
    Page3DView v;
    v.hulls = page.hullsstate != 0;
    v.dscreen = page.dscreen;
    v.teta1 = page.teta1;
    v.teta2 = page.teta2;
    return v;
}

std::string cmpage3dscene(Display3& page, const Page3DFields& fields)
{
    // The model always holds the points, the hulls and the legend.
    const int8_t hulls = page.hullsstate, points = page.pointsstate, legend = page.legendstate;
    page.hullsstate = page.pointsstate = page.legendstate = 1;
    selectgrdevice(0);
    // The exporting mark is raised just for the call that collects the scene, and must be lowered
    // before the page is drawn again for the screen.
    if (maincontrol)
        maincontrol->exporting = true;
    BHString text;
    page.DisplayHeat13D(0, 1, &text, fields.geneids ? 1 : 0);
    if (maincontrol)
        maincontrol->exporting = false;
    // The user's settings go back before the redraw below; in the other order the screen would
    // show the points, hulls and legend forced on for the export.
    page.hullsstate = hulls, page.pointsstate = points, page.legendstate = legend;
    page.DisplayHeat13D(0);
    repaint();
    return page3dmodel(fields, std::string(text.getText() ? text.getText() : "", size_t(text.length())), true);
}

int publishcm3dpage(Display3& page)
{
    // Both callbacks hold the page by reference, so it must outlive this call. The scene is built
    // for the fields passed to the callback, and the view is read when it is asked for.
    return publish3dview(
        true, [&](const Page3DFields& f) { return cmpage3dscene(page, f); }, [&] { return cmpage3dview(page); });
}

} // namespace publish
