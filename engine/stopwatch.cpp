/*
 * Measures elapsed time by adding up running spans. While depth is zero a stopwatch runs, and its
 * total is accumulated plus the time since start; suspending folds that span into accumulated, and
 * resuming takes a new start. The constructor links each stopwatch into a global chain headed by
 * lasttimerclock, which the static methods walk to pause, resume or delete them together. Readings
 * come through a replaceable source.
 */
#include "engine/stopwatch.h"

#include "engine/seam.h"

#include <chrono>
#include <cstdio>

namespace {
// Clock time, not processor time: the work of a run is shared over the
// cores, and processor time summed over them overstates the time a run took.
uint32_t wallclock()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 10);
}

// Takes tenths of a second: 754 gives 754 / 600 = 1 minute, 75 % 60 = 15 seconds and 4 tenths, so
// 00:01:15.4.
void format(char* buf, size_t size, uint32_t tenths, bool withtenths)
{
    const unsigned long t = tenths;
    if (withtenths)
        snprintf(buf, size, "%02lu:%02lu:%02lu.%lu (%lu s/10)", t / 36000, (t / 600) % 60, (t / 10) % 60, t % 10, t);
    else
        snprintf(buf, size, "%02lu:%02lu:%02lu.%lu", t / 36000, (t / 600) % 60, (t / 10) % 60, t % 10);
}
} // namespace

namespace {

constinit Seam<TimerSource> timerseam("stopwatch clock", false);
const SeamEnrolment timerseamenrolment(timerseam);

uint32_t clocksource() { return timerseam->now(); }

} // namespace

uint32_t TimerSource::now() { return wallclock(); }
void settimersource(TimerSource* source) { timerseam.set(source); }

timerclock* lasttimerclock = nullptr;

timerclock::timerclock()
    : start(0), accumulated(0), lastreading(0), older(lasttimerclock), newer(nullptr), depth(0), exempt(false)
{
    if (lasttimerclock)
        lasttimerclock->newer = this;
    lasttimerclock = this;
    reset(0);
}

timerclock::~timerclock()
{
    if (older)
        older->newer = newer;
    if (newer)
        newer->older = older;
    if (lasttimerclock == this)
        lasttimerclock = older;
}

uint32_t timerclock::reset(char suspended)
{
    accumulated = 0;
    start = clocksource();
    depth = suspended ? 1 : 0;
    return start;
}

uint32_t timerclock::get(char ticks)
{
    // Unsigned subtraction stays right when the 32-bit clock wraps once between the two readings.
    lastreading = depth == 0 ? accumulated + (clocksource() - start) : accumulated;
    return ticks ? lastreading : totenths(lastreading);
}

const char* timerclock::getstr()
{
    thread_local char buf[48];
    format(buf, sizeof buf, get(0), false);
    return buf;
}

const char* timerclock::getlongstr()
{
    thread_local char buf[80];
    format(buf, sizeof buf, get(0), true);
    return buf;
}

const char* timerclock::getlaststr()
{
    thread_local char buf[48];
    format(buf, sizeof buf, totenths(lastreading), false);
    return buf;
}

uint32_t timerclock::suspend()
{
    // Pauses nest: only the outermost banks the running span, and the clock restarts after as many
    // resumes.
    if (depth++ == 0)
        accumulated += clocksource() - start;
    return accumulated / 100 * 10;
}

void timerclock::resume()
{
    if (depth == 0)
        return;
    if (--depth == 0)
        start = clocksource();
}

void timerclock::suspendalltimers()
{
    for (timerclock* t = lasttimerclock; t; t = t->older)
        if (!t->exempt)
            t->suspend();
}

void timerclock::resumealltimers()
{
    for (timerclock* t = lasttimerclock; t; t = t->older)
        t->resume();
}

void timerclock::deletealltimers()
{
    // Each destructor moves the head to the next older stopwatch, which ends the loop; every
    // chained one must come from new.
    while (lasttimerclock)
        delete lasttimerclock;
}
