// Presses, drags, drops and wheel turns in the graph windows of a clustering:
// window 0 by mode and region, the other windows handed to their panes.
#include "views/dispatch.h"

#include "classmarker/ks3indi.h"
#include "engine/callbacks.h"
#include "engine/instance.h"
#include "engine/keys.h"
#include "engine/shellhost.h"
#include "graphics/grlink.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "graphics/render3d.h"
#include "graphics/textview.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipinstance.h"
#include "views/classmarking/maincontrol.h"
#include "views/clusterframe.h"
#include "views/clusterlist.h"
#include "views/clusterwindow.h"
#include "views/drawhelp.h"
#include "views/graphfooter.h"
#include "views/scatter.h"
#include "views/graphheader.h"
#include "views/solutionview.h"
#include "views/viewhooks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// Routes mouse events by window number and, in window 0, by the view mode and the region under the
// pointer. A press goes through grmousedn, which saves the 3-D view and may set typeofdrag;
// grmouseok4drag then accepts or refuses a drag, grmousedrag applies each step and grmousedrop
// finishes it. typeofdrag carries the choice from press to drop: 1 moves the vertical separator, 2
// the horizontal one, 4 both, 3 belongs to the gene table, 0 is none of these. Events for a
// solution that is not the shown one are passed on to the shown one.
unsigned char typeofdrag = 0;
// Set by genepointpress to the draw data of the pressed gene and back to null when a press misses
// every point. It is a borrowed pointer that is not freed here.
const float* profileline2draw = nullptr;

namespace {

constexpr float kPi = 3.14159265f;

// Position and tick count of the last gene-point press (double presses).
int lastpointx = -100, lastpointy = -100;
// The start position of -100 lies too far from any point in the window for a first press to count
// as the second of a pair.
uint32_t lastpointtick = 0;
// The hint texts handed back to the windows.
char presstext[views::MOUSEBANNERSIZE];

// Durations of the last rotation steps in ticks, and the steps counted
// since the drag was accepted.
uint32_t frametimes[10];
// Zeroed by grmouseok4drag. The entries of frametimes are not cleared, so they count as valid only
// once ten steps of the current drag have been made.
uint32_t framecount = 0;

int headerheight() { return frameheaderheight(); }
int footerheight() { return framefooterheight(); }

// The individual that the windows show instead of this one, or null.
chipindi* othershown(chipindi* self)
{
    // Null comes back in three cases: nothing is shown, self is the shown one, or the shown
    // individual is not a chipindi.
    return grindishown && grindishown != self ? dynamic_cast<chipindi*>(grindishown) : nullptr;
}

// The prologue of the events: nothing without a shown solution, the call
// handed to the shown one when it is another; else this solution's
// instance, null without genes.
template <class F>
chipinstance* prologue(chipindi* self, F&& forward)
{
    // A null result tells the caller to stop, whether there was nothing to do or the event has
    // already been handled by the other individual.
    if (!grindishown)
        return nullptr;
    if (chipindi* other = othershown(self)) {
        forward(*other);
        return nullptr;
    }
    return self->nbrobj ? self->chipinst() : nullptr;
}

// The order of the six values is fixed: drag3d reads 0 and 1 as the angles, 3 and 4 as the centre
// and 5 as the perspective. Drags compute from this copy and the distance to the press point, so
// rounding and snapping do not add up from step to step.
void savedview(chipinstance& ci)
{
    const float v[6] = {ci.teta1, ci.teta2, ci.teta3, ci.deltax, ci.deltay, ci.perspec};
    std::copy(v, v + 6, ci.rotatestart);
}

// Moves the gene table below the horizontal separator, right of the vertical one.
void placetable()
{
    if (!genetable)
        return;
    // The 5 pixels are the room taken by the separators; mainrepaint and the wheel handler use the
    // same margin for the table's area.
    const int x = horzframepos + 5, y = vertframepos + 5;
    genetable->Resize(x, y, winsizew - x, winsizeh - y - footerheight());
}

// The 3-D view's projection as the view sets it up.
void setupprojection(const chipinstance& ci, Render3D& r, int& yoffset)
{
    // Both offsets follow the window size with 600 as the base. A width of 1000 with deltax 0 puts
    // the centre at 300 + 200 = 500; a height of 800 under a header of 60 gives a yoffset of 30 +
    // 100 + 5 = 135.
    const int H = headerheight();
    views::aimcamera(r, ci, ci.deltax + 300.0f + float((winsizew - 600) / 2));
    yoffset = H / 2 + (winsizeh - 600) / 2 + 5;
}

// Draws only; the callers follow it with repaintview, whose area includes the line they write to.
void statusline(const std::string& text, int y, unsigned colour)
{
    setcolor(colour);
    views::drawtext(10, y, text.c_str());
}

void repaintview()
{
    views::repaintrect(0, headerheight(), winsizew, winsizeh - 20);
}

}  // namespace

// ---------------------------------------------------------------- hit tests

