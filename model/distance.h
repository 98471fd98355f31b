// The one distance between two expression profiles, under the switches that
// the distance type and the data preparation set.
#pragma once

#include <atomic>
#include <cstdint>

// Non-zero: the working profiles have unit length and the distance is a
// correlation distance; zero: Euclidean. Each read of a data set sets it.
extern unsigned char NORMALIZEDATA;
// Non-zero: no value of the data set is missing (loops without tests).
extern unsigned char nounknownvalues;
// Non-zero: a correlation distance is arccos(r) / pi; zero: (1 - r) / 2.
extern unsigned char arccospearson;
// Count of distance computations (a statistic: increments may be lost
// between tasks, never torn).
extern std::atomic<uint32_t> nbrgetdist;

// Distance between the profiles a and b (nbrmeasures values each, 1e30 =
// missing): Euclidean, or 1e30 when no dimension has both values present;
// correlation distance in [0, 1], 1.0 when the profiles share no present value.
void getdistbody(float& result, const float* a, const float* b);
