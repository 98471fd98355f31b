/*
 * Carries the program's requests for the cluster window to whatever can answer them. Callers reach
 * the installed object through viewhooks(); a ClusterViews passes the call on to a drawing
 * function, a dialog, a pane behind a global pointer (treewin, rawwin, noteswin, searchwin) or the
 * scheme and comparator hooks. Panes may be absent, so their pointers are tested at each call, and
 * the answer is then null, 0 or nothing done. The ClusterViewHooks bodies at the end give such
 * neutral answers for the whole interface, so a derived class overrides only what it supports. The
 * preferences dialog is replaced through a seam of its own.
 */
#include "views/viewhooks.h"
#include "views/clusterviews.h"

#include "datasets/projectnotes.h"
#include "engine/report.h"
#include "engine/seam.h"
#include "model/distance/chipindi.h"
#include "views/axisdialog.h"
#include "views/clusterframe.h"
#include "views/clusterlist.h"
#include "views/clusterwindow.h"
#include "views/contrastdialog.h"
#include "views/curvesinspector.h"
#include "views/drawhelp.h"
#include "views/genesearch.h"
#include "views/listinspector.h"
#include "views/panehooks.h"
#include "views/rawpane.h"
#include "views/solutionview.h"

namespace {

// Fills a chooser from the choice, shows it and, on OK, writes the lists'
// selections back (-1 for a list left without one).
int runchooser(::ChooseAxis& d, viewchoice& c)
{
    // The position in entries becomes the axis number, so colours must follow the same order as
    // the names.
    for (size_t i = 0; i < c.entries.size(); ++i)
        d.SetAxisName(int(i), c.entries[i].c_str());
    for (size_t i = 0; i < c.colours.size(); ++i)
        d.SetAxisColor(int(i), c.colours[i]);
    // An empty header, like an empty caption below, leaves what the dialog's constructor set up.
    // The one header goes to each table.
    if (!c.header.empty())
        for (int t = 0; t < d.nbrtables; ++t)
            d.SetTableHeaderName(t, c.header.c_str());
    if (!c.text.empty())
        d.SetCaption(c.text.c_str());
    // One positive side is enough to pass both on, so the other may reach the dialog as 0.
    if (c.minwidth > 0 || c.minheight > 0)
        d.SetMinSize(c.minwidth, c.minheight);
    const int result = d.ShowDialog();
    // Only a result of 1 writes back; after any other the caller's selections stay as they were.
    // With two tables, selected[0] and selected[1] come from the lists and selected[2] becomes -1.
    if (result == 1)
        for (int t = 0; t < 3; ++t)
            c.selected[t] = t < d.nbrtables ? int(long(d.Table(t)->GetSimpleSelection())) : -1;
    return result;
}

// The inspectors take arrays of unsigned long, which is wider than uint32_t on some platforms, so
// the numbers are copied one by one instead of casting the pointer. A null pointer gives an empty
// list whatever n says.
std::vector<unsigned long> genelist(const uint32_t* genes, uint32_t n)
{
    return genes ? std::vector<unsigned long>(genes, genes + n) : std::vector<unsigned long>();
}

void blankscene()
{
    // Leaves the frame's header and footer alone: with a window 600 high, a header of 40 and a
    // footer of 20, rows 40 to 580 turn white.
    views::fillbar(0, frameheaderheight(), winsizew, winsizeh - framefooterheight(), 0xFFFFFF);
}

}  // namespace

void ClusterViews::Display2D(chipindi* indi, int sx, int sy, char fast)
{
    // Without a solution the area is still cleared, so no earlier picture stays behind;
    // scenedrawticks then keeps its old value.
    if (!indi) {
        blankscene();
        return;
    }
    views::display2Dgroup(*indi, short(sx), short(sy), fast);
    // Copied after the drawing call, so that it matches the solution as that call left it.
    scenedrawticks = indi->lastdrawticks;
}

void ClusterViews::Display3D(chipindi* indi, int sx, int sy, int sz, char fast)
{
    if (!indi) {
        blankscene();
        return;
    }
    // The fixed arguments at the end ask for plain drawing: scene mode off, no text to write to
    // and no labels.
    views::display3Dgroup(*indi, short(sx), short(sy), short(sz), fast, 0, nullptr, 0);
    scenedrawticks = indi->lastdrawticks;
}

