// The program's clock in ticks of 1/60 second. Tests replace it to drive
// timed code (event pump, idle pass, hints) without waiting.
#pragma once

#include <cstdint>

namespace kvp {

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t ticks() = 0;
};

// The steady clock of the process, counting from its first reading.
Clock& systemClock();
// Replaces the clock (null puts the system clock back).
void setClock(Clock* clock);
Clock& clock();

} // namespace kvp

inline uint32_t TickCount() { return kvp::clock().ticks(); }
