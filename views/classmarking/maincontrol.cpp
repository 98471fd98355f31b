/*
 * Creates all ten pages at the start and shows a strip tab for those in use, passing paint, key
 * and mouse calls on to curdisplay. A run borrows the first spare page through GetNextFreeTab, and
 * CommitTab later adds that page to the strip and shows it; curnbroftab marks where the spare
 * pages begin. The strip's selected index, current, and the page pointer, curdisplay, are separate
 * state that has to move together. The colours a result gives to genes live here in genecoloring,
 * so that pages can share them.
 */
#include "views/classmarking/maincontrol.h"

#include "classmarker/cmdata.h"
#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/report.h"
#include "graphics/hull3d.h"
#include "graphics/render3d.h"

#include <algorithm>
#include <cstdio>

BHMainControl* maincontrol = nullptr;

BHMainControl::BHMainControl(char style, int tabs, int x, int y, int w, int h, ks3instance* instance,
                             population* pop)
    : BHTabControl(style, std::max(tabs, CMPAGES), x, y, w, h)
{
    cminstance = instance;
    tabwidth = kTabWidth;
    // All ten names are set while the strip counts ten; it then shows one.
    SetTabName(0, " Master");
    char name[32];
    for (int i = 1; i < CMPAGES; ++i) {
        snprintf(name, sizeof name, "Result %d", i);
        SetTabName(i, name);
    }
    count = 1;
    cliptitles = 1;
    renaming = 1;
    // The pages read the container while they are built.
    BHMainControl* previous = maincontrol;
    maincontrol = this;
    for (int i = 0; i < CMPAGES; ++i) {
        pages[i] = displays[i] = new Display3(instance, pop, char(i));
        displays[i]->container = this;
    }
    // Putting the old value back leaves it to the creator to publish the new container, as
    // MarkingWindow::open does by assigning the result of new.
    maincontrol = previous;
    // Without an instance the vector is empty, and SetColorScheme's range check then skips the
    // markers.
    genecoloring.assign(instance ? instance->objcount() : 0, -1);
    curnbroftab = 1;
    current = 0;
    curdisplay = displays[0];
    // Spare pages are sized too, so a page handed out later already fits the window.
    for (Display3* p : displays)
        p->ResizeFrameTo(w, h, 0);
}

BHMainControl::~BHMainControl()
{
    // pages and displays hold the same pointers, so each page is deleted once and both entries are
    // cleared.
    for (int i = 0; i < CMPAGES; ++i) {
        delete displays[i];
        displays[i] = nullptr;
        pages[i] = nullptr;
    }
    curdisplay = nullptr;
    if (maincontrol == this)
        maincontrol = nullptr;
}

// --- the strip ---

char BHMainControl::TabCanBeRenamed(int tab) { return tab != 0; }

// A project keeps the tabs' names.
void BHMainControl::TabRenamed(int) { markunsaved(); }

// Moves only the strip's index, kept as a signed byte; curdisplay stays as it was, so a caller
// must set it too, as ChangeTab and CommitTab do.
void BHMainControl::SelectTab(int tab) { current = int(int8_t(tab)); }

void BHMainControl::ChangeTab(int tab)
{
    SelectTab(tab);
    if (tab >= 0 && tab < CMPAGES)
        curdisplay = displays[tab];
}

char BHMainControl::ProcessMouseDownTab(int, int px, int py)
{
    if (curdisplay)
        curdisplay->ProcessMouseDown(px, py);
    return 0;
}

void BHMainControl::PaintOneTab(int, int, int, int, int, char full)
{
    if (curdisplay)
        curdisplay->PaintAll(full);
    fullrepaint = 0;
}

char BHMainControl::CheckOneTab(int, int, int, int, int, int, int) { return 0; }

char BHMainControl::HandleKeyDownOneTab(int, char key, char modifiers, int px, int py)
{
    if (curdisplay)
        curdisplay->ProcessKeyDown(key, modifiers, px, py);
    return 0;
}

// The window hands drags and wheel turns to the current page itself.
char BHMainControl::OkDragOneTab(int, int, int) { return 0; }
char BHMainControl::ProcessDropOneTab(int, int, int, int, int) { return 0; }
char BHMainControl::ProcessDragOneTab(int, int, int, int, int) { return 0; }
char BHMainControl::HandWheelDeltaOneTab(int, int, int, int) { return 0; }

const char* BHMainControl::TitleHint(int tab)
{
    if (tab < 0)
        return nullptr;
    if (tab == 0)
        return "This is the master pane\nUse it to manipulate your data";
    if (tab >= CMPAGES || !displays[tab])
        return nullptr;
    static char hint[512];
    const Display3& p = *displays[tab];
    snprintf(hint, sizeof hint,
             p.tcTask == 2 ? "Result : %s\nAnalysis : Cross-Validation\nMarkers : [%d/%d]\nMultiClass : %s\nFitness : %.4f"
                           : "Result : %s\nAnalysis : Train/Test\nMarkers : [%d/%d]\nMultiClass : %s\nFitness : %.4f",
             names[size_t(tab)].c_str(), int(p.maxmarks), int(p.minmarks), p.allowmultis ? "Yes" : "No", p.quality);
    return hint;
}