void ClusterViews::DisplayStripMove(chipindi* indi)
{
    if (indi)
        views::displaystripmove(*indi);
}

void ClusterViews::TreeFromGenes(const uint32_t* genes, uint32_t n, const uint32_t* experiments, uint32_t m)
{
    // The pane wants both counts first and then both arrays: n belongs to genes and m to
    // experiments.
    if (treewin)
        treewin->CreateTreeFromObjData(int(n), int(m), genes, experiments, 1);
}

void ClusterViews::TreeFromClustering(chipindi* indi, char offerfull)
{
    // Unlike the drawing calls, this passes indi on without a test, so a null reaches the pane.
    if (treewin)
        treewin->CreateTreeFromClustering(indi, 1, offerfull);
}

const char* ClusterViews::TreeClick(int x, int y) { return treewin ? treewin->ProcessClick(x, y) : nullptr; }
const char* ClusterViews::TreeHint(int x, int y) { return treewin ? treewin->ProcessHint(x, y) : nullptr; }
// Without a pane no drag may start, so the drag and drop calls that follow have nothing to do.
int ClusterViews::TreeOkDrag(int x, int y) { return treewin ? treewin->OkDrag(x, y) : 0; }

void ClusterViews::TreeDrag(int x0, int y0, int x, int y)
{
    if (treewin)
        treewin->ProcessDrag(x0, y0, x, y);
}

void ClusterViews::TreeDrop(int x0, int y0, int x, int y)
{
    if (treewin)
        treewin->ProcessDrop(x0, y0, x, y);
}

void ClusterViews::TreeWheel(int x, int y, int delta)
{
    if (treewin)
        treewin->HandWheelDelta(x, y, delta);
}

void ClusterViews::TreePaintHeat()
{
    if (treewin)
        treewin->PaintHeat();
}

// The flag goes through unchanged; a null solution is ignored, because the view function takes a
// reference.
void ClusterViews::BestPointOfView(chipindi* indi, char flag)
{
    if (indi)
        views::bestpointofview(*indi, flag);
}

int ClusterViews::ChooseContrast(const char* title, int w, int h, chipindi* indi, chipinstance* inst)
{
    // Without an instance no dialog opens and the caller gets 0, the same answer as the default
    // hook gives.
    if (!inst)
        return 0;
    // The leading :: names the dialog class; inside this method the bare name means the method
    // itself. The other dialog methods here need it for the same reason.
    auto* dialog = new ::ChooseContrast(title, w, h, indi, inst);
    const int result = dialog->ShowDialog();
    delete dialog;
    return result;
}

// The selections in c go in as the starting state and, after a result of 1, come back as the
// user's choice.
int ClusterViews::ChooseAxis(viewchoice& c)
{
    ::ChooseAxis d(c.title.c_str(), c.width, c.height, c.tables, int(c.entries.size()), c.selected[0],
                   c.selected[1], c.selected[2]);
    return runchooser(d, c);
}

int ClusterViews::ChooseHullMode(viewchoice& c)
{
    ::ChooseHullMode d(c.title.c_str(), c.width, c.height, c.tables, int(c.entries.size()), c.selected[0],
                       c.selected[1], c.selected[2], c.edges);
    const int result = runchooser(d, c);
    // The check box belongs to the dialog, so its state is read while d still exists, and only
    // after a result of 1, so that cancelling keeps the old setting.
    if (result == 1)
        c.edges = d.edgesbox->state;
    return result;
}

void ClusterViews::ListInspector(const char* title, int w, int h, const uint32_t* genes, uint32_t n,
                                     const char* name, uint32_t colour, chipinfo* info, const float* fits)
{
    // This copy and the one of the fits are declared before the dialog, which gets pointers into
    // them; they therefore outlive it.
    std::vector<unsigned long> list = genelist(genes, n);
    std::vector<float> fitlist;
    // When given, fits must hold n values, one for each gene in the same order. Without it the
    // dialog gets null, not a pointer to an empty list.
    if (fits)
        fitlist.assign(fits, fits + n);
    ::ListInspector d(title, w, h, list.data(), int(list.size()), name, colour, fits ? fitlist.data() : nullptr);
    // Set before the dialog is shown, since ShowDialog returns only with the user's answer.
    d.copyhandler = info;
    d.ShowDialog();
}

