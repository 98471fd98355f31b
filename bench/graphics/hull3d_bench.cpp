// The 3-D hulls of 20 Gaussian groups of 500 points (fixed seed) in an
// 800 x 600 graph window: the hull computation of all groups, then 72 frames
// of the scene turning 5 degrees a frame, drawn with all 10,000 points as
// crosses, translucent hulls (level 2) with their edges, and the same frames
// without hulls. A frame clears the window, orders the points by depth, draws
// and replays the command buffer into the image. The last three lines are
// faces=, compute_ms= and frame_ms= (median frame with hulls).
#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "graphics/graphwindows.h"
#include "graphics/hull3d.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kGroups = 20, kPerGroup = 500, kWidth = 800, kHeight = 600, kFrames = 72;

struct BenchHost : ShellHost {
    SecWinBase* SecWindow(int n) override { return n == 0 ? window.get() : nullptr; }
    std::unique_ptr<SecWin> window = CreateGraphWindow(0);
};

struct BenchView : Hull3DView {
    unsigned char Translucency() override { return 2; }
};

double ms(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void turn(Render3D& r, float degrees)
{
    r.angley = degrees * float(M_PI) / 180.0f;
    r.cosy = std::cos(r.angley), r.siny = std::sin(r.angley);
}

} // namespace

int main()
{
    BenchHost host;
    macApp.set(&host);
    host.SetMainTask();
    host.window->AllocateWH(kWidth, kHeight);
    selectgrdevice(0);
    BenchView view;
    sethull3dview(&view);

    Render3D render;
    render.centerx = kWidth / 2.0f, render.centery = kHeight / 2.0f, render.centerz = 800.0f, render.focal = 900.0f;
    render.anglex = 0.35f, render.cosx = std::cos(render.anglex), render.sinx = std::sin(render.anglex);
    turn(render, 0.0f);

    // Cube coordinates, each group round its own centre.
    std::mt19937 rng(2025);
    std::uniform_real_distribution<float> centre(150.0f, 450.0f), spread(15.0f, 50.0f);
    std::vector<zbufferpts> pts;
    for (int g = 0; g < kGroups; ++g) {
        const float cx = centre(rng), cy = centre(rng), cz = centre(rng);
        std::normal_distribution<float> dx(0.0f, spread(rng)), dy(0.0f, spread(rng)), dz(0.0f, spread(rng));
        for (int i = 0; i < kPerGroup; ++i)
            pts.push_back(zbufferpts{g * kPerGroup + i, 0.0f, std::clamp(cx + dx(rng), 0.0f, 600.0f),
                                     std::clamp(cy + dy(rng), 0.0f, 600.0f), std::clamp(cz + dz(rng), 0.0f, 600.0f),
                                     int16_t(g % 15), 1});
    }
    const int npts = int(pts.size());
    pts.push_back(zbufferpts{-1, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0});

    ConvexHull3D hull(npts, kGroups, &render, 0);
    auto fill = [&] {
        hull.ResetOk();
        for (int i = 0; i < npts; ++i) {
            const zbufferpts& p = pts[size_t(i)];
            hull.PushOnePoint(p.x, p.y, p.z, p.id / kPerGroup, p.id);
            if ((i + 1) % kPerGroup == 0)
                hull.PushOneCenter(0, 0, 0, p.color);
        }
    };
    // The computation as the first drawing runs it.
    std::vector<double> computes;
    for (int run = 0; run < 9; ++run) {
        fill();
        const auto t0 = std::chrono::steady_clock::now();
        for (int g = 0; g < hull.nbrgroups; ++g) {
            hull.CalcIt(g);
            hull.PurgeFaceBuffer();
        }
        hull.hullsok = 1;
        computes.push_back(ms(t0));
    }

    std::vector<clickposstr> clicks(static_cast<size_t>(npts));
    ConvexHull3D nohulls(0, 0, &render, 0);
    auto frames = [&](ConvexHull3D& h) {
        std::vector<double> times;
        for (int f = 0; f < kFrames; ++f) {
            turn(render, 5.0f * float(f));
            const auto t0 = std::chrono::steady_clock::now();
            cleardevice();
            for (int i = 0; i < npts; ++i) {
                zbufferpts& p = pts[size_t(i)];
                p.depth = render.GetZValue(p.x - 300.0f, p.y - 300.0f, p.z + 500.0f);
            }
            std::sort(pts.begin(), pts.begin() + npts,
                      [](const zbufferpts& a, const zbufferpts& b) { return a.depth > b.depth; });
            h.DrawHulls(0, pts.data(), npts, nullptr, 0, clicks.data(), 0, -1);
            host.window->FlushBuffer();
            times.push_back(ms(t0));
        }
        return times;
    };
    frames(hull);  // warm-up
    const double withhulls = median(frames(hull));
    const double without = median(frames(nohulls));

    printf("hulls of %d Gaussian groups of %d points, %d frames 5 degrees apart in a %d x %d window\n", kGroups,
           kPerGroup, kFrames, kWidth, kHeight);
    printf("compute: median %.2f ms, best %.2f ms over %zu runs\n", median(computes),
           *std::min_element(computes.begin(), computes.end()), computes.size());
    printf("frame without hulls: median %.2f ms\n", without);
    printf("faces=%d\n", int(hull.nbrfaces));
    printf("compute_ms=%.2f\n", median(computes));
    printf("frame_ms=%.2f\n", withhulls);
    sethull3dview(nullptr);
    macApp.set(nullptr);
    return 0;
}
