#include "treecompare/exptreedialogs.h"

#include "engine/report.h"
#include "model/instance/pca.h"
#include "treecompare/exptree.h"

ExpTreeUnderway::ExpTreeUnderway(const char* t, int w, int h, ExpTreeWindow* p)
    : title(t ? t : ""), width(w), height(h), pane(p)
{
}

int ExpTreeUnderway::ShowDialog()
{
    SpendTime();
    return 1;
}

void ExpTreeUnderway::SpendTime()
{
    if (started || done)
        return;
    started = 1;
    start = tickcount();
    pane->RealComputeTree();
    if (pane->abortflag) {
        cwritef(0x000000FF, "Tree reset\n");
        pane->DesallocateTree();
        pane->CalcAllViewSize();
    }
    done = 1;
    PaintProgress();
}

void ExpTreeUnderway::ApplyChanges(int accepted)
{
    if (accepted == 0 && !done) {
        cwritef(0x000000FF, "Experiment tree aborted\n");
        pane->abortflag = 1;
    }
}

ChooseTreeParam::ChooseTreeParam(const char* t, int w, int h, ExpTreeWindow* p)
    : title(t ? t : ""), width(w), height(h), pane(p), measure(p && p->distancemeasure <= 2 ? p->distancemeasure : -1)
{
}

int ChooseTreeParam::ShowDialog()
{
    ++shown;
    if (scriptedmeasure != -2)
        measure = scriptedmeasure;
    return scriptedanswer;
}