void ClusterViews::CurvesInspector(const char* title, int w, int h, const uint32_t* genes, uint32_t n,
                                       const char* name)
{
    // As in ListInspector, the copy has to live as long as the dialog that points into it.
    std::vector<unsigned long> list = genelist(genes, n);
    ::CurvesInspector d(title, w, h, list.data(), int(list.size()), name);
    d.ShowDialog();
}

// --- window 1: the closest-clusters viewer ---

void ClusterViews::SendOneGroup2Closest(chipindi* indi, uint32_t group, int gene)
{
    // A gene of -1 turns into the largest unsigned long, the form in which the viewer expects "no
    // gene".
    if (indi)
        views::sendonegroup2closest(*indi, group, static_cast<unsigned long>(long(gene)));
}

const char* ClusterViews::ClosestClick(chipindi* indi, int x, int y)
{
    // A press goes to the header's check first, and its text, or null, is the answer.
    return indi ? views::checkclosestgroupheader(*indi, x, y) : nullptr;
}

void ClusterViews::ClosestKey(chipindi* indi, char key, char modifiers, int x, int y)
{
    if (indi)
        views::handlekeyinclosest(*indi, key, modifiers, x, y);
}

const char* ClusterViews::ClosestHint(chipindi* indi, int x, int y)
{
    // Hints are asked and shown on the main task only.
    static char text[512];
    if (!indi)
        return nullptr;
    // The buffer's size is not passed along, so the hint with its end must fit into 512 bytes.
    views::handlehintinclosest(*indi, x, y, text);
    // An empty text is reported as null, so callers test only the pointer. The text returned is
    // overwritten by the next hint, so a caller that needs it longer must copy it.
    return text[0] ? text : nullptr;
}

void ClusterViews::ClosestWheel(chipindi* indi, int x, int y, int delta)
{
    if (indi)
        views::handlewheelinclosest(*indi, x, y, delta);
}

// --- window 2: the raw-data pane ---

const char* ClusterViews::RawClick(int x, int y)
{
    // The pane handles the press itself and its result is not passed on; the answer is null with
    // or without a pane.
    if (rawwin)
        rawwin->ProcessClick(x, y);
    return nullptr;
}

void ClusterViews::RawKey(char key, char modifiers, int x, int y)
{
    if (rawwin)
        rawwin->HandleKeyDown(key, modifiers, x, y);
}

const char* ClusterViews::RawHint(int x, int y) { return rawwin ? rawwin->ProcessHint(x, y) : nullptr; }

// A 0 here refuses the drag, which is also the answer while the pane does not exist.
int ClusterViews::RawOkDrag(int x, int y) { return rawwin ? rawwin->OkDrag(x, y) : 0; }

void ClusterViews::RawDrag(int x0, int y0, int x, int y)
{
    if (rawwin)
        rawwin->ProcessDrag(x0, y0, x, y);
}

void ClusterViews::RawDrop(int x0, int y0, int x, int y)
{
    if (rawwin)
        rawwin->ProcessDrop(x0, y0, x, y);
}

void ClusterViews::RawWheel(int x, int y, int delta)
{
    if (rawwin)
        rawwin->HandWheelDelta(x, y, delta);
}

// --- window 7: the project notes ---

void ClusterViews::NotesMouseDown(int x, int y, char modifiers)
{
    if (noteswin)
        noteswin->MouseDown(x, y, 0, modifiers);
}

int ClusterViews::NotesOkDrag(int x, int y, char modifiers)
{
    // The modifiers are asked for only when a drag may start; NotesDrag and NotesDrop carry
    // positions alone.
    return noteswin ? noteswin->MouseOk4Drag(x, y, modifiers) : 0;
}