long genepointat(chipindi& x, int px, int py, bool visibleonly)
{
    // Without screen positions there is nothing to hit, so the answer is the same -1 as for a
    // miss.
    chipinstance* ci = x.chipinst();
    if (!ci || !ci->genescreenpos)
        return -1;
    // The first match in gene order wins, so where points overlap the lowest index is returned. A
    // point is hit within 4 pixels either way, a square of 9 by 9.
    for (uint32_t o = 0; o < x.nbrobj; ++o) {
        const int32_t p = ci->genescreenpos[o];
        if (std::abs(screenposx(p) - px) > 4 || std::abs(screenposy(p) - py) > 4)
            continue;
        // Points of phantom clusters, of clusters without contents and of hidden clusters are
        // passed over, and the search goes on to genes that may lie beneath them.
        if (visibleonly) {
            const group& g = x.grouptab[x.objgroup[o]];
            if (g.isphantom() || !g.contents || !static_cast<chipinfo*>(g.contents->info)->visible)
                continue;
        }
        return long(o);
    }
    return -1;
}

// Returns the number that press3d uses as an index into grouptab, or a negative value for no hit.
// The projection is built again with setupprojection, so the test uses the current angles, centre
// and window size.
int hullat(chipindi& x, int px, int py)
{
    chipinstance* ci = x.chipinst();
    if (!ci || !thehull3D)
        return -1;
    Render3D r;
    int yoffset = 0;
    setupprojection(*ci, r, yoffset);
    thehull3D->SetRenderAndHeader(&r, yoffset);
    const int hit = thehull3D->CheckAllFaces(px, py);
    // The renderer is a local of this function, so the hull must let go of its address before the
    // return.
    thehull3D->SetRenderAndHeader(nullptr, yoffset);
    return hit;
}

// ---------------------------------------------------------------- selection helpers

void views::setselectedgene(chipindi& self, unsigned long gene)
{
    chipinstance* ci = self.chipinst();
    if (!ci)
        return;
    // An all-ones gene becomes -1 here and means no selection: the block below is skipped, but the
    // raw list is still told.
    ci->selectedgene = int32_t(gene);
    if (ci->selectedgene >= 0 && gene < self.nbrobj) {
        // With a class marker at work the selection goes to its current display, and the shown
        // cluster and the gene table stay as they are.
        if (classmarker) {
            if (maincontrol && maincontrol->curdisplay)
                maincontrol->curdisplay->SetGeneSelectionFromObj(gene, 1);
        } else {
            group& g = self.grouptab[self.objgroup[gene]];
            grgroupshown = &g;
            markmembers(self, g);
            if (genetable) {
                // The table first gets the gene's cluster, then the selection, and only then is it
                // centred on that selection.
                genetable->PushOneGroup(&self, 0);
                genetable->SetSimpleSelection(gene);
                genetable->CenterSelection();
            }
        }
    }
    // Going through long widens a -1 to all ones, the value used for no gene in the unsigned
    // parameters.
    updaterawlist(self, (unsigned long)(long)ci->selectedgene, 0);
}

// Does nothing for null or for the cluster already shown, so the scroll positions are left alone
// when a caller repeats the same choice.
void views::selectnewgroup(chipindi& self, group* g)
{
    if (!g || g == grgroupshown)
        return;
    grgroupshown = g;
    markmembers(self, *g);
    rewindheatmode(self);
    if (genetable) {
        genetable->PushOneGroup(&self, 0);
        if (chipinstance* ci = self.chipinst())
            genetable->SetSimpleSelection((unsigned long)(long)ci->selectedgene);
        genetable->CenterSelection();
    }
}

// Scrolls the cluster list so that the shown cluster comes first, by adding up the heights of the
// clusters before it. If the shown cluster is not among the rows, the scrollbar keeps its value.
void views::rewindheatmode(chipindi& self)
{
    chipinstance* ci = self.chipinst();
    const std::vector<group*> rows = listrows(self);
    // A missing instance or a row height of 0 counts as one pixel per gene.
    const int r = ci && ci->heatrowheight ? ci->heatrowheight : 1;
    long sum = 0;
    for (group* g : rows) {
        if (g == grgroupshown) {
            if (scrollbarleft)
                scrollbarleft->SetThValue(float(sum));
            return;
        }
        // Each cluster takes its genes times the row height plus 26 pixels. With a row height of
        // 2, clusters of 10 and 5 genes ahead of the shown one give 46 + 36 = 82.
        sum += long(g->grpsize) * r + 26;
    }
}

// Part 0 is the cluster list left of the vertical separator, 1 the gene table at the lower right,
// 2 everything between header and footer; other values repaint nothing.
void views::mainrepaint(chipindi& /*self*/, int part)
{
    const int H = headerheight(), F = footerheight();
    switch (part) {
    case 0: views::repaintrect(0, H, horzframepos, winsizeh - 20); break;
    case 1: views::repaintrect(horzframepos + 5, vertframepos + 5, winsizew, winsizeh - F); break;
    case 2: views::repaintrect(0, H, winsizew, winsizeh - F); break;
    default: break;
    }
}

