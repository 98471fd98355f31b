// Waiting for an event a test needs: for the event itself, never for a time
// it is thought to take. The bound only ends a wait for an event that never
// comes, so that the test fails with its own name: it lies far past what any
// load costs an event here (seconds on an idle machine, a few times that
// beside a busy one) and well inside the time CTest gives a test process
// (KV_TEST_TIMEOUT, tests/CMakeLists.txt), which still has the rest of the
// process's tests to run.
#pragma once

#include <chrono>
#include <functional>

namespace kvtest {

constexpr int kEventWaitMs = 3 * 60 * 1000;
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
