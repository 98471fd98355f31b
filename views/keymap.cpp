// Keys, hover texts and idle work of the graph windows of a clustering.
#include "classmarker/ks3indi.h"
#include "engine/callbacks.h"
#include "engine/instance.h"
#include "engine/keys.h"
#include "engine/shellhost.h"
#include "graphics/grlink.h"
#include "graphics/textview.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipinstance.h"
#include "views/classmarking/cmfooter.h"
#include "views/classmarking/maincontrol.h"
#include "views/clusterframe.h"
#include "views/clusterlist.h"
#include "views/clusterwindow.h"
#include "views/dispatch.h"
#include "views/drawhelp.h"
#include "views/graphfooter.h"
#include "views/graphheader.h"
#include "views/solutionview.h"
#include "views/viewhooks.h"

#include <cstring>
#include <string>

namespace {

// 32 presses of an arrow key make a full turn.
constexpr float kKeyTurn = 0.19634955f;  // π/16
// The log pane is painted at most this often (ticks) while text arrives.
constexpr uint32_t kLogPaintInterval = 10;
// Moves only when the log is really painted, so text held back by the interval is still painted in
// a later idle call.
uint32_t lastlogpaint = 0;

// Any nonzero value counts as on, and the result is always exactly 0 or 1.
void toggle(unsigned char& v) { v = v ? 0 : 1; }

// The gene table took a key in the heat-map mode.
void heatkey(chipindi& x, char key, char modifiers, int px, int py)
{
    // Dereferenced without a test: grkeydn has already made sure that the instance exists.
    chipinstance& ci = *x.chipinst();
    if (classmarker) {
        if (maincontrol) {
            // The page must point at this solution before it handles the key; the cast leaves null
            // there if the solution is not a ks3indi.
            if (maincontrol->curdisplay)
                maincontrol->curdisplay->cmindi = dynamic_cast<ks3indi*>(&x);
            maincontrol->HandleKeyDown(key, modifiers, px, py);
        }
        return;
    }
    // A key the table does not take changes no selection, so nothing is redrawn.
    if (!genetable || !genetable->HandleKeyDown(key, modifiers, px, py))
        return;
    // Stored first, because the raw list below is updated from this field.
    ci.selectedgene = int32_t(long(genetable->GetSimpleSelection()));
    const int H = frameheaderheight();
    views::displayheatmap(x, 0, H, 2);
    views::displayprofilesinmain(x, 0, H, 0);
    // Up and Down skip this extra table drawing; other keys the table accepted get it.
    if (key != KEYUP && key != KEYDOWN)
        views::displaytableinmain(x);
    views::updaterawlist(x, (unsigned long)(long)ci.selectedgene, 0);
    // The main window is made current again before the repaint, whatever the raw list's update
    // selected.
    selectgrdevice(0);
    repaint();
}

// The 2-D and 3-D keys; false when the key means nothing there.
bool scatterkey(chipindi& x, char key, int px, int py)
{
    // Relies on grkeydn's test for a null instance, as heatkey does.
    chipinstance& ci = *x.chipinst();
    const bool in3d = ci.mode2d == DISPLAY3D;
    bool full = true, paint = true;
    // Turning repaints just the scene through the header and returns at once, without the full
    // display request at the end of this function.
    auto view3d = [&](float& angle, float by) {
        angle += by;
        if (gheader)
            gheader->PaintScene(&x, 0);
        repaint();
    };
    switch (key) {
    case KEYLEFT: if (!in3d) return false; view3d(ci.teta2, -kKeyTurn); return true;
    case KEYRIGHT: if (!in3d) return false; view3d(ci.teta2, kKeyTurn); return true;
    case KEYUP: if (!in3d) return false; view3d(ci.teta1, -kKeyTurn); return true;
    case KEYDOWN: if (!in3d) return false; view3d(ci.teta1, kKeyTurn); return true;
    case '+': if (!in3d) return false; ci.dscreen += 60.0f; break;
    case '-': if (!in3d) return false; ci.dscreen -= 60.0f; break;
    // B returns here, leaving the display to the hook, whereas C calls the same hook and then also
    // goes through the full redraw below.
    case 'B': case 'b': viewhooks().BestPointOfView(&x, 1); return true;
    case 'C': case 'c':
        // PCA and variances exclude each other: switching PCA on clears showvariances, and V does
        // nothing while PCA is on.
        toggle(ci.showpca);
        if (ci.showpca)
            ci.showvariances = 0;
        resethull3D();
        viewhooks().BestPointOfView(&x, 1);
        break;
    case 'E': case 'e': toggle(drawhulledges); break;
    case 'F': case 'f':
        if (!in3d)
            return false;
        views::searchonegene(x);
        return true;
    case 'H': case 'h': toggle(ci.showhulls); break;
    case 'L': case 'l': toggle(ci.showlines); break;
    case 'M': case 'm':
        if (classmarker)
            return false;
        // Cycles through 1 to 5: 3 becomes 4, 5 becomes 1, and an out-of-range 0 also becomes 1.
        // The header's button is then set to match.
        ci.simplepoints = static_cast<unsigned char>(ci.simplepoints >= 5 || ci.simplepoints < 1 ? 1 : ci.simplepoints + 1);
        if (gheader)
            gheader->SetButtonMode(ci.simplepoints);
        break;
    case 'N': case 'n': toggle(ci.showcenters); break;
    case 'P': case 'p': toggle(ci.showpoints); break;
    // Cycles through 0 to 3, with 3 going back to 0.
    case 'T': case 't': translucent3D = static_cast<unsigned char>(translucent3D >= 3 ? 0 : translucent3D + 1); break;
    case 'U': case 'u':
        toggle(ci.showunass);
        paint = false;
        break;
    case 'V': case 'v':
        // The key counts as handled, but nothing changes.
        if (ci.showpca)
            return true;
        toggle(ci.showvariances);
        break;
    case 'X': case 'x': {
        // X hides the cluster under the pointer. With hulls shown in 3-D the hull decides;
        // otherwise the gene point found there supplies its cluster. -1 stands for no hit.
        long cluster = -1;
        if (in3d && ci.showhulls) {
            const int h = hullat(x, px, py);
            // The hull's number is used as an index into grouptab, so it must lie below
            // groupslots.
            if (h >= 0 && uint32_t(h) < x.groupslots)
                cluster = h;
        } else {
            const long o = genepointat(x, px, py, true);
            if (o >= 0)
                cluster = long(x.objgroup[o]);
        }
        if (cluster < 0)
            return true;
        const group& g = x.grouptab[cluster];
        // Phantom groups and groups without contents have no visibility flag to clear, so they are
        // passed over before contents is dereferenced.
        if (g.isphantom() || !g.contents)
            return true;
        static_cast<chipinfo*>(g.contents->info)->visible = 0;
        // The hulls are reset after the flag changes, so that they are not kept for the old set of
        // visible clusters.
        resethull3D();
        paint = false;
        break;
    }
    default: return false;
    }
    // Cases that break arrive here for a full redraw. U and X clear paint and so leave out the
    // extra repaint().
    if (full)
        graphdisplayrequest(&x, 0, 0);
    if (paint)
        repaint();
    return true;
}

}  // namespace

