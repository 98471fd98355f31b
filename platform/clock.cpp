#include "platform/clock.h"

#include "platform/service.h"

#include <chrono>

namespace kvp {

namespace {

class SteadyClock : public Clock {
public:
    uint32_t ticks() override
    {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() * 60 / 1000);
    }

private:
    // Starts at one minute so that "more than N ticks since 0" holds at once.
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now() - std::chrono::minutes(1);
};

using ClockService = Service<Clock, SteadyClock>;

} // namespace

Clock& systemClock() { return ClockService::system(); }
void setClock(Clock* c) { ClockService::set(c); }
Clock& clock() { return ClockService::get(); }

} // namespace kvp
