/*
 * Drives three dialogs that work on one ExpTreeWindow, reached through their pane pointer. The
 * progress dialog runs the whole computation inside SpendTime() or RunWithoutWindow(); Cancel only
 * raises pane->abortflag, and the dialog ends when the computation returns. The measure dialog
 * changes nothing in the pane: its caller reads the choice with GetCoeff(). The bitmap dialog
 * borrows the pane's own three views, resizes them to their full content, paints them into an
 * off-screen image, and then puts the window layout and scroll positions back.
 */
#include "treecompare/exptreedialogs.h"

#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "graphics/graphwindows.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/instance/pca.h"
#include "treecompare/exptree.h"
#include "treecompare/exptreeprefs.h"
#include "treecompare/treedraw.h"

#include <algorithm>
#include <cstdio>

namespace {

// A drag or drop the dialog has no use for: the window shown again.
void refreshonly(GADialogWindow& d)
{
    d.BeginDraw();
    d.EndDraw();
    d.Repaint();
}

// A view's content size, as its bars know it.
int contentwidth(const BHView& v) { return v.hbar->extent; }
int contentheight(const BHView& v) { return v.vbar->extent; }

} // namespace

// ---- progress ----------------------------------------------------------------------------------

ExpTreeUnderway::ExpTreeUnderway(const char* title, int w, int h, ExpTreeWindow* p)
    : GADialogWindow(title, w, h), okbutton(w - 60, h - 24, 50, 16, ButtonStyle::normal, "Ok", "  Ok"),
      cancelbutton(w - 120, h - 24, 50, 16, ButtonStyle::normal, "Cancel", "Cancel"), pane(p)
{
    // Ok stays disabled until compute() has finished; KeyDown() tests this style as well as done.
    okbutton.style = ButtonStyle::disabled;
}

void ExpTreeUnderway::FormCreate()
{
    BeginDraw();
    MyDrawPlacard(0, 0, width, height, 0);
    outtextxyshaded(10, 15, "Progress", 1);
    outtextxyshaded(10, 40, "Elapsed Time", 1);
    PaintProgress();
    okbutton.Paint();
    cancelbutton.Paint();
    EndDraw();
}

void ExpTreeUnderway::PaintProgress()
{
    // Counted before the early return, so the number also grows when there is no device to draw
    // on.
    ++paints;
    if (device < 0 || !pane || pane->abortflag)
        return;
    BeginDraw();
    const int W = width;
    float f = 0.0f;
    // With L = 10, ten roots give 0.1 and a single root gives 1.0. The clamp keeps the bar inside
    // its frame whatever roots holds, and a pane with L = 0 leaves the bar empty instead of
    // dividing by zero.
    if (started && pane->L > 0)
        f = std::clamp(float(pane->L - pane->roots + 1) / float(pane->L), 0.0f, 1.0f);
    setcolor(0x000000);
    setfillstyle(0, 0xFFFFFF);
    bar(70, 10, int(71.0f + float(W - 80)), 28);
    // In a window 200 wide the track runs from 70 to 191; f = 0.5 ends the filled part at 71 + 60
    // = 131, and f = 0 still leaves one pixel.
    const int x2 = int(71.0f + f * float(W - 80));
    setcolor(0x7F0000);
    setfillstyle(0, 0xFF0000);
    bar(70, 10, x2, 28);
    barcyl(70, 10, x2, 28);
    setcolor(0x000000);
    setfillstyle(1, 0x000000);
    bar(70, 10, int(71.0f + float(W - 80)), 28);
    setcolor(0xFFFFFF);
    setfillstyle(0, 0xFFFFFF);
    bar(100, 36, W - 10, 54);
    bar3dinv(100, 36, W - 10, 54);
    // Ticks are divided by 60 to get seconds, so 150 ticks print as 2.5 secs. Once done, the
    // pane's own elapsed value replaces the running clock and the figure stands still.
    char text[64] = "0.0 secs";
    if (done)
        snprintf(text, sizeof text, "%.1f secs", pane->elapsed / 60.0);
    else if (started)
        snprintf(text, sizeof text, "%.1f secs", (tickcount() - start) / 60.0);
    treeboldtext(130, 41, text, 0x000000);
    EndDraw();
    Repaint();
}