int views::cmdgrkeydn(chipindi& /*self*/, char key, char modifiers, int, int)
{
    if (!(modifiers & (MODCONTROL | MODMETA)))
        return 0;
    switch (key) {
    case 'F': case 'f': setwinstate(9, 1, 1); return 1;
    case 'I': case 'i': setwinstate(8, 1, 1); return 1;
    case 'L': case 'l': setwinstate(6, 1, 1); return 1;
    default: return 0;
    }
}

void views::grkeydn(chipindi& self, char key, char modifiers, int x, int y, int win)
{
    if (!grindishown)
        return;
    // Keys belong to the solution on show, whichever one received the event. If that is not a
    // chipindi, the key is dropped.
    if (grindishown != &self) {
        if (auto* other = dynamic_cast<chipindi*>(grindishown))
            other->grkeydn(key, modifiers, x, y, win);
        return;
    }
    chipinstance* ci = self.chipinst();
    // heatkey and scatterkey depend on this test and do not repeat it.
    if (!ci || !self.nbrobj)
        return;
    // Selected before the switch, so that each window's handler starts with its own device
    // current.
    selectgrdevice(static_cast<signed char>(win));
    switch (win) {
    // Only window 0 goes on past this switch; the other windows are finished within it.
    case 0: break;
    case 1: viewhooks().ClosestKey(&self, key, modifiers, x, y); return;
    case 2: viewhooks().RawKey(key, modifiers, x, y); return;
    case 3:
    case 8:
        if (key == KEYESCAPE)
            setwinstate(static_cast<char>(win), 0, 0);
        return;
    case 4:
        if (thegraphcomperator)
            viewhooks().CompareKey(key, modifiers, x, y);
        return;
    case 6:
        if (logtext && logtext->HandleKeyDown(key, modifiers, x, y))
            repaint();
        return;
    case 7:
        if (noteswin)
            viewhooks().NotesKey(key, modifiers, x, y);
        return;
    case 9: viewhooks().PanelKey(9, key, modifiers, x, y); return;
    default: return;
    }

    // A break here does not end the handling: the key still goes to heatkey or scatterkey below.
    // Only 1, 2 and 3 outside class marking return.
    switch (key) {
    case 'A': case 'a': showall(self); break;
    case 'I': case 'i': invertvisible(self); break;
    case '1': case '2': case '3': case '4':
        if (classmarker) {
            Display3* page = maincontrol ? maincontrol->curdisplay : nullptr;
            // Indexed by the digit less '1', so '1' gives Heat and '4' gives Info.
            static const PageView kModes[4] = {PageView::Heat, PageView::Curves, PageView::Space3D, PageView::Info};
            if (page && page->marks) {
                page->SetDispMode(kModes[key - '1'], 1);
                repaint();
            }
            break;
        }
        // The digits 1 to 3 become display modes 0 to 2. There is no fourth mode here, so '4'
        // passes on to the current view's handler.
        if (key != '4') {
            if (gheader)
                gheader->ChangeMode(&self, DisplayMode(key - '1'));
            return;
        }
        break;
    default: break;
    }
    if (ci->mode2d == DISPLAYHEAT)
        heatkey(self, key, modifiers, x, y);
    else
        scatterkey(self, key, x, y);
}

