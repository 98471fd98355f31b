// The signal-to-noise score from per-class sums, shared by the score of
// one gene (on the matrix or on the loaded data) and the marker choice, so
// that a marker keeps exactly the score it was chosen with.
#pragma once

#include "classmarker/cmdata.h"

#include <cstdint>

// One gene's sums over the samples of one class that take part.
struct classsums {
    double sum;
    double sumsq;
    uint32_t total;    // samples counted
    uint32_t present;  // those with a value
};

// Adds a value of the class (MISSINGVALUE counts the sample only).
inline void addvalue(classsums& c, float v)
{
    ++c.total;
    if (v != MISSINGVALUE) {
        const double d = v;
        c.sum += d;
        c.sumsq += d * d;
        ++c.present;
    }
}

// Mean and population variance of a side (n present values, their sum and
// sum of squares) with the value t added.
inline void withtarget(double sum, double sumsq, uint32_t n, double t, double& mean, double& var)
{
    mean = (sum + t) / (n + 1);
    var = (sumsq + t * t) / (n + 1) - mean * mean;
    if (var < 0.0)
        var = 0.0;
}

// The score of the class set (one byte per class: positive inside, 0
// outside, negative ignored) from the classes' sums, -1.0 when the gene
// cannot be scored; `t` is the sample under test (MISSINGVALUE: none).
// Fills the statistics and the negative flag of `st`.
double snscore(const classsums* acc, const signed char* classset, uint32_t nclasses, float t, markertype& st);
