/*
 * Paints the strip of four buttons and the run-state lamps at the bottom of a page, and carries
 * out presses on the buttons. Positions are reckoned upward from `footerbottom`, so a Resize shows
 * only once PaintAll has moved the buttons to the new edge. PerformIdle advances a counter that
 * PaintIdler hands to the lamp painting, and `laststate` recalls the state drawn last so that a
 * waiting page is not redrawn on every idle pass.
 */
#include "views/classmarking/cmfooter.h"

#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/individual.h"
#include "engine/report.h"
#include "graphics/buttons.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/distance/chipindi.h"
#include "views/classmarking/display3.h"
#include "views/viewhooks.h"
#include "views/classmarking/maincontrol.h"
#include "views/clusterpanes.h"
#include "views/clusterwindow.h"
#include "views/graphfooter.h"

CMGraphFooter::CMGraphFooter(int width, Display3* page) : footerwidth(width), display(page)
{
    findbutton = new BHButton(5, footerbottom - 17, 40, 16, ButtonStyle::normal, "Search genes", " Find");
    prefbutton = new BHButton(50, footerbottom - 17, 75, 16, ButtonStyle::normal, "Open the preferences window",
                              "Preferences");
    treebutton = new BHButton(130, footerbottom - 17, 100, 16, ButtonStyle::normal,
                              "Send the genes in the current tab\nto the experiment tree window", "Experiment Tree");
    publishbutton = new BHButton(235, footerbottom - 17, 50, 16, ButtonStyle::normal, "Save your results as images",
                                 "Publish");
}

CMGraphFooter::~CMGraphFooter()
{
    delete findbutton;
    delete prefbutton;
    delete publishbutton;
    delete treebutton;
}

void CMGraphFooter::PaintAll()
{
    MyDrawPlacard(0, footerbottom - 20, footerwidth, footerbottom, 0);
    setcolor(0xB0B0B0);
    line(0, footerbottom - 20, footerwidth, footerbottom - 20);
    for (BHButton* b : {findbutton, prefbutton, treebutton, publishbutton}) {
        b->SetPositionAndSize(b->x, footerbottom - 17, b->width, b->height);
        b->Paint();
    }
    // The placard has just covered the lamps and the label, so 0 forces both to be drawn whatever
    // the state.
    PaintIdler(0);
}

// Outside the waiting state the lamps are drawn on each pass with the current `idlecount`, but the
// label only on a change of state or a forced draw. `laststate` starts at -1, which matches no
// state, so the first pass draws everything.
char CMGraphFooter::PaintIdler(char idle)
{
    const int s = views::runstate();
    if (idle && s == laststate && s == 0)
        return 0;
    views::paintrunlamps(footerwidth, footerbottom, s, idlecount, true);
    if (s != laststate || !idle)
        views::paintrunlabel(footerwidth, footerbottom, s);
    laststate = s;
    return 1;
}

char CMGraphFooter::HandleClick(int x, int y)
{
    // Paints the pressed button and refreshes the screen before the action itself begins.
    auto took = [](BHButton* b, int px, int py) {
        if (!b->ProcessClick(px, py))
            return false;
        b->Paint();
        repaint();
        return true;
    };
    if (took(publishbutton, x, y)) {
        if (ggastate()) {
            message(0, "The algorithm is currently running,\nit must be stopped before activating\nthis command.");
            return 0;
        }
        if (display)
            publishhooks().cmpublish(*display);
        return 0;
    }
    if (took(treebutton, x, y)) {
        if (treewin) {
            // Device 5 is current only while the tree window collects its data; device 0 is
            // restored whether or not that succeeded.
            selectgrdevice(5);
            if (treewin->GetAllData(1))
                setwinstate(5, 1, 1);
            selectgrdevice(0);
        }
        return 0;
    }
    if (took(prefbutton, x, y)) {
        if (colorpreferencesofshown()) {
            // The hulls are reset before the current page is painted, so that the painting starts
            // without the old ones.
            if (maincontrol) {
                maincontrol->ResetAllHulls();
                if (maincontrol->curdisplay)
                    maincontrol->curdisplay->PaintAll(0);
            }
            repaint();
        }
        return 0;
    }
    if (took(findbutton, x, y))
        setwinstate(9, 1, 1);
    return 0;
}

const char* CMGraphFooter::ProcessHint(int x, int y)
{
    return ButtonHint({findbutton, prefbutton, publishbutton, treebutton}, x, y);
}