// ---------------------------------------------------------------- presses

namespace {

// The cluster g becomes the shown one, with the gene table and the cluster list following.
void showclusterfrompress(chipindi& x, group& g, char rewind)
{
    grgroupshown = &g;
    markmembers(x, g);
    if (genetable)
        genetable->PushOneGroup(&x, 0);
    if (gheader) {
        // The list is moved before it is painted, so the painted rows already match the new
        // cluster.
        gheader->RewindTable(&x, rewind);
        gheader->PaintTable(&x, 0);
    }
}

const char* genepointpress(chipindi& x, int px, int py)
{
    // Hidden clusters count as well here, since visibleonly is false.
    const long o = genepointat(x, px, py, false);
    if (o < 0) {
        profileline2draw = nullptr;
        return nullptr;
    }
    const uint32_t gene = uint32_t(o);
    profileline2draw = x.getdrawdata(gene);
    views::updaterawlist(x, gene, 0);
    // With two measures or fewer the press still picks the gene and its profile line, but leaves
    // the shown cluster unchanged.
    if (nbrmeasures > 2) {
        group& g = x.grouptab[x.objgroup[gene]];
        grgroupshown = &g;
        markmembers(x, g);
        if (genetable)
            genetable->PushOneGroup(&x, 0);
        group2draw = -1;
        selectgrdevice(0);
    }
    // A second press within 30 ticks and less than 3 pixels away counts as a double press and
    // calls setwinstate for window 2. The unsigned difference stays right when the tick count
    // wraps around. Ticks are sixtieths of a second, as the frame rate in drag3d implies, so the
    // limit is half a second.
    const uint32_t now = grapplink().TickCount();
    if (now - lastpointtick < 30 && std::abs(px - lastpointx) < 3 && std::abs(py - lastpointy) < 3 &&
        px < winsizew - 16)
        setwinstate(2, 1, 1);
    lastpointx = px, lastpointy = py, lastpointtick = now;
    if (gheader) {
        gheader->RewindTable(&x, 1);
        gheader->PaintTable(&x, 0);
    }
    repaint();
    // The text lives in a buffer shared by all presses: the caller must not free it, and the next
    // press that writes a hint replaces it.
    views::fillmousebanner(x, presstext, gene, dynamic_cast<chipindi*>(graphcomparewiththis), sizeof presstext);
    return presstext;
}

// Offers the press to one region after another and stops at the first that takes it: colour
// scheme, scrollbar, profile panel, gene table, cluster list, separators. The order matters where
// regions touch, and the separators come last.
const char* heatpress(chipindi& x, int px, int py)
{
    const int H = headerheight();
    chipinstance& ci = *x.chipinst();
    if (const int s = viewhooks().SchemeClick(px, py, &x)) {
        selectgrdevice(0);
        // Only the answer 2 makes the gene table take its place again from the separator
        // positions.
        if (s == 2)
            placetable();
        views::displaycurvesgroup(x, 0);
        repaint();
        return nullptr;
    }
    // Forgets a drag kind left from an earlier press; only the table border and the separator
    // tests below set a new one.
    typeofdrag = 0;
    if (scrollbarleft && scrollbarleft->ProcessMouseDown(px, py)) {
        views::displayheatmap(x, 0, H, 0);
        views::mainrepaint(x, 0);
        return nullptr;
    }
    // Any non-null answer means the panel took the press. An empty text is turned into null so
    // that no hint is shown.
    if (const char* t = views::checkprofilesinmain(x, 0, H, px, py))
        return t[0] ? t : nullptr;
    if (genetable) {
        unsigned long line = (unsigned long)-1L;
        switch (genetable->CheckClickOnTable(px, py, &line)) {
        case kTableScrolled: repaint(); return nullptr;
        case kTableHeader:
            genetable->Paint();
            views::mainrepaint(x, 1);
            return nullptr;
        case kTableBorder: typeofdrag = 3; return nullptr;
        // If the table reports a selection but holds none, the press is not used up and goes on to
        // the cluster list test below.
        case kTableSelection: {
            const unsigned long s = genetable->GetSimpleSelection();
            if (s != (unsigned long)-1L) {
                ci.selectedgene = int32_t(s);
                genetable->SetSimpleSelection(s);
                views::displaycurvesgroup(x, 0);
                repaint();
                return nullptr;
            }
            break;
        }
        default: break;
        }
    }
    group* g = nullptr;
    unsigned long gene = (unsigned long)-1L;
    views::checkcurvesgroup2(x, px, py, &g, &gene);
    if (g) {
        const bool changed = g != grgroupshown;
        grgroupshown = g;
        markmembers(x, *g);
        // The table is refilled only when the cluster really changes, so pressing again in the
        // same cluster does not reset it.
        if (changed && genetable) {
            genetable->PushOneGroup(&x, 1);
            genetable->SetSimpleSelection((unsigned long)(long)ci.selectedgene);
            genetable->Paint();
            if (gheader) {
                gheader->RewindTable(&x, 0);
                gheader->PaintTable(&x, 0);
            }
        }
        // gene keeps its all-ones start value when the press met the cluster but no single gene;
        // there is then no hint to build.
        if (gene != (unsigned long)-1L) {
            views::fillmousebanner(x, presstext, gene, dynamic_cast<chipindi*>(graphcomparewiththis), sizeof presstext);
            selectgrdevice(0);
            views::displayheatmap(x, 0, H, 0);
            views::displayprofilesinmain(x, 0, H, 0);
            repaint();
            return presstext;
        }
        return nullptr;
    }
    if (views::checkvertseparator(x, px, py)) {
        typeofdrag = 1;
        return "Drag to move separator";
    }
    if (views::checkhorzseparator(x, px, py)) {
        typeofdrag = 2;
        return "Drag to move separator";
    }
    // The small field just right of the vertical separator and above the horizontal one, about 20
    // pixels each way, is the handle that moves both at once.
    if (px > horzframepos + 5 && px < horzframepos + 25 && py > vertframepos - 20 && py < vertframepos)
        typeofdrag = 4;
    return nullptr;
}

const char* press3d(chipindi& x, int px, int py)
{
    chipinstance& ci = *x.chipinst();
    const int H = headerheight();
    // The strip's switch is 20 pixels wide while the strip is closed and 160 while it is open, so
    // a press anywhere along the top of the open strip closes it. This relies on stripmovevisible
    // being only 0 or 1.
    if (px > 0 && px < 20 + 140 * ci.stripmovevisible && py > H && py < H + 20) {
        if (!ci.stripmovevisible) {
            ci.stripmovevisible = 1;
            viewhooks().DisplayStripMove(&x);
            repaintview();
        } else {
            ci.stripmovevisible = 0;
            gheader ? gheader->PaintScene(&x, 0) : void();
            repaint();
        }
        return nullptr;
    }
    // The four buttons are 29 pixels wide and start 40 pixels apart; a press in the gaps between
    // them falls through to the tests below.
    if (ci.stripmovevisible && py > H + 21 && py < H + 49) {
        int button = 0;
        if (px >= 7 && px <= 35)
            button = 1;
        else if (px >= 47 && px <= 75)
            button = 2;
        else if (px >= 87 && px <= 115)
            button = 3;
        else if (px >= 127 && px <= 155)
            button = 4;
        if (button) {
            ci.rotbutton = static_cast<unsigned char>(button);
            ci.rotstep = 0;
            // The step is pi/32, and eight of them turn the scene by pi/4, or 45 degrees. Buttons
            // 1 and 2 turn teta1 down and up, 3 and 4 do the same for teta2.
            const float step = 0.09817477f;
            for (int k = 0; k < 8; ++k) {
                // Cleared before the last step is painted, so the final picture of the turn is
                // drawn with no button active.
                if (k == 7)
                    ci.rotbutton = 0;
                switch (button) {
                case 1: ci.teta1 -= step; break;
                case 2: ci.teta1 += step; break;
                case 3: ci.teta2 -= step; break;
                default: ci.teta2 += step; break;
                }
                if (gheader)
                    gheader->PaintScene(&x, 0);
                views::repaintrect(0, H, winsizew, winsizeh - 20);
                macApp->PerformEvent(1);
                ++ci.rotstep;
            }
            ci.rotbutton = 0;
            return nullptr;
        }
    }
    if (viewhooks().SchemeClick(px, py, &x)) {
        graphdisplayrequest(&x, 0, 0);
        repaint();
        return nullptr;
    }
    // Hulls are tested before the points, so with hulls shown a press on a hull picks its cluster
    // even if a gene point lies there. A miss or an index beyond the group table goes on to the
    // gene points.
    if (ci.showhulls && py > H) {
        ci.hithull = hullat(x, px, py);
        if (ci.hithull >= 0 && uint32_t(ci.hithull) < x.groupslots) {
            group& g = x.grouptab[ci.hithull];
            snprintf(presstext, sizeof presstext, " Grp %u \n Size %u ", g.grpnumber, g.grpsize);
            showclusterfrompress(x, g, 1);
            repaint();
            group2draw = -1;
            selectgrdevice(0);
            return presstext;
        }
    }
    return genepointpress(x, px, py);
}

}  // namespace