void ExpTreeUnderway::compute()
{
    // Set before the long call, so that a SpendTime() arriving during the computation returns at
    // once and PaintProgress() starts to show real progress.
    started = 1;
    start = tickcount();
    pane->RealComputeTree();
    // A stopped computation leaves a partial tree: it is released, and the view sizes are computed
    // again without it. The dialog still counts as done afterwards.
    if (pane->abortflag) {
        cwritef(loglevel::note, "Tree reset\n");
        pane->DesallocateTree();
        pane->CalcAllViewSize();
    }
    done = 1;
    cancelbutton.style = ButtonStyle::disabled;
    okbutton.style = ButtonStyle::normal;
}

// Later calls do nothing. The dialog closes with 1 after a cancelled computation too, so the
// result alone does not tell the caller that a tree exists.
void ExpTreeUnderway::SpendTime()
{
    if (started || done)
        return;
    compute();
    BeginDraw();
    okbutton.Paint();
    cancelbutton.Paint();
    EndDraw();
    PaintProgress();
    Repaint();
    CloseDialog(1);
}

void ExpTreeUnderway::RunWithoutWindow()
{
    if (!started && !done)
        compute();
}

void ExpTreeUnderway::ApplyChanges(int accepted)
{
    if (accepted == 0 && !done) {
        cwritef(loglevel::note, "Experiment tree aborted\n");
        pane->abortflag = 1;
    }
}

// Closing is allowed only after the computation. Before that the request becomes an abort and 0 is
// returned, since compute() still uses this dialog and its pane.
char ExpTreeUnderway::CanAutoClose()
{
    if (done)
        return 1;
    cwritef(loglevel::note, "Experiment tree aborted\n");
    pane->abortflag = 1;
    return 0;
}

void ExpTreeUnderway::CloseBoxHit() {}

void ExpTreeUnderway::KeyDown(char key, int, int, int)
{
    if (key == KEYRETURN && okbutton.style == ButtonStyle::normal && done) {
        ApplyChanges(1);
        CloseDialog(1);
    }
}

const char* ExpTreeUnderway::MouseHint(int x, int y)
{
    if (const char* h = okbutton.ProcessHint(x, y))
        return h;
    return cancelbutton.ProcessHint(x, y);
}

void ExpTreeUnderway::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (ButtonPressed(okbutton, x, y)) {
        ApplyChanges(1);
        CloseDialog(1);
        return;
    }
    // Cancel does not close the window: it raises the abort flag, and SpendTime() closes the
    // dialog once RealComputeTree() has come back.
    if (ButtonPressed(cancelbutton, x, y)) {
        ApplyChanges(0);
        return;
    }
    EndDraw();
}

char ExpTreeUnderway::MouseOk4Drag(int, int, int modifiers)
{
    lastmodifiers = modifiers;
    return 0;
}

void ExpTreeUnderway::MouseDrag(int, int, int, int) { refreshonly(*this); }

void ExpTreeUnderway::MouseDrop(int, int, int, int) { refreshonly(*this); }

// ---- the distance measure ----------------------------------------------------------------------

