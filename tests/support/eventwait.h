// Waiting for an event a test needs: for the event itself, never for a time
// it is thought to take. The deadline only ends a wait for an event that
// never comes; it lies far past what any load can cost, so that a test that
// passes on an idle machine passes on a starved one.
#pragma once

#include <chrono>
#include <functional>

namespace kvtest {

constexpr int kEventWaitMs = 30 * 60 * 1000;
// The same for a program a test starts: it is stopped only after this.
constexpr unsigned kEventWaitSeconds = kEventWaitMs / 1000;

// Takes `step` (a turn of a loop, a short sleep) until `done` holds; false
// only when it still does not after `ms`.
inline bool waitforevent(const std::function<bool()>& done, const std::function<void()>& step,
                         int ms = kEventWaitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        step();
    }
    return true;
}

} // namespace kvtest