const char* views::grmousedn(chipindi& self, int x, int y, int win)
{
    if (!grindishown)
        return nullptr;
    if (chipindi* other = othershown(&self)) {
        // The shown individual counts as pressed only during the forwarded call; afterwards its
        // flag is cleared and this one's earlier value put back.
        const char flag = self.mousedown;
        self.mousedown = 0, other->mousedown = 1;
        const char* r = other->grmousedn(x, y, win);
        other->mousedown = 0, self.mousedown = flag;
        return r;
    }
    // Reached with another individual shown only when that one is not a chipindi; the press is
    // then dropped.
    if (grindishown != &self || !self.nbrobj)
        return nullptr;
    chipinstance* ci = self.chipinst();
    if (!ci)
        return nullptr;
    // Done for every press, before any handler runs, because a drag may follow and drag3d measures
    // from this view.
    savedview(*ci);
    switch (win) {
    case 0: {
        selectgrdevice(0);
        const int H = headerheight();
        if (y < H)
            return gheader ? (gheader->HandleClick(&self, x, y), nullptr) : nullptr;
        if (y > winsizeh - 22) {
            if (gfooter)
                gfooter->HandleClick(&self, x, y);
            return nullptr;
        }
        if (ci->mode2d == DISPLAYHEAT)
            return heatpress(self, x, y);
        if (ci->mode2d == DISPLAY2D) {
            if (viewhooks().SchemeClick(x, y, &self)) {
                graphdisplayrequest(&self, 0, 0);
                repaint();
                return nullptr;
            }
            return genepointpress(self, x, y);
        }
        return press3d(self, x, y);
    }
    case 1: return viewhooks().ClosestClick(&self, x, y);
    case 2: return viewhooks().RawClick(x, y);
    case 4: return viewhooks().CompareClick(&self, x, y);
    case 5: return treewin ? viewhooks().TreeClick(x, y) : nullptr;
    case 6:
        if (logtext && logtext->ProcessClick(x, y, currentinstance))
            repaint();
        return nullptr;
    case 7:
        if (noteswin)
            viewhooks().NotesMouseDown(x, y, char(macApp->GetModificator(1)));
        return nullptr;
    case 8:
        selectgrdevice(8);
        if (infowin && infowin->ProcessClick(x, y))
            repaint();
        return nullptr;
    case 9:
        if (viewhooks().PanelClick(win, x, y))
            repaint();
        return nullptr;
    default: return nullptr;
    }
}

