// The clock of a box that tells the user a long operation is going on: it
// appears only when the operation has lasted longer than its delay, then
// shows the elapsed time, and goes once the operation is over. The tasks set
// its flags; the main task's idle pass turns them into what the window shows.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct TimedBox {
    explicit TimedBox(uint32_t delay) : showdelay(delay) {}

    std::atomic<char> shown{0};    // the window is showing (main task)
    std::atomic<char> stopped{0};  // the activity has ended
    std::atomic<char> active{0};   // the activity is running
    std::atomic<uint32_t> start{0};       // tick at which it started
    std::atomic<uint32_t> lastupdate{0};  // tick of the last elapsed-time caption
    const uint32_t showdelay;
    std::string caption;  // the elapsed time last shown (main task)

    // Any task.
    void Reset(uint32_t now)
    {
        stopped = 0;
        start = now;
        active = 1;
    }
    void Stop()
    {
        active = 0;
        stopped = 1;
    }
    void Clear()
    {
        shown = stopped = active = 0;
        start = lastupdate = 0;
    }
    // A worker's question lasted `ticks`: the elapsed time leaves it out.
    void Shift(uint32_t ticks) { start += ticks; }

    enum Step { Nothing, Hide, Show, Refresh };
    // What one idle pass does (main task): hide a stopped box, show one that
    // has run longer than its delay, refresh one that shows (its caption once
    // a second: CaptionDue). frozen: a worker waits for an answer.
    Step Update(uint32_t now, bool frozen)
    {
        if (shown && stopped)
            return Hide;  // stopped by a task that may not touch windows
        if (frozen || !active)
            return Nothing;
        if (!shown)
            return now - start > showdelay ? Show : Nothing;
        return stopped ? Nothing : Refresh;
    }
    bool CaptionDue(uint32_t now) const { return now - lastupdate > 60; }
    uint32_t Elapsed(uint32_t now) const { return now - start; }
};
