#include "graphics/grlink.h"

#include "graphics/graphwindows.h"

#include <chrono>

GrEngineEntries grentries;

uint32_t GrAppLink::TickCount()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count() * 60 / 1000000);
}

void GrAppLink::MouseMoved(int window, int x, int y)
{
    if (!grwindows)
        return;
    GrPointerState& st = grwindows->state;
    st.mousemovelastwin = static_cast<signed char>(window);
    st.mousemovelastx = x, st.mousemovelasty = y;
    st.mousemovedlastclick = TickCount();
    st.mousehintmustbecleared = 1;
}

namespace {
GrFrameFactory framefactory = nullptr;
}

void setgrframefactory(GrFrameFactory factory) { framefactory = factory; }
GrFrameFactory grframefactory() { return framefactory; }