void ClusterViews::NotesDrag(int x0, int y0, int x, int y)
{
    if (noteswin)
        noteswin->MouseDrag(x0, y0, x, y);
}

void ClusterViews::NotesDrop(int x0, int y0, int x, int y)
{
    if (noteswin)
        noteswin->MouseDrop(x0, y0, x, y);
}

void ClusterViews::NotesWheel(int x, int y, int delta)
{
    if (noteswin)
        noteswin->MouseWheel(x, y, delta);
}

void ClusterViews::NotesKey(char key, char modifiers, int x, int y)
{
    if (noteswin)
        noteswin->KeyDown(key, modifiers, x, y);
}

// --- window 9: the gene search panel ---

int ClusterViews::PanelClick(int window, int x, int y)
{
    // The conditional binds last, so both the window number and the pane must fit before the click
    // is passed on. Comparing with 0 reduces the pane's answer to 0 or 1: a 3 comes back as 1.
    return window == 9 && searchwin ? searchwin->ProcessClick(x, y) != 0 : 0;
}

int ClusterViews::PanelKey(int window, char key, char modifiers, int x, int y)
{
    return window == 9 && searchwin ? searchwin->HandleKeyDown(key, modifiers, x, y) != 0 : 0;
}

const char* ClusterViews::PanelHint(int window, int x, int y)
{
    // Here the pane's pointer is passed on as it is, with null for other windows or a missing
    // panel.
    return window == 9 && searchwin ? searchwin->ProcessHint(x, y) : nullptr;
}

int ClusterViews::PanelOkDrag(int window, int x, int y)
{
    return window == 9 && searchwin ? searchwin->OkDrag(x, y) != 0 : 0;
}

void ClusterViews::PanelDrag(int window, int x0, int y0, int x, int y)
{
    // Drags and drops for a window other than 9 are dropped silently, so callers need not sort
    // them out first.
    if (window == 9 && searchwin)
        searchwin->ProcessDrag(x0, y0, x, y);
}

void ClusterViews::PanelDrop(int window, int x0, int y0, int x, int y)
{
    if (window == 9 && searchwin)
        searchwin->ProcessDrop(x0, y0, x, y);
}

int ClusterViews::PanelWheel(int window, int x, int y, int delta)
{
    return window == 9 && searchwin ? searchwin->HandWheelDelta(x, y, delta) != 0 : 0;
}

int ClusterViews::SearchIdle(int* x1, int* y1, int* x2, int* y2)
{
    // Without a panel the four outputs are not written, so a caller must look at the result before
    // it reads the rectangle. No window number is needed, as only the search panel has this caret.
    return searchwin ? searchwin->blinkcaret(x1, y1, x2, y2) : 0;
}

namespace {
// constinit makes the compiler reject any initialisation at run time, so the seam is ready before
// the dynamic initialisers of other files might use it.
constinit Seam<PreferencesDialog> preferencesseam("preferences dialog");
const SeamEnrolment preferencesseamenrolment(preferencesseam);
}  // namespace

PreferencesDialog& preferencesdialog() { return preferencesseam.get(); }
// The seam is given a pointer, so the dialog must stay alive for as long as it can be fetched.
void setpreferencesdialog(PreferencesDialog* dialog) { preferencesseam.set(dialog); }

// The base class's answer when no real dialog overrides it: the user is told, and 0 is returned.
int PreferencesDialog::show(int, chipinstance*)
{
    message(0, "The preferences window is not available here.");
    return 0;
}

int colorpreferences(int colour, chipinstance* inst) { return preferencesdialog().show(colour, inst); }

int colorpreferencesofshown()
{
    // The shown solution may be of another kind or absent; the cast gives null in both cases, and
    // the dialog is then called with a null instance and the colour -1.
    auto* shown = dynamic_cast<chipindi*>(grindishown);
    return colorpreferences(-1, shown ? shown->chipinst() : nullptr);
}

// --- colouring schemes ---

int ClusterViews::SchemeClick(int x, int y, chipindi* indi) { return schemehooks().Click(x, y, indi); }

// The scheme hooks are fetched anew at each call and never stored here, so hooks installed later
// take effect at once.
int ClusterViews::SchemeOkDrag(int x, int y) { return schemehooks().OkDrag(x, y); }

