// Principal components of the data set: the projection of a profile on an
// axis, and the elapsed-time counter the PCA reports with.
#pragma once

#include <cstdint>

struct eigrestype;

// The principal axes of the last computation, largest eigenvalue first, or
// null; the PCA window shows them.
extern eigrestype* eigres;

// The projection of the n-value profile x on an axis: products in single
// precision, added in double precision. A missing entry of x takes fill's
// entry when fill is given and that entry is present, else it is left out.
// Below 1e-38 in magnitude the result is 0; otherwise it is rounded to
// single precision.
double scalarproduct(const float* x, const float* axis, uint32_t n, const float* fill);

// A counter of 60 ticks a second for the log lines of long computations:
// the steady clock; tests install their own.
class TickClock {
public:
    virtual ~TickClock() = default;
    virtual uint32_t ticks();
};
TickClock& tickclock();
void settickclock(TickClock* clock);
inline uint32_t tickcount() { return tickclock().ticks(); }
