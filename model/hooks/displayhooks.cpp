#include "model/hooks/displayhooks.h"

#include "model/distance/chipindi.h"
#include "model/mixture/ks2indi.h"

namespace {
DisplayHooks* installed = nullptr;
} // namespace

DisplayHooks* displayhooks() { return installed; }

void setdisplayhooks(DisplayHooks* hooks) { installed = hooks; }

// Nothing to draw without a display: not an error, so no message either.
int chipindi::graphdisplay(int n, char flag)
{
    return installed ? installed->graphdisplay(*this, n, flag) : 0;
}

void chipindi::graphstatusdisplay(int n)
{
    if (installed)
        installed->graphstatusdisplay(*this, n);
    else
        groupoide::graphstatusdisplay(n);
}

void ks2indi::graphstatusdisplay(int n)
{
    if (installed)
        installed->mixturestatusdisplay(*this, n);
    else
        individual::graphstatusdisplay(n);
}

void chipindi::grsetwinsize(int width, int height, int device, char fast)
{
    if (installed)
        installed->grsetwinsize(*this, width, height, device, fast);
}

const char* chipindi::grmousedn(int x, int y, int window)
{
    return installed ? installed->grmousedn(*this, x, y, window) : groupoide::grmousedn(x, y, window);
}

bool chipindi::grmouseok4drag(int x, int y, int window)
{
    return installed ? installed->grmouseok4drag(*this, x, y, window) : groupoide::grmouseok4drag(x, y, window);
}

void chipindi::grmousedrag(int x0, int y0, int x, int y, int window)
{
    if (installed)
        installed->grmousedrag(*this, x0, y0, x, y, window);
}

void chipindi::grmousedrop(int x0, int y0, int x, int y, int window)
{
    if (installed)
        installed->grmousedrop(*this, x0, y0, x, y, window);
}

void chipindi::grmousewheel(int x, int y, int window, int delta)
{
    if (installed)
        installed->grmousewheel(*this, x, y, window, delta);
}

void chipindi::grkeydn(char key, char modifiers, int x, int y, int window)
{
    if (installed)
        installed->grkeydn(*this, key, modifiers, x, y, window);
}

int chipindi::cmdgrkeydn(char key, char modifiers, int x, int y)
{
    return installed ? installed->cmdgrkeydn(*this, key, modifiers, x, y) : groupoide::cmdgrkeydn(key, modifiers, x, y);
}

const char* chipindi::grmousehint(int x, int y, int window)
{
    return installed ? installed->grmousehint(*this, x, y, window) : groupoide::grmousehint(x, y, window);
}

int chipindi::grpopup(int x, int y, int window, char** items)
{
    return installed ? installed->grpopup(*this, x, y, window, items) : groupoide::grpopup(x, y, window, items);
}

void chipindi::grpopupoptcall(int x, int y, int window, int choice)
{
    if (installed)
        installed->grpopupoptcall(*this, x, y, window, choice);
}

void chipindi::spendtime()
{
    if (installed)
        installed->spendtime(*this);
}
