#include "graphics/grlink.h"

#include "engine/shellhost.h"
#include "graphics/graphwindows.h"

#include <chrono>

GrEngineEntries grentries;

uint32_t GrAppLink::TickCount()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count() * 60 / 1000000);
}

void GrAppLink::KeyDown(int window, char key, char modifiers, int x, int y)
{
    if (!macApp->GraphsLive() || !grentries.keydn)
        return;
    macApp->EnterGrCrit();
    grentries.keydn(key, modifiers, x, y, window);
    macApp->ExitGrCrit();
}

void GrAppLink::MouseWheel(int window, int x, int y, int delta)
{
    if (!macApp->GraphsLive() || !grentries.mousewheel)
        return;
    macApp->EnterGrCrit();
    grentries.mousewheel(x, y, window, delta);
    macApp->ExitGrCrit();
}

void GrAppLink::RefreshAllWindows()
{
    for (int n = 0; n < kGraphWindows; ++n)
        if (SecWin* w = graphwindow(n))
            w->Refresh();
}

namespace {
GrAppLink neutrallink;
GrAppLink* applink = &neutrallink;
GrFrameFactory framefactory = nullptr;
} // namespace

GrAppLink& grapplink() { return *applink; }
void setgrapplink(GrAppLink* link) { applink = link ? link : &neutrallink; }

void setgrframefactory(GrFrameFactory factory) { framefactory = factory; }
GrFrameFactory grframefactory() { return framefactory; }