// ---------------------------------------------------------------- drags

bool views::grmouseok4drag(chipindi& self, int x, int y, int win)
{
    if (chipindi* other = othershown(&self))
        return other->grmouseok4drag(x, y, win);
    chipinstance* ci = self.chipinst();
    if (!grindishown || !self.nbrobj || !ci)
        return false;
    // Starts the frame rate measurement afresh for the new drag.
    framecount = 0;
    switch (win) {
    case 0: {
        const int H = headerheight();
        if (ci->mode2d == DISPLAYHEAT) {
            if (classmarker && maincontrol)
                return maincontrol->curdisplay && maincontrol->curdisplay->ProcessMouseOkDrag(x, y);
            if (y > winsizeh - 22)
                return false;
            // The press has already chosen a separator or the table border, so the drag is
            // accepted without asking the other regions.
            if (typeofdrag)
                return true;
            if (y < H)
                return gheader && gheader->OkDrag(&self, x, y);
            if ((scrollbarleft && scrollbarleft->OkDrag(x, y)) || (genetable && genetable->OkDrag(x, y)))
                return true;
            return viewhooks().SchemeOkDrag(x, y) == 0;
        }
        if (y > winsizeh - 22)
            return false;
        if (y < H)
            return gheader && gheader->OkDrag(&self, x, y);
        // The 2-D view accepts a drag only on the answer 0, while the 3-D view below refuses only
        // on 2.
        if (ci->mode2d == DISPLAY2D)
            return viewhooks().SchemeOkDrag(x, y) == 0;
        // Alt alone: perspective; Shift alone: the centre. Ctrl alone also
        // chooses the perspective, as desktops keep Alt-drags for themselves.
        const unsigned char m = macApp->GetModificator(1);
        // The modifiers are compared for equality, so a combination such as Shift with Alt matches
        // none of them and gives 0, the rotation.
        ci->dragmode = m == MODALT || m == MODCONTROL ? 2 : m == MODSHIFT ? 1 : 0;
        return viewhooks().SchemeOkDrag(x, y) != 2;
    }
    case 2: return viewhooks().RawOkDrag(x, y) != 0;
    case 3:
        for (TaskCurves* c : thetaskgraph)
            if (c && c->OkDrag(x, y))
                return true;
        return false;
    case 4: return thegraphcomperator && viewhooks().CompareOkDrag(x, y);
    case 5: return treewin && viewhooks().TreeOkDrag(x, y);
    case 6: return logtext && logtext->OkDrag(x, y);
    case 7: return noteswin && viewhooks().NotesOkDrag(x, y, char(macApp->GetModificator(0)));
    case 9: return viewhooks().PanelOkDrag(9, x, y) != 0;
    default: return false;
    }
}

