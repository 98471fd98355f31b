// Redraw of a 10,000-gene x 38-experiment heat map of 1-pixel cells in a
// 1,000 x 800 graph window, through the drawing primitives: each cell sets
// the pen and fill colour and draws a 1 x 1 bar; genes run down in panels of
// 780 rows, side by side. Prints milliseconds per full redraw.
#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "graphics/graphwindows.h"
#include "graphics/primitives.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kGenes = 10000, kExperiments = 38, kWidth = 1000, kHeight = 800;
constexpr int kRows = 780, kPanelWidth = kExperiments + 2;

struct BenchHost : ShellHost {
    SecWinBase* SecWindow(int n) override { return n == 0 ? window.get() : nullptr; }
    std::unique_ptr<SecWin> window = CreateGraphWindow(0);
};

// 15 steps from green through black to red, as a heat-map palette.
uint32_t rampcolour(int step)
{
    const int v = std::abs(step - 7) * 255 / 7;
    return step < 7 ? uint32_t(v) << 8 : uint32_t(v);
}

double redraw(const std::vector<unsigned char>& steps, const uint32_t* palette)
{
    const auto t0 = std::chrono::steady_clock::now();
    cleardevice();
    for (int g = 0; g < kGenes; ++g) {
        const int x0 = 10 + (g / kRows) * kPanelWidth, y = 10 + g % kRows;
        const unsigned char* row = &steps[size_t(g) * kExperiments];
        for (int e = 0; e < kExperiments; ++e) {
            const uint32_t c = palette[row[e]];
            setcolor(c);
            setfillstyle(0, c);
            bar(x0 + e, y, x0 + e + 1, y + 1);
        }
    }
    repaint();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main()
{
    BenchHost host;
    macApp.set(&host);
    host.window->AllocateWH(kWidth, kHeight);
    selectgrdevice(0);

    std::mt19937 rng(7);
    std::normal_distribution<float> value(0.0f, 1.0f);
    std::vector<unsigned char> steps(size_t(kGenes) * kExperiments);
    for (auto& s : steps)
        s = (unsigned char)std::clamp(int(7.5f + value(rng) * 3.0f), 0, 14);
    uint32_t palette[15];
    for (int i = 0; i < 15; ++i)
        palette[i] = rampcolour(i);

    redraw(steps, palette);  // warm-up
    const int runs = 20;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(redraw(steps, palette));
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    printf("heat map %d genes x %d experiments (%d cells) in a %d x %d graph window\n", kGenes, kExperiments,
           kGenes * kExperiments, kWidth, kHeight);
    printf("full redraw: mean %.2f ms, median %.2f ms, best %.2f ms over %d runs\n", sum / runs, times[runs / 2],
           times[0], runs);
    printf("replays of the command buffer: %d\n", host.window->FlushCount());
    macApp.set(nullptr);
    return 0;
}