bool ClusterViews::SchemeTableDragging() { return schemehooks().TableDragging(); }

void ClusterViews::SchemeTableDrag(int x0, int y0, int x, int y) { schemehooks().TableDrag(x0, y0, x, y); }

void ClusterViews::SchemeTableDrop(int x0, int y0, int x, int y) { schemehooks().TableDrop(x0, y0, x, y); }

bool ClusterViews::SchemeWheel(int x, int y, int delta) { return schemehooks().Wheel(x, y, delta); }

// The text comes back by value, so unlike the pointer hints of the panes it stays valid after the
// next call.
std::string ClusterViews::SchemeHint(int x, int y) { return schemehooks().Hint(x, y); }

bool ClusterViews::SchemeIsInOut() { return schemehooks().IsInOut(); }

void ClusterViews::CreateSchemeFromMemory(const std::string& text, const std::string& title)
{
    schemehooks().CreateFromMemory(text, title);
}

void ClusterViews::SetSchemeEnabled(char on) { schemehooks().SetEnabled(on); }

// --- window 4: the classification comparator ---

const char* ClusterViews::CompareClick(chipindi* indi, int x, int y) { return comparatorhooks().Click(indi, x, y); }

// The comparator takes no solution with its keys; only CompareClick passes one on.
void ClusterViews::CompareKey(char key, char modifiers, int x, int y)
{
    comparatorhooks().Key(key, modifiers, x, y);
}

const char* ClusterViews::CompareHint(int x, int y) { return comparatorhooks().Hint(x, y); }

int ClusterViews::CompareOkDrag(int x, int y) { return comparatorhooks().OkDrag(x, y); }

void ClusterViews::CompareDrag(int x0, int y0, int x, int y) { comparatorhooks().Drag(x0, y0, x, y); }

void ClusterViews::CompareDrop(int x0, int y0, int x, int y) { comparatorhooks().Drop(x0, y0, x, y); }

void ClusterViews::CompareWheel(int x, int y, int delta) { comparatorhooks().Wheel(x, y, delta); }

namespace {
// Constant initialisation matters here as for the preferences seam: viewhooks() may be called
// while other files' static objects are still being built.
constinit Seam<ClusterViewHooks> viewseam("cluster window's views");
const SeamEnrolment viewseamenrolment(viewseam);
}  // namespace

ClusterViewHooks& viewhooks() { return viewseam.get(); }

// The hooks object is not copied, so it must outlive its use; installclusterviews passes one with
// static storage.
void setviewhooks(ClusterViewHooks* hooks) { viewseam.set(hooks); }