namespace {

// Redraws what a separator drag moves, quickly while dragging.
void separatorsredraw(chipindi& x, bool heat, char fast)
{
    const int H = headerheight();
    selectgrdevice(0);
    if (heat)
        views::displayheatmap(x, 0, H, fast ? 1 : 0);
    views::displayprofilesinmain(x, 0, H, fast);
    views::displaytableinmain(x);
    views::displayvertseparator(x);
    views::displayhorzseparator(x);
}

void separatordrag(chipindi& x, int px, int py)
{
    chipinstance& ci = *x.chipinst();
    const int H = headerheight();
    auto vert = [&](int v) {
        // The vertical separator stays between 100 and 500, and the scrollbar, 16 pixels wide,
        // moves along at its left edge.
        horzframepos = std::min(500, std::max(100, v));
        if (scrollbarleft)
            scrollbarleft->SetPosition(horzframepos - 16, H, horzframepos, winsizeh - footerheight());
    };
    auto horz = [&](int v) {
        // Keeps the horizontal separator at 180 or lower down and 100 above the bottom: at a
        // height of 700, a value of 50 becomes 180 and 650 becomes 600. In a window less than 280
        // high the bottom limit wins.
        vertframepos = std::min(winsizeh - 100, std::max(180, v));
        ci.profilepanelmode = 0;
    };
    switch (typeofdrag) {
    case 1: vert(px); break;
    case 2: horz(py); break;
    case 4:
        // The handle lies up and to the right of the crossing, hence the shifts. A press 10 above
        // the horizontal separator gives back exactly its present position, so it does not jump
        // when the drag begins.
        vert(px - 10);
        horz(py + 10);
        break;
    default: return;
    }
    placetable();
    // A purely horizontal separator move leaves the width of the cluster list alone, so the heat
    // map is redrawn only for the other kinds.
    separatorsredraw(x, typeofdrag != 2, 1);
    views::mainrepaint(x, 2);
}

// One step of a 3-D drag from the view saved at the press; fast while dragging.
void drag3d(chipindi& x, int x0, int y0, int px, int py, bool fast)
{
    chipinstance& ci = *x.chipinst();
    const uint32_t begin = grapplink().TickCount();
    char text[160];
    switch (ci.dragmode) {
    case 2: {
        // A hundred pixels change the perspective by 1, within 0 to 1.7, and values less than 0.05
        // from 1 snap to 1. From 1.0, a drag of 30 pixels down gives 1.3, shown as 0.300; one of 4
        // gives 1.04, which snaps back and shows 0.000 in green.
        float p = ci.rotatestart[5] + float(py - y0) * 0.01f;
        p = std::min(1.7f, std::max(0.0f, p));
        if (std::fabs(p - 1.0f) < 0.05f)
            p = 1.0f;
        ci.perspec = p;
        if (gheader)
            gheader->PaintScene(&x, fast ? 1 : 0);
        snprintf(text, sizeof text, "%s Perspective %.3f", kDragHelp, double(ci.perspec - 1.0f));
        statusline(text, winsizeh - 35, ci.perspec == 1.0f ? 0x007F00 : 0x00007F);
        repaintview();
        return;
    }
    case 1: {
        float dx = ci.rotatestart[3] + float(px - x0), dy = ci.rotatestart[4] + float(py - y0);
        // Each direction snaps to 0 by itself within 10 pixels, which makes the centred position
        // easy to find again.
        if (std::fabs(dx) < 10.0f)
            dx = 0.0f;
        if (std::fabs(dy) < 10.0f)
            dy = 0.0f;
        ci.deltax = dx, ci.deltay = dy;
        if (gheader)
            gheader->PaintScene(&x, fast ? 1 : 0);
        snprintf(text, sizeof text, "%s Center x=%.0f y=%.0f", kDragHelp, double(dx), double(dy));
        statusline(text, winsizeh - 35, dx == 0.0f && dy == 0.0f ? 0x007F00 : 0x0000FF);
        repaintview();
        return;
    }
    default: {
        // The factor is pi/360, half a degree per pixel: 90 pixels to the right add 45 degrees to
        // teta2. Vertical movement changes teta1.
        ci.teta2 = ci.rotatestart[1] + float(px - x0) * 0.008726646f;
        ci.teta1 = ci.rotatestart[0] + float(py - y0) * 0.008726646f;
        // On the drop only the angles are set here; grmousedrop then asks for the full drawing
        // itself.
        if (!fast)
            return;
        if (gheader)
            gheader->PaintScene(&x, 1);
        if (framecount < 10) {
            statusline(kDragHelp, winsizeh - 35, 0);
        } else {
            uint32_t sum = 0;
            for (uint32_t t : frametimes)
                sum += t;
            // Ten steps over the sum in sixtieths of a second make 600 / sum: steps of 10 ticks
            // each add up to 100 and show 6.00. A sum of 0 is taken as 1 to avoid dividing by
            // zero.
            snprintf(text, sizeof text, "%s (%.2f frames per second)", kDragHelp, 600.0 / double(sum ? sum : 1));
            statusline(text, winsizeh - 35, 0);
        }
        statusline("Shift + Alt: Full Repaint", winsizeh - 49, 0);
        repaintview();
        // The remainder makes frametimes a ring, so the newest duration replaces the oldest and
        // the rate covers the last ten steps.
        frametimes[framecount % 10] = grapplink().TickCount() - begin;
        ++framecount;
        return;
    }
    }
}

}  // namespace