ChooseTreeParam::ChooseTreeParam(const char* title, int w, int h, ExpTreeWindow* p)
    : GADialogWindow(title, w, h),
      computebutton(w - 80, h - 24, 70, 16, ButtonStyle::normal, "Compute the tree (Return)", "Compute"),
      cancelbutton(w - 160, h - 24, 70, 16, ButtonStyle::normal, "Close the dialog (ESC)", "Cancel"),
      euclidean(10, 4, 16, 16, p && p->distancemeasure == TREEEUCLIDEAN, "Euclidean", "Euclidean distance"),
      pearson(10, 28, 16, 16, p && p->distancemeasure == TREEPEARSON, "Pearson coefficient", "Pearson coefficient"),
      correlation(10, 52, 16, 16, p && p->distancemeasure == TREECORRELATION, "Correlation coefficient",
                  "Correlation coefficient"),
      pane(p)
{
    // With a null pane, or a measure that is none of the three, all boxes start off and GetCoeff()
    // returns -1. The exclusion itself is done by choose().
    euclidean.choicelook = pearson.choicelook = correlation.choicelook = 1;
}

void ChooseTreeParam::FormCreate()
{
    BeginDraw();
    MyDrawPlacard(0, 0, width, height, 0);
    computebutton.Paint();
    cancelbutton.Paint();
    euclidean.Paint();
    pearson.Paint();
    correlation.Paint();
    EndDraw();
}

int ChooseTreeParam::GetCoeff() const
{
    return euclidean.state ? 0 : pearson.state ? 1 : correlation.state ? 2 : -1;
}

// Writes the state of all three boxes, so exactly one is on for a box from 0 to 2. It also paints
// them, so callers wrap it in BeginDraw() and EndDraw().
void ChooseTreeParam::choose(int box)
{
    BHCheckBox* b[3] = {&euclidean, &pearson, &correlation};
    for (int i = 0; i < 3; ++i) {
        b[i]->state = i == box ? 1 : 0;
        b[i]->Paint();
    }
}

void ChooseTreeParam::KeyDown(char key, int modifiers, int, int)
{
    if (key == KEYRETURN) {
        CloseDialog(1);
        return;
    }
    const int current = GetCoeff();
    // With no box on there is no position to step from, and Tab is ignored.
    if (key != KEYTAB || current < 0)
        return;
    BeginDraw();
    // A modifier steps backwards; adding 2 instead of subtracting 1 keeps the remainder positive,
    // so box 0 goes to (0 + 2) % 3 = 2.
    choose(modifiers ? (current + 2) % 3 : (current + 1) % 3);
    EndDraw();
    Repaint();
}

const char* ChooseTreeParam::MouseHint(int x, int y)
{
    if (const char* h = ButtonHint({&computebutton, &cancelbutton}, x, y))
        return h;
    for (BHCheckBox* b : {&euclidean, &pearson, &correlation})
        if (const char* h = b->ProcessHint(x, y))
            return h;
    return nullptr;
}

void ChooseTreeParam::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (ButtonPressed(computebutton, x, y)) {
        CloseDialog(1);
        return;
    }
    if (ButtonPressed(cancelbutton, x, y)) {
        CloseDialog(0);
        return;
    }
    BHCheckBox* b[3] = {&euclidean, &pearson, &correlation};
    // choose() sets the hit box on whatever ProcessClick() made of its state, so clicking the box
    // that is already on cannot leave none chosen.
    for (int i = 0; i < 3; ++i)
        if (b[i]->ProcessClick(x, y)) {
            choose(i);
            break;
        }
    EndDraw();
    Repaint();
}

void ChooseTreeParam::MouseDrag(int, int, int, int) { refreshonly(*this); }

void ChooseTreeParam::MouseDrop(int, int, int, int) { refreshonly(*this); }

// ---- the bitmap --------------------------------------------------------------------------------

