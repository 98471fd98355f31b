// The dialog test link with a clock that tests set: double clicks of the
// drawn tables and grids are told apart by ticks.
#pragma once

#include "dialogtesthost.h"
#include "linkclock.h"

struct TickLink : DialogLink {
    uint32_t TickCount() override { return ticks; }
    kvtest::LinkClock clock{100000};
    uint32_t& ticks = clock.ticks;
};