void views::grmousedrag(chipindi& self, int x0, int y0, int x, int y, int win)
{
    chipinstance* ci = prologue(&self, [&](chipindi& other) { other.grmousedrag(x0, y0, x, y, win); });
    if (!ci)
        return;
    const int H = headerheight();
    switch (win) {
    case 0:
        if (ci->mode2d == DISPLAYHEAT) {
            // A class marker takes over the whole heat view: even without a current display the
            // drag ends here and does not reach the separators or tables.
            if (classmarker && maincontrol) {
                if (maincontrol->curdisplay)
                    maincontrol->curdisplay->ProcessMouseDrag(x0, y0, x, y);
                return;
            }
            if (typeofdrag == 3) {
                if (genetable)
                    genetable->ProcessDrag(x0, y0, x, y);
                repaint();
                return;
            }
            if (typeofdrag) {
                separatordrag(self, x, y);
                return;
            }
            if (gheader) {
                const int r = gheader->ProcessDrag(&self, x0, y0, x, y);
                // The header answers 2 when repainting itself is enough, another non-zero value
                // when the whole window must follow, and 0 when the drag is not its own.
                if (r == 2) {
                    gheader->HeaderRepaint(0);
                    return;
                }
                if (r) {
                    repaint();
                    return;
                }
            }
            if (scrollbarleft && scrollbarleft->dragging && scrollbarleft->ProcessDrag(y0, y)) {
                displayheatmap(self, 0, H, 1);
                mainrepaint(self, 0);
                return;
            }
            if (genetable && genetable->ProcessDrag(x0, y0, x, y)) {
                mainrepaint(self, 1);
                return;
            }
            if (viewhooks().SchemeTableDragging())
                viewhooks().SchemeTableDrag(x0, y0, x, y);
            repaint();
            return;
        }
        // The start point decides, not the present one, so a drag begun in the header stays with
        // it when the pointer moves down into the scene.
        if (y0 < H) {
            if (!gheader)
                return;
            const int r = gheader->ProcessDrag(&self, x0, y0, x, y);
            if (r == 2)
                gheader->HeaderRepaint(0);
            else if (r && ci->mode2d == DISPLAY3D)
                repaint();
            return;
        }
        if (viewhooks().SchemeTableDragging()) {
            viewhooks().SchemeTableDrag(x0, y0, x, y);
            repaint();
            return;
        }
        if (ci->mode2d == DISPLAY3D)
            drag3d(self, x0, y0, x, y, true);
        return;
    case 2: viewhooks().RawDrag(x0, y0, x, y); return;
    case 3:
        for (int k = 0; k < 3; ++k) {
            TaskCurves* c = thetaskgraph[k];
            // The first curve that takes the drag sets the first shown position of the other two,
            // and then all are painted, so the three stay aligned.
            if (c && c->ProcessDrag(x0, x)) {
                for (int j = 0; j < 3; ++j)
                    if (j != k && thetaskgraph[j])
                        thetaskgraph[j]->SetBeginShow(c->firstshown, k == 0 ? 1 : k == 1 ? 3 : 2);
                for (TaskCurves* t : thetaskgraph)
                    if (t)
                        t->PaintAllCurves(0);
                repaint();
                return;
            }
        }
        return;
    case 4: viewhooks().CompareDrag(x0, y0, x, y); return;
    case 5: viewhooks().TreeDrag(x0, y0, x, y); return;
    case 6:
        if (logtext) {
            logtext->ProcessDrag(x0, y0, x, y);
            repaint();
        }
        return;
    case 7: viewhooks().NotesDrag(x0, y0, x, y); return;
    case 9: viewhooks().PanelDrag(9, x0, y0, x, y); return;
    default: return;
    }
}