// ---------------------------------------------------------------- hover

const char* views::grmousehint(chipindi& self, int x, int y, int win)
{
    // Both are static because the caller receives a pointer into them; a later hint overwrites the
    // text, so it must be used or copied before that.
    static char hover[MOUSEBANNERSIZE];
    static std::string scheme;
    chipinstance* ci = self.chipinst();
    if (!ci || !self.nbrobj)
        return nullptr;
    switch (win) {
    case 0: {
        const int H = frameheaderheight();
        // The header and footer strips are settled first, so the tests below deal with the graph
        // area alone.
        if (y < H)
            return gheader ? gheader->ProcessHint(x, y) : nullptr;
        if (y > winsizeh - 22)
            return gfooter ? gfooter->ProcessHint(x, y) : nullptr;
        if (ci->mode2d == DISPLAYHEAT) {
            // Strict comparisons make each button 15 x 15. With winsizew 800 and vertframepos 400
            // this one covers x 782 to 796 and y 383 to 397; the next lies 20 pixels to its left.
            if (x > winsizew - 19 && x < winsizew - 3 && y > vertframepos - 18 && y < vertframepos - 2)
                return "Maximize profile graph";
            if (x > winsizew - 39 && x < winsizew - 23 && y > vertframepos - 18 && y < vertframepos - 2)
                return "Maximize gene list";
            if (genetable) {
                // Emptied first, so that a buffer still empty afterwards means the table had
                // nothing to say, and the scheme's hint gets its turn.
                hover[0] = 0;
                genetable->FillHint(x, y, hover);
                if (hover[0])
                    return hover;
            }
        } else if (ci->mode2d == DISPLAY3D) {
            // The sensitive bar is 20 wide while the pane is hidden and 160 while it is shown,
            // stripmovevisible being 0 or 1.
            if (x > 0 && x < 20 + 140 * ci->stripmovevisible && y > H && y < H + 20)
                return ci->stripmovevisible ? "Hide rotation pane" : "Show rotation pane";
            if (ci->stripmovevisible && y > H + 21 && y < H + 49 && x > 6 && x < 156)
                return "Rotate the view";
        }
        // Kept in the static string, since a pointer into a temporary would not outlive the
        // return.
        scheme = viewhooks().SchemeHint(x, y);
        return scheme.empty() ? nullptr : scheme.c_str();
    }
    case 1: return viewhooks().ClosestHint(&self, x, y);
    case 2: return viewhooks().RawHint(x, y);
    case 3:
        // Three graphs lie one above the other, divided at 140 and 280.
        if (y < 140)
            return "Progress of all-time best";
        if (y < 280)
            return "Quality of population:\n - Green: best in population\n - Blue:  average\n - Red:   worst";
        return "Generations since last best solution";
    case 4: return viewhooks().CompareHint(x, y);
    case 5: return viewhooks().TreeHint(x, y);
    case 6:
        if (logtext) {
            hover[0] = 0;
            logtext->FillHint(x, y, hover);
            return hover[0] ? hover : nullptr;
        }
        return nullptr;
    case 8: return infowin ? infowin->ProcessHint(x, y) : nullptr;
    case 9: return viewhooks().PanelHint(win, x, y);
    default: return nullptr;
    }
}

