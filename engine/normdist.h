// Normal and Student's t helpers.
#pragma once

#include <cstdint>

extern const double normdistcumulvalues[55];
extern const double invtdist[37][4];

// Standard normal cumulative distribution, by interpolation in a table.
double normal01cumul(double x);
// Phi(max(x, 0) / sd).
double normalonetailcumul(double x, double sd);
// A standard normal deviate drawn on the engine's generator (Box-Muller).
double getgauss01(uint32_t* seed);
// p-value class of t: 1.0, 0.05, 0.025, 0.01 or 0.005.
double TtestConfidence(double t, uint32_t df);
// p-value class of the difference of two sample means.
double meandiffpvalue(double ma, double va, uint32_t na, double mb, double vb, uint32_t nb);