void views::grmousedrop(chipindi& self, int x0, int y0, int x, int y, int win)
{
    chipinstance* ci = prologue(&self, [&](chipindi& other) { other.grmousedrop(x0, y0, x, y, win); });
    if (!ci)
        return;
    const int H = headerheight();
    switch (win) {
    case 0:
        // The drag steps drew the separators' surroundings quickly; the drop draws them once more
        // in full. Kind 3 is left out, as the gene table finishes it through its ProcessDrop
        // below.
        if (typeofdrag == 1 || typeofdrag == 2 || typeofdrag == 4) {
            separatorsredraw(self, typeofdrag != 2, 0);
            repaint();
            typeofdrag = 0;
            return;
        }
        typeofdrag = 0;
        if (ci->mode2d == DISPLAYHEAT) {
            if (classmarker && maincontrol) {
                if (maincontrol->curdisplay)
                    maincontrol->curdisplay->ProcessMouseDrop(x0, y0, x, y);
                return;
            }
            // The header is asked first, then the scrollbar if it is being dragged. Otherwise both
            // the gene table and the scheme table get the drop, since either may have a drag to
            // end.
            if (gheader && gheader->ProcessDrop(&self, x0, y0, x, y)) {
            } else if (scrollbarleft && scrollbarleft->dragging && scrollbarleft->ProcessDrop(y0, y)) {
                displayheatmap(self, 0, H, 0);
            } else {
                if (genetable && genetable->ProcessDrop(x0, y0, x, y))
                    displayprofilesinmain(self, 0, H, 0);
                if (viewhooks().SchemeTableDragging())
                    viewhooks().SchemeTableDrop(x0, y0, x, y);
            }
            repaint();
            return;
        }
        if (y0 < H) {
            if (gheader && gheader->ProcessDrop(&self, x0, y0, x, y))
                repaint();
            return;
        }
        if (viewhooks().SchemeTableDragging()) {
            viewhooks().SchemeTableDrop(x0, y0, x, y);
            repaint();
            return;
        }
        if (ci->mode2d != DISPLAY3D)
            return;
        // Applies the final pointer position, which may differ from that of the last drag step.
        drag3d(self, x0, y0, x, y, false);
        if (ci->dragmode == 0) {
            // Makes the turned view the new starting point before the full drawing is requested.
            savedview(*ci);
            graphdisplayrequest(&self, 0, 0);
            repaint();
        } else {
            if (gheader)
                gheader->PaintScene(&self, 0);
            repaintview();
        }
        return;
    case 2: viewhooks().RawDrop(x0, y0, x, y); return;
    case 3:
        for (TaskCurves* c : thetaskgraph)
            if (c)
                c->ProcessDrop(x, y);
        return;
    case 4: viewhooks().CompareDrop(x0, y0, x, y); return;
    case 5: viewhooks().TreeDrop(x0, y0, x, y); return;
    case 6:
        if (logtext) {
            logtext->ProcessDrop(x0, y0, x, y);
            repaint();
        }
        return;
    case 7: viewhooks().NotesDrop(x0, y0, x, y); return;
    case 9: viewhooks().PanelDrop(9, x0, y0, x, y); return;
    default: return;
    }
}

// ---------------------------------------------------------------- wheel

void views::grmousewheel(chipindi& self, int x, int y, int win, int delta)
{
    chipinstance* ci = prologue(&self, [&](chipindi& other) { other.grmousewheel(x, y, win, delta); });
    if (!ci)
        return;
    // Selects the device of the window under the pointer first, as the handlers below may draw at
    // once.
    selectgrdevice(static_cast<signed char>(win));
    const int H = headerheight();
    switch (win) {
    case 0:
        if (ci->mode2d == DISPLAYHEAT && classmarker && maincontrol) {
            if (maincontrol->curdisplay)
                maincontrol->curdisplay->ProcessWheel(x, y, delta);
            return;
        }
        if (y < H) {
            if (gheader)
                gheader->HandWheelDelta(&self, x, y, delta);
            return;
        }
        if (ci->mode2d == DISPLAYHEAT) {
            // Left of the vertical separator the wheel scrolls the cluster list, below and right
            // of both separators the gene table; anywhere else in the heat view it is offered to
            // the colour scheme.
            if (x < horzframepos) {
                if (scrollbarleft) {
                    scrollbarleft->HandWheelDelta(delta);
                    displayheatmap(self, 0, H, 0);
                    mainrepaint(self, 0);
                }
            } else if (x > horzframepos + 5 && y > vertframepos + 5) {
                if (genetable) {
                    genetable->HandWheelDelta(delta);
                    repaint();
                }
            } else if (viewhooks().SchemeWheel(x, y, delta)) {
                repaint();
            }
            return;
        }
        if (ci->mode2d == DISPLAY2D) {
            if (viewhooks().SchemeWheel(x, y, delta))
                repaint();
            return;
        }
        if (!viewhooks().SchemeWheel(x, y, delta)) {
            // The 3-D view zooms only if the colour scheme did not use the turn. One unit of delta
            // moves dscreen by 60, a positive one making it smaller.
            ci->dscreen -= float(delta * 60);
            if (gheader) {
                gheader->PaintScene(&self, 0);
                // The zoom slider gets the new distance held between its own minimum and maximum,
                // so its mark stays on the scale.
                gheader->zoom.value = std::min(gheader->zoom.maximum, std::max(gheader->zoom.minimum, ci->dscreen));
                gheader->zoom.PaintBody();
            }
        }
        repaint();
        return;
    case 1: viewhooks().ClosestWheel(&self, x, y, delta); return;
    case 2: viewhooks().RawWheel(x, y, delta); return;
    case 4: viewhooks().CompareWheel(x, y, delta); return;
    case 5:
        if (treewin)
            viewhooks().TreeWheel(x, y, delta);
        return;
    case 6:
        if (logtext && logtext->HandWheelDelta(delta, x, y))
            repaint();
        return;
    case 7:
        if (noteswin)
            viewhooks().NotesWheel(x, y, delta);
        return;
    case 9:
        if (viewhooks().PanelWheel(9, x, y, delta))
            repaint();
        return;
    default: return;
    }
}
