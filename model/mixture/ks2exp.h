// The weighted densities of a whole line, e^(line + ln w) clamped as
// clampedexp clamps, four genes at a time where the processor allows: the
// same bits as clampedexp gives value by value.
#pragma once

#include <cstddef>

// out[o] = clampedexp(double(line[o]) + lw) for o in [0, n).
void clampedexpline(double* out, const float* line, double lw, size_t n);

// Whether the wide form is in use (it is checked against the library's
// e^x once and left aside when any value differs).
bool wideexpinuse();