const char* BHMainControl::ProcessHintOneTab(int, int px, int py)
{
    return curdisplay ? curdisplay->ProcessHint(px, py) : nullptr;
}

const char* BHMainControl::MouseDown(int px, int py)
{
    if (y < py && py < y + kStrip) {
        ProcessMouseDown(px, py);
        return nullptr;
    }
    // A press on the page breaks a second press on the strip.
    lastpressx = lastpressy = -1;
    return curdisplay ? curdisplay->ProcessMouseDown(px, py) : nullptr;
}

int BHMainControl::RightClick(int px, int py, char** items)
{
    return curdisplay ? curdisplay->HandleRightClick(px, py, int(device), items) : 0;
}

void BHMainControl::RightClickCall(int px, int py, int choice)
{
    if (curdisplay)
        curdisplay->HandleRightClickCall(px, py, int(device), choice);
}

// --- result pages ---

Display3* BHMainControl::GetNextFreeTab()
{
    // curnbroftab does not move until CommitTab, so a run that ends without a commit leaves its
    // page to the next caller. The counter still advances: if it stood at 3, two such calls name
    // the same page Result 4 and then Result 5.
    if (curnbroftab >= CMPAGES)
        return nullptr;
    ++computecounter;
    char name[32];
    snprintf(name, sizeof name, "Result %d", int(computecounter));
    // Beyond the strip's count: named directly, not through SetTabName.
    names[size_t(curnbroftab)] = name;
    offsetsvalid = 0;
    Display3* page = displays[curnbroftab];
    page->CopyHeader(displays[0]);
    return page;
}

void BHMainControl::CommitTab(Display3* page)
{
    if (!page)
        return;
    const int tab = page->ID;
    // A page past the strip's end adds one tab, while a page already in it leaves the count alone:
    // with 3 tabs in use, ID 3 makes 4 and ID 1 keeps 3.
    if (tab >= curnbroftab && curnbroftab < CMPAGES)
        ++curnbroftab;
    count = curnbroftab;
    SelectTab(tab);
    curdisplay = page;
    fullrepaint = 1;
    offsetsvalid = 0;
    pending = 1;
    Paint(0);
}

void BHMainControl::SetColorScheme(Display3* page)
{
    coloringtab = int8_t(current);
    std::fill(genecoloring.begin(), genecoloring.end(), int8_t(-1));
    if (!page)
        return;
    int twice = 0;
    for (int32_t m = 0; m < page->nbrmarks; ++m) {
        const markertype& mk = page->marks[m];
        if (mk.separator || mk.thegene >= genecoloring.size())
            continue;
        // The remainder keeps the value within 0 to 14, so class 16 shares the colour of class 1.
        const int8_t c = int8_t(uint32_t(mk.classes[0]) % 15);
        int8_t& slot = genecoloring[mk.thegene];
        // The last marker of a gene decides its colour: marked for class 2 and then 5, it ends
        // with 5 and adds one to twice. A repeat of the same class adds nothing.
        if (slot != -1 && slot != c)
            ++twice;
        slot = c;
    }
    if (twice > 0)
        message(0, "Found %d gene%s in at least two classes", twice, twice == 1 ? "" : "s");
}

void BHMainControl::ResetAllHulls()
{
    for (int i = 0; i < curnbroftab && i < CMPAGES; ++i) {
        Display3* p = displays[i];
        if (p->hull3d)
            p->hull3d->ResetOk();
        if (p->render3d)
            p->render3d->CalculateColors();
        p->SetViewWidth();
    }
}

void BHMainControl::ResizeFrameTo(int w_, int h_, char full)
{
    Resize(w_, h_);
    for (Display3* p : displays)
        p->ResizeFrameTo(w_, h_, full);
    Paint(full);
    repaint();
}

// --- the strip of a project ---

std::string BHMainControl::tabname(int tab) const
{
    // The cast turns a negative tab into a huge index, so one test covers both ends.
    return size_t(tab) < names.size() ? names[size_t(tab)] : std::string();
}

void BHMainControl::takestrip(int tabs, const std::vector<std::string>& tabnames)
{
    // The count is set first because SetTabName serves tabs within the strip's count. tabnames
    // must hold at least `tabs` entries.
    count = tabs;
    for (int t = 0; t < tabs; ++t)
        SetTabName(t, tabnames[size_t(t)].c_str());
}

void BHMainControl::projecttaken(int shown)
{
    SelectTab(shown);
    ChangeTab(shown);
    fullrepaint = 1;
    offsetsvalid = 0;
    pending = 1;
    Paint(1);
    repaint();
}
