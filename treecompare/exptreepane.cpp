// The tree pane's life and, until it is drawn, its least drawing: the pane
// keeps its size, counts its paintings and keeps its cell width and tree
// height.
#include "engine/callbacks.h"
#include "model/project/ksgproject.h"
#include "treecompare/exptree.h"
#include "views/clusterwindow.h"

ExpTreeWindow::ExpTreeWindow(int device) : ExpTreePane(device)
{
    int w = 0, h = 0;
    getwinhw(char(device), &w, &h);
    width = w;
    height = h;
}

ExpTreeWindow::~ExpTreeWindow() { DesallocateTree(); }

void ExpTreeWindow::ResizeFrameTo(int w, int h, char fast, char paint)
{
    width = w;
    height = h;
    if (paint)
        PaintAll(fast);
}

void ExpTreeWindow::PaintAll(char) { ++paints; }

void ExpTreeWindow::CalcAllViewSize() {}

ExpTreeWindow* exptreewindow() { return dynamic_cast<ExpTreeWindow*>(treewin); }

void installexperimenttree()
{
    maketreepane = [](int window) -> ExpTreePane* { return new ExpTreeWindow(window); };
    ksgpanes.savetree = [](FILE* f) {
        if (treewin)
            treewin->ProcessSaveTree2File(f);
    };
}
