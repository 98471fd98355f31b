#include "views/viewhooks.h"

#include "datasets/projectnotes.h"
#include "engine/report.h"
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
    for (size_t i = 0; i < c.entries.size(); ++i)
        d.SetAxisName(int(i), c.entries[i].c_str());
    for (size_t i = 0; i < c.colours.size(); ++i)
        d.SetAxisColor(int(i), c.colours[i]);
    if (!c.header.empty())
        for (int t = 0; t < d.nbrtables; ++t)
            d.SetTableHeaderName(t, c.header.c_str());
    if (!c.text.empty())
        d.SetCaption(c.text.c_str());
    if (c.minwidth > 0 || c.minheight > 0)
        d.SetMinSize(c.minwidth, c.minheight);
    const int result = d.ShowDialog();
    if (result == 1)
        for (int t = 0; t < 3; ++t)
            c.selected[t] = t < d.nbrtables ? int(long(d.Table(t)->GetSimpleSelection())) : -1;
    return result;
}

std::vector<unsigned long> genelist(const uint32_t* genes, uint32_t n)
{
    return genes ? std::vector<unsigned long>(genes, genes + n) : std::vector<unsigned long>();
}

void blankscene()
{
    views::fillbar(0, frameheaderheight(), winsizew, winsizeh - framefooterheight(), 0xFFFFFF);
}

}  // namespace

void ClusterViewHooks::Display2D(chipindi* indi, int sx, int sy, char fast)
{
    if (!indi) {
        blankscene();
        return;
    }
    views::display2Dgroup(*indi, short(sx), short(sy), fast);
    scenedrawticks = indi->lastdrawticks;
}

void ClusterViewHooks::Display3D(chipindi* indi, int sx, int sy, int sz, char fast)
{
    if (!indi) {
        blankscene();
        return;
    }
    views::display3Dgroup(*indi, short(sx), short(sy), short(sz), fast, 0, nullptr, 0);
    scenedrawticks = indi->lastdrawticks;
}

void ClusterViewHooks::DisplayStripMove(chipindi* indi)
{
    if (indi)
        views::displaystripmove(*indi);
}

void ClusterViewHooks::TreeFromGenes(const uint32_t* genes, uint32_t n, const uint32_t* experiments, uint32_t m)
{
    if (treewin)
        treewin->CreateTreeFromObjData(int(n), int(m), genes, experiments, 1);
}

void ClusterViewHooks::TreeFromClustering(chipindi* indi, char offerfull)
{
    if (treewin)
        treewin->CreateTreeFromClustering(indi, 1, offerfull);
}

const char* ClusterViewHooks::TreeClick(int x, int y) { return treewin ? treewin->ProcessClick(x, y) : nullptr; }
const char* ClusterViewHooks::TreeHint(int x, int y) { return treewin ? treewin->ProcessHint(x, y) : nullptr; }
int ClusterViewHooks::TreeOkDrag(int x, int y) { return treewin ? treewin->OkDrag(x, y) : 0; }

void ClusterViewHooks::TreeDrag(int x0, int y0, int x, int y)
{
    if (treewin)
        treewin->ProcessDrag(x0, y0, x, y);
}

void ClusterViewHooks::TreeDrop(int x0, int y0, int x, int y)
{
    if (treewin)
        treewin->ProcessDrop(x0, y0, x, y);
}

void ClusterViewHooks::TreeWheel(int x, int y, int delta)
{
    if (treewin)
        treewin->HandWheelDelta(x, y, delta);
}

void ClusterViewHooks::TreePaintHeat()
{
    if (treewin)
        treewin->PaintHeat();
}

void ClusterViewHooks::BestPointOfView(chipindi* indi, char flag)
{
    if (indi)
        views::bestpointofview(*indi, flag);
}

int ClusterViewHooks::ChooseContrast(const char* title, int w, int h, chipindi* indi, chipinstance* inst)
{
    if (!inst)
        return 0;
    auto* dialog = new ::ChooseContrast(title, w, h, indi, inst);
    const int result = dialog->ShowDialog();
    delete dialog;
    return result;
}

int ClusterViewHooks::ChooseAxis(viewchoice& c)
{
    ::ChooseAxis d(c.title.c_str(), c.width, c.height, c.tables, int(c.entries.size()), c.selected[0],
                   c.selected[1], c.selected[2]);
    return runchooser(d, c);
}

int ClusterViewHooks::ChooseHullMode(viewchoice& c)
{
    ::ChooseHullMode d(c.title.c_str(), c.width, c.height, c.tables, int(c.entries.size()), c.selected[0],
                       c.selected[1], c.selected[2], c.edges);
    const int result = runchooser(d, c);
    if (result == 1)
        c.edges = d.edgesbox->state;
    return result;
}

