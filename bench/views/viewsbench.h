// What the view benchmarks share: a headless host whose graph window 0 is a
// real offscreen window.
#pragma once

#include "benchhost.h"

#include "graphics/graphwindows.h"

#include "engine/callbacks.h"
#include "views/clusterwindow.h"
#include "views/solutionview.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct ViewsHost : HeadlessHost {
    SecWinBase* SecWindow(int n) override { return n == 0 ? window.get() : nullptr; }
    std::unique_ptr<SecWin> window = CreateGraphWindow(0);
};

// After one data set: the cluster window forgets it and the run is released.
inline void endviewsrun()
{
    grgroupshown = nullptr;
    grindishown = nullptr;
    grselgrpsize = 0;
    ga_cleanup();
}

// The main of a view benchmark: window 0 at 1000 x 800, run on the bundled
// sample with k = 10, then on a generated 20,000 x 100 set with k = 20.
template <class Run>
int viewsbenchmain(const char* name, char** argv, Run run)
{
    benchhost bench(name);
    views::installclusterviews();
    ViewsHost host;
    host.SetLogStream(nullptr, false);
    host.SetReportStream(nullptr);
    macApp.set(&host);
    host.window->AllocateWH(1000, 800);
    const std::string exe = std::filesystem::path(argv[0]).parent_path().string() + "/";
    const std::filesystem::path sample = std::filesystem::path(KV_SOURCE_DIR) / "data" / "golub-leukemia.csv";
    run("Bundled sample", sample.string(), uint32_t(10), exe);
    const std::filesystem::path generated = bench.dir / "generated.csv";
    generateprofiles(generated, 20000, 100, 40, 1.0, 8);
    run("Generated set", generated.string(), uint32_t(20), exe);
    macApp.set(&bench.host);
    deleteapplication();
    return 0;
}
