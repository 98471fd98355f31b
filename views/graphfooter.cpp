// The bottom bar of the cluster window and the idle animation of its lamps.
#include "views/graphfooter.h"

#include "engine/callbacks.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/shellhost.h"
#include "graphics/hull3d.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "graphics/secwin.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipcore.h"
#include "model/instance/chipinstance.h"
#include "views/clusterwindow.h"
#include "views/drawhelp.h"
#include "views/publishmenu.h"
#include "views/solutionview.h"
#include "views/viewhooks.h"

#include <cstdio>

namespace {

// Paints the bottom bar and carries out its button presses. views::runstate condenses the engine's
// flags into one of these three values, which index the lamp, label and colour tables alike.
// PaintAll draws the whole bar and ends in PaintIdler with idle 0; idle calls afterwards redraw
// only what has changed or must blink, with idlecounter as the clock and laststate as the memory
// of the label. HandleClick tries the buttons in turn and stops at the first hit.
enum { kWaiting = 0, kStopping = 1, kRunning = 2 };

// Colours of one lamp: outer surrounds it while lit, the inner pair draws the lit centre and the
// dim pair the unlit one.
struct lampcolours {
    unsigned outer, innerpen, innerfill, dimpen, dimfill;
};
// The order must match the run state values, as the state is compared with the index into this
// table.
constexpr lampcolours kLamps[3] = {
    {0x004000, 0x007F00, 0x00FF00, 0x006000, 0x007F00},  // green: waiting
    {0x002040, 0x00007F, 0x217FFF, 0x000060, 0x104080},  // orange: stopping
    {0x000040, 0x00007F, 0x0000FF, 0x000060, 0x00007F},  // red: running
};

// Leaves its pen and fill set, so later drawing has to choose its own colours.
void disc(int x, int y, int d, unsigned pen, unsigned fill)
{
    setcolor(pen);
    setfillstyle(0, fill);
    circle(x, y, d);
}

}  // namespace

// The waiting test comes first, so a pending question wins even when algoisstopping is set.
int views::runstate()
{
    // A run that waits for the user's answer waits.
    if (!ggastate() || macApp->RunAsks())
        return kWaiting;
    return algoisstopping ? kStopping : kRunning;
}

void views::paintrunlamps(int W, int H, int s, int idlecount, bool ringfill)
{
    for (int k = 0; k < 3; ++k) {
        // Waiting is lit steadily; the other two states are lit on odd idle counts only, for
        // instance on 7 but not on 6.
        const bool lit = k == s && (s == kWaiting || (idlecount & 1));
        const lampcolours& c = kLamps[k];
        // With W = 800 the centres lie at 728, 748 and 768.
        const int x = W - 72 + 20 * k, y = H - 10;
        const unsigned back = lit ? c.outer : 0x000000;
        // Drawn from the largest disc to the smallest, since each later one covers the middle of
        // the one before.
        disc(x, y, 10, 0x404040, back);
        disc(x, y, 8, 0xB0B0B0, ringfill ? back : 0xB0B0B0);
        disc(x, y, 5, lit ? c.innerpen : c.dimpen, lit ? c.innerfill : c.dimfill);
    }
}

// The state indexes both tables unchecked and must be 0, 1 or 2.
void views::paintrunlabel(int W, int H, int s)
{
    static const char* const labels[3] = {"Waiting", "Stopping", "Running"};
    static const unsigned colours[3] = {0x007F00, 0x2080FF, 0x0000FF};
    views::framedbar(W - 160, H - 18, W - 90, H - 2, 0x000000, colours[s]);
    outtextxyshaded(W - 150, H - 14, labels[s], 0);
}

GraphFooter::GraphFooter(int w)
    : width(w),
      find(5, winsizeh - 18, 40, 16, ButtonStyle::normal, "Search genes", " Find"),
      progress(50, winsizeh - 20, 60, 16, ButtonStyle::normal, "Open the progress monitor", "Progress"),
      preferences(115, winsizeh - 20, 75, 16, ButtonStyle::normal, "Open the preferences window", "Preferences"),
      publish(195, winsizeh - 20, 50, 16, ButtonStyle::normal, "Save your results as images", "Publish")
{
}