ChoosePublishTree::ChoosePublishTree(const char* title, int w, int h, ExpTreeWindow* p)
    : GADialogWindow(title, w, h),
      savebutton(w - 60, h - 24, 50, 16, ButtonStyle::normal, "Generate the bitmap", "Save"),
      cancelbutton(w - 120, h - 24, 50, 16, ButtonStyle::normal, "Close the dialog (ESC)", "Cancel"),
      treebox(15, 6, 16, 16, 1, "The dendrogram in the bitmap", "Include tree section"),
      heatbox(15, 30, 16, 16, 1, "The heat map, gene names and descriptions in the bitmap", "Include heat map section"),
      namebox(15, 54, 16, 16, 1, "The experiment and class names in the bitmap", "Include experiment name section"),
      pane(p)
{
    // Without preferences the three boxes keep their initial state, on.
    if (const exptreeprefs* prefs = treepreferences()) {
        treebox.state = prefs->ccmtreecb ? 1 : 0;
        heatbox.state = prefs->ccmheatcb ? 1 : 0;
        namebox.state = prefs->ccmnamecb ? 1 : 0;
    }
}

// Called at each click on a box, not when saving, so the choice is kept even if the dialog is then
// cancelled.
void ChoosePublishTree::FillPreferences()
{
    if (exptreeprefs* prefs = treepreferences()) {
        prefs->ccmtreecb = int8_t(treebox.state);
        prefs->ccmheatcb = int8_t(heatbox.state);
        prefs->ccmnamecb = int8_t(namebox.state);
    }
}

// The dendrogram's content width serves for all three views, which are painted at this one width.
int ChoosePublishTree::BitmapWidth() const { return contentwidth(pane->headerview); }

int ChoosePublishTree::ContentHeight() const
{
    return (treebox.state ? contentheight(pane->headerview) : 0) + (heatbox.state ? contentheight(pane->heatview) : 0) +
           (namebox.state ? contentheight(pane->nameview) : 0);
}

// Contents of 200, 1000 and 80 pixels add up to 1280 and make a bitmap 1283 high; without the
// dendrogram the 3 pixels are not added. ApplyChanges() must add the same margin when it stacks
// the views.
int ChoosePublishTree::BitmapHeight() const { return ContentHeight() + (treebox.state ? 3 : 0); }

void ChoosePublishTree::PaintAll()
{
    MyDrawPlacard(0, 0, width, height, 0);
    treebox.Paint();
    heatbox.Paint();
    namebox.Paint();
    // With no section chosen Save is disabled, which is what keeps Return from starting an empty
    // export.
    savebutton.style = enabledstyle(treebox.state || heatbox.state || namebox.state);
    savebutton.Paint();
    cancelbutton.Paint();
    char text[64];
    const int w = BitmapWidth();
    snprintf(text, sizeof text, "Bitmap width %d", w);
    // The colour changes at the same limits at which ApplyChanges() asks about clipping; the
    // height is tested without the margin.
    treeboldtext(15, 88, text, w >= 3000 ? 0x0000FF : 0x000000);
    snprintf(text, sizeof text, "Bitmap height %d", BitmapHeight());
    treeboldtext(15, 106, text, ContentHeight() >= 12000 ? 0x0000FF : 0x000000);
}

void ChoosePublishTree::FormCreate()
{
    BeginDraw();
    PaintAll();
    EndDraw();
}

