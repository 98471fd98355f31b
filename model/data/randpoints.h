// The random test points of the clustering, drawn from the process-wide seed
// word: 500 points spread evenly over the square from 10 to 589, then 25
// round clusters of 80 points, each of radius 10 to 49. The same Seed2 gives
// the same points whoever stores them.
#pragma once

#include "engine/report.h"
#include "engine/rvrandom.h"
#include "model/distance/chipindi.h"

#include <cmath>
#include <cstdint>

constexpr uint32_t RANDOMOBJECTS = 2500;
constexpr uint32_t NOISEOBJECTS = 500;
constexpr uint32_t RANDOMCLUSTERS = 25;

// Calls add(o, x, y) for o = 0, 1, ... until it answers false (then false).
// Between the noise and the clusters the reference optimum becomes known and
// the seed word is logged; each cluster's centre and radius go to the work
// monitor.
template <class Add>
bool randomtestpoints(Add add)
{
    for (uint32_t o = 0; o < NOISEOBJECTS; ++o) {
        const float x = float(10 + rvdraw(Seed2) % 580);
        const float y = float(10 + rvdraw(Seed2) % 580);
        if (!add(o, x, y))
            return false;
    }
    optavailable = 1;
    cwritef(loglevel::note, "Random instance %ld\n", long(randseed2()));
    const uint32_t percluster = (RANDOMOBJECTS - NOISEOBJECTS) / RANDOMCLUSTERS;
    uint32_t o = NOISEOBJECTS;
    for (uint32_t c = 0; c < RANDOMCLUSTERS; ++c) {
        const uint32_t r = 10 + rvdraw(Seed2) % 40;
        const uint32_t cx = r + rvdraw(Seed2) % 540;
        const uint32_t cy = r + rvdraw(Seed2) % 540;
        wrkwritef("%u: %g %g, %u", c, double(cx), double(cy), r);
        for (uint32_t k = 0; k < percluster; ++k, ++o) {
            const float d = float(rvdraw(Seed2) % r);
            const double a = (rvdraw(Seed2) % 31415) / 5000.0;
            if (!add(o, float(cx + d * std::sin(a)), float(cy + d * std::cos(a))))
                return false;
        }
    }
    return true;
}
