#include "graphics/grlink.h"

#include <chrono>

GrEngineEntries grentries;

uint32_t GrAppLink::TickCount()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count() * 60 / 1000000);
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
