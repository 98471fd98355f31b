// Stopwatches of clock time in ticks of 1/100 s, chained so that all of
// them can be paused together while the program waits for the user.
#pragma once

#include <cstdint>

// The clock the stopwatches read, in ticks of 1/100 s: the wall clock;
// tests install their own.
class TimerSource {
public:
    virtual ~TimerSource() = default;
    virtual uint32_t now();
};
void settimersource(TimerSource* source);

class timerclock {
public:
    timerclock();
    ~timerclock();
    timerclock(const timerclock&) = delete;
    timerclock& operator=(const timerclock&) = delete;

    uint32_t reset(char suspended);
    void set(unsigned long t) { accumulated = uint32_t(t); }
    // Ticks when `ticks` is non-zero, else tenths of a second.
    uint32_t get(char ticks);
    const char* getstr();
    const char* getlongstr();
    uint32_t getlast(char ticks) const { return ticks ? lastreading : totenths(lastreading); }
    const char* getlaststr();
    uint32_t suspend();
    void resume();

    static void suspendalltimers();
    static void resumealltimers();
    static void deletealltimers();

    static uint32_t totenths(uint32_t ticks) { return ticks * 10 / 100; }

    uint32_t start;
    uint32_t accumulated;
    uint32_t lastreading;
    timerclock* older;
    timerclock* newer;
    uint32_t depth;
    bool exempt;
};

// Head of the chain: the newest stopwatch, or null.
extern timerclock* lasttimerclock;
