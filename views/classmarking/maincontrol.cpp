#include "views/classmarking/maincontrol.h"

#include "classmarker/cmdata.h"
#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/report.h"

#include <cstdio>

BHMainControl* maincontrol = nullptr;

BHMainControl::BHMainControl(char device, int tabs, int x, int y, int w, int h, ks3instance* inst,
                             population* pop)
    : BHTabControl(device, tabs, x, y, w, h)
{
    // The pages read the container while they are built.
    BHMainControl* previous = maincontrol;
    maincontrol = this;
    for (int i = 0; i < CMPAGES; ++i)
        pages[i] = new Display3(inst, pop, char(i));
    maincontrol = previous;
    schemecolour.assign(inst ? inst->objcount() : 0, -1);
    SetTabName(0, "Master");
    curnbroftab = 1;
    count = 1;
    currentpage = pages[0];
    current = 0;
    for (Display3* p : pages)
        p->ResizeFrameTo(w, h, 0);
}

BHMainControl::~BHMainControl()
{
    for (Display3*& p : pages) {
        delete p;
        p = nullptr;
    }
    if (maincontrol == this)
        maincontrol = nullptr;
}

void BHMainControl::SelectTab(int tab)
{
    if (tab < 0 || tab >= CMPAGES)
        return;
    current = tab;
    currentpage = pages[tab];
}

void BHMainControl::ChangeTab(int tab) { SelectTab(tab); }

void BHMainControl::PaintOneTab(int tab, int, int, int, int, char full)
{
    if (tab >= 0 && tab < CMPAGES)
        pages[tab]->PaintAll(full);
    fullrepaint = 0;
}

char BHMainControl::HandleKeyDownOneTab(int tab, char key, char modifiers, int px, int py)
{
    if (tab >= 0 && tab < CMPAGES)
        pages[tab]->ProcessKeyDown(key, modifiers, px, py);
    return 0;
}

char BHMainControl::OkDragOneTab(int tab, int px, int py)
{
    return tab >= 0 && tab < CMPAGES ? pages[tab]->ProcessMouseOkDrag(px, py) : 0;
}

char BHMainControl::ProcessDragOneTab(int tab, int x0, int y0, int px, int py)
{
    if (tab >= 0 && tab < CMPAGES)
        pages[tab]->ProcessMouseDrag(x0, y0, px, py);
    return 0;
}

char BHMainControl::ProcessDropOneTab(int tab, int x0, int y0, int px, int py)
{
    if (tab >= 0 && tab < CMPAGES)
        pages[tab]->ProcessMouseDrop(x0, y0, px, py);
    return 0;
}

int BHMainControl::RightClick(int px, int py, char** items)
{
    return currentpage ? currentpage->HandleRightClick(px, py, int(device), items) : 0;
}

void BHMainControl::RightClickCall(int px, int py, int choice)
{
    if (currentpage)
        currentpage->HandleRightClickCall(px, py, int(device), choice);
}

const char* BHMainControl::ProcessHintOneTab(int tab, int px, int py)
{
    return tab >= 0 && tab < CMPAGES ? pages[tab]->ProcessHint(px, py) : nullptr;
}

char BHMainControl::HandWheelDeltaOneTab(int tab, int px, int py, int delta)
{
    return tab >= 0 && tab < CMPAGES ? char(pages[tab]->ProcessWheel(px, py, delta)) : 0;
}

const char* BHMainControl::MouseDown(int px, int py)
{
    if (y < py && py < y + kStrip) {
        ProcessMouseDown(px, py);
        return nullptr;
    }
    return currentpage ? currentpage->ProcessMouseDown(px, py) : nullptr;
}

Display3* BHMainControl::GetNextFreeTab()
{
    if (curnbroftab >= CMPAGES)
        return nullptr;
    ++computecounter;
    char name[32];
    snprintf(name, sizeof name, "Result %d", int(computecounter));
    // The strip names only the tabs counted; the caller counts the new one.
    if (int(names.size()) <= curnbroftab)
        names.resize(size_t(curnbroftab) + 1);
    names[size_t(curnbroftab)] = name;
    offsetsvalid = 0;
    Display3* page = pages[curnbroftab];
    page->CopyHeader(pages[0]);
    return page;
}

void BHMainControl::SetColorScheme(Display3* page)
{
    colorschemetab = uint8_t(current);
    std::fill(schemecolour.begin(), schemecolour.end(), int8_t(-1));
    int twice = 0;
    for (int32_t m = 0; m < page->nbrmarks; ++m) {
        const markertype& mk = page->marks[m];
        if (mk.separator || mk.thegene >= schemecolour.size())
            continue;
        const int8_t c = int8_t(uint32_t(mk.classes[0]) % 15);
        int8_t& slot = schemecolour[mk.thegene];
        if (slot >= 0 && slot != c)
            ++twice;
        slot = c;
    }
    if (twice > 0)
        message(0, "Found %d genes in at least two classes", twice);
}

void BHMainControl::ResizeFrameTo(int w_, int h_, char fast)
{
    Resize(w_, h_);
    for (Display3* p : pages)
        p->ResizeFrameTo(w_, h_, fast);
    pending = 1;
    Paint(0);
    repaint();
}

int BHMainControl::LoadKSP(const char*)
{
    return 1;
}
