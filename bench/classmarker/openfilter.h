// The class-marking filter opened wide for the benchmarks: no logarithm, no
// thresholds that cut, every change kept.
#pragma once

#include "classmarker/cmparams.h"

inline void openfilter()
{
    cmlogfirst = 0;
    valceiling = 1e6f;
    valfloor = -1e6f;
    valmindiff = 1e-10f;
    valminratio = 0.0f;
}