// Nothing there: nothing drawn or taken, every dialog cancelled.
void ClusterViewHooks::Display2D(chipindi*, int, int, char) {}
void ClusterViewHooks::Display3D(chipindi*, int, int, int, char) {}
void ClusterViewHooks::DisplayStripMove(chipindi*) {}
void ClusterViewHooks::BestPointOfView(chipindi*, char) {}
int ClusterViewHooks::ChooseContrast(const char*, int, int, chipindi*, chipinstance*) { return 0; }
// The choice is left untouched, and since the choosers write back only with a result of 1, a 0
// reads like a cancelled dialog.
int ClusterViewHooks::ChooseAxis(viewchoice&) { return 0; }
int ClusterViewHooks::ChooseHullMode(viewchoice&) { return 0; }
void ClusterViewHooks::ListInspector(const char*, int, int, const uint32_t*, uint32_t, const char*, uint32_t, chipinfo*, const float*) {}
void ClusterViewHooks::CurvesInspector(const char*, int, int, const uint32_t*, uint32_t, const char*) {}
void ClusterViewHooks::SendOneGroup2Closest(chipindi*, uint32_t, int) {}
const char* ClusterViewHooks::ClosestClick(chipindi*, int, int) { return nullptr; }
void ClusterViewHooks::ClosestKey(chipindi*, char, char, int, int) {}
// Null means no hint, the same as an empty text in ClosestHint of ClusterViews.
const char* ClusterViewHooks::ClosestHint(chipindi*, int, int) { return nullptr; }
void ClusterViewHooks::ClosestWheel(chipindi*, int, int, int) {}
const char* ClusterViewHooks::RawClick(int, int) { return nullptr; }
void ClusterViewHooks::RawKey(char, char, int, int) {}
const char* ClusterViewHooks::RawHint(int, int) { return nullptr; }
int ClusterViewHooks::RawOkDrag(int, int) { return 0; }
void ClusterViewHooks::RawDrag(int, int, int, int) {}
void ClusterViewHooks::RawDrop(int, int, int, int) {}
void ClusterViewHooks::RawWheel(int, int, int) {}
int ClusterViewHooks::SchemeClick(int, int, chipindi*) { return 0; }
// Answers 1, while the OkDrag defaults of the other panes answer 0; a change to 0 for the sake of
// uniformity would alter what callers see without scheme views.
int ClusterViewHooks::SchemeOkDrag(int, int) { return 1; }
bool ClusterViewHooks::SchemeTableDragging() { return false; }
void ClusterViewHooks::SchemeTableDrag(int, int, int, int) {}
void ClusterViewHooks::SchemeTableDrop(int, int, int, int) {}
bool ClusterViewHooks::SchemeWheel(int, int, int) { return false; }
// An empty string stands for no hint, because this one returns text by value and cannot give null.
std::string ClusterViewHooks::SchemeHint(int, int) { return {}; }
bool ClusterViewHooks::SchemeIsInOut() { return false; }
void ClusterViewHooks::CreateSchemeFromMemory(const std::string&, const std::string&) {}
void ClusterViewHooks::SetSchemeEnabled(char) {}
void ClusterViewHooks::TreeFromGenes(const uint32_t*, uint32_t, const uint32_t*, uint32_t) {}
void ClusterViewHooks::TreeFromClustering(chipindi*, char) {}
const char* ClusterViewHooks::TreeClick(int, int) { return nullptr; }
const char* ClusterViewHooks::TreeHint(int, int) { return nullptr; }
int ClusterViewHooks::TreeOkDrag(int, int) { return 0; }
void ClusterViewHooks::TreeDrag(int, int, int, int) {}
void ClusterViewHooks::TreeDrop(int, int, int, int) {}
void ClusterViewHooks::TreeWheel(int, int, int) {}
void ClusterViewHooks::TreePaintHeat() {}
const char* ClusterViewHooks::CompareClick(chipindi*, int, int) { return nullptr; }
void ClusterViewHooks::CompareKey(char, char, int, int) {}
const char* ClusterViewHooks::CompareHint(int, int) { return nullptr; }
int ClusterViewHooks::CompareOkDrag(int, int) { return 0; }
void ClusterViewHooks::CompareDrag(int, int, int, int) {}
void ClusterViewHooks::CompareDrop(int, int, int, int) {}
void ClusterViewHooks::CompareWheel(int, int, int) {}
void ClusterViewHooks::NotesMouseDown(int, int, char) {}
int ClusterViewHooks::NotesOkDrag(int, int, char) { return 0; }
void ClusterViewHooks::NotesDrag(int, int, int, int) {}
void ClusterViewHooks::NotesDrop(int, int, int, int) {}
void ClusterViewHooks::NotesWheel(int, int, int) {}
void ClusterViewHooks::NotesKey(char, char, int, int) {}
int ClusterViewHooks::PanelClick(int, int, int) { return 0; }
int ClusterViewHooks::PanelKey(int, char, char, int, int) { return 0; }
const char* ClusterViewHooks::PanelHint(int, int, int) { return nullptr; }
int ClusterViewHooks::PanelOkDrag(int, int, int) { return 0; }
void ClusterViewHooks::PanelDrag(int, int, int, int, int) {}
void ClusterViewHooks::PanelDrop(int, int, int, int, int) {}
int ClusterViewHooks::PanelWheel(int, int, int, int) { return 0; }
// Returns 0 without touching the four outputs, just as ClusterViews does when the search panel is
// missing.
int ClusterViewHooks::SearchIdle(int*, int*, int*, int*) { return 0; }
