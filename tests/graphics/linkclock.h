// The clock of the test links. The program remembers its last presses (a
// table's, a gene point's) for double presses: each link's clock starts a
// second past where the last one's stopped, so that a press of an earlier
// test never pairs with a press of a later one.
#pragma once

#include <algorithm>
#include <cstdint>

namespace kvtest {

inline uint32_t& lastlinkclock()
{
    static uint32_t last = 0;
    return last;
}

// A clock that starts at `from`, or a second past the last link's.
struct LinkClock {
    explicit LinkClock(uint32_t from) : ticks(std::max(from, lastlinkclock() + 60)) {}
    ~LinkClock() { lastlinkclock() = std::max(lastlinkclock(), ticks); }
    LinkClock(const LinkClock&) = delete;
    LinkClock& operator=(const LinkClock&) = delete;
    uint32_t ticks;
};

} // namespace kvtest