void ClusterViewHooks::ListInspector(const char* title, int w, int h, const uint32_t* genes, uint32_t n,
                                     const char* name, uint32_t colour, chipinfo* info, const float* fits)
{
    std::vector<unsigned long> list = genelist(genes, n);
    std::vector<float> fitlist;
    if (fits)
        fitlist.assign(fits, fits + n);
    ::ListInspector d(title, w, h, list.data(), int(list.size()), name, colour, fits ? fitlist.data() : nullptr);
    d.copyhandler = info;
    d.ShowDialog();
}

void ClusterViewHooks::CurvesInspector(const char* title, int w, int h, const uint32_t* genes, uint32_t n,
                                       const char* name)
{
    std::vector<unsigned long> list = genelist(genes, n);
    ::CurvesInspector d(title, w, h, list.data(), int(list.size()), name);
    d.ShowDialog();
}

// --- window 1: the closest-clusters viewer ---

void ClusterViewHooks::SendOneGroup2Closest(chipindi* indi, uint32_t group, int gene)
{
    if (indi)
        views::sendonegroup2closest(*indi, group, static_cast<unsigned long>(long(gene)));
}

const char* ClusterViewHooks::ClosestClick(chipindi* indi, int x, int y)
{
    return indi ? views::checkclosestgroupheader(*indi, x, y) : nullptr;
}

void ClusterViewHooks::ClosestKey(chipindi* indi, char key, char modifiers, int x, int y)
{
    if (indi)
        views::handlekeyinclosest(*indi, key, modifiers, x, y);
}

const char* ClusterViewHooks::ClosestHint(chipindi* indi, int x, int y)
{
    // Hints are asked and shown on the main task only.
    static char text[512];
    if (!indi)
        return nullptr;
    views::handlehintinclosest(*indi, x, y, text);
    return text[0] ? text : nullptr;
}

void ClusterViewHooks::ClosestWheel(chipindi* indi, int x, int y, int delta)
{
    if (indi)
        views::handlewheelinclosest(*indi, x, y, delta);
}

// --- window 2: the raw-data pane ---

const char* ClusterViewHooks::RawClick(int x, int y)
{
    if (rawwin)
        rawwin->ProcessClick(x, y);
    return nullptr;
}

void ClusterViewHooks::RawKey(char key, char modifiers, int x, int y)
{
    if (rawwin)
        rawwin->HandleKeyDown(key, modifiers, x, y);
}

const char* ClusterViewHooks::RawHint(int x, int y) { return rawwin ? rawwin->ProcessHint(x, y) : nullptr; }

int ClusterViewHooks::RawOkDrag(int x, int y) { return rawwin ? rawwin->OkDrag(x, y) : 0; }

void ClusterViewHooks::RawDrag(int x0, int y0, int x, int y)
{
    if (rawwin)
        rawwin->ProcessDrag(x0, y0, x, y);
}

void ClusterViewHooks::RawDrop(int x0, int y0, int x, int y)
{
    if (rawwin)
        rawwin->ProcessDrop(x0, y0, x, y);
}

void ClusterViewHooks::RawWheel(int x, int y, int delta)
{
    if (rawwin)
        rawwin->HandWheelDelta(x, y, delta);
}

// --- window 7: the project notes ---

void ClusterViewHooks::NotesMouseDown(int x, int y, char modifiers)
{
    if (noteswin)
        noteswin->MouseDown(x, y, 0, modifiers);
}

int ClusterViewHooks::NotesOkDrag(int x, int y, char modifiers)
{
    return noteswin ? noteswin->MouseOk4Drag(x, y, modifiers) : 0;
}

void ClusterViewHooks::NotesDrag(int x0, int y0, int x, int y)
{
    if (noteswin)
        noteswin->MouseDrag(x0, y0, x, y);
}

void ClusterViewHooks::NotesDrop(int x0, int y0, int x, int y)
{
    if (noteswin)
        noteswin->MouseDrop(x0, y0, x, y);
}

void ClusterViewHooks::NotesWheel(int x, int y, int delta)
{
    if (noteswin)
        noteswin->MouseWheel(x, y, delta);
}

void ClusterViewHooks::NotesKey(char key, char modifiers, int x, int y)
{
    if (noteswin)
        noteswin->KeyDown(key, modifiers, x, y);
}

// --- window 9: the gene search panel ---

int ClusterViewHooks::PanelClick(int window, int x, int y)
{
    return window == 9 && searchwin ? searchwin->ProcessClick(x, y) != 0 : 0;
}

