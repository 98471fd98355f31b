// What the view benchmarks share: a headless host whose graph window 0 is a
// real offscreen window, and the median time of repeated drawings.
#pragma once

#include "benchhost.h"

#include "graphics/graphwindows.h"

#include <algorithm>
#include <memory>
#include <vector>

struct ViewsHost : HeadlessHost {
    SecWinBase* SecWindow(int n) override { return n == 0 ? window.get() : nullptr; }
    std::unique_ptr<SecWin> window = CreateGraphWindow(0);
};

template <class F>
double medianms(F draw, int rounds = 25)
{
    std::vector<double> t;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = benchclock::now();
        draw();
        t.push_back(seconds(t0, benchclock::now()) * 1000.0);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}
