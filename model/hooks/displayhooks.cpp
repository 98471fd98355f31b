/*
 * Carries the display calls and window events of a clustering solution to whichever display is
 * installed. The overrides in chipindi and ks2indi pass the solution itself to the object
 * displayhooks returns, and that object's virtual methods do the work. The default methods either
 * call the engine's base class or do nothing. The hook object is looked up again at each call, so
 * no solution keeps a pointer to it.
 */
#include "model/hooks/displayhooks.h"

#include "engine/seam.h"
#include "model/distance/chipindi.h"
#include "model/mixture/ks2indi.h"

namespace {
// Constant initialisation makes the seam ready before any dynamic initialiser runs, so another
// file's start-up code can already use it.
constinit Seam<DisplayHooks> displayseam("solution display");
const SeamEnrolment displayseamenrolment(displayseam);
} // namespace

DisplayHooks& displayhooks() { return displayseam.get(); }

void setdisplayhooks(DisplayHooks* hooks) { displayseam.set(hooks); }

// Nothing to draw without a display: not an error, so no message either.
int DisplayHooks::graphdisplay(chipindi&, int, char) { return 0; }
// The qualified name is essential: a plain x.graphstatusdisplay(n) would dispatch to chipindi's
// override, which calls this hook again without end. The other defaults that call groupoide follow
// the same rule.
void DisplayHooks::graphstatusdisplay(chipindi& x, int n) { x.groupoide::graphstatusdisplay(n); }
void DisplayHooks::mixturestatusdisplay(ks2indi& x, int n) { x.individual::graphstatusdisplay(n); }
void DisplayHooks::grsetwinsize(chipindi&, int, int, int, char) {}
const char* DisplayHooks::grmousedn(chipindi& x, int px, int py, int window)
{
    return x.groupoide::grmousedn(px, py, window);
}
bool DisplayHooks::grmouseok4drag(chipindi& x, int px, int py, int window)
{
    return x.groupoide::grmouseok4drag(px, py, window);
}
// This event and the drop, wheel and key events below end here instead of going on to groupoide.
void DisplayHooks::grmousedrag(chipindi&, int, int, int, int, int) {}
void DisplayHooks::grmousedrop(chipindi&, int, int, int, int, int) {}
void DisplayHooks::grmousewheel(chipindi&, int, int, int, int) {}
void DisplayHooks::grkeydn(chipindi&, char, char, int, int, int) {}
int DisplayHooks::cmdgrkeydn(chipindi& x, char key, char modifiers, int px, int py)
{
    return x.groupoide::cmdgrkeydn(key, modifiers, px, py);
}
const char* DisplayHooks::grmousehint(chipindi& x, int px, int py, int window)
{
    return x.groupoide::grmousehint(px, py, window);
}
int DisplayHooks::grpopup(chipindi& x, int px, int py, int window, char** items)
{
    return x.groupoide::grpopup(px, py, window, items);
}
void DisplayHooks::grpopupoptcall(chipindi&, int, int, int, int) {}
void DisplayHooks::spendtime(chipindi&) {}
void DisplayHooks::plotgroup(const chipindi&, unsigned) {}

int chipindi::graphdisplay(int n, char flag)
{
    return displayhooks().graphdisplay(*this, n, flag);
}

void chipindi::graphstatusdisplay(int n)
{
    displayhooks().graphstatusdisplay(*this, n);
}

void ks2indi::graphstatusdisplay(int n)
{
    // The mixture has a hook of its own, so a display that overrides graphstatusdisplay leaves the
    // mixture's status display unchanged.
    displayhooks().mixturestatusdisplay(*this, n);
}

void chipindi::grsetwinsize(int width, int height, int device, char fast)
{
    displayhooks().grsetwinsize(*this, width, height, device, fast);
}

const char* chipindi::grmousedn(int x, int y, int window)
{
    return displayhooks().grmousedn(*this, x, y, window);
}

bool chipindi::grmouseok4drag(int x, int y, int window)
{
    return displayhooks().grmouseok4drag(*this, x, y, window);
}

void chipindi::grmousedrag(int x0, int y0, int x, int y, int window)
{
    displayhooks().grmousedrag(*this, x0, y0, x, y, window);
}

void chipindi::grmousedrop(int x0, int y0, int x, int y, int window)
{
    displayhooks().grmousedrop(*this, x0, y0, x, y, window);
}

void chipindi::grmousewheel(int x, int y, int window, int delta)
{
    // The window comes before the wheel movement; both are int, so the compiler would not notice a
    // swap.
    displayhooks().grmousewheel(*this, x, y, window, delta);
}

void chipindi::grkeydn(char key, char modifiers, int x, int y, int window)
{
    displayhooks().grkeydn(*this, key, modifiers, x, y, window);
}

int chipindi::cmdgrkeydn(char key, char modifiers, int x, int y)
{
    return displayhooks().cmdgrkeydn(*this, key, modifiers, x, y);
}

const char* chipindi::grmousehint(int x, int y, int window)
{
    return displayhooks().grmousehint(*this, x, y, window);
}

int chipindi::grpopup(int x, int y, int window, char** items)
{
    return displayhooks().grpopup(*this, x, y, window, items);
}

void chipindi::grpopupoptcall(int x, int y, int window, int choice)
{
    displayhooks().grpopupoptcall(*this, x, y, window, choice);
}

void chipindi::spendtime()
{
    // With the default hook this returns at once.
    displayhooks().spendtime(*this);
}