// ---------------------------------------------------------------- idle

void views::spendtime(chipindi& self)
{
    if (logtext) {
        logtext->IsUpToDate();
        const uint32_t now = grapplink().TickCount();
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFFB to 6
        // gives 11, which is over the interval.
        if (now - lastlogpaint > kLogPaintInterval && logtext->UnpaintedText()) {
            selectgrdevice(6);
            logtext->Paint();
            repaint();
            lastlogpaint = now;
        }
    }
    if (searchwin) {
        // The hook reports the area it changed through these four, and only that rectangle is
        // repainted.
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        selectgrdevice(9);
        if (viewhooks().SearchIdle(&x1, &y1, &x2, &y2))
            views::repaintrect(x1, y1, x2, y2);
    }
    if (classmarker) {
        // The lamps of the current class-marking page.
        selectgrdevice(0);
        // Class-marking pages have a footer of their own, so this branch returns before the
        // ordinary one is touched.
        Display3* page = maincontrol ? maincontrol->curdisplay : nullptr;
        if (page && page->footer) {
            CMGraphFooter& f = *page->footer;
            f.PerformIdle();
            // The lamps are within the footer's rightmost 300 pixels, so a change repaints that
            // part and not the whole window.
            if (f.PaintIdler(1))
                views::repaintrect(f.footerwidth - 300, f.footerbottom - f.GetHeight(), f.footerwidth,
                                   f.footerbottom);
        }
        return;
    }
    if (!gfooter) {
        // Window 0 is selected on this way out too, since the log or search work above may have
        // selected another device.
        selectgrdevice(0);
        return;
    }
    selectgrdevice(0);
    // The idle work comes before PaintIdler, whose result tells whether the right end of the
    // footer needs repainting.
    gfooter->PerformIdle();
    if (gfooter->PaintIdler(&self, 1))
        views::repaintrect(winsizew - 300, winsizeh - gfooter->GetHeight(), winsizew, winsizeh);
}