void GraphFooter::PaintAll(chipindi* solution)
{
    const int W = winsizew, H = winsizeh;
    MyDrawPlacard(0, H - 20, W, H, 0);
    setcolor(0xB0B0B0);
    line(0, H - 20, W, H - 20);
    BHButton* buttons[4] = {&find, &progress, &preferences, &publish};
    for (BHButton* b : buttons) {
        // The constructor placed the buttons by the window height of that moment, so they are
        // moved to the current bottom edge before painting.
        b->SetPositionAndSize(b->x, H - 17, b->width, b->height);
        b->Paint();
    }
    PaintIdler(solution, 0);
}

// With idle set, the lamps are redrawn on a state change or while they blink, and the label on a
// change only. With idle 0 all of it is drawn, because PaintAll has just covered the bar.
char GraphFooter::PaintIdler(chipindi* solution, char idle)
{
    const int W = winsizew, H = winsizeh;
    const int s = views::runstate();
    const bool changed = s != laststate;
    char drawn = 0;
    if (!idle || changed || s != kWaiting) {
        views::paintrunlamps(W, H, s, idlecounter, false);
        drawn = 1;
    }
    if (!idle || changed) {
        views::paintrunlabel(W, H, s);
        laststate = s;
    }
    if (idle || !solution)
        return drawn;
    const chipinstance* ci = solution->chipinst();
    char text[160];
    // Clustered genes over all genes: 950 clustered and 50 rejected give "Genes 950/1000". Without
    // an instance the rejected count is taken as 0.
    snprintf(text, sizeof text, "Genes %d/%d Clusters %d", int(solution->nbrobj),
             int(solution->nbrobj + (ci ? ci->rejecttotal : 0)), int(nbrofkmeans));
    setcolor(0x000000);
    views::drawbold(250, H - 14, text);
    uint32_t visible = 0, genes = 0;
    for (uint32_t p = 0; p < solution->nbrgroups; ++p)
        if (solution->infoat(p).visible) {
            ++visible;
            genes += solution->groupat(p).grpsize;
        }
    // The second text appears only when some cluster is hidden. Three visible clusters out of five
    // with 420 genes together read "420 in 3".
    if (visible == solution->nbrgroups)
        return drawn;
    const int x = 260 + getstringwidth(getgrdevice(), text);
    char more[80];
    snprintf(more, sizeof more, "%u in %u", genes, visible);
    setcolor(0x00007F);
    views::drawtext(x, H - 14, more);
    return drawn;
}

int GraphFooter::HandleClick(chipindi* solution, int x, int y)
{
    // The pressed button is painted and shown before its command runs, as the command may open a
    // dialog.
    auto took = [](BHButton& b, int px, int py) {
        if (!b.ProcessClick(px, py))
            return false;
        b.Paint();
        repaint();
        return true;
    };
    if (took(publish, x, y)) {
        selectgrdevice(0);
        if (ggastate()) {
            message(0, "The algorithm is currently running,\nit must be stopped before activating\nthis command.");
            return 0;
        }
        const chipinstance* ci = solution ? solution->chipinst() : nullptr;
        // Without an instance the heat mode is assumed, so the publish menu still opens, possibly
        // with a null solution.
        const DisplayMode mode = ci ? ci->mode2d : DISPLAYHEAT;
        if (mode == DISPLAY2D && solution)
            views::publish2D(*solution);
        else if (mode == DISPLAY3D && solution)
            views::publish3DorHtml(*solution);
        else if (mode == DISPLAYHEAT) {
            ChoosePublish menu("Choose an option", 220, 120, solution);
            menu.ShowDialog();
        }
        return 0;
    }
    if (took(preferences, x, y)) {
        // Stays -1 when no cluster is shown, when it is the phantom or during a run. Otherwise it
        // is the cluster's palette entry, by the same modulo 15 as in the gene table: cluster 17
        // gives 2.
        int colour = -1;
        if (grgroupshown && !ggastate())
            colour = grgroupshown->isphantom() ? -1 : int(grgroupshown->grpnumber % 15);
        chipinstance* ci = solution ? solution->chipinst() : nullptr;
        if (colorpreferences(colour, ci)) {
            resethull3D();
            graphdisplayrequest(solution, 0, 0);
        }
        return 0;
    }
    if (took(progress, x, y)) {
        setwinstate(3, 1, 1);
        return 0;
    }
    if (took(find, x, y))
        setwinstate(9, 1, 1);
    return 0;
}

const char* GraphFooter::ProcessHint(int x, int y)
{
    return ButtonHint({&progress, &find, &preferences, &publish}, x, y);
}
