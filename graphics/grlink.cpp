/*
 * Holds the replaceable links between the graph windows and the rest of the program: the engine's
 * calls, the application's hooks and the frame factory. Each is reached through a getter and
 * exchanged through a setter. The default hooks for keys and the wheel drop the event until the
 * graphs are live, then pass it to the engine between EnterGrCrit and ExitGrCrit.
 */
#include "graphics/grlink.h"

#include "engine/seam.h"
#include "engine/shellhost.h"
#include "graphics/graphwindows.h"

#include <chrono>

namespace {
constinit Seam<GrEngineCalls> enginecallsseam("graph windows' engine calls", false);
const SeamEnrolment enginecallsseamenrolment(enginecallsseam);
constinit Seam<GrFrameMaker> framemakerseam("graph window frames");
const SeamEnrolment framemakerseamenrolment(framemakerseam);
} // namespace

GrEngineCalls& grenginecalls() { return enginecallsseam.get(); }
void setgrenginecalls(GrEngineCalls* calls) { enginecallsseam.set(calls); }

uint32_t GrAppLink::TickCount()
{
    using namespace std::chrono;
    // Multiplied before dividing, so 50,000 microseconds give 3 ticks rather than 0. The result
    // keeps the low 32 bits and wraps, so two readings are compared by their unsigned difference.
    return uint32_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count() * 60 / 1000000);
}

void GrAppLink::KeyDown(int window, char key, char modifiers, int x, int y)
{
    if (!macApp->GraphsLive())
        return;
    macApp->EnterGrCrit();
    grenginecalls().keydn(key, modifiers, x, y, window);
    macApp->ExitGrCrit();
}

void GrAppLink::MouseWheel(int window, int x, int y, int delta)
{
    if (!macApp->GraphsLive())
        return;
    macApp->EnterGrCrit();
    grenginecalls().mousewheel(x, y, window, delta);
    macApp->ExitGrCrit();
}

void GrAppLink::RefreshAllWindows()
{
    for (int n = 0; n < kGraphWindows; ++n)
        if (SecWin* w = graphwindow(n))
            w->Refresh();
}

namespace {
constinit Seam<GrAppLink> applinkseam("graph windows' application");
const SeamEnrolment applinkenrolment(applinkseam);
} // namespace

GrAppLink& grapplink() { return applinkseam.get(); }
void setgrapplink(GrAppLink* link) { applinkseam.set(link); }

GrFrameMaker& grframemaker() { return framemakerseam.get(); }
void setgrframemaker(GrFrameMaker* maker) { framemakerseam.set(maker); }