int ChoosePublishTree::ApplyChanges()
{
    int w = BitmapWidth(), h = BitmapHeight();
    // The question already comes at exactly 3000 or 12000. On yes each side is cut separately:
    // 4000 x 500 becomes 3000 x 500.
    if (w >= 3000 || ContentHeight() >= 12000) {
        if (!yesno(-1, "Bitmap size exceeds maximum bounds,\ncliping will occur.\nContinue anyway ?"))
            return 0;
        w = std::min(w, 3000);
        h = std::min(h, 12000);
    }
    cwritef(0x01007F00, "Preparing tree. [%d,%d]\n", w, h);
    ExpTreeWindow& t = *pane;
    const int win = t.window;
    GrOffScreenAlloc(char(win), unsigned(w + 50), unsigned(h + 50));
    const SecWin* image = graphwindow(win);
    // The allocation is checked by the size the image really has, against the area to be saved and
    // not the 50 spare pixels on each side.
    if (image && (image->ImageWidth() < w || image->ImageHeight() < h)) {
        // The export writes nothing of an image that could not be made.
        GrOffScreenFree(char(win));
        message(-1, "Not enough memory for a bitmap of %d x %d pixels.", w, h);
        // The same 0 as for a declined question, so the callers leave the dialog open.
        return 0;
    }
    selectgrdevice((signed char)win);

    // Each chosen view at its content size, one under the other, without its bars.
    struct kept {
        BHView* view;
        int offsetx, offsety;
        char hbar, vbar, corner;
    };
    std::vector<kept> views;
    for (BHView* v : {static_cast<BHView*>(&t.headerview), static_cast<BHView*>(&t.heatview),
                      static_cast<BHView*>(&t.nameview)}) {
        int start = 0, ox = 0, oy = 0, shown = 0;
        // Only the offset of each bar is kept. It must be read now, before the view is resized for
        // the bitmap.
        v->hbar->GetViewProperties(&start, &ox, &shown);
        v->vbar->GetViewProperties(&start, &oy, &shown);
        views.push_back({v, ox, oy, v->hbar->visible, v->vbar->visible, v->cornerplacard});
        v->hbar->visible = v->vbar->visible = 0;
        v->cornerplacard = 0;
        v->greyframe = 0;
    }
    // In the order in which the views were pushed above: index i must mean the same section in
    // both lists.
    const BHCheckBox* chosen[3] = {&treebox, &heatbox, &namebox};
    int y = 0;
    for (int i = 0; i < 3; ++i) {
        if (!chosen[i]->state)
            continue;
        BHView& v = *views[size_t(i)].view;
        // With contents of 200 and 80 and the heat map off, the dendrogram takes rows 0 to 202 and
        // the names start at y = 203.
        const int vh = contentheight(v) + (i == 0 ? 3 : 0);
        v.SetPositionAndSize(0, y, w, vh);
        v.Paint(0);
        y += vh;
    }
    savegrwinarea(char(win), 0, 0, w, h);
    // Released once the area is saved and before the pane is laid out and painted again.
    GrOffScreenFree(char(win));

    // All three views get their bars back, chosen or not, because all three had them hidden.
    for (const kept& k : views) {
        k.view->hbar->visible = k.hbar;
        k.view->vbar->visible = k.vbar;
        k.view->cornerplacard = k.corner;
    }
    t.ResizeFrameTo(t.width, t.height, 0, 0);
    // The scroll positions come last, when ResizeFrameTo() has given the views their window sizes
    // again.
    for (const kept& k : views) {
        k.view->hbar->SetThValue(float(k.offsetx));
        k.view->vbar->SetThValue(float(k.offsety));
    }
    t.PaintAll(0);
    return 1;
}

void ChoosePublishTree::KeyDown(char key, int, int, int)
{
    // An export that returned 0 leaves the dialog open for another choice.
    if (key == KEYRETURN && savebutton.style == ButtonStyle::normal && ApplyChanges() == 1)
        CloseDialog(1);
}

const char* ChoosePublishTree::MouseHint(int x, int y) { return savebutton.ProcessHint(x, y); }

void ChoosePublishTree::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    // Everything is painted again because a box also changes the height shown and whether Save is
    // enabled.
    for (BHCheckBox* b : {&treebox, &heatbox, &namebox})
        if (b->ProcessClick(x, y)) {
            PaintAll();
            EndDraw();
            Repaint();
            FillPreferences();
            return;
        }
    if (ButtonPressed(savebutton, x, y)) {
        if (ApplyChanges() == 1)
            CloseDialog(1);
        return;
    }
    if (ButtonPressed(cancelbutton, x, y)) {
        CloseDialog(0);
        return;
    }
    EndDraw();
}

void ChoosePublishTree::MouseDrag(int, int, int, int) { refreshonly(*this); }

void ChoosePublishTree::MouseDrop(int, int, int, int) { refreshonly(*this); }