int ClusterViewHooks::PanelKey(int window, char key, char modifiers, int x, int y)
{
    return window == 9 && searchwin ? searchwin->HandleKeyDown(key, modifiers, x, y) != 0 : 0;
}

const char* ClusterViewHooks::PanelHint(int window, int x, int y)
{
    return window == 9 && searchwin ? searchwin->ProcessHint(x, y) : nullptr;
}

int ClusterViewHooks::PanelOkDrag(int window, int x, int y)
{
    return window == 9 && searchwin ? searchwin->OkDrag(x, y) != 0 : 0;
}

void ClusterViewHooks::PanelDrag(int window, int x0, int y0, int x, int y)
{
    if (window == 9 && searchwin)
        searchwin->ProcessDrag(x0, y0, x, y);
}

void ClusterViewHooks::PanelDrop(int window, int x0, int y0, int x, int y)
{
    if (window == 9 && searchwin)
        searchwin->ProcessDrop(x0, y0, x, y);
}

int ClusterViewHooks::PanelWheel(int window, int x, int y, int delta)
{
    return window == 9 && searchwin ? searchwin->HandWheelDelta(x, y, delta) != 0 : 0;
}

int ClusterViewHooks::SearchIdle(int* x1, int* y1, int* x2, int* y2)
{
    return searchwin ? searchwin->blinkcaret(x1, y1, x2, y2) : 0;
}

int (*showcolorpreferences)(int colour, chipinstance* inst) = nullptr;

int colorpreferences(int colour, chipinstance* inst)
{
    if (showcolorpreferences)
        return showcolorpreferences(colour, inst);
    message(0, "The preferences window is not available here.");
    return 0;
}

int colorpreferencesofshown()
{
    auto* shown = dynamic_cast<chipindi*>(grindishown);
    return colorpreferences(-1, shown ? shown->chipinst() : nullptr);
}

// --- colouring schemes ---

int ClusterViewHooks::SchemeClick(int x, int y, chipindi* indi) { return schemehooks().Click(x, y, indi); }

int ClusterViewHooks::SchemeOkDrag(int x, int y) { return schemehooks().OkDrag(x, y); }

bool ClusterViewHooks::SchemeTableDragging() { return schemehooks().TableDragging(); }

void ClusterViewHooks::SchemeTableDrag(int x0, int y0, int x, int y) { schemehooks().TableDrag(x0, y0, x, y); }

void ClusterViewHooks::SchemeTableDrop(int x0, int y0, int x, int y) { schemehooks().TableDrop(x0, y0, x, y); }

bool ClusterViewHooks::SchemeWheel(int x, int y, int delta) { return schemehooks().Wheel(x, y, delta); }

std::string ClusterViewHooks::SchemeHint(int x, int y) { return schemehooks().Hint(x, y); }

bool ClusterViewHooks::SchemeIsInOut() { return schemehooks().IsInOut(); }

void ClusterViewHooks::CreateSchemeFromMemory(const std::string& text, const std::string& title)
{
    schemehooks().CreateFromMemory(text, title);
}

void ClusterViewHooks::SetSchemeEnabled(char on) { schemehooks().SetEnabled(on); }

// --- window 4: the classification comparator ---

const char* ClusterViewHooks::CompareClick(chipindi* indi, int x, int y) { return comparatorhooks().Click(indi, x, y); }

void ClusterViewHooks::CompareKey(char key, char modifiers, int x, int y)
{
    comparatorhooks().Key(key, modifiers, x, y);
}

const char* ClusterViewHooks::CompareHint(int x, int y) { return comparatorhooks().Hint(x, y); }

int ClusterViewHooks::CompareOkDrag(int x, int y) { return comparatorhooks().OkDrag(x, y); }

void ClusterViewHooks::CompareDrag(int x0, int y0, int x, int y) { comparatorhooks().Drag(x0, y0, x, y); }

void ClusterViewHooks::CompareDrop(int x0, int y0, int x, int y) { comparatorhooks().Drop(x0, y0, x, y); }

void ClusterViewHooks::CompareWheel(int x, int y, int delta) { comparatorhooks().Wheel(x, y, delta); }

namespace {
ClusterViewHooks neutral;
ClusterViewHooks* installed = &neutral;
}  // namespace

ClusterViewHooks& viewhooks() { return *installed; }

void setviewhooks(ClusterViewHooks* hooks) { installed = hooks ? hooks : &neutral; }

namespace {
publish3dhook publish3dinstalled = nullptr;
}  // namespace

void setpublish3dhook(publish3dhook hook) { publish3dinstalled = hook; }

publish3dhook getpublish3dhook() { return publish3dinstalled; }
